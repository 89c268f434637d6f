#pragma once

#include <string>
#include <string_view>

namespace engine {

// Replaces `path` with `data` so that a crash at any moment leaves either the old or the new
// content on disk, never a mix: the bytes go to a temporary file in the same folder, which is
// synced, renamed over the target, and the folder is synced so the rename itself is durable.
// On failure returns false, fills `error` with a message naming the file and leaves the
// target untouched.
bool writeFileAtomically(const std::string& path, std::string_view data,
                         std::string* error = nullptr);

// The temporary file a write to `path` goes through; a crash may leave it behind, and the
// next write reuses it.
std::string temporaryPathFor(const std::string& path);

}  // namespace engine
