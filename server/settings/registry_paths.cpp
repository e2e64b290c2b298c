/*
 * Carries out registry work named by one text path: the path is cut into root and subkey, the key
 * is opened with the rights that one task needs, and a single read, write, listing or security
 * change follows. Most calls use the raising split and turn a failing status into a RegException
 * that names the path and the system's text for the code. regReadDword hands back the status
 * instead, and regKeyExists turns a failed open into false. No state is kept between calls; each
 * works on a key opened for itself.
 */
#include "server/settings/registry_paths.h"

#include <unistd.h>

#include "common/log.h"
#include "platform/win32_error.h"
#include "server/system_helpers.h"

namespace srv {

namespace reg = kwplat::reg;
namespace err = kwplat::err;

namespace {

// Each mask pairs the rights for one task with the flag 0x100, which selects the 64-bit view of
// the registry.
constexpr uint32_t kQueryValue64 = reg::KeyQueryValue | reg::KeyWow64_64Key;     // 0x101
constexpr uint32_t kSetValue64 = reg::KeySetValue | reg::KeyWow64_64Key;         // 0x102
constexpr uint32_t kEnumerate64 = reg::KeyEnumerateSubKeys | reg::KeyWow64_64Key;  // 0x108
constexpr uint32_t kTakeOwner64 = reg::WriteOwner | reg::KeyWow64_64Key;         // 0x80100
// ReadControl is included because regEnsureWritable reads the key's security before it changes the
// access list: 0x40000 + 0x20000 + 0x100 = 0x60100.
constexpr uint32_t kChangeDacl64 = reg::WriteDac | reg::ReadControl | reg::KeyWow64_64Key;  // 0x60100
// Ties the platform constants to their numeric values, so a changed constant stops the build
// instead of quietly asking for other rights.
static_assert(kQueryValue64 == 0x101 && kSetValue64 == 0x102 && kEnumerate64 == 0x108 &&
              kTakeOwner64 == 0x80100 && kChangeDacl64 == 0x60100);

// A std::u16string cannot be joined to a string_view with +, so the messages below copy the view
// first.
std::u16string text(std::u16string_view s) { return std::u16string(s); }

std::u16string errorMessage(uint32_t code) { return systemErrorText(code); }

// Cuts at the first backslash: "HKEY_LOCAL_MACHINE\SOFTWARE\X" gives that root and the subkey
// "SOFTWARE\X". `raise` matters just for a path without a backslash; an unknown root is logged and
// returned with an empty subkey in both forms.
RegKeyPath split(std::u16string_view path, bool raise) {
  RegKeyPath out;
  const size_t slash = path.find(u'\\');
  if (slash == std::u16string_view::npos) {
    if (raise) throw RegException(u"Key " + text(path) + u" has invalid format");
    return out;
  }
  const std::u16string_view rootName = path.substr(0, slash);
  // Only the five full names; short forms such as "HKLM" are not roots here.
  if (auto root = reg::predefinedKey(rootName)) {
    out.root = *root;
    // A path that ends right after the root's backslash also gives an empty subkey, so callers
    // must treat empty as "nothing to open".
    out.subKey = text(path.substr(slash + 1));
    return out;
  }
  KW::LogE(u"Audio Manager") << u"Error: unknown root key " << text(rootName);
  return out;
}

// The empty subkey is answered here, so neither a failed split nor a bare root ever opens the root
// key itself.
uint32_t openSplit(const RegKeyPath& p, uint32_t access, reg::UniqueKey& key) {
  if (p.subKey.empty()) return err::FileNotFound;
  return reg::openKey(p.root, p.subKey, access, key.put());
}

// An unknown root passes the raising split and is raised here as a file-not-found error, so
// callers get a RegException for it too.
reg::UniqueKey openOrThrow(std::u16string_view path, uint32_t access) {
  reg::UniqueKey key;
  const uint32_t rc = openSplit(split(path, true), access, key);
  if (rc != err::Success) {
    throw RegException(u"Error while opening registry key " + text(path) + u": " + errorMessage(rc));
  }
  return key;
}

}  // namespace

RegKeyPath regSplitKeyPath(std::u16string_view path) { return split(path, false); }
RegKeyPath regSplitKeyPathOrThrow(std::u16string_view path) { return split(path, true); }

uint32_t regReadDword(std::u16string_view path, std::u16string_view name, uint32_t& value) {
  reg::UniqueKey key;
  uint32_t rc = openSplit(split(path, false), reg::KeyRead, key);
  if (rc != err::Success) return rc;
  // `size` goes in as the buffer's room and comes back as the value's length, which the check
  // below compares with 4.
  uint8_t data[8] = {};
  uint32_t type = 0;
  uint32_t size = sizeof data;
  rc = reg::queryValue(key.get(), name, &type, data, &size);
  if (rc != err::Success) return rc;
  // A value of another type is a failure, not a success that leaves `value` stale.
  if (type != reg::RegDword || size != 4) return err::InvalidData;
  // The bytes are stored lowest first: 01 02 00 00 gives 1 + 2 * 256 = 513, whatever the byte
  // order of the machine.
  value = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
          static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
  return err::Success;
}

// The access mask is passed on as given, so a caller who wants the 64-bit view has to add that
// flag itself.
reg::UniqueKey regOpenKey(std::u16string_view path, uint32_t access) { return openOrThrow(path, access); }

// Queries twice: the first call has no buffer and yields type and length, the second fetches the
// text into a buffer of that size.
std::u16string regReadString(std::u16string_view path, std::u16string_view name) {
  reg::UniqueKey key = openOrThrow(path, kQueryValue64);
  auto readError = [&](uint32_t rc) {
    return RegException(u"Error while reading registry value " + text(path) + u"\\" + text(name) + u": " +
                        errorMessage(rc));
  };
  uint32_t type = 0;
  uint32_t size = 0;
  uint32_t rc = reg::queryValue(key.get(), name, &type, nullptr, &size);
  if (rc != err::Success) throw readError(rc);
  if (type != reg::RegSz) {
    throw RegException(u"Registry value " + text(path) + u"\\" + text(name) + u" has wrong type");
  }
  // `size` counts bytes and the buffer counts 16-bit units. The extra unit covers an odd length,
  // since 5 bytes need 3 units, and keeps the buffer non-empty for a value of length 0.
  std::u16string buf(size / 2 + 1, u'\0');
  uint32_t got = size;
  rc = reg::queryValue(key.get(), name, &type, reinterpret_cast<uint8_t*>(buf.data()), &got);
  if (rc != err::Success) throw readError(rc);
  // "abc" stored with its terminator is 8 bytes, so 4 units, and dropping the final zero leaves 3.
  // A value stored without a terminator keeps its whole text.
  buf.resize(got / 2);
  if (!buf.empty() && buf.back() == u'\0') buf.pop_back();
  return buf;
}

// The key is opened, not created, so it must exist already; regCreateKey makes one.
void regWriteString(std::u16string_view path, std::u16string_view name, std::u16string_view value) {
  reg::UniqueKey key = openOrThrow(path, kSetValue64);
  const auto bytes = reg::stringBytes(value);
  const uint32_t rc = reg::setValue(key.get(), name, reg::RegSz, bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (rc != err::Success) {
    throw RegException(u"Error while writing to registry value " + text(path) + u"\\" + text(name) + u": " +
                       errorMessage(rc));
  }
}

std::vector<std::u16string> regEnumSubKeys(std::u16string_view path) {
  reg::UniqueKey key = openOrThrow(path, kEnumerate64);
  std::vector<std::u16string> names;
  char16_t name[256];
  for (uint32_t index = 0;; ++index) {
    // Reset on each round, because the call takes the buffer's room here and returns the name's
    // length; a short name would otherwise shrink the room for the next.
    uint32_t chars = 256;
    const uint32_t rc = reg::enumKey(key.get(), index, name, &chars);
    if (rc == err::NoMoreItems) break;
    if (rc != err::Success) {
      throw RegException(u"Error while enumerating sub keys of registry key " + text(path) + u": " +
                         errorMessage(rc));
    }
    names.emplace_back(name, chars);
  }
  return names;
}

void regCreateKey(std::u16string_view path) {
  const RegKeyPath p = split(path, true);
  reg::UniqueKey key;
  const uint32_t rc = p.subKey.empty() ? err::FileNotFound : reg::createKey(p.root, p.subKey, kSetValue64, key.put());
  if (rc != err::Success) {
    throw RegException(u"Error while creating registry key " + text(path) + u": " + errorMessage(rc));
  }
}

// Any failed open counts as "does not exist", including a key the caller has no right to query. A
// path without a backslash still raises.
bool regKeyExists(std::u16string_view path) {
  const RegKeyPath p = split(path, true);
  if (p.subKey.empty()) return false;
  reg::UniqueKey key;
  return reg::openKey(p.root, p.subKey, kQueryValue64, key.put()) == err::Success;
}

// Taking ownership needs no token privilege here: the registry lets the
// administrator (root) take any key, and refuses everyone else with 5.
void regTakeOwnership(std::u16string_view path) {
  // Asks for no right but WriteOwner, so the open does not hang on access this step has no use
  // for.
  reg::UniqueKey key = openOrThrow(path, kTakeOwner64);
  const uint32_t rc = reg::setKeyOwner(key.get(), reg::AdministratorsSid);
  if (rc != err::Success) {
    throw RegException(u"Error while setting security information for registry key " + text(path) + u": " +
                       errorMessage(rc));
  }
}

void regEnsureWritable(std::u16string_view path) {
  reg::UniqueKey key = openOrThrow(path, kChangeDacl64);
  reg::KeySecurity security;
  // The result is not used further; the read makes a key whose security cannot be read raise
  // before anything is changed.
  uint32_t rc = reg::getKeySecurity(key.get(), &security);
  if (rc != err::Success) {
    throw RegException(u"Error while getting security information for registry key " + text(path) + u": " +
                       errorMessage(rc));
  }
  rc = reg::grantAdministratorsFullControl(key.get());
  if (rc != err::Success) {
    throw RegException(u"Error while setting security information for registry key " + text(path) + u": " +
                       errorMessage(rc));
  }
}

}  // namespace srv
