/*
 * Exercises the registry's public calls against real hive files and checks their result codes,
 * name folding, raw value bytes, tree deletes, file modes, watches, faults, transactions and key
 * protection. Each test starts on an empty root from the fixture, creates its keys through
 * create(), and reads the outcome back through a second handle, a second spelling or a second
 * process where that matters. Watches are observed through an EventFd with a bounded wait, long
 * where a signal is expected and short where silence is. Tests that fork report from the child
 * through its exit code, and the parent checks that code.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "registry_fixture.h"

namespace kwtest {
namespace {

// Every failure gives the same marker text, a value larger than the 512-byte buffer included, so a
// comparison in the caller fails visibly instead of seeing an empty string.
std::u16string readSz(reg::Key k, std::u16string_view name) {
  uint8_t buf[512];
  uint32_t size = sizeof buf, type = 0;
  if (reg::queryValue(k, name, &type, buf, &size) != err::Success) return u"<missing>";
  return reg::textFromBytes(buf, size);
}

// The results the suite's callers rely on, one row per behaviour.
TEST_F(RegistryTest, ResultCodesFollowTheSystem) {
  reg::Key test = create(reg::LocalMachine, u"Software\\Test");
  create(test, u"Child\\Grandchild");
  setSz(test, u"Name", u"Hello");
  reg::UniqueKey readOnly, notifyOnly, queryOnly, doomed, closed;
  ASSERT_EQ(reg::openKey(reg::LocalMachine, u"Software\\Test", reg::KeyRead, readOnly.put()), err::Success);
  ASSERT_EQ(reg::openKey(reg::LocalMachine, u"Software\\Test", reg::KeyNotify, notifyOnly.put()), err::Success);
  ASSERT_EQ(reg::openKey(reg::LocalMachine, u"Software\\Test", reg::KeyQueryValue, queryOnly.put()), err::Success);
  // This handle stays open while its key is deleted, which is what later rows need to get
  // KeyDeleted rather than InvalidHandle.
  reg::Key gone = create(test, u"Doomed");
  ASSERT_EQ(reg::deleteKey(test, u"Doomed"), err::Success);
  // A plain Key, since it is closed by hand here and used again afterwards as a closed handle.
  reg::Key stale = reg::NullKey;
  ASSERT_EQ(reg::openKey(test, u"", reg::KeyRead, &stale), err::Success);
  ASSERT_EQ(reg::closeKey(stale), err::Success);

  uint8_t small[2];
  uint32_t smallSize = sizeof small;
  char16_t name[4];
  uint32_t nameChars = 4;
  uint8_t data[16];
  uint32_t dataSize = sizeof data;
  reg::Key out = reg::NullKey;
  struct Row {
    const char* what;
    std::function<uint32_t()> call;
    uint32_t expected;
  };
  // The rows run in order and capture the buffers above by reference, so a size changed by one
  // call is what a later row sees unless that row sets it again.
  const Row rows[] = {
      {"open a missing key", [&] { return reg::openKey(test, u"Missing", reg::KeyRead, &out); }, err::FileNotFound},
      {"open with an empty component",
       [&] { return reg::openKey(reg::LocalMachine, u"Software\\\\Test", reg::KeyRead, &out); }, err::FileNotFound},
      {"open with a leading backslash",
       [&] { return reg::openKey(reg::LocalMachine, u"\\Software", reg::KeyRead, &out); }, err::FileNotFound},
      {"open a name over 255 characters",
       [&] { return reg::openKey(test, std::u16string(256, u'a'), reg::KeyRead, &out); }, err::InvalidParameter},
      {"open in other letter case with the 64-bit view flag",
       [&] { return reg::openKey(reg::LocalMachine, u"SOFTWARE\\test", reg::KeyRead | reg::KeyWow64_64Key, &out); },
       err::Success},
      {"query a missing value", [&] { return reg::queryValue(test, u"Nope", nullptr, data, &dataSize); },
       err::FileNotFound},
      {"query into a small buffer", [&] { return reg::queryValue(test, u"Name", nullptr, small, &smallSize); },
       err::MoreData},
      {"enumerate past the end", [&] {
         // Doomed is already gone, so Child at index 0 is the one subkey and index 1 is past the
         // end.
         nameChars = 4;
         return reg::enumKey(test, 1, name, &nameChars);
       }, err::NoMoreItems},
      {"enumerate into a small name buffer", [&] {
         // "Child" takes five characters and a zero, six in all, so a capacity of 4 is too small.
         nameChars = 4;
         return reg::enumKey(test, 0, name, &nameChars);
       }, err::MoreData},
      {"delete a key that has subkeys", [&] { return reg::deleteKey(test, u"Child"); }, err::AccessDenied},
      {"delete a missing value", [&] { return reg::deleteValue(test, u"Nope"); }, err::FileNotFound},
      {"set through a read handle", [&] {
         // KeyRead is 0x20019 and lacks the KeySetValue bit 0x0002, so the write is refused
         // although the key itself would allow it.
         auto b = reg::dwordBytes(1);
         return reg::setValue(readOnly.get(), u"X", reg::RegDword, b.data(), 4);
       }, err::AccessDenied},
      {"create below a read handle", [&] { return reg::createKey(readOnly.get(), u"New", reg::KeyRead, &out); },
       err::AccessDenied},
      {"query through a notify-only handle",
       [&] { return reg::queryValue(notifyOnly.get(), u"Name", nullptr, nullptr, &dataSize); }, err::AccessDenied},
      {"enumerate through a query-only handle", [&] {
         nameChars = 4;
         return reg::enumKey(queryOnly.get(), 0, name, &nameChars);
       }, err::AccessDenied},
      {"watch through a query-only handle",
       [&] { return reg::notifyChangeKeyValue(queryOnly.get(), false, reg::NotifyChangeLastSet, 0); },
       err::AccessDenied},
      {"use a deleted key's handle", [&] { return reg::queryValue(gone, u"Name", nullptr, nullptr, &dataSize); },
       err::KeyDeleted},
      {"set on a deleted key's handle", [&] {
         auto b = reg::dwordBytes(1);
         return reg::setValue(gone, u"X", reg::RegDword, b.data(), 4);
       }, err::KeyDeleted},
      {"use a closed handle", [&] { return reg::queryValue(stale, u"Name", nullptr, nullptr, &dataSize); },
       err::InvalidHandle},
      {"close a closed handle", [&] { return reg::closeKey(stale); }, err::InvalidHandle},
      {"close a predefined key", [&] { return reg::closeKey(reg::LocalMachine); }, err::Success},
      {"open the hive of an unknown user", [&] { return reg::openKey(reg::Users, u"S-1-5-21-9", reg::KeyRead, &out); },
       err::FileNotFound},
      {"create a hive whose name is a path", [&] { return reg::createKey(reg::Users, u"..\\x", reg::KeyRead, &out); },
       err::InvalidParameter},
      {"delete a hive's root", [&] { return reg::deleteKey(reg::LocalMachine, u""); }, err::AccessDenied},
      {"watch with no filter", [&] { return reg::notifyChangeKeyValue(test, false, 0, 0); }, err::InvalidParameter},
  };
  for (const auto& row : rows) {
    // Cleared before each row, so that a handle found here afterwards was opened by this row and
    // can be closed without touching an earlier one.
    out = reg::NullKey;
    EXPECT_EQ(row.call(), row.expected) << row.what;
    if (out != reg::NullKey) reg::closeKey(out);
  }
  // The small-buffer answer carries the size needed: "Hello" and its zero.
  EXPECT_EQ(smallSize, 12u);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepIt) {
  reg::Key k = create(reg::LocalMachine, u"Software\\MixedCase");
  uint32_t disposition = 0;
  reg::UniqueKey again;
  // The path differs from the first one in case alone, so this must reach the existing key and
  // report that nothing was created.
  ASSERT_EQ(reg::createKey(reg::LocalMachine, u"SOFTWARE\\mixedcase", reg::KeyAllAccess, again.put(), &disposition),
            err::Success);
  EXPECT_EQ(disposition, reg::OpenedExistingKey);
  reg::UniqueKey sw;
  ASSERT_EQ(reg::openKey(reg::LocalMachine, u"software", reg::KeyRead, sw.put()), err::Success);
  EXPECT_EQ(subkeys(sw.get()), std::vector<std::u16string>{u"MixedCase"});

  setSz(k, u"CurrentUserProfile", u"a");
  setSz(again.get(), u"CURRENTUSERPROFILE", u"b");  // the same value, its first spelling stays
  EXPECT_EQ(readSz(k, u"currentuserprofile"), u"b");
  char16_t name[64];
  uint32_t chars = 64;
  ASSERT_EQ(reg::enumValue(k, 0, name, &chars, nullptr, nullptr, nullptr), err::Success);
  EXPECT_EQ(std::u16string(name, chars), u"CurrentUserProfile");
  // chars is now 18, the length of the name just read, and not 64. That does not matter here,
  // because there is no second value to store.
  EXPECT_EQ(reg::enumValue(k, 1, name, &chars, nullptr, nullptr, nullptr), err::NoMoreItems);

  // Latin-1 letters fold too.
  create(k, u"\u00e9t\u00e9");
  reg::UniqueKey accented;
  // The key was created with small accented letters and is opened with capital ones, which plain
  // ASCII folding would not match.
  EXPECT_EQ(reg::openKey(k, u"\u00c9T\u00c9", reg::KeyRead, accented.put()), err::Success);
}

TEST_F(RegistryTest, SubkeysEnumerateInCaseInsensitiveOrder) {
  reg::Key k = create(reg::CurrentUser, u"Preset");
  // Created out of order on purpose. "10" comes before "9" because characters are compared, not
  // numbers. "_" is 0x5F, after "Z" (0x5A) but before "a" (0x61), so its place at the end shows
  // that names are folded to upper case and not to lower.
  for (auto n : {u"Ring", u"Logo", u"_x", u"Extra", u"notch", u"Zeta", u"alpha", u"10", u"9"}) create(k, n);
  // Upper-cased code units: digits, letters, then "_" (after "Z").
  EXPECT_EQ(subkeys(k), (std::vector<std::u16string>{u"10", u"9", u"alpha", u"Extra", u"Logo", u"notch", u"Ring",
                                                    u"Zeta", u"_x"}));
}

// The depth-first delete callers build from enumKey(0) and deleteKey.
uint32_t deleteRecursively(reg::Key parent, std::u16string_view name) {
  reg::UniqueKey k;
  uint32_t rc = reg::openKey(parent, name, reg::KeyAllAccess, k.put());
  if (rc != err::Success) return rc;
  char16_t child[256];
  while (true) {
    uint32_t n = 256;
    // Index 0 is asked for every time: once a child is deleted the next one moves to the front,
    // and a rising index would skip every second child.
    rc = reg::enumKey(k.get(), 0, child, &n);
    if (rc == err::NoMoreItems) break;
    if (rc != err::Success) return rc;
    rc = deleteRecursively(k.get(), std::u16string(child, n));
    if (rc != err::Success) return rc;
  }
  // k is still open on the key at this point; the delete goes through the parent, and the handle
  // is closed on return.
  return reg::deleteKey(parent, name);
}

TEST_F(RegistryTest, IndexZeroStaysValidWhileKeysAreDeleted) {
  reg::Key root = create(reg::CurrentUser, u"Tree");
  for (auto p : {u"A\\1", u"A\\2\\x", u"A\\3", u"B", u"c\\d\\e\\f"}) create(root, p);
  create(root, u"Keep");
  EXPECT_EQ(deleteRecursively(root, u"A"), err::Success);
  EXPECT_EQ(deleteRecursively(root, u"B"), err::Success);
  // Deletes "c" by its other letter case and walks down a chain of four keys, c, d, e and f,
  // removing f first.
  EXPECT_EQ(deleteRecursively(root, u"C"), err::Success);
  EXPECT_EQ(subkeys(root), std::vector<std::u16string>{u"Keep"});
}

TEST_F(RegistryTest, CreateMakesEveryMissingKey) {
  reg::UniqueKey k;
  uint32_t disposition = 0;
  ASSERT_EQ(reg::createKey(reg::CurrentUser, u"Software\\KAV\\Velmorine\\UserProfiles", reg::KeyAllAccess, k.put(),
                           &disposition),
            err::Success);
  // The disposition speaks of the last key on the path; the loop below checks that the three keys
  // above it were made as well.
  EXPECT_EQ(disposition, reg::CreatedNewKey);
  for (auto p : {u"Software", u"Software\\KAV", u"Software\\KAV\\Velmorine"}) {
    reg::UniqueKey mid;
    EXPECT_EQ(reg::openKey(reg::CurrentUser, p, reg::KeyRead, mid.put()), err::Success);
  }
}

TEST_F(RegistryTest, ValuesAreRawTypedBytes) {
  reg::Key k = create(reg::LocalMachine, u"Values");
  struct Case {
    const char16_t* name;
    uint32_t type;
    std::vector<uint8_t> bytes;
  };
  // Several sizes do not suit their type: SzWithoutZero has 4 bytes and no terminator, OddSz has
  // 3, ShortDword has 3 and Empty has none. Each must come back with the same bytes and type,
  // which would fail if a call completed, trimmed or checked the data.
  const Case cases[] = {
      {u"Sz", reg::RegSz, reg::stringBytes(u"abc")},
      {u"SzWithoutZero", reg::RegSz, {'a', 0, 'b', 0}},
      {u"OddSz", reg::RegSz, {'a', 0, 'b'}},
      {u"Expand", reg::RegExpandSz, reg::stringBytes(u"%TEMP%\\x")},
      {u"Dword", reg::RegDword, reg::dwordBytes(0xFFFFFFEC)},
      {u"ShortDword", reg::RegDword, {1, 2, 3}},
      {u"Qword", reg::RegQword, reg::qwordBytes(0x0102030405060708ull)},
      {u"Multi", reg::RegMultiSz, reg::multiStringBytes({u"one", u"two"})},
      {u"Empty", reg::RegBinary, {}},
      {u"", reg::RegSz, reg::stringBytes(u"default")},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(reg::setValue(k, c.name, c.type, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), err::Success);
  }
  for (const auto& c : cases) {
    // 99 is not one of the types used above, so a call that left the type unset would be noticed.
    uint32_t type = 99, size = 0;
    ASSERT_EQ(reg::queryValue(k, c.name, &type, nullptr, &size), err::Success);
    EXPECT_EQ(size, c.bytes.size());
    // The extra byte keeps the buffer pointer non-null for the Empty value; with null data the
    // second call would be one more size query instead of a read.
    std::vector<uint8_t> got(size + 1);
    ASSERT_EQ(reg::queryValue(k, c.name, &type, got.data(), &size), err::Success);
    got.resize(size);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(got, c.bytes);
  }
  // Values enumerate in the order they were made; overwriting keeps the place.
  setDword(k, u"sz", 5);
  char16_t name[32];
  uint32_t chars = 32, type = 0;
  ASSERT_EQ(reg::enumValue(k, 0, name, &chars, &type, nullptr, nullptr), err::Success);
  EXPECT_EQ(std::u16string(name, chars), u"Sz");
  EXPECT_EQ(type, reg::RegDword);
  reg::KeyInfo info;
  ASSERT_EQ(reg::queryInfoKey(k, &info), err::Success);
  EXPECT_EQ(info.values, std::size(cases));
  // The longest name is "SzWithoutZero" with 13 characters; the terminating zero is not counted.
  EXPECT_EQ(info.maxValueNameChars, 13u);
  EXPECT_GT(info.lastWriteTime, 0u);
}

TEST_F(RegistryTest, TreeDeletesTakeExactlyTheSubtree) {
  reg::Key k = create(reg::CurrentUser, u"Profiles");
  // Names that a pattern match or a bare prefix test would confuse with "P".
  for (auto p : {u"P\\LightingPresets\\x", u"P\\EqualizerPresets", u"P2", u"P_", u"P%", u"PA", u"p!", u"P]"}) {
    create(k, p);
  }
  // Opens the existing P by its other letter case, giving a handle that must answer KeyDeleted
  // once the tree is gone.
  reg::Key p = create(k, u"p");
  setSz(p, u"Name", u"x");
  reg::Key lone = create(k, u"Lone");
  setSz(lone, u"V", u"x");
  create(lone, u"Sub");

  ASSERT_EQ(reg::deleteTree(k, u"P"), err::Success);
  // The names that share the P are ordered by their second character: ! 0x21, % 0x25, 2 0x32, A
  // 0x41, ] 0x5D, _ 0x5F.
  EXPECT_EQ(subkeys(k), (std::vector<std::u16string>{u"Lone", u"p!", u"P%", u"P2", u"PA", u"P]", u"P_"}));
  EXPECT_EQ(reg::queryValue(p, u"Name", nullptr, nullptr, nullptr), err::KeyDeleted);
  EXPECT_EQ(reg::deleteTree(k, u"P"), err::FileNotFound);

  // With no subkey: everything below the key goes, the key stays.
  ASSERT_EQ(reg::deleteTree(lone, u""), err::Success);
  EXPECT_TRUE(subkeys(lone).empty());
  // FileNotFound, not KeyDeleted: the value is gone but the handle still refers to a living key.
  EXPECT_EQ(reg::queryValue(lone, u"V", nullptr, nullptr, nullptr), err::FileNotFound);
}

TEST_F(RegistryTest, CurrentUserIsTheUsersHiveOfThisProcess) {
  reg::Key k = create(reg::CurrentUser, u"Software\\KAV");
  setSz(k, u"AppLanguage", u"de");
  // Starts as an empty string; the decimal digits of the effective user id are then appended,
  // which gives the name of this process's hive below HKEY_USERS.
  std::u16string uid = kwplat::reg::textFromBytes(nullptr, 0);
  for (char c : std::to_string(::geteuid())) uid.push_back(static_cast<char16_t>(c));
  reg::UniqueKey viaUsers;
  ASSERT_EQ(reg::openKey(reg::Users, uid + u"\\software\\kav", reg::KeyRead, viaUsers.put()), err::Success);
  EXPECT_EQ(readSz(viaUsers.get(), u"AppLanguage"), u"de");

  create(reg::Users, u"S-1-5-21-1\\Software");
  reg::UniqueKey users;
  ASSERT_EQ(reg::openKey(reg::Users, u"", reg::KeyRead, users.put()), err::Success);
  auto hives = subkeys(users.get());
  // The order holds for every user id, because digits sort before "S". No other hive can appear,
  // since the root folder belongs to this test alone.
  EXPECT_EQ(hives, (std::vector<std::u16string>{uid, u"S-1-5-21-1"}));
}

TEST_F(RegistryTest, HiveFilesLetOnlyTheMachineHiveBeReadByOthers) {
  reg::Key m = create(reg::LocalMachine, u"Software");
  setSz(m, u"V", u"x");
  create(reg::CurrentUser, u"Software");
  // Closes the hives first, so that the modes are read from the files as a finished writer leaves
  // them.
  reg::resetForTests();
  struct stat st{};
  // The -wal and -shm files are checked as well because a reader of an SQLite database in WAL mode
  // needs them along with the main file; a stricter mode on either would shut other users out.
  for (auto [file, mode] : {std::pair<std::string, mode_t>{"/machine.db", 0644}, {"/machine.db-wal", 0644},
                            {"/machine.db-shm", 0644}, {"/users/" + std::to_string(::geteuid()) + ".db", 0600}}) {
    ASSERT_EQ(::stat((root_ + file).c_str(), &st), 0) << file;  // -wal and -shm outlive the writer
    EXPECT_EQ(st.st_mode & 0777, mode) << file;
  }
}

TEST_F(RegistryTest, AnotherUserReadsTheMachineHiveButCannotWriteIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to another user";
  // mkdtemp creates the folder with mode 0700, which would stop the other user before any hive
  // file is reached.
  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  {
    reg::Key k = create(reg::LocalMachine, u"SOFTWARE\\KAV\\ZP3D");
    setSz(k, u"SettingsDir", u"/opt/data");
  }
  keys_.clear();
  reg::resetForTests();  // the writer is gone; only its files remain

  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int code = 0;
    // The group is changed first, because after setuid the process no longer has the right to
    // change it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    reg::Key k = reg::NullKey;
    // The child reports each failed step by its own exit code. It leaves through _exit, so it does
    // not run the fixture's TearDown, which would remove the folder the parent still uses.
    if (reg::openKey(reg::LocalMachine, u"SOFTWARE\\KAV\\ZP3D", reg::KeyRead, &k) != err::Success) ::_exit(11);
    uint8_t buf[64];
    uint32_t size = sizeof buf;
    if (reg::queryValue(k, u"SettingsDir", nullptr, buf, &size) != err::Success) code = 12;
    else if (reg::textFromBytes(buf, size) != u"/opt/data") code = 13;
    reg::Key w = reg::NullKey;
    // The code == 0 tests keep the first failure as the exit code. Write access is refused here by
    // the mode of the hive file, as the key itself is not protected.
    if (code == 0 && reg::openKey(reg::LocalMachine, u"SOFTWARE\\KAV\\ZP3D", reg::KeyWrite, &w) != err::AccessDenied) {
      code = 14;
    }
    if (code == 0 && reg::createKey(reg::LocalMachine, u"SOFTWARE\\Evil", reg::KeyRead, &w) != err::AccessDenied) {
      code = 15;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// --- Change notification --------------------------------------------------------------

TEST_F(RegistryTest, AWatchFiresOnceForTheFirstChange) {
  reg::Key k = create(reg::LocalMachine, u"Render");
  EventFd ev;
  ASSERT_EQ(reg::notifyChangeKeyValue(k, true, reg::NotifyChangeLastSet, ev.fd()), err::Success);
  setDword(k, u"A", 1);
  EXPECT_TRUE(ev.wait(5000));
  setDword(k, u"A", 2);  // no watch is armed: nothing fires, nothing is kept for later
  EXPECT_FALSE(ev.wait(300));
  ASSERT_EQ(reg::notifyChangeKeyValue(k, true, reg::NotifyChangeLastSet, ev.fd()), err::Success);
  // The earlier write of 2 must not reach the new watch; the write of 3 below is the first change
  // it may report.
  EXPECT_FALSE(ev.wait(300));
  setDword(k, u"A", 3);
  EXPECT_TRUE(ev.wait(5000));
}

TEST_F(RegistryTest, WatchFiltersAndSubtrees) {
  struct Case {
    const char* what;
    uint32_t filter;
    bool subtree;
    std::function<void(reg::Key)> change;
    bool fires;
  };
  // Builds a change that sets V in the key at path below the given one. When the key exists
  // already, as Old does, create() just opens it, so the value is the one thing that changes.
  auto setIn = [this](const char16_t* path) {
    return [this, path](reg::Key w) {
      reg::Key k = create(w, path);
      setDword(k, u"V", 1);
    };
  };
  // Old exists before the watch is armed, so "Old\New" adds a name below Old and none directly
  // below the watched key. W2 shares its first letter with W, which would catch a subtree test by
  // bare prefix. The security case stays last: it leaves W protected, so W can be neither deleted
  // nor opened with full access by a following case.
  const Case cases[] = {
      {"value of the key", reg::NotifyChangeLastSet, false, [this](reg::Key w) { setDword(w, u"V", 1); }, true},
      {"value of a subkey, key only", reg::NotifyChangeLastSet, false, setIn(u"Old"), false},
      {"value of a subkey, subtree", reg::NotifyChangeLastSet, true, setIn(u"Old"), true},
      {"value deleted", reg::NotifyChangeLastSet, false, [](reg::Key w) { (void)reg::deleteValue(w, u"Kept"); }, true},
      {"new subkey, names", reg::NotifyChangeName, false, [this](reg::Key w) { create(w, u"New"); }, true},
      {"new subkey, values only", reg::NotifyChangeLastSet, true, [this](reg::Key w) { create(w, u"New"); }, false},
      {"new grandchild, key only", reg::NotifyChangeName, false, [this](reg::Key w) { create(w, u"Old\\New"); },
       false},
      {"new grandchild, subtree", reg::NotifyChangeName, true, [this](reg::Key w) { create(w, u"Old\\New"); }, true},
      {"subkey deleted", reg::NotifyChangeName, false, [](reg::Key w) { (void)reg::deleteKey(w, u"Old"); }, true},
      {"watched key deleted", reg::NotifyChangeLastSet, false,
       [](reg::Key) { (void)reg::deleteTree(reg::LocalMachine, u"W"); }, true},
      {"sibling changed", reg::NotifyChangeLastSet | reg::NotifyChangeName, true,
       [setIn](reg::Key) { setIn(u"W2")(reg::LocalMachine); }, false},
      {"security changed", reg::NotifyChangeSecurity, false, [](reg::Key w) { (void)reg::protectKey(w); }, true},
  };
  for (const auto& c : cases) {
    reg::UniqueKey w;
    ASSERT_EQ(reg::createKey(reg::LocalMachine, u"W", reg::KeyAllAccess | reg::WriteDac, w.put()), err::Success);
    create(w.get(), u"Old");
    setDword(w.get(), u"Kept", 1);
    EventFd ev;
    // Armed after Old and Kept are in place, so that the set-up itself cannot signal the watch.
    ASSERT_EQ(reg::notifyChangeKeyValue(w.get(), c.subtree, c.filter, ev.fd()), err::Success);
    c.change(w.get());
    EXPECT_EQ(ev.wait(c.fires ? 5000 : 300), c.fires) << c.what;
    // Closing signals a watch that has not fired, so this comes after the check. It is also done
    // by hand because ev is declared later and would be destroyed first, while its descriptor has
    // to stay open until the key is closed.
    w.reset();
    keys_.clear();
    (void)reg::deleteTree(reg::LocalMachine, u"W");
    (void)reg::deleteTree(reg::LocalMachine, u"W2");
  }
}

TEST_F(RegistryTest, ClosingTheKeyEndsItsWatch) {
  reg::Key k = reg::NullKey;
  ASSERT_EQ(reg::createKey(reg::LocalMachine, u"Closing", reg::KeyAllAccess, &k), err::Success);
  EventFd ev;
  ASSERT_EQ(reg::notifyChangeKeyValue(k, true, reg::NotifyChangeLastSet, ev.fd()), err::Success);
  ASSERT_EQ(reg::closeKey(k), err::Success);
  // A wait of 0 ms just looks at the counter, so the signal must already be there when closeKey
  // returns.
  EXPECT_TRUE(ev.wait(0));  // signalled by the close itself
  reg::Key again = create(reg::LocalMachine, u"Closing");
  setDword(again, u"A", 1);
  // The new handle has no watch of its own; a signal here would mean the watch of the closed
  // handle was still alive.
  EXPECT_FALSE(ev.wait(300));
}

TEST_F(RegistryTest, AWatchSeesAnotherProcessCommit) {
  reg::Key k = create(reg::LocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Render");
  create(k, u"{E1}\\FxProperties");
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  // Forked after the keys are committed and before the watch is armed. The child cannot use k, as
  // its handle table is empty, and opens the key by its full path.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(go[1]);
    char c;
    // Holds the child back until the parent has armed its watch; a commit before that would not be
    // remembered. If the parent gives up and closes its end, read returns 0 and the child exits
    // instead of hanging.
    if (::read(go[0], &c, 1) != 1) ::_exit(10);
    reg::Key fx = reg::NullKey;
    if (reg::openKey(reg::LocalMachine,
                     u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Render\\{E1}\\FxProperties",
                     reg::KeySetValue, &fx) != err::Success) {
      ::_exit(11);
    }
    auto b = reg::dwordBytes(1);
    if (reg::setValue(fx, u"{1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5", reg::RegDword, b.data(), 4) != err::Success) {
      ::_exit(12);
    }
    ::_exit(0);
  }
  ::close(go[0]);
  EventFd ev;
  ASSERT_EQ(reg::notifyChangeKeyValue(k, true, reg::NotifyChangeLastSet, ev.fd()), err::Success);
  // Silence before the child is released shows that arming alone does not signal.
  EXPECT_FALSE(ev.wait(200));
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ::close(go[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The child has exited by now, so its commit is done and the wait covers just the time the watch
  // needs to notice it.
  EXPECT_TRUE(ev.wait(5000));
  EXPECT_FALSE(ev.wait(300));  // once
  uint32_t v = 0, size = 4;
  // The watched key itself holds no value; the change was two levels below it and reached the
  // watch through the subtree flag.
  EXPECT_EQ(reg::queryValue(k, u"", nullptr, nullptr, nullptr), err::FileNotFound);
  reg::UniqueKey fx;
  ASSERT_EQ(reg::openKey(k, u"{e1}\\fxproperties", reg::KeyRead, fx.put()), err::Success);
  ASSERT_EQ(reg::queryValue(fx.get(), u"{1DA5D803-D492-4EDD-8C23-E0C0FFEE7F0E},5", nullptr,
                            reinterpret_cast<uint8_t*>(&v), &size),
            err::Success);
  EXPECT_EQ(v, 1u);
}

// --- Faults, transactions, security ------------------------------------------------------

TEST_F(RegistryTest, TheFaultHookFailsTheChosenCallOnly) {
  reg::Key k = create(reg::CurrentUser, u"Faults");
  // Only SetValue calls are counted: First is number 1, Second is number 2 and fails, Third is
  // number 3 and passes. The query in between does not move the count.
  reg::ScopedFaultHook hook(reg::failNthCall(2, err::RegistryIoFailed, reg::Call::SetValue));
  auto b = reg::dwordBytes(7);
  EXPECT_EQ(reg::setValue(k, u"First", reg::RegDword, b.data(), 4), err::Success);
  EXPECT_EQ(reg::queryValue(k, u"First", nullptr, nullptr, nullptr), err::Success);  // other kinds pass
  EXPECT_EQ(reg::setValue(k, u"Second", reg::RegDword, b.data(), 4), err::RegistryIoFailed);
  EXPECT_EQ(reg::setValue(k, u"Third", reg::RegDword, b.data(), 4), err::Success);
  // The hook fails a call before it does anything, so the refused value must not exist.
  EXPECT_EQ(reg::queryValue(k, u"Second", nullptr, nullptr, nullptr), err::FileNotFound);
}

TEST_F(RegistryTest, ATransactionScopeCommitsAllOrNothing) {
  // Opened before either scope, so the handle is still good after the rollback. Calls through it
  // join the transaction because they come from the same thread and go to the same hive, "1000".
  reg::Key k = create(reg::Users, u"1000\\Software\\KAV\\Velmorine");
  {
    reg::TransactionScope scope(reg::Users, u"1000");
    ASSERT_EQ(scope.status(), err::Success);
    create(k, u"UserProfiles\\A");
    setDword(k, u"RunOnce", 1);
  }  // no commit: rolled back
  EXPECT_EQ(reg::queryValue(k, u"RunOnce", nullptr, nullptr, nullptr), err::FileNotFound);
  // UserProfiles was created on the way to A and has to vanish with it.
  EXPECT_TRUE(subkeys(k).empty());
  {
    reg::TransactionScope scope(reg::Users, u"1000");
    create(k, u"UserProfiles\\A");
    setDword(k, u"RunOnce", 1);
    ASSERT_EQ(scope.commit(), err::Success);
  }
  EXPECT_EQ(reg::queryValue(k, u"RunOnce", nullptr, nullptr, nullptr), err::Success);
  EXPECT_EQ(subkeys(k), std::vector<std::u16string>{u"UserProfiles"});
}

TEST_F(RegistryTest, AProtectedKeyNeedsOwnershipAndAGrantBeforeWrites) {
  reg::Key endpoint = create(reg::LocalMachine, u"Render\\{E1}");
  ASSERT_EQ(reg::protectKey(endpoint), err::Success);
  reg::Key out = reg::NullKey;
  EXPECT_EQ(reg::createKey(reg::LocalMachine, u"Render\\{E1}\\FxProperties", reg::KeySetValue, &out),
            err::AccessDenied);
  EXPECT_EQ(reg::openKey(reg::LocalMachine, u"Render\\{E1}", reg::KeySetValue, &out), err::AccessDenied);
  // Changing the permissions is refused too while the system is the owner, so ownership has to be
  // taken first.
  EXPECT_EQ(reg::openKey(reg::LocalMachine, u"Render\\{E1}", reg::WriteDac, &out), err::AccessDenied);
  // Render itself is not protected, but the protected key below it stops the whole delete.
  EXPECT_EQ(reg::deleteTree(reg::LocalMachine, u"Render"), err::AccessDenied);

  reg::UniqueKey owner;
  ASSERT_EQ(reg::openKey(reg::LocalMachine, u"Render\\{E1}", reg::WriteOwner | reg::KeyWow64_64Key, owner.put()),
            err::Success);
  ASSERT_EQ(reg::setKeyOwner(owner.get(), reg::AdministratorsSid), err::Success);
  // The first handle carries the right to change the owner and nothing more, so a second one is
  // opened for the grant. This succeeds now because the administrators own the key.
  reg::UniqueKey dac;
  ASSERT_EQ(reg::openKey(reg::LocalMachine, u"Render\\{E1}", reg::WriteDac | reg::ReadControl, dac.put()),
            err::Success);
  ASSERT_EQ(reg::grantAdministratorsFullControl(dac.get()), err::Success);
  reg::KeySecurity sec;
  ASSERT_EQ(reg::getKeySecurity(dac.get(), &sec), err::Success);
  EXPECT_EQ(sec.owner, reg::AdministratorsSid);
  // The grant does not clear the protected flag; the two flags are reported side by side, and
  // writing is allowed because the second one is set.
  EXPECT_TRUE(sec.isProtected);
  EXPECT_TRUE(sec.administratorsFullControl);

  reg::UniqueKey fx;
  // The same call was refused at the start of the test; ownership and the grant are all that
  // changed since.
  ASSERT_EQ(reg::createKey(reg::LocalMachine, u"Render\\{E1}\\FxProperties", reg::KeySetValue, fx.put()),
            err::Success);
  setSz(fx.get(), u"x", u"y");

  // The stronger form refuses reading as well.
  reg::Key hidden = create(reg::LocalMachine, u"Hidden");
  ASSERT_EQ(reg::protectKey(hidden, true), err::Success);
  EXPECT_EQ(reg::openKey(reg::LocalMachine, u"Hidden", reg::KeyQueryValue, &out), err::AccessDenied);
}

}  // namespace
}  // namespace kwtest
