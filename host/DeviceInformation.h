#pragma once

#include <filesystem>
#include <string>

namespace host {

// Where the desktop host reads the machine's description; tests point these at fixtures.
struct DeviceInformationSources {
    std::filesystem::path dmiDirectory = "/sys/class/dmi/id";
    std::filesystem::path osReleaseFile = "/etc/os-release";
    std::filesystem::path osReleaseFallbackFile = "/usr/lib/os-release";
};

// Each text is empty when the machine does not tell.
struct DeviceInformation {
    std::string manufacturer;  // DMI system vendor, else board vendor
    std::string model;         // DMI product name, else board name, else the machine type
    std::string osVersion;     // os-release PRETTY_NAME, else NAME VERSION_ID, else uname
};

DeviceInformation readDeviceInformation(const DeviceInformationSources& sources = {});

// The value of `key` in an os-release file's text (quotes and escapes removed), empty when
// the key is absent.
std::string osReleaseValue(const std::string& osReleaseText, const std::string& key);

// A DMI field as firmware writes it, or empty for the placeholders vendors leave in unset
// fields ("To be filled by O.E.M.", "Default string", ...).
std::string meaningfulDmiValue(const std::string& raw);

}  // namespace host
