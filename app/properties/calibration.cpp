/*
 * Steps the ear calibration wizard through its states and stores one recording per ear. A check
 * step calls requestMeasurement, which names the file and marks a recording as pending before it
 * asks the store to measure. The end of the measurement comes back through the queued
 * measurementEnded signal, and onMeasurementEnded either moves the wizard on or returns it to the
 * check step. measurementPhase_ is 0 when idle, 1 while a measurement runs and 2 once it has ended
 * well. fileMutex_ guards the file name and the pending flag, which the capture callback reads on
 * another thread.
 */
#include "app/properties/calibration.h"

#include "app/audio/audio_clients.h"

#include <QDebug>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/log.h"
#include "platform/audio/wave_format.h"
#include "platform/paths.h"

namespace au = kwplat::audio;

CalibrationProperty::CalibrationProperty(QObject* parent) : QObject(parent) {
  levelTimer_.setInterval(100);
  connect(&levelTimer_, &QTimer::timeout, this, &CalibrationProperty::onTimer);
  // Queued, so the slot runs in this object's thread whichever thread emits. It also runs after
  // the current call has returned, so an end reported from inside ProcessCalibration is handled
  // once state_ has reached the analyze step.
  connect(this, &CalibrationProperty::measurementEnded, this, &CalibrationProperty::onMeasurementEnded,
          Qt::QueuedConnection);
}

void CalibrationProperty::slotSetAudioLibrary(CallbackStore* library) {
  // Null: the library is on its way out, and nothing may call it any more.
  store_ = library;
  if (library == nullptr) {
    dropPendingRecording();  // the program ends: no measurement finishes
    return;
  }
  library->calibrationCallbacks = this;
}

QString CalibrationProperty::recordFileName() const {
  std::lock_guard lock(fileMutex_);
  return QString::fromStdString(recordFileName_);
}

// Jumps to the given state without starting or stopping anything in the store, and emits even when
// the state stays the same.
void CalibrationProperty::setCalibratitionState(CalibratitionState state) {
  state_ = state;
  // Back at the start (a reject, a close, a disconnected headset) no
  // measurement is pending any more: a late end must not move the wizard,
  // nor a late recording overwrite an ear's file.
  if (state == STATE_START_CALIBRATION) {
    measurementPhase_ = 0;
    dropPendingRecording();
  }
  updateLevelTimer();
  emit calibratitionStateChanged();
}

void CalibrationProperty::setFailed(bool failed) {
  if (failed == measurementFailed_) return;
  measurementFailed_ = failed;
  emit measurementFailedChanged();
}

// The name and the pending flag change under one lock, so the capture thread cannot pair a new
// flag with an old name. The lock is released before ProcessCalibration, because the capture
// callback takes the same non-recursive mutex.
void CalibrationProperty::requestMeasurement(const char* fileName) {
  measurementPhase_ = 1;
  setFailed(false);
  {
    std::lock_guard lock(fileMutex_);
    const std::string folder = recordingFolder();
    // Without a folder the name stays empty; the measurement still runs, but its recording is
    // discarded.
    recordFileName_ = folder.empty() ? std::string() : folder + "/" + fileName;
    recordingPending_ = true;
  }
  if (store_) store_->ProcessCalibration();
}

// Called from QML and by onMeasurementEnded. For the left ear: CHECK_LEFT_EAR requests and sets
// phase 1, ANALYZE_LEFT holds until phase 2, then resets it to 0 and enters CHECK_RIGHT_EAR.
void CalibrationProperty::setNextCalibratitionState() {
  switch (state_) {
    case STATE_START_CALIBRATION:
      if (store_) store_->startCalibration();
      state_ = STATE_CHECK_LEFT_EAR;
      break;
    case STATE_CHECK_LEFT_EAR:
      if (measurementPhase_ == 0) requestMeasurement(kLeftFileName);
      state_ = STATE_ANALYZE_LEFT;
      break;
    case STATE_ANALYZE_LEFT:
      // A call during phase 1 leaves the state as it is, so the step cannot be skipped before the
      // measurement ends.
      if (measurementPhase_ == 2) {
        measurementPhase_ = 0;
        state_ = STATE_CHECK_RIGHT_EAR;
      }
      break;
    case STATE_CHECK_RIGHT_EAR:
      if (measurementPhase_ == 0) requestMeasurement(kRightFileName);
      state_ = STATE_ANALYZE_RIGHT;
      break;
    case STATE_ANALYZE_RIGHT:
      if (measurementPhase_ == 2) {
        measurementPhase_ = 0;
        state_ = STATE_UNPLUG_MIC;
      }
      break;
    case STATE_UNPLUG_MIC: state_ = STATE_PREPARE_VERIFY_QUALITY; break;
    case STATE_PREPARE_VERIFY_QUALITY: state_ = STATE_VERIFY_QUALITY; break;
    case STATE_VERIFY_QUALITY: state_ = STATE_TEST_CALIBRATION; break;
    case STATE_TEST_CALIBRATION: break;
    // No case above leads here; this state is entered through setCalibratitionState.
    case STATE_FINISH_CALIBRATION:
      if (store_) store_->stopCalibration();
      break;
    case STATE_NUM_STATES: break;
  }
  updateLevelTimer();
  emit calibratitionStateChanged();
}

