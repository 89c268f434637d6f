#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// What libplist cannot be trusted with, looked for before the bytes reach it: libplist aborts
// on a text holding a NUL character and recurses once per nesting level while it parses and
// frees, so a deep enough list overflows the stack. Returns why the bytes are refused
// ("holds a NUL character in a text at byte 120"), or nothing when they may be handed over.
// Bytes that are merely malformed are left to libplist, which refuses them itself.
std::optional<std::string> findPropertyListHazard(std::string_view bytes, int maxDepth);

}  // namespace engine
