/*
 * Exercises the simulated audio system, the wave format records and the string and watching
 * helpers of the PulseAudio backend. The SimAudio tests change something through the system or a
 * simulated USB bus and then look for the effect through the enumerator, the device objects, the
 * registry mirror and a registered notification client. Effects can arrive after the call that
 * caused them, so these tests poll, wait for a named notification or drain the queue before they
 * check. Each SimAudio test makes its private registry before its audio system, since the system
 * may write its endpoints there. The Pulse tests need no running server: they use literal strings,
 * environment variables and plain files in a temporary folder.
 */
#include <algorithm>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "platform/audio/tests/audio_test_support.h"
#include "platform/audio/pulse_audio.h"
#include "platform/audio/sim_audio.h"
#include "platform/audio/wave_format.h"
#include "platform/registry/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "tools/devsim/inprocess_backend.h"

namespace {

namespace au = kwplat::audio;
namespace reg = kwplat::reg;
using kwtest::RecordingClient;

// A copy of what one endpoint answered at the moment of listing. The instance is that of the
// device the endpoint is connected to, and stays empty when that device cannot be reached.
struct Endpoint {
  std::u16string id, instance;
  au::DataFlow flow;
};

// Takes the active endpoints of both flows, so an unplugged or removed one is absent from the
// result. The checks are EXPECT because gtest's fatal assertions compile only in functions that
// return void.
std::vector<Endpoint> listAll(au::IAudioSystem& sys) {
  std::shared_ptr<au::IDeviceEnumerator> e;
  EXPECT_EQ(sys.createEnumerator(e), 0u);
  std::vector<std::shared_ptr<au::IDevice>> devs;
  EXPECT_EQ(e->enumAudioEndpoints(au::DataFlow::All, au::StateActive, devs), 0u);
  std::vector<Endpoint> out;
  for (auto& d : devs) {
    Endpoint x;
    EXPECT_EQ(d->getId(x.id), 0u);
    EXPECT_EQ(d->getDataFlow(x.flow), 0u);
    std::u16string conn;
    std::shared_ptr<au::IDevice> node;
    std::unique_ptr<au::IPropertyStore> store;
    au::PropVariant v;
    // The instance id is not read from the endpoint itself: the endpoint names its connected
    // device, the enumerator opens that device, and its read-only property store holds the id. The
    // chain stops at the first step that fails and leaves the instance empty without failing the
    // test.
    if (d->connectedDeviceId(conn) == 0 && e->getDevice(conn, node) == 0 && node->openPropertyStore(false, store) == 0 &&
        store->getValue(au::pkey::DeviceInstanceId, v) == 0)
      x.instance = v.text;
    out.push_back(x);
  }
  return out;
}

bool renderKeyExists(const std::u16string& endpointId) {
  reg::UniqueKey k;
  // The store names a key by the id without its flow prefix. The prefix "{0.0.0.00000000}." is 17
  // characters long, so "{0.0.0.00000000}.{nope}" would be looked up as "{nope}".
  return reg::openKey(reg::LocalMachine,
                      std::u16string(au::RenderStoreSubKey) + u"\\" + endpointId.substr(17) + u"\\FxProperties",
                      reg::KeyRead, k.put()) == 0;
}

// Follows one headset through plug, use, unplug and a second plug, and checks at each stage that
// the endpoint list, the notifications and the registry mirror agree.
TEST(SimAudio, PluggingASimulatedHeadsetBringsItsEndpointsAndUnpluggingTakesThem) {
  kwtest::PrivateRegistry registry;
  kwsim::SimBus bus;
  kwsim::InProcessBackend devices(bus);
  auto sys = au::SimAudioSystem::create();
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sys->createEnumerator(e), 0u);
  RecordingClient client;
  // Registered before the devices are attached, so that no endpoint can appear without the client
  // being told.
  ASSERT_EQ(e->registerEndpointNotificationCallback(&client), 0u);
  ASSERT_EQ(sys->attachDevices(devices.backend()), 0u);
  EXPECT_TRUE(listAll(*sys).empty());

