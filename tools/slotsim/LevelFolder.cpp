/*
 * Builds the path of a level's definition and reads whole files into memory, with a size limit and
 * a one-line reason for each failure.
 */
#include "tools/slotsim/LevelFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace slotsim {

std::string levelConfigPath(const std::string& levelDir) {
    return (std::filesystem::path(levelDir) / "LevelConfig.json").string();
}

std::optional<std::string> readTextFile(const std::string& path, std::string& error) {
    // Tested first because opening a folder as a stream can succeed on some systems and fail only
    // when it is read.
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        error = path + ": is a folder, not a file";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot read: " + std::strerror(errno);
        return std::nullopt;
    }
    // Read at most one byte beyond the limit: a device such as /dev/zero never ends.
    std::string text;
    char block[1 << 16];
    // A short last block sets the stream's fail state, yet gcount still gives its bytes, so they
    // are kept; the following read gives 0 and ends the loop.
    while (text.size() <= MAX_INPUT_FILE_BYTES && file.read(block, sizeof block).gcount() > 0) {
        text.append(block, static_cast<std::size_t>(file.gcount()));
    }
    if (file.bad()) {
        error = path + ": read error";
        return std::nullopt;
    }
    // A file of exactly the limit is accepted; one byte more is refused.
    if (text.size() > MAX_INPUT_FILE_BYTES) {
        error = path + ": larger than " + std::to_string(MAX_INPUT_FILE_BYTES / (1024 * 1024)) +
                " MB, more than any level or settings file needs; not read";
        return std::nullopt;
    }
    return text;
}

}  // namespace slotsim
