#pragma once

#include <algorithm>
#include <iterator>

// Stable sort without the temporary buffer std::stable_sort allocates: the spin path sorts a
// handful of wins or transitions every spin and must not allocate for it. Insertion is
// quadratic, though, and a level may hold 100,000 winlines: longer ranges take
// std::stable_sort (n log n, and in place if its buffer cannot be had).
inline constexpr long STABLE_INSERTION_SORT_MAX = 64;

template <typename Iterator, typename Less>
void stableInsertionSort(Iterator first, Iterator last, Less less) {
    if (std::distance(first, last) > STABLE_INSERTION_SORT_MAX) {
        std::stable_sort(first, last, less);
        return;
    }
    if (first == last) {
        return;
    }
    for (Iterator current = std::next(first); current != last; ++current) {
        // Most entries already follow their predecessor: then the upper bound is the entry
        // itself and there is nothing to search or move.
        if (!less(*current, *std::prev(current))) {
            continue;
        }
        Iterator insertAt = std::upper_bound(first, current, *current, less);
        std::rotate(insertAt, current, std::next(current));
    }
}