  std::string key;
  ASSERT_EQ(bus.plug(*kwsim::modelSpec("headset-1f45"), "1-1", "hs", key), 0u);
  // Two render functions (interfaces 0 and 2) and a capture on interface 2.
  std::vector<Endpoint> eps;
  // Endpoints may turn up one by one, so the list is taken again until it holds three, for at most
  // 1000 rounds of 10 ms, about ten seconds of sleep. More than three also ends the loop and then
  // fails the exact check below.
  for (int i = 0; i < 1000 && eps.size() < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    eps = listAll(*sys);
  }
  ASSERT_EQ(eps.size(), 3u);
  std::vector<std::u16string> instances;
  int captures = 0;
  for (const auto& x : eps) {
    instances.push_back(x.instance);
    // A search from the end that may start no later than position 0 can match only at the start,
    // so this asks whether the id begins with the prefix of its flow.
    EXPECT_EQ(x.id.rfind(x.flow == au::DataFlow::Capture ? au::CaptureIdPrefix : au::RenderIdPrefix, 0), 0u);
    captures += x.flow == au::DataFlow::Capture;
    if (x.flow == au::DataFlow::Render) {
      EXPECT_TRUE(renderKeyExists(x.id)) << "render endpoints are mirrored";
    }
    ASSERT_TRUE(client.waitFor("added", x.id));
  }
  EXPECT_EQ(captures, 1);
  // The same text the HID side puts into the device record's audio paths.
  EXPECT_NE(std::find(instances.begin(), instances.end(), u"USB\\VID_0ECB&PID_1F45&MI_00\\1-1:1.0"), instances.end());
  // The interface number shows up twice, as MI_02 and as the end of 1-1:1.2. The microphone shares
  // interface 2 with one of the outputs, so the three endpoints have just two different instances.
  EXPECT_NE(std::find(instances.begin(), instances.end(), u"USB\\VID_0ECB&PID_1F45&MI_02\\1-1:1.2"), instances.end());

  // The headset's microphone hears its game output (interface 0), not its chat
  // output: what a measurement in the ear records.
  {
    // The two outputs are told apart by interface: the render endpoint on MI_00 is the game
    // output, and the one left over is the chat output.
    std::u16string gameId, chatId, micId;
    for (const auto& x : eps) {
      if (x.flow == au::DataFlow::Capture) micId = x.id;
      else if (x.instance.find(u"&MI_00") != std::u16string::npos) gameId = x.id;
      else chatId = x.id;
    }
    std::shared_ptr<au::IDevice> micDevice;
    ASSERT_EQ(e->getDevice(micId, micDevice), 0u);
    std::unique_ptr<au::IAudioClient> rec;
    ASSERT_EQ(micDevice->activateAudioClient(rec), 0u);
    std::vector<uint8_t> mix;
    ASSERT_EQ(rec->getMixFormat(mix), 0u);
    ASSERT_EQ(rec->initialize(au::ShareMode::Shared, 0, au::kDevicePeriodHns, 0, mix), 0u);
    ASSERT_EQ(rec->start(), 0u);
    // Plays 480 stereo frames (960 samples) at a constant 0.25 and returns the loudest sample the
    // microphone recorded. Reading goes on until a packet comes back empty, which also clears the
    // recording for the next call; sound left over from the game output would otherwise count as
    // heard from the chat output.
    const auto heard = [&](const std::u16string& output) {
      EXPECT_EQ(sys->play(output, std::vector<float>(2 * 480, 0.25f), 2), 0u);
      std::vector<uint8_t> data;
      uint32_t n = 0, flags = 0;
      float top = 0.0f;
      while (rec->readPacket(data, n, flags) == 0 && n > 0)
        for (size_t i = 0; i + sizeof(float) <= data.size(); i += sizeof(float)) {
          float v;
          // The packet is a plain byte buffer, so each sample is copied out instead of being read
          // through a float pointer, which would need aligned data. This relies on the mix format
          // being 32-bit float.
          std::memcpy(&v, data.data() + i, sizeof v);
          top = std::max(top, std::fabs(v));
        }
      return top;
    };
    EXPECT_NEAR(heard(gameId), 0.25f, 1e-6) << "the game output is heard";
    EXPECT_EQ(heard(chatId), 0.0f) << "the chat output is not";
    EXPECT_EQ(rec->stop(), 0u);
  }

