// The PulseAudio system against a private PulseAudio daemon that this test
// starts and stops itself; skipped with a message when no daemon can start here.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/audio/pulse_audio.h"
#include "platform/audio/tests/audio_test_support.h"
#include "platform/audio/tests/private_pulse.h"
#include "platform/text.h"

namespace {

namespace au = kwplat::audio;
namespace fs = std::filesystem;

const char* kHeadsetProps =
    "device.bus=usb device.vendor.id=0ecb device.product.id=1f45 device.bus_path=pci-0000:00:14.0-usb-0:1:1.0 "
    "device.description=Headset";
const char* kMicProps =
    "device.bus=usb device.vendor.id=0ecb device.product.id=1f45 device.bus_path=pci-0000:00:14.0-usb-0:1:1.2 "
    "device.description=Headset-Mic";

class PrivatePulse : public kwtest::PrivatePulseDaemon {
 protected:
  std::vector<std::string> devices() const override {
    return {std::string("module-null-sink sink_name=kw_hs sink_properties='") + kHeadsetProps + "'",
            // A capture endpoint of its own (monitors are not endpoints).
            std::string("module-remap-source source_name=kw_mic master=kw_hs.monitor source_properties='") +
                kMicProps + "'"};
  }
};

std::string run(const std::vector<std::string>& argv, const std::string& dir) { return kwtest::runWithPulse(argv, dir); }

TEST_F(PrivatePulse, HeadsetSinksAndSourcesAreEndpointsWithUsbInstanceIds) {
  auto sys = au::makePulseAudioSystem(server());
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sys->createEnumerator(e), 0u);
  std::vector<std::shared_ptr<au::IDevice>> devs;
  ASSERT_EQ(e->enumAudioEndpoints(au::DataFlow::All, au::StateActive, devs), 0u);
  ASSERT_EQ(devs.size(), 2u) << "the sink's monitor source is no endpoint";
  std::map<std::u16string, std::u16string> instanceById;
  for (auto& d : devs) {
    std::u16string id, conn;
    ASSERT_EQ(d->getId(id), 0u);
    ASSERT_EQ(d->connectedDeviceId(conn), 0u);
    std::shared_ptr<au::IDevice> node;
    std::unique_ptr<au::IPropertyStore> store;
    au::PropVariant v;
    ASSERT_EQ(e->getDevice(conn, node), 0u);
    ASSERT_EQ(node->openPropertyStore(false, store), 0u);
    ASSERT_EQ(store->getValue(au::pkey::DeviceInstanceId, v), 0u);
    instanceById[id] = v.text;
  }
  const std::u16string render = au::endpointId("kw_hs", au::DataFlow::Render);
  const std::u16string capture = au::endpointId("kw_mic", au::DataFlow::Capture);
  EXPECT_EQ(instanceById[render], u"USB\\VID_0ECB&PID_1F45&MI_00\\0:1:1.0");
  EXPECT_EQ(instanceById[capture], u"USB\\VID_0ECB&PID_1F45&MI_02\\0:1:1.2");

  std::shared_ptr<au::IDevice> spk;
  ASSERT_EQ(e->getDevice(render, spk), 0u);
  std::unique_ptr<au::IPropertyStore> store;
  ASSERT_EQ(spk->openPropertyStore(false, store), 0u);
  au::PropVariant name, fmt;
  ASSERT_EQ(store->getValue(au::pkey::DeviceFriendlyName, name), 0u);
  EXPECT_EQ(name.text, u"Headset");
  ASSERT_EQ(store->getValue(au::pkey::DeviceFormat, fmt), 0u);
  ASSERT_EQ(fmt.blob.size(), 18u);
  EXPECT_EQ(fmt.blob[14], 16) << "s16le";
  float vol = 0;
  ASSERT_EQ(spk->getMasterVolumeScalar(vol), 0u);
  EXPECT_FLOAT_EQ(vol, 1.0f);

