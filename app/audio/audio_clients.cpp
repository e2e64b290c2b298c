/*
 * Plays a sine sweep, records it from a microphone, and turns what a headset plays into spectra,
 * with the FFT wrappers, sample conversion and WAV writer this needs. startSession opens the
 * device and starts one worker, which runs a render or a capture loop until stopWorker signals and
 * joins it. Callers steer the worker through startEvent and the running flag, and learn of
 * progress through events that the loops set. The audio client is used by both sides without a
 * lock, so it is set up before the worker starts and dropped only after it has been joined.
 */
#include "app/audio/audio_clients.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "common/log.h"
#include "platform/audio/wave_format.h"
#include "platform/thread.h"

namespace au = kwplat::audio;

// ---- FFTW -------------------------------------------------------------------------

std::mutex& fftPlannerMutex() {
  // FFTW's planner keeps global state, so creating and destroying plans must be serialised over
  // the whole process. Only fftw_execute may run in several threads at once.
  static std::mutex m;
  return m;
}

// The spectrum of real input is symmetric, so n / 2 + 1 bins hold all of it: 8 samples give 5
// bins. FFTW_ESTIMATE picks a plan without running trial transforms, which keeps construction
// quick.
FftPlanR2C::FftPlanR2C(int n) : n_(n), bins_(n / 2 + 1) {
  std::lock_guard lock(fftPlannerMutex());
  input_ = fftw_alloc_real(static_cast<size_t>(n_));
  output_ = fftw_alloc_complex(static_cast<size_t>(bins_));
  plan_ = fftw_plan_dft_r2c_1d(n_, input_, output_, FFTW_ESTIMATE);
}

FftPlanR2C::~FftPlanR2C() {
  std::lock_guard lock(fftPlannerMutex());
  if (plan_) fftw_destroy_plan(plan_);
  fftw_free(input_);
  fftw_free(output_);
}

// Expects n_ values and room for n_ / 2 + 1 bins in out. No lock is taken, but the work buffers
// belong to the object, so one plan must not be executed by two threads at the same time.
void FftPlanR2C::execute(const float* values, std::complex<double>* out, size_t& count) {
  for (int i = 0; i < n_; ++i) input_[i] = values[i];
  fftw_execute(plan_);
  for (int i = 0; i < bins_; ++i) out[i] = {output_[i][0], output_[i][1]};
  count = static_cast<size_t>(bins_);
}

FftPlanC2R::FftPlanC2R(int n) : bins_(n / 2 + 1), n_(n) {
  std::lock_guard lock(fftPlannerMutex());
  input_ = fftw_alloc_complex(static_cast<size_t>(bins_));
  output_ = fftw_alloc_real(static_cast<size_t>(n_));
  plan_ = fftw_plan_dft_c2r_1d(n_, input_, output_, FFTW_ESTIMATE);
}

FftPlanC2R::~FftPlanC2R() {
  std::lock_guard lock(fftPlannerMutex());
  if (plan_) fftw_destroy_plan(plan_);
  fftw_free(input_);
  fftw_free(output_);
}

// FFTW's complex-to-real transform overwrites its input, so the caller's bins are copied and stay
// intact.
int FftPlanC2R::execute(const std::complex<double>* bins, float* out, size_t& count) {
  for (int i = 0; i < bins_; ++i) {
    input_[i][0] = bins[i].real();
    input_[i][1] = bins[i].imag();
  }
  fftw_execute(plan_);
  // FFTW does not normalise: a forward and an inverse transform together multiply by n_, which
  // this division takes out again.
  for (int i = 0; i < n_; ++i) out[i] = static_cast<float>(output_[i] / n_);
  count = static_cast<size_t>(n_);
  return n_;
}

// ---- Sweep ------------------------------------------------------------------------

