// The command chip's identity operations against its simulated chip: the
// serial number kept apart from the flash, the lock, the reset, the flash seen
// as the EEPROM, and the commands whose values are only passed through.
#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

#include "fwupdater/codecchip/cx_command.h"
#include "fwupdater/codecchip/tests/command_fixture.h"

using namespace cxhid;
using cxtest::CommandChips;

namespace {

// Builds the expected descriptor: a length byte that counts itself, the type byte 3 and two bytes
// per character, then the text with the low byte first. "XY-7" gives 2 + 2 * 4 = 10 as its first
// byte. The length is cut to one byte, so the result holds for at most 126 characters.
std::vector<uint8_t> descriptorOf(const std::u16string& text) {
  std::vector<uint8_t> d = {static_cast<uint8_t>(2 + 2 * text.size()), 3};
  for (char16_t c : text) {
    d.push_back(static_cast<uint8_t>(c));
    d.push_back(static_cast<uint8_t>(c >> 8));
  }
  return d;
}

// Puts a command where the chip expects it in a 62-byte report: id 1, a zero byte, then the
// command from byte 2. The rest stays zero, so a shorter command is padded by itself. More than 60
// command bytes would run past the end of the vector.
std::vector<uint8_t> report(const std::vector<uint8_t>& command) {
  std::vector<uint8_t> r(62, 0);
  r[0] = 1;
  std::copy(command.begin(), command.end(), r.begin() + 2);
  return r;
}

}  // namespace

TEST(CommandChipSerial, GoldenBytesOfADescriptorWrite) {
  // Begin (0x0CB with 1), one piece of the descriptor "AB" with bit 15 in its
  // word count (area 3, word offset 0, two data words), end (0x0CB with 2).
  kwsim::CommandChip chip({});
  // The first four bytes are one little-endian word, 0x00CB0001: the word count in the low half
  // and the command id in the high half. The module 0xB32D2300 and the parameters follow in the
  // same byte order.
  chip.onOutput(report({0x01, 0x00, 0xCB, 0x00, 0x00, 0x23, 0x2D, 0xB3, 0x01, 0, 0, 0}));
  chip.onOutput(report({0x04, 0x80, 0x0E, 0x00, 0x00, 0x23, 0x2D, 0xB3, 0x03, 0, 0, 0, 0x00, 0, 0, 0,
                        0x06, 0x03, 'A', 0x00, 'B', 0x00}));
  auto in = chip.onGetInput(1);
  // The command starts at byte 2 of the report, so in[5] is the top byte of its id half and in[3]
  // the top byte of its low half. There a response carries its status in place of the word count,
  // and a negative status sets the top bit.
  EXPECT_EQ(in[5] & 0x80, 0x80);  // finished
  EXPECT_EQ(in[3] & 0x80, 0x00);  // no status
  chip.onOutput(report({0x01, 0x00, 0xCB, 0x00, 0x00, 0x23, 0x2D, 0xB3, 0x02, 0, 0, 0}));
  EXPECT_EQ(chip.serialDescriptor(), (std::vector<uint8_t>{0x06, 0x03, 'A', 0x00, 'B', 0x00}));
  // The six descriptor bytes fill one and a half words: 06 03 'A' 00 reads as 0x00410306, and 'B'
  // 00 with the padding as 0x42.
  EXPECT_EQ(chip.lastParams(kCommandModule, 0x00E), (std::vector<uint32_t>{3, 0, 0x00410306, 0x42}));
  // Without bit 15 the same words are a flash store, which needs a tunnel.
  chip.onOutput(report({0x04, 0x00, 0x0E, 0x00, 0x00, 0x23, 0x2D, 0xB3, 0x03}));
  in = chip.onGetInput(1);
  EXPECT_EQ(in[3] & 0x80, 0x80);  // a status

}

