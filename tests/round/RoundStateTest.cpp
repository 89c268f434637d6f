// The stored text of a round, read back against the packaged level it was played on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/json/ConfigReader.h"
#include "game/outcome/GameOutcomeStorage.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/RoundState.h"
#include "game/slot/Spinner.h"

namespace {

// Spins a bare slot engine on packaged level data until a round of free spins holds sticky tiles,
// then checks that encodeRoundState and decodeRoundState carry that round over exactly and refuse
// damaged text. PackagedLevel holds the parsed level, and a Machine is given its data by address,
// so the level stays in scope while its machines run. RandomNumberGenerator is seeded by a static
// call and shared by the machines, so each run that must repeat is seeded just before it. Every
// damaged text but a few hand-written ones is a good text with one spot edited.
std::string readLevel(const std::string& name) {
    std::ifstream file(std::string(SLOTS_SOURCE_DIR) + "/content/levels/" + name +
                       "/LevelConfig.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct PackagedLevel {
    explicit PackagedLevel(const std::string& name) {
        engine::json::ConfigReport report(name + "/LevelConfig.json");
        // A constructor cannot use ASSERT, so a failed load is only recorded and the test runs on.
        // A file that cannot be opened reads as an empty text and shows up here too.
        EXPECT_TRUE(levels.load(readLevel(name), 0, report)) << report.toString();
    }
    // The constructor loads its level under index 0 whatever the name, so level2 is also fetched
    // as 0.
    const LevelData& data() const { return levels.getLevelData(0); }
    LevelManager levels;
};

// The slot engine of one machine, spun and updated as the game scene does.
struct Machine {
    explicit Machine(const LevelData& level) { modes.setLevelData(&level); }
    // The order matters: the outcome is opened before the reels write to it, and the mode changes
    // last because it needs the transitions this spin triggered.
    void spin() {
        outcome.spinIsStarting(100);
        spinner.spin();
        modes.updateGameMode(spinner.getTriggerDetector().getTriggerTransitions());
    }
    RoundState round() const {
        RoundState state;
        state.modes = modes.getRoundModes();
        // The list is created even when no tile is sticky, so a state from here holds an empty
        // list rather than none, and callers may dereference stickyTiles unchecked.
        state.stickyTiles.emplace();
        for (const auto& sticky : spinner.getStickyTileProcessor().getStickyDataArray()) {
            state.stickyTiles->push_back(*sticky);
        }
        // The round's win is the credit total kept for the current mode, so it is read under the
        // same mode that restore() writes it to.
        state.roundWin = outcome.getGameModeCredits(modes.getCurrentGameMode());
        return state;
    }
    void restore(const RoundState& state) {
        // The tiles are handed over before the modes, since the spinner takes them at the next
        // mode change. After restoreRoundModes it would be too late for that change.
        if (state.stickyTiles) {
            spinner.restoreStickyTilesOnNextModeChange(*state.stickyTiles);
        }
        modes.restoreRoundModes(state.modes);
        outcome.restoreGameModeCredits(state.currentMode(), state.roundWin);
    }
    // What the next spins do: mode, free spins left, coins, sticky cells.
    std::string play(int spins) {
        // Two machines are compared by this text alone, so whatever should count as a difference
        // has to be logged. A sticky tile 7 on reel 2, row 1 with 3 spins left appears as "7@2,1#3
        // ".
        std::ostringstream log;
        for (int i = 0; i < spins; ++i) {
            spin();
            log << static_cast<int>(modes.getCurrentGameMode()) << '/' << modes.getFreeSpinsLeft()
                << '/' << outcome.getCurrentSpinWinCredits() << '/'
                << outcome.getGameModeCredits(modes.getCurrentGameMode()) << ':';
            for (const auto& sticky : spinner.getStickyTileProcessor().getStickyDataArray()) {
                log << sticky->slotTile->id << '@' << sticky->position.reel << ','
                    << sticky->position.row << '#' << sticky->remainingSpins << ' ';
            }
            log << '\n';
        }
        return log.str();
    }

    // Members are built in this order, and the later ones take references to the earlier: modes
    // needs events, spinner needs modes and outcome. Reordering them would pass on objects not yet
    // built.
    engine::EventDispatcher events;
    GameModeManager modes{events};
    GameOutcomeStorage outcome;
    Spinner spinner{modes, outcome};
};

// level2's free spins with sticky miners, some spins into the round.
RoundState freeSpinsWithStickyTiles(const LevelData& level, std::uint32_t* seedUsed = nullptr) {
    // Seeds are tried in order and the first fitting round is returned, so the same level data
    // gives the same round on each call.
    for (std::uint32_t seed = 1; seed < 200; ++seed) {
        RandomNumberGenerator::seed(seed);
        Machine machine(level);
        for (int spin = 0; spin < 400; ++spin) {
            machine.spin();
            const RoundState state = machine.round();
            // Accepts 4 to 8 free spins left, so there is still a round to continue, yet one short
            // enough to finish within the 15 spins compared later. Two sticky tiles and a win
            // above zero make sure those parts of the text carry real values.
            if (state.currentMode() == GameMode::FreeSpin && state.modes.freeSpinsLeft > 3 &&
                state.modes.freeSpinsLeft < 9 && state.stickyTiles->size() >= 2 &&
                state.roundWin > 0) {
                // The seed is handed back so that a caller can replay the same spins on another
                // machine.
                if (seedUsed != nullptr) {
                    *seedUsed = seed;
                }
                return state;
            }
        }
    }
    ADD_FAILURE() << "no seed reached free spins with sticky tiles";
    // The failure above does not stop the caller. The seed it passed in keeps its old value, which
    // is why the first test starts from 0 and asserts on it.
    return {};
}

TEST(RoundStateTest, AStoredFreeSpinRoundPlaysOnAsTheUninterruptedOne) {
    const PackagedLevel level("level2");
    std::uint32_t seed = 0;
    const RoundState state = freeSpinsWithStickyTiles(level.data(), &seed);
    ASSERT_NE(seed, 0u);
    const std::string text = encodeRoundState(state, level.data());
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("\"mode\":\"FreeSpin\""), std::string::npos) << text;

    std::string problem;
    const std::optional<RoundState> read = decodeRoundState(text, level.data(), &problem);
    ASSERT_TRUE(read) << problem << "\n" << text;
    // Encoding the decoded state again must give the same text, which covers every field the text
    // holds, including those not compared one by one below.
    EXPECT_EQ(encodeRoundState(*read, level.data()), text);
    EXPECT_EQ(read->modes.freeSpinsLeft, state.modes.freeSpinsLeft);
    EXPECT_EQ(read->roundWin, state.roundWin);
    ASSERT_EQ(read->stickyTiles->size(), state.stickyTiles->size());
    for (std::size_t i = 0; i < state.stickyTiles->size(); ++i) {
        // Compares the slotTile pointers, not the ids, so a decoded sticky tile has to refer to
        // the level's own tile object.
        EXPECT_EQ((*read->stickyTiles)[i].slotTile, (*state.stickyTiles)[i].slotTile);
        EXPECT_EQ((*read->stickyTiles)[i].position, (*state.stickyTiles)[i].position);
        EXPECT_EQ((*read->stickyTiles)[i].remainingSpins, (*state.stickyTiles)[i].remainingSpins);
    }

    // The machine that kept going, and a fresh one given the stored round, draw the same
    // numbers from here: every spin to the end of the round and past it is the same.
    RandomNumberGenerator::seed(seed);
    // Replays the search with the seed it found, and stops at the first spin whose encoded round
    // equals the stored text. That yields a machine which reached the round by playing, not by
    // restoring.
    Machine uninterrupted(level.data());
    for (int spin = 0; spin < 400; ++spin) {
        uninterrupted.spin();
        if (encodeRoundState(uninterrupted.round(), level.data()) == text) {
            break;
        }
    }
    // The loop also ends after 400 spins without a match, so the match is asserted before anything
    // is compared.
    ASSERT_EQ(encodeRoundState(uninterrupted.round(), level.data()), text);
    RandomNumberGenerator::seed(777);
    const std::string expected = uninterrupted.play(15);

    Machine restarted(level.data());
    restarted.restore(*read);
    EXPECT_EQ(restarted.modes.getCurrentGameMode(), GameMode::FreeSpin);
    EXPECT_EQ(encodeRoundState(restarted.round(), level.data()), text);
    // Seeded after the restore, so that numbers drawn while building or restoring the machine
    // could not shift the comparison.
    RandomNumberGenerator::seed(777);
    EXPECT_EQ(restarted.play(15), expected);
    // Mode 0 must start some line after the first. Without this check, 15 spins that all stayed in
    // free spins would pass without testing how the round ends.
    EXPECT_NE(expected.find("\n0/"), std::string::npos) << "the round ends within the spins";
}

// Having no stored round is a normal state, not a refusal: the decoder still returns a value, and
// that value is the base game. The reverse holds as well, so a default state encodes to what was
// read.
TEST(RoundStateTest, NothingStoredIsTheBaseGame) {
    const PackagedLevel level("level0");
    std::string problem;
    const std::optional<RoundState> read = decodeRoundState("", level.data(), &problem);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isBaseGame());
    EXPECT_EQ(encodeRoundState(RoundState{}, level.data()), "");
}