std::vector<float> generateSineSweep(double rate, double f1, double f2, double seconds) {
  // Rounded to the nearest sample: half a second at 48000 Hz gives 24000.
  const size_t n = static_cast<size_t>(std::floor(seconds * rate + 0.5));
  std::vector<float> out(n);
  // The logarithm below needs positive frequencies; otherwise the result is silence of the
  // requested length.
  if (n == 0 || f1 <= 0 || f2 <= 0) return out;
  // Taken from the rounded count, so the sweep ends with the last sample even when seconds is no
  // whole number of samples.
  const double T = static_cast<double>(n) / rate;
  const double w1 = 2.0 * M_PI * f1;
  const double L = std::log(f2 / f1);
  // The phase K * (exp(L * t / T) - 1) has the slope w1 * exp(L * t / T), so the frequency rises
  // exponentially from f1 at the start to f2 at T. From 20 to 20000 Hz, the middle of the sweep is
  // at 20 * sqrt(1000), about 632 Hz.
  const double K = w1 * T / L;
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<float>(std::sin(K * (std::exp(L * static_cast<double>(i) / (rate * T)) - 1.0)));
  return out;
}

// Expects -1 to 1. Full scale gives 0x7FFFFF, and -1 gives 0x800001, the two's complement of
// -8388607 cut to 24 bits. Larger values would lose their upper bits in the mask and wrap.
uint32_t toPcm24(float s) { return static_cast<uint32_t>(std::lround(static_cast<double>(s) * 8388607.0)) & 0xFFFFFFu; }

// Needs frames * 6 bytes in out. The position moves on from call to call, and frames after the
// sweep's end are written as zeros, so the buffer is always filled whole. The result counts only
// the frames that came from the sweep.
uint32_t SineSweep::fillStereo24(uint8_t* out, uint32_t frames) {
  uint32_t taken = 0;
  for (uint32_t f = 0; f < frames; ++f) {
    uint32_t v = 0;
    if (position < samples.size()) {
      v = toPcm24(samples[position++]);
      ++taken;
    }
    for (int c = 0; c < 2; ++c) {
      // The same sample goes to both channels, low byte first: 0x123456 is stored as 56 34 12.
      out[f * 6 + c * 3 + 0] = static_cast<uint8_t>(v);
      out[f * 6 + c * 3 + 1] = static_cast<uint8_t>(v >> 8);
      out[f * 6 + c * 3 + 2] = static_cast<uint8_t>(v >> 16);
    }
  }
  return taken;
}

void raiseAudioThreadPriority() {
  // Real-time scheduling needs a right the user may not have; the stream runs
  // at normal priority then, which the device period's buffering absorbs.
  sched_param p{};
  // The lowest real-time priority is enough to run ahead of normal threads, and it leaves higher
  // ones free for others.
  p.sched_priority = std::max(1, sched_get_priority_min(SCHED_FIFO));
  (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);
}

// ---- Spectrum bands ------------------------------------------------------------------

namespace {
// Bands are cut in whole bins, so band i sums bins 7 * i to 7 * i + 6, while the weights below use
// the exact step of 7.5.
constexpr int kBinsPerBand = 7;    // the whole part of 450 / 60
constexpr double kBandStep = 7.5;  // 450 / 60
}  // namespace

// Too short an input gives all zeros rather than a partial spectrum. Each magnitude is weighted by
// the logarithm of its place, and the sum once more by that of the band, so higher bands are
// lifted. For finite input band 0 stays at 0, since log10(1) is 0; band 1 is scaled by log10(2) /
// 7.5, about 0.04.
std::vector<double> spectrumBandHeights(const std::vector<std::complex<double>>& x) {
  std::vector<double> out(kSpectrumBands, 0.0);
  if (x.size() < static_cast<size_t>(kSpectrumBands * kBinsPerBand)) return out;
  for (int i = 0; i < kSpectrumBands; ++i) {
    double s = 0;
    for (int j = 0; j < kBinsPerBand; ++j)
      s += std::abs(x[static_cast<size_t>(kBinsPerBand * i + j)]) * 3.0 * std::log10(j + kBandStep * i + 1.0);
    out[static_cast<size_t>(i)] = std::min(kSpectrumMaxHeight, std::log10(i + 1.0) / kBandStep * s);
  }
  return out;
}

// ---- Calibration recordings ----------------------------------------------------------

