/*
 * Tests file lookup and file handling against a real folder tree that is built before each test
 * and deleted after it. Relative names are tried in the search paths in order and finally under
 * the resource root; search paths are stored as full folder paths with a trailing slash, each kept
 * once. The other tests cover where the writable folder is found, reading and writing bytes, and
 * directory work. Failing operations return false or an empty result and put the path in the
 * optional error text.
 */
#include "engine/files/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A resource tree: shared gfx, two levels, each with a file of the same name.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = test_files::folderForTest("fileutils");
        // Clears what an aborted earlier run may have left, since its files would alter which
        // lookups succeed.
        fs::remove_all(m_root);
        write("gfx/HD/button.png", "shared");
        write("levels/level1/gfx/HD/button.png", "level1");
        write("levels/level1/gfx/HD/reel.png", "reel1");
        // level11 begins with the same characters as level1, which puts prefix and suffix matching
        // to the test.
        write("levels/level11/gfx/HD/reel.png", "reel11");
        write("levels/level1/LevelConfig.json", "{}");
        // Relative search paths are resolved against this root, so it has to be set before a test
        // adds them.
        m_files.setDefaultResourceRootPath(m_root.string());
    }
    void TearDown() override { fs::remove_all(m_root); }

    void write(const std::string& relative, const std::string& content) {
        fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << content;
    }
    std::string full(const std::string& relative) { return (m_root / relative).string(); }
    std::string contentOf(const std::string& name) {
        // A missing file turns into a marker text, so a failed lookup shows up in the comparison
        // instead of as an empty string.
        return m_files.getStringFromFile(name).value_or("<missing>");
    }

    fs::path m_root;
    FileUtils m_files;
};

TEST_F(FileUtilsTest, FirstMatchingSearchPathWins) {
    m_files.setSearchPaths({"gfx/HD", "levels/level1/gfx/HD/"});
    EXPECT_EQ(contentOf("button.png"), "shared");
    // The shared folder has no reel.png, so the lookup moves on to the second search path.
    EXPECT_EQ(contentOf("reel.png"), "reel1");
    m_files.setSearchPaths({"levels/level1/gfx/HD", "gfx/HD"});
    EXPECT_EQ(contentOf("button.png"), "level1");
    EXPECT_EQ(m_files.fullPathForFilename("button.png"), full("levels/level1/gfx/HD/button.png"));
}

TEST_F(FileUtilsTest, ResourceRootIsSearchedLastForRelativeNames) {
    m_files.setSearchPaths({"gfx/HD"});
    // gfx/HD holds no such path, so the name is found through the resource root, which is not
    // itself listed as a search path.
    EXPECT_EQ(contentOf("levels/level1/LevelConfig.json"), "{}");
    EXPECT_TRUE(m_files.isFileExist("levels/level1/LevelConfig.json"));
    EXPECT_FALSE(m_files.isFileExist("levels/level2/LevelConfig.json"));
    EXPECT_TRUE(m_files.isDirectoryExist("levels/level1"));
    EXPECT_FALSE(m_files.isFileExist("levels/level1"));  // a folder is not a file
    // Without this rule an empty name would resolve to a search folder itself.
    EXPECT_EQ(m_files.fullPathForFilename(""), "");
}

TEST_F(FileUtilsTest, SearchPathsAreFullFolderPathsKeptOnce) {
    m_files.addSearchPath("gfx/HD");
    // The trailing slash makes no difference: both spellings become the same stored path, and the
    // second add changes nothing.
    m_files.addSearchPath("gfx/HD/");
    // The flag puts the folder at the front, ahead of the paths already there. An absolute path is
    // not joined to the resource root.
    m_files.addSearchPath("/abs/folder", true);
    EXPECT_EQ(m_files.getSearchPaths(),
              (std::vector<std::string>{"/abs/folder/", full("gfx/HD/")}));
    EXPECT_TRUE(m_files.removeSearchPath("gfx/HD"));
    EXPECT_FALSE(m_files.removeSearchPath("gfx/HD"));
    EXPECT_EQ(m_files.getSearchPaths(), (std::vector<std::string>{"/abs/folder/"}));
}

