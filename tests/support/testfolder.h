#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vexa::test {

// A folder of the running test's own, apart from every other test and test
// program that may run at the same time.
inline std::filesystem::path testFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                   ("vexa-" + std::to_string(getpid())) /
                                   (std::string(test->test_suite_name()) + "." + test->name());
    std::filesystem::create_directories(folder);
    return folder;
}

// `bytes` written to the file `name` in the test's folder; its path.
inline std::string writtenInTestFolder(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string path = (testFolder() / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

} // namespace vexa::test
