/*
 * Creates the objects that carry the program's state to the views, joins those that need each
 * other and releases them in reverse order. The store is also the context handed to the microphone
 * property, and answers questions about the headset from DeviceModelProperty alone. The firmware
 * wizard and the update manager reach the service through bundles of functions, which look it up
 * at the time of the call.
 */
#include "app/properties/property_store.h"

#include "app/program/constants.h"
#include "app/service/service.h"
#include "app/program/startup.h"
#include "platform/devices/device_backend.h"

namespace {
// Shared by the whole process and empty until set; release() calls it with the class name just
// before the store lets an object go.
std::function<void(const char*)> g_destructionHook;
}

void PropertyStore::setDestructionHookForTesting(std::function<void(const char*)> hook) {
  g_destructionHook = std::move(hook);
}

PropertyStore::PropertyStore() {
  // If a constructor throws, the members already made are released in reverse
  // order by the compiler, and the exception ends the program's start.
  headTracking_ = std::make_shared<HeadTrackingDataProperty>();
  deviceModel_ = std::make_shared<DeviceModelProperty>();
  bluetooth_ = std::make_shared<BluetoothStateProperty>();
  battery_ = std::make_shared<BatteryProperty>();
  anc_ = std::make_shared<AncStateProperty>();
  trayIcon_ = std::make_shared<SystemTrayIconProperty>();
  trayView_ = std::make_shared<SystemTrayViewProperty>();
  soundVolume_ = std::make_shared<SoundVolumeProperty>();
  // Takes the store itself as its context, so deviceModel_, which answers the context's questions,
  // has to be made earlier.
  micVolume_ = std::make_shared<MicVolumeProperty>(this);
  balance_ = std::make_shared<GameChatBalanceProperty>();
  fullWindow_ = makeDragWindowProperty();
  compactWindow_ = makeDragWindowProperty();
  profiles_ = std::make_shared<UserProfilesModel>();
  audio3d_ = std::make_shared<Audio3dProperty>();
  updateManager_ = makeUpdateManager();
  localization_ = std::make_shared<LocalizationModel>();
  adv3d_ = std::make_shared<Adv3dDataProperty>();
  windowLayout_ = std::make_shared<WindowLayout>();
  firmware_ = makeFirmwareWizard();
  spectrum_ = std::make_shared<SpectrumAnalizerDataSource>();
  calibration_ = std::make_shared<CalibrationProperty>();
  deviceStatus_ = std::make_shared<DeviceStatusProperty>();
  // Has to follow the creation of audio3d_. The raw pointer gives headTracking_ no share in its
  // ownership.
  headTracking_->setAudio3dProperty(audio3d_.get());
}

std::shared_ptr<FirmwareUpdateController> PropertyStore::makeFirmwareWizard() {
  FirmwareWizardEnvironment env;
  env.rebootDevice = [] { sorella::service().rebootDevice(); };
  env.runExternalCommand = [](const KW::ExternalCmd& cmd) { sorella::service().runExternalCommand(cmd); };
  env.devices = [] { return kwplat::deviceBackend(); };
  return std::make_shared<FirmwareUpdateController>(std::move(env));
}

std::shared_ptr<UpdateManagerProperty> PropertyStore::makeUpdateManager() {
  // The manager's errors go to the program's log file, opened when it is made.
  (void)sorella::setProgramLogFile();
  UpdateEnvironment env;
  env.requestFirmwareVersion = [] { sorella::service().requestFirmwareVersion(); };
  env.restoreFactorySettings = [] { sorella::service().restoreFactorySettings(); };
  env.requestAppLanguage = [] { sorella::service().requestAppLanguage(); };
  env.resetDeviceToFactorySettings = [] { sorella::service().resetDeviceToFactorySettings(); };
  env.rebootDevice = [] { sorella::service().rebootDevice(); };
  env.modelName = [](uint16_t productId) { return sorella::firmwareModelNames().value(productId); };
  // The manager is made before firmware_ and released after it, so firmware_ can be null when this
  // runs. The function captures this and must not be called once the store is gone.
  env.wizardShowsDialog = [this] {
    return firmware_ && firmware_->fwUpdateDialog() != FirmwareUpdateController::NO_DIALOG;
  };
  return std::make_shared<UpdateManagerProperty>(std::move(env), loadUpdateSettings());
}

template <typename T>
void PropertyStore::release(std::shared_ptr<T>& p) {
  // The name has to be read before reset, which may destroy the object. Only the store's share is
  // given up; another shared_ptr would keep the object alive.
  if (g_destructionHook && p) g_destructionHook(p->metaObject()->className());
  p.reset();
}

PropertyStore::~PropertyStore() {
  // The exact reverse of the constructor, so a new member belongs at the mirrored place.
  // micVolume_ has to go before deviceModel_, which the context methods dereference without a null
  // check.
  release(deviceStatus_);
  release(calibration_);
  release(spectrum_);
  release(firmware_);
  release(windowLayout_);
  release(adv3d_);
  release(localization_);
  release(updateManager_);
  release(audio3d_);
  release(profiles_);
  release(compactWindow_);
  release(fullWindow_);
  release(balance_);
  release(micVolume_);
  release(soundVolume_);
  release(trayView_);
  release(trayIcon_);
  release(anc_);
  release(battery_);
  release(bluetooth_);
  release(deviceModel_);
  release(headTracking_);
}

std::shared_ptr<DragWindowProperty> PropertyStore::makeDragWindowProperty() {
  return std::make_shared<DragWindowProperty>();
}

bool PropertyStore::isDeviceConnected() {
  const auto m = deviceModel_->devModel();
  // LastModel marks the end of the enum and is no headset. The wireless flag of the property is
  // not consulted.
  return m != DeviceModelProperty::ModelVelmoraDisconnected && m != DeviceModelProperty::LastModel;
}

// Derived from the current model, not from the productId() that DeviceModelProperty stores. Arvo
// gives 0x1F52; the disconnected state, or a model without a case here, gives 0.
int PropertyStore::currentProductId() {
  switch (deviceModel_->devModel()) {
    case DeviceModelProperty::ModelVelmoraArvo: return 0x1F52;
    case DeviceModelProperty::ModelVelmoraBelk: return 0x1F4C;
    case DeviceModelProperty::ModelVelmoraCindra: return 0x1F46;
    case DeviceModelProperty::ModelVelmoraDask: return 0x1F47;
    case DeviceModelProperty::ModelVelmoraEvrin: return 0x1F48;
    default: return 0;
  }
}

bool PropertyStore::isArvoModel() { return deviceModel_->devModel() == DeviceModelProperty::ModelVelmoraArvo; }
