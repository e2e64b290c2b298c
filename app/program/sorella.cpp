/*
 * Ties the service client, the models and the audio library together while the program runs.
 * Service reports enter through callbacks_, whose signals init() routes either straight to a model
 * or to a setter here that passes them on. The object also holds the single-instance lock and a
 * thread that raises the main window when another start asks for it. The lock has to be adopted
 * before init(), which makes the activation socket. The destructor takes the audio library from
 * the models before it stops the thread and the callbacks.
 */
#include "app/program/sorella.h"

#include <poll.h>

#include <QDebug>

#include <atomic>
#include <cstring>

#include "app/firmware/update_front_end.h"
#include "app/service/service.h"
#include "app/program/startup.h"
#include "common/log.h"
#include "platform/thread.h"

namespace {
// Atomic, so instance() can be read from another thread without a lock; it does not keep the
// object alive.
std::atomic<Sorella*> g_instance{nullptr};
}

// Qt can queue an argument only if its meta-type system knows the type, so the types are
// registered before init() makes its queued connections.
Sorella::Sorella() {
  g_instance.store(this);
  sorella::registerMetaTypes();
}

// The models let go of the audio library first, while it still exists; their slots run inside the
// emit because they live on this thread. Then the activation thread and the service callbacks
// stop, before the members they use are torn down.
Sorella::~Sorella() {
  emit signalSetAudioLibrary(nullptr);
  stopBackgroundWork();
  if (audioLibrary_) audioLibrary_->quit();
  // The socket goes while the lock is still held: a next instance that takes
  // the lock makes its own socket under the same name, which must stay.
  activationEvent_.close();
  instanceLock_.reset();
  audioLibrary_.reset();
  Sorella* self = this;
  // Clears the pointer only if it still names this object, so a Sorella that has stored itself
  // since stays registered.
  g_instance.compare_exchange_strong(self, nullptr);
}

// Null before the constructor has run and after the destructor.
Sorella* Sorella::instance() { return g_instance.load(); }

// Compares whole arguments, case included: "-TRAY" counts, "-tray" does not. Other arguments are
// passed over, and both flags can end up set.
void Sorella::parseArguments(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    // strcmp() must not be given a null pointer.
    if (!argv[i]) continue;
    if (std::strcmp(argv[i], "-TRAY") == 0)
      isTraySrartup_ = true;
    else if (std::strcmp(argv[i], "-FOREGROUND") == 0)
      isForegroundSrartup_ = true;
  }
}

// From here on the lock lasts as long as this object; the destructor releases it after closing the
// socket.
void Sorella::adoptInstanceLock(std::unique_ptr<kwplat::NamedMutex> lock) { instanceLock_ = std::move(lock); }

