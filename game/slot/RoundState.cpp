/*
 * Turns a round in progress into compact JSON and rebuilds it against the level's current
 * definition. Transitions and sticky tiles point into the LevelData, and pointers cannot be
 * stored, so encoding replaces them with mode names, indices and tile ids, and decoding looks
 * those up again. Both directions number rule rows through ruleRows, which keeps the indices in
 * step. While decoding, one Reader goes through the helpers, and the first value that does not fit
 * ends the work and is reported. A decoded state points into the level it was given, so that level
 * must outlive it and keep its tiles and triggers in place.
 */
#include "game/slot/RoundState.h"

#include <algorithm>
#include <array>
#include <climits>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "game/slot/TriggerRules.h"

namespace {

// Far above what play reaches; a stored value beyond them was not written by this game.
constexpr int kMaxFreeSpins = 1'000'000;
// Well under the long long maximum of about 9.2e18, so a restored win can still be added to
// without overflowing.
constexpr long long kMaxRoundWin = 1'000'000'000'000'000'000LL;
// Applies to the stack and the pending list separately, so a stored round may hold up to 64 of
// each.
constexpr std::size_t kMaxTransitions = 64;

// The modes that can be read back by name. A GameMode missing here would still be written by
// encodeRoundState, but decoding would refuse it, so a new mode must be added and the array size
// raised.
constexpr std::array<GameMode, 4> kModes = {GameMode::Default, GameMode::FreeSpin,
                                            GameMode::BonusFreeSpin, GameMode::BonusGame};

// Inverse of gameModeName, which supplies the names when writing. The match is exact, including
// upper and lower case, so renaming a mode makes rounds stored under the old name unreadable.
std::optional<GameMode> modeFromName(const std::string& name) {
    for (GameMode mode : kModes) {
        if (name == gameModeName(mode)) {
            return mode;
        }
    }
    return std::nullopt;
}

// The rule rows' action properties of a trigger, in row order.
std::vector<const ActionProperties*> ruleRows(const Trigger& trigger) {
    // Holds addresses, not copies: findTriggerRow compares them and readTransitions puts them into
    // the rebuilt transitions, so they must be those of the rule's own rows.
    std::vector<const ActionProperties*> rows;
    const ITriggerRule* rule = trigger.rule.get();
    // A null rule fails each cast and gives an empty list, as does a rule type not listed here. A
    // new rule type needs its own branch, or its transitions are dropped when writing and refused
    // when reading.
    if (auto* byWinline = dynamic_cast<const TriggerRuleByCountPerWinline*>(rule)) {
        for (const auto& row : byWinline->getRows()) {
            rows.push_back(&row.actionProperties);
        }
    } else if (auto* byGrid = dynamic_cast<const TriggerRuleByCountPerGrid*>(rule)) {
        for (const auto& row : byGrid->getRows()) {
            rows.push_back(&row.actionProperties);
        }
    } else if (auto* precise = dynamic_cast<const TriggerRulePrecise*>(rule)) {
        for (const auto& row : precise->getRows()) {
            rows.push_back(&row.actionProperties);
        }
    }
    return rows;
}

// A transition's place in level.triggers: the mode whose list holds the trigger, the trigger's
// index in that list, and the row's index in ruleRows order.
struct TriggerRow {
    GameMode from = GameMode::Default;
    int trigger = -1;
    int row = -1;
};

// Searches the triggers of all modes for the row that the transition points to. The match is by
// address, so a row with equal contents in another LevelData object does not count, and a null
// pointer finds nothing.
std::optional<TriggerRow> findTriggerRow(const LevelData& level,
                                         const TriggerTransition& transition) {
    for (const auto& [mode, triggers] : level.triggers) {
        for (std::size_t t = 0; t < triggers.size(); ++t) {
            const std::vector<const ActionProperties*> rows = ruleRows(triggers[t]);
            for (std::size_t r = 0; r < rows.size(); ++r) {
                if (rows[r] == transition.actionProperties) {
                    return TriggerRow{mode, static_cast<int>(t), static_cast<int>(r)};
                }
            }
        }
    }
    return std::nullopt;
}

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void writeTransitions(Writer& writer, const char* key,
                      const std::deque<TriggerTransition>& transitions, const LevelData& level) {
    // An empty list writes no key at all; readTransitions takes the missing key as an empty list.
    if (transitions.empty()) {
        return;
    }
    writer.Key(key);
    writer.StartArray();
    for (const TriggerTransition& transition : transitions) {
        const std::optional<TriggerRow> found = findTriggerRow(level, transition);
        if (!found) {
            continue;  // not from this level's triggers; cannot be named, so not kept
        }
        writer.StartObject();
        writer.Key("from");
        writer.String(gameModeName(found->from));
        writer.Key("trigger");
        writer.Int(found->trigger);
        writer.Key("row");
        writer.Int(found->row);
        writer.Key("tile");
        writer.Int(transition.tileId);
        writer.EndObject();
    }
    writer.EndArray();
}

// Reads one stored value; sets `problem` naming the JSON path and the value when it is wrong.
class Reader {
public:
    // The target string stays the caller's and may be null, in which case failures are still
    // returned but not described.
    explicit Reader(std::string* problem) : m_problem(problem) {}

