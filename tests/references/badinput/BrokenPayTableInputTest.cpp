// A level's pay-table files broken in the ways a content edit breaks them: the screen opens,
// says which file, key and value it could not use, and shows the rest.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sprites/SpriteFrameCache.h"
#include "engine/ui/ListView.h"
#include "engine/value/ValueJson.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/popup/PayTable.h"
#include "tests/hud/ScreenTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Writes a level's two JSON files into a scratch folder with one thing broken per case, opens the
// pay table on that folder and checks what it logged and what it still shows. The packaged files
// are parsed once and copied for each case, so one edit does not reach the next. The log is read
// from stderr, captured from the moment the table is shown until its third page has been drawn;
// the pages are judged by the number of items in their lists. A case ends with the back key
// emptying the popup layer, which the next case starts from.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Uses EXPECT because gtest's ASSERT macros cannot return from a function that yields a value.
// Text that does not parse records a failure with the path and gives an empty map.
engine::ValueMap readMap(const fs::path& file) {
    auto value = engine::valueFromJson(readText(file));
    EXPECT_TRUE(value) << file;
    return value ? value->asValueMap() : engine::ValueMap{};
}

engine::ValueVector line(std::initializer_list<int> rows) {
    engine::ValueVector result;
    for (int row : rows) {
        result.emplace_back(row);
    }
    return result;
}

class BrokenPayTableInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side from writing into the same
        // folder.
        folder = fs::temp_directory_path() / ("paytable-input-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const std::string graphics = std::string(SLOTS_CONTENT_DIR) + "/levels/level0/gfx/HDR";
        engine::FileUtils::getInstance().addSearchPath(graphics, false);
        // A fatal failure in SetUp skips the test body, while TearDown still runs.
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(
            graphics + "/LevelTiles.plist"));
        LocalizationHandler::clear();
        LocalizationHandler::setCurrentLanguage("en");
        ASSERT_TRUE(LocalizationHandler::loadCurrentLanguageFile(
            std::string(SLOTS_SOURCE_DIR) + "/content/data/", "GameText"));
    }
    void TearDown() override {
        // The popups go first, while the search path and texts they were built with are still in
        // place.
        screen.popupLayer->removeAllChildren();
        engine::FileUtils::getInstance().removeSearchPath(std::string(SLOTS_CONTENT_DIR) +
                                                          "/levels/level0/gfx/HDR");
        LocalizationHandler::clear();
        // With the error_code overload a failed removal does not throw out of TearDown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    static fs::path packaged() { return fs::path(SLOTS_SOURCE_DIR) / "content/levels/level0"; }

    GameScreen screen;
    fs::path folder;
};

// A null page, or a page without a list view of that name, counts as 0, the same as an empty list.
std::size_t itemsOf(engine::Node* page, const char* list) {
    auto* view = page ? page->getDescendantByName<engine::ListView>(list) : nullptr;
    return view ? view->getItems().size() : 0;
}

