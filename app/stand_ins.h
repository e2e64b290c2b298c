// Stand-ins for the objects of the lighting presets models, with the signals,
// slots, properties and enumerations the application object, the QML
// registrations and the shell use. Their own work (lists) is not here: each
// keeps its initial state and answers as "nothing known yet".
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
