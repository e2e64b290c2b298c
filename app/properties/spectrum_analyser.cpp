#include "app/properties/spectrum_analyser.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/audio/audio_clients.h"
#include "app/program/sorella.h"

namespace {
constexpr int64_t kFallDelayNs = 200'000'000;
constexpr double kFallStep = 10.0;

int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

SpectrumAnalizerDataSource::SpectrumAnalizerDataSource(QObject* parent) : QObject(parent), clock_(steadyNs) {
  connect(this, &SpectrumAnalizerDataSource::raisePause, this, &SpectrumAnalizerDataSource::doPause);
  connect(this, &SpectrumAnalizerDataSource::raiseResume, this, &SpectrumAnalizerDataSource::doResume);
  connect(&fallTimer_, &QTimer::timeout, this, &SpectrumAnalizerDataSource::drawFallingLines);
  fallTimer_.setInterval(50);
  fallTimer_.start();
  qRegisterMetaType<std::vector<std::complex<double>>>("std::vector <std::complex <double>>");
  for (auto& h : history_) h.assign(kBands, 0.0);
}

SpectrumAnalizerDataSource::~SpectrumAnalizerDataSource() {
  fallTimer_.stop();
  for (auto& h : history_) h.clear();
}

void SpectrumAnalizerDataSource::slotSetAudioLibrary(CallbackStore* library) {
  // Null: the library is on its way out, and nothing may call it any more.
  store_ = library;
  if (library == nullptr) return;
  library->spectrumCallbacks = this;
}

void SpectrumAnalizerDataSource::onDeviceConnected() {
  connect(this, &SpectrumAnalizerDataSource::drawSpectrumAnalizer, this,
          &SpectrumAnalizerDataSource::onDrawSpectrumAnalizer, Qt::UniqueConnection);
  emit raiseResume();
}

void SpectrumAnalizerDataSource::onDeviceDisconnected() {
  disconnect(this, &SpectrumAnalizerDataSource::drawSpectrumAnalizer, this,
             &SpectrumAnalizerDataSource::onDrawSpectrumAnalizer);
  emit raisePause();
}

void SpectrumAnalizerDataSource::onSpectrumData(const std::vector<std::complex<double>>& spectrum) {
  emit drawSpectrumAnalizer(spectrum);
}

std::vector<double> SpectrumAnalizerDataSource::bandHeights(const std::vector<std::complex<double>>& x) {
  return spectrumBandHeights(x);
}

void SpectrumAnalizerDataSource::onDrawSpectrumAnalizer(std::vector<std::complex<double>> spectrum) {
  if (busy_.exchange(true)) return;
  std::vector<double> newest = bandHeights(spectrum);
  // Silence after silence shifts zeros onto zeros: no new picture, no fall.
  bool changed = newest != history_[0];
  for (int i = kHistory - 1; i > 0; --i) {
    auto& layer = history_[static_cast<size_t>(i)];
    const auto& above = history_[static_cast<size_t>(i - 1)];
    changed = changed || layer != above;
    layer = above;
  }
  history_[0] = std::move(newest);
  lastFrameTime_ = clock_();
  // Paused, the window is hidden or minimized: the history keeps up, but
  // nobody sees a new picture; the resume draws the latest one.
  if (changed && pauseCount_ == 0) {
    repaintViews();
    if (!fallTimer_.isActive()) fallTimer_.start();
  }
  busy_ = false;
}

void SpectrumAnalizerDataSource::drawFallingLines() {
  if (clock_() - lastFrameTime_ < kFallDelayNs) return;
  if (busy_.exchange(true)) return;
  bool changed = false;
  for (auto& h : history_)
    for (size_t i = 1; i < h.size(); ++i) {
      const double v = std::max(h[i] - kFallStep, 0.0);
      changed = changed || v != h[i];
      h[i] = v;
    }
  // Nothing fell: the bars rest at the bottom and need no new picture, nor a
  // tick until a frame lifts them again.
  if (changed)
    repaintViews();
  else
    fallTimer_.stop();
  busy_ = false;
}

// One pause holds however often it is asked; a resume starts the tick again
// (it stops itself once the bars rest).
void SpectrumAnalizerDataSource::doPause() {
  if (pauseCount_ > 0) return;
  fallTimer_.stop();
  pauseCount_ = 1;
}

void SpectrumAnalizerDataSource::doResume() {
  if (pauseCount_ <= 0) return;
  pauseCount_ = 0;
  repaintViews();
  fallTimer_.start();
}

void SpectrumAnalizerDataSource::addView(SpectrumAnalizerCtrl* view) {
  if (view && std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void SpectrumAnalizerDataSource::removeView(SpectrumAnalizerCtrl* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void SpectrumAnalizerDataSource::repaintViews() {
  ++repaintRequests_;
  for (auto* v : views_) v->update();
}

// ---- painted item -------------------------------------------------------------------

SpectrumAnalizerCtrl::SpectrumAnalizerCtrl(QQuickItem* parent) : QQuickPaintedItem(parent) {
  if (Sorella* app = Sorella::instance()) setDataSource(app->spectrumAnalizerProperty().get());
}

SpectrumAnalizerCtrl::~SpectrumAnalizerCtrl() {
  if (source_) source_->removeView(this);
}

void SpectrumAnalizerCtrl::setDataSource(SpectrumAnalizerDataSource* source) {
  if (source_) source_->removeView(this);
  source_ = source;
  if (source_) source_->addView(this);
}

void SpectrumAnalizerCtrl::pause() {
  if (source_) source_->doPause();
}

void SpectrumAnalizerCtrl::resume() {
  if (source_) source_->doResume();
}

// The item is repainted when a frame arrives or the bars fall, not at display
// rate: an idle window costs no drawing.
void SpectrumAnalizerCtrl::paint(QPainter* painter) {
  if (!source_ || !painter) return;
  const auto& history = source_->history();
  for (int i = 0; i < SpectrumAnalizerDataSource::kHistory; ++i) {
    QPen pen(QBrush(QColor(255, 255, 255, 70 - 10 * i)), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    const auto& h = history[static_cast<size_t>(i)];
    for (int j = 1; j < SpectrumAnalizerDataSource::kBands && j < static_cast<int>(h.size()); ++j) {
      const int height = static_cast<int>(std::floor(h[static_cast<size_t>(j)]));
      painter->drawLine(3 * j, 200, 3 * j, 200 - height);
    }
  }
}
