/*
 * Gives the host tests a private directory on disk and byte-exact helpers to write and read files
 * in it.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// A fresh directory under the system's temporary folder, removed when the test ends.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        // Two random numbers in the name keep tests that run at the same time out of each other's
        // directories.
        std::random_device device;
        m_path = std::filesystem::temp_directory_path() /
                 ("slots-host-test-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(m_path);
    }
    ~TemporaryDirectory() {
        // The overload with an error code does not report failures by throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would delete the same directory a second time, possibly while the other object still
    // uses it.
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline void writeFile(const std::filesystem::path& file, const std::string& contents) {
    // Missing parent directories are made first, so callers can name a nested file directly.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << contents;
}

inline std::string readFile(const std::filesystem::path& file) {
    // Binary mode keeps the bytes unchanged. A file that cannot be opened reads as an empty
    // string.
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}
