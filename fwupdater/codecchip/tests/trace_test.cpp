// The library's diagnostic trace: the line forms, which sink gets what, and
// the lines the library's own steps write against simulated chips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fwupdater/codecchip/cx_command.h"
#include "fwupdater/codecchip/cx_discovery.h"
#include "fwupdater/codecchip/cx_trace.h"
#include "fwupdater/codecchip/tests/chip_fixture.h"
#include "fwupdater/codecchip/tests/command_fixture.h"
#include "fwupdater/codecchip/tests/patch_fixture.h"
#include "fwupdater/codecchip/tests/s37_text.h"
#include "fwupdater/codecchip/tests/sfs_image.h"
#include "fwupdater/codecchip/tests/trace_capture.h"
#include "platform/win32_error.h"

using namespace cxhid;
using cxtest::Capture;

// The order of the bits is not their numeric order: 0x80 comes first, then 0x04, 0x20, 0x40 and
// 0x08. So 0x04 with 0x20 and 0x40 gives CON, and 0x20 with 0x40 and 0x08 gives S37. Without one
// of these five bits the prefix is INFO.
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
  // The same 32 bits are shown twice: 2^32 - 1049 is 0xFFFFFBE7.
  EXPECT_EQ(trace::valueText("status", -1049), "status: 0xFFFFFBE7 (-1049)");
  // Where long has 64 bits this argument is 4294967295, yet the decimal part reads -1, so the
  // value is cut to 32 bits before it is printed.
  EXPECT_EQ(trace::valueText("word", 0xFFFFFFFFL), "word: 0xFFFFFFFF (-1)");
  EXPECT_EQ(trace::changeText("CX2077x: EEPROM I/O maximal payload size", 1, 32),
            "CX2077x: EEPROM I/O maximal payload size: 0x1 (1) -> 0x20 (32)");
  EXPECT_EQ(trace::atText("ApplyPatch(verification failed - byte)", 0x2B, 0x54, 0xFF),
            "ApplyPatch(verification failed - byte): 0x2B [0x54 (84) => 0xFF (255)]");
  EXPECT_EQ(trace::textText("Firmware", "00.15.01.02"), "Firmware: 00.15.01.02");
  // Text of 16-bit units comes out as UTF-8: U+00E4 becomes the two bytes C3 A4.
  EXPECT_EQ(trace::textText("Product", std::u16string_view(u"Kl\u00e4nge")), "Product: Kl\xC3\xA4nge");

  // The whole line, prefix included, holds at most 200 characters.
  const std::string longText(250, 'x');
  const std::string line = trace::formatLine(trace::S37, longText);
  // The prefix takes 6 of the 200 characters and leaves 194 for the text, so 56 of the 250 are
  // dropped.
  EXPECT_EQ(line.size(), trace::kMaxText);
  EXPECT_EQ(line, "S37:  " + std::string(trace::kMaxText - 6, 'x'));
  // This is the boundary: 6 + 194 fits exactly, with nothing cut.
  EXPECT_EQ(trace::formatLine(trace::S37, std::string(194, 'y')).size(), 200u);

  // An error code is padded to eight hex digits, and the line already carries its CR LF, which
  // formatLine leaves out.
  EXPECT_EQ(trace::errorLine(trace::Connection, 0x1F, "HidD_GetAttributes"),
            "CON:  ERROR(0000001F): HidD_GetAttributes\r\n");
  EXPECT_EQ(trace::errorLine(0, 0xC0000001u, "ReleaseMutex"), "INFO: ERROR(C0000001): ReleaseMutex\r\n");
}

TEST(Trace, SinksGetTheirLinesAndIoStaysOutOfTheTrace) {
  // The remembered error outlives a test, so it is cleared here and again at the end to keep the
  // tests independent of their order.
  trace::clearLastError();
  // Nothing installed: nothing is formatted, but a remembered error is kept.
  EXPECT_FALSE(trace::wanted(trace::S37));
  EXPECT_TRUE(trace::wanted(trace::Error | trace::KeepError));
  // The code in an error line comes from the platform's last error at the time of the call, which
  // is why it is set just before each emit that reports one.
  kwplat::setLastError(5);
  trace::emit(trace::Error | trace::KeepError | trace::Connection, "CreateFile(Device)");
  EXPECT_EQ(trace::lastError(), 5u);

  // Installed only now, so the CreateFile error above appears in neither list, although its code
  // was remembered.
  Capture cap;
  EXPECT_TRUE(trace::wanted(trace::S37));
  trace::emit(trace::Sfs, "HandleImageFile: ====== opening file =========");
  trace::value(trace::Io, "ReadInputReport: Got unexpected report", 7);  // I/O is not enabled
  trace::value(trace::Io | trace::Warning, "GetOverlappedResult::RetryWrite", 2);  // filed as a warning
  kwplat::setLastError(0x1F);
  trace::emit(trace::Error | trace::Io, "GetOverlappedResult::WriteFile");  // error sink only
  // This error goes to both sinks with code 2 but lacks KeepError, so the remembered code stays at
  // 5.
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
  // The CreateFile error is missing because no sink was there, and RetryWrite because it is a
  // warning and not an error.
  EXPECT_EQ(cap.errors, (std::vector<std::string>{
                            "IO:   ERROR(0000001F): GetOverlappedResult::WriteFile\r\n",
                            "CON:  ERROR(00000002): HidD_GetAttributes\r\n",
                            "INFO: ERROR(00000006): CloseHandle(hDevice)\r\n",
                        }));
  trace::clearLastError();
}

using cxtest::CodecChips;

// Plugs a chip whose ids call for a forced device type and compares the complete start-up trace,
// so an additional line fails the test just as a missing one does.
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
    // The inner block ends this capture before the device is released, so its sinks are gone by
    // the time the second one is installed. A Capture clears both sinks when it ends, whoever set
    // them last.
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
  // No chip of type 4 is on the bus, so nothing is returned and the reason goes both into the code
  // and into the last trace line.
  EXPECT_EQ(Connect(4, 0, 0, &e), nullptr);
  EXPECT_EQ(e, rc::NotFound);
  ASSERT_FALSE(cap.traced.empty());
  EXPECT_EQ(cap.traced.back(), "CON:  Requested Conexant HID Audio device is not found\r\n");
}

