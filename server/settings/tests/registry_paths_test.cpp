/*
 * Exercises the srv registry helpers, which take one full path with the root's name in front, on
 * keys seeded through the lower-level reg calls. Problems are reported in two ways, and both are
 * pinned: regReadDword returns an error code, while other helpers throw a RegException whose text
 * messageOf hands back for comparison. The last test locks a key and follows the order of calls
 * that makes it writable again.
 */
#include <functional>

#include "platform/text.h"
#include "server/settings/registry_paths.h"
#include "server/settings/tests/settings_fixture.h"

namespace kwtest {
namespace {

using srv::RegException;

class RegistryPathsTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    reg::UniqueKey k;
    ASSERT_EQ(reg::createKey(reg::LocalMachine, u"SOFTWARE\\Test\\Sub", reg::KeyAllAccess, k.put()), err::Success);
    ASSERT_EQ(reg::createKey(reg::LocalMachine, u"SOFTWARE\\Test\\Empty", reg::KeyAllAccess, k.put()), err::Success);
    // An ASSERT in this lambda leaves only the lambda, not SetUp. The key it opens exists because
    // creating Sub above also made its parent.
    auto set = [](std::u16string_view name, uint32_t type, std::vector<uint8_t> bytes) {
      reg::UniqueKey t;
      ASSERT_EQ(reg::openKey(reg::LocalMachine, u"SOFTWARE\\Test", reg::KeyAllAccess, t.put()), err::Success);
      ASSERT_EQ(reg::setValue(t.get(), name, type, bytes.data(), static_cast<uint32_t>(bytes.size())), err::Success);
    };
    set(u"WithNul", reg::RegSz, reg::stringBytes(u"abc"));
    set(u"WithoutNul", reg::RegSz, {'a', 0, 'b', 0, 'c', 0});
    set(u"Expand", reg::RegExpandSz, reg::stringBytes(u"%x%"));
    set(u"Number", reg::RegDword, reg::dwordBytes(0xFFFFFFFE));
  }

  // Returns a fixed text when nothing is thrown, so a test can compare in either case. Exceptions
  // of other types pass through and fail the test.
  static std::string messageOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const RegException& e) {
      return kwplat::toUtf8(e.message());
    }
    return "(no exception)";
  }
};

TEST_F(RegistryPathsTest, StringsDwordsAndKeys) {
  EXPECT_EQ(srv::regReadString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test", u"WithNul"), u"abc");
  // Covers two rules at once: the root's name matches in lower case too, and text stored without a
  // final null reads the same as text with one.
  EXPECT_EQ(srv::regReadString(u"hkey_local_machine\\SOFTWARE\\Test", u"WithoutNul"), u"abc");
  EXPECT_EQ(messageOf([] { srv::regReadString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test", u"Expand"); }),
            "Registry value HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Expand has wrong type");

  // 7 is a marker: after the read of a text value below, it must still be there, so a wrong type
  // leaves the output alone.
  uint32_t v = 7;
  EXPECT_EQ(srv::regReadDword(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test", u"Number", v), err::Success);
  EXPECT_EQ(v, 0xFFFFFFFEu);
  v = 7;
  EXPECT_EQ(srv::regReadDword(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test", u"WithNul", v), err::InvalidData);
  EXPECT_EQ(v, 7u);
  EXPECT_EQ(srv::regReadDword(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test", u"Missing", v), err::FileNotFound);
  // An unknown root name gives the same code as a missing value and does not throw.
  EXPECT_EQ(srv::regReadDword(u"HKLM\\SOFTWARE\\Test", u"Number", v), err::FileNotFound);

  // Empty is listed first although Sub was created first.
  EXPECT_EQ(srv::regEnumSubKeys(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test"),
            (std::vector<std::u16string>{u"Empty", u"Sub"}));
  EXPECT_TRUE(srv::regEnumSubKeys(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Empty").empty());

  srv::regCreateKey(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\New\\Deeper");
  srv::regWriteString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\New\\Deeper", u"V", u"written");
  EXPECT_EQ(srv::regReadString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\New\\Deeper", u"V"), u"written");
  EXPECT_TRUE(srv::regKeyExists(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\New"));
  EXPECT_FALSE(srv::regKeyExists(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Nothing"));
}

TEST_F(RegistryPathsTest, MalformedPathsAndRoots) {
  // A path with no backslash throws, while a well-formed path under an unknown root just counts as
  // missing. regSplitKeyPath itself accepts a bare root and gives an empty subkey.
  EXPECT_EQ(messageOf([] { srv::regKeyExists(u"HKEY_LOCAL_MACHINE"); }),
            "Key HKEY_LOCAL_MACHINE has invalid format");
  EXPECT_FALSE(srv::regKeyExists(u"HKLM\\SOFTWARE\\Test"));
  const std::string open = messageOf([] { srv::regOpenKey(u"HKLM\\SOFTWARE\\Test", reg::KeyRead); });
  // rfind with position 0 tests for a prefix, so the error text after the colon is left open.
  EXPECT_EQ(open.rfind("Error while opening registry key HKLM\\SOFTWARE\\Test: ", 0), 0u) << open;
  EXPECT_TRUE(srv::regSplitKeyPath(u"HKEY_USERS").subKey.empty());
}

TEST_F(RegistryPathsTest, OwnershipAndWritability) {
  if (::geteuid() != 0) GTEST_SKIP() << "taking ownership needs the administrator";
  const std::u16string_view path = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Sub";
  {
    // The inner block closes this handle before the helpers try the protected key.
    reg::UniqueKey k;
    ASSERT_EQ(reg::openKey(reg::LocalMachine, u"SOFTWARE\\Test\\Sub", reg::KeyAllAccess | reg::WriteDac, k.put()),
              err::Success);
    ASSERT_EQ(reg::protectKey(k.get(), true), err::Success);
  }
  // A key that refuses queries does not count as existing.
  EXPECT_FALSE(srv::regKeyExists(path));
  EXPECT_NE(messageOf([&] { srv::regWriteString(path, u"V", u"x"); }), "(no exception)");
  // Ownership comes first, then write access; after both, the write that threw above goes through.
  srv::regTakeOwnership(path);
  srv::regEnsureWritable(path);
  srv::regWriteString(path, u"V", u"x");
  EXPECT_EQ(srv::regReadString(path, u"V"), u"x");
}

}  // namespace
}  // namespace kwtest
