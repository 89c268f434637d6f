#include "host/SettingsFileReader.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "host/HostFiles.h"

namespace host {
namespace {

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

engine::Value toValue(plist_t node, int depth) {
    // Deeply nested input is not a settings file; refuse it rather than recurse without bound.
    if (!node || depth > 64) {
        return {};
    }
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return engine::Value(flag != 0);
        }
        case PLIST_UINT: {
            uint64_t raw = 0;
            plist_get_uint_val(node, &raw);
            const auto number = static_cast<int64_t>(raw);
            if (number >= std::numeric_limits<int>::min() &&
                number <= std::numeric_limits<int>::max()) {
                return engine::Value(static_cast<int>(number));
            }
            return engine::Value(static_cast<double>(number));
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            return engine::Value(number);
        }
        case PLIST_STRING: {
            char* text = nullptr;
            plist_get_string_val(node, &text);
            engine::Value value(std::string(text ? text : ""));
            std::free(text);
            return value;
        }
        case PLIST_ARRAY: {
            engine::ValueVector items;
            const uint32_t size = plist_array_get_size(node);
            for (uint32_t i = 0; i < size; ++i) {
                items.push_back(toValue(plist_array_get_item(node, i), depth + 1));
            }
            return engine::Value(std::move(items));
        }
        case PLIST_DICT: {
            engine::ValueMap entries;
            plist_dict_iter iterator = nullptr;
            plist_dict_new_iter(node, &iterator);
            while (iterator) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iterator, &key, &item);
                if (!key) {
                    break;
                }
                entries[key] = toValue(item, depth + 1);
                std::free(key);
            }
            std::free(iterator);
            return engine::Value(std::move(entries));
        }
        default:
            return {};
    }
}

}  // namespace

SettingsFileRead readSettingsFile(const std::filesystem::path& file) {
    SettingsFileRead result;
    const FileReadResult read = readWholeFile(file);
    if (read.status == FileReadStatus::Missing) {
        return result;
    }
    result.exists = true;
    if (read.status == FileReadStatus::Unreadable) {
        result.error = read.error;
        return result;
    }
    if (read.contents.empty() || read.contents.size() > std::numeric_limits<uint32_t>::max()) {
        result.error = file.string() + ": not a property list (empty or too large)";
        return result;
    }
    plist_t root = nullptr;
    plist_from_memory(read.contents.data(), static_cast<uint32_t>(read.contents.size()), &root);
    const std::unique_ptr<void, PlistDeleter> owner(root);
    if (!root) {
        result.error = file.string() + ": not a property list (malformed XML or binary data)";
        return result;
    }
    result.value = toValue(root, 0);
    return result;
}

}  // namespace host
