/*
 * Gives registry access by text path: a path is split into a root handle and a subkey, the key is
 * opened with the rights for the operation, and a failing status becomes a RegException that names
 * the path and the system's error text. Three functions report differently: regReadDword returns
 * the status, regKeyExists a bool, and regSaveSecurity a record marked invalid. To add something
 * below a protected key, call regSaveSecurity, regTakeOwnership and regEnsureWritable in that
 * order, make the change, then call regRestoreSecurity. No state is kept between calls.
 */
#include "server/audio/audio_registry.h"

#include <cctype>

#include "platform/win32_error.h"
#include "server/audio/audio_log.h"
#include "server/system_helpers.h"

namespace srv::audioreg {

namespace reg = kwplat::reg;

namespace {

// Asks for the 64-bit view, so that a 32-bit process is not redirected to its own copy of the
// software keys.
constexpr uint32_t kView64 = reg::KeyWow64_64Key;

// Folds just a to z, which is enough for comparing with the ASCII root names.
std::u16string upper(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return out;
}


[[noreturn]] void raise(std::u16string message) { throw RegException{std::move(message)}; }

// An open key or a raised "Error while opening registry key" message.
reg::UniqueKey openOrRaise(std::u16string_view path, uint32_t access) {
  SplitPath s = regSplitKeyPath(path, true);
  reg::UniqueKey key;
  // An empty subkey, from an unknown root or a path that ends at the root, is reported as not
  // found, so that no operation works on a root key itself.
  uint32_t rc = s.subKey.empty() ? kwplat::err::FileNotFound : reg::openKey(s.root, s.subKey, access, key.put());
  if (rc != 0)
    raise(u"Error while opening registry key " + std::u16string(path) + u": " + systemErrorText(rc));
  return key;
}

}  // namespace

// "hkey_local_machine\SOFTWARE\X" gives LocalMachine and "SOFTWARE\X": the root is compared
// without regard to case, the rest is kept as written. An unknown root does not raise even in the
// raising form, so callers have to test for an empty subKey.
SplitPath regSplitKeyPath(std::u16string_view path, bool raising) {
  SplitPath out;
  const size_t slash = path.find(u'\\');
  if (slash == std::u16string_view::npos) {
    if (raising) raise(u"Key " + std::u16string(path) + u" has invalid format");
    return out;
  }
  const std::u16string_view root = path.substr(0, slash);
  const std::u16string name = upper(root);
  static constexpr std::pair<std::u16string_view, reg::Key> kRoots[] = {
      {u"HKEY_CLASSES_ROOT", reg::ClassesRoot},   {u"HKEY_CURRENT_CONFIG", reg::CurrentConfig},
      {u"HKEY_CURRENT_USER", reg::CurrentUser},   {u"HKEY_LOCAL_MACHINE", reg::LocalMachine},
      {u"HKEY_USERS", reg::Users}};
  for (const auto& [n, k] : kRoots)
    if (name == n) {
      out.root = k;
      out.subKey = std::u16string(path.substr(slash + 1));
      return out;
    }
  if (raising) audiolog::write(2, u"Audio Manager", u"Error: unknown root key " + std::u16string(root));
  return out;
}

uint32_t regReadDword(std::u16string_view path, std::u16string_view name, uint32_t& out) {
  SplitPath s = regSplitKeyPath(path, false);
  if (s.subKey.empty()) return kwplat::err::FileNotFound;
  reg::UniqueKey key;
  uint32_t rc = reg::openKey(s.root, s.subKey, reg::KeyRead, key.put());
  if (rc != 0) return rc;
  uint8_t data[8] = {};
  uint32_t size = sizeof data, type = 0;
  rc = reg::queryValue(key.get(), name, &type, data, &size);
  if (rc != 0) return rc;
  // Both type and size must fit before out is touched.
  if (type != reg::RegDword || size != 4) return kwplat::err::InvalidData;
  // The bytes are stored lowest first, so 01 00 00 00 reads as 1. The top byte is widened to
  // unsigned before its shift, as 0x80 or more shifted by 24 does not fit a signed int.
  out = static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
  return 0;
}

std::u16string regReadString(std::u16string_view path, std::u16string_view name) {
  reg::UniqueKey key = openOrRaise(path, reg::KeyQueryValue | kView64);
  const std::u16string where = std::u16string(path) + u"\\" + std::u16string(name);
  uint32_t type = 0, size = 0;
  // With no buffer this call yields just the type and the size; the second call below fetches the
  // data into a buffer of that size.
  uint32_t rc = reg::queryValue(key.get(), name, &type, nullptr, &size);
  if (rc != 0) raise(u"Error while reading registry value " + where + u": " + systemErrorText(rc));
  if (type != reg::RegSz) raise(u"Registry value " + where + u" has wrong type");
  std::vector<uint8_t> data(size);
  rc = reg::queryValue(key.get(), name, &type, data.data(), &size);
  if (rc != 0) raise(u"Error while reading registry value " + where + u": " + systemErrorText(rc));
  std::u16string text;
  // Joins byte pairs lowest first: 41 00 00 00 gives "A" and a terminator, which the next step
  // drops. An odd last byte is ignored.
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  if (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

// The key must exist already: a missing one raises and is not created.
void regWriteString(std::u16string_view path, std::u16string_view name, std::u16string_view value) {
  reg::UniqueKey key = openOrRaise(path, reg::KeySetValue | kView64);
  auto bytes = reg::stringBytes(value);
  uint32_t rc = reg::setValue(key.get(), name, reg::RegSz, bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (rc != 0)
    raise(u"Error while writing to registry value " + std::u16string(path) + u"\\" + std::u16string(name) + u": " +
          systemErrorText(rc));
}

std::vector<std::u16string> regEnumSubKeys(std::u16string_view path) {
  reg::UniqueKey key = openOrRaise(path, reg::KeyEnumerateSubKeys | kView64);
  std::vector<std::u16string> out;
  for (uint32_t i = 0;; ++i) {
    char16_t name[256];
    // Set anew for each key, because enumKey replaces the capacity with the length of the name.
    // Key names have at most 255 characters, so 256 leaves room for the terminator.
    uint32_t chars = 256;
    uint32_t rc = reg::enumKey(key.get(), i, name, &chars);
    // Running out of keys is the normal end; another error raises and drops the names gathered so
    // far.
    if (rc == kwplat::err::NoMoreItems) break;
    if (rc != 0)
      raise(u"Error while enumerating sub keys of registry key " + std::u16string(path) + u": " + systemErrorText(rc));
    out.emplace_back(name, chars);
  }
  return out;
}

void regCreateKey(std::u16string_view path) {
  SplitPath s = regSplitKeyPath(path, true);
  reg::UniqueKey key;
  uint32_t rc = s.subKey.empty() ? kwplat::err::FileNotFound
                                 : reg::createKey(s.root, s.subKey, reg::KeySetValue | kView64, key.put());
  if (rc != 0) raise(u"Error while creating registry key " + std::u16string(path) + u": " + systemErrorText(rc));
}

// False means that the key cannot be opened for reading values, be it missing or refused. A path
// without a backslash raises.
bool regKeyExists(std::u16string_view path) {
  SplitPath s = regSplitKeyPath(path, true);
  if (s.subKey.empty()) return false;
  reg::UniqueKey key;
  return reg::openKey(s.root, s.subKey, reg::KeyQueryValue | kView64, key.put()) == 0;
}

void regTakeOwnership(std::u16string_view path) {
  // Asks for the right to change the owner and nothing more, as the administrators may hold no
  // other right on the key yet.
  reg::UniqueKey key = openOrRaise(path, reg::WriteOwner | kView64);
  uint32_t rc = reg::setKeyOwner(key.get(), reg::AdministratorsSid);
  if (rc != 0)
    raise(u"Error while setting security information for registry key " + std::u16string(path) + u": " +
          systemErrorText(rc));
}

void regEnsureWritable(std::u16string_view path) {
  // Changing the access list needs WriteDac, which ownership brings; hence regTakeOwnership goes
  // first.
  reg::UniqueKey key = openOrRaise(path, reg::WriteDac | reg::ReadControl | kView64);
  uint32_t rc = reg::grantAdministratorsFullControl(key.get());
  if (rc != 0)
    raise(u"Error while setting security information for registry key " + std::u16string(path) + u": " +
          systemErrorText(rc));
}

// Does not raise: on failure valid stays false, and regRestoreSecurity then leaves the key as it
// is.
SavedSecurity regSaveSecurity(std::u16string_view path) {
  SavedSecurity out;
  SplitPath s = regSplitKeyPath(path, false);
  reg::UniqueKey key;
  if (s.subKey.empty() || reg::openKey(s.root, s.subKey, reg::ReadControl, key.put()) != 0) return out;
  reg::KeySecurity sec;
  if (reg::getKeySecurity(key.get(), &sec) != 0) return out;
  out.owner = sec.owner;
  out.isProtected = sec.isProtected;
  out.valid = true;
  return out;
}

void regRestoreSecurity(std::u16string_view path, const SavedSecurity& saved) {
  if (!saved.valid) return;
  // One handle with all the rights is opened up front, because rights are checked at opening and
  // the first step below takes the administrators' access away.
  reg::UniqueKey key = openOrRaise(path, reg::WriteOwner | reg::WriteDac | reg::ReadControl | kView64);
  uint32_t rc = 0;
  if (saved.isProtected) rc = reg::protectKey(key.get());  // withdraws the administrators' full control
  // The owner goes last and is skipped if protecting the key failed, so the first error is the one
  // reported.
  if (rc == 0 && !saved.owner.empty()) rc = reg::setKeyOwner(key.get(), saved.owner);
  if (rc != 0)
    raise(u"Error while setting security information for registry key " + std::u16string(path) + u": " +
          systemErrorText(rc));
}

}  // namespace srv::audioreg
