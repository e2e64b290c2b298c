// The spectrum display's data source and painted item, and the calibration
// wizard's state machine, level meter and recordings.
#include <sndfile.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QThread>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "app/audio/audio_dev_provider.h"
#include "app/properties/calibration.h"
#include "app/properties/spectrum_analyser.h"
#include "app/tests/audio_receiver.h"
#include "platform/audio/wave_format.h"

namespace {

namespace au = kwplat::audio;
using Spectrum = std::vector<std::complex<double>>;
using Source = SpectrumAnalizerDataSource;

// A spectrum whose band `band` is `height` high (one bin, the band's first).
Spectrum withBand(int band, double height) {
  // 1200 bins are more than the bands need: 60 bands of seven bins each end at bin 419. The
  // remaining bins stay zero.
  Spectrum s(1200);
  // Band 0 must stay out of the division below, where log10(0 + 1) is 0. It therefore gets an
  // all-zero spectrum, whatever height is asked for.
  if (band > 0) {
    // Inverts the band weighting, so that the source computes exactly the wanted height. For band
    // 5 and height 25 the divisor is log10(6) * 3 * log10(38.5), about 3.70, and m is 187.5 /
    // 3.70, about 50.7.
    const double m = height * 7.5 / (std::log10(band + 1.0) * 3.0 * std::log10(7.5 * band + 1.0));
    s[static_cast<size_t>(7 * band)] = {m, 0.0};
  }
  return s;
}

// Checks the conversion from bins to bar heights as a pure function, without a source object:
// silence, the silent band 0, the upper limit, one known height and a spectrum too short for the
// bands.
TEST(SpectrumBands, HeightsFromTheSpectrum) {
  EXPECT_EQ(Source::bandHeights(Spectrum(1200)), std::vector<double>(60, 0.0)) << "zeros";
  Spectrum loud(1200);
  // Fills the seven bins of band 0 with a huge value, so that its 0 below cannot come from a lack
  // of signal.
  for (size_t i = 0; i < 7; ++i) loud[i] = {1e12, 0};
  // Bin 213 lies inside band 30, which covers bins 210 to 216. A peak away from the band's first
  // bin must count as well.
  loud[7 * 30 + 3] = {1e12, 0};
  const auto h = Source::bandHeights(loud);
  EXPECT_EQ(h[0], 0.0) << "band 0 is always 0";
  EXPECT_EQ(h[30], 180.0) << "at most 180";
  EXPECT_NEAR(Source::bandHeights(withBand(5, 25.0))[5], 25.0, 1e-9);
  EXPECT_EQ(Source::bandHeights(Spectrum(100)), std::vector<double>(60, 0.0)) << "too short: nothing";
}

TEST(SpectrumSource, BarsFallTenPerTickFrom200msAfterTheLastFrame) {
  Source src;
  int64_t now = 0;
  // The lambda reads now by reference, so assigning to now moves the source's time and the test
  // needs no real waiting.
  src.setClockForTesting([&] { return now; });
  src.onDrawSpectrumAnalizer(withBand(5, 25.0));
  now = 150'000'000;
  src.drawFallingLines();
  EXPECT_NEAR(src.history()[0][5], 25.0, 1e-9) << "not yet";
  // The ticks come at 200, 250, 300 and 350 ms after the frame. The height goes 25, 15, 5 and then
  // 0: the third fall would reach -5 and is held at 0, where the fourth leaves it.
  for (double expected : {15.0, 5.0, 0.0, 0.0}) {
    now += 50'000'000;
    src.drawFallingLines();
    EXPECT_NEAR(src.history()[0][5], expected, 1e-9);
  }
}

// Resting bars cost no wake-ups: the fall tick runs only while some bar is up
// and the fall is not paused, and silence after silence does not start it.
TEST(SpectrumSource, FallTicksOnlyWhileABarIsUp) {
  Source src;
  int64_t now = 0;
  src.setClockForTesting([&] { return now; });
  now = 300'000'000;
  src.drawFallingLines();
  EXPECT_FALSE(src.fallTicking()) << "nothing up from the start";
  src.onDrawSpectrumAnalizer(Spectrum(1200));
  EXPECT_FALSE(src.fallTicking()) << "silence lifts nothing";

  // This frame arrives at 300 ms on the fake clock, so the wait before the fall is counted from
  // there.
  src.onDrawSpectrumAnalizer(withBand(5, 25.0));
  EXPECT_TRUE(src.fallTicking()) << "a bar is up";
  // The trail keeps older layers up until every layer has fallen to the bottom.
  for (int tick = 0; tick < 3 && src.fallTicking(); ++tick) {
    // A step of 250 ms is longer than the 200 ms hold after the last frame, so the first tick
    // already lowers the bar.
    now += 250'000'000;
    src.drawFallingLines();
  }
  EXPECT_TRUE(src.fallTicking()) << "the first ticks still move the bar";
  // The limit of ten ticks ends the loop even if the source never stops ticking; the expectation
  // after it then fails instead of the test hanging.
  for (int tick = 0; tick < 10 && src.fallTicking(); ++tick) {
    now += 50'000'000;
    src.drawFallingLines();
  }
  EXPECT_FALSE(src.fallTicking()) << "all bars rest";
  for (const auto& layer : src.history()) EXPECT_EQ(layer, std::vector<double>(60, 0.0));

  // Paused (the window hidden or minimized): frames change the history but
  // start no tick and ask for no picture; the resume draws the latest frame
  // once and starts the tick, which stops again once the bars rest.
  src.doPause();
  // The count is taken after the pause, so a repaint caused by the pause itself would not disturb
  // the comparison.
  const int repaintsBeforePause = src.repaintRequests();
  // Two frames in different bands show that the history still shifts during the pause: the later
  // one lands in layer 0 and pushes this one to layer 1.
  src.onDrawSpectrumAnalizer(withBand(8, 30.0));
  src.onDrawSpectrumAnalizer(withBand(12, 40.0));
  EXPECT_NEAR(src.history()[0][12], 40.0, 1e-9);
  EXPECT_NEAR(src.history()[1][8], 30.0, 1e-9);
  EXPECT_FALSE(src.fallTicking());
  EXPECT_EQ(src.repaintRequests(), repaintsBeforePause) << "a picture asked for while paused";
  src.doResume();
  // Exactly one request for the two frames received meanwhile: the resume does not replay them one
  // by one.
  EXPECT_EQ(src.repaintRequests(), repaintsBeforePause + 1) << "the resume shows the frames of the pause";
  EXPECT_TRUE(src.fallTicking());
  for (int tick = 0; tick < 20 && src.fallTicking(); ++tick) {
    now += 250'000'000;
    src.drawFallingLines();
  }
  EXPECT_FALSE(src.fallTicking());
  EXPECT_EQ(src.history()[1][8], 0.0);
  EXPECT_EQ(src.history()[0][12], 0.0);
}

// Pausing is a state and not a nesting depth, and connecting twice must not deliver frames twice.
// Both matter because window and device events can repeat without a matching opposite.
TEST(SpectrumSource, PauseCountsOnlyWhileRunningAndConnectionsAreUnique) {
  Source src;
  ASSERT_TRUE(src.fallEnabled());
  src.doPause();
  src.doPause();
  src.doResume();
  // One resume undoes both pauses, because the second pause found the fall already stopped and was
  // not counted.
  EXPECT_TRUE(src.fallEnabled()) << "pause, pause, resume";
  EXPECT_EQ(src.pauseCount(), 0);
  src.doResume();
  EXPECT_TRUE(src.fallEnabled()) << "resume alone changes nothing";
  EXPECT_EQ(src.pauseCount(), 0);

  // With a doubled connection each frame would be pushed twice: band 7 would fill layers 0 and 1,
  // and band 3 would move down to layer 2. The checks on layers 1 and 2 below would catch that.
  src.onDeviceConnected();
  src.onDeviceConnected();
  // Running the event loop after each call lets any handler queued to this thread finish before
  // the next step depends on it.
  QCoreApplication::processEvents();
  src.onSpectrumData(withBand(3, 40.0));
  QCoreApplication::processEvents();
  src.onSpectrumData(withBand(7, 50.0));
  QCoreApplication::processEvents();
  EXPECT_NEAR(src.history()[0][7], 50.0, 1e-9);
  EXPECT_NEAR(src.history()[1][3], 40.0, 1e-9) << "one shift per frame";
  EXPECT_EQ(src.history()[2][3], 0.0);
  src.onDeviceDisconnected();
  QCoreApplication::processEvents();
  EXPECT_FALSE(src.fallEnabled());
  src.onSpectrumData(withBand(9, 60.0));
  QCoreApplication::processEvents();
  EXPECT_EQ(src.history()[0][9], 0.0) << "no frames while disconnected";
}

// Paints two known frames into an image and measures the bars by counting lit pixels. A band's bar
// starts at x = 3 * band, so bands 10 and 20 are read at columns 30 and 60.
TEST(SpectrumCtrl, PaintsFiveLayersOfBarsFromTheHistory) {
  Source src;
  SpectrumAnalizerCtrl ctrl;
  ctrl.setDataSource(&src);
  src.onDrawSpectrumAnalizer(withBand(10, 100.0));
  src.onDrawSpectrumAnalizer(withBand(20, 50.0));
  // 200 rows leave room above the highest possible bar of 180, so no bar is cut off at the top.
  QImage img(172, 200, QImage::Format_ARGB32);
  img.fill(Qt::black);
  {
    // The inner scope ends the painter before the image's pixels are read.
    QPainter p(&img);
    ctrl.paint(&p);
  }
  // Counts the rows painted in one column. The background is black, so a red part above 0 means
  // that something was drawn there.
  auto litRows = [&](int x) {
    int n = 0;
    for (int y = 0; y < 200; ++y) n += qRed(img.pixel(x, y)) > 0;
    return n;
  };
  EXPECT_NEAR(litRows(30), 100, 2) << "band 10 at x = 30, one frame old";
  EXPECT_NEAR(litRows(60), 50, 2) << "band 20 at x = 60, newest";
  // Row 190 is near the bottom and inside both bars, so the comparison sees the layers' brightness
  // and not their height.
  EXPECT_GT(qRed(img.pixel(60, 190)), qRed(img.pixel(30, 190))) << "the newest layer is the brightest";
  EXPECT_LE(litRows(90), 2) << "a band of height 0 is a dot at the bottom";
  EXPECT_EQ(litRows(0), 0) << "band 0 is never drawn";
}

// ---- calibration -----------------------------------------------------------------

class FakeStore : public CallbackStore {
 public:
  bool getVolume(ControllerType, float&, bool&) override { return false; }
  bool setMicVolume(double) override { return false; }
  // Without a peak the caller's level is left untouched and false is returned; the wizard must
  // then rely on the value it already has.
  bool getPeakLevel(ControllerType type, float& level) override {
    lastPeakType = type;
    if (hasPeak) level = peak;
    return hasPeak;
  }
  void deactivateCallbacks() override { ++deactivations; }
  void activateCallbacks() override { ++activations; }
  // Only counts the request. The end of a measurement comes from the test itself, through
  // onCalibrationFinished or onCalibrationFailed, so a test chooses when and whether it arrives.
  int ProcessCalibration() override { return ++measurements; }
  void startCalibration() override { ++starts; }
  void stopCalibration() override { ++stops; }
  float peak = 0;
  bool hasPeak = true;
  ControllerType lastPeakType = ControllerType::GameOut;
  int deactivations = 0, activations = 0, measurements = 0, starts = 0, stops = 0;
};

using C = CalibrationProperty;

// Walks the wizard by a table. Each row gives the state before and after one press of next, with
// the store's running totals, so a measurement requested twice or in the wrong step shows in the
// row where it happens.
TEST(Calibration, TheWizardStepsThroughBothEars) {
  C cal;
  FakeStore store;
  cal.slotSetAudioLibrary(&store);
  EXPECT_EQ(store.calibrationCallbacks, &cal);
  QSignalSpy changed(&cal, &C::calibratitionStateChanged);
  const struct {
    C::CalibratitionState from, to;
    int measurements, starts;
    bool meter;  // the level meter is read after the step (the check steps only)
  } steps[] = {
      {C::STATE_START_CALIBRATION, C::STATE_CHECK_LEFT_EAR, 0, 1, true},
      {C::STATE_CHECK_LEFT_EAR, C::STATE_ANALYZE_LEFT, 1, 1, false},
      {C::STATE_ANALYZE_LEFT, C::STATE_ANALYZE_LEFT, 1, 1, false},  // not ended yet: stays
      {C::STATE_CHECK_RIGHT_EAR, C::STATE_ANALYZE_RIGHT, 2, 1, false},
      {C::STATE_UNPLUG_MIC, C::STATE_PREPARE_VERIFY_QUALITY, 2, 1, false},
      {C::STATE_PREPARE_VERIFY_QUALITY, C::STATE_VERIFY_QUALITY, 2, 1, false},
      {C::STATE_VERIFY_QUALITY, C::STATE_TEST_CALIBRATION, 2, 1, false},
      {C::STATE_TEST_CALIBRATION, C::STATE_TEST_CALIBRATION, 2, 1, false},
  };
  for (const auto& s : steps) {
    // Next does not leave an analyse step; only the end of the measurement does. Before the row
    // that starts at the right ear's check, the test therefore reports the left ear's measurement
    // as finished.
    if (cal.calibratitionState() == C::STATE_ANALYZE_LEFT && s.from == C::STATE_CHECK_RIGHT_EAR) {
      cal.onCalibrationFinished();  // on the worker; carried to this thread
      QCoreApplication::processEvents();
      EXPECT_TRUE(cal.levelTimerActive()) << "the right ear's check reads the meter";
    }
    if (cal.calibratitionState() == C::STATE_ANALYZE_RIGHT && s.from == C::STATE_UNPLUG_MIC) {
      cal.onCalibrationFinished();
      QCoreApplication::processEvents();
    }
    // Stops the test at the first wrong state, since the rows after it build on this one.
    ASSERT_EQ(cal.calibratitionState(), s.from);
    const int before = changed.count();
    cal.setNextCalibratitionState();
    EXPECT_EQ(cal.calibratitionState(), s.to) << int(s.from);
    // The signal comes even when the state stays the same, as in the third row and the last.
    EXPECT_EQ(changed.count(), before + 1) << "announced in every case";
    EXPECT_EQ(store.measurements, s.measurements) << int(s.from);
    EXPECT_EQ(store.starts, s.starts);
    EXPECT_EQ(cal.levelTimerActive(), s.meter) << int(s.from);
  }
  // The right ear was measured last, so its file name is the one still set.
  EXPECT_TRUE(cal.recordFileName().endsWith("/_KAVVelmorine_/hRmp_RightRuvel_Kemar_48kHz.wav")) << cal.recordFileName().toStdString();
  // Set directly, because next does not move on from the test step where the table ended.
  cal.setCalibratitionState(C::STATE_FINISH_CALIBRATION);
  cal.setNextCalibratitionState();
  EXPECT_EQ(store.stops, 1);
  cal.acceptPressed();
  EXPECT_EQ(store.activations, 1);
}

// Covers the ends that do not follow the normal path: one that arrives after the wizard was
// closed, one that reports a failure, and a wizard that has no store at all.
TEST(Calibration, LateAndFailedEndsOfAMeasurement) {
  C cal;
  FakeStore store;
  cal.slotSetAudioLibrary(&store);
  cal.setNextCalibratitionState();  // check left
  cal.setNextCalibratitionState();  // analyse left, measurement requested
  // The headset goes away: back to the start; the measurement's late end must
  // not move the closed wizard.
  cal.setCalibratitionState(C::STATE_START_CALIBRATION);
  EXPECT_FALSE(cal.levelTimerActive()) << "the wizard left its check steps";
  // The event loop must run before the checks, since the wizard handles the end on this thread and
  // not inside the call.
  cal.onCalibrationFinished();
  QCoreApplication::processEvents();
  EXPECT_EQ(cal.calibratitionState(), C::STATE_START_CALIBRATION);
  EXPECT_EQ(cal.measurementPhase(), 0);
  cal.setNextCalibratitionState();
  cal.setNextCalibratitionState();
  EXPECT_EQ(store.measurements, 2) << "the next try measures again";
  // A failed measurement returns to the ear's check step, marked failed.
  QSignalSpy failed(&cal, &C::measurementFailedChanged);
  cal.onCalibrationFailed(0x88890004u);
  QCoreApplication::processEvents();
  EXPECT_EQ(cal.calibratitionState(), C::STATE_CHECK_LEFT_EAR);
  EXPECT_TRUE(cal.measurementFailed());
  EXPECT_EQ(failed.count(), 1);
  EXPECT_TRUE(cal.levelTimerActive());
  cal.setNextCalibratitionState();
  EXPECT_EQ(store.measurements, 3);
  EXPECT_FALSE(cal.measurementFailed()) << "cleared by the next request";
  // Without a store nothing is measured and the wizard waits in the analyse step.
  C lone;
  // The three presses reach the left ear's check, then its analyse step, and then try in vain to
  // leave it.
  lone.setNextCalibratitionState();
  lone.setNextCalibratitionState();
  lone.setNextCalibratitionState();
  EXPECT_EQ(lone.calibratitionState(), C::STATE_ANALYZE_LEFT);
}

TEST(Calibration, MicLevelIsThePeakTimesAThousand) {
  C cal;
  FakeStore store;
  cal.slotSetAudioLibrary(&store);
  QSignalSpy level(&cal, &C::micLevelChanged);
  store.peak = 0.25f;
  cal.onTimer();
  EXPECT_EQ(level.count(), 0) << "only in the check steps";
  cal.setNextCalibratitionState();
  cal.onTimer();
  EXPECT_EQ(cal.micLevel(), 250);
  // The fake starts with GameOut here, so ChatIn proves that the microphone's level was asked for.
  EXPECT_EQ(store.lastPeakType, ControllerType::ChatIn);
  store.hasPeak = false;
  cal.onTimer();
  EXPECT_EQ(cal.micLevel(), 250) << "a tick without a reading repeats the last";
  // One signal for the reading and one for the tick without a reading; the tick in the start step
  // gave none.
  EXPECT_EQ(level.count(), 2);
}

// Reads four bytes at any offset; memcpy avoids an unaligned access. The bytes are taken in the
// machine's own order, which must be little-endian to match the file, and at + 4 must not exceed
// the size of b.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

// Checks the header byte by byte for format records of 40 and 18 bytes. With F as the record's
// size, the fact chunk starts at 20 + F, the data chunk at 32 + F and the samples at 40 + F.
TEST(CalibrationWav, TheFileLayout) {
  const std::vector<float> samples(48000, 0.5f);
  const struct {
    std::vector<uint8_t> format;
    uint32_t F;
  } cases[] = {
      {au::makeWaveFormat(1, 48000, 32, true, true, 0x4), 40},
      {au::makeWaveFormat(1, 48000, 32, true, false), 18},
  };
  for (const auto& c : cases) {
    const auto b = C::wavBytes(samples, c.format);
    ASSERT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), c.F);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 20, b.begin() + 20 + c.F), c.format);
    EXPECT_EQ(std::string(b.begin() + 20 + c.F, b.begin() + 24 + c.F), "fact");
    EXPECT_EQ(le32(b, 24 + c.F), 4u);
    EXPECT_EQ(le32(b, 28 + c.F), 0u) << "the sample length stays 0";
    EXPECT_EQ(std::string(b.begin() + 32 + c.F, b.begin() + 36 + c.F), "data");
    // 48000 samples of four bytes each.
    EXPECT_EQ(le32(b, 36 + c.F), 192000u);
    EXPECT_EQ(b.size(), 40 + c.F + 192000u);
    // The RIFF size leaves out its own eight-byte chunk header. For F = 40 the file has 192080
    // bytes and the field holds 192072.
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    float first;
    std::memcpy(&first, &b[40 + c.F], 4);
    EXPECT_EQ(first, 0.5f);
  }
  // An odd format size is padded, and every later offset moves by one.
  auto odd = au::makeWaveFormat(1, 48000, 32, true, false);
  // Bytes 16 and 17 of the record hold the count of extra bytes after the 18-byte base, so the
  // count must match the byte appended next.
  odd[16] = 1;  // one extra byte
  odd.push_back(0x5A);
  const auto b = C::wavBytes({1.0f}, odd);
  // The chunk size stays 19 without the pad, as RIFF requires. The record fills bytes 20 to 38,
  // the pad is byte 39 and the next chunk starts at the even offset 40.
  EXPECT_EQ(le32(b, 16), 19u);
  EXPECT_EQ(b[38], 0x5A) << "the record's last byte";
  EXPECT_EQ(b[39], 0) << "the pad";
  EXPECT_EQ(std::string(b.begin() + 40, b.begin() + 44), "fact");
  // The RIFF size does count the pad: with one sample the file has 64 bytes and the field holds
  // 56.
  EXPECT_EQ(le32(b, 4), b.size() - 8);
}

