// The frame that carries every message on the pipes, and the handshake texts.
//
// Wire form, little-endian and unaligned:
//   offset 0  u16 version      (written 1; above 1 is refused, 0 is accepted)
//   offset 2  u32 senderId     (server id, client id, or 0 in the handshake)
//   offset 6  u32 payloadSize  (0..65535 when written)
//   offset 10 u16 reserved     (written 0, ignored)
//   offset 12 payload
// Frames follow one another with nothing between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace KW {

#pragma pack(push, 1)
struct IpcFrameHeader {
  uint16_t version = 1;
  uint32_t senderId = 0;
  uint32_t payloadSize = 0;
  uint16_t reserved = 0;
};
#pragma pack(pop)
static_assert(sizeof(IpcFrameHeader) == 12);
static_assert(offsetof(IpcFrameHeader, senderId) == 2);
static_assert(offsetof(IpcFrameHeader, payloadSize) == 6);
static_assert(offsetof(IpcFrameHeader, reserved) == 10);

inline constexpr size_t kIpcFrameHeaderSize = sizeof(IpcFrameHeader);
// The largest frame, and the size of every pipe, read and send buffer.
inline constexpr size_t kIpcMaxFrameSize = 65547;
inline constexpr size_t kIpcMaxPayloadSize = kIpcMaxFrameSize - kIpcFrameHeaderSize;

// 0, 87 (no buffer; needed untouched), 8 (buffer too small), 4403 (frame over 65547).
[[nodiscard]] uint32_t buildIpcFrame(size_t& needed, char* buffer, size_t bufferSize, uint32_t senderId,
                                     const char* data, size_t size);
[[nodiscard]] uint32_t buildIpcFrame(size_t& needed, char* buffer, size_t bufferSize, uint32_t senderId,
                                     const char* part1, size_t size1, const char* part2, size_t size2);
[[nodiscard]] uint32_t buildIpcFrame(char* buffer, size_t bufferSize, uint32_t senderId, const char* data,
                                     size_t size);

// Reads the header at `buffer`: 0 (frameLength = whole frame size when all of
// it is present, else 0), 777 (version above 1), 1462 (announces more than
// 65547 payload bytes). Fewer than 12 bytes give 0 with frameLength 0.
[[nodiscard]] uint32_t parseIpcFrameHeader(size_t& frameLength, IpcFrameHeader& out, const char* buffer,
                                           size_t length);

// Hands every complete frame's payload to `sink` (bool(const char*, size_t);
// false stops the walk). `consumed` counts the frames delivered, advanced before
// each sink call. 0, or the header error that stopped the walk.
template <class Sink>
[[nodiscard]] uint32_t parseIpcFrames(size_t& consumed, const char* buffer, size_t length, Sink&& sink) {
  consumed = 0;
  while (length - consumed >= kIpcFrameHeaderSize) {
    size_t frameLength = 0;
    IpcFrameHeader header;
    const uint32_t r = parseIpcFrameHeader(frameLength, header, buffer + consumed, length - consumed);
    if (r != 0) return r;
    if (frameLength == 0) return 0;
    const char* payload = buffer + consumed + kIpcFrameHeaderSize;
    consumed += frameLength;
    if (!sink(payload, static_cast<size_t>(header.payloadSize))) return 0;
  }
  return 0;
}

// "--pipename <uuid> --id <clientId>", no terminator.
std::string makeConnectReply(const std::string& uuid, int clientId);

// 0, 87 (empty), 13 (too long, a keyword or value missing, an id without
// digits or out of range, or a pipe name that is not an upper-case UUID).
[[nodiscard]] uint32_t parseConnectReply(std::u16string& uuid, int& clientId, const char* text, size_t size);

// The answer to a handshake request that the server refuses (a peer its policy
// does not admit): "--error <number>", so that the client reports the reason
// once instead of retrying.
std::string makeConnectRefusal(uint32_t error);
// True for a refusal text; `error` is its number (5 when it has none).
bool parseConnectRefusal(const char* text, size_t size, uint32_t& error);

}  // namespace KW
