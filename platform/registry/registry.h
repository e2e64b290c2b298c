// The registry: keys, typed values and change notification, with the Win32
// call shapes and result codes the suite's code is written against.
//
// Every hive is one SQLite database below the registry root folder
// ($KW_REGISTRY_ROOT, else /var/lib/velmorine/registry):
//   machine.db            HKEY_LOCAL_MACHINE   (mode 0644: other users may read it)
//   classes.db, config.db HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG
//   users/<sid>.db        HKEY_USERS\<sid>     (mode 0600); HKEY_CURRENT_USER is
//                         HKEY_USERS\<effective uid of this process>
// Several processes may use one hive at a time; every call is one transaction,
// and a watch armed in one process sees the commits of every other.
//
// Key and value names compare without regard to letter case (ASCII and Latin-1
// letters) and keep the case they were created with; subkeys enumerate in that
// case-insensitive order. Values are raw typed bytes: nothing is converted or
// checked, so a REG_SZ without its terminator or a 3-byte REG_DWORD reads back
// exactly as written. Strings inside values are UTF-16LE.
//
// All functions are thread-safe and return a Win32 error number (0 success).
// After fork() the child starts with an empty handle table: keys opened before
// the fork are not valid there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwplat::reg {

// An open key. The predefined roots below are always open and never closed.
enum class Key : uintptr_t {};
inline constexpr Key NullKey{0};
inline constexpr Key ClassesRoot{0x80000000u};
inline constexpr Key CurrentUser{0x80000001u};
inline constexpr Key LocalMachine{0x80000002u};
inline constexpr Key Users{0x80000003u};
inline constexpr Key CurrentConfig{0x80000005u};

// Value types.
inline constexpr uint32_t RegNone = 0;
inline constexpr uint32_t RegSz = 1;
inline constexpr uint32_t RegExpandSz = 2;
inline constexpr uint32_t RegBinary = 3;
inline constexpr uint32_t RegDword = 4;
inline constexpr uint32_t RegMultiSz = 7;
inline constexpr uint32_t RegQword = 11;

// Access rights.
inline constexpr uint32_t KeyQueryValue = 0x0001;
inline constexpr uint32_t KeySetValue = 0x0002;
inline constexpr uint32_t KeyCreateSubKey = 0x0004;
inline constexpr uint32_t KeyEnumerateSubKeys = 0x0008;
inline constexpr uint32_t KeyNotify = 0x0010;
inline constexpr uint32_t KeyCreateLink = 0x0020;
inline constexpr uint32_t KeyWow64_64Key = 0x0100;  // accepted and ignored: there is one view
inline constexpr uint32_t KeyWow64_32Key = 0x0200;  // likewise
inline constexpr uint32_t Delete = 0x00010000;
inline constexpr uint32_t ReadControl = 0x00020000;
inline constexpr uint32_t WriteDac = 0x00040000;
inline constexpr uint32_t WriteOwner = 0x00080000;
inline constexpr uint32_t KeyRead = 0x20019;
inline constexpr uint32_t KeyWrite = 0x20006;
inline constexpr uint32_t KeyAllAccess = 0xF003F;

// Dispositions of createKey.
inline constexpr uint32_t CreatedNewKey = 1;
inline constexpr uint32_t OpenedExistingKey = 2;

// Change-notification filters.
inline constexpr uint32_t NotifyChangeName = 0x1;        // a subkey was added or deleted
inline constexpr uint32_t NotifyChangeAttributes = 0x2;
inline constexpr uint32_t NotifyChangeLastSet = 0x4;     // a value was set or deleted
inline constexpr uint32_t NotifyChangeSecurity = 0x8;

// Limits.
inline constexpr size_t MaxKeyNameChars = 255;
inline constexpr size_t MaxValueNameChars = 16383;

// The owner given to keys by takeOwnership: the local administrators group.
inline constexpr std::u16string_view AdministratorsSid = u"S-1-5-32-544";

// --- Keys ---------------------------------------------------------------------

// Opens parent\subKey ("\" between components; an empty subKey opens parent
// again). 2 for a missing key or a path with an empty component, 87 for a name
// over 255 characters, 5 when `access` asks for more than the key or the hive
// file allows.
[[nodiscard]] uint32_t openKey(Key parent, std::u16string_view subKey, uint32_t access, Key* out);

// Opens parent\subKey, creating it and every missing key on its path.
// `disposition` (optional) receives CreatedNewKey or OpenedExistingKey. Creating
// a key needs KeyCreateSubKey on the parent handle.
[[nodiscard]] uint32_t createKey(Key parent, std::u16string_view subKey, uint32_t access, Key* out,
                                 uint32_t* disposition = nullptr);

