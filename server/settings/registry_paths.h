// Registry access by one text path ("HKEY_LOCAL_MACHINE\SOFTWARE\..."), for the
// audio side of the service. Failures are raised as RegException with a finished
// message; regReadDword reports a status instead and never raises.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry/registry.h"

namespace srv {

// The registry error: one finished message. Raised by value; catchers read it.
class RegException {
 public:
  explicit RegException(std::u16string message) : message_(std::move(message)) {}
  const std::u16string& message() const { return message_; }

 private:
  std::u16string message_;
};

struct RegKeyPath {
  kwplat::reg::Key root = kwplat::reg::NullKey;
  std::u16string subKey;  // empty: the path could not be split
};

// Quiet form: a path without "\" or with an unknown root gives an empty subKey
// (an unknown root also logs "Error: unknown root key X", tag "Audio Manager").
RegKeyPath regSplitKeyPath(std::u16string_view path);
// Raising form: a path without "\" raises "Key <path> has invalid format".
RegKeyPath regSplitKeyPathOrThrow(std::u16string_view path);

// Never raises: 0, the open or query error, or 13 (the value is not a REG_DWORD;
// `value` is left as it was).
[[nodiscard]] uint32_t regReadDword(std::u16string_view path, std::u16string_view name, uint32_t& value);

kwplat::reg::UniqueKey regOpenKey(std::u16string_view path, uint32_t access);
std::u16string regReadString(std::u16string_view path, std::u16string_view name);
void regWriteString(std::u16string_view path, std::u16string_view name, std::u16string_view text);
std::vector<std::u16string> regEnumSubKeys(std::u16string_view path);
void regCreateKey(std::u16string_view path);
bool regKeyExists(std::u16string_view path);
// Makes the local administrators group the key's owner.
void regTakeOwnership(std::u16string_view path);
// Gives the administrators full control of the key and of keys created below it.
void regEnsureWritable(std::u16string_view path);

}  // namespace srv
