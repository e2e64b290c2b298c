// The wireless-chip engine in virtual time, through our host library, against
// the simulated chip of a bus this process serves on a private socket (the
// library reaches devices only through the simulator's socket, and it keeps
// the first one it finds for the life of the process: one bus serves the
// whole suite, each test plugs its own device). What the chip was sent is read
// from the bus's log of feature reports, what it holds from its flash.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fwupdater/pellith/engines/avnera_framework.h"
#include "fwupdater/pellith/tests/image_builder.h"
#include "fwupdater/pellith/tests/temp_folder.h"
#include "platform/text.h"
#include "tools/devsim/server.h"
#include "tools/devsim/sim_bus.h"

namespace {

using Bytes = std::vector<uint8_t>;

class Progress final : public KW::IFirmwareProgressCallback {
 public:
  void onProgress(int, float percent) override { values.push_back(percent); }
  std::vector<float> values;
};

// The chip kinds' registers as the chip maker documents them.
struct Registers {
  uint16_t buffer;
  uint8_t page, address, bufferReg, length, start;
};
constexpr Registers kDongleChip = {0xD312, 0xC4, 0x2E, 0x32, 0x34, 0x37};
constexpr Registers kHeadsetChip = {0xBB5C, 0xB5, 0x3B, 0x3F, 0x41, 0x44};

uint8_t lo(uint32_t v) { return uint8_t(v); }
uint8_t hi(uint32_t v) { return uint8_t(v >> 8); }

// The command records of one block written from the transfer buffer.
std::vector<Bytes> blockWrite(const Registers& k, uint32_t address, uint16_t length) {
  return {
      {0xFF, 0x04, 0x00, 0x00, 0x08, 0x00, k.address, k.page, lo(address), hi(address), uint8_t(address >> 16),
       uint8_t(address >> 24)},
      {0xFF, 0x04, 0x00, 0x00, 0x06, 0x00, k.bufferReg, k.page, lo(k.buffer), hi(k.buffer)},
      {0xFF, 0x04, 0x00, 0x00, 0x06, 0x00, k.length, k.page, lo(length), hi(length)},
      {0xFF, 0x04, 0x00, 0x00, 0x05, 0x00, k.start, k.page, 0x00},
      {0xFF, 0x04, 0x00, 0x00, 0x02, 0x03},
  };
}

// The command records of one block read back through the transfer buffer.
std::vector<Bytes> blockRead(const Registers& k, uint32_t address, uint16_t length) {
  std::vector<Bytes> out = {
      {0xFF, 0x04, 0x00, 0x00, 0x0A, 0x0D, lo(address), hi(address), uint8_t(address >> 16), uint8_t(address >> 24),
       lo(k.buffer), hi(k.buffer), lo(length), hi(length)},
      {0xFF, 0x04, 0x00, 0x00, 0x02, 0x84},
  };
  for (uint32_t off = 0; off < length; off += 16) {
    const uint32_t reg = k.buffer + off;
    out.push_back({0xFD, 0x04, 0x00, 0x00, 0x05, 0x81, lo(reg), hi(reg), uint8_t(std::min<uint32_t>(16, length - off))});
  }
  return out;
}

// An image file: one "hex word" line per byte.
std::string imageText(const Bytes& bytes) {
  std::string text;
  char line[16];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(line, sizeof line, "%X w%zu\n", unsigned(bytes[i]), i % 7);
    text += line;
  }
  return text;
}

class AvneraEngine : public imgtest::TempFolderTest {
 protected:
  static void SetUpTestSuite() {
    char templ[] = "/tmp/kwavn-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    simRoot = templ;
    bus = new kwsim::SimBus;
    server = new kwsim::SimServer(*bus);
    ASSERT_EQ(server->start(simRoot + "/sim"), 0u);
    ::setenv("KW_DEVSIM_DIR", (simRoot + "/sim").c_str(), 1);
  }
  static void TearDownTestSuite() {
    server->stop();
    delete server;
    delete bus;
    server = nullptr;
    bus = nullptr;
    ::unsetenv("KW_DEVSIM_DIR");
    std::error_code ec;
    std::filesystem::remove_all(simRoot, ec);
  }

  void SetUp() override {
    TempFolderTest::SetUp();
    engine = std::make_unique<AvneraFramework>(clock, KW_VENDOR_DIR);
  }
  void TearDown() override {
    for (const auto& key : plugged) (void)bus->unplug(key);
    TempFolderTest::TearDown();
  }

