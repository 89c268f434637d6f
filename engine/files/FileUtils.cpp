/*
 * Finds resources by name through an ordered folder list and reads, writes, lists or removes files
 * and folders. Lookups by name all end in resolve, which tries the search paths and then the
 * resource root; reads take the path it returns and load the whole file. Writes, removals and
 * renames skip that lookup and use the path exactly as given. The lookup state is plain text:
 * folders are stored with a trailing slash, so a candidate is made by simple joining. Filesystem
 * calls use the error_code overloads, which report failures as values instead of throwing.
 */
#include "engine/files/FileUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/files/AtomicFile.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// An empty path becomes "/", so callers replace or reject an empty string first where it must not
// mean the filesystem root.
std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

bool failWith(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

// Binary mode and stream-buffer iterators keep every byte, including whitespace and zero bytes. An
// empty file yields an empty string, which differs from the nullopt of a failure.
std::optional<std::string> readWholeFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        failWith(error, path + ": cannot open for reading");
        return std::nullopt;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        failWith(error, path + ": read error");
        return std::nullopt;
    }
    return data;
}

}  // namespace

// The shared instance is built on the first call, so the working directory is captured then; a
// later change of directory does not move the resource root.
FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    m_resourceRoot = withTrailingSlash(ec ? std::string(".") : cwd.string());
}

// Search paths already added keep the root they were resolved against, since they are stored as
// full paths. Set the root before adding relative ones.
void FileUtils::setDefaultResourceRootPath(const std::string& root) {
    m_resourceRoot = withTrailingSlash(root.empty() ? std::string(".") : root);
}

// With the root "/res/", "sfx" becomes "/res/sfx/" while "/opt/sfx" becomes "/opt/sfx/". Nothing
// else is normalized, so "/res/a/../sfx/" and "/res/sfx/" count as different folders.
std::string FileUtils::toFullFolderPath(const std::string& path) const {
    if (isAbsolutePath(path)) {
        return withTrailingSlash(path);
    }
    return withTrailingSlash(m_resourceRoot + path);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    m_searchPaths.clear();
    for (const std::string& path : paths) {
        addSearchPath(path);
    }
}

// A folder already listed keeps its position, even when front is set; to raise its priority,
// remove it first. Adding several folders to the front one by one leaves the last added searched
// first.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string full = toFullFolderPath(path);
    if (std::find(m_searchPaths.begin(), m_searchPaths.end(), full) != m_searchPaths.end()) {
        return;
    }
    if (front) {
        m_searchPaths.insert(m_searchPaths.begin(), full);
    } else {
        m_searchPaths.push_back(full);
    }
}

// The argument goes through the same expansion as in addSearchPath, so "sfx" and "sfx/" remove the
// same entry.
bool FileUtils::removeSearchPath(const std::string& path) {
    auto it = std::find(m_searchPaths.begin(), m_searchPaths.end(), toFullFolderPath(path));
    if (it == m_searchPaths.end()) {
        return false;
    }
    m_searchPaths.erase(it);
    return true;
}

std::size_t FileUtils::removeSearchPathsEndingWith(const std::string& suffix) {
    // Without this check the suffix would turn into "/" and match every stored path.
    if (suffix.empty()) {
        return 0;
    }
    const std::string wanted = withTrailingSlash(suffix);
    auto endsAtBoundary = [&](const std::string& full) {
        if (full.size() < wanted.size() ||
            full.compare(full.size() - wanted.size(), wanted.size(), wanted) != 0) {
            return false;
        }
        // For "level1/sfx/" (11 characters) and "/res/levels/xlevel1/sfx/" (24), start is 13 and
        // the character before it is "x", so there is no match. In "/res/levels/level1/sfx/" start
        // is 12, preceded by "/", which matches. A suffix that begins with "/" carries its own
        // boundary.
        std::size_t start = full.size() - wanted.size();
        return start == 0 || wanted.front() == '/' || full[start - 1] == '/';
    };
    auto before = m_searchPaths.size();
    std::erase_if(m_searchPaths, endsAtBoundary);
    return before - m_searchPaths.size();
}

