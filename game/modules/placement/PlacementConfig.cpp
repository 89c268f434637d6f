/*
 * Turns two backend answers, the placements and the order of offer kinds, into models. Both
 * readers walk the "results" list through the same helper, which hands each map row to a lambda
 * that checks it and then stores it, skips it or merges it with an earlier row. Problems become
 * texts appended to the caller's `messages`, so one bad row does not cost the others. Each result
 * also counts its well-formed rows apart from what it keeps, so the two numbers can differ.
 */
#include "game/modules/placement/PlacementConfig.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

#include "game/modules/ValueNumbers.h"

namespace placement {
namespace {

constexpr int MAX_PROBABILITY = 100;

// Null means the key is absent; a value of the wrong type is still returned, so callers check the
// type themselves. The pointer refers into `row` and lasts only as long as that map is alive and
// unchanged.
const engine::Value* field(const engine::ValueMap& row, const char* key) {
    const auto found = row.find(key);
    return found == row.end() ? nullptr : &found->second;
}

std::string described(const engine::Value* value) {
    return value ? value->describe() : std::string("nothing");
}

// The rows of a class answer, or nothing (reported) when "results" is not a list.
const engine::ValueVector* rowsOf(const engine::ValueMap& configuration, const std::string& source,
                                  std::vector<std::string>& messages) {
    // A missing key and a wrong type give the same message. An empty list passes without one and
    // simply yields no rows.
    const engine::Value* results = field(configuration, "results");
    if (!results || results->getType() != engine::Value::Type::Vector) {
        messages.push_back(source + ": results: expected a list of rows, found " +
                           described(results));
        return nullptr;
    }
    return &results->asValueVector();
}

// Calls `visit(where, row)` for each row of "results" that is a map; other rows are reported
// and skipped.
template <typename Visit>
void forEachRow(const engine::ValueMap& configuration, const std::string& source,
                std::vector<std::string>& messages, Visit visit) {
    const engine::ValueVector* rows = rowsOf(configuration, source, messages);
    if (!rows) {
        return;
    }
    for (std::size_t i = 0; i < rows->size(); ++i) {
        // The index is the position in the answer, with skipped rows counted, so "results[2]" is
        // the third entry even when the second was rejected.
        const std::string where = source + ": results[" + std::to_string(i) + "]";
        const engine::Value& row = (*rows)[i];
        if (row.getType() != engine::Value::Type::Map) {
            messages.push_back(where + ": expected a row, found " + row.describe() +
                               "; row skipped");
            continue;
        }
        visit(where, row.asValueMap());
    }
}

// A non-empty text under `key`, or nothing (reported).
std::optional<std::string> nameOf(const engine::ValueMap& row, const char* key,
                                  const std::string& where, std::vector<std::string>& messages) {
    const engine::Value* name = field(row, key);
    // The order matters: presence, then type, and only then is the value read as text.
    if (!name || name->getType() != engine::Value::Type::String || name->asString().empty()) {
        messages.push_back(where + "." + key + ": expected a name, found " + described(name) +
                           "; row skipped");
        return std::nullopt;
    }
    return name->asString();
}

// Ties a column of a placement row to the model setter that its platform text drives.
struct FlagColumn {
    const char* key;
    void (PlacementModel::*set)(bool);
};

// Serves both readers: a kind added here is read as a flag and also accepted in the order list.
// Keep the size equal to the number of entries, since a spare element would have a null key, which
// isKnownKind() would compare with a string.
constexpr std::array<FlagColumn, 7> FLAG_COLUMNS{{
    {KIND_AD, &PlacementModel::setAdFlag},
    {KIND_VIDEO_AD, &PlacementModel::setVideoAdFlag},
    {KIND_ICP, &PlacementModel::setIcpFlag},
    {KIND_RATE, &PlacementModel::setRateFlag},
    {KIND_SHARE, &PlacementModel::setShareFlag},
    {KIND_FREE_SPINS, &PlacementModel::setFreeSpinFlag},
    {KIND_EMAIL_COLLECTION, &PlacementModel::setEmailCollectionFlag},
}};

bool isKnownKind(const std::string& kind) {
    return std::any_of(FLAG_COLUMNS.begin(), FLAG_COLUMNS.end(),
                       [&](const FlagColumn& column) { return kind == column.key; });
}

}  // namespace

// Ignores case and matches anywhere in the text: "iOS, Android" gives true, "ios" and an empty
// text give false.
bool isPlatformFlagSet(const std::string& platformText) {
    std::string lower = platformText;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("all") != std::string::npos || lower.find("android") != std::string::npos ||
           lower.find("amazon") != std::string::npos;
}

PlacementRows readPlacements(const engine::ValueMap& configuration, const std::string& source,
                             std::vector<std::string>& messages) {
    PlacementRows result;
    // A return inside this lambda ends only the current row; the walk goes on with the next.
    const auto readRow = [&](const std::string& where, const engine::ValueMap& row) {
        const auto name = nameOf(row, "Placement", where, messages);
        if (!name) {
            return;
        }
        const engine::Value* probabilityValue = field(row, "Probability");
        const auto probability =
            probabilityValue ? modules::wholeInt(*probabilityValue) : std::nullopt;
        // Both ends are allowed, so 0 and 100 pass while 101 or a missing value drops the whole
        // row.
        if (!probability || *probability < 0 || *probability > MAX_PROBABILITY) {
            messages.push_back(where + ".Probability: expected a whole number 0 to 100, found " +
                               described(probabilityValue) + "; placement \"" + *name +
                               "\" skipped");
            return;
        }
        auto model = std::make_shared<PlacementModel>();
        model->setProbability(*probability);
        for (const FlagColumn& column : FLAG_COLUMNS) {
            // An absent column leaves its flag untouched without a message; only a present value
            // of the wrong type is reported, and the row survives it.
            const engine::Value* platform = field(row, column.key);
            if (!platform) {
                continue;
            }
            if (platform->getType() != engine::Value::Type::String) {
                messages.push_back(where + "." + column.key + ": expected a platform text, found " +
                                   platform->describe() + "; the flag stays off");
                continue;
            }
            (*model.*column.set)(isPlatformFlagSet(platform->asString()));
        }
        // Counted before the check below, so an answer whose rows all target other platforms can
        // have a positive count and no placements.
        ++result.wellFormedRows;
        // A row that offers nothing on this platform is left out, so it never hides a
        // row of the same name that does.
        if (model->isUselessObject()) {
            return;
        }
        // Only decides on the message. The assignment below replaces the earlier model whole;
        // flags of the two rows are not combined.
        if (result.placements.count(*name)) {
            messages.push_back(where + ".Placement: \"" + *name +
                               "\" again; this row replaces the earlier one");
        }
        result.placements[*name] = std::move(model);
    };
    forEachRow(configuration, source, messages, readRow);
    return result;
}

PlacementOrderRows readPlacementOrder(const engine::ValueMap& configuration,
                                      const std::string& source,
                                      std::vector<std::string>& messages) {
    PlacementOrderRows result;
    // Here the "Placement" column holds a kind of offer, not the name of a placement as in
    // readPlacements().
    const auto readRow = [&](const std::string& where, const engine::ValueMap& row) {
        const auto kind = nameOf(row, "Placement", where, messages);
        if (!kind) {
            return;
        }
        if (!isKnownKind(*kind)) {
            messages.push_back(where + ".Placement: \"" + *kind +
                               "\" is not a kind of offer; row skipped");
            return;
        }
        const engine::Value* priorityValue = field(row, "all");
        const auto priority = priorityValue ? modules::wholeInt(*priorityValue) : std::nullopt;
        // No range is checked, so a negative priority is accepted and sorts ahead of 0.
        if (!priority) {
            messages.push_back(where + ".all: expected a whole-number priority, found " +
                               described(priorityValue) + "; \"" + *kind + "\" skipped");
            return;
        }
        // Repeated kinds count too, so this can exceed the size of `order`.
        ++result.wellFormedRows;
        const auto earlier =
            std::find_if(result.order.begin(), result.order.end(),
                         [&](const auto& entry) { return entry->getPlacementName() == *kind; });
        // The entry keeps its first position and takes the new priority, which decides ties: rows
        // A=2, B=1, A=1 end as A, B.
        if (earlier != result.order.end()) {
            messages.push_back(where + ".Placement: \"" + *kind +
                               "\" again; this row replaces the earlier one");
            (*earlier)->setPriority(*priority);
            return;
        }
        auto entry = std::make_shared<PlacementOrderModel>();
        entry->setPlacementName(*kind);
        entry->setPriority(*priority);
        result.order.push_back(std::move(entry));
    };
    forEachRow(configuration, source, messages, readRow);
    // Lowest priority comes first. The sort must be stable so that equal priorities stay in the
    // order their kinds first appeared.
    std::stable_sort(result.order.begin(), result.order.end(), [](const auto& a, const auto& b) {
        return a->getPriority() < b->getPriority();
    });
    return result;
}

}  // namespace placement