  ASSERT_EQ(bus.unplug("hs"), 0u);
  for (const auto& x : eps) {
    // The registry key is looked at after the removal has been announced, because the unplug may
    // return before the endpoint is gone.
    ASSERT_TRUE(client.waitFor("removed", x.id));
    if (x.flow == au::DataFlow::Render) {
      EXPECT_FALSE(renderKeyExists(x.id));
    }
  }
  EXPECT_TRUE(listAll(*sys).empty());
  // Plugging again gives the same ids.
  ASSERT_EQ(bus.plug(*kwsim::modelSpec("headset-1f45"), "1-1", "hs", key), 0u);
  std::vector<Endpoint> again;
  for (int i = 0; i < 1000 && again.size() < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    again = listAll(*sys);
  }
  ASSERT_EQ(again.size(), 3u);
  // The same ids, in whatever order the endpoints come back.
  std::vector<std::u16string> before, after;
  // The fixed bound of 3 holds for both lists, as each was asserted to have exactly that size.
  for (size_t i = 0; i < 3; ++i) {
    before.push_back(eps[i].id);
    after.push_back(again[i].id);
  }
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  // The system was given a bare pointer to a client on this stack frame, so the client has to be
  // taken out before the frame ends.
  ASSERT_EQ(e->unregisterEndpointNotificationCallback(&client), 0u);
  sys->detachDevices();
}

