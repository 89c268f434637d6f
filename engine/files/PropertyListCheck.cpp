/*
 * Scans raw property-list bytes without building values and returns the first reason to refuse
 * them, or nothing. The first six bytes pick the route: "bplist" leads to a walk over the binary
 * object table, anything else to one forward scan of the text as XML. Both look for NUL characters
 * in text and for arrays and dictionaries nested beyond maxDepth; the walk also refuses a
 * container that holds itself. Input too damaged to follow gives nothing rather than a message, so
 * an empty result does not mean the bytes are well formed.
 */
#include "engine/files/PropertyListCheck.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

std::string atByte(std::size_t offset) {
    return " at byte " + std::to_string(offset);
}

// "&#0;", "&#x00;": a character reference that names the NUL character.
bool isNulReference(std::string_view bytes, std::size_t amp) {
    // The caller has already matched "&#", so this start is at most bytes.size().
    std::size_t i = amp + 2;
    bool hex = i < bytes.size() && (bytes[i] == 'x' || bytes[i] == 'X');
    if (hex) {
        ++i;
    }
    std::size_t digits = 0;
    for (; i < bytes.size() && bytes[i] == '0'; ++i) {
        ++digits;
    }
    // The semicolon must follow the zeros directly: "&#00;" matches, "&#10;" stops at the 1 and
    // does not, and "&#;" fails for want of a digit.
    return digits > 0 && i < bytes.size() && bytes[i] == ';';
}

// Keeps a count of open array and dict tags instead of matching them by name, so it needs no stack
// of its own.
std::optional<std::string> checkXml(std::string_view bytes, int maxDepth) {
    int depth = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\0') {
            return "holds a NUL character" + atByte(i) + " (XML cannot hold one)";
        }
        if (c == '&' && i + 1 < bytes.size() && bytes[i + 1] == '#' && isNulReference(bytes, i)) {
            return "names the NUL character" + atByte(i) + " (a text cannot hold one)";
        }
        if (c != '<') {
            continue;
        }
        if (bytes.compare(i, 4, "<!--") == 0) {
            const std::size_t end = bytes.find("-->", i + 4);
            if (end == std::string_view::npos) {
                return std::nullopt;  // unterminated comment: libplist refuses it
            }
            // Tags inside a comment do not count as nesting. This lands on the closing '>', and
            // the loop's ++i steps past it.
            i = end + 2;
            continue;
        }
        const bool closing = i + 1 < bytes.size() && bytes[i + 1] == '/';
        // At most bytes.size(), even when '<' or "</" ends the text; compare() would throw for a
        // start beyond that.
        const std::size_t nameStart = i + (closing ? 2 : 1);
        const bool container =
            bytes.compare(nameStart, 5, "array") == 0 || bytes.compare(nameStart, 4, "dict") == 0;
        if (!container) {
            continue;
        }
        const std::size_t end = bytes.find('>', nameStart);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        if (closing) {
            // A stray closing tag stays at 0. A negative depth would let later tags nest deeper
            // than maxDepth before being noticed.
            depth = depth > 0 ? depth - 1 : 0;
        } else if (bytes[end - 1] != '/' && ++depth > maxDepth) {
            // A self-closing <array/> opens nothing and adds no level. With maxDepth 2,
            // "<array><dict><array>" is refused at the third tag, byte 13.
            return "nests lists deeper than " + std::to_string(maxDepth) + " levels" + atByte(i);
        }
        i = end;
    }
    return std::nullopt;
}

// Binary property lists: objects are reached through an offset table described by the last
// 32 bytes; containers hold object references.
class BinaryWalker {
public:
    explicit BinaryWalker(std::string_view bytes) : m_bytes(bytes) {}

