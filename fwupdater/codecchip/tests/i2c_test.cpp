// I2C of the codec chips against their simulated chips on an in-process bus:
// the CX2070x family's report pair, the command chip's bridge and register
// interface, and the codec behind that bridge with its register tunnel and the
// S37 patch of its memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fwupdater/codecchip/cx_command.h"
#include "fwupdater/codecchip/cx_discovery.h"
#include "fwupdater/codecchip/cx_i2c.h"
#include "fwupdater/codecchip/tests/s37_text.h"
#include "fwupdater/codecchip/tests/trace_capture.h"
#include "platform/win32_error.h"
#include "tools/devsim/i2c_bus.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devsim/sim_bus.h"

using namespace cxhid;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return out;
}

class I2cChips : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = defaultTransferSettings();
    defaultTransferSettings().commandPoll = std::chrono::milliseconds(0);
    // An answer that is not coming would cost this long: a read that waited
    // for more than the chip sends would show as a hung test.
    defaultTransferSettings().readWait = std::chrono::milliseconds(20000);
    backend_ = std::make_unique<kwsim::InProcessBackend>(bus_);
    setDiscoveryBackend(backend_->backend());
    char t[] = "/tmp/cxi2c-test-XXXXXX";
    dir_ = ::mkdtemp(t);
  }
  void TearDown() override {
    drop();
    DisconnectAllDevices();
    setDiscoveryBackend(nullptr);
    backend_.reset();
    fs::remove_all(dir_);
    defaultTransferSettings() = saved_;
  }
  CxAudioHidDevice* connect(const std::string& model, const std::function<void(kwsim::DeviceSpec&)>& edit = {}) {
    drop();
    if (!key_.empty()) {
      EXPECT_EQ(bus_.unplug(key_), 0u);
    }
    auto spec = *kwsim::modelSpec(model);
    if (edit) edit(spec);
    EXPECT_EQ(bus_.plug(spec, "", "", key_), 0u);
    int e = -1;
    device_ = Connect(kAnyChip, 0, 0, &e);
    EXPECT_EQ(e, rc::Ok) << model;
    return device_;
  }
  // A command chip with a bridge, and a CX2070x codec at `secondary` (0: none).
  CxAudioHidDev20805* bridged(uint8_t secondary = 0x54) {
    return dynamic_cast<CxAudioHidDev20805*>(connect("codec-20805", [&](kwsim::DeviceSpec& s) {
      s.commandChip->bridge = true;
      s.commandChip->secondaryAddress = secondary;
    }));
  }
  void drop() {
    if (!device_) return;
    device_->Release();
    device_->Release();
    device_ = nullptr;
  }
  kwsim::CodecChip& codec() {
    kwsim::CodecChip* c = nullptr;
    EXPECT_EQ(bus_.withCodecChip(key_, [&](kwsim::CodecChip& x) { c = &x; }), 0u);
    return *c;
  }
  kwsim::CommandChip& command() {
    kwsim::CommandChip* c = nullptr;
    EXPECT_EQ(bus_.withCommandChip(key_, [&](kwsim::CommandChip& x) { c = &x; }), 0u);
    return *c;
  }
  // The commands the host wrote since `from` (index into the write log).
  std::vector<CxCommand> commandsSince(size_t from) {
    std::vector<CxCommand> out;
    const auto log = bus_.writeLog(key_);
    for (size_t i = from; i < log.size(); ++i)
      if (log[i].size() == 62) out.push_back(decodeCommand(std::span<const uint8_t, 60>(log[i].data() + 2, 60)));
    return out;
  }
  size_t logSize() { return bus_.writeLog(key_).size(); }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

  TransferSettings saved_;
  kwsim::SimBus bus_;
  std::unique_ptr<kwsim::InProcessBackend> backend_;
  std::string dir_;
  std::string key_;
  CxAudioHidDevice* device_ = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- the report pair

