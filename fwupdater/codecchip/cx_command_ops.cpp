// The command chip's identity operations: the serial number it keeps apart
// from its flash, the lock, the reset, its flash seen as the EEPROM, and the
// commands whose values the library only passes through.
#include <algorithm>
#include <cstring>

#include "fwupdater/codecchip/cx_command.h"
#include "fwupdater/codecchip/cx_discovery.h"

namespace cxhid {

namespace {

constexpr uint16_t kSerialArea = 3;
// A read command returns up to 13 words of data. A write command also holds 13 words, but area and
// offset take the first two, which leaves 11 for data.
constexpr uint32_t kSerialReadPiece = 52;   // bytes per read command
constexpr uint32_t kSerialWritePiece = 44;  // bytes per write command (11 words)

// Reports a transfer as wholly done or not done at all. With address 0x100 and done 16 the last
// address is 0x10F; with done 0 it stays at the start, because done - 1 would wrap.
void fillStatus(TransferStatus* status, uint32_t direction, uint32_t address, uint32_t requested, uint32_t done) {
  if (!status) return;
  TransferStatus st{};
  st.size = sizeof st;
  st.direction = direction;
  st.requested = requested;
  st.done = done;
  st.remaining = requested - done;
  st.firstAddress = address;
  st.lastAddress = done ? address + done - 1 : address;
  // The caller's size field limits the copy, so a caller with a shorter structure is not overrun;
  // a size of 0 counts as the full structure.
  std::memcpy(status, &st, std::min<size_t>(status->size ? status->size : sizeof st, sizeof st));
}

// Gives the IEEE bit pattern of a float, so 1.0f becomes 0x3F800000. Copying the bytes avoids the
// aliasing rules that a pointer cast would break.
uint32_t bits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

int CxAudioHidDev20805::EepromRead(uint32_t address, uint32_t length, uint8_t* buffer, uint32_t bufferLength,
                                   TransferStatus* status) {
  if (!buffer) return rc::NullBuffer;
  if (!bufferLength) return rc::ZeroBuffer;
  const uint32_t n = std::min(length, bufferLength);
  const int r = SpimemRead(address, n, buffer, n);
  fillStatus(status, 0, address, n, r ? 0 : n);
  return r;
}

// A length beyond the buffer is cut to the buffer, and the status then shows the cut length as
// requested. The base class's MemoryAccess instead repeats a short buffer on writes.
int CxAudioHidDev20805::EepromWrite(uint32_t address, uint32_t length, const uint8_t* buffer, uint32_t bufferLength,
                                    TransferStatus* status) {
  if (!buffer) return rc::NullBuffer;
  if (!bufferLength) return rc::ZeroBuffer;
  const uint32_t n = std::min(length, bufferLength);
  const int r = SpimemWrite(address, n, buffer, n);
  fillStatus(status, 1, address, n, r ? 0 : n);
  return r;
}

// The comparison is case-sensitive, so a name has to arrive in lower case to match.
bool CxAudioHidDev20805::answers(std::string_view name) const {
  if (name == "icxaudiohiddev" || name == "icxaudiohiddevio" || name == "icxaudiohiddevsendcmd") return true;
  if (name == "icxaudiohiddevi2c") return bridge_;
  if (name == "icxaudiohiddevspimem" || name == "icxaudiohiddevsfs") return spi_;
  return false;
}

// Returns Ok both when a second interface was added and when none exists; interfaceCount() tells
// the two apart. AddInterface takes over the link.
int CxAudioHidDev20805::FindAdditionalHIDInterface() {
  if (interfaceCount() > 1) return rc::Ok;
  CxHidInterface record;
  std::unique_ptr<HidLink> link;
  bool found = false;
  if (int r = findAdditionalInterface(record_, record, link, found)) return r;
  return found ? AddInterface(std::move(record), std::move(link)) : rc::Ok;
}

// The search comes first because the base method prefers an extra interface over the main link.
// Its result is dropped: without a second interface the handler goes on the main link.
int CxAudioHidDev20805::StartInputReportThread(uint8_t id, InputReportHandler handler) {
  (void)FindAdditionalHIDInterface();
  return CxAudioHidDevice::StartInputReportThread(id, std::move(handler));
}

// Reads the two header bytes first to learn the length, then fetches the whole descriptor from
// offset 0. A length of 60 takes two reads: 52 bytes at 0 and 8 bytes at 52.
int CxAudioHidDev20805::GetEepromSerialNumber(std::u16string& out) {
  out.clear();
  CxCommand answer;
  if (int r = SendCommand(makeCommand(0x13A, {kSerialArea, 0, 2}), &answer)) return r;
  // The first word holds the length in its low byte and the type in the next: 0x031A is a string
  // descriptor of 26 bytes, which is 12 characters.
  const uint8_t length = static_cast<uint8_t>(answer.words[0]);
  const uint8_t type = static_cast<uint8_t>(answer.words[0] >> 8);
  if (type != 3) return rc::NotStringDescriptor;
  if (length < 2 || (length & 1)) return rc::BadDescriptorLength;
  std::vector<uint8_t> descriptor;
  for (uint32_t at = 0; at < length; at += kSerialReadPiece) {
    const uint32_t piece = std::min<uint32_t>(kSerialReadPiece, length - at);
    if (int r = SendCommand(makeCommand(0x13A, {kSerialArea, at, piece}), &answer)) return r;
    // Bytes are packed low byte first, so byte 5 of a piece is bits 8 to 15 of word 1.
    for (uint32_t i = 0; i < piece; ++i) descriptor.push_back(static_cast<uint8_t>(answer.words[i / 4] >> (8 * (i % 4))));
  }
  for (size_t i = 2; i + 1 < descriptor.size(); i += 2)
    out += static_cast<char16_t>(descriptor[i] | descriptor[i + 1] << 8);
  return rc::Ok;
}

// Commands 0x0CB with 1 and with 2 bracket the pieces, and a piece that fails returns before the
// closing one. A text of 12 characters makes a descriptor of 26 bytes, sent as one piece.
int CxAudioHidDev20805::SetEepromSerialNumber(std::u16string_view text, const uint8_t*) {
  if (int r = checkSerialText(text)) return r;
  std::vector<uint8_t> descriptor = {static_cast<uint8_t>(2 + 2 * text.size()), 3};
  for (char16_t c : text) {
    descriptor.push_back(static_cast<uint8_t>(c));
    descriptor.push_back(0);
  }
  if (int r = SendCommand(makeCommand(0x0CB, {1}))) return r;
  for (uint32_t at = 0; at < descriptor.size(); at += kSerialWritePiece) {
    const uint32_t piece = std::min<uint32_t>(kSerialWritePiece, static_cast<uint32_t>(descriptor.size()) - at);
    // The write takes its offset in words where the read takes bytes. The piece size is a multiple
    // of four, so the division is exact: the second piece starts at byte 44, word 11.
    CxCommand c = makeCommand(0x00E, {kSerialArea, at / 4});
    // Rounded up to whole words: 26 bytes need 7, and with the two leading words the count sent is
    // 9.
    const uint32_t words = (piece + 3) / 4;
    for (uint32_t i = 0; i < piece; ++i) c.words[2 + i / 4] |= uint32_t{descriptor[at + i]} << (8 * (i % 4));
    // The word count of a descriptor piece carries bit 15.
    c.header = (c.header & 0xFFFF0000u) | 0x8000u | (2 + words);
    // Without the end command the chip keeps the old descriptor.
    if (int r = SendCommand(c)) return r;
  }
  return SendCommand(makeCommand(0x0CB, {2}));
}

int CxAudioHidDev20805::LockDevice() {
  if (int r = SendCommand(makeCommand(0x0CC, {'L', 'o', 'c', 'k'}))) return r;
  return SendCommand(makeCommand(0x0CC, {1, 1, 0, 0}));
}

// Both fields are cleared before the command goes out, so they are cleared even if sending it
// fails.
int CxAudioHidDev20805::ResetDevice() {
  // The reset ends the tunnel with the firmware that ran it.
  tunnel_ = 0;
  haveInfo_ = false;
  return SendCommand(makeCommand(0x0AF, {}));
}

// A chip error is the answer "no" and comes back as Ok with out false. Other failures are passed
// on, so out means something only when the result is Ok.
int CxAudioHidDev20805::ResetSupported(bool& out) {
  out = false;
  const int r = SendCommand(makeCommand(0x1AF, {}));
  if (r == rc::ChipError) return rc::Ok;
  out = r == rc::Ok;
  return r;
}

int CxAudioHidDev20805::SerialNumberState(uint32_t& out) {
  CxCommand answer;
  out = 0;
  if (int r = SendCommand(makeCommand(0x0CB, {3}), &answer)) return r;
  out = answer.words[0];
  return rc::Ok;
}

int CxAudioHidDev20805::ReadValue(uint32_t& out) {
  CxCommand answer;
  out = 0;
  if (int r = SendCommand(makeCommand(0x1CC, {0}), &answer)) return r;
  out = answer.words[0];
  return rc::Ok;
}

// The first value stays set when the second query fails, so a caller that gets an error may still
// find it filled in.
int CxAudioHidDev20805::ReadValuePair(uint32_t& first, uint32_t& second) {
  CxCommand answer;
  first = second = 0;
  if (int r = SendCommand(makeCommand(0x0CD, {1}), &answer)) return r;
  first = answer.words[0];
  int status = 0;
  const int r = SendCommand(makeCommand(0x0CD, {2}), &answer, &status);
  // The chip answers -1051 when it has no second value: that is no failure.
  if (r == rc::ChipError && status == -1051) return rc::Ok;
  if (r) return r;
  second = answer.words[0];
  return rc::Ok;
}

int CxAudioHidDev20805::ReadStatusByte(uint8_t& out) {
  CxCommand answer;
  out = 0;
  if (int r = SendCommand(makeCommand(0x1CF, {0}), &answer)) return r;
  out = static_cast<uint8_t>(answer.words[0]);
  return rc::Ok;
}

int CxAudioHidDev20805::SetValuePair(uint32_t first, uint32_t second) {
  return SendCommand(makeCommand(0x040, {first, second}, 0xD308632C));
}

// Kind 0 sends eight words: the six values as float bits and two ones. Kinds 1 and 2 append the
// kind as a ninth word.
int CxAudioHidDev20805::SetTuning(uint32_t kind, std::span<const float, 6> v) {
  if (kind > 2) return rc::InvalidArgument;
  const uint32_t one = bits(1.0f);
  if (kind == 0)
    return SendCommand(makeCommand(0x0C7, {bits(v[0]), bits(v[1]), bits(v[2]), bits(v[3]), bits(v[4]), bits(v[5]),
                                           one, one}));
  return SendCommand(makeCommand(0x0C7, {bits(v[0]), bits(v[1]), bits(v[2]), bits(v[3]), bits(v[4]), bits(v[5]),
                                         one, one, kind}));
}

int CxAudioHidDev20805::SwitchModule(uint32_t moduleId) { return SendCommand(makeCommand(0x004, {moduleId})); }

int CxAudioHidDev20805::SetValue(uint32_t value) { return SendCommand(makeCommand(0x0CE, {value})); }

int CxAudioHidDev20805::SetControl(bool second, uint32_t value) {
  return SendCommand(makeCommand(second ? 0x003 : 0x002, {value}, 0xE32B6600));
}

int CxAudioHidDev20805::ReadInfoWords(std::array<uint32_t, 5>& out) {
  out = {};
  CxCommand answer;
  if (int r = SendCommand(makeCommand(0x104, {}, 0xB2C86D00), &answer)) return r;
  std::copy_n(answer.words, 5, out.begin());
  return rc::Ok;
}

}  // namespace cxhid