// Checks a file against an EEPROM that partly disagrees with it. Record 2 wants 9 at 0x500 where
// the chip holds 1, which is traced as a difference. Record 4 wants 1 there, which matches, so the
// difference is taken back.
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
  // Covers the byte at 0x600, whose record wants 7 while the chip holds 3. Without the range this
  // would count as a second difference.
  d->IgnoreRangeAdd(0x600, 1, 0);
  Capture cap;
  TransferStatus st{};
  st.size = sizeof st;
  ASSERT_EQ(d->ApplyPatch(0, 0x22, f, &st), rc::Ok);
  // The one difference was corrected by a later record, so none is left to count.
  EXPECT_EQ(st.errorCount, 0u);
  // In the brackets the file's value comes first and the chip's second. The corrected line repeats
  // the values of the difference it cancels.
  EXPECT_EQ(cap.all(),
            "S37:  ApplyPatch(verification failed - byte): 0x500 [0x9 (9) => 0x1 (1)]\r\n"
            "S37:  ApplyPatch(should split)\r\n"
            "S37:  ApplyPatch(ignoring): 0x600 (1536)\r\n"
            "S37:  ApplyPatch(corrected - byte): 0x500 [0x9 (9) => 0x1 (1)]\r\n"
            "S37:  ApplyPatch(end)\r\n");

  // A pass that fails names its code and still ends the trace.
  cap.traced.clear();
  // With the chip gone the pass breaks off in the middle, which is the failure wanted here.
  ASSERT_EQ(bus_.unplug(key), 0u);
  const int r = d->ApplyPatch(0, 0x02, f, &st);
  // Either code is accepted, as the send or the wait for the answer may be what fails first.
  EXPECT_TRUE(r == rc::NoInputReport || r == rc::OutputNotSent) << r;
  char failed[64];
  // Built from the code that came back, so the line is checked exactly whichever of the two it
  // was.
  std::snprintf(failed, sizeof failed, "S37:  Failed to program S37 record: 0x%X (%d)\r\n", r, r);
  ASSERT_GE(cap.traced.size(), 2u);
  EXPECT_EQ(cap.traced[cap.traced.size() - 2], failed);
  EXPECT_EQ(cap.traced.back(), "S37:  ApplyPatch(end)\r\n");
}

using cxtest::CommandChips;

// Goes through a refused command, commands that finish after more and more polls, and one that
// never finishes.
TEST_F(CommandChips, ACommandTracesItsRefusalLongPollsAndNoReply) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  // Caps the polls of a command. The last part relies on it, since 40 is the 0x28 in its warning.
  d->settings().commandTries = 40;
  Capture cap;
  // The refusal lines print the platform's last error, so it is set to 0 to make their text
  // predictable.
  kwplat::setLastError(0);
  // The chip puts the code in place of the word count: -1058 is 0xFFFFFBDE as an unsigned word.
  chip().failNext(0x10B, -1058);
  EXPECT_EQ(d->SendCommand(makeCommand(0x10B, {0, 0})), rc::ChipError);
  const std::vector<std::string> refusal = {
      "INFO: ERROR(00000000): CxAudioHidDev20805::SendCommand(response.command_id): 0x10B (267)\r\n",
      "INFO: ERROR(00000000): CxAudioHidDev20805::SendCommand(response.app_module_id): 0xB32D2300 (-1288887552)\r\n",
      "INFO: ERROR(00000000): CxAudioHidDev20805::SendCommand(response.num_32b_words): 0xFFFFFBDE (-1058)\r\n",
  };
  EXPECT_EQ(cap.traced, refusal);
  // A refusal is an error with a category that is traced, so both sinks get the same three lines.
  EXPECT_EQ(cap.errors, refusal);

  // Up to ten reads pass silently; more are a warning with the count.
  struct Case {
    uint32_t polls;
    bool warned;
  } cases[] = {{0, false}, {9, false}, {25, true}};
  for (const auto& cs : cases) {
    cap.traced.clear();
    chip().finishAfterPolls(cs.polls);
    // The chip's poll counter runs on across commands, so the reads of one command are the
    // difference between two readings.
    const uint64_t before = chip().polls();
    EXPECT_EQ(d->SendCommand(makeCommand(0x10B, {0, 0})), rc::Ok) << cs.polls;
    const uint64_t reads = chip().polls() - before;
    EXPECT_EQ(reads > 10, cs.warned) << cs.polls;
    char line[96];
    std::snprintf(line, sizeof line, "WARN: CxAudioHidDev20805::SendCommand(nTries): 0x%llX (%llu)\r\n",
                  static_cast<unsigned long long>(reads), static_cast<unsigned long long>(reads));
    // The line is formatted in each round but expected only when a warning is due. For 0 and 9
    // polls the trace has to be empty, not merely free of this line.
    EXPECT_EQ(cap.traced, cs.warned ? std::vector<std::string>{line} : std::vector<std::string>{}) << cs.polls;
  }

  cap.traced.clear();
  chip().neverFinish(true);
  EXPECT_EQ(d->SendCommand(makeCommand(0x10B, {0, 0})), rc::NoInputReport);
  // Giving up writes two lines: the warning with the number of tries, then the one saying that no
  // reply came.
  EXPECT_EQ(cap.traced, (std::vector<std::string>{"WARN: CxAudioHidDev20805::SendCommand(nTries): 0x28 (40)\r\n",
                                                  "INFO: CxAudioHidDev20805::SendCommand(no reply)\r\n"}));
  // Switched off again, so that the chip is left in a state where it answers.
  chip().neverFinish(false);
}

namespace {

// The lines of one category prefix, in order.
std::vector<std::string> linesOf(const Capture& cap, const std::string& prefix) {
  std::vector<std::string> out;
  // rfind with position 0 compares at the start of the line alone, so a prefix text further inside
  // does not count.
  for (const auto& t : cap.traced)
    if (t.rfind(prefix, 0) == 0) out.push_back(t);
  return out;
}

}  // namespace

