/*
 * Opens ZIP archives and unpacks them into temporary folders, checking what is written as well as
 * what is reported. Good bundles come from the system's zip tool, while ZipWriter builds archives
 * with contents that tool would not normally produce. Many tests follow one path: make the bytes,
 * open them as a ZipArchive, then read an entry or call extractZipArchive. Refusals are checked by
 * comparing a snapshot of the whole test folder from before and after, so a partial or misplaced
 * write shows up. Damage to the archive's structure is expected to fail on opening, bad names or
 * data only on reading or extracting.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <gtest/gtest.h>

#include "engine/archive/ZipArchive.h"
#include "engine/archive/ZipExtractor.h"
#include "tests/support/TestFiles.h"
#include "tests/support/ZipWriter.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test_support::ZipWriter;

// Opened in binary mode so that bytes are compared unchanged. A file that cannot be opened reads
// as an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the caller goes on.
    std::ofstream(path, std::ios::binary) << content;
}

// Everything below `root`: relative path to content ("<dir>" / "<link>" for those).
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> tree;
    std::error_code ec;
    // Errors go into `ec` and end the walk instead of throwing, so a missing root gives an empty
    // map.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string relative = fs::relative(it->path(), root).string();
        // Tested before is_directory(), which follows links and would report a link to a folder as
        // a folder.
        if (it->is_symlink()) {
            tree[relative] = "<link>";
            it.disable_recursion_pending();
        } else if (it->is_directory()) {
            tree[relative] = "<dir>";
        } else {
            tree[relative] = readAll(it->path());
        }
    }
    return tree;
}

// Makes 70000 bytes, more than 64 KiB. As 7919 is odd, the sequence runs through all 256 byte
// values, including zero, so code that treats the data as text would damage it.
std::string binaryPicture() {
    std::string data;
    for (int i = 0; i < 70000; ++i) {
        data.push_back(static_cast<char>((i * 7919) % 256));
    }
    return data;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shell returns non-zero if it finds no zip command. The tests are then skipped, not
        // failed, because the bundles cannot be made.
        if (std::system("command -v zip >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "zip not installed";
        }
        m_root = test_files::folderForTest("zip");
        // Clears what an interrupted earlier run may have left, since the tests compare complete
        // folder contents.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "work");
        m_work = m_root / "work";
    }
    void TearDown() override { fs::remove_all(m_root); }

    // A level bundle made by the zip tool: files in folders, compressed.
    fs::path makeBundleWithZip() {
        fs::path content = m_root / "content";
        writeFile(content / "LevelConfig.json", R"({"Name":"level3"})");
        // 5000 equal characters shrink well, which lets a test see that the entry really is
        // compressed.
        writeFile(content / "PayTable.json", std::string(5000, 'p'));
        writeFile(content / "gfx" / "HD" / "reel.png", binaryPicture());
        // A folder without files, so the archive needs an entry for the folder itself.
        fs::create_directories(content / "empty");
        fs::path archive = m_root / "bundle.zip";
        // Changing into the content folder makes the entry names relative to it. The archive lies
        // outside that folder, so it cannot end up inside itself.
        std::string command =
            "cd '" + content.string() + "' && zip -q -r '" + archive.string() + "' .";
        // EXPECT and not ASSERT, because the fatal form can only be used in functions returning
        // void.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return archive;
    }

    // Extraction must fail and leave the work folder exactly as it was.
    void expectRefusedAndNothingWritten(const ZipArchive& archive, const std::string& because) {
        // Covers all of m_root and not only the target, so files written beside it, above it or
        // into a temporary folder there are noticed too.
        auto before = snapshot(m_root);
        ZipExtractResult result = extractZipArchive(archive, (m_work / "Level3").string());
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.files.empty());
        EXPECT_NE(result.error.find(because), std::string::npos) << result.error;
        // The error has to name the archive as well as the reason, so that a message seen alone
        // can be traced to its source.
        EXPECT_NE(result.error.find(archive.getSource()), std::string::npos) << result.error;
        EXPECT_EQ(snapshot(m_root), before);
    }

    fs::path m_root;
    fs::path m_work;
};

TEST_F(ZipArchiveTest, ListsAndReadsAnArchiveMadeByZip) {
    std::string error;
    auto archive = ZipArchive::openFile(makeBundleWithZip().string(), &error);
    ASSERT_TRUE(archive) << error;
    std::map<std::string, const ZipEntry*> byName;
    for (const ZipEntry& entry : archive->getEntries()) {
        byName[entry.name] = &entry;
    }
    // A fatal check, since at() below would throw for a missing name.
    ASSERT_TRUE(byName.count("gfx/HD/reel.png"));
    // Folder entries keep the trailing slash that the ZIP format gives them.
    EXPECT_TRUE(byName.count("empty/"));
    EXPECT_TRUE(byName.at("empty/")->isDirectory);
    EXPECT_EQ(byName.at("gfx/HD/reel.png")->size, 70000u);
    EXPECT_LT(byName.at("PayTable.json")->compressedSize, 5000u);  // deflated
    EXPECT_EQ(archive->readEntry("gfx/HD/reel.png", &error), binaryPicture()) << error;
    EXPECT_EQ(archive->readEntry("LevelConfig.json"), R"({"Name":"level3"})");
    EXPECT_FALSE(archive->readEntry("missing.json", &error));
    EXPECT_NE(error.find("missing.json"), std::string::npos);
}

// The second argument is only a label for the bytes; the refusal tests below expect to find it in
// the error text.
TEST_F(ZipArchiveTest, OpensFromMemoryLikeADownloadedAnswer) {
    std::string bytes = readAll(makeBundleWithZip());
    std::string error;
    auto archive = ZipArchive::openMemory(bytes, "https://cdn.test/level3.zip", &error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(archive->readEntry("PayTable.json"), std::string(5000, 'p'));
}

// `make` derives the broken bytes from a good archive. Lambdas without captures convert to this
// plain function pointer, so a case stays a simple struct.
struct BrokenBytesCase {
    const char* name;
    std::string (*make)(const std::string& good);
};

class BrokenArchiveTest : public ZipArchiveTest,
                          public ::testing::WithParamInterface<BrokenBytesCase> {};

TEST_P(BrokenArchiveTest, IsRefusedWithAnErrorNamingTheSource) {
    std::string bytes = GetParam().make(readAll(makeBundleWithZip()));
    std::string error;
    auto archive = ZipArchive::openMemory(bytes, "https://cdn.test/level3.zip", &error);
    EXPECT_FALSE(archive);
    EXPECT_NE(error.find("https://cdn.test/level3.zip"), std::string::npos) << error;
}

// An archive ends with a 22-byte end record when it has no comment. Cutting one byte leaves that
// record incomplete; cutting 40 removes it together with the last 18 bytes of the central
// directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenArchiveTest,
    ::testing::Values(
        BrokenBytesCase{"Empty", [](const std::string&) { return std::string(); }},
        BrokenBytesCase{"NotAnArchive",
                        [](const std::string&) { return std::string("<html>404</html>"); }},
        BrokenBytesCase{"TruncatedToHalf",
                        [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        BrokenBytesCase{"TruncatedByOneByte",
                        [](const std::string& good) { return good.substr(0, good.size() - 1); }},
        BrokenBytesCase{"CentralDirectoryCutOff",
                        [](const std::string& good) { return good.substr(0, good.size() - 40); }}),
    [](const auto& info) { return info.param.name; });

// With two entries of one name, a lookup by name would have no single answer, so opening already
// fails.
TEST_F(ZipArchiveTest, DuplicateNamesAreRefusedWhenOpening) {
    ZipWriter writer;
    writer.addFile("a.txt", "1");
    writer.addFile("a.txt", "2");
    std::string error;
    EXPECT_FALSE(ZipArchive::openMemory(writer.bytes(), "twice.zip", &error));
    EXPECT_NE(error.find("twice.zip"), std::string::npos) << error;
}

TEST_F(ZipArchiveTest, FileErrorsNameThePath) {
    std::string error;
    EXPECT_FALSE(ZipArchive::openFile((m_root / "none.zip").string(), &error));
    EXPECT_NE(error.find("none.zip"), std::string::npos) << error;
}

TEST_F(ZipArchiveTest, ExtractsIntoANewFolderAndLeavesNoTemporaryFolder) {
    auto archive = ZipArchive::openFile(makeBundleWithZip().string());
    ASSERT_TRUE(archive);
    fs::path target = m_work / "ModuleLevelConfig" / "Level3";
    // Neither the target nor its parent exists yet, and the trailing slash must make no
    // difference.
    ZipExtractResult result = extractZipArchive(*archive, target.string() + "/");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(readAll(target / "gfx" / "HD" / "reel.png"), binaryPicture());
    EXPECT_EQ(readAll(target / "LevelConfig.json"), R"({"Name":"level3"})");
    EXPECT_TRUE(fs::is_directory(target / "empty"));
    // Counts the three files; the folders, including the empty one, are not listed.
    EXPECT_EQ(result.files.size(), 3u);
    // A temporary folder created for its owner only and then moved into place would fail here,
    // because other users could not read it.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::others_read, fs::perms::others_read);
    // The one extra entry is Level3 itself. A temporary folder left beside it would raise the
    // count.
    EXPECT_EQ(snapshot(m_work / "ModuleLevelConfig").size(), snapshot(target).size() + 1);
}

// Extraction merges into the folder: files of the same name are replaced, and those the archive
// does not contain stay. Swapping the whole folder for a new one would lose spin.ogg.
TEST_F(ZipArchiveTest, ExtractingIntoAnExistingFolderReplacesItsFilesAndKeepsTheOthers) {
    fs::path target = m_work / "Level3";
    writeFile(target / "LevelConfig.json", "old");
    writeFile(target / "sfx" / "spin.ogg", "sound from another archive");
    auto archive = ZipArchive::openFile(makeBundleWithZip().string());
    ASSERT_TRUE(archive);
    ZipExtractResult result = extractZipArchive(*archive, target.string());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(readAll(target / "LevelConfig.json"), R"({"Name":"level3"})");
    EXPECT_EQ(readAll(target / "sfx" / "spin.ogg"), "sound from another archive");
    EXPECT_EQ(readAll(target / "gfx" / "HD" / "reel.png"), binaryPicture());
    for (const auto& entry : fs::directory_iterator(m_work)) {
        EXPECT_EQ(entry.path().filename(), "Level3") << "left behind: " << entry.path();
    }
}

// `build` adds the bad entries to an archive that already has a good one, and `because` is a piece
// of text the error must contain.
struct MaliciousCase {
    const char* name;
    void (*build)(ZipWriter&);
    const char* because;
};

class MaliciousArchiveTest : public ZipArchiveTest,
                             public ::testing::WithParamInterface<MaliciousCase> {};

TEST_P(MaliciousArchiveTest, IsRefusedAndLeavesNothingBehind) {
    // A previous good extraction, which must stay as it is.
    writeFile(m_work / "Level3" / "LevelConfig.json", "good");
    ZipWriter writer;
    writer.addFile("gfx/ok.png", "fine");  // a good entry first: it must not be kept either
    GetParam().build(writer);
    std::string error;
    // Opening has to succeed, since these archives are well formed; the refusal is the job of the
    // extraction.
    auto archive = ZipArchive::openMemory(writer.bytes(), "evil.zip", &error);
    ASSERT_TRUE(archive) << error;
    expectRefusedAndNothingWritten(*archive, GetParam().because);
    // From work/Level3, two steps up lead to m_root, which is where both traversal names would put
    // this file.
    EXPECT_FALSE(fs::exists(m_root / "evil.txt"));
    // The snapshots cover only m_root, so the absolute path needs a check of its own.
    EXPECT_FALSE(fs::exists("/tmp/slots-zip-absolute-evil.txt"));
}

// The traversal cases put ".." at the start and in the middle, where the leading "gfx" must not
// hide it. DeclaredSizeLies announces 10 bytes for the 3 of "abc", and its error must name the
// entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaliciousArchiveTest,
    ::testing::Values(
        MaliciousCase{"ParentTraversal", [](ZipWriter& w) { w.addFile("../../evil.txt", "x"); },
                      "\"..\""},
        MaliciousCase{"TraversalInsideThePath",
                      [](ZipWriter& w) { w.addFile("gfx/../../../evil.txt", "x"); }, "\"..\""},
        MaliciousCase{"AbsoluteName",
                      [](ZipWriter& w) { w.addFile("/tmp/slots-zip-absolute-evil.txt", "x"); },
                      "absolute path"},
        MaliciousCase{"SymlinkEntry",
                      [](ZipWriter& w) {
                          // The second entry would be written through the link made by the first,
                          // outside the target folder.
                          w.addSymlink("gfx/link", "/etc");
                          w.addFile("gfx/link/evil.txt", "x");
                      },
                      "symbolic links"},
        MaliciousCase{"FileAndFolderOfTheSameName",
                      [](ZipWriter& w) {
                          // "pics" cannot be both a file and the folder that holds a.png, so no
                          // order of extraction could satisfy both entries.
                          w.addFile("pics", "file");
                          w.addFile("pics/a.png", "x");
                      },
                      "pics"},
        MaliciousCase{"DeclaredSizeLies",
                      [](ZipWriter& w) { w.addFileWithDeclaredSize("big.png", "abc", 10); },
                      "big.png"},
        MaliciousCase{"EmptyName", [](ZipWriter& w) { w.addFile("", "x"); }, "empty name"}),
    [](const auto& info) { return info.param.name; });

// Here the link is already on disk and the archive itself is ordinary. Writing gfx/evil.txt by
// path alone would put the file into `outside`, so existing parts of the path have to be checked
// as well as the entry names.
TEST_F(ZipArchiveTest, AnExistingLinkInTheTargetIsNotFollowed) {
    fs::path outside = m_root / "outside";
    fs::create_directories(outside);
    fs::create_directories(m_work / "Level3");
    fs::create_directory_symlink(outside, m_work / "Level3" / "gfx");
    ZipWriter writer;
    writer.addFile("gfx/evil.txt", "x");
    auto archive = ZipArchive::openMemory(writer.bytes(), "evil.zip");
    ASSERT_TRUE(archive);
    expectRefusedAndNothingWritten(*archive, "symbolic link");
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(ZipArchiveTest, ASymlinkStoredByZipIsRefused) {
    fs::path content = m_root / "content";
    writeFile(content / "real.txt", "real");
    fs::create_symlink("/etc/passwd", content / "passwd");
    fs::path archivePath = m_root / "links.zip";
    // The -y option stores the link itself; without it zip would store the content of the file it
    // points to.
    std::string command =
        "cd '" + content.string() + "' && zip -q -y -r '" + archivePath.string() + "' .";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto archive = ZipArchive::openFile(archivePath.string());
    ASSERT_TRUE(archive);
    ASSERT_TRUE(archive->findEntry("passwd"));
    EXPECT_TRUE(archive->findEntry("passwd")->isSymlink);
    expectRefusedAndNothingWritten(*archive, "symbolic links");
}

TEST_F(ZipArchiveTest, CorruptedDataFailsTheChecksumAndLeavesNothing) {
    std::string bytes = readAll(makeBundleWithZip());
    auto archive = ZipArchive::openMemory(bytes, "good.zip");
    ASSERT_TRUE(archive);
    // Flip bytes inside the stored data of the picture (after its local header).
    std::size_t at = bytes.find("gfx/HD/reel.png");
    ASSERT_NE(at, std::string::npos);
    // The first occurrence of the name is in the local header, ahead of the data, as the central
    // directory comes last. An offset of 200 passes the 15-character name and lands in the data,
    // and XOR with a non-zero value changes every byte in the range.
    for (std::size_t i = at + 200; i < at + 260; ++i) {
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    }
    auto damaged = ZipArchive::openMemory(bytes, "damaged.zip");
    ASSERT_TRUE(damaged);  // the directory is intact; the data is not
    std::string error;
    EXPECT_FALSE(damaged->readEntry("gfx/HD/reel.png", &error));
    EXPECT_NE(error.find("gfx/HD/reel.png"), std::string::npos) << error;
    expectRefusedAndNothingWritten(*damaged, "reel.png");
}

// The picture alone has 70000 bytes against a limit of 10000. Refusal must leave no trace, even of
// entries small enough to fit.
TEST_F(ZipArchiveTest, UnpackingMoreThanTheLimitIsRefused) {
    auto archive = ZipArchive::openFile(makeBundleWithZip().string());
    ASSERT_TRUE(archive);
    auto before = snapshot(m_root);
    ZipExtractOptions options;
    options.maxTotalBytes = 10000;
    ZipExtractResult result = extractZipArchive(*archive, (m_work / "Level3").string(), options);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("allowed total size"), std::string::npos) << result.error;
    EXPECT_EQ(snapshot(m_root), before);
}

// An empty result means that the name is accepted. Only a whole path component ".." is refused, so
// "a..b" and "c...png" pass, as does a leading "./".
TEST(ZipEntryNameTest, SafeNamesPassAndUnsafeOnesSayWhy) {
    EXPECT_EQ(unsafeEntryNameReason("gfx/HD/reel.png"), "");
    EXPECT_EQ(unsafeEntryNameReason("a..b/c...png"), "");
    EXPECT_EQ(unsafeEntryNameReason("./config.json"), "");
    EXPECT_NE(unsafeEntryNameReason("a/../b"), "");
    EXPECT_NE(unsafeEntryNameReason(".."), "");
    EXPECT_NE(unsafeEntryNameReason("/abs"), "");
    EXPECT_NE(unsafeEntryNameReason("//"), "");
}

}  // namespace
}  // namespace engine
