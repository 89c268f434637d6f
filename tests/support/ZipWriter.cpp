/*
 * Builds a ZIP archive in memory. The add methods only queue entries; bytes() then walks the queue
 * once, appending each local header and its data to the output while it collects the matching
 * central directory record in a second string. Joining the two and adding the end record completes
 * the archive, which writeTo puts in a file. Names, sizes and modes go out exactly as queued.
 */
#include "tests/support/ZipWriter.h"

#include <fstream>

namespace test_support {

namespace {

// ZIP fields are little-endian, so the low byte goes first: 0x0403 is written as 03 04. Bits above
// the sixteenth are dropped.
void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

}  // namespace

std::uint32_t crc32(const std::string& data) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) {
            // `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied only for a set bit, without a branch.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void ZipWriter::addFile(const std::string& name, const std::string& data) {
    m_entries.push_back({name, data, static_cast<std::uint32_t>(data.size()), 0100644});
}

void ZipWriter::addDirectory(const std::string& name) {
    m_entries.push_back({name, "", 0, 040755});
}

void ZipWriter::addSymlink(const std::string& name, const std::string& linkTarget) {
    // A symbolic link is stored as an entry whose data is the target path; the mode 0120777 is
    // what marks it as a link.
    m_entries.push_back({name, linkTarget, static_cast<std::uint32_t>(linkTarget.size()), 0120777});
}

void ZipWriter::addFileWithDeclaredSize(const std::string& name, const std::string& data,
                                        std::uint32_t declaredSize) {
    m_entries.push_back({name, data, declaredSize, 0100644});
}

std::string ZipWriter::bytes() const {
    std::string out;
    std::string central;
    for (const Entry& e : m_entries) {
        // Taken before the header is appended, so it points at this entry's signature, which the
        // central record must refer to.
        std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        std::uint32_t crc = crc32(e.data);
        // Local file header.
        put32(out, 0x04034b50);
        put16(out, 20);    // version needed
        put16(out, 0);     // flags
        put16(out, 0);     // stored
        put16(out, 0);     // time
        put16(out, 0x21);  // date 1980-01-01
        put32(out, crc);
        put32(out, static_cast<std::uint32_t>(e.data.size()));
        // Only the uncompressed size takes the declared value. The compressed size before it stays
        // true, so a reader can still step over the data.
        put32(out, e.declaredSize);
        put16(out, static_cast<std::uint32_t>(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += e.data;
        // Central directory record.
        put32(central, 0x02014b50);
        put16(central, (3u << 8) | 20u);  // made by Unix
        put16(central, 20);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, static_cast<std::uint32_t>(e.data.size()));
        put32(central, e.declaredSize);
        put16(central, static_cast<std::uint32_t>(e.name.size()));
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        // The Unix mode belongs in the upper half of the external attributes; the "made by Unix"
        // host byte above tells readers to look there.
        put32(central, e.unixMode << 16);
        put32(central, offset);
        central += e.name;
    }
    std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(m_entries.size()));
    put16(out, static_cast<std::uint32_t>(m_entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

bool ZipWriter::writeTo(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << bytes();
    return static_cast<bool>(out);
}

}  // namespace test_support