// Run it once: the connections are not marked Qt::UniqueConnection, so a second run would deliver
// each report twice. The connections come before the service registration, and the audio library
// comes last.
void Sorella::init() {
  std::string folder;
  // Tested from left to right, since create() needs the folder that instanceFolder() fills in.
  // Without a valid stop event no thread is started, because nothing could end its wait.
  if (sorella::instanceFolder(folder) == 0 &&
      activationEvent_.create(folder, sorella::kActivationEventName) == 0 && stopEvent_.valid()) {
    // A failed start is logged and the program runs on, without answering later starts.
    // activation_ then stays not joinable, which is what stopBackgroundWork() tests.
    try {
      activation_ = kwplat::startThread([this] { activationThread(); });
    } catch (...) {
      qDebug() << "Failed to create 'Activation'-thread";
    }
  }

  // Every receiver is on this thread and the bridge emits on the service
  // client's threads, or on the sending thread for a failed send: queued
  // delivery keeps a request call from re-entering a model.
  constexpr auto Q = Qt::QueuedConnection;
  VelmoraCallbacksImpl* cb = &callbacks_;
  auto headTracking = headTrackingDataProperty().get();
  auto deviceModel = deviceModelProperty().get();
  auto balance = gameChatBalanceProperty().get();
  auto update = updateManagerProperty().get();
  auto bluetooth = bluetoothStateProperty().get();
  auto mic = micVolumeProperty().get();
  auto profiles = userProfilesModel().get();
  // Both point at members of the profiles model, so they stay good as long as `profiles` does.
  auto equalizer = profiles->equalizerPresetsModel();
  auto lighting = profiles->lightingPresetModel();
  auto localization = localizationModel().get();

  connect(cb, &VelmoraCallbacksImpl::signalServiceConnected, this, &Sorella::setServiceConnected, Q);
  // The service client reports the headset gone before the service itself.
  connect(cb, &VelmoraCallbacksImpl::signalServiceDisconnected, deviceModel,
          [deviceModel] { deviceModel->setServiceRunning(false); }, Q);
  connect(cb, &VelmoraCallbacksImpl::signalHeadTrackingDataReceived, this, &Sorella::setHeadTrackingDataReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalUserProfileHeadTrackingStateReceived, headTracking,
          &HeadTrackingDataProperty::onUserProfileHeadTrackingStateReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalDevInfoReceived, this, &Sorella::setDevInfoReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalDeviceConnected, this, &Sorella::setDeviceConnected, Q);
  // This signal has four receivers, and the queue runs them in the order of their connects: this
  // object, the balance, the device model, the update manager.
  connect(cb, &VelmoraCallbacksImpl::signalDeviceDisconnected, this, &Sorella::setDeviceDisconnected, Q);
  connect(cb, &VelmoraCallbacksImpl::signalGameChatBalanceReceived, balance, &GameChatBalanceProperty::setGcLevel, Q);
  connect(cb, &VelmoraCallbacksImpl::signalDeviceDisconnected, balance, &GameChatBalanceProperty::devDisconnected, Q);
  connect(cb, &VelmoraCallbacksImpl::signalDeviceDisconnected, deviceModel, &DeviceModelProperty::devDisconnected, Q);
  // The effect lists and zones follow the connected headset model; the lighting
  // list, which shows that model's presets only, follows the effects provider.
  connect(deviceModel, &DeviceModelProperty::devModelChanged, lighting->effects(), &LightinEffectsProvider::setDevModel);
  connect(cb, &VelmoraCallbacksImpl::signalWirelessConnectionStateReceived, deviceModel,
          &DeviceModelProperty::onWirelessConnectedChanged, Q);
  connect(cb, &VelmoraCallbacksImpl::signalWirelessConnectionStateReceived, update,
          &UpdateManagerProperty::onWirelessConnectedChanged, Q);
  connect(cb, &VelmoraCallbacksImpl::signalBluetoothStateReceived, bluetooth,
          &BluetoothStateProperty::updateBluetoothState, Q);
  connect(cb, &VelmoraCallbacksImpl::signalBluetoothPairedDevNameReceived, bluetooth,
          &BluetoothStateProperty::setPairedDevName, Q);
  connect(cb, &VelmoraCallbacksImpl::signalBatteryLevelChanged, batteryProperty().get(), &BatteryProperty::setBatLevel,
          Q);
  connect(cb, &VelmoraCallbacksImpl::signalNoiseCancellationStateReceived, ancStateProperty().get(),
          &AncStateProperty::updateAncState, Q);
  // Left at the default connection type: when the signal is emitted on this thread, the tray
  // icon's slot has run before the emit returns.
  connect(update, &UpdateManagerProperty::signalSwUpdateAvailable, systemTrayIconProperty().get(),
          &SystemTrayIconProperty::onSwUpdateAvailable);
  connect(update, &UpdateManagerProperty::signalFwUpdateAvailable, systemTrayIconProperty().get(),
          &SystemTrayIconProperty::onFwUpdateAvailable);
  connect(cb, &VelmoraCallbacksImpl::volumeChanged, soundVolumeProperty().get(),
          &SoundVolumeProperty::applyVolumeChange, Q);
  connect(cb, &VelmoraCallbacksImpl::signalSidetoneLevelReceived, mic, &MicVolumeProperty::onSideToneLevelReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalNoiseReductionStateReceived, mic,
          &MicVolumeProperty::updateNoiseReductionStateFromHardware, Q);
  connect(cb, &VelmoraCallbacksImpl::signalVolumeLevelerStateReceived, mic,
          &MicVolumeProperty::updateVolumeLevelerStateFromHardware, Q);
  connect(cb, &VelmoraCallbacksImpl::signalMicStateReceived, mic, &MicVolumeProperty::setMicState, Q);
  // Carries the same type as signalSpatialAudioStateReceived below, but this report initializes
  // the 3D mode while the other sets its state.
  connect(cb, &VelmoraCallbacksImpl::signalApoInstalledStateReceived, this, &Sorella::initializeAudio3dMode, Q);
  connect(cb, &VelmoraCallbacksImpl::signalDeviceConnected, update, &UpdateManagerProperty::setDeviceConnected, Q);
  connect(cb, &VelmoraCallbacksImpl::signalDeviceDisconnected, update, &UpdateManagerProperty::setDeviceDisconnected,
          Q);
  connect(cb, &VelmoraCallbacksImpl::signalFirmwareVersionReceived, update,
          &UpdateManagerProperty::onFirmwareVersionReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalSpatialAudioStateReceived, this, &Sorella::setSpatialMode, Q);

  // The list and the current id come as separate signals. Queued delivery keeps the order in which
  // one thread emitted them, so a list sent first also arrives first.
  connect(cb, &VelmoraCallbacksImpl::signalUserProfilesReceived, profiles, &UserProfilesModel::onUserProfilesReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalCurrentUserProfileIdReceived, profiles,
          &UserProfilesModel::onCurrentUserProfileIdReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalCurrentUserProfileChanged, profiles,
          &UserProfilesModel::onCurrentUserProfileChanged, Q);
  connect(cb, &VelmoraCallbacksImpl::signalUserProfileCloned, profiles, &UserProfilesModel::onUserProfileCloned, Q);
  connect(cb, &VelmoraCallbacksImpl::signalUserProfileRenamed, profiles, &UserProfilesModel::onUserProfileRenamed, Q);
  connect(cb, &VelmoraCallbacksImpl::signalUserProfileRemoved, profiles, &UserProfilesModel::onUserProfileRemoved, Q);
  connect(cb, &VelmoraCallbacksImpl::signalUserProfileLightingStateReceived, profiles,
          &UserProfilesModel::onUserProfileLightingStateReceived, Q);

  // Preset reports go straight to the nested equalizer model; UserProfilesModel does not see them
  // on the way.
  connect(cb, &VelmoraCallbacksImpl::signalEqualizerPresetsReceived, equalizer,
          &EqualizerPresetsModel::onEqualizerPresetsReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalCurrentEqualizerPresetIdReceived, equalizer,
          &EqualizerPresetsModel::onCurrentEqualizerPresetIdReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalEqualizerPresetReceived, equalizer,
          &EqualizerPresetsModel::onEqualizerPresetReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalCurrentEqualizerPresetChanged, equalizer,
          &EqualizerPresetsModel::onCurrentEqualizerPresetChanged, Q);
  connect(cb, &VelmoraCallbacksImpl::signalEqualizerPresetChanged, equalizer,
          &EqualizerPresetsModel::onEqualizerPresetChanged, Q);
  connect(cb, &VelmoraCallbacksImpl::signalEqualizerPresetAdded, equalizer,
          &EqualizerPresetsModel::onEqualizerPresetAdded, Q);
  connect(cb, &VelmoraCallbacksImpl::signalEqualizerPresetCloned, equalizer,
          &EqualizerPresetsModel::onEqualizerPresetCloned, Q);
  connect(cb, &VelmoraCallbacksImpl::signalEqualizerPresetRenamed, equalizer,
          &EqualizerPresetsModel::onEqualizerPresetRenamed, Q);
  connect(cb, &VelmoraCallbacksImpl::signalEqualizerPresetRemoved, equalizer,
          &EqualizerPresetsModel::onEqualizerPresetRemoved, Q);
  connect(cb, &VelmoraCallbacksImpl::signalEqualizerPresetRequestRefused, equalizer,
          &EqualizerPresetsModel::onPresetRequestRefused, Q);

  connect(cb, &VelmoraCallbacksImpl::signalLightingPresetsReceived, lighting,
          &LightingPresetModel::onLightingPresetsReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalCurrentLightingPresetIdReceived, lighting,
          &LightingPresetModel::onCurrentLightingPresetIdReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalLightingPresetReceived, lighting,
          &LightingPresetModel::onLightingPresetReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalCurrentLightingPresetChanged, lighting,
          &LightingPresetModel::onCurrentLightingPresetChanged, Q);
  connect(cb, &VelmoraCallbacksImpl::signalLightingPresetChanged, lighting,
          &LightingPresetModel::onLightingPresetChanged, Q);
  connect(cb, &VelmoraCallbacksImpl::signalLightingPresetAdded, lighting, &LightingPresetModel::onLightingPresetAdded,
          Q);
  connect(cb, &VelmoraCallbacksImpl::signalLightingPresetCloned, lighting,
          &LightingPresetModel::onLightingPresetCloned, Q);
  connect(cb, &VelmoraCallbacksImpl::signalLightingPresetRenamed, lighting,
          &LightingPresetModel::onLightingPresetRenamed, Q);
  connect(cb, &VelmoraCallbacksImpl::signalLightingPresetRemoved, lighting,
          &LightingPresetModel::onLightingPresetRemoved, Q);
  connect(cb, &VelmoraCallbacksImpl::signalLightingPresetRequestRefused, lighting,
          &LightingPresetModel::onPresetRequestRefused, Q);

  // Goes to the profiles model, not to the lighting presets, because lightingOn is a property of
  // the profiles model.
  connect(cb, &VelmoraCallbacksImpl::signalLightingStateReceived, profiles,
          &UserProfilesModel::onDeviceLightingStateReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalAdv3dDataChanged, adv3dProperty().get(), &Adv3dDataProperty::setAdv3dData,
          Q);
  connect(cb, &VelmoraCallbacksImpl::signalLanguageReceived, localization, &LocalizationModel::updateLanguage, Q);
  connect(cb, &VelmoraCallbacksImpl::signalGetLanguageRegistryError, localization,
          &LocalizationModel::getLanguageError, Q);
  connect(cb, &VelmoraCallbacksImpl::signalWindowLayoutReceived, windowLayoutProperty().get(),
          &WindowLayout::updateWindowLayout, Q);
  // From one property to another at the default connection type, so an emit on this thread checks
  // the head-tracking state before it returns.
  connect(audio3dProperty().get(), &Audio3dProperty::needCheckHeadTrackingState, headTracking,
          &HeadTrackingDataProperty::checkHeadTrackingState);
  connect(cb, &VelmoraCallbacksImpl::signalSpeechAudioCueStateReceived, headTracking,
          &HeadTrackingDataProperty::onSpeechAudioCueStateReceived, Q);
  connect(cb, &VelmoraCallbacksImpl::signalSpeechAudioCueStateSupported, headTracking,
          &HeadTrackingDataProperty::onSpeechAudioCueStateSupported, Q);

  // Like the connections above, these must exist before addCallbacks(): Qt does not keep a signal
  // for a receiver that connects later.
  connectUpdateSignals();

  // Set whatever addCallbacks() returns, so stopBackgroundWork() detaches the callbacks in either
  // case.
  registered_ = true;
  (void)sorella::service().addCallbacks(&callbacks_);

  audioLibrary_ = std::make_shared<AudioDevProvider>();

  // Connected ahead of the emit below, or the receivers would miss the library. The default type
  // matters here: with queued delivery the destructor's null would come after the library had
  // gone.
  connect(this, &Sorella::signalSetAudioLibrary, soundVolumeProperty().get(), &SoundVolumeProperty::slotSetAudioLibrary);
  connect(this, &Sorella::signalSetAudioLibrary, mic, &MicVolumeProperty::slotSetAudioLibrary);
  connect(this, &Sorella::signalSetAudioLibrary, calibrationProperty().get(), &CalibrationProperty::slotSetAudioLibrary);
  connect(this, &Sorella::signalSetAudioLibrary, spectrumAnalizerProperty().get(),
          &SpectrumAnalizerDataSource::slotSetAudioLibrary);
  if (audioLibrary_) {
    (void)audioLibrary_->startWorkers();
    // Hands out a bare pointer; ownership stays with audioLibrary_, and the destructor takes the
    // pointer back by sending null.
    emit signalSetAudioLibrary(audioLibrary_.get());
  }
}

