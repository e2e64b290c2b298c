// Record building, the open device's merge, device equality and the list diff,
// on hand-built records.
#include <gtest/gtest.h>

#include "modules/deviceprovider/device_records.h"

using namespace Tamsel;

namespace {

// HID and render class GUIDs in registry text form; the two builders below differ first of all in
// which of these they set.
const std::u16string kHid = u"{4d1e55b2-f16f-11cf-88cb-001111000030}";
const std::u16string kRender = u"{e6327cad-dcec-4949-ae8a-991e976a79d2}";

// The level is a parameter because slot choice ranks by it. The instance id is the path with a
// prefix, so the two never compare equal.
UsbInterfaceEntry hid(const std::u16string& path, uint32_t level) {
  UsbInterfaceEntry e;
  e.interfaceClass = kHid;
  e.path = path;
  e.instanceId = u"HID\\" + path;
  e.level = level;
  return e;
}

// Path and instance id differ on purpose: "A1" gives the path "/dev/snd/A1", so an assertion can
// tell which of the two landed in an audio slot.
UsbInterfaceEntry audio(const std::u16string& id, uint32_t level) {
  UsbInterfaceEntry e;
  e.interfaceClass = kRender;
  e.instanceId = id;
  e.name = u"name " + id;
  e.path = u"/dev/snd/" + id;
  e.level = level;
  return e;
}

// Records built with the default driverKey describe the same port, which lets the diff tests
// present one device again with other entries. The fixed id 7 is only input.
UsbDeviceRecord record(std::vector<UsbInterfaceEntry> entries, std::u16string driverKey = u"usb:1-1") {
  UsbDeviceRecord r;
  r.id = 7;
  r.vendorId = 0x0ECB;
  r.productId = 0x1F47;
  r.product = u"Velmora Dask";
  r.serialNumber = u"S1";
  r.controllerPath = u"usbhc:usb1";
  r.hubDriverKey = u"hcd:usb1";
  r.driverKey = driverKey;
  r.interfaceCount = 6;
  r.interfaces = std::move(entries);
  return r;
}

}  // namespace

TEST(FillDeviceInfo, HidPathsByLevelAndAudioFromInstanceIds) {
  KW::DeviceInfo info;
  fillDeviceInfo(info, record({hid(u"/dev/low", 0), hid(u"/dev/high", 1)}));
  EXPECT_STREQ(info.devicePath1, "/dev/high");
  EXPECT_STREQ(info.devicePath2, "/dev/low");

  // The same info is filled again with one entry, so "/dev/low" from the call before must be
  // cleared out of slot 2.
  fillDeviceInfo(info, record({hid(u"/dev/one", 1)}));
  EXPECT_STREQ(info.devicePath1, "/dev/one");
  EXPECT_STREQ(info.devicePath2, "");

  // Three entries for two slots, given in the order 0, 2, 1: levels 2 and 1 win and the level 0
  // path is left out.
  fillDeviceInfo(info, record({hid(u"/dev/a", 0), hid(u"/dev/b", 2), hid(u"/dev/c", 1)}));
  EXPECT_STREQ(info.devicePath1, "/dev/b");
  EXPECT_STREQ(info.devicePath2, "/dev/c");

  // With equal levels the input order decides. The entry with an empty instance id uses up no
  // slot, so A3 still reaches slot 3, and A4 finds none free.
  fillDeviceInfo(info, record({audio(u"A1", 1), audio(u"A2", 1), audio(u"", 1), audio(u"A3", 1), audio(u"A4", 1)}));
  EXPECT_STREQ(info.audioPath1, "A1");  // the instance id, not the interface path
  EXPECT_STREQ(info.audioPath2, "A2");
  EXPECT_STREQ(info.audioPath3, "A3");
  EXPECT_EQ(std::u16string(info.audioName3), u"name A3");
  EXPECT_EQ(info.id, 7u);
  EXPECT_EQ(std::u16string(info.name), u"Velmora Dask");
  EXPECT_EQ(info.changeReason, 0u);
}

TEST(MergeDeviceInfo, KeepsSlotsDropsGonePathsAndRebalances) {
  KW::DeviceInfo info;
  fillDeviceInfo(info, record({hid(u"/dev/a", 1), hid(u"/dev/b", 0)}));
  // /dev/a is gone, /dev/c arrives: b stays in slot 2, c fills slot 1.
  mergeDeviceInfo(info, record({hid(u"/dev/b", 0), hid(u"/dev/c", 0)}));
  EXPECT_STREQ(info.devicePath1, "/dev/c");
  EXPECT_STREQ(info.devicePath2, "/dev/b");

  // Five audio entries: the three in the slots at level 0, the others at 2 and 0.
  KW::DeviceInfo a;
  fillDeviceInfo(a, record({audio(u"X1", 0), audio(u"X2", 0), audio(u"X3", 0)}));
  mergeDeviceInfo(a, record({audio(u"X1", 0), audio(u"X2", 0), audio(u"X3", 0), audio(u"Y", 2), audio(u"Z", 0)}));
  // Only Y at level 2 outranks a path already held, so it takes slot 1 from X1. Z at level 0
  // merely ties and displaces nothing.
  EXPECT_STREQ(a.audioPath1, "Y");
  EXPECT_STREQ(a.audioPath2, "X2");
  EXPECT_STREQ(a.audioPath3, "X3");

  // A record without entries clears the HID and audio slots, and each audio name goes with its
  // path.
  mergeDeviceInfo(a, record({}));
  EXPECT_STREQ(a.audioPath1, "");
  EXPECT_STREQ(a.devicePath1, "");
  EXPECT_EQ(a.audioName2[0], 0);
  EXPECT_EQ(std::u16string(a.name), u"Velmora Dask");  // the names stay
}

