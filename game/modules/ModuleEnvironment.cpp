/*
 * Resolves the current time and the key/value store through two replaceable slots, falling back to
 * the system clock and the process-wide store while a slot is empty. A replacement stays in force
 * until an empty clock or a null store is set. The stored-int reader resolves its store the same
 * way, so a replaced store feeds it too.
 */
#include "game/modules/ModuleEnvironment.h"

#include <charconv>
#include <chrono>
#include <climits>

#include "engine/storage/KeyValueStore.h"
#include "game/modulecommon/ModuleLog.h"

namespace modules {
namespace {

Clock& clockSlot() {
    static Clock clock;
    return clock;
}

engine::KeyValueStore*& storeSlot() {
    static engine::KeyValueStore* store = nullptr;
    return store;
}

}  // namespace

std::int64_t now() {
    if (const auto& clock = clockSlot()) {
        return clock();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void setClock(Clock clock) {
    clockSlot() = std::move(clock);
}

engine::KeyValueStore& store() {
    if (auto* store = storeSlot()) {
        return *store;
    }
    return engine::KeyValueStore::getInstance();
}

void setStore(engine::KeyValueStore* store) {
    storeSlot() = store;
}

std::optional<int> readStoredInt(const std::string& key, const std::string& module) {
    auto& kv = store();
    if (!kv.hasKey(key)) {
        return std::nullopt;
    }
    const std::string text = kv.getStringForKey(key, "");
    int value = 0;
    // The whole text must be consumed: "12" returns here, while "12.7" stops at the dot and falls
    // through to the real parse, which cuts it to 12.
    if (const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        error == std::errc() && end == text.data() + text.size()) {
        return value;
    }
    double real = 0;
    // The range is checked before the cast because converting a double outside int's range is
    // undefined. "3000000000" fails both parses and reads as absent.
    if (const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), real);
        error == std::errc() && end == text.data() + text.size() && real >= INT_MIN &&
        real <= INT_MAX) {
        return static_cast<int>(real);
    }
    modulecommon::logModuleLine(module + ": " + kv.getFilePath() + ": " + key + ": \"" + text +
                                "\" is not a number; using the default");
    return std::nullopt;
}

}  // namespace modules
