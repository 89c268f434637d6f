/*
 * Unpacks a ZIP archive in four passes: it checks the entry names, checks the paths they would
 * take in the target, writes everything into a temporary folder, and then moves the result into
 * place. The two checks create nothing on disk, so a refusal there needs no undoing. From the
 * third pass on, a ScopedCleanup holds the folders made so far and deletes them on every early
 * return, until the end of a successful run releases them. One byte budget is shared by all
 * entries and shrinks as data is written.
 */
#include "engine/archive/ZipExtractor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Splits at "/" and drops empty parts, so "a//b/" gives "a" and "b". Every pass builds its paths
// from these parts, so the path that is checked is also the path that is written.
std::vector<std::string> components(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos) {
            slash = name.size();
        }
        if (slash > start) {
            parts.push_back(name.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return parts;
}

// Removes the temporary folder (and the folders created for it) unless released.
class ScopedCleanup {
public:
    // The order of calls matters: a parent has to be added before what is created inside it.
    void add(fs::path path) { m_paths.push_back(std::move(path)); }
    void release() { m_paths.clear(); }
    ~ScopedCleanup() {
        // Goes backwards, so the temporary folder is deleted before the parent folder that was
        // created to hold it. Errors are dropped, because the caller already has its own error to
        // report.
        for (auto it = m_paths.rbegin(); it != m_paths.rend(); ++it) {
            std::error_code ec;
            fs::remove_all(*it, ec);
        }
    }

private:
    std::vector<fs::path> m_paths;
};

// Creates `folder` and its missing parents; remembers the top-most one it created.
bool createFolders(const fs::path& folder, ScopedCleanup& cleanup, std::string& error) {
    fs::path firstMissing;
    // Walks up from `folder` to the first path that exists. With only "/a" present, "/a/b/c" sets
    // firstMissing to "/a/b/c" and then to "/a/b", and deleting "/a/b" later undoes both.
    // symlink_status() does not follow links, so a dangling link counts as present and is not
    // taken for a folder made here.
    for (fs::path p = folder; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(p, ec))) {
            break;
        }
        firstMissing = p;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        error = folder.string() + ": cannot create folder" + (ec ? ": " + ec.message() : "");
        return false;
    }
    if (!firstMissing.empty()) {
        cleanup.add(firstMissing);
    }
    return true;
}

// Streams one entry into a new file and charges the bytes to `budget`, which the caller passes on
// from entry to entry. The count is of bytes really unpacked, not of the size the archive
// declares. A failure may leave a partial file, which goes away with the temporary folder.
bool writeEntry(const ZipArchive& archive, const ZipEntry& entry, const fs::path& destination,
                std::uint64_t& budget, std::string& error) {
    // O_EXCL makes a second entry with the same path fail with EEXIST instead of overwriting the
    // first. This also catches "a/b" and "a//b", which split into the same parts.
    int fd =
        ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = archive.getSource() + ": entry " + entry.name + ": cannot create " +
                destination.string() + ": " +
                (errno == EEXIST ? "the archive holds this path twice" : std::strerror(errno));
        return false;
    }
    std::string sinkError;
    bool ok = archive.streamEntry(
        entry,
        [&](const char* data, std::size_t size) {
            // Tested before the subtraction, as the unsigned budget would otherwise wrap around to
            // a huge value. With 100 bytes left, a chunk of 60 leaves 40 and the next chunk of 60
            // is refused unwritten; a chunk of exactly 40 would still pass.
            if (size > budget) {
                sinkError = "unpacks to more than the allowed total size";
                return false;
            }
            budget -= size;
            // write() may take fewer bytes than asked, so the rest is offered again until none is
            // left.
            while (size > 0) {
                ssize_t n = ::write(fd, data, size);
                if (n < 0) {
                    if (errno == EINTR) {
                        continue;
                    }
                    sinkError = std::string("write failed: ") + std::strerror(errno);
                    return false;
                }
                data += n;
                size -= static_cast<std::size_t>(n);
            }
            return true;
        },
        &error);
    // The file is closed whatever happened before. close() can report a write error that was held
    // back until then, but it counts only when no earlier error is there to keep.
    if (::close(fd) != 0 && ok) {
        ok = false;
        sinkError = std::string("write failed: ") + std::strerror(errno);
    }
    // An empty sinkError means that the archive side failed, for example on a checksum; its own
    // message is then already in `error` and stays.
    if (!ok && !sinkError.empty()) {
        error = archive.getSource() + ": entry " + entry.name + ": " + sinkError;
    }
    return ok;
}

// Checks that `relative` below `target` meets no symbolic link and no file where a folder is
// needed, so that moving it into place cannot write outside the target.
bool checkDestination(const fs::path& target, const std::vector<std::string>& parts,
                      bool isDirectory, std::string& error) {
    fs::path current = target;
    // Looks only at what is in the target now. Entries that clash with each other, such as a file
    // "a" and a file "a/b", pass here and fail later, when they are written into the temporary
    // folder.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        current /= parts[i];
        std::error_code ec;
        // Reports on the link itself rather than on what it points to; otherwise a link to a
        // folder would look like a plain folder below.
        fs::file_status status = fs::symlink_status(current, ec);
        if (!fs::exists(status)) {
            return true;  // created fresh from here on
        }
        if (fs::is_symlink(status)) {
            error = "would be written through the symbolic link " + current.string();
            return false;
        }
        bool last = i + 1 == parts.size();
        if ((!last || isDirectory) && !fs::is_directory(status)) {
            error = "needs a folder where " + current.string() + " is a file";
            return false;
        }
        if (last && !isDirectory && fs::is_directory(status)) {
            error = "would replace the folder " + current.string();
            return false;
        }
    }
    return true;
}

}  // namespace

