// The attached headset's state for the views: model and wireless link,
// Bluetooth, noise cancelling, battery, and whether the default output is the
// chat endpoint of one of the suite's headsets. GUI thread only; fed by queued
// signals of the callbacks bridge.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/service/meta_types.h"
#include "platform/audio/audio.h"

class DeviceModelProperty : public QObject {
  Q_OBJECT
  Q_PROPERTY(DeviceModel devModel READ devModel WRITE setDevModel NOTIFY devModelChanged)
  Q_PROPERTY(bool wirelessDisconnected READ wirelessDisconnected WRITE setWirelessDisconnected NOTIFY
                 wirelessDisconnectedChanged)
  // Whether the service answers: without it no headset is shown, and the
  // disconnected view says why.
  Q_PROPERTY(bool serviceRunning READ serviceRunning WRITE setServiceRunning NOTIFY serviceRunningChanged)

 public:
  enum DeviceModel : uint8_t {
    ModelVelmoraArvo = 0,
    ModelVelmoraBelk = 1,
    ModelVelmoraCindra = 2,
    ModelVelmoraDask = 3,
    ModelVelmoraEvrin = 4,
    ModelVelmoraDisconnected = 5,
    LastModel = 6,
  };
  Q_ENUM(DeviceModel)

  explicit DeviceModelProperty(QObject* parent = nullptr) : QObject(parent) {}

  DeviceModel devModel() const { return devModel_; }
  void setDevModel(DeviceModel model);
  bool wirelessDisconnected() const { return wirelessDisconnected_; }
  void setWirelessDisconnected(bool value);
  bool serviceRunning() const { return serviceRunning_; }
  uint16_t productId() const { return productId_; }
  void setProductId(uint16_t id) { productId_ = id; }

 signals:
  void devModelChanged(DeviceModelProperty::DeviceModel model);
  void wirelessDisconnectedChanged();
  void serviceRunningChanged();

 public slots:
  void updateDevModel(KW::DeviceInfo info);
  void devDisconnected();
  void onWirelessConnectedChanged(bool connected);
  void setServiceRunning(bool running);

 private:
  DeviceModel devModel_ = ModelVelmoraDisconnected;
  bool wirelessDisconnected_ = false;
  bool serviceRunning_ = true;
  uint16_t productId_ = 0;
};

class BluetoothStateProperty : public QObject {
  Q_OBJECT
  Q_PROPERTY(BluetoothStates bluetoothState READ bluetoothState WRITE setBluetoothState NOTIFY bluetoothStateChanged)
  Q_PROPERTY(QString pairedDevName READ pairedDevName WRITE setPairedDevName NOTIFY pairedDevNameChanged)

 public:
  enum BluetoothStates : uint8_t { BtDisconnected = 0, BtPairing = 1, BtOn = 2, BtMaxstate = 3 };
  Q_ENUM(BluetoothStates)

  explicit BluetoothStateProperty(QObject* parent = nullptr) : QObject(parent) {}

  Q_INVOKABLE BluetoothStates bluetoothState() const { return state_; }
  Q_INVOKABLE QString pairedDevName() const { return pairedDevName_; }
  void setBluetoothState(BluetoothStates state);
  // How long after "on" the paired name is asked for (tests shorten it).
  void setPairedNameQueryDelay(int ms) { pairedNameQueryDelayMs_ = ms; }

 signals:
  void bluetoothStateChanged();
  void pairedDevNameChanged();

 public slots:
  void setPairedDevName(QString devName);
  void updateBluetoothState(KW::BlueToothState state);

 private:
  BluetoothStates state_ = BtDisconnected;
  QString pairedDevName_;
  int pairedNameQueryDelayMs_ = 1000;
};

class AncStateProperty : public QObject {
  Q_OBJECT
  Q_PROPERTY(AncStates ancState READ ancState WRITE setAncState NOTIFY ancStateChanged)

 public:
  enum AncStates : uint8_t { AncOff = 0, AncAnc = 1, AncCv = 2, AncMaxstate = 3 };
  Q_ENUM(AncStates)

  explicit AncStateProperty(QObject* parent = nullptr) : QObject(parent) {}
  Q_INVOKABLE AncStates ancState() const { return state_; }

 signals:
  void ancStateChanged();

 public slots:
  void setAncState(AncStates state);
  void updateAncState(KW::AncState state);

 private:
  AncStates state_ = AncOff;
};

class BatteryProperty : public QObject {
  Q_OBJECT
  Q_PROPERTY(int batLevel READ level WRITE setBatLevel NOTIFY batLevelChanged)

 public:
  explicit BatteryProperty(QObject* parent = nullptr) : QObject(parent) {}
  int level() const { return level_; }
  Q_INVOKABLE float batLevel() const { return static_cast<float>(level_); }

 signals:
  void batLevelChanged();

 public slots:
  void setBatLevel(int batLevel);

 private:
  int level_ = 0;
};

class DeviceStatusProperty : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool chatIsDefaultKavOutput READ chatIsDefaultKavOutput CONSTANT)

 public:
  // Asks `system` once for its default communications render endpoint.
  explicit DeviceStatusProperty(std::shared_ptr<kwplat::audio::IAudioSystem> system = kwplat::audio::audioSystem(),
                                QObject* parent = nullptr);
  bool chatIsDefaultKavOutput() const { return chatIsDefaultKavOutput_; }

  // The decision for one device-instance id; exposed for its table test.
  static bool isChatOfSuiteHeadset(std::u16string_view instanceId);
  // One number after `token`, read as hexadecimal up to "&" or "\"; -1 when absent.
  static long parseInstanceIdNumber(std::u16string_view instanceId, std::u16string_view token);

 private:
  bool chatIsDefaultKavOutput_ = false;
};
