// What a device object learns of its chip's EEPROM at start: present or not,
// valid or not, its size (with the mirror test of the 64 KiB parts), the
// pauses of the older CX2070x parts, and the serial-number protection of a
// patch run that depends on the file's vendor id.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fwupdater/codecchip/tests/chip_fixture.h"
#include "fwupdater/codecchip/tests/patch_fixture.h"

using namespace cxhid;

namespace {

// One chip after another, each found alone.
class EepromStartUp : public cxtest::CodecChips {
 protected:
  // Forgets every device object and unplugs `key`.
  void forget(const std::string& key) {
    releaseTaken();
    DisconnectAllDevices();
    EXPECT_EQ(bus_.unplug(key), 0u);
  }
};

bool sent(const std::vector<std::vector<uint8_t>>& log, const std::vector<uint8_t>& report) {
  return std::find(log.begin(), log.end(), report) != log.end();
}

}  // namespace

TEST_F(EepromStartUp, StartUpTellsWhetherAnEepromIsThereAndValid) {
  // A table-A chip (region 0 writable at start). The test write to a blank
  // part is the report 08 A0 2B 00 54 DD: EEPROM bit 0x20 and write bit 0x80
  // with address bits 8-12 (0), address 0x2B, the byte 0x54 at offset 4, and
  // the sum of (0xFF - b) over bytes 1 to 4.
  const std::vector<uint8_t> testWrite = {0x08, 0xA0, 0x2B, 0x00, 0x54, 0xDD};
  struct Case {
    const char* what;
    uint8_t magic, sizeCode;
    std::optional<uint8_t> at2B;  // the byte at 0x2B before, when set
    bool stuck;                   // 0x2B keeps 0xFF whatever is written
    int present, valid;
    int64_t size;
    bool tested;  // the test write was sent
  } cases[] = {
      {"blank part that keeps the test byte", 0xFF, 0xFF, std::nullopt, false, 1, 0, -1, true},
      {"blank part with a status byte", 0xFF, 0xFF, 0x01, false, 1, 0, -1, true},
      {"no part: FF FF and nothing sticks", 0xFF, 0xFF, 0xFF, true, 0, 0, -1, true},
      {"no part: FF 00", 0xFF, 0x00, std::nullopt, false, 0, 0, -1, false},
      {"no part: 00 00", 0x00, 0x00, std::nullopt, false, 0, 0, -1, false},
      {"valid 8 KiB part", 0x4C, 5, std::nullopt, false, 1, 1, 8192, false},
      // A write cut short: the size code tells the size, so the next run can
      // repair the part; a code the part cannot address tells nothing.
      {"part being written", 0xFF, 5, std::nullopt, false, 1, 0, 8192, false},
      {"part being written, code past 8 KiB", 0xFF, 6, std::nullopt, false, 1, 0, -1, false},
      {"part with another magic", 0x5A, 5, std::nullopt, false, 1, 0, -1, false},
  };
  for (const auto& cs : cases) {
    const std::string key = plug("codec-2076x");
    kwsim::CodecChip& c = chip(key);
    c.eeprom()[0] = cs.magic;
    c.eeprom()[1] = cs.sizeCode;
    if (cs.at2B) c.eeprom()[0x2B] = *cs.at2B;
    if (cs.stuck) c.stickBits(0x2B, 0xFF, 0xFF);
    const auto before = c.eeprom();
    CxAudioHidDevice* d = only();
    ASSERT_NE(d, nullptr) << cs.what;
    EXPECT_EQ(d->GetParameter(param::EepromPresent), cs.present) << cs.what;
    EXPECT_EQ(d->GetParameter(param::EepromValid), cs.valid) << cs.what;
    EXPECT_EQ(d->GetEepromSize(), cs.size) << cs.what;
    EXPECT_EQ(sent(bus_.writeLog(key), testWrite), cs.tested) << cs.what;
    // Whatever the test wrote is put back: the EEPROM is as it was.
    EXPECT_TRUE(c.eeprom() == before) << cs.what;
    forget(key);
  }
}

