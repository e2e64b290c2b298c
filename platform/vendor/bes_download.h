// The download protocol our stand-in for the Bluetooth chip maker's download
// library speaks to the chip's ROM loader over its serial port. Both sides
// are ours: the library (transferdll.cpp) and devsim's BesChip.
//
// A frame: 0xBE, type, payload length (u16 LE), payload, CRC-32 (zlib's, LE)
// over type, length and payload. Every host frame gets one answer frame, Ack
// or Nak, whose payload is the type it answers, a status byte and the first
// four payload bytes of the frame it answers (a data frame's offset), so a
// late answer is never taken for the answer to a later frame.
//
//   Sync             -                         the loader answers once it listens
//   ProgrammerStart  size u32, crc32 u32       a programmer image follows
//   ProgrammerData   offset u32, bytes         contiguous, at most kChunk bytes
//   RunProgrammer    -                         Nak unless size and CRC match
//   BurnStart        size u32, crc32 u32       the firmware image follows
//   BurnData         offset u32, bytes         contiguous, at most kChunk bytes
//   BurnEnd          -                         Nak unless size and CRC match; the
//                                              chip runs the new image from now on
//   Reset            -                         the chip restarts into its firmware
//
// The chip acknowledges a repeated data frame of the last offset again, so a
// host may resend a frame whose answer it lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace besdl {

inline constexpr uint8_t kStart = 0xBE;
inline constexpr size_t kChunk = 1024;
inline constexpr size_t kMaxPayload = 4 + kChunk;

enum Type : uint8_t {
  Sync = 0x01,
  ProgrammerStart = 0x02,
  ProgrammerData = 0x03,
  RunProgrammer = 0x04,
  BurnStart = 0x05,
  BurnData = 0x06,
  BurnEnd = 0x07,
  Reset = 0x08,
  Ack = 0x80,
  Nak = 0x81,
};

// Nak statuses.
enum Status : uint8_t { Ok = 0, OutOfOrder = 1, BadImage = 2, BadOffset = 3, TooLarge = 4 };

struct Frame {
  uint8_t type = 0;
  std::vector<uint8_t> payload;
};

std::vector<uint8_t> encode(uint8_t type, std::span<const uint8_t> payload);
uint32_t crc32Of(std::span<const uint8_t> bytes);
void putU32(std::vector<uint8_t>& out, uint32_t v);
uint32_t getU32(const uint8_t* p);

// Collects frames from a byte stream. Bytes before a start byte, and frames
// whose CRC or length is wrong, are dropped and counted.
class FrameReader {
 public:
  void feed(const uint8_t* data, size_t n);
  bool next(Frame& out);
  uint64_t dropped() const { return dropped_; }

 private:
  std::vector<uint8_t> buffer_;
  uint64_t dropped_ = 0;
};

}  // namespace besdl
