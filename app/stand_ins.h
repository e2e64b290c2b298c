// Stand-ins for the objects of the lighting presets models and of the
// firmware wizard, with the signals, slots, properties and enumerations the
// application object, the QML registrations and the shell use. Their own work
// (lists, the firmware wizard) is not here: each keeps its initial state and
// answers as "nothing known yet".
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
