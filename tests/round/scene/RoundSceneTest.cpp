// A round left in the middle (the game quit, or killed) and the level opened again: the real
// game, headless, in this process, with the player's store between the two visits.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/app/AutoplayDriver.h"
#include "game/app/ViewManager.h"
#include "game/bonus/screens/BonusGamePickAnObject.h"
#include "game/popup/HiddenSelection.h"
#include "game/popup/RatePopup.h"
#include "tests/scene/SceneHarness.h"

namespace {

::testing::Environment* const kWritable =
    ::testing::AddGlobalTestEnvironment(new WritableFolderEnvironment);

// One visit of a level. Without a seed the slot engine goes on with the numbers it was
// drawing, as one uninterrupted process would.
struct Visit {
    // A start that fails is only recorded here, because gtest's ASSERT macros cannot be used in a
    // constructor. Each test therefore checks `started` before it touches the scene. With zero
    // paid spins no driver is made: the test presses the buttons itself or attaches a driver
    // later.
    Visit(const std::string& level, std::optional<std::uint32_t> seed, unsigned paidSpins) {
        options = headlessLevelOptions(level, seed);
        app = std::make_unique<SlotsApplication>(options, testContentRoots(), out, err);
        std::string error;
        started = app->start(error);
        EXPECT_TRUE(started) << error << err.str();
        if (started && paidSpins > 0) {
            driver = std::make_unique<AutoplayDriver>(app->getDirector(), app->getPlayerProgress(),
                                                      app->getGameModes(), paidSpins, log);
            driver->attach(scene());
        }
    }
    // Destroying a Visit is how these tests quit the game: whatever the game stores as it closes
    // is in the store once this returns. Observers are cleared only when a driver exists, so one
    // set by a test without a driver stays in place while the game shuts down.
    ~Visit() {
        // The driver first, then the game: the scene must not call back into a driver gone.
        if (driver && started && app->getGameScene() != nullptr) {
            scene().setSpinObserver(nullptr);
            scene().setBonusObserver(nullptr);
        }
        driver.reset();
        app.reset();
    }
    // Needs a game that started, since the pointer is dereferenced unchecked. The destructor tests
    // it for null first for the same reason.
    GameScene& scene() { return *app->getGameScene(); }
    PlayerProgressManager& player() { return app->getPlayerProgress(); }
    GameModeManager& modes() { return app->getGameModes(); }
    void frame() {
        // The rate prompt (a placement after a big win, from the third start of a process's
        // store on) waits for the player: closed as a player does, with the back key.
        if (popup<RatePopup>() != nullptr) {
            app->getDirector().handleKeyPressed(engine::KeyCode::Back);
            app->getDirector().handleKeyReleased(engine::KeyCode::Back);
        }
        // The step is a fixed length of game time, so a run does not depend on the speed of the
        // machine. The driver looks at the game after the step and so sees what that frame
        // changed.
        app->getDirector().step(SceneHarness::FRAME);
        if (driver) {
            driver->afterFrame();
        }
    }
    // Counts game time, not wall time. The condition is tested before each frame, so one that
    // already holds costs no frame and the game stops exactly where it first became true. It is
    // tested once more after the last frame.
    bool runUntil(const std::function<bool()>& done, float seconds = 120.0f) {
        for (float t = 0.0f; t < seconds; t += SceneHarness::FRAME) {
            if (done()) {
                return true;
            }
            frame();
        }
        return done();
    }
    template <typename T>
    T* popup() {
        return popupOfType<T>();
    }
    // A failed ASSERT leaves only this function, not the test that called it. The test goes on and
    // usually fails at its next runUntil.
    void tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(tapNode(app->getDirector(), *node));
    }
    // The round as the player's progress holds it for that level number, 2 for "level2". It is
    // empty when no round is under way.
    std::string stored(int level) { return player().getRoundState(level); }

    SlotsOptions options;
    std::ostringstream out;
    std::ostringstream err;
    // Filled by the driver and read back through storedLines(), both to count the spins started so
    // far and to compare two plays.
    std::ostringstream log;
    std::unique_ptr<SlotsApplication> app;
    std::unique_ptr<AutoplayDriver> driver;
    bool started = false;
};

// The driver's "stored after spin" lines: what each spin's start wrote.
std::vector<std::string> storedLines(const std::string& log) {
    // The captured part begins at "credits" and leaves out the spin number, so lines written by
    // two different drivers compare equal whenever the credits and the stored round do.
    static const std::regex line(R"(^stored after spin \d+: (credits .*)$)");
    std::vector<std::string> lines;
    std::istringstream stream(log);
    std::string text;
    while (std::getline(stream, text)) {
        std::smatch match;
        if (std::regex_match(text, match, line)) {
            lines.push_back(match[1]);
        }
    }
    return lines;
}

