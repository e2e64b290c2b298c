// The output spectrum of the full window: the data source turns the headset
// client's spectra into 60 band heights with a history of five frames and lets
// the bars fall when no frames come; the painted item draws them.
//
// onSpectrumData arrives on the headset client's capture thread and
// onDeviceConnected/onDeviceDisconnected on the audio library's device worker:
// they only emit signals or change a connection, so the history changes on the
// GUI thread alone.
#pragma once

#include <QObject>
#include <QQuickPaintedItem>
#include <QTimer>

#include <array>
#include <atomic>
#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/audio/audio_library.h"

class SpectrumAnalizerCtrl;

class SpectrumAnalizerDataSource : public QObject, public IVAudioDeviceVolumeCallbacks {
  Q_OBJECT

 public:
  static constexpr int kBands = 60;
  static constexpr int kHistory = 5;
  static constexpr double kMaxHeight = 180.0;

  explicit SpectrumAnalizerDataSource(QObject* parent = nullptr);
  ~SpectrumAnalizerDataSource() override;

  void onDeviceConnected() override;
  void onDeviceDisconnected() override;
  void onSpectrumData(const std::vector<std::complex<double>>& spectrum) override;

  CallbackStore* audioLibrary() const { return store_; }
  void addView(SpectrumAnalizerCtrl* view);
  void removeView(SpectrumAnalizerCtrl* view);
  // Painting reads the history while the GUI thread is blocked.
  const std::array<std::vector<double>, kHistory>& history() const { return history_; }
  // Whether the bars may fall (not paused by a hidden window or a lost device).
  bool fallEnabled() const { return pauseCount_ == 0; }
  // Whether the fall tick runs: only while enabled and some bar is up, so
  // resting bars cost no wake-ups.
  bool fallTicking() const { return fallTimer_.isActive(); }
  int pauseCount() const { return pauseCount_; }
  // How many new pictures were asked of the views: none while paused.
  int repaintRequests() const { return repaintRequests_; }

  // The 60 band heights of one spectrum (at least 420 bins).
  static std::vector<double> bandHeights(const std::vector<std::complex<double>>& spectrum);
  // Test seam: the steady clock in nanoseconds.
  void setClockForTesting(std::function<int64_t()> clock) { clock_ = std::move(clock); }

 signals:
  void drawSpectrumAnalizer(std::vector<std::complex<double>> spectrum);
  void raisePause();
  void raiseResume();

 public slots:
  void onDrawSpectrumAnalizer(std::vector<std::complex<double>> spectrum);
  void drawFallingLines();
  void slotSetAudioLibrary(CallbackStore* library);
  void doPause();
  void doResume();

 private:
  void repaintViews();

  std::atomic<bool> busy_{false};
  int pauseCount_ = 0;
  int repaintRequests_ = 0;
  int64_t lastFrameTime_ = 0;
  QTimer fallTimer_;
  std::array<std::vector<double>, kHistory> history_;
  CallbackStore* store_ = nullptr;
  std::vector<SpectrumAnalizerCtrl*> views_;
  std::function<int64_t()> clock_;
};

// QML type "SoundBarView" of the module "Sorella" 1.0.
class SpectrumAnalizerCtrl : public QQuickPaintedItem {
  Q_OBJECT

 public:
  explicit SpectrumAnalizerCtrl(QQuickItem* parent = nullptr);
  ~SpectrumAnalizerCtrl() override;
  void paint(QPainter* painter) override;
  Q_INVOKABLE void pause();
  Q_INVOKABLE void resume();
  // Another data source than the application object's (tests).
  void setDataSource(SpectrumAnalizerDataSource* source);

 private:
  SpectrumAnalizerDataSource* source_ = nullptr;
};