TEST(I2cBytes, ReportGoldenVectorsOnBothSides) {
  // A write of AB CD to register 0x1234 of the device at 0x1A with the first
  // header flag: length 2 + 0x80, address x 2, register high and low, data.
  const auto w = buildI2cReport(false, true, false, 0x1A, 0x1234, 2, bytes({0xAB, 0xCD}));
  const auto wantW = bytes({0x06, 0x82, 0x34, 0x12, 0x34, 0xAB, 0xCD});
  EXPECT_TRUE(std::equal(wantW.begin(), wantW.end(), w.begin()));
  EXPECT_TRUE(std::all_of(w.begin() + 7, w.end(), [](uint8_t b) { return b == 0; }));
  // A read of four bytes from 0x0102 with the second flag: length 4 + 0x40,
  // address x 2 + 1.
  const auto r = buildI2cReport(true, false, true, 0x1A, 0x0102, 4, {});
  const auto wantR = bytes({0x06, 0x44, 0x35, 0x01, 0x02});
  EXPECT_TRUE(std::equal(wantR.begin(), wantR.end(), r.begin()));
  EXPECT_TRUE(std::all_of(r.begin() + 5, r.end(), [](uint8_t b) { return b == 0; }));

  // The chip side takes the same bytes.
  kwsim::CodecChip chip(*kwsim::codecModelSpec("codec-2070x"));
  auto regs = std::make_shared<kwsim::I2cRegisterFile>();
  chip.i2c().attach(0x1A, regs);
  std::vector<uint8_t> out(37, 0);
  std::copy(wantW.begin(), wantW.end(), out.begin());
  EXPECT_TRUE(chip.onOutput(out).empty());  // a write has no answer
  EXPECT_EQ(regs->registers()[0x1234], 0xAB);
  EXPECT_EQ(regs->registers()[0x1235], 0xCD);
  EXPECT_EQ(chip.lastI2cFlags(), 0x80);
  regs->registers()[0x0102] = 0x11;
  regs->registers()[0x0105] = 0x44;
  std::fill(out.begin(), out.end(), 0);
  std::copy(wantR.begin(), wantR.end(), out.begin());
  const auto in = chip.onOutput(out);
  ASSERT_EQ(in.size(), 1u);
  ASSERT_GE(in[0].size(), 5u);
  EXPECT_EQ(in[0][0], 7);
  EXPECT_EQ(in[0][1], 0x11);
  EXPECT_EQ(in[0][4], 0x44);
  EXPECT_EQ(chip.lastI2cFlags(), 0x40);
}

TEST_F(I2cChips, TheFamilyMovesBytesThroughItsMaster) {
  // Every class of the CX2070x family has the report pair; the others do not.
  const std::pair<const char*, bool> rows[] = {
      {"codec-2070x", true}, {"codec-2085x", true}, {"codec-2198x", true},
      {"codec-2076x", false}, {"codec-20562", false}, {"codec-20805", false}};
  for (auto [model, has] : rows) {
    CxAudioHidDevice* d = connect(model);
    ASSERT_NE(d, nullptr) << model;
    std::shared_ptr<kwsim::I2cRegisterFile> regs;
    if (has) {
      regs = std::make_shared<kwsim::I2cRegisterFile>();
      codec().i2c().attach(0x1A, regs);
    }
    const auto data = pattern(32, 3);
    const int w = d->I2CWrite(0x1A, 0x2000, data.data(), 32);
    std::vector<uint8_t> back(32, 0);
    const int r = d->I2CRead(0x1A, 0x2000, back.data(), 32);
    if (!has) {
      EXPECT_EQ(w, rc::NotSupported) << model;
      EXPECT_EQ(r, rc::NotSupported) << model;
      continue;
    }
    EXPECT_EQ(w, rc::Ok) << model;
    EXPECT_EQ(r, rc::Ok) << model;
    EXPECT_EQ(back, data) << model;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), regs->registers().begin() + 0x2000)) << model;
    uint8_t one = 0;
    ASSERT_EQ(d->I2CWriteByte(0x1A, 0x10, 0x5A), rc::Ok);
    ASSERT_EQ(d->I2CReadByte(0x1A, 0x10, one), rc::Ok);
    EXPECT_EQ(one, 0x5A);
    ASSERT_EQ(d->SetI2CHeaderFlags(true, true), rc::Ok);
    ASSERT_EQ(d->I2CReadByte(0x1A, 0x10, one), rc::Ok);
    EXPECT_EQ(codec().lastI2cFlags(), 0xC0);
  }
}

