/*
 * Lists the lighting presets of one profile and one headset model, and keeps an edit copy,
 * current_, of the preset in use. A new profile or model requests the list; its arrival rebuilds
 * the rows and requests the current preset, whose id then selects the row copied into current_.
 * Answers that name another profile are dropped. A stored preset can have a twin whose id ends in
 * '~', and which of the two exist decides whether the row counts as modified.
 */
#include "app/lighting_model.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <set>

#include "app/service.h"
#include "common/fixed_text.h"
#include "protocol/shared_constants.h"

namespace {

bool endsWithMark(std::u16string_view id) { return !id.empty() && id.back() == u'~'; }
// Adds the mark at most once: both "a" and "a~" give "a~".
std::u16string backupId(std::u16string id) {
  if (!endsWithMark(id)) id.push_back(u'~');
  return id;
}
std::u16string stripped(std::u16string id) {
  if (endsWithMark(id)) id.pop_back();
  return id;
}

void fillZone(LightingGroup& zone, int tempo, std::initializer_list<KW::LightingPresetKeyframe> keyframes) {
  zone.setTempo(tempo);
  zone.model()->fromKeyframes(keyframes, true);
}
}  // namespace

LightingPresetModel::LightingPresetModel(QObject* parent) : QAbstractListModel(parent) {
  validator_ = std::make_unique<NameValidator>(24, 1, [this](const QString& text) { return nameExists(text); });
  setInitialEditCopy();
}

// The validator's callback reads presets_, so it goes before the members are destroyed.
LightingPresetModel::~LightingPresetModel() { validator_.reset(); }

// Gives the edit copy a name and colours to show until the service has named a current preset.
void LightingPresetModel::setInitialEditCopy() {
  current_.setName(QCoreApplication::translate("QObject", "NOT FOUND"));
  fillZone(current_.logo(), 10, {{255, 0, 0, 2, 1}, {0, 255, 0, 6, 1}, {0, 0, 255, 2, 1}});
  fillZone(current_.ring(), 7, {{255, 10, 0, 4, 1}, {10, 155, 0, 3, 1}, {0, 10, 155, 3, 1}});
  fillZone(current_.notch(), 5, {{255, 90, 0, 2, 1}, {0, 255, 90, 2, 1}, {10, 70, 155, 2, 1}, {70, 10, 25, 4, 1}});
}

int LightingPresetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant LightingPresetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  LightingPreset& p = *presets_[static_cast<size_t>(index.row())];
  switch (role) {
    case NameRole:
      return p.name();
    case IdRole:
      return p.id();
    case ReadOnlyRole:
      return p.readOnly();
    case ModifiedRole:
      return p.modified();
    case SyncAllLightsRole:
      return p.syncAllLights();
    case LogoTempoRole:
      return p.logoTempo();
    case RingTempoRole:
      return p.ringTempo();
    case NotchTempoRole:
      return p.notchTempo();
    case LogoFramesModelRole:
      return QVariant::fromValue(p.logoFramesModel());
    case RingFramesModelRole:
      return QVariant::fromValue(p.ringFramesModel());
    case NotchFramesModelRole:
      return QVariant::fromValue(p.notchFramesModel());
    default:
      return {};
  }
}

QHash<int, QByteArray> LightingPresetModel::roleNames() const {
  // The base roles are kept in the table, but data() answers them with an empty value.
  QHash<int, QByteArray> roles = QAbstractListModel::roleNames();
  roles.insert(NameRole, "name");
  roles.insert(IdRole, "id");
  roles.insert(ReadOnlyRole, "readOnly");
  roles.insert(ModifiedRole, "modified");
  roles.insert(SyncAllLightsRole, "syncAllLights");
  roles.insert(LogoTempoRole, "logoTempo");
  roles.insert(RingTempoRole, "ringTempo");
  roles.insert(NotchTempoRole, "notchTempo");
  roles.insert(LogoFramesModelRole, "logoFramesModel");
  roles.insert(RingFramesModelRole, "ringFramesModel");
  roles.insert(NotchFramesModelRole, "notchFramesModel");
  return roles;
}

// Factory presets do not use up the user's allowance: with 3 of them the limit is 3 +
// kMaxUserPresets.
int LightingPresetModel::maxCount() const {
  const auto factory = std::count_if(presets_.begin(), presets_.end(), [](auto& p) { return p->readOnly(); });
  return static_cast<int>(factory) + kMaxUserPresets;
}

