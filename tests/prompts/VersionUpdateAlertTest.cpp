/*
 * Checks when the update alert appears, which buttons it offers and how it ends. start() caches a
 * one-row version config and rebuilds the module, and showUpdateAlert() then either puts a
 * NormalPopup on the layer or calls its completion straight away. The tests count completions in
 * m_done and read the opened store pages from m_opened, so they see both that the caller can go on
 * and that it is told once.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/modulecommon/VersionUpdateModule.h"
#include "game/popup/NormalPopup.h"
#include "tests/prompts/PromptScreenFixture.h"

namespace {

class VersionUpdateAlertTest : public PromptScreenTest {
protected:
    // The presenter and the module are reached through static calls, so they are dropped here to
    // keep them out of the next test.
    void TearDown() override {
        VersionUpdateModule::setAlertPresenter(nullptr);
        VersionUpdateModule::destroyInstance();
        PromptScreenTest::TearDown();
    }

    // The row's force and forceEnabled are separate switches: the first is what the config asks
    // for, the second whether the module may obey it. The row's StoreUrl differs from the page the
    // tests expect to open, so using the row's address would fail them.
    VersionUpdateModule& start(const std::string& version, bool force, bool forceEnabled) {
        cacheClass("UpdateVersion.plist",
                   {row({{"Platform", engine::Value("all")},
                         {"Version", engine::Value(version)},
                         {"Force", engine::Value(force)},
                         {"StoreUrl", engine::Value("https://not.used.example")}})});
        VersionUpdateModule::destroyInstance();
        VersionUpdateModule::initialize(forceEnabled);
        return *VersionUpdateModule::getInstance();
    }
    // Null when the layer is empty or its last child is not a NormalPopup.
    NormalPopup* shown() const {
        const auto& children = screen.popupLayer->getChildren();
        return children.empty() ? nullptr : dynamic_cast<NormalPopup*>(children.back().get());
    }
    static std::string textOf(engine::Node* popup, const char* name) {
        auto* text = popup ? popup->getDescendantByName<engine::Text>(name) : nullptr;
        return text ? text->getString() : "";
    }
    int m_done = 0;
};

TEST_F(VersionUpdateAlertTest, EachButtonEndsTheAlertOnceAndOnlyUpdateOpensTheStore) {
    // One way of leaving the alert, with what the alert should look like before it and whether the
    // store opens after it.
    struct Case {
        const char* name;
        bool force;
        std::string title;
        std::string buttons;  // visible: ok, yes, no, close
        int tap;              // 0 ok, 1 yes, 2 no, 3 back key
        bool opensStore;
    };
    const Case cases[] = {
        {"update", false, "Update Available", "yes no ", 1, true},
        {"later", false, "Update Available", "yes no ", 2, false},
        {"back key", false, "Update Available", "yes no ", 3, false},
        {"forced", true, "Update Available", "ok ", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter and the list belong to the fixture, so each case starts them afresh;
        // otherwise the second case would already see 1 completion.
        m_done = 0;
        m_opened.clear();
        // 1.2 against 1.10: the components are numbers, so 10 is newer than 2.
        VersionUpdateModule& module = start("1.10", c.force, true);
        module.showUpdateAlert(screen.popupLayer, [this] { ++m_done; });
        NormalPopup* alert = shown();
        ASSERT_TRUE(alert);
        EXPECT_EQ(textOf(alert, "common_popup_title"), c.title);
        std::string visible;
        for (const auto& [name, button] :
             {std::pair<const char*, engine::Button*>{"ok ", alert->getOkButton()},
              {"yes ", alert->getYesButton()},
              {"no ", alert->getNoButton()},
              {"close ", alert->getCloseButton()}}) {
            // A button counts only if it exists and is visible. Names are added in a fixed order,
            // each with a trailing space, so "yes no " means those two and neither ok nor close.
            if (button && button->isVisible()) {
                visible += name;
            }
        }
        EXPECT_EQ(visible, c.buttons);
        if (c.force) {
            screen.frames(2);
            expectLooksLikeReference(screen.draw(), "update_forced", 0.02);
        }
        // Showing the alert does not complete it; the tap below has to.
        EXPECT_EQ(m_done, 0);
        switch (c.tap) {
            case 0:
                screen.tapNode(alert->getOkButton());
                break;
            case 1:
                screen.tapNode(alert->getYesButton());
                break;
            case 2:
                screen.tapNode(alert->getNoButton());
                break;
            // The back key case, which ends like the no button: completed, with no store page
            // opened.
            default:
                screen.backKey();
        }
        // Exactly 1, so a button that both closes the alert and completes it a second time would
        // fail.
        EXPECT_EQ(m_done, 1);
        EXPECT_EQ(m_opened, c.opensStore ? std::vector<std::string>{"https://store.example/slots"}
                                         : std::vector<std::string>{});
        EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
    }
}

// Force is set and enabled, yet nothing shows without a newer version. Against 1.2, an equal
// version is not newer, 1.1.9 loses on its second number (1 is less than 2, so the 9 does not
// matter) and 0.9 loses on its first.
TEST_F(VersionUpdateAlertTest, NoNewerVersionShowsNothing) {
    for (const char* version : {"1.2", "1.1.9", "0.9", ""}) {
        SCOPED_TRACE(version);
        m_done = 0;
        start(version, true, true).showUpdateAlert(screen.popupLayer, [this] { ++m_done; });
        // The completion runs within the call, so a caller waiting on it is not held up when there
        // is no alert.
        EXPECT_EQ(m_done, 1);
        EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
    }
}

TEST_F(VersionUpdateAlertTest, ForceIgnoredUnlessForcingIsEnabled) {
    // The row asks for force, but the last argument turns forcing off, so the alert keeps its no
    // button.
    start("2.0", true, false).showUpdateAlert(screen.popupLayer, [this] { ++m_done; });
    NormalPopup* alert = shown();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->getNoButton() && alert->getNoButton()->isVisible()) << "a way round it";
    EXPECT_EQ(textOf(alert, "common_popup_title"), "Update Available");
}

}  // namespace
