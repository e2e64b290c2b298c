// The desktop program's form of a lighting preset: three zones (logo, ring,
// notch), each a tempo and an editable list of keyframes, converted to and
// from the settings record the service stores.
#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/service/meta_types.h"

// A text of a record or of the service (not necessarily terminated) as a QString.
inline QString qtText(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<int>(text.size()));
}

// Turns relative lengths into whole grains that add up to a total.
class FrameLengthNormalizer {
 public:
  void clear() {
    inputs_.clear();
    results_.clear();
  }
  void addLength(float length) { inputs_.push_back(length); }
  void normalize(float total, uint32_t grain);
  int resultCount() const { return static_cast<int>(results_.size()); }
  bool result(int index, float& value) const;
  float total() const { return total_; }

 private:
  float total_ = 0;
  uint32_t grain_ = 0;
  std::vector<float> inputs_;
  std::vector<float> results_;
};

struct LightingFrame {
  float length = 0;
  QColor color;
  uint8_t effect = 1;
  bool operator==(const LightingFrame& other) const;
};

// The keyframes of one zone; a row's length is its share of the cycle.
class LightingFramesModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
  Q_PROPERTY(int grainPercent READ grainPercent CONSTANT)
 public:
  enum Roles { LengthRole = Qt::UserRole + 1, NormLengthRole, ColorRole, EffectRole };

  explicit LightingFramesModel(QObject* parent = nullptr);
  LightingFramesModel(const LightingFramesModel& other);
  LightingFramesModel& operator=(const LightingFramesModel& other);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QHash<int, QByteArray> roleNames() const override;

  // Editing, as the keyframe bar does it: widths in pixels of a bar
  // `containerWidth` wide, snapped to tenths of the bar; the sum of the
  // lengths is kept.
  Q_INVOKABLE QVariantMap get(int row) const;
  // Removes a keyframe; its share goes to the one before it.
  Q_INVOKABLE bool remove(int row);
  Q_INVOKABLE int startDisplayPosition(int row, int containerWidth) const;
  Q_INVOKABLE float displayLength(int row, int containerWidth) const;
  // Splits `row` `addedWidth` pixels right of its start.
  Q_INVOKABLE bool splitLengthByDisplayData(int row, int addedWidth, int containerWidth);
  // Moves the border between row1 and row2: row1 grows by `addedWidth`.
  Q_INVOKABLE bool updateLengthsByDisplayData(int row1, int row2, int addedWidth, int containerWidth);
  Q_INVOKABLE bool updateColor(int row, const QColor& color);
  Q_INVOKABLE bool updateEffect(int row, int effect);
  Q_INVOKABLE bool updateEffectByName(int row, const QString& name);

  int count() const { return static_cast<int>(frames_.size()); }
  bool readOnly() const { return readOnly_; }
  int grainPercent() const { return 10; }
  Q_INVOKABLE int maxCount() const { return maxCount_; }
  void setMaxCount(int maxCount) { maxCount_ = maxCount; }
  void setReadOnly(bool value) { readOnly_ = value; }
  void setPreloaded(bool value) { preloaded_ = value; }
  const std::vector<LightingFrame>& frames() const { return frames_; }
  float lengthSum() const;

  bool appendFrame(float length, const QColor& color);
  bool assignFrom(const LightingFramesModel& other, bool notify);
  bool fromKeyframes(const std::vector<KW::LightingPresetKeyframe>& keyframes, bool notify);
  std::vector<KW::LightingPresetKeyframe> toKeyframes() const;
  // Makes the lengths whole numbers adding up to 10; false (and nothing
  // changed) when that cannot be done.
  bool normalize();

 signals:
  void countChanged();
  void maxCountChanged();

 private:
  bool inList(int row) const { return row >= 0 && row < count(); }
  // Whether a bar of this width can show the rows: there is something to share.
  bool displayable(int containerWidth, float sum) const;
  void announceLengths(int first, int last);
  bool readOnly_ = false;
  bool preloaded_ = false;
  int maxCount_ = 5;
  std::vector<LightingFrame> frames_;
};

// One zone: its tempo (seconds per cycle) and its keyframes.
class LightingGroup : public QObject {
  Q_OBJECT
  Q_PROPERTY(int tempo READ tempo WRITE setTempo NOTIFY tempoChanged)
  Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
 public:
  explicit LightingGroup(QObject* parent = nullptr, bool trackChanges = false);
  LightingGroup(const LightingGroup& other);
  LightingGroup& operator=(const LightingGroup& other);

  int tempo() const { return tempo_; }
  void setTempo(int tempo);
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool value);
  void setPreloaded(bool value);
  LightingFramesModel* model() { return &model_; }
  const LightingFramesModel* model() const { return &model_; }
  bool assignFrom(const LightingGroup& other, bool notify);

 signals:
  void tempoChanged();
  void modelItemsInserted(QModelIndex parent, int first, int last);
  void modelDataChanged(QModelIndex topLeft, QModelIndex bottomRight, QVector<int> roles = QVector<int>());
  void modelItemsRemoved(QModelIndex parent, int first, int last);

 private:
  void keepFromQml();

  bool readOnly_ = false;
  bool preloaded_ = false;
  int tempo_ = 10;
  LightingFramesModel model_;
};

