#pragma once

// Easing curves: progress t in [0, 1] to eased progress, 0 at 0 and exactly 1 at 1. "In" starts
// slowly, "Out" ends slowly, "InOut" does both. Back overshoots, elastic springs, bounce
// bounces against the end.
namespace engine::easing {

float linear(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float quadIn(float t);
float quadOut(float t);
float quadInOut(float t);
float cubicIn(float t);
float cubicOut(float t);
float cubicInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
// period: the length of one spring swing, as a share of the duration (0.3 is the usual).
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
// rate: the power of the curve (2 is quadratic).
float powerIn(float t, float rate);
float powerOut(float t, float rate);
float powerInOut(float t, float rate);

}  // namespace engine::easing