    // Returns false so that a check can report and give up in one statement. A trigger index of 5
    // where two triggers exist gives: "stack[0].trigger": 5 is outside 0 to 1.
    bool fail(const std::string& path, const rapidjson::Value& value, const std::string& what) {
        if (m_problem != nullptr) {
            *m_problem = "\"" + path + "\": " + text(value) + " " + what;
        }
        return false;
    }
    bool fail(const std::string& path, const std::string& what) {
        if (m_problem != nullptr) {
            *m_problem = "\"" + path + "\" " + what;
        }
        return false;
    }

    // Both bounds are inclusive, and `out` is written only on success. `path` is the prefix put
    // before the key in messages, such as "stack[0]." for a list entry or an empty text at the top
    // level.
    template <typename T>
    bool integer(const rapidjson::Value& object, const std::string& path, const char* key,
                 T minimum, T maximum, T& out) {
        auto found = object.FindMember(key);
        if (found == object.MemberEnd()) {
            return fail(path + key, "is missing");
        }
        const rapidjson::Value& value = found->value;
        // RapidJSON reads numbers with a fraction or an exponent as doubles, so 7 passes while 7.0
        // and 7e0 are refused, as are whole numbers too large for 64 bits.
        if (!value.IsInt64()) {
            return fail(path + key, value, "is not a whole number");
        }
        const long long number = value.GetInt64();
        // Compared as long long before narrowing: 4294967297 cast to a 32-bit int first would
        // become 1 and slip through the range check.
        if (number < static_cast<long long>(minimum) || number > static_cast<long long>(maximum)) {
            return fail(path + key, value,
                        "is outside " + std::to_string(minimum) + " to " + std::to_string(maximum));
        }
        out = static_cast<T>(number);
        return true;
    }