// 6 for a handle that is not open. Closing a key signals its pending watches.
uint32_t closeKey(Key key);

// Deletes parent\subKey (an empty subKey: the key of `parent` itself). The key
// must have no subkeys (else 5); its values go with it. Handles still open on it
// then answer 1018. `viewFlags` (KeyWow64_*) are accepted and ignored.
[[nodiscard]] uint32_t deleteKey(Key parent, std::u16string_view subKey, uint32_t viewFlags = 0);

// Deletes parent\subKey with everything below it; with an empty subKey, every
// subkey and value of `parent` (the key itself stays).
[[nodiscard]] uint32_t deleteTree(Key parent, std::u16string_view subKey);

// The subkey at `index` in case-insensitive name order. `nameChars`: in, the
// capacity of `name` in characters including the terminating zero; out, the
// length stored without it. 234 when the name does not fit (nothing stored,
// `nameChars` unchanged), 259 past the last subkey. Needs KeyEnumerateSubKeys.
[[nodiscard]] uint32_t enumKey(Key key, uint32_t index, char16_t* name, uint32_t* nameChars);

// The value at `index` in the order the values were first created, with the
// same name-buffer rules as enumKey and the data rules of queryValue. Any of
// type, data and dataSize may be null. Needs KeyQueryValue.
[[nodiscard]] uint32_t enumValue(Key key, uint32_t index, char16_t* name, uint32_t* nameChars,
                                 uint32_t* type, uint8_t* data, uint32_t* dataSize);

// Reads a value ("" is the key's default value). `type` and `dataSize` may be
// null. With `data` null, `*dataSize` receives the size. When `*dataSize` is too
// small: 234 and `*dataSize` := the size needed. 2 for a missing value. Needs
// KeyQueryValue.
[[nodiscard]] uint32_t queryValue(Key key, std::u16string_view name, uint32_t* type, uint8_t* data,
                                  uint32_t* dataSize);

// Writes a value as raw bytes of the given type. Needs KeySetValue.
[[nodiscard]] uint32_t setValue(Key key, std::u16string_view name, uint32_t type, const uint8_t* data,
                                uint32_t dataSize);

// 2 for a missing value. Needs KeySetValue.
[[nodiscard]] uint32_t deleteValue(Key key, std::u16string_view name);

struct KeyInfo {
  uint32_t subKeys = 0;
  uint32_t maxSubKeyNameChars = 0;
  uint32_t values = 0;
  uint32_t maxValueNameChars = 0;
  uint32_t maxValueDataBytes = 0;
  uint64_t lastWriteTime = 0;  // FILETIME: 100 ns units since 1601-01-01 UTC
};
// Needs KeyQueryValue.
[[nodiscard]] uint32_t queryInfoKey(Key key, KeyInfo* info);

// --- Change notification ----------------------------------------------------------

// Arms a one-shot watch on `key` (and its whole subtree when `watchSubtree`):
// the first change after this call that matches `filter` signals `eventFd` (an
// eventfd: 1 is added to its counter), and the watch is gone. Changes made while
// no watch is armed are not remembered. Changes by other processes are seen too.
// Deleting the watched key, or closing `key`, also signals. `eventFd` must stay
// open until then or until closeKey(key) has returned.
// With `asynchronous` false the call blocks until the change instead and
// `eventFd` is not used. Needs KeyNotify; 87 for an empty filter or a missing fd.
[[nodiscard]] uint32_t notifyChangeKeyValue(Key key, bool watchSubtree, uint32_t filter, int eventFd,
                                            bool asynchronous = true);

// --- Key security ---------------------------------------------------------------
// A small model of key security: an owner, and a protected flag under which only
// reading and taking ownership are allowed until the administrators are granted
// full control.

// Marks a key protected (owned by the system, administrators without write
// rights), as the system does for keys the suite must not change lightly; with
// `alsoRefuseReading` it refuses queries, enumeration and watches too. Keys
// created below it later inherit the protection. Needs WriteDac.
[[nodiscard]] uint32_t protectKey(Key key, bool alsoRefuseReading = false);

// Makes `ownerSid` the owner. Needs WriteOwner.
[[nodiscard]] uint32_t setKeyOwner(Key key, std::u16string_view ownerSid);

// Grants the administrators full control of the key and of keys created below
// it later (existing subkeys keep theirs). Needs WriteDac, which a protected key
// grants only once the administrators own it.
[[nodiscard]] uint32_t grantAdministratorsFullControl(Key key);

struct KeySecurity {
  std::u16string owner;  // empty: the hive's default owner
  bool isProtected = false;
  bool administratorsFullControl = false;
};
// Needs ReadControl.
[[nodiscard]] uint32_t getKeySecurity(Key key, KeySecurity* out);

