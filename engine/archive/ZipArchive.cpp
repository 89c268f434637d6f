/*
 * Reads ZIP archives from a file or from memory through libzip, without ever writing to them. Both
 * open functions put the libzip archive into a Handle, then have loadEntries build the entry list
 * once; an archive that fails either step is not returned. Lookups search that list, and reading
 * goes back to libzip with the stored index, passing the data on in chunks. Failures are reported
 * by the return value, with a message in the optional error string.
 */
#include "engine/archive/ZipArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>

namespace engine {

namespace {

// The text belongs to the error object, so it is copied into a string before zip_error_fini
// releases it.
std::string libzipMessage(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    return message;
}

// Returns false in every case so that callers can report and fail in one statement. A null error
// just drops the message.
bool failWith(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

}  // namespace

struct ZipArchive::Handle {
    zip_t* archive = nullptr;
    std::string bytes;  // backing store of an archive opened from memory
    // The destructor body runs before the members are destroyed, so libzip lets go of the archive
    // while bytes still exists. zip_discard closes without writing anything back.
    ~Handle() {
        if (archive) {
            zip_discard(archive);
        }
    }
};

ZipArchive::ZipArchive(std::unique_ptr<Handle> handle, std::string source)
    : m_handle(std::move(handle)), m_source(std::move(source)) {}

// Defined here because destroying the unique_ptr needs the complete Handle type.
ZipArchive::~ZipArchive() = default;

std::unique_ptr<ZipArchive> ZipArchive::openFile(const std::string& path, std::string* error) {
    auto handle = std::make_unique<Handle>();
    int code = 0;
    // ZIP_CHECKCONS adds stricter consistency checks, so archives with contradictory headers are
    // refused at opening.
    handle->archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!handle->archive) {
        failWith(error, path + ": not a readable ZIP archive: " + libzipMessage(code));
        return nullptr;
    }
    std::unique_ptr<ZipArchive> archive(new ZipArchive(std::move(handle), path));
    if (!archive->loadEntries(error)) {
        return nullptr;
    }
    return archive;
}

std::unique_ptr<ZipArchive> ZipArchive::openMemory(std::string bytes, const std::string& source,
                                                   std::string* error) {
    if (bytes.empty()) {
        failWith(error, source + ": empty, not a ZIP archive");
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    handle->bytes = std::move(bytes);
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The 0 tells libzip not to free the buffer. It does not copy it either, so bytes must stay
    // unchanged while the archive is open; moving the unique_ptr later leaves the Handle, and so
    // the buffer, in place.
    zip_source_t* zipSource =
        zip_source_buffer_create(handle->bytes.data(), handle->bytes.size(), 0, &zipError);
    if (zipSource) {
        handle->archive = zip_open_from_source(zipSource, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
        if (!handle->archive) {
            // libzip takes over the source only when opening succeeds; after a failure it still
            // has to be freed here.
            zip_source_free(zipSource);
        }
    }
    // Catches both a source that could not be created and an archive that could not be opened;
    // zipError describes whichever failed.
    if (!handle->archive) {
        failWith(error, source + ": not a readable ZIP archive: " + zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_error_fini(&zipError);
    std::unique_ptr<ZipArchive> archive(new ZipArchive(std::move(handle), source));
    if (!archive->loadEntries(error)) {
        return nullptr;
    }
    return archive;
}

bool ZipArchive::loadEntries(std::string* error) {
    zip_int64_t count = zip_get_num_entries(m_handle->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // One unreadable or nameless entry rejects the whole archive. An archive with no entries
        // loads successfully with an empty list.
        if (zip_stat_index(m_handle->archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME)) {
            return failWith(error, m_source + ": entry " + std::to_string(i) +
                                       " cannot be read: " + zip_strerror(m_handle->archive));
        }
        ZipEntry entry;
        entry.index = static_cast<std::uint64_t>(i);
        entry.name = stat.name;
        // An unknown size is stored as 0, so streamImpl will later fail such an entry if it yields
        // any data.
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        entry.compressedSize = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
        // ZIP marks directories by a trailing slash in the name.
        entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_handle->archive, entry.index, 0, &system,
                                             &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // For entries made on Unix the upper 16 bits hold the file mode. Attributes of
            // 0xA1FF0000 give 0xA1FF, octal 120777, which is a symbolic link.
            mode_t mode = static_cast<mode_t>(attributes >> 16);
            entry.isSymlink = S_ISLNK(mode);
        }
        m_entries.push_back(std::move(entry));
    }
    return true;
}

// Compares names exactly, including case, and returns the first match if a name occurs twice. The
// pointer refers into m_entries, so it is valid only while that list is unchanged.
const ZipEntry* ZipArchive::findEntry(const std::string& name) const {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const ZipEntry& e) { return e.name == name; });
    return it == m_entries.end() ? nullptr : &*it;
}

std::optional<std::string> ZipArchive::readEntry(const std::string& name,
                                                 std::string* error) const {
    const ZipEntry* entry = findEntry(name);
    if (!entry) {
        failWith(error, m_source + ": no entry named " + name);
        return std::nullopt;
    }
    return readEntry(*entry, error);
}

std::optional<std::string> ZipArchive::readEntry(const ZipEntry& entry, std::string* error) const {
    std::string data;
    // The declared size may lie; reserve only a sane amount up front.
    data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, 64u << 20)));
    bool ok = streamEntry(
        entry,
        [&data](const char* chunk, std::size_t size) {
            data.append(chunk, size);
            return true;
        },
        error);
    // Data collected before the failure is dropped, so callers get the complete entry or nothing.
    if (!ok) {
        return std::nullopt;
    }
    return data;
}

// Hands over chunks of at most 64 KiB as they are read, before the final checks. A false result
// can therefore follow chunks the sink has already accepted, and the caller must discard them. The
// sink stops the reading by returning false.
bool ZipArchive::streamImpl(const ZipEntry& entry, bool (*sink)(void*, const char*, std::size_t),
                            void* context, std::string* error) const {
    const std::string where = m_source + ": entry " + entry.name;
    zip_file_t* file = zip_fopen_index(m_handle->archive, entry.index, 0);
    if (!file) {
        return failWith(error, where + ": " + zip_strerror(m_handle->archive));
    }
    char buffer[64 * 1024];
    std::uint64_t total = 0;
    for (;;) {
        zip_int64_t n = zip_fread(file, buffer, sizeof(buffer));
        if (n < 0) {
            // The message is built before zip_fclose, which frees the file that owns the error
            // text.
            std::string message = where + ": " + zip_file_strerror(file);
            zip_fclose(file);
            return failWith(error, message);
        }
        if (n == 0) {
            break;
        }
        total += static_cast<std::uint64_t>(n);
        if (!sink(context, buffer, static_cast<std::size_t>(n))) {
            zip_fclose(file);
            return failWith(error, where + ": could not be stored");
        }
    }
    // zip_fclose returns its error as a code, and the file is gone afterwards, so the text comes
    // from libzipMessage.
    int closed = zip_fclose(file);
    if (closed != 0) {
        return failWith(error, where + ": " + libzipMessage(closed));
    }
    // Too little and too much data both fail: an entry declared as 100 bytes that yields 90 or 110
    // is rejected.
    if (total != entry.size) {
        return failWith(error, where + ": holds " + std::to_string(total) +
                                   " bytes, the archive declares " + std::to_string(entry.size));
    }
    return true;
}

}  // namespace engine
