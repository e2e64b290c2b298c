// The command-protocol chip against its simulated chip on an in-process bus:
// the command bytes, response polling and statuses, the SPI tunnel, an SFS
// image written through it (with a stuck bit and power cuts), and a firmware
// file streamed to the chip's updater.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fwupdater/codecchip/cx_command.h"
#include "fwupdater/codecchip/cx_discovery.h"
#include "fwupdater/codecchip/tests/command_fixture.h"
#include "fwupdater/codecchip/tests/sfs_image.h"
#include "platform/win32_error.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devsim/sim_bus.h"

using namespace cxhid;
using cxtest::CommandChips;
namespace fs = std::filesystem;

namespace {
constexpr uint32_t B = kSfsBlock;
}  // namespace

TEST(CommandBytes, GoldenVectorsOnBothSides) {
  // Opening a 4096-byte tunnel: word count 5, command 0x00C, module
  // 0xB32D2300, then 0, 1, 4096, 4096, 0; report id 1 and a zero byte before.
  const std::vector<uint8_t> open = {0x01, 0x00, 0x05, 0x00, 0x0C, 0x00, 0x00, 0x23, 0x2D, 0xB3,
                                     0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x10,
                                     0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::array<uint8_t, 60> bytes{};
  encodeCommand(makeCommand(0x00C, {0, 1, 4096, 4096, 0}), bytes);
  std::vector<uint8_t> report(62, 0);
  report[0] = 1;
  std::copy(bytes.begin(), bytes.end(), report.begin() + 2);
  EXPECT_TRUE(std::equal(open.begin(), open.end(), report.begin()));
  EXPECT_TRUE(std::all_of(report.begin() + static_cast<long>(open.size()), report.end(),
                          [](uint8_t b) { return !b; }));
  kwsim::CommandChip c({});
  c.onOutput(report);
  EXPECT_EQ(c.tunnel(), 4096u);

  // A finished response to 0xC9 with -1058 in its low bits.
  const std::array<uint8_t, 60> failed = {0xDE, 0xFB, 0xC9, 0x80, 0x00, 0x23, 0x2D, 0xB3};
  const CxCommand r = decodeCommand(failed);
  EXPECT_TRUE(r.finished());
  EXPECT_TRUE(r.failed());
  EXPECT_EQ(r.id(), 0x0C9);
  EXPECT_EQ(r.status(), -1058);
  c.failNext(0x0C9, -1058);
  encodeCommand(makeCommand(0x0C9, {1}), bytes);
  std::copy(bytes.begin(), bytes.end(), report.begin() + 2);
  c.onOutput(report);
  const auto in = c.onGetInput(1);
  ASSERT_EQ(in.size(), 62u);
  EXPECT_TRUE(std::equal(failed.begin(), failed.begin() + 8, in.begin() + 2));
}

TEST(CommandBytes, FlashSizeByPartId) {
  const std::pair<uint32_t, int64_t> rows[] = {
      {0x481F, 8 << 20},   {0x1720C2, 8 << 20},  {0x861F, 2 << 20},     {0x4125BF, 2 << 20},
      {0x871F, 4 << 20},   {0x1471F, 4 << 20},   {0x150201, 4 << 20},   {0x1620C2, 4 << 20},
      {0x1640C8, 4 << 20}, {0x1441F, 512 << 10}, {0x1320C2, 512 << 10}, {0x1440C8, 1 << 20},
      {0x1234, -1}};
  for (auto [id, bytes] : rows) EXPECT_EQ(spiFlashBytes(id), bytes) << std::hex << id;
}

TEST_F(CommandChips, StartUpIdentityAndVersions) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->chipType(), 8);
  EXPECT_TRUE(d->HasSpiMemory());
  EXPECT_FALSE(d->HasI2cBridge());
  EXPECT_EQ(d->GetEepromSize(), 4 << 20);
  EXPECT_EQ(d->GetParameter(param::EepromPresent), 1);
  EXPECT_TRUE(d->IsResetEnabled());
  EXPECT_EQ(d->tunnelSize(), 0u);  // closed again after the start-up
  std::string name, fw, ver;
  ASSERT_EQ(d->DeviceGetChipCodeString(name), rc::Ok);
  EXPECT_EQ(name, "CX20805A");
  ASSERT_EQ(d->DeviceGetFirmwareVersionString(fw), rc::Ok);
  EXPECT_EQ(fw, "02.01.00.07");
  ASSERT_EQ(d->DeviceGetChipVersionString(ver), rc::Ok);
  EXPECT_EQ(ver, "B0");
  // A chip whose name query fails answers the family's generic name.
  chip().failNext(0x103, -5);
  ASSERT_EQ(d->DeviceGetChipCodeString(name), rc::Ok);
  EXPECT_EQ(name, "CX208xx");
}

