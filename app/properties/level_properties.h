// The headset's audio levels for the views: output volume and mute, the
// microphone (meter, sensitivity, mute, side tone, noise reduction, voice
// leveler) and the game/chat balance.
//
// The audio library calls the IVAudioDeviceVolumeCallbacks operations on its
// own threads; each call is forwarded to the object's thread as a queued
// invocation, so members change and signals fire only on the GUI thread, in
// the order the calls came.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <mutex>

#include "app/properties/application_context.h"
#include "app/audio/audio_library.h"

// Makes the pointer type known to Qt's meta-object system, so that a CallbackStore* can travel in
// a QVariant or as the argument of a queued signal.
Q_DECLARE_METATYPE(CallbackStore*)

class SoundVolumeProperty : public QObject, public IVAudioDeviceVolumeCallbacks {
  Q_OBJECT
  Q_PROPERTY(float volLevel READ volLevel WRITE setVolLevel NOTIFY volLevelChanged)
  Q_PROPERTY(bool volMuted READ volMuted WRITE setMuted NOTIFY mutedChanged)

 public:
  explicit SoundVolumeProperty(QObject* parent = nullptr) : QObject(parent) {}

  Q_INVOKABLE float volLevel() const { return volLevel_; }
  CallbackStore* audioLibrary() const { return library_; }
  Q_INVOKABLE bool volMuted() const { return volMuted_; }

  // IVAudioDeviceVolumeCallbacks, from the audio library's threads.
  void onVolumeChanged(float volume, bool muted) override;
  // Carries no values, so the level and mute are read from the endpoint afterwards, whereas
  // onVolumeChanged brings its own.
  void onDeviceConnected() override;

 signals:
  void volLevelChanged();
  void mutedChanged();

 public slots:
  void slotSetAudioLibrary(CallbackStore* library);
  void setVolLevel(float volLevel);
  void setMuted(bool muted);
  // This slot and applyVolumeChange are invoked by name from the callbacks, so they have to remain
  // slots.
  void readEndpoint();
  void applyVolumeChange(float volume, bool muted);

 private:
  float volLevel_ = 0.0f;
  bool volMuted_ = false;
  // Not owned; null before the library is handed over and again once it is on its way out.
  CallbackStore* library_ = nullptr;
};

// Keeps two separate microphone numbers: micVolLevel is the live meter, polled by timer_, and
// micSensLevel is the capture volume. The context tells it whether a headset is connected and
// whether it is the Arvo model, which decides where the mute comes from.
class MicVolumeProperty : public QObject, public IVAudioDeviceVolumeCallbacks {
  Q_OBJECT
  Q_PROPERTY(float micVolLevel READ micVolLevel NOTIFY micVolLevelChanged)
  Q_PROPERTY(float micSensLevel READ micSensLevel NOTIFY micSensLevelChanged)
  Q_PROPERTY(float sideToneLevel READ sideToneLevelF NOTIFY sideToneLevelChanged)
  Q_PROPERTY(bool micVolMuted READ micVolMuted WRITE setMuted NOTIFY micMutedChanged)
  Q_PROPERTY(bool noiseReduction READ noiseReduction NOTIFY noiseReductionChanged)
  Q_PROPERTY(bool volumeLevel READ volumeLevel NOTIFY volumeLevelChanged)

 public:
  // The gap between 1.0f and the next larger float; two levels no further apart than this count as
  // equal and raise no signal.
  static constexpr float kFloatEpsilon = 1.1920929e-7f;

  explicit MicVolumeProperty(IVelmoraApplicationContext* context, QObject* parent = nullptr);
  ~MicVolumeProperty() override;

  Q_INVOKABLE float micVolLevel() const { return micVolLevel_; }
  CallbackStore* audioLibrary() const { return library_; }
  Q_INVOKABLE float micSensLevel() const { return micSensLevel_; }
  Q_INVOKABLE int sideToneLevel() const { return sideToneLevel_; }
  float sideToneLevelF() const { return static_cast<float>(sideToneLevel_); }
  Q_INVOKABLE bool micVolMuted() const { return micVolMuted_; }
  Q_INVOKABLE bool noiseReduction() const { return noiseReduction_; }
  Q_INVOKABLE bool volumeLevel() const { return volumeLevel_; }
  Q_INVOKABLE void setMuted(bool muted);
  Q_INVOKABLE void setMicSensLevel(float micSensLevel);
  Q_INVOKABLE void setNoiseReductionState(bool state);
  Q_INVOKABLE void setVolumeLevelerState(bool state);
  Q_INVOKABLE void resetMicSettings();
  Q_INVOKABLE bool isNoiseReductionSupported() const { return false; }
  Q_INVOKABLE bool isVoiceLevelerSupported() const { return false; }

