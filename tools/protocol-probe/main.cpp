// The service protocol from a client's seat:
//
//   protocol-probe [--id N] [--wait-ms MS] [--stay S] [--reconnect-ms MS] REQUEST...
//       connects to server N (1, the service), sends each request in turn and
//       prints every decoded callback on one line; waits up to MS (1000) for an
//       answer after each request; --stay keeps listening S seconds at the end
//       (the client reconnects on its own while the service is gone), checking
//       every --reconnect-ms (or PROTOCOL_PROBE_RECONNECT_MS; 8000 by default).
//   protocol-probe fake-service [--id N]
//       runs the scripted fake service until "q" or a stop signal.
//
// A REQUEST is a request name, with an argument after ':' where it takes one:
// requestBatteryLevel, setSidetoneLevel:5, setCurrentUserProfileId:ID,
// subscribe:107 ... "list" prints the names.
//
// 3D sound from a shell: setApoInstalledState:2 (0 none, 1 the other
// vendor's effects, 2 the suite's own engine) switches 3D on as the desktop
// program does, setBypass3dSound:on|off bypasses it, setAdv3dData:MODE,GROUP,
// HEAD_MM,BODY_CM sets the head data (MODE 1: HEAD_MM counts, else the size
// GROUP 0 small, 1 medium, 2 large), setSpatialSoundType:N, setHeadTrackingOn:
// on|off; requestApoInstalledState, requestBypass3dSound, requestAdv3dData and
// subscribe:113 (head-tracking samples) read them back.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "platform/service.h"
#include "platform/text.h"
#include "protocol/data_dispatcher.h"
#include "protocol/testing/callback_recorder.h"
#include "protocol/testing/fake_service.h"

