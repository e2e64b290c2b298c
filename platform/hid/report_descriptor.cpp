/*
 * Walks a HID report descriptor item by item and reduces it to the top-level usage and the longest
 * report of each kind. Global items change the current state, which main items read: an Input,
 * Output or Feature item adds its bits to the total of its kind and report id. Only when the walk
 * is over do the totals become byte lengths, since one report may be spread over several main
 * items.
 */
#include "platform/hid/report_descriptor.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/win32_error.h"

namespace kwplat::hid {

namespace {

// The global item state that Push saves and Pop restores as a whole, report id included.
struct Globals {
  uint32_t usagePage = 0;
  uint32_t reportSize = 0;
  uint32_t reportCount = 0;
  uint32_t reportId = 0;
};

// The values index both the bit totals and the table of caps lengths, so the two must keep the
// same order.
enum Kind { Input = 0, Output = 1, Feature = 2 };

// A report of 65535 bytes with its id byte no longer fits the 16-bit lengths.
constexpr uint64_t kMaxReportBits = uint64_t(65534) * 8;

}  // namespace

uint32_t parseReportDescriptor(std::span<const uint8_t> d, HidCaps& caps) {
  caps = {};
  Globals g;
  std::vector<Globals> stack;
  std::map<uint32_t, uint64_t> bits[3];  // report id -> bits, per kind
  uint32_t localUsage = 0;
  bool localUsageSet = false;
  bool haveApplication = false;

  size_t pos = 0;
  while (pos < d.size()) {
    const uint8_t prefix = d[pos];
    if (prefix == 0xFE) {  // long item: size, tag, data; no long item is defined, so skip it
      if (pos + 3 > d.size()) return err::InvalidData;
      size_t size = d[pos + 1];
      if (pos + 3 + size > d.size()) return err::InvalidData;
      pos += 3 + size;
      continue;
    }
    size_t size = prefix & 0x03;
    // Size code 3 means four data bytes: prefix 0x97 is a global item (type 1), tag 9, with a
    // four-byte count.
    if (size == 3) size = 4;
    if (pos + 1 + size > d.size()) return err::InvalidData;
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint32_t(d[pos + 1 + i]) << (8 * i);
    const uint8_t type = (prefix >> 2) & 0x03, tag = prefix >> 4;
    pos += 1 + size;

    if (type == 0) {  // main
      int kind = -1;
      if (tag == 0x8) kind = Input;
      else if (tag == 0x9) kind = Output;
      else if (tag == 0xB) kind = Feature;
      if (kind >= 0) {
        uint64_t& b = bits[kind][g.reportId];
        // Widened to 64 bits before multiplying, so two 32-bit factors cannot wrap past the limit
        // check.
        b += uint64_t(g.reportSize) * g.reportCount;
        if (b > kMaxReportBits) return err::InvalidData;
      } else if (tag == 0xA && value == 0x01 && !haveApplication) {  // the first application collection
        haveApplication = true;
        uint32_t usage = localUsageSet ? localUsage : 0;
        caps.usage = static_cast<uint16_t>(usage & 0xFFFF);
        // A four-byte usage carries its own page in the high half.
        caps.usagePage = static_cast<uint16_t>(localUsageSet && usage > 0xFFFF ? usage >> 16 : g.usagePage);
      }
      // Local items last only up to the next main item, whatever its tag.
      localUsageSet = false;
      localUsage = 0;
    } else if (type == 1) {  // global
      switch (tag) {
        case 0x0: g.usagePage = value; break;
        case 0x7: g.reportSize = value; break;
        case 0x8:
          if (value == 0) return err::InvalidData;
          g.reportId = value;
          caps.usesReportIds = true;
          break;
        case 0x9: g.reportCount = value; break;
        case 0xA: stack.push_back(g); break;
        case 0xB:
          if (stack.empty()) return err::InvalidData;
          g = stack.back();
          stack.pop_back();
          break;
        default: break;
      }
    } else if (type == 2) {  // local
      if (tag == 0x0 && !localUsageSet) {
        localUsage = size == 4 ? value : (value & 0xFFFF);
        localUsageSet = true;
      }
    }
  }

  uint16_t* lengths[3] = {&caps.inputReportLength, &caps.outputReportLength, &caps.featureReportLength};
  for (int k = 0; k < 3; ++k) {
    uint64_t longest = 0;
    bool any = false;
    for (const auto& [id, b] : bits[k]) {
      if (b == 0) continue;
      any = true;
      // 11 one-bit fields round up to 2 bytes, and the id byte added below makes the length 3.
      longest = std::max(longest, (b + 7) / 8);
    }
    *lengths[k] = any ? static_cast<uint16_t>(longest + 1) : 0;
  }
  return err::Success;
}

}  // namespace kwplat::hid
