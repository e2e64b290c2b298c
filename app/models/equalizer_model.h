// The equalizer presets of the shown profile: the list the preset selectors
// show, the preset being edited band by band, and the reference copies the
// service keeps beside an edited preset (its id followed by "~") that save and
// revert work on.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/service/meta_types.h"
#include "app/models/name_validator.h"
#include "app/models/named_rows.h"
#include "app/models/preset_store_sync.h"

// One preset; its rows are the ten bands, which the band sliders edit.
class EqualizerPreset : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(QString name READ name NOTIFY nameChanged)
  Q_PROPERTY(bool modified READ modified WRITE setModified NOTIFY modifiedChanged)
  Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
  Q_PROPERTY(QList<int> sliderValues READ sliderValues NOTIFY sliderValuesChanged)
 public:
  enum Roles { NameRole = Qt::UserRole + 1, SliderValueRole };
  static constexpr int kMinimum = -12;
  static constexpr int kMaximum = 12;

  // "Default", read-only, no bands.
  explicit EqualizerPreset(QObject* parent = nullptr);
  explicit EqualizerPreset(const KW::EqualizerPreset& record, QObject* parent = nullptr);
  EqualizerPreset(const QString& name, const QList<int>& values, bool readOnly, QObject* parent = nullptr);

  // Takes every member of `other`, the modified flag included. The band rows
  // are announced again, so views over this preset never show the old bands.
  void assign(const EqualizerPreset& other);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The record of this preset: id, name, preloaded 0 and the ten bands.
  KW::EqualizerPreset toRecord() const;

  QString name() const { return name_; }
  void setName(const QString& name) { name_ = name; }
  bool modified() const { return modified_; }
  void setModified(bool modified) { modified_ = modified; }
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
  QList<int> sliderValues() const { return values_; }
  const std::u16string& id() const { return id_; }
  void setId(const std::u16string& id) { id_ = id; }
  // While locked, band changes are refused (a revert is on its way).
  void setLocked(bool locked) { locked_ = locked; }
  bool locked() const { return locked_; }

 public slots:
  void setSliderValue(int index, int value);

 signals:
  void nameChanged();
  void modifiedChanged(bool modified);
  void sliderValuesChanged();
  void valuesChanged(KW::EqualizerPreset preset);

 private:
  QList<int> values_;
  QString name_;
  bool readOnly_ = true;
  bool modified_ = false;
  std::u16string id_;
  bool locked_ = false;
};

class EqualizerPresetsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(bool valid READ valid NOTIFY validChanged)
  Q_PROPERTY(int sliderMinValue READ sliderMinValue CONSTANT)
  Q_PROPERTY(int sliderMaxValue READ sliderMaxValue CONSTANT)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(int maxCount READ maxCount CONSTANT)
  Q_PROPERTY(int currentItemIndex READ currentItemIndex WRITE setCurrentItemIndex NOTIFY currentItemIndexChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(bool modified READ modified WRITE setModified NOTIFY modifiedChanged)
  Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
  Q_PROPERTY(QVariant selectorValidator READ selectorValidator CONSTANT)
 public:
  enum Roles { NameRole = sorella::NamedRowRoles::Name, ReadOnlyRole, ModifiedRole };
  static constexpr int kMaxUserPresets = 5;

  explicit EqualizerPresetsModel(QObject* parent = nullptr);
  ~EqualizerPresetsModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  bool valid() const { return valid_; }
  int sliderMinValue() const { return EqualizerPreset::kMinimum; }
  int sliderMaxValue() const { return EqualizerPreset::kMaximum; }
  int count() const { return static_cast<int>(rows_.size()); }
  int maxCount() const { return readOnlyCount() + kMaxUserPresets; }
  QVariant selectorValidator() const { return QVariant::fromValue(validator_.get()); }
  NameValidator* validator() const { return validator_.get(); }

  // The preset being edited ("currentEqualizerPreset").
  EqualizerPreset* currentPreset() { return current_; }
  const std::u16string& profileId() const { return sync_.profile(); }
  // The profile whose presets are shown from now on; asks for its list.
  void setProfileId(const std::u16string& profileId);

  Q_INVOKABLE int currentItemIndex() const;
  Q_INVOKABLE bool setCurrentItemIndex(int index);
  Q_INVOKABLE QString name() const { return current_->name(); }
  Q_INVOKABLE void setName(const QString& name);
  Q_INVOKABLE bool readOnly() const { return current_->readOnly(); }
  Q_INVOKABLE bool modified() const { return current_->modified(); }
  Q_INVOKABLE void setModified(bool modified);
  Q_INVOKABLE QList<int> sliderValues(int index) const;
  Q_INVOKABLE QList<int> currentValues() const { return current_->sliderValues(); }
  Q_INVOKABLE void saveItem();
  Q_INVOKABLE void removeItem(int index);
  Q_INVOKABLE void cloneItem(const QString& newName);
  Q_INVOKABLE void revertItem();
  Q_INVOKABLE void currentItemAboutToChange();

  bool nameExists(const QString& text) const;

 signals:
  void validChanged();
  void countChanged();
  void currentItemIndexChanged();
  void nameChanged();
  void modifiedChanged(bool modified);
  void valuesChanged();

 public slots:
  void onEqualizerPresetsReceived(std::u16string profileId, KW::EqualizerPresets presets);
  void onCurrentEqualizerPresetIdReceived(std::u16string profileId, std::u16string presetId);
  void onEqualizerPresetReceived(std::u16string profileId, KW::EqualizerPreset preset);
  void onCurrentEqualizerPresetChanged(std::u16string profileId, std::u16string presetId);
  void onEqualizerPresetChanged(std::u16string profileId, std::u16string presetId);
  void onEqualizerPresetAdded(std::u16string profileId, std::u16string presetId);
  void onEqualizerPresetCloned(std::u16string profileId, std::u16string presetId);
  void onEqualizerPresetRenamed(std::u16string profileId, std::u16string presetId);
  void onEqualizerPresetRemoved(std::u16string profileId, std::u16string presetId);
  // One of this program's changes or picks was refused: its notice never
  // comes, so no notice is taken as an echo any more, and the stored list and
  // the current preset are read again.
  void onPresetRequestRefused();

 private slots:
  void onValuesChanged(KW::EqualizerPreset preset);

 private:
  int readOnlyCount() const;
  int indexOfPreset(const std::u16string& id) const;
  void appendPreset(std::unique_ptr<EqualizerPreset> preset);
  void selectFromService(const std::u16string& profileId, const std::u16string& presetId);
  bool storeIsShownProfile(const char* action) const { return sync_.storeIsShownProfile(action); }
  void expectNotice(const std::u16string& presetId) { sync_.expectNotice(presetId); }
  // Another program's change to the shown profile's presets reloads the list.
  void onChangeNotice(const std::u16string& profileId, const std::u16string& presetId);

  bool valid_ = false;
  sorella::PresetStoreSync sync_{Qt::CaseSensitive};
  std::vector<std::unique_ptr<EqualizerPreset>> rows_;
  EqualizerPreset* current_;
  int currentIndex_ = -1;
  std::unique_ptr<NameValidator> validator_;
  // This program's picks whose notice has not come back yet. The service
  // answers in order, so until then an answer naming the current preset was
  // asked before the pick and would undo it, and a notice is the echo of an
  // older pick with a newer one still on its way.
  int picksOnTheirWay_ = 0;
  // Presets of the shown profile that another program removed.
  std::set<std::u16string> removedByOthers_;
};
