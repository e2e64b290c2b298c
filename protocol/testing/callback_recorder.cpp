/*
 * Turns each callback into one line of text, the callback's name with its arguments in
 * parentheses, and appends it to a list that tests can read, count or wait on. The callbacks only
 * format; record does the storing, calls the optional sink and wakes the waiters. One lock guards
 * both the list and the sink, so callbacks may arrive on one thread while a test waits on another.
 * Tests match lines by their beginning, so changing the wording of a line can break them.
 */
#include "protocol/testing/callback_recorder.h"

#include <cstdio>
#include <sstream>

#include "platform/text.h"

namespace KW::testing {

namespace {

std::string u8(const std::u16string& s) { return kwplat::toUtf8(s); }

// Reads a fixed-size text field up to its first zero or, if it has none, up to its full length N.
// A completely filled array therefore needs no terminator, and the loop never reads past its end.
template <size_t N>
std::string field(const char16_t (&f)[N]) {
  size_t n = 0;
  while (n < N && f[n]) ++n;
  return kwplat::toUtf8(std::u16string_view(f, n));
}

std::string b(bool v) { return v ? "true" : "false"; }

// Joins two ids in the order given, for the callbacks that carry two strings.
std::string pair(const std::u16string& a, const std::u16string& c) { return u8(a) + ", " + u8(c); }

}  // namespace

std::string hexBytes(const char* data, size_t size) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < size; ++i) {
    // The cast matters where char is signed: 0xFF would otherwise widen to FFFFFFFF and be cut to
    // fit buf. Bytes 0A FF give "0A FF", with no space at either end, and size 0 gives an empty
    // string.
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(data[i]));
    if (i) out += ' ';
    out += buf;
  }
  return out;
}

std::string describe(const DeviceInfo& d) {
  char buf[64];
  // Ids are padded to four hex digits, so kProductIdEvrin prints as 1F48.
  std::snprintf(buf, sizeof buf, "%04X:%04X", d.vendorId, d.productId);
  return std::string(buf) + " \"" + field(d.name) + "\" serial \"" + field(d.serialNumber) + "\"";
}

std::string describe(const LightingPreset& p) {
  // Only the number of groups is written, so two presets that differ just inside their groups give
  // the same text.
  std::string s = field(p.id) + " \"" + field(p.Name) + "\" " + field(p.ProductName) + " groups " +
                  std::to_string(p.groups.size());
  return s;
}

std::string describe(const EqualizerPreset& p) {
  std::string s = field(p.id) + " \"" + field(p.Name) + "\" bands";
  // The bands are separate members, so they are gathered into an array in band order to be looped
  // over. Unlike a lighting preset's groups, each value appears in the text.
  const int16_t bands[] = {p.Band_1, p.Band_2, p.Band_3, p.Band_4, p.Band_5,
                           p.Band_6, p.Band_7, p.Band_8, p.Band_9, p.Band_10};
  for (int16_t v : bands) s += " " + std::to_string(v);
  return s;
}

// Replaces the sink for later lines. A record call that has already copied the old sink may still
// run it after this returns, so whatever the old sink refers to must live until such calls end. An
// empty function turns the sink off.
void CallbackRecorder::setSink(std::function<void(const std::string&)> sink) {
  std::lock_guard l(lock_);
  sink_ = std::move(sink);
}

void CallbackRecorder::record(std::string line) {
  std::function<void(const std::string&)> sink;
  {
    // The sink is copied under the lock but called after it is released. That lets it call back
    // into the recorder, for example lines() or countOf(), without deadlocking on lock_. It also
    // means two threads recording at once can be inside the sink together, so a sink with its own
    // data needs its own guard.
    std::lock_guard l(lock_);
    lines_.push_back(line);
    sink = sink_;
  }
  // The sink runs before anyone waiting for the line wakes up, so a printed
  // transcript keeps the order of events.
  if (sink) sink(line);
  // Waiters may be looking for different counts or prefixes, so all of them are woken and each
  // checks its own condition again.
  changed_.notify_all();
}

// Returns a copy, so the caller can walk it while further callbacks arrive.
std::vector<std::string> CallbackRecorder::lines() {
  std::lock_guard l(lock_);
  return lines_;
}