// The firmware controller follows the raw device signals, while init() connects the update manager
// to signalDeviceConnected and signalDeviceDisconnected.
void Sorella::connectUpdateSignals() {
  auto firmware = firmwareUpdateController().get();
  connectUpdateFrontEnd(updateManagerProperty().get(), firmware);
  connect(&callbacks_, &VelmoraCallbacksImpl::signalRawDeviceConnected, firmware,
          &FirmwareUpdateController::onRawDeviceConnected, Qt::QueuedConnection);
  connect(&callbacks_, &VelmoraCallbacksImpl::signalRawDeviceDisconnected, firmware,
          &FirmwareUpdateController::onRawDeviceDisconnected, Qt::QueuedConnection);
}

// Runs on activation_ until the stop event is set or the poll fails; another wake-up leads back to
// the wait.
void Sorella::activationThread() {
  for (;;) {
    // Entry 0 is the activation socket, entry 1 the stop event. The array is made anew for each
    // wait, so no old revents are left in it.
    pollfd fds[2] = {{activationEvent_.fd(), POLLIN, 0}, {stopEvent_.fd(), POLLIN, 0}};
    if (kwplat::pollFor(fds, kwplat::kInfinite) < 0) return;
    // Looked at before the activation: when both are ready the stop wins, and no window is raised
    // during shutdown. An error bit on the stop event ends the thread as well.
    if (fds[1].revents) return;
    // The window is raised only for a request that consume() has taken; otherwise the thread waits
    // again.
    if (!(fds[0].revents & POLLIN) || !activationEvent_.consume()) continue;
    if (KW::isDebugLogEnabled()) KW::LogD() << "Activation requested by another start of the program";
    systemTrayIconProperty()->raiseMainWindow(false);
  }
}

