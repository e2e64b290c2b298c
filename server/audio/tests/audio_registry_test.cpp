// The registry path helpers of the audio side, on a private registry root.
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "platform/audio/tests/audio_test_support.h"
#include "platform/registry/registry.h"
#include "platform/text.h"
#include "platform/win32_error.h"
#include "server/audio/audio_registry.h"

namespace {

namespace reg = kwplat::reg;
namespace err = kwplat::err;
namespace ar = srv::audioreg;

// The fixture fills SOFTWARE\Test with two subkeys and four values that differ in type or in
// string terminator, so the tests can tell apart how the helpers treat each case.
class AudioRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::UniqueKey k;
    // Creating the two subkeys also brings SOFTWARE\Test into being, which the lambda below opens
    // but does not create.
    ASSERT_EQ(reg::createKey(reg::LocalMachine, u"SOFTWARE\\Test\\Sub", reg::KeyAllAccess, k.put()), err::Success);
    ASSERT_EQ(reg::createKey(reg::LocalMachine, u"SOFTWARE\\Test\\Empty", reg::KeyAllAccess, k.put()), err::Success);
    // The lambda must return void, because a fatal ASSERT expands to a plain return. Such a return
    // ends one call of the lambda and not SetUp, while the test is still marked as failed.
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

  // Turns a RegException into its text so that a test can compare the message. The fixed text for
  // a call that throws nothing makes such a comparison fail; exceptions of other types pass
  // through to googletest.
  static std::string messageOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const ar::RegException& e) {
      return kwplat::toUtf8(e.message);
    }
    return "(no exception)";
  }

  // As a member it is constructed before SetUp creates the first key, and googletest builds a new
  // fixture object for each TEST_F.
  kwtest::PrivateRegistry registry_;
};

TEST_F(AudioRegistryTest, StringsDwordsAndKeys) {
  EXPECT_EQ(ar::regReadString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test", u"WithNul"), u"abc");
  // The root name matches in lower case too, and three characters stored without a terminator read
  // back the same as the terminated ones.
  EXPECT_EQ(ar::regReadString(u"hkey_local_machine\\SOFTWARE\\Test", u"WithoutNul"), u"abc");
  // A REG_EXPAND_SZ value is refused, not expanded, and the message carries the full path with the
  // value name.
  EXPECT_EQ(messageOf([] { ar::regReadString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test", u"Expand"); }),
            "Registry value HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Expand has wrong type");

  uint32_t v = 7;
  EXPECT_EQ(ar::regReadDword(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test", u"Number", v), err::Success);
  EXPECT_EQ(v, 0xFFFFFFFEu);
  // A mistyped switch is reported, not read as "effects on".
  v = 7;
  EXPECT_EQ(ar::regReadDword(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test", u"WithNul", v), err::InvalidData);
  // The 7 set before the call survives, so a caller can preset a default and keep it when the type
  // is wrong.
  EXPECT_EQ(v, 7u);
  EXPECT_EQ(ar::regReadDword(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test", u"Missing", v), err::FileNotFound);
  // The short root name HKLM is not known to the helpers: the DWORD read returns an error code for
  // it, whereas the string read throws.
  EXPECT_EQ(ar::regReadDword(u"HKLM\\SOFTWARE\\Test", u"Number", v), err::FileNotFound);

  // Empty is expected first although Sub was created first, so the order of creation does not
  // show.
  EXPECT_EQ(ar::regEnumSubKeys(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test"), (std::vector<std::u16string>{u"Empty", u"Sub"}));
  EXPECT_TRUE(ar::regEnumSubKeys(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Empty").empty());

  // Two levels are missing here, New and Deeper; the later check on New shows that the one in
  // between was made as well.
  ar::regCreateKey(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\New\\Deeper");
  ar::regWriteString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\New\\Deeper", u"V", u"written");
  EXPECT_EQ(ar::regReadString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\New\\Deeper", u"V"), u"written");
  EXPECT_TRUE(ar::regKeyExists(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\New"));
  EXPECT_FALSE(ar::regKeyExists(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Nothing"));
}

TEST_F(AudioRegistryTest, MalformedPathsAndRoots) {
  // A root with no subkey is a format error and throws, while an unknown root followed by a subkey
  // merely counts as a key that does not exist.
  EXPECT_EQ(messageOf([] { ar::regKeyExists(u"HKEY_LOCAL_MACHINE"); }), "Key HKEY_LOCAL_MACHINE has invalid format");
  EXPECT_FALSE(ar::regKeyExists(u"HKLM\\SOFTWARE\\Test"));
  const std::string read = messageOf([] { ar::regReadString(u"HKLM\\SOFTWARE\\Test", u"WithNul"); });
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // error text after the colon is left open.
  EXPECT_EQ(read.rfind("Error while opening registry key HKLM\\SOFTWARE\\Test: ", 0), 0u) << read;
  const std::string create = messageOf([] { ar::regCreateKey(u"HKLM\\SOFTWARE\\Test\\X"); });
  EXPECT_EQ(create.rfind("Error while creating registry key HKLM\\SOFTWARE\\Test\\X: ", 0), 0u) << create;
  EXPECT_TRUE(ar::regSplitKeyPath(u"HKEY_USERS", false).subKey.empty());
  // Everything after the first backslash is kept as written, later backslashes included.
  EXPECT_EQ(ar::regSplitKeyPath(u"hkey_users\\S-1\\x", false).subKey, u"S-1\\x");
}

TEST_F(AudioRegistryTest, OwnershipWritabilityAndTheSavedSecurity) {
  if (::geteuid() != 0) GTEST_SKIP() << "taking ownership needs the administrator";
  const std::u16string_view path = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Sub";
  {
    // The inner scope closes this handle before the helpers open the key by its path.
    reg::UniqueKey k;
    ASSERT_EQ(reg::openKey(reg::LocalMachine, u"SOFTWARE\\Test\\Sub", reg::KeyAllAccess | reg::WriteDac, k.put()),
              err::Success);
    ASSERT_EQ(reg::protectKey(k.get(), true), err::Success);
  }
  // A key that refuses queries does not count as existing.
  EXPECT_FALSE(ar::regKeyExists(path));
  EXPECT_NE(messageOf([&] { ar::regWriteString(path, u"V", u"x"); }), "(no exception)");
  // The security is saved before the two calls that change it; saved any later, the restore would
  // put back the writable state and the last check would fail.
  const ar::SavedSecurity saved = ar::regSaveSecurity(path);
  ASSERT_TRUE(saved.valid);
  ar::regTakeOwnership(path);
  ar::regEnsureWritable(path);
  ar::regWriteString(path, u"V", u"x");
  EXPECT_EQ(ar::regReadString(path, u"V"), u"x");
  // Put back, the key refuses writes again.
  ar::regRestoreSecurity(path, saved);
  EXPECT_NE(messageOf([&] { ar::regWriteString(path, u"V", u"y"); }), "(no exception)");
}

}  // namespace
