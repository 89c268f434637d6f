// The advertising placements of a round inside the running game: after a big win ("OnBigWin")
// and after a level-up ("OnLevelUp"), through the placement module, the ads module and the
// desktop host's ad service. A placement that offers an ad waits for it to close; one whose
// chance holds it back goes on at once; the chain ends either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "game/modules/ads/AdsHandler.h"
#include "game/modules/placement/PlacementHandler.h"
#include "tests/rewardlinks/RewardLinksHarness.h"

namespace {

engine::Value row(std::initializer_list<std::pair<const std::string, engine::Value>> fields) {
    return engine::Value(engine::ValueMap(fields));
}

void writeConfiguration(const std::filesystem::path& path, const engine::ValueVector& rows) {
    std::filesystem::create_directories(path.parent_path());
    engine::ValueMap answer;
    answer["results"] = engine::Value(rows);
    std::ofstream(path, std::ios::binary)
        << engine::serializePropertyList(engine::Value(answer), engine::PropertyListFormat::Xml);
}

// A placement that allows only the interstitial, on every platform.
engine::Value adPlacement(const std::string& name, int probability) {
    engine::ValueMap fields{{"Placement", engine::Value(name)},
                            {"Probability", engine::Value(probability)}};
    for (const char* kind : {"VideoAd", "ICP", "Rate", "Share", "FreeSpins", "EmailCollection"}) {
        fields[kind] = engine::Value(std::string());
    }
    fields["Ad"] = engine::Value("all");
    return engine::Value(fields);
}

enum class Moment { bigWin, levelUp };

struct PlacementCase {
    const char* name;
    Moment moment;
    int probability;
    std::size_t adsExpected;
};

class PlacementInGameTest : public ::testing::TestWithParam<PlacementCase> {
protected:
    void TearDown() override { m_game.reset(); }

    // The game on `seed`, its ads module over the game's own desktop host (an interstitial
    // network ready, its ads closing by themselves) and the placements of this case, written
    // where the modules read them as the game starts.
    void start(std::uint32_t seed, const std::string& placement, int probability) {
        const std::filesystem::path writable = engine::FileUtils::getInstance().getWritablePath();
        writeConfiguration(
            writable / "ModuleAdsConfiguration-Ads.plist",
            {row({{"Network", engine::Value("applovin")}, {"all", engine::Value(1)}})});
        writeConfiguration(
            writable / "ModuleAdsConfiguration-Videos.plist",
            {row({{"Network", engine::Value("vungle")}, {"all", engine::Value(1)}})});
        const auto limit = [](const char* type) {
            return row({{"Type", engine::Value(type)},
                        {"DaysWait", engine::Value(0)},
                        {"LimitSession", engine::Value(50)},
                        {"LimitDay", engine::Value(50)}});
        };
        writeConfiguration(writable / "ModuleAdsConfiguration-AdLimit.plist",
                           {limit("Placement Ads"), limit("Rewarded Video"), limit("Offer Wall")});
        writeConfiguration(writable / PlacementHandler::PLACEMENTS_CACHE,
                           {adPlacement(placement, probability)});
        writeConfiguration(writable / PlacementHandler::ORDER_CACHE,
                           {row({{"Placement", engine::Value("Ad")}, {"all", engine::Value(1)}})});

        m_game = std::make_unique<SceneHarness>("level0", seed);
        ASSERT_TRUE(m_game->started);
        // The host's first report of the networks that have an ad ready.
        m_game->runUntil([] { return AdsHandler::isInterstitialFill(); },
                         AdsHandler::CACHE_STATUS_INTERVAL_SECONDS + 1.0f);
        ASSERT_TRUE(AdsHandler::isInterstitialFill()) << m_game->err.str();
        PlacementHandler::seedRandom(11);
        ASSERT_EQ(PlacementHandler::getInstance()->getPlacements().count(placement), 1u);
    }

    std::size_t adsShown() const {
        std::size_t shown = 0;
        std::istringstream lines(m_game->err.str());
        for (std::string line; std::getline(lines, line);) {
            shown += line.find("showInterstitialAd: showing") != std::string::npos ? 1 : 0;
        }
        return shown;
    }

    std::unique_ptr<SceneHarness> m_game;
};

TEST_P(PlacementInGameTest, OfferedByItsChanceAndTheChainEnds) {
    const PlacementCase& c = GetParam();
    std::uint32_t seed = 1;
    if (c.moment == Moment::bigWin) {
        SceneHarness probe;
        ASSERT_TRUE(probe.started);
        // Level 0 celebrates wins above ten bets; a plain spin without a trigger.
        seed = probe.findSeed([](const SceneHarness::FirstSpin& spin) {
            return spin.outcome.getTotalWinPerBet() > 10.0f && !spin.transitions.startedTransition;
        });
        ASSERT_NE(seed, 0u) << "no seed wins big on level0";
    }
    ASSERT_NO_FATAL_FAILURE(
        start(seed, c.moment == Moment::bigWin ? "OnBigWin" : "OnLevelUp", c.probability));
    SceneHarness& game = *m_game;
    if (c.moment == Moment::levelUp) {
        primeOneSpinBeforeStar(game, 0);
    }
    SpinLog log(game.scene());
    const long long before = game.player().getCurrentCredits();
    game.tapSpin();
    ASSERT_EQ(log.spins.size(), 1u);
    const long long reward = game.player().getLevelUpReward().first;
    if (c.moment == Moment::levelUp) {
        ASSERT_GT(reward, 0);
        LevelUpAnimation* celebration = nullptr;
        ASSERT_TRUE(
            game.runUntil([&] { return (celebration = levelUpShown()) != nullptr; }, 30.0f));
        game.frames(30);
        ASSERT_TRUE(tapCelebration(game, *celebration, "btnCollect"));
    } else {
        EXPECT_EQ(reward, 0);
    }
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 60.0f)) << "the chain ends";
    EXPECT_EQ(adsShown(), c.adsExpected);
    EXPECT_FALSE(PlacementHandler::isPlacementRunning());
    EXPECT_EQ(log.spins.size(), 1u);
    EXPECT_EQ(game.player().getCurrentCredits(),
              before - log.spins[0].bet + log.spins[0].win + reward);

    // The next round is not held up by the placement either.
    game.tapSpin();
    ASSERT_EQ(log.spins.size(), 2u);
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 60.0f));
}

INSTANTIATE_TEST_SUITE_P(Moments, PlacementInGameTest,
                         ::testing::Values(PlacementCase{"bigWinNever", Moment::bigWin, 100, 0},
                                           PlacementCase{"bigWinAlways", Moment::bigWin, 0, 1},
                                           PlacementCase{"levelUpNever", Moment::levelUp, 100, 0},
                                           PlacementCase{"levelUpAlways", Moment::levelUp, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
