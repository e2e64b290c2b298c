// The audio library's stream clients: the headset client (loopback capture of
// the game output feeding the spectrum, and the calibration sweep rendered on
// it) and the microphone client (the calibration recording), over the
// platform's audio streams; the exponential sine sweep; FFTW plans.
//
// startSession, stopSession and the signalling calls come from the provider's
// device worker or calibration worker, never from two threads at once for one
// client (the provider serialises them). Each client has at most one thread of
// its own; receivers are called on it.
#pragma once

#include <fftw3.h>

#include <atomic>
#include <complex>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/audio/audio_library.h"
#include "platform/audio/audio.h"
#include "platform/sync.h"

// FFTW's planner is one per process: every plan of the program is made and
// destroyed under this one lock (execution needs none).
std::mutex& fftPlannerMutex();

class FftPlanR2C {
 public:
  explicit FftPlanR2C(int n);
  ~FftPlanR2C();
  FftPlanR2C(const FftPlanR2C&) = delete;
  FftPlanR2C& operator=(const FftPlanR2C&) = delete;
  // N floats in, N/2+1 bins out (unscaled); `count` = N/2+1.
  void execute(const float* values, std::complex<double>* out, size_t& count);
  int size() const { return n_; }
  int bins() const { return bins_; }

 private:
  fftw_plan plan_ = nullptr;
  double* input_ = nullptr;
  fftw_complex* output_ = nullptr;
  int n_ = 0;
  int bins_ = 0;
};

class FftPlanC2R {
 public:
  explicit FftPlanC2R(int n);
  ~FftPlanC2R();
  FftPlanC2R(const FftPlanC2R&) = delete;
  FftPlanC2R& operator=(const FftPlanC2R&) = delete;
  // N/2+1 bins in, N values out scaled by 1/N; `count` = N; returns N.
  int execute(const std::complex<double>* bins, float* out, size_t& count);

 private:
  fftw_plan plan_ = nullptr;
  fftw_complex* input_ = nullptr;
  double* output_ = nullptr;
  int bins_ = 0;
  int n_ = 0;
};

// The exponential sine sweep from f1 to f2 Hz over `seconds` at `rate`.
std::vector<float> generateSineSweep(double rate, double f1, double f2, double seconds);
// One sample as 24-bit PCM (lround of s * 8388607, masked to 24 bits).
uint32_t toPcm24(float s);

struct SineSweep {
  SineSweep(double rate, double f1, double f2, double seconds) : samples(generateSineSweep(rate, f1, f2, seconds)) {}
  // Writes the next frames of packed 24-bit stereo (the same bytes on both
  // channels); returns the frames taken from the sweep. The rest of the buffer
  // is zero: the last, partial buffer plays its sweep frames and then silence.
  uint32_t fillStereo24(uint8_t* out, uint32_t frames);
  bool done() const { return position >= samples.size(); }

  uint32_t position = 0;
  std::vector<float> samples;
};

// The sweep the calibration plays: 10 Hz to 5000 Hz in one second.
inline constexpr double kSweepStartHz = 10.0;
inline constexpr double kSweepEndHz = 5000.0;
inline constexpr double kSweepSeconds = 1.0;
// The spectrum transform's size and the length of the vector it delivers.
inline constexpr int kSpectrumPoints = 1201;
inline constexpr size_t kSpectrumVectorSize = 1200;

// The spectrum display's 60 band heights of one frame (display units, at most
// 180; band 0 is always 0); all zero for a frame of fewer than 420 bins.
inline constexpr int kSpectrumBands = 60;
inline constexpr double kSpectrumMaxHeight = 180.0;
std::vector<double> spectrumBandHeights(const std::vector<std::complex<double>>& spectrum);

// A calibration recording as a WAV file: RIFF "WAVE", "fmt " with the format
// record and its extra bytes (padded to an even size), "fact" holding 0,
// "data" with the samples as 32-bit floats.
std::vector<uint8_t> calibrationWavBytes(const std::vector<float>& samples, const std::vector<uint8_t>& format);
// Writes them to `path`, created or emptied, 0600, never through a link;
// 0 or the errno.
int writeCalibrationWav(const std::string& path, const std::vector<float>& samples, const std::vector<uint8_t>& format);

enum class SessionMode { Render = 0, Capture = 1 };

