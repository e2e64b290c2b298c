// The user's profiles as the service keeps them: at most five rows in name
// order, one of them current. The model asks the service for every change and
// follows its answers and announcements; only a rename shows at once.
#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <string>
#include <vector>

#include "app/models/equalizer_model.h"
#include "app/models/lighting_model.h"
#include "app/service/meta_types.h"
#include "app/models/name_validator.h"
#include "app/models/named_rows.h"
#include "app/properties/application_context.h"
#include "app/audio/audio_library.h"
#include "app/models/lighting_model.h"
#include "app/service/meta_types.h"

// One profile as a QObject, so that QML can bind to its name and flags. The id is no property and
// reaches C++ callers only.
class UserProfile : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(bool modified READ modified WRITE setModified NOTIFY modifiedChanged)
  Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
 public:
  // "Default", read-only, no id.
  explicit UserProfile(QObject* parent = nullptr);
  explicit UserProfile(const KW::LiteUserProfile& record, QObject* parent = nullptr);
  // Takes no id, so an object made this way cannot be matched to a service profile by id until
  // assign() copies one in.
  UserProfile(const QString& name, bool readOnly, QObject* parent = nullptr);

  // Name, readOnly and id of `other`; modified false.
  void assign(const UserProfile& other);

  QString name() const { return name_; }
  void setName(const QString& name) { name_ = name; }
  bool modified() const { return modified_; }
  void setModified(bool modified) { modified_ = modified; }
  bool readOnly() const { return readOnly_; }
  // Returns the member itself: the reference follows a later assign() and dies with the object, so
  // copy the id before a call that may change the rows.
  const std::u16string& id() const { return id_; }

 signals:
  void nameChanged();
  void modifiedChanged();

 private:
  QString name_;
  // Starts true, so an object whose constructor sets nothing else counts as read-only.
  bool readOnly_ = true;
  bool modified_ = false;
  std::u16string id_;
};

// Holds the profiles in three forms: listed_ is what the service sent, rows_ are the objects the
// views show, and currentProfile_ is an object of its own, so it outlives a rebuild of the rows.
class UserProfilesModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(bool valid READ valid NOTIFY validChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(int maxCount READ maxCount CONSTANT)
  Q_PROPERTY(int currentItemIndex READ currentItemIndex WRITE setCurrentItemIndex NOTIFY currentItemIndexChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(bool modified READ modified WRITE setModified NOTIFY modifiedChanged)
  Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
  Q_PROPERTY(QVariant selectorValidator READ selectorValidator CONSTANT)
  Q_PROPERTY(bool lightingOn READ lightingOn WRITE setLightingOn NOTIFY lightingOnChanged)
 public:
  // The numbers run on from NamedRowRoles::Name: ReadOnlyRole is that plus 1, ModifiedRole plus 2.
  // A role put between them shifts those after it.
  enum Roles { NameRole = sorella::NamedRowRoles::Name, ReadOnlyRole, ModifiedRole };
  static constexpr int kMaxProfiles = 5;

  explicit UserProfilesModel(QObject* parent = nullptr);
  ~UserProfilesModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  bool valid() const { return valid_; }
  // Counts the rows, not listed_: the service may list eight profiles while this stays within
  // kMaxProfiles.
  int count() const { return static_cast<int>(rows_.size()); }
  int maxCount() const { return kMaxProfiles; }
  // The variant carries the bare pointer; validator_ stays the owner, so the pointer is good while
  // the model lives.
  QVariant selectorValidator() const { return QVariant::fromValue(validator_.get()); }
  NameValidator* validator() const { return validator_.get(); }
  const UserProfile& currentProfile() const { return currentProfile_; }

  // The address of a member: callers connect to it, as Sorella::init() does, but must not delete
  // it, and it ends with this model.
  EqualizerPresetsModel* equalizerPresetsModel() { return &equalizer_; }
  LightingPresetModel* lightingPresetModel() { return &lighting_; }
  LightingPreset* currentLightingPreset() { return lighting_.current(); }
  LightinEffectsProvider* lightingEffectsProvider() { return lighting_.effects(); }

  Q_INVOKABLE int currentItemIndex() const;
  // Written through the property, the returned bool is dropped; only a direct call sees it.
  Q_INVOKABLE bool setCurrentItemIndex(int index);
  Q_INVOKABLE QString name() const;
  Q_INVOKABLE void setName(const QString& name);
  Q_INVOKABLE bool readOnly() const;
  Q_INVOKABLE bool modified() const;
  Q_INVOKABLE void setModified(bool modified);
  Q_INVOKABLE bool lightingOn() const { return lightingOn_; }
  Q_INVOKABLE void setLightingOn(bool state);

  bool nameExists(const QString& text) const;
  // Called when the headset goes: pending lighting uploads are dropped.
  void onDeviceDisconnected();

 signals:
  void validChanged();
  void countChanged();
  void currentItemIndexChanged();
  void nameChanged();
  void modifiedChanged();
  void lightingOnChanged();
  void profileChanged();

 public slots:
  // The row's object stays the model's; it lives until the rows change.
  UserProfile* get(int index);
  void removeItem(int index);
  void cloneItem(const QString& newName);

  // Sorella::init() connects this with queued delivery, so it runs from the event loop, after the
  // emit on the service client's side, and works on its own copy of the list.
  void onUserProfilesReceived(KW::LiteUserProfiles profiles);
  void onCurrentUserProfileIdReceived(std::u16string profileId);
  void onCurrentUserProfileChanged(std::u16string profileId);
  void onUserProfileAdded(std::u16string profileId);
  void onUserProfileRemoved(std::u16string profileId);
  void onUserProfileCloned(std::u16string profileId);
  void onUserProfileRenamed(std::u16string profileId);
  // Lighting state is reported from two sides: this slot takes the state sent for the user
  // profile, the next one the state sent for the device.
  void onUserProfileLightingStateReceived(bool state);
  void onDeviceLightingStateReceived(bool state);

 private:
  // Ownership moves in with the pointer; the caller's is null afterwards.
  void appendProfile(std::unique_ptr<UserProfile> profile);
  void applyCurrentProfile();
  void findCurrentProfile(const std::u16string& profileId);
  int indexOfProfile(const std::u16string& id) const;
  UserProfile* currentRow() const;

  bool valid_ = false;
  // The last list the service sent, all of it: the rows are a choice from it.
  KW::LiteUserProfiles listed_;
  // The profile the rows were last chosen again for; once is enough.
  std::u16string rechosenFor_;
  // Held by pointer because a QObject can be neither copied nor moved. Sorting or growing the
  // vector moves the pointers alone, so an object handed out by get() keeps its address until its
  // row is dropped.
  std::vector<std::unique_ptr<UserProfile>> rows_;
  UserProfile currentProfile_;
  bool lightingOn_ = false;
  // An index into rows_, 0 to 4 when there are five; it starts at -1, which is no row.
  int currentIndex_ = -1;
  EqualizerPresetsModel equalizer_;
  LightingPresetModel lighting_;
  std::unique_ptr<NameValidator> validator_;
};
