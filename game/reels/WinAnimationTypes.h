#pragma once

#include <string>

// Ids of the tile win effects and win borders that level asset files name. The numbers are
// fixed: level tools and saved layouts refer to them.
namespace WinAnimationId {
constexpr int None = 0;
constexpr int Scale = 1;   // the tile pulses
constexpr int Expand = 2;  // an expanding tile shows its skeletal expansion
constexpr int Custom = 3;  // a skeletal animation stands in for the tile
}  // namespace WinAnimationId

namespace WinBorderAnimationType {
constexpr int Circular = 0;  // the only kind of border
}  // namespace WinBorderAnimationType

namespace WinBorderAnimationId {
constexpr int None = 0;
constexpr int MagicalLightning = 1;
}  // namespace WinBorderAnimationId

// A border of light running around winning tiles: line and corner frame sequences. The
// frames are "<animationName>_l_<n>.png" and "<animationName>_c_<n>.png" in the sheet
// "win_border/<animationName>.plist".
struct CircularWinBorderAnimationData {
    int type = WinBorderAnimationType::Circular;
    int id = WinBorderAnimationId::None;
    int lineBeginFrameCount = 0;
    int lineEndingFrameCount = 0;
    int curveBeginFrameCount = 0;
    int curveEndingFrameCount = 0;
    std::string animationName;
};
