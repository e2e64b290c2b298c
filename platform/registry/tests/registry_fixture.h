// A private registry root per test.
#pragma once

#include <stdlib.h>
#include <sys/eventfd.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/win32_error.h"

namespace kwtest {

namespace reg = kwplat::reg;
namespace err = kwplat::err;

// Each test gets its own empty registry in a temporary folder. Keys made through create() are
// owned by keys_, so a test uses the plain Key it gets back and leaves closing it to the fixture.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "kwreg-XXXXXX").string();
    root_ = ::mkdtemp(templ.data());
    ::setenv("KW_REGISTRY_ROOT", root_.c_str(), 1);
    // Comes after setenv, because the root folder is read again on the first call after a reset.
    reg::resetForTests();
  }
  void TearDown() override {
    reg::setFaultHook(nullptr);
    // The hives must be closed before their folder is removed. keys_ is destroyed later, so its
    // closeKey calls meet handles that are no longer open, and their result is ignored.
    reg::resetForTests();
    std::filesystem::remove_all(root_);
  }

  // Creates parent\path with full access; fails the test on error.
  reg::Key create(reg::Key parent, std::u16string_view path) {
    reg::Key k = reg::NullKey;
    EXPECT_EQ(reg::createKey(parent, path, reg::KeyAllAccess | reg::WriteDac | reg::WriteOwner, &k), err::Success);
    keys_.emplace_back(k);
    return k;
  }
  void setSz(reg::Key k, std::u16string_view name, std::u16string_view text) {
    auto b = reg::stringBytes(text);
    ASSERT_EQ(reg::setValue(k, name, reg::RegSz, b.data(), static_cast<uint32_t>(b.size())), err::Success);
  }
  void setDword(reg::Key k, std::u16string_view name, uint32_t v) {
    auto b = reg::dwordBytes(v);
    ASSERT_EQ(reg::setValue(k, name, reg::RegDword, b.data(), 4), err::Success);
  }
  std::vector<std::u16string> subkeys(reg::Key k) {
    std::vector<std::u16string> out;
    char16_t name[256];
    for (uint32_t i = 0;; ++i) {
      // enumKey replaces the capacity with the length found, so it is set again for each index;
      // 256 holds the longest name, 255 characters, and its zero.
      uint32_t n = 256;
      uint32_t rc = reg::enumKey(k, i, name, &n);
      if (rc == err::NoMoreItems) break;
      EXPECT_EQ(rc, err::Success);
      if (rc != err::Success) break;
      out.emplace_back(name, n);
    }
    return out;
  }

  std::string root_;
  std::vector<reg::UniqueKey> keys_;
};

// An eventfd for watches, and a bounded wait on it.
class EventFd {
 public:
  EventFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~EventFd() { ::close(fd_); }
  int fd() const { return fd_; }
  // Whether it was signalled within `ms`; consumes the signal (auto-reset).
  bool wait(int ms) {
    pollfd p{fd_, POLLIN, 0};
    // poll answers 0 on a timeout and -1 on an error; both count as not signalled.
    if (::poll(&p, 1, ms) != 1) return false;
    uint64_t v;
    return ::read(fd_, &v, sizeof v) == sizeof v;
  }

 private:
  int fd_;
};

}  // namespace kwtest