TEST_F(CommandChips, SerialNumberRoundTripsInPiecesAndAFailedWriteKeepsTheOldOne) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  std::u16string serial;
  ASSERT_EQ(d->GetEepromSerialNumber(serial), rc::Ok);
  EXPECT_EQ(serial, u"CP0042");

  // 40 characters: an 82-byte descriptor, written in two pieces of 44 and
  // 38 bytes and read in pieces of 52 and 30.
  const std::u16string longer = u"SN-0123456789-ABCDEFGHIJKLMNOPQRSTUVWXYZ"; 
  ASSERT_EQ(longer.size(), 40u);
  const uint64_t before = chip().commands();
  ASSERT_EQ(d->SetEepromSerialNumber(longer), rc::Ok) << d->lastError();
  // Begin, two pieces and end make four. A command has room for 60 - 8 = 52 parameter bytes, and a
  // piece spends 8 of them on area and offset, which leaves 44 for the descriptor.
  EXPECT_EQ(chip().commands() - before, 4u);
  EXPECT_EQ(chip().serialDescriptor(), descriptorOf(longer));
  ASSERT_EQ(d->GetEepromSerialNumber(serial), rc::Ok);
  EXPECT_EQ(serial, longer);
  // A shorter text after a longer one: the read must give back four characters with nothing left
  // over from the 40 before.
  EXPECT_TRUE(d->WriteSerialNumberChecked(u"XY-7"));
  EXPECT_TRUE(d->HasEepromSerialNumber(serial));
  EXPECT_EQ(serial, u"XY-7");

  // A text the chip must not get: nothing is sent.
  const uint64_t quiet = chip().commands();
  EXPECT_EQ(d->SetEepromSerialNumber(u"A,B"), rc::SerialText);
  // 127 characters would need 2 + 254 = 256 bytes, one more than the descriptor's length byte can
  // express.
  EXPECT_EQ(d->SetEepromSerialNumber(std::u16string(127, u'A')), rc::SerialText);
  EXPECT_EQ(chip().commands(), quiet);

  // A piece the chip refuses: no end command, the chip keeps the old serial.
  chip().failNext(0x00E, -5);
  EXPECT_EQ(d->SetEepromSerialNumber(u"NEW-ONE"), rc::ChipError);
  EXPECT_EQ(chip().serialDescriptor(), descriptorOf(u"XY-7"));
  EXPECT_FALSE(d->WriteSerialNumberChecked(u"NEW,ONE"));
}

TEST_F(CommandChips, ALockedChipRefusesANewSerialNumber) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  // A start value that is neither of the two expected states, so the check below shows that the
  // call really stored one.
  uint32_t state = 7;
  ASSERT_EQ(d->SerialNumberState(state), rc::Ok);
  EXPECT_EQ(state, 0u);
  ASSERT_EQ(d->LockDevice(), rc::Ok);
  EXPECT_TRUE(chip().locked());
  EXPECT_EQ(chip().lastParams(kCommandModule, 0x0CC), (std::vector<uint32_t>{1, 1, 0, 0}));
  ASSERT_EQ(d->SerialNumberState(state), rc::Ok);
  EXPECT_EQ(state, 1u);
  EXPECT_EQ(d->SetEepromSerialNumber(u"OTHER1"), rc::ChipError);
  EXPECT_FALSE(d->WriteSerialNumberChecked(u"OTHER1"));
  std::u16string serial;
  // The lock stops writing only; the serial number can still be read and is the one from before.
  ASSERT_EQ(d->GetEepromSerialNumber(serial), rc::Ok);
  EXPECT_EQ(serial, u"CP0042");
}

TEST_F(CommandChips, ResetEndsTheTunnel) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  bool supported = false;
  ASSERT_EQ(d->ResetSupported(supported), rc::Ok);
  EXPECT_TRUE(supported);
  ASSERT_EQ(d->SpimemOpen(), rc::Ok);
  ASSERT_EQ(d->ResetDevice(), rc::Ok);
  EXPECT_EQ(chip().resets(), 1u);
  EXPECT_EQ(chip().tunnel(), 0u);
  // Both sides have to forget the tunnel. If the device object kept its old size, it would go on
  // using a tunnel that the chip no longer has.
  EXPECT_EQ(d->tunnelSize(), 0u);
  // The next flash access opens the tunnel again by itself.
  uint8_t b[4] = {};
  EXPECT_EQ(d->SpimemRead(0, 4, b, 4), rc::Ok);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 4), "SFSE");

  // A chip that refuses the query counts as one without reset support: the call itself still
  // succeeds and the answer is false.
  chip().failNext(0x1AF, -1);
  ASSERT_EQ(d->ResetSupported(supported), rc::Ok);
  EXPECT_FALSE(supported);
}