TEST_F(I2cChips, ReportPairArgumentsAndAnAbsentDevice) {
  CxAudioHidDevice* d = connect("codec-2070x");
  ASSERT_NE(d, nullptr);
  uint8_t buf[40] = {};
  const uint64_t before = codec().reports();
  struct Row {
    bool read;
    uint8_t* buffer;
    uint32_t length;
    int result;
  } rows[] = {
      {true, buf, 33, rc::ZeroBuffer},  {false, buf, 33, rc::ZeroBuffer}, {true, buf, 0, rc::ZeroBuffer},
      {false, buf, 0, rc::ZeroBuffer},  {true, nullptr, 1, rc::NullBuffer}, {false, nullptr, 1, rc::NullBuffer},
  };
  for (const auto& row : rows) {
    const int r = row.read ? d->I2CRead(0x1A, 0, row.buffer, row.length) : d->I2CWrite(0x1A, 0, row.buffer, row.length);
    EXPECT_EQ(r, row.result) << row.read << " " << row.length;
  }
  EXPECT_EQ(codec().reports(), before);  // nothing reached the chip
  // Nothing answers at 0x33: the read gets no report.
  d->settings().readWait = std::chrono::milliseconds(50);
  EXPECT_EQ(d->I2CRead(0x33, 0, buf, 4), rc::NoInputReport);
}

// ---------------------------------------------------------------- the bridge

TEST_F(I2cChips, BridgeCommandsCarryTheRegisterInTheChannelsWidth) {
  // The command 0x009 word: register in the channel's width (16-bit ones high
  // byte first), a written value above it.
  struct Row {
    uint32_t width, reg;
    uint32_t word;  // of a write of 0x5A
    uint32_t stored;  // where the device sees it
  } rows[] = {
      {1, 0x34, 0x00005A34, 0x34},
      {2, 0x1234, 0x005A3412, 0x1234},
      {3, 0x00ABCD, 0x5A00ABCD, 0xABCD},
  };
  for (const auto& row : rows) {
    auto* d = bridged(0);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->HasI2cBridge());
    auto regs = std::make_shared<kwsim::I2cRegisterFile>();
    command().i2c().attach(0x1A, regs);
    ASSERT_EQ(d->ConfigureI2cChannel(0, 2, 1, 0x1A, row.width, 400000), rc::Ok);
    ASSERT_EQ(d->ConfigureI2cChannel(1, 3, 0, 0x1A, row.width, 400000), rc::Ok);
    const size_t from = logSize();
    ASSERT_EQ(d->I2CWriteByte(0, row.reg, 0x5A), rc::Ok) << row.width;
    const auto sent = commandsSince(from);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header, 0x00090004u);
    EXPECT_EQ(sent[0].module, 0xB32D2300u);
    EXPECT_EQ(sent[0].words[0], 1u);
    EXPECT_EQ(sent[0].words[1], 0u);
    EXPECT_EQ(sent[0].words[2], 1u);
    EXPECT_EQ(sent[0].words[3], row.word) << row.width;
    EXPECT_EQ(sent[1].header, 0x000A0001u);
    EXPECT_EQ(sent[1].words[0], 1u);
    EXPECT_EQ(regs->registers()[row.stored], 0x5A) << row.width;

    regs->registers()[row.stored] = 0xC3;
    const size_t from2 = logSize();
    uint8_t v = 0;
    ASSERT_EQ(d->I2CReadByte(0, row.reg, v), rc::Ok);
    EXPECT_EQ(v, 0xC3);
    const auto read = commandsSince(from2);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].words[0], 0u);
    EXPECT_EQ(read[0].words[3], row.word & ((1u << (8 * row.width)) - 1));
    EXPECT_EQ(read[1].header, 0x000A0001u);
    EXPECT_EQ(read[2].header, 0x01090003u);
    EXPECT_EQ(read[2].words[0] | read[2].words[1], 0u);
    EXPECT_EQ(read[2].words[2], 1u);
  }
}

