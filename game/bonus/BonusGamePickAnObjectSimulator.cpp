/*
 * Plays a pick-a-prize round without a screen: the bet times each multiplier gives the prizes,
 * which are shuffled before one is drawn by index. The generators are reached through static
 * calls, so separate callers share their sequences.
 */
#include "game/bonus/BonusGamePickAnObjectSimulator.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "game/bonus/BonusGameRandom.h"

namespace {

struct ShuffleTag {};
struct PickTag {};
// The shuffle and the pick draw from separate generators, as the screen game does.
using ShuffleRandom = BonusGameRandom<ShuffleTag>;
using PickRandom = BonusGameRandom<PickTag>;

const std::vector<float> kDefaultMultipliers = {2.0f, 4.0f, 6.0f, 8.0f, 10.0f};

}  // namespace

// A bet of 5 with the default multipliers gives 10, 20, 30, 40 and 50.
std::vector<int> BonusGamePickAnObjectSimulator::buildPrizes(
    int bet, const std::vector<float>& multipliers) {
    const std::vector<float>& used = multipliers.empty() ? kDefaultMultipliers : multipliers;
    std::vector<int> prizes;
    prizes.reserve(used.size());
    for (float multiplier : used) {
        // INT_MAX rounds up to 2147483648 as a float, so the >= below catches the first value the
        // cast could not hold.
        const float prize = static_cast<float>(bet) * multiplier;
        // Truncated like a cast, but a huge product saturates instead of overflowing.
        prizes.push_back(prize >= static_cast<float>(INT_MAX)   ? INT_MAX
                         : prize <= static_cast<float>(INT_MIN) ? INT_MIN
                                                                : static_cast<int>(prize));
    }
    return prizes;
}

void BonusGamePickAnObjectSimulator::shuffle(std::vector<int>& prizes) {
    shuffleForward<ShuffleRandom>(prizes);
}

// An empty list pays 0 without drawing a number.
int BonusGamePickAnObjectSimulator::simulate(std::vector<int>& prizes) {
    if (prizes.empty()) {
        return 0;
    }
    return prizes[static_cast<std::size_t>(PickRandom::index(static_cast<int>(prizes.size())))];
}

int BonusGamePickAnObjectSimulator::simulate(int bet, const std::vector<float>& multipliers) {
    std::vector<int> prizes = buildPrizes(bet, multipliers);
    shuffle(prizes);
    return simulate(prizes);
}

// The XOR gives the two generators different seeds from one value, and the same value repeats both
// sequences.
void BonusGamePickAnObjectSimulator::seed(std::uint32_t value) {
    ShuffleRandom::seed(value);
    PickRandom::seed(value ^ 0x9e3779b9u);
}
