/*
 * Keeps settings in memory and saves them as one JSON file. The constructor loads the file, the
 * setters change the map and mark it dirty, and flush() writes the whole map when it is dirty. Two
 * flags steer saving: m_dirty says there is something to write, and m_writeRefused blocks writing
 * for the life of the object when the existing file could be neither read nor moved aside. Damaged
 * content goes through quarantine(), which frees the path for a new file.
 */
#include "engine/storage/KeyValueStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/files/AtomicFile.h"
#include "engine/files/FileUtils.h"
#include "engine/value/ValueJson.h"

namespace engine {

namespace {

// Takes the path plus a local time stamp to the second. If that name is in use, it tries "-1",
// "-2" and so on, so that an earlier damaged file is not replaced by the rename. A failed
// existence check ends the search with the current candidate.
std::string quarantineName(const std::string& path) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".corrupt-" + stamp;
    std::string candidate = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(candidate, ec); ++n) {
        candidate = base + "-" + std::to_string(n);
    }
    return candidate;
}

}  // namespace

KeyValueStore::KeyValueStore(std::string filePath) : m_filePath(std::move(filePath)) {
    load();
}

KeyValueStore::~KeyValueStore() {
    // When writing is refused, this flush logs that and the changes are lost with the object.
    if (m_dirty) {
        flush();
    }
}

KeyValueStore& KeyValueStore::getInstance() {
    // Built on the first call, so the writable path must be settled before then; later changes to
    // it do not move the store.
    static KeyValueStore instance(FileUtils::getInstance().getWritablePath() + FILE_NAME);
    return instance;
}

void KeyValueStore::load() {
    std::error_code ec;
    // An error from the check is not taken for a missing file. It stays in ec, skips the next two
    // tests and ends in the unreadable branch, which refuses writes.
    if (!std::filesystem::exists(m_filePath, ec) && !ec) {
        return;  // first run: nothing stored yet
    }
    // Anything but a regular file (a folder, a device such as /dev/zero) is not a store this
    // process wrote; reading one throws or never ends.
    const bool regular = !ec && std::filesystem::is_regular_file(m_filePath, ec);
    if (!ec && !regular) {
        m_writeRefused = true;
        std::fprintf(stderr,
                     "KeyValueStore: %s is not a regular file; starting empty, it will not be "
                     "overwritten (remove or rename it to keep the game's progress)\n",
                     m_filePath.c_str());
        return;
    }
    const auto size = ec ? 0 : std::filesystem::file_size(m_filePath, ec);
    // Tested before reading, because the whole file is loaded into one string.
    if (!ec && size > MAX_FILE_BYTES) {
        quarantine(m_filePath + ": " + std::to_string(size) + " bytes, more than the " +
                   std::to_string(MAX_FILE_BYTES) + " a store may hold");
        return;
    }
    std::ifstream in(m_filePath, std::ios::binary);
    if (ec || !in) {
        // Present but unreadable (permissions, I/O): writing would destroy what it holds.
        m_writeRefused = true;
        std::fprintf(stderr,
                     "KeyValueStore: cannot read %s (%s); starting empty, the file will not "
                     "be overwritten\n",
                     m_filePath.c_str(), ec ? ec.message().c_str() : std::strerror(errno));
        return;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        quarantine(m_filePath + ": read error");
        return;
    }
    std::string error;
    auto value = valueFromJson(text, &error, m_filePath);
    if (!value) {
        quarantine(error);
        return;
    }
    // Text such as "[1, 2]" is valid JSON but has no keys, so it is treated as damage too.
    if (value->getType() != Value::Type::Map) {
        quarantine(m_filePath + ": expected a JSON object of keys, found a " +
                   toString(value->getType()));
        return;
    }
    // m_dirty stays false: memory and file agree at this point.
    m_values = std::move(value->asValueMap());
}

void KeyValueStore::quarantine(const std::string& reason) {
    std::string aside = quarantineName(m_filePath);
    std::error_code ec;
    std::filesystem::rename(m_filePath, aside, ec);
    if (ec) {
        // Could not move it: keep it where it is and never overwrite it from this process.
        std::fprintf(stderr,
                     "KeyValueStore: damaged store, %s; it could not be moved aside (%s), "
                     "starting empty and the file will not be overwritten\n",
                     reason.c_str(), ec.message().c_str());
        m_writeRefused = true;
        return;
    }
    // The original path is now free and writes remain allowed, so the next flush with changes
    // creates a new file there.
    m_quarantinedPath = aside;
    std::fprintf(stderr, "KeyValueStore: damaged store, %s; kept as %s, starting empty\n",
                 reason.c_str(), aside.c_str());
}

// The default stands in for a missing key only; a stored value is converted, whatever its type.
// The other numeric getters follow the same pattern.
bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second.asBool();
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second.asInt();
}

float KeyValueStore::getFloatForKey(const std::string& key, float defaultValue) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second.asFloat();
}

double KeyValueStore::getDoubleForKey(const std::string& key, double defaultValue) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second.asDouble();
}

std::string KeyValueStore::getStringForKey(const std::string& key,
                                           const std::string& defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        return defaultValue;
    }
    switch (it->second.getType()) {
        case Value::Type::Null:
        case Value::Type::Vector:
        case Value::Type::Map:
            // No text form of its own: its JSON text, so a caller sees that something other
            // than the expected text was stored rather than an empty text that looks unset.
            return valueToJson(it->second);
        default:
            return it->second.asString();
    }
}

// try_emplace is given a copy, so value is still intact for the comparison and the move below.
// Storing an equal value again leaves the store clean, and the next flush has no file to write on
// its account.
void KeyValueStore::set(const std::string& key, Value value) {
    auto [it, inserted] = m_values.try_emplace(key, value);
    if (!inserted) {
        if (it->second == value) {
            return;
        }
        it->second = std::move(value);
    }
    m_dirty = true;
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value) {
    set(key, Value(value));
}
void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
    set(key, Value(value));
}
void KeyValueStore::setFloatForKey(const std::string& key, float value) {
    set(key, Value(value));
}
void KeyValueStore::setDoubleForKey(const std::string& key, double value) {
    set(key, Value(value));
}
void KeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
    set(key, Value(value));
}

void KeyValueStore::deleteValueForKey(const std::string& key) {
    // Deleting a key that is not there changes nothing and causes no write.
    if (m_values.erase(key) > 0) {
        m_dirty = true;
    }
}

bool KeyValueStore::hasKey(const std::string& key) const {
    return m_values.count(key) > 0;
}

bool KeyValueStore::flush() {
    // Tested before m_dirty, so a store that may not write reports false even when nothing has
    // changed.
    if (m_writeRefused) {
        std::fprintf(stderr, "KeyValueStore: not saving %s: it could not be read at start\n",
                     m_filePath.c_str());
        return false;
    }
    if (!m_dirty) {
        return true;  // the file already holds this state; callers save after every change
    }
    std::string error;
    if (!writeFileAtomically(m_filePath, valueToJson(Value(m_values)), &error)) {
        std::fprintf(stderr, "KeyValueStore: cannot save: %s\n", error.c_str());
        return false;
    }
    // Cleared after a successful write only, so a failed save is tried again by the next flush or
    // by the destructor.
    m_dirty = false;
    return true;
}

}  // namespace engine
