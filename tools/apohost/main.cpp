// apohost: the audio plug-in outside an audio engine.
//
//   apohost render [--plugin FILE] [--name ENDPOINT] [--inplace] [--settle MS] [--realtime]
//                [--fake-service TRACK.csv] IN.wav OUT.wav
//   apohost live [--plugin FILE] [--sink HEADSET_SINK] [--name ENDPOINT] [--seconds S] [--margin-ms MS]
//                [--fake-service TRACK.csv]
//   apohost register FILE | unregister FILE
//
// live: a 7.1 sink "<headset sink>.velmora3d" appears on the sound server for
// as long as it runs (until SIGINT or SIGTERM, or for S seconds); what plays
// into it is heard binaurally on the headset's sink. --margin-ms: the silence
// queued ahead of the blocks on the headset's sink at the start (5 ms; the
// host widens it by a quarter block when the sink runs dry). The host's share
// of the latency is one block and that margin.
//
// Without --plugin the library is the one the registry names for the
// plug-in's class. The plug-in follows the service of this machine (or of
// $KW_IPC_DIR) as it does inside an audio engine: give it --settle so that
// the service's values arrive before the file starts.
//
// --fake-service: no real service needed. The host itself serves the plug-in
// (the own engine, 3D on, a medium head) and streams its head-tracking
// samples along TRACK.csv (time,w,x,y,z as zp3d-render --orientation reads
// it); set KW_IPC_DIR to a folder of its own when a service runs here.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/library.h"
#include "platform/text.h"
#include "tools/apohost/host.h"
#include "tools/apohost/live.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: apohost render [--plugin FILE] [--name ENDPOINT] [--inplace] [--settle MS] [--realtime] "
               "[--fake-service TRACK.csv] IN.wav OUT.wav\n"
               "       apohost live [--plugin FILE] [--sink HEADSET_SINK] [--name ENDPOINT] [--seconds S] "
               "[--margin-ms MS] [--fake-service TRACK.csv]\n"
               "       apohost register FILE | apohost unregister FILE\n");
  return 2;
}

int registration(const char* file, bool add) {
  kwplat::SharedLibrary lib;
  if (lib.open(file)) return std::fprintf(stderr, "apohost: cannot load %s: %s\n", file, lib.error().c_str()), 1;
  kwcom::DllRegisterServerFn fn = nullptr;
  if (!lib.bind(add ? "DllRegisterServer" : "DllUnregisterServer", fn))
    return std::fprintf(stderr, "apohost: %s has no registration entry\n", file), 1;
  const kwcom::HRESULT h = fn();
  if (kwcom::failed(h)) return std::fprintf(stderr, "apohost: registration failed: 0x%08X\n", uint32_t(h)), 1;
  return 0;
}

std::atomic<bool> gStop{false};

int live(int argc, char** argv) {
  apohost::LiveOptions o;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) return usage();
    ++i;
    if (a == "--plugin") o.plugin = v;
    else if (a == "--sink") o.headsetSink = v;
    else if (a == "--name") o.endpointName = v;
    else if (a == "--fake-service") o.trackFile = v;
    else if (a == "--seconds") {
      char* end = nullptr;
      o.seconds = std::strtod(v, &end);
      if (*end || !(o.seconds > 0 && o.seconds < 1e7)) return usage();
    } else if (a == "--margin-ms") {
      char* end = nullptr;
      o.marginMs = std::strtod(v, &end);
      if (*end || !(o.marginMs >= 0 && o.marginMs <= 1000)) return usage();
    } else {
      return usage();
    }
  }
  struct sigaction sa {};
  sa.sa_handler = [](int) { gStop.store(true); };
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::string error;
  if (!apohost::runLive(o, gStop, error)) {
    std::fprintf(stderr, "apohost: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if ((command == "register" || command == "unregister") && argc == 3) return registration(argv[2], command == "register");
  if (command == "live") return live(argc, argv);
  if (command != "render") return usage();
  apohost::RenderOptions o;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--plugin") {
      const char* v = value();
      if (!v) return usage();
      o.plugin = v;
    } else if (a == "--name") {
      const char* v = value();
      if (!v) return usage();
      o.endpointName = kwplat::toUtf16(v);
    } else if (a == "--settle") {
      const char* v = value();
      char* end = nullptr;
      const unsigned long ms = v ? std::strtoul(v, &end, 10) : 0;
      if (!v || *end || ms > 600000) return usage();
      o.settleMs = static_cast<uint32_t>(ms);
    } else if (a == "--fake-service") {
      const char* v = value();
      if (!v) return usage();
      o.trackFile = v;
    } else if (a == "--inplace") {
      o.inPlace = true;
    } else if (a == "--realtime") {
      o.realtime = true;
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return usage();
  o.input = files[0];
  o.output = files[1];
  std::string error;
  if (!apohost::renderFile(o, error)) {
    std::fprintf(stderr, "apohost: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
