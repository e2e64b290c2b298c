/*
 * Keeps the view-side state of spatial sound, body measurements and head tracking, and passes the
 * user's changes on to the service. Setters called by the views store the value, send it and then
 * signal, while slots fed with received values mostly store and signal only. Head tracking depends
 * on the engine choice: both engine setters end with needCheckHeadTrackingState, and
 * checkHeadTrackingState() then works out from the engine and the profile's switch whether
 * tracking runs. The measurements travel as one record, so changing one field sends them all.
 */
#include "app/properties/spatial_properties.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

#include "app/service/service.h"

// ---- Audio3dProperty ------------------------------------------------------------

void Audio3dProperty::setApoState(Audio3dProperty::Audio3dMode mode) {
  // Choosing the current engine again is a no-op only while sound is on. With DTS remembered but
  // switched off, choosing DTS turns it on.
  if (mode == apoState_ && spatialState_) return;
  // Off is not stored as the engine, so the last choice survives: DTS, then off, then
  // setSpatialState(true) gives DTS again.
  if (mode != MODE_OFF) apoState_ = mode;
  switch (mode) {
    case MODE_KAV3D:
    case MODE_DTS:
    case MODE_OFF: {
      const auto value = static_cast<KW::ApoTypeInfo>(mode);
      sorella::service().setApoInstalledState(value);
      sorella::service().setSpatialSoundType(value);
      spatialState_ = mode != MODE_OFF;
      break;
    }
    default:
      break;
  }
  emit apoStateChanged();
  emit spatialStateChanged();
  emit needCheckHeadTrackingState();
}

void Audio3dProperty::setSpatialState(bool on) {
  if (on == spatialState_) return;
  spatialState_ = on;
  bool apoChanged = false;
  // Stays ApoNone when switching off; apoState_ is left alone so that the engine is remembered.
  KW::ApoTypeInfo value = KW::ApoTypeInfo::ApoNone;
  if (on && apoState_ == MODE_DTS) {
    value = KW::ApoTypeInfo::ApoDts;
  } else if (on) {
    value = KW::ApoTypeInfo::ApoVelmora;
    // Must be compared before the next line overwrites apoState_. With no engine chosen yet
    // (MODE_OFF), switching on picks MODE_KAV3D and the flag becomes true.
    apoChanged = apoState_ != MODE_KAV3D;
    apoState_ = MODE_KAV3D;
  }
  sorella::service().setApoInstalledState(value);
  sorella::service().setSpatialSoundType(value);
  // The engine switched as well: its bindings must hear of it.
  if (apoChanged) emit apoStateChanged();
  emit spatialStateChanged();
  emit needCheckHeadTrackingState();
}

// ---- Adv3dDataProperty ------------------------------------------------------------

Adv3dDataProperty::Adv3dDataProperty(QObject* parent) : QObject(parent) {
  data_.HeadSize = kInitialHeadSizeMm;
  data_.BodyHeight = kInitialBodyHeightMm;
}

void Adv3dDataProperty::setAdv3dData(KW::Adv3dData adv3dData) {
  // One bad size refuses the whole record, so the old values stay together. A stored NaN would
  // also never equal anything, which would defeat the equality checks in the setters.
  if (!std::isfinite(adv3dData.HeadSize) || !std::isfinite(adv3dData.BodyHeight)) {
    qWarning() << "Adv3dDataProperty: a record with a non-finite size was refused";
    return;
  }
  // A received record is stored and signalled but not sent, so it does not echo back to the
  // service.
  data_.AdvBodyMode = adv3dData.AdvBodyMode;
  data_.HeadSize = adv3dData.HeadSize;
  data_.HeadSizeGroup = adv3dData.HeadSizeGroup;
  data_.BodyHeight = adv3dData.BodyHeight;
  emit advModeChanged();
  emit bodyHeightChanged();
  emit headSizeChanged();
}

