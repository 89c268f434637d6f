/*
 * Describes the machine by manufacturer, model and operating system version, taken from the DMI
 * files, os-release and uname. readDeviceInformation tries the sources in order of preference and
 * keeps the first text that is not empty. For this to work, the helpers return an empty string
 * alike for a missing file, an unreadable one and a vendor placeholder.
 */
#include "host/DeviceInformation.h"

#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>

#include "host/HostFiles.h"

namespace host {
namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Device texts end up in analytics payloads and log lines: printable ASCII only.
std::string printable(const std::string& text) {
    // Other bytes are dropped, not replaced, so a letter stored as two UTF-8 bytes vanishes whole.
    // A tab becomes a space to keep the words around it apart.
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            result += c;
        } else if (c == '\t') {
            result += ' ';
        }
    }
    return result;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 0x7f can have.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string readFirstLine(const std::filesystem::path& file) {
    const FileReadResult read = readWholeFile(file);
    if (read.status != FileReadStatus::Ok) {
        return {};
    }
    // Without a newline, find returns npos and substr keeps the whole text.
    const std::string firstLine = read.contents.substr(0, read.contents.find('\n'));
    return printable(trimmed(firstLine));
}

std::string dmiField(const DeviceInformationSources& sources, const char* name) {
    return meaningfulDmiValue(readFirstLine(sources.dmiDirectory / name));
}

// The fallback is read only when the first file is missing or unreadable. The two are not merged,
// and a readable but empty first file ends the search.
std::string readOsRelease(const DeviceInformationSources& sources) {
    for (const auto& file : {sources.osReleaseFile, sources.osReleaseFallbackFile}) {
        const FileReadResult read = readWholeFile(file);
        if (read.status == FileReadStatus::Ok) {
            return read.contents;
        }
    }
    return {};
}

std::string osVersionFrom(const std::string& osRelease) {
    const std::string pretty = printable(osReleaseValue(osRelease, "PRETTY_NAME"));
    if (!pretty.empty()) {
        return pretty;
    }
    const std::string name = printable(osReleaseValue(osRelease, "NAME"));
    const std::string version = printable(osReleaseValue(osRelease, "VERSION_ID"));
    // A version without a name is not used; uname answers instead. NAME "Debian GNU/Linux" with
    // VERSION_ID "12" gives "Debian GNU/Linux 12".
    if (!name.empty()) {
        return version.empty() ? name : name + " " + version;
    }
    utsname system{};
    if (::uname(&system) == 0) {
        return printable(trimmed(std::string(system.sysname) + " " + system.release));
    }
    return {};
}

std::string machineType() {
    utsname system{};
    if (::uname(&system) == 0) {
        return printable(system.machine);
    }
    return {};
}

}  // namespace

// Compares the whole trimmed value without regard to case: "Unknown" becomes empty while "Unknown
// Devices" is kept in its own spelling. New entries in the list must be lower-case, since they are
// compared with the lowered value.
std::string meaningfulDmiValue(const std::string& raw) {
    const std::string value = trimmed(raw);
    static const std::array<const char*, 11> placeholders = {"to be filled by o.e.m.",
                                                             "default string",
                                                             "system manufacturer",
                                                             "system product name",
                                                             "not applicable",
                                                             "not specified",
                                                             "none",
                                                             "o.e.m.",
                                                             "oem",
                                                             "unknown",
                                                             "0123456789"};
    const std::string lower = lowerCase(value);
    for (const char* placeholder : placeholders) {
        if (lower == placeholder) {
            return {};
        }
    }
    return value;
}

std::string osReleaseValue(const std::string& osReleaseText, const std::string& key) {
    std::istringstream lines(osReleaseText);
    std::string line;
    const std::string prefix = key + "=";
    while (std::getline(lines, line)) {
        line = trimmed(line);
        // rfind with position 0 matches only at the start of the line, so "NAME=" does not match
        // inside "PRETTY_NAME=". The first matching line wins.
        if (line.rfind(prefix, 0) != 0) {
            continue;
        }
        std::string value = line.substr(prefix.size());
        // At least two characters are required, or a lone quote would count as both the opening
        // and the closing one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            const char quote = value.front();
            value = value.substr(1, value.size() - 2);
            if (quote == '"') {
                // Shell double-quote escapes: \" \\ \$ \`
                std::string unescaped;
                for (std::size_t i = 0; i < value.size(); ++i) {
                    // Drops the backslash and keeps the character after it, so \"A\" becomes "A".
                    // A single backslash at the very end stays. Text in single quotes skips this
                    // step and is taken literally.
                    if (value[i] == '\\' && i + 1 < value.size()) {
                        ++i;
                    }
                    unescaped += value[i];
                }
                value = unescaped;
            }
        }
        return value;
    }
    return {};
}

DeviceInformation readDeviceInformation(const DeviceInformationSources& sources) {
    DeviceInformation information;
    information.manufacturer = dmiField(sources, "sys_vendor");
    if (information.manufacturer.empty()) {
        information.manufacturer = dmiField(sources, "board_vendor");
    }
    information.model = dmiField(sources, "product_name");
    if (information.model.empty()) {
        information.model = dmiField(sources, "board_name");
    }
    // Last resort when DMI names neither product nor board: the hardware name from uname, such as
    // "x86_64".
    if (information.model.empty()) {
        information.model = machineType();
    }
    information.osVersion = osVersionFrom(readOsRelease(sources));
    return information;
}

}  // namespace host