// level2 with seed 35: the first paid spin starts 10 free spins with sticky miners that
// walk; no bonus game in them.
constexpr std::uint32_t kFreeSpinSeed = 35;

// Plays the same seeded round twice, once through and once cut in two by a quit, and compares what
// each spin stored as well as the final sums. Comparing spin by spin shows where two plays part,
// which equal totals alone could hide.
TEST(RoundSceneTest, ARoundQuitMidwayPaysOnRestartWhatTheUninterruptedRoundPays) {
    long long uninterruptedCredits = 0;
    long long uninterruptedRoundWin = 0;
    std::vector<std::string> uninterruptedLines;
    {
        SceneHarness::forgetPlayer();
        Visit visit("level2", kFreeSpinSeed, 1);
        ASSERT_TRUE(visit.started);
        // With one paid spin asked for, the driver is done only after the free spins that spin
        // started, so the credits and the round total read next are final.
        ASSERT_TRUE(visit.runUntil([&] { return visit.driver->isDone(); }));
        uninterruptedCredits = visit.player().getCurrentCredits();
        uninterruptedRoundWin =
            visit.app->getOutcomeStorage().getGameModeCredits(GameMode::FreeSpin);
        uninterruptedLines = storedLines(visit.log.str());
        // These two checks guard the choice of seed. If the level's data changed and the seed gave
        // another round, the test stops here and not in a puzzling comparison further down.
        ASSERT_EQ(visit.driver->getFreeSpins(), 10u) << visit.log.str();
        ASSERT_EQ(visit.driver->getBonusGames(), 0u);
        EXPECT_EQ(visit.stored(2), "") << "the round is over";
    }
    ASSERT_EQ(uninterruptedLines.size(), 11u);
    ASSERT_GT(uninterruptedRoundWin, 0);

    // The same play, quit while the fifth free spin's reels turn.
    SceneHarness::forgetPlayer();
    std::string storedAtQuit;
    {
        Visit visit("level2", kFreeSpinSeed, 1);
        ASSERT_TRUE(visit.started);
        // Six lines are the paid spin and five free ones, as a line is written when a spin starts.
        // The wait ends with the fifth free spin just begun, and the frame after it sets the reels
        // moving.
        ASSERT_TRUE(visit.runUntil([&] { return storedLines(visit.log.str()).size() == 6; }));
        visit.frame();
        ASSERT_EQ(visit.modes().getCurrentGameMode(), GameMode::FreeSpin);
        storedAtQuit = visit.stored(2);
        // Rebuilds the driver's line from the live credits and the stored round. Index 0 is the
        // paid spin, so index 5 is the fifth free spin. A match proves that both plays were the
        // same up to the quit.
        ASSERT_EQ("credits " + std::to_string(visit.player().getCurrentCredits()) + " round " +
                      storedAtQuit,
                  uninterruptedLines[5]);
        // The text matches only a list with at least one entry. With an empty list the restart
        // would have no sticky tiles to bring back and the test would prove less.
        ASSERT_NE(storedAtQuit.find("\"sticky\":[{"), std::string::npos) << storedAtQuit;
    }

    // Opened again: the round goes on with the same mode, spins left, sticky tiles and win.
    Visit again("level2", std::nullopt, 0);
    ASSERT_TRUE(again.started);
    ASSERT_TRUE(again.scene().getRestoredRound().has_value()) << again.err.str();
    EXPECT_EQ(again.modes().getCurrentGameMode(), GameMode::FreeSpin);
    // Ten spins less the five already started. The spin that was turning at the quit counts as
    // used, because its outcome was stored when it began. No frame has run yet, so these values
    // come from the start alone.
    EXPECT_EQ(again.modes().getFreeSpinsLeft(), 5);
    EXPECT_EQ(again.stored(2), storedAtQuit);
    EXPECT_FALSE(again.scene().isSpinAvailable()) << "the round plays itself, as before";
    // The constructor made no driver for zero paid spins, so one is attached by hand. It has to
    // happen before the first frame, or a free spin could start without being logged.
    again.driver = std::make_unique<AutoplayDriver>(again.app->getDirector(), again.player(),
                                                    again.modes(), 0, again.log);
    again.driver->attach(again.scene());
    // Both conditions are needed. The fifth line appears when the last free spin starts, while the
    // mode is still FreeSpin, and the mode returns to Default only once the round has ended.
    ASSERT_TRUE(again.runUntil([&] {
        return again.modes().getCurrentGameMode() == GameMode::Default &&
               storedLines(again.log.str()).size() == 5;
    }));
    const std::vector<std::string> lines = storedLines(again.log.str());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], uninterruptedLines[6 + i]) << "free spin " << 6 + i;
    }
    EXPECT_EQ(again.driver->getFreeSpins(), 5u);
    // Only five spins were played in this visit, yet the total has to cover all ten. It can match
    // only if the wins from before the quit were restored too.
    EXPECT_EQ(again.app->getOutcomeStorage().getGameModeCredits(GameMode::FreeSpin),
              uninterruptedRoundWin)
        << "the round's total, as its end popup shows it";
    EXPECT_EQ(again.player().getCurrentCredits(), uninterruptedCredits);
}