size_t CallbackRecorder::count() {
  std::lock_guard l(lock_);
  return lines_.size();
}

// Indexes and counts taken earlier no longer fit after this: a from value kept for waitFor would
// skip the first new lines. The sink stays set.
void CallbackRecorder::clear() {
  std::lock_guard l(lock_);
  lines_.clear();
}

// n is the total held in the list, not the number of new lines. With 3 lines recorded, waiting for
// 2 returns true at once; to wait for one more, pass 4. False means the timeout passed first.
bool CallbackRecorder::waitForCount(size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock l(lock_);
  return changed_.wait_for(l, timeout, [&] { return lines_.size() >= n; });
}

// Looks at lines already recorded as well as new ones. To wait for something that happens after a
// step, take count() before the step and pass it as from; otherwise an older matching line ends
// the wait at once. A from beyond the end is allowed and simply matches nothing until the list
// grows past it.
bool CallbackRecorder::waitFor(const std::string& prefix, std::chrono::milliseconds timeout, size_t from) {
  std::unique_lock l(lock_);
  return changed_.wait_for(l, timeout, [&] {
    for (size_t i = from; i < lines_.size(); ++i)
      if (lines_[i].rfind(prefix, 0) == 0) return true;
    return false;
  });
}

// rfind with position 0 tests only the start of each line. Include the opening parenthesis to pick
// one callback: "onLightingPreset" also counts the lines for added, cloned and renamed presets,
// while "onLightingPresetAdded(" counts just the added ones.
size_t CallbackRecorder::countOf(const std::string& prefix) {
  std::lock_guard l(lock_);
  size_t n = 0;
  for (const auto& line : lines_)
    if (line.rfind(prefix, 0) == 0) ++n;
  return n;
}