namespace {

using D = KW::DataDispatcher;
using Call = std::function<void(D&, const std::string&)>;

std::map<std::string, Call> requests() {
  std::map<std::string, Call> m;
#define NOARG(name) m[#name] = [](D& d, const std::string&) { d.name(); };
  NOARG(requestDeviceStatus) NOARG(requestCurrentDeviceInfo) NOARG(requestDeviceList)
  NOARG(requestUnsupportedDeviceCount) NOARG(requestApoInstalledState) NOARG(requestAdv3dData)
  NOARG(requestSpatialSoundType) NOARG(requestBypass3dSound) NOARG(requestLightingOn) NOARG(requestHeadTrackingOn)
  NOARG(requestUserProfiles) NOARG(requestCurrentUserProfileId) NOARG(restoreFactorySettings)
  NOARG(requestLightingPresets) NOARG(requestEqualizerPresets) NOARG(requestCurrentEqualizerPreset)
  NOARG(requestAppLanguage) NOARG(requestWindowLayout) NOARG(requestGameChatBalance)
  NOARG(requestNoiseCancellationState) NOARG(requestBluetoothState) NOARG(requestBatteryLevel)
  NOARG(requestLightingState) NOARG(requestHeadTrackingState) NOARG(recenterHeadTracker) NOARG(requestDeviceValues)
  NOARG(requestFirmwareVersion) NOARG(rebootDevice) NOARG(requestBluetoothPairedDevName) NOARG(requestSidetoneLevel)
  NOARG(requestNoiseReductionState) NOARG(requestVolumeLevelerState) NOARG(requestMicState)
  NOARG(resetDeviceToFactorySettings) NOARG(requestWirelessConnectionState) NOARG(requestSpeechAudioCueState)
#undef NOARG
  auto u16 = [](const std::string& a) { return kwplat::toUtf16(a); };
  auto flag = [](const std::string& a) { return a == "1" || a == "on" || a == "true"; };
  m["setCurrentUserProfileId"] = [u16](D& d, const std::string& a) { d.setCurrentUserProfileId(u16(a)); };
  m["requestCurrentLightingPreset"] = [u16](D& d, const std::string& a) { d.requestCurrentLightingPreset(u16(a)); };
  m["setCurrentEqualizerPreset"] = [u16](D& d, const std::string& a) { d.setCurrentEqualizerPreset(u16(a)); };
  m["requestEqualizerPreset"] = [u16](D& d, const std::string& a) { d.requestEqualizerPreset(u16(a)); };
  m["setAppLanguage"] = [u16](D& d, const std::string& a) { d.setAppLanguage(u16(a)); };
  m["sendTextMessage"] = [](D& d, const std::string& a) { d.sendTextMessage(a); };
  m["setSidetoneLevel"] = [](D& d, const std::string& a) { d.setSidetoneLevel(std::atoi(a.c_str())); };
  m["setLightingState"] = [flag](D& d, const std::string& a) { d.setLightingState(flag(a)); };
  m["setLightingOn"] = [flag](D& d, const std::string& a) { d.setLightingOn(flag(a)); };
  m["setHeadTrackingState"] = [flag](D& d, const std::string& a) { d.setHeadTrackingState(flag(a)); };
  m["setNoiseReductionState"] = [flag](D& d, const std::string& a) { d.setNoiseReductionState(flag(a)); };
  m["setVolumeLevelerState"] = [flag](D& d, const std::string& a) { d.setVolumeLevelerState(flag(a)); };
  m["setSpeechAudioCueState"] = [flag](D& d, const std::string& a) { d.setSpeechAudioCueState(flag(a)); };
  m["setApoInstalledState"] = [](D& d, const std::string& a) {
    d.setApoInstalledState(static_cast<KW::ApoTypeInfo>(std::atoi(a.c_str())));
  };
  m["setSpatialSoundType"] = [](D& d, const std::string& a) {
    d.setSpatialSoundType(static_cast<KW::ApoTypeInfo>(std::atoi(a.c_str())));
  };
  m["setBypass3dSound"] = [flag](D& d, const std::string& a) { d.setBypass3dSound(flag(a)); };
  m["setHeadTrackingOn"] = [flag](D& d, const std::string& a) { d.setHeadTrackingOn(flag(a)); };
  m["setAdv3dData"] = [](D& d, const std::string& a) {
    KW::Adv3dData adv;
    int mode = 0, group = 0;
    float head = 0, body = 0;
    (void)std::sscanf(a.c_str(), "%d,%d,%f,%f", &mode, &group, &head, &body);
    adv.AdvBodyMode = static_cast<uint8_t>(mode);
    adv.HeadSizeGroup = static_cast<int16_t>(group);
    adv.HeadSize = head;
    adv.BodyHeight = body;
    d.setAdv3dData(adv);
  };
  m["subscribe"] = [](D& d, const std::string& a) {
    d.subscribe(static_cast<KW::DataType>(std::atoi(a.c_str())), true);
  };
  return m;
}

// Why the argument of a request cannot be sent; empty when it can. The
// requests that take a number or a switch are checked before anything is
// sent, so that a typing error never reaches the service as some other value.
std::string badArgument(const std::string& name, const std::string& arg) {
  auto whole = [&](long lo, long hi) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(arg.c_str(), &end, 10);
    return !arg.empty() && *end == 0 && errno == 0 && v >= lo && v <= hi;
  };
  auto onOff = [&] { return arg == "1" || arg == "0" || arg == "on" || arg == "off" || arg == "true" || arg == "false"; };
  if (name == "setApoInstalledState" || name == "setSpatialSoundType")
    return whole(0, 2) ? "" : "needs 0 (none), 1 (the other vendor's effects) or 2 (the suite's own engine)";
  if (name == "setBypass3dSound" || name == "setHeadTrackingOn") return onOff() ? "" : "needs on or off";
  if (name == "setAdv3dData") {
    int mode = 0, group = 0, used = 0;
    float head = 0, body = 0;
    const bool read = std::sscanf(arg.c_str(), "%d,%d,%f,%f%n", &mode, &group, &head, &body, &used) == 4 &&
                      static_cast<size_t>(used) == arg.size();
    const bool sane = read && (mode == 0 || mode == 1) && group >= 0 && group <= 2 && head > 50 && head < 300 &&
                      body > 50 && body < 300;
    return sane ? "" : "needs MODE,GROUP,HEAD_MM,BODY_CM: MODE 0 or 1, GROUP 0, 1 or 2, a head of 50 to 300 mm, a "
                       "body of 50 to 300 cm (0,1,152,170)";
  }
  return "";
}

