#pragma once

#include <cstdint>
#include <string>

#include "engine/value/Value.h"

namespace engine {

// The game's persistent key/value store: every setting and the player's progress live here.
// Values are kept in memory and written with flush(); a flush replaces the file atomically, so
// after a crash the file holds either the previous or the new state. A damaged file found on
// load is reported once, moved aside (never overwritten) and the store starts empty; a path
// that is not a regular file (a folder) is reported and left alone, and the store then never
// writes.
// Main thread only.
class KeyValueStore {
public:
    static constexpr const char* FILE_NAME = "UserDefault.json";
    // A larger file is not one this game wrote; it is moved aside unread.
    static constexpr std::uintmax_t MAX_FILE_BYTES = 16u * 1024 * 1024;

    // Loads `filePath` when it exists; the folder must exist for flush() to succeed.
    explicit KeyValueStore(std::string filePath);
    // Unflushed changes are written on destruction, so a normal exit loses nothing.
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // The process-wide store, FILE_NAME in the writable folder.
    static KeyValueStore& getInstance();

    // Getters return the default for a missing key and convert a value stored under another
    // type (the text "12" reads as 12); a null, list or map read as a text gives its JSON text.
    bool getBoolForKey(const std::string& key, bool defaultValue) const;
    int getIntegerForKey(const std::string& key, int defaultValue) const;
    float getFloatForKey(const std::string& key, float defaultValue) const;
    double getDoubleForKey(const std::string& key, double defaultValue) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue) const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    void deleteValueForKey(const std::string& key);
    bool hasKey(const std::string& key) const;

    // Writes the whole store to disk when anything changed since the last flush; false (with a
    // log line naming the file) on failure, in which case the file keeps its previous content
    // and the changes stay in memory.
    bool flush();

    const std::string& getFilePath() const { return m_filePath; }
    // Where a damaged file found on load was moved; empty when the load was clean.
    const std::string& getQuarantinedFilePath() const { return m_quarantinedPath; }

private:
    void load();
    void quarantine(const std::string& reason);
    void set(const std::string& key, Value value);

    std::string m_filePath;
    std::string m_quarantinedPath;
    ValueMap m_values;
    bool m_dirty = false;
    bool m_writeRefused = false;  // the file on disk could not be read or moved aside
};

}  // namespace engine