TEST_F(CommandChips, PollingStatusesAndTheBoundOnPolls) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  d->settings().commandTries = 40;
  CxCommand answer;
  int status = 7;
  chip().finishAfterPolls(30);
  EXPECT_EQ(d->SendCommand(makeCommand(0x10B, {0, 0}), &answer, &status), rc::Ok);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(answer.words[0], 0x871Fu);

  chip().finishAfterPolls(0);
  chip().failNext(0x10B, -1058);
  EXPECT_EQ(d->SendCommand(makeCommand(0x10B, {0, 0}), &answer, &status), rc::ChipError);
  EXPECT_EQ(status, -1058);

  chip().neverFinish(true);
  const uint64_t polls = chip().polls();
  EXPECT_EQ(d->SendCommand(makeCommand(0x10B, {0, 0}), &answer, &status), rc::NoInputReport);
  EXPECT_EQ(chip().polls() - polls, 40u);
  EXPECT_EQ(status, 0);

  // A device that stops answering get-input-report.
  chip().neverFinish(false);
  ASSERT_EQ(bus_.setFault(key_, "getInput", kwplat::err::GenFailure), 0u);
  EXPECT_EQ(d->SendCommand(makeCommand(0x10B, {0, 0})), rc::NoInputReport);
}

TEST_F(CommandChips, TheTunnelShrinksUntilTheChipTakesIt) {
  struct Row {
    uint32_t chipMax, request, step;
    int result;
    uint32_t size;
  } rows[] = {
      {4096, 4096, 1024, rc::Ok, 4096},
      {2048, 4096, 1024, rc::Ok, 2048},
      {1000, 4096, 1024, rc::ChipError, 0},  // 4096, 3072, 2048, 1024 refused; nothing left
      {1000, 1024, 256, rc::Ok, 768},
      {64, 100, 0, rc::Ok, 50},  // the step defaults to a quarter: 100, 75, 50
  };
  for (const auto& row : rows) {
    auto* d = connect([&](kwsim::DeviceSpec& s) { s.commandChip->maxTunnel = row.chipMax; });
    ASSERT_NE(d, nullptr);
    uint32_t size = row.request;
    EXPECT_EQ(d->SpimemOpen(&size, row.step), row.result) << row.chipMax << " " << row.request;
    EXPECT_EQ(d->tunnelSize(), row.size);
    EXPECT_EQ(chip().tunnel(), row.size);
    drop();
    ASSERT_EQ(bus_.unplug(key_), 0u);
  }
}

TEST_F(CommandChips, FlashReadWriteEraseAndProtectionThroughTheTunnel) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  uint32_t size = 1024;
  ASSERT_EQ(d->SpimemOpen(&size), rc::Ok);
  std::vector<uint8_t> data(5001);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + 1);
  const uint32_t at = 3 * B + 3;  // not on a word, page or block boundary
  const auto n = static_cast<uint32_t>(data.size());
  // The factory leaves the flash protected.
  EXPECT_EQ(d->SpimemWrite(at, n, data.data(), n), rc::ChipError);
  ASSERT_EQ(d->SpimemProtect(false), rc::Ok);
  ASSERT_EQ(d->SpimemEraseBlock(3), rc::Ok);
  ASSERT_EQ(d->SpimemEraseBlock(4), rc::Ok);
  ASSERT_EQ(d->SpimemWrite(at, n, data.data(), n), rc::Ok);
  std::vector<uint8_t> back(n);
  ASSERT_EQ(d->SpimemRead(at, n, back.data(), n), rc::Ok);
  EXPECT_EQ(back, data);
  const auto& flash = chip().flash().bytes();
  EXPECT_TRUE(std::equal(data.begin(), data.end(), flash.begin() + at));
  EXPECT_EQ(flash[at - 1], 0xFF);
  EXPECT_EQ(flash[at + n], 0xFF);

  // An erase the chip reports as failed counts when the block reads erased,
  // and fails when it does not.
  chip().eraseReportsFailure(true);
  EXPECT_EQ(d->SpimemEraseBlock(3), rc::Ok);
  chip().flash().stickBits(4 * B + 9, 0x10, 0x00);
  EXPECT_EQ(d->SpimemEraseBlock(4), rc::ChipError);
}