    // Gives the value as JSON, so strings keep their quotes. Longer output is cut to 77 bytes plus
    // three dots, 80 in all, which keeps a huge stored value from filling the message.
    static std::string text(const rapidjson::Value& value) {
        rapidjson::StringBuffer buffer;
        Writer writer(buffer);
        value.Accept(writer);
        std::string out(buffer.GetString(), buffer.GetSize());
        if (out.size() > 80) {
            out = out.substr(0, 77) + "...";
        }
        return out;
    }

private:
    std::string* m_problem;
};

// Rebuilds one list in stored order, appending to `out`. On failure the entries already appended
// stay there, which does no harm because decodeRoundState then discards the whole state.
bool readTransitions(Reader& reader, const rapidjson::Value& root, const char* key,
                     const LevelData& level, std::deque<TriggerTransition>& out) {
    auto found = root.FindMember(key);
    if (found == root.MemberEnd()) {
        return true;  // none
    }
    const rapidjson::Value& list = found->value;
    if (!list.IsArray()) {
        return reader.fail(key, list, "is not a list");
    }
    if (list.Size() > kMaxTransitions) {
        return reader.fail(key, "holds " + std::to_string(list.Size()) +
                                    " transitions, more than the " +
                                    std::to_string(kMaxTransitions) + " a round can have");
    }
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        // Ends in a dot so that a key can be appended directly; messages about the entry itself
        // cut the dot off again.
        const std::string path = std::string(key) + "[" + std::to_string(i) + "].";
        const rapidjson::Value& entry = list[i];
        if (!entry.IsObject()) {
            return reader.fail(path.substr(0, path.size() - 1), entry, "is not an object");
        }
        auto from = entry.FindMember("from");
        if (from == entry.MemberEnd() || !from->value.IsString()) {
            return reader.fail(path + "from", "is not a mode name");
        }
        const std::optional<GameMode> mode = modeFromName(from->value.GetString());
        if (!mode) {
            return reader.fail(path + "from", from->value, "is not a game mode");
        }
        auto triggers = level.triggers.find(*mode);
        // A mode absent from the map counts as having no triggers. The zero check comes before the
        // index is read, since the allowed range would otherwise be 0 to -1.
        const int triggerCount =
            triggers == level.triggers.end() ? 0 : static_cast<int>(triggers->second.size());
        if (triggerCount == 0) {
            return reader.fail(path + "from", from->value, "has no triggers in this level");
        }
        int triggerIndex = 0;
        if (!reader.integer(entry, path, "trigger", 0, triggerCount - 1, triggerIndex)) {
            return false;
        }
        const Trigger& trigger = triggers->second[static_cast<std::size_t>(triggerIndex)];
        const std::vector<const ActionProperties*> rows = ruleRows(trigger);
        if (rows.empty()) {
            // Indexing the entry by key is allowed here because integer() has already found that
            // member; RapidJSON asserts on a missing one.
            return reader.fail(path + "trigger", entry["trigger"], "has no rule rows");
        }
        int rowIndex = 0;
        if (!reader.integer(entry, path, "row", 0, static_cast<int>(rows.size()) - 1, rowIndex)) {
            return false;
        }
        int tileId = 0;
        if (!reader.integer(entry, path, "tile", INT_MIN, INT_MAX, tileId)) {
            return false;
        }
        // The indices alone could point at a different trigger after the level was edited. If
        // index 0 belonged to tile 9 when stored and now belongs to tile 12, the round is refused
        // instead of continuing with another trigger's effects.
        if (tileId != trigger.tileId) {
            return reader.fail(path + "tile", entry["tile"],
                               "is not the tile of that trigger (" +
                                   std::to_string(trigger.tileId) + "): the level has changed");
        }
        // Everything except the position comes from the level as it is now, so a changed priority,
        // target mode or reward takes effect in a restored round.
        out.push_back(TriggerTransition{trigger.tileId, trigger.priority, trigger.changeGameModeTo,
                                        rows[static_cast<std::size_t>(rowIndex)],
                                        trigger.transitionType, trigger.rewardOptions});
    }
    return true;
}

