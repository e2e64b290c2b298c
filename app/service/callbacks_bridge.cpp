/*
 * Receives what the service client reports and turns it into Qt signals for the models and
 * properties. Most handlers pass their arguments straight on; the rest filter or reshape, such as
 * the cleaning of paired device names, the sorting of errors and the device list. Two handlers
 * also drive the traffic: onServiceConnected subscribes and asks for the general state, and
 * onDeviceConnected asks for what belongs to the headset just attached. The answers come back
 * through the other handlers here. Whether speech cues are supported is not asked directly but
 * concluded from an answer, a refusal or a disconnect.
 */
#include "app/service/callbacks_bridge.h"

#include "app/service/service.h"
#include "common/pipe_interfaces.h"
#include "protocol/vocabulary.h"

namespace {

// Send failures the service client reports itself (no pipe client, empty
// writer, not connected, writer failure, refused send): the service never saw
// the request, so they say nothing about the user's settings.
bool isLocalSendFailure(uint32_t detail) {
  return detail == 2 || detail == 3 || detail == 301 || detail == 400 || detail == 401;
}

constexpr uint16_t kProductCindra = 8006;
// The same kind of number as its neighbours, only written in hex: 0x1F52 is 8018.
constexpr uint16_t kProductArvo = 0x1F52;
constexpr uint16_t kProductDask = 8007;
constexpr uint16_t kProductEvrin = 8008;

}  // namespace

// Registers the custom argument types first, because Qt can only deliver them through queued
// connections once they are known to its meta-type system.
VelmoraCallbacksImpl::VelmoraCallbacksImpl(QObject* parent) : QObject(parent) { sorella::registerMetaTypes(); }

// Makes a received name fit to show. A last byte of 0xFF marks a name that was cut short, and such
// a name ends in an ellipsis. For example, "Studio B" plus 0xFF loses the mark, then the B, then
// the trailing space, and comes out as "Studio" with the ellipsis. A name without the mark is only
// decoded.
QString VelmoraCallbacksImpl::cleanPairedDevName(const std::string& name) {
  if (name.empty()) return {};
  std::string bytes = name;
  // 0xFF cannot occur in valid UTF-8, so it cannot be mistaken for part of a name.
  const bool cut = static_cast<uint8_t>(bytes.back()) == 0xFF;
  if (cut) {
    bytes.pop_back();
    // The byte before the mark goes too: the NUL makes the decoding below stop in front of it.
    if (!bytes.empty()) bytes.back() = '\0';
  }
  // Reading from c_str() ends at the first NUL, so padding after the name is dropped as well.
  QString text = QString::fromUtf8(bytes.c_str());
  if (cut) {
    // A character the cut split in two decodes to replacement marks: they are
    // no part of the name.
    while (!text.isEmpty() && text.back() == QChar::ReplacementCharacter) text.chop(1);
    // Removes at most one space or punctuation mark, so that the ellipsis follows a letter or
    // digit in the usual case. Two in a row leave the first one standing.
    if (!text.isEmpty() && !text.back().isLetterOrNumber()) text.chop(1);
    // Added even when nothing else is left: a lone 0xFF gives just the ellipsis.
    text += QChar(0x2026);
  }
  return text;
}

// Asks for the headset's current values, which arrive later through the handlers below, so
// listeners of signalDeviceConnected must not expect them to be there yet.
void VelmoraCallbacksImpl::onDeviceConnected(const KW::DeviceInfo& device) {
  KW::DataDispatcher& s = sorella::service();
  // Orientation samples are subscribed to only if wanted. The same test stands in
  // onServiceConnected, so a change to the condition belongs in both places.
  if (headTrackingWanted_) s.subscribeHeadTrackingData(true);
  s.subscribeGameChatBalance(true);
  s.requestGameChatBalance();
  s.requestBatteryLevel();
  s.requestNoiseCancellationState();
  s.requestBluetoothState();
  s.requestLightingState();
  s.requestSidetoneLevel();
  s.requestCurrentDeviceInfo();
  s.requestHeadTrackingState();
  s.requestFirmwareVersion();
  // Once per connection, not from the level meter: the Arvo's microphone is
  // its endpoint's, every other headset tells its own.
  if (device.productId != kProductArvo) s.requestMicState();
  // The product checks add up: 8007 is asked for microphone, wireless link and paired name, 8006
  // for microphone and link, 8008 for microphone and speech cue, and 8018 for none of these.
  if (device.productId == kProductCindra || device.productId == kProductDask) s.requestWirelessConnectionState();
  if (device.productId == kProductDask) s.requestBluetoothPairedDevName();
  // The outcome decides the support flag: an answer sets it in onSpeechAudioCueStateReceived, and
  // a refusal by the service clears it in onErrorReceived.
  if (device.productId == kProductEvrin) s.requestSpeechAudioCueState();
  emit signalDeviceConnected(device);
}

