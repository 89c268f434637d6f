/*
 * Turns configuration answers into network and limit models, checking each row by itself. Both
 * readers fetch the "results" list through resultsOf(), look up columns with member(), log a bad
 * value under the path from rowPath() and finally ask noRowUsable() whether the answer must be
 * refused. They change no state of their own, so the caller can keep its current configuration
 * when nothing is returned.
 */
#include "game/modules/ads/AdsConfigurationReader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "game/modulecommon/ModuleLog.h"

namespace ads {
namespace {

constexpr const char* LOG_PREFIX = "ads: ";

// The returned pointer points into `configuration` and is valid only as long as that map lives
// unchanged.
const engine::ValueVector* resultsOf(const engine::ValueMap& configuration,
                                     const std::string& source) {
    const auto results = configuration.find("results");
    if (results == configuration.end() ||
        results->second.getType() != engine::Value::Type::Vector) {
        modulecommon::logModuleLine(
            std::string(LOG_PREFIX) + source + ": results: expected a list of rows, found " +
            (results == configuration.end() ? std::string("nothing") : results->second.describe()) +
            "; the current configuration stays");
        return nullptr;
    }
    return &results->second.asValueVector();
}

// A row that is not a map looks like one without the column, so the readers report it as "nothing"
// found instead of reading it as a map.
const engine::Value* member(const engine::Value& row, const char* key) {
    if (row.getType() != engine::Value::Type::Map) {
        return nullptr;
    }
    const auto found = row.asValueMap().find(key);
    return found == row.asValueMap().end() ? nullptr : &found->second;
}

// A whole number that fits an int; the backend sends numbers as doubles at times.
std::optional<int> wholeNumber(const engine::Value& value) {
    if (value.getType() == engine::Value::Type::Int) {
        return value.asInt();
    }
    if (value.getType() == engine::Value::Type::Double ||
        value.getType() == engine::Value::Type::Float) {
        const double number = value.asDouble();
        // The range is tested before the cast because converting a double outside the range of int
        // is undefined. 4.0 passes as 4; 4.5 and 3000000000.0 do not.
        if (std::isfinite(number) && std::floor(number) == number && number >= INT_MIN &&
            number <= INT_MAX) {
            return static_cast<int>(number);
        }
    }
    return std::nullopt;
}

std::string rowPath(const std::string& source, std::size_t index, const char* key) {
    return std::string(LOG_PREFIX) + source + ": results[" + std::to_string(index) + "]." + key;
}

std::string lowerCase(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Reports rows that were all unusable: the answer as a whole is refused.
bool noRowUsable(std::size_t rows, std::size_t used, const std::string& source) {
    // An empty list is not refused: 0 rows give an empty result, while 3 rows with none used give
    // nothing.
    if (rows > 0 && used == 0) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + source +
                                    ": no usable row; the current configuration stays");
        return true;
    }
    return false;
}

}  // namespace

std::optional<std::vector<AdNetworkModels>> readNetworkRows(const engine::ValueMap& configuration,
                                                            const std::string& source) {
    const engine::ValueVector* rows = resultsOf(configuration, source);
    if (!rows) {
        return std::nullopt;
    }
    std::vector<AdNetworkModels> networks;
    for (std::size_t index = 0; index < rows->size(); ++index) {
        const engine::Value& row = (*rows)[index];
        const engine::Value* name = member(row, "Network");
        if (!name || name->getType() != engine::Value::Type::String || name->asString().empty()) {
            modulecommon::logModuleLine(
                rowPath(source, index, "Network") + ": expected a network name, found " +
                (name ? name->describe() : std::string("nothing")) + "; row skipped");
            continue;
        }
        // Starts with priority 0 and no platform, which is what a row without a usable column
        // keeps. The name is lower-cased to match the names in the flag table.
        AdNetworkModels network(lowerCase(name->asString()), "", 0);
        // "Android" wins over "all"; a column holding something else than a whole number is
        // reported and counts as absent.
        for (const char* column : {"all", "Android"}) {
            const engine::Value* value = member(row, column);
            if (!value) {
                continue;
            }
            const auto priority = wholeNumber(*value);
            if (!priority) {
                modulecommon::logModuleLine(rowPath(source, index, column) +
                                            ": expected a whole number, found " +
                                            value->describe() + "; ignored");
                continue;
            }
            // The later column overwrites the earlier one: "all" 3 and "Android" 1 give 1, and an
            // "Android" of 0 also replaces the 3. If "Android" is unreadable, the 3 stays.
            network.setPriority(*priority);
            network.setPlatform(column);
        }
        networks.push_back(network);
    }
    if (noRowUsable(rows->size(), networks.size(), source)) {
        return std::nullopt;
    }
    return networks;
}

std::optional<std::vector<AdsLimitModel>> readLimitRows(const engine::ValueMap& configuration,
                                                        const std::string& source) {
    const engine::ValueVector* rows = resultsOf(configuration, source);
    if (!rows) {
        return std::nullopt;
    }
    std::vector<AdsLimitModel> limits;
    for (std::size_t index = 0; index < rows->size(); ++index) {
        const engine::Value& row = (*rows)[index];
        const engine::Value* type = member(row, "Type");
        if (!type || type->getType() != engine::Value::Type::String || type->asString().empty()) {
            modulecommon::logModuleLine(
                rowPath(source, index, "Type") + ": expected a limit type, found " +
                (type ? type->describe() : std::string("nothing")) + "; row skipped");
            continue;
        }
        bool usable = true;
        // Reads one column and clears `usable` through the captured reference on a bad value. An
        // optional column may be absent, but when present it must be as valid as a required one.
        const auto count = [&](const char* key, bool required) -> int {
            const engine::Value* value = member(row, key);
            if (!value && !required) {
                return 0;
            }
            const auto number = value ? wholeNumber(*value) : std::nullopt;
            if (!number || *number < 0) {
                modulecommon::logModuleLine(rowPath(source, index, key) +
                                            ": expected a whole number of at least 0, found " +
                                            (value ? value->describe() : std::string("nothing")) +
                                            "; row skipped");
                usable = false;
                return 0;
            }
            return *number;
        };
        const int daysWait = count("DaysWait", false);
        // Once a column has failed the others are not read, so a broken row logs one line even if
        // several columns are wrong.
        const int limitSession = usable ? count("LimitSession", true) : 0;
        const int limitDay = usable ? count("LimitDay", true) : 0;
        if (usable) {
            // The type keeps its spelling, unlike network names, so a row only counts for a limit
            // whose name it matches exactly, case included.
            limits.emplace_back(type->asString(), daysWait, limitSession, limitDay);
        }
    }
    if (noRowUsable(rows->size(), limits.size(), source)) {
        return std::nullopt;
    }
    return limits;
}

}  // namespace ads
