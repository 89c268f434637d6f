#pragma once

#include <cstring>
#include <string>
#include <type_traits>

#include "game/outcome/RoundStatistics.h"
#include "game/outcome/SimulatorOutputData.h"

// Raw figures of a simulation chunk as bytes, for processes of one run on machines of the
// same kind (byte order and floating-point format are the machine's own). Doubles travel bit
// for bit, so figures merged from bytes are those merged in one process.
class ByteWriter {
public:
    explicit ByteWriter(std::string& out) : m_out(out) {}
    template <typename T>
    void pod(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        m_out.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void text(const std::string& value) {
        pod(static_cast<std::uint64_t>(value.size()));
        m_out.append(value);
    }

private:
    std::string& m_out;
};

// Reads what ByteWriter wrote; every read fails (and leaves `ok()` false) past the end.
class ByteReader {
public:
    ByteReader(const char* data, std::size_t size) : m_at(data), m_end(data + size) {}
    template <typename T>
    bool pod(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!m_ok || static_cast<std::size_t>(m_end - m_at) < sizeof value) {
            m_ok = false;
            return false;
        }
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }
    bool text(std::string& value) {
        std::uint64_t size = 0;
        if (!pod(size) || static_cast<std::uint64_t>(m_end - m_at) < size) {
            m_ok = false;
            return false;
        }
        value.assign(m_at, static_cast<std::size_t>(size));
        m_at += size;
        return true;
    }
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_end; }

private:
    const char* m_at;
    const char* m_end;
    bool m_ok = true;
};

void encodeOutputData(ByteWriter& writer, const SimulatorOutputData& data);
bool decodeOutputData(ByteReader& reader, SimulatorOutputData& data);
void encodeRounds(ByteWriter& writer, const RoundStatistics& rounds);
bool decodeRounds(ByteReader& reader, RoundStatistics& rounds);
