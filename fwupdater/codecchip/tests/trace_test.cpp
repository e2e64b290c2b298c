// The library's diagnostic trace: the line forms, which sink gets what, and
// the lines the library's own steps write against simulated chips.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fwupdater/codecchip/cx_command.h"
#include "fwupdater/codecchip/cx_discovery.h"
#include "fwupdater/codecchip/cx_trace.h"
#include "fwupdater/codecchip/tests/chip_fixture.h"
#include "fwupdater/codecchip/tests/command_fixture.h"
#include "fwupdater/codecchip/tests/patch_fixture.h"
#include "fwupdater/codecchip/tests/s37_text.h"
#include "platform/win32_error.h"

using namespace cxhid;

namespace {

// Both sinks, recording what they get; removed again when the test ends.
struct Capture {
  std::vector<std::string> traced, errors;
  Capture() {
    trace::setTraceSink([](void* u, const char* t) { static_cast<Capture*>(u)->traced.emplace_back(t); }, this);
    trace::setErrorSink([](void* u, const char* t) { static_cast<Capture*>(u)->errors.emplace_back(t); }, this);
  }
  ~Capture() {
    trace::setTraceSink(nullptr, nullptr);
    trace::setErrorSink(nullptr, nullptr);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  bool has(const std::string& line) const {
    for (const auto& t : traced)
      if (t == line) return true;
    return false;
  }
  std::string all() const {
    std::string s;
    for (const auto& t : traced) s += t;
    return s;
  }
};

}  // namespace

TEST(Trace, PrefixFollowsTheFirstCategoryBitInItsOrder) {
  struct Case {
    uint32_t flags;
    const char* line;
  } cases[] = {
      {0x00, "INFO: Connect()"},
      {0x10, "INFO: Connect()"},  // no category bit
      {0x01, "INFO: Connect()"},
      {0x80 | 0x04 | 0x08, "WARN: Connect()"},
      {0x04 | 0x20 | 0x40, "CON:  Connect()"},
      {0x20 | 0x40 | 0x08, "S37:  Connect()"},
      {0x40 | 0x08, "SFS:  Connect()"},
      {0x08, "IO:   Connect()"},
  };
  for (const auto& c : cases) EXPECT_EQ(trace::formatLine(c.flags, "Connect()"), c.line) << c.flags;
}

TEST(Trace, ValueFormsAndTheLengthBound) {
  // Values are 32-bit words: hex of the unsigned word, decimal of the signed.
  EXPECT_EQ(trace::valueText("VendorID", 0x0572), "VendorID: 0x572 (1394)");
  EXPECT_EQ(trace::valueText("status", -1049), "status: 0xFFFFFBE7 (-1049)");
  EXPECT_EQ(trace::valueText("word", 0xFFFFFFFFL), "word: 0xFFFFFFFF (-1)");
  EXPECT_EQ(trace::changeText("CX2077x: EEPROM I/O maximal payload size", 1, 32),
            "CX2077x: EEPROM I/O maximal payload size: 0x1 (1) -> 0x20 (32)");
  EXPECT_EQ(trace::atText("ApplyPatch(verification failed - byte)", 0x2B, 0x54, 0xFF),
            "ApplyPatch(verification failed - byte): 0x2B [0x54 (84) => 0xFF (255)]");
  EXPECT_EQ(trace::textText("Firmware", "00.15.01.02"), "Firmware: 00.15.01.02");
  EXPECT_EQ(trace::textText("Product", std::u16string_view(u"Kl\u00e4nge")), "Product: Kl\xC3\xA4nge");

  // The whole line, prefix included, holds at most 200 characters.
  const std::string longText(250, 'x');
  const std::string line = trace::formatLine(trace::S37, longText);
  EXPECT_EQ(line.size(), trace::kMaxText);
  EXPECT_EQ(line, "S37:  " + std::string(trace::kMaxText - 6, 'x'));
  EXPECT_EQ(trace::formatLine(trace::S37, std::string(194, 'y')).size(), 200u);

  EXPECT_EQ(trace::errorLine(trace::Connection, 0x1F, "HidD_GetAttributes"),
            "CON:  ERROR(0000001F): HidD_GetAttributes\r\n");
  EXPECT_EQ(trace::errorLine(0, 0xC0000001u, "ReleaseMutex"), "INFO: ERROR(C0000001): ReleaseMutex\r\n");
}

TEST(Trace, SinksGetTheirLinesAndIoStaysOutOfTheTrace) {
  trace::clearLastError();
  // Nothing installed: nothing is formatted, but a remembered error is kept.
  EXPECT_FALSE(trace::wanted(trace::S37));
  EXPECT_TRUE(trace::wanted(trace::Error | trace::KeepError));
  kwplat::setLastError(5);
  trace::emit(trace::Error | trace::KeepError | trace::Connection, "CreateFile(Device)");
  EXPECT_EQ(trace::lastError(), 5u);

  Capture cap;
  EXPECT_TRUE(trace::wanted(trace::S37));
  trace::emit(trace::Sfs, "HandleImageFile: ====== opening file =========");
  trace::value(trace::Io, "ReadInputReport: Got unexpected report", 7);  // I/O is not enabled
  trace::value(trace::Io | trace::Warning, "GetOverlappedResult::RetryWrite", 2);  // filed as a warning
  kwplat::setLastError(0x1F);
  trace::emit(trace::Error | trace::Io, "GetOverlappedResult::WriteFile");  // error sink only
  kwplat::setLastError(2);
  trace::emit(trace::Error | trace::Connection, "HidD_GetAttributes");  // both sinks
  EXPECT_EQ(trace::lastError(), 5u);  // not kept without bit 0x02
  kwplat::setLastError(6);
  trace::emit(trace::Error | trace::KeepError, "CloseHandle(hDevice)");
  EXPECT_EQ(trace::lastError(), 6u);

  EXPECT_EQ(cap.traced, (std::vector<std::string>{
                            "SFS:  HandleImageFile: ====== opening file =========\r\n",
                            "WARN: GetOverlappedResult::RetryWrite: 0x2 (2)\r\n",
                            "CON:  ERROR(00000002): HidD_GetAttributes\r\n",
                            "INFO: ERROR(00000006): CloseHandle(hDevice)\r\n",
                        }));
  EXPECT_EQ(cap.errors, (std::vector<std::string>{
                            "IO:   ERROR(0000001F): GetOverlappedResult::WriteFile\r\n",
                            "CON:  ERROR(00000002): HidD_GetAttributes\r\n",
                            "INFO: ERROR(00000006): CloseHandle(hDevice)\r\n",
                        }));
  trace::clearLastError();
}

using cxtest::CodecChips;

TEST_F(CodecChips, ConnectTracesEachInterfaceAndItsDecisions) {
  // The CX20562 shape under the ids of the forced CX2070x, without string 41.
  auto spec = *kwsim::modelSpec("codec-20562");
  spec.vendorId = 0x0572;
  spec.productId = 0x1410;
  spec.bcdDevice = 0x0203;
  spec.indexedStrings.clear();
  std::string key;
  ASSERT_EQ(bus_.plug(spec, "", "", key), 0u);
  // The forced family's start-up asks what this chip never answers; those
  // waits (and what they read) leave no trace line, so they may be short.
  defaultTransferSettings().readWait = std::chrono::milliseconds(100);
  CxAudioHidDevice* d = nullptr;
  {
    Capture cap;
    int e = -1;
    d = Connect(kAnyChip, 0, 0, &e);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(e, rc::Ok);
    // Report I/O of the start-up is not in the trace: only these lines.
    EXPECT_EQ(cap.all(),
              "CON:  ====== Lib Version: 1.0.60.43\r\n"
              "CON:  Connect()\r\n"
              "CON:  VendorID: 0x572 (1394)\r\n"
              "CON:  ProductID: 0x1410 (5136)\r\n"
              "CON:  VersionNumber: 0x203 (515)\r\n"
              "CON:  UsagePage: 0xFF53 (65363)\r\n"
              "CON:  Usage: 0x1 (1)\r\n"
              "CON:  FeatureReportByteLength: 0x0 (0)\r\n"
              "CON:  InputReportByteLength: 0x3 (3)\r\n"
              "CON:  OutputReportByteLength: 0x6 (6)\r\n"
              "CON:    HidD_GetIndexedString(41) is undefined\r\n"
              "CON:    Device type forced to CX20562-like CX2070x\r\n");
    EXPECT_TRUE(cap.errors.empty());
  }
  d->Release();
  d->Release();
  Capture cap;
  int e = -1;
  EXPECT_EQ(Connect(4, 0, 0, &e), nullptr);
  EXPECT_EQ(e, rc::NotFound);
  ASSERT_FALSE(cap.traced.empty());
  EXPECT_EQ(cap.traced.back(), "CON:  Requested Conexant HID Audio device is not found\r\n");
}

TEST_F(CodecChips, AVerifyPassTracesEachDifferenceAndItsCorrection) {
  const std::string key = plug("codec-2085x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  kwsim::CodecChip& c = chip(key);
  c.eeprom()[0x500] = 1;
  c.eeprom()[0x501] = 2;
  c.eeprom()[0x600] = 3;
  c.eeprom()[0x700] = 0xA5;
  S37File f;
  std::string error;
  // 0x500 is right, then wrong in the second record and right again in the
  // fourth; 0x600 is wrong but ignored, so not even read; 0x700 is right.
  ASSERT_EQ(parseS37(cxtest::s3(0x500, {1, 2}) + "\n" + cxtest::s3(0x500, {9, 2}) + "\n" +
                         cxtest::s3(0x600, {7}) + "\n" + cxtest::s3(0x500, {1}) + "\n" +
                         cxtest::s3(0x700, {0xA5}) + "\n",
                     f, error),
            rc::Ok);
  d->IgnoreRangeAdd(0x600, 1, 0);
  Capture cap;
  TransferStatus st{};
  st.size = sizeof st;
  ASSERT_EQ(d->ApplyPatch(0, 0x22, f, &st), rc::Ok);
  EXPECT_EQ(st.errorCount, 0u);
  EXPECT_EQ(cap.all(),
            "S37:  ApplyPatch(verification failed - byte): 0x500 [0x9 (9) => 0x1 (1)]\r\n"
            "S37:  ApplyPatch(should split)\r\n"
            "S37:  ApplyPatch(ignoring): 0x600 (1536)\r\n"
            "S37:  ApplyPatch(corrected - byte): 0x500 [0x9 (9) => 0x1 (1)]\r\n"
            "S37:  ApplyPatch(end)\r\n");

  // A pass that fails names its code and still ends the trace.
  cap.traced.clear();
  ASSERT_EQ(bus_.unplug(key), 0u);
  const int r = d->ApplyPatch(0, 0x02, f, &st);
  EXPECT_TRUE(r == rc::NoInputReport || r == rc::OutputNotSent) << r;
  char failed[64];
  std::snprintf(failed, sizeof failed, "S37:  Failed to program S37 record: 0x%X (%d)\r\n", r, r);
  ASSERT_GE(cap.traced.size(), 2u);
  EXPECT_EQ(cap.traced[cap.traced.size() - 2], failed);
  EXPECT_EQ(cap.traced.back(), "S37:  ApplyPatch(end)\r\n");
}

using cxtest::CommandChips;

TEST_F(CommandChips, ACommandTracesItsRefusalLongPollsAndNoReply) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  d->settings().commandTries = 40;
  Capture cap;
  kwplat::setLastError(0);
  chip().failNext(0x10B, -1058);
  EXPECT_EQ(d->SendCommand(makeCommand(0x10B, {0, 0})), rc::ChipError);
  const std::vector<std::string> refusal = {
      "INFO: ERROR(00000000): CxAudioHidDev20805::SendCommand(response.command_id): 0x10B (267)\r\n",
      "INFO: ERROR(00000000): CxAudioHidDev20805::SendCommand(response.app_module_id): 0xB32D2300 (-1288887552)\r\n",
      "INFO: ERROR(00000000): CxAudioHidDev20805::SendCommand(response.num_32b_words): 0xFFFFFBDE (-1058)\r\n",
  };
  EXPECT_EQ(cap.traced, refusal);
  EXPECT_EQ(cap.errors, refusal);

  // Up to ten reads pass silently; more are a warning with the count.
  struct Case {
    uint32_t polls;
    bool warned;
  } cases[] = {{0, false}, {9, false}, {25, true}};
  for (const auto& cs : cases) {
    cap.traced.clear();
    chip().finishAfterPolls(cs.polls);
    const uint64_t before = chip().polls();
    EXPECT_EQ(d->SendCommand(makeCommand(0x10B, {0, 0})), rc::Ok) << cs.polls;
    const uint64_t reads = chip().polls() - before;
    EXPECT_EQ(reads > 10, cs.warned) << cs.polls;
    char line[96];
    std::snprintf(line, sizeof line, "WARN: CxAudioHidDev20805::SendCommand(nTries): 0x%llX (%llu)\r\n",
                  static_cast<unsigned long long>(reads), static_cast<unsigned long long>(reads));
    EXPECT_EQ(cap.traced, cs.warned ? std::vector<std::string>{line} : std::vector<std::string>{}) << cs.polls;
  }

  cap.traced.clear();
  chip().neverFinish(true);
  EXPECT_EQ(d->SendCommand(makeCommand(0x10B, {0, 0})), rc::NoInputReport);
  EXPECT_EQ(cap.traced, (std::vector<std::string>{"WARN: CxAudioHidDev20805::SendCommand(nTries): 0x28 (40)\r\n",
                                                  "INFO: CxAudioHidDev20805::SendCommand(no reply)\r\n"}));
  chip().neverFinish(false);
}

namespace {

// The lines of one category prefix, in order.
std::vector<std::string> linesOf(const Capture& cap, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& t : cap.traced)
    if (t.rfind(prefix, 0) == 0) out.push_back(t);
  return out;
}

}  // namespace