namespace {

class ImageOnChip : public CommandChips {
 protected:
  void SetUp() override {
    CommandChips::SetUp();
    oldImage_ = cxtest::buildSfsImage({.fill = 0x11});
    newImage_ = cxtest::buildSfsImage({.fill = 0x5E});
  }
  // The chip with the old image in its flash, as the factory wrote it.
  CxAudioHidDev20805* factoryChip() {
    auto* d = connect();
    auto& f = chip().flash().bytes();
    std::copy(oldImage_.begin(), oldImage_.end(), f.begin());
    return d;
  }
  // The flash after the new image went into partition 2 and header 0 was
  // invalidated (with the mark of this layout kind).
  std::vector<uint8_t> expectedFlash() const {
    std::vector<uint8_t> expect(4 << 20, 0xFF);
    std::copy(oldImage_.begin(), oldImage_.end(), expect.begin());
    std::copy(newImage_.begin(), newImage_.begin() + 2 * B, expect.begin());
    expect[3] = 'A';
    std::copy(newImage_.begin() + 2 * B, newImage_.begin() + 7 * B, expect.begin() + 8 * B);
    return expect;
  }
  std::vector<uint8_t> oldImage_, newImage_;
};

}  // namespace

TEST_F(ImageOnChip, WritingLeavesTheFlashAsExpectedAndVerifyingFindsNoDifference) {
  auto* d = factoryChip();
  ASSERT_NE(d, nullptr);
  const std::string file = write("new.sfs", newImage_);
  TransferStatus st{};
  st.size = sizeof st;
  ASSERT_EQ(d->EepromPatch(1, file, &st), rc::Ok) << d->lastError();
  EXPECT_TRUE(chip().flash().bytes() == expectedFlash());
  EXPECT_TRUE(chip().flash().isProtected());
  EXPECT_EQ(chip().streamerResets(), 1u);
  EXPECT_EQ(chip().tunnel(), 0u);

  st = {};
  st.size = sizeof st;
  ASSERT_EQ(d->EepromPatch(2, file, &st), rc::Ok);
  EXPECT_EQ(st.done, newImage_.size());
  EXPECT_EQ(st.errorCount, 0u);
  EXPECT_EQ(st.verified, 1u);

  // Two changed blocks: the verification says so in both counts.
  chip().flash().bytes()[9 * B + 5] ^= 1;
  chip().flash().bytes()[11 * B + 7] ^= 1;
  ASSERT_EQ(d->EepromPatch(2, file, &st), rc::Ok);
  EXPECT_EQ(st.errorCount, 2u);
  EXPECT_EQ(st.mismatchCount, 2u);
}

TEST_F(ImageOnChip, AStuckBitFailsTheWriteAndTheOldHeaderStaysValid) {
  auto* d = factoryChip();
  ASSERT_NE(d, nullptr);
  chip().flash().stickBits(9 * B + 100, 0x02, 0x00);
  ASSERT_TRUE(newImage_[3 * B + 100] & 0x02);
  TransferStatus st{};
  st.size = sizeof st;
  EXPECT_EQ(d->EepromPatch(1, write("new.sfs", newImage_), &st), rc::Differences);
  EXPECT_TRUE(cxtest::headerValid(chip().flash().bytes(), 0));
  EXPECT_FALSE(cxtest::headerValid(chip().flash().bytes(), 1));
  EXPECT_EQ(chip().tunnel(), 0u);  // closed on the way out
}

TEST_F(ImageOnChip, BadImagesReachNothing) {
  auto* d = factoryChip();
  ASSERT_NE(d, nullptr);
  auto badCheck = newImage_;
  badCheck[B + 200] ^= 1;  // header 1's check value no longer holds
  const std::pair<std::vector<uint8_t>, int> rows[] = {
      {std::vector<uint8_t>(10000, 0xFF), rc::DoesNotFit},
      {badCheck, rc::SfsInvalid},
      {std::vector<uint8_t>(2 * B, 0xFF), rc::SfsInvalid},
  };
  for (const auto& [bytes, result] : rows) {
    const uint64_t commands = chip().commands();
    EXPECT_EQ(d->EepromPatch(1, write("bad.sfs", bytes), nullptr), result);
    EXPECT_EQ(chip().commands(), commands);
  }
  EXPECT_TRUE(std::equal(oldImage_.begin(), oldImage_.end(), chip().flash().bytes().begin()));
}

