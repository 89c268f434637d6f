#pragma once

#include "tools/contentgen/Painter.h"

// The bonus wheel's face and its pointer. The face holds one segment per prize of the wheel's
// prize table, in the places the wheel's motion stops them under the pointer (at the top of
// the wheel), each coloured by its prize and lettered with it: what the player sees under the
// pointer is what the wheel pays.
namespace contentgen {

// The colour of the segments that pay `prize` (one colour per prize of the table).
unsigned wheelSegmentColour(int prize);

// Where segment `index` is centred on the face, in degrees clockwise from the top.
double wheelSegmentCentreDegrees(int index);

void drawBonusWheel(Painter& p, double w, double h);
// Points down; its tip is the bottom centre of the picture.
void drawWheelPointer(Painter& p, double w, double h);

}  // namespace contentgen
