#pragma once

#include <map>
#include <string>

#include "game/economy/IDataStorageManager.h"

// Player data stores for tests that build the economy over no file at all.
namespace storage_doubles {

// Keeps nothing: every read answers its default.
class NoStorage final : public IDataStorageManager {
public:
    void storeNow() const override {}
    void saveStringForKey(const std::string&, const std::string&) const override {}
    std::string getStringForKey(const std::string&, const std::string& d) const override {
        return d;
    }
    void saveIntegerForKey(const std::string&, int) const override {}
    int getIntegerForKey(const std::string&, int d) const override { return d; }
    void saveBoolForKey(const std::string&, bool) const override {}
    bool getBoolForKey(const std::string&, bool d) const override { return d; }
};

// Keeps the strings in memory, where a test may read or change them (the other kinds answer
// their default), and counts the calls to write them out.
class MemoryStorage final : public IDataStorageManager {
public:
    void storeNow() const override { ++stores; }
    void saveStringForKey(const std::string& key, const std::string& value) const override {
        values[key] = value;
    }
    std::string getStringForKey(const std::string& key, const std::string& d) const override {
        auto found = values.find(key);
        return found == values.end() ? d : found->second;
    }
    void saveIntegerForKey(const std::string&, int) const override {}
    int getIntegerForKey(const std::string&, int d) const override { return d; }
    void saveBoolForKey(const std::string&, bool) const override {}
    bool getBoolForKey(const std::string&, bool d) const override { return d; }

    mutable std::map<std::string, std::string> values;
    mutable int stores = 0;
};

}  // namespace storage_doubles
