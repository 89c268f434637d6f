#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/value/Value.h"

namespace engine {
class Node;
class Text;
class TextBMFont;
}  // namespace engine
class CommonLoadingLayer;

// Static helpers the service modules share: host module start, device information, the
// device's resolution class, number and text formatting, JSON to value, a connectivity probe.
class CommonModuleUtils {
public:
    static constexpr const char* DEVICE_INFORMATION_CLASS_PATH =
        "com/tovalune/commonmodule/CommonModuleUtils";
    // Build setting holding the address the connectivity probe fetches.
    static constexpr const char* CONNECTIVITY_PROBE_URL_KEY = "CONNECTIVITY_PROBE_URL";

    // Starts a host module through the bridge; false for an empty class path, without a
    // bridge or when the host has no such module.
    static bool setupHostModule(const std::string& classPath, const std::string& methodName,
                                bool isStatic);

    // "HDR", "HD" or "SD" for the director's frame size ("SD" without a director).
    static std::string getDeviceType();
    static std::string getDeviceTypeForFrameSize(const engine::Size& frameSize);
    static std::string getDeploymentPlatform() { return "android"; }
    static std::string getDevicePlatform() { return "android"; }

    // From the host; empty when unavailable.
    static std::string getDeviceManufacturer();
    static std::string getDeviceModel();
    static std::string getDeviceUniqueIdentifier();
    // "android " followed by the host's text; empty when the host does not tell.
    static std::string getDeviceOSVersion();

    // Blocks for at most `timeout`: true when a GET of the probe address (the build setting
    // CONNECTIVITY_PROBE_URL) completes without a transport error. False when no address is set.
    static bool isInternetAvailable(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    static bool isInternetAvailable(const std::string& probeUrl, std::chrono::milliseconds timeout);

    static std::string getStringFromInt(int value);
    static std::string getStringFromLong(long value);
    static std::string getStringFromfloat(float value);
    static std::string getStringFromDouble(double value);
    // "{x,y}" of the truncated coordinates.
    static std::string getStringFromPoint(const engine::Vec2& point);
    static std::string getStdStringWithFormat(const char* format, ...)
        __attribute__((format(printf, 1, 2)));
    // Removes every "," and reads a double (0 when the rest is not a number).
    static double getNumberFromFormattedString(const std::string& text);
    // The non-empty pieces between any of the delimiter characters.
    static std::vector<std::string> tokenizeString(const std::string& text,
                                                   const std::string& delimiters);
    // Replaces the first occurrence of `from`; false when either text is empty or `from` does
    // not occur.
    static bool replace(std::string& text, const std::string& from, const std::string& to);

    // JSON text to value; a null value when it does not parse. JSON nulls become empty texts.
    static engine::Value convertDocumentToCObject(const std::string& jsonText);
    // A parsed value as the game reads it: JSON nulls (kept as null by the engine's
    // conversion) become empty texts, everything else is unchanged.
    static engine::Value parse(const engine::Value& jsonValue);

    // Writes bytes atomically; true when all were written.
    static bool writeToFile(const std::string& path, const char* data, std::size_t length);

    // --- views (library game_modulecommon_ui, so the modules above stay free of widgets) ---
    // Shrinks the font by whole points, never below 1, until the text wrapped at the label's
    // width fits its content size; returns the size it ends with. An empty text or a label
    // without a box keeps its size.
    static float autofitString(engine::Text* text);
    static float autofitString(engine::TextBMFont* bitmapText);
    // Scales the label down so that its scaled width fits `size.width` less twice `padding`;
    // never enlarges it. Any node will do: only its content size and scale are used.
    static void autofitString(engine::Node* bitmapText, const engine::Size& size, float padding);
    // The loading overlay modules show while they wait: colour (0, 2, 12), opacity 180.
    static engine::RefPtr<CommonLoadingLayer> getLoadingLayer();
};
