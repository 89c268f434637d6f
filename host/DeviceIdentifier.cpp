/*
 * Keeps one random UUID per writable directory in a small text file and gives the same one back on
 * later calls. loadOrCreateDeviceIdentifier runs up to three rounds of read, check and, where
 * needed, write. The file on disk decides: an identifier is returned only after it was read from
 * the file or after this call created the file exclusively. Whatever goes wrong is collected as
 * text in the result, with the identifier left empty if none could be settled.
 */
#include "host/DeviceIdentifier.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "host/HostFiles.h"

namespace host {
namespace {

std::string newIdentifier() {
    // Boost's generator draws from the operating system's entropy source.
    boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

// Expects text that is already trimmed. An upper-case UUID fails here, so a file holding one is
// treated as damaged.
bool isValidDeviceIdentifier(const std::string& text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return false;
            }
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    // Index 19 opens the fourth group and index 14 the third. The variant's top two bits are
    // binary 10, which leaves the hex digits 8, 9, a and b.
    const char variant = text[19];
    return text[14] == '4' &&
           (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

DeviceIdentifierResult loadOrCreateDeviceIdentifier(
    const std::filesystem::path& writableDirectory) {
    DeviceIdentifierResult result;
    const std::filesystem::path file = writableDirectory / DEVICE_IDENTIFIER_FILE_NAME;

    std::error_code error;
    std::filesystem::create_directories(writableDirectory, error);
    if (error) {
        result.problems.push_back(writableDirectory.string() +
                                  ": cannot create the writable directory: " + error.message());
        return result;
    }

    // An identifier file holds one line; anything much longer is damage, not an identifier.
    constexpr std::size_t MAX_IDENTIFIER_FILE_BYTES = 256;
    // A few rounds: another process may store or replace the identifier between our read and
    // our write; what ends up on disk is what every process uses.
    std::string stored;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const FileReadResult existing = readWholeFile(file, MAX_IDENTIFIER_FILE_BYTES);
        if (existing.status == FileReadStatus::Ok) {
            const std::string text = trimmed(existing.contents);
            if (isValidDeviceIdentifier(text)) {
                result.identifier = text;
                // `stored` is non-empty only after an earlier round replaced a damaged file. If
                // another process has replaced it since, the texts differ: its identifier is
                // returned and `created` stays false.
                result.created = !stored.empty() && stored == text;
                return result;
            }
            // The new value is not returned straight away. The next round reads the file back, so
            // a replacement made by another process in the meantime is picked up instead of this
            // one.
            stored = newIdentifier();
            const std::string problem = replaceFileAtomically(file, stored + "\n");
            if (!problem.empty()) {
                result.problems.push_back(problem);
                return result;
            }
            result.problems.push_back(file.string() + ": damaged device identifier " +
                                      quotedForMessage(existing.contents) +
                                      " replaced by a new one");
            continue;
        }
        // An unreadable file is left as it is; only contents that were read and failed the check
        // get replaced.
        if (existing.status == FileReadStatus::Unreadable) {
            result.problems.push_back(existing.error);
            return result;
        }

        const std::string identifier = newIdentifier();
        const CreateResult created = createFileExclusively(file, identifier + "\n");
        if (created.status == CreateStatus::Created) {
            result.identifier = identifier;
            result.created = true;
            return result;
        }
        if (created.status == CreateStatus::Failed) {
            result.problems.push_back(created.error);
            return result;
        }
        // AlreadyExists: another process won; read its identifier on the next round.
    }
    result.problems.push_back(file.string() + ": device identifier keeps changing; not used");
    return result;
}

}  // namespace host