void VelmoraCallbacksImpl::onDeviceDisconnected(const KW::DeviceInfo&) {
  emit signalDeviceDisconnected();
  // Support belongs to the headset that has gone. The next one counts as unsupported until it
  // answers the query.
  emit signalSpeechAudioCueStateSupported(false);
}

void VelmoraCallbacksImpl::onDevInfoReceived(const KW::DeviceInfo& device) { emit signalDevInfoReceived(device); }

// Runs for each new connection to the service. Subscriptions bring later changes and requests
// fetch the value of the moment, so a new kind of state that must be right from the start may need
// both.
void VelmoraCallbacksImpl::onServiceConnected() {
  KW::DataDispatcher& s = sorella::service();
  s.requestDeviceStatus();
  if (headTrackingWanted_) s.subscribeHeadTrackingData(true);
  s.subscribeHeadTrackingState(true);
  s.subscribeGameChatBalance(true);
  s.subscribeLightingState(true);
  s.subscribeBatteryLevel(true);
  s.subscribeWirelessConnectionState(true);
  s.subscribeNoiseCancellationState(true);
  s.subscribeBluetoothState(true);
  s.requestCurrentUserProfileId();
  s.requestUserProfiles();
  s.subscribeLightingOn(true);
  s.subscribeUserProfileChanges(true);
  s.subscribeCurrentUserProfile(true);
  s.subscribeLightingPresetChanges(true);
  s.subscribeCurrentLightingPreset(true);
  s.subscribeEqualizerPresetChanges(true);
  s.subscribeCurrentEqualizerPreset(true);
  s.subscribeMicState(true);
  s.subscribeNoiseReductionState(true);
  s.subscribeVolumeLevelerState(true);
  // These four values are only requested and have no subscription here.
  s.requestApoInstalledState();
  s.requestSpatialSoundType();
  s.requestAdv3dData();
  s.requestWindowLayout();
  // Finds a headset that is already attached: onDeviceListReceived reports it with the same signal
  // as a raw connection, while the subscription below is for later ones.
  s.requestDeviceList();
  s.subscribeRawDeviceConnectionState(true);
  s.subscribeSpeechAudioCueState(true);
  emit signalServiceConnected();
}

// Not the only source of this signal: onErrorReceived emits it for a failed connection attempt
// too, so listeners can get it without an earlier signalServiceConnected and more than once in a
// row.
void VelmoraCallbacksImpl::onServiceDisconnected() { emit signalServiceDisconnected(); }

// The order of the tests matters. A failed connection comes first, then refused preset requests,
// then local send failures are dropped, and only what is left can say something about the language
// or the speech cue.
void VelmoraCallbacksImpl::onErrorReceived(uint8_t dataType, uint8_t op, uint32_t, uint32_t detail) {
  // A failed connection attempt: the service is not there. A lost connection
  // says so through onServiceDisconnected, but a start without the service
  // never had one to lose, and would show "not found" for as long as it waits.
  if (dataType == KW::toByte(KW::DataType::RequestError) && op == 0 && detail == KW::kIpcConnectFailed) {
    emit signalServiceDisconnected();
    return;
  }
  if ((dataType == 19 && op != 1) || (dataType == 21 && op == 2)) {
    // Types 19 and 21 are matched differently: for 19 every operation but 1 counts, for 21 only
    // operation 2. An error of type 19 with operation 1 passes on and matches nothing below.
    emit signalEqualizerPresetRequestRefused();
    return;
  }
  // A refused Get of a lighting preset is a revert's: its answer never comes.
  if (dataType == 15 || (dataType == 17 && op == 2)) {
    // Type 15 counts with any operation, type 17 only with operation 2.
    emit signalLightingPresetRequestRefused();
    return;
  }
  // Must stay below the preset branches and above the speech cue one. A preset request that could
  // not even be sent still has to be reported, as no answer will come, while a cue query that
  // never left says nothing about the headset and must not mark it unsupported.
  if (isLocalSendFailure(detail)) return;
  if (dataType == 27 && op == 1) {
    emit signalGetLanguageRegistryError();
  } else if (dataType == 31 && (op == 1 || op == KW::toByte(KW::OperationType::ReadFeatureReport))) {
    // The speech-cue query is a headset read: the service refuses it under the
    // operation it travelled with, never 1, so that one counts too.
    emit signalSpeechAudioCueStateSupported(false);
  }
}

