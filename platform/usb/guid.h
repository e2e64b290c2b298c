// Interface and setup classes, as the device view names them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kwplat {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};
  bool operator==(const Guid&) const = default;
};

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower case.
std::string guidToString(const Guid& g);

// Accepts the braced or bare form in either case; false leaves `out` alone.
[[nodiscard]] bool parseGuid(std::string_view text, Guid& out);

namespace devclass {
// Device-interface classes.
inline constexpr Guid Hid{0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
inline constexpr Guid UsbHostController{0x3ABF6F2D, 0x71C4, 0x462A, {0x8A, 0x92, 0x1E, 0x68, 0x61, 0xE6, 0xAF, 0x27}};
inline constexpr Guid UsbDevice{0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
inline constexpr Guid AudioRender{0xE6327CAD, 0xDCEC, 0x4949, {0xAE, 0x8A, 0x99, 0x1E, 0x97, 0x6A, 0x79, 0xD2}};
inline constexpr Guid AudioCapture{0x2EEF81BE, 0x33FA, 0x4800, {0x96, 0x70, 0x1C, 0xD4, 0x74, 0x97, 0x2C, 0x3F}};
inline constexpr Guid KsAudio{0x6994AD04, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
inline constexpr Guid ComPort{0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};
}  // namespace devclass

namespace setupclass {
// Setup classes of device nodes: the name and the GUID text a node reports.
inline constexpr std::string_view UsbName = "USB";
inline constexpr std::string_view UsbGuid = "{36fc9e60-c465-11cf-8056-444553540000}";
inline constexpr std::string_view HidName = "HIDClass";
inline constexpr std::string_view HidGuid = "{745a17a0-74d3-11d0-b6fe-00a0c90f57da}";
inline constexpr std::string_view MediaName = "MEDIA";
inline constexpr std::string_view MediaGuid = "{4d36e96c-e325-11ce-bfc1-08002be10318}";
inline constexpr std::string_view PortsName = "Ports";
inline constexpr std::string_view PortsGuid = "{4d36e978-e325-11ce-bfc1-08002be10318}";
}  // namespace setupclass

}  // namespace kwplat
