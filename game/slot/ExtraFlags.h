/*
 * Describes the special behaviours a tile can carry. A behaviour with its own settings is a small
 * record behind a shared pointer, and a null pointer means the tile lacks it; plain yes or no
 * behaviours are bools. One container gathers them all and answers summary questions about them.
 */
#pragma once

#include <climits>
#include <memory>
#include <vector>

#include "game/slot/SlotTypes.h"

struct RubyExtraFlag {};
struct ExpandingExtraFlag {};
struct ExpandingSingleExtraFlag {};

struct StickyExtraFlag {
    int duration = INT_MAX;  // spins the sticky copy stays; INT_MAX: until the mode changes
    bool hasDirection = false;
    bool randomDirection = false;
    int reelStep = 0;
    int rowStep = 0;
    bool hasStart = false;
    int randomCount = 0;
    std::vector<TilePosition> startPositions;
};

struct MultiplierExtraFlag {
    int value = 0;
    int probability = 0;  // percent chance that a generated copy carries the multiplier
    bool involvedInWin = true;
};

struct ReSpinExtraFlag {
    int max = 0;
    int min = 0;
    bool random = false;
};

struct StackedExtraFlag {
    std::vector<int> heights;
};

struct StackedSingleExtraFlag {
    std::vector<int> heights;
};

struct ReelLocationExtraFlag {
    std::vector<int> reels;
};

// Flag records are shared between copies of a tile (shallow copies).
struct ExtraflagsContainer {
    std::shared_ptr<RubyExtraFlag> ruby;
    std::shared_ptr<ExpandingExtraFlag> expanding;
    std::shared_ptr<ExpandingSingleExtraFlag> expandingSingle;
    std::shared_ptr<StickyExtraFlag> sticky;
    std::shared_ptr<MultiplierExtraFlag> multiplier;
    std::shared_ptr<ReSpinExtraFlag> reSpin;
    std::shared_ptr<StackedExtraFlag> stacked;
    std::shared_ptr<StackedSingleExtraFlag> stackedSingle;
    std::shared_ptr<ReelLocationExtraFlag> reelLocation;
    bool wild = false;
    bool notSubstituteWild = false;
    bool mystery = false;
    // Stored on its own: isAnyExtraFlagConfigured() works the answer out from the other members
    // and does not read this.
    bool anyExtraFlagConfigured = false;

    // A record counts as soon as its pointer is set, even with every field at its default, such as
    // a multiplier of value 0. A new flag has to be added to this expression to be counted.
    bool isAnyExtraFlagConfigured() const {
        return ruby || expanding || expandingSingle || sticky || multiplier || reSpin || stacked ||
               stackedSingle || reelLocation || wild || notSubstituteWild || mystery;
    }
    bool isExpanding() const { return expanding || expandingSingle; }
};