TEST_F(BrokenPayTableInputTest, EachBrokenKeyIsNamedAndThePagesShowTheRest) {
    using Edit = std::function<void(engine::ValueMap & level, engine::ValueMap & texts)>;
    // Every string in message has to occur somewhere in the captured log, in any order and
    // position.
    struct Case {
        const char* name;
        Edit edit;
        std::string rawTexts;  // replaces the texts file when not empty
        std::vector<std::string> message;
        std::size_t symbols, winLineRows, bullets;  // list items on pages 1, 2 and 3
    };
    const engine::ValueMap level0 = readMap(packaged() / "LevelConfig.json");
    const engine::ValueMap texts0 = readMap(packaged() / "PayTable.json");
    // Counted from the packaged texts, so adding a bullet to the content needs no change here,
    // while the 10 symbols and 4 rows below are fixed numbers.
    const std::size_t bullets =
        texts0.at("HowToPlay").asValueMap().at("BulletsText").asValueVector().size();
    const Edit none = [](engine::ValueMap&, engine::ValueMap&) {};
    // level0 draws its 20 win lines in four rows of blocks; a line less still needs them all.
    const std::vector<Case> cases = {
        {"texts not JSON", none, "{\"Tiles\": ", {"PayTable.json", "stays empty"}, 10, 4, 0},
        {"bullets a number",
         [](engine::ValueMap&, engine::ValueMap& t) {
             // Swaps the whole HowToPlay map, not one key in it. The number 5 is valid JSON of the
             // wrong type, so the file parses and page 3 alone ends up with 0 items.
             t["HowToPlay"] = engine::Value(engine::ValueMap{{"BulletsText", engine::Value(5)}});
         },
         "",
         {"PayTable.json", "\"HowToPlay.BulletsText\" = 5", "not a list"},
         10,
         4,
         0},
        {"a row count of two billion",
         [](engine::ValueMap& l, engine::ValueMap&) {
             // The broken count is the fifth entry, hence index 4 in the message. This is the one
             // case whose win line page drops to a single row.
             l["RowCountsPerReel"] = engine::Value(
                 engine::ValueMap{{"Default", engine::Value(line({3, 3, 3, 3, 2000000000}))}});
         },
         "",
         {"LevelConfig.json", "\"RowCountsPerReel.Default[4]\" = 2000000000", "no win line"},
         10,
         1,
         bullets},
        {"a line below the reels",
         [](engine::ValueMap& l, engine::ValueMap&) {
             // The auto makes a copy of the list, so the changed list has to be stored back into
             // the level two lines down.
             auto lines = l["Winlines"].asValueMap().at("Default").asValueVector();
             lines[0] = engine::Value(line({1, 1, 1, 1, 7}));
             l["Winlines"] = engine::Value(engine::ValueMap{{"Default", engine::Value(lines)}});
         },
         "",
         {"LevelConfig.json", "\"Winlines.Default[0]\" = [1,1,1,1,7]", "left out"},
         10,
         4,
         bullets},
        {"a short example",
         [](engine::ValueMap&, engine::ValueMap& t) {
             // Works on a copy of Rules and stores it back, so its other keys survive. The example
             // is in none of the three counted lists, so their sizes stay as in the unbroken
             // level.
             engine::ValueMap rules = t["Rules"].asValueMap();
             rules["Wining_Combination"] = engine::Value(engine::ValueMap{
                 {"Default", engine::Value(engine::ValueVector{engine::Value(line({1, 1}))})}});
             t["Rules"] = engine::Value(rules);
         },
         "",
         {"PayTable.json", "\"Rules.Wining_Combination.Default[0]\" = [1,1]", "left out"},
         10,
         4,
         bullets},
        {"symbols not a list",
         [](engine::ValueMap& l, engine::ValueMap&) {
             // An object where a list belongs. The message has to quote it as compact JSON, and
             // page 1 is left with 0 symbols while pages 2 and 3 stay full.
             l["Tiles"] = engine::Value(engine::ValueMap{{"Seven", engine::Value(1)}});
         },
         "",
         {"LevelConfig.json", "\"Tiles\" = {\"Seven\":1}", "not a list"},
         0,
         4,
         bullets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ValueMap level = level0;
        engine::ValueMap texts = texts0;
        c.edit(level, texts);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the table reads it. Opening it also truncates what the previous case
        // wrote.
        std::ofstream(folder / "LevelConfig.json") << engine::valueToJson(engine::Value(level));
        std::ofstream(folder / "PayTable.json")
            << (c.rawTexts.empty() ? engine::valueToJson(engine::Value(texts)) : c.rawTexts);

        engine::RefPtr<PayTable> table = PayTable::create();
        ASSERT_TRUE(table);
        screen.popupLayer->addChild(table);
        ::testing::internal::CaptureStderr();
        table->showPaytable(folder.string() + "/", 1000);
        // Two steps to the right bring up pages 2 and 3 while stderr is still captured, so a
        // message logged on reaching a page is caught too.
        table->rightButtonClicked();
        table->rightButtonClicked();
        screen.frames(2);
        // Has to run before the next case: gtest allows one stderr capture at a time.
        const std::string log = ::testing::internal::GetCapturedStderr();
        for (const std::string& part : c.message) {
            EXPECT_NE(log.find(part), std::string::npos) << "\"" << part << "\" not in:\n" << log;
        }
        EXPECT_EQ(itemsOf(table->getPage(1), "tiles_list"), c.symbols);
        EXPECT_EQ(itemsOf(table->getPage(2), "win_lines_list"), c.winLineRows);
        EXPECT_EQ(itemsOf(table->getPage(3), "how_to_play_list"), c.bullets);
        screen.backKey();
        EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
    }
}

}  // namespace
