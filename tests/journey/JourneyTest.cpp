// A player's visit from start to restart, in the real game: the main menu, a machine opened by
// a touch on its button, spins with a big win, a level-up and a bonus game, the menu again,
// quit; then a new start of the game finds every figure as it was. Each step checks what it
// paid, so a coin counted twice or lost between the steps shows.
//
// The test economy (data/GameSettings.json) starts a new player at star 8, a few spins short
// of star 9, with coins for the top bet, so the level-up comes within the visit and the
// machine with the bonus games (level1) is open; the seed is one whose spins bring a big win
// and a bonus game within the visit.
//
// The visit and the restart are processes of their own (the key/value store is process-wide):
// the test runs this program again for each, and compares what each wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <random>
#include <regex>
#include <sstream>
#include <vector>

#include <rapidjson/document.h>
#include <sqlite3.h>

#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/AutoplayDriver.h"
#include "game/bonus/screens/BonusGamePickAnObject.h"
#include "game/bonus/screens/MagiLairBonusGame.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/flow/GameScene.h"
#include "game/hud/BigWinAnimation.h"
#include "game/hud/LevelUpAnimation.h"
#include "game/modules/BonusGameWheelSpinHandler.h"
#include "game/modules/ConsecutiveXDayBonusHandler.h"
#include "game/modules/ModuleEnvironment.h"
#include "game/modules/PurchaseShopHandler.h"
#include "game/modules/screens/ConsecutiveDayBonusDialog.h"
#include "game/modules/screens/PurchaseShopUI.h"
#include "game/modules/screens/PurchaseSuccessUI.h"
#include "game/modules/screens/WheelSpinLayer.h"
#include "game/outcome/GameOutcomeStorage.h"
#include "tests/journey/JourneyHarness.h"
#include "tests/support/CommandOutput.h"

namespace {

using namespace journey;

constexpr std::uint32_t kSeed = 4;
constexpr unsigned kPaidSpins = 25;
constexpr int kBonusLevel = 1;
constexpr const char* kFolderVariable = "SLOTS_JOURNEY_FOLDER";
constexpr const char* kClockVariable = "SLOTS_JOURNEY_NOON";
// The restart comes this many seconds after the visit, by the reward modules' clock.
constexpr std::int64_t kRestartLater = 60;
// The bundle bought in the shop: 50,000 coins for $3.99 in the packaged catalogue.
constexpr const char* kProduct = "com.tovalune.slots.coins_399";

// The buy button of the shop's cell priced `price`, or null.
engine::Node* buyButtonFor(engine::Node& shop, const std::string& price) {
    engine::Node* cells = shop.getDescendantByName("cells_layout");
    if (cells == nullptr) {
        return nullptr;
    }
    for (const auto& cell : cells->getChildren()) {
        engine::Node* button = cell->getDescendantByName("buy_button");
        auto* label =
            button ? button->getDescendantByName<engine::Text>("buy_button_label") : nullptr;
        if (label != nullptr && label->getString() == price) {
            return button;
        }
    }
    return nullptr;
}

// What the player has that a restart must keep.
Figures playerFigures(SlotsApplication& app) {
    PlayerProgressManager& progress = app.getPlayerProgress();
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    std::ostringstream purchases;
    purchases << "[";
    for (const std::string& product : progress.getPurchasedProducts()) {
        purchases << product << ",";
    }
    purchases << "]";
    std::ostringstream xp;
    xp << progress.getCurrentXp();
    return {
        {"credits", std::to_string(progress.getCurrentCredits())},
        {"stars", std::to_string(progress.getCurrentStars())},
        {"xp", xp.str()},
        {"bet", std::to_string(progress.getPlayerCurrentBet())},
        {"bet_index", std::to_string(progress.getPlayerCurrentBetIndex())},
        {"level", std::to_string(progress.getCurrentLevel())},
        {"total_spins", std::to_string(progress.getTotalSpins())},
        {"purchases", purchases.str()},
        {"daily_bonus_day", std::to_string(store.getIntegerForKey("ConsecutiveDayBonusDayKey", 0))},
        {"daily_bonus_time",
         std::to_string(store.getIntegerForKey("ConsecutiveDayBonusLoginTimeKey", 0))},
        {"wheel_time", std::to_string(store.getIntegerForKey("Wheel_Pre_Time_", 0))},
        {"transactions", std::to_string(store.getIntegerForKey("TRANSACTION_NUM", 0))},
    };
}

// One celebration or bonus screen on the popup layer: when it came and what the credits were.
struct Sighting {
    unsigned spin = 0;          // the paid spin being played when it came
    long long creditsIn = -1;   // when it came
    long long creditsOut = -1;  // when it had gone
    bool creditsMoved = false;  // the credits changed while it was on screen
    long long shown = 0;        // a big win's counter at its last frame
    long long spinWin = 0;      // the spin's own win when it came
    long long bet = 0;
};

// Watches the popup layer each frame for one kind of screen.
class ScreenWatch {
public:
    explicit ScreenWatch(std::function<engine::Node*(engine::Node*)> find)
        : m_find(std::move(find)) {}