// Compares whole parts, so "a..b" is accepted, while "a/../b" is refused even though it would end
// up inside the target.
std::string unsafeEntryNameReason(const std::string& name) {
    if (name.empty()) {
        return "empty name";
    }
    if (name.front() == '/') {
        return "absolute path";
    }
    for (const std::string& part : components(name)) {
        if (part == "..") {
            return "path leaves the target folder (\"..\")";
        }
    }
    if (components(name).empty()) {
        return "empty name";
    }
    return "";
}

ZipExtractResult extractZipArchive(const ZipArchive& archive, const std::string& targetFolder,
                                   const ZipExtractOptions& options) {
    ZipExtractResult result;
    // Clears the file list, so a failed result never names files. Returning through here also runs
    // the destructor of `cleanup` once that exists.
    auto fail = [&](std::string message) {
        result.ok = false;
        result.error = std::move(message);
        result.files.clear();
        return result;
    };

    // 1. Names and kinds, before touching the disk.
    for (const ZipEntry& entry : archive.getEntries()) {
        std::string reason = unsafeEntryNameReason(entry.name);
        if (!reason.empty()) {
            return fail(archive.getSource() + ": entry \"" + entry.name + "\" refused: " + reason);
        }
        if (entry.isSymlink) {
            return fail(archive.getSource() + ": entry \"" + entry.name +
                        "\" refused: symbolic links are not unpacked");
        }
    }

    std::error_code ec;
    // The steps below need a last name and a parent. Run in "/srv", "a/../out/" becomes
    // "/srv/out/" and then "/srv/out", with "/srv" as the parent.
    fs::path target = fs::absolute(fs::path(targetFolder), ec).lexically_normal();
    if (!target.has_filename()) {
        target = target.parent_path();  // drop the trailing "/"
    }
    // The target's own place is the caller's choice: follow links up to it, then none below.
    if (fs::exists(target, ec)) {
        // Resolving links here also puts the temporary folder beside the real folder rather than
        // beside a link to it.
        target = fs::canonical(target, ec);
        if (ec || !fs::is_directory(target, ec)) {
            return fail(targetFolder + ": not a folder");
        }
    }

    // 2. Every destination must stay inside the target.
    for (const ZipEntry& entry : archive.getEntries()) {
        std::string why;
        if (!checkDestination(target, components(entry.name), entry.isDirectory, why)) {
            return fail(archive.getSource() + ": entry \"" + entry.name + "\" refused: " + why);
        }
    }

    // 3. Unpack into a fresh temporary folder beside the target (same file system).
    ScopedCleanup cleanup;
    std::string error;
    fs::path parent = target.parent_path();
    if (!createFolders(parent, cleanup, error)) {
        return fail(error);
    }
    // For "/srv/out" this gives "/srv/.out.unpack-" and six characters, which mkdtemp() fills in
    // within the string itself; `pattern` then holds the real path.
    std::string pattern = (parent / ("." + target.filename().string() + ".unpack-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        return fail(pattern + ": cannot create temporary folder: " + std::strerror(errno));
    }
    fs::path staging(pattern);
    cleanup.add(staging);
    // mkdtemp makes the folder private; it may become the target itself.
    fs::permissions(staging,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);

    std::uint64_t budget = options.maxTotalBytes;
    // Holds files only, with paths relative to the root, because each is joined first to the
    // temporary folder and then to the target.
    std::vector<std::pair<fs::path, const ZipEntry*>> written;
    for (const ZipEntry& entry : archive.getEntries()) {
        fs::path relative;
        for (const std::string& part : components(entry.name)) {
            relative /= part;
        }
        fs::path destination = staging / relative;
        if (entry.isDirectory) {
            fs::create_directories(destination, ec);
            if (ec) {
                return fail(archive.getSource() + ": entry " + entry.name +
                            ": cannot create folder: " + ec.message());
            }
            continue;
        }
        // An archive may hold "a/b.txt" without an entry for "a/", so the parents are made for
        // each file.
        fs::create_directories(destination.parent_path(), ec);
        if (ec) {
            return fail(archive.getSource() + ": entry " + entry.name +
                        ": cannot create folder: " + ec.message());
        }
        if (!writeEntry(archive, entry, destination, budget, error)) {
            return fail(error);
        }
        written.emplace_back(relative, &entry);
    }

    // 4. Move into place.
    if (!fs::exists(fs::symlink_status(target, ec))) {
        // With no target yet, a single rename turns the temporary folder into the target, and all
        // files appear together.
        fs::rename(staging, target, ec);
        if (ec) {
            return fail(target.string() + ": cannot move the unpacked files in: " + ec.message());
        }
    } else {
        // The renames below carry files only, so folders that hold none are created here.
        for (const ZipEntry& entry : archive.getEntries()) {
            if (entry.isDirectory) {
                fs::path relative;
                for (const std::string& part : components(entry.name)) {
                    relative /= part;
                }
                fs::create_directories(target / relative, ec);
            }
        }
        for (const auto& [relative, entry] : written) {
            fs::path destination = target / relative;
            fs::create_directories(destination.parent_path(), ec);
            fs::rename(staging / relative, destination, ec);
            if (ec) {
                return fail(destination.string() +
                            ": cannot move the unpacked file in: " + ec.message());
            }
        }
        // Only emptied folders are left by now, and an error in deleting them does not turn a
        // finished unpack into a failure.
        fs::remove_all(staging, ec);
    }
    // Has to follow the last step that can fail. Without it the destructor would delete the parent
    // folders created for this target, and the target with them.
    cleanup.release();
    result.ok = true;
    for (const auto& [relative, entry] : written) {
        result.files.push_back((target / relative).string());
    }
    return result;
}

}  // namespace engine