// Quits while the chests are on show, then opens the level again and picks one. It checks that the
// open choice is part of the stored round and disappears from it once a chest is taken.
TEST(RoundSceneTest, AChestSelectionLeftOpenIsShownAgainAndItsChoiceStartsTheRound) {
    std::uint32_t seed = 0;
    {
        SceneHarness probe("level3");
        seed = probe.findSeed([](const SceneHarness::FirstSpin& spin) {
            return spin.transitions.startedTransition &&
                   spin.transitions.startedTransition->transitionType ==
                       TransitionType::HiddenSelectionPopup;
        });
    }
    // Zero means that no seed was found whose first spin leads to the chests.
    ASSERT_NE(seed, 0u);
    SceneHarness::forgetPlayer();
    long long credits = 0;
    {
        Visit visit("level3", seed, 0);
        ASSERT_TRUE(visit.started);
        visit.tap(visit.scene().getHudLayer()->getSpinButton());
        ASSERT_TRUE(visit.runUntil([&] { return visit.popup<HiddenSelection>() != nullptr; }));
        EXPECT_NE(visit.stored(3).find("\"hiddenSelection\":true"), std::string::npos)
            << visit.stored(3);
        // Read after the spin was charged and before any free spin, which makes it the floor for
        // the credits at the end.
        credits = visit.player().getCurrentCredits();
    }
    Visit again("level3", std::nullopt, 0);
    ASSERT_TRUE(again.started);
    // The mode has already changed although the number of spins is still open; the popup only
    // appears some frames later.
    EXPECT_EQ(again.modes().getCurrentGameMode(), GameMode::FreeSpin);
    ASSERT_TRUE(again.runUntil([&] { return again.popup<HiddenSelection>() != nullptr; }));
    HiddenSelection* selection = again.popup<HiddenSelection>();
    // The chests wait for the player; the third is opened.
    ASSERT_TRUE(again.runUntil([&] {
        engine::Node* chest = selection->getChestButton(2);
        return chest != nullptr && chest->isRunning();
    }));
    // Read before the tap, while the popup is still there to ask. Index 2 is the third chest, the
    // same one that is tapped next.
    const int chosen = selection->getValues().at(2);
    again.tap(selection->getChestButton(2));
    // The count is compared between frames, so the wait ends on the chosen number itself, before
    // the first free spin takes one off. The stored round read next belongs to that same moment.
    ASSERT_TRUE(again.runUntil([&] { return again.modes().getFreeSpinsLeft() == chosen; }));
    const std::string stored = again.stored(3);
    EXPECT_EQ(stored.find("hiddenSelection"), std::string::npos) << stored;
    EXPECT_NE(stored.find("\"freeSpinsLeft\":" + std::to_string(chosen)), std::string::npos)
        << stored;
    int freeSpins = 0;
    again.scene().setSpinObserver([&](const GameScene::SpinReport& report) {
        EXPECT_FALSE(report.paid);
        ++freeSpins;
    });
    // The longer limit leaves room for spins added by retriggers, which is also why the count
    // below is checked as a minimum.
    ASSERT_TRUE(again.runUntil(
        [&] { return again.modes().getCurrentGameMode() == GameMode::Default; }, 600.0f));
    EXPECT_GE(freeSpins, chosen) << "the chosen spins, and any a retrigger adds";
    EXPECT_GE(again.player().getCurrentCredits(), credits) << "free spins charge nothing";
}