TEST_F(I2cChips, BridgeRefusals) {
  // Without a bridge: 6, and the flags call is ignored.
  auto* plain = dynamic_cast<CxAudioHidDev20805*>(connect("codec-20805"));
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->HasI2cBridge());
  uint8_t v = 0;
  EXPECT_EQ(plain->I2CReadByte(0, 0x10, v), rc::NotSupported);
  EXPECT_EQ(plain->ConfigureI2cChannel(0, 2, 1, 0x1A, 2, 400000), rc::NotSupported);
  EXPECT_EQ(plain->SetI2CHeaderFlags(true, true), rc::Ok);
  EXPECT_EQ(plain->ProbeSecondaryCodec(), 0);

  auto* d = bridged(0);
  ASSERT_NE(d, nullptr);
  const uint64_t before = command().commands();
  // Unconfigured channels, and configurations the bridge cannot take.
  EXPECT_EQ(d->I2CReadByte(0, 0x10, v), rc::BridgeArgument);
  EXPECT_EQ(d->I2CWriteByte(0, 0x10, 1), rc::BridgeArgument);
  EXPECT_EQ(d->RegRead(0x10, v), rc::BridgeArgument);
  EXPECT_EQ(d->ConfigureI2cChannel(2, 2, 1, 0x1A, 2, 400000), rc::BridgeArgument);
  EXPECT_EQ(d->ConfigureI2cChannel(0, 2, 1, 0x1A, 4, 400000), rc::BridgeArgument);
  EXPECT_EQ(d->ConfigureI2cChannel(0, 2, 1, 0x1A, 0, 400000), rc::BridgeArgument);
  EXPECT_EQ(command().commands(), before);
  // A configured channel to an address where nothing answers: the chip's
  // status comes back.
  ASSERT_EQ(d->ConfigureI2cChannel(0, 2, 1, 0x22, 2, 400000), rc::Ok);
  EXPECT_EQ(d->I2CReadByte(0, 0x10, v), rc::ChipError);
  EXPECT_EQ(d->I2CRead(0, 0x10, nullptr, 1), rc::NullBuffer);
  EXPECT_EQ(d->I2CRead(0, 0x10, &v, 0), rc::ZeroBuffer);
}

TEST_F(I2cChips, RegisterIoReportsEachByteAndStopsWhenAsked) {
  auto* d = bridged(0);
  ASSERT_NE(d, nullptr);
  auto regs = std::make_shared<kwsim::I2cRegisterFile>();
  command().i2c().attach(0x1A, regs);
  ASSERT_EQ(d->ConfigureI2cChannel(0, 2, 1, 0x1A, 2, 400000), rc::Ok);
  ASSERT_EQ(d->ConfigureI2cChannel(1, 3, 0, 0x1A, 2, 400000), rc::Ok);
  std::vector<TransferStatus> seen;
  int stopAt = 0;
  d->SetTransferCallback(77, [&](uintptr_t user, uint32_t done, const TransferStatus* st) {
    EXPECT_EQ(user, 77u);
    EXPECT_EQ(done, 1u);
    seen.push_back(*st);
    return static_cast<int>(seen.size()) == stopAt ? 1 : 0;
  });
  ASSERT_EQ(d->RegWrite(0x2345, 0x99), rc::Ok);
  EXPECT_EQ(regs->registers()[0x2345], 0x99);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].direction, 1u);
  EXPECT_EQ(seen[0].requested, 1u);
  EXPECT_EQ(seen[0].done, 1u);
  EXPECT_EQ(seen[0].firstAddress, 0x2345u);
  EXPECT_EQ(seen[0].lastAddress, 0x2345u);
  EXPECT_EQ(seen[0].data[0], 0x99);

  const auto block = bytes({1, 2, 3, 4, 5});
  ASSERT_EQ(d->RegWriteBlock(0x100, 5, block.data()), rc::Ok);
  uint8_t back[5] = {};
  ASSERT_EQ(d->RegReadBlock(0x100, 5, back), rc::Ok);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), back));
  EXPECT_EQ(seen.back().direction, 0u);
  EXPECT_EQ(seen.back().firstAddress, 0x104u);
  EXPECT_EQ(seen.back().data[0], 5);

  // The callback stops the block at its second byte: the third is not written.
  seen.clear();
  stopAt = 2;
  const auto other = bytes({9, 9, 9});
  EXPECT_EQ(d->RegWriteBlock(0x200, 3, other.data()), rc::Stopped);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(regs->registers()[0x201], 9);
  EXPECT_EQ(regs->registers()[0x202], 0);
}

// ---------------------------------------------------------------- the secondary codec

