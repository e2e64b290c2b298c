// The ear calibration wizard's state machine, its microphone level meter and
// the writer of the two recordings.
//
// onCalibrationDataCaptured runs on the microphone client's thread and only
// writes the file named before the measurement was requested;
// onCalibrationFinished and onCalibrationFailed arrive on the calibration
// worker and are carried to the GUI thread, where the state lives.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/audio/audio_library.h"

class CalibrationProperty : public QObject, public IVAudioDeviceVolumeCallbacks {
  Q_OBJECT
  Q_PROPERTY(CalibratitionState calibratitionState READ calibratitionState WRITE setCalibratitionState NOTIFY
                 calibratitionStateChanged)
  Q_PROPERTY(int micLevel READ micLevel NOTIFY micLevelChanged)
  Q_PROPERTY(bool measurementFailed READ measurementFailed NOTIFY measurementFailedChanged)

 public:
  enum CalibratitionState : uint8_t {
    STATE_START_CALIBRATION = 0,
    STATE_CHECK_LEFT_EAR = 1,
    STATE_ANALYZE_LEFT = 2,
    STATE_CHECK_RIGHT_EAR = 3,
    STATE_ANALYZE_RIGHT = 4,
    STATE_UNPLUG_MIC = 5,
    STATE_PREPARE_VERIFY_QUALITY = 6,
    STATE_VERIFY_QUALITY = 7,
    STATE_TEST_CALIBRATION = 8,
    STATE_FINISH_CALIBRATION = 9,
    STATE_NUM_STATES = 10,
  };
  Q_ENUM(CalibratitionState)

  static constexpr const char* kLeftFileName = "hLmp_LeftRuvel_Kemar_48kHz.wav";
  static constexpr const char* kRightFileName = "hRmp_RightRuvel_Kemar_48kHz.wav";

  explicit CalibrationProperty(QObject* parent = nullptr);

  CalibratitionState calibratitionState() const { return state_; }
  CallbackStore* audioLibrary() const { return store_; }
  int micLevel() const { return static_cast<int>(micLevelValue_ * 100.0f); }
  // The last measurement ended without a recording; the wizard is back in the
  // ear's check step so it can be tried again.
  bool measurementFailed() const { return measurementFailed_; }
  int measurementPhase() const { return measurementPhase_; }
  bool levelTimerActive() const { return levelTimer_.isActive(); }
  QString recordFileName() const;

  void onCalibrationDataCaptured(const std::vector<float>& samples, const std::vector<uint8_t>& format) override;
  void onCalibrationFinished() override;
  void onCalibrationFailed(uint32_t error) override;

  // The folder the recordings go to: "_KAVVelmorine_" in the user's private
  // temporary folder (created and checked as the log folder is); empty when
  // it cannot be made.
  static std::string recordingFolder();
  // The file's bytes as written (the record with its extra bytes, the samples
  // as 32-bit floats).
  static std::vector<uint8_t> wavBytes(const std::vector<float>& samples, const std::vector<uint8_t>& format);
  // Writes them to `path`, created or emptied; never through a link. 0 or errno.
  static int writeWav(const std::string& path, const std::vector<float>& samples, const std::vector<uint8_t>& format);

 signals:
  void calibratitionStateChanged();
  void exitCalibration();
  void micLevelChanged();
  void measurementFailedChanged();
  void measurementEnded(bool ok);  // queued hand-over to the GUI thread

 public slots:
  void slotSetAudioLibrary(CallbackStore* library);
  void onTimer();

 public:
  Q_INVOKABLE void setCalibratitionState(CalibratitionState state);
  Q_INVOKABLE void setNextCalibratitionState();
  Q_INVOKABLE void testPressed();
  Q_INVOKABLE void rejectPressed();
  Q_INVOKABLE void acceptPressed();
  Q_INVOKABLE void saveCalibrationData() {}
  Q_INVOKABLE void startCalibrationRoutine();
  Q_INVOKABLE void stopCalibrationRoutine();

 private:
  void onMeasurementEnded(bool ok);
  void requestMeasurement(const char* fileName);
  void setFailed(bool failed);
  void dropPendingRecording();
  void updateLevelTimer();

  CalibratitionState state_ = STATE_START_CALIBRATION;
  QTimer levelTimer_;
  float micLevelValue_ = 0.0f;
  int measurementPhase_ = 0;
  bool measurementFailed_ = false;
  CallbackStore* store_ = nullptr;
  mutable std::mutex fileMutex_;
  std::string recordFileName_;
  bool recordingPending_ = false;  // guarded by fileMutex_
};
