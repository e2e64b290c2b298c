// SFS images in: the parser must refuse or describe any block sequence, a
// plan for an accepted image must stay inside the image and the flash, and an
// upgrade onto a flash of any layout must keep to the flash.
//
// Raw bytes almost never form a header whose check value holds, so besides
// parsing the input as it is, the input is laid out as an image: its first
// bytes choose the header's kind (Reno or Hudson), version, partitions and
// fields, the rest the structure of each block behind the headers; then the
// check value of each header is sealed, so every input reaches the walk, the
// planner and the upgrade. The device's flash is built the same way from the
// input's tail.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fwupdater/codecchip/cx_formats.h"
#include "fwupdater/codecchip/sfs.h"

namespace {

constexpr uint32_t B = cxhid::kSfsBlock;
constexpr uint32_t kPoly = 0xEDB88320u;

// Reads input bytes, then zeros once they run out.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + static_cast<size_t>(i)] = static_cast<uint8_t>(x >> (8 * i));
}

// The check value run backwards over `bytes`: the state before them that
// leads to `after`.
uint32_t crcBack(uint32_t after, std::span<const uint8_t> bytes) {
  uint32_t s = after;
  for (size_t i = bytes.size(); i-- > 0;)
    for (int bit = 7; bit >= 0; --bit) {
      const uint32_t low = s >> 31;  // bit 0 of the state before, with the input bit
      const uint32_t t = ((low ? s ^ kPoly : s) << 1) | low;
      s = t ^ ((bytes[i] >> bit) & 1u);
    }
  return s;
}

// The blocks the parser checks a header against: the partition data from the
// start of the area, ending 8 bytes into the first PADDING block.
std::vector<std::span<const uint8_t>> checkedData(const std::vector<uint8_t>& img, uint32_t first, uint32_t count) {
  std::vector<std::span<const uint8_t>> out;
  const uint32_t blocks = static_cast<uint32_t>(img.size() / B);
  for (uint32_t b = first; b < first + count && b < blocks; ++b) {
    std::span<const uint8_t> blk(img.data() + size_t{b} * B, B);
    if (cxhid::sfsKind(blk) == 'K') {
      out.push_back(blk.first(8));
      break;
    }
    out.push_back(blk);
  }
  return out;
}

// Sets the word at offset 60 of header h so that its check value over the
// data is "CRCS": the state before the word is known from the front, the
// state after it from the back, and a word maps one to the other.
void seal(std::vector<uint8_t>& img, uint32_t h, uint32_t first, uint32_t count) {
  const size_t at = size_t{h} * B;
  const uint32_t before = cxhid::sfsCrc(cxhid::kSfsCrcInit, std::span<const uint8_t>(img.data() + at, 60));
  uint32_t after = cxhid::kSfsCrcGood;
  const auto data = checkedData(img, first, count);
  for (size_t i = data.size(); i-- > 0;) after = crcBack(after, data[i]);
  after = crcBack(after, std::span<const uint8_t>(img.data() + at + 64, B - 64));
  // Four zero bytes run backwards from `after` give the state the word must
  // leave behind before its own bits; the word is that state's difference.
  const uint8_t zeros[4] = {0, 0, 0, 0};
  put32(img, at + 60, crcBack(after, zeros) ^ before);
}

// An image laid out from the input: headers, then one structure per block.
std::vector<uint8_t> layOut(Input& in, bool& sealed) {
  const uint8_t shape = in.byte();
  const bool reno = shape & 1, v3 = shape & 2;
  const uint32_t parts = (shape & 4) ? 2 : 1;
  const uint32_t ps = 1 + ((shape >> 3) & 3);
  const uint32_t blocks = std::min<uint32_t>(2 + parts * ps + 1 + (in.byte() & 3), 24);
  std::vector<uint8_t> img(size_t{blocks} * B, 0xFF);
  const uint32_t version = v3 ? 0x30000u + in.byte() : 0x20000u + in.byte();
  uint32_t first = 2, last = 2 + parts * ps - 1;
  if (shape & 0x40) first = in.byte() & 7;  // areas that overlap the headers or run off
  if (shape & 0x80) last = first + (in.byte() & 31);
  for (uint32_t h = 0; h < parts; ++h) {
    const size_t at = size_t{h} * B;
    std::memcpy(&img[at], "SFSE", 4);
    put16(img, at + 4, 1);
    put16(img, at + 6, (in.byte() & 1) ? blocks : blocks + in.byte());
    if (reno) {
      put32(img, at + 28, version);
      put32(img, at + 32, h);
      for (size_t f = 12; f < 28; f += 2) put16(img, at + f, in.word());
    } else {
      put32(img, at + 16, version);
      put32(img, at + 20, h);
      put16(img, at + 10, in.word());
      put16(img, at + 12, in.word());
      put16(img, at + 24, in.word());
      put16(img, at + 26, in.word());
    }
    put16(img, at + 44, first);
    put16(img, at + 46, last);
  }
  static constexpr uint8_t kKinds[] = {'F', 'H', 'J', 'K', 'L', 'M', 'O', 'E', 0x40, 'A', 'G', 'N', 'X', 0};
  for (uint32_t b = 2; b < blocks; ++b) {
    const uint8_t kind = kKinds[in.byte() % sizeof kKinds];
    const size_t at = size_t{b} * B;
    if (kind) {
      std::memcpy(&img[at], "SFS", 3);
      img[at + 3] = kind;
      put16(img, at + 4, in.byte() & 7);
      put16(img, at + 6, 0);
      put32(img, at + 8, static_cast<uint32_t>(in.word()) << 8);  // a FILE's id
    }
    const uint8_t fill = in.byte();
    std::fill(img.begin() + static_cast<long>(at) + 12, img.begin() + static_cast<long>(at + B), fill);
  }
  // The parser checks every header over the same data; seal them all unless
  // the input asks for a broken one.
  sealed = !(shape & 0x20);
  if (sealed) {
    const uint32_t count = v3 ? (last >= first ? (last - first + 1) / parts : 0) : blocks;
    for (uint32_t h = 0; h < parts; ++h) seal(img, h, first, count);
  }
  return img;
}