TEST_F(ImageOnChip, APowerCutLeavesOneValidHeaderAndTheNextRunRepairs) {
  auto* d = factoryChip();
  ASSERT_NE(d, nullptr);
  const std::string file = write("new.sfs", newImage_);
  ASSERT_EQ(d->EepromPatch(1, file, nullptr), rc::Ok);
  const uint64_t operations = chip().flash().operations();
  ASSERT_GT(operations, 40u);
  // The flash-level sweep covers every operation; over the commands, a cut in
  // each phase: invalidation, the data blocks, the new header, the old one.
  for (uint64_t cut :
       {1ul, 2ul, 18ul, operations / 3, operations / 2, operations - 20, operations - 1, operations}) {
    std::copy(oldImage_.begin(), oldImage_.end(), chip().flash().bytes().begin());
    std::fill(chip().flash().bytes().begin() + static_cast<long>(oldImage_.size()),
              chip().flash().bytes().end(), 0xFF);
    const uint64_t before = chip().flash().operations();
    chip().flash().cutPowerAt(cut);
    EXPECT_NE(d->EepromPatch(1, file, nullptr), rc::Ok) << "cut at " << cut;
    EXPECT_LE(chip().flash().operations() - before, cut);
    const auto& bytes = chip().flash().bytes();
    EXPECT_TRUE(cxtest::headerValid(bytes, 0) || cxtest::headerValid(bytes, 1)) << "cut at " << cut;
    chip().powerOn();
    ASSERT_EQ(d->EepromPatch(1, file, nullptr), rc::Ok)
        << "repair after cut " << cut << ": " << d->lastError();
    // Whichever partition the repair filled, the active one holds the image.
    TransferStatus st{};
    st.size = sizeof st;
    ASSERT_EQ(d->EepromPatch(2, file, &st), rc::Ok);
    EXPECT_EQ(st.errorCount, 0u) << "repair after cut " << cut;
  }
}

TEST_F(CommandChips, AFirmwareFileIsStreamedToTheChipsUpdater) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  // 32 header bytes and 96 bytes of firmware: one start, three data commands
  // of eight words and one end.
  std::vector<uint8_t> file(32 + 96);
  const uint32_t head[5] = {0x0572, 0x1508, 2, 0xCAFEF00D, 0x1234ABCD};
  for (int w = 0; w < 5; ++w)
    for (int b = 0; b < 4; ++b) file[4 * w + b] = static_cast<uint8_t>(head[w] >> (8 * b));
  for (size_t i = 32; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 3);
  uint32_t lastDone = 0;
  d->SetProgressCallback(1, [&](uintptr_t, uint32_t done, const TransferStatus*) {
    lastDone = done;
    return 0;
  });
  const uint64_t before = chip().commands();
  ASSERT_EQ(d->EepromPatch(1, write("fw.hid", file), nullptr), rc::Ok) << d->lastError();
  EXPECT_EQ(chip().commands() - before, 5u);
  EXPECT_EQ(chip().imageStart(), std::vector<uint32_t>(head, head + 5));
  EXPECT_EQ(chip().imageData(), std::vector<uint8_t>(file.begin() + 32, file.end()));
  EXPECT_TRUE(chip().imageEnded());
  EXPECT_EQ(lastDone, 96u);

  // A chip that is not ready refuses the start; nothing is streamed.
  chip().failNext(0x0C8, -1058);
  int r = d->EepromPatch(1, write("fw2.hid", file), nullptr);
  EXPECT_EQ(r, rc::ChipError);
  EXPECT_EQ(chip().commands() - before, 6u);
}

TEST_F(CommandChips, AFinishedResponseCountsOnlyWhenItEchoesTheCommand) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  // The chip still shows the previous command's finished response for the
  // first polls after a new command.
  int64_t before = d->SpimemSize();
  ASSERT_GT(before, 0);
  chip().staleResponses(3);
  FirmwareVersion v;
  ASSERT_EQ(d->GetFirmwareVersion(v), rc::Ok);
  EXPECT_EQ(v.v[0], 2u);  // 02.01.00.07, not the flash id the stale response carries
  EXPECT_EQ(v.v[1], 1u);
  EXPECT_EQ(v.v[3], 7u);
  // A chip that never gets past the old response gives no answer.
  ASSERT_EQ(d->SpimemSize(), before);
  chip().staleResponses(100000);
  EXPECT_EQ(d->GetFirmwareVersion(v), rc::NoInputReport);
}
