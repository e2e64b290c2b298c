// The decoder turns a fixed-size record into a local copy and hands it to every
// registered object without touching the heap: head-tracking samples arrive up
// to a thousand times a second on the read thread. Only strings and lists may
// allocate. This binary counts the read thread's allocations through a
// replaced operator new.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/codec.h"
#include "protocol/testing/allocation_counter.h"
#include "protocol/tests/dispatcher_test_support.h"

using namespace dispatchertest;

namespace {

std::string deviceRecord(bool withConnectedByte) {
  KW::DeviceInfo d;
  d.vendorId = 0x0ECB;
  d.productId = 0x1F48;
  d.setSerialNumber(u"S1");
  std::string rec(reinterpret_cast<const char*>(&d), sizeof d);
  return withConnectedByte ? std::string(1, '\1') + rec : rec;
}

// A dispatcher over a fake pipe client, connected, with objects that do
// nothing: what is counted is the decoder's own work.
struct NullHarness {
  NullHarness() {
    auto c = std::make_unique<FakePipeClient>();
    pipe = c.get();
    dispatcher = std::make_unique<KW::DataDispatcher>(std::move(c));
    for (auto& o : objects) EXPECT_EQ(dispatcher->addCallbacks(&o), 0u);
    dispatcher->onClientConnected(5);
  }
  ~NullHarness() {
    for (auto& o : objects) dispatcher->detachCallbacks(&o);
  }
  uint64_t allocationsOf(uint8_t type, uint8_t op, const std::string& payload, int times) {
    KW::testing::AllocationWatch watch;
    for (int i = 0; i < times; ++i) dispatcher->onMessageReceived(5, type, op, payload.data(), payload.size());
    return watch.count();
  }

  KW::IVelmoraCallbacks objects[3];
  FakePipeClient* pipe = nullptr;
  std::unique_ptr<KW::DataDispatcher> dispatcher;
};

}  // namespace

TEST(DecoderAllocations, FixedRecordsReachEveryObjectWithoutAllocating) {
  struct Row {
    uint8_t type;
    uint8_t op;
    std::string payload;
  };
  const std::vector<Row> rows = {
      {113, 2, bytes("05 AA BB 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 40 00 00")},
      {113, 2, bytes("05 AA BB")},  // too short: handed on as unknown data, still no copy
      {8, 2, bytes("01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 F4 FF")},
      {7, 2, bytes("02 00 00 00 CB 00 00 00 1B 01 00 00")},
      {3, 2, bytes("01")},
      {4, 2, deviceRecord(true)},
      {6, 2, deviceRecord(false)},
      {9, 2, bytes("02")},
      {10, 2, bytes("07")},
      {23, 1, bytes("01")},
      {24, 1, bytes("05")},
      {28, 1, bytes("0A 00 00 00 14 00 00 00 01 00 00 00")},
      {29, 2, bytes("01 00 02 00 00 00 70 41 00 00 2A 43")},
      {34, 2, bytes("00")},
      {37, 1, bytes("03 00 00 00")},
      {104, 2, bytes("10 C8")},
      {105, 2, bytes("02 02")},
      {106, 2, bytes("03 02")},
      {107, 2, bytes("49 C8")},
      {108, 2, bytes("07 01")},
      {111, 2, bytes("4E 01")},
      {112, 2, bytes("04")},
      {114, 2, bytes("50 FF 01")},
      {115, 2, bytes("51 01 02 03 04 05 06 07 08 09 0A 0B 0C")},
      {118, 2, bytes("5C 10")},
      {121, 2, bytes("06 01")},
  };
  NullHarness h;
  for (const Row& row : rows) {
    SCOPED_TRACE("data type " + std::to_string(row.type) + ", " + std::to_string(row.payload.size()) + " bytes");
    (void)h.allocationsOf(row.type, row.op, row.payload, 1);  // first use of anything lazily made
    EXPECT_EQ(h.allocationsOf(row.type, row.op, row.payload, 100), 0u);
  }
}

// The counter itself: a message that carries a list does allocate, so a zero
// above is the decoder's doing and not a watch that sees nothing.
TEST(DecoderAllocations, AListIsCountedOnce) {
  NullHarness h;
  KW::EqualizerPreset eq{};
  std::string payload(6, '\0');
  size_t used = 0;
  ASSERT_EQ(KW::writeWideString(used, payload.data(), payload.size(), u"P"), 0u);
  payload += std::string(reinterpret_cast<const char*>(&eq), sizeof eq);
  (void)h.allocationsOf(22, 1, payload, 1);
  EXPECT_GT(h.allocationsOf(22, 1, payload, 10), 0u);
}