bool readStickyTiles(Reader& reader, const rapidjson::Value& list, const LevelData& level,
                     GameMode mode, std::vector<StickySlotTile>& out) {
    if (!list.IsArray()) {
        return reader.fail("sticky", list, "is not a list");
    }
    auto tiles = level.tiles.find(mode);
    auto rows = level.rowCountsPerReel.find(mode);
    // The tile list and the grid of this mode are both needed below, and the row counts are held
    // by a pointer that may be null.
    if (tiles == level.tiles.end() || rows == level.rowCountsPerReel.end() || !rows->second) {
        return reader.fail("sticky", "is given for a mode without tiles or grid");
    }
    const RowCounts& rowCounts = *rows->second;
    // Sum of the rows over all reels. Five reels of three rows make 15 cells, so a list of up to
    // 60 tiles is accepted.
    int cells = 0;
    for (int count : rowCounts) {
        cells += count;
    }
    // Later tiles on a cell replace earlier ones; more than a few per cell was not written here.
    if (static_cast<int>(list.Size()) > 4 * cells) {
        return reader.fail("sticky", "holds " + std::to_string(list.Size()) +
                                         " tiles for a grid of " + std::to_string(cells) +
                                         " cells");
    }
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        const std::string path = "sticky[" + std::to_string(i) + "].";
        const rapidjson::Value& entry = list[i];
        if (!entry.IsObject()) {
            return reader.fail(path.substr(0, path.size() - 1), entry, "is not an object");
        }
        int tileId = 0;
        if (!reader.integer(entry, path, "tile", INT_MIN, INT_MAX, tileId)) {
            return false;
        }
        // The id must exist among this mode's own tiles and still be marked sticky; the same id in
        // another mode's list does not help. The sticky flag found here is also what makes reading
        // its duration below valid.
        const auto tile = std::find_if(tiles->second.begin(), tiles->second.end(),
                                       [tileId](const SlotTile& t) { return t.id == tileId; });
        if (tile == tiles->second.end() || !tile->extraFlags.sticky) {
            return reader.fail(
                path + "tile", entry["tile"],
                std::string("is not a sticky tile of mode \"") + gameModeName(mode) + "\"");
        }
        StickySlotTile sticky;
        // Points at the element inside level.tiles, so the state does not own the tile.
        sticky.slotTile = &*tile;
        if (!reader.integer(entry, path, "reel", 0, static_cast<int>(rowCounts.size()) - 1,
                            sticky.position.reel)) {
            return false;
        }
        // The reel has to be read first, because reels can differ in height and its row count sets
        // the limit for the row.
        const int rowsOnReel = rowCounts[static_cast<std::size_t>(sticky.position.reel)];
        if (rowsOnReel < 1) {
            return reader.fail(path + "reel", entry["reel"], "has no rows");
        }
        if (!reader.integer(entry, path, "row", 0, rowsOnReel - 1, sticky.position.row)) {
            return false;
        }
        if (!reader.integer(entry, path, "duration", 0, INT_MAX, sticky.duration)) {
            return false;
        }
        // Must equal the level's value exactly, so changing a tile's sticky duration makes rounds
        // stored with that tile unreadable.
        if (sticky.duration != tile->extraFlags.sticky->duration) {
            return reader.fail(path + "duration", entry["duration"],
                               "is not the tile's sticky duration (" +
                                   std::to_string(tile->extraFlags.sticky->duration) +
                                   "): the level has changed");
        }
        // Bounded by the duration just checked: a tile with duration 4 may have 0 to 4 spins
        // remaining.
        if (!reader.integer(entry, path, "remaining", 0, sticky.duration, sticky.remainingSpins)) {
            return false;
        }
        out.push_back(sticky);
    }
    return true;
}

}  // namespace

// An absent sticky list and an empty one count the same here. roundWin takes no part, so a win by
// itself does not cause a round to be stored.
bool RoundState::isBaseGame() const {
    return modes.stack.empty() && modes.pending.empty() && modes.freeSpinsLeft == 0 &&
           (!stickyTiles || stickyTiles->empty()) && !hiddenSelectionPending &&
           bonus == Bonus::None;
}