// Sets values from the simulation's side and reads them back through the device object, then
// injects faults, commits a format and removes the endpoint while the device object is still held.
TEST(SimAudio, DrivenStateFaultsAndTheFormatInTheRegistryStore) {
  kwtest::PrivateRegistry registry;
  auto sys = au::SimAudioSystem::create();
  au::SimEndpointSpec spec;
  spec.deviceName = "spk";
  spec.friendlyName = u"Speakers (KAV Velmora Belk)";
  spec.instanceId = u"USB\\VID_0ECB&PID_1F45&MI_00\\x";
  const std::u16string id = sys->addEndpoint(spec);
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sys->createEnumerator(e), 0u);
  std::shared_ptr<au::IDevice> d;
  ASSERT_EQ(e->getDevice(id, d), 0u);

  ASSERT_EQ(sys->setVolume(id, 0.25f), 0u);
  ASSERT_EQ(sys->setMute(id, true), 0u);
  ASSERT_EQ(sys->setPeak(id, 0.5f), 0u);
  // A volume above 1.0 is refused, and the 0.25 read back below shows that the refused call left
  // the earlier value in place.
  EXPECT_EQ(sys->setVolume(id, 1.5f), au::E_InvalidArg);
  float v = 0;
  bool m = false;
  ASSERT_EQ(d->getMasterVolumeScalar(v), 0u);
  EXPECT_FLOAT_EQ(v, 0.25f);
  ASSERT_EQ(d->getMute(m), 0u);
  EXPECT_TRUE(m);
  ASSERT_EQ(d->getPeakValue(v), 0u);
  EXPECT_FLOAT_EQ(v, 0.5f);

  sys->setFault(id, au::SimOp::Peak, au::E_Fail);
  EXPECT_EQ(d->getPeakValue(v), au::E_Fail);
  // This fault names no endpoint, as creating an enumerator is an operation of the whole system;
  // the one above struck the peak reading of a single endpoint.
  sys->setFault({}, au::SimOp::CreateEnumerator, au::E_ServiceNotRunning);
  std::shared_ptr<au::IDeviceEnumerator> e2;
  EXPECT_EQ(sys->createEnumerator(e2), au::E_ServiceNotRunning);
  sys->clearFaults();

  // A committed format reaches the endpoint's registry store as REG_BINARY.
  const auto fmt = au::makeWaveFormat(2, 44100, 24, false, true);
  std::unique_ptr<au::IPropertyStore> store;
  ASSERT_EQ(d->openPropertyStore(false, store), 0u);
  // The store was opened with false, for reading, so a write is denied. Opening it again with true
  // gives one that takes writes, but holds them back until the commit.
  EXPECT_EQ(store->setValue(au::pkey::DeviceFormat, au::PropVariant::bytes(fmt)), au::E_AccessDenied);
  ASSERT_EQ(d->openPropertyStore(true, store), 0u);
  ASSERT_EQ(store->setValue(au::pkey::DeviceFormat, au::PropVariant::bytes(fmt)), 0u);
  EXPECT_NE(sys->format(id), fmt) << "nothing changes before the commit";
  ASSERT_EQ(store->commit(), 0u);
  EXPECT_EQ(sys->format(id), fmt);
  reg::UniqueKey k;
  ASSERT_EQ(reg::openKey(reg::LocalMachine, std::u16string(au::RenderStoreSubKey) + u"\\" + id.substr(17) + u"\\Properties",
                         reg::KeyRead, k.put()),
            0u);
  uint8_t data[64];
  // On the way in, size is the room in the buffer, and on the way out the number of bytes stored.
  // The record here is an extensible one of 40 bytes, so 64 are enough.
  uint32_t size = sizeof data, type = 0;
  ASSERT_EQ(reg::queryValue(k.get(), au::pkey::DeviceFormat, &type, data, &size), 0u);
  EXPECT_EQ(type, reg::RegBinary);
  EXPECT_EQ(std::vector<uint8_t>(data, data + size), fmt);

  ASSERT_EQ(sys->removeEndpoint(id), 0u);
  // A device object obtained earlier outlives its endpoint and must answer with an error. The flow
  // it would return is of no interest, so the out parameter is a temporary that lives until the
  // end of this statement.
  EXPECT_EQ(d->getDataFlow(*std::make_unique<au::DataFlow>()), au::E_DeviceInvalidated);
}

// The store outlives the audio system: an endpoint that comes back in a new
// system takes the format the store keeps for it, unless it brings its own; a
// stored value that is no wave format record is not taken.
TEST(SimAudio, AnEndpointThatComesBackTakesTheFormatTheStoreKeeps) {
  kwtest::PrivateRegistry registry;
  // The three records differ from one another, so the format found later tells where it came from:
  // the store, the endpoint's own spec or the built-in standard.
  const auto kept = au::makeWaveFormat(2, 48000, 24, false, true);
  const auto own = au::makeWaveFormat(1, 16000, 16, false, false);
  const auto standard = au::makeWaveFormat(2, 48000, 16, false, false);
  au::SimEndpointSpec spec;
  spec.deviceName = "spk";
  spec.instanceId = u"USB\\VID_0ECB&PID_1F47&MI_00\\x";
  std::u16string id;
  {
    // This system is gone at the end of the block, so whatever the later ones know of the format
    // can have come only from the registry.
    auto first = au::SimAudioSystem::create();
    id = first->addEndpoint(spec);
    ASSERT_EQ(first->setFormat(id, kept), 0u);
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> stored;  // written into the store before the endpoint comes back
    std::vector<uint8_t> specFormat;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"the kept format", kept, {}, kept},
      {"its own format wins", kept, own, own},
      {"no wave format record", {1, 2, 3}, {}, standard},
  };
  // Writes raw bytes over the stored format, going round the audio system, so that a value no
  // system would commit can be put there too.
  auto store = [&](const std::vector<uint8_t>& bytes) {
    reg::UniqueKey k;
    ASSERT_EQ(reg::createKey(reg::LocalMachine,
                             std::u16string(au::RenderStoreSubKey) + u"\\" + id.substr(17) + u"\\Properties",
                             reg::KeyAllAccess, k.put()),
              0u);
    ASSERT_EQ(reg::setValue(k.get(), au::pkey::DeviceFormat, reg::RegBinary, bytes.data(),
                            static_cast<uint32_t>(bytes.size())),
              0u);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fatal assertion inside the lambda leaves just the lambda, so the failure has to be passed
    // on here to end the test. Writing the value anew in each round keeps a case independent of
    // what the system before it stored.
    ASSERT_NO_FATAL_FAILURE(store(c.stored));
    auto again = au::SimAudioSystem::create();
    au::SimEndpointSpec s = spec;
    s.format = c.specFormat;
    // The same spec has to give the same id, as the id is what leads the new system to the stored
    // format.
    ASSERT_EQ(again->addEndpoint(s), id);
    EXPECT_EQ(again->format(id), c.expected);
  }
  // A system that keeps no store starts every endpoint at the standard format.
  ASSERT_NO_FATAL_FAILURE(store(kept));
  // Created with false, the system does not use the registry: the 24-bit format was stored just
  // above, and the endpoint still starts at 16 bits.
  auto unmirrored = au::SimAudioSystem::create(false);
  EXPECT_EQ(unmirrored->format(unmirrored->addEndpoint(spec)), standard);
}

