/*
 * Gathers stateless helpers for the modules: device details from the host bridge, a connectivity
 * check, text formatting and splitting, JSON clean-up and file writing. Helpers that depend on the
 * bridge or the Director fall back to a default when there is none, so they can be called early.
 */
#include "game/modulecommon/CommonModuleUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/bridge/HostBridge.h"
#include "engine/files/AtomicFile.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/value/ValueJson.h"
#include "game/modulecommon/ConfigurationStorageHandler.h"

bool CommonModuleUtils::setupHostModule(const std::string& classPath, const std::string& methodName,
                                        bool isStatic) {
    if (classPath.empty()) {
        return false;
    }
    auto* bridge = engine::HostBridge::getInstance();
    return bridge && bridge->startHostModule(classPath, methodName, isStatic);
}

// Width is tested first and both limits are exclusive: 1280x200 is "HDR", 1024x768 is "HD" and
// 400x240 is "SD".
std::string CommonModuleUtils::getDeviceTypeForFrameSize(const engine::Size& frameSize) {
    if (frameSize.width > 1024) {
        return "HDR";
    }
    if (frameSize.height > 288) {
        return "HD";
    }
    return "SD";
}

std::string CommonModuleUtils::getDeviceType() {
    auto* director = engine::Director::getInstance();
    return director ? getDeviceTypeForFrameSize(director->getFrameSize()) : "SD";
}

namespace {

// The bridge is asked on each call and nothing is cached here; without a bridge the getters below
// return the fields of a default-constructed record.
engine::HostDeviceInformation deviceInformation() {
    auto* bridge = engine::HostBridge::getInstance();
    return bridge ? bridge->getDeviceInformation() : engine::HostDeviceInformation{};
}

}  // namespace

std::string CommonModuleUtils::getDeviceManufacturer() {
    return deviceInformation().manufacturer;
}
std::string CommonModuleUtils::getDeviceModel() {
    return deviceInformation().model;
}
std::string CommonModuleUtils::getDeviceUniqueIdentifier() {
    return deviceInformation().uniqueIdentifier;
}

std::string CommonModuleUtils::getDeviceOSVersion() {
    const std::string version = deviceInformation().osVersion;
    // An unknown version stays empty instead of turning into a bare "android ".
    return version.empty() ? std::string() : "android " + version;
}

bool CommonModuleUtils::isInternetAvailable(std::chrono::milliseconds timeout) {
    return isInternetAvailable(
        ConfigurationStorageHandler::getInstance()->getValueForKey(CONNECTIVITY_PROBE_URL_KEY),
        timeout);
}

bool CommonModuleUtils::isInternetAvailable(const std::string& probeUrl,
                                            std::chrono::milliseconds timeout) {
    // With no probe address configured the answer is false, and no request is made.
    if (probeUrl.empty()) {
        return false;
    }
    return engine::HttpClient::probe(probeUrl, timeout).reachable;
}

std::string CommonModuleUtils::getStringFromInt(int value) {
    return getStdStringWithFormat("%d", value);
}
std::string CommonModuleUtils::getStringFromLong(long value) {
    return getStdStringWithFormat("%ld", value);
}
// "%f" writes six decimals, so 1.5 becomes "1.500000"; getStringFromDouble() does the same.
std::string CommonModuleUtils::getStringFromfloat(float value) {
    return getStdStringWithFormat("%f", static_cast<double>(value));
}
std::string CommonModuleUtils::getStringFromDouble(double value) {
    return getStdStringWithFormat("%f", value);
}
// Coordinates are cut towards zero, not rounded: (3.9, -1.5) gives "{3,-1}".
std::string CommonModuleUtils::getStringFromPoint(const engine::Vec2& point) {
    return getStdStringWithFormat("{%d,%d}", static_cast<int>(point.x), static_cast<int>(point.y));
}

std::string CommonModuleUtils::getStdStringWithFormat(const char* format, ...) {
    // Sized to the text rather than a fixed buffer, so a long text is never cut.
    va_list arguments;
    va_start(arguments, format);
    // Formatting runs twice, first to measure and then to write. The first run uses up its
    // argument list, so it works on a copy and leaves the original for the second.
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        // The measured length leaves out the terminating null that vsnprintf() writes, hence the
        // extra byte. A negative length, which signals a format error, leaves the text empty.
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
        text.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(arguments);
    return text;
}

// Drops every comma and reads the leading number: "1,234.5" gives 1234.5 and "12abc" gives 12.
// Text that does not start with a number gives 0.
double CommonModuleUtils::getNumberFromFormattedString(const std::string& text) {
    std::string digits;
    for (const char c : text) {
        if (c != ',') {
            digits += c;
        }
    }
    return std::strtod(digits.c_str(), nullptr);
}

// Each character of `delimiters` separates on its own, and empty pieces are left out. For "a,,b"
// split at ",", the second comma is found right at `start`, so nothing is added and the result is
// "a" and "b". With no delimiters a non-empty text comes back as one piece.
std::vector<std::string> CommonModuleUtils::tokenizeString(const std::string& text,
                                                           const std::string& delimiters) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(delimiters, start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > start) {
            pieces.push_back(text.substr(start, stop - start));
        }
        start = stop + 1;
    }
    return pieces;
}

// Replaces the first occurrence only: "a-b-c" with "-" to "+" becomes "a+b-c". An empty `to` is
// refused, so this cannot be used to delete text; false means the text is unchanged.
bool CommonModuleUtils::replace(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) {
        return false;
    }
    const auto position = text.find(from);
    if (position == std::string::npos) {
        return false;
    }
    text.replace(position, from.size(), to);
    return true;
}

engine::Value CommonModuleUtils::convertDocumentToCObject(const std::string& jsonText) {
    auto value = engine::valueFromJson(jsonText);
    // Unreadable text gives a null Value. parse() turns nulls into empty strings, so a null result
    // means that reading failed.
    return value ? parse(*value) : engine::Value();
}

// Rebuilds the tree recursively with an empty string for each null, so keys and positions are
// kept: {"a": null, "b": [1, null]} becomes {"a": "", "b": [1, ""]}.
engine::Value CommonModuleUtils::parse(const engine::Value& jsonValue) {
    switch (jsonValue.getType()) {
        case engine::Value::Type::Null:
            return engine::Value(std::string());
        case engine::Value::Type::Vector: {
            engine::ValueVector items;
            items.reserve(jsonValue.asValueVector().size());
            for (const auto& item : jsonValue.asValueVector()) {
                items.push_back(parse(item));
            }
            return engine::Value(std::move(items));
        }
        case engine::Value::Type::Map: {
            engine::ValueMap members;
            for (const auto& [key, member] : jsonValue.asValueMap()) {
                members.emplace(key, parse(member));
            }
            return engine::Value(std::move(members));
        }
        default:
            return jsonValue;
    }
}

bool CommonModuleUtils::writeToFile(const std::string& path, const char* data, std::size_t length) {
    // Null data counts as length 0 whatever `length` says, so empty content is passed on instead
    // of reading through the null pointer.
    return engine::writeFileAtomically(path, std::string_view(data, data ? length : 0));
}