void VelmoraCallbacksImpl::onNoiseCancellationStateReceived(const KW::AncState& state) {
  emit signalNoiseCancellationStateReceived(state);
}
void VelmoraCallbacksImpl::onBatteryLevelReceived(int level) { emit signalBatteryLevelChanged(level); }
void VelmoraCallbacksImpl::onGameChatBalanceReceived(int balance) { emit signalGameChatBalanceReceived(balance); }

void VelmoraCallbacksImpl::onHeadTrackingDataReceived(const KW::HeadTrackingSample& sample) {
  // QQuaternion takes the scalar part first, then x, y and z.
  emit signalHeadTrackingDataReceived(QQuaternion(sample.w, sample.x, sample.y, sample.z));
}

void VelmoraCallbacksImpl::onBluetoothStateReceived(const KW::BlueToothState& state) {
  emit signalBluetoothStateReceived(state);
}

void VelmoraCallbacksImpl::onBluetoothPairedDevNameReceived(const std::string& name) {
  // An empty name is dropped rather than passed on, so listeners keep the last one they were
  // given.
  if (name.empty()) return;
  emit signalBluetoothPairedDevNameReceived(cleanPairedDevName(name));
}

void VelmoraCallbacksImpl::onLightingStateReceived(bool on) { emit signalLightingStateReceived(on); }

void VelmoraCallbacksImpl::onWirelessConnectionStateReceived(bool connected) {
  // When the wireless link comes up, the firmware version and the sidetone level are asked for
  // again, in addition to the requests in onDeviceConnected. A lost link is only signalled.
  if (connected) {
    sorella::service().requestFirmwareVersion();
    sorella::service().requestSidetoneLevel();
  }
  emit signalWirelessConnectionStateReceived(connected);
}