class IVelmoraAudioClient {
 public:
  virtual uint32_t captureLoop() = 0;
  virtual uint32_t renderLoop() = 0;
  virtual ~IVelmoraAudioClient() = default;
};

class VelmoraAudioClient : public IVelmoraAudioClient {
 public:
  VelmoraAudioClient();
  ~VelmoraAudioClient() override;
  uint32_t captureLoop() override { return 0; }
  uint32_t renderLoop() override { return 0; }

  // Opens, starts and runs a stream on `device`; an HRESULT. On a failure the
  // stream obtained so far stays until stopSession.
  uint32_t startSession(const std::shared_ptr<kwplat::audio::IDevice>& device, SessionMode mode);
  // Ends the client thread and releases the stream; safe when never started.
  uint32_t stopSession();

  void playSineSweep();
  // How a wait for the end of the sweep ended.
  enum class WaitResult { Done, Cancelled, TimedOut, Failed };
  // Waits for the end of the sweep, at most `timeoutMs`, or until one of
  // `cancel` is set, or until the render thread has ended without finishing.
  WaitResult wait(std::span<kwplat::Event* const> cancel, uint32_t timeoutMs);
  void startCaptureSineSweep();
  void stopCaptureSineSweep();
  // Waits until the microphone's thread has taken the recording ordered last
  // and keeps what it hears from then on, at most `timeoutMs` or until one of
  // `cancel` is set; true when it records.
  bool waitRecording(std::span<kwplat::Event* const> cancel, uint32_t timeoutMs);
  // Waits until the recording ordered last has been handed to the receiver,
  // at most `timeoutMs` or until one of `cancel` is set; true when delivered.
  bool waitDelivered(std::span<kwplat::Event* const> cancel, uint32_t timeoutMs);

  // The receiver of spectra (headset) or recordings (microphone); read by the
  // client thread at each delivery.
  void setCallbacks(IVAudioDeviceVolumeCallbacks* receiver) { callbacks.store(receiver); }

  const std::vector<uint8_t>& format() const { return mixFormat; }

 protected:
  // Waits for `a` or `stopEvent`, at most timeoutMs; true when `a` fired.
  bool waitFor(kwplat::Event& a, uint32_t timeoutMs);
  virtual bool isMicrophone() const { return false; }

  std::unique_ptr<kwplat::audio::IAudioClient> m_audioClient;
  std::vector<uint8_t> mixFormat;
  std::thread worker;
  std::atomic<bool> running{false};
  bool rendering = false;                    // the session renders the sweep
  std::atomic<bool> sweepFinished{false};    // its last buffer was written
  kwplat::Event startEvent{kwplat::Event::Reset::Auto};
  kwplat::Event stopEvent{kwplat::Event::Reset::Manual};
  kwplat::Event captureEvent{kwplat::Event::Reset::Auto};
  kwplat::Event renderEvent{kwplat::Event::Reset::Auto};
  kwplat::Event renderDoneEvent{kwplat::Event::Reset::Auto};
  // Set by a client thread that ends on a failure, so no waiter waits for it.
  kwplat::Event loopEndedEvent{kwplat::Event::Reset::Manual};
  kwplat::Event recordingEvent{kwplat::Event::Reset::Auto};
  kwplat::Event deliveredEvent{kwplat::Event::Reset::Auto};
  std::atomic<IVAudioDeviceVolumeCallbacks*> callbacks{nullptr};

 private:
  void stopWorker();
  // Waits for `e`, or for the client thread's failure, or for one of `cancel`.
  bool waitForThread(kwplat::Event& e, std::span<kwplat::Event* const> cancel, uint32_t timeoutMs);
};

class VelmoraHeadsetAudioClient : public VelmoraAudioClient {
 public:
  ~VelmoraHeadsetAudioClient() override;
  uint32_t captureLoop() override;
  uint32_t renderLoop() override;
};

class VelmoraMicAudioClient : public VelmoraAudioClient {
 public:
  ~VelmoraMicAudioClient() override;
  uint32_t captureLoop() override;
  uint32_t renderLoop() override { return 0; }

 protected:
  bool isMicrophone() const override { return true; }
};

// The real-time priority a render thread asks for; best effort, never fails.
void raiseAudioThreadPriority();