TEST_F(I2cChips, TheProbeFindsTheCodecWhereItAnswers) {
  struct Row {
    uint8_t codecAt;
    bool decoyAt14;  // a device at 0x14 whose identity is not quite a codec's
    int found;
    uint8_t address;
  } rows[] = {{0x14, false, 1, 0x14}, {0x54, false, 1, 0x54}, {0x54, true, 1, 0x54}, {0, true, 0, 0}, {0, false, 0, 0}};
  for (const auto& row : rows) {
    auto* d = bridged(row.codecAt);
    ASSERT_NE(d, nullptr);
    if (row.decoyAt14) {
      auto decoy = std::make_shared<kwsim::I2cRegisterFile>();
      decoy->registers()[0x1000] = 3;
      decoy->registers()[0x1001] = 2;
      decoy->registers()[0x1002] = 5;
      decoy->registers()[0x1005] = 10;  // one above the codec variants
      command().i2c().attach(0x14, decoy);
    }
    EXPECT_EQ(d->ProbeSecondaryCodec(), row.found) << int(row.codecAt);
    EXPECT_EQ(d->secondaryAddress(), row.address);
    EXPECT_EQ(d->secondaryCodec() != nullptr, row.found == 1);
    if (!row.found) continue;
    // The channels as the probe configured them for the codec's address.
    EXPECT_EQ(command().channelSetup(0), (std::vector<uint32_t>{0, 0, 2, 1, row.address, 0, 2, 400000}));
    EXPECT_EQ(command().channelSetup(1), (std::vector<uint32_t>{1, 0, 3, 0, row.address, 0, 2, 400000}));
    EXPECT_TRUE(d->secondaryCodec()->IsTunnelled());
    EXPECT_EQ(d->secondaryCodec()->chipType(), 1);
    // It has no HID interface to ask for strings.
    std::u16string text;
    EXPECT_EQ(d->secondaryCodec()->GetProductString(text), rc::SystemCall);
    EXPECT_EQ(d->secondaryCodec()->GetSerialNumberString(text), rc::SystemCall);
    // Known now: a second probe sends nothing.
    const uint64_t n = command().commands();
    EXPECT_EQ(d->ProbeSecondaryCodec(), 1);
    EXPECT_EQ(command().commands(), n);
  }
}

TEST_F(I2cChips, TunnelledReadOfTheThirdStoreSendsTheAddressOnce) {
  auto* d = bridged();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->ProbeSecondaryCodec(), 1);
  kwsim::I2cCodec& sim = *command().secondary();
  const auto content = pattern(600, 40);
  std::copy(content.begin(), content.end(), sim.third().begin() + 0x1230);
  CxAudioHidDevice& codec = *d->secondaryCodec();
  std::vector<uint32_t> progress;
  codec.SetProgressCallback(5, [&](uintptr_t, uint32_t n, const TransferStatus* st) {
    EXPECT_EQ(st, nullptr);
    progress.push_back(n);
    return 0;
  });
  std::vector<uint8_t> back(600, 0);
  ASSERT_EQ(codec.TunnelAccess(0, 3, 0x1230, 600, back.data(), 600), rc::Ok);
  EXPECT_EQ(back, content);
  EXPECT_EQ(sim.addressWrites(), 3u);
  ASSERT_EQ(sim.pieces().size(), 3u);
  EXPECT_EQ(sim.pieces()[0].control, 0x84);
  EXPECT_EQ(sim.pieces()[0].address, 0x1230u);
  EXPECT_EQ(sim.pieces()[1].control, 0x8C);
  EXPECT_EQ(sim.pieces()[2].control, 0x8C);
  EXPECT_EQ(progress, (std::vector<uint32_t>{256, 256, 88}));
  std::vector<uint32_t> lengths;
  for (const auto& p : sim.pieces()) lengths.push_back(p.length);
  EXPECT_EQ(lengths, (std::vector<uint32_t>{256, 256, 88}));
}

TEST_F(I2cChips, TunnelledWritesReachEachStoreAndTheBusyBitIsBounded) {
  auto* d = bridged(0x14);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->ProbeSecondaryCodec(), 1);
  kwsim::I2cCodec& sim = *command().secondary();
  CxAudioHidDevice& codec = *d->secondaryCodec();
  // Kind 0 the EEPROM (control 0x83 for a write), 1 the memory (0x81); the
  // address goes in again for every piece.
  const auto data = pattern(300, 9);
  ASSERT_EQ(codec.TunnelAccess(1, 0, 0x10100, 300, const_cast<uint8_t*>(data.data()), 300), rc::Ok);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), sim.chip().eeprom().begin() + 0x0100));  // 64 KiB part wraps
  ASSERT_EQ(sim.pieces().size(), 2u);
  EXPECT_EQ(sim.pieces()[0].control, 0x83);
  EXPECT_EQ(sim.pieces()[1].control, 0x83);
  EXPECT_EQ(sim.pieces()[1].address, 0x10200u);
  EXPECT_EQ(sim.addressWrites(), 6u);
  sim.busyFor(5);  // the codec takes a while: polled until done
  ASSERT_EQ(codec.TunnelAccess(1, 1, 0x8000, 16, const_cast<uint8_t*>(data.data()), 16), rc::Ok);
  EXPECT_EQ(sim.pieces().back().control, 0x81);
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 16, sim.chip().memory().begin() + 0x8000));
  // The memory wrappers of the codec go through the tunnel too.
  uint8_t b = 0;
  ASSERT_EQ(codec.MemoryReadByte(0x8003, b), rc::Ok);
  EXPECT_EQ(b, data[3]);
  std::vector<uint8_t> e(4);
  ASSERT_EQ(codec.EepromRead(0x100, 4, e.data(), 4), rc::Ok);
  EXPECT_TRUE(std::equal(e.begin(), e.end(), data.begin()));

  // A codec that never finishes: 4 after the polls, and the progress stops.
  sim.stayBusy(true);
  EXPECT_EQ(codec.TunnelAccess(0, 1, 0, 8, e.data(), 4), rc::TunnelBusy);
  sim.stayBusy(false);
  // The callback stops after the first piece.
  int calls = 0;
  codec.SetProgressCallback(1, [&](uintptr_t, uint32_t, const TransferStatus*) { return ++calls; });
  std::vector<uint8_t> big(600);
  const size_t before = sim.pieces().size();
  EXPECT_EQ(codec.TunnelAccess(0, 1, 0, 600, big.data(), 600), rc::Stopped);
  EXPECT_EQ(sim.pieces().size() - before, 1u);
}

