/*
 * Forwards each typed read and write straight to an engine store and keeps no copy of its own.
 */
#pragma once

#include "engine/storage/KeyValueStore.h"
#include "game/economy/IDataStorageManager.h"

// IDataStorageManager over the engine's key/value store; storeNow() flushes it to disk.
class UserDefaultsDataStorageManager final : public IDataStorageManager {
public:
    // The store is not owned and must outlive this object.
    explicit UserDefaultsDataStorageManager(engine::KeyValueStore& store) : m_store(&store) {}
    // Public here, unlike in the base, so a shared pointer made from this class can destroy it;
    // being final, it needs no virtual destructor.
    ~UserDefaultsDataStorageManager() = default;

    // The save methods do not flush, so a caller can group several of them before one flush.
    void storeNow() const override { m_store->flush(); }
    void saveStringForKey(const std::string& key, const std::string& value) const override {
        m_store->setStringForKey(key, value);
    }
    std::string getStringForKey(const std::string& key,
                                const std::string& defaultValue) const override {
        return m_store->getStringForKey(key, defaultValue);
    }
    void saveIntegerForKey(const std::string& key, int value) const override {
        m_store->setIntegerForKey(key, value);
    }
    int getIntegerForKey(const std::string& key, int defaultValue) const override {
        return m_store->getIntegerForKey(key, defaultValue);
    }
    void saveBoolForKey(const std::string& key, bool value) const override {
        m_store->setBoolForKey(key, value);
    }
    bool getBoolForKey(const std::string& key, bool defaultValue) const override {
        return m_store->getBoolForKey(key, defaultValue);
    }

private:
    // A const method may still change the store, since constness covers the pointer and not what
    // it points to.
    engine::KeyValueStore* m_store;
};
