#pragma once

#include <string>
#include <vector>

struct PayTableRowByCount {
    int count = 0;   // minimum number of matching cells
    int reward = 0;  // tenths of the bet
};

struct PayTableRowPrecise {
    int reel = 0;
    int row = 0;
    int reward = 0;
};

struct ActionProperties {
    std::string bonusGame;  // empty: no bonus game
    int freeSpinCount = 0;
};

struct TriggerPayTableRowByCount {
    int count = 0;
    ActionProperties actionProperties;
};

struct TriggerPayTableRowPrecise {
    int reel = 0;
    int row = 0;
    ActionProperties actionProperties;
};