class RamFlash : public cxhid::ISpiFlash {
 public:
  explicit RamFlash(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int read(uint32_t address, std::span<uint8_t> out) override {
    if (uint64_t{address} + out.size() > bytes_.size()) return cxhid::rc::NoInputReport;
    std::memcpy(out.data(), bytes_.data() + address, out.size());
    return cxhid::rc::Ok;
  }
  int write(uint32_t address, std::span<const uint8_t> data) override {
    if (uint64_t{address} + data.size() > bytes_.size()) return cxhid::rc::ChipError;
    for (size_t i = 0; i < data.size(); ++i) bytes_[address + i] &= data[i];
    return cxhid::rc::Ok;
  }
  int eraseBlock(uint32_t block) override {
    if (uint64_t{block + 1} * B > bytes_.size()) return cxhid::rc::ChipError;
    std::fill_n(bytes_.begin() + static_cast<long>(size_t{block} * B), B, 0xFF);
    return cxhid::rc::Ok;
  }
  int protect(bool) override { return cxhid::rc::Ok; }
  int64_t size() override { return static_cast<int64_t>(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
};

void exercise(const std::vector<uint8_t>& image, Input& in, const std::vector<uint8_t>* device) {
  cxhid::SfsImageInfo info;
  std::string error;
  if (cxhid::parseSfsImage(image, info, error) != cxhid::rc::Ok) {
    if (error.empty()) __builtin_trap();  // every refusal says why
    return;
  }
  const uint8_t d = in.byte();
  cxhid::SfsDeviceInfo dev{(d & 1) ? 0x30000u : 0x20000u, info.sfsSize, (d >> 1) % 3u, (d >> 3) & 1,
                           info.partitionSize + ((d >> 4) & 1)};
  const int64_t flashBytes = int64_t{32} * B;
  for (unsigned mode : {cxhid::kSfsWrite, cxhid::kSfsVerify}) {
    cxhid::SfsPlan plan;
    if (cxhid::planSfsUpgrade(info, dev, mode, flashBytes, plan) != cxhid::rc::Ok) continue;
    for (const auto& r : plan.ranges) {
      if (uint64_t{r.imageFirst} + r.count > info.blocks) __builtin_trap();
      for (int set = 0; set < 2; ++set)
        if (r.destCount[set] && int64_t{r.dest[set]} + r.destCount[set] > flashBytes / B) __builtin_trap();
    }
  }
  if (!device) return;
  std::vector<uint8_t> flashBytesNow(size_t{32} * B, 0xFF);
  std::copy_n(device->begin(), std::min(device->size(), flashBytesNow.size()), flashBytesNow.begin());
  RamFlash flash(flashBytesNow);
  cxhid::SfsResult result;
  (void)cxhid::sfsUpgrade(flash, image, info, (d & 0x20) ? cxhid::kSfsVerify : cxhid::kSfsWrite, result, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  // The input as an image of its own.
  {
    Input in(data, size);
    exercise(std::vector<uint8_t>(data, data + size), in, nullptr);
  }
  // The input laid out as an image and as the flash it goes onto.
  Input in(data, size);
  bool sealed = false;
  const std::vector<uint8_t> image = layOut(in, sealed);
  const std::vector<uint8_t> device = layOut(in, sealed);
  exercise(image, in, &device);
  return 0;
}