class LightingPreset : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
  Q_PROPERTY(QString id READ id CONSTANT)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(bool modified READ modified WRITE setModified NOTIFY modifiedChanged)
  Q_PROPERTY(bool syncAllLights READ syncAllLights WRITE setSyncAllLights NOTIFY syncAllLightsChanged)
  Q_PROPERTY(int logoTempo READ logoTempo WRITE setLogoTempo NOTIFY logoTempoChanged)
  Q_PROPERTY(int ringTempo READ ringTempo WRITE setRingTempo NOTIFY ringTempoChanged)
  Q_PROPERTY(int notchTempo READ notchTempo WRITE setNotchTempo NOTIFY notchTempoChanged)
  Q_PROPERTY(LightingFramesModel* logoFramesModel READ logoFramesModel CONSTANT)
  Q_PROPERTY(LightingFramesModel* ringFramesModel READ ringFramesModel CONSTANT)
  Q_PROPERTY(LightingFramesModel* notchFramesModel READ notchFramesModel CONSTANT)
 public:
  static constexpr int kMinTempo = 2;
  static constexpr int kMaxTempo = 10;

  LightingPreset() : LightingPreset(nullptr, false) {}
  // With trackChanges the zones' changes are forwarded as this preset's signals.
  LightingPreset(QObject* parent, bool trackChanges);
  LightingPreset(const LightingPreset& other);
  LightingPreset& operator=(const LightingPreset& other);

  bool readOnly() const { return readOnly_; }
  bool preloaded() const { return preloaded_; }
  void setReadOnly(bool value);
  void setPreloaded(bool value);
  QString id() const { return id_; }
  void setId(const QString& id) { id_ = id; }
  QString name() const { return name_; }
  void setName(const QString& name) { name_ = name; }
  QString productName() const { return productName_; }
  void setProductName(const QString& productName);
  bool modified() const { return modified_; }
  void setModified(bool modified);
  bool syncAllLights() const { return syncAllLights_; }
  void setSyncAllLights(bool value);
  int logoTempo() const { return logo_.tempo(); }
  int ringTempo() const { return ring_.tempo(); }
  int notchTempo() const { return notch_.tempo(); }
  void setLogoTempo(int tempo) { setZoneTempo(logo_, tempo); }
  void setRingTempo(int tempo) { setZoneTempo(ring_, tempo); }
  void setNotchTempo(int tempo) { setZoneTempo(notch_, tempo); }
  LightingFramesModel* logoFramesModel() { return logo_.model(); }
  LightingFramesModel* ringFramesModel() { return ring_.model(); }
  LightingFramesModel* notchFramesModel() { return notch_.model(); }
  LightingGroup& logo() { return logo_; }
  LightingGroup& ring() { return ring_; }
  LightingGroup& notch() { return notch_; }

  Q_INVOKABLE void currentItemAboutToChange() {}
  // The internal effect name of a zone's keyframe; empty outside the list.
  Q_INVOKABLE QString logoKeyframeEffect(int row) const { return keyframeEffect(logo_, row); }
  Q_INVOKABLE QString ringKeyframeEffect(int row) const { return keyframeEffect(ring_, row); }
  Q_INVOKABLE QString notchKeyframeEffect(int row) const { return keyframeEffect(notch_, row); }
  // Sync all lights: the logo (its effects limited to those every zone of the
  // model offers) is copied into the ring and the notch.
  Q_INVOKABLE bool copySettingsFromLogo(int devModel);

  void assignFrom(const LightingPreset& other, bool notify);
  void fromRecord(const KW::LightingPreset& record);
  void toRecord(KW::LightingPreset& record) const;

 signals:
  void nameChanged();
  void modifiedChanged();
  void syncAllLightsChanged();
  void logoTempoChanged();
  void ringTempoChanged();
  void notchTempoChanged();
  void logoModelItemsInserted(QModelIndex parent, int first, int last);
  void logoModelDataChanged(QModelIndex topLeft, QModelIndex bottomRight, QVector<int> roles = QVector<int>());
  void logoModelItemsRemoved(QModelIndex parent, int first, int last);
  void ringModelItemsInserted(QModelIndex parent, int first, int last);
  void ringModelDataChanged(QModelIndex topLeft, QModelIndex bottomRight, QVector<int> roles = QVector<int>());
  void ringModelItemsRemoved(QModelIndex parent, int first, int last);
  void notchModelItemsInserted(QModelIndex parent, int first, int last);
  void notchModelDataChanged(QModelIndex topLeft, QModelIndex bottomRight, QVector<int> roles = QVector<int>());
  void notchModelItemsRemoved(QModelIndex parent, int first, int last);
  void copyPresetStarted();
  void copyPresetFinished();

 private:
  void setZoneTempo(LightingGroup& group, int tempo);
  static QString keyframeEffect(const LightingGroup& group, int row);
  void copyFields(const LightingPreset& other);

  bool readOnly_ = false;
  bool preloaded_ = false;
  bool syncAllLights_ = false;
  bool modified_ = false;
  QString id_;
  QString name_;
  QString productName_;
  LightingGroup logo_;
  LightingGroup ring_;
  LightingGroup notch_;
};
