// Spatial sound for the views: which engine is chosen and whether it is on,
// the personal data of the suite's own engine, and head tracking with the
// headset's speech cues. GUI thread only.
#pragma once

#include <QObject>
#include <QQuaternion>
#include <QVector3D>

#include <cstdint>

#include "app/service/meta_types.h"

// Two values are kept apart: which engine was last chosen, and whether sound is on. DTS with
// spatialState false means "off, but DTS comes back when switched on", so a view must read both to
// know what is playing.
class Audio3dProperty : public QObject {
  Q_OBJECT
  Q_PROPERTY(Audio3dMode apoState READ apoState WRITE setApoState NOTIFY apoStateChanged)
  Q_PROPERTY(bool spatialState READ spatialState WRITE setSpatialState NOTIFY spatialStateChanged)

 public:
  // setApoState() casts these numbers straight to KW::ApoTypeInfo, so they must stay equal to the
  // values of that enum.
  enum Audio3dMode : uint8_t { MODE_OFF = 0, MODE_DTS = 1, MODE_KAV3D = 2 };
  Q_ENUM(Audio3dMode)

  explicit Audio3dProperty(QObject* parent = nullptr) : QObject(parent) {}

  Audio3dMode apoState() const { return apoState_; }
  bool spatialState() const { return spatialState_; }
  Q_INVOKABLE void setApoState(Audio3dProperty::Audio3dMode mode);
  void setSpatialState(bool on);

 signals:
  void apoStateChanged();
  void spatialStateChanged();
  // Emitted last by both setters, when the engine and the switch are already settled, since a head
  // tracking check reads both.
  void needCheckHeadTrackingState();

 public slots:
  // Only records the engine: nothing is sent, no signal is emitted and spatialState_ stays as it
  // was. A view already bound to apoState is not told.
  void initializeAudio3dMode(Audio3dProperty::Audio3dMode mode) { apoState_ = mode; }
  // Unlike initializeAudio3dMode(), this takes the full path: it sends to the service, changes the
  // on state and signals.
  void setSpatialAudioMode(Audio3dProperty::Audio3dMode mode) { setApoState(mode); }

 private:
  Audio3dMode apoState_ = MODE_OFF;
  bool spatialState_ = false;
};

// The views work in centimetres and the record in millimetres; the getters divide by ten and the
// setters multiply. Each setter that changes something sends the whole record, not the single
// field.
class Adv3dDataProperty : public QObject {
  Q_OBJECT
  Q_PROPERTY(float headSize READ headSize WRITE setHeadSize NOTIFY headSizeChanged)
  Q_PROPERTY(float bodyHeight READ bodyHeight WRITE setBodyHeight NOTIFY bodyHeightChanged)
  Q_PROPERTY(bool advMode READ advMode WRITE setAdvMode NOTIFY advModeChanged)

 public:
  // Sizes are kept in tenths of a centimetre (millimetres), as the record travels.
  static constexpr float kInitialHeadSizeMm = 150.0f;
  // Shown as 170 until a setter or a received record replaces it.
  static constexpr float kInitialBodyHeightMm = 1700.0f;

  explicit Adv3dDataProperty(QObject* parent = nullptr);

  Q_INVOKABLE float headSize() const { return data_.HeadSize / 10.0f; }
  Q_INVOKABLE float bodyHeight() const { return data_.BodyHeight / 10.0f; }
  Q_INVOKABLE bool advMode() const { return data_.AdvBodyMode != 0; }
  // A reference to the live record, in millimetres, so it shows later changes and must not outlive
  // this object.
  const KW::Adv3dData& record() const { return data_; }

 signals:
  void headSizeChanged();
  void bodyHeightChanged();
  void advModeChanged();

 public slots:
  // For records that come in from outside: it fires all three signals even if nothing differs, and
  // sends nothing.
  void setAdv3dData(KW::Adv3dData adv3dData);
  void setAdvMode(bool mode);
  void setHeadSize(float size);
  void setBodyHeight(float size);

 private:
  KW::Adv3dData data_;
};

// The wish and the result are separate: profileSwitch_ is what the profile or the user asked for,
// available_ says whether the engine allows it, and state_ is what was last sent to the service.
// checkHeadTrackingState() derives the last two afresh and should run whenever the engine or its
// on state changes.
class HeadTrackingDataProperty : public QObject {
  Q_OBJECT
  Q_PROPERTY(QQuaternion headTrackingData READ headTrackingData WRITE setHeadTrackingData NOTIFY
                 headTrackingDataChanged)
  Q_PROPERTY(bool headTrackingState READ headTrackingState WRITE setHeadTrackingState NOTIFY
                 headTrackingStateChanged)
  Q_PROPERTY(bool headTrackingAvailable READ headTrackingAvailable NOTIFY headTrackingAvailableChanged)
  Q_PROPERTY(bool speechAudioCueState READ speechAudioCueState WRITE setSpeechAudioCueState NOTIFY
                 speechAudioCueStateChanged)
  Q_PROPERTY(bool speechAudioCueStateSupported READ speechAudioCueStateSupported NOTIFY
                 speechAudioCueStateSupportedChanged)

 public:
  // `audio3d` is the application's 3D property, read on every check.
  explicit HeadTrackingDataProperty(QObject* parent = nullptr) : QObject(parent) {}
  // The pointer is borrowed, so the object must outlive its use here or be replaced by null, which
  // makes tracking unavailable. Setting it runs no check; the new engine counts from the next one.
  void setAudio3dProperty(const Audio3dProperty* audio3d) { audio3d_ = audio3d; }

  Q_INVOKABLE QQuaternion headTrackingData() const { return data_; }
  // Qt returns pitch, yaw and roll as x, y and z, in degrees.
  Q_INVOKABLE QVector3D headTrackingDataEuler() const { return data_.toEulerAngles(); }
  Q_INVOKABLE void recenter();
  void setHeadTrackingData(const QQuaternion& q);
  bool headTrackingState() const { return state_; }
  void setHeadTrackingState(bool on);
  bool headTrackingAvailable() const { return available_; }
  bool speechAudioCueState() const { return cueState_; }
  void setSpeechAudioCueState(bool on);
  bool speechAudioCueStateSupported() const { return cueSupported_; }

 signals:
  void headTrackingDataChanged();
  void headTrackingStateChanged();
  void headTrackingAvailableChanged();
  void speechAudioCueStateChanged();
  void speechAudioCueStateSupportedChanged();

 public slots:
  void checkHeadTrackingState();
  // Remembers the switch even while tracking is unavailable, so that it takes effect once the
  // engine allows it.
  void onUserProfileHeadTrackingStateReceived(bool state);
  void onSpeechAudioCueStateReceived(bool state);
  // Changes only the support flag; the cue state keeps its last value when support is lost.
  void onSpeechAudioCueStateSupported(bool state);

 private:
  // Starts as the identity quaternion, which means no rotation.
  QQuaternion data_;
  bool state_ = false;
  bool profileSwitch_ = false;
  bool available_ = false;
  bool cueState_ = false;
  bool cueSupported_ = false;
  const Audio3dProperty* audio3d_ = nullptr;
};
