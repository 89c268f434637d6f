/*
 * Turns the catalogue document into a list of win animation ids and a map of border records,
 * resolving names through the borrowed vocabularies. The public method checks the root, then runs
 * two independent passes that add to one result. Problems go to the report that travels with the
 * nodes, not into the return value: a bad entry is dropped and later ones are still read, so a
 * caller needs the report to tell a partial result from a full one.
 */
#include "game/reels/WinAnimationsParser.h"

#include <optional>

WinAnimationsParser::WinAnimationsParser(const NameToId& winAnimationIds,
                                         const IdToName& winAnimationNames,
                                         const NameToId& borderTypeIds,
                                         const IdToName& borderTypeNames, const NameToId& borderIds,
                                         const IdToName& borderNames)
    : m_winAnimationIds(winAnimationIds),
      m_winAnimationNames(winAnimationNames),
      m_borderTypeIds(borderTypeIds),
      m_borderTypeNames(borderTypeNames),
      m_borderIds(borderIds),
      m_borderNames(borderNames) {}

WinAnimationsData WinAnimationsParser::parseWinAnimationsData(
    const rapidjson::Document& document, engine::json::ConfigReport& report) const {
    WinAnimationsData data;
    const JsonNode root = JsonNode::root(document, report);
    if (!root.requireObject()) {
        return data;
    }
    parseWinAnimationsData(data, root);
    parseWinBorderAnimationsData(data, root);
    return data;
}

namespace {

// Lists the accepted names for an error message, in the map's sorted order: A and B come out as
// "A", "B". The empty name is skipped, as it would show only as a pair of quotes.
std::string knownNames(const std::map<std::string, int>& names) {
    std::string text;
    for (const auto& [name, id] : names) {
        if (name.empty()) {
            continue;
        }
        text += text.empty() ? "" : ", ";
        text += "\"" + name + "\"";
    }
    return text;
}

// Gives nothing both for a node without a string and for a name outside `names`, so callers simply
// skip the entry; `what` only words the message.
std::optional<int> lookUp(const engine::json::JsonNode& node,
                          const std::map<std::string, int>& names, const char* what) {
    const auto name = node.requireString();
    if (!name) {
        return std::nullopt;
    }
    const auto found = names.find(*name);
    if (found == names.end()) {
        node.error(std::string("unknown ") + what + " \"" + *name +
                   "\"; known: " + knownNames(names));
        return std::nullopt;
    }
    return found->second;
}

}  // namespace

void WinAnimationsParser::parseWinAnimationsData(WinAnimationsData& data,
                                                 const JsonNode& root) const {
    const JsonNode list = root["WinAnimations"];
    if (!list.requireArray()) {
        return;
    }
    for (rapidjson::SizeType i = 0; i < list.size(); ++i) {
        if (const auto id = lookUp(list.at(i), m_winAnimationIds, "win animation")) {
            data.winAnimationIds.push_back(*id);
        }
    }
}

void WinAnimationsParser::parseWinBorderAnimationsData(WinAnimationsData& data,
                                                       const JsonNode& root) const {
    const JsonNode list = root["WinBorderAnimations"];
    if (!list.requireArray()) {
        return;
    }
    for (rapidjson::SizeType i = 0; i < list.size(); ++i) {
        const JsonNode entry = list.at(i);
        if (!entry.requireObject()) {
            continue;
        }
        const auto type =
            lookUp(entry["BorderAnimationType"], m_borderTypeIds, "border animation type");
        // An unresolved type is an empty optional, which compares unequal to Circular, so a failed
        // lookup skips the entry just as another known type does.
        if (type == WinBorderAnimationType::Circular) {
            parseCircularWinBorderAnimationData(data, entry);
        }
    }
}

void WinAnimationsParser::parseCircularWinBorderAnimationData(WinAnimationsData& data,
                                                              const JsonNode& entry) const {
    const JsonNode nameNode = entry["AnimationName"];
    const auto id = lookUp(nameNode, m_borderIds, "border animation");
    CircularWinBorderAnimationData border;
    bool complete = id.has_value();
    // Called for all four keys even after one fails, so one pass covers every count of the entry.
    // The limits are inclusive: 0 and 1000 are stored, while -1 and 1001 clear `complete` and
    // leave the target alone.
    const auto readCount = [&](const char* key, int& target) {
        const JsonNode node = entry[key];
        const auto count = node.requireInt();
        if (!count) {
            complete = false;
        } else if (*count < 0 || *count > 1000) {
            node.error("frame count must be 0 to 1000, found " + std::to_string(*count));
            complete = false;
        } else {
            target = *count;
        }
    };
    readCount("LineBeginFrameCount", border.lineBeginFrameCount);
    readCount("LineEndingFrameCount", border.lineEndingFrameCount);
    readCount("CurveBeginFrameCount", border.curveBeginFrameCount);
    readCount("CurveEndingFrameCount", border.curveEndingFrameCount);
    // Neither count can be negative here, so the sum is 0 only when both are: 0 and 5 pass, 0 and
    // 0 do not.
    if (complete && border.lineBeginFrameCount + border.lineEndingFrameCount == 0) {
        // The border's cell size is that of its first line frame.
        entry["LineBeginFrameCount"].error("a border needs at least one line frame");
        complete = false;
    }
    if (!complete) {
        return;
    }
    border.type = WinBorderAnimationType::Circular;
    border.id = *id;
    // at() throws for an id that has no name, so the two border maps must mirror each other.
    border.animationName = m_borderNames.at(*id);
    // Tested before the assignment below creates the key. An incomplete repeat has already
    // returned, so it cannot displace an earlier complete border.
    if (data.borderData.count(*id) != 0) {
        nameNode.report().warn(nameNode.path(), "border \"" + border.animationName +
                                                    "\" is defined again; the last one is used");
    }
    data.borderData[*id] = border;
}
