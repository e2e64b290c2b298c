/*
 * Turns what the service reports about the headset into properties with change signals: model,
 * wireless link, Bluetooth, ANC and battery. The update methods translate raw device values into
 * the enumerations and pass them to the setters, most of which ignore a value that is already set.
 * DeviceStatusProperty works differently: its constructor looks once at the default communications
 * output and decides from the numbers in its instance id whether it is a matching headset's chat
 * endpoint.
 */
#include "app/properties/device_properties.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "app/program/constants.h"
#include "app/service/service.h"

// ---- DeviceModelProperty ------------------------------------------------------

void DeviceModelProperty::setDevModel(DeviceModel model) {
  // A repeated report of the same model must not mark a connected wireless headset as disconnected
  // again.
  if (model == devModel_) return;
  devModel_ = model;
  // These two models start out as disconnected, until onWirelessConnectedChanged(true) clears the
  // flag.
  const bool wireless = model == ModelVelmoraCindra || model == ModelVelmoraDask;
  if (wireless != wirelessDisconnected_) {
    wirelessDisconnected_ = wireless;
    emit wirelessDisconnectedChanged();
  }
  emit devModelChanged(model);
  emit wirelessDisconnectedChanged();
}

void DeviceModelProperty::setWirelessDisconnected(bool value) {
  if (value == wirelessDisconnected_) return;
  wirelessDisconnected_ = value;
  emit wirelessDisconnectedChanged();
}

// Several ids can share one model, as 0x1F45 and 0x1F4C do. 0x1F49 to 0x1F4B count as no headset,
// and an unknown id becomes LastModel.
void DeviceModelProperty::updateDevModel(KW::DeviceInfo info) {
  switch (info.productId) {
    case 0x1F52: setDevModel(ModelVelmoraArvo); return;
    case 0x1F45:
    case 0x1F4C: setDevModel(ModelVelmoraBelk); return;
    case 0x1F46: setDevModel(ModelVelmoraCindra); return;
    case 0x1F47: setDevModel(ModelVelmoraDask); return;
    case 0x1F48: setDevModel(ModelVelmoraEvrin); return;
    case 0x1F49:
    case 0x1F4A:
    case 0x1F4B: devDisconnected(); return;
    default: setDevModel(LastModel); return;
  }
}

void DeviceModelProperty::devDisconnected() {
  if (devModel_ != ModelVelmoraDisconnected) {
    devModel_ = ModelVelmoraDisconnected;
    if (wirelessDisconnected_) {
      // Cleared before devModelChanged, so its listeners see no model and no wireless flag
      // together.
      wirelessDisconnected_ = false;
      emit wirelessDisconnectedChanged();
    }
    emit devModelChanged(devModel_);
    emit wirelessDisconnectedChanged();
  }
  // Does nothing after the branch above; it clears a flag that was set while the model was already
  // disconnected.
  setWirelessDisconnected(false);
}

void DeviceModelProperty::onWirelessConnectedChanged(bool connected) { setWirelessDisconnected(!connected); }

void DeviceModelProperty::setServiceRunning(bool running) {
  if (running == serviceRunning_) return;
  serviceRunning_ = running;
  emit serviceRunningChanged();
}

// ---- BluetoothStateProperty ---------------------------------------------------

void BluetoothStateProperty::setBluetoothState(BluetoothStates state) {
  // There is no check for an equal state: each report of BtOn schedules another name query and
  // emits again.
  state_ = state;
  // With `this` as the timer's context, the query is dropped if the object is destroyed first. It
  // is not cancelled when the state changes during the delay.
  if (state == BtOn)
    QTimer::singleShot(pairedNameQueryDelayMs_, this, [] { sorella::service().requestBluetoothPairedDevName(); });
  emit bluetoothStateChanged();
  // A name left from the last connection must not outlive it.
  if (state == BtDisconnected) setPairedDevName(QString());
}

void BluetoothStateProperty::updateBluetoothState(KW::BlueToothState state) {
  // The headset's byte order differs from the enumeration's: 1 is on, 2 pairing.
  switch (static_cast<uint8_t>(state)) {
    case 0: setBluetoothState(BtDisconnected); break;
    case 1: setBluetoothState(BtOn); break;
    case 2: setBluetoothState(BtPairing); break;
    default: setBluetoothState(BtMaxstate); break;
  }
}

void BluetoothStateProperty::setPairedDevName(QString devName) {
  if (devName == pairedDevName_) return;
  pairedDevName_ = devName;
  emit pairedDevNameChanged();
}

