// The EEPROM identity operations of the memory-access chips: serial number,
// device mark and the user storage area.
#include <algorithm>
#include <vector>

#include "fwupdater/codecchip/cx_device.h"

namespace cxhid {

namespace {

constexpr uint32_t kAppStatus = 0x2B;
constexpr uint32_t kSerialPointer = 0x38;
constexpr uint32_t kSavedSerialPointer = 200;

uint16_t headerWord(const uint8_t* header, uint32_t eepromAddress) {
  const uint32_t at = eepromAddress - 0x20;
  return static_cast<uint16_t>(header[at] | header[at + 1] << 8);
}

bool hasLayout(const uint8_t* header) {
  const uint8_t sig = header[0x29 - 0x20];
  return (sig == 's' || sig == 'S') && header[0x2A - 0x20] != 0;
}

}  // namespace

int CxAudioHidDevice::AddInterface(CxHidInterface record, std::unique_ptr<HidLink> link) {
  if (interfaceCount() >= kMaxInterfaces) return rc::NoMemory;
  if (!link) return rc::NullBuffer;
  extra_.push_back({std::move(record), std::move(link)});
  return rc::Ok;
}

int CxAudioHidDevice::GetInterfaceInfo(int index, CxHidInterface* out) const {
  if (index < 0 || index >= interfaceCount()) return rc::InvalidArgument;
  if (!out) return rc::NullOutput;
  *out = index == 0 ? record_ : extra_[static_cast<size_t>(index - 1)].record;
  return rc::Ok;
}

int checkSerialText(std::u16string_view text) {
  if (text.size() > 126) return rc::SerialText;
  for (char16_t c : text)
    if (c < 32 || c > 127 || c == u',') return rc::SerialText;
  return rc::Ok;
}

int CxAudioHidDevice::SetEepromSerialNumber(std::u16string_view text, const uint8_t* header) {
  if (int r = checkSerialText(text)) return r;
  if (params_[param::EepromPresent] != 1 || params_[param::EepromValid] != 1) return rc::EepromInvalid;
  const uint8_t* layout = header ? header : header_.data();
  if (!hasLayout(layout)) return rc::NoLayout;
  const uint16_t at = headerWord(layout, kSerialPointer);
  if (at == 0 || at == 0xFFFF) return rc::NoSerialString;
  // The old descriptor's length: from the patch image for a file's layout,
  // else from the EEPROM.
  uint8_t oldLength = 0;
  if (header) {
    if (at >= image_.size()) return rc::NoSerialString;
    oldLength = image_[at];
  } else if (int r = EepromRead(at, 1, &oldLength, 1)) {
    return r;
  }
  if (oldLength < 2 || (oldLength & 1)) return rc::NoSerialString;
  const auto newLength = static_cast<uint32_t>(2 + 2 * text.size());
  if (newLength > oldLength) return rc::SerialLonger;
  if (newLength < oldLength && chipType_ != 7) return rc::SerialShorter;

  auto writeChecked = [&](uint32_t address, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return rc::Ok;
    TransferStatus st{};
    st.size = sizeof st;
    const auto n = static_cast<uint32_t>(bytes.size());
    if (int r = RegionWrite(0, 0x10, address, n, bytes.data(), n, &st)) return r;
    return st.errorCount ? rc::Differences : rc::Ok;
  };
  uint8_t status = 0;
  if (int r = EepromRead(kAppStatus, 1, &status, 1)) return r;
  if (status & 1)
    if (int r = writeChecked(kAppStatus, {static_cast<uint8_t>(status & ~1u)})) return r;

  // The new characters go into the old place, the rest of it zero; a shorter
  // text also gets its own length, so that it reads back as written.
  auto place = [&](uint32_t address) {
    std::vector<uint8_t> body(oldLength - 2u, 0);
    for (size_t i = 0; i < text.size(); ++i) body[2 * i] = static_cast<uint8_t>(text[i]);
    if (int r = writeChecked(address + 2, body)) return r;
    if (newLength != oldLength) return writeChecked(address, {static_cast<uint8_t>(newLength)});
    return rc::Ok;
  };
  if (int r = place(at)) return r;
  if (chipType_ == 6) {
    uint8_t w[2] = {0, 0};
    if (EepromRead(kSavedSerialPointer, 2, w, 2) == rc::Ok) {
      const uint16_t copy = static_cast<uint16_t>(w[0] | w[1] << 8);
      if (copy != 0 && copy != 0xFFFF)
        if (int r = place(copy)) return r;
    }
  }
  if (headerWord(header_.data(), kSerialPointer) != at)
    if (int r = writeChecked(kSerialPointer, {static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8)})) return r;
  if (int r = EepromRead(kAppStatus, 1, &status, 1)) return r;
  if (int r = writeChecked(kAppStatus, {static_cast<uint8_t>(status | 1)})) return r;
  return ReadHeader();
}

bool CxAudioHidDevice::WriteSerialNumberChecked(std::u16string_view text) {
  if (SetEepromSerialNumber(text) != rc::Ok) return false;
  std::u16string back;
  return GetEepromSerialNumber(back) == rc::Ok && back == text;
}

bool CxAudioHidDevice::HasEepromSerialNumber(std::u16string& out) {
  out.clear();
  return GetEepromSerialNumber(out) == rc::Ok;
}

}  // namespace cxhid