TEST_F(CommandChips, TheEepromOfTheCommandChipIsItsFlash) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  // The transfers below go through the base class, as a caller would make them who doesn't know
  // which kind of chip it has.
  CxAudioHidDevice& base = *d;
  // The flash starts out protected and a write can't turn cleared bits back on, so protection is
  // lifted and the block erased before the data goes in. The 300 bytes start 17 bytes into block 5
  // and end inside it, so one erase is enough.
  ASSERT_EQ(d->SpimemProtect(false), rc::Ok);
  ASSERT_EQ(d->SpimemEraseBlock(5), rc::Ok);
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i ^ 0x5A);
  const uint32_t at = 5 * kSfsBlock + 17;
  TransferStatus st{};
  st.size = sizeof st;
  ASSERT_EQ(base.EepromWrite(at, 300, data.data(), 300, &st), rc::Ok);
  EXPECT_EQ(st.done, 300u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), chip().flash().bytes().begin() + at));
  std::vector<uint8_t> back(300);
  ASSERT_EQ(base.EepromRead(at, 300, back.data(), 300, &st), rc::Ok);
  EXPECT_EQ(back, data);
  EXPECT_EQ(st.done, 300u);
  EXPECT_EQ(st.direction, 0u);
  // The buffer bounds the transfer; a missing buffer is refused.
  std::vector<uint8_t> small(10, 0);
  ASSERT_EQ(base.EepromRead(at, 300, small.data(), 10), rc::Ok);
  EXPECT_TRUE(std::equal(small.begin(), small.end(), data.begin()));
  EXPECT_EQ(base.EepromRead(at, 10, nullptr, 10), rc::NullBuffer);
  EXPECT_EQ(base.EepromWrite(at, 10, data.data(), 0), rc::ZeroBuffer);
}

TEST_F(CommandChips, PassThroughCommandsCarryTheirValues) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  const float six[6] = {0.5f, -1.0f, 2.0f, 0.25f, 3.0f, -0.125f};
  // The chip gets floats as their raw bit patterns, so the expected words are copied bit by bit
  // and not converted; 1.0f becomes 0x3F800000.
  auto f = [](float x) {
    uint32_t u;
    std::memcpy(&u, &x, 4);
    return u;
  };
  const uint32_t one = f(1.0f);
  std::vector<uint32_t> tuning(6);
  for (int i = 0; i < 6; ++i) tuning[static_cast<size_t>(i)] = f(six[i]);
  // Takes the vector by value, so the shared tuning words stay at six for the next row.
  auto with = [&](std::vector<uint32_t> v, std::initializer_list<uint32_t> tail) {
    v.insert(v.end(), tail);
    return v;
  };
  struct Row {
    const char* what;
    std::function<int()> call;
    uint32_t module;
    uint16_t id;
    std::vector<uint32_t> sent;
  } rows[] = {
      {"tuning kind 0", [&] { return d->SetTuning(0, six); }, kCommandModule, 0x0C7, with(tuning, {one, one})},
      {"tuning kind 2", [&] { return d->SetTuning(2, six); }, kCommandModule, 0x0C7, with(tuning, {one, one, 2})},
      {"module switch", [&] { return d->SwitchModule(0xB32D2300); }, kCommandModule, 0x004, {0xB32D2300}},
      {"value", [&] { return d->SetValue(77); }, kCommandModule, 0x0CE, {77}},
      {"pair", [&] { return d->SetValuePair(3, 4); }, 0xD308632C, 0x040, {3, 4}},
      {"control 0x002", [&] { return d->SetControl(false, 9); }, 0xE32B6600, 0x002, {9}},
      {"control 0x003", [&] { return d->SetControl(true, 10); }, 0xE32B6600, 0x003, {10}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.call(), rc::Ok) << row.what;
    // Has to be checked right after each call: both tuning rows use the same module and id, so the
    // second replaces the parameters of the first.
    EXPECT_EQ(chip().lastParams(row.module, row.id), row.sent) << row.what;
  }
  EXPECT_EQ(d->SetTuning(3, six), rc::InvalidArgument);

  uint32_t value = 0, a = 0, b = 0;
  uint8_t status = 0;
  std::array<uint32_t, 5> info{};
  ASSERT_EQ(d->ReadValue(value), rc::Ok);
  EXPECT_EQ(value, 0x15u);
  ASSERT_EQ(d->ReadStatusByte(status), rc::Ok);
  EXPECT_EQ(status, 0x03);
  ASSERT_EQ(d->ReadInfoWords(info), rc::Ok);
  EXPECT_EQ(info, (std::array<uint32_t, 5>{1, 2, 3, 4, 5}));
  ASSERT_EQ(d->ReadValuePair(a, b), rc::Ok);
  EXPECT_EQ(a, 0x0Au);
  EXPECT_EQ(b, 0x0Bu);
  // No second value (-1051) is no failure; another status is.
  chip().noSecondValue(true);
  // Neither output may keep this 9: the first value is still delivered, and the absent second one
  // must be set to 0.
  a = b = 9;
  ASSERT_EQ(d->ReadValuePair(a, b), rc::Ok);
  EXPECT_EQ(a, 0x0Au);
  EXPECT_EQ(b, 0u);
  chip().noSecondValue(false);
  chip().failNext(0x0CD, -5);
  EXPECT_EQ(d->ReadValuePair(a, b), rc::ChipError);
}

