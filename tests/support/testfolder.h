#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

} // namespace vexa::test
