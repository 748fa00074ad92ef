#pragma once
// ctest runs the cases of one test binary at once, so a case that needs a scratch directory
// takes one of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace test_support {

/// A path under the temporary directory named after base, this process and the running case.
inline std::filesystem::path uniqueTestDir(const std::string& base) {
  return std::filesystem::temp_directory_path() /
         (base + "_" + std::to_string(::getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

}  // namespace test_support