TEST_F(CommandChips, BothHidInterfacesOfTheChipBelongToOneDevice) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->interfaceCount(), 2);
  CxHidInterface main, second;
  ASSERT_EQ(d->GetInterfaceInfo(0, &main), rc::Ok);
  ASSERT_EQ(d->GetInterfaceInfo(1, &second), rc::Ok);
  EXPECT_EQ(main.usage, 1);
  EXPECT_EQ(main.inputLength, 62);
  EXPECT_EQ(second.usage, 2);
  EXPECT_EQ(second.inputLength, 16);
  EXPECT_EQ(second.chipType, 8);
  EXPECT_NE(second.devicePath, main.devicePath);
  EXPECT_EQ(d->GetInterfaceInfo(2, &second), rc::InvalidArgument);
  EXPECT_EQ(d->GetInterfaceInfo(-1, &second), rc::InvalidArgument);
  EXPECT_EQ(d->GetInterfaceInfo(1, nullptr), rc::NullOutput);
  // Six interfaces at most.
  for (int n = 2; n < CxAudioHidDevice::kMaxInterfaces; ++n) {
    CxHidInterface rec;
    std::unique_ptr<HidLink> link;
    bool found = false;
    // Both interfaces of the chip are already attached, so the search returns one that the device
    // has. AddInterface takes it all the same, which lets the loop fill the table from two entries
    // up to the limit.
    ASSERT_EQ(findAdditionalInterface(main, rec, link, found), rc::Ok);
    ASSERT_TRUE(found);
    ASSERT_EQ(d->AddInterface(rec, std::move(link)), rc::Ok);
  }
  CxHidInterface rec;
  std::unique_ptr<HidLink> link;
  bool found = false;
  ASSERT_EQ(findAdditionalInterface(main, rec, link, found), rc::Ok);
  EXPECT_EQ(d->AddInterface(rec, std::move(link)), rc::NoMemory);
  EXPECT_EQ(d->interfaceCount(), CxAudioHidDevice::kMaxInterfaces);
}

