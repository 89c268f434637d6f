/*
 * Keeps one process-wide set of "what:name" keys, which report fills and the two queries read.
 */
#include "game/reels/MissingContent.h"

#include <iostream>
#include <set>

namespace {
std::set<std::string>& reported() {
    static std::set<std::string> names;
    return names;
}
}  // namespace

namespace MissingContent {
void report(const std::string& what, const std::string& name) {
    // insert says whether the key is new, so the same name under another kind still gets its own
    // line.
    if (reported().insert(what + ":" + name).second) {
        std::cerr << "reels: missing " << what << " \"" << name << "\"; shown as nothing\n";
    }
}

bool wasReported(const std::string& what, const std::string& name) {
    return reported().count(what + ":" + name) != 0;
}

std::size_t reportedCount() {
    return reported().size();
}
}  // namespace MissingContent
