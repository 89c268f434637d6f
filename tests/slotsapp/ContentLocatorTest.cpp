/*
 * Checks locateContent and executableDirectory against real folders on disk. The fixture builds a
 * small source and build tree under the temporary folder, with one marker file in each content
 * root, and the tests resolve relative paths from a program folder inside it. Failures are judged
 * by the false result and by the error text. The last test needs no tree, as it asks about the
 * running test binary.
 */
#include "game/app/ContentLocator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class ContentLocatorTest : public ::testing::Test {
protected:
    ContentLocatorTest() {
        // The test name gives each case its own tree, and clearing it first drops whatever an
        // interrupted run left there.
        root =
            fs::temp_directory_path() /
            ("slots-locator-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "build/game/app/main");
        fs::create_directories(root / "src/content/data");
        fs::create_directories(root / "build/content");
        std::ofstream(root / "src/content/data/GameSettings.json") << "{}";
        std::ofstream(root / "build/content/content-manifest.json") << "{}";
    }
    ~ContentLocatorTest() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(ContentLocatorTest, FindsBothRootsRelativeToTheProgram) {
    ContentRoots roots;
    std::string error;
    // Four steps up from build/game/app/main reach the root, three reach build.
    ASSERT_TRUE(locateContent((root / "build/game/app/main/").string(), "../../../../src/content",
                              "../../../content", roots, error))
        << error;
    // The expected roots have the ".." steps folded away and end in a slash.
    EXPECT_EQ(roots.packaged, (root / "src/content/").string());
    EXPECT_EQ(roots.generated, (root / "build/content/").string());
}

TEST_F(ContentLocatorTest, MissingGeneratedContentNamesTheFolder) {
    // Only the marker goes; the folder itself stays.
    fs::remove(root / "build/content/content-manifest.json");
    ContentRoots roots;
    std::string error;
    EXPECT_FALSE(locateContent((root / "build/game/app/main/").string(), "../../../../src/content",
                               "../../../content", roots, error));
    EXPECT_NE(error.find((root / "build/content").string()), std::string::npos) << error;
    EXPECT_NE(error.find("content-manifest.json"), std::string::npos) << error;
}

TEST_F(ContentLocatorTest, UnknownProgramFolderIsAnError) {
    ContentRoots roots;
    std::string error;
    EXPECT_FALSE(locateContent("", "a", "b", roots, error));
    EXPECT_FALSE(error.empty());
}

TEST(ExecutableDirectoryTest, IsTheFolderOfThisTestProgram) {
    const std::string dir = executableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // Holds only while the test binary keeps this name.
    EXPECT_TRUE(fs::exists(fs::path(dir) / "slots_shell_tests"));
}

}  // namespace