// Can be called again without effect: after join() the thread is no longer joinable, and
// registered_ is false.
void Sorella::stopBackgroundWork() {
  if (activation_.joinable()) {
    // Has to come before join(): the thread waits without a time limit, so joining first would not
    // return.
    stopEvent_.set();
    activation_.join();
  }
  if (registered_) {
    registered_ = false;
    // The service was given the address of callbacks_, so it has to be detached before that member
    // is destroyed.
    sorella::service().detachCallbacks(&callbacks_);
  }
}

// Does nothing until init() has made the audio library.
void Sorella::activateAudioUI(bool activate) {
  if (audioLibrary_) audioLibrary_->activateAudioUI(activate);
}

// Brings a newly connected service up to what the program needs: head tracking is subscribed only
// if callbacks_ reports it as wanted, the language is requested in either case.
void Sorella::setServiceConnected() {
  deviceModelProperty()->setServiceRunning(true);
  if (callbacks_.headTrackingWanted()) sorella::service().subscribeHeadTrackingData(true);
  sorella::service().requestAppLanguage();
}

// The product id is set first, so a slot that updateDevModel() sets off already finds the new one.
void Sorella::setDevInfoReceived(KW::DeviceInfo info) {
  deviceModelProperty()->setProductId(info.productId);
  deviceModelProperty()->updateDevModel(info);
}

void Sorella::setHeadTrackingDataReceived(QQuaternion quaternion) {
  headTrackingDataProperty()->setHeadTrackingData(quaternion);
}

void Sorella::setDeviceConnected(KW::DeviceInfo info) {
  // Points at this slot's own copy, which is gone when the slot returns, so the pointer must not
  // be kept beyond the call.
  if (audioLibrary_) audioLibrary_->setDevice(&info);
}

// Null tells the audio library that there is no device; the profiles model is told after it.
void Sorella::setDeviceDisconnected() {
  if (audioLibrary_) audioLibrary_->setDevice(nullptr);
  userProfilesModel()->onDeviceDisconnected();
}

// The cast goes by number, so KW::ApoTypeInfo and Audio3dMode must give the same mode the same
// value; change them together.
void Sorella::initializeAudio3dMode(KW::ApoTypeInfo info) {
  audio3dProperty()->initializeAudio3dMode(static_cast<Audio3dProperty::Audio3dMode>(info));
}

// Depends on the same match of numbers as initializeAudio3dMode(), but passes the mode on as the
// current state.
void Sorella::setSpatialMode(KW::ApoTypeInfo info) {
  audio3dProperty()->setApoState(static_cast<Audio3dProperty::Audio3dMode>(info));
}
