#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/archive/ZipArchive.h"

namespace engine {

struct ZipExtractOptions {
    // Refuses archives that unpack to more than this (a small download can unpack to gigabytes).
    std::uint64_t maxTotalBytes = 2ull << 30;
};

struct ZipExtractResult {
    bool ok = false;
    std::string error;               // names the archive and the entry
    std::vector<std::string> files;  // full paths written, in archive order
};

// Unpacks every entry of `archive` below `targetFolder`, all or nothing. Refused, before
// anything is written: names that are empty or absolute, that hold a ".." component, symbolic
// links, and entries whose path in the target would go through a symbolic link or a file.
// The entries are written into a temporary folder next to the target and moved into place
// only when every one was written; a failure removes the temporary folder, so a broken or
// malicious archive leaves nothing behind. Files already in the target that the archive does
// not hold are kept; those it holds are replaced. Folders the target needs are created.
ZipExtractResult extractZipArchive(const ZipArchive& archive, const std::string& targetFolder,
                                   const ZipExtractOptions& options = {});

// Why `name` may not be unpacked ("absolute path", ...); empty when it may.
std::string unsafeEntryNameReason(const std::string& name);

}  // namespace engine