TEST(CalibrationWav, WrittenFilesReadBackAndLinksAreNotFollowed) {
  // The process id keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("calwav-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<float> samples(48000);
  // A changing signal, unlike a constant one, also reveals samples that were lost, repeated or
  // moved.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(std::sin(i * 0.01));
  const std::string path = (dir / C::kLeftFileName).string();
  ASSERT_EQ(C::writeWav(path, samples, au::makeWaveFormat(1, 48000, 32, true, true, 0x4)), 0);
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.samplerate, 48000);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.frames, 48000);
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
  std::vector<float> back(48000);
  EXPECT_EQ(sf_readf_float(f, back.data(), 48000), 48000);
  sf_close(f);
  // Exact equality is right here: 32-bit floats are stored and read back without conversion.
  EXPECT_EQ(back, samples);

  // A link planted under the recording's name: the write fails, the target stays.
  const auto target = dir / "victim";
  // The temporary stream is closed at the end of the statement, so the text is on file before the
  // link is made.
  std::ofstream(target) << "keep";
  const std::string linkPath = (dir / C::kRightFileName).string();
  std::filesystem::create_symlink(target, linkPath);
  // writeWav returns 0 on success and an errno value on failure. ELOOP is what POSIX open reports
  // for a link it was told not to follow.
  EXPECT_EQ(C::writeWav(linkPath, samples, au::makeWaveFormat(1, 48000, 32, true, false)), ELOOP);
  std::ifstream in(target);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
  std::filesystem::remove_all(dir);
}