// Once unregister returns, the caller may destroy its client, so a callback already running has to
// finish first.
TEST(SimAudio, UnregisterWaitsForACallbackInProgress) {
  kwtest::PrivateRegistry registry;
  auto sys = au::SimAudioSystem::create(false);
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sys->createEnumerator(e), 0u);
  struct Slow : RecordingClient {
    // Atomic because the callback may run on another thread than the one that watches these flags.
    std::atomic<bool> inside{false}, done{false};
    uint32_t OnDeviceAdded(const char16_t*) override {
      inside = true;
      // Keeps the callback open long enough for the unregister call to fall into it. If unregister
      // did not wait, it would return while done is still false.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      done = true;
      return 0;
    }
  } slow;
  ASSERT_EQ(e->registerEndpointNotificationCallback(&slow), 0u);
  au::SimEndpointSpec s;
  s.deviceName = "a";
  sys->addEndpoint(s);
  while (!slow.inside) std::this_thread::yield();
  ASSERT_EQ(e->unregisterEndpointNotificationCallback(&slow), 0u);
  EXPECT_TRUE(slow.done);
  // A further endpoint after the unregister, with the queue drained, gives a wrongly kept
  // registration its chance to show before the reference count is checked.
  sys->addEndpoint(s);
  sys->drainNotifications();
  EXPECT_EQ(slow.refs, 0);
}

// The numbers follow from the arguments, stored low byte first: 2 channels of 3 bytes make a frame
// of 6 bytes, and 48000 frames of 6 bytes make 288000 bytes a second, 0x00046500, stored as 00 65
// 04 00.
TEST(WaveFormat, RecordsHaveTheirStoredBytes) {
  const auto b = au::makeWaveFormat(2, 48000, 24, false, false);
  const std::vector<uint8_t> want = {0x01, 0x00, 0x02, 0x00, 0x80, 0xBB, 0x00, 0x00, 0x00, 0x65, 0x04, 0x00,
                                     0x06, 0x00, 0x18, 0x00, 0x00, 0x00};
  EXPECT_EQ(b, want);
  const auto x = au::makeWaveFormat(2, 48000, 32, true, true);
  // The extensible record is the 18-byte one followed by 22 more bytes, and the size field at
  // offset 16 holds that 22. The sub-format begins at offset 24.
  ASSERT_EQ(x.size(), 40u);
  EXPECT_EQ(x[0], 0xFE);
  EXPECT_EQ(x[1], 0xFF);
  EXPECT_EQ(x[16], 22);
  EXPECT_EQ(x[24], 0x03) << "float sub-format";
}