void Adv3dDataProperty::setHeadSize(float size) {
  const float stored = size * 10.0f;
  if (stored == data_.HeadSize) return;
  data_.HeadSize = stored;
  // Maps centimetres to a group by the nearest of 10, 15 and 20: 12 gives 0.4 and group 0, 13
  // gives 0.6 and group 1, and 30 gives 4, clamped to 2.
  const int group = std::clamp(static_cast<int>(std::lround((size - 10.0f) / 5.0f)), 0, 2);
  if (!data_.AdvBodyMode) {
    static constexpr float kGroupSizesMm[3] = {114.3f, 152.4f, 177.8f};
    // Without the advanced mode only three sizes exist: 14 is first stored as 140, falls in group
    // 1 and becomes 152.4, so headSize() then reads 15.24.
    data_.HeadSize = kGroupSizesMm[group];
  }
  data_.HeadSizeGroup = static_cast<int16_t>(group);
  sorella::service().setAdv3dData(data_);
  emit headSizeChanged();
}

void Adv3dDataProperty::setBodyHeight(float size) {
  const float stored = size * 10.0f;
  if (stored == data_.BodyHeight) return;
  data_.BodyHeight = stored;
  sorella::service().setAdv3dData(data_);
  emit bodyHeightChanged();
}

void Adv3dDataProperty::setAdvMode(bool mode) {
  // Compared as a bool, because any non-zero AdvBodyMode counts as on. The head size is not
  // touched here; it snaps to a group size at the next setHeadSize().
  if (mode == advMode()) return;
  data_.AdvBodyMode = mode ? 1 : 0;
  sorella::service().setAdv3dData(data_);
  emit advModeChanged();
}

// ---- HeadTrackingDataProperty ---------------------------------------------------

void HeadTrackingDataProperty::checkHeadTrackingState() {
  // Without an Audio3dProperty, with sound off or with another engine, tracking is unavailable.
  available_ = audio3d_ && audio3d_->spatialState() && audio3d_->apoState() == Audio3dProperty::MODE_KAV3D;
  emit headTrackingAvailableChanged();
  // profileSwitch_ itself is not cleared. With the switch on, a check under DTS gives false, and
  // the next check under MODE_KAV3D gives true again without a new profile message.
  state_ = available_ && profileSwitch_;
  sorella::service().setHeadTrackingState(state_);
  emit headTrackingStateChanged();
}

void HeadTrackingDataProperty::onUserProfileHeadTrackingStateReceived(bool state) {
  profileSwitch_ = state;
  checkHeadTrackingState();
}

void HeadTrackingDataProperty::setHeadTrackingState(bool on) {
  state_ = on;
  // The switch follows the user's choice, or the next check would restore the profile's old one.
  profileSwitch_ = on;
  sorella::service().setHeadTrackingState(on);
  sorella::service().setHeadTrackingOn(on);
  emit headTrackingStateChanged();
}

void HeadTrackingDataProperty::recenter() {
  if (state_) sorella::service().recenterHeadTracker();
}

void HeadTrackingDataProperty::setHeadTrackingData(const QQuaternion& q) {
  data_ = q;
  emit headTrackingDataChanged();
}

void HeadTrackingDataProperty::onSpeechAudioCueStateReceived(bool state) {
  if (state == cueState_) return;
  cueState_ = state;
  emit speechAudioCueStateChanged();
}

void HeadTrackingDataProperty::onSpeechAudioCueStateSupported(bool state) {
  if (state == cueSupported_) return;
  cueSupported_ = state;
  emit speechAudioCueStateSupportedChanged();
}

void HeadTrackingDataProperty::setSpeechAudioCueState(bool on) {
  // There is no equality check here, unlike in the receiving slot, so setting the same value again
  // is sent again.
  cueState_ = on;
  sorella::service().setSpeechAudioCueState(on);
  emit speechAudioCueStateChanged();
}
