#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Small file helpers of the desktop host: its own state files must never be left torn.
namespace host {

enum class FileReadStatus { Ok, Missing, Unreadable };

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Missing;
    std::string contents;
    std::string error;  // names the file; set when Unreadable
};

// Reads at most `maxBytes` + 1 bytes, so a caller can tell an oversized file by its length
// without reading all of it.
FileReadResult readWholeFile(const std::filesystem::path& file,
                             std::size_t maxBytes = 16 * 1024 * 1024);

// Writes a temporary file beside `file`, flushes it to disk and renames it over `file`, so a
// reader sees either the old or the new contents. Returns an error message naming the file,
// empty on success.
std::string replaceFileAtomically(const std::filesystem::path& file, const std::string& contents);

enum class CreateStatus { Created, AlreadyExists, Failed };

struct CreateResult {
    CreateStatus status = CreateStatus::Failed;
    std::string error;  // names the file; set when Failed
};

// Like replaceFileAtomically, but never replaces a file that exists: the complete temporary
// file is hard-linked into place, which fails when another process got there first.
CreateResult createFileExclusively(const std::filesystem::path& file, const std::string& contents);

// Raw file contents made safe for a log line: control bytes escaped, cut to a short length.
std::string quotedForMessage(const std::string& raw);

}  // namespace host
