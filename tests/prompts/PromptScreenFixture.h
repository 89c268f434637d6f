#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/files/FileUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/popup/PromptPopups.h"
#include "tests/hud/ScreenTestSupport.h"
#include "tests/modulecommon/prompts/PromptTestFixture.h"

// The prompts on a game screen: a real store file, the desktop host, a clock and timers the
// test drives (PromptTest), the packaged module files on the search paths, and the prompt
// popups handed to their modules.
class PromptScreenTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        // The modules add their folders relative to the resource root, as in the package.
        m_previousRoot = engine::FileUtils::getInstance().getDefaultResourceRootPath();
        engine::FileUtils::getInstance().setDefaultResourceRootPath(resources());
        LocalizationHandler::clear();
        prompt_popups::install();
    }
    void TearDown() override {
        engine::FileUtils::getInstance().setDefaultResourceRootPath(m_previousRoot);
        LocalizationHandler::clear();
        PromptTest::TearDown();
    }
    static std::string resources() {
        return std::string(SLOTS_SOURCE_DIR) + "/game/modulecommon/resources";
    }
    bool logged(const std::string& part) const {
        for (const std::string& line : m_log) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    GameScreen screen;
    std::string m_previousRoot;
};
