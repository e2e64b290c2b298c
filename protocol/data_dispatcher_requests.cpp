// The request functions of the service client: settings, records and state
// (answers come back through the decoder), the headset commands and the
// subscription switches. Every request is built on the caller's thread and sent
// at once; none waits for an answer.
#include <algorithm>

#include "platform/win32_error.h"
#include "protocol/data_dispatcher.h"

namespace KW {

namespace err = kwplat::err;

namespace {

// Writes an id into a record's 39-unit id field: zero-filled, at most 38 units
// of the text (counted up to its first 0), always terminated.
void writeIdField(char16_t (&field)[kIdCapacity], const std::u16string& id) {
  // Clears the whole field first. The record is a copy that still holds its own id, and a shorter
  // new id would leave the tail of the old one behind. It also supplies the terminator, because
  // the copy below never reaches the last unit.
  std::fill(std::begin(field), std::end(field), char16_t{0});
  // Counts the units to copy. The size test stands before id[n] so that the text is not read past
  // its end, and the limit of kIdCapacity - 1 keeps one unit free: an id of 45 units gives n = 38,
  // and field[38] stays 0.
  size_t n = 0;
  while (n < id.size() && n < kIdCapacity - 1 && id[n] != 0) ++n;
  // With n = 0, for an empty id or one that begins with a 0, nothing is copied and the field stays
  // all zero.
  std::copy_n(id.data(), n, field);
}

// Request writer for a plain value: its bytes are copied as they lie in memory, so T has to be
// trivially copyable. The calls here pass single bytes, for which byte order plays no part.
template <typename T>
uint32_t writeRaw(size_t& needed, char* buffer, size_t size, const T& value) {
  // Set before the checks, so the caller learns the size it needs even when the write is refused.
  needed = sizeof(T);
  if (!buffer) return err::InvalidParameter;
  // A buffer that is present but too small gets its own code, unlike in HeadsetCommand::write,
  // which answers InvalidParameter for both cases. For a uint8_t this means size 0.
  if (size < sizeof(T)) return err::NotEnoughMemory;
  std::memcpy(buffer, &value, sizeof(T));
  return err::Success;
}

}  // namespace

// Common path of the requests whose payload is a list of texts. The strings go out by position,
// without labels, so the order inside each caller's braces is part of the protocol. The writer
// only refers to the list, mostly a temporary of the calling statement, and must not be used after
// this function has returned.
void DataDispatcher::sendStrings(DataType dataType, OperationType op, const std::vector<std::u16string>& strings) {
  sendRequestWithPayload(toByte(dataType), toByte(op), [&strings](size_t& needed, char* buffer, size_t size) {
    return writeWideStringList(needed, buffer, size, strings);
  });
}

// Makes sure there is an id to send before a clone or add request is built. The id is both input
// and output: the caller keeps the generated one and can address the new record without waiting
// for an answer. On false the caller must send nothing.
bool DataDispatcher::newIdOrReport(std::u16string& id, DataType dataType, OperationType op, bool always) {
  // With always set, whatever the caller had in id is replaced. Otherwise a non-empty id is taken
  // as the caller's own choice and is not checked for being in use.
  if (always || id.empty()) id = generateId();
  // An empty result is how a failed generateId() shows itself here.
  if (!id.empty()) return true;
  // A record stored under an empty id could never be addressed again: nothing
  // is sent, and the failure is reported like any other writer failure.
  if (!stopping_.load()) reportSendError(toByte(dataType), toByte(op), err::InternalError, 301);
  return false;
}

// ---- device and connection --------------------------------------------------------

void DataDispatcher::requestDeviceStatus() { sendRequest(toByte(DataType::DeviceStatus), 1); }
// The bare operation numbers follow one pattern in these functions: 1 where a value is asked for,
// 2 where one is sent, 3 where a preset is added. Queries without arguments have no payload.
void DataDispatcher::requestCurrentDeviceInfo() { sendRequest(toByte(DataType::CurrentDeviceInfo), 1); }
void DataDispatcher::requestDeviceList() { sendRequest(toByte(DataType::DeviceList), 1); }
void DataDispatcher::requestUnsupportedDeviceCount() { sendRequest(toByte(DataType::UnsupportedDeviceCount), 1); }

// ---- audio, 3D and switches ----------------------------------------------------------

namespace {

// One byte, sent as it is (a bool is not normalised beyond what it holds).
auto byteWriter(const uint8_t& value) {
  // The writer keeps a reference to the byte and does not copy it, so the byte must live until the
  // send call has returned. The setters therefore pass a named local or their own parameter.
  return [&value](size_t& needed, char* buffer, size_t size) { return writeRaw(needed, buffer, size, value); };
}

}  // namespace

void DataDispatcher::requestApoInstalledState() { sendRequest(toByte(DataType::ApoInstalledState), 1); }
// The enum value is narrowed to one byte and is not checked against the known values.
// setSpatialSoundType sends the same enum type, so only the data type tells the two settings
// apart.
void DataDispatcher::setApoInstalledState(ApoTypeInfo state) {
  const auto value = static_cast<uint8_t>(state);
  sendRequestWithPayload(toByte(DataType::ApoInstalledState), 2, byteWriter(value));
}
// Sends the bands by themselves. No profile or preset id is added here, in contrast to
// updateEqualizerPreset, which names both.
void DataDispatcher::setEqualizerData(const EqualizerData& bands) {
  sendRequestWithPayload(toByte(DataType::EqualizerData), 2, [&](size_t& needed, char* buffer, size_t size) {
    return writeRecord(needed, buffer, size, bands);
  });
}
void DataDispatcher::requestAdv3dData() { sendRequest(toByte(DataType::Adv3dData), 1); }
// The record is captured by reference and written during the call, so the caller must not change
// it from another thread until the call returns.
void DataDispatcher::setAdv3dData(const Adv3dData& data) {
  sendRequestWithPayload(toByte(DataType::Adv3dData), 2, [&](size_t& needed, char* buffer, size_t size) {
    return writeRecord(needed, buffer, size, data);
  });
}
void DataDispatcher::requestSpatialSoundType() { sendRequest(toByte(DataType::SpatialSoundType), 1); }
void DataDispatcher::setSpatialSoundType(ApoTypeInfo type) {
  const auto value = static_cast<uint8_t>(type);
  sendRequestWithPayload(toByte(DataType::SpatialSoundType), 2, byteWriter(value));
}
void DataDispatcher::requestBypass3dSound() { sendRequest(toByte(DataType::Bypass3dSound), 1); }
// The conversion from bool gives exactly 0 or 1, so true travels as the single byte 1.
void DataDispatcher::setBypass3dSound(bool bypass) {
  const auto value = static_cast<uint8_t>(bypass);
  sendRequestWithPayload(toByte(DataType::Bypass3dSound), 2, byteWriter(value));
}
void DataDispatcher::requestLightingOn() { sendRequest(toByte(DataType::LightingOn), 1); }
// A request with the LightingOn data type, not a headset report. setLightingState is the one that
// builds a report for the headset, under LightingState.
void DataDispatcher::setLightingOn(bool on) {
  const auto value = static_cast<uint8_t>(on);
  sendRequestWithPayload(toByte(DataType::LightingOn), 2, byteWriter(value));
}
void DataDispatcher::requestHeadTrackingOn() { sendRequest(toByte(DataType::HeadTrackingOn), 1); }
// As with lighting, this is separate from setHeadTrackingState, which sends a headset report under
// a data type of its own.
void DataDispatcher::setHeadTrackingOn(bool on) {
  const auto value = static_cast<uint8_t>(on);
  sendRequestWithPayload(toByte(DataType::HeadTrackingOn), 2, byteWriter(value));
}

// ---- user profiles ----------------------------------------------------------------

void DataDispatcher::requestUserProfiles() { sendRequest(toByte(DataType::UserProfiles), 1); }
void DataDispatcher::requestCurrentUserProfileId() { sendRequest(toByte(DataType::CurrentUserProfile), 1); }

// Selects the profile that later preset requests name. The stored id changes before the request
// goes out and does not wait for an answer: after selecting profile A, an immediate
// requestEqualizerPresets() already asks for the presets of A.
void DataDispatcher::setCurrentUserProfileId(const std::u16string& profileId) {
  {
    // The inner block limits the lock to the assignment, so it is not held while the request is
    // being sent.
    std::unique_lock lock(profileIdLock_);
    // The argument may be the member itself, in which case there is nothing to store.
    if (&profileId != &currentUserProfileId_) currentUserProfileId_ = profileId;
  }
  sendStrings(DataType::CurrentUserProfile, OperationType::Set, {profileId});
}

// Acts on the stored current profile only; the id comes first and the new name second.
void DataDispatcher::renameCurrentUserProfile(const std::u16string& name) {
  sendStrings(DataType::UserProfile, OperationType::Rename, {currentUserProfileId(), name});
}

// newId is purely an output here: the call passes always = true, so earlier content is
// overwritten. If no id can be generated, newId comes back empty and no request is sent.
void DataDispatcher::cloneCurrentUserProfile(std::u16string& newId, const std::u16string& name) {
  if (!newIdOrReport(newId, DataType::UserProfile, OperationType::Clone, true)) return;
  // Order is source profile, new id, name. The copy is not selected by this call;
  // currentUserProfileId_ still names the source.
  sendStrings(DataType::UserProfile, OperationType::Clone, {currentUserProfileId(), newId, name});
}

// Takes any profile id, not just the current one, and leaves the stored current id as it is.
void DataDispatcher::removeUserProfile(const std::u16string& profileId) {
  sendStrings(DataType::UserProfile, OperationType::Remove, {profileId});
}

// Reset request without a payload, expressed as Remove on FactoryReset. The headset has its own
// reset in resetDeviceToFactorySettings, and neither call triggers the other.
void DataDispatcher::restoreFactorySettings() {
  sendRequest(toByte(DataType::FactoryReset), toByte(OperationType::Remove));
}

// ---- lighting presets -------------------------------------------------------------

void DataDispatcher::requestLightingPresets() {
  // Preset requests put the profile id first. It is read when the request is built, so selecting
  // another profile afterwards does not redirect a request already made.
  sendStrings(DataType::LightingPresets, OperationType::Get, {currentUserProfileId()});
}
void DataDispatcher::requestCurrentLightingPreset(const std::u16string& modelKey) {
  // The current lighting preset is looked up by profile and model key, whereas
  // requestCurrentEqualizerPreset names the profile alone.
  sendStrings(DataType::CurrentLightingPreset, OperationType::Get, {currentUserProfileId(), modelKey});
}
// The model key comes last here, after the preset id, while in the query it directly follows the
// profile id.
void DataDispatcher::setCurrentLightingPreset(const std::u16string& presetId, const std::u16string& modelKey) {
  sendStrings(DataType::CurrentLightingPreset, OperationType::Set, {currentUserProfileId(), presetId, modelKey});
}
void DataDispatcher::requestLightingPreset(const std::u16string& presetId) {
  sendStrings(DataType::LightingPreset, OperationType::Get, {currentUserProfileId(), presetId});
}

// Replaces the content of an existing preset. The presetId argument decides which one: the id
// inside the passed record is overwritten in a copy, and the caller's record stays untouched.
void DataDispatcher::updateLightingPreset(const std::u16string& presetId, const LightingPreset& preset) {
  // Read once into a local, so the writer sees one fixed profile id even if another thread selects
  // a different profile during the send.
  const std::u16string profileId = currentUserProfileId();
  LightingPreset copy = preset;
  writeIdField(copy.id, presetId);
  sendRequestWithPayload(toByte(DataType::LightingPreset), 2, [&](size_t& needed, char* buffer, size_t size) {
    return writeProfileLightingPreset(needed, buffer, size, profileId, copy);
  });
}

// Adds a preset under the caller's id, or under a generated one if presetId is empty. On return
// presetId holds the id used, but that does not mean the preset has been stored, since no answer
// is awaited.
void DataDispatcher::addLightingPreset(std::u16string& presetId, const LightingPreset& preset) {
  if (!newIdOrReport(presetId, DataType::LightingPreset, OperationType::Add, false)) return;
  const std::u16string profileId = currentUserProfileId();
  LightingPreset copy = preset;
  // Must come after newIdOrReport, which may only just have filled presetId; the record would
  // otherwise go out with an empty id.
  writeIdField(copy.id, presetId);
  sendRequestWithPayload(toByte(DataType::LightingPreset), 3, [&](size_t& needed, char* buffer, size_t size) {
    return writeProfileLightingPreset(needed, buffer, size, profileId, copy);
  });
}

// The parameters start with the new id, but the request lists profile, source, new id and name.
// Only one profile id is sent, so source and copy are named under the same profile. A non-empty
// newId is kept, unlike in cloneCurrentUserProfile.
void DataDispatcher::cloneLightingPreset(std::u16string& newId, const std::u16string& sourceId,
                                         const std::u16string& name) {
  if (!newIdOrReport(newId, DataType::LightingPreset, OperationType::Clone, false)) return;
  sendStrings(DataType::LightingPreset, OperationType::Clone, {currentUserProfileId(), sourceId, newId, name});
}

void DataDispatcher::renameLightingPreset(const std::u16string& presetId, const std::u16string& name) {
  sendStrings(DataType::LightingPreset, OperationType::Rename, {currentUserProfileId(), presetId, name});
}
void DataDispatcher::removeLightingPreset(const std::u16string& presetId) {
  sendStrings(DataType::LightingPreset, OperationType::Remove, {currentUserProfileId(), presetId});
}

// ---- equalizer presets -------------------------------------------------------------

void DataDispatcher::requestEqualizerPresets() {
  sendStrings(DataType::EqualizerPresets, OperationType::Get, {currentUserProfileId()});
}
void DataDispatcher::requestCurrentEqualizerPreset() {
  sendStrings(DataType::CurrentEqualizerPreset, OperationType::Get, {currentUserProfileId()});
}
void DataDispatcher::setCurrentEqualizerPreset(const std::u16string& presetId) {
  sendStrings(DataType::CurrentEqualizerPreset, OperationType::Set, {currentUserProfileId(), presetId});
}
void DataDispatcher::requestEqualizerPreset(const std::u16string& presetId) {
  sendStrings(DataType::EqualizerPreset, OperationType::Get, {currentUserProfileId(), presetId});
}

// Same scheme as updateLightingPreset: the argument overrides the id in the record, and an empty
// presetId is not replaced by a generated one, as that happens only when adding or cloning.
void DataDispatcher::updateEqualizerPreset(const std::u16string& presetId, const EqualizerPreset& preset) {
  const std::u16string profileId = currentUserProfileId();
  EqualizerPreset copy = preset;
  writeIdField(copy.id, presetId);
  sendRequestWithPayload(toByte(DataType::EqualizerPreset), 2, [&](size_t& needed, char* buffer, size_t size) {
    return writeProfileEqualizerPreset(needed, buffer, size, profileId, copy);
  });
}

// The id is settled first, then the profile is read and the copy is stamped, and only then is the
// request sent. If no id can be had, the function returns before any of this.
void DataDispatcher::addEqualizerPreset(std::u16string& presetId, const EqualizerPreset& preset) {
  if (!newIdOrReport(presetId, DataType::EqualizerPreset, OperationType::Add, false)) return;
  const std::u16string profileId = currentUserProfileId();
  EqualizerPreset copy = preset;
  writeIdField(copy.id, presetId);
  sendRequestWithPayload(toByte(DataType::EqualizerPreset), 3, [&](size_t& needed, char* buffer, size_t size) {
    return writeProfileEqualizerPreset(needed, buffer, size, profileId, copy);
  });
}

// Keep the two ids apart when changing this: both are plain strings, so a swap of sourceId and
// newId in the list would compile without complaint.
void DataDispatcher::cloneEqualizerPreset(std::u16string& newId, const std::u16string& sourceId,
                                          const std::u16string& name) {
  if (!newIdOrReport(newId, DataType::EqualizerPreset, OperationType::Clone, false)) return;
  sendStrings(DataType::EqualizerPreset, OperationType::Clone, {currentUserProfileId(), sourceId, newId, name});
}

void DataDispatcher::renameEqualizerPreset(const std::u16string& presetId, const std::u16string& name) {
  sendStrings(DataType::EqualizerPreset, OperationType::Rename, {currentUserProfileId(), presetId, name});
}
void DataDispatcher::removeEqualizerPreset(const std::u16string& presetId) {
  sendStrings(DataType::EqualizerPreset, OperationType::Remove, {currentUserProfileId(), presetId});
}

// ---- application settings, external command, texts -----------------------------------

void DataDispatcher::requestAppLanguage() { sendRequest(toByte(DataType::AppLanguage), 1); }
// The language travels as a list with one string, not in the single-string form that
// sendWideTextMessage uses.
void DataDispatcher::setAppLanguage(const std::u16string& language) {
  sendStrings(DataType::AppLanguage, OperationType::Set, {language});
}
void DataDispatcher::requestWindowLayout() { sendRequest(toByte(DataType::WindowLayout), 1); }
void DataDispatcher::setWindowLayout(const WindowLayout& layout) {
  sendRequestWithPayload(toByte(DataType::WindowLayout), 2, [&](size_t& needed, char* buffer, size_t size) {
    return writeRecord(needed, buffer, size, layout);
  });
}
// The command is only serialised and sent; nothing is started in this process, and the caller gets
// no result back.
void DataDispatcher::runExternalCommand(const ExternalCmd& command) {
  sendRequestWithPayload(toByte(DataType::ExternalCmd), 2, [&](size_t& needed, char* buffer, size_t size) {
    return writeExternalCmd(needed, buffer, size, command);
  });
}
// An empty text is dropped silently: no request goes out and no error is reported.
void DataDispatcher::sendTextMessage(const std::string& text) {
  if (text.empty()) return;
  sendRequestWithPayload(toByte(DataType::TextMessage), 2, [&](size_t& needed, char* buffer, size_t size) {
    return writeString(needed, buffer, size, text);
  });
}
// UTF-16 counterpart of sendTextMessage with a data type and writer of its own; an empty text is
// dropped here too.
void DataDispatcher::sendWideTextMessage(const std::u16string& text) {
  if (text.empty()) return;
  sendRequestWithPayload(toByte(DataType::WideTextMessage), 2, [&](size_t& needed, char* buffer, size_t size) {
    return writeWideString(needed, buffer, size, text);
  });
}
void DataDispatcher::setReservedFlag(uint8_t value) {
  sendRequestWithPayload(toByte(DataType::ReservedFlag), 2, byteWriter(value));
}

// ---- headset commands ----------------------------------------------------------------

void DataDispatcher::sendHeadsetCommand(const HeadsetCommand& command) {
  // The writer refers to the command, which in the calls below is a temporary that lives until the
  // calling statement ends. It must therefore run before sendHidCommand returns and must not be
  // stored.
  sendHidCommand(toByte(command.dataType), toByte(command.operation),
                 [&command](size_t& needed, char* buffer, size_t size) { return command.write(needed, buffer, size); });
}

namespace HC = HeadsetCommands;

// The headset functions share one shape: a HeadsetCommands function builds the complete report,
// then sendHeadsetCommand passes it on. Data types and report bytes are chosen there, not here.
void DataDispatcher::requestGameChatBalance() { sendHeadsetCommand(HC::requestGameChatBalance()); }
void DataDispatcher::requestNoiseCancellationState() { sendHeadsetCommand(HC::requestNoiseCancellationState()); }
void DataDispatcher::requestBluetoothState() { sendHeadsetCommand(HC::requestBluetoothState()); }
void DataDispatcher::requestBatteryLevel() { sendHeadsetCommand(HC::requestBatteryLevel()); }
void DataDispatcher::requestLightingState() { sendHeadsetCommand(HC::requestLightingState()); }
void DataDispatcher::setLightingState(bool on) { sendHeadsetCommand(HC::setLightingState(on)); }
void DataDispatcher::setDeviceLightingGroup(uint8_t zone, uint8_t tempo, uint8_t frameCount) {
  sendHeadsetCommand(HC::setDeviceLightingGroup(zone, tempo, frameCount));
}
// All seven arguments have the same type, so a swapped pair compiles; keep the order equal to that
// of the HeadsetCommands function.
void DataDispatcher::setDeviceLightingFrame(uint8_t zone, uint8_t frameIndex, uint8_t red, uint8_t green,
                                            uint8_t blue, uint8_t effect, uint8_t start) {
  sendHeadsetCommand(HC::setDeviceLightingFrame(zone, frameIndex, red, green, blue, effect, start));
}
void DataDispatcher::requestHeadTrackingState() { sendHeadsetCommand(HC::requestHeadTrackingState()); }
void DataDispatcher::setHeadTrackingState(bool on) { sendHeadsetCommand(HC::setHeadTrackingState(on)); }

void DataDispatcher::recenterHeadTracker() {
  // The service recenters the orientation it reports, then the headset its own.
  const uint8_t payload = kRecenterServicePayload;
  sendRequestWithPayload(toByte(DataType::HeadTrackerRecenter), 2, byteWriter(payload));
  // Sent whatever became of the request above, whose outcome is not looked at.
  sendHeadsetCommand(HC::recenterHeadTracker());
}

void DataDispatcher::requestDeviceValues() { sendHeadsetCommand(HC::requestDeviceValues()); }
void DataDispatcher::requestFirmwareVersion() { sendHeadsetCommand(HC::requestFirmwareVersion()); }
void DataDispatcher::rebootDevice() { sendHeadsetCommand(HC::rebootDevice()); }

void DataDispatcher::requestBluetoothPairedDevName() {
  // Held from the reset until the request is out, so that a piece of an
  // earlier collection cannot get in between.
  std::lock_guard lock(collectorLock_);
  // Drops what an earlier request has collected, so that old and new pieces are not joined into
  // one name.
  collector_.reset();
  // Still under collectorLock_, so other code that takes this lock waits until the send call has
  // returned.
  sendHeadsetCommand(HC::requestBluetoothPairedDevName());
}

void DataDispatcher::requestSidetoneLevel() { sendHeadsetCommand(HC::requestSidetoneLevel()); }
void DataDispatcher::setSidetoneLevel(int level) { sendHeadsetCommand(HC::setSidetoneLevel(level)); }
void DataDispatcher::requestNoiseReductionState() { sendHeadsetCommand(HC::requestNoiseReductionState()); }
void DataDispatcher::setNoiseReductionState(bool on) { sendHeadsetCommand(HC::setNoiseReductionState(on)); }
void DataDispatcher::requestVolumeLevelerState() { sendHeadsetCommand(HC::requestVolumeLevelerState()); }
void DataDispatcher::setVolumeLevelerState(bool on) { sendHeadsetCommand(HC::setVolumeLevelerState(on)); }
void DataDispatcher::requestMicState() { sendHeadsetCommand(HC::requestMicState()); }
void DataDispatcher::resetDeviceToFactorySettings() { sendHeadsetCommand(HC::resetDeviceToFactorySettings()); }
void DataDispatcher::requestWirelessConnectionState() { sendHeadsetCommand(HC::requestWirelessConnectionState()); }
void DataDispatcher::requestSpeechAudioCueState() { sendHeadsetCommand(HC::requestSpeechAudioCueState()); }
void DataDispatcher::setSpeechAudioCueState(bool on) { sendHeadsetCommand(HC::setSpeechAudioCueState(on)); }

// ---- subscriptions ----------------------------------------------------------------------

void DataDispatcher::subscribe(DataType dataType, bool on) {
  // The switch is carried by the operation alone, without a payload: on gives (1 XOR 1) + 100 =
  // 100, off gives (0 XOR 1) + 100 = 101. No record is kept here of what is subscribed, so a
  // repeated call sends the request again.
  sendRequest(toByte(dataType), toByte(subscriptionOperation(on)));
}

// These functions match kSubscriptionSwitches in name, data type and order. The table is separate
// data, so a new switch has to be entered in both places.
void DataDispatcher::subscribeEqualizerData(bool on) { subscribe(DataType::EqualizerData, on); }
void DataDispatcher::subscribeApoInstalledState(bool on) { subscribe(DataType::ApoInstalledState, on); }
void DataDispatcher::subscribeReservedFlag(bool on) { subscribe(DataType::ReservedFlag, on); }
// Uses a data type of its own. A change of the selected profile is a separate subscription under
// CurrentUserProfile, and the lighting and equalizer presets are split in the same way.
void DataDispatcher::subscribeUserProfileChanges(bool on) { subscribe(DataType::UserProfileChanged, on); }
void DataDispatcher::subscribeCurrentUserProfile(bool on) { subscribe(DataType::CurrentUserProfile, on); }
void DataDispatcher::subscribeLightingPresetChanges(bool on) { subscribe(DataType::LightingPresetChanged, on); }
void DataDispatcher::subscribeCurrentLightingPreset(bool on) { subscribe(DataType::CurrentLightingPreset, on); }
void DataDispatcher::subscribeEqualizerPresetChanges(bool on) { subscribe(DataType::EqualizerPresetChanged, on); }
void DataDispatcher::subscribeCurrentEqualizerPreset(bool on) { subscribe(DataType::CurrentEqualizerPreset, on); }
void DataDispatcher::subscribeLightingOn(bool on) { subscribe(DataType::LightingOn, on); }
void DataDispatcher::subscribeAppLanguage(bool on) { subscribe(DataType::AppLanguage, on); }
void DataDispatcher::subscribeAdv3dData(bool on) { subscribe(DataType::Adv3dData, on); }
void DataDispatcher::subscribeSpeechAudioCueState(bool on) { subscribe(DataType::SpeechAudioCueState, on); }
void DataDispatcher::subscribeBypass3dSound(bool on) { subscribe(DataType::Bypass3dSound, on); }
void DataDispatcher::subscribeRawDeviceConnectionState(bool on) {
  subscribe(DataType::RawDeviceConnectionState, on);
}
// The data type is RawDeviceInfoChanged, although the function name leaves out the last word.
void DataDispatcher::subscribeRawDeviceInfo(bool on) { subscribe(DataType::RawDeviceInfoChanged, on); }
void DataDispatcher::subscribeGameChatBalance(bool on) { subscribe(DataType::GameChatBalance, on); }
void DataDispatcher::subscribeNoiseCancellationState(bool on) { subscribe(DataType::NoiseCancellationState, on); }
void DataDispatcher::subscribeBluetoothState(bool on) { subscribe(DataType::BluetoothState, on); }
void DataDispatcher::subscribeBatteryLevel(bool on) { subscribe(DataType::BatteryLevel, on); }
// Follows the data type of the headset commands for lighting; subscribeLightingOn covers the
// LightingOn setting instead.
void DataDispatcher::subscribeLightingState(bool on) { subscribe(DataType::LightingState, on); }
void DataDispatcher::subscribeHeadTrackingState(bool on) { subscribe(DataType::HeadTrackingState, on); }
// Both halves of recenterHeadTracker use this same data type.
void DataDispatcher::subscribeHeadTrackerRecenter(bool on) { subscribe(DataType::HeadTrackerRecenter, on); }
void DataDispatcher::subscribeHeadTrackingData(bool on) { subscribe(DataType::HeadTrackingData, on); }
void DataDispatcher::subscribeNoiseReductionState(bool on) { subscribe(DataType::NoiseReductionState, on); }
void DataDispatcher::subscribeVolumeLevelerState(bool on) { subscribe(DataType::VolumeLevelerState, on); }
void DataDispatcher::subscribeMicState(bool on) { subscribe(DataType::MicState, on); }
void DataDispatcher::subscribeWirelessConnectionState(bool on) { subscribe(DataType::WirelessConnectionState, on); }

}  // namespace KW