// ---- AncStateProperty -----------------------------------------------------------

void AncStateProperty::setAncState(AncStates state) {
  if (state == state_) return;
  state_ = state;
  emit ancStateChanged();
}

void AncStateProperty::updateAncState(KW::AncState state) {
  const auto value = static_cast<uint8_t>(state);
  // Values 0 to 2 are cast directly, so both enumerations must number these states alike. A 3
  // becomes AncMaxstate.
  setAncState(value <= 2 ? static_cast<AncStates>(value) : AncMaxstate);
}

// ---- BatteryProperty ----------------------------------------------------------

void BatteryProperty::setBatLevel(int batLevel) {
  // Clamped before the comparison: 130 is stored as 100, and a following 120 emits nothing.
  batLevel = std::clamp(batLevel, 0, 100);
  if (batLevel == level_) return;
  level_ = batLevel;
  emit batLevelChanged();
}

// ---- DeviceStatusProperty -----------------------------------------------------

DeviceStatusProperty::DeviceStatusProperty(std::shared_ptr<kwplat::audio::IAudioSystem> system, QObject* parent)
    : QObject(parent) {
  namespace au = kwplat::audio;
  // Each early return below leaves chatIsDefaultKavOutput_ at its initial value. The answer is not
  // refreshed here if the default device changes later.
  std::shared_ptr<au::IDeviceEnumerator> enumerator;
  if (!system || system->createEnumerator(enumerator) != au::S_Ok) {
    qCritical() << "DeviceStateProperty: failed to create device enumerator";
    return;
  }
  std::shared_ptr<au::IDevice> endpoint;
  if (enumerator->getDefaultAudioEndpoint(au::DataFlow::Render, au::Role::Communications, endpoint) != au::S_Ok ||
      !endpoint) {
    qCritical() << "DeviceStateProperty: failed to get default device";
    return;
  }
  chatIsDefaultKavOutput_ = isChatOfSuiteHeadset(au::connectedInstanceId(*system, *endpoint));
}

// Reads the hexadecimal number between `token` and the next end character, or returns -1. "1F52"
// after the token gives 0x1F52, which is 8018.
long DeviceStatusProperty::parseInstanceIdNumber(std::u16string_view id, std::u16string_view token) {
  const size_t at = id.find(token);
  if (at == std::u16string_view::npos) return -1;
  const size_t begin = at + token.size();
  if (begin >= id.size()) return -1;
  const size_t end = id.find_first_of(sorella::kValueEndChars, begin);
  // A number that runs to the end of the id, with no end character after it, is rejected.
  if (end == std::u16string_view::npos) return -1;
  std::string digits;
  for (char16_t c : id.substr(begin, end - begin)) {
    // Narrowing a wider character to char could turn it into a different, valid digit.
    if (c > 0x7F) return -1;
    digits.push_back(static_cast<char>(c));
  }
  if (digits.empty()) return -1;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would look
  // like a failure.
  errno = 0;
  char* stop = nullptr;
  const long value = std::strtol(digits.c_str(), &stop, 16);
  if (stop == digits.c_str() || errno == ERANGE) return -1;
  return value;
}

bool DeviceStatusProperty::isChatOfSuiteHeadset(std::u16string_view instanceId) {
  constexpr long kExpectedInterface = 2;
  long vid = 0, pid = 0, mi = 0;
  // An empty id leaves all three numbers 0, and a missing token gives -1; either way the test
  // below fails.
  if (!instanceId.empty()) {
    vid = parseInstanceIdNumber(instanceId, sorella::kVidToken);
    pid = parseInstanceIdNumber(instanceId, sorella::kPidToken);
    mi = parseInstanceIdNumber(instanceId, sorella::kMiToken);
  }
  // Requires the vendor id, interface 2 and a positive product id other than 0x1F52, the one
  // updateDevModel maps to ModelVelmoraArvo. With the right vendor, product 0x1F46 on interface 2
  // passes, while on interface 0 it does not.
  const bool result =
      vid == sorella::kFirmwareVendorId && mi == kExpectedInterface && mi >= 0 && pid > 0 && pid != 0x1F52;
  qDebug().nospace() << "cid=" << QString::fromStdU16String(std::u16string(instanceId)) << ", vid=" << vid
                     << ", pid=" << pid << ", mi=" << mi << ", type=" << kExpectedInterface
                     << ", isDefault=" << result;
  return result;
}
