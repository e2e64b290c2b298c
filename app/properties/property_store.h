// The owner of every shared property object and model of the desktop program:
// made in a fixed order, released in the reverse one, handed out by shared
// pointer. It also answers the application-context questions about the
// attached headset (GUI thread).
#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "app/properties/application_context.h"
#include "app/properties/calibration.h"
#include "app/properties/device_properties.h"
#include "app/properties/level_properties.h"
#include "app/properties/localization_model.h"
#include "app/properties/spatial_properties.h"
#include "app/models/profiles_model.h"
#include "app/properties/spectrum_analyser.h"
#include "app/firmware/firmware_update_controller.h"
#include "app/properties/application_context.h"
#include "app/audio/audio_library.h"
#include "app/models/lighting_model.h"
#include "app/service/meta_types.h"
#include "app/update/update_manager.h"
#include "app/windows/window_helpers.h"

// The store holds one reference to each object, and the getters hand out further ones, so a view
// or controller that keeps its copy also keeps the object alive after the store has let go. Code
// that depends on the release order must therefore not hold on to a copy longer than the store
// lives.
class PropertyStore : public QObject, public IVelmoraApplicationContext {
  Q_OBJECT
  Q_INTERFACES(IVelmoraApplicationContext)

 public:
  PropertyStore();
  ~PropertyStore() override;

  // Like the getters below down to deviceStatusProperty(), this returns the shared pointer by
  // value: the caller becomes a co-owner. Taking get() and dropping the copy leaves a bare pointer
  // that only the store's own reference keeps valid.
  std::shared_ptr<HeadTrackingDataProperty> headTrackingDataProperty() const { return headTracking_; }
  std::shared_ptr<DeviceModelProperty> deviceModelProperty() const { return deviceModel_; }
  std::shared_ptr<BluetoothStateProperty> bluetoothStateProperty() const { return bluetooth_; }
  std::shared_ptr<BatteryProperty> batteryProperty() const { return battery_; }
  std::shared_ptr<AncStateProperty> ancStateProperty() const { return anc_; }
  std::shared_ptr<SystemTrayIconProperty> systemTrayIconProperty() const { return trayIcon_; }
  std::shared_ptr<SystemTrayViewProperty> systemTrayViewProperty() const { return trayView_; }
  std::shared_ptr<SoundVolumeProperty> soundVolumeProperty() const { return soundVolume_; }
  std::shared_ptr<MicVolumeProperty> micVolumeProperty() const { return micVolume_; }
  std::shared_ptr<GameChatBalanceProperty> gameChatBalanceProperty() const { return balance_; }
  // The full and the compact window have the same property type, so the compiler will not notice
  // if the two are mixed up.
  std::shared_ptr<DragWindowProperty> fullWindowProperty() const { return fullWindow_; }
  std::shared_ptr<DragWindowProperty> compactWindowProperty() const { return compactWindow_; }
  std::shared_ptr<UserProfilesModel> userProfilesModel() const { return profiles_; }
  std::shared_ptr<Audio3dProperty> audio3dProperty() const { return audio3d_; }
  std::shared_ptr<UpdateManagerProperty> updateManagerProperty() const { return updateManager_; }
  std::shared_ptr<LocalizationModel> localizationModel() const { return localization_; }
  std::shared_ptr<Adv3dDataProperty> adv3dProperty() const { return adv3d_; }
  std::shared_ptr<WindowLayout> windowLayoutProperty() const { return windowLayout_; }
  std::shared_ptr<FirmwareUpdateController> firmwareUpdateController() const { return firmware_; }
  // SpectrumAnalizerCtrl keeps only the bare pointer from this getter and calls removeView() on it
  // when destroyed, so the painted items must go before the source does.
  std::shared_ptr<SpectrumAnalizerDataSource> spectrumAnalizerProperty() const { return spectrum_; }
  std::shared_ptr<CalibrationProperty> calibrationProperty() const { return calibration_; }
  std::shared_ptr<DeviceStatusProperty> deviceStatusProperty() const { return deviceStatus_; }

  // Static, so a drag property can be made without a store.
  static std::shared_ptr<DragWindowProperty> makeDragWindowProperty();

  // IVelmoraApplicationContext
  bool isDeviceConnected() override;
  // Not const, unlike the getters, so callers need a non-const store or interface pointer.
  int currentProductId() override;
  bool isArvoModel() override;

  // Test seam: told the class name of each object as it is destroyed.
  static void setDestructionHookForTesting(std::function<void(const char*)> hook);

 private:
  // Takes the member by reference, so that it can act on the store's own pointer and not on a copy
  // that would hold one more reference.
  template <typename T>
  void release(std::shared_ptr<T>& p);
  std::shared_ptr<UpdateManagerProperty> makeUpdateManager();
  std::shared_ptr<FirmwareUpdateController> makeFirmwareWizard();

  // C++ destroys members from the last declared to the first, so any pointer still set after the
  // destructor's body goes in the order deviceStatus_ to headTracking_. Moving a declaration
  // changes that order.
  std::shared_ptr<HeadTrackingDataProperty> headTracking_;
  std::shared_ptr<DeviceModelProperty> deviceModel_;
  std::shared_ptr<BluetoothStateProperty> bluetooth_;
  std::shared_ptr<BatteryProperty> battery_;
  std::shared_ptr<AncStateProperty> anc_;
  std::shared_ptr<SystemTrayIconProperty> trayIcon_;
  std::shared_ptr<SystemTrayViewProperty> trayView_;
  std::shared_ptr<SoundVolumeProperty> soundVolume_;
  std::shared_ptr<MicVolumeProperty> micVolume_;
  std::shared_ptr<GameChatBalanceProperty> balance_;
  std::shared_ptr<DragWindowProperty> fullWindow_;
  std::shared_ptr<DragWindowProperty> compactWindow_;
  std::shared_ptr<UserProfilesModel> profiles_;
  // HeadTrackingDataProperty reads this object through a plain pointer that does not keep it
  // alive, so no head tracking check may run once it is gone.
  std::shared_ptr<Audio3dProperty> audio3d_;
  std::shared_ptr<UpdateManagerProperty> updateManager_;
  std::shared_ptr<LocalizationModel> localization_;
  std::shared_ptr<Adv3dDataProperty> adv3d_;
  std::shared_ptr<WindowLayout> windowLayout_;
  std::shared_ptr<FirmwareUpdateController> firmware_;
  // The callback store of the audio library is given a plain pointer to this object in
  // slotSetAudioLibrary(), which is no share in its ownership.
  std::shared_ptr<SpectrumAnalizerDataSource> spectrum_;
  std::shared_ptr<CalibrationProperty> calibration_;
  std::shared_ptr<DeviceStatusProperty> deviceStatus_;
};
