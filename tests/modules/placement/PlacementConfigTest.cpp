/*
 * Checks how configuration rows turn into placements and a sorted order, without any handler or
 * module running. The helpers build an answer in the form the readers expect, a list of rows under
 * "results", and each reader returns the usable entries and appends a message for each thing it
 * rejects. The tests look at both sides, the entries kept and the file, key and value named in the
 * messages. The last two compare the packaged property lists with the backend's seed rows and read
 * them through the same functions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/FileUtils.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modules/placement/PlacementConfig.h"

namespace {

using placement::isPlatformFlagSet;
using placement::readPlacementOrder;
using placement::readPlacements;

engine::ValueMap answer(engine::ValueVector rows) {
    return engine::ValueMap{{"results", engine::Value(std::move(rows))}};
}

// Fields take any kind of value, so a test can put a number or a bool where a text belongs.
engine::Value row(std::initializer_list<std::pair<const std::string, engine::Value>> fields) {
    return engine::Value(engine::ValueMap(fields));
}

// True when a single message holds all the parts. Parts spread over two messages do not count, so
// a file name from one and a value from another cannot pass together.
bool has(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
    for (const auto& line : lines) {
        bool all = true;
        for (const auto& part : parts) {
            all = all && line.find(part) != std::string::npos;
        }
        if (all) {
            return true;
        }
    }
    return false;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST(PlacementFlagTest, PlatformTextsThatTurnAFlagOn) {
    // Case and spaces after a comma do not matter, and one matching name in a list is enough.
    // Names must match whole, so "andr" is off. Both "android" and "amazon" turn a flag on, while
    // "ios" alone does not.
    const std::vector<std::pair<std::string, bool>> cases{
        {"all", true},    {"ALL", true},         {"Android", true},     {"amazon", true},
        {"AMAZON", true}, {"ios,android", true}, {"ios, Amazon", true}, {"ios", false},
        {"", false},      {"windows", false},    {"none", false},       {"andr", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(isPlatformFlagSet(text), expected) << '"' << text << '"';
    }
}

TEST(PlacementRowsTest, FlagsComeFromTheirOwnColumns) {
    std::vector<std::string> messages;
    // Neighbouring columns get different answers, so a flag read from the wrong column shows up as
    // a failure.
    const auto rows = readPlacements(answer({row({{"Placement", "onLoad"},
                                                  {"Ad", "Android"},
                                                  {"VideoAd", "ios"},
                                                  {"ICP", "amazon"},
                                                  {"Rate", "all"},
                                                  {"Share", ""},
                                                  {"FreeSpins", "android,amazon"},
                                                  {"EmailCollection", "ios"},
                                                  {"Probability", 35}})}),
                                     "PlacementConfig.plist", messages);
    ASSERT_EQ(rows.placements.count("onLoad"), 1u) << joined(messages);
    const auto& model = *rows.placements.at("onLoad");
    EXPECT_TRUE(model.getAdFlag());
    EXPECT_FALSE(model.getVideoAdFlag());
    EXPECT_TRUE(model.getIcpFlag());
    EXPECT_TRUE(model.getRateFlag());
    EXPECT_FALSE(model.getShareFlag());
    EXPECT_TRUE(model.getFreeSpinFlag());
    EXPECT_FALSE(model.getEmailCollectionFlag());
    EXPECT_EQ(model.getProbability(), 35);
    // An empty text, as in Share, is a plain "off" and not worth a message.
    EXPECT_TRUE(messages.empty()) << joined(messages);
}

TEST(PlacementRowsTest, PlacementOfferingNothingHereIsDropped) {
    std::vector<std::string> messages;
    const auto rows = readPlacements(
        answer({row({{"Placement", "OnBigWin"}, {"Ad", "ios"}, {"Rate", ""}, {"Probability", 0}}),
                row({{"Placement", "OnLevelUp"}, {"Probability", 10}}),
                row({{"Placement", "onExit"}, {"Ad", "all"}, {"Probability", 0}})}),
        "PlacementConfig.plist", messages);
    EXPECT_EQ(rows.placements.size(), 1u);
    EXPECT_EQ(rows.placements.count("onExit"), 1u);
    // Rows that are fine but offer nothing on this platform are still counted, although only
    // onExit is kept. The count tells them apart from broken rows, which do not raise it.
    EXPECT_EQ(rows.wellFormedRows, 3u);
}

TEST(PlacementRowsTest, LaterRowOfTheSameNameReplacesTheEarlierOne) {
    std::vector<std::string> messages;
    const auto rows = readPlacements(
        answer({row({{"Placement", "onLoad"}, {"Ad", "all"}, {"Probability", 10}}),
                row({{"Placement", "onLoad"}, {"Rate", "android"}, {"Probability", 70}}),
                // Offers nothing here, so it cannot hide the row before it.
                row({{"Placement", "onLoad"}, {"Ad", "ios"}, {"Probability", 0}})}),
        "PlacementConfig.plist", messages);
    ASSERT_EQ(rows.placements.count("onLoad"), 1u);
    const auto& model = *rows.placements.at("onLoad");
    // The second row replaces the first as a whole: its missing Ad turns the flag off instead of
    // keeping the earlier "all". The third row is dropped before it can replace anything, so 70
    // stays.
    EXPECT_FALSE(model.getAdFlag());
    EXPECT_TRUE(model.getRateFlag());
    EXPECT_EQ(model.getProbability(), 70);
    // Indexes start at 0 and the message names the replacing row, the second one.
    EXPECT_TRUE(has(messages, {"PlacementConfig.plist", "results[1].Placement", "onLoad"}))
        << joined(messages);
}

TEST(PlacementRowsTest, BrokenRowsAreSkippedNamingFileKeyAndValue) {
    // A row that must be rejected, with the texts its one message has to contain.
    struct Case {
        engine::Value row;
        std::vector<std::string> reported;
    };
    const std::vector<Case> cases{
        {engine::Value("onLoad"), {"Cache.plist: results[0]", "string \"onLoad\""}},
        {row({{"Ad", "all"}, {"Probability", 0}}), {"results[0].Placement", "nothing"}},
        {row({{"Placement", 7}, {"Ad", "all"}, {"Probability", 0}}),
         {"results[0].Placement", "int 7"}},
        {row({{"Placement", "onLoad"}, {"Ad", "all"}}), {"results[0].Probability", "nothing"}},
        {row({{"Placement", "onLoad"}, {"Ad", "all"}, {"Probability", "often"}}),
         {"results[0].Probability", "\"often\""}},
        {row({{"Placement", "onLoad"}, {"Ad", "all"}, {"Probability", 150}}),
         {"results[0].Probability", "150"}},
        {row({{"Placement", "onLoad"}, {"Ad", "all"}, {"Probability", -1}}),
         {"results[0].Probability", "-1"}},
        {row({{"Placement", "onLoad"}, {"Ad", "all"}, {"Probability", 12.5}}),
         {"results[0].Probability", "12.5"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> messages;
        // Each row is read alone, which is why the expected messages all say results[0].
        const auto rows = readPlacements(answer({c.row}), "Cache.plist", messages);
        EXPECT_TRUE(rows.placements.empty()) << c.row.describe();
        EXPECT_EQ(rows.wellFormedRows, 0u);
        // One message per bad row: reading stops at its first bad field, or at least does not
        // report more than that.
        ASSERT_EQ(messages.size(), 1u) << joined(messages);
        EXPECT_TRUE(has(messages, c.reported)) << joined(messages);
    }

    std::vector<std::string> messages;
    // A "results" that is not a list gives no placements and one message about the key itself,
    // with no row index.
    const auto rows =
        readPlacements(engine::ValueMap{{"results", "none"}}, "Cache.plist", messages);
    EXPECT_TRUE(rows.placements.empty());
    EXPECT_TRUE(has(messages, {"Cache.plist: results", "\"none\""})) << joined(messages);
}

TEST(PlacementRowsTest, FlagThatIsNotATextStaysOffAndTheRowStays) {
    std::vector<std::string> messages;
    // A wrong type in a flag costs only that flag, unlike a bad name or probability, which costs
    // the whole row. The bool true is not taken as "on".
    const auto rows = readPlacements(
        answer({row({{"Placement", "onLoad"}, {"Ad", true}, {"Rate", "all"}, {"Probability", 0}})}),
        "Cache.plist", messages);
    ASSERT_EQ(rows.placements.count("onLoad"), 1u);
    EXPECT_FALSE(rows.placements.at("onLoad")->getAdFlag());
    EXPECT_TRUE(rows.placements.at("onLoad")->getRateFlag());
    EXPECT_TRUE(has(messages, {"Cache.plist: results[0].Ad", "bool true"})) << joined(messages);
}

TEST(PlacementOrderRowsTest, SortedByPriorityWithTiesInRowOrder) {
    std::vector<std::string> messages;
    const auto rows = readPlacementOrder(
        answer({row({{"Placement", "Rate"}, {"all", 3}}), row({{"Placement", "Share"}, {"all", 1}}),
                row({{"Placement", "VideoAd"}, {"all", 1}}), row({{"Placement", "Ad"}, {"all", 2}}),
                row({{"Placement", "ICP"}, {"all", -4}})}),
        "PlacementOrderConfig.plist", messages);
    std::vector<std::string> kinds;
    for (const auto& entry : rows.order) {
        kinds.push_back(entry->getPlacementName());
    }
    // Share and VideoAd share priority 1 and keep their row order, so the sort has to be stable. A
    // negative priority is allowed and comes first.
    EXPECT_EQ(kinds, (std::vector<std::string>{"ICP", "Share", "VideoAd", "Ad", "Rate"}));
    EXPECT_TRUE(messages.empty()) << joined(messages);
}

TEST(PlacementOrderRowsTest, UnknownKindsMissingPrioritiesAndRepeatsAreReported) {
    std::vector<std::string> messages;
    const auto rows = readPlacementOrder(
        answer({row({{"Placement", "Ad"}, {"all", 1}}), row({{"Placement", "Popup"}, {"all", 2}}),
                row({{"Placement", "Rate"}}), row({{"Placement", "VideoAd"}, {"all", "first"}}),
                row({{"Placement", "Ad"}, {"all", 9}}), row({{"Placement", "Share"}, {"all", 5}})}),
        "Order.plist", messages);
    // Popup is an unknown kind, Rate has no priority and VideoAd has a text for one, which leaves
    // Ad and Share. The later Ad row replaces priority 1 with 9, so Ad moves behind Share with its
    // 5.
    ASSERT_EQ(rows.order.size(), 2u);
    EXPECT_EQ(rows.order[0]->getPlacementName(), "Share");
    EXPECT_EQ(rows.order[1]->getPlacementName(), "Ad");
    EXPECT_EQ(rows.order[1]->getPriority(), 9);
    EXPECT_TRUE(has(messages, {"Order.plist: results[1].Placement", "Popup"})) << joined(messages);
    EXPECT_TRUE(has(messages, {"Order.plist: results[2].all", "nothing"})) << joined(messages);
    EXPECT_TRUE(has(messages, {"Order.plist: results[3].all", "\"first\""})) << joined(messages);
    // The repeat is reported as well, although its row is the one that counts.
    EXPECT_TRUE(has(messages, {"Order.plist: results[4].Placement", "Ad"})) << joined(messages);
}

// The backend's seed rows and the packaged defaults are the same configuration, so a game with
// and without a backend behaves alike.
TEST(PlacementDefaultsTest, SeedRowsEqualThePackagedDefaults) {
    const std::string root = SLOTS_SOURCE_DIR;
    // Backend class name and packaged file that must hold the same rows.
    const std::vector<std::pair<std::string, std::string>> classes{
        {"Placements", "PlacementConfig.plist"}, {"PlacementOrder", "PlacementOrderConfig.plist"}};
    auto& files = engine::FileUtils::getInstance();
    for (const auto& [className, plist] : classes) {
        const auto seedText =
            files.getStringFromFile(root + "/scripts/parse-server/seed/" + className + ".json");
        ASSERT_TRUE(seedText) << className;
        const engine::Value seed = CommonModuleUtils::convertDocumentToCObject(*seedText);
        // Guards against a seed file whose content belongs to another class than its name says.
        EXPECT_EQ(seed.asValueMap().at("className").asString(), className);
        std::string error;
        const auto packaged = files.getValueMapFromFile(
            root + "/game/modules/resources/ModulePlacementResources/Configs/" + plist, &error);
        ASSERT_TRUE(packaged) << error;
        // The lists are compared as values, so a changed row, field type or row order makes them
        // differ. A change to one file has to be made in the other too.
        EXPECT_EQ(packaged->at("results"), seed.asValueMap().at("rows")) << className;
    }
}

TEST(PlacementDefaultsTest, PackagedDefaultsReadCleanly) {
    const std::string folder =
        std::string(SLOTS_SOURCE_DIR) + "/game/modules/resources/ModulePlacementResources/Configs/";
    auto& files = engine::FileUtils::getInstance();
    std::vector<std::string> messages;
    const auto placements = readPlacements(
        *files.getValueMapFromFile(folder + "PlacementConfig.plist"), "PlacementConfig", messages);
    const auto order = readPlacementOrder(
        *files.getValueMapFromFile(folder + "PlacementOrderConfig.plist"), "Order", messages);
    // A default that needed a message would report itself on each start without a cache.
    EXPECT_TRUE(messages.empty()) << joined(messages);
    for (const char* name : {"onLoad", "onExit", "OnBigWin", "OnLevelUp"}) {
        EXPECT_EQ(placements.placements.count(name), 1u) << name;
    }
    // Stops the test before the indexing below can run past a shorter list. Entries after the
    // third are left open here.
    ASSERT_GE(order.order.size(), 3u);
    EXPECT_EQ(order.order[0]->getPlacementName(), "VideoAd");
    EXPECT_EQ(order.order[1]->getPlacementName(), "Ad");
    EXPECT_EQ(order.order[2]->getPlacementName(), "Rate");
}

}  // namespace