TEST_F(FileUtilsTest, ReplaceSearchPathKeepsThePosition) {
    m_files.setSearchPaths({"a", "b", "c"});
    EXPECT_TRUE(m_files.replaceSearchPath("b", "levels/level1/gfx/HD"));
    EXPECT_EQ(m_files.getSearchPaths(),
              (std::vector<std::string>{full("a/"), full("levels/level1/gfx/HD/"), full("c/")}));
    EXPECT_FALSE(m_files.replaceSearchPath("missing", "x"));
    // The list is now a, level1, c. Replacing a with c would list c twice, so a's slot disappears
    // and c stays where it was.
    EXPECT_TRUE(m_files.replaceSearchPath("a", "c"));  // already present: kept once
    EXPECT_EQ(m_files.getSearchPaths(),
              (std::vector<std::string>{full("levels/level1/gfx/HD/"), full("c/")}));
}

// Switching levels removes the old level's folders by suffix, keeping the others in order.
TEST_F(FileUtilsTest, SuffixRemovalMatchesWholeFolderNamesOnly) {
    m_files.setSearchPaths({"gfx/HD", "levels/level1/gfx/HD/", "levels/level11/gfx/HD/",
                            "levels/level1/sfx/", "ModuleSoundsResources"});
    // Exactly one path goes: level11 differs from level1 before the slash, so it is kept.
    EXPECT_EQ(m_files.removeSearchPathsEndingWith("levels/level1/gfx/HD/"), 1u);
    // The missing trailing slash is supplied before matching, because the stored paths end in one.
    EXPECT_EQ(m_files.removeSearchPathsEndingWith("level1/sfx"), 1u);
    // As plain text this is a suffix of the level11 path, but it begins in the middle of a folder
    // name and so does not match.
    EXPECT_EQ(m_files.removeSearchPathsEndingWith("evel11/gfx/HD/"), 0u);
    // An empty text is a suffix of everything; it must remove nothing rather than clear the list.
    EXPECT_EQ(m_files.removeSearchPathsEndingWith(""), 0u);
    EXPECT_EQ(m_files.getSearchPaths(),
              (std::vector<std::string>{full("gfx/HD/"), full("levels/level11/gfx/HD/"),
                                        full("ModuleSoundsResources/")}));
    // An absolute suffix (a downloaded level in the writable folder) matches itself.
    m_files.addSearchPath("/w/ModuleLevelConfig/Level3/gfx/HD/");
    EXPECT_EQ(m_files.removeSearchPathsEndingWith("/w/ModuleLevelConfig/Level3/gfx/HD/"), 1u);
}

