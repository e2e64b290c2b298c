// The USB tree walk and its two passes on the in-process device simulator.
#include <gtest/gtest.h>

#include "modules/deviceprovider/device_records.h"
#include "modules/deviceprovider/usb_device_tree.h"
#include "platform/win32_error.h"
#include "tools/devsim/inprocess_backend.h"

using namespace Tamsel;
namespace err = kwplat::err;

namespace {

const std::vector<uint16_t> kVendors{0x0ECB, 0x170D, 0xBE57};

class TreeWalk : public ::testing::Test {
 protected:
  kwsim::SimBus bus;
  kwsim::InProcessBackend sim{bus};
  std::string plug(const std::string& model, const std::string& port) {
    std::string key;
    EXPECT_EQ(bus.plug(*kwsim::modelSpec(model), port, "", key), 0u);
    return key;
  }
  void hub(const std::string& port) {
    std::string key;
    EXPECT_EQ(bus.addHub(port, 4, "", key), 0u);
  }
  UsbDeviceTree scan(uint32_t* hidStatus = nullptr, WalkOutcome* walk = nullptr) {
    UsbDeviceTree tree;
    WalkOutcome w = enumerateUsbHostControllers(*sim.backend(), tree, kVendors);
    EXPECT_EQ(w.status, 0u);
    uint32_t s = collectHidDeviceRecords(*sim.backend(), tree, kVendors, kwplat::devclass::Hid);
    if (hidStatus) *hidStatus = s;
    for (auto cls : {kwplat::devclass::AudioRender, kwplat::devclass::AudioCapture, kwplat::devclass::KsAudio})
      EXPECT_EQ(collectHidDeviceRecords(*sim.backend(), tree, kVendors, cls), 0u);
    EXPECT_EQ(collectInterfaceEntries(*sim.backend(), tree, kwplat::devclass::Hid), 0u);
    if (walk) *walk = w;
    return tree;
  }
};

const UsbInterfaceEntry* find(const UsbDeviceRecord& r, const std::u16string& path) {
  for (const auto& e : r.interfaces)
    if (e.path == path) return &e;
  return nullptr;
}

}  // namespace

TEST_F(TreeWalk, NestedHubsCompositeLevelsAndForeignVendors) {
  hub("1-1");
  hub("1-1.2");
  plug("headset-1f47", "1-1.2.1");
  plug("tracker", "1-3");  // foreign HID device, last in the HID list
  uint32_t hidStatus = 0;
  UsbDeviceTree tree = scan(&hidStatus);
  EXPECT_EQ(hidStatus, err::NotFound);
  ASSERT_EQ(tree.size(), 1u);  // hubs and the foreign device are not records
  const auto& r = tree[0];
  EXPECT_EQ(r.level, 2u);
  EXPECT_EQ(r.driverKey, u"usb:1-1.2.1");
  EXPECT_EQ(r.product, u"Velmora Dask");
  EXPECT_EQ(r.interfaceCount, 6u);
  const UsbInterfaceEntry* h = find(r, u"/dev/hidraw0");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->level, 2u);  // HID collection under a function
  EXPECT_EQ(h->outputReportLength, 64u);
  EXPECT_EQ(h->name, u"Velmora Dask");
  const UsbInterfaceEntry* pcm = find(r, u"/dev/snd/pcmC1D0p");
  ASSERT_NE(pcm, nullptr);
  EXPECT_EQ(pcm->level, 1u);
  bool ownNode = false;
  for (const auto& e : r.interfaces) ownNode |= e.level == 0 && e.path.empty();
  EXPECT_TRUE(ownNode);  // the device's own node at level 0
  KW::DeviceInfo info;
  fillDeviceInfo(info, r);
  EXPECT_STREQ(info.devicePath1, "/dev/hidraw0");
  EXPECT_STRNE(info.audioPath1, "");
}

