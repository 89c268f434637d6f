#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/contentgen/Painter.h"

namespace contentgen {

// One picture of the screens: its name below "ui/", its size in design units (the full "HDR"
// resolution) and how to draw it.
struct UiPicture {
    std::string name;  // e.g. "button_green_normal.png"
    int width = 0;
    int height = 0;
    std::function<void(Painter&, double w, double h)> draw;
};

// Every UI picture: buttons in three states, panels, popups, coins, gems, stars, the reel
// background and the celebration art.
std::vector<UiPicture> uiPictures();

// A level's button on the main menu: a few of its own symbols over a panel, and "PLAY".
void drawLevelButton(Painter& p, double w, double h, const std::vector<std::string>& symbols);

// The sprite sheets the screens load by name ("MagiLairBonus" for the card game's cards,
// "consecutiveDay" for the daily bonus), each with the frames it must hold.
std::vector<std::pair<std::string, std::vector<UiPicture>>> namedSheets();

}  // namespace contentgen