  void plug(const std::string& model, const std::string& key, uint16_t productId, uint16_t vendorId = 0x0ECB) {
    auto spec = kwsim::modelSpec(model);
    ASSERT_TRUE(spec);
    std::string out;
    ASSERT_EQ(bus->plug(*spec, "1-" + std::to_string(plugged.size() + 1), key, out), 0u) << out;
    plugged.push_back(key);
    device.vendorId = vendorId;
    device.productId = productId;
  }
  std::u16string file(const std::string& text) {
    const std::string f = path("wireless.txt");
    imgtest::writeFile(f, Bytes(text.begin(), text.end()));
    return kwplat::toUtf16(f);
  }
  ChipUpdateResult run(int32_t chipId, const std::string& text, bool testMode = false) {
    return engine->update(chipId == 1 ? 600 : 800, chipId, device, file(text), &progress, testMode);
  }
  Bytes flash(const std::string& key, size_t n) {
    Bytes out;
    EXPECT_EQ(bus->withAvnera(key, [&](kwsim::AvneraChip& c) { out.assign(c.flash().begin(), c.flash().begin() + long(n)); }),
              0u);
    return out;
  }
  // Every report the chip was sent, through its restarts.
  std::vector<Bytes> log(const std::string& key) {
    std::vector<Bytes> out;
    EXPECT_EQ(bus->withAvnera(key, [&](kwsim::AvneraChip& c) { out = c.received(); }), 0u);
    return out;
  }
  // The chip's reports of one kind (byte 1) as the host sent them.
  std::vector<Bytes> sent(const std::string& key, uint8_t op) {
    std::vector<Bytes> out;
    for (const auto& w : log(key))
      if (w.size() >= 2 && w[0] == kwsim::AvneraChip::kReport && w[1] == op) out.push_back(w);
    return out;
  }
  // The command records, each cut to the length its byte 4 gives.
  std::vector<Bytes> records(const std::string& key) {
    std::vector<Bytes> out;
    for (const auto& w : sent(key, 0x05)) {
      EXPECT_GE(w.size(), 7u);
      out.emplace_back(w.begin() + 2, w.begin() + 2 + std::min<long>(4 + w[6], long(w.size()) - 2));
    }
    return out;
  }
  std::string modelOf(const std::string& key) {
    std::string list;
    EXPECT_EQ(bus->command("list", list), 0u);
    std::stringstream s(list);
    for (std::string line; std::getline(s, line);)
      if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1, line.find(' ', key.size() + 1) - key.size() - 1);
    return "gone";
  }

  static inline std::string simRoot;
  static inline kwsim::SimBus* bus = nullptr;
  static inline kwsim::SimServer* server = nullptr;

  std::shared_ptr<VirtualUpdaterClock> clock = std::make_shared<VirtualUpdaterClock>();
  std::unique_ptr<AvneraFramework> engine;
  KW::DeviceInfo device{};
  Progress progress;
  std::vector<std::string> plugged;
};