std::string encodeRoundState(const RoundState& state, const LevelData& level) {
    if (state.isBaseGame()) {
        return std::string();
    }
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("mode");
    // Follows from the transitions, but is stored as well so that decodeRoundState can check that
    // they still lead to the same mode.
    writer.String(gameModeName(state.currentMode()));
    writer.Key("freeSpinsLeft");
    writer.Int(state.modes.freeSpinsLeft);
    writer.Key("roundWin");
    writer.Int64(state.roundWin);
    writeTransitions(writer, "stack", state.modes.stack, level);
    writeTransitions(writer, "pending", state.modes.pending, level);
    // Absent and empty differ for a round that is stored: absent writes no key, while an empty
    // list writes an empty array and is read back as present.
    if (state.stickyTiles) {
        writer.Key("sticky");
        writer.StartArray();
        for (const StickySlotTile& sticky : *state.stickyTiles) {
            // Without its tile there is no id to write, so the entry is left out.
            if (sticky.slotTile == nullptr) {
                continue;
            }
            writer.StartObject();
            writer.Key("tile");
            writer.Int(sticky.slotTile->id);
            writer.Key("reel");
            writer.Int(sticky.position.reel);
            writer.Key("row");
            writer.Int(sticky.position.row);
            writer.Key("duration");
            writer.Int(sticky.duration);
            writer.Key("remaining");
            writer.Int(sticky.remainingSpins);
            writer.EndObject();
        }
        writer.EndArray();
    }
    if (state.hiddenSelectionPending) {
        writer.Key("hiddenSelection");
        writer.Bool(true);
    }
    if (state.bonus != RoundState::Bonus::None) {
        writer.Key("bonusGame");
        writer.String(state.bonus == RoundState::Bonus::Pending ? "pending" : "paid");
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::optional<RoundState> decodeRoundState(const std::string& text, const LevelData& level,
                                           std::string* problem) {
    // A default state is the base game, so an empty text returns it as it stands, without
    // consulting the level or touching `problem`.
    RoundState state;
    if (text.empty()) {
        return state;
    }
    Reader reader(problem);
    // May be dropped on return: the state keeps numbers and pointers into the level, nothing that
    // refers to the JSON.
    rapidjson::Document document;
    // Iterative: a stored text nested a million levels deep must not reach the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject()) {
        if (problem != nullptr) {
            *problem = "is not a JSON object";
        }
        return std::nullopt;
    }

    auto modeMember = document.FindMember("mode");
    if (modeMember == document.MemberEnd()) {
        reader.fail("mode", "is missing");
        return std::nullopt;
    }
    const rapidjson::Value& modeValue = modeMember->value;
    const std::optional<GameMode> mode =
        modeValue.IsString() ? modeFromName(modeValue.GetString()) : std::nullopt;
    if (!mode) {
        reader.fail("mode", modeValue, "is not a game mode");
        return std::nullopt;
    }
    // A name the game knows can still be a mode that this level does not define, so this is a
    // separate check from the one above.
    if (!level.hasMode(*mode)) {
        reader.fail("mode", modeValue, "is not a mode of this level");
        return std::nullopt;
    }
    // The first reader that fails stops the chain, so `problem` describes that value. The 0LL is
    // needed because both bounds and the target must deduce the same type, here long long.
    if (!reader.integer(document, "", "freeSpinsLeft", 0, kMaxFreeSpins,
                        state.modes.freeSpinsLeft) ||
        !reader.integer(document, "", "roundWin", 0LL, kMaxRoundWin, state.roundWin) ||
        !readTransitions(reader, document, "stack", level, state.modes.stack) ||
        !readTransitions(reader, document, "pending", level, state.modes.pending)) {
        return std::nullopt;
    }
    // Possible only once both lists are read, as the mode is worked out from them. It catches a
    // trigger that now leads to another mode although its tile id still matches.
    if (state.currentMode() != *mode) {
        reader.fail("mode", modeValue,
                    std::string("is not the mode the stored transitions lead to (\"") +
                        gameModeName(state.currentMode()) + "\")");
        return std::nullopt;
    }
    if (auto sticky = document.FindMember("sticky"); sticky != document.MemberEnd()) {
        // Created before reading, so that an empty stored list stays a present, empty list.
        state.stickyTiles.emplace();
        if (!readStickyTiles(reader, sticky->value, level, *mode, *state.stickyTiles)) {
            return std::nullopt;
        }
    }
    if (auto hidden = document.FindMember("hiddenSelection"); hidden != document.MemberEnd()) {
        if (!hidden->value.IsBool()) {
            reader.fail("hiddenSelection", hidden->value, "is not true or false");
            return std::nullopt;
        }
        state.hiddenSelectionPending = hidden->value.GetBool();
        // A stored false is accepted in any mode. True needs the latest transition on the stack to
        // be of the chest selection type, otherwise there would be no selection to come back to.
        if (state.hiddenSelectionPending &&
            (state.modes.stack.empty() ||
             state.modes.stack.back().transitionType != TransitionType::HiddenSelectionPopup)) {
            reader.fail("hiddenSelection", hidden->value,
                        "is set, but the current mode was not started by a chest selection");
            return std::nullopt;
        }
    }
    auto bonus = document.FindMember("bonusGame");
    if (bonus != document.MemberEnd()) {
        // A value that is not a string becomes empty text here and ends in the refusal below.
        const std::string value = bonus->value.IsString() ? bonus->value.GetString() : "";
        if (value == "pending") {
            state.bonus = RoundState::Bonus::Pending;
        } else if (value == "paid") {
            state.bonus = RoundState::Bonus::Paid;
        } else {
            reader.fail("bonusGame", bonus->value, "is not \"pending\" or \"paid\"");
            return std::nullopt;
        }
    }
    // Bonus game mode and a bonus state must come together. "BonusGame" without the key is
    // refused, and so is "FreeSpin" with "paid". A present key has set a state or returned by now,
    // so the missing key identifies the first case.
    if ((*mode == GameMode::BonusGame) != (state.bonus != RoundState::Bonus::None)) {
        if (bonus == document.MemberEnd()) {
            reader.fail("mode", modeValue, "has no \"bonusGame\" state");
        } else {
            reader.fail("bonusGame", bonus->value, "is given outside a bonus game");
        }
        return std::nullopt;
    }
    return state;
}
