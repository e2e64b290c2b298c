/*
 * Checks the descriptor parser, the shaping of raw input reports and the mapping from errno to
 * Windows error codes, largely through tables of cases. The descriptors are written out as raw
 * bytes, so each expected length can be worked out from its row. A further test cuts one valid
 * descriptor at every length to exercise the bounds checks.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "platform/hid/hid_backend.h"
#include "platform/hid/report_descriptor.h"
#include "platform/win32_error.h"

using namespace kwplat;
using namespace kwplat::hid;

namespace {

// One descriptor with its expected outcome. The caps count only when result is 0; rows that expect
// an error leave them at their defaults.
struct DescriptorCase {
  const char* name;
  std::vector<uint8_t> descriptor;
  uint32_t result;
  HidCaps caps;  // usage, page, in, out, feature, ids
};

// Vendor page 0xFF00 usage 1, byte-sized fields.
#define HEAD 0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08

// Lengths are the longest report of the kind plus one id byte. In the mixed-size row, inputs of 3
// and 32 bytes give 33 and a feature of 16 gives 17. In the push and pop row, two 16-bit fields
// give 4 + 1 = 5, and after the pop two 8-bit fields give 2 + 1 = 3.
const DescriptorCase kCases[] = {
    {"no ids 64/64/0", {HEAD, 0x95, 0x40, 0x81, 0x02, 0x95, 0x40, 0x91, 0x02, 0xC0}, 0, {1, 0xFF00, 65, 65, 0, false}},
    {"numbered reports of mixed sizes",
     {HEAD, 0x85, 0x01, 0x95, 0x03, 0x81, 0x02, 0x85, 0x02, 0x95, 0x20, 0x81, 0x02, 0x85, 0x03, 0x95, 0x10, 0xB1,
      0x02, 0xC0},
     0, {1, 0xFF00, 33, 0, 17, true}},
    {"bits round up to whole bytes", {HEAD, 0x75, 0x01, 0x95, 0x0B, 0x81, 0x02, 0xC0}, 0, {1, 0xFF00, 3, 0, 0, false}},
    {"one id spread over several main items",
     {HEAD, 0x85, 0x05, 0x95, 0x02, 0x81, 0x02, 0x95, 0x05, 0x81, 0x02, 0xC0}, 0, {1, 0xFF00, 8, 0, 0, true}},
    {"long item skipped", {HEAD, 0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x95, 0x04, 0x81, 0x02, 0xC0}, 0, {1, 0xFF00, 5, 0, 0, false}},
    {"push and pop restore the report size",
     {HEAD, 0xA4, 0x75, 0x10, 0x95, 0x02, 0x81, 0x02, 0xB4, 0x95, 0x02, 0x91, 0x02, 0xC0},
     0, {1, 0xFF00, 5, 3, 0, false}},
    {"four-byte usage carries its page", {0x0B, 0x05, 0x00, 0x0C, 0x00, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0},
     0, {5, 0x0C, 2, 0, 0, false}},
    {"pop without push", {HEAD, 0xB4, 0xC0}, err::InvalidData, {}},
    {"truncated item", {HEAD, 0x95}, err::InvalidData, {}},
    {"truncated long item", {HEAD, 0xFE, 0x05, 0x10, 0x01}, err::InvalidData, {}},
    {"report id 0", {HEAD, 0x85, 0x00, 0xC0}, err::InvalidData, {}},
    {"size times count overflows", {HEAD, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0xC0},
     err::InvalidData, {}},
    {"reports summing past 65534 bytes", {HEAD, 0x96, 0xFF, 0xFF, 0x81, 0x02, 0x95, 0x01, 0x81, 0x02, 0xC0},
     err::InvalidData, {}},
};

TEST(ReportDescriptor, CapsAsWindowsCountsThem) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    HidCaps caps;
    ASSERT_EQ(parseReportDescriptor(c.descriptor, caps), c.result);
    // After a refusal only the code is checked, because the caps are then not part of the result.
    if (c.result) continue;
    EXPECT_EQ(caps.usage, c.caps.usage);
    EXPECT_EQ(caps.usagePage, c.caps.usagePage);
    EXPECT_EQ(caps.inputReportLength, c.caps.inputReportLength);
    EXPECT_EQ(caps.outputReportLength, c.caps.outputReportLength);
    EXPECT_EQ(caps.featureReportLength, c.caps.featureReportLength);
    EXPECT_EQ(caps.usesReportIds, c.caps.usesReportIds);
  }
}

TEST(ReportDescriptor, EveryPrefixOfAValidDescriptorIsSafe) {
  // Cut anywhere, a descriptor either parses or is refused; it never reads past its end.
  const std::vector<uint8_t> d = {HEAD, 0x85, 0x01, 0x95, 0x03, 0x81, 0x02, 0xFE, 0x01, 0x00, 0x00, 0xA4,
                                  0x85, 0x02, 0x95, 0x20, 0xB1, 0x02, 0xB4, 0xC0};
  // Starts at 0, an empty descriptor, which parses as one with no reports. Cutting at 9 ends
  // cleanly after HEAD, while cutting at 10 leaves 0x85 without its data byte and is refused.
  for (size_t n = 0; n <= d.size(); ++n) {
    HidCaps caps;
    uint32_t rc = parseReportDescriptor(std::span(d.data(), n), caps);
    EXPECT_TRUE(rc == err::Success || rc == err::InvalidData);
  }
}

// The length is the larger of the input length and the raw data with its id byte, cut to the room
// given. In the last row 0, 9, 9, 9 makes 4 bytes, and room for 2 leaves 0, 9.
TEST(WindowsShapedRead, IdBytePaddingAndCut) {
  struct Case {
    const char* name;
    bool numbered;
    std::vector<uint8_t> raw;
    size_t inputLength, room;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"unnumbered gets a 0 first and padding", false, {0x00, 0x07}, 5, 16, {0, 0x00, 0x07, 0, 0}},
      {"numbered keeps its id", true, {0x26, 0x01}, 4, 16, {0x26, 0x01, 0, 0}},
      {"longer than the caps stays whole", true, {1, 2, 3, 4}, 2, 16, {1, 2, 3, 4}},
      {"cut to the room given", false, {9, 9, 9}, 4, 2, {0, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with 0xEE so that zero padding in the result must have been written by the call.
    std::vector<uint8_t> out(c.room, 0xEE);
    size_t n = shapeInputReport(c.numbered, c.raw, c.inputLength, out);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<long>(n)), c.expected);
  }
}

// EIO and ENODEV both map to DeviceNotConnected, so a caller sees one code for a lost device;
// EPROTO gives the general failure.
TEST(HidErrors, ErrnoToWin32) {
  const std::pair<int, uint32_t> table[] = {
      {EIO, err::DeviceNotConnected}, {ENODEV, err::DeviceNotConnected}, {ECANCELED, err::Cancelled},
      {EACCES, err::AccessDenied},    {ENOENT, err::FileNotFound},       {ENOMEM, err::NotEnoughMemory},
      {EINVAL, err::InvalidParameter}, {EPROTO, err::GenFailure},
  };
  for (auto [e, code] : table) EXPECT_EQ(hidErrorFromErrno(e), code) << "errno " << e;
}

}  // namespace