int usage() {
  std::fprintf(stderr,
               "usage: protocol-probe [--id N] [--wait-ms MS] [--stay S] [--reconnect-ms MS] REQUEST...\n"
               "       protocol-probe fake-service [--id N]\n");
  return 2;
}

// A whole positive number of milliseconds, or 0 for anything else.
long milliseconds(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  return (*end || errno || v <= 0 || v > 24L * 3600 * 1000) ? 0 : v;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t id = 1;
  int waitMs = 1000, staySeconds = 0;
  bool fake = false;
  long reconnectMs = 0;
  if (const char* env = std::getenv("PROTOCOL_PROBE_RECONNECT_MS")) {
    reconnectMs = milliseconds(env);
    if (!reconnectMs) {
      std::fprintf(stderr, "PROTOCOL_PROBE_RECONNECT_MS must be a number of milliseconds: %s\n", env);
      return 2;
    }
  }
  std::vector<std::string> script;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--id") && i + 1 < argc)
      id = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (!std::strcmp(argv[i], "--wait-ms") && i + 1 < argc)
      waitMs = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--stay") && i + 1 < argc)
      staySeconds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--reconnect-ms") && i + 1 < argc) {
      reconnectMs = milliseconds(argv[++i]);
      if (!reconnectMs) {
        std::fprintf(stderr, "--reconnect-ms needs a number of milliseconds: %s\n", argv[i]);
        return 2;
      }
    } else if (!std::strcmp(argv[i], "fake-service"))
      fake = true;
    else
      script.push_back(argv[i]);
  }
  if (fake) {
    kwplat::blockStopSignals();
    KW::testing::FakeService service(id);
    if (const uint32_t rc = service.start()) {
      std::printf("fake service %u failed to start: %u\n", id, rc);
      return 1;
    }
    std::printf("fake service %u listening\n", id);
    std::fflush(stdout);
    kwplat::waitForConsoleQuit();
    service.stop();
    return 0;
  }
  const auto table = requests();
  if (script.empty()) return usage();
  if (script[0] == "list") {
    for (const auto& [name, call] : table) std::printf("%s\n", name.c_str());
    return 0;
  }
  for (const auto& r : script) {
    const size_t colon = r.find(':');
    const std::string name = r.substr(0, colon);
    if (!table.count(name)) {
      std::fprintf(stderr, "unknown request: %s\n", r.c_str());
      return 2;
    }
    if (const std::string why = badArgument(name, colon == std::string::npos ? "" : r.substr(colon + 1)); !why.empty()) {
      std::fprintf(stderr, "bad argument: %s %s\n", r.c_str(), why.c_str());
      return 2;
    }
  }

  KW::DataDispatcherOptions options;
  options.serverId = id;
  if (reconnectMs) options.reconnectPeriod = std::chrono::milliseconds(reconnectMs);
  D dispatcher(std::make_unique<KW::MsgIpcClient>(), options);
  KW::testing::CallbackRecorder recorder;
  recorder.setSink([](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  const uint32_t rc = dispatcher.addCallbacks(&recorder);
  if (rc) std::printf("connection start failed: %u (retrying)\n", rc);
  const bool up = recorder.waitFor("onServiceConnected", std::chrono::milliseconds(waitMs * 3));
  if (!up) std::printf("no service on server %u\n", id);
  // The service answers the connection's own subscriptions first; let those
  // lines pass so each request's answer follows its own request line.
  const auto settleUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (up && std::chrono::steady_clock::now() < settleUntil &&
         recorder.waitForCount(recorder.count() + 1, std::chrono::milliseconds(200))) {
  }
  for (const auto& r : script) {
    const size_t colon = r.find(':');
    const std::string name = r.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : r.substr(colon + 1);
    std::printf("> %s\n", r.c_str());
    std::fflush(stdout);
    const size_t before = recorder.count();
    table.at(name)(dispatcher, arg);
    recorder.waitForCount(before + 1, std::chrono::milliseconds(waitMs));
  }
  if (staySeconds > 0) std::this_thread::sleep_for(std::chrono::seconds(staySeconds));
  dispatcher.detachCallbacks(&recorder);
  return up ? 0 : 1;
}
