/*
 * Replaces a file by writing a temporary beside it, forcing that to disk and renaming it over the
 * target. The steps must keep their order: write, sync, close, rename, then sync of the folder,
 * each run only when the one before it succeeded. Up to and including the rename, a failure after
 * the open deletes the temporary and leaves the target as it was.
 */
#include "engine/files/AtomicFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {

// "save.plist" gives ".", "/save.plist" gives "/" and "/a/save.plist" gives "/a"; the root needs
// its own case because the substring would be empty.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads errno, so callers run it before close or unlink, which could overwrite the value.
bool fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message + ": " + std::strerror(errno);
    }
    return false;
}

// One write may take fewer bytes than asked: with 100 pending and 60 written, the loop goes on
// with the last 40.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::string temporaryPathFor(const std::string& path) {
    return path + ".tmp";
}

bool writeFileAtomically(const std::string& path, std::string_view data, std::string* error) {
    const std::string temporary = temporaryPathFor(path);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return fail(error, "cannot create " + temporary);
    }
    if (!writeAll(fd, data)) {
        fail(error, "cannot write " + temporary);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    // Syncing before the rename keeps the new name from reaching the disk ahead of its bytes.
    if (::fsync(fd) != 0) {
        fail(error, "cannot sync " + temporary);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        fail(error, "cannot close " + temporary);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        fail(error, "cannot replace " + path);
        ::unlink(temporary.c_str());
        return false;
    }
    // Without syncing the folder the rename may be lost on power failure, bringing back the
    // old content after the caller was told the new one is safe.
    const std::string folder = folderOf(path);
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        return fail(error, "cannot open folder " + folder + " to sync " + path);
    }
    bool synced = ::fsync(folderFd) == 0;
    if (!synced) {
        fail(error, "cannot sync folder " + folder + " for " + path);
    }
    ::close(folderFd);
    return synced;
}

}  // namespace engine