// Looks at the SFS and WARN lines separately, because the refused buffer sizes put error lines
// between them that this test does not pin.
TEST_F(CommandChips, TheSpiTunnelTracesItsSizesTheFlashIdAndARecoveredErase) {
  // The chip takes at most 2048 bytes in one tunnel transfer, half of what is asked for below.
  auto* d = connect([](kwsim::DeviceSpec& s) { s.commandChip->maxTunnel = 2048; });
  ASSERT_NE(d, nullptr);
  Capture cap;
  uint32_t size = 4096;
  // `size` goes in as the wish and comes back as what was agreed. Each refusal lowers it by the
  // step of 1024: 4096, 3072, then 2048.
  ASSERT_EQ(d->SpimemOpen(&size, 1024), rc::Ok);
  EXPECT_EQ(size, 2048u);
  const int64_t bytes = d->SpimemSize();
  ASSERT_GT(bytes, 0);
  ASSERT_EQ(d->SpimemProtect(false), rc::Ok);  // the factory leaves it protected
  chip().eraseReportsFailure(true);
  // The chip reports a failure, yet the caller gets Ok: the library recovers, and the warning
  // checked below is the trace of it.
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

// Streams a file with a 32-byte header and 96 bytes behind it, and follows the INFO lines from the
// header's fields to the end of the transfer.
TEST_F(CommandChips, AStreamedFirmwareFileTracesItsHeaderAndItsEnd) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  // The file carries the ids of the connected chip, so it is built for this device whatever the
  // fixture plugs in.
  const uint32_t vid = d->GetDeviceInfo().vendorId, pid = d->GetDeviceInfo().productId;
  std::vector<uint8_t> file(32 + 96);
  const uint32_t head[5] = {vid, pid, 2, 0xCAFEF00D, 0x1234ABCD};
  // Stores the five words least significant byte first, at offsets 0 to 19. The other 12 header
  // bytes stay zero.
  for (int w = 0; w < 5; ++w)
    for (int b = 0; b < 4; ++b) file[static_cast<size_t>(4 * w + b)] = static_cast<uint8_t>(head[w] >> (8 * b));
  const std::string path = write("fw.hid", file);
  Capture cap;
  TransferStatus st{};
  st.size = sizeof st;
  ASSERT_EQ(d->EepromPatch(1, path, &st), rc::Ok);
  char first[96];
  // The text has its own newline, and the trace adds CR LF behind it, hence the odd line end.
  std::snprintf(first, sizeof first, "INFO: hid_header: vid = 0x%x, pid = 0x%x, fw_update_type = 2,\n\r\n", vid, pid);
  EXPECT_EQ(linesOf(cap, "INFO:"), (std::vector<std::string>{
                                        first,
                                        "INFO: fw_signature ,crc_value = 0xcafef00d ,0x1234abcd\n\r\n",
                                        "INFO: CxAudioHidDev3198x::FwUpdateStart()\r\n",
                                        "INFO: Device is ready for firmware upgrade \n\r\n",
                                        "INFO: The whole image has been written \n\r\n",
                                    }));
}

// Operation 1 saves the EEPROM to a file and operation 2 restores it. The two restores fail at
// different checks, the name and then the size, and both fail after the line that announces them.
TEST_F(CodecChips, EepromContentsAndTheIgnoreListTraceTheirSteps) {
  plug("codec-2076x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  const std::string image = dir_ + "/eeprom.bin";
  // 16 bytes against an EEPROM of 0x2000, so the size check is what refuses the file.
  const std::string wrong = cxtest::writeTemp(dir_, "short.bin", std::string(16, 'x'));
  Capture cap;
  ASSERT_EQ(d->EepromContentsOperation(1, image), rc::Ok);
  EXPECT_EQ(d->EepromContentsOperation(2, ""), rc::MissingName);
  EXPECT_EQ(d->EepromContentsOperation(2, wrong), rc::InvalidArgument);
  // The whole trace is compared as one string, so the order of the lines counts too. The restore
  // without a name stops before the EEPROM size is traced.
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
  // The ranges start 4 bytes apart, from 0x100 to 0x128 for the eleventh. One warning in total
  // shows that the first ten were taken without comment.
  for (uint32_t i = 0; i < 11; ++i) d->IgnoreRangeAdd(0x100 + 4 * i, 2, 0);
  EXPECT_EQ(cap.traced, std::vector<std::string>{"WARN: ApplyPatch::IgnoreRange (overflow)\r\n"});
}

namespace {

// A structure of `kind` and `length` blocks at the start of block `b`.
void putStructure(std::vector<uint8_t>& img, uint32_t b, uint8_t kind, uint16_t length, uint32_t word8 = 0) {
  const size_t at = size_t{b} * kSfsBlock;
  const uint8_t head[12] = {'S', 'F', 'S', kind, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), 0,
                            0, static_cast<uint8_t>(word8), static_cast<uint8_t>(word8 >> 8),
                            static_cast<uint8_t>(word8 >> 16), static_cast<uint8_t>(word8 >> 24)};
  // The caller has to give a block inside the image, as the copy is not bounded.
  std::copy(std::begin(head), std::end(head), img.begin() + static_cast<long>(at));
}

// A FILE id: four characters of six bits each from bit 8 on, each less 32.
uint32_t fileId(const char (&id)[5]) {
  uint32_t w = 0;
  for (int i = 0; i < 4; ++i) w |= uint32_t((id[i] - 32) & 0x3F) << (8 + 6 * i);
  return w;
}

}  // namespace