TEST_F(CommandChips, TheSpiTunnelTracesItsSizesTheFlashIdAndARecoveredErase) {
  auto* d = connect([](kwsim::DeviceSpec& s) { s.commandChip->maxTunnel = 2048; });
  ASSERT_NE(d, nullptr);
  Capture cap;
  uint32_t size = 4096;
  ASSERT_EQ(d->SpimemOpen(&size, 1024), rc::Ok);
  EXPECT_EQ(size, 2048u);
  const int64_t bytes = d->SpimemSize();
  ASSERT_GT(bytes, 0);
  ASSERT_EQ(d->SpimemProtect(false), rc::Ok);  // the factory leaves it protected
  chip().eraseReportsFailure(true);
  EXPECT_EQ(d->SpimemEraseBlock(3), rc::Ok);
  chip().eraseReportsFailure(false);
  // 4096 and 3072 are refused by the chip (each refusal also traces its three
  // error lines), 2048 is taken.
  EXPECT_EQ(linesOf(cap, "SFS:"), (std::vector<std::string>{
                                       "SFS:  CxAudioHidDev20805::SpimemOpen(bufferSize): 0x1000 (4096)\r\n",
                                       "SFS:  CxAudioHidDev20805::SpimemOpen(bufferSize): 0xC00 (3072)\r\n",
                                       "SFS:  CxAudioHidDev20805::SpimemOpen(bufferSize): 0x800 (2048)\r\n",
                                       "SFS:  CxAudioHidDev20805::SpimemSize(spimemId): 0x871F (34591)\r\n",
                                   }));
  EXPECT_EQ(linesOf(cap, "WARN:"),
            std::vector<std::string>{"WARN: CxAudioHidDev20805::SpimemEraseBlock() failed, trying to recover\r\n"});
}

