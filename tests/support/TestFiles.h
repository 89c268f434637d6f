#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Files the tests write and read back, and a folder of the running test's own.
namespace test_files {

// Writes `text` as the whole of `file`, making its folders first.
inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The whole of `file`; empty when it cannot be read.
inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// "<temporary folder>/<prefix>-<process id>-<test name>": the running test's own folder, so
// tests of one program and parallel programs never share one. Neither made nor emptied here.
// A parameterised test's name ("Name/3") has its slash replaced, so the folder is one level
// deep and removing it leaves nothing behind.
inline std::filesystem::path folderForTest(const std::string& prefix) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
        c = c == '/' ? '-' : c;
    }
    return std::filesystem::temp_directory_path() /
           (prefix + "-" + std::to_string(::getpid()) + "-" + name);
}

}  // namespace test_files
