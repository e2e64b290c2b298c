// The library against simulated codec chips on an in-process bus: discovery,
// report I/O, versions and strings, the EEPROM patch flows and their faults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <mutex>
#include <condition_variable>
#include <fstream>

#include "fwupdater/codecchip/cx_discovery.h"
#include "fwupdater/codecchip/tests/chip_fixture.h"
#include "fwupdater/codecchip/tests/patch_fixture.h"
#include "platform/text.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devsim/sim_bus.h"

using namespace cxhid;
namespace fs = std::filesystem;

using cxtest::CodecChips;

// Follows the library's table through a full cycle: an empty bus, a first enumeration that finds
// four of the five plugged devices, a second that finds nothing new, and all four again after a
// disconnect.
TEST_F(CodecChips, DiscoveryRecognisesEachFamilyOnce) {
  // Starts at 7 to show that a search without a result still writes the count.
  unsigned n = 7;
  EXPECT_EQ(EnumerateDevices(&n), rc::NotFound);
  EXPECT_EQ(n, 0u);
  plug("headset-1f47");  // a HID device of another kind
  plug("codec-2085x");
  plug("codec-2198x");
  plug("codec-2098x");
  plug("codec-2076x");
  ASSERT_EQ(EnumerateDevices(&n), rc::Ok);
  ASSERT_EQ(n, 4u);
  // A multiset leaves the order of discovery open but still shows a family that was found twice.
  std::multiset<int> types;
  for (unsigned i = 0; i < n; ++i) types.insert(take(static_cast<int>(i))->chipType());
  // "FREEMAN_V03..." is a CX2198x although it also begins with "FREEMAN_".
  EXPECT_EQ(types, (std::multiset<int>{3, 4, 6, 7}));
  // Four devices have the indices 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(GetDevice(4), nullptr);
  EXPECT_EQ(GetDevice(-1), nullptr);
  // Without a disconnect nothing is found twice.
  EXPECT_EQ(EnumerateDevices(&n), rc::NotFound);
  EXPECT_EQ(n, 0u);
  releaseTaken();
  DisconnectAllDevices();
  EXPECT_EQ(EnumerateDevices(&n), rc::Ok);
  EXPECT_EQ(n, 4u);
  for (unsigned i = 0; i < n; ++i) take(static_cast<int>(i));
}

// Alters the strings or the product id of simulated chips to see which matching rule still takes
// them, and as what.
TEST_F(CodecChips, SignatureRulesAndTheForcedFamily) {
  // No indexed string 41: only rows without the signature requirement match,
  // so a CX2085x-shaped interface is taken for the CX2070x of the same shape,
  // and a CX2089x-shaped one for the CX2198x.
  for (auto [model, type] : {std::pair{"codec-2085x", 1}, std::pair{"codec-2089x", 6}}) {
    // A copy, so that the model's own description stays as it is for other tests.
    auto spec = *kwsim::modelSpec(model);
    spec.indexedStrings.clear();
    std::string key;
    ASSERT_EQ(bus_.plug(spec, "", "", key), 0u);
    unsigned n = 0;
    ASSERT_EQ(EnumerateDevices(&n), rc::Ok);
    EXPECT_EQ(take(0)->chipType(), type) << model;
    releaseTaken();
    DisconnectAllDevices();
    ASSERT_EQ(bus_.unplug(key), 0u);
  }
  std::string key;

  auto forced = *kwsim::modelSpec("codec-20562");
  forced.productId = 0x1410;
  ASSERT_EQ(bus_.plug(forced, "", "", key), 0u);
  int e = -1;
  CxAudioHidDevice* d = Connect(kAnyChip, 0, 0, &e);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(e, rc::Ok);
  EXPECT_EQ(d->chipType(), 1);
  // Compared as a whole, so a further flag would fail the check too.
  EXPECT_EQ(d->GetDeviceInfo().flags, kFlagForced2070x);
  EXPECT_EQ(d->region(0).payload, 1);
  // Connect leaves two references, the caller's and the table's. The first Release gives back one
  // of them, and the second must return 0.
  d->Release();
  EXPECT_EQ(d->Release(), 0u);
  // A filter that matches no chip.
  EXPECT_EQ(Connect(4, 0, 0, &e), nullptr);
  EXPECT_EQ(e, rc::NotFound);
}