    std::optional<std::string> check(int maxDepth) {
        // The smallest size with room for an 8-byte header and the 32-byte trailer; it also keeps
        // the subtraction below from wrapping.
        if (m_bytes.size() < 8 + 32) {
            return std::nullopt;
        }
        const std::size_t trailer = m_bytes.size() - 32;
        m_offsetSize = byteAt(trailer + 6);
        m_refSize = byteAt(trailer + 7);
        const std::uint64_t objects = readBigEndian(trailer + 8, 8);
        const std::uint64_t root = readBigEndian(trailer + 16, 8);
        m_offsetTable = readBigEndian(trailer + 24, 8);
        // Once this passes, each index below the object count has a whole table entry in front of
        // the trailer, which objectOffset relies on. Dividing avoids the overflow that objects *
        // m_offsetSize could have: a table at 100, a trailer at 110 and 2-byte offsets leave room
        // for 5 objects. Capping the count by the file size also bounds the vectors that walk
        // allocates.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 ||
            objects == 0 || objects > m_bytes.size() || root >= objects ||
            m_offsetTable >= trailer || (trailer - m_offsetTable) / m_offsetSize < objects) {
            return std::nullopt;  // libplist refuses a damaged trailer
        }
        m_objectCount = objects;
        return walk(root, maxDepth);
    }

