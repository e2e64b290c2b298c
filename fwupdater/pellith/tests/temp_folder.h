// A private temporary folder per test, made the user's temporary folder
// ($KW_TEMP_DIR) while the test runs and removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace imgtest {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/kwfw-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    root = templ;
    ::setenv("KW_TEMP_DIR", root.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("KW_TEMP_DIR");
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string path(const std::string& name) const { return root + "/" + name; }

  std::string root;
};

}  // namespace imgtest