// The meter is read only in the two check steps: elsewhere nothing shows it.
void CalibrationProperty::updateLevelTimer() {
  if (state_ == STATE_CHECK_LEFT_EAR || state_ == STATE_CHECK_RIGHT_EAR) {
    // Starting an active QTimer would restart its interval and delay the next reading.
    if (!levelTimer_.isActive()) levelTimer_.start();
  } else {
    levelTimer_.stop();
  }
}

void CalibrationProperty::onTimer() {
  if (state_ != STATE_CHECK_LEFT_EAR && state_ != STATE_CHECK_RIGHT_EAR) return;
  float reading = micLevelValue_ / 10.0f;  // a tick without a reading shows the last one again
  if (store_) (void)store_->getPeakLevel(ControllerType::ChatIn, reading);
  // Stored as ten times the reading, and micLevel() multiplies by 100 more: a reading of 0.0625 is
  // kept as 0.625 and shown as 62. The division above undoes the first factor.
  micLevelValue_ = 10.0f * reading;
  emit micLevelChanged();
}

void CalibrationProperty::onCalibrationFinished() { emit measurementEnded(true); }

void CalibrationProperty::onCalibrationFailed(uint32_t error) {
  KW::LogE() << "The calibration measurement failed, error: " << static_cast<int32_t>(error);
  emit measurementEnded(false);
}

void CalibrationProperty::dropPendingRecording() {
  std::lock_guard lock(fileMutex_);
  recordingPending_ = false;
}

// Only a measurement this wizard is waiting for moves it on.
void CalibrationProperty::onMeasurementEnded(bool ok) {
  // Done before the state check, so a failed measurement's late recording is refused even when the
  // wizard has moved elsewhere.
  if (!ok) dropPendingRecording();
  if ((state_ != STATE_ANALYZE_LEFT && state_ != STATE_ANALYZE_RIGHT) || measurementPhase_ != 1) return;
  if (!ok) {
    // Back to phase 0, or the check step would not request a new measurement on the next try.
    measurementPhase_ = 0;
    state_ = state_ == STATE_ANALYZE_LEFT ? STATE_CHECK_LEFT_EAR : STATE_CHECK_RIGHT_EAR;
    updateLevelTimer();
    setFailed(true);
    emit calibratitionStateChanged();
    return;
  }
  // Phase 2 lets the analyze case pass. setNextCalibratitionState then clears the phase, restarts
  // the meter if needed and emits the change.
  measurementPhase_ = 2;
  setNextCalibratitionState();
}

void CalibrationProperty::testPressed() {
  qDebug() << "testPressed, state: " << static_cast<int>(state_);
  // The state stays; the signal only makes its listeners read it again.
  if (state_ == STATE_VERIFY_QUALITY) emit calibratitionStateChanged();
}

void CalibrationProperty::rejectPressed() {
  qDebug() << "rejectPressed";
  setCalibratitionState(STATE_START_CALIBRATION);
}

void CalibrationProperty::acceptPressed() {
  qDebug() << "acceptPressed";
  if (store_) store_->activateCallbacks();
  emit exitCalibration();
}

void CalibrationProperty::startCalibrationRoutine() {
  if (store_) store_->deactivateCallbacks();
}

void CalibrationProperty::stopCalibrationRoutine() {
  if (store_) store_->activateCallbacks();
}

// Decides under the lock but writes the file after releasing it, so slow disk access does not
// block the GUI thread in requestMeasurement. A failed write is logged and does not change the
// wizard's state.
void CalibrationProperty::onCalibrationDataCaptured(const std::vector<float>& samples,
                                                    const std::vector<uint8_t>& format) {
  std::string path;
  {
    std::lock_guard lock(fileMutex_);
    // One recording per requested measurement; one that arrives with none
    // pending, or an empty one (a measurement cut short), would replace a
    // good ear file with nothing.
    if (!recordingPending_ || samples.empty()) return;
    // Cleared before the write, so a second capture for the same request is ignored.
    recordingPending_ = false;
    path = recordFileName_;
  }
  if (path.empty()) return;
  if (const int rc = writeWav(path, samples, format))
    KW::LogW() << "The calibration recording was not written: " << std::strerror(rc);
}

std::string CalibrationProperty::recordingFolder() {
  std::string logs;
  if (kwplat::suiteFolder(kwplat::SuiteFolder::Logs, logs) != 0) return {};
  // The recordings sit one level above the logs: a log folder "/x/logs" gives "/x".
  return std::filesystem::path(logs).parent_path().string();
}

std::vector<uint8_t> CalibrationProperty::wavBytes(const std::vector<float>& samples, const std::vector<uint8_t>& format) {
  return calibrationWavBytes(samples, format);
}

int CalibrationProperty::writeWav(const std::string& path, const std::vector<float>& samples,
                                  const std::vector<uint8_t>& format) {
  return writeCalibrationWav(path, samples, format);
}