TEST_F(TreeWalk, PathRestrictedPassAndBareNodesKeptTwice) {
  plug("headset-1f52", "1-1");
  plug("headset-1f48", "1-2");
  UsbDeviceTree tree;
  ASSERT_EQ(enumerateUsbHostControllers(*sim.backend(), tree, kVendors).status, 0u);
  const std::u16string only = u"/DEV/HIDRAW1";
  ASSERT_EQ(collectHidDeviceRecords(*sim.backend(), tree, kVendors, kwplat::devclass::Hid, &only), 0u);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_TRUE(tree[0].interfaces.empty());
  ASSERT_EQ(tree[1].interfaces.size(), 1u);
  // The node pass before the interface pass: the bare node stays beside it.
  UsbDeviceTree t2;
  ASSERT_EQ(enumerateUsbHostControllers(*sim.backend(), t2, kVendors).status, 0u);
  ASSERT_EQ(collectInterfaceEntries(*sim.backend(), t2, kwplat::devclass::Hid), 0u);
  size_t before = t2[0].interfaces.size();
  ASSERT_EQ(collectHidDeviceRecords(*sim.backend(), t2, kVendors, kwplat::devclass::Hid), 0u);
  EXPECT_EQ(t2[0].interfaces.size(), before + 1);
}

TEST_F(TreeWalk, FaultsSkipOnlyTheirOwnItem) {
  std::string hs = plug("headset-1f47", "1-1");
  std::string loader = plug("bootloader-170d", "1-2");
  // A HID interface whose attributes cannot be read is skipped on its own and
  // does not fail the pass.
  ASSERT_EQ(bus.setFault(loader, "attributes", err::ReadFault), 0u);
  uint32_t hidStatus = 1;
  UsbDeviceTree tree = scan(&hidStatus);
  EXPECT_EQ(hidStatus, 0u);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_NE(find(tree[0], u"/dev/hidraw0"), nullptr);
  EXPECT_EQ(find(tree[1], u"/dev/hidraw1"), nullptr);
  ASSERT_EQ(bus.clearFaults(loader), 0u);

  // A configuration descriptor that comes back short: the device is left out and
  // the walk says it could not see everything.
  ASSERT_EQ(bus.setFault(hs, "descriptorTruncate", 0, 5), 0u);
  WalkOutcome walk;
  tree = scan(nullptr, &walk);
  EXPECT_EQ(tree.size(), 1u);
  EXPECT_EQ(walk.gaps, 1u);
  ASSERT_EQ(bus.clearFaults(hs), 0u);

  // No strings: recorded all the same.
  ASSERT_EQ(bus.setFault(hs, "strings", err::GenFailure), 0u);
  tree = scan();
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0].product, u"");
}

TEST(Descriptors, StringDescriptorTable) {
  struct Row {
    std::vector<uint8_t> raw;
    bool ok;
    std::u16string text;
  } rows[] = {
      {{}, false, u""},
      {{0x00, 0x03}, false, u""},                       // bLength 0
      {{0x01, 0x03, 'A', 0}, false, u""},               // bLength 1
      {{0x06, 0x02, 'A', 0, 'B', 0}, false, u""},       // not a string
      {{0x06, 0x03, 'A', 0, 'B', 0}, true, u"AB"},
      {{0x05, 0x03, 'A', 0, 'B', 0}, true, u"A"},       // odd length
      {{0xFE, 0x03, 'A', 0, 'B', 0}, true, u"AB"},      // longer than what came back
      {{0x08, 0x03, 'A', 0, 0, 0, 'C', 0}, true, u"A"}, // cut at the first zero
      {{0x02, 0x03}, true, u""},
  };
  for (const auto& r : rows) {
    std::u16string out = u"x";
    EXPECT_EQ(parseStringDescriptor(r.raw, out), r.ok);
    EXPECT_EQ(out, r.text);
  }
  uint16_t lang = 0;
  EXPECT_FALSE(parseLanguageIds(std::vector<uint8_t>{0x02, 0x03}, lang));
  EXPECT_FALSE(parseLanguageIds(std::vector<uint8_t>{0x03, 0x03, 0x09, 0x04}, lang));
  EXPECT_TRUE(parseLanguageIds(std::vector<uint8_t>{0x04, 0x03, 0x09, 0x04}, lang));
  EXPECT_EQ(lang, 0x0409);
  uint16_t total = 0;
  EXPECT_FALSE(parseConfigurationHeader(std::vector<uint8_t>{9, 2, 32, 0, 1}, total));        // short
  EXPECT_FALSE(parseConfigurationHeader(std::vector<uint8_t>{9, 2, 8, 0, 1, 1, 0, 0x80, 50}, total));  // < 9
  EXPECT_TRUE(parseConfigurationHeader(std::vector<uint8_t>{9, 2, 32, 0, 1, 1, 0, 0x80, 50}, total));
  EXPECT_EQ(total, 32u);
}
