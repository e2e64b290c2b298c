// Stand-ins for the objects of the lighting presets models and of the update
// front end, with the signals, slots, properties and enumerations the
// application object, the QML registrations and the shell use. Their own work
// (lists, downloads, the firmware wizard) is not here: each keeps its initial
// state and answers as "nothing known yet". The update manager also sets the
// program's log file, as the real one does when it is made.
#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QQuickItem>
#include <QString>

#include <cstdint>
#include <memory>

#include "app/application_context.h"
#include "app/audio_library.h"
#include "app/lighting_model.h"
#include "app/meta_types.h"

// An empty list model with the "name" role.
class EmptyListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& = QModelIndex()) const override { return 0; }
  QVariant data(const QModelIndex&, int = Qt::DisplayRole) const override { return {}; }
  QHash<int, QByteArray> roleNames() const override;
};

class LightinEffectsProvider : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
};

class LightingEffectsModel : public EmptyListModel {
  Q_OBJECT
 public:
  using EmptyListModel::EmptyListModel;
};

class ColorPickerModel : public EmptyListModel {
  Q_OBJECT
 public:
  using EmptyListModel::EmptyListModel;
};

class UpdateManagerProperty : public QObject {
  Q_OBJECT
  Q_PROPERTY(UpdateState swUpdateState READ swUpdateState NOTIFY swUpdateStateChanged)
  Q_PROPERTY(UpdateState fwUpdateState READ fwUpdateState NOTIFY fwUpdateStateChanged)
 public:
  enum UpdateState { CHECK_FOR_UPDATE = 0, CHECKING, UPDATE_AVAILABLE, DOWNLOADING, UPDATE_READY, UP_TO_DATE };
  Q_ENUM(UpdateState)

  // Sets the program's log file (the log folder + "Sorella.log").
  explicit UpdateManagerProperty(QObject* parent = nullptr);
  void setApplicationContext(IVelmoraApplicationContext* context) { context_ = context; }
  UpdateState swUpdateState() const { return CHECK_FOR_UPDATE; }
  UpdateState fwUpdateState() const { return CHECK_FOR_UPDATE; }

  Q_INVOKABLE void querySwUpdateState() { emit swUpdateStateChanged(); }
  Q_INVOKABLE void queryFwUpdateState() { emit fwUpdateStateChanged(); }
  Q_INVOKABLE void onFwUpdateButtonClicked() {}
  Q_INVOKABLE void restoreFactorySettings(bool hardwareReset);

 signals:
  void swUpdateStateChanged();
  void fwUpdateStateChanged();
  void signalSwUpdateAvailable();
  void signalFwUpdateAvailable();
  void umFwDescrDownloadCompleted();
  void umFwDescrDownloadError();
  void umFwDownloadProgress(int percent);
  void umFwDownloadCompleted(QString fwUpdateBinary);
  void umFwDownloadError();
  void umSetDeviceInfo(KW::DeviceInfo info);
  void umFwVersionString(QString currentVersionString, QString remoteVersionString);
  void umWirelessConnected();

 public slots:
  void onWirelessConnectedChanged(bool) {}
  void setDeviceConnected(KW::DeviceInfo) {}
  void setDeviceDisconnected() {}
  void onFirmwareVersionReceived(KW::DeviceFirmwareVersion) {}
  void umStartFwDownload() {}
  void stopFwDownload() {}
  void umForceCheckFwUpdate(uint16_t) {}
  void fwUpdateDoneSlot(bool) {}
  void forceCheckForSwUpdates() {}
  void forceCheckForFwUpdates() {}

 private:
  IVelmoraApplicationContext* context_ = nullptr;
};

class FirmwareUpdateController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool forceUpdate READ forceUpdate NOTIFY forceUpdateChanged)
  Q_PROPERTY(FwUpdateDialogs fwUpdateDialog READ fwUpdateDialog NOTIFY fwUpdateDialogChanged)
 public:
  enum FwUpdateDialogs { UPDATE_RECOMMENDED = 0, DEVICE_CORRUPTED = 1, NO_DIALOG = 19 };
  Q_ENUM(FwUpdateDialogs)
  using QObject::QObject;
  bool forceUpdate() const { return false; }
  FwUpdateDialogs fwUpdateDialog() const { return NO_DIALOG; }
  Q_INVOKABLE void updateRecommended() {}

 signals:
  void forceUpdateChanged();
  void fwUpdateDialogChanged();
  void startFwDownload();
  void stopFwDownload();
  void forceCheckFwUpdate(uint16_t productId);
  void fwUpdateDialogDone(bool isError);

 public slots:
  void onUmFwDescrDownloadCompleted() {}
  void onUmFwDownloadProgress(int) {}
  void onUmFwDownloadCompleted(QString) {}
  void onUmFwDownloadError() {}
  void onUmSetDeviceInfo(KW::DeviceInfo) {}
  void onUmFwVersionString(QString, QString) {}
  void onUmWirelessConnected() {}
  void onUmFwUpdateAvailable() {}
  void onRawDeviceConnected(KW::DeviceInfo) {}
  void onRawDeviceDisconnected(KW::DeviceInfo) {}
};
