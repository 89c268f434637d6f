#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class KeyValueStore;
}

// The clock and the key/value store the reward modules read, so tests can drive a day change
// or a restart over a store file of their own.
namespace modules {

using Clock = std::function<std::int64_t()>;

// Whole seconds since the epoch; the system clock unless a test sets one.
std::int64_t now();
void setClock(Clock clock);

// The process-wide store unless a test sets one (not owned).
engine::KeyValueStore& store();
void setStore(engine::KeyValueStore* store);

// The int stored under `key`; nothing when the key is absent. A value that is not a number is
// reported once (naming the store file, the key and the value) and reads as absent.
std::optional<int> readStoredInt(const std::string& key, const std::string& module);

}  // namespace modules
