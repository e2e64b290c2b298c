// A private registry root per test and an editor on a test user's hive.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/win32_error.h"
#include "server/settings/configuration_editor.h"
#include "server/settings/interactive_user.h"

namespace kwtest {

namespace reg = kwplat::reg;
namespace err = kwplat::err;

// The last part equals the uid that FakeUserSource reports.
inline constexpr std::u16string_view kTestSid = u"S-1-22-1-4242";
inline constexpr std::u16string_view kProfileA = u"11111111-2222-3333-4444-555555555555";
inline constexpr std::u16string_view kProfileB = u"AAAAAAAA-BBBB-cccc-DDDD-eeeeeeeeeeee";
inline constexpr std::u16string_view kPresetA = u"0A0A0A0A-0B0B-0C0C-0D0D-0E0E0E0E0E0E";
inline constexpr std::u16string_view kPresetB = u"9F9F9F9F-8E8E-7D7D-6C6C-5B5B5B5B5B5B";

// Service mode with a known console user (or none).
class FakeUserSource : public srv::IInteractiveUserSource {
 public:
  // Public so that a test can change the console user before it sends a request. By default the
  // uid is 4242.
  srv::InteractiveUser user{true, true, std::u16string(kTestSid), 4242};
  srv::InteractiveUser interactiveUser() override { return user; }
};

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable string rather than a literal.
    std::string templ = (std::filesystem::temp_directory_path() / "kwsettings-XXXXXX").string();
    root_ = ::mkdtemp(templ.data());
    ::setenv("KW_REGISTRY_ROOT", root_.c_str(), 1);
    reg::resetForTests();
    srv::setInteractiveUserSource(&users_);
  }
  void TearDown() override {
    // users_ is a member of the fixture and dies with it, so the global pointer to it must be
    // cleared here. The fault hook is cleared too, so that one set by a test does not reach the
    // next.
    srv::setInteractiveUserSource(nullptr);
    reg::setFaultHook(nullptr);
    reg::resetForTests();
    std::filesystem::remove_all(root_);
  }

  // Full path below the test user's settings root.
  std::u16string path(std::u16string_view sub) const {
    std::u16string p = std::u16string(kTestSid) + u"\\Software\\KAV\\Velmorine";
    // An empty sub gives the settings root itself with no trailing backslash; "UserProfiles" gives
    // S-1-22-1-4242\Software\KAV\Velmorine\UserProfiles.
    if (!sub.empty()) p += u"\\" + std::u16string(sub);
    return p;
  }
  // Also used on keys that exist already: setSz and setDword call it for each value, so a test
  // need not create the key first.
  reg::UniqueKey create(std::u16string_view sub) {
    reg::UniqueKey k;
    EXPECT_EQ(reg::createKey(reg::Users, path(sub), reg::KeyAllAccess, k.put()), err::Success);
    return k;
  }
  // Any failure to open counts as absent, not just a missing key.
  bool exists(std::u16string_view sub) {
    reg::UniqueKey k;
    return reg::openKey(reg::Users, path(sub), reg::KeyRead, k.put()) == err::Success;
  }
  void setSz(std::u16string_view sub, std::u16string_view name, std::u16string_view text) {
    auto k = create(sub);
    auto b = reg::stringBytes(text);
    ASSERT_EQ(reg::setValue(k.get(), name, reg::RegSz, b.data(), static_cast<uint32_t>(b.size())), err::Success);
  }
  void setDword(std::u16string_view sub, std::u16string_view name, uint32_t v) {
    auto k = create(sub);
    auto b = reg::dwordBytes(v);
    ASSERT_EQ(reg::setValue(k.get(), name, reg::RegDword, b.data(), 4), err::Success);
  }
  // The DWORD value, or nullopt when absent or not a DWORD.
  std::optional<uint32_t> dword(std::u16string_view sub, std::u16string_view name) {
    reg::UniqueKey k;
    if (reg::openKey(reg::Users, path(sub), reg::KeyRead, k.put()) != err::Success) return std::nullopt;
    uint8_t d[4];
    uint32_t type = 0, size = 4;
    if (reg::queryValue(k.get(), name, &type, d, &size) != err::Success || type != reg::RegDword) return std::nullopt;
    // The lowest byte comes first: 01 02 00 00 gives 0x0201, or 513. The cast keeps a top byte of
    // 0x80 or more from being shifted into the sign bit of an int.
    return d[0] | d[1] << 8 | d[2] << 16 | static_cast<uint32_t>(d[3]) << 24;
  }
  // Unlike dword, this does not look at the type: whatever is stored is read as text.
  std::optional<std::u16string> sz(std::u16string_view sub, std::u16string_view name) {
    reg::UniqueKey k;
    if (reg::openKey(reg::Users, path(sub), reg::KeyRead, k.put()) != err::Success) return std::nullopt;
    uint8_t d[1024];
    uint32_t type = 0, size = sizeof d;
    if (reg::queryValue(k.get(), name, &type, d, &size) != err::Success) return std::nullopt;
    return reg::textFromBytes(d, size);
  }
  // A key that cannot be opened and a key without subkeys both give an empty list.
  std::vector<std::u16string> subkeys(std::u16string_view sub) {
    std::vector<std::u16string> out;
    reg::UniqueKey k;
    if (reg::openKey(reg::Users, path(sub), reg::KeyRead, k.put()) != err::Success) return out;
    char16_t name[256];
    for (uint32_t i = 0;; ++i) {
      // Set anew on each turn, because the call replaces the buffer size with the length of the
      // name.
      uint32_t n = 256;
      if (reg::enumKey(k.get(), i, name, &n) != err::Success) break;
      out.emplace_back(name, n);
    }
    return out;
  }

  // A profile as the store writes it.
  void addProfile(std::u16string_view id, std::u16string_view name = u"P") {
    KW::UserProfile p;
    // Initialise first, then set the fields, so that the id and name are not overwritten.
    KW::initUserProfile(p);
    KW::setFieldText(p.id, id);
    KW::setFieldText(p.Name, name);
    ASSERT_EQ(editor.createUserProfile(p), err::Success);
  }

  std::string root_;
  FakeUserSource users_;
  // Built with the fixture, before SetUp points KW_REGISTRY_ROOT at the new directory. Use it only
  // after SettingsTest::SetUp has run.
  srv::ConfigurationEditor editor{std::u16string(kTestSid)};
};

// The result is relative to the settings root, as the fixture's helpers expect for sub; it is not
// a full registry path.
inline std::u16string profileKey(std::u16string_view id) { return u"UserProfiles\\" + std::u16string(id); }

}  // namespace kwtest
