// Binding the provider libraries by file name: all or nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "fakes.h"
#include "platform/win32_error.h"
#include "server/devices/provider_binding.h"

namespace {

namespace err = kwplat::err;

TEST(ProviderBinding, AllOrNothing) {
  const std::string folder = KW_PROVIDER_DIR;
  srv::DeviceProviderBinding hid;
  EXPECT_EQ(srv::bindDeviceProvider(hid, nullptr, &folder), err::InvalidParameter);
  EXPECT_FALSE(hid.bound());
  std::string why;
  EXPECT_EQ(srv::bindDeviceProvider(hid, "libNoSuchProvider.so", &folder, &why), err::ModNotFound);
  EXPECT_FALSE(why.empty());
  // The head-tracker library has none of the HID provider's exports.
  const std::string tracker = srv::headTrackerProviderFileName();
  EXPECT_EQ(srv::bindDeviceProvider(hid, tracker.c_str(), &folder, &why), err::ProcNotFound);
  EXPECT_FALSE(hid.bound());
  EXPECT_EQ(hid.engineVersion, nullptr);
  EXPECT_EQ(hid.library, nullptr);

  const std::string name = srv::deviceProviderFileName();
  ASSERT_EQ(srv::bindDeviceProvider(hid, name.c_str(), &folder), 0u);
  EXPECT_TRUE(hid.bound());
  EXPECT_NE(hid.readFeatureReport, nullptr);
  void* module = hid.module;
  EXPECT_EQ(srv::bindDeviceProvider(hid, "libNoSuchProvider.so", &folder), 0u);  // already bound: nothing loaded
  EXPECT_EQ(hid.module, module);

  srv::HeadTrackerProviderBinding ht;
  ASSERT_EQ(srv::bindHeadTrackerProvider(ht, tracker.c_str(), &folder), 0u);
  EXPECT_NE(ht.headTrackingRecenter, nullptr);
}

TEST(ProviderBinding, ManagerCannotStartWithoutTheHidProvider) {
  fake::Dispatcher dispatcher;
  fake::DataProvider data;
  srv::DeviceManagerSetup s;
  s.libraryFolder = std::filesystem::temp_directory_path() / "kw-no-providers-here";
  s.listener = std::make_shared<fake::Listener>();
  srv::DeviceManager dm(std::move(s));
  EXPECT_EQ(dm.start(), err::BadEnvironment);  // no dispatcher yet
  dm.setDispatcher(&dispatcher);
  dm.setDataProvider(&data);
  EXPECT_EQ(dm.start(), err::ModNotFound);
  // Unbound, every command is answered as "no headset".
  dm.handleHidCommand(1, 119, 200, "x", 1);
  ASSERT_EQ(dispatcher.ofType(7).size(), 1u);
  EXPECT_TRUE(dm.presentDevices().empty());
}

}  // namespace
