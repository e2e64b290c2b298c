// Small helpers of the service: text conversions, case-insensitive search, the
// service's folder, error texts and starting a program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/session.h"
#include "server/interfaces.h"

namespace srv {

// The folder of the service's program file, without a trailing separator.
std::u16string moduleFolder();

// The system's text for a Win32 number without trailing white space; empty when
// there is none.
std::u16string systemErrorText(uint32_t error);

// UTF-16 to UTF-8 and back; the result ends at the first zero.
std::string toNarrowString(std::u16string_view text);
std::u16string toWideString(std::string_view text);

// Two upper-case hexadecimal digits per byte ("1FA0" for 0x1F, 0xA0).
void toHexText(const uint8_t* bytes, size_t count, std::u16string& out);

// Case-insensitive for the letters A to Z only.
bool containsText(std::u16string_view text, std::u16string_view part);
inline constexpr uint64_t kTextNotFound = ~uint64_t{0};
uint64_t findText(uint64_t offset, std::u16string_view text, std::u16string_view part);

// Client text made fit for one log line: control characters (line breaks
// included) and the backslash become escapes (backslash x0A, backslash u2028,
// two backslashes), and
// a text longer than `maxUnits` code units is cut with a note of what was left
// out, so that no client can forge or flood the service's log.
inline constexpr size_t kLogTextMaxUnits = 512;
std::u16string logSafeText(std::u16string_view text, size_t maxUnits = kLogTextMaxUnits);

// Starts a program with the service's environment, without a shell: the first
// element of `argv` is the program file.
[[nodiscard]] uint32_t startProcess(const std::vector<std::string>& argv, const std::string& workingFolder);

// Restarts the machine after `delaySeconds` (rounded up to whole minutes, the
// unit of the system's scheduled shutdown). On the device simulator the machine
// is not the headset's: the restart is logged and not done.
class MachineRestart final : public ISystemRestart {
 public:
  uint32_t restart(uint32_t delaySeconds) override;
};

// The user in front of the console: NotFound (1168) when nobody is logged on.
[[nodiscard]] uint32_t interactiveUserSession(kwplat::SessionSource& sessions, kwplat::UserSession& out);

}  // namespace srv
