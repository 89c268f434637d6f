// The packaged module files as files: each is one a module reads, no text key is claimed by two
// tables, no secret or deployment address is baked in, and the local backend's configuration
// classes hold the same rows the game falls back to.
#include <map>
#include <optional>
#include <set>

#include "engine/value/ValueJson.h"
#include "tests/modulecommon/defaults/PackagedDefaultsFixture.h"
#include "tests/modulecommon/defaults/SeededClasses.h"

namespace defaults_test {
namespace {

const std::filesystem::path SOURCE = SLOTS_SOURCE_DIR;

std::vector<std::filesystem::path> moduleResourceTrees() {
    auto trees = packagedResourceTrees();
    trees.pop_back();  // the game content has readers of its own
    return trees;
}

// Every file of the module trees, relative to its tree.
std::vector<std::string> moduleResourceFiles() {
    std::vector<std::string> files;
    for (const auto& tree : moduleResourceTrees()) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
            const auto relative = std::filesystem::relative(entry.path(), tree);
            if (entry.is_regular_file() && relative != "README.md") {
                files.push_back(relative.string());
            }
        }
    }
    return files;
}

std::optional<engine::Value> readJson(const std::filesystem::path& path, std::string& error) {
    const auto text = engine::FileUtils::getInstance().getStringFromFile(path.string(), &error);
    return text ? engine::valueFromJson(*text, &error, path.string()) : std::nullopt;
}

TEST(PackagedFilesTest, EveryFileIsOneAModuleLooksUp) {
    // A misspelt name is a file nobody reads while its module quietly uses built-in values.
    std::set<std::string> read;
    std::set<std::string> folders;  // the modules these lookups cover
    for (const auto& lookup : packagedLookups()) {
        read.insert(lookup.packaged);
        folders.insert(lookup.packaged.substr(0, lookup.packaged.find('/')));
    }
    for (const auto& file : moduleResourceFiles()) {
        if (folders.count(file.substr(0, file.find('/')))) {
            EXPECT_TRUE(read.count(file)) << file << " is read by no module";
        }
    }
}

TEST(PackagedFilesTest, EveryTextKeyBelongsToOneTable) {
    // The game's texts and the modules' share one table in which the first file loaded keeps
    // a key: a key in two files shows one of them the other's text.
    std::map<std::string, std::string> owner;
    for (const auto& tree : packagedResourceTrees()) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
            const auto name = entry.path().filename();
            if (name != "localizable_en.json" && name != "GameText_en.json") {
                continue;
            }
            std::string error;
            const auto table = readJson(entry.path(), error);
            ASSERT_TRUE(table) << error;
            ASSERT_EQ(table->getType(), engine::Value::Type::Map) << entry.path();
            for (const auto& [key, text] : table->asValueMap()) {
                EXPECT_EQ(text.getType(), engine::Value::Type::String)
                    << entry.path() << ": " << key;
                const auto [first, added] = owner.emplace(key, entry.path().string());
                EXPECT_TRUE(added) << key << " is in " << first->second << " and " << entry.path();
            }
        }
    }
}

TEST(PackagedFilesTest, BuildSettingsHoldNoSecretsAndNoDeploymentAddresses) {
    // Packaged values win over the host's, so a key here could never be changed per
    // installation, and anyone unpacking the game could read it.
    const auto path = SOURCE /
                      "game/modulecommon/resources/ModuleConfigurationStorageResources/"
                      "android/Configurations.plist";
    std::string error;
    const auto settings =
        engine::FileUtils::getInstance().getValueMapFromFile(path.string(), &error);
    ASSERT_TRUE(settings) << error;
    const std::set<std::string> hostOnly = {ParseHandler::REST_ROOT_KEY,
                                            ParseHandler::APP_ID_KEY,
                                            ParseHandler::REST_API_KEY_KEY,
                                            "GA_BASE_URL",
                                            "GA_KEY",
                                            "GA_SECRET_KEY",
                                            InstallationDetectionHandler::GAMES_ADDRESS_KEY,
                                            CommonModuleUtils::CONNECTIVITY_PROBE_URL_KEY};
    for (const auto& [key, value] : *settings) {
        EXPECT_FALSE(hostOnly.count(key)) << key;
        EXPECT_EQ(key.find("KEY"), std::string::npos) << key;
        EXPECT_EQ(key.find("SECRET"), std::string::npos) << key;
    }
    EXPECT_TRUE(settings->count("APP_VERSION"));
    EXPECT_TRUE(settings->count("STORE_URL"));
}

// The Parse type a seed declares for a packaged value.
std::string parseTypeOf(const engine::Value& value) {
    switch (value.getType()) {
        case engine::Value::Type::Bool:
            return "Boolean";
        case engine::Value::Type::Int:
        case engine::Value::Type::Float:
        case engine::Value::Type::Double:
            return "Number";
        case engine::Value::Type::String:
            return "String";
        case engine::Value::Type::Map:
            return "Object";
        case engine::Value::Type::Vector:
            return "Array";
        default:
            return "?";
    }
}

class SeededClassTest : public ::testing::TestWithParam<SeededClass> {};

TEST_P(SeededClassTest, HoldsThePackagedRows) {
    const auto seedPath = SOURCE / "scripts/parse-server/seed" / (GetParam().className + ".json");
    std::string error;
    const auto seed = readJson(seedPath, error);
    ASSERT_TRUE(seed) << error;
    const auto& fields = seed->asValueMap();
    ASSERT_TRUE(fields.count("className") && fields.count("fields") && fields.count("rows"))
        << seedPath;
    EXPECT_EQ(fields.at("className").asString(), GetParam().className);

    const auto packaged = engine::FileUtils::getInstance().getValueMapFromFile(
        (SOURCE / GetParam().packaged).string(), &error);
    ASSERT_TRUE(packaged) << error;
    const auto& packagedRows = packaged->at("results").asValueVector();
    const auto& seededRows = fields.at("rows").asValueVector();
    EXPECT_TRUE(seededRows == packagedRows)
        << "the backend would answer other rows than the game falls back to:\n"
        << engine::Value(seededRows).describe() << "\n"
        << engine::Value(packagedRows).describe();

    // Each value goes into a column of its own kind, or the server refuses the row at start.
    const auto& declared = fields.at("fields").asValueMap();
    for (const auto& row : packagedRows) {
        for (const auto& [key, value] : row.asValueMap()) {
            ASSERT_TRUE(declared.count(key)) << seedPath << ": no field " << key;
            const auto& column = declared.at(key).asValueMap();
            EXPECT_EQ(column.at("type").asString(), parseTypeOf(value)) << seedPath << ": " << key;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ConfigurationClasses, SeededClassTest,
                         ::testing::ValuesIn(seededClasses()),
                         [](const ::testing::TestParamInfo<SeededClass>& info) {
                             return info.param.className;
                         });

}  // namespace
}  // namespace defaults_test