TEST_F(CommandChips, NotificationsArriveFromTheSecondInterface) {
  // The enumeration takes one interface per chip; the handler looks for the
  // second one itself.
  auto spec = *kwsim::modelSpec("codec-20805");
  // Plugged by hand, because connect() would attach the second interface before the handler could
  // look for it.
  ASSERT_EQ(bus_.plug(spec, "", "cape", key_), 0u);
  unsigned count = 0;
  ASSERT_EQ(EnumerateDevices(&count), rc::Ok);
  ASSERT_EQ(count, 1u);
  device_ = GetDevice(0);
  auto* d = dynamic_cast<CxAudioHidDev20805*>(device_);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->interfaceCount(), 1);

  std::mutex m;
  std::condition_variable cv;
  std::vector<std::vector<uint8_t>> got;
  // The callback runs on the reader thread, so the list it fills is guarded by the mutex.
  ASSERT_EQ(d->StartInputReportThread(2, [&](uint8_t id, uint8_t reportId, std::span<const uint8_t> bytes, size_t) {
    std::lock_guard lock(m);
    got.push_back({id, reportId});
    got.back().insert(got.back().end(), bytes.begin(), bytes.end());
    cv.notify_all();
  }), rc::Ok);
  ASSERT_EQ(d->interfaceCount(), 2);
  // A report 2 on the command interface is not a notification.
  ASSERT_EQ(bus_.pushInput(key_, {2, 0xEE}, 0), 0u);
  ASSERT_EQ(bus_.pushInput(key_, {2, 0x10, 0x20, 0x30}, 1), 0u);
  {
    // The predicate also covers a report that arrived before the wait began. The inner scope gives
    // the mutex up again, so that a later callback can't block on it while the thread is being
    // stopped.
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return !got.empty(); }));
    // The handler id, the report id and the report's 15 bytes (padded).
    std::vector<uint8_t> expect(17, 0);
    expect[0] = expect[1] = 2;
    expect[2] = 0x10;
    expect[3] = 0x20;
    expect[4] = 0x30;
    EXPECT_EQ(got.front(), expect);
  }
  // Commands go on beside the handler.
  uint32_t value = 0;
  EXPECT_EQ(d->ReadValue(value), rc::Ok);
  ASSERT_EQ(d->StopInputReportThread(), rc::Ok);
  ASSERT_EQ(bus_.pushInput(key_, {2, 0x40}, 1), 0u);
  ASSERT_EQ(d->ReadValue(value), rc::Ok);
  std::lock_guard lock(m);
  // One entry in total shows that neither the report on the command interface nor the one pushed
  // after the stop was delivered.
  EXPECT_EQ(got.size(), 1u);
  // The table's reference stays until DisconnectAllDevices in TearDown.
  device_->Release();
  // GetDevice's reference is given back once above. Clearing the pointer keeps drop() in TearDown
  // from releasing it twice more, as it does after Connect.
  device_ = nullptr;
}

TEST_F(CommandChips, WithoutItsSpiMemoryTheChipAnswersNeitherFlashNorFiles) {
  auto* d = connect([](kwsim::DeviceSpec& s) { s.commandChip->spiMemory = false; });
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->HasSpiMemory());
  EXPECT_EQ(d->QueryInterface("ICxAudioHidDevSpimem"), nullptr);
  EXPECT_EQ(d->QueryInterface("ICxAudioHidDevSfs"), nullptr);
  // The general interface stays available without the flash, here asked for in lower case. The
  // query hands out a reference, which has to be released.
  CxAudioHidDevice* io = d->QueryInterface("icxaudiohiddevio");
  ASSERT_EQ(io, d);
  io->Release();
  uint32_t h = 0, count = 0;
  const uint8_t byte = 0;
  EXPECT_EQ(d->SfsCreateFile(CxAudioHidDev20805::kSfsFilesArea, 1, 1, &h), rc::InvalidArgument);
  EXPECT_EQ(d->SfsOpenFile(CxAudioHidDev20805::kSfsFilesArea, 1, &h), rc::SfsNotFound);
  EXPECT_EQ(d->SfsWriteFile(0, &byte, 1, &count), rc::InvalidArgument);
  EXPECT_EQ(d->SfsCloseFile(0), rc::InvalidArgument);
  uint8_t b[4];
  // The EEPROM calls of this chip work on its flash, so they are refused along with it.
  EXPECT_EQ(d->EepromRead(0, 4, b, 4), rc::InvalidArgument);
}