bool FileUtils::replaceSearchPath(const std::string& oldPath, const std::string& newPath) {
    auto it = std::find(m_searchPaths.begin(), m_searchPaths.end(), toFullFolderPath(oldPath));
    if (it == m_searchPaths.end()) {
        return false;
    }
    std::string full = toFullFolderPath(newPath);
    // The second condition lets a path be replaced by itself: the search then finds the very entry
    // being replaced, which must not be erased.
    if (std::find(m_searchPaths.begin(), m_searchPaths.end(), full) != m_searchPaths.end() &&
        *it != full) {
        m_searchPaths.erase(it);  // already present further on: keep one entry
        return true;
    }
    *it = full;
    return true;
}

// Shared by file and folder lookups; returns the full path, or an empty string when nothing fits.
// An empty name is refused early because joining it to a folder would give the folder itself.
std::string FileUtils::resolve(const std::string& name, bool wantDirectory) const {
    if (name.empty()) {
        return "";
    }
    // The kind is tested along with existence, so a folder that happens to bear the name of a
    // wanted file does not end the search. A filesystem error counts as no match.
    auto matches = [wantDirectory](const std::string& candidate) {
        std::error_code ec;
        return wantDirectory ? fs::is_directory(candidate, ec) : fs::is_regular_file(candidate, ec);
    };
    // An absolute name is tested alone and never falls back to the search paths.
    if (isAbsolutePath(name)) {
        return matches(name) ? name : "";
    }
    for (const std::string& folder : m_searchPaths) {
        std::string candidate = folder + name;
        if (matches(candidate)) {
            return candidate;
        }
    }
    std::string candidate = m_resourceRoot + name;
    return matches(candidate) ? candidate : "";
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    return resolve(filename, false);
}

bool FileUtils::isFileExist(const std::string& filename) const {
    return !resolve(filename, false).empty();
}

bool FileUtils::isDirectoryExist(const std::string& dirname) const {
    return !resolve(dirname, true).empty();
}

// For "sfx.d/readme" the name starts at 6 and the last dot is at 3, so the dot belongs to the
// folder and the result is empty. A name such as ".cache" is returned whole, as its only dot comes
// first.
std::string FileUtils::getFileExtension(const std::string& path) {
    std::size_t nameStart = path.find_last_of('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart) {
        return "";
    }
    std::string extension = path.substr(dot);
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter
    // for bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The choice is made anew on each call, so a changed environment or application name takes effect
// at once unless a path was set explicitly. Variables that are set but empty count as unset, and a
// relative XDG_DATA_HOME is passed over. The path from WRITABLE_PATH_ENV is used as it stands,
// without the application name; with no usable variable the folder lies under /tmp.
std::string FileUtils::getWritablePath() const {
    std::string path = m_writablePath;
    if (path.empty()) {
        if (const char* env = std::getenv(WRITABLE_PATH_ENV); env && *env) {
            path = env;
        } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
            path = withTrailingSlash(xdg) + m_applicationName;
        } else if (const char* home = std::getenv("HOME"); home && *home) {
            path = withTrailingSlash(home) + ".local/share/" + m_applicationName;
        } else {
            path = "/tmp/" + m_applicationName;
        }
    }
    path = withTrailingSlash(path);
    std::error_code ec;
    fs::create_directories(path, ec);  // a failure shows up when a file is written there
    return path;
}

// An empty path goes back to the default choice and must stay empty, because a trailing slash
// would turn it into the filesystem root.
void FileUtils::setWritablePath(const std::string& path) {
    m_writablePath = path.empty() ? "" : withTrailingSlash(path);
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& filename,
                                                        std::string* error) const {
    std::string full = fullPathForFilename(filename);
    if (full.empty()) {
        failWith(error, filename + ": file not found");
        return std::nullopt;
    }
    return readWholeFile(full, error);
}

std::optional<std::vector<unsigned char>> FileUtils::getDataFromFile(const std::string& filename,
                                                                     std::string* error) const {
    auto text = getStringFromFile(filename, error);
    if (!text) {
        return std::nullopt;
    }
    return std::vector<unsigned char>(text->begin(), text->end());
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath,
                                  std::string* error) const {
    return writeFileAtomically(fullPath, data, error);
}

// The view carries an explicit length, so zero bytes in the data are written like any others.
bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& fullPath,
                                std::string* error) const {
    return writeFileAtomically(
        fullPath, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), error);
}

// A folder that already exists is a success. The is_directory check reuses ec, so the message
// gives the system's reason if there is one and otherwise reports a file in the way.
bool FileUtils::createDirectory(const std::string& path, std::string* error) const {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec)) {
        return failWith(error, path + ": cannot create folder: " +
                                   (ec ? ec.message() : std::string("a file is in the way")));
    }
    return true;
}

