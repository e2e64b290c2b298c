// Which lighting effects the connected headset model offers per zone, the
// effect lists the lighting view shows, and the colour wheel's pixel source.
#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <vector>

#include "app/properties/device_properties.h"

// The internal name of an effect number ("spin cw"); empty for other values.
QString effectInternalName(int effect);
// The effect number of an internal name or an alias of it, ignoring case and
// surrounding blanks; `fallback` for an empty or unknown text.
int effectFromName(const QString& name, int fallback);

struct LightingEffectEntry {
  uint8_t effect = 1;
  QString name;  // untranslated; translated when shown
  QString suffix;
  QString source;
  QString internalName;
};

class LightingEffectsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count CONSTANT)
 public:
  enum Roles { NameRole = Qt::UserRole + 1, SourceRole, InternalNameRole };

  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return static_cast<int>(entries_.size()); }
  Q_INVOKABLE QVariantMap get(int row) const;

  const std::vector<LightingEffectEntry>& entries() const { return entries_; }
  bool contains(uint8_t effect) const;
  // Replaces the rows, announcing the removal and the insertion.
  void replace(const std::vector<LightingEffectEntry>& entries);

 private:
  QString shownName(const LightingEffectEntry& e) const;
  std::vector<LightingEffectEntry> entries_;
};

class LightinEffectsProvider : public QObject {
  Q_OBJECT
  Q_PROPERTY(int devModel READ devModelValue WRITE setDevModelValue NOTIFY devModelChanged)
  // The zones follow the model, so bindings on them are told when it changes.
  Q_PROPERTY(bool isLogoSupported READ isLogoSupported NOTIFY devModelChanged)
  Q_PROPERTY(bool isRingSupported READ isRingSupported NOTIFY devModelChanged)
  Q_PROPERTY(bool isNotchSupported READ isNotchSupported NOTIFY devModelChanged)
  Q_PROPERTY(LightingEffectsModel* currentEffectsModel READ currentEffectsModel CONSTANT)
  Q_PROPERTY(LightingEffectsModel* logoEffectsModel READ logoEffectsModel CONSTANT)
  Q_PROPERTY(LightingEffectsModel* ringEffectsModel READ ringEffectsModel CONSTANT)
  Q_PROPERTY(LightingEffectsModel* notchEffectsModel READ notchEffectsModel CONSTANT)
 public:
  using QObject::QObject;

  // The headset's product id of a device model; one with no lists for others.
  static uint16_t productIdOf(int devModel);
  // The effect numbers of a product's zone lists (logo, ring, notch, common).
  struct ProductEffects {
    std::vector<uint8_t> logo, ring, notch, common;
  };
  static ProductEffects effectsOf(uint16_t productId);

  DeviceModelProperty::DeviceModel devModel() const { return devModel_; }
  void setDevModel(DeviceModelProperty::DeviceModel model);
  int devModelValue() const { return devModel_; }
  void setDevModelValue(int model) { setDevModel(static_cast<DeviceModelProperty::DeviceModel>(model)); }
  bool isLogoSupported() const { return logoSupported_; }
  bool isRingSupported() const { return ringSupported_; }
  bool isNotchSupported() const { return notchSupported_; }
  LightingEffectsModel* currentEffectsModel() { return &current_; }
  LightingEffectsModel* logoEffectsModel() { return &logo_; }
  LightingEffectsModel* ringEffectsModel() { return &ring_; }
  LightingEffectsModel* notchEffectsModel() { return &notch_; }
  LightingEffectsModel* commonEffectsModel() { return &common_; }

  Q_INVOKABLE bool copyCurrentEffectsFromLogo() { return copyCurrentFrom(logo_); }
  Q_INVOKABLE bool copyCurrentEffectsFromRing() { return copyCurrentFrom(ring_); }
  Q_INVOKABLE bool copyCurrentEffectsFromNotch() { return copyCurrentFrom(notch_); }
  Q_INVOKABLE bool copyCurrentEffectsFromCommon() { return copyCurrentFrom(common_); }

 signals:
  void devModelChanged(DeviceModelProperty::DeviceModel model);

 private:
  bool copyCurrentFrom(const LightingEffectsModel& source);

  DeviceModelProperty::DeviceModel devModel_ = DeviceModelProperty::ModelVelmoraDisconnected;
  bool logoSupported_ = false;
  bool ringSupported_ = false;
  bool notchSupported_ = false;
  LightingEffectsModel current_;
  LightingEffectsModel logo_;
  LightingEffectsModel ring_;
  LightingEffectsModel notch_;
  LightingEffectsModel common_;
};

// The colour wheel's picture: loaded from a path, scaled to the size the view
// gives it, and asked for the colour under the pointer.
class ColorPickerModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString sourceUrl READ sourceUrl WRITE setSourceUrl NOTIFY sourceUrlChanged)
  Q_PROPERTY(int sourceImageWidth READ sourceImageWidth WRITE setSourceImageWidth NOTIFY sourceImageWidthChanged)
  Q_PROPERTY(int sourceImageHeight READ sourceImageHeight WRITE setSourceImageHeight NOTIFY sourceImageHeightChanged)
  // Whether a picture is loaded: a colour is picked only from one.
  Q_PROPERTY(bool loaded READ loaded NOTIFY sourceUrlChanged)
 public:
  explicit ColorPickerModel(QObject* parent = nullptr);
  bool loaded() const { return !scaled_.isNull(); }
  QString sourceUrl() const { return sourceUrl_; }
  void setSourceUrl(const QString& url);
  int sourceImageWidth() const { return width_; }
  void setSourceImageWidth(int width);
  int sourceImageHeight() const { return height_; }
  void setSourceImageHeight(int height);
  const QImage& image() const { return scaled_; }

 signals:
  void sourceUrlChanged();
  void sourceImageWidthChanged();
  void sourceImageHeightChanged();
  void imageSet();

 public slots:
  QColor getPixelRgbValue(int x, int y) const;

 protected slots:
  void scaleImage();

 private:
  // The picture as loaded; every size is scaled from it, so resizing does not
  // blur the wheel step by step.
  QImage original_;
  QImage scaled_;
  QString sourceUrl_;
  int width_ = 0;
  int height_ = 0;
};
