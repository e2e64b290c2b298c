/*
 * Holds the output, microphone and game/chat levels that the views bind to. A report from the
 * audio library takes two steps: the callback queues an invocation, and an apply slot or
 * readEndpoint updates the members later on the object's thread. The microphone adds a polled
 * path, a timer whose ticks first read the sensitivity and then the peak level. The volume classes
 * share the CallbackStore handed to slotSetAudioLibrary, and calls into it are skipped while the
 * pointer is null.
 */
#include "app/properties/level_properties.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

#include "app/service/service.h"

// ---- SoundVolumeProperty ------------------------------------------------------

void SoundVolumeProperty::slotSetAudioLibrary(CallbackStore* library) {
  // Null: the library is on its way out, and nothing may call it any more.
  library_ = library;
  if (!library) return;
  library->volumeCallbacks = this;
}

// The slot is looked up by name at run time, so applyVolumeChange must stay a slot taking (float,
// bool); a rename would still compile, but the call would fail.
void SoundVolumeProperty::onVolumeChanged(float volume, bool muted) {
  QMetaObject::invokeMethod(this, "applyVolumeChange", Qt::QueuedConnection, Q_ARG(float, volume),
                            Q_ARG(bool, muted));
}

void SoundVolumeProperty::onDeviceConnected() { QMetaObject::invokeMethod(this, "readEndpoint", Qt::QueuedConnection); }

void SoundVolumeProperty::readEndpoint() {
  // getVolume writes straight into the members, so the old values are gone before they could be
  // compared; both signals therefore fire on every read.
  if (library_) library_->getVolume(ControllerType::GameOut, volLevel_, volMuted_);
  emit volLevelChanged();
  emit mutedChanged();
}

void SoundVolumeProperty::applyVolumeChange(float volume, bool muted) {
  if (volume != volLevel_) {
    volLevel_ = volume;
    emit volLevelChanged();
  }
  // Goes through setMuted so that an unmute also reads the endpoint again. From 0.5 and muted, a
  // report of (0.75, false) first stores and signals 0.75, then setMuted reads GameOut.
  if (muted != volMuted_) setMuted(muted);
}

void SoundVolumeProperty::setVolLevel(float volLevel) {
  if (volLevel == volLevel_) return;
  volLevel_ = volLevel;
  emit volLevelChanged();
}

void SoundVolumeProperty::setMuted(bool muted) {
  if (muted == volMuted_) return;
  volMuted_ = muted;
  if (!muted && library_) library_->getVolume(ControllerType::GameOut, volLevel_, volMuted_);
  emit mutedChanged();
}

// ---- MicVolumeProperty --------------------------------------------------------

MicVolumeProperty::MicVolumeProperty(IVelmoraApplicationContext* context, QObject* parent)
    : QObject(parent), context_(context) {
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &MicVolumeProperty::slotTimerAlarm);
  // Sender and receiver are the same object, so these connections are direct: the timer has been
  // started or stopped by the time the emit returns.
  connect(this, &MicVolumeProperty::startTimer, this, &MicVolumeProperty::onStartTimer);
  connect(this, &MicVolumeProperty::stopTimer, this, &MicVolumeProperty::onStopTimer);
}

MicVolumeProperty::~MicVolumeProperty() { timer_.stop(); }

void MicVolumeProperty::slotSetAudioLibrary(CallbackStore* library) {
  // Null: the library is on its way out, and nothing may call it any more.
  library_ = library;
  if (!library) return;
  library->micCallbacks = this;
}

void MicVolumeProperty::onVolumeChanged(float volume, bool muted) {
  QMetaObject::invokeMethod(this, "applyVolumeChange", Qt::QueuedConnection, Q_ARG(float, volume),
                            Q_ARG(bool, muted));
}
void MicVolumeProperty::onDeviceConnected() {
  QMetaObject::invokeMethod(this, "applyDeviceConnected", Qt::QueuedConnection);
}
void MicVolumeProperty::onDeviceDisconnected() {
  QMetaObject::invokeMethod(this, "applyDeviceDisconnected", Qt::QueuedConnection);
}

void MicVolumeProperty::applyDeviceConnected() {
  // Set before startTimer is emitted, because updateMeter, which that signal reaches, does not
  // start the timer without it.
  endpointPresent_ = true;
  emit startTimer();
  emit micVolLevelChanged();
  emit micSensLevelChanged();
}

void MicVolumeProperty::applyDeviceDisconnected() {
  endpointPresent_ = false;
  emit stopTimer();
  std::lock_guard l(lock_);
  // Cleared so that the first tick after the next connection reads the sensitivity afresh instead
  // of keeping the previous endpoint's.
  sensitivityRead_ = false;
}

// The meter ticks only while a window shows it and the audio library has
// reported the capture endpoint: in the tray alone nothing reads the level,
// and without the endpoint there is nothing to read.
void MicVolumeProperty::updateMeter() {
  if (shown_ && endpointPresent_)
    timer_.start();
  else
    timer_.stop();
}
void MicVolumeProperty::onStartTimer() { updateMeter(); }
void MicVolumeProperty::onStopTimer() { timer_.stop(); }

void MicVolumeProperty::setMeterShown(bool shown) {
  shown_ = shown;
  updateMeter();
}

