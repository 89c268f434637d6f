#pragma once

// `sum + value + value + ...` with `value` added `count` times, each addition rounded to
// nearest as a loop of double additions would round it: bit for bit the loop's result.
//
// The spread of a histogram is the sum of every squared deviation added one at a time (that is
// its definition over the vector of results), and a long run has tens of millions of equal
// results: added one by one that was a serial tail at the end of every run. Within one binade
// of the sum each addition of the same value moves the sum by the same whole number of units in
// the last place, so the loop advances in jumps up to the next binade; a value exactly half way
// between two units (where rounding to even alternates) and sums outside the normal range are
// added one at a time.
double addRepeatedly(double sum, double value, long long count);