TEST_F(EepromStartUp, A64KiBPartIsTestedForMirroringAndOldPartsCountAs128KiB) {
  struct Case {
    const char* what;
    uint32_t partBytes;
    uint8_t revision;  // memory 0x4B8: below 3 is the old generation
    enum { Blank, Copy, CopyButOne } high;
    int64_t size;
  } cases[] = {
      {"64 KiB part: 0x10000 reads as 0", 64 * 1024, 5, Case::Blank, 64 * 1024},
      {"128 KiB part, upper half blank", 128 * 1024, 5, Case::Blank, 64 * 1024},
      {"128 KiB part, upper half equal to the lower", 128 * 1024, 5, Case::Copy, 64 * 1024},
      {"128 KiB part, one byte differs", 128 * 1024, 5, Case::CopyButOne, 128 * 1024},
      {"old generation, 64 KiB size code", 64 * 1024, 2, Case::Blank, 128 * 1024},
  };
  for (const auto& cs : cases) {
    auto spec = *kwsim::modelSpec("codec-2070x");
    spec.codecChip->eepromBytes = cs.partBytes;
    spec.codecChip->revision = cs.revision;
    std::string key;
    ASSERT_EQ(bus_.plug(spec, "", "", key), 0u);
    kwsim::CodecChip& c = chip(key);
    c.eeprom()[1] = 8;  // 2^(8 + 8) = 64 KiB
    if (cs.partBytes > 0x10000 && cs.high != Case::Blank) {
      std::copy_n(c.eeprom().begin(), 32, c.eeprom().begin() + 0x10000);
      if (cs.high == Case::CopyButOne) c.eeprom()[0x10000 + 31] ^= 0x40;
    }
    CxAudioHidDevice* d = only();
    ASSERT_NE(d, nullptr) << cs.what;
    ASSERT_EQ(d->chipType(), 1) << cs.what;
    EXPECT_EQ(d->GetEepromSize(), cs.size) << cs.what;
    EXPECT_EQ(d->GetParameter(param::OldGeneration), cs.revision < 3 ? 1 : 0) << cs.what;
    forget(key);
  }
}

TEST_F(EepromStartUp, OlderCx2070xPartsGetPausesAfterEachEepromReport) {
  struct Case {
    const char* what;
    uint8_t revision;
    uint8_t signature, layoutVersion, patchMajor;
    uint32_t writePause, readPause;
    bool reset;
  } cases[] = {
      {"current layout", 5, 'S', 3, 1, 0, 0, true},
      {"layout version 2", 5, 'S', 2, 1, 20, 6, true},
      {"layout version 1", 5, 'S', 1, 1, 20, 6, false},
      {"another layout signature", 5, 's', 3, 1, 20, 6, true},
      {"patch major version 9", 5, 'S', 3, 9, 14, 0, true},
      {"patch 9 on an old layout keeps the longer pause", 5, 'S', 2, 9, 20, 6, true},
      {"old generation, current layout", 2, 'S', 3, 9, 0, 0, true},
      {"old generation, layout version 2", 1, 'S', 2, 1, 20, 6, true},
  };
  for (const auto& cs : cases) {
    auto spec = *kwsim::modelSpec("codec-2070x");
    spec.codecChip->revision = cs.revision;
    std::string key;
    ASSERT_EQ(bus_.plug(spec, "", "", key), 0u);
    kwsim::CodecChip& c = chip(key);
    c.eeprom()[0x29] = cs.signature;
    c.eeprom()[0x2A] = cs.layoutVersion;
    c.eeprom()[0x22] = cs.patchMajor;
    CxAudioHidDevice* d = only();
    ASSERT_NE(d, nullptr) << cs.what;
    EXPECT_EQ(d->region(0).writePauseMs, cs.writePause) << cs.what;
    EXPECT_EQ(d->region(0).readPauseMs, cs.readPause) << cs.what;
    EXPECT_EQ(d->IsResetEnabled(), cs.reset) << cs.what;
    forget(key);
  }
}

TEST_F(EepromStartUp, AFileOfAnotherVendorIsWrittenWithoutSerialProtection) {
  struct Case {
    const char* model;
    char digit;
  } cases[] = {{"codec-2085x", '7'}, {"codec-2076x", '5'}};
  for (const auto& cs : cases) {
    const std::string key = plug(cs.model);
    CxAudioHidDevice* d = only();
    ASSERT_NE(d, nullptr) << cs.model;
    kwsim::CodecChip& c = chip(key);
    // The file's layout names vendor 0x0573; the chip is 0x0572.
    auto layout = c.eeprom();
    ASSERT_EQ(layout[0x2C] | layout[0x2D] << 8, d->GetDeviceInfo().vendorId) << cs.model;
    layout[0x2C] ^= 0x01;
    const auto fx = cxtest::makePatch(layout, cs.digit);
    // Unprotected, the file's blank serial string and its application status
    // are written as they are.
    auto expected = fx.expected;
    const uint16_t serialAt = static_cast<uint16_t>(layout[0x38] | layout[0x39] << 8);
    const uint8_t serialLen = layout[serialAt];
    ASSERT_GT(serialLen, 2) << cs.model;
    expected[serialAt] = serialLen;
    expected[serialAt + 1] = 3;
    std::fill_n(expected.begin() + serialAt + 2, serialLen - 2, 0);
    expected[0x2B] = 0;
    ASSERT_FALSE(expected == fx.expected);
    TransferStatus st{};
    st.size = sizeof st;
    ASSERT_EQ(d->EepromPatch(1, cxtest::writeTemp(dir_, "other.s37", fx.text), &st), rc::Ok)
        << cs.model << ": " << d->lastError();
    EXPECT_TRUE(c.eeprom() == expected) << cs.model;
    forget(key);
  }
}