// The disk as a kill leaves it: what the store file holds now.
struct OnDisk {
    // Opens a second store on the same file and does not ask the shared one, so values the game
    // has set but not yet written are not seen. A key missing from the file is kept as an empty
    // string.
    explicit OnDisk(const std::vector<std::string>& keys) {
        engine::KeyValueStore file(engine::KeyValueStore::getInstance().getFilePath());
        for (const std::string& key : keys) {
            values.emplace_back(key, file.getStringForKey(key, ""));
        }
    }
    // Puts it back in the process's store, as the next start after the kill would read it.
    void restore() const {
        engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
        // Only the keys named at capture are put back; everything else in the store stays as the
        // last visit left it.
        for (const auto& [key, value] : values) {
            store.setStringForKey(key, value);
        }
        store.flush();
    }
    // Gives an empty string both for a key that was not captured and for one the file did not
    // hold.
    std::string get(const std::string& key) const {
        for (const auto& [k, value] : values) {
            if (k == key) {
                return value;
            }
        }
        return "";
    }
    std::vector<std::pair<std::string, std::string>> values;
};

// One spin leads to the bonus screen and is then followed along two paths: a quit, where closing
// the game pays the bonus, and a kill, imitated by putting back the values the file held at that
// moment. In both, the bonus may reach the credits once.
TEST(RoundSceneTest, ABonusGameIsPaidOnceWhetherTheGameQuitsOrIsKilledOnItsScreen) {
    std::uint32_t seed = 0;
    {
        SceneHarness probe("level2");
        seed = probe.findSeed([](const SceneHarness::FirstSpin& spin) {
            return spin.transitions.startedTransition &&
                   spin.transitions.startedTransition->targetMode == GameMode::BonusGame;
        });
    }
    ASSERT_NE(seed, 0u);
    SceneHarness::forgetPlayer();
    const std::string roundKey = PlayerProgressManager::roundStateKey(2);
    const std::string creditsKey = PlayerProgressManager::CREDITS_KEY;
    std::optional<OnDisk> atKill;
    long long paidOnQuit = -1;
    {
        Visit visit("level2", seed, 0);
        ASSERT_TRUE(visit.started);
        visit.scene().setBonusObserver([&](long long credits) { paidOnQuit = credits; });
        visit.tap(visit.scene().getHudLayer()->getSpinButton());
        ASSERT_TRUE(
            visit.runUntil([&] { return visit.popup<BonusGamePickAnObject>() != nullptr; }));
        // Has to be taken while the game still runs, because leaving this block closes the game
        // and writes the paid round over the pending one.
        atKill.emplace(std::vector<std::string>{creditsKey, roundKey});
        EXPECT_NE(atKill->get(roundKey).find("\"bonusGame\":\"pending\""), std::string::npos)
            << atKill->get(roundKey);
    }
    // Quit on its screen: the bonus game was played out by its rules and paid as the game
    // ended, and the store says so in the same write.
    const std::string afterQuit =
        engine::KeyValueStore::getInstance().getStringForKey(roundKey, "");
    EXPECT_NE(afterQuit.find("\"bonusGame\":\"paid\""), std::string::npos) << afterQuit;
    const long long creditsAtKill = std::stoll(atKill->get(creditsKey));
    const long long creditsAfterQuit =
        std::stoll(engine::KeyValueStore::getInstance().getStringForKey(creditsKey, "0"));
    // Only a lower bound, since what the played-out bonus pays is not known to the test.
    EXPECT_GE(creditsAfterQuit, creditsAtKill);
    {
        // This visit has a block of its own so that its game is closed before the values of the
        // kill are put back. A game still open could write over them.
        Visit again("level2", std::nullopt, 0);
        ASSERT_TRUE(again.started);
        int payouts = 0;
        again.scene().setBonusObserver([&](long long) { ++payouts; });
        ASSERT_TRUE(again.runUntil([&] { return again.scene().isSpinAvailable(); }));
        EXPECT_EQ(again.popup<BonusGamePickAnObject>(), nullptr) << "not offered again";
        EXPECT_EQ(payouts, 0);
        EXPECT_EQ(again.player().getCurrentCredits(), creditsAfterQuit) << "not paid again";
        EXPECT_EQ(again.modes().getCurrentGameMode(), GameMode::Default);
        EXPECT_EQ(again.stored(2), "");
    }

    // Killed on its screen instead: the store holds the spin and the bonus game still to play.
    atKill->restore();
    Visit again("level2", std::nullopt, 0);
    ASSERT_TRUE(again.started);
    EXPECT_EQ(again.modes().getCurrentGameMode(), GameMode::BonusGame);
    // Keeps the amounts and not just a count: the first is needed to work out the expected
    // credits, and the size shows whether a second payout followed.
    std::vector<long long> payouts;
    again.scene().setBonusObserver([&](long long credits) { payouts.push_back(credits); });
    ASSERT_TRUE(again.runUntil([&] { return again.popup<BonusGamePickAnObject>() != nullptr; }))
        << "the bonus game is offered again on its screen";
    BonusGamePickAnObject* screen = again.popup<BonusGamePickAnObject>();
    // The screen exists before it can be played. A tap is worth sending only when the screen is no
    // longer busy and the button is there and running.
    ASSERT_TRUE(again.runUntil([&] {
        return !screen->isBusy() && screen->getObjectButton(3) != nullptr &&
               screen->getObjectButton(3)->isRunning();
    }));
    again.tap(screen->getObjectButton(3));
    ASSERT_TRUE(again.runUntil([&] { return !payouts.empty(); }));
    // The stored credits already include the bet and the spin's own win, so the bonus is the only
    // difference. With 900 stored and a payout of 250, the player must have 1150.
    EXPECT_EQ(again.player().getCurrentCredits(), creditsAtKill + payouts[0]);
    EXPECT_NE(again.stored(2).find("\"bonusGame\":\"paid\""), std::string::npos) << again.stored(2);
    ASSERT_TRUE(again.runUntil([&] { return again.scene().isSpinAvailable(); }, 300.0f));
    // Checked again after the rest of the round has run, since a second payout could come as late
    // as the closing steps.
    EXPECT_EQ(payouts.size(), 1u);
    EXPECT_EQ(again.player().getCurrentCredits(), creditsAtKill + payouts[0]);
    EXPECT_EQ(again.modes().getCurrentGameMode(), GameMode::Default);
    EXPECT_EQ(again.stored(2), "") << "the round is over";
}