    // Returns the screen when it is on the popup layer now.
    engine::Node* observe(engine::Node* layer, unsigned spin, long long credits,
                          const GameOutcomeStorage& outcome) {
        engine::Node* screen = layer != nullptr ? m_find(layer) : nullptr;
        if (screen != nullptr && !m_present) {
            Sighting seen;
            seen.spin = spin;
            seen.creditsIn = credits;
            seen.spinWin = outcome.getCurrentSpinWinCredits();
            seen.bet = outcome.getCurrentBet();
            sightings.push_back(seen);
        } else if (screen == nullptr && m_present) {
            sightings.back().creditsOut = credits;
        }
        if (screen != nullptr) {
            Sighting& now = sightings.back();
            now.creditsMoved = now.creditsMoved || credits != now.creditsIn;
            if (auto* bigWin = dynamic_cast<BigWinAnimation*>(screen)) {
                now.shown = bigWin->getShownAmount();
            }
        }
        m_present = screen != nullptr;
        return screen;
    }

    std::vector<Sighting> sightings;

private:
    std::function<engine::Node*(engine::Node*)> m_find;
    bool m_present = false;
};

template <typename... Kinds>
std::function<engine::Node*(engine::Node*)> childOfKind() {
    return [](engine::Node* layer) -> engine::Node* {
        for (const auto& child : layer->getChildren()) {
            if (((dynamic_cast<Kinds*>(child.get()) != nullptr) || ...)) {
                return child.get();
            }
        }
        return nullptr;
    };
}

struct SpinRecord {
    unsigned number = 0;
    long long bet = 0;
    long long win = 0;
    long long credits = 0;
};

std::vector<SpinRecord> spinRecords(const std::string& log) {
    static const std::regex line(R"(^spin (\d+) mode \w+ bet (\d+) win (\d+) credits (\d+)$)");
    std::vector<SpinRecord> records;
    std::istringstream stream(log);
    std::string text;
    while (std::getline(stream, text)) {
        std::smatch match;
        if (std::regex_match(text, match, line)) {
            records.push_back({static_cast<unsigned>(std::stoul(match[1])), std::stoll(match[2]),
                               std::stoll(match[3]), std::stoll(match[4])});
        }
    }
    return records;
}

// The reward modules' clock for a launch: noon (UTC) of the day the test started, as the test
// passes it, plus `later` seconds; a visit run across midnight still plays one day.
void setRewardClock(std::int64_t later) {
    const char* noon = std::getenv(kClockVariable);
    ASSERT_NE(noon, nullptr);
    const std::int64_t at = std::stoll(noon) + later;
    modules::setClock([at] { return at; });
}

fs::path journeyFolder() {
    const char* folder = std::getenv(kFolderVariable);
    return folder != nullptr ? fs::path(folder) : fs::path();
}

// ---- the two launches, each run as a process of its own by the test below ----

TEST(JourneyLaunch, Visit) {
    const fs::path folder = journeyFolder();
    if (folder.empty()) {
        GTEST_SKIP() << "a step of JourneyTest, run by it";
    }
    setRewardClock(0);
    Launch game(folder, kSeed);
    ASSERT_TRUE(game.started) << game.startError << game.err.str();
    ASSERT_TRUE(game.runUntil([&] { return game.menuShowing(); }, 10.0f)) << game.err.str();
    SlotsApplication& app = *game.app;
    PlayerProgressManager& progress = app.getPlayerProgress();
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    EXPECT_EQ(progress.getCurrentStars(), 8) << "the test economy's new player";
    EXPECT_EQ(progress.getCurrentCredits(), 50000000);
    const std::int64_t launchedAt = modules::now();

    // The daily bonus comes by itself on the first menu of the day: its first day, collected
    // with its button, pays the day's amount once.
    ASSERT_TRUE(
        game.runUntil([&] { return game.shown<ConsecutiveDayBonusDialog>() != nullptr; }, 10.0f))
        << "no daily bonus on the first menu\n"
        << game.err.str();
    game.frames(60);
    game.screenshot("journey-1-daily-bonus.png");
    {
        ConsecutiveDayBonusDialog* dialog = game.shown<ConsecutiveDayBonusDialog>();
        EXPECT_EQ(dialog->getDayIndex(), 0) << "a new player's first day";
        const long long amount = dialog->getPendingAmount();
        EXPECT_GT(amount, 0);
        const long long creditsBefore = progress.getCurrentCredits();
        ASSERT_TRUE(tapNode(game.director(), *dialog->getCollectButton()));
        ASSERT_TRUE(game.runUntil([&] { return !game.popupShown(); }, 10.0f))
            << "still on screen after the collect";
        EXPECT_EQ(progress.getCurrentCredits(), creditsBefore + amount);
        EXPECT_EQ(store.getIntegerForKey("ConsecutiveDayBonusDayKey", 0), 1);
        EXPECT_EQ(store.getIntegerForKey("ConsecutiveDayBonusLoginTimeKey", 0), launchedAt);
        EXPECT_EQ(ConsecutiveXDayBonusHandler::getCurrentDayIndex(), -1) << "once a day";
        // A few seconds more: nothing pays it again.
        game.frames(180);
        EXPECT_EQ(progress.getCurrentCredits(), creditsBefore + amount);
    }

    // The wheel is ready for a new player: its menu button opens it, it turns and stops, and
    // its collect pays the prize and the level bonus once and starts the timer.
    BonusGameWheelSpinHandler& wheelTimer = *BonusGameWheelSpinHandler::getInstance();
    EXPECT_EQ(wheelTimer.getWheelTimerString(), "Ready");
    engine::Node* spinNow = game.menuButton("spinNowButton");
    ASSERT_NE(spinNow, nullptr);
    ASSERT_TRUE(tapNode(game.director(), *spinNow));
    ASSERT_TRUE(game.runUntil([&] { return game.shown<WheelSpinLayer>() != nullptr; }, 5.0f));
    game.frames(150);
    game.screenshot("journey-2-wheel-turning.png");
    {
        WheelSpinLayer* wheel = game.shown<WheelSpinLayer>();
        ASSERT_TRUE(game.runUntil([&] { return wheel->isCollectReady(); }, 30.0f));
        game.frames(150);
        game.screenshot("journey-3-wheel-prize.png");
        const long long total = wheel->getGrandTotal();
        EXPECT_EQ(total, wheel->getPrize() + 10000LL * wheel->getStarsMultiplier());
        EXPECT_NE(std::find(WheelSpinLayer::HOURLY_BONUS.begin(),
                            WheelSpinLayer::HOURLY_BONUS.end(), wheel->getPrize()),
                  WheelSpinLayer::HOURLY_BONUS.end());
        const long long creditsBefore = progress.getCurrentCredits();
        ASSERT_TRUE(tapNode(game.director(), *wheel->getCollectButton()));
        ASSERT_TRUE(game.runUntil([&] { return !game.popupShown(); }, 10.0f));
        game.frames(120);
        EXPECT_EQ(progress.getCurrentCredits(), creditsBefore + total);
        EXPECT_EQ(store.getIntegerForKey("Wheel_Pre_Time_", 0), launchedAt);
        EXPECT_EQ(wheelTimer.getWheelTimerString(), "03:00:00");
    }
    game.screenshot("journey-4-menu.png");

    // Open the machine with the bonus games by a touch on its button.
    LevelButton* button = game.levelButton(kBonusLevel);
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(button->isLocked()) << "star 8 opens level1";
    ASSERT_TRUE(tapNode(game.director(), *button));
    ASSERT_TRUE(game.runUntil([&] { return game.levelShowing(); }, 10.0f)) << game.err.str();
    EXPECT_EQ(progress.getCurrentLevel(), kBonusLevel);
    game.frames(30);
    game.screenshot("journey-5-machine.png");

    std::ostringstream log;
    // Holds the in-level scene: it goes before the game does.
    auto driver = std::make_unique<AutoplayDriver>(game.director(), progress, app.getGameModes(),
                                                   kPaidSpins, log);
    AutoplayDriver& autoplay = *driver;
    autoplay.attach(*app.getGameScene());
    const long long creditsAtFirstSpin = progress.getCurrentCredits();
    ScreenWatch bigWins(childOfKind<BigWinAnimation>());
    ScreenWatch levelUps(childOfKind<LevelUpAnimation>());
    ScreenWatch bonusGames(childOfKind<MagiLairBonusGame, BonusGamePickAnObject>());
    struct LevelUp {
        unsigned spin = 0;
        int from = 0;
        int to = 0;
    };
    std::vector<LevelUp> starChanges;
    int stars = progress.getCurrentStars();
    std::array<bool, 3> pictured{};
    std::array<int, 3> framesSeen{};
    bool playing = true;
    const bool played = game.runUntil(
        [&] { return !playing; }, 60.0f * 60.0f,
        [&] {
            const long long credits = progress.getCurrentCredits();
            const unsigned spin = autoplay.getPaidSpins();
            engine::Node* layer = game.popupLayer();
            const GameOutcomeStorage& outcome = app.getOutcomeStorage();
            std::array<engine::Node*, 3> screens = {
                bigWins.observe(layer, spin, credits, outcome),
                levelUps.observe(layer, spin, credits, outcome),
                bonusGames.observe(layer, spin, credits, outcome)};
            static const char* const names[] = {"journey-6-big-win.png", "journey-7-level-up.png",
                                                "journey-8-bonus-game.png"};
            for (std::size_t i = 0; i < screens.size(); ++i) {
                // Pictured once it has had a second to come in.
                if (screens[i] != nullptr && !pictured[i] && ++framesSeen[i] == 60) {
                    pictured[i] = true;
                    game.screenshot(names[i]);
                }
            }
            if (progress.getCurrentStars() != stars) {
                starChanges.push_back({spin, stars, progress.getCurrentStars()});
                stars = progress.getCurrentStars();
            }
            playing = autoplay.afterFrame();
        });
    autoplay.finish();
    ASSERT_TRUE(played) << "the spins never ended\n" << log.str();
    ASSERT_TRUE(autoplay.getStopReason().empty()) << autoplay.getStopReason() << "\n" << log.str();
    game.screenshot("journey-9-after-spins.png");

    // The ledger of the visit: each spin's line is the one before, less its bet, plus its win
    // (free spins and bonus games included), plus a level-up reward when one came in it.
    GameSettingsManager economy(fs::path(SLOTS_TEST_DATA_DIR) / "GameSettings.json");
    ASSERT_EQ(starChanges.size(), 1u) << "one level-up in the visit";
    EXPECT_EQ(starChanges[0].from, 8);
    EXPECT_EQ(starChanges[0].to, 9);
    const long long reward = PlayerProgressManager::levelUpReward(economy.getMaxBetCoeff(),
                                                                  economy.getMaxBetForStars(9));
    const std::vector<SpinRecord> spins = spinRecords(log.str());
    ASSERT_EQ(spins.size(), kPaidSpins) << log.str();
    long long credits = creditsAtFirstSpin;
    for (const SpinRecord& spin : spins) {
        SCOPED_TRACE("spin " + std::to_string(spin.number));
        long long expected = credits - spin.bet + spin.win;
        if (spin.number == starChanges[0].spin) {
            expected += reward;
        }
        EXPECT_EQ(spin.credits, expected);
        credits = spin.credits;
    }
    EXPECT_EQ(progress.getCurrentCredits(), credits);

    // A big win: celebrated over more than ten bets, its counter stops at the spin's win, and
    // the coins were credited when the spin started, not again by the celebration.
    ASSERT_FALSE(bigWins.sightings.empty()) << "no big win in the visit\n" << log.str();
    for (const Sighting& seen : bigWins.sightings) {
        SCOPED_TRACE("big win in spin " + std::to_string(seen.spin));
        EXPECT_GT(seen.spinWin, 10 * seen.bet);
        EXPECT_EQ(seen.shown, seen.spinWin);
        EXPECT_FALSE(seen.creditsMoved);
        EXPECT_EQ(seen.creditsOut, seen.creditsIn);
    }
    // The level-up: celebrated in the spin that reached star 9; its reward was counted into the
    // credits with the experience (the ledger above) and the celebration adds nothing.
    ASSERT_EQ(levelUps.sightings.size(), 1u) << log.str();
    EXPECT_EQ(levelUps.sightings[0].spin, starChanges[0].spin);
    EXPECT_FALSE(levelUps.sightings[0].creditsMoved);
    EXPECT_EQ(progress.getLevelUpReward().first, 0) << "the reward is not left pending";
    // The bonus game: played on its screen, paid once, what it paid is in the credits.
    ASSERT_FALSE(bonusGames.sightings.empty()) << "no bonus game in the visit\n" << log.str();
    ASSERT_EQ(autoplay.getBonusPayouts().size(), bonusGames.sightings.size());
    for (std::size_t i = 0; i < bonusGames.sightings.size(); ++i) {
        const Sighting& seen = bonusGames.sightings[i];
        SCOPED_TRACE("bonus game in spin " + std::to_string(seen.spin));
        const long long paid = autoplay.getBonusPayouts()[i];
        EXPECT_GT(paid, 0);
        EXPECT_EQ(seen.creditsOut - seen.creditsIn, paid);
    }

    // Back to the menu, as a player leaves a machine.
    game.backKey();
    ASSERT_TRUE(game.runUntil([&] { return game.menuShowing(); }, 10.0f)) << game.err.str();
    game.frames(30);
    EXPECT_FALSE(game.popupShown()) << "the daily bonus is not offered twice a day";

    // The shop, bought from through the desktop store: the coins come with the success
    // screen's collect, once, and the product is the player's.
    engine::Node* buyCredits = game.menuButton("buyCreditsButton");
    ASSERT_NE(buyCredits, nullptr);
    ASSERT_TRUE(tapNode(game.director(), *buyCredits));
    PurchaseShopUI* shop = nullptr;
    ASSERT_TRUE(game.runUntil(
        [&] {
            shop = game.shown<PurchaseShopUI>();
            return shop != nullptr && shop->isVisible() && !shop->isLoadingShown();
        },
        10.0f))
        << game.err.str();
    game.frames(60);
    game.screenshot("journey-10-shop.png");
    const ShopItemModel* bundle = nullptr;
    for (const ShopItemModel& item : PurchaseShopHandler::getInstance()->getCatalogue()) {
        if (item.productId == kProduct) {
            bundle = &item;
        }
    }
    ASSERT_NE(bundle, nullptr) << kProduct << " is not in the shop";
    const long long bundleCoins = bundle->rewardAmount;
    EXPECT_EQ(bundle->priceStr, "$3.99") << "the store's price";
    engine::Node* buy = buyButtonFor(*shop, bundle->priceStr);
    ASSERT_NE(buy, nullptr);
    const long long creditsBeforePurchase = progress.getCurrentCredits();
    const int transactionsBefore = store.getIntegerForKey("TRANSACTION_NUM", 0);
    ASSERT_TRUE(tapNode(game.director(), *buy));
    PurchaseSuccessUI* success = nullptr;
    ASSERT_TRUE(game.runUntil(
        [&] {
            success = game.shown<PurchaseSuccessUI>();
            return success != nullptr;
        },
        10.0f))
        << game.err.str();
    game.frames(60);
    game.screenshot("journey-11-purchase-success.png");
    EXPECT_EQ(progress.getCurrentCredits(), creditsBeforePurchase) << "the coins come on collect";
    // Tapped twice, as an impatient player does.
    ASSERT_TRUE(tapNode(game.director(), *success->getCollectButton()));
    tapNode(game.director(), *success->getCollectButton());
    ASSERT_TRUE(game.runUntil([&] { return !game.popupShown(); }, 10.0f))
        << "still on screen after the collect";
    game.frames(120);
    EXPECT_EQ(progress.getCurrentCredits(), creditsBeforePurchase + bundleCoins);
    EXPECT_EQ(progress.getPurchasedProducts(), std::vector<std::string>{kProduct});
    EXPECT_EQ(store.getIntegerForKey("TRANSACTION_NUM", 0), transactionsBefore + 1);
    game.screenshot("journey-12-menu-after-purchase.png");

    // Quit: what the player has now is what the next start must find.
    const Figures atQuit = playerFigures(app);
    driver.reset();
    game.app.reset();
    writeFigures(folder / "visit.txt", atQuit);
}

TEST(JourneyLaunch, Restart) {
    const fs::path folder = journeyFolder();
    if (folder.empty()) {
        GTEST_SKIP() << "a step of JourneyTest, run by it";
    }
    setRewardClock(kRestartLater);
    Launch game(folder, kSeed + 1);
    ASSERT_TRUE(game.started) << game.startError << game.err.str();
    ASSERT_TRUE(game.runUntil([&] { return game.menuShowing(); }, 10.0f)) << game.err.str();
    game.frames(120);
    game.screenshot("journey-13-restart.png");
    // Collected today already: the daily bonus does not come, the wheel is not ready.
    EXPECT_EQ(game.shown<ConsecutiveDayBonusDialog>(), nullptr);
    EXPECT_EQ(ConsecutiveXDayBonusHandler::getCurrentDayIndex(), -1);
    // The wheel waits its three hours less the minute since the visit's collect.
    EXPECT_EQ(BonusGameWheelSpinHandler::getInstance()->getWheelTimerString(), "02:59:00");
    writeFigures(folder / "restart.txt", playerFigures(*game.app));
}

// ---- the test ----

// Every business event the analytics queue of `database` holds, in its stored sessions.
std::vector<rapidjson::Document> businessEvents(const fs::path& database, std::string& problem) {
    std::vector<rapidjson::Document> events;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        problem = "cannot open " + database.string();
        sqlite3_close(db);
        return events;
    }
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT events_json FROM events", -1, &rows, nullptr) != SQLITE_OK) {
        problem = sqlite3_errmsg(db);
    }
    while (rows != nullptr && sqlite3_step(rows) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        rapidjson::Document session;
        session.Parse(text != nullptr ? text : "");
        if (!session.IsObject() || !session.HasMember("event_queue") ||
            !session["event_queue"].IsArray()) {
            problem = std::string("a stored session is not a queue: ") + (text ? text : "");
            continue;
        }
        for (const auto& event : session["event_queue"].GetArray()) {
            if (event.IsObject() && event.HasMember("category") &&
                event["category"] == "business") {
                rapidjson::Document copy;
                copy.CopyFrom(event, copy.GetAllocator());
                events.push_back(std::move(copy));
            }
        }
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return events;
}