// A path that does not exist is a success here, since remove_all reports no error for it;
// removeFile treats the same case as a failure.
bool FileUtils::removeDirectory(const std::string& path, std::string* error) const {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) {
        return failWith(error, path + ": cannot remove folder: " + ec.message());
    }
    return true;
}

// fs::remove returns false without an error when the path is missing, which is why the message has
// two forms. It also deletes an empty folder.
bool FileUtils::removeFile(const std::string& path, std::string* error) const {
    std::error_code ec;
    if (!fs::remove(path, ec)) {
        return failWith(
            error, path + ": cannot remove: " + (ec ? ec.message() : std::string("no such file")));
    }
    return true;
}

// An existing file at newPath is replaced, and a move between filesystems fails because rename
// does not copy.
bool FileUtils::renameFile(const std::string& oldPath, const std::string& newPath,
                           std::string* error) const {
    std::error_code ec;
    fs::rename(oldPath, newPath, ec);
    if (ec) {
        return failWith(error, oldPath + ": cannot rename to " + newPath + ": " + ec.message());
    }
    return true;
}

// Lists only the first folder that resolve finds; folders of the same name under later search
// paths are not merged in. A missing folder and an empty one both give an empty list.
std::vector<std::string> FileUtils::listFiles(const std::string& dirPath) const {
    std::vector<std::string> entries;
    std::string folder = resolve(dirPath, true);
    if (folder.empty()) {
        return entries;
    }
    folder = withTrailingSlash(folder);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string full = folder + it->path().filename().string();
        std::error_code typeError;
        // is_directory follows links, so the second test is what leaves a link to a folder without
        // the slash. typeError is separate from ec so that one unreadable entry does not end the
        // loop.
        if (it->is_directory(typeError) && !it->is_symlink(typeError)) {
            full += '/';
        }
        entries.push_back(std::move(full));
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(entries.begin(), entries.end());
    return entries;
}

long long FileUtils::getFileSize(const std::string& filename) const {
    std::string full = fullPathForFilename(filename);
    if (full.empty()) {
        return -1;
    }
    std::error_code ec;
    auto size = fs::file_size(full, ec);
    return ec ? -1 : static_cast<long long>(size);
}

// Resolves the name itself instead of calling getStringFromFile, so that parse errors can name the
// full path that was read.
std::optional<Value> FileUtils::readPropertyList(const std::string& filename,
                                                 std::string* error) const {
    std::string full = fullPathForFilename(filename);
    if (full.empty()) {
        failWith(error, filename + ": file not found");
        return std::nullopt;
    }
    auto bytes = readWholeFile(full, error);
    if (!bytes) {
        return std::nullopt;
    }
    return parsePropertyList(*bytes, error, full);
}

std::optional<ValueMap> FileUtils::getValueMapFromFile(const std::string& filename,
                                                       std::string* error) const {
    auto value = readPropertyList(filename, error);
    if (!value) {
        return std::nullopt;
    }
    // A well-formed list with the wrong kind of root is an error of its own, checked before the
    // value is taken as a map.
    if (value->getType() != Value::Type::Map) {
        failWith(error, fullPathForFilename(filename) + ": the root is a " +
                            toString(value->getType()) + ", expected a dictionary");
        return std::nullopt;
    }
    return std::move(value->asValueMap());
}

std::optional<ValueVector> FileUtils::getValueVectorFromFile(const std::string& filename,
                                                             std::string* error) const {
    auto value = readPropertyList(filename, error);
    if (!value) {
        return std::nullopt;
    }
    if (value->getType() != Value::Type::Vector) {
        failWith(error, fullPathForFilename(filename) + ": the root is a " +
                            toString(value->getType()) + ", expected an array");
        return std::nullopt;
    }
    return std::move(value->asValueVector());
}

// The list is serialized completely in memory before writeFileAtomically is entered, so the file
// system is not touched until all bytes are ready.
bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& fullPath,
                                    PropertyListFormat format, std::string* error) const {
    return writeFileAtomically(fullPath, serializePropertyList(Value(map), format), error);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vector, const std::string& fullPath,
                                       PropertyListFormat format, std::string* error) const {
    return writeFileAtomically(fullPath, serializePropertyList(Value(vector), format), error);
}

}  // namespace engine