// --- Transactions -----------------------------------------------------------------

// Makes every call on one hive from this thread, until commit() or destruction,
// a single transaction: other threads and processes see all of it or nothing,
// and no other writer interleaves (a read-modify-write cannot lose an update).
// Other threads of this process wait for the hive meanwhile. Without commit()
// the work is rolled back. `subKey` below `parent` names the hive (for
// HKEY_USERS its first component is the sid); the hive is created if needed.
class TransactionScope {
 public:
  TransactionScope(Key parent, std::u16string_view subKey = {});
  ~TransactionScope();
  TransactionScope(const TransactionScope&) = delete;
  TransactionScope& operator=(const TransactionScope&) = delete;

  // 0 when the scope was entered.
  uint32_t status() const { return status_; }
  [[nodiscard]] uint32_t commit();

 private:
  void* hive_ = nullptr;
  uint32_t status_ = 0;
  bool done_ = false;
};

// --- Scoped key -------------------------------------------------------------------

class UniqueKey {
 public:
  UniqueKey() = default;
  explicit UniqueKey(Key k) : key_(k) {}
  ~UniqueKey() { reset(); }
  UniqueKey(UniqueKey&& o) noexcept : key_(o.release()) {}
  UniqueKey& operator=(UniqueKey&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueKey(const UniqueKey&) = delete;
  UniqueKey& operator=(const UniqueKey&) = delete;

  Key get() const { return key_; }
  Key* put() {
    reset();
    return &key_;
  }
  Key release() {
    Key k = key_;
    key_ = NullKey;
    return k;
  }
  void reset(Key k = NullKey) {
    if (key_ != NullKey) closeKey(key_);
    key_ = k;
  }
  explicit operator bool() const { return key_ != NullKey; }

 private:
  Key key_ = NullKey;
};

// --- Value bytes ------------------------------------------------------------------

// REG_SZ / REG_EXPAND_SZ bytes: UTF-16LE with the terminating zero.
std::vector<uint8_t> stringBytes(std::u16string_view text);
// REG_MULTI_SZ bytes: each string with its zero, then one more zero.
std::vector<uint8_t> multiStringBytes(const std::vector<std::u16string>& texts);
std::vector<uint8_t> dwordBytes(uint32_t value);
std::vector<uint8_t> qwordBytes(uint64_t value);
// The UTF-16LE text of string bytes, without trailing zeros (an odd last byte is
// dropped).
std::u16string textFromBytes(const uint8_t* data, size_t size);

// --- Names --------------------------------------------------------------------------

// One of the five predefined root names ("HKEY_LOCAL_MACHINE" ...), in any case.
std::optional<Key> predefinedKey(std::u16string_view rootName);
std::u16string_view predefinedKeyName(Key root);
// The text of a value type ("REG_SZ" ...), and back.
std::string_view typeName(uint32_t type);
std::optional<uint32_t> typeFromName(std::string_view name);

// --- Set-up and tests ---------------------------------------------------------------

// The root folder in use: $KW_REGISTRY_ROOT, else /var/lib/velmorine/registry.
std::string rootFolder();

enum class Call {
  Open,
  Create,
  QueryValue,
  SetValue,
  EnumKey,
  EnumValue,
  DeleteKey,
  DeleteValue,
  DeleteTree,
  QueryInfo,
  Notify,
  Security,
};
// Called at the start of every call but closeKey with the call's kind and its
// 1-based number since the hook was set; a non-zero answer fails the call with
// that code before it does anything.
using FaultHook = std::function<uint32_t(Call call, uint64_t number)>;
void setFaultHook(FaultHook hook);

// A hook that fails the n-th call (counting only calls of kind `only` when given)
// with `code`, and lets every other call through.
FaultHook failNthCall(uint64_t n, uint32_t code, std::optional<Call> only = std::nullopt);

class ScopedFaultHook {
 public:
  explicit ScopedFaultHook(FaultHook hook) { setFaultHook(std::move(hook)); }
  ~ScopedFaultHook() { setFaultHook(nullptr); }
  ScopedFaultHook(const ScopedFaultHook&) = delete;
  ScopedFaultHook& operator=(const ScopedFaultHook&) = delete;
};

// Closes every hive and handle, drops every watch without signalling it and
// stops the watcher thread, so that the next call starts afresh (and reads
// $KW_REGISTRY_ROOT again). Only for tests, with no other registry call running.
void resetForTests();

// For a shared library that carries its own copy of the registry and is
// being unloaded: its hives are closed, its watcher thread stopped and the
// copy freed, so that none of it outlives the code that owns it. A later
// call in the same copy starts a fresh one.
void closeForUnload();

}  // namespace kwplat::reg