private:
    // Where the walk stands in one open container. Keeping this on a heap-allocated stack is what
    // replaces recursion.
    struct Container {
        std::uint64_t refsAt = 0;  // byte offset of the first reference
        std::uint64_t refCount = 0;
        std::uint64_t next = 0;  // next reference to visit
        int height = 0;          // deepest nesting found below this object so far
    };

    // InProgress objects are on the stack, so meeting one again means a cycle. Done objects have
    // been fully checked and their height is final.
    enum : std::uint8_t { Unvisited, InProgress, Done };

    // Does no bounds check; callers must have established the range. The cast keeps bytes from
    // 0x80 up from turning negative and spoiling the shifts in readBigEndian.
    unsigned byteAt(std::uint64_t offset) const {
        return static_cast<unsigned char>(m_bytes[static_cast<std::size_t>(offset)]);
    }

    std::uint64_t readBigEndian(std::uint64_t offset, unsigned size) const {
        std::uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i) {
            value = (value << 8) | byteAt(offset + i);
        }
        return value;
    }

    bool inFile(std::uint64_t offset, std::uint64_t length) const {
        // Subtracts instead of adding, since offset + length could wrap around and look small.
        return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }

    // The object's marker offset, or nothing when the table points outside the file.
    std::optional<std::uint64_t> objectOffset(std::uint64_t index) const {
        const std::uint64_t offset =
            readBigEndian(m_offsetTable + index * m_offsetSize, m_offsetSize);
        // Objects must start before the offset table, which also guarantees that the marker byte
        // can be read.
        return offset < m_offsetTable ? std::optional<std::uint64_t>(offset) : std::nullopt;
    }

    // Element count after a marker (the low nibble, or a following integer when it is 0xF);
    // `payload` is set to the first byte after the count.
    std::optional<std::uint64_t> countAt(std::uint64_t marker, std::uint64_t& payload) const {
        const unsigned info = byteAt(marker) & 0x0F;
        payload = marker + 1;
        if (info != 0x0F) {
            return info;
        }
        if (!inFile(payload, 1) || (byteAt(payload) & 0xF0) != 0x10) {
            return std::nullopt;
        }
        // The low nibble is a power of two. For the bytes 0x11 0x01 0x2C after the marker, size is
        // 2, the count is 300 and payload ends up at marker + 4.
        const unsigned size = 1u << (byteAt(payload) & 0x0F);
        if (size > 8 || !inFile(payload + 1, size)) {
            return std::nullopt;
        }
        const std::uint64_t count = readBigEndian(payload + 1, size);
        payload += 1 + size;
        return count;
    }

    // Looks at one object: a problem, or (through `container`) its references to visit.
    std::optional<std::string> inspect(std::uint64_t index, Container& container,
                                       bool& isContainer) const {
        isContainer = false;
        const auto marker = objectOffset(index);
        if (!marker) {
            return std::nullopt;
        }
        const unsigned type = byteAt(*marker) >> 4;
        // 0x5 is text in one-byte units, 0x6 text in two-byte units, 0xA an array and 0xD a
        // dictionary. Other types pass as leaves.
        if (type != 0x5 && type != 0x6 && type != 0xA && type != 0xD) {
            return std::nullopt;
        }
        std::uint64_t payload = 0;
        const auto count = countAt(*marker, payload);
        if (!count) {
            return std::nullopt;
        }
        if (type == 0x5 || type == 0x6) {
            const std::uint64_t unit = type == 0x5 ? 1 : 2;
            // The count is bounded before the product is trusted: 2^63 units of 2 bytes would wrap
            // to 0 and seem to fit.
            if (*count > m_bytes.size() || !inFile(payload, *count * unit)) {
                return std::nullopt;
            }
            for (std::uint64_t i = 0; i < *count; ++i) {
                const std::uint64_t at = payload + i * unit;
                // In two-byte text a single zero byte is normal ('A' is 00 41); only a unit with
                // both bytes zero is NUL.
                if (byteAt(at) == 0 && (unit == 1 || byteAt(at + 1) == 0)) {
                    return "holds a NUL character in a text" + atByte(at);
                }
            }
            return std::nullopt;
        }
        // A dictionary has one reference per key and one per value, and both are followed. Should
        // the doubling wrap, the count test on the next line still rejects it.
        const std::uint64_t refs = type == 0xD ? *count * 2 : *count;
        if (*count > m_bytes.size() || !inFile(payload, refs * m_refSize)) {
            return std::nullopt;
        }
        isContainer = true;
        container.refsAt = payload;
        container.refCount = refs;
        return std::nullopt;
    }

    // Depth-first walk that expands each object once. A shared object is answered from its stored
    // height, so arrays that each refer twice to the next one do not double the work at each
    // level.
    std::optional<std::string> walk(std::uint64_t root, int maxDepth) {
        std::vector<std::uint8_t> state(static_cast<std::size_t>(m_objectCount), Unvisited);
        std::vector<int> heights(static_cast<std::size_t>(m_objectCount), 0);
        std::vector<std::pair<std::uint64_t, Container>> stack;
        auto enter = [&](std::uint64_t index) -> std::optional<std::string> {
            Container container;
            bool isContainer = false;
            if (auto problem = inspect(index, container, isContainer)) {
                return problem;
            }
            if (!isContainer) {
                state[index] = Done;
                return std::nullopt;
            }
            // The stack holds the open ancestors, so its size plus one is the level of the new
            // container; the root is level 1.
            if (static_cast<int>(stack.size()) + 1 > maxDepth) {
                return "nests lists deeper than " + std::to_string(maxDepth) + " levels";
            }
            state[index] = InProgress;
            stack.emplace_back(index, container);
            return std::nullopt;
        };
        if (auto problem = enter(root)) {
            return problem;
        }
        while (!stack.empty()) {
            auto& [index, container] = stack.back();
            if (container.next == container.refCount) {
                state[index] = Done;
                // Leaves keep height 0, an empty container gets 1, and an array holding an empty
                // array gets 2.
                heights[index] = container.height + 1;
                // Copied before pop_back, because index refers into the entry being removed.
                const int height = heights[index];
                stack.pop_back();
                if (!stack.empty() && stack.back().second.height < height) {
                    stack.back().second.height = height;
                }
                continue;
            }
            const std::uint64_t child =
                readBigEndian(container.refsAt + container.next * m_refSize, m_refSize);
            // Must happen before enter(), whose emplace_back may reallocate the stack and leave
            // `container` dangling.
            ++container.next;
            if (child >= m_objectCount) {
                continue;  // libplist refuses the dangling reference
            }
            if (state[child] == InProgress) {
                return std::string("refers to itself (a list inside itself)");
            }
            if (state[child] == Done) {
                // The child may first have been met nearer the root, where it fitted. With
                // maxDepth 4, a child of height 3 is fine under one open container (1 + 3) but
                // refused under two (2 + 3).
                if (static_cast<int>(stack.size()) + heights[child] > maxDepth) {
                    return "nests lists deeper than " + std::to_string(maxDepth) + " levels";
                }
                container.height = std::max(container.height, heights[child]);
                continue;
            }
            if (auto problem = enter(child)) {
                return problem;
            }
        }
        return std::nullopt;
    }

    std::string_view m_bytes;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    std::uint64_t m_offsetTable = 0;
    std::uint64_t m_objectCount = 0;
};

}  // namespace

std::optional<std::string> findPropertyListHazard(std::string_view bytes, int maxDepth) {
    // Input shorter than six bytes takes the XML route, and empty input yields nothing.
    if (bytes.substr(0, 6) == "bplist") {
        return BinaryWalker(bytes).check(maxDepth);
    }
    return checkXml(bytes, maxDepth);
}

}  // namespace engine