TEST_F(I2cChips, TunnelArgumentChecks) {
  auto* d = bridged();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->ProbeSecondaryCodec(), 1);
  CxAudioHidDevice& codec = *d->secondaryCodec();
  uint8_t buf[4] = {};
  struct Row {
    uint32_t direction, kind, length;
    uint8_t* buffer;
    uint32_t bufferLength;
    int result;
  } rows[] = {
      {2, 0, 4, buf, 4, rc::InvalidArgument}, {0, 2, 4, buf, 4, rc::RegionNumber}, {0, 4, 4, buf, 4, rc::RegionNumber},
      {0, 0, 0, buf, 4, rc::AddressRange},    {0, 0, 4, nullptr, 4, rc::NullBuffer}, {1, 0, 4, buf, 0, rc::ZeroBuffer},
  };
  const uint64_t before = command().commands();
  for (const auto& r : rows)
    EXPECT_EQ(codec.TunnelAccess(r.direction, r.kind, 0, r.length, r.buffer, r.bufferLength), r.result)
        << r.direction << " " << r.kind << " " << r.length;
  EXPECT_EQ(command().commands(), before);
  // A chip on USB has no register interface to tunnel through.
  CxAudioHidDevice* usb = connect("codec-2070x");
  ASSERT_NE(usb, nullptr);
  EXPECT_EQ(usb->TunnelAccess(0, 0, 0, 4, buf, 4), rc::NotImplemented);
  EXPECT_FALSE(usb->IsTunnelled());
}

TEST_F(I2cChips, RegisterMemoryPatchWritesAndVerifiesEveryChunk) {
  auto* d = bridged();
  ASSERT_NE(d, nullptr);
  // A large chunk and a small one.
  const auto large = pattern(300, 1), small = bytes({0xDE, 0xAD, 0xBE, 0xEF});
  const std::string file =
      write("codec.s37", cxtest::s3Block(0x0400, large) + cxtest::s3(0x2000, small) + "\n" + cxtest::s7() + "\n");
  std::vector<uint32_t> progress;
  d->SetProgressCallback(3, [&](uintptr_t, uint32_t n, const TransferStatus*) {
    progress.push_back(n);
    return 0;
  });
  TransferStatus st{};
  st.size = sizeof st;
  ASSERT_EQ(d->RegisterMemoryPatch(3, file, &st), rc::Ok) << d->lastError();
  kwsim::I2cCodec& sim = *command().secondary();
  EXPECT_TRUE(std::equal(large.begin(), large.end(), sim.chip().eeprom().begin() + 0x400));
  EXPECT_TRUE(std::equal(small.begin(), small.end(), sim.chip().eeprom().begin() + 0x2000));
  EXPECT_EQ(st.done, 304u);
  EXPECT_EQ(st.errorCount, 0u);
  // Written and read back, piece by piece: 256 + 44, then 4, twice.
  EXPECT_EQ(progress, (std::vector<uint32_t>{256, 44, 256, 44, 4, 4}));
  EXPECT_EQ(command().streamerResets(), 1u);
  // The device's callback was lent to the codec only for the patch.
  progress.clear();
  uint8_t b = 0;
  ASSERT_EQ(d->secondaryCodec()->MemoryReadByte(0, b), rc::Ok);
  EXPECT_TRUE(progress.empty());

  // Verify-only: a difference in the small chunk fails the pass (the large
  // chunk alone would compare equal), in both counts; nothing is written.
  sim.chip().eeprom()[0x2002] = 0x00;
  const size_t pieces = sim.pieces().size();
  st = {};
  st.size = sizeof st;
  EXPECT_EQ(d->RegisterMemoryPatch(2, file, &st), rc::Differences);
  EXPECT_EQ(st.errorCount, 1u);
  EXPECT_EQ(st.mismatchCount, 1u);
  EXPECT_EQ(st.entries[0].address, 0x2002u);
  EXPECT_EQ(st.entries[0].written, 0xBE);
  EXPECT_EQ(st.entries[0].readBack, 0x00);
  for (size_t i = pieces; i < sim.pieces().size(); ++i) EXPECT_FALSE(sim.pieces()[i].control & 0x01);
  EXPECT_EQ(sim.chip().eeprom()[0x2002], 0x00);
  // Write and verify mends it.
  EXPECT_EQ(d->RegisterMemoryPatch(3, file, nullptr), rc::Ok);
  EXPECT_EQ(d->RegisterMemoryPatch(2, file, nullptr), rc::Ok);
}

