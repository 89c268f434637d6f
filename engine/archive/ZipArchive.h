#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

struct ZipEntry {
    std::uint64_t index = 0;
    std::string name;        // as stored, "/" separated; folders end in "/"
    std::uint64_t size = 0;  // uncompressed, as declared by the archive
    std::uint64_t compressedSize = 0;
    bool isDirectory = false;
    bool isSymlink = false;  // stored with Unix symbolic-link attributes
};

// A ZIP archive opened for reading (over libzip), from a file or from bytes in memory such as
// a downloaded answer. Opening checks the archive's structure; reading an entry checks its
// checksum. Errors name the archive (and the entry).
class ZipArchive {
public:
    static std::unique_ptr<ZipArchive> openFile(const std::string& path,
                                                std::string* error = nullptr);
    // `source` names the bytes in messages, e.g. the address they came from.
    static std::unique_ptr<ZipArchive> openMemory(std::string bytes, const std::string& source,
                                                  std::string* error = nullptr);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::string& getSource() const { return m_source; }
    // In archive order.
    const std::vector<ZipEntry>& getEntries() const { return m_entries; }
    const ZipEntry* findEntry(const std::string& name) const;

    std::optional<std::string> readEntry(const std::string& name,
                                         std::string* error = nullptr) const;
    std::optional<std::string> readEntry(const ZipEntry& entry, std::string* error = nullptr) const;
    // Streams an entry to `sink` in chunks (for large entries); stops and fails when the sink
    // returns false or the data does not match its checksum.
    template <typename Sink>
    bool streamEntry(const ZipEntry& entry, Sink&& sink, std::string* error = nullptr) const;

private:
    struct Handle;
    ZipArchive(std::unique_ptr<Handle> handle, std::string source);
    bool streamImpl(const ZipEntry& entry, bool (*sink)(void*, const char*, std::size_t),
                    void* context, std::string* error) const;
    bool loadEntries(std::string* error);

    std::unique_ptr<Handle> m_handle;
    std::string m_source;
    std::vector<ZipEntry> m_entries;
};

template <typename Sink>
bool ZipArchive::streamEntry(const ZipEntry& entry, Sink&& sink, std::string* error) const {
    auto call = [](void* context, const char* data, std::size_t size) {
        return (*static_cast<std::remove_reference_t<Sink>*>(context))(data, size);
    };
    return streamImpl(entry, call, &sink, error);
}

}  // namespace engine
