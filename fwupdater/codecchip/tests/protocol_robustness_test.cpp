// The library against chips and a machine that do not keep step: a chip
// plugged between two enumerations, and an answer that comes after the read
// for it gave up.
#include <gtest/gtest.h>

#include "fwupdater/codecchip/cx_discovery.h"
#include "fwupdater/codecchip/tests/chip_fixture.h"

using namespace cxhid;

namespace {
class Protocol : public cxtest::CodecChips {};
}  // namespace

TEST_F(Protocol, ASecondEnumerationReachesTheChipPluggedSinceTheFirst) {
  plug("codec-2085x");
  unsigned n = 0;
  ASSERT_EQ(EnumerateDevices(&n), rc::Ok);
  ASSERT_EQ(n, 1u);
  CxAudioHidDevice* first = take(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->chipType(), 4);

  plug("codec-2198x");
  ASSERT_EQ(EnumerateDevices(&n), rc::Ok);
  ASSERT_EQ(n, 1u);  // only the new chip: the first one is recorded
  CxAudioHidDevice* second = take(0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->chipType(), 6);
  EXPECT_EQ(GetDevice(1), nullptr);

  // Nothing new: no device, and slot 0 is no longer handed out.
  EXPECT_EQ(EnumerateDevices(&n), rc::NotFound);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(GetDevice(0), nullptr);
  // Both devices still work until they are given back.
  uint8_t b = 0;
  EXPECT_EQ(first->MemoryReadByte(0x1005, b), rc::Ok);
  EXPECT_EQ(second->MemoryReadByte(0x1005, b), rc::Ok);
}

TEST_F(Protocol, AnAnswerThatComesAfterItsTimeOutIsNotTakenForTheNextRequests) {
  // Rows: a chip whose reads are answered in report 5, and one (table A)
  // whose every report is answered in report 9.
  for (const char* model : {"codec-2085x", "codec-2076x"}) {
    const std::string key = plug(model);
    CxAudioHidDevice* d = only();
    ASSERT_NE(d, nullptr) << model;
    kwsim::CodecChip& c = chip(key);
    c.memory()[0x0A00] = 0x11;
    c.memory()[0x0B00] = 0x22;
    c.answerLate(1);
    uint8_t b = 0;
    EXPECT_EQ(d->MemoryReadByte(0x0A00, b), rc::NoInputReport) << model;
    ASSERT_EQ(d->MemoryReadByte(0x0B00, b), rc::Ok) << model;
    EXPECT_EQ(b, 0x22) << model << ": the late answer was taken for this read";
    // And the exchange stays in step.
    ASSERT_EQ(d->MemoryReadByte(0x0A00, b), rc::Ok) << model;
    EXPECT_EQ(b, 0x11) << model;
    const uint8_t v = 0x5A;
    ASSERT_EQ(d->RegionWrite(1, 0x10, 0x0C00, 1, &v, 1), rc::Ok) << model;
    EXPECT_EQ(c.memory()[0x0C00], 0x5A) << model;
    releaseTaken();
    DisconnectAllDevices();
    ASSERT_EQ(bus_.unplug(key), 0u);
  }
}
