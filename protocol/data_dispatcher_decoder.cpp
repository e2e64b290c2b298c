// The decoder of every message the service sends to a client: answers, pushes,
// request errors and forwarded headset reports. It runs on the pipe client's
// read thread, one message at a time. Whatever it does not handle or cannot
// read goes on untouched to onUnknownDataReceived.
#include <cstring>
#include <vector>

#include "platform/text.h"
#include "platform/win32_error.h"
#include "protocol/data_dispatcher.h"

namespace KW {

namespace err = kwplat::err;

namespace {

// Reads wide strings back to back; false when the data ends before `count` of
// them are complete. Bytes after them are ignored.
bool readWideStrings(std::vector<std::u16string>& out, size_t count, const char* data, size_t size) {
  // The output is emptied first, so it holds just this call's strings. On a false return it keeps
  // those read before the failure, and the caller must not use them.
  out.clear();
  size_t offset = 0;
  while (out.size() < count) {
    std::u16string s;
    size_t used = 0;
    // Each read gets the bytes left after the strings already taken. Once they are used up the
    // size passed is 0, so this loop relies on readWideString reporting a failure for an empty
    // remainder; that is how two strings where three are wanted end in false.
    if (readWideString(used, s, data + offset, size - offset) != err::Success) return false;
    out.push_back(std::move(s));
    // The reader reports how many bytes the string took, and the next one starts there. With used
    // values of 10 and 6, the third string is read at offset 16.
    offset += used;
  }
  return true;
}

}  // namespace

// Filters what the pipe client delivers and hands the rest to decode on the same thread.
// Registered objects are called before this returns, so a slow callback delays the messages behind
// it.
void DataDispatcher::onMessageReceived(uint32_t, uint8_t dataType, uint8_t op, const char* data, size_t size) {
  // decode reads data[0] without a check of its own, so empty messages must stop here. This holds
  // even for types whose payload is not examined, such as HeadTrackerRecenter: they need at least
  // one byte to reach their callback. The stop flag is tested again in notifyCallbacks before each
  // object, because stopping can begin halfway through a message.
  if (!data || size == 0 || stopping_.load()) return;
  // The operation is tested before the data type, so a message with either of these two is dropped
  // for every type and does not reach onUnknownDataReceived.
  if (op == toByte(OperationType::Subscribe) || op == toByte(OperationType::Unsubscribe)) return;
  // Both ends are included: 100 and 103 are dropped without any callback, while 99 and 104 go on
  // to decode. Without this test, a type in the range that has no case below would be reported as
  // unknown data.
  if (dataType >= 100 && dataType <= 103) return;
  decode(dataType, op, data, size);
}

// Turns one message into a typed callback. Payloads that need parsing are read completely into
// locals before any object is called, so a failed read ends in unknown() and no object sees a
// half-filled record. The locals live until the fan-out returns, since notifyCallbacks calls the
// objects synchronously.
void DataDispatcher::decode(uint8_t dataType, uint8_t op, const char* data, size_t size) {
  using C = IVelmoraCallbacks;
  // Passes on the original pointer and size with no copy, and without the data type or operation.
  // It returns void, which lets the cases leave with "return unknown()".
  auto unknown = [&] { notifyCallbacks(&C::onUnknownDataReceived, data, size); };
  const auto byte0 = static_cast<uint8_t>(data[0]);

  // The cast does no range check; a byte that matches no case below lands in default.
  switch (static_cast<DataType>(dataType)) {
    case DataType::TextMessage: {
      std::string text;
      if (readString(text, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onTextMessageReceived, text);
      return;
    }
    case DataType::WideTextMessage: {
      std::u16string text;
      if (readWideString(text, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onWideTextMessageReceived, text);
      return;
    }
    case DataType::ConnectionState:
      // Any non-zero byte counts as connected. The operation and any further bytes are ignored.
      if (byte0)
        notifyCallbacks(&C::onServiceConnected);
      else
        notifyCallbacks(&C::onServiceDisconnected);
      return;
    case DataType::DeviceStatus:
    case DataType::DeviceConnectionState: {
      // One state byte comes before the device record. A shorter message is turned away here,
      // before the stored device can change.
      if (size < 1 + kDeviceInfoWireSize) return unknown();
      uint8_t connected = 0;
      DeviceInfo device;
      if (readByteAndDeviceInfo(connected, device, data, size) != err::Success) return unknown();
      // Both types update the stored device, and they do so before the notification below. This
      // case itself then calls a slot for DeviceStatus but not for DeviceConnectionState.
      storeCurrentDevice(connected, device);
      if (dataType == toByte(DataType::DeviceStatus))
        notifyCallbacks(&C::onDeviceStatusReceived, connected != 0);
      return;
    }
    case DataType::CurrentDeviceInfo:
    case DataType::DeviceInfoChanged:
    case DataType::RawDeviceInfoChanged: {
      DeviceInfo device;
      if (readRecord(device, data, size) != err::Success) return unknown();
      // The three types share one wire layout and differ just in the slot they reach. None of them
      // updates the stored device here, unlike the status messages above.
      if (dataType == toByte(DataType::CurrentDeviceInfo))
        notifyCallbacks(&C::onDevInfoReceived, device);
      else if (dataType == toByte(DataType::DeviceInfoChanged))
        notifyCallbacks(&C::onDevInfoChanged, device);
      else
        notifyCallbacks(&C::onRawDeviceInfoChanged, device);
      return;
    }
    case DataType::RequestError: {
      RequestError e{};
      if (!readRequestError(e, data, size)) return unknown();
      // This is the slot that local send failures use too, so an object gets refusals by the
      // service and failures to send in the same place.
      notifyCallbacks(&C::onErrorReceived, e.dataType, e.operation, e.code, e.detail);
      return;
    }
    case DataType::EqualizerData: {
      EqualizerData bands;
      if (!readEqualizerData(bands, data, size)) return unknown();
      notifyCallbacks(&C::onEqualizerDataReceived, bands);
      return;
    }
    case DataType::ApoInstalledState: {
      // The byte is cast as it stands, so objects receive whatever value the service sent,
      // including one that has no enumerator.
      const auto state = static_cast<ApoTypeInfo>(byte0);
      notifyCallbacks(&C::onApoInstalledStateReceived, state);
      return;
    }
    case DataType::ReservedFlag:
      notifyCallbacks(&C::onReservedFlagReceived, byte0);
      return;
    case DataType::UserProfileChanged: {
      std::u16string id;
      if (readWideString(id, data, size) != err::Success) return unknown();
      // A readable id with any other operation ends without a callback. It is not treated as
      // unknown data, because the payload itself was understood.
      if (op == toByte(OperationType::Clone))
        notifyCallbacks(&C::onUserProfileCloned, id);
      else if (op == toByte(OperationType::Rename))
        notifyCallbacks(&C::onUserProfileRenamed, id);
      else if (op == toByte(OperationType::Remove))
        notifyCallbacks(&C::onUserProfileRemoved, id);
      return;
    }
    case DataType::CurrentUserProfile: {
      std::u16string id;
      if (readWideString(id, data, size) != err::Success) return unknown();
      {
        // The inner block releases the lock before the fan-out. This mutex is not recursive, so a
        // callback that took it again on this thread would deadlock if it were still held.
        std::unique_lock lock(profileIdLock_);
        // An empty id leaves the stored one alone, and so does an id that differs just in ASCII
        // case. With "ab-1" stored and "AB-1" received, the stored text stays "ab-1" while the
        // callbacks below get "AB-1".
        if (!id.empty() && !kwplat::equalsIgnoreAsciiCase(id, currentUserProfileId_)) currentUserProfileId_ = id;
      }
      // The id has been stored by now whatever the operation was; Get and Set merely choose the
      // slot, and other operations notify nobody.
      if (op == toByte(OperationType::Get))
        notifyCallbacks(&C::onCurrentUserProfileIdReceived, id);
      else if (op == toByte(OperationType::Set))
        notifyCallbacks(&C::onCurrentUserProfileChanged, id);
      return;
    }
    case DataType::UserProfiles: {
      LiteUserProfiles profiles;
      if (readLiteUserProfiles(profiles, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onUserProfilesReceived, profiles);
      return;
    }
    case DataType::LightingPreset: {
      std::u16string profileId;
      LightingPreset preset;
      if (readProfileLightingPreset(profileId, preset, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onLightingPresetReceived, profileId, preset);
      return;
    }
    case DataType::LightingPresetChanged:
    case DataType::EqualizerPresetChanged: {
      std::vector<std::u16string> pair;
      if (readWideStringPair(pair, data, size) != err::Success) return unknown();
      // Lighting and equalizer changes share the code below. Each conditional needs both slots to
      // have the same member-pointer type, so changing the signature of one callback means
      // changing its counterpart.
      const bool lighting = dataType == toByte(DataType::LightingPresetChanged);
      switch (static_cast<OperationType>(op)) {
        case OperationType::Add:
          notifyCallbacks(lighting ? &C::onLightingPresetAdded : &C::onEqualizerPresetAdded, pair[0], pair[1]);
          break;
        case OperationType::Clone:
          notifyCallbacks(lighting ? &C::onLightingPresetCloned : &C::onEqualizerPresetCloned, pair[0], pair[1]);
          break;
        case OperationType::Rename:
          notifyCallbacks(lighting ? &C::onLightingPresetRenamed : &C::onEqualizerPresetRenamed, pair[0],
                          pair[1]);
          break;
        case OperationType::Remove:
          notifyCallbacks(lighting ? &C::onLightingPresetRemoved : &C::onEqualizerPresetRemoved, pair[0],
                          pair[1]);
          break;
        case OperationType::Set:
          // A preset stored by another program: whoever shows it must read it
          // again, or its next edit would write the older content back.
          notifyCallbacks(lighting ? &C::onLightingPresetChanged : &C::onEqualizerPresetChanged, pair[0], pair[1]);
          break;
        default:
          // An operation not listed is ignored without a callback, although the pair was read
          // correctly.
          break;
      }
      return;
    }
    case DataType::CurrentLightingPreset: {
      // The answer to Get is [profile id, preset id]. The service announces a
      // Set as [profile id, model key, preset id]; an announcement of only two
      // strings is read as [profile id, preset id].
      std::vector<std::u16string> strings;
      // The first two strings are required for every operation. A three-string Set must pass this
      // read as well, so it depends on the pair reader accepting the bytes that follow the second
      // string.
      if (readWideStringPair(strings, data, size) != err::Success) return unknown();
      if (op == toByte(OperationType::Set)) {
        std::vector<std::u16string> three;
        // For a Set holding [P, M, K] the pair read gave [P, M], and this replaces it with [P, K],
        // dropping the model key. If a third string cannot be read, the pair stays as it was.
        if (readWideStrings(three, 3, data, size)) strings = {three[0], three[2]};
        notifyCallbacks(&C::onCurrentLightingPresetChanged, strings[0], strings[1]);
      } else if (op == toByte(OperationType::Get)) {
        notifyCallbacks(&C::onCurrentLightingPresetIdReceived, strings[0], strings[1]);
      }
      return;
    }
    case DataType::CurrentEqualizerPreset: {
      std::vector<std::u16string> pair;
      if (readWideStringPair(pair, data, size) != err::Success) return unknown();
      if (op == toByte(OperationType::Get))
        notifyCallbacks(&C::onCurrentEqualizerPresetIdReceived, pair[0], pair[1]);
      else if (op == toByte(OperationType::Set))
        notifyCallbacks(&C::onCurrentEqualizerPresetChanged, pair[0], pair[1]);
      return;
    }
    case DataType::LightingPresets: {
      std::u16string profileId;
      LightingPresets presets;
      if (readProfileLightingPresets(profileId, presets, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onLightingPresetsReceived, profileId, presets);
      return;
    }
    case DataType::EqualizerPreset: {
      std::u16string profileId;
      EqualizerPreset preset;
      if (readProfileEqualizerPreset(profileId, preset, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onEqualizerPresetReceived, profileId, preset);
      return;
    }
    case DataType::EqualizerPresets: {
      std::u16string profileId;
      EqualizerPresets presets;
      if (readProfileEqualizerPresets(profileId, presets, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onEqualizerPresetsReceived, profileId, presets);
      return;
    }
    case DataType::SpatialSoundType: {
      const auto type = static_cast<ApoTypeInfo>(byte0);
      notifyCallbacks(&C::onSpatialAudioStateReceived, type);
      return;
    }
    case DataType::LightingOn:
      // The payload is a plain byte here, unlike LightingState below, which carries a headset
      // report or reply and needs a parser.
      notifyCallbacks(&C::onUserProfileLightingStateReceived, byte0 != 0);
      return;
    case DataType::AppLanguage: {
      std::u16string language;
      if (readWideString(language, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onLanguageReceived, language);
      return;
    }
    case DataType::WindowLayout: {
      WindowLayout layout;
      if (readRecord(layout, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onWindowLayoutReceived, layout);
      return;
    }
    case DataType::Adv3dData: {
      Adv3dData adv;
      if (readRecord(adv, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onAdv3dDataReceived, adv);
      return;
    }
    case DataType::SpeechAudioCueState: {
      bool on = false;
      if (parseSpeechAudioCueStateReply(on, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onSpeechAudioCueStateReceived, on);
      return;
    }
    case DataType::Bypass3dSound:
      notifyCallbacks(&C::onBypass3dSoundReceived, byte0 != 0);
      return;
    case DataType::RawDeviceConnectionState: {
      uint8_t connected = 0;
      DeviceInfo device;
      if (readByteAndDeviceInfo(connected, device, data, size) != err::Success) return unknown();
      // Both slots must keep the same signature for this conditional to compile. The stored device
      // is left untouched, in contrast to DeviceConnectionState.
      notifyCallbacks(connected ? &C::onRawDeviceConnected : &C::onRawDeviceDisconnected, device);
      return;
    }
    case DataType::UnsupportedDeviceCount: {
      uint32_t count = 0;
      if (readRecord(count, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onUnsupportedDeviceCountReceived, count);
      return;
    }
    case DataType::DeviceList: {
      DeviceInfos devices;
      if (readDeviceInfos(devices, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onDeviceListReceived, devices);
      return;
    }
    case DataType::HeadTrackingOn:
      notifyCallbacks(&C::onUserProfileHeadTrackingStateReceived, byte0 != 0);
      return;
    case DataType::GameChatBalance: {
      int balance = 0;
      // The payload may have either of two forms, a report or a reply. The reply parser runs just
      // when the report parser has failed, and the message is unknown if both fail. Noise
      // cancellation, Bluetooth, battery, lighting, microphone and wireless states follow the same
      // pattern.
      if (parseGameChatBalanceReport(balance, data, size) != err::Success &&
          parseGameChatBalanceReply(balance, data, size) != err::Success)
        return unknown();
      notifyCallbacks(&C::onGameChatBalanceReceived, balance);
      return;
    }
    case DataType::NoiseCancellationState: {
      AncState state{};
      if (parseNoiseCancellationStateReport(state, data, size) != err::Success &&
          parseNoiseCancellationStateReply(state, data, size) != err::Success)
        return unknown();
      notifyCallbacks(&C::onNoiseCancellationStateReceived, state);
      return;
    }
    case DataType::BluetoothState: {
      BlueToothState state{};
      if (parseBluetoothStateReport(state, data, size) != err::Success &&
          parseBluetoothStateReply(state, data, size) != err::Success)
        return unknown();
      notifyCallbacks(&C::onBluetoothStateReceived, state);
      return;
    }
    case DataType::BatteryLevel: {
      int level = 0;
      if (parseBatteryLevelReport(level, data, size) != err::Success &&
          parseBatteryLevelReply(level, data, size) != err::Success)
        return unknown();
      // Both forms end in the same slot, so an object cannot tell from the call which one brought
      // the level.
      notifyCallbacks(&C::onBatteryLevelReceived, level);
      return;
    }
    case DataType::LightingState: {
      bool on = false;
      if (parseLightingStateReport(on, data, size) != err::Success &&
          parseLightingStateReply(on, data, size) != err::Success)
        return unknown();
      notifyCallbacks(&C::onLightingStateReceived, on);
      return;
    }
    case DataType::HeadTrackingState: {
      bool on = false;
      if (parseHeadTrackingStateReply(on, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onHeadTrackingStateReceived, on);
      return;
    }
    case DataType::HeadTrackerRecenter:
      notifyCallbacks(&C::onHeadTrackerRecentered);
      return;
    case DataType::HeadTrackingData: {
      HeadTrackingSample sample;  // header 0, time 0, w = 1, x = y = z = 0
      if (parseHeadTrackingReport(sample, data, size) != err::Success) return unknown();
      // Samples can arrive at a high rate and the objects run on the read thread, so work done in
      // this callback holds up the samples that follow.
      notifyCallbacks(&C::onHeadTrackingDataReceived, sample);
      return;
    }
    case DataType::DeviceValues: {
      DeviceValues values;
      if (parseDeviceValuesReply(values, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onDeviceValuesReceived, values);
      return;
    }
    case DataType::FirmwareVersion: {
      DeviceFirmwareVersion version;
      if (parseFirmwareVersionReply(version, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onFirmwareVersionReceived, version);
      return;
    }
    case DataType::BluetoothPairedDevName:
      // A name can span several messages, so it needs state that outlives this call and has its
      // own method.
      decodePairedDevName(data, size);
      return;
    case DataType::SidetoneLevel: {
      int level = 0;
      if (parseSidetoneLevelReply(level, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onSidetoneLevelReceived, level);
      return;
    }
    case DataType::NoiseReductionState: {
      bool on = false;
      if (parseNoiseReductionStateReply(on, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onNoiseReductionStateReceived, on);
      return;
    }
    case DataType::VolumeLevelerState: {
      bool on = false;
      if (parseVolumeLevelerStateReply(on, data, size) != err::Success) return unknown();
      notifyCallbacks(&C::onVolumeLevelerStateReceived, on);
      return;
    }
    case DataType::MicState: {
      bool on = false;
      if (parseMicStateReport(on, data, size) != err::Success && parseMicStateReply(on, data, size) != err::Success)
        return unknown();
      notifyCallbacks(&C::onMicStateReceived, on);
      return;
    }
    case DataType::WirelessConnectionState: {
      bool on = false;
      if (parseWirelessConnectionStateReport(on, data, size) != err::Success &&
          parseWirelessConnectionStateReply(on, data, size) != err::Success)
        return unknown();
      notifyCallbacks(&C::onWirelessConnectionStateReceived, on);
      return;
    }
    default:
      // Types without a case are handed on raw, so a service that sends a newer type does not
      // cause an error here.
      return unknown();
  }
}

// Feeds one piece to the collector and acts on its result: Continue asks the headset for more,
// Success delivers the name, OverrideNoChanges delivers the name and the raw bytes, and any other
// result delivers the raw bytes alone.
void DataDispatcher::decodePairedDevName(const char* data, size_t size) {
  // Held to the end of the method, so no other thread can change the collector between adding a
  // piece and writing the request that depends on it. The mutex is recursive, which lets a
  // callback on this thread take it again.
  std::lock_guard lock(collectorLock_);
  std::string name;
  const uint32_t result = collector_.addPiece(data, size, name);
  if (result == err::Continue) {
    // The send does not wait for an answer; the next piece arrives as a new message and comes back
    // through this method. PayloadWriter keeps just a reference to the lambda, which is valid
    // because the lambda lives until this call ends. The returned code can be ignored, since send
    // failures are reported through onErrorReceived.
    sendHidCommand(toByte(DataType::BluetoothPairedDevName), toByte(OperationType::Get),
                   [this](size_t& needed, char* buffer, size_t bufferSize) {
                     return collector_.writeFollowUp(needed, buffer, bufferSize);
                   });
  } else if (result == err::Success || result == err::OverrideNoChanges) {
    notifyCallbacks(&IVelmoraCallbacks::onBluetoothPairedDevNameReceived, name);
  }
  // This also covers Continue, so each intermediate piece reaches the objects as raw data in
  // addition to triggering the follow-up request.
  if (result != err::Success) notifyCallbacks(&IVelmoraCallbacks::onUnknownDataReceived, data, size);
}

}  // namespace KW