TEST(CalibrationWav, TheRecordingOfAMeasurementGoesToTheRequestedFile) {
  C cal;
  FakeStore store;
  cal.slotSetAudioLibrary(&store);
  cal.setNextCalibratitionState();
  cal.setNextCalibratitionState();
  const std::string path = cal.recordFileName().toStdString();
  ASSERT_FALSE(path.empty());
  // Removes what an earlier run may have left, so that the file's existence below proves this
  // write.
  std::filesystem::remove(path);
  // No event loop runs before the file is checked, so the recording must be written within this
  // call, on the calling thread.
  cal.onCalibrationDataCaptured(std::vector<float>(480, 0.25f), au::makeWaveFormat(1, 48000, 32, true, true, 0x4));
  ASSERT_TRUE(std::filesystem::exists(path));
  // The header takes 40 + 40 = 80 bytes, and 480 samples of four bytes add 1920, which makes 2000.
  EXPECT_EQ(std::filesystem::file_size(path), 80u + 480 * 4);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_all,
            std::filesystem::perms::none);
  std::filesystem::remove(path);
}


// Polls `done` while the GUI thread's queued calls run, at most `ms`.
bool waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

// A measurement cut short (the program quits, the wizard is closed, the sweep
// never ends, the output goes) leaves the ear's file as it was: the
// microphone's recording, delivered late by a slow microphone thread, reaches
// no file.
TEST(CalibrationOnTheLibrary, AMeasurementCutShortLeavesAGoodEarFileAsItWas) {
  struct Row {
    const char* what;
    bool stall;          // the sweep never ends by itself
    bool loseOutput;     // the output fails mid-sweep
    uint32_t timeoutMs;  // the sweep's time-out
    std::function<void(AudioDevProvider&, CalibrationProperty&)> cut;  // while it runs
  };
  const auto none = [](AudioDevProvider&, CalibrationProperty&) {};
  // The stalled rows that are cut by hand have a time-out of 5000 ms, so the cut comes first; the
  // time-out row has 300 ms, so the sweep's own limit ends it.
  const Row rows[] = {
      {"quit", true, false, 5000, [](AudioDevProvider& p, CalibrationProperty&) { p.quit(); }},
      {"the wizard closed", true, false, 5000,
       [](AudioDevProvider& p, CalibrationProperty& cal) {
         cal.setCalibratitionState(CalibrationProperty::STATE_START_CALIBRATION);
         p.stopCalibration();
       }},
      {"sweep time-out", true, false, 300, none},
      {"output lost", false, true, 5000, none},
  };
  const std::string folder = CalibrationProperty::recordingFolder();
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "/" + CalibrationProperty::kLeftFileName;
  // A full, valid recording of the constant 0.125, compared byte by byte later, so any replacement
  // of the file is noticed.
  const std::vector<uint8_t> good =
      CalibrationProperty::wavBytes(std::vector<float>(48000, 0.125f), au::makeWaveFormat(1, 48000, 32, true, true, 0x4));
  // Opens the file anew on every call, so it also sees a file replaced under the same name. A
  // missing file gives an empty vector, which differs from good.
  const auto fileBytes = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    {
      // Restores the good file for each row; the scope closes the stream before the library
      // starts.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
    }
    auto sys = au::SimAudioSystem::create(false);
    const std::u16string game =
        sys->addEndpoint(sorellatest::endpoint("game", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F46&MI_00\\1-1:1.0"));
    sys->addEndpoint(sorellatest::endpoint("chat", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F46&MI_02\\1-1:1.2"));
    const std::u16string mic =
        sys->addEndpoint(sorellatest::endpoint("mic", au::DataFlow::Capture, u"USB\\VID_0ECB&PID_1F46&MI_02\\1-1:1.2"));
    // The simulated microphone hears the game output, so the sweep played there gives it something
    // to record.
    ASSERT_EQ(sys->setHears(mic, game), 0u);
    sys->drainNotifications();
    AudioDevProvider::Options o;
    o.system = sys;
    o.retryMs = 20;
    o.serviceCheckMs = 20;
    o.sweepTimeoutMs = row.timeoutMs;
    auto provider = std::make_unique<AudioDevProvider>(o);
    sorellatest::AudioReceiver sound, micLevel, spectrum;
    provider->volumeCallbacks = &sound;
    provider->micCallbacks = &micLevel;
    provider->spectrumCallbacks = &spectrum;
    CalibrationProperty cal;
    // Connects the wizard as the library's calibration receiver. Like the other callbacks it is
    // set before the workers start, so no worker runs while these pointers are written.
    cal.slotSetAudioLibrary(provider.get());
    ASSERT_TRUE(provider->startWorkers());
    const KW::DeviceInfo headset = sorellatest::headsetRecord(u"Velmora Cindra");
    provider->setDevice(&headset);
    provider->activateAudioUI(true);
    ASSERT_TRUE(waitFor([&] { return provider->state() == AudioDevProvider::Running; }, 10000));

    cal.setNextCalibratitionState();  // the left ear's check
    // The microphone's thread runs late from now on: its recording of the
    // measurement arrives after the measurement has been cut short.
    sys->setReadDelay(mic, std::chrono::milliseconds(150));
    // The stall or the fault must be in place before the measurement is requested, or the sweep
    // could get through.
    if (row.stall) sys->setStalled(game, true);
    if (row.loseOutput) sys->setFault(game, au::SimOp::StreamWrite, au::E_DeviceInvalidated);
    cal.setNextCalibratitionState();  // the measurement
    // The event loop has not run since the request, so an early failure cannot yet have moved the
    // wizard back.
    ASSERT_EQ(cal.calibratitionState(), CalibrationProperty::STATE_ANALYZE_LEFT);
    if (row.cut) {
      // Waits until the measurement is really running, so that the cut hits it midway. A failure
      // also ends the wait, since a lost output may be over before a poll sees it running.
      ASSERT_TRUE(waitFor([&] { return provider->calibrating() || cal.measurementFailed(); }, 10000));
      row.cut(*provider, cal);
    }
    EXPECT_TRUE(waitFor([&] { return cal.measurementFailed() || bool(row.cut); }, 10000)) << "the wizard was not told";
    // The late recording has had its time (several of the microphone's late reads).
    EXPECT_FALSE(waitFor([&] { return fileBytes() != good; }, 2000)) << "the ear's file was replaced";
    // The quit row has already quit once, so this call also relies on quit accepting a repeat.
    provider->quit();
    // The provider holds plain pointers to the receivers and the wizard, which are declared after
    // it and would be destroyed first. Resetting it here ends it while they still exist.
    provider.reset();
    // Compared again after the shutdown, in case a recording was written while the library was
    // closing.
    EXPECT_EQ(fileBytes(), good);
  }
  std::filesystem::remove(path);
}

}  // namespace
