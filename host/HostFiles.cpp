/*
 * Reads files up to a size limit and writes them so that their final name never shows half-written
 * contents. Both writers first have writeTemporary build and flush a complete file beside the
 * target, then publish it in one step: rename replaces an existing target, link refuses to.
 * syncDirectory then flushes the directory entry. Errors are texts made from errno, so each is
 * composed before the cleanup calls that could overwrite it.
 */
#include "host/HostFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

namespace host {
namespace {

std::string describeErrno(const std::filesystem::path& file, const std::string& what) {
    return file.string() + ": " + what + ": " + std::strerror(errno);
}

// The temporary file shares the target's directory because rename and link cannot cross file
// systems. Two 32-bit draws form 16 hex digits, so "state" becomes ".state.tmp-" followed by those
// digits.
std::filesystem::path temporaryPathBeside(const std::filesystem::path& file) {
    std::random_device device;
    const unsigned long long suffix = (static_cast<unsigned long long>(device()) << 32) ^ device();
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", suffix);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on `"literal" + std::string&&`.
    std::string name = ".";
    name += file.filename().string();
    name += ".tmp-";
    name += text;
    return file.parent_path() / name;
}

// A single write may take fewer bytes than asked, so the loop resumes at the first unwritten byte,
// and an interrupted call is repeated. On false, errno still tells the caller why.
bool writeAll(int descriptor, const std::string& contents) {
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(descriptor, contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// The complete temporary file, flushed to disk; empty error on success.
std::string writeTemporary(const std::filesystem::path& temporary, const std::string& contents) {
    // O_EXCL refuses a name that is already taken, so no other file is written into. Mode 0600
    // carries over to the published file, because rename and link keep the same inode.
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return describeErrno(temporary, "cannot create");
    }
    std::string error;
    if (!writeAll(descriptor, contents)) {
        error = describeErrno(temporary, "cannot write");
    } else if (::fsync(descriptor) != 0) {
        error = describeErrno(temporary, "cannot flush");
    }
    // The descriptor is closed after a failed write too, but the earlier error is the one kept.
    if (::close(descriptor) != 0 && error.empty()) {
        error = describeErrno(temporary, "cannot close");
    }
    if (!error.empty()) {
        ::unlink(temporary.c_str());
    }
    return error;
}

// Makes the rename or link itself durable.
void syncDirectory(const std::filesystem::path& directory) {
    // A bare file name has an empty parent path, which stands for the current directory. Failures
    // here are not reported; the file is already in place.
    const int descriptor =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

}  // namespace

FileReadResult readWholeFile(const std::filesystem::path& file, std::size_t maxBytes) {
    FileReadResult result;
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    // Tested before `error`, which may also be set for a file that does not exist. The result
    // still has its default status, Missing.
    if (status.type() == std::filesystem::file_type::not_found) {
        return result;
    }
    // Directories, pipes and devices are turned away before opening; opening a pipe could block
    // until a writer appears.
    if (error || !std::filesystem::is_regular_file(status)) {
        result.status = FileReadStatus::Unreadable;
        result.error = file.string() + ": not a readable file" +
                       (error ? ": " + error.message() : std::string());
        return result;
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream.is_open()) {
        result.status = FileReadStatus::Unreadable;
        result.error = describeErrno(file, "cannot open");
        return result;
    }
    std::string contents;
    char buffer[8192];
    // Goes by gcount because a short last block sets the fail bit yet still delivers bytes. The
    // loop can overshoot by part of a block, which is cut below: with a limit of 256, a 5000-byte
    // file arrives in one read and is trimmed to 257 bytes.
    while (contents.size() <= maxBytes && stream.read(buffer, sizeof buffer).gcount() > 0) {
        contents.append(buffer, static_cast<std::size_t>(stream.gcount()));
    }
    if (stream.bad()) {
        result.status = FileReadStatus::Unreadable;
        result.error = describeErrno(file, "cannot read");
        return result;
    }
    if (contents.size() > maxBytes + 1) {
        contents.resize(maxBytes + 1);
    }
    result.status = FileReadStatus::Ok;
    result.contents = std::move(contents);
    return result;
}

std::string replaceFileAtomically(const std::filesystem::path& file, const std::string& contents) {
    const std::filesystem::path temporary = temporaryPathBeside(file);
    std::string error = writeTemporary(temporary, contents);
    if (!error.empty()) {
        return error;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        error = describeErrno(file, "cannot replace");
        ::unlink(temporary.c_str());
        return error;
    }
    syncDirectory(file.parent_path());
    return {};
}

CreateResult createFileExclusively(const std::filesystem::path& file, const std::string& contents) {
    CreateResult result;
    const std::filesystem::path temporary = temporaryPathBeside(file);
    result.error = writeTemporary(temporary, contents);
    if (!result.error.empty()) {
        return result;
    }
    // link fails with EEXIST when the name is taken, so check and creation are one step. Once
    // linked, both names refer to the same file, and removing the temporary one leaves the target
    // intact.
    if (::link(temporary.c_str(), file.c_str()) == 0) {
        result.status = CreateStatus::Created;
        syncDirectory(file.parent_path());
    } else if (errno == EEXIST) {
        result.status = CreateStatus::AlreadyExists;
    } else {
        result.error = describeErrno(file, "cannot create");
    }
    ::unlink(temporary.c_str());
    return result;
}

// The limit counts raw bytes, so escapes can make the result longer than 60 characters. A newline
// is written as \x0a, and a cut text ends in "..." after the closing quote.
std::string quotedForMessage(const std::string& raw) {
    constexpr std::size_t LIMIT = 60;
    std::string text = "\"";
    for (std::size_t i = 0; i < raw.size() && i < LIMIT; ++i) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    text += raw.size() > LIMIT ? "\"..." : "\"";
    return text;
}

}  // namespace host