TEST_F(FileUtilsTest, WritablePathFollowsSetterThenEnvironmentThenXdg) {
    const char* home = std::getenv("HOME");
    // Copied because a later setenv may invalidate what getenv returned. The copy is used to put
    // HOME back at the end.
    const std::string savedHome = home ? home : "";
    std::string xdg = full("xdg");
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    ::unsetenv(FileUtils::WRITABLE_PATH_ENV);
    m_files.setApplicationName("slots-test");
    // Under the XDG folder the application name is appended, and asking for the path also creates
    // the folder.
    EXPECT_EQ(m_files.getWritablePath(), xdg + "/slots-test/");
    EXPECT_TRUE(fs::is_directory(xdg + "/slots-test"));

    std::string fromEnv = full("env-writable");
    ::setenv(FileUtils::WRITABLE_PATH_ENV, fromEnv.c_str(), 1);
    // The environment variable names the folder itself, so no application name is added. It is
    // read on each call, not remembered from the first one.
    EXPECT_EQ(m_files.getWritablePath(), fromEnv + "/");

    m_files.setWritablePath(full("explicit"));
    EXPECT_EQ(m_files.getWritablePath(), full("explicit") + "/");
    ::unsetenv(FileUtils::WRITABLE_PATH_ENV);
    ::unsetenv("XDG_DATA_HOME");

    // An empty path withdraws the explicit setting. With both variables unset as well, the default
    // below HOME is what remains.
    m_files.setWritablePath("");
    ::setenv("HOME", full("home").c_str(), 1);
    EXPECT_EQ(m_files.getWritablePath(), full("home") + "/.local/share/slots-test/");
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(FileUtilsTest, WritesReplaceWholeFilesAndReadBackBytes) {
    std::string path = full("out/data.bin");
    std::string error;
    // Writing does not create the parent folder; the caller has to do that first.
    EXPECT_FALSE(m_files.writeStringToFile("x", path, &error));  // folder missing
    EXPECT_NE(error.find(path), std::string::npos) << error;
    ASSERT_TRUE(m_files.createDirectory(full("out")));
    // The zero bytes and the 255 would expose code that treats the content as text ending at the
    // first zero.
    std::vector<unsigned char> bytes{0, 1, 2, 255, 0, 10};
    ASSERT_TRUE(m_files.writeDataToFile(bytes, path, &error)) << error;
    EXPECT_EQ(m_files.getDataFromFile(path), bytes);
    EXPECT_EQ(m_files.getFileSize(path), 6);
    // Five bytes replace six, so a leftover last byte would show up in the comparison.
    ASSERT_TRUE(m_files.writeStringToFile("short", path));
    EXPECT_EQ(m_files.getStringFromFile(path), "short");
}

TEST_F(FileUtilsTest, ReadingAMissingFileNamesIt) {
    std::string error;
    EXPECT_FALSE(m_files.getStringFromFile("levels/level9/LevelConfig.json", &error));
    EXPECT_NE(error.find("levels/level9/LevelConfig.json"), std::string::npos) << error;
    // -1 tells a missing file apart from an empty one, whose size is 0.
    EXPECT_EQ(m_files.getFileSize("levels/level9/LevelConfig.json"), -1);
}

TEST_F(FileUtilsTest, DirectoriesAreCreatedRecursivelyListedAndRemoved) {
    std::string base = full("w/ModuleLevelConfig/Level3");
    ASSERT_TRUE(m_files.createDirectory(base + "/gfx/HD"));
    ASSERT_TRUE(m_files.createDirectory(base + "/gfx/HD"));  // already there: fine
    ASSERT_TRUE(m_files.writeStringToFile("{}", base + "/LevelConfig.json"));
    // The listing is one level deep and gives full paths; a folder is marked by its trailing
    // slash, and gfx/HD is not included.
    EXPECT_EQ(m_files.listFiles(base),
              (std::vector<std::string>{base + "/LevelConfig.json", base + "/gfx/"}));
    // A file in the way is an error naming the path.
    std::string error;
    EXPECT_FALSE(m_files.createDirectory(base + "/LevelConfig.json/sub", &error));
    EXPECT_NE(error.find("LevelConfig.json/sub"), std::string::npos) << error;

    // Removing follows no symbolic link out of the folder.
    write("outside/keep.txt", "keep");
    // The link sits inside the folder to be removed but points outside it. Removal must delete the
    // link itself and leave its target's files alone.
    fs::create_directory_symlink(full("outside"), base + "/link");
    ASSERT_TRUE(m_files.removeDirectory(full("w")));
    EXPECT_FALSE(fs::exists(full("w")));
    EXPECT_EQ(contentOf(full("outside/keep.txt")), "keep");
    // Listing a folder that no longer exists yields an empty list, not an exception.
    EXPECT_TRUE(m_files.listFiles(full("w")).empty());
}

TEST_F(FileUtilsTest, RenameAndRemoveFilesReportFailures) {
    std::string error;
    EXPECT_FALSE(m_files.removeFile(full("nothing"), &error));
    EXPECT_NE(error.find("nothing"), std::string::npos);
    ASSERT_TRUE(m_files.renameFile(full("gfx/HD/button.png"), full("gfx/HD/renamed.png")));
    EXPECT_TRUE(m_files.isFileExist(full("gfx/HD/renamed.png")));
    EXPECT_TRUE(m_files.removeFile(full("gfx/HD/renamed.png")));
    // The source was renamed away above, so there is nothing left to move.
    EXPECT_FALSE(m_files.renameFile(full("gfx/HD/button.png"), full("x"), &error));
}

TEST(FileExtensionTest, IsTheLowerCasePartFromTheLastDotOfTheName) {
    EXPECT_EQ(FileUtils::getFileExtension("btn-click.ogg"), ".ogg");
    EXPECT_EQ(FileUtils::getFileExtension("sfx/Spin.OGG"), ".ogg");
    EXPECT_EQ(FileUtils::getFileExtension("archive.tar.gz"), ".gz");
    EXPECT_EQ(FileUtils::getFileExtension("btn-click"), "");
    // The dot belongs to the folder name, so the search must stop at the last slash.
    EXPECT_EQ(FileUtils::getFileExtension("sfx.d/readme"), "");
    // A trailing dot gives "." while a name without a dot gives an empty string, so callers can
    // tell the two apart.
    EXPECT_EQ(FileUtils::getFileExtension("name."), ".");
    EXPECT_EQ(FileUtils::getFileExtension(""), "");
}

}  // namespace
}  // namespace engine
