/*
 * Turns a property list file into one of three results: missing (nothing set), unusable (exists
 * and error set) or read (exists and value set).
 */
#include "host/SettingsFileReader.h"

#include "engine/files/PropertyList.h"
#include "host/HostFiles.h"

namespace host {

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
    std::string error;
    result.value = engine::parsePropertyList(read.contents, &error, file.string());
    // The path is put in front only when the parser's message lacks it, so it is not named twice.
    if (!result.value) {
        result.error =
            error.find(file.string()) == std::string::npos ? file.string() + ": " + error : error;
    }
    return result;
}

}  // namespace host