TEST_F(I2cChips, RegisterMemoryPatchRefusals) {
  const std::string good = write("good.s37", cxtest::s3(0x10, bytes({1, 2, 3})) + "\n" + cxtest::s7() + "\n");
  const std::string empty = write("empty.s37", cxtest::s7() + "\n");
  std::string bad = cxtest::s3(0x10, bytes({1, 2, 3}));
  bad[bad.size() - 1] = bad[bad.size() - 1] == '0' ? '1' : '0';  // checksum off by one
  const std::string badFile = write("bad.s37", cxtest::s3(0x40, bytes({7})) + "\n" + bad + "\n");

  // No codec behind the bridge (or no bridge): 3.
  auto* none = bridged(0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->RegisterMemoryPatch(3, good, nullptr), rc::NotFound);
  // Other chips do not have the operation.
  CxAudioHidDevice* usb = connect("codec-2085x");
  ASSERT_NE(usb, nullptr);
  EXPECT_EQ(usb->RegisterMemoryPatch(3, good, nullptr), rc::NotSupported);

  auto* d = bridged();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->ProbeSecondaryCodec(), 1);
  kwsim::I2cCodec& sim = *command().secondary();
  const auto before = sim.chip().eeprom();
  struct Row {
    uint32_t mode;
    std::string path;
    int result;
  } rows[] = {
      {0, good, rc::InvalidArgument}, {4, good, rc::InvalidArgument}, {3, "", rc::BadRecord},
      {3, dir_ + "/missing.s37", rc::FileOpen}, {3, badFile, rc::BadRecord},
      {2, empty, rc::Differences},  // nothing compared is no proof
      {1, empty, rc::Ok},
  };
  for (const auto& r : rows) EXPECT_EQ(d->RegisterMemoryPatch(r.mode, r.path, nullptr), r.result) << r.mode << " " << r.path;
  // A bad file's good first record was not written either.
  EXPECT_EQ(sim.chip().eeprom(), before);
  EXPECT_TRUE(sim.pieces().empty());
}

