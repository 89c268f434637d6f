#pragma once

#include <cstdint>
#include <vector>

// The pick-an-object game's rules without a screen: five objects hide five prizes derived
// from the bet; the player takes one.
class BonusGamePickAnObjectSimulator {
public:
    // Prize i = (int)((float)bet x multiplier i); the built-in 2, 4, 6, 8, 10 without data.
    static std::vector<int> buildPrizes(int bet, const std::vector<float>& multipliers);
    static void shuffle(std::vector<int>& prizes);
    // The prize at a random index; 0 for an empty list.
    static int simulate(std::vector<int>& prizes);
    static int simulate(int bet, const std::vector<float>& multipliers);

    // Seeds the shuffle and the pick generators of this thread.
    static void seed(std::uint32_t value);
};