// The problem is searched for inside the decoder's message, so a case may leave off an ending that
// depends on the level, as "is outside 0 to" does.
struct HostileCase {
    const char* name;
    std::string text;
    const char* problem;  // what the refusal must say
};

// Changes the first occurrence only. The stack comes before the sticky list in the text, so
// replacing "tile" edits stack[0]. A pattern that is not found fails the test, as the case would
// otherwise decode an unedited text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from << " not in " << text;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST(RoundStateTest, HostileStoredValuesRefuseTheRoundNamingTheValue) {
    const PackagedLevel level("level2");
    const std::string good = encodeRoundState(freeSpinsWithStickyTiles(level.data()), level.data());
    // The unedited text has to decode, or the refusals below would prove nothing about the edits.
    ASSERT_TRUE(decodeRoundState(good, level.data(), nullptr)) << good;
    const std::string mode = "\"mode\":\"FreeSpin\"";
    const std::string left = "\"freeSpinsLeft\":";
    const std::size_t leftAt = good.find(left) + left.size();
    // Cuts out the digits between the colon and the next comma: from "freeSpinsLeft":5, it takes
    // 5. This relies on another member following freeSpinsLeft.
    const std::string leftValue = good.substr(leftAt, good.find(',', leftAt) - leftAt);
    // Includes the start of the list, because "tile" alone would match the stack's entry first.
    const std::string sticky = "\"sticky\":[{";
    // A parser that recursed for each bracket could exhaust the call stack on this text; it has to
    // come back as an ordinary refusal.
    std::string deep(100000, '[');

    // Many edits insert a value and push the old one into an extra member. "roundWin":250 becomes
    // "roundWin":-5,"x":250, so the text stays valid JSON and the refusal is about the value, not
    // the syntax. The cases go from the text as a whole to the mode, the counts, the stack, the
    // sticky tiles and the bonus state.
    std::vector<HostileCase> cases = {
        {"not JSON", "{\"mode\":", "is not a JSON object"},
        {"a list", "[1,2]", "is not a JSON object"},
        {"nested a hundred thousand deep", deep, "is not a JSON object"},
        {"unknown mode", replaced(good, mode, "\"mode\":\"Bogus\""),
         "\"mode\": \"Bogus\" is not a game mode"},
        {"mode not a text", replaced(good, mode, "\"mode\":3"), "\"mode\": 3 is not a game mode"},
        {"mode the level lacks", replaced(good, mode, "\"mode\":\"BonusFreeSpin\""),
         "\"mode\": \"BonusFreeSpin\" is not a mode of this level"},
        {"mode the stack does not lead to", replaced(good, mode, "\"mode\":\"Default\""),
         "\"mode\": \"Default\" is not the mode the stored transitions lead to"},
        {"negative free spins", replaced(good, left + leftValue, left + "-3"),
         "\"freeSpinsLeft\": -3 is outside 0 to 1000000"},
        {"absurd free spins", replaced(good, left + leftValue, left + "99999999999"),
         "\"freeSpinsLeft\": 99999999999 is outside"},
        {"free spins as text", replaced(good, left + leftValue, left + "\"7\""),
         "\"freeSpinsLeft\": \"7\" is not a whole number"},
        {"fractional free spins", replaced(good, left + leftValue, left + "2.5"),
         "\"freeSpinsLeft\": 2.5 is not a whole number"},
        {"negative round win", replaced(good, "\"roundWin\":", "\"roundWin\":-5,\"x\":"),
         "\"roundWin\": -5 is outside"},
        {"missing round win", replaced(good, "\"roundWin\":", "\"roundWinX\":"),
         "\"roundWin\" is missing"},
        {"trigger not in the level", replaced(good, "\"trigger\":", "\"trigger\":9,\"x\":"),
         "\"stack[0].trigger\": 9 is outside 0 to"},
        {"trigger of another tile (level changed)",
         replaced(good, "\"tile\":", "\"tile\":99,\"x\":"),
         "\"stack[0].tile\": 99 is not the tile of that trigger"},
        {"transition from an unknown mode",
         replaced(good, "\"from\":\"Default\"", "\"from\":\"Nowhere\""),
         "\"stack[0].from\": \"Nowhere\" is not a game mode"},
        {"stack not a list", replaced(good, "\"stack\":[", "\"stack\":{\"a\":1},\"y\":["),
         "\"stack\": {\"a\":1} is not a list"},
        {"sticky tile off the grid (reel)", replaced(good, "\"reel\":", "\"reel\":7,\"x\":"),
         "\"sticky[0].reel\": 7 is outside 0 to 4"},
        {"sticky tile off the grid (row)", replaced(good, "\"row\":", "\"row\":-1,\"x\":"),
         "is outside 0 to"},
        {"sticky tile that is not sticky",
         replaced(good, sticky + "\"tile\":", sticky + "\"tile\":1,\"x\":"),
         "\"sticky[0].tile\": 1 is not a sticky tile of mode \"FreeSpin\""},
        {"sticky remaining beyond its duration",
         replaced(good, "\"remaining\":", "\"remaining\":9,\"x\":"),
         "\"sticky[0].remaining\": 9 is outside 0 to 4"},
        {"sticky duration changed", replaced(good, "\"duration\":", "\"duration\":7,\"x\":"),
         "\"sticky[0].duration\": 7 is not the tile's sticky duration (4)"},
        {"chest selection for a direct start",
         replaced(good, mode, mode + ",\"hiddenSelection\":true"),
         "\"hiddenSelection\": true is set, but the current mode was not started by a chest "
         "selection"},
        {"bonus state outside a bonus game",
         replaced(good, mode, mode + ",\"bonusGame\":\"pending\""),
         "\"bonusGame\": \"pending\" is given outside a bonus game"},
        {"unknown bonus state", replaced(good, mode, mode + ",\"bonusGame\":\"maybe\""),
         "\"bonusGame\": \"maybe\" is not \"pending\" or \"paid\""},
    };
    std::string manyPending =
        "{\"mode\":\"Default\",\"freeSpinsLeft\":0,\"roundWin\":0,\"pending\":[";
    // Builds 1000 entries, with a comma before each but the first. The list and object are closed
    // when the case is added below.
    for (int i = 0; i < 1000; ++i) {
        manyPending +=
            std::string(i ? "," : "") + "{\"from\":\"Default\",\"trigger\":0,\"row\":0,\"tile\":0}";
    }
    cases.push_back({"a thousand pending transitions", manyPending + "]}",
                     "\"pending\" holds 1000 transitions, more than the 64"});
    // Takes the tile of the level's first Default trigger, so the stack entry itself is valid and
    // decoding gets as far as the missing bonus state.
    cases.push_back({"bonus game without its state",
                     "{\"mode\":\"BonusGame\",\"freeSpinsLeft\":0,\"roundWin\":0,\"stack\":[{"
                     "\"from\":\"Default\",\"trigger\":0,\"row\":0,\"tile\":" +
                         std::to_string(level.data().triggers.at(GameMode::Default)[0].tileId) +
                         "}]}",
                     "\"mode\": \"BonusGame\" has no \"bonusGame\" state"});

    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new string for each case, so a message left by the case before cannot satisfy the
        // search.
        std::string problem;
        EXPECT_FALSE(decodeRoundState(c.text, level.data(), &problem));
        EXPECT_NE(problem.find(c.problem), std::string::npos) << "said: " << problem;
    }
}

}  // namespace