// Compares exactly, case included, and over factory presets too.
bool LightingPresetModel::nameExists(const QString& text) const {
  return std::any_of(presets_.begin(), presets_.end(), [&](auto& p) { return p->name() == text; });
}

bool LightingPresetModel::sameProfile(const std::u16string& profileId) const {
  return qtText(profileId).compare(qtText(profileId_), Qt::CaseInsensitive) == 0;
}

// The old rows stay until the new list arrives; from here on, answers for the previous profile
// fail sameProfile.
void LightingPresetModel::setProfileId(const std::u16string& profileId) {
  profileId_ = profileId;
  sorella::service().requestLightingPresets();
}

void LightingPresetModel::onDevModelChanged(DeviceModelProperty::DeviceModel model) {
  uint16_t productId = 0;
  switch (model) {
    case DeviceModelProperty::ModelVelmoraBelk:
      productId = KW::kProductIdBelk;
      break;
    case DeviceModelProperty::ModelVelmoraCindra:
      productId = KW::kProductIdCindra;
      break;
    case DeviceModelProperty::ModelVelmoraDask:
      productId = KW::kProductIdDask;
      break;
    case DeviceModelProperty::ModelVelmoraEvrin:
      productId = KW::kProductIdEvrin;
      break;
    case DeviceModelProperty::ModelVelmoraArvo:
    case DeviceModelProperty::ModelVelmoraDisconnected:
      // The rows and modelKey_ are kept, so when the same model comes back the check below finds
      // it unchanged and no list is requested.
      resetPendingUpdates();
      return;
    default:
      return;
  }
  const auto key = KW::kProductIdToModel.find(productId);
  if (!key || *key == modelKey_) return;
  modelKey_ = std::u16string(*key);
  sorella::service().requestLightingPresets();
}

void LightingPresetModel::onLightingPresetsReceived(std::u16string profileId, KW::LightingPresets presets) {
  // Without a model key the records cannot be told apart by headset, so the list is dropped.
  if (modelKey_.empty()) return;
  // A list of another profile (an answer that crossed a profile switch) would
  // show and edit that profile's presets as this one's.
  if (!sameProfile(profileId)) return;
  // All ids of this model are collected before any row is built, because a twin may stand later in
  // the list than the preset it belongs to.
  std::set<std::u16string> ids;
  std::vector<const KW::LightingPreset*> ofModel;
  for (const KW::LightingPreset& r : presets) {
    if (KW::fieldText(r.ProductName) != modelKey_) continue;
    ofModel.push_back(&r);
    ids.insert(std::u16string(KW::fieldText(r.id)));
  }
  std::vector<std::unique_ptr<LightingPreset>> taken;
  int userCount = 0;
  for (const KW::LightingPreset* r : ofModel) {
    const std::u16string id(KW::fieldText(r->id));
    bool modified = false;
    std::u16string shownId = id;
    // A factory preset is stored as "F~" and gets an entry "F" once edited. "F~" alone is shown as
    // "F", unmodified; with both present "F~" is skipped and "F" is shown as modified.
    if (r->Preloaded) {
      if (endsWithMark(id)) {
        if (ids.count(stripped(id))) continue;
        shownId = stripped(id);
      } else {
        modified = true;
      }
    } else {
      // A user preset works the other way round: "U" is its row, and a "U~" beside it only marks
      // it as modified.
      if (endsWithMark(id)) continue;
      // The limit applies in the order of the service's list, before sorting, so it is not the
      // alphabetically last presets that are left out.
      if (userCount >= kMaxUserPresets) continue;
      ++userCount;
      modified = ids.count(backupId(id)) != 0;
    }
    auto p = std::make_unique<LightingPreset>();
    p->fromRecord(*r);
    p->setId(qtText(shownId));
    p->setModified(modified);
    taken.push_back(std::move(p));
  }
  // Read-only presets come first, then names in order; the stable sort keeps presets of equal name
  // in the service's order.
  std::stable_sort(taken.begin(), taken.end(), [](auto& a, auto& b) {
    if (a->readOnly() != b->readOnly()) return a->readOnly();
    return a->name() < b->name();
  });
  // Qt needs a real row range: 5 rows are removed as 0 to 4, while an empty list would give 0 to
  // -1. Hence the checks around both steps.
  if (!presets_.empty()) {
    beginRemoveRows(QModelIndex(), 0, count() - 1);
    presets_.clear();
    endRemoveRows();
  }
  if (!taken.empty()) {
    beginInsertRows(QModelIndex(), 0, static_cast<int>(taken.size()) - 1);
    presets_ = std::move(taken);
    endInsertRows();
  }
  emit countChanged();
  // An empty list does not turn valid_ back to false.
  if (!presets_.empty()) {
    valid_ = true;
    emit validChanged();
  }
  sorella::service().requestCurrentLightingPreset(modelKey_);
}

