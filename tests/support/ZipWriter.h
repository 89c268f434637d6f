#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// Writes ZIP archives entry by entry with whatever names and attributes a test needs,
// including ones no honest tool produces (absolute names, "..", symbolic links). Entries are
// stored uncompressed.
class ZipWriter {
public:
    void addFile(const std::string& name, const std::string& data);
    void addDirectory(const std::string& name);  // name should end in "/"
    void addSymlink(const std::string& name, const std::string& linkTarget);
    // Declares a size other than the data's (a lying header).
    void addFileWithDeclaredSize(const std::string& name, const std::string& data,
                                 std::uint32_t declaredSize);

    std::string bytes() const;
    bool writeTo(const std::string& path) const;

private:
    struct Entry {
        std::string name;
        std::string data;
        std::uint32_t declaredSize;
        std::uint32_t unixMode;
    };
    std::vector<Entry> m_entries;
};

std::uint32_t crc32(const std::string& data);

}  // namespace test_support