// Works in two stages: while sensitivityRead_ is false a tick tries to read the sensitivity, and
// once that succeeds the same tick goes on to the peak level. After a failed read the meter stays
// idle and the next tick, 100 ms later, tries again.
void MicVolumeProperty::slotTimerAlarm() {
  {
    std::lock_guard l(lock_);
    if (context_ && context_->isDeviceConnected() && !sensitivityRead_) {
      // Raised before the signals below go out, so a handler that re-enters this slot through the
      // recursive lock does not start a second read.
      sensitivityRead_ = true;
      const bool arvo = context_->isArvoModel();
      // Seeded with the current state, so a read that reports success without
      // writing can never set the mute from an undefined value.
      bool muted = micVolMuted_;
      float level = micSensLevel_;
      if (library_ && library_->getVolume(ControllerType::ChatIn, level, muted)) {
        micSensLevel_ = level;
        // Only the Arvo model takes its mute from the endpoint; setMicState serves the other
        // models and ignores Arvo.
        if (arvo && muted != micVolMuted_) {
          micVolMuted_ = muted;
          emit micMutedChanged();
        }
        emit micSensLevelChanged();
      } else {
        sensitivityRead_ = false;
      }
    }
  }

  std::lock_guard l(lock_);
  // The recursive lock does not stop a handler of micVolLevelChanged from re-entering on this
  // thread; the busy flag makes such a nested call skip its reading.
  if (sensitivityRead_ && !meterBusy_.exchange(true)) {
    float level = -1.0f;
    // A failed read counts as -1, as does a null library. After 0.4 the first failure differs by
    // 1.4 and is signalled; a second one differs by 0 and stays quiet.
    if (library_ && !library_->getPeakLevel(ControllerType::ChatIn, level)) level = -1.0f;
    if (std::fabs(level - micVolLevel_) > kFloatEpsilon) {
      micVolLevel_ = level;
      emit micVolLevelChanged();
    }
    meterBusy_.store(false);
  }
}

void MicVolumeProperty::applyVolumeChange(float volume, bool muted) {
  std::lock_guard l(lock_);
  if (std::fabs(volume - micSensLevel_) > kFloatEpsilon) {
    micSensLevel_ = volume;
    emit micSensLevelChanged();
  }
  if (context_ && context_->isArvoModel() && muted != micVolMuted_) {
    micVolMuted_ = muted;
    emit micMutedChanged();
  }
}

void MicVolumeProperty::setMicState(bool unmuted) {
  if (context_ && context_->isArvoModel()) return;
  setMuted(!unmuted);
}

void MicVolumeProperty::setMuted(bool muted) {
  if (muted == micVolMuted_) return;
  micVolMuted_ = muted;
  emit micMutedChanged();
}

void MicVolumeProperty::setMicSensLevel(float micSensLevel) {
  // Only sends the request; micSensLevel_ follows when a report from the library reaches
  // applyVolumeChange.
  if (library_) library_->setMicVolume(micSensLevel);
}

void MicVolumeProperty::setSensLevel(float micSensLevel) {
  if (std::fabs(micSensLevel - micSensLevel_) <= kFloatEpsilon) return;
  micSensLevel_ = micSensLevel;
  emit micSensLevelChanged();
}

void MicVolumeProperty::setVolLevel(float micVolLevel) {
  if (std::fabs(micVolLevel - micVolLevel_) <= kFloatEpsilon) return;
  micVolLevel_ = micVolLevel;
  emit micVolLevelChanged();
}

void MicVolumeProperty::setSideToneLevel(int sideToneLevel) {
  if (sideToneLevel == sideToneLevel_) return;
  sideToneLevel_ = sideToneLevel;
  sorella::service().setSidetoneLevel(sideToneLevel);
  emit sideToneLevelChanged();
  qDebug() << "MicVolumeProperty: " << sideToneLevel;
}

void MicVolumeProperty::onSideToneLevelReceived(int level) {
  // A level outside the scale is held at its ends, so 7 becomes 3. Unlike setSideToneLevel, this
  // slot does not call the service, which would send a received value straight back.
  level = std::clamp(level, kSideToneMin, kSideToneMax);
  if (level == sideToneLevel_) return;
  sideToneLevel_ = level;
  emit sideToneLevelChanged();
}

void MicVolumeProperty::updateNoiseReductionStateFromHardware(bool state) {
  if (state == noiseReduction_) return;
  noiseReduction_ = state;
  emit noiseReductionChanged();
}

void MicVolumeProperty::updateVolumeLevelerStateFromHardware(bool state) {
  if (state == volumeLevel_) return;
  volumeLevel_ = state;
  emit volumeLevelChanged();
}

void MicVolumeProperty::setNoiseReductionState(bool state) { noiseReduction_ = state; }
void MicVolumeProperty::setVolumeLevelerState(bool state) { volumeLevel_ = state; }

void MicVolumeProperty::resetMicSettings() {
  if (library_) library_->setMicVolume(kDefaultSensitivity);
  if (sideToneLevel_ != kDefaultSideTone) setSideToneLevel(kDefaultSideTone);
  // Both flags are cleared before either signal, so a handler of the first signal already reads
  // the other flag as reset.
  noiseReduction_ = false;
  volumeLevel_ = false;
  emit volumeLevelChanged();
  emit noiseReductionChanged();
}

// ---- GameChatBalanceProperty --------------------------------------------------

void GameChatBalanceProperty::setGcLevel(int gcLevel) {
  // The level is a byte from the headset; one outside the scale would put the
  // indicator off the view, so it is held at the scale's ends.
  gcLevel = std::clamp(gcLevel, gcDevMinValue(), gcDevMaxValue());
  // Compared after clamping: with the level at 16, a received 20 becomes 16 and raises no signal.
  if (gcLevel == gcLevel_) return;
  gcLevel_ = gcLevel;
  emit gcLevelChanged();
}

void GameChatBalanceProperty::devDisconnected() {
  if (gcLevel_ != kMiddle) {
    gcLevel_ = kMiddle;
    emit gcLevelChanged();
  }
  emit gcLevelChanged();
}
