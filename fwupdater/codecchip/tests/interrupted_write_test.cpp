// A power cut in the middle of an EEPROM write, swept over the writes of a
// patch and of a restore: the chip starts again with its magic byte at 0xFF,
// and the next run on a freshly found device must repair it to exactly what
// a run without the cut leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <vector>

#include "fwupdater/codecchip/cx_discovery.h"
#include "fwupdater/codecchip/tests/chip_fixture.h"
#include "fwupdater/codecchip/tests/patch_fixture.h"

using namespace cxhid;

namespace {

class InterruptedWrite : public cxtest::CodecChips {
 protected:
  // A device object made afresh, as the next start of the updater makes it.
  CxAudioHidDevice* again() {
    releaseTaken();
    DisconnectAllDevices();
    return only();
  }
  // Runs `op` on a fresh device with the power cut at the `cut`-th EEPROM
  // byte write; the dead chip answers nothing, so the device is told not to
  // wait long for answers that cannot come.
  template <typename Op>
  int cutRun(kwsim::CodecChip& c, uint64_t cut, Op op) {
    CxAudioHidDevice* d = again();
    if (!d) return -1;
    d->settings().readWait = std::chrono::milliseconds(20);
    c.cutPowerAtWrite(cut);
    const int r = op(d);
    c.powerOn();
    return r;
  }
};

}  // namespace

TEST_F(InterruptedWrite, ACx2076xPatchCutAtAnyWriteIsRepairedByTheNextRun) {
  const std::string key = plug("codec-2076x");
  kwsim::CodecChip& c = chip(key);
  const auto fx = cxtest::makePatch(c.eeprom(), '5', 0x400, 48);
  const std::string file = cxtest::writeTemp(dir_, "patch.s37", fx.text);
  auto patch = [&](CxAudioHidDevice* d) {
    TransferStatus st{};
    st.size = sizeof st;
    return d->EepromPatch(1, file, &st);
  };
  const std::vector<uint8_t> before = c.eeprom();
  const uint64_t w0 = c.byteWrites();
  ASSERT_EQ(patch(again()), rc::Ok);
  const uint64_t writes = c.byteWrites() - w0;
  const std::vector<uint8_t> clean = c.eeprom();
  ASSERT_TRUE(clean == fx.expected);
  ASSERT_GT(writes, 100u);

  int repaired = 0;
  for (uint64_t cut = 1; cut <= writes; ++cut) {
    c.eeprom() = before;
    EXPECT_NE(cutRun(c, cut, patch), rc::Ok) << "cut at write " << cut;
    CxAudioHidDevice* d = again();
    ASSERT_NE(d, nullptr);
    const int r = patch(d);
    EXPECT_EQ(r, rc::Ok) << "repair after the cut at write " << cut << ": " << d->lastError();
    EXPECT_TRUE(c.eeprom() == clean) << "repair after the cut at write " << cut;
    repaired += r == rc::Ok && c.eeprom() == clean;
  }
  EXPECT_EQ(repaired, static_cast<int>(writes));
}

TEST_F(InterruptedWrite, ARestoreCutAnywhereIsRepairedByTheNextRestore) {
  const std::string key = plug("codec-2076x");
  kwsim::CodecChip& c = chip(key);
  const std::string saved = dir_ + "/eeprom.bin";
  ASSERT_EQ(again()->EepromContentsOperation(1, saved), rc::Ok);
  const std::vector<uint8_t> original = c.eeprom();
  // What the EEPROM holds when the restore starts: the image with other data.
  std::vector<uint8_t> changed = original;
  for (size_t i = 0x200; i < 0x1000; ++i) changed[i] = static_cast<uint8_t>(i * 13);
  const uint64_t writes = original.size() + 1;  // the image, then its first byte
  // Every write at the ends and around the first byte, a spread between.
  std::vector<uint64_t> cuts = {1, 2, 3, 4, writes - 2, writes - 1, writes};
  for (uint64_t cut = 5; cut < writes - 2; cut += 509) cuts.push_back(cut);
  auto restore = [&](CxAudioHidDevice* d) { return d->EepromContentsOperation(2, saved); };
  for (uint64_t cut : cuts) {
    c.eeprom() = changed;
    EXPECT_NE(cutRun(c, cut, restore), rc::Ok) << "cut at write " << cut;
    if (cut > 1) {
      EXPECT_EQ(c.eeprom()[0], 0xFF) << "cut at write " << cut;
    }
    CxAudioHidDevice* d = again();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetEepromSize(), int64_t{8192}) << "cut at write " << cut;
    // Saving what is there works too, before the repair.
    if (cut <= 4) {
      EXPECT_EQ(d->EepromContentsOperation(1, dir_ + "/interrupted.bin"), rc::Ok) << "cut at write " << cut;
    }
    EXPECT_EQ(restore(d), rc::Ok) << "repair after the cut at write " << cut;
    EXPECT_TRUE(c.eeprom() == original) << "repair after the cut at write " << cut;
  }
}