  run({"pactl", "set-sink-volume", "kw_hs", "50%"}, dir_);
  run({"pactl", "set-sink-mute", "kw_hs", "1"}, dir_);
  ASSERT_EQ(e->getDevice(render, spk), 0u);
  bool muted = false;
  ASSERT_EQ(spk->getMasterVolumeScalar(vol), 0u);
  ASSERT_EQ(spk->getMute(muted), 0u);
  EXPECT_NEAR(vol, 0.5f, 0.01f);
  EXPECT_TRUE(muted);
}

TEST_F(PrivatePulse, LoadingAndUnloadingASinkNotifies) {
  auto sys = au::makePulseAudioSystem(server());
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sys->createEnumerator(e), 0u);
  kwtest::RecordingClient client;
  ASSERT_EQ(e->registerEndpointNotificationCallback(&client), 0u);
  std::vector<std::shared_ptr<au::IDevice>> devs;
  ASSERT_EQ(e->enumAudioEndpoints(au::DataFlow::All, au::StateActive, devs), 0u);
  std::string index = run({"pactl", "load-module", "module-null-sink", "sink_name=kw_two",
                           std::string("sink_properties='") + "device.bus=usb device.vendor.id=0ecb device.product.id=1f52 "
                                                              "device.bus_path=pci-0000:00:14.0-usb-0:2:1.0'"},
                          dir_);
  while (!index.empty() && (index.back() == '\n')) index.pop_back();
  ASSERT_FALSE(index.empty());
  const std::u16string id = au::endpointId("kw_two", au::DataFlow::Render);
  ASSERT_TRUE(client.waitFor("added", id));
  run({"pactl", "unload-module", index}, dir_);
  ASSERT_TRUE(client.waitFor("removed", id));
  ASSERT_EQ(e->unregisterEndpointNotificationCallback(&client), 0u);
}

TEST_F(PrivatePulse, TheDefaultSinkIsTheDefaultRenderEndpointOfEveryRoleAndItsChangeIsAnnounced) {
  auto sys = au::makePulseAudioSystem(server());
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sys->createEnumerator(e), 0u);
  kwtest::RecordingClient client;
  ASSERT_EQ(e->registerEndpointNotificationCallback(&client), 0u);
  run({"pactl", "set-default-sink", "kw_hs"}, dir_);
  std::shared_ptr<au::IDevice> d;
  std::u16string id;
  ASSERT_EQ(e->getDefaultAudioEndpoint(au::DataFlow::Render, au::Role::Communications, d), 0u);
  ASSERT_EQ(d->getId(id), 0u);
  EXPECT_EQ(id, au::endpointId("kw_hs", au::DataFlow::Render));

  std::string index = run({"pactl", "load-module", "module-null-sink", "sink_name=kw_chat",
                           std::string("sink_properties='") + "device.bus=usb device.vendor.id=0ecb device.product.id=1f45 "
                                                              "device.bus_path=pci-0000:00:14.0-usb-0:1:1.2'"},
                          dir_);
  ASSERT_FALSE(index.empty());
  const std::u16string chat = au::endpointId("kw_chat", au::DataFlow::Render);
  run({"pactl", "set-default-sink", "kw_chat"}, dir_);
  ASSERT_TRUE(client.waitFor("default:0:2", chat));
  ASSERT_TRUE(client.waitFor("default:0:0", chat));
  for (au::Role role : {au::Role::Console, au::Role::Multimedia, au::Role::Communications}) {
    ASSERT_EQ(e->getDefaultAudioEndpoint(au::DataFlow::Render, role, d), 0u);
    ASSERT_EQ(d->getId(id), 0u);
    EXPECT_EQ(id, chat);
  }
  std::u16string conn;
  ASSERT_EQ(d->connectedDeviceId(conn), 0u);
  EXPECT_EQ(conn, au::connectedDeviceIdFor(u"USB\\VID_0ECB&PID_1F45&MI_02\\0:1:1.2"));
  EXPECT_EQ(e->getDefaultAudioEndpoint(au::DataFlow::All, au::Role::Console, d), au::E_InvalidArg);
  ASSERT_EQ(e->unregisterEndpointNotificationCallback(&client), 0u);
}

}  // namespace
