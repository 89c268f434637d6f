// A downloaded level button picture that cannot be decoded gives way to the level's packaged
// picture, with a message naming the damaged file; the level stays in the row, and the damaged
// file is removed so that it is downloaded again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/screens/MenuFixture.h"

namespace {

using screens::fs::path;

const char* const PACKAGED = R"({"results":[
    {"level":0,"level_index":0,"isResourceLocal":true,"platform":"all"},
    {"level":1,"level_index":1,"isResourceLocal":true,"platform":"all"},
    {"level":2,"level_index":2,"isResourceLocal":true,"platform":"all"}]})";

class LevelButtonPictureTest : public screens::MenuFixture {
protected:
    std::string packagedPicture(int level) const {
        return m_bundles->getPackagedLevelButtonImagePath(level);
    }
    // The bytes of the packaged picture, as a good download would hold them.
    std::string packagedBytes(int level) const {
        return screens::readText(
            engine::FileUtils::getInstance().fullPathForFilename(packagedPicture(level)));
    }
};

TEST_F(LevelButtonPictureTest, ADamagedDownloadedPictureGivesWayToThePackagedOne) {
    struct Case {
        const char* name;
        std::string bytes;  // of the downloaded picture of level 1
    };
    const std::string png = packagedBytes(2);
    ASSERT_GT(png.size(), 200u);
    // A PNG header claiming 100000 x 100000 pixels, the rest cut off.
    std::string huge = png.substr(0, 33);
    const unsigned char side[4] = {0x00, 0x01, 0x86, 0xA0};
    huge.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    huge.replace(20, 4, reinterpret_cast<const char*>(side), 4);
    const std::vector<Case> cases = {
        {"an error page", "<html><body>502 Bad Gateway</body></html>"},
        {"a cut-off picture", png.substr(0, png.size() / 3)},
        {"a header beyond any screen", huge},
        {"one byte", std::string(1, '\x89')},
    };
    loadCatalogue(PACKAGED);
    loadLevelDefinitions();
    const std::string downloaded = LevelConfigHandler::getLevelButtonGraphicsPath(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screens::writeText(downloaded, c.bytes);
        ASSERT_EQ(m_bundles->getLevelButtonImagePath(1), downloaded);
        ::testing::internal::CaptureStderr();
        MainMenuLayer& menu = showMenu();
        const std::string messages = ::testing::internal::GetCapturedStderr();

        ASSERT_EQ(menu.getLevelButtons().size(), 3u);
        LevelButton* button = buttonOf(1);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getPicturePath(), packagedPicture(1));
        EXPECT_EQ(button->getContentSize(), buttonOf(0)->getContentSize());
        EXPECT_NE(messages.find("level 1: button picture \"" + downloaded + "\" cannot be loaded"),
                  std::string::npos)
            << messages;
        EXPECT_NE(messages.find("showing the packaged button picture \"" + packagedPicture(1)),
                  std::string::npos)
            << messages;
        // The damaged file is removed, so the next download round fetches it again.
        EXPECT_FALSE(screens::fs::exists(downloaded));
        EXPECT_NE(messages.find("\"" + downloaded + "\" removed; it is downloaded again"),
                  std::string::npos)
            << messages;
        // The other levels are not touched.
        EXPECT_EQ(buttonOf(2)->getPicturePath(), packagedPicture(2));
    }
    m_screen->screenshot("main_menu_damaged_button_picture");
}

TEST_F(LevelButtonPictureTest, AGoodDownloadedPictureIsShownAndNoPictureLeavesTheLevelOut) {
    loadCatalogue(PACKAGED);
    loadLevelDefinitions();
    // Level 1's download is level 2's picture: sound, so it is shown.
    screens::writeText(LevelConfigHandler::getLevelButtonGraphicsPath(1), packagedBytes(2));
    // Level 2: a damaged download and no packaged picture to fall back on (the packaged one is
    // hidden behind a search path holding a damaged file of the same name).
    const path broken = m_root / "brokenpictures";
    screens::writeText(broken / packagedPicture(2), "not a picture");
    screens::writeText(LevelConfigHandler::getLevelButtonGraphicsPath(2), "neither");
    engine::FileUtils::getInstance().addSearchPath(broken.string(), true);
    ::testing::internal::CaptureStderr();
    MainMenuLayer& menu = showMenu();
    const std::string messages = ::testing::internal::GetCapturedStderr();
    engine::FileUtils::getInstance().removeSearchPath(broken.string());

    ASSERT_NE(buttonOf(1), nullptr);
    EXPECT_EQ(buttonOf(1)->getPicturePath(), LevelConfigHandler::getLevelButtonGraphicsPath(1));
    EXPECT_EQ(buttonOf(2), nullptr);
    EXPECT_EQ(menu.getLevelButtons().size(), 2u);
    EXPECT_NE(messages.find("level 2: packaged button picture \"" + packagedPicture(2) +
                            "\" cannot be loaded"),
              std::string::npos)
        << messages;
}

}  // namespace
