#pragma once

#include <algorithm>

// Stable sort without the temporary buffer std::stable_sort allocates: the spin path sorts a
// handful of wins or transitions every spin and must not allocate for it.
template <typename Iterator, typename Less>
void stableInsertionSort(Iterator first, Iterator last, Less less) {
    for (Iterator current = first; current != last; ++current) {
        Iterator insertAt = std::upper_bound(first, current, *current, less);
        std::rotate(insertAt, current, std::next(current));
    }
}
