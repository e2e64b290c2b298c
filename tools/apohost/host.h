// The plug-in host: loads an APO library, drives it exactly as the audio
// engine does (class factory, Initialize with an endpoint, format
// negotiation, LockForProcess, APOProcess per block, UnlockForProcess,
// release, DllCanUnloadNow, unload) and renders WAV files through it.
//
// The host's block thread is the "real-time" thread: process() only copies
// and calls APOProcess; it allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/apo/apo.h"
#include "platform/library.h"

namespace apohost {

inline constexpr uint32_t kSampleRate = 48000;
inline constexpr uint32_t kBlockFrames = 480;
inline constexpr char16_t kDefaultEndpointName[] = u"KAV Velmora Belk Headset";
inline constexpr kwcom::CLSID kBrandleClass = kwcom::makeGuid("D9CC7B25-DFB0-4945-8BB2-91C5F117146D");

class ApoHost {
 public:
  ApoHost() = default;
  ~ApoHost();
  ApoHost(const ApoHost&) = delete;
  ApoHost& operator=(const ApoHost&) = delete;

  // Loads the library at `path`, or with an empty path the one the registry
  // names for the class (its InprocServer32 key).
  [[nodiscard]] bool load(const std::string& path, std::string& error);
  // Creates the object and runs Initialize, IsInputFormatSupported and
  // LockForProcess for float 48 kHz blocks of `inChannels` in, stereo out.
  // `inPlace`: one buffer serves as input and output.
  [[nodiscard]] bool start(uint32_t inChannels, const std::u16string& endpointName, bool inPlace,
                           std::string& error);
  // One block of `frames` (at most kBlockFrames) through APOProcess: `in` is
  // interleaved inChannels, `out` receives interleaved stereo.
  void process(const float* in, float* out, uint32_t frames);
  // UnlockForProcess and release; then the library must agree to be unloaded
  // (DllCanUnloadNow S_OK) and is unloaded. False with the reason otherwise.
  [[nodiscard]] bool stop(std::string& error);

  uint32_t inChannels() const { return inChannels_; }

 private:
  kwplat::SharedLibrary library_;
  kwcom::DllCanUnloadNowFn canUnloadNow_ = nullptr;
  kwcom::DllGetClassObjectFn getClassObject_ = nullptr;
  kwcom::IAudioProcessingObject* apo_ = nullptr;
  kwcom::IAudioProcessingObjectRT* rt_ = nullptr;
  kwcom::IAudioProcessingObjectConfiguration* config_ = nullptr;
  uint32_t inChannels_ = 0;
  bool inPlace_ = false;
  bool locked_ = false;
  std::vector<float> inBuffer_, outBuffer_;
};

struct RenderOptions {
  std::string plugin;  // empty: from the registry
  std::string input, output;
  std::u16string endpointName = kDefaultEndpointName;
  bool inPlace = false;
  // Silent blocks run before the file, paced at the block clock, so that the
  // plug-in's service values (and its fade-in) are in place when it starts.
  uint32_t settleMs = 0;
  // Blocks paced at the block clock instead of as fast as possible.
  bool realtime = false;
  // Non-empty: a stand-in service (see track_service.h) serves the plug-in,
  // turning the head along this orientation track.
  std::string trackFile;
};

// How long the plug-in may take to connect to a stand-in service and ask it
// for its settings.
inline constexpr uint32_t kPluginConnectSeconds = 30;

// Renders input to output (32-bit float stereo WAV) through the plug-in.
[[nodiscard]] bool renderFile(const RenderOptions& options, std::string& error);

}  // namespace apohost
