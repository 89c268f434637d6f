#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host {

// File in the writable directory that keeps the per-user device identifier.
inline constexpr const char* DEVICE_IDENTIFIER_FILE_NAME = "device-identifier";

struct DeviceIdentifierResult {
    // A lower-case version-4 UUID; empty when none could be kept (the game then treats the
    // identifier as unavailable rather than inventing a new user on every start).
    std::string identifier;
    bool created = false;               // a new identifier was stored by this call
    std::vector<std::string> problems;  // damaged or unwritable files, each naming the file
};

// The stable identifier of this user on this machine: read from `writableDirectory`, or
// created there once. Creation never overwrites an identifier another process stored first;
// a damaged file is replaced by a new identifier and reported.
DeviceIdentifierResult loadOrCreateDeviceIdentifier(const std::filesystem::path& writableDirectory);

// True for the canonical text form "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" (lower-case hex).
bool isValidDeviceIdentifier(const std::string& text);

}  // namespace host