// Each case writes a damaged round to the store before the game starts. The game must still open,
// name what is wrong, drop the round and leave the credits alone.
TEST(RoundSceneTest, AHostileStoredRoundGivesTheBaseGameWithAMessageAndKeepsTheCoins) {
    struct Case {
        const char* stored;
        // A fragment looked for inside the message, not the whole of it. The case for -4 stops
        // before the upper limit, so that limit can change without breaking the test.
        const char* says;
    };
    const std::vector<Case> cases = {
        {"{\"mode\":\"Bogus\",\"freeSpinsLeft\":3,\"roundWin\":0}",
         "player_round_level0 \"mode\": \"Bogus\" is not a game mode"},
        {"{\"mode\":\"FreeSpin\",\"freeSpinsLeft\":-4,\"roundWin\":0}",
         "player_round_level0 \"freeSpinsLeft\": -4 is outside 0 to"},
        // A round stored before the level's definition changed.
        {"{\"mode\":\"FreeSpin\",\"freeSpinsLeft\":3,\"roundWin\":0,\"stack\":[{\"from\":"
         "\"Default\",\"trigger\":0,\"row\":0,\"tile\":77}]}",
         "player_round_level0 \"stack[0].tile\": 77 is not the tile of that trigger"},
        {"not json at all", "player_round_level0 is not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SceneHarness::forgetPlayer();
        engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
        // Written straight to the store and flushed before the Visit is built, because the game
        // reads both values as it starts. The credits are an unusual number, so a reset to some
        // default would show.
        store.setStringForKey(PlayerProgressManager::CREDITS_KEY, "123456");
        store.setStringForKey(PlayerProgressManager::roundStateKey(0), c.stored);
        store.flush();
        Visit visit("level0", 3, 0);
        ASSERT_TRUE(visit.started);
        EXPECT_FALSE(visit.scene().getRestoredRound().has_value());
        EXPECT_NE(visit.scene().getRoundRefusal().find(c.says), std::string::npos)
            << visit.scene().getRoundRefusal();
        EXPECT_EQ(visit.modes().getCurrentGameMode(), GameMode::Default);
        EXPECT_EQ(visit.player().getCurrentCredits(), 123456);
        // The default "?" tells a missing key from an empty one: the key has to exist and hold an
        // empty string.
        EXPECT_EQ(store.getStringForKey(PlayerProgressManager::roundStateKey(0), "?"), "")
            << "refused once, then forgotten";
        // The base game plays.
        bool paid = false;
        visit.scene().setSpinObserver(
            [&](const GameScene::SpinReport& report) { paid = report.paid; });
        ASSERT_TRUE(visit.runUntil([&] { return visit.scene().isSpinAvailable(); }));
        visit.tap(visit.scene().getHudLayer()->getSpinButton());
        EXPECT_TRUE(paid);
    }
}

}  // namespace