// Separate from signalUserProfileHeadTrackingStateReceived, which carries the profile's switch.
// Both are a plain bool, so a connection to the wrong one would still compile.
void VelmoraCallbacksImpl::onHeadTrackingStateReceived(bool on) { emit signalHeadTrackingStateReceived(on); }
void VelmoraCallbacksImpl::onFirmwareVersionReceived(const KW::DeviceFirmwareVersion& v) {
  emit signalFirmwareVersionReceived(v);
}
void VelmoraCallbacksImpl::onAdv3dDataReceived(const KW::Adv3dData& data) { emit signalAdv3dDataChanged(data); }
void VelmoraCallbacksImpl::onApoInstalledStateReceived(const KW::ApoTypeInfo& state) {
  emit signalApoInstalledStateReceived(state);
}
// Carries the same type as the handler above but answers a different request, so the two signals
// must not be swapped.
void VelmoraCallbacksImpl::onSpatialAudioStateReceived(const KW::ApoTypeInfo& type) {
  emit signalSpatialAudioStateReceived(type);
}
void VelmoraCallbacksImpl::onUserProfilesReceived(const KW::LiteUserProfiles& p) { emit signalUserProfilesReceived(p); }
void VelmoraCallbacksImpl::onCurrentUserProfileIdReceived(const std::u16string& id) {
  emit signalCurrentUserProfileIdReceived(id);
}
// Same payload as onCurrentUserProfileIdReceived, yet a signal of its own, so that listeners can
// tell a change from a received id.
void VelmoraCallbacksImpl::onCurrentUserProfileChanged(const std::u16string& id) {
  emit signalCurrentUserProfileChanged(id);
}
void VelmoraCallbacksImpl::onUserProfileCloned(const std::u16string& id) { emit signalUserProfileCloned(id); }
void VelmoraCallbacksImpl::onUserProfileRenamed(const std::u16string& id) { emit signalUserProfileRenamed(id); }
void VelmoraCallbacksImpl::onUserProfileRemoved(const std::u16string& id) { emit signalUserProfileRemoved(id); }
void VelmoraCallbacksImpl::onUserProfileLightingStateReceived(bool on) {
  emit signalUserProfileLightingStateReceived(on);
}
void VelmoraCallbacksImpl::onUserProfileHeadTrackingStateReceived(bool on) {
  emit signalUserProfileHeadTrackingStateReceived(on);
}
void VelmoraCallbacksImpl::onLightingPresetsReceived(const std::u16string& p, const KW::LightingPresets& presets) {
  emit signalLightingPresetsReceived(p, presets);
}
// Both arguments are strings of one type, so the compiler would accept them swapped. The handlers
// here that take two strings pass them on in the order they came.
void VelmoraCallbacksImpl::onCurrentLightingPresetIdReceived(const std::u16string& p, const std::u16string& id) {
  emit signalCurrentLightingPresetIdReceived(p, id);
}
void VelmoraCallbacksImpl::onLightingPresetReceived(const std::u16string& p, const KW::LightingPreset& preset) {
  emit signalLightingPresetReceived(p, preset);
}
void VelmoraCallbacksImpl::onCurrentLightingPresetChanged(const std::u16string& p, const std::u16string& id) {
  emit signalCurrentLightingPresetChanged(p, id);
}
void VelmoraCallbacksImpl::onLightingPresetChanged(const std::u16string& p, const std::u16string& id) {
  emit signalLightingPresetChanged(p, id);
}
void VelmoraCallbacksImpl::onLightingPresetAdded(const std::u16string& p, const std::u16string& id) {
  emit signalLightingPresetAdded(p, id);
}
void VelmoraCallbacksImpl::onLightingPresetCloned(const std::u16string& p, const std::u16string& id) {
  emit signalLightingPresetCloned(p, id);
}
void VelmoraCallbacksImpl::onLightingPresetRenamed(const std::u16string& p, const std::u16string& id) {
  emit signalLightingPresetRenamed(p, id);
}
void VelmoraCallbacksImpl::onLightingPresetRemoved(const std::u16string& p, const std::u16string& id) {
  emit signalLightingPresetRemoved(p, id);
}
void VelmoraCallbacksImpl::onEqualizerPresetsReceived(const std::u16string& p, const KW::EqualizerPresets& presets) {
  emit signalEqualizerPresetsReceived(p, presets);
}
void VelmoraCallbacksImpl::onCurrentEqualizerPresetIdReceived(const std::u16string& p, const std::u16string& id) {
  emit signalCurrentEqualizerPresetIdReceived(p, id);
}
void VelmoraCallbacksImpl::onEqualizerPresetReceived(const std::u16string& p, const KW::EqualizerPreset& preset) {
  emit signalEqualizerPresetReceived(p, preset);
}
void VelmoraCallbacksImpl::onCurrentEqualizerPresetChanged(const std::u16string& p, const std::u16string& id) {
  emit signalCurrentEqualizerPresetChanged(p, id);
}
void VelmoraCallbacksImpl::onEqualizerPresetChanged(const std::u16string& p, const std::u16string& id) {
  emit signalEqualizerPresetChanged(p, id);
}
void VelmoraCallbacksImpl::onEqualizerPresetAdded(const std::u16string& p, const std::u16string& id) {
  emit signalEqualizerPresetAdded(p, id);
}
void VelmoraCallbacksImpl::onEqualizerPresetCloned(const std::u16string& p, const std::u16string& id) {
  emit signalEqualizerPresetCloned(p, id);
}
void VelmoraCallbacksImpl::onEqualizerPresetRenamed(const std::u16string& p, const std::u16string& id) {
  emit signalEqualizerPresetRenamed(p, id);
}
void VelmoraCallbacksImpl::onEqualizerPresetRemoved(const std::u16string& p, const std::u16string& id) {
  emit signalEqualizerPresetRemoved(p, id);
}
void VelmoraCallbacksImpl::onSidetoneLevelReceived(int level) { emit signalSidetoneLevelReceived(level); }
void VelmoraCallbacksImpl::onNoiseReductionStateReceived(bool on) { emit signalNoiseReductionStateReceived(on); }
void VelmoraCallbacksImpl::onVolumeLevelerStateReceived(bool on) { emit signalVolumeLevelerStateReceived(on); }
void VelmoraCallbacksImpl::onMicStateReceived(bool on) { emit signalMicStateReceived(on); }
void VelmoraCallbacksImpl::onLanguageReceived(const std::u16string& language) { emit signalLanguageReceived(language); }
void VelmoraCallbacksImpl::onWindowLayoutReceived(const KW::WindowLayout& layout) {
  emit signalWindowLayoutReceived(layout);
}
// Unlike onDeviceConnected, this sends no requests; it only reports the device.
void VelmoraCallbacksImpl::onRawDeviceConnected(const KW::DeviceInfo& device) { emit signalRawDeviceConnected(device); }
void VelmoraCallbacksImpl::onRawDeviceDisconnected(const KW::DeviceInfo& device) {
  emit signalRawDeviceDisconnected(device);
}
void VelmoraCallbacksImpl::onDeviceListReceived(const std::vector<KW::DeviceInfo>& devices) {
  // Only a list of exactly one device is reported. An empty list emits nothing, and with two or
  // more none is picked.
  if (devices.size() == 1) emit signalRawDeviceConnected(devices.front());
}
void VelmoraCallbacksImpl::onSpeechAudioCueStateReceived(bool on) {
  // Any answer proves support, even one that says the cue is off. Support is signalled first, so
  // listeners already know of it when the state arrives.
  emit signalSpeechAudioCueStateSupported(true);
  emit signalSpeechAudioCueStateReceived(on);
}