TEST_F(CodecChips, VersionsAndStrings) {
  const std::string key = plug("codec-2085x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  int code = 0;
  ASSERT_EQ(d->GetChipCode(code), rc::Ok);
  EXPECT_EQ(code, 20852);  // variant 2
  std::string text;
  ASSERT_EQ(d->DeviceGetFirmwareVersionString(text), rc::Ok);
  EXPECT_EQ(text, "00.15.01.02");
  ASSERT_EQ(d->DeviceGetChipCodeString(text), rc::Ok);
  EXPECT_EQ(text, "CX20852");
  EXPECT_EQ(d->GetEepromSize(), 65536);
  // Valid parameter numbers end before kParameterCount, so the count itself is out of range and
  // gives -1.
  EXPECT_EQ(d->GetParameter(kParameterCount), -1);
  EXPECT_EQ(d->GetParameter(param::EepromValid), 1);
  EXPECT_EQ(d->region(0).payload, 32);
  EXPECT_TRUE(d->IsResetEnabled());
  std::u16string s, eepromSerial;
  ASSERT_EQ(d->GetManufacturerString(s), rc::Ok);
  EXPECT_EQ(s, u"Conexant");
  ASSERT_EQ(d->GetSerialNumberString(s), rc::Ok);
  ASSERT_EQ(d->GetEepromSerialNumber(eepromSerial), rc::Ok);
  EXPECT_FALSE(s.empty());
  // The serial number the chip reports as a USB string and the one read from its EEPROM must
  // agree. The check before this one keeps two empty strings from passing.
  EXPECT_EQ(s, eepromSerial);
}

// The steps share one device, so each of them must leave it usable for the next; unplugging the
// chip therefore comes last.
TEST_F(CodecChips, MemoryAccessEdges) {
  const std::string key = plug("codec-2076x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  kwsim::CodecChip& c = chip(key);
  // The published read report of address 0x0123 reaches the chip as is.
  c.eeprom()[0x123] = 0x5C;
  uint8_t b = 0;
  ASSERT_EQ(d->EepromRead(0x123, 1, &b, 1), rc::Ok);
  EXPECT_EQ(b, 0x5C);
  // back() is the latest report written, so this check has to follow the read directly. The third
  // byte is the low byte of the address, 0x23.
  EXPECT_EQ(bus_.writeLog(key).back(), (std::vector<uint8_t>{0x08, 0x21, 0x23, 0x00, 0x00, 0xB8}));

  const size_t sent = bus_.writeLog(key).size();
  // 0x2000 is 8192, one past the last byte of this chip's EEPROM. The write log must not grow, as
  // the address is to be refused before a report goes out.
  EXPECT_EQ(d->EepromRead(0x2000, 1, &b, 1), rc::AddressRange);
  EXPECT_EQ(bus_.writeLog(key).size(), sent);

  uint8_t four[4] = {};
  TransferStatus st{};
  st.size = sizeof st;
  for (int i = 0; i < 10; ++i) c.memory()[0x200 + i] = static_cast<uint8_t>(i + 1);
  // Ten bytes are asked for, but the buffer holds four. The read is cut to the buffer, still
  // returns Ok and reports 4 in done.
  ASSERT_EQ(d->RegionRead(1, 0, 0x200, 10, four, 4, &st), rc::Ok);
  EXPECT_EQ(st.done, 4u);
  EXPECT_EQ(four[3], 4);

  const uint8_t ff = 0xFF;
  // The source is one byte for a length of 256. It is repeated over the whole length, which makes
  // this a fill.
  ASSERT_EQ(d->RegionWrite(1, 0, 0x300, 256, &ff, 1), rc::Ok);
  EXPECT_TRUE(std::all_of(c.memory().begin() + 0x300, c.memory().begin() + 0x400, [](uint8_t v) { return v == 0xFF; }));
  // The first byte after the fill must be untouched.
  EXPECT_EQ(c.memory()[0x400], 0);

  // A transfer callback that says stop after the first report.
  d->SetTransferCallback(1, [](uintptr_t, uint32_t, const TransferStatus*) { return 1; });
  st = {};
  st.size = sizeof st;
  EXPECT_EQ(d->RegionRead(1, 0, 0x200, 8, four, 4, &st), rc::Stopped);
  // One byte had arrived when the callback said stop, and done counts it although the call returns
  // Stopped.
  EXPECT_EQ(st.done, 1u);
  d->SetTransferCallback(1, nullptr);

  // A lost answer is a time-out, not a hang.
  c.dropAnswer(1);
  EXPECT_EQ(d->EepromRead(0, 1, &b, 1), rc::NoInputReport);
  // The next read succeeds, so the time-out leaves nothing behind that would disturb a later
  // request.
  EXPECT_EQ(d->EepromRead(0, 1, &b, 1), rc::Ok);
  // An unplugged chip fails its transfers.
  ASSERT_EQ(bus_.unplug(key), 0u);
  EXPECT_NE(d->EepromRead(0, 1, &b, 1), rc::Ok);
}

// First the hang lasts, and the sending must give up after the set number of attempts. Then it
// clears in the middle, and the same read must come through.
TEST_F(CodecChips, AWriteTheChipDoesNotTakeIsWithdrawnAndSentAgainWithinABound) {
  const std::string key = plug("codec-2085x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  // A sending is withdrawn after this wait, so a short one keeps the failing part of the test
  // brief.
  d->settings().writeWait = std::chrono::milliseconds(20);
  kwsim::CodecChip& c = chip(key);
  c.eeprom()[0x10] = 0x6A;
  uint8_t b = 0;
  ASSERT_EQ(bus_.setFault(key, "writeHang", 0), 0u);
  size_t sent = bus_.writeLog(key).size();
  EXPECT_EQ(d->EepromRead(0x10, 1, &b, 1), rc::OutputNotSent);
  // Each sending adds an entry to the log even when it is withdrawn, so the growth of the log is
  // the number of attempts.
  EXPECT_EQ(bus_.writeLog(key).size() - sent, size_t{d->settings().writeAttempts});

  // A hang that clears after the first withdrawal: the second sending gets
  // through (the bound is raised so that a slow helper thread cannot lose).
  d->settings().writeAttempts = 1000;
  sent = bus_.writeLog(key).size();
  // The helper waits until two more reports are in the log, which means that the first was
  // withdrawn and sent again, and then lets the writes through. The wait ends after 20000 rounds
  // of at least 1 ms, so that join() returns even if no second sending comes.
  std::thread release([&] {
    for (int i = 0; i < 20000 && bus_.writeLog(key).size() < sent + 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    (void)bus_.releaseWrites(key);
  });
  // EXPECT and not ASSERT: returning before join() would destroy a thread that is still joinable,
  // which ends the program.
  EXPECT_EQ(d->EepromRead(0x10, 1, &b, 1), rc::Ok);
  release.join();
  EXPECT_EQ(b, 0x6A);
  EXPECT_GE(bus_.writeLog(key).size() - sent, 2u);
}

// The handler is called from the reader's thread, so the test waits for its first report and later
// needs a way to know that the reader has passed the second.
TEST_F(CodecChips, InputReportsOfARegisteredIdGoToTheHandler) {
  const std::string key = plug("codec-2198x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::vector<uint8_t>> got;
  auto handler = [&](uint8_t id, uint8_t reportId, std::span<const uint8_t> bytes, size_t bytesRead) {
    // The handler and the test body share got, so both hold m while they use it.
    std::lock_guard l(m);
    std::vector<uint8_t> row = {id, reportId, static_cast<uint8_t>(bytesRead)};
    // Takes two bytes without looking at the length. The report arrives padded, so even a short
    // one has them.
    row.insert(row.end(), bytes.begin(), bytes.begin() + 2);
    got.push_back(row);
    cv.notify_all();
  };
  EXPECT_EQ(d->StartInputReportThread(16, handler), rc::MissingName);
  ASSERT_EQ(d->StartInputReportThread(1, handler), rc::Ok);
  ASSERT_EQ(bus_.pushInput(key, {0x01, 0xAA, 0xBB}), 0u);
  {
    std::unique_lock l(m);
    // The condition is tested before the wait begins, so a report that came earlier is not missed.
    // Ten seconds bound the wait for one that does not come.
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return !got.empty(); }));
    EXPECT_EQ(got[0], (std::vector<uint8_t>{1, 1, 35, 0xAA, 0xBB}));  // padded to the input length
  }
  // Memory access goes on beside the handler.
  uint8_t b = 0;
  ASSERT_EQ(d->EepromRead(0, 1, &b, 1), rc::Ok);
  // Stopped: a later report of the id is not handed over. The chip's answer
  // to the read comes after it on the same stream, so the reader is past it.
  EXPECT_EQ(d->StopInputReportThread(), rc::Ok);
  ASSERT_EQ(bus_.pushInput(key, {0x01, 0xCC}), 0u);
  ASSERT_EQ(d->EepromRead(0, 1, &b, 1), rc::Ok);
  // The lock taken for the first wait ended with its block, so m can be taken again here without a
  // deadlock.
  std::lock_guard l(m);
  EXPECT_EQ(got.size(), 1u);
}

// The handler is empty because it is not to be reached: starting the reader is already refused.
TEST_F(CodecChips, OnlyTheFamiliesThatSendInputReportsHaveTheReader) {
  plug("codec-2085x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->StartInputReportThread(1, [](uint8_t, uint8_t, std::span<const uint8_t>, size_t) {}),
            rc::NotSupported);
}

// Patches a chip of each of two families, verifies the same file against the result and reads the
// patch version through the same device, without connecting again.
TEST_F(CodecChips, PatchLeavesTheEepromAsTheFileSays) {
  struct Case {
    const char* model;
    char digit;
  } cases[] = {{"codec-2085x", '7'}, {"codec-2076x", '5'}};
  for (const auto& cs : cases) {
    const std::string key = plug(cs.model);
    CxAudioHidDevice* d = only();
    ASSERT_NE(d, nullptr);
    kwsim::CodecChip& c = chip(key);
    // Made from the chip's image before the patch, so that expected also covers the bytes the file
    // leaves alone.
    const auto fx = cxtest::makePatch(c.eeprom(), cs.digit);
    const std::string file = cxtest::writeTemp(dir_, "patch.s37", fx.text);
    TransferStatus st{};
    st.size = sizeof st;
    ASSERT_EQ(d->EepromPatch(1, file, &st), rc::Ok) << cs.model << ": " << d->lastError();
    EXPECT_TRUE(c.eeprom() == fx.expected) << cs.model;
    st = {};
    st.size = sizeof st;
    // Operation 2 compares the chip with the file, where operation 1 writes it.
    ASSERT_EQ(d->EepromPatch(2, file, &st), rc::Ok) << cs.model;
    EXPECT_EQ(st.errorCount, 0u) << cs.model;
    EXPECT_GT(st.reserved1, 0u) << cs.model;  // the serial string was skipped
    FirmwareVersion pv;
    ASSERT_EQ(d->GetPatchVersion(pv), rc::Ok);
    EXPECT_EQ(pv.v[0], 1u);
    EXPECT_EQ(pv.v[2], 3u);
    releaseTaken();
    DisconnectAllDevices();
    ASSERT_EQ(bus_.unplug(key), 0u);
  }
}

TEST_F(CodecChips, AStuckBitMakesThePatchFail) {
  const std::string key = plug("codec-2085x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  kwsim::CodecChip& c = chip(key);
  const auto fx = cxtest::makePatch(c.eeprom(), '7');
  const uint8_t want = fx.expected[0x410];
  // The bit is held at the opposite of what the file wants: if bit 0 of want is 1, ~want & 0x01 is
  // 0 and the bit stays 0. The byte is therefore wrong whatever the fixture puts at 0x410.
  c.stickBits(0x410, 0x01, static_cast<uint8_t>(~want & 0x01));
  const std::string file = cxtest::writeTemp(dir_, "patch.s37", fx.text);
  TransferStatus st{};
  st.size = sizeof st;
  EXPECT_EQ(d->EepromPatch(1, file, &st), rc::Differences);
  EXPECT_GE(st.errorCount, 1u);
  // Verifying alone finds the byte and reports it where the updater looks.
  st = {};
  st.size = sizeof st;
  // Verifying returns Ok although a byte differs: the code says that the pass ran, and the counts
  // say what it found. The writing operation above turns a difference into an error.
  ASSERT_EQ(d->EepromPatch(2, file, &st), rc::Ok);
  EXPECT_GE(st.errorCount, 1u);
  EXPECT_EQ(st.mismatchCount, st.errorCount);
  bool listed = false;
  for (uint32_t i = 0; i < st.errorCount; ++i) listed = listed || st.differences[i].address == 0x410;
  EXPECT_TRUE(listed);
}

// The files are refused one after the other on the same device, and none of them may cause a
// single byte write.
TEST_F(CodecChips, BadFilesWriteNothing) {
  const std::string key = plug("codec-2085x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  kwsim::CodecChip& c = chip(key);
  const auto fx = cxtest::makePatch(c.eeprom(), '7');
  std::string badSum = fx.text;
  const size_t lineEnd = badSum.find('\n', badSum.find('\n') + 1);
  // Picks a digit that is sure to differ: '0' becomes '1', and anything else becomes '0'.
  badSum[lineEnd - 1] = badSum[lineEnd - 1] == '0' ? '1' : '0';
  struct Case {
    const char* what;
    std::string text;
    int rc;
  } cases[] = {
      {"a wrong checksum on line 2", badSum, rc::BadRecord},
      {"a file for a CX2076x", cxtest::makePatch(c.eeprom(), '5').text, rc::OtherChip},
      {"a record past the EEPROM", fx.text + cxtest::s3(0x10000, {1}) + "\n", rc::DoesNotFit},
  };
  const auto before = c.eeprom();
  const uint64_t writes = c.byteWrites();
  // In the last case the bad record follows a complete good patch. 0x10000 is the first address
  // past the 64 KiB, so the whole file has to be checked before its first record is written.
  for (const auto& cs : cases) {
    const std::string file = cxtest::writeTemp(dir_, "bad.s37", cs.text);
    TransferStatus st{};
    st.size = sizeof st;
    EXPECT_EQ(d->EepromPatch(1, file, &st), cs.rc) << cs.what;
    EXPECT_EQ(c.byteWrites(), writes) << cs.what;
    EXPECT_TRUE(c.eeprom() == before) << cs.what;
  }
}

// Several records may cover one address, and the last of them decides. The difference list has to
// follow that as the pass goes on.
TEST_F(CodecChips, VerifyOnlyListsDifferencesInTheErrorCount) {
  const std::string key = plug("codec-2085x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  kwsim::CodecChip& c = chip(key);
  c.eeprom()[0x500] = 1;
  c.eeprom()[0x501] = 2;
  c.eeprom()[0x600] = 3;
  S37File f;
  std::string error;
  // The first record matches the chip, but the second wants 9 and 8 where it holds 1 and 2, and
  // 0x600 wants 7 where it holds 3. That makes three differences; the record at 0x700 adds none.
  ASSERT_EQ(parseS37(cxtest::s3(0x500, {1, 2}) + "\n" + cxtest::s3(0x500, {9, 8}) + "\n" +
                         cxtest::s3(0x600, {7}) + "\n" + cxtest::s3(0x700, {0xFF}) + "\n",
                     f, error),
            rc::Ok);
  TransferStatus st{};
  st.size = sizeof st;
  ASSERT_EQ(d->ApplyPatch(0, 0x02, f, &st), rc::Ok);
  EXPECT_EQ(st.errorCount, 3u);     // 0x500, 0x501 (second record), 0x600
  EXPECT_EQ(st.mismatchCount, 0u);  // the pass itself leaves this to the caller
  EXPECT_EQ(st.differences[0].address, 0x500u);
  EXPECT_EQ(st.differences[0].expected, 9);
  EXPECT_EQ(st.differences[0].read, 1);
  EXPECT_EQ(st.differences[2].address, 0x600u);
  // A later record that the chip matches removes the earlier difference.
  ASSERT_EQ(parseS37(cxtest::s3(0x500, {9}) + "\n" + cxtest::s3(0x500, {1}) + "\n", f, error), rc::Ok);
  st = {};
  st.size = sizeof st;
  // The first record leaves a difference, 9 against 1, and the second takes it away again, so the
  // count can also fall during a pass.
  ASSERT_EQ(d->ApplyPatch(0, 0x02, f, &st), rc::Ok);
  EXPECT_EQ(st.errorCount, 0u);
}

// Operation 1 saves, 2 restores and 3 fills the EEPROM with 0xFF. The steps build on each other:
// the fill gives the interrupted restore a blank chip to start from, and the last restore must
// bring the saved image back.
TEST_F(CodecChips, SaveAndRestoreTheEeprom) {
  const std::string key = plug("codec-2076x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  kwsim::CodecChip& c = chip(key);
  const std::string saved = dir_ + "/eeprom.bin";
  ASSERT_EQ(d->EepromContentsOperation(1, saved), rc::Ok);
  ASSERT_EQ(fs::file_size(saved), 8192u);
  const auto original = c.eeprom();

  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // restore opens it. 8191 bytes is one less than the EEPROM holds.
  std::ofstream(dir_ + "/short.bin", std::ios::binary) << std::string(8191, 'x');
  const uint64_t writes = c.byteWrites();
  EXPECT_EQ(d->EepromContentsOperation(2, dir_ + "/short.bin"), rc::InvalidArgument);
  EXPECT_EQ(c.byteWrites(), writes);

  ASSERT_EQ(d->EepromContentsOperation(3, ""), rc::Ok);
  EXPECT_TRUE(std::all_of(c.eeprom().begin(), c.eeprom().end(), [](uint8_t v) { return v == 0xFF; }));
  // A restore cut short leaves the magic byte invalid.
  c.cutPowerAtWrite(4000);
  EXPECT_NE(d->EepromContentsOperation(2, saved), rc::Ok);
  // The chip was blank before this restore, so 0xFF means that the real first byte had not been
  // written when the power went.
  EXPECT_EQ(c.eeprom()[0], 0xFF);
  c.powerOn();
  // The same device and file are used again, so a restore can be repeated after a failed one
  // without connecting anew.
  ASSERT_EQ(d->EepromContentsOperation(2, saved), rc::Ok);
  EXPECT_TRUE(c.eeprom() == original);
}

// Two bytes in the middle of a 40-byte record are protected. The report counter shows how the rest
// was written, and the image shows that the pair was spared.
TEST_F(CodecChips, ARecordAroundProtectedBytesGoesByteByByteAndKeepsThem) {
  const std::string key = plug("codec-2085x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  kwsim::CodecChip& c = chip(key);
  // With a payload of 32 the record would fit into two reports if written whole, so the count
  // below tells the two ways of writing apart.
  ASSERT_EQ(d->region(0).payload, 32);
  // 0xEE lies outside the record's values 1 to 40, so a byte that was wrongly written or wrongly
  // skipped shows.
  for (uint32_t a = 0x500; a < 0x528; ++a) c.eeprom()[a] = 0xEE;
  std::vector<uint8_t> data(40);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
  S37File f;
  std::string error;
  ASSERT_EQ(parseS37(cxtest::s3(0x500, data) + "\n", f, error), rc::Ok);
  d->IgnoreRangeAdd(0x510, 2, 0);
  // Taken right before the pass, so that the reports sent while connecting do not count.
  const uint64_t reports = c.reports();
  TransferStatus st{};
  st.size = sizeof st;
  ASSERT_EQ(d->ApplyPatch(0, 0x21, f, &st), rc::Ok);
  // 16 bytes before the protected pair and 22 after it, each in a report of
  // its own: a whole-record write would have overwritten the pair.
  EXPECT_EQ(c.reports() - reports, 38u);
  for (uint32_t i = 0; i < data.size(); ++i) {
    const uint32_t a = 0x500 + i;
    EXPECT_EQ(c.eeprom()[a], a == 0x510 || a == 0x511 ? 0xEE : data[i]) << std::hex << a;
  }
  EXPECT_EQ(st.reserved1, 2u);  // both ignored bytes counted
}