TEST_F(AvneraEngine, TheCommandRecordsOfAnUpdateAreTheChipMakersLayout) {
  // A dongle's chip with 2500 bytes: blocks at 1024 and 2048 are written and
  // read back, then the first block; a headset's chip with exactly one block:
  // only the first block.
  const struct {
    const char* what;
    const char* model;
    uint16_t productId;
    int32_t chipId;
    size_t size;
    Registers registers;
  } table[] = {
      {"a dongle's chip, two and a half blocks", "headset-1f46", 0x1F46, 1, 2500, kDongleChip},
      {"a headset's chip, one block", "headset-1f4b", 0x1F4B, 0, 1024, kHeadsetChip},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    const std::string key = std::string("chip") + std::to_string(row.chipId);
    plug(row.model, key, row.productId);
    const Bytes image = imgtest::partBytes(uint32_t(row.size), row.size);
    const ChipUpdateResult r = run(row.chipId, imageText(image));
    EXPECT_EQ(r.error, 0) << kwplat::toUtf8(r.message);
    EXPECT_EQ(r.message, u"SUCCESS");
    EXPECT_TRUE(r.isVerified);
    EXPECT_TRUE(r.isRebooted);
    EXPECT_EQ(r.handledBytes, row.size);
    EXPECT_EQ(r.failedBytes, 0u);

    std::vector<Bytes> expected;
    auto add = [&](const std::vector<Bytes>& v) { expected.insert(expected.end(), v.begin(), v.end()); };
    const auto& k = row.registers;
    if (row.size == 2500) {
      add(blockWrite(k, 1024, 1024));
      add(blockWrite(k, 2048, 452));
      add(blockRead(k, 1024, 1024));
      add(blockRead(k, 2048, 452));
    }
    add(blockWrite(k, 0, 1024));
    add(blockRead(k, 0, 1024));
    EXPECT_EQ(records(key), expected);

    // Flash mode and one erase of the image's size come before the first
    // record; the reset is the last thing the chip is sent.
    const auto all = log(key);
    const auto at = [&](uint8_t op) {
      return std::find_if(all.begin(), all.end(), [&](const Bytes& w) { return w.size() > 1 && w[1] == op; }) - all.begin();
    };
    ASSERT_EQ(sent(key, 0x02).size(), 1u);
    const auto erase = sent(key, 0x03);
    ASSERT_EQ(erase.size(), 1u);
    EXPECT_EQ(Bytes(erase[0].begin() + 2, erase[0].begin() + 6), (Bytes{lo(uint32_t(row.size)), hi(uint32_t(row.size)), 0, 0}));
    EXPECT_LT(at(0x02), at(0x03));
    EXPECT_LT(at(0x03), at(0x05));
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(Bytes(all.back().begin(), all.back().begin() + 2), (Bytes{0xA1, 0x06}));
    EXPECT_EQ(sent(key, 0x06).size(), 1u);

    // The chip holds the image, and nothing past the erased blocks changed.
    Bytes want = image;
    want.resize((row.size + 1023) / 1024 * 1024, 0xFF);
    EXPECT_EQ(flash(key, want.size()), want);
    (void)bus->unplug(key);
    plugged.clear();
  }
}

TEST_F(AvneraEngine, ProgressStaysInItsPhaseAndOnlyRises) {
  plug("headset-1f46", "dongle", 0x1F46);
  ASSERT_EQ(run(1, imageText(imgtest::partBytes(5, 2500))).error, 0);
  const auto& p = progress.values;
  ASSERT_FALSE(p.empty());
  EXPECT_TRUE(std::is_sorted(p.begin(), p.end())) << testing::PrintToString(p);
  EXPECT_EQ(p.front(), 0.0f);
  EXPECT_EQ(p.back(), 100.0f);
  // Writing ends at 46; verifying runs 46 + 54 x p / 100 with p at most 99,
  // so it ends at 99.46; 100 comes only after the reset.
  EXPECT_NE(std::find(p.begin(), p.end(), 46.0f), p.end()) << testing::PrintToString(p);
  ASSERT_GE(p.size(), 2u);
  EXPECT_EQ(p[p.size() - 2], 46.0f + 54.0f * 99.0f / 100.0f);
  EXPECT_NE(std::find(p.begin(), p.end(), 46.0f + 54.0f * 81.0f / 100.0f), p.end())
      << "the verify chunk that ends at byte 2048 of 2500";
  for (float v : p) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 100.0f);
  }
}

TEST_F(AvneraEngine, TestModeListsOpensAndResetsButNeitherWritesNorClaimsVerified) {
  // The Dask in its wireless chip's loader, where a test run's mode report
  // puts it: the reset brings the headset back.
  plug("loader-170d-0101@headset-1f4a", "dask", 0x0101, 0x170D);
  const Bytes before = flash("dask", 4096);
  const Bytes image = imgtest::partBytes(9, 2500);
  const ChipUpdateResult r = run(0, imageText(image), true);
  EXPECT_EQ(r.error, 0) << kwplat::toUtf8(r.message);
  EXPECT_EQ(r.message, u"SUCCESS");
  EXPECT_FALSE(r.isVerified) << "nothing was written or read back";
  EXPECT_TRUE(r.isRebooted);
  EXPECT_EQ(flash("dask", 4096), before);
  EXPECT_FALSE(sent("dask", 0x07).empty()) << "the chip was listed and opened";
  // No flash mode, erase, transfer or command record; the reset (0x06) only.
  for (uint8_t op : {0x02, 0x03, 0x04, 0x05}) EXPECT_TRUE(sent("dask", op).empty()) << int(op);
  EXPECT_EQ(sent("dask", 0x06).size(), 1u);
  EXPECT_EQ(modelOf("dask"), "headset-1f4a") << "the chip was restarted";
  ASSERT_FALSE(progress.values.empty());
  EXPECT_EQ(progress.values.back(), 100.0f);
}

