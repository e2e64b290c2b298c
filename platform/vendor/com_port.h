// Serial ports under their Windows names. A port's number lives in the
// registry as the system keeps it: the "PortName" value ("COM5") in the
// "Device Parameters" key of the port's device node, and the map from the
// port's device to its name under HARDWARE\DEVICEMAP\SERIALCOMM (value name:
// the tty's path, data: "COM5"). Whoever brings a port up writes both: the
// device simulator for its ports, and the Linux device backend for the ttys it
// finds in sysfs (mirrorTtyPorts), as the system's port installer would; the
// updater reads the first while it walks the devices and resolves a name
// through the second when it opens the port.
//
// Opening is exclusive as a COM port's is: a second open of a port that is
// held answers 5 (access denied). The lock is an flock on the tty, so it holds
// for root too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kwplat::serial {

inline constexpr std::u16string_view kSerialCommKey = u"HARDWARE\\DEVICEMAP\\SERIALCOMM";

// "SYSTEM\CurrentControlSet\Enum\<instance id>\Device Parameters".
std::u16string deviceParametersKey(std::string_view instanceId);

// The number of "COM12" or "\\.\COM12" (letters in any case); 0 for any other
// text, a number out of range or anything after the digits.
uint32_t comNumber(std::u16string_view name);

// Writes (or removes) both registry entries of a port. 0 or the registry's
// error.
[[nodiscard]] uint32_t registerComPort(std::string_view instanceId, const std::string& ttyPath, uint32_t number);
uint32_t unregisterComPort(std::string_view instanceId, const std::string& ttyPath);

struct TtyPort {
  std::string instanceId;  // the tty's device node
  std::string path;        // "/dev/ttyACM0"
};

// Gives every present tty a port number as the system does: a port keeps the
// number it had before (its "PortName"), unless another present port holds
// that number now; a new port takes the lowest free number from 3 up (1 and 2
// belong to the board's own ports). Entries of ports that are gone stay, as a
// replugged device gets its number back. 0 or the first registry error; the
// other ports are still written.
[[nodiscard]] uint32_t mirrorTtyPorts(const std::vector<TtyPort>& present);

// The tty behind a port name: 0, or 2 when no port has that name.
[[nodiscard]] uint32_t resolveComPort(std::u16string_view name, std::string& ttyPath);

// Opens the port for reading and writing, exclusively, in raw mode with
// non-blocking I/O: 0 with the descriptor, 2 (no such port), 5 (held by
// someone else) or the errno's Win32 number.
[[nodiscard]] uint32_t openComPort(std::u16string_view name, int& fd);

}  // namespace kwplat::serial
