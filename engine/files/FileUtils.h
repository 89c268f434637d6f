#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/files/PropertyList.h"
#include "engine/value/Value.h"

namespace engine {

// File access for the game: resources are found through an ordered list of search paths
// (first match wins), state is written below a per-user writable folder. Every failure is a
// return value with a message naming the file; nothing throws. Main thread only.
class FileUtils {
public:
    // Environment variable that moves the writable folder (tests, portable installs).
    static constexpr const char* WRITABLE_PATH_ENV = "SLOTS_WRITABLE_PATH";
    static constexpr const char* DEFAULT_APPLICATION_NAME = "slots";

    static FileUtils& getInstance();

    FileUtils();

    // Relative search paths and relative file names are resolved against this folder; it is
    // also searched last, after every search path. Defaults to the working directory.
    void setDefaultResourceRootPath(const std::string& root);
    const std::string& getDefaultResourceRootPath() const { return m_resourceRoot; }

    // Search paths are kept as full folder paths ending in "/"; duplicates are kept once.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }
    void addSearchPath(const std::string& path, bool front = false);
    bool removeSearchPath(const std::string& path);
    // Removes every search path whose full path ends with `suffix` at a folder boundary
    // ("levels/level1/sfx/" matches /res/levels/level1/sfx/ but not /res/levels/xlevel1/sfx/),
    // keeping the order of the others. Returns how many were removed.
    std::size_t removeSearchPathsEndingWith(const std::string& suffix);
    // Puts `newPath` where `oldPath` was; false when `oldPath` is not a search path.
    bool replaceSearchPath(const std::string& oldPath, const std::string& newPath);

    // The first existing regular file: an absolute name as it is, otherwise each search path
    // in order, then the resource root. Empty when there is none.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& dirname) const;
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    // The extension of the file name, from its last dot, in lower case: ".ogg" for
    // "sfx/Spin.OGG"; empty when the name has none ("sfx.d/readme").
    static std::string getFileExtension(const std::string& path);

    // The per-user folder for state, ending in "/": setWritablePath, else $SLOTS_WRITABLE_PATH,
    // else $XDG_DATA_HOME/<application>/, else ~/.local/share/<application>/. Created when
    // missing.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);
    void setApplicationName(const std::string& name) { m_applicationName = name; }

    // Whole-file reads of a file found through fullPathForFilename.
    std::optional<std::string> getStringFromFile(const std::string& filename,
                                                 std::string* error = nullptr) const;
    std::optional<std::vector<unsigned char>> getDataFromFile(const std::string& filename,
                                                              std::string* error = nullptr) const;
    // Whole-file writes, atomic (old or new content after a crash). Relative paths are taken
    // from the working directory, as the C library does; the folder must exist.
    bool writeStringToFile(const std::string& data, const std::string& fullPath,
                           std::string* error = nullptr) const;
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& fullPath,
                         std::string* error = nullptr) const;

    // Folders: create with every missing parent; remove with everything inside (a symbolic
    // link is removed, never followed); list the entries (full paths, folders ending in "/",
    // sorted).
    bool createDirectory(const std::string& path, std::string* error = nullptr) const;
    bool removeDirectory(const std::string& path, std::string* error = nullptr) const;
    bool removeFile(const std::string& path, std::string* error = nullptr) const;
    bool renameFile(const std::string& oldPath, const std::string& newPath,
                    std::string* error = nullptr) const;
    std::vector<std::string> listFiles(const std::string& dirPath) const;
    // Size in bytes of a file found through the search paths; -1 when there is none.
    long long getFileSize(const std::string& filename) const;

    // Property lists through the search paths; the root must be a dictionary (or an array).
    std::optional<ValueMap> getValueMapFromFile(const std::string& filename,
                                                std::string* error = nullptr) const;
    std::optional<ValueVector> getValueVectorFromFile(const std::string& filename,
                                                      std::string* error = nullptr) const;
    bool writeValueMapToFile(const ValueMap& map, const std::string& fullPath,
                             PropertyListFormat format = PropertyListFormat::Xml,
                             std::string* error = nullptr) const;
    bool writeValueVectorToFile(const ValueVector& vector, const std::string& fullPath,
                                PropertyListFormat format = PropertyListFormat::Xml,
                                std::string* error = nullptr) const;

private:
    std::string toFullFolderPath(const std::string& path) const;
    std::string resolve(const std::string& name, bool wantDirectory) const;
    std::optional<Value> readPropertyList(const std::string& filename, std::string* error) const;

    std::string m_resourceRoot;
    std::vector<std::string> m_searchPaths;
    std::string m_writablePath;  // set explicitly; empty means the per-user default
    std::string m_applicationName = DEFAULT_APPLICATION_NAME;
};

}  // namespace engine
