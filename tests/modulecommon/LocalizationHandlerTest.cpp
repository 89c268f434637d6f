/*
 * Checks how LocalizationHandler loads text tables from JSON and fills the placeholders in them.
 * The handler is used through static calls, so its table, languages and placeholder token outlive
 * a test; the fixture clears and sets them before each test and clears again afterwards. Some
 * tests load JSON text directly with a ConfigReport that gathers bad entries. Others write
 * language files into a temporary folder and go through loadCurrentLanguageFile, which tries the
 * current language "de" before the default "en".
 */
#include "game/modulecommon/LocalizationHandler.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

class LocalizationHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocalizationHandler::clear();
        LocalizationHandler::setDefaultLanguage("en");
        LocalizationHandler::setCurrentLanguage("de");
        // The token is only the prefix: a number counted from one follows it, so "__val2" takes
        // the second argument.
        LocalizationHandler::setVariableToken("__val");
        // The process id and test name keep test processes running at the same time out of each
        // other's folders.
        m_folder = std::filesystem::temp_directory_path() /
                   ("loc-test-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(m_folder);
        LocalizationHandler::clear();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // handler reads it. Writing an existing name replaces its content.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(m_folder / name, std::ios::binary) << text;
    }
    std::string folder() const { return m_folder.string() + "/"; }

    std::filesystem::path m_folder;
};

TEST_F(LocalizationHandlerTest, ReplacesNumberedPlaceholdersWithArguments) {
    engine::json::ConfigReport report("t.json");
    ASSERT_TRUE(LocalizationHandler::loadFromText(
        R"({"PAYS": "__val1 x __val2 = __val1!", "PLAIN": "Hello"})", report));
    std::string out;
    LocalizationHandler::getLocalizedValue("PAYS", out, 2, "500", "3");
    // Only the first occurrence of each placeholder is replaced.
    EXPECT_EQ(out, "500 x 3 = __val1!");
    // One null argument leaves the whole text unfilled, even "__val2", whose argument "3" is
    // present.
    LocalizationHandler::getLocalizedValue("PAYS", out, 2, nullptr, "3");
    EXPECT_EQ(out, "__val1 x __val2 = __val1!");
    LocalizationHandler::getLocalizedValue("PLAIN", out, 0);
    EXPECT_EQ(out, "Hello");
    // An unknown key empties the output, so "Hello" from the call before must not remain.
    LocalizationHandler::getLocalizedValue("MISSING", out, 1, "x");
    EXPECT_EQ(out, "");
}

TEST_F(LocalizationHandlerTest, PlaceholderTenIsNotMistakenForOneAndArgumentsAreNotRescanned) {
    engine::json::ConfigReport report("t.json");
    ASSERT_TRUE(LocalizationHandler::loadFromText(
        R"({"K": "__val10|__val1|__val2|__val3|__val4|__val5|__val6|__val7|__val8|__val9"})",
        report));
    // "__val10" must give the tenth argument "j", not the first argument followed by "0". The
    // first argument is itself the text "__val2" and must stay so, not turn into "b".
    std::vector<std::string> args{"__val2", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    EXPECT_EQ(LocalizationHandler::getLocalizedValue("K", args), "j|__val2|b|c|d|e|f|g|h|i");
}

TEST_F(LocalizationHandlerTest, FirstLoadedValueOfAKeyWins) {
    engine::json::ConfigReport first("a.json");
    engine::json::ConfigReport second("b.json");
    ASSERT_TRUE(LocalizationHandler::loadFromText(R"({"TITLE": "Game", "A": "a"})", first));
    // The second load adds to the table: it succeeds and brings in "B", while its "TITLE" is
    // passed over.
    ASSERT_TRUE(LocalizationHandler::loadFromText(R"({"TITLE": "Module", "B": "b"})", second));
    EXPECT_EQ(LocalizationHandler::getLocalizedValue("TITLE"), "Game");
    EXPECT_EQ(LocalizationHandler::getLocalizedValue("B"), "b");
}

TEST_F(LocalizationHandlerTest, NonTextEntryIsReportedWithPathAndValueAndTheRestLoads) {
    engine::json::ConfigReport report("GameText_en.json");
    ASSERT_TRUE(LocalizationHandler::loadFromText(R"({"GOOD": "ok", "BAD": 12})", report));
    ASSERT_EQ(report.errors().size(), 1u);
    EXPECT_EQ(report.errors()[0].toString(), "GameText_en.json: BAD: expected a string, found 12");
    EXPECT_EQ(LocalizationHandler::getLocalizedValue("GOOD"), "ok");
    EXPECT_FALSE(LocalizationHandler::hasKey("BAD"));
}

TEST_F(LocalizationHandlerTest, LoadsCurrentLanguageFileAndFallsBackToDefault) {
    write("GameText_de.json", R"({"HELLO": "Hallo"})");
    write("GameText_en.json", R"({"HELLO": "Hello", "ONLY_EN": "x"})");
    ASSERT_TRUE(LocalizationHandler::loadCurrentLanguageFile(folder(), "GameText"));
    EXPECT_EQ(LocalizationHandler::getLocalizedValue("HELLO"), "Hallo");
    // The two files are not merged: once the German file loads, a key found only in the English
    // one stays unknown.
    EXPECT_FALSE(LocalizationHandler::hasKey("ONLY_EN"));

    // Without this, "Hallo" would still be in the table and win over the default language's value.
    LocalizationHandler::clear();
    write("GameText_de.json", "");  // empty: use the default language
    ASSERT_TRUE(LocalizationHandler::loadCurrentLanguageFile(folder(), "GameText"));
    EXPECT_EQ(LocalizationHandler::getLocalizedValue("HELLO"), "Hello");
}

TEST_F(LocalizationHandlerTest, BrokenFileIsReportedByNameAndDefaultIsUsed) {
    write("GameText_de.json", R"({"HELLO": )");
    write("GameText_en.json", R"({"HELLO": "Hello"})");
    std::vector<std::string> errors;
    // The call succeeds because the default file loads, yet the failure of the German file is
    // still handed back.
    ASSERT_TRUE(LocalizationHandler::loadCurrentLanguageFile(folder(), "GameText", &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GameText_de.json: invalid JSON"), std::string::npos) << errors[0];
    EXPECT_EQ(LocalizationHandler::getLocalizedValue("HELLO"), "Hello");
}

TEST_F(LocalizationHandlerTest, NoFileAtAllIsReported) {
    std::vector<std::string> errors;
    EXPECT_FALSE(LocalizationHandler::loadCurrentLanguageFile(folder(), "Nothing", &errors));
    // Both languages are absent, but there is one error, and it names the default language's file.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Nothing_en.json"), std::string::npos) << errors[0];
}

}  // namespace