void CallbackRecorder::onDeviceConnected(const DeviceInfo& d) { record("onDeviceConnected(" + describe(d) + ")"); }
void CallbackRecorder::onDeviceDisconnected(const DeviceInfo& d) {
  record("onDeviceDisconnected(" + describe(d) + ")");
}
void CallbackRecorder::onDevInfoReceived(const DeviceInfo& d) { record("onDevInfoReceived(" + describe(d) + ")"); }
void CallbackRecorder::onDevInfoChanged(const DeviceInfo& d) { record("onDevInfoChanged(" + describe(d) + ")"); }
void CallbackRecorder::onDeviceStatusReceived(bool c) { record("onDeviceStatusReceived(" + b(c) + ")"); }
void CallbackRecorder::onServiceDisconnected() { record("onServiceDisconnected()"); }
void CallbackRecorder::onServiceConnected() { record("onServiceConnected()"); }
// to_string promotes the uint8_t arguments to int, so they appear as decimal numbers and not as
// characters.
void CallbackRecorder::onErrorReceived(uint8_t dt, uint8_t op, uint32_t code, uint32_t detail) {
  record("onErrorReceived(" + std::to_string(dt) + ", " + std::to_string(op) + ", " + std::to_string(code) + ", " +
         std::to_string(detail) + ")");
}
// The enum is written as its number, so the line depends on the values given to AncState.
void CallbackRecorder::onNoiseCancellationStateReceived(const AncState& s) {
  record("onNoiseCancellationStateReceived(" + std::to_string(static_cast<int>(s)) + ")");
}
void CallbackRecorder::onBatteryLevelReceived(int v) { record("onBatteryLevelReceived(" + std::to_string(v) + ")"); }
void CallbackRecorder::onGameChatBalanceReceived(int v) {
  record("onGameChatBalanceReceived(" + std::to_string(v) + ")");
}
void CallbackRecorder::onHeadTrackingDataReceived(const HeadTrackingSample& s) {
  char buf[160];
  // Four decimals keep the text steady against tiny rounding differences. Components from -1 to 1
  // take at most seven characters each, well inside the buffer, and snprintf cuts anything longer.
  std::snprintf(buf, sizeof buf, "onHeadTrackingDataReceived(%02X %02X, w %.4f x %.4f y %.4f z %.4f)", s.header[0],
                s.header[1], s.w, s.x, s.y, s.z);
  record(buf);
}
void CallbackRecorder::onHeadTrackerRecentered() { record("onHeadTrackerRecentered()"); }
void CallbackRecorder::onBluetoothStateReceived(const BlueToothState& s) {
  record("onBluetoothStateReceived(" + std::to_string(static_cast<int>(s)) + ")");
}
// The name goes in byte for byte, with no conversion or escaping, so a quote or line break in it
// appears as such in the line.
void CallbackRecorder::onBluetoothPairedDevNameReceived(const std::string& name) {
  record("onBluetoothPairedDevNameReceived(\"" + name + "\")");
}
void CallbackRecorder::onLightingStateReceived(bool v) { record("onLightingStateReceived(" + b(v) + ")"); }
void CallbackRecorder::onWirelessConnectionStateReceived(bool v) {
  record("onWirelessConnectionStateReceived(" + b(v) + ")");
}
void CallbackRecorder::onHeadTrackingStateReceived(bool v) { record("onHeadTrackingStateReceived(" + b(v) + ")"); }
void CallbackRecorder::onDeviceValuesReceived(const DeviceValues& v) {
  record("onDeviceValuesReceived(" + std::to_string(v.first) + ", " + std::to_string(v.second) + ")");
}
// Writes the four versions in array order, each as three numbers joined by dots, such as "1.2.3,
// 1.0.0, 0.0.0, 0.0.0".
void CallbackRecorder::onFirmwareVersionReceived(const DeviceFirmwareVersion& v) {
  std::string s = "onFirmwareVersionReceived(";
  for (int i = 0; i < 4; ++i) {
    const auto& x = v.versions[i];
    if (i) s += ", ";
    s += std::to_string(x.first) + "." + std::to_string(x.second) + "." + std::to_string(x.third);
  }
  record(s + ")");
}
// The reserved callbacks are recorded like the others, so a call to one of them shows in the
// transcript and raises the count.
void CallbackRecorder::reserved21() { record("reserved21()"); }
void CallbackRecorder::reserved22() { record("reserved22()"); }
void CallbackRecorder::reserved23() { record("reserved23()"); }
void CallbackRecorder::reserved24() { record("reserved24()"); }
void CallbackRecorder::reserved25() { record("reserved25()"); }
void CallbackRecorder::onAdv3dDataReceived(const Adv3dData& a) {
  char buf[120];
  // One decimal is kept, so sizes that differ by less than that can give equal lines.
  std::snprintf(buf, sizeof buf, "onAdv3dDataReceived(%u, %d, %.1f, %.1f)", a.AdvBodyMode, a.HeadSizeGroup,
                a.HeadSize, a.BodyHeight);
  record(buf);
}
void CallbackRecorder::onEqualizerDataReceived(const EqualizerData& e) {
  std::string s = "onEqualizerDataReceived(";
  // Bands are separated by spaces, not by the commas used between arguments, and the first one
  // follows the parenthesis directly.
  for (size_t i = 0; i < kEqualizerBandCount; ++i) s += (i ? " " : "") + std::to_string(e.bands[i]);
  record(s + ")");
}
void CallbackRecorder::onReservedFlagReceived(uint8_t v) { record("onReservedFlagReceived(" + std::to_string(v) + ")"); }
void CallbackRecorder::onWideTextMessageReceived(const std::u16string& t) {
  record("onWideTextMessageReceived(\"" + u8(t) + "\")");
}
void CallbackRecorder::onTextMessageReceived(const std::string& t) { record("onTextMessageReceived(\"" + t + "\")"); }
void CallbackRecorder::onUnknownDataReceived(const char* data, size_t size) {
  // Written as hex because the data may hold zeros or unprintable bytes that would spoil a text
  // line.
  record("onUnknownDataReceived(" + hexBytes(data, size) + ")");
}
void CallbackRecorder::onApoInstalledStateReceived(const ApoTypeInfo& s) {
  record("onApoInstalledStateReceived(" + std::to_string(static_cast<int>(s)) + ")");
}
void CallbackRecorder::reserved33() { record("reserved33()"); }
void CallbackRecorder::onSpatialAudioStateReceived(const ApoTypeInfo& s) {
  record("onSpatialAudioStateReceived(" + std::to_string(static_cast<int>(s)) + ")");
}
void CallbackRecorder::onUserProfilesReceived(const LiteUserProfiles& list) {
  // The count comes first, so an empty list reads "onUserProfilesReceived(0)" and a test can match
  // on the number of profiles without knowing their ids.
  std::string s = "onUserProfilesReceived(" + std::to_string(list.size());
  for (const auto& p : list) s += ", " + field(p.id) + " \"" + field(p.Name) + "\"";
  record(s + ")");
}
void CallbackRecorder::onCurrentUserProfileIdReceived(const std::u16string& id) {
  record("onCurrentUserProfileIdReceived(" + u8(id) + ")");
}
void CallbackRecorder::onCurrentUserProfileChanged(const std::u16string& id) {
  record("onCurrentUserProfileChanged(" + u8(id) + ")");
}
void CallbackRecorder::onUserProfileCloned(const std::u16string& id) { record("onUserProfileCloned(" + u8(id) + ")"); }
void CallbackRecorder::onUserProfileRenamed(const std::u16string& id) {
  record("onUserProfileRenamed(" + u8(id) + ")");
}
void CallbackRecorder::onUserProfileRemoved(const std::u16string& id) {
  record("onUserProfileRemoved(" + u8(id) + ")");
}
void CallbackRecorder::onUserProfileLightingStateReceived(bool v) {
  record("onUserProfileLightingStateReceived(" + b(v) + ")");
}
void CallbackRecorder::onUserProfileHeadTrackingStateReceived(bool v) {
  record("onUserProfileHeadTrackingStateReceived(" + b(v) + ")");
}
void CallbackRecorder::onLightingPresetsReceived(const std::u16string& p, const LightingPresets& list) {
  // The first string comes before the count, so a prefix that checks the count has to include that
  // string too.
  std::string s = "onLightingPresetsReceived(" + u8(p) + ", " + std::to_string(list.size());
  for (const auto& x : list) s += ", " + describe(x);
  record(s + ")");
}
void CallbackRecorder::onCurrentLightingPresetIdReceived(const std::u16string& p, const std::u16string& i) {
  record("onCurrentLightingPresetIdReceived(" + pair(p, i) + ")");
}
void CallbackRecorder::onLightingPresetReceived(const std::u16string& p, const LightingPreset& x) {
  record("onLightingPresetReceived(" + u8(p) + ", " + describe(x) + ")");
}
// This line starts with "onCurrent", so waiting for "onLightingPresetChanged(" doesn't match it;
// the two events can be waited for separately.
void CallbackRecorder::onCurrentLightingPresetChanged(const std::u16string& p, const std::u16string& i) {
  record("onCurrentLightingPresetChanged(" + pair(p, i) + ")");
}
void CallbackRecorder::onLightingPresetChanged(const std::u16string& p, const std::u16string& i) {
  record("onLightingPresetChanged(" + pair(p, i) + ")");
}
void CallbackRecorder::onLightingPresetAdded(const std::u16string& p, const std::u16string& i) {
  record("onLightingPresetAdded(" + pair(p, i) + ")");
}
void CallbackRecorder::onLightingPresetCloned(const std::u16string& p, const std::u16string& i) {
  record("onLightingPresetCloned(" + pair(p, i) + ")");
}
void CallbackRecorder::onLightingPresetRenamed(const std::u16string& p, const std::u16string& i) {
  record("onLightingPresetRenamed(" + pair(p, i) + ")");
}
void CallbackRecorder::onLightingPresetRemoved(const std::u16string& p, const std::u16string& i) {
  record("onLightingPresetRemoved(" + pair(p, i) + ")");
}
void CallbackRecorder::onEqualizerPresetsReceived(const std::u16string& p, const EqualizerPresets& list) {
  std::string s = "onEqualizerPresetsReceived(" + u8(p) + ", " + std::to_string(list.size());
  for (const auto& x : list) s += ", " + describe(x);
  record(s + ")");
}
void CallbackRecorder::onCurrentEqualizerPresetIdReceived(const std::u16string& p, const std::u16string& i) {
  record("onCurrentEqualizerPresetIdReceived(" + pair(p, i) + ")");
}
// Carries the preset's ten band values through describe, so a test can check the whole curve from
// the line alone.
void CallbackRecorder::onEqualizerPresetReceived(const std::u16string& p, const EqualizerPreset& x) {
  record("onEqualizerPresetReceived(" + u8(p) + ", " + describe(x) + ")");
}
void CallbackRecorder::onCurrentEqualizerPresetChanged(const std::u16string& p, const std::u16string& i) {
  record("onCurrentEqualizerPresetChanged(" + pair(p, i) + ")");
}
void CallbackRecorder::onEqualizerPresetChanged(const std::u16string& p, const std::u16string& i) {
  record("onEqualizerPresetChanged(" + pair(p, i) + ")");
}
void CallbackRecorder::onEqualizerPresetAdded(const std::u16string& p, const std::u16string& i) {
  record("onEqualizerPresetAdded(" + pair(p, i) + ")");
}
void CallbackRecorder::onEqualizerPresetCloned(const std::u16string& p, const std::u16string& i) {
  record("onEqualizerPresetCloned(" + pair(p, i) + ")");
}
void CallbackRecorder::onEqualizerPresetRenamed(const std::u16string& p, const std::u16string& i) {
  record("onEqualizerPresetRenamed(" + pair(p, i) + ")");
}
void CallbackRecorder::onEqualizerPresetRemoved(const std::u16string& p, const std::u16string& i) {
  record("onEqualizerPresetRemoved(" + pair(p, i) + ")");
}
void CallbackRecorder::onSidetoneLevelReceived(int v) { record("onSidetoneLevelReceived(" + std::to_string(v) + ")"); }
void CallbackRecorder::onNoiseReductionStateReceived(bool v) {
  record("onNoiseReductionStateReceived(" + b(v) + ")");
}
void CallbackRecorder::onVolumeLevelerStateReceived(bool v) { record("onVolumeLevelerStateReceived(" + b(v) + ")"); }
void CallbackRecorder::onMicStateReceived(bool v) { record("onMicStateReceived(" + b(v) + ")"); }
void CallbackRecorder::onLanguageReceived(const std::u16string& l) { record("onLanguageReceived(" + u8(l) + ")"); }
void CallbackRecorder::onWindowLayoutReceived(const WindowLayout& w) {
  record("onWindowLayoutReceived(" + std::to_string(w.windowX) + ", " + std::to_string(w.windowY) + ", " +
         std::to_string(w.windowType) + ")");
}
void CallbackRecorder::onBypass3dSoundReceived(bool v) { record("onBypass3dSoundReceived(" + b(v) + ")"); }
// The raw device callbacks keep their own names in the line, so a count of "onDeviceConnected("
// leaves them out.
void CallbackRecorder::onRawDeviceConnected(const DeviceInfo& d) { record("onRawDeviceConnected(" + describe(d) + ")"); }
void CallbackRecorder::onRawDeviceDisconnected(const DeviceInfo& d) {
  record("onRawDeviceDisconnected(" + describe(d) + ")");
}
void CallbackRecorder::onRawDeviceInfoChanged(const DeviceInfo& d) {
  record("onRawDeviceInfoChanged(" + describe(d) + ")");
}
void CallbackRecorder::onUnsupportedDeviceCountReceived(uint32_t c) {
  record("onUnsupportedDeviceCountReceived(" + std::to_string(c) + ")");
}
void CallbackRecorder::onDeviceListReceived(const std::vector<DeviceInfo>& list) {
  // Same layout as the preset lists: the count, then one description per device in the order
  // received.
  std::string s = "onDeviceListReceived(" + std::to_string(list.size());
  for (const auto& d : list) s += ", " + describe(d);
  record(s + ")");
}
void CallbackRecorder::onSpeechAudioCueStateReceived(bool v) {
  record("onSpeechAudioCueStateReceived(" + b(v) + ")");
}

}  // namespace KW::testing
