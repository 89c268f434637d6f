/*
 * Gives the slot tests levels loaded from JSON text, grids laid out by tile name, and an outcome
 * storage that logs the calls made to it. A test builds or reads the JSON, hands it to TestLevel,
 * checks loaded, then takes tiles and grids from it. Those point into the level's own data, so the
 * TestLevel must live as long as they are used.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json/ConfigReader.h"
#include "game/slot/IOutcomeStorage.h"
#include "game/slot/LevelManager.h"
#include "game/slot/SlotGrid.h"

namespace slottest {

// Binary mode keeps line endings as they are on disk. A file that cannot be opened gives an empty
// string and no error here.
inline std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::string fixturePath(const std::string& name) {
    return std::string(SLOTS_TEST_DATA_DIR) + "/" + name;
}

// A level loaded from JSON text, with lookups by tile name for building grids by hand.
class TestLevel {
public:
    // A failed load does not stop the test; it only shows in loaded and errors. The report is
    // local, so its text is kept as a string for failure messages.
    explicit TestLevel(const std::string& json) {
        engine::json::ConfigReport report("test.json");
        loaded = manager.load(json, 0, report);
        errors = report.toString();
    }
    static TestLevel fromFixture(const std::string& name) {
        return TestLevel(readFile(fixturePath(name)));
    }

    const LevelData& data() const { return manager.getLevelData(0); }

    const SlotTile* tile(const std::string& name, GameMode mode = GameMode::Default) const {
        for (const SlotTile& t : data().tiles.at(mode)) {
            if (t.name == name) {
                return &t;
            }
        }
        // Not fatal: the test is marked failed but runs on, and grid() would put the null pointer
        // in the cell.
        ADD_FAILURE() << "no tile " << name;
        return nullptr;
    }

    // rows[r] lists the tile names of row r, reel by reel.
    SlotGrid grid(const std::vector<std::vector<std::string>>& rows,
                  GameMode mode = GameMode::Default) const {
        SlotGrid grid;
        grid.configure(data().rowCountsPerReel.at(mode).get());
        // The outer index is the row and the inner one the reel, so rows[1][2] lands on reel 2,
        // row 1.
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t reel = 0; reel < rows[r].size(); ++reel) {
                grid.setSlotTile(tile(rows[r][reel], mode), static_cast<int>(reel),
                                 static_cast<int>(r));
            }
        }
        return grid;
    }

    LevelManager manager;
    bool loaded = false;
    std::string errors;
};

// Records what the slot engine reported, in call order.
class RecordingOutcomeStorage : public IOutcomeStorage {
public:
    // Each report replaces the one before it, while calls keeps growing, so order can be checked
    // over a whole spin.
    void addWin(const std::vector<WinData>& w) override {
        calls.push_back("addWin");
        wins = w;
    }
    void addTriggers(const std::vector<TriggerData>& t) override {
        calls.push_back("addTriggers");
        triggers = t;
    }
    void addRubies(const std::vector<TilePosition>& p) override {
        calls.push_back("addRubies");
        rubies = p;
    }
    const std::vector<WinData>& getWinDataArray() const override { return wins; }
    void spinIsStarting(long long) override { calls.push_back("spinIsStarting"); }
    void spinIsEnded() override { calls.push_back("spinIsEnded"); }
    long long getCurrentSpinWinCredits() const override { return 0; }
    int getCurrentSpinRubiesCount() const override { return static_cast<int>(rubies.size()); }
    void setCurrentGameMode(GameMode mode) override {
        calls.push_back("setCurrentGameMode");
        modes.push_back(mode);
    }
    // Leaves modes untouched, so mode changes add up across clears.
    void clear() {
        calls.clear();
        wins.clear();
        triggers.clear();
        rubies.clear();
    }

    std::vector<std::string> calls;
    std::vector<WinData> wins;
    std::vector<TriggerData> triggers;
    std::vector<TilePosition> rubies;
    std::vector<GameMode> modes;
};

}  // namespace slottest

namespace slottest {

// A one-mode level with the given row counts, tiles and triggers (JSON array texts).
inline std::string oneModeLevel(const std::string& rowCounts, const std::string& tiles,
                                const std::string& triggers = "[]",
                                const std::string& winlines = "[]") {
    return R"({"GameModes": [{"Name": "Default"}], "MinEngineVersion": "1",
               "RowCountsPerReel": {"Default": )" +
           rowCounts + R"(}, "Winlines": {"Default": )" + winlines + R"(}, "Tiles": )" + tiles +
           R"(, "Triggers": )" + triggers + "}";
}

// Chi-squared statistic of observed counts against expected shares (summing to 1).
inline double chiSquared(const std::vector<long>& observed, const std::vector<double>& shares) {
    long total = 0;
    for (long o : observed) {
        total += o;
    }
    double statistic = 0;
    for (std::size_t i = 0; i < observed.size(); ++i) {
        // With counts 60 and 40 and shares of 0.5, both expected values are 50 and the statistic
        // is 100 / 50 + 100 / 50 = 4. Every share and the total must be above zero, as expected is
        // the divisor.
        const double expected = shares[i] * static_cast<double>(total);
        statistic += (observed[i] - expected) * (observed[i] - expected) / expected;
    }
    return statistic;
}

}  // namespace slottest
