// Messages between the device simulator and the simulated backend of a process.
// One message per SOCK_SEQPACKET packet, encoded with platform/usb/wire.h.
//
// Every connection starts with one request; its first byte names it:
//   Snapshot   -> u32 status, snapshot                    (connection may repeat it)
//   Open       str path, u8 readWrite -> u32 status, u64 handle, SimOpenInfo
//              then on the same connection: Write, GetFeature, SetFeature, GetInput,
//              CancelWrite
//   Stream     u64 handle -> u32 status; then the simulator sends Report / ReadError
//   Subscribe  u8 hasFilter, str filter -> u32 status; then Notify messages
//   Admin      str command line -> u32 status, str text   (connection may repeat it)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/usb/wire.h"

namespace kwplat::sim {

inline constexpr const char* kSocketName = "devsim.sock";
inline constexpr size_t kMaxMessage = 256 * 1024;

enum class Op : uint8_t {
  Snapshot = 1,
  Open = 2,
  Write = 3,
  GetFeature = 4,
  SetFeature = 5,
  Stream = 6,
  Subscribe = 7,
  Admin = 8,
  GetInput = 9,  // as GetFeature, for an input report asked over the control pipe
  // Withdraws a write that has not completed: its answer comes at once with
  // OperationAborted. Without such a write there is no answer (the write's own
  // answer is already on its way).
  CancelWrite = 10,
  // sent by the simulator
  Report = 20,
  ReadError = 21,
  Notify = 22,
};

// What an open hands back: everything the HID calls other than I/O need.
struct SimOpenInfo {
  std::vector<uint8_t> reportDescriptor;
  uint32_t capsStatus = 0;
  uint32_t attributesStatus = 0;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t versionNumber = 0;
  uint32_t stringsStatus = 0;
  std::string manufacturer;
  std::string product;
  std::string serial;
  // HID indexed strings by index (beyond the three above).
  std::vector<std::pair<uint8_t, std::string>> indexedStrings;
};

inline void encode(wire::Writer& w, const SimOpenInfo& i) {
  w.bytes(i.reportDescriptor);
  w.u32(i.capsStatus);
  w.u32(i.attributesStatus);
  w.u16(i.vendorId);
  w.u16(i.productId);
  w.u16(i.versionNumber);
  w.u32(i.stringsStatus);
  w.str(i.manufacturer);
  w.str(i.product);
  w.str(i.serial);
  w.u32(static_cast<uint32_t>(i.indexedStrings.size()));
  for (const auto& [index, text] : i.indexedStrings) {
    w.u8(index);
    w.str(text);
  }
}

inline bool decode(wire::Reader& r, SimOpenInfo& i) {
  i.reportDescriptor = r.bytes();
  i.capsStatus = r.u32();
  i.attributesStatus = r.u32();
  i.vendorId = r.u16();
  i.productId = r.u16();
  i.versionNumber = r.u16();
  i.stringsStatus = r.u32();
  i.manufacturer = r.str();
  i.product = r.str();
  i.serial = r.str();
  const uint32_t n = r.u32();
  for (uint32_t k = 0; k < n && r.ok() && k < 256; ++k) {
    const uint8_t index = r.u8();
    i.indexedStrings.emplace_back(index, r.str());
  }
  return r.ok();
}

// The checked socket folder and a connection to the simulator in it: the folder
// must be owned by the effective user (or root), reached without a symbolic
// link, and closed to others; the simulator must run as the same user or root.
// A connected SOCK_SEQPACKET descriptor, or -1 with `error` set.
int connectSimulator(const std::string& runtimeFolder, uint32_t& error);

// Whether `uid` may talk to a process of our effective user: the same user or root.
bool trustedPeer(uint32_t uid);

// One request and its answer on a connected socket (blocking). 0 or the Win32
// error of the transport.
[[nodiscard]] uint32_t sendMessage(int fd, const std::vector<uint8_t>& message);
[[nodiscard]] uint32_t receiveMessage(int fd, std::vector<uint8_t>& message);

}  // namespace kwplat::sim