using StepRun = CommandOutput;

StepRun runStep(const std::string& name, const fs::path& folder) {
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t noon = now - now % 86400 + 43200;
    std::string command = "SLOTS_JOURNEY_NOON=" + std::to_string(noon) + " SLOTS_JOURNEY_FOLDER='" +
                          folder.string() + "' SLOTS_WRITABLE_PATH='" +
                          (folder / "writable").string() + "/' SLOTS_AUDIO=silent '" +
                          fs::read_symlink("/proc/self/exe").string() +
                          "' --gtest_filter=JourneyLaunch." + name + " 2>&1";
    return runShellCommand(command);
}

class JourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device device;
        m_folder = fs::temp_directory_path() / ("slots-journey-" + std::to_string(device()));
        fs::create_directories(m_folder / "writable");
        makeContentWithTestEconomy(m_folder);
        writeHostSettings(m_folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    fs::path m_folder;
};

TEST_F(JourneyTest, AVisitPaysEachStepOnceAndARestartFindsEveryFigure) {
    const StepRun visit = runStep("Visit", m_folder);
    ASSERT_EQ(visit.status, 0) << visit.out;
    ASSERT_NE(visit.out.find("[  PASSED  ] 1 test"), std::string::npos) << visit.out;
    const StepRun restart = runStep("Restart", m_folder);
    ASSERT_EQ(restart.status, 0) << restart.out;
    ASSERT_NE(restart.out.find("[  PASSED  ] 1 test"), std::string::npos) << restart.out;

    const Figures atQuit = readFigures(m_folder / "visit.txt");
    const Figures atRestart = readFigures(m_folder / "restart.txt");
    ASSERT_FALSE(atQuit.empty());
    for (const auto& [key, value] : atQuit) {
        EXPECT_EQ(atRestart.count(key) ? atRestart.at(key) : "(missing)", value) << key;
    }
    // The visit did move the figures a restart is checked on.
    EXPECT_EQ(atQuit.at("stars"), "9");
    EXPECT_NE(atQuit.at("credits"), "50000000");
    EXPECT_EQ(atQuit.at("total_spins"), std::to_string(kPaidSpins)) << "free spins not counted";
    EXPECT_EQ(atQuit.at("purchases"), std::string("[") + kProduct + ",]");
    EXPECT_EQ(atQuit.at("daily_bonus_day"), "1");
    EXPECT_NE(atQuit.at("wheel_time"), "0");

    // The purchase reached analytics once: one business event of the bundle at its price.
    std::string problem;
    const std::vector<rapidjson::Document> sales =
        businessEvents(m_folder / "writable" / "GA_events.db3", problem);
    EXPECT_TRUE(problem.empty()) << problem;
    ASSERT_EQ(sales.size(), 1u);
    const rapidjson::Document& sale = sales.front();
    for (const char* member : {"event_id", "amount", "currency", "transaction_num"}) {
        ASSERT_TRUE(sale.HasMember(member)) << member;
    }
    EXPECT_STREQ(sale["event_id"].GetString(), (std::string("Bundle:") + kProduct).c_str());
    EXPECT_EQ(sale["amount"].GetInt(), 399);
    EXPECT_STREQ(sale["currency"].GetString(), "USD");
    EXPECT_EQ(sale["transaction_num"].GetInt(), 1);
}

}  // namespace