TEST_F(CommandChips, AStreamedFirmwareFileTracesItsHeaderAndItsEnd) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  const uint32_t vid = d->GetDeviceInfo().vendorId, pid = d->GetDeviceInfo().productId;
  std::vector<uint8_t> file(32 + 96);
  const uint32_t head[5] = {vid, pid, 2, 0xCAFEF00D, 0x1234ABCD};
  for (int w = 0; w < 5; ++w)
    for (int b = 0; b < 4; ++b) file[static_cast<size_t>(4 * w + b)] = static_cast<uint8_t>(head[w] >> (8 * b));
  const std::string path = write("fw.hid", file);
  Capture cap;
  TransferStatus st{};
  st.size = sizeof st;
  ASSERT_EQ(d->EepromPatch(1, path, &st), rc::Ok);
  char first[96];
  std::snprintf(first, sizeof first, "INFO: hid_header: vid = 0x%x, pid = 0x%x, fw_update_type = 2,\n\r\n", vid, pid);
  EXPECT_EQ(linesOf(cap, "INFO:"), (std::vector<std::string>{
                                        first,
                                        "INFO: fw_signature ,crc_value = 0xcafef00d ,0x1234abcd\n\r\n",
                                        "INFO: CxAudioHidDev3198x::FwUpdateStart()\r\n",
                                        "INFO: Device is ready for firmware upgrade \n\r\n",
                                        "INFO: The whole image has been written \n\r\n",
                                    }));
}

