/*
 * Converts message headers to and from 12 little-endian bytes, and writes and reads the texts that
 * answer a handshake. Every build overload ends in the two-part one, which puts both parts behind
 * a single header, so the receiver sees one payload. Nothing is remembered between calls: the
 * caller collects bytes in its own buffer and parses again when a frame is still incomplete. A
 * handshake answer is either a reply or a refusal, and the parser of one does not accept the
 * other.
 */
#include "common/pipe_frame.h"

#include <cstring>
#include <string_view>

#include "common/pipe_names.h"
#include "platform/win32_error.h"

namespace KW {
namespace err = kwplat::err;
namespace {

void put16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

void put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The casts to uint8_t keep a byte of 0x80 or more from being sign-extended where char is signed,
// which would set all the bits above it.
uint16_t get16(const char* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}

uint32_t get32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return v;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The value after a keyword: one separating character skipped, then up to the
// next blank or the end.
bool valueAfter(std::string_view text, std::string_view keyword, std::string_view& value) {
  // The keyword may stand anywhere, so the order of the options does not matter. In "--id 12" it
  // is found at 0 and the value starts at 0 + 4 + 1 = 5.
  const size_t at = text.find(keyword);
  if (at == std::string_view::npos) return false;
  const size_t start = at + keyword.size() + 1;
  // A keyword with nothing behind it still counts as found; parseConnectReply refuses the empty
  // value itself.
  if (start >= text.size()) {
    value = {};
    return true;
  }
  size_t end = start;
  while (end < text.size() && !isBlank(text[end])) ++end;
  value = text.substr(start, end - start);
  return true;
}

}  // namespace

uint32_t buildIpcFrame(size_t& needed, char* buffer, size_t bufferSize, uint32_t senderId, const char* part1,
                       size_t size1, const char* part2, size_t size2) {
  if (!buffer || bufferSize == 0) return err::InvalidParameter;
  if (!part1) size1 = 0;
  if (!part2) size2 = 0;
  // Set before the size checks, so the caller learns the length even when the frame is refused.
  // With a 65547-byte buffer, a payload of 65536 needs 65548 and gives 8; reaching 4403 takes a
  // larger buffer.
  needed = kIpcFrameHeaderSize + size1 + size2;
  if (bufferSize < needed) return err::NotEnoughMemory;
  if (needed > kIpcMaxFrameSize) return err::AppDataLimitExceeded;
  put16(buffer, 1);
  put32(buffer + 2, senderId);
  put32(buffer + 6, static_cast<uint32_t>(size1 + size2));
  put16(buffer + 10, 0);
  if (size1) std::memcpy(buffer + kIpcFrameHeaderSize, part1, size1);
  if (size2) std::memcpy(buffer + kIpcFrameHeaderSize + size1, part2, size2);
  return err::Success;
}

uint32_t buildIpcFrame(size_t& needed, char* buffer, size_t bufferSize, uint32_t senderId, const char* data,
                       size_t size) {
  return buildIpcFrame(needed, buffer, bufferSize, senderId, data, size, nullptr, 0);
}

uint32_t buildIpcFrame(char* buffer, size_t bufferSize, uint32_t senderId, const char* data, size_t size) {
  size_t needed = 0;
  return buildIpcFrame(needed, buffer, bufferSize, senderId, data, size, nullptr, 0);
}

uint32_t parseIpcFrameHeader(size_t& frameLength, IpcFrameHeader& out, const char* buffer, size_t length) {
  frameLength = 0;
  if (!buffer || length < kIpcFrameHeaderSize) return err::Success;
  out.version = get16(buffer);
  out.senderId = get32(buffer + 2);
  out.payloadSize = get32(buffer + 6);
  out.reserved = get16(buffer + 10);
  if (out.version > 1) return err::InvalidLdtDescriptor;
  if (out.payloadSize > kIpcMaxFrameSize) return err::IncorrectSize;
  // A payload of 5 makes a frame of 17 bytes: with 16 present frameLength stays 0, with 17 or more
  // it is 17.
  const size_t whole = kIpcFrameHeaderSize + out.payloadSize;
  if (length >= whole) frameLength = whole;
  return err::Success;
}

std::string makeConnectReply(const std::string& uuid, int clientId) {
  return "--pipename " + uuid + " --id " + std::to_string(clientId);
}

std::string makeConnectRefusal(uint32_t error) { return "--error " + std::to_string(error); }

bool parseConnectRefusal(const char* text, size_t size, uint32_t& error) {
  constexpr std::string_view kKeyword = "--error ";
  if (!text || size < kKeyword.size() || std::string_view(text, kKeyword.size()) != kKeyword) return false;
  uint64_t value = 0;
  size_t digits = 0;
  // Ten digits fit easily in 64 bits and are enough for the largest 32-bit number. "--error
  // 4294967296" is one too high and becomes 5, as does 0.
  for (size_t i = kKeyword.size(); i < size && digits < 10 && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
    value = value * 10 + uint64_t(text[i] - '0');
  error = digits && value && value <= 0xFFFFFFFFull ? uint32_t(value) : err::AccessDenied;
  return true;
}

uint32_t parseConnectReply(std::u16string& uuid, int& clientId, const char* text, size_t size) {
  if (!text || size == 0) return err::InvalidParameter;
  if (size > kIpcMaxFrameSize) return err::InvalidData;
  const std::string_view all(text, size);
  std::string_view name, id;
  if (!valueAfter(all, "--pipename", name) || !valueAfter(all, "--id", id)) return err::InvalidData;
  if (name.empty() || id.empty()) return err::InvalidData;

  // Leading digits with an optional sign; at least one digit.
  size_t i = 0;
  bool negative = false;
  if (id[0] == '+' || id[0] == '-') {
    negative = id[0] == '-';
    i = 1;
  }
  int64_t value = 0;
  size_t digits = 0;
  for (; i < id.size() && id[i] >= '0' && id[i] <= '9'; ++i, ++digits) {
    value = value * 10 + (id[i] - '0');
    // Checked after each digit, so value cannot overflow however long the text is. 2147483648 may
    // pass here because it is valid behind a minus sign; the range check below refuses it without
    // one.
    if (value > 0x80000000ll) return err::InvalidData;
  }
  if (digits == 0) return err::InvalidData;
  if (negative) value = -value;
  if (value > 0x7FFFFFFFll || value < -0x80000000ll) return err::InvalidData;

  std::u16string wide(name.begin(), name.end());
  // The name becomes part of a path on this side: only the server's own form passes.
  if (!isUpperCaseUuid(wide)) return err::InvalidData;
  // The outputs are written only after every check, so a refused reply leaves the caller's values
  // as they were.
  uuid = std::move(wide);
  clientId = static_cast<int>(value);
  return err::Success;
}

}  // namespace KW
