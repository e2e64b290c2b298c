// The registry operations of the audio side, addressed by one text path: a root
// name ("HKEY_LOCAL_MACHINE" ...), a backslash and the subkey path. Failures are
// raised as RegException with a finished message; regReadDword reports a status.
//
// Only what the audio manager and the effects monitor use; kept here in its own
// namespace so it cannot collide with the settings store's helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace srv::audioreg {

struct RegException {
  std::u16string message;
};

struct SplitPath {
  kwplat::reg::Key root = kwplat::reg::NullKey;
  std::u16string subKey;  // empty: the path could not be used
};
// The quiet form gives an empty subkey for a bad path; the raising form raises
// "Key <path> has invalid format" when there is no backslash and logs an
// unknown root name.
SplitPath regSplitKeyPath(std::u16string_view path, bool raising);

// The key's DWORD value: 0 and `out` set, or the Win32 status. A value of
// another type leaves `out` as it was and reports 13 (invalid data), so that a
// mistyped switch is skipped rather than read as "effects on".
uint32_t regReadDword(std::u16string_view path, std::u16string_view name, uint32_t& out);
std::u16string regReadString(std::u16string_view path, std::u16string_view name);
void regWriteString(std::u16string_view path, std::u16string_view name, std::u16string_view value);
std::vector<std::u16string> regEnumSubKeys(std::u16string_view path);
void regCreateKey(std::u16string_view path);
bool regKeyExists(std::u16string_view path);
// Makes the administrators the owner of the key.
void regTakeOwnership(std::u16string_view path);
// Grants the administrators full control of the key (inherited by keys created below).
void regEnsureWritable(std::u16string_view path);

// The key's security, saved before a take-over and put back afterwards, so that
// a system key is not left owned by and open to the administrators.
struct SavedSecurity {
  std::u16string owner;
  bool isProtected = false;
  bool valid = false;
};
SavedSecurity regSaveSecurity(std::u16string_view path);
void regRestoreSecurity(std::u16string_view path, const SavedSecurity& saved);

}  // namespace srv::audioreg
