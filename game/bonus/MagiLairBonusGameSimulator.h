#pragma once

#include <cstdint>
#include <vector>

// The card game's rules without a screen. Twelve face-down cards per stage; the first card
// that shows a value already seen in the stage ends it: a pair of higher-level cards (-1) goes
// to the next stage, a pair of prizes pays bet x value.
class MagiLairBonusGameSimulator {
public:
    static constexpr int HIGHER_LEVEL_CARD = -1;
    static constexpr int LAST_STAGE = 3;
    static constexpr int CARD_COUNT = 12;

    struct Result {
        int win = 0;     // coins
        int detail = 0;  // matched value x 12
    };

    // The stage's card values (1-based stage): the level's data where it has that stage, the
    // built-in values otherwise.
    static std::vector<int> stageValues(int stage, const std::vector<std::vector<int>>& data);
    static void selectAndShuffleCards(int stage, std::vector<bool>& opened,
                                      std::vector<int>& values,
                                      const std::vector<std::vector<int>>& data);
    // Opens `card`; returns its value when an opened card shows the same value (the pair goes
    // to `pair`), else 0.
    static int findWin(int card, std::vector<bool>& opened, const std::vector<int>& values,
                       std::vector<int>& pair);
    // A random card not opened yet; -1 when every card is open.
    static int getUserInput(const std::vector<bool>& opened);
    static void getMinMaxRewardForLevel(int stage, int& min, int& max,
                                        const std::vector<std::vector<int>>& data);

    static void simulate(int bet, int& win, int& detail, const std::vector<std::vector<int>>& data);
    static Result simulate(int bet, const std::vector<std::vector<int>>& data);

    static void seed(std::uint32_t value);
};

// Entry points of the card game that need no screen.
class MagiLairGameHandler {
public:
    static void initialize() {}
    static void simulateMagiGame(int bet, int& win, int& detail,
                                 const std::vector<std::vector<int>>& data) {
        MagiLairBonusGameSimulator::simulate(bet, win, detail, data);
    }
};
