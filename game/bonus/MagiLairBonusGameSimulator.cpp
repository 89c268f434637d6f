/*
 * Plays the card game on plain vectors, both for whole simulated rounds and as the rule set behind
 * the screen. A stage starts with selectAndShuffleCards, which fills the values and closes the
 * cards; getUserInput then picks a closed card and findWin opens it and looks for its partner.
 * simulate repeats this until a prize pair ends the round or the last stage is over. Random
 * numbers come from this game's own per-thread generator, which seed resets.
 */
#include "game/bonus/MagiLairBonusGameSimulator.h"

#include <algorithm>
#include <climits>

#include "game/bonus/BonusGameRandom.h"

namespace {

using MagiLairRandom = BonusGameRandom<MagiLairBonusGameSimulator>;

// The first two stages hold four higher-level cards and four prize pairs, so the sixth pick at the
// latest makes a match. The third holds six prize pairs and no -1, so it pays by the seventh pick.
const std::vector<std::vector<int>> kDefaultStages = {
    {-1, -1, -1, -1, 2, 2, 3, 3, 4, 4, 5, 5},
    {-1, -1, -1, -1, 3, 3, 6, 6, 8, 8, 10, 10},
    {6, 6, 8, 8, 9, 9, 11, 11, 12, 12, 15, 15},
};

int saturatedProduct(long long a, long long b) {
    const long long product = a * b;
    // The product is formed in 64 bits and then limited to int: 1000000 x 100000 gives 2147483647
    // instead of wrapping round.
    return static_cast<int>(std::clamp<long long>(product, INT_MIN, INT_MAX));
}

}  // namespace

std::vector<int> MagiLairBonusGameSimulator::stageValues(
    int stage, const std::vector<std::vector<int>>& data) {
    // Stages outside 1 to 3 are moved to the nearest one. The fallback works stage by stage: data
    // with one stage supplies stage 1, and stages 2 and 3 use the built-in values.
    const int index = std::clamp(stage, 1, LAST_STAGE) - 1;
    if (index < static_cast<int>(data.size()) && !data[static_cast<std::size_t>(index)].empty()) {
        return data[static_cast<std::size_t>(index)];
    }
    return kDefaultStages[static_cast<std::size_t>(index)];
}

void MagiLairBonusGameSimulator::selectAndShuffleCards(int stage, std::vector<bool>& opened,
                                                       std::vector<int>& values,
                                                       const std::vector<std::vector<int>>& data) {
    values = stageValues(stage, data);
    // The flags get the length of the values; findWin refuses vectors of different lengths.
    opened.assign(values.size(), false);
    shuffleForward<MagiLairRandom>(values);
}

int MagiLairBonusGameSimulator::findWin(int card, std::vector<bool>& opened,
                                        const std::vector<int>& values, std::vector<int>& pair) {
    // A result of 0 means no match or a card that cannot be opened, and -1 means a higher-level
    // pair. `pair` is written on a match alone and holds the new card first.
    if (card < 0 || card >= static_cast<int>(values.size()) || opened.size() != values.size()) {
        return 0;
    }
    opened[static_cast<std::size_t>(card)] = true;
    const int value = values[static_cast<std::size_t>(card)];
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        if (i != card && opened[static_cast<std::size_t>(i)] &&
            values[static_cast<std::size_t>(i)] == value) {
            pair = {card, i};
            return value;
        }
    }
    return 0;
}

int MagiLairBonusGameSimulator::getUserInput(const std::vector<bool>& opened) {
    // This test also keeps the loop below finite: without a closed card it would draw forever.
    if (std::find(opened.begin(), opened.end(), false) == opened.end()) {
        return -1;
    }
    const int count = static_cast<int>(opened.size());
    for (;;) {
        const int card = MagiLairRandom::index(count);
        if (!opened[static_cast<std::size_t>(card)]) {
            return card;
        }
    }
}

void MagiLairBonusGameSimulator::getMinMaxRewardForLevel(
    int stage, int& min, int& max, const std::vector<std::vector<int>>& data) {
    min = 0;
    max = 0;
    for (int b : stageValues(stage, data)) {
        // A min of 0 stands for "none yet". In the built-in first stage the -1 cards are passed
        // over, 2 becomes the min and 5 ends as the max. A stage without prizes gives 0 and 0.
        if ((min == 0 && b > 0) || (b >= 0 && b < min)) {
            min = b;
        }
        if (b > max) {
            max = b;
        }
    }
}

void MagiLairBonusGameSimulator::simulate(int bet, int& win, int& detail,
                                          const std::vector<std::vector<int>>& data) {
    std::vector<bool> opened;
    std::vector<int> values;
    std::vector<int> pair;
    int result = 0;
    for (int stage = 1; stage <= LAST_STAGE; ++stage) {
        selectAndShuffleCards(stage, opened, values, data);
        result = 0;
        for (int pick = 0; pick < static_cast<int>(values.size()); ++pick) {
            const int card = getUserInput(opened);
            if (card < 0) {
                break;
            }
            result = findWin(card, opened, values, pair);
            if (result > 0) {
                win = saturatedProduct(bet, result);
                detail = saturatedProduct(result, CARD_COUNT);
                return;
            }
            // A higher-level pair leaves the pick loop and the next stage starts. A stage whose
            // cards run out without a match also moves on.
            if (result == HIGHER_LEVEL_CARD) {
                break;
            }
        }
    }
    // No stage paid: a higher-level pair in the last stage must not become a negative prize.
    result = std::max(result, 0);
    win = saturatedProduct(bet, result);
    detail = saturatedProduct(result, CARD_COUNT);
}

MagiLairBonusGameSimulator::Result MagiLairBonusGameSimulator::simulate(
    int bet, const std::vector<std::vector<int>>& data) {
    Result result;
    simulate(bet, result.win, result.detail, data);
    return result;
}

void MagiLairBonusGameSimulator::seed(std::uint32_t value) {
    MagiLairRandom::seed(value);
}