  bool meterRunning() const { return timer_.isActive(); }
  // Whether a window that shows the level is open (the tray menu is off).
  void setMeterShown(bool shown);

  // IVAudioDeviceVolumeCallbacks, from the audio library's threads.
  void onVolumeChanged(float volume, bool muted) override;
  void onDeviceConnected() override;
  void onDeviceDisconnected() override;

 signals:
  void micVolLevelChanged();
  void micSensLevelChanged();
  void sideToneLevelChanged();
  void micMutedChanged();
  void noiseReductionChanged();
  void volumeLevelChanged();
  void callbackSignalMicVolume(float volume);
  // Both are received by this object's own slots. startTimer is a request that updateMeter turns
  // down unless its conditions hold, while stopTimer stops the meter unconditionally.
  void startTimer();
  void stopTimer();

 public slots:
  void slotSetAudioLibrary(CallbackStore* library);
  void setVolLevel(float micVolLevel);
  void setSensLevel(float micSensLevel);
  void setSideToneLevel(int sideToneLevel);
  void setMicState(bool unmuted);
  void updateNoiseReductionStateFromHardware(bool state);
  void updateVolumeLevelerStateFromHardware(bool state);
  void applyVolumeChange(float volume, bool muted);
  void applyDeviceConnected();
  void applyDeviceDisconnected();
  void onStartTimer();
  void onStopTimer();
  void slotTimerAlarm();
  void onSideToneLevelReceived(int level);

 private:
  void updateMeter();

  // The last peak reading, or -1 after a failed one.
  float micVolLevel_ = 0.0f;
  float micSensLevel_ = 0.0f;
  int sideToneLevel_ = 0;
  // Starts as muted, so a first state of unmuted counts as a change and is signalled.
  bool micVolMuted_ = true;
  bool noiseReduction_ = false;
  bool volumeLevel_ = false;
  QTimer timer_;
  bool shown_ = false;
  // Follows the library's connect and disconnect reports; shown_ and this flag must both be true
  // for updateMeter to start the timer.
  bool endpointPresent_ = false;
  std::atomic<bool> meterBusy_{false};
  // True once the sensitivity has been read for the current endpoint; peak readings wait for it.
  // Accessed under lock_.
  bool sensitivityRead_ = false;
  static constexpr int kSideToneMin = 0;
  static constexpr int kSideToneMax = 3;
  static constexpr int kDefaultSideTone = 2;
  static constexpr float kDefaultSensitivity = 0.75f;
  // Recursive because signals are emitted while it is held, and a directly connected handler may
  // call back into a locking method on the same thread.
  std::recursive_mutex lock_;
  CallbackStore* library_ = nullptr;
  // Not owned. With a null context the sensitivity is not read by the timer, so the meter takes no
  // readings, and the model is treated as not Arvo.
  IVelmoraApplicationContext* context_;
};

class GameChatBalanceProperty : public QObject {
  Q_OBJECT
  Q_PROPERTY(int gcLevel READ gcLevel WRITE setGcLevel NOTIFY gcLevelChanged)
  Q_PROPERTY(int gcDevMaxValue READ gcDevMaxValue CONSTANT)
  Q_PROPERTY(int gcDevMinValue READ gcDevMinValue CONSTANT)

 public:
  // Halfway between the ends 0 and 16; both the starting level and the one restored on a
  // disconnect.
  static constexpr int kMiddle = 8;
  explicit GameChatBalanceProperty(QObject* parent = nullptr) : QObject(parent) {}
  Q_INVOKABLE int gcLevel() const { return gcLevel_; }
  int gcDevMaxValue() const { return 16; }
  int gcDevMinValue() const { return 0; }

 signals:
  void gcLevelChanged();

 public slots:
  void setGcLevel(int gcLevel);
  void devDisconnected();

 private:
  int gcLevel_ = kMiddle;
};