std::vector<uint8_t> calibrationWavBytes(const std::vector<float>& samples, const std::vector<uint8_t>& format) {
  au::WaveFormatEx f{};
  // A format too short to hold the structure leaves it zeroed, so the sample size is 0 bits and
  // the data chunk comes out empty.
  if (format.size() >= sizeof f) std::memcpy(&f, format.data(), sizeof f);
  const uint32_t F = static_cast<uint32_t>(sizeof(au::WaveFormatEx)) + f.extraSize;
  // RIFF chunks start at even offsets. An odd chunk gets one pad byte, which counts in the RIFF
  // size but not in the size of the chunk itself.
  const uint32_t pad = F & 1u;
  const uint32_t D = static_cast<uint32_t>(samples.size() * f.bitsPerSample / 8);
  std::vector<uint8_t> out;
  auto put = [&](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  auto put32 = [&](uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    put(b, 4);
  };
  // Everything after the first 8 bytes: the WAVE tag and three chunks, each with a header of 8.
  // With F = 40 and 48000 samples of 32 bits, D is 192000 and the sum 4 + 48 + 12 + 192008 =
  // 192072, for a file of 192080 bytes.
  const uint32_t riffSize = 4 + (8 + F + pad) + (8 + 4) + (8 + D + (D & 1u));
  put("RIFF", 4);
  put32(riffSize);
  put("WAVE", 4);
  put("fmt ", 4);
  put32(F);
  std::vector<uint8_t> record(format.begin(), format.end());
  // Makes the record exactly F bytes, as announced in its chunk header, by zero-filling a short
  // one and cutting a long one.
  record.resize(F, 0);
  put(record.data(), F);
  if (pad) out.push_back(0);
  put("fact", 4);
  put32(4);
  put32(0);  // the sample length field stays 0
  put("data", 4);
  put32(D);
  // The copy stops at the end of the samples. If the format asks for more than 32 bits each, the
  // rest of D is filled with zeros, so the sizes already written stay true.
  const size_t bytes = std::min<size_t>(D, samples.size() * sizeof(float));
  put(samples.data(), bytes);
  out.resize(out.size() + (D - bytes), 0);
  if (D & 1u) out.push_back(0);
  return out;
}

// Returns 0 or an errno value. The file is truncated on opening, so after a failed write it may
// hold only part of the recording.
int writeCalibrationWav(const std::string& path, const std::vector<float>& samples, const std::vector<uint8_t>& format) {
  if (format.size() < sizeof(au::WaveFormatEx)) return EINVAL;
  // The folder is private; a link planted in it is still not followed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  const std::vector<uint8_t> bytes = calibrationWavBytes(samples, format);
  size_t done = 0;
  int rc = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered, so the loop goes on from where it stopped; an
    // interrupted call is repeated.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      rc = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // An error may first show up at close. It is reported only if no earlier one was, so the first
  // cause is kept.
  if (::close(fd) != 0 && rc == 0) rc = errno;
  return rc;
}

// ---- Base client --------------------------------------------------------------------

VelmoraAudioClient::VelmoraAudioClient() = default;

// Derived destructors call stopSession first, because the worker runs their loops on their
// members. By the time this runs there is normally no worker left to join.
VelmoraAudioClient::~VelmoraAudioClient() { stopWorker(); }

// Wakes the worker, waits for it to end and clears the signal again. It must not be called on the
// worker itself, for instance from a callback, as the join would wait for its own thread. Calling
// it without a worker does no harm.
void VelmoraAudioClient::stopWorker() {
  // The stop first: a microphone thread that sees the recording ended must
  // also see that the session ends, or it would deliver what it has.
  stopEvent.set();
  running = false;
  if (worker.joinable()) worker.join();
  stopEvent.reset();
}

// True only when the given event was signalled and has been consumed. A time-out, a poll error and
// a stop all give false; the stop wins if both are signalled and is left set for the loop to see.
bool VelmoraAudioClient::waitFor(kwplat::Event& a, uint32_t timeoutMs) {
  pollfd fds[2] = {{stopEvent.fd(), POLLIN, 0}, {a.fd(), POLLIN, 0}};
  if (kwplat::pollFor(fds, timeoutMs) <= 0) return false;
  if (fds[0].revents != 0) return false;
  return a.tryConsume();
}

// Returns 0 or the first error code. The steps depend on each other: the format is settled before
// initialize, and the event and first buffer are in place before start. After an early return no
// worker is running.
uint32_t VelmoraAudioClient::startSession(const std::shared_ptr<au::IDevice>& device, SessionMode mode) {
  KW::LogI() << "Starting Session";
  // A worker from an earlier session is ended first, so there is never more than one using the
  // client.
  if (worker.joinable()) stopSession();
  if (!device) return au::E_Pointer;
  if (uint32_t rc = device->activateAudioClient(m_audioClient)) {
    KW::LogI() << "Activate fails, m_audioClient: " << static_cast<const void*>(m_audioClient.get());
    return rc;
  }
  int64_t period = 0, minimum = 0;
  if (uint32_t rc = m_audioClient->getDevicePeriod(period, minimum)) return rc;
  // A failure in the previous session leaves this event set; uncleared, the next wait would report
  // Failed at once.
  loopEndedEvent.reset();
  rendering = mode == SessionMode::Render;
  sweepFinished = false;
  if (mode == SessionMode::Capture) {
    if (uint32_t rc = m_audioClient->getMixFormat(mixFormat)) return rc;
    if (isMicrophone()) {
      KW::LogI() << "Starting Microphone capture session";
      if (uint32_t rc = m_audioClient->isFormatSupported(au::ShareMode::Shared, mixFormat)) return rc;
      if (uint32_t rc = m_audioClient->initialize(au::ShareMode::Shared, 0, period, 0, mixFormat)) return rc;
    } else {
      KW::LogI() << "Starting Headset capture session";
      if (uint32_t rc = m_audioClient->isFormatSupported(au::ShareMode::Shared, mixFormat)) return rc;
      // Loopback captures what the headset is playing, so the client reads packets from an output
      // device.
      if (uint32_t rc = m_audioClient->initialize(au::ShareMode::Shared,
                                                  au::StreamFlagLoopback | au::StreamFlagEventCallback, period, 0,
                                                  mixFormat))
        return rc;
    }
    if (uint32_t rc = m_audioClient->setEventHandle(&captureEvent)) return rc;
  } else {
    KW::LogI() << "Starting Headset render session";
    // Two channels of 24 bits make 6 bytes per frame, the layout that fillStereo24 writes. The
    // factor 6 here and in renderLoop depends on it.
    mixFormat = au::makeWaveFormat(2, 48000, 24, false, true, 0x3);
    if (uint32_t rc = m_audioClient->isFormatSupported(au::ShareMode::Exclusive, mixFormat)) return rc;
    if (uint32_t rc = m_audioClient->initialize(au::ShareMode::Exclusive, au::StreamFlagEventCallback, period, period,
                                                mixFormat))
      return rc;
    if (uint32_t rc = m_audioClient->setEventHandle(&renderEvent)) return rc;
    uint32_t frames = 0;
    if (uint32_t rc = m_audioClient->getBufferSize(frames)) return rc;
    // One buffer of silence is queued before the start, so the device has data until the render
    // loop delivers its own.
    std::vector<uint8_t> zeros(static_cast<size_t>(frames) * 6, 0);
    if (uint32_t rc = m_audioClient->writeBuffer(zeros.data(), frames, 0)) return rc;
  }
  if (uint32_t rc = m_audioClient->start()) return rc;
  // Set before the thread exists, because the headset capture loop ends as soon as it finds the
  // flag false.
  running = true;
  if (mode == SessionMode::Capture) worker = kwplat::startThread([this] { captureLoop(); });
  else worker = kwplat::startThread([this] { renderLoop(); });
  KW::LogI() << "Starting Session done";
  return au::S_Ok;
}

uint32_t VelmoraAudioClient::stopSession() {
  KW::LogI() << "Stopping session";
  // The worker has to be gone before the client is stopped and dropped, as the loops use it
  // without a lock.
  stopWorker();
  if (m_audioClient) {
    // A sweep cut short (stopped, failed, the program closing) is not played
    // out: only a finished one's end is still to be heard and recorded.
    if (rendering && !sweepFinished) (void)m_audioClient->dropQueued();
    (void)m_audioClient->stop();
  }
  m_audioClient.reset();
  KW::LogI() << "Session was stopped";
  return 0;
}

// Returns at once; the render loop does the playing, and wait tells how it ended.
void VelmoraAudioClient::playSineSweep() {
  KW::LogI() << "Signal playSineSweep";
  startEvent.set();
}

// A finished sweep is reported ahead of a failure, and a failure ahead of a cancellation, if
// several events are set. A poll error counts as a time-out. The failure and cancel events are not
// consumed, so a later wait still sees them.
VelmoraAudioClient::WaitResult VelmoraAudioClient::wait(std::span<kwplat::Event* const> cancel, uint32_t timeoutMs) {
  KW::LogI() << "Signal wait";
  std::vector<pollfd> fds = {{renderDoneEvent.fd(), POLLIN, 0}, {loopEndedEvent.fd(), POLLIN, 0}};
  for (auto* e : cancel) fds.push_back({e->fd(), POLLIN, 0});
  if (kwplat::pollFor(fds, timeoutMs) <= 0) return WaitResult::TimedOut;
  if (fds[0].revents != 0 && renderDoneEvent.tryConsume()) return WaitResult::Done;
  if (fds[1].revents != 0) return WaitResult::Failed;
  return WaitResult::Cancelled;
}

void VelmoraAudioClient::startCaptureSineSweep() {
  KW::LogI() << "Signal startCaptureSineSweep";
  // stopCaptureSineSweep cleared the flag after the previous recording, and the loop would
  // otherwise end the new one after a single pass.
  running = true;
  // Cleared before the order goes out, so that waitRecording cannot be satisfied by the previous
  // recording.
  recordingEvent.reset();
  startEvent.set();
}

// True only if the awaited event was signalled, which consumes it. A worker that ended after an
// error, a cancellation and a time-out all give false, with no way to tell them apart.
bool VelmoraAudioClient::waitForThread(kwplat::Event& e, std::span<kwplat::Event* const> cancel, uint32_t timeoutMs) {
  std::vector<pollfd> fds = {{e.fd(), POLLIN, 0}, {loopEndedEvent.fd(), POLLIN, 0}};
  for (auto* c : cancel) fds.push_back({c->fd(), POLLIN, 0});
  if (kwplat::pollFor(fds, timeoutMs) <= 0) return false;
  return fds[0].revents != 0 && e.tryConsume();
}

// Becomes true once the microphone loop has taken the order, so a sweep started after that is not
// missed.
bool VelmoraAudioClient::waitRecording(std::span<kwplat::Event* const> cancel, uint32_t timeoutMs) {
  return waitForThread(recordingEvent, cancel, timeoutMs);
}

// The event is set after the receiver's callback has returned, so the samples have been handed
// over by then.
bool VelmoraAudioClient::waitDelivered(std::span<kwplat::Event* const> cancel, uint32_t timeoutMs) {
  return waitForThread(deliveredEvent, cancel, timeoutMs);
}

// Ends the recording but not the worker, which reads the remaining packets, delivers them and goes
// back to waiting. Use waitDelivered to learn when that is done.
void VelmoraAudioClient::stopCaptureSineSweep() {
  KW::LogI() << "Signal stopCaptureSineSweep";
  running = false;
}

// ---- Headset client ---------------------------------------------------------------

VelmoraHeadsetAudioClient::~VelmoraHeadsetAudioClient() { stopSession(); }

// Waits for an order, plays one sweep and waits again. A device error sets loopEndedEvent and ends
// the thread, after which a new session is needed.
uint32_t VelmoraHeadsetAudioClient::renderLoop() {
  raiseAudioThreadPriority();
  au::StreamFormat f;
  (void)au::parseWaveFormat(mixFormat, f);
  for (;;) {
    {
      pollfd fds[2] = {{stopEvent.fd(), POLLIN, 0}, {startEvent.fd(), POLLIN, 0}};
      // The stop is checked first, so an order that arrives together with it is not started.
      if (kwplat::pollFor(fds, kwplat::kInfinite) < 0 || fds[0].revents != 0) return 0;
      if (!startEvent.tryConsume()) continue;
    }
    // The body ends in a break, so it runs at most once per order; an order that comes while
    // running is false plays nothing.
    while (running) {
      sweepFinished = false;
      SineSweep sweep(f.rate, kSweepStartHz, kSweepEndHz, kSweepSeconds);
      KW::LogI() << "Rendering started";
      uint32_t frames = 0;
      if (m_audioClient->getBufferSize(frames) != 0 || frames == 0) {
        loopEndedEvent.set();
        return 0;
      }
      std::vector<uint8_t> buffer(static_cast<size_t>(frames) * 6);
      bool failed = false;
      while (!sweep.done() && running) {
        (void)waitFor(renderEvent, 2000);  // a time-out goes on as if signalled
        // The flag may have been cleared during the wait, and then no further buffer should reach
        // the device.
        if (!running) break;
        // The last, partial buffer is zero-filled and played whole: flagged
        // silent, the sweep's top frames would never be heard.
        sweep.fillStereo24(buffer.data(), frames);
        if (m_audioClient->writeBuffer(buffer.data(), frames, 0) != 0) {
          failed = true;
          break;
        }
      }
      if (failed) {
        loopEndedEvent.set();
        return 0;
      }
      // Done means that the last buffer has been handed over, not that it has been heard. That is
      // why stopSession keeps the queue when sweepFinished is set.
      if (running) {
        KW::LogI() << "Rendering finished";
        sweepFinished = true;
        renderDoneEvent.set();
      }
      break;
    }
  }
}

uint32_t VelmoraHeadsetAudioClient::captureLoop() {
  KW::LogI() << "Start headset capture loopback";
  au::StreamFormat f;
  if (!au::parseWaveFormat(mixFormat, f) || !f.isFloat) return 0;
  FftPlanR2C plan(kSpectrumPoints);
  std::vector<float> block;
  block.reserve(kSpectrumPoints);
  // Has to hold at least kSpectrumPoints / 2 + 1 entries, since execute writes that many without
  // checking.
  std::vector<std::complex<double>> spectrum(kSpectrumVectorSize);
  std::vector<uint8_t> data;
  while (running) {
    {
      pollfd fds[2] = {{stopEvent.fd(), POLLIN, 0}, {captureEvent.fd(), POLLIN, 0}};
      if (kwplat::pollFor(fds, kwplat::kInfinite) < 0 || fds[0].revents != 0) {
        KW::LogE() << "Quit headset capture loopback";
        return 0;
      }
      (void)captureEvent.tryConsume();
    }
    uint32_t frames = 0, flags = 0;
    if (m_audioClient->readPacket(data, frames, flags) != 0) {
      loopEndedEvent.set();
      return 0;
    }
    // A packet with any flag set is left out of the block, as is an empty one.
    if (flags == 0 && frames > 0) {
      const auto* samples = reinterpret_cast<const float*>(data.data());
      // The block never grows past kSpectrumPoints; what is left of the packet that fills it is
      // dropped. Channels are averaged, so 0.2 and 0.4 become 0.3.
      for (uint32_t i = 0; i < frames && block.size() < static_cast<size_t>(kSpectrumPoints); ++i) {
        float sum = 0;
        for (uint16_t c = 0; c < f.channels; ++c) {
          float v;
          std::memcpy(&v, samples + static_cast<size_t>(i) * f.channels + c, sizeof v);
          sum += v;
        }
        block.push_back(sum / static_cast<float>(f.channels));
      }
    }
    if (block.size() < static_cast<size_t>(kSpectrumPoints)) continue;
    size_t count = 0;
    // execute fills only its own bins, so clearing the vector keeps the entries behind them at
    // zero.
    std::fill(spectrum.begin(), spectrum.end(), std::complex<double>());
    plan.execute(block.data(), spectrum.data(), count);
    // Loaded once, so the pointer tested is the one called. The callback runs on this worker,
    // which reads no packets until it returns.
    if (auto* receiver = callbacks.load()) receiver->onSpectrumData(spectrum);
    block.clear();
    if (stopEvent.wait(10)) return 0;  // a short pause between frames
  }
  return 0;
}

// ---- Microphone client ------------------------------------------------------------

VelmoraMicAudioClient::~VelmoraMicAudioClient() { stopSession(); }

// Alternates between idling, where packets are thrown away, and recording, which runs from a start
// order until running turns false. The stop event ends the thread from either state without
// delivering anything.
uint32_t VelmoraMicAudioClient::captureLoop() {
  // Used for the length of a wait below: 4800 frames at 48000 Hz last 100 ms, so one wait takes at
  // most 50 ms.
  uint32_t bufferFrames = 0;
  au::StreamFormat f;
  if (m_audioClient->getBufferSize(bufferFrames) != 0 || !au::parseWaveFormat(mixFormat, f) || !f.isFloat) return 0;
  // Half the buffer's duration, in milliseconds: how long one wait for a packet lasts.
  const uint32_t halfBufferMs = std::max<uint32_t>(1, bufferFrames * 1000u / f.rate / 2);
  KW::LogI() << "Start mic capture loopback";
  // Recordings are one channel: a microphone with more is mixed down, so that
  // the samples and the format delivered with them agree.
  std::vector<uint8_t> monoFormat =
      f.channels == 1 ? mixFormat : au::makeWaveFormat(1, f.rate, 32, true, true, 0x4);
  std::vector<uint8_t> data;
  for (;;) {
    // Idle: wait for a recording order; what the microphone hears meanwhile is dropped.
    {
      pollfd fds[3] = {{stopEvent.fd(), POLLIN, 0}, {startEvent.fd(), POLLIN, 0}, {captureEvent.fd(), POLLIN, 0}};
      if (kwplat::pollFor(fds, kwplat::kInfinite) < 0 || fds[0].revents != 0) {
        KW::LogI() << "Quit mic capture loopback";
        return 0;
      }
      if (!startEvent.tryConsume()) {
        (void)captureEvent.tryConsume();
        uint32_t frames = 0, flags = 0;
        // Emptying the device here keeps old sound out of the next recording.
        do {
          if (m_audioClient->readPacket(data, frames, flags) != 0) {
            loopEndedEvent.set();
            return 0;
          }
        } while (frames > 0);
        continue;
      }
    }
    // Cleared before the recording is announced, so a caller that sees recordingEvent cannot then
    // take the previous delivery for this one.
    deliveredEvent.reset();
    recordingEvent.set();
    std::vector<float> recording;
    // The stop order ends the recording with what had arrived by then, so the
    // packets are read once more after it: a thread that ran late (a busy
    // machine) would otherwise lose the sweep's end, or all of it.
    for (;;) {
      // Read before the packets, not after: a stop that comes while they are being read then leads
      // to one more full pass, and nothing that arrived before it is lost.
      const bool stopped = !running;
      for (;;) {
        uint32_t frames = 0, flags = 0;
        if (m_audioClient->readPacket(data, frames, flags) != 0) {
          loopEndedEvent.set();
          return 0;
        }
        if (frames == 0) break;
        const auto* samples = reinterpret_cast<const float*>(data.data());
        for (uint32_t i = 0; i < frames; ++i) {
          float sum = 0;
          for (uint16_t c = 0; c < f.channels; ++c) {
            float v;
            std::memcpy(&v, samples + static_cast<size_t>(i) * f.channels + c, sizeof v);
            sum += v;
          }
          recording.push_back(sum / static_cast<float>(f.channels));
        }
      }
      if (stopped) break;
      (void)waitFor(captureEvent, halfBufferMs);
      // The session is ending, so the thread leaves without handing over a partial recording.
      if (stopEvent.tryConsume()) return 0;
    }
    if (stopEvent.tryConsume()) return 0;
    // The last second: a longer recording loses its beginning, a shorter one is empty.
    const size_t keep = f.rate;
    // At 48000 Hz a recording of 120000 samples loses its first 72000, and one of 47999 is
    // emptied.
    if (recording.size() < keep) recording.clear();
    else recording.erase(recording.begin(), recording.end() - static_cast<std::ptrdiff_t>(keep));
    // The receiver is called for an empty recording as well, so it has to check the size.
    if (auto* receiver = callbacks.load()) receiver->onCalibrationDataCaptured(recording, monoFormat);
    deliveredEvent.set();
  }
}