TEST(OpenPath, TheOpenedPathStaysVisible) {
  // Opened through devicePath2 (level 0); a third HID interface of level 2 arrives.
  KW::DeviceInfo info;
  // Levels 2 and 1 fill the two slots, so l0 is hidden until it is opened.
  fillDeviceInfo(info, record({hid(u"/dev/l1", 1), hid(u"/dev/l0", 0), hid(u"/dev/l2", 2)}));
  applyOpenPath(info, "/DEV/L0");
  // The match ignores case and the slot takes the caller's spelling. l2 gives way although its
  // level is the highest.
  EXPECT_STREQ(info.devicePath1, "/DEV/L0");
  EXPECT_STREQ(info.devicePath2, "/dev/l1");
  applyOpenPath(info, "/dev/l1");  // already shown: nothing moves
  EXPECT_STREQ(info.devicePath1, "/DEV/L0");
}

// Equality needs a shared non-empty path, compared without case and across both slots, as well as
// an equal name.
TEST(IsEqualDevices, Table) {
  auto make = [](const char* p1, const char* p2, const char16_t* name) {
    KW::DeviceInfo i;
    i.vendorId = 0x0ECB;
    i.productId = 0x1F47;
    i.setName(name);
    i.setSerialNumber(u"");
    i.setDevicePath1(p1);
    i.setDevicePath2(p2);
    return i;
  };
  struct Row {
    KW::DeviceInfo a, b;
    bool equal;
  } rows[] = {
      {make("/dev/hidraw0", "", u"Dask"), make("/dev/HIDRAW0", "", u"DASK"), true},
      {make("/dev/hidraw0", "/dev/x", u"Dask"), make("/dev/y", "/dev/hidraw0", u"Dask"), true},
      // Two headsets of one model, one HID interface each: not one device.
      {make("/dev/hidraw0", "", u"Dask"), make("/dev/hidraw1", "", u"Dask"), false},
      {make("", "", u"Dask"), make("", "", u"Dask"), false},
      {make("/dev/hidraw0", "", u"Dask"), make("/dev/hidraw0", "", u"Other"), false},
  };
  // The paths are streamed into the failure message because the loop would not otherwise show
  // which row failed.
  for (const auto& r : rows) EXPECT_EQ(isEqualDevices(&r.a, &r.b), r.equal) << r.a.devicePath1 << " " << r.b.devicePath1;
  EXPECT_FALSE(isEqualDevices(nullptr, &rows[0].b));
}

TEST(DiffDeviceRecords, IdsAppendsAndRemovals) {
  std::vector<UsbDeviceRecord> list;
  // Both records carry id 7, but the list hands out ids of its own, as the last assertion of this
  // test relies on.
  auto first = diffDeviceRecords(list, {record({hid(u"/dev/a", 1)}), record({}, u"usb:1-2")});
  ASSERT_EQ(first.added.size(), 1u);  // a record without entries is left out
  ASSERT_EQ(list.size(), 1u);
  const uint64_t id = list[0].id;
  EXPECT_NE(id, 0u);
  EXPECT_EQ(list[0].diffMark, 0u);

  // A path that differs only in case is the same entry, so nothing is reported and the id stays.
  auto same = diffDeviceRecords(list, {record({hid(u"/DEV/A", 1)})});
  EXPECT_TRUE(same.added.empty() && same.changed.empty() && same.removed.empty());
  EXPECT_EQ(list[0].id, id);

  // Only /dev/b is presented, yet the record is recognised by more than its paths: the entry is
  // appended, 1 + 1 = 2, and the device counts as changed, not added.
  auto grown = diffDeviceRecords(list, {record({hid(u"/dev/b", 0)})});
  ASSERT_EQ(grown.changed, std::vector<uint64_t>{id});
  EXPECT_EQ(list[0].interfaces.size(), 2u);
  auto shrunk = diffDeviceRecords(list, {record({hid(u"/dev/a", 1)})});
  EXPECT_TRUE(shrunk.changed.empty() && shrunk.removed.empty());
  EXPECT_EQ(list[0].interfaces.size(), 2u);  // entries are never taken away

  // A record the scan could not see stays listed.
  auto partial = diffDeviceRecords(list, {}, [](const UsbDeviceRecord&) { return true; });
  EXPECT_TRUE(partial.removed.empty());
  EXPECT_EQ(list[0].diffMark, 0u);

  // Without the predicate of the previous call a missing record is removed. The whole record is
  // returned, since its id can no longer be looked up in the list.
  auto gone = diffDeviceRecords(list, {});
  ASSERT_EQ(gone.removed.size(), 1u);
  EXPECT_EQ(gone.removed[0].diffMark, 0u);
  auto back = diffDeviceRecords(list, {record({hid(u"/dev/a", 1)})});
  ASSERT_EQ(back.added.size(), 1u);
  EXPECT_GT(back.added[0], id);  // a replugged device gets a new id
}

TEST(TextConversion, MalformedOrEmptyGivesEmpty) {
  EXPECT_EQ(toWideString(nullptr), u"");
  // 0xC3 opens a two-byte UTF-8 sequence, but "(" is no continuation byte; the whole result is
  // then empty, not cut or patched.
  EXPECT_EQ(toWideString("\xC3("), u"");
  EXPECT_EQ(toWideString("/dev/h\xC3\xA9"), u"/dev/h\u00e9");
  EXPECT_EQ(toNarrowString(u"caf\u00e9"), "caf\xC3\xA9");
}
