/*
 * Checks the pay table texts in a level's folder against the level's configuration and prints what
 * it finds. Both files are read into maps with their nulls replaced, the pay table content is
 * built from them, and that content is then checked against the same two maps. Only a file that
 * cannot be used gives status 1; problems in the content are warnings.
 */
#include "tools/slotsim/PayTableCheck.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/value/ValueJson.h"
#include "game/popup/PayTableData.h"

namespace slotsim {

namespace {

// JSON nulls read as empty texts, as the game reads its files.
engine::Value withoutNulls(const engine::Value& value) {
    // Containers are rebuilt recursively, so nulls at any depth are replaced; a member that was
    // null keeps its key.
    switch (value.getType()) {
        case engine::Value::Type::Null:
            return engine::Value(std::string());
        case engine::Value::Type::Vector: {
            engine::ValueVector items;
            for (const auto& item : value.asValueVector()) {
                items.push_back(withoutNulls(item));
            }
            return engine::Value(items);
        }
        case engine::Value::Type::Map: {
            engine::ValueMap members;
            for (const auto& [key, item] : value.asValueMap()) {
                members[key] = withoutNulls(item);
            }
            return engine::Value(members);
        }
        default:
            return value;
    }
}

// The file as a JSON object; false with a message naming the file when it is not one.
bool readObject(const std::filesystem::path& path, engine::ValueMap& object, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path.string() + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string problem;
    const auto value = engine::valueFromJson(text.str(), &problem, path.string());
    // Without a value the text did not parse, and `problem` holds the reason; with one, the JSON
    // is valid but its top level is not an object. `object` is left untouched either way.
    if (!value || value->getType() != engine::Value::Type::Map) {
        // The reader's own message already names the file.
        error = (value ? path.string() + ": not a JSON object" : problem) +
                "; the pay table shows nothing of it";
        return false;
    }
    object = withoutNulls(*value).asValueMap();
    return true;
}

}  // namespace

int checkPayTable(const std::string& levelDir, std::ostream& out) {
    const std::filesystem::path dir(levelDir);
    const std::filesystem::path textsPath = dir / "PayTable.json";
    const std::filesystem::path levelPath = dir / "LevelConfig.json";
    std::error_code ignored;
    // Having no PayTable.json is no error. The error_code overload does not throw, and a failed
    // lookup counts as absent.
    if (!std::filesystem::exists(textsPath, ignored)) {
        return 0;
    }
    engine::ValueMap texts;
    engine::ValueMap definition;
    std::string error;
    // Stops at the first file that fails, so one message is printed.
    if (!readObject(textsPath, texts, error) || !readObject(levelPath, definition, error)) {
        out << error << "\n";
        return 1;
    }
    paytable::PayTableContent content = paytable::buildPayTableContent(definition, texts, 0);
    for (const std::string& problem : paytable::checkPayTableContent(
             content, definition, texts, levelPath.string(), textsPath.string())) {
        out << "warning: " << problem << "\n";
    }
    return 0;
}

}  // namespace slotsim