TEST_F(I2cChips, TheCodecBehindTheBridgeNamesItself) {
  auto* d = bridged();
  ASSERT_NE(d, nullptr);
  // Pointed at another device first: the codec is selected again.
  auto regs = std::make_shared<kwsim::I2cRegisterFile>();
  command().i2c().attach(0x1A, regs);
  ASSERT_EQ(d->ProbeSecondaryCodec(), 1);
  ASSERT_EQ(d->ConfigureI2cChannel(0, 2, 1, 0x1A, 1, 400000), rc::Ok);
  std::string text;
  ASSERT_EQ(d->DeviceGetFirmwareVersionString(text), rc::Ok);
  EXPECT_EQ(text, "05.02.00.07");  // the codec's 0x1002 and 0x1001, then the chip's own
  ASSERT_EQ(d->SecondaryPatchVersionString(text), rc::Ok);
  EXPECT_EQ(text, "04-10-22");
  ASSERT_EQ(d->SecondaryFirmwareName(text), rc::Ok);
  EXPECT_EQ(text, "CX20707_BRIDGED.ptc");
  std::u16string product;
  ASSERT_EQ(d->SecondaryProductString(product), rc::Ok);
  EXPECT_EQ(product, u"Conexant Bridged Codec");
  // The device's own slots answer with the codec's.
  ASSERT_EQ(d->GetProductString(product), rc::Ok);
  EXPECT_EQ(product, u"Conexant Bridged Codec");
  ASSERT_EQ(d->DeviceGetPatchVersionString(text), rc::Ok);
  EXPECT_EQ(text, "04-10-22");
  ASSERT_EQ(d->DeviceGetFirmwareName(text), rc::Ok);
  EXPECT_EQ(text, "CX20707_BRIDGED.ptc");

  // Without a codec the chip speaks for itself.
  auto* alone = bridged(0);
  ASSERT_NE(alone, nullptr);
  ASSERT_EQ(alone->DeviceGetFirmwareVersionString(text), rc::Ok);
  EXPECT_EQ(text, "02.01.00.07");
  EXPECT_EQ(alone->SecondaryPatchVersionString(text), rc::NotFound);
  EXPECT_EQ(alone->SecondaryFirmwareName(text), rc::NotFound);
  EXPECT_NE(alone->DeviceGetFirmwareName(text), rc::Ok) << "the chip keeps no firmware name of its own";
  EXPECT_EQ(alone->SecondaryProductString(product), rc::NotFound);
  ASSERT_EQ(alone->GetProductString(product), rc::Ok);
  EXPECT_EQ(product, u"USB Audio");
  ASSERT_EQ(alone->DeviceGetPatchVersionString(text), rc::Ok);
  EXPECT_EQ(text, "00-00-00");
}

TEST_F(I2cChips, TheProbeAndTheRegisterPatchTraceTheirSteps) {
  auto* d = bridged(0x54);
  ASSERT_NE(d, nullptr);
  cxtest::Capture cap;
  ASSERT_EQ(d->ProbeSecondaryCodec(), 1);
  // Nothing answers at 0x14; at 0x54 the codec's identification registers
  // hold 3, 2, 5 and its variant 4.
  EXPECT_EQ(cap.holding("AutoConfigure(I2C"),
            (std::vector<std::string>{
                "INFO: CxAudioHidDev20805::AutoConfigure(I2C-address): 0x14 (20)\r\n",
                "INFO: CxAudioHidDev20805::AutoConfigure(I2C-address): 0x54 (84)\r\n",
                "INFO: CxAudioHidDev20805::AutoConfigure(I2C-register): 0x1000 (4096) -> 0x3 (3)\r\n",
                "INFO: CxAudioHidDev20805::AutoConfigure(I2C-register): 0x1001 (4097) -> 0x2 (2)\r\n",
                "INFO: CxAudioHidDev20805::AutoConfigure(I2C-register): 0x1002 (4098) -> 0x5 (5)\r\n",
                "INFO: CxAudioHidDev20805::AutoConfigure(I2C-register): 0x1005 (4101) -> 0x4 (4)\r\n",
                "INFO: CxAudioHidDev20805::AutoConfigure(I2C-address-final): 0x54 (84)\r\n",
            }));
  // One line pair per chunk.
  const std::string file = write("codec.s37", cxtest::s3Block(0x0400, pattern(40, 1)) +
                                                  cxtest::s3(0x2000, bytes({1, 2, 3})) + "\n" + cxtest::s7() + "\n");
  cap.traced.clear();
  ASSERT_EQ(d->RegisterMemoryPatch(1, file, nullptr), rc::Ok) << d->lastError();
  EXPECT_EQ(cap.holding("RegisterMemoryPatch"),
            (std::vector<std::string>{
                "INFO: RegisterMemoryPatch(Memory Address): 0x400 (1024)\r\n",
                "INFO: Payload size(RegisterMemoryPatch): 0x28 (40)\r\n",
                "INFO: RegisterMemoryPatch(Memory Address): 0x2000 (8192)\r\n",
                "INFO: Payload size(RegisterMemoryPatch): 0x3 (3)\r\n",
            }));
  // A refused file names the record check under the chunk reader's name.
  cap.traced.clear();
  EXPECT_EQ(d->RegisterMemoryPatch(1, write("bad.s37", "S30600000010AB3F\n"), nullptr), rc::BadRecord);
  EXPECT_EQ(d->RegisterMemoryPatch(1, dir_ + "/missing.s37", nullptr), rc::FileOpen);
  EXPECT_EQ(cap.traced, (std::vector<std::string>{"S37:  HandleS37Records(Bad Checksum): 0x3F (63) -> 0x3E (62)\r\n",
                                                  "WARN: HandleS37Records::fopen\r\n"}));
}