TEST_F(CodecChips, EepromContentsAndTheIgnoreListTraceTheirSteps) {
  plug("codec-2076x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  const std::string image = dir_ + "/eeprom.bin";
  const std::string wrong = cxtest::writeTemp(dir_, "short.bin", std::string(16, 'x'));
  Capture cap;
  ASSERT_EQ(d->EepromContentsOperation(1, image), rc::Ok);
  EXPECT_EQ(d->EepromContentsOperation(2, ""), rc::MissingName);
  EXPECT_EQ(d->EepromContentsOperation(2, wrong), rc::InvalidArgument);
  EXPECT_EQ(cap.all(), "INFO: Saving EEPROM contents: " + image +
                           "\r\n"
                           "INFO: EepromContentsOperation: EEPROM size: 0x2000 (8192)\r\n"
                           "INFO: Restoring EEPROM contents: \r\n"
                           "WARN: EepromContentsOperation: No EEPROM image file is specified\r\n"
                           "INFO: Restoring EEPROM contents: " +
                           wrong +
                           "\r\n"
                           "INFO: EepromContentsOperation: EEPROM size: 0x2000 (8192)\r\n"
                           "INFO: EepromContentsOperation: File size: 0x10 (16)\r\n"
                           "WARN: File size doesn't match EEPROM size: 0x10 (16) -> 0x2000 (8192)\r\n");

  // Ten ranges fit; the eleventh is refused with a warning.
  cap.traced.clear();
  for (uint32_t i = 0; i < 11; ++i) d->IgnoreRangeAdd(0x100 + 4 * i, 2, 0);
  EXPECT_EQ(cap.traced, std::vector<std::string>{"WARN: ApplyPatch::IgnoreRange (overflow)\r\n"});
}