// The interface number comes from the end of the device path, so 1.2 gives MI_02, and the text
// after "usb-" becomes the last part of the id. The hex ids are put in upper case. A bus other
// than USB, an id that is not hex or a path without a USB part gives an empty result.
TEST(Pulse, InstanceIdFromDeviceProperties) {
  EXPECT_EQ(au::pulseInstanceId("usb", "0ecb", "1f45", "pci-0000:00:14.0-usb-0:1:1.0", ""),
            u"USB\\VID_0ECB&PID_1F45&MI_00\\0:1:1.0");
  EXPECT_EQ(au::pulseInstanceId("usb", "0ecb", "1f45", "pci-0000:00:14.0-usb-0:1:1.2", ""),
            u"USB\\VID_0ECB&PID_1F45&MI_02\\0:1:1.2");
  EXPECT_EQ(au::pulseInstanceId("pci", "0ecb", "1f45", "pci-0000:00:14.0-usb-0:1:1.0", ""), u"");
  EXPECT_EQ(au::pulseInstanceId("usb", "zz", "1f45", "pci-0000:00:14.0-usb-0:1:1.0", ""), u"");
  EXPECT_EQ(au::pulseInstanceId("usb", "0ecb", "1f45", "garbage", ""), u"");
}

// Only a local socket with an absolute path gives a result. A leading part in braces is skipped,
// but one that is never closed makes the whole string unusable.
TEST(Pulse, ServerSocketPathOfServerStrings) {
  const struct {
    const char* server;
    const char* socket;
  } cases[] = {
      {"unix:/run/user/1000/pulse/native", "/run/user/1000/pulse/native"},
      {"/tmp/kw/native", "/tmp/kw/native"},
      {"{4a1b}unix:/tmp/kw/native", "/tmp/kw/native"},
      {"unix:/tmp/a/native tcp:host:4713", "/tmp/a/native"},  // the first of a list
      {"tcp:localhost:4713", ""},                            // a network server: nothing to watch
      {"localhost", ""},
      {"{4a1b", ""},
      {"unix:relative/native", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(au::pulseServerSocketPath(c.server), c.socket) << c.server;

  // No server named: where libpulse looks, PULSE_SERVER first.
  const auto saved = [](const char* name) {
    // The value is copied, since a later setenv may overwrite the text getenv points to. An
    // optional keeps a variable that was not set apart from one set to nothing.
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto pulseServer = saved("PULSE_SERVER"), runtime = saved("XDG_RUNTIME_DIR");
  ::setenv("XDG_RUNTIME_DIR", "/run/user/77", 1);
  ::unsetenv("PULSE_SERVER");
  EXPECT_EQ(au::pulseServerSocketPath(""), "/run/user/77/pulse/native");
  ::setenv("PULSE_SERVER", "unix:/srv/p/native", 1);
  // XDG_RUNTIME_DIR is still set here, so this shows that PULSE_SERVER wins over it.
  EXPECT_EQ(au::pulseServerSocketPath(""), "/srv/p/native");
  ::unsetenv("PULSE_SERVER");
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(au::pulseServerSocketPath(""), "");
  // The environment belongs to the whole process, so later tests would see these changes. Both
  // variables are unset at this point, and one that was unset before is rightly left so.
  if (pulseServer) ::setenv("PULSE_SERVER", pulseServer->c_str(), 1);
  if (runtime) ::setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
}

// The server's coming is seen where its socket's folder, or the one above it,
// can be watched; elsewhere a watcher has to ask on its timer.
TEST(Pulse, AServerSocketAppearingIsToldToWatchers) {
  // With automatic reset a successful wait uses up the signal, so each wait below answers for the
  // step just before it.
  kwplat::Event changed(kwplat::Event::Reset::Auto);
  auto nowhere = au::makePulseAudioSystem("unix:/nonexistent-kw-audio/run/native");
  EXPECT_EQ(nowhere->watchService(&changed), au::E_NoInterface);
  auto network = au::makePulseAudioSystem("tcp:localhost:4713");
  EXPECT_EQ(network->watchService(&changed), au::E_NoInterface);

  std::string templ = (std::filesystem::temp_directory_path() / "kwsock-XXXXXX").string();
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  // mkdtemp replaces the X characters in place, so the name is copied after the call.
  const std::string root = templ;
  auto sys = au::makePulseAudioSystem("unix:" + root + "/pulse/native");
  ASSERT_EQ(sys->watchService(&changed), 0u) << "the folder above the socket's is there";
  std::filesystem::create_directory(root + "/other");
  // Waiting for nothing to happen always costs the full time, so it is kept to 300 ms; the waits
  // for a real change may take up to ten seconds on a busy machine but end as soon as it comes.
  EXPECT_FALSE(changed.wait(300)) << "another folder is nothing";
  std::filesystem::create_directory(root + "/pulse");
  EXPECT_TRUE(changed.wait(10000)) << "the socket's folder made";
  std::ofstream(root + "/pulse/log") << "x";
  EXPECT_FALSE(changed.wait(300)) << "another file is nothing";
  // The socket's folder did not exist when the watch began, so the watch has to have moved on into
  // it. An ordinary file serves as the socket here: its appearing under the right name is what
  // counts.
  std::ofstream(root + "/pulse/native") << "x";
  EXPECT_TRUE(changed.wait(10000)) << "the socket made in the folder made later";
  sys->unwatchService(&changed);
  std::filesystem::remove(root + "/pulse/native");
  std::ofstream(root + "/pulse/native") << "x";
  EXPECT_FALSE(changed.wait(300)) << "no longer watched";
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

}  // namespace

namespace {

// Leaves the format unset, so that endpoints made from it start at the standard one.
au::SimEndpointSpec endpointSpec(const char* name, au::DataFlow flow, const char16_t* instance) {
  au::SimEndpointSpec s;
  s.deviceName = name;
  s.flow = flow;
  s.instanceId = instance;
  return s;
}

// Returns an empty id when there is no default or the call fails; a caller that has to tell the
// reasons apart passes rc to get the result code.
std::u16string defaultOf(au::IDeviceEnumerator& e, au::DataFlow flow, au::Role role, uint32_t* rc = nullptr) {
  std::shared_ptr<au::IDevice> d;
  const uint32_t r = e.getDefaultAudioEndpoint(flow, role, d);
  if (rc) *rc = r;
  std::u16string id;
  if (r == 0) {
    EXPECT_EQ(d->getId(id), 0u);
  }
  return id;
}

}  // namespace

// The default is worked out from the choice made for a role and from which endpoints are active,
// so the test changes each of these in turn and checks both the answer and the announcement.
TEST(SimAudio, DefaultEndpointsFollowTheChoiceThePresentEndpointsAndTheirState) {
  kwtest::PrivateRegistry registry;
  auto sys = au::SimAudioSystem::create(false);
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sys->createEnumerator(e), 0u);
  RecordingClient client;
  ASSERT_EQ(e->registerEndpointNotificationCallback(&client), 0u);
  uint32_t rc = 0;
  defaultOf(*e, au::DataFlow::Render, au::Role::Communications, &rc);
  EXPECT_EQ(rc, au::E_NotFound) << "no endpoint, no default";

  // The order matters: game is added before chat and is therefore the first active render
  // endpoint, the one that serves when nothing is chosen.
  const auto game = sys->addEndpoint(endpointSpec("game", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F46&MI_00\\x"));
  const auto chat = sys->addEndpoint(endpointSpec("chat", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F46&MI_02\\x"));
  const auto mic = sys->addEndpoint(endpointSpec("mic", au::DataFlow::Capture, u"USB\\VID_0ECB&PID_1F46&MI_02\\x"));
  // Unchosen: the first active endpoint of the flow, for every role.
  for (au::Role role : {au::Role::Console, au::Role::Multimedia, au::Role::Communications}) {
    EXPECT_EQ(defaultOf(*e, au::DataFlow::Render, role), game);
    EXPECT_EQ(defaultOf(*e, au::DataFlow::Capture, role), mic);
  }
  // The event text carries the flow and then the role as numbers: 0 is render and 1 capture, and 2
  // is the communications role.
  ASSERT_TRUE(client.waitFor("default:0:2", game));
  ASSERT_TRUE(client.waitFor("default:1:2", mic));

  // A choice for one role leaves the others alone and is announced.
  ASSERT_EQ(sys->setDefaultEndpoint(au::DataFlow::Render, au::Role::Communications, chat), 0u);
  EXPECT_EQ(defaultOf(*e, au::DataFlow::Render, au::Role::Communications), chat);
  EXPECT_EQ(defaultOf(*e, au::DataFlow::Render, au::Role::Console), game);
  ASSERT_TRUE(client.waitFor("default:0:2", chat));
  std::shared_ptr<au::IDevice> d;
  ASSERT_EQ(e->getDefaultAudioEndpoint(au::DataFlow::Render, au::Role::Communications, d), 0u);
  std::u16string conn;
  ASSERT_EQ(d->connectedDeviceId(conn), 0u);
  EXPECT_EQ(conn, au::connectedDeviceIdFor(u"USB\\VID_0ECB&PID_1F46&MI_02\\x"));

  // Refused choices change nothing.
  EXPECT_EQ(sys->setDefaultEndpoint(au::DataFlow::Render, au::Role::Communications, mic), au::E_InvalidArg);
  EXPECT_EQ(sys->setDefaultEndpoint(au::DataFlow::Render, au::Role::Communications, u"{0.0.0.00000000}.{nope}"),
            au::E_NotFound);
  // A default belongs to one flow, so a choice for both at once is refused even though the
  // endpoint exists.
  EXPECT_EQ(sys->setDefaultEndpoint(au::DataFlow::All, au::Role::Console, game), au::E_InvalidArg);
  EXPECT_EQ(defaultOf(*e, au::DataFlow::Render, au::Role::Communications), chat);

  // The chosen endpoint unplugged: the first active one serves again, and back.
  ASSERT_EQ(sys->setState(chat, au::StateUnplugged), 0u);
  sys->drainNotifications();
  EXPECT_EQ(defaultOf(*e, au::DataFlow::Render, au::Role::Communications), game);
  ASSERT_EQ(sys->setState(chat, au::StateActive), 0u);
  // The choice outlives the time the endpoint was unplugged: it is passed over while inactive and
  // counts again without being made anew.
  EXPECT_EQ(defaultOf(*e, au::DataFlow::Render, au::Role::Communications), chat);

  // A failing system answers its fault.
  sys->setFault({}, au::SimOp::GetDefault, au::E_ServiceNotRunning);
  defaultOf(*e, au::DataFlow::Render, au::Role::Communications, &rc);
  EXPECT_EQ(rc, au::E_ServiceNotRunning);
  sys->clearFaults();

  // Every render endpoint gone: no default, announced with no id.
  ASSERT_EQ(sys->removeEndpoint(chat), 0u);
  ASSERT_EQ(sys->removeEndpoint(game), 0u);
  defaultOf(*e, au::DataFlow::Render, au::Role::Communications, &rc);
  EXPECT_EQ(rc, au::E_NotFound);
  ASSERT_TRUE(client.waitFor("default:0:2", u""));
  // The capture flow keeps its default, as losing the render endpoints concerns the render flow
  // alone.
  EXPECT_EQ(defaultOf(*e, au::DataFlow::Capture, au::Role::Communications), mic);
  ASSERT_EQ(e->unregisterEndpointNotificationCallback(&client), 0u);
}