TEST(AvneraImage, LinesAreANumberAndAWordOfAtMost255Characters) {
  const std::string longest = "A2 " + std::string(252, 'w');
  ASSERT_EQ(longest.size(), 255u);
  const struct {
    const char* what;
    std::string text;
    uint32_t error;
    Bytes bytes;
    size_t badLine;
  } table[] = {
      {"a number and a word", "3F w\n1A2 word\n0 x\n", 0, {0x3F, 0xA2, 0x00}, 0},
      {"Windows line ends", "3F w\r\nFF w\r\n", 0, {0x3F, 0xFF}, 0},
      {"no end after the last line", "3F w\n7 w", 0, {0x3F, 0x07}, 0},
      {"a line of 255 characters", "1 w\n" + longest + "\n", 0, {0x01, 0xA2}, 0},
      {"a line of 256 characters", "1 w\n" + longest + "w\n2 w\n", 30, {}, 2},
      {"a number alone", "3F w\n3F\n", 30, {}, 2},
      {"no number", "w w\n", 30, {}, 1},
      {"an empty line", "3F w\n\n3F w\n", 30, {}, 2},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    Bytes out;
    size_t bad = 99;
    EXPECT_EQ(parseAvneraImage(row.text, out, bad), row.error);
    if (row.error == 0) {
      EXPECT_EQ(out, row.bytes);
    }
    EXPECT_EQ(bad, row.badLine);
  }
}

TEST_F(AvneraEngine, AnOverlongImageLineIsInvalidDataAndTheChipIsNotTouched) {
  plug("headset-1f46", "dongle", 0x1F46);
  const Bytes before = flash("dongle", 4096);
  // Read through a 255-character line buffer, this line would become two
  // bytes' worth of lines and shift every byte after it.
  const std::string text = imageText(imgtest::partBytes(3, 1500)) + "A2 " + std::string(253, 'w') + "\n3F w\n";
  const ChipUpdateResult r = run(1, text);
  EXPECT_EQ(r.error, 30);
  EXPECT_EQ(r.engineError, 0);
  EXPECT_EQ(kwplat::toUtf8(r.message), "File (wth firmware) '" + path("wireless.txt") + "' contains invalid data");
  EXPECT_FALSE(r.isVerified);
  EXPECT_EQ(flash("dongle", 4096), before);
  for (uint8_t op : {0x02, 0x03, 0x05, 0x06}) EXPECT_TRUE(sent("dongle", op).empty()) << int(op);
}