void LightingPresetModel::onCurrentLightingPresetIdReceived(std::u16string profileId, std::u16string presetId) {
  if (!sameProfile(profileId)) return;
  const QString wanted = qtText(presetId);
  int row = -1;
  for (int i = 0; i < count(); ++i) {
    if (presets_[static_cast<size_t>(i)]->id().compare(wanted, Qt::CaseInsensitive) == 0) {
      row = i;
      break;
    }
  }
  if (row < 0) {
    qDebug().noquote() << "ERROR: current preset does not exists: " + currentPresetId_;
    qDebug().noquote() << "(in profile ID: " + qtText(profileId) + ")";
    // Row 0 is a factory preset if there is one, as those sort first. The choice is only sent to
    // the service; current_ is not changed here.
    if (!presets_.empty()) sorella::service().setCurrentLightingPreset(presets_[0]->id().toStdU16String(), modelKey_);
  } else {
    const LightingPreset& stored = *presets_[static_cast<size_t>(row)];
    currentItemIndex_ = row;
    // applying_ is true while current_ is filled from stored or received data, which sets such
    // changes apart from edits.
    applying_ = true;
    current_.assignFrom(stored, true);
    applying_ = false;
    currentPresetId_ = stored.id();
    readOnly_ = stored.preloaded();
    emit currentItemIndexChanged();
    emit nameChanged();
    emit modifiedChanged(current_.modified());
  }
  emit currentItemIndexChanged();
  emit nameChanged();
}

void LightingPresetModel::onCurrentLightingPresetChanged(std::u16string profileId, std::u16string presetId) {
  onCurrentLightingPresetIdReceived(std::move(profileId), std::move(presetId));
}

// Accepts only the twin of the preset being edited: with "U" current, "U~" is taken and "U"
// ignored. The mark is then stripped, so the edit copy gets the twin's values under its own id,
// and the row is brought into line.
void LightingPresetModel::onLightingPresetReceived(std::u16string profileId, KW::LightingPreset preset) {
  if (!sameProfile(profileId)) return;
  if (qtText(KW::fieldText(preset.id)) != current_.id() + QLatin1Char('~')) return;
  applying_ = true;
  current_.fromRecord(preset);
  current_.setId(qtText(stripped(std::u16string(KW::fieldText(preset.id)))));
  applying_ = false;
  if (currentItemIndex_ >= 0 && currentItemIndex_ < count())
    presets_[static_cast<size_t>(currentItemIndex_)]->assignFrom(current_, true);
}

void LightingPresetModel::onLightingPresetCloned(std::u16string, std::u16string) { qDebug() << "LP cloned"; }

// -1 means that there are no rows; an unset or outdated index is reported as 0.
int LightingPresetModel::currentItemIndex() const {
  if (presets_.empty()) return -1;
  return currentItemIndex_ < 0 || currentItemIndex_ >= count() ? 0 : currentItemIndex_;
}

bool LightingPresetModel::setCurrentItemIndex(int row) {
  if (presets_.empty() || row < 0 || row >= count()) return false;
  // Edits live in current_, so they are put back into the row being left before the index moves.
  // The new row reaches current_ in onCurrentLightingPresetIdReceived.
  if (currentItemIndex_ >= 0 && currentItemIndex_ < count() && currentItemIndex_ != row) {
    presets_[static_cast<size_t>(currentItemIndex_)]->assignFrom(current_, true);
    currentItemIndex_ = row;
  }
  // Nothing is sent before the service has named a current preset for the first time.
  if (!currentPresetId_.isEmpty())
    sorella::service().setCurrentLightingPreset(presets_[static_cast<size_t>(row)]->id().toStdU16String(), modelKey_);
  return true;
}

void LightingPresetModel::activateLighting() {
  // Repeated calls send one request only; deactivateLighting mirrors this.
  if (lightingActivated_) return;
  lightingActivated_ = true;
  sorella::service().setLightingState(true);
}

void LightingPresetModel::deactivateLighting() {
  if (!lightingActivated_) return;
  lightingActivated_ = false;
  sorella::service().setLightingState(false);
}
