// The lighting presets the shown profile holds for the connected headset
// model: the list the preset selectors show and the edit copy the lighting
// view binds to. Factory presets are kept by the service under their id
// followed by "~"; a user preset with unsaved changes has its saved content
// under that id as well.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/properties/device_properties.h"
#include "app/models/lighting_effects.h"
#include "app/models/lighting_preset.h"
#include "app/service/meta_types.h"
#include "app/models/name_validator.h"
#include "app/models/preset_store_sync.h"

class LightingPresetModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(bool valid READ valid NOTIFY validChanged)
  Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(int maxCount READ maxCount CONSTANT)
  Q_PROPERTY(int currentItemIndex READ currentItemIndex WRITE setCurrentItemIndex NOTIFY currentItemIndexChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(bool modified READ modified WRITE setModified NOTIFY modifiedChanged)
  Q_PROPERTY(QVariant selectorValidator READ selectorValidator CONSTANT)
 public:
  enum Zone { Logo = 0, Ring = 1, Notch = 2 };
  Q_ENUM(Zone)
  enum Roles {
    NameRole = Qt::UserRole + 1,
    IdRole,
    ReadOnlyRole,
    ModifiedRole,
    SyncAllLightsRole,
    LogoTempoRole,
    RingTempoRole,
    NotchTempoRole,
    LogoFramesModelRole,
    RingFramesModelRole,
    NotchFramesModelRole,
  };
  static constexpr int kMaxUserPresets = 5;
  // The headset is assumed to start its cycle this long after a preview upload
  // (the first upload of a run starts it at once).
  static constexpr int kPreviewDelayMs = 500;

  explicit LightingPresetModel(QObject* parent = nullptr);
  ~LightingPresetModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  bool valid() const { return valid_; }
  bool readOnly() const { return readOnly_; }
  int count() const { return static_cast<int>(presets_.size()); }
  int maxCount() const;
  QVariant selectorValidator() const { return QVariant::fromValue(validator_.get()); }

  // The edit copy ("currentLightingProfile").
  LightingPreset* current() { return &current_; }
  LightinEffectsProvider* effects() { return &effects_; }
  const std::u16string& modelKey() const { return modelKey_; }
  // The profile whose presets are shown; asks the service for them.
  void setProfileId(const std::u16string& profileId);
  // Forgets what the headset was sent: the next preview sends every zone.
  void resetPendingUpdates();
  bool nameExists(const QString& text) const;
  // Milliseconds of a monotonic clock; tests move it by hand.
  void setClockForTesting(std::function<qint64()> now) { now_ = std::move(now); }
  // Writes the user presets as source text to `path`; false when it cannot be written.
  bool generatePresetsCode(const QString& path) const;

  Q_INVOKABLE bool isLightingActivated() const { return lightingActivated_; }
  Q_INVOKABLE void activateLighting();
  Q_INVOKABLE void deactivateLighting();
  Q_INVOKABLE int currentItemIndex() const;
  Q_INVOKABLE bool setCurrentItemIndex(int row);
  Q_INVOKABLE void cloneItem(const QString& newName);
  Q_INVOKABLE void removeItem(int row) { remove(row); }
  Q_INVOKABLE bool remove(int row);
  Q_INVOKABLE QString name() const { return current_.name(); }
  Q_INVOKABLE void setName(const QString& name);
  Q_INVOKABLE bool modified() const { return current_.modified(); }
  Q_INVOKABLE void setModified(bool modified);
  Q_INVOKABLE void currentItemAboutToChange() {}
  Q_INVOKABLE void revertItem();
  Q_INVOKABLE void saveItem();
  Q_INVOKABLE int getTimeForZone(int zone) const;
  // Developer export to the path of the settings key "Debug/LightingPresetsCodePath".
  Q_INVOKABLE void generatePresetsCode();

  // The live preview: sends the zones of the edit copy that differ from what
  // the headset was sent last; true when a zone was sent.
  bool sendChangedZones();

 signals:
  void validChanged();
  void countChanged();
  void currentItemIndexChanged();
  void nameChanged();
  void modifiedChanged(bool modified);
  void lightingStateChanged();

 public slots:
  void onLightingPresetsReceived(std::u16string profileId, KW::LightingPresets presets);
  void onCurrentLightingPresetIdReceived(std::u16string profileId, std::u16string presetId);
  void onLightingPresetReceived(std::u16string profileId, KW::LightingPreset preset);
  void onCurrentLightingPresetChanged(std::u16string profileId, std::u16string presetId);
  void onLightingPresetChanged(std::u16string profileId, std::u16string presetId);
  void onLightingPresetAdded(std::u16string profileId, std::u16string presetId);
  void onLightingPresetCloned(std::u16string profileId, std::u16string presetId);
  void onLightingPresetRenamed(std::u16string profileId, std::u16string presetId);
  void onLightingPresetRemoved(std::u16string profileId, std::u16string presetId);
  // One of this program's changes or picks was refused: its notice never
  // comes, so no notice is taken as an echo any more, and the list is read again.
  void onPresetRequestRefused();
  void onDevModelChanged(DeviceModelProperty::DeviceModel model);

 private slots:
  void onCurrentModifiedChanged();
  void onCurrentSyncAllLightsChanged();
  void onCopyCurrentPresetStarted() { copyInProgress_ = true; }
  void onCopyCurrentPresetFinished();

 private:
  struct ZoneSnapshot {
    int tempo = 0;
    std::vector<LightingFrame> frames;
    bool operator==(const ZoneSnapshot& other) const = default;
  };

  bool sameProfile(const std::u16string& profileId) const { return sync_.isProfile(profileId); }
  // Whether an edit of the selected preset may be stored now: the profile
  // shown is the service client's current one and no revert is on its way.
  // When not, the edit copy goes back to the stored copy.
  bool editMayBeStored(const char* action);
  // Selects the preset the service names as current.
  void selectFromService(const std::u16string& profileId, const std::u16string& presetId);
  // Another program's change to the shown profile's presets reloads the list.
  void onChangeNotice(const std::u16string& profileId, const std::u16string& presetId);
  void setInitialEditCopy();
  LightingPreset* selectedRow();
  void announceRow(int row);
  // An edit of a zone's tempo (with the zone) or keyframes (without).
  void onCurrentZoneEdited(LightingGroup* tempoOf = nullptr);
  void onCurrentPresetEdited(bool markModified);
  void storeCurrent(bool store);
  bool updateDeviceLightingGroup(int zone);
  ZoneSnapshot snapshot(int zone);
  LightingGroup* zoneOf(LightingPreset& preset, int zone);
  bool zoneSupported(int zone) const;

  bool valid_ = false;
  bool readOnly_ = false;
  bool applying_ = false;
  std::vector<std::unique_ptr<LightingPreset>> presets_;
  LightingPreset current_{nullptr, true};
  LightinEffectsProvider effects_;
  int currentItemIndex_ = -1;
  bool lightingActivated_ = false;
  sorella::PresetStoreSync sync_{Qt::CaseInsensitive};
  QString currentPresetId_;
  QString requestedPresetId_;  // asked of the service, not yet confirmed
  // Another program removed the selected preset: the next list picks another.
  bool selectedRemoved_ = false;
  // A revert asked for the saved content; edits until it is back would make a
  // new backup that the answer then drops.
  bool revertOnItsWay_ = false;
  // Lists passed over as older than this model's own change on its way.
  static constexpr int kMaxStaleLists = 3;
  int staleLists_ = 0;
  // The live preview's state.
  bool firstUpload_ = true;
  std::array<ZoneSnapshot, 3> lastSentZones_;
  std::mutex lastSentMutex_;
  bool previewStarted_ = false;
  qint64 previewStartMs_ = 0;
  int previewDelay_ = 0;
  bool copyInProgress_ = false;
  std::function<qint64()> now_;
  std::unique_ptr<NameValidator> validator_;
  std::u16string modelKey_;
};