// Builds an image that holds each kind of structure the walk can name, compares the full trace,
// plans an upgrade with the result, and then turns the same image into a Reno one.
TEST(Trace, TheImageWalkTracesEveryStructureItMeets) {
  // A one-partition Hudson image (version 3.0, full): a protected FILE before
  // the partition area (3..13), a FILE, an ENCAPSULATION with a FILE inside,
  // BOOT blocks at the I2C (6) and UART (7) loader places and one more, a
  // CHUNK, an IMAGE, a half-written FILE, a third header, PADDING and END.
  std::vector<uint8_t> img(15 * kSfsBlock, 0xFF);
  putStructure(img, 0, 'E', 1);
  auto put16 = [&](size_t at, uint16_t v) {
    img[at] = static_cast<uint8_t>(v);
    img[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(6, 15);                     // SFS size
  put16(16, 0), put16(18, 3);      // version 0x30000 (Hudson word at 16)
  put16(20, 0), put16(22, 0);
  put16(24, 7), put16(26, 6);      // UART and I2C loader blocks
  put16(44, 3), put16(46, 13);     // the partition area
  // Block 2 lies before the area that starts at 3, which is what makes this FILE a protected one.
  putStructure(img, 2, 'F', 1, fileId("CAL1"));
  putStructure(img, 3, 'F', 1, fileId("APP1"));
  putStructure(img, 4, 'M', 1);
  // This FILE follows an ENCAPSULATION of one block and is traced as an encapsulated one, unlike
  // the FILE in block 3.
  putStructure(img, 5, 'F', 1, fileId("ENC1"));
  // The three BOOT blocks are alike in their bytes. Only their places tell them apart: 6 and 7 are
  // named in the header, 8 is not.
  putStructure(img, 6, 'L', 1);
  putStructure(img, 7, 'L', 1);
  putStructure(img, 8, 'L', 1);
  putStructure(img, 9, 'H', 1);
  putStructure(img, 10, 'J', 1);
  // Kind 'N' is not taken for a structure of its own. Read as a little-endian word, its first four
  // bytes are the 0x4E534653 of the warning.
  putStructure(img, 11, 'N', 1);
  putStructure(img, 12, 'E', 1);
  putStructure(img, 13, 'K', 1);
  putStructure(img, 14, 'O', 1);
  // Sealing comes after the blocks it covers are in place: block 0, blocks 3 to 12, and 8 bytes of
  // the PADDING in 13. A later change to one of those bytes would need another seal.
  cxtest::sealSfsHeader(img, 0, 3, 11);

  Capture cap;
  SfsImageInfo info;
  std::string error;
  // The unexpected structure and the additional header are traced as warnings, but the image is
  // still accepted.
  ASSERT_EQ(parseSfsImage(img, info, error), rc::Ok) << error;
  EXPECT_EQ(cap.traced, (std::vector<std::string>{
                            "SFS:  HandleImageFile: file size: 0xF000 (61440)\r\n",
                            "SFS:  HandleImageFile: # of blocks: 0xF (15)\r\n",
                            "SFS:  HandleImageFile: ====== opening file =========\r\n",
                            "SFS:  Reading block at offset: 0x0 (0)\r\n",
                            "SFS:  HandleImageFile: HEADER block\r\n",
                            "SFS:  Reading block at offset: 0x1000 (4096)\r\n",
                            "SFS:    HandleImageFile: Hudson SFS\r\n",
                            "SFS:    HandleImageFile: Protected FILE block: 0x1 (1)\r\n",
                            "SFS:    HandleImageFile: FILE ID: CAL1\r\n",
                            "SFS:    HandleImageFile: FILE block: 0x1 (1)\r\n",
                            "SFS:    HandleImageFile: FILE ID: APP1\r\n",
                            "SFS:    HandleImageFile: ENCAPSULATION block: 0x1 (1)\r\n",
                            "SFS:    HandleImageFile: Encapsulated FILE block: 0x1 (1)\r\n",
                            "SFS:    HandleImageFile: FILE ID: ENC1\r\n",
                            "SFS:    HandleImageFile: BOOT block: 0x1 (1)\r\n",
                            "SFS:    HandleImageFile: I2C bootloader\r\n",
                            "SFS:    HandleImageFile: BOOT block: 0x1 (1)\r\n",
                            "SFS:    HandleImageFile: UART bootloader\r\n",
                            "SFS:    HandleImageFile: BOOT block: 0x1 (1)\r\n",
                            "SFS:    HandleImageFile: ROM bootloader\r\n",
                            "SFS:    HandleImageFile: CHUNK block: 0x1 (1)\r\n",
                            "SFS:    HandleImageFile: IMAGE block: 0x1 (1)\r\n",
                            "WARN: HandleImageFile: Unexpected header found: 0x4E534653 (1314080339)\r\n",
                            "WARN: HandleImageFile: More than 2 headers found: 0xC (12)\r\n",
                            "SFS:    HandleImageFile: PADDING block: 0x1 (1)\r\n",
                            "SFS:    HandleImageFile: END block: 0x1 (1)\r\n",
                            "SFS:  HandleImageFile: version: 0x30000 (196608)\r\n",
                            "SFS:  HandleImageFile: SFS size: 0xF (15)\r\n",
                            "SFS:  HandleImageFile: partitions: 0x1 (1)\r\n",
                            "SFS:  HandleImageFile: partition size: 0xB (11)\r\n",
                            "SFS:  HandleImageFile: kind flags: 0xC (12)\r\n",
                        }));

  // The protected file lies before the partition area, so an upgrade's tail
  // place (where END goes) is behind both: 1 x 11 + 2 + 1 = block 14.
  EXPECT_EQ(info.part[0].protectedFileBlocks, 1u);
  // Version 2 on the device and a one-partition version 3 image give type 2, as in the table of
  // the plan test.
  SfsDeviceInfo device;  // a flash of the old single-image kind
  device.version = 0x20000;
  device.sfsSize = 15;
  SfsPlan plan;
  ASSERT_EQ(planSfsUpgrade(info, device, kSfsWrite, 64 * kSfsBlock, plan), rc::Ok);
  EXPECT_EQ(plan.type, 2);
  // The second range is the END block by itself, with the same place in the image and in the
  // flash.
  ASSERT_EQ(plan.ranges.size(), 2u);
  EXPECT_EQ(plan.ranges[1].imageFirst, 14u);
  EXPECT_EQ(plan.ranges[1].dest[0], 14u);

  // The same image with a Reno header names its boot loaders no further.
  put16(28, 0), put16(30, 3);
  // Once the words at 28 and 32 are no longer all ones, the version is taken from 28, and the
  // image counts as Reno.
  put16(32, 0), put16(34, 0);
  // The header's bytes have changed, so its old check value no longer fits and the parse would
  // refuse the image.
  cxtest::sealSfsHeader(img, 0, 3, 11);
  cap.traced.clear();
  ASSERT_EQ(parseSfsImage(img, info, error), rc::Ok) << error;
  EXPECT_EQ(cap.holding("  HandleImageFile: Reno SFS").size(), 1u);
  // The loader places named in the header play no part here: the three BOOT blocks get the same
  // line.
  EXPECT_EQ(cap.holding("bootloader"), std::vector<std::string>(3, "SFS:    HandleImageFile: Other Reno bootloader\r\n"));
}

// Runs an upgrade and then a verify on a simulated chip, and compares both traces line for line.
// The expected lists are put together from a common image walk and the steps of each run.
TEST_F(CommandChips, AnImageUpdateTracesItsPlanAndEveryBlockStep) {
  // The factory's two-partition image (partition 1 active), then a new one of
  // the same layout: type 9 fills partition 2 (blocks 8..12 from the image's
  // 2..6), validates header 1 and invalidates header 0.
  const auto oldImage = cxtest::buildSfsImage({.fill = 0x11});
  const auto newImage = cxtest::buildSfsImage({.fill = 0x5E});
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  // Puts the old image straight into the chip's flash, behind the library's back and before the
  // first upgrade looks at it.
  std::copy(oldImage.begin(), oldImage.end(), chip().flash().bytes().begin());
  const std::string file = write("new.sfs", newImage);
  // The part both runs share, as each of them opens and parses the file again. 0xF000 bytes are 15
  // blocks of 4096.
  const std::vector<std::string> walk = {
      "SFS:  HandleImageFile: file size: 0xF000 (61440)\r\n",
      "SFS:  HandleImageFile: # of blocks: 0xF (15)\r\n",
      "SFS:  HandleImageFile: ====== opening file =========\r\n",
      "SFS:  Reading block at offset: 0x0 (0)\r\n",
      "SFS:  HandleImageFile: HEADER block\r\n",
      "SFS:  Reading block at offset: 0x1000 (4096)\r\n",
      "SFS:  HandleImageFile: HEADER block\r\n",
      "SFS:    HandleImageFile: Reno SFS\r\n",
      "SFS:    HandleImageFile: ENCAPSULATION block: 0x1 (1)\r\n",
      "SFS:    HandleImageFile: CHUNK block: 0x3 (3)\r\n",
      "SFS:    HandleImageFile: PADDING block: 0x2 (2)\r\n",
      "SFS:    HandleImageFile: ENCAPSULATION block: 0x1 (1)\r\n",
      "SFS:    HandleImageFile: CHUNK block: 0x3 (3)\r\n",
      "SFS:    HandleImageFile: PADDING block: 0x2 (2)\r\n",
      "SFS:    HandleImageFile: END block: 0x1 (1)\r\n",
      "SFS:  HandleImageFile: version: 0x30000 (196608)\r\n",
      "SFS:  HandleImageFile: SFS size: 0xF (15)\r\n",
      "SFS:  HandleImageFile: partitions: 0x2 (2)\r\n",
      "SFS:  HandleImageFile: partition size: 0x6 (6)\r\n",
      "SFS:  HandleImageFile: kind flags: 0x14 (20)\r\n",
  };
  auto expected = std::vector<std::string>{"SFS:  EepromPatch: ====== opening file =========\r\n"};
  expected.insert(expected.end(), walk.begin(), walk.end());
  // Header 1 is written three times: once to invalidate it, once with the new contents still
  // marked, and once to validate it after its data. Header 0 stays valid until then, so a header
  // to boot from exists at each point.
  for (const char* line : {
           "SFS:  EepromPrepareForPatch: Reset streamer app\r\n",
           "SFS:  EepromPatch: Configuring tunneling with step: 0x400 (1024)\r\n",
           "SFS:  CxAudioHidDev20805::SpimemOpen(bufferSize): 0x1000 (4096)\r\n",
           "SFS:  EepromPatch: upgrade type: 0x9 (9)\r\n",
           "SFS:  EepromPatch: Unprotecting flash memory\r\n",
           // Header 1 is invalidated ("SFS" and 'A', the Reno mark) ...
           "SFS:  EepromPatch: invalidating header: 0x1 (1)\r\n",
           "SFS:  EepromPatch: invalidating magic: 0x41534653 (1095976531)\r\n",
           "SFS:  EepromPatch: writing block: 0x1 (1)\r\n",
           // ... written again still marked, then partition 2's data ...
           "SFS:  EepromPatch: marking header as temp: 0x1 (1)\r\n",
           "SFS:  EepromPatch: writing block: 0x1 (1)\r\n",
           "SFS:  EepromPatch: writing block: 0x8 (8)\r\n",
           "SFS:  EepromPatch: writing block: 0x9 (9)\r\n",
           "SFS:  EepromPatch: writing block: 0xA (10)\r\n",
           "SFS:  EepromPatch: writing block: 0xB (11)\r\n",
           "SFS:  EepromPatch: writing block: 0xC (12)\r\n",
           // ... validated, and header 0 invalidated last.
           "SFS:  EepromPatch: validating header: 0x1 (1)\r\n",
           "SFS:  EepromPatch: writing block: 0x1 (1)\r\n",
           "SFS:  EepromPatch: invalidating header: 0x0 (0)\r\n",
           "SFS:  EepromPatch: invalidating magic: 0x41534653 (1095976531)\r\n",
           "SFS:  EepromPatch: writing block: 0x0 (0)\r\n",
           "SFS:  EepromPatch: Protecting flash memory\r\n",
           "SFS:  CxAudioHidDev20805::SpimemClose()\r\n",
       })
    expected.emplace_back(line);
  {
    // Kept in a block of its own because the end of a Capture clears both sinks, which would
    // silence the one the verify run installs.
    Capture cap;
    TransferStatus st{};
    st.size = sizeof st;
    ASSERT_EQ(d->EepromPatch(1, file, &st), rc::Ok) << d->lastError();
    // The lists have to be equal, so a block written twice or in another order is noticed.
    EXPECT_EQ(cap.traced, expected);
  }

  // Verifying with partition 2 active reads partition 2 back; a changed
  // block is named as a warning.
  chip().flash().bytes()[10 * kSfsBlock + 5] ^= 1;
  // Starts the list afresh. Verifying changes nothing in the flash, so no lines about protection
  // or invalidation follow.
  expected.assign({"SFS:  EepromPatch: ====== opening file =========\r\n"});
  expected.insert(expected.end(), walk.begin(), walk.end());
  for (const char* line : {
           "SFS:  EepromPrepareForPatch: Reset streamer app\r\n",
           "SFS:  EepromPatch: Configuring tunneling with step: 0x400 (1024)\r\n",
           "SFS:  CxAudioHidDev20805::SpimemOpen(bufferSize): 0x1000 (4096)\r\n",
           "SFS:  EepromPatch: upgrade type: 0x9 (9)\r\n",
       })
    expected.emplace_back(line);
  // The active header comes first, then the five data blocks of partition 2. Block 13 is not read,
  // just as it was not written.
  for (uint32_t b : {1u, 8u, 9u, 10u, 11u, 12u}) {
    char t[96];
    std::snprintf(t, sizeof t, "SFS:  EepromPatch: reading block: 0x%X (%u)\r\n", b, b);
    expected.emplace_back(t);
    std::snprintf(t, sizeof t, "SFS:  EepromPatch: verifying block: 0x%X (%u)\r\n", b, b);
    expected.emplace_back(t);
    // The warning sits between block 10 and block 11: the run goes on after a difference.
    if (b == 10) expected.emplace_back("WARN: EepromPatch: verification failed: 0xA (10)\r\n");
  }
  expected.emplace_back("SFS:  CxAudioHidDev20805::SpimemClose()\r\n");
  Capture cap;
  TransferStatus st{};
  st.size = sizeof st;
  ASSERT_EQ(d->EepromPatch(2, file, &st), rc::Ok) << d->lastError();
  // A difference is counted in the status, while the call itself returns Ok.
  EXPECT_EQ(st.errorCount, 1u);
  EXPECT_EQ(cap.traced, expected);
}

namespace {

std::string valueLine(const char* prefix, const char* name, long v) {
  char t[200];
  // The mask keeps the hex part to 32 bits where long is wider. Without it a negative value would
  // print 16 digits there and differ from the library's line.
  std::snprintf(t, sizeof t, "%s%s: 0x%lX (%ld)\r\n", prefix, name, static_cast<unsigned long>(v) & 0xFFFFFFFFul, v);
  return t;
}

}  // namespace

// Works out the expected lines from the chip's own EEPROM, so the test holds whatever ids and
// serial number the model has. Only the start and the end of the trace are compared, since the
// lines between depend on the patch data.
TEST_F(CodecChips, AnEepromPatchTracesTheFilesLayoutAndItsDecisions) {
  // Each chip's own layout with a new patch version, revision 0x0142 and the
  // family signature: the analysis names what it found, then the flow what it
  // decided (the vendor is the chip's, so the serial number is protected).
  struct Row {
    const char* model;
    char digit;
    long fileType, chipType;
    char signature;
    bool tableA;  // this flow also decides on the application status
  } rows[] = {{"codec-2085x", '7', 5, 4, 'S', false}, {"codec-2076x", '5', 4, 3, 's', true}};
  for (const auto& row : rows) {
    const std::string key = plug(row.model);
    CxAudioHidDevice* d = only();
    ASSERT_NE(d, nullptr) << row.model;
    // A copy and not a reference: the expected values have to come from the contents before the
    // patch is written.
    const auto eeprom = chip(key).eeprom();
    const auto fx = cxtest::makePatch(eeprom, row.digit);
    // Both ids are 16-bit fields with the low byte first.
    const long vendor = eeprom[0x2C] | eeprom[0x2D] << 8, product = eeprom[0x2E] | eeprom[0x2F] << 8;
    // This is a pointer: the two bytes give the address of the serial number, and the byte at that
    // address is its length.
    const long serialAt = eeprom[0x38] | eeprom[0x39] << 8;
    const char* s = "S37:  ";
    std::vector<std::string> expected = {
        valueLine(s, "ApplyPatch::S37File.FileType", row.fileType),
        valueLine(s, "ApplyPatch::S37File.ChipType", row.chipType),
        valueLine(s, "ApplyPatch::S37File.LayoutVersion", 3),
        valueLine(s, "ApplyPatch::S37File.LayoutSignature", row.signature),
        valueLine(s, "ApplyPatch::S37File.VendorID", vendor),
        valueLine(s, "ApplyPatch::S37File.ProductID", product),
        valueLine(s, "ApplyPatch::S37File.Revision", 0x0142),
        valueLine(s, "ApplyPatch::S37File.SerialNumberAddress", serialAt),
        valueLine(s, "ApplyPatch::S37File.SerialNumberLength", eeprom[static_cast<size_t>(serialAt)]),
        "S37:  ApplyPatch(end)\r\n",
        valueLine(s, "EepromPatch::eepromLayoutVersion", 3),
        valueLine(s, "EepromPatch::shouldProtectSerialNumber", 1),
    };
    // Goes in before the signature line, as that is the order in which the flow decides.
    if (row.tableA) expected.push_back(valueLine(s, "EepromPatch::shouldInitializeApplicationStatus", 0));
    expected.push_back(valueLine(s, "EepromPatch::shouldInitializeLayoutSignature", 0));
    Capture cap;
    TransferStatus st{};
    st.size = sizeof st;
    ASSERT_EQ(d->EepromPatch(1, cxtest::writeTemp(dir_, "p.s37", fx.text), &st), rc::Ok) << d->lastError();
    // Has to be an ASSERT, because the next line steps that far into the trace and would run past
    // the end of a shorter one.
    ASSERT_GT(cap.traced.size(), expected.size()) << row.model;
    EXPECT_EQ(std::vector<std::string>(cap.traced.begin(), cap.traced.begin() + static_cast<long>(expected.size())),
              expected)
        << row.model;
    EXPECT_EQ(cap.traced.back(), "S37:  ApplyPatch(end)\r\n") << row.model;
    // The device is let go before its chip is unplugged. The bus is then empty again, so the next
    // row's chip is the only one there.
    releaseTaken();
    DisconnectAllDevices();
    ASSERT_EQ(bus_.unplug(key), 0u);
  }
}

// Each row gives a chip a file made for another family. The refusal has to name the chip's family
// and leave the EEPROM alone. The second half shows the opposite case, an old RAM patch that an
// old chip takes.
TEST_F(CodecChips, AFileForAnotherFamilyIsNamedIncompatible) {
  struct Row {
    const char* model;
    char digit;
    const char* line;
  } rows[] = {
      {"codec-2085x", '5', "WARN: EepromPatch(CX2085x): Incompatible patch file type\r\n"},
      {"codec-2198x", '7', "WARN: EepromPatch(CX2198x): Incompatible patch file type\r\n"},
      {"codec-2077x", '9', "WARN: EepromPatch(CX2077x): Incompatible patch file type\r\n"},
      {"codec-2070x", '7', "WARN: EepromPatch(CX2070x-21Z): Incompatible patch file type\r\n"},
  };
  for (const auto& row : rows) {
    const std::string key = plug(row.model);
    CxAudioHidDevice* d = only();
    ASSERT_NE(d, nullptr) << row.model;
    // Copied before the attempt, both to build the patch from and to compare with afterwards.
    const auto before = chip(key).eeprom();
    const auto fx = cxtest::makePatch(before, row.digit);
    Capture cap;
    EXPECT_EQ(d->EepromPatch(1, cxtest::writeTemp(dir_, "p.s37", fx.text), nullptr), rc::OtherChip) << row.model;
    ASSERT_FALSE(cap.traced.empty());
    EXPECT_EQ(cap.traced.back(), row.line);
    EXPECT_TRUE(chip(key).eeprom() == before) << row.model;
    releaseTaken();
    DisconnectAllDevices();
    ASSERT_EQ(bus_.unplug(key), 0u);
  }
  // An older CX2070x takes an old RAM patch (the copyright mark at 2) and
  // drops the patch the EEPROM held before.
  auto spec = *kwsim::modelSpec("codec-2070x");
  // The spec is changed before plugging, since the revision is what makes this an older chip.
  spec.codecChip->revision = 2;
  std::string key;
  ASSERT_EQ(bus_.plug(spec, "", "", key), 0u);
  // A reference this time, so that the check at the end sees what the library has written.
  auto& e = chip(key).eeprom();
  // Stands for a patch the EEPROM already holds. Without it there would be nothing to invalidate.
  e[0x14] = 'P';
  e[0x15] = 1;
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  // Starts from the chip's own first 16 bytes, so the file changes nothing there but the mark.
  std::vector<uint8_t> head(e.begin(), e.begin() + 0x10);
  const char mark[] = "(C) CONEXANT";
  // 13 is the 12 characters and the closing zero. From offset 2 they reach offset 14, inside the
  // 16 bytes.
  std::copy(mark, mark + 13, head.begin() + 2);
  Capture cap;
  ASSERT_EQ(d->EepromPatch(1, cxtest::writeTemp(dir_, "ram.s37", cxtest::s3Block(0, head) + cxtest::s7() + "\n"),
                           nullptr),
            rc::Ok)
      << d->lastError();
  EXPECT_EQ(valueLine("S37:  ", "ApplyPatch::S37File.FileType", 1), cap.traced.at(0));
  EXPECT_EQ(cap.traced.back(), "S37:  Invalidated old FW patch for CX2070x (RAM) device\r\n");
  // The file covers addresses 0x00 to 0x0F only, so a zero at 0x14 can come only from the
  // library's own step.
  EXPECT_EQ(e[0x14], 0);
}

// Gives the chip's EEPROM a certain state before the library connects, and compares the start-up
// lines that mention it. The first two bytes decide most cases: FF FF, FF 00 and 00 00 mean no
// part, while FF before otherwise good contents means one being written.
TEST_F(CodecChips, StartUpTracesWhatItFindsOfTheEeprom) {
  struct Row {
    const char* what;
    const char* model;
    std::function<void(kwsim::CodecChip&)> edit;
    std::vector<std::string> lines;  // those that speak of the EEPROM
  } rows[] = {
      {"valid part", "codec-2076x", [](kwsim::CodecChip&) {},
       {"CON:  EEPROM is detected\r\n", "CON:  EEPROM is valid\r\n"}},
      {"blank part that keeps the test byte", "codec-2076x",
       [](kwsim::CodecChip& c) { std::fill(c.eeprom().begin(), c.eeprom().end(), 0xFF); },
       // The firmware knows the size the part should have; a blank part's
       // size code is not that one.
       {"CON:  EEPROM test succeeded\r\n", "CON:  No EEPROM: FF FF\r\n",
        "CON:  Changing EEPROM payload size to 1 (device is unaware about EEPROM size)\r\n"}},
      {"no part: FF FF and nothing sticks", "codec-2076x",
       [](kwsim::CodecChip& c) {
         std::fill(c.eeprom().begin(), c.eeprom().end(), 0xFF);
         // Holds the byte at 0x2B at FF. This is all that separates the row from the blank part
         // above, where a test write sticks and the part is found after all.
         c.stickBits(0x2B, 0xFF, 0xFF);
       },
       {"CON:  No EEPROM: FF FF\r\n"}},
      {"no part: FF 00", "codec-2076x",
       [](kwsim::CodecChip& c) {
         // Just the first two bytes are changed. The rest of a valid EEPROM stays in place and
         // still does not make the part count as present.
         c.eeprom()[0] = 0xFF;
         c.eeprom()[1] = 0;
       },
       {"CON:  No EEPROM: FF 00\r\n"}},
      {"no part: 00 00", "codec-2076x",
       [](kwsim::CodecChip& c) {
         c.eeprom()[0] = 0;
         c.eeprom()[1] = 0;
       },
       {"CON:  No EEPROM: 00 00\r\n"}},
      {"part being written", "codec-2076x", [](kwsim::CodecChip& c) { c.eeprom()[0] = 0xFF; },
       {"CON:  EEPROM is detected\r\n", "CON:  EEPROM is being written, size: 0x2000 (8192)\r\n"}},
      {"newer CX2077x", "codec-2077x", [](kwsim::CodecChip&) {},
       {"CON:  EEPROM is detected\r\n", "CON:  EEPROM is valid\r\n",
        "CON:  CX2077x: EEPROM I/O maximal payload size: 0x20 (32)\r\n"}},
      {"CX2077x whose firmware thinks of another size", "codec-2077x",
       [](kwsim::CodecChip& c) { c.memory()[0x123B] ^= 1; },
       {"CON:  EEPROM is detected\r\n", "CON:  EEPROM is valid\r\n",
        "CON:  Changing EEPROM payload size to 1 (device is unaware about EEPROM size)\r\n",
        "CON:  CX2077x: EEPROM I/O maximal payload size: 0x1 (1)\r\n"}},
  };
  for (const auto& row : rows) {
    const std::string key = plug(row.model);
    // The edit has to come between plugging and connecting, as the library looks at the EEPROM
    // when it connects.
    row.edit(chip(key));
    Capture cap;
    ASSERT_NE(only(), nullptr) << row.what;
    // Keeps to the lines that hold "EEPROM", so other start-up lines may change without touching
    // this table.
    EXPECT_EQ(cap.holding("EEPROM"), row.lines) << row.what;
    releaseTaken();
    DisconnectAllDevices();
    ASSERT_EQ(bus_.unplug(key), 0u);
  }
  // A CX2070x whose patch is of major version 9 gets the longer pause.
  const std::string key = plug("codec-2070x");
  // Set before connecting, like the edits above, because the pause is chosen at start-up.
  chip(key).eeprom()[0x22] = 9;
  Capture cap;
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(cap.holding("AutoConfigure"),
            std::vector<std::string>{"CON:  CxAudioHidDev2070x::AutoConfigure: forcing delay after write operation\r\n"});
  // Checks the setting itself and not just the line that announces it.
  EXPECT_EQ(d->region(0).writePauseMs, 14u);
}

// Gives the header a layout table, reads it twice, and expects one set of lines.
TEST_F(CommandChips, TheFlashLayoutIsTracedFieldByFieldWhenItIsRead) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  // The factory image with a Reno layout: populated 0..14, files from block 2
  // (behind its ENCAPSULATION structure: 3) for 4 blocks, storage 8..9.
  auto image = cxtest::buildSfsImage({});
  const uint16_t layout[6] = {0, 15, 2, 4, 8, 2};
  // The six 16-bit words go to offsets 12 to 23, low byte first. Offsets 16 to 23 held FF from the
  // image builder.
  for (int i = 0; i < 6; ++i) {
    image[static_cast<size_t>(12 + 2 * i)] = static_cast<uint8_t>(layout[i]);
    image[static_cast<size_t>(13 + 2 * i)] = static_cast<uint8_t>(layout[i] >> 8);
  }
  std::copy(image.begin(), image.end(), chip().flash().bytes().begin());
  Capture cap;
  SfsDeviceInfo info;
  ASSERT_EQ(d->SpimemInfo(info), rc::Ok);
  // The eleven lines below appear once for the two calls, so the second one neither reads nor
  // traces the layout again.
  ASSERT_EQ(d->SpimemInfo(info), rc::Ok);  // the second answer is the kept one
  EXPECT_EQ(cap.holding("SpimemInfo"), (std::vector<std::string>{
                                            "SFS:  SpimemInfo: version: 0x30000 (196608)\r\n",
                                            "SFS:  SpimemInfo: SFS size: 0xF (15)\r\n",
                                            "SFS:  SpimemInfo: partitions: 0x2 (2)\r\n",
                                            "SFS:  SpimemInfo: active partition: 0x0 (0)\r\n",
                                            "SFS:  SpimemInfo: partition size: 0x6 (6)\r\n",
                                            "SFS:  SpimemInfo: populated start: 0x0 (0)\r\n",
                                            "SFS:  SpimemInfo: populated size: 0xF (15)\r\n",
                                            "SFS:  SpimemInfo: files start: 0x3 (3)\r\n",
                                            "SFS:  SpimemInfo: files size: 0x4 (4)\r\n",
                                            "SFS:  SpimemInfo: storage start: 0x8 (8)\r\n",
                                            "SFS:  SpimemInfo: storage size: 0x2 (2)\r\n",
                                        }));
}

// Spoils one part of a good record per row, so that each check of the record parser is the one
// that speaks.
TEST_F(CodecChips, ARefusedPatchFileNamesTheCheckItFailed) {
  plug("codec-2085x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  // The good record is S3 06 00000010 AB 3E (6 + 0x10 + 0xAB = 0xC1, whose
  // complement is 0x3E); each row spoils one part of it.
  struct Row {
    const char* record;
    const char* line;
  } rows[] = {
      {"S10600000010AB3E", "S37:  ApplyPatch(invalid 'S')\r\n"},
      {"S3G600000010AB3E", "S37:  ApplyPatch(invalid size part)\r\n"},
      {"S30400000010AB3E", "S37:  ApplyPatch(size is too small)\r\n"},
      {"S306000000Z0AB3E", "S37:  ApplyPatch(invalid Address part)\r\n"},
      {"S30600000010AZ3E", "S37:  ApplyPatch(invalid Payload part)\r\n"},
      {"S30600000010ABZE", "S37:  ApplyPatch(invalid Checksum part)\r\n"},
      {"S30600000010AB3F", "S37:  ApplyPatch(Bad Checksum): 0x3F (63) -> 0x3E (62)\r\n"},
      {"S30600000010AB3E ", "S37:  ApplyPatch(tail detected)\r\n"},
  };
  // Ties the hand-written rows to the helper that makes good records. If that form changed, this
  // would fail first and explain the failures below.
  ASSERT_EQ(cxtest::s3(0x10, {0xAB}), "S30600000010AB3E");
  for (const auto& row : rows) {
    // The bad record stands between a good one and the end record, so the refusal comes from its
    // contents and not from its place in the file.
    const std::string path =
        cxtest::writeTemp(dir_, "bad.s37", cxtest::s3(0x00, {1}) + "\n" + row.record + "\n" + cxtest::s7() + "\n");
    Capture cap;
    PatchFileInfo info{};
    EXPECT_EQ(d->GetPatchFileInfo(path, info, 0, nullptr, nullptr), rc::BadRecord) << row.record;
    // Three lines make up the whole trace: the check that failed, the code that comes back, 30
    // here, and the end of the pass.
    EXPECT_EQ(cap.traced, (std::vector<std::string>{row.line, "S37:  Failed to program S37 record: 0x1E (30)\r\n",
                                                    "S37:  ApplyPatch(end)\r\n"}))
        << row.record;
  }
  Capture cap;
  PatchFileInfo info{};
  EXPECT_EQ(d->GetPatchFileInfo(dir_ + "/missing.s37", info, 0, nullptr, nullptr), rc::FileOpen);
  // A file that cannot be opened gives one warning and no end line, as no pass over records was
  // begun.
  EXPECT_EQ(cap.traced, std::vector<std::string>{"WARN: ApplyPatch::fopen\r\n"});
}