TEST_F(AvneraEngine, AChipThatStopsAnsweringEndsTheUpdateAsAFailureWithinItsAttempts) {
  // Operations from the start of the engine's run: the search (identify,
  // chip kind), then open, flash mode, erase and the blocks.
  const Bytes image = imgtest::partBytes(17, 2500);
  const struct {
    const char* what;
    uint64_t at;
    uint8_t op;  // the report that goes unanswered first
    const char16_t* message;
  } table[] = {
      {"at the first identify", 1, 0x07, u"No Avnera devices found"},
      {"at flash mode", 7, 0x02, u"Failed to find the Avnera device to upgrade"},
      {"at the erase", 8, 0x03, u"Failed to find the Avnera device to upgrade"},
      {"while writing the second block", 20, 0x04, u"Failed to find the Avnera device to upgrade"},
      {"while reading the second block back", 100, 0x05, u"Failed to find the Avnera device to upgrade"},
      {"while writing the first block", 150, 0x04, u"Failed to find the Avnera device to upgrade"},
      {"while reading the first block back", 200, 0x05, u"Failed to find the Avnera device to upgrade"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    plug("headset-1f46", "dongle", 0x1F46);
    const Bytes old = flash("dongle", 3072);
    ASSERT_EQ(bus->withAvnera("dongle", [&](kwsim::AvneraChip& c) { ASSERT_TRUE(c.fault("stall", row.at, 0)); }), 0u);
    const uint64_t slept = clock->sleptMs();
    const ChipUpdateResult r = run(1, imageText(image));
    // Every later attempt finds the chip silent; from the ninth on the
    // library lists it again and no longer sees it: the last attempt's
    // failure stands.
    EXPECT_EQ(r.error, 1168);
    EXPECT_EQ(r.message, row.message);
    const auto sentTo = log("dongle");
    ASSERT_GE(sentTo.size(), row.at);
    EXPECT_EQ(sentTo[row.at - 1][1], row.op);
    EXPECT_FALSE(r.isVerified);
    EXPECT_FALSE(r.isRebooted);
    // The engine gives up after its 30 s search or its 16 attempts, each of
    // which waits a few seconds at most: never longer than that, never for
    // ever.
    EXPECT_LE(clock->sleptMs() - slept, 30000u + 16u * 12000u);
    // The old image, or a chip that stays in its loader; a new first block
    // only with the whole new image behind it.
    Bytes fresh = image;
    fresh.resize(3072, 0xFF);
    const Bytes now = flash("dongle", 3072);
    const bool blockZeroErased = std::all_of(now.begin(), now.begin() + 1024, [](uint8_t b) { return b == 0xFF; });
    EXPECT_TRUE(now == old || blockZeroErased || now == fresh);
    ASSERT_EQ(bus->withAvnera("dongle", [&](kwsim::AvneraChip& c) { ASSERT_TRUE(c.fault("clear", 0, 0)); }), 0u);
    // Answering again, the chip takes the whole image.
    const ChipUpdateResult repair = run(1, imageText(image));
    EXPECT_EQ(repair.error, 0) << kwplat::toUtf8(repair.message);
    EXPECT_EQ(flash("dongle", 3072), fresh);
    (void)bus->unplug("dongle");
    plugged.clear();
  }
}

TEST_F(AvneraEngine, APowerCutAtEveryOperationFailsNeverLeavesAHalfImageThatBootsAndTheNextRunRepairs) {
  // Two blocks: the second written and read back, then the first; a cut can
  // land in each phase. How many operations an update takes is counted on a
  // clean run, so the sweep follows the engine if its sequence changes.
  const Bytes image = imgtest::partBytes(23, 1100);
  Bytes fresh = image;
  fresh.resize(2048, 0xFF);
  plug("headset-1f46", "dongle", 0x1F46);
  const Bytes factory = flash("dongle", 2048);
  uint64_t operations = 0;
  ASSERT_EQ(bus->withAvnera("dongle", [&](kwsim::AvneraChip& c) { operations = c.operations(); }), 0u);
  ASSERT_EQ(run(1, imageText(image)).error, 0);
  ASSERT_EQ(bus->withAvnera("dongle", [&](kwsim::AvneraChip& c) { operations = c.operations() - operations; }), 0u);
  ASSERT_EQ(flash("dongle", 2048), fresh);
  ASSERT_GT(operations, 20u);
  (void)bus->unplug("dongle");
  plugged.clear();

  for (uint64_t cut = 1; cut <= operations; ++cut) {
    SCOPED_TRACE("cut at operation " + std::to_string(cut) + " of " + std::to_string(operations));
    plug("headset-1f46", "dongle", 0x1F46);
    ASSERT_EQ(flash("dongle", 2048), factory);
    ASSERT_EQ(bus->withAvnera("dongle", [&](kwsim::AvneraChip& c) { ASSERT_TRUE(c.fault("cut", cut, 0)); }), 0u);
    const ChipUpdateResult r = run(1, imageText(image));
    const auto sentTo = log("dongle");
    ASSERT_FALSE(sentTo.empty());
    if (sentTo.back()[1] == 0x06) {
      // The power went with the reset, after the whole image was written and
      // read back: verified, but the restart was never seen.
      EXPECT_EQ(r.error, 0) << kwplat::toUtf8(r.message);
      EXPECT_TRUE(r.isVerified);
      EXPECT_FALSE(r.isRebooted);
      EXPECT_EQ(flash("dongle", 2048), fresh);
    } else {
      EXPECT_NE(r.error, 0) << "a cut before the image checked out is never a success";
      EXPECT_NE(r.message, u"SUCCESS");
      EXPECT_FALSE(r.isVerified);
      EXPECT_FALSE(r.isRebooted);
    }
    ASSERT_EQ(bus->powerOn("dongle"), 0u);
    // The old image, or a chip that stays in its loader (first block
    // erased); a new first block only with the whole new image behind it.
    const Bytes now = flash("dongle", 2048);
    const bool blockZeroErased = std::all_of(now.begin(), now.begin() + 1024, [](uint8_t b) { return b == 0xFF; });
    EXPECT_TRUE(now == factory || blockZeroErased || now == fresh);
    const ChipUpdateResult repair = run(1, imageText(image));
    EXPECT_EQ(repair.error, 0) << kwplat::toUtf8(repair.message);
    EXPECT_TRUE(repair.isVerified);
    EXPECT_EQ(flash("dongle", 2048), fresh);
    (void)bus->unplug("dongle");
    plugged.clear();
    if (HasFatalFailure()) return;
  }
}

}  // namespace
