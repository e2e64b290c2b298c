/*
 * Holds the lighting presets as list rows for a view and one working copy, current_, which the
 * user edits; edits go to the service's store and, zone by zone, to the headset. A received list
 * rebuilds the rows, then the service names the current preset and selectFromService() loads that
 * row into the working copy. An edit arrives as a signal of the working copy, is checked by
 * editMayBeStored(), gets a backup through setModified() and is then stored and previewed. While
 * applying_ is set, changes to current_ are not taken for edits. Own changes are announced to
 * sync_, so their returning notices cause no reload.
 */
#include "app/models/lighting_model.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/service/service.h"
#include "common/fixed_text.h"
#include "platform/paths.h"
#include "protocol/shared_constants.h"

namespace {

// A trailing ~ tells a backup record from the preset it belongs to: "a~" is the backup of "a".
bool endsWithMark(std::u16string_view id) { return !id.empty() && id.back() == u'~'; }
// An id that already has the mark is returned unchanged, so "a" and "a~" both give "a~".
std::u16string backupId(std::u16string id) {
  if (!endsWithMark(id)) id.push_back(u'~');
  return id;
}
// The reverse of backupId(): "a~" gives "a", and an id without the mark stays as it is.
std::u16string stripped(std::u16string id) {
  if (endsWithMark(id)) id.pop_back();
  return id;
}

// Whole lengths of at least 1 that add up to exactly `total`, nearest to the
// shares (largest remainders); empty when there are more frames than units.
std::vector<float> wholeLengths(const std::vector<LightingFrame>& frames, int total) {
  const size_t n = frames.size();
  // Each frame needs at least one unit, so more frames than units cannot be served.
  if (n == 0 || n > static_cast<size_t>(total)) return {};
  float sum = 0;
  for (const LightingFrame& f : frames) sum += std::max(f.length, 0.0f);
  // Equal shares stand when no frame has a positive length: three such frames in a total of 10 get
  // 3.33 each. They also keep the division by sum below away from zero.
  std::vector<float> quota(n, static_cast<float>(total) / static_cast<float>(n));
  if (sum > 0)
    for (size_t k = 0; k < n; ++k) quota[k] = std::max(frames[k].length, 0.0f) / sum * static_cast<float>(total);
  std::vector<int> units(n);
  int given = 0;
  // Rounding down can leave the sum short of the total, while raising small shares to 1 can push
  // it over, so both corrections below are needed.
  for (size_t k = 0; k < n; ++k) given += units[k] = std::max(1, static_cast<int>(std::floor(quota[k])));
  auto over = [&](size_t k) { return static_cast<float>(units[k]) - quota[k]; };
  // Takes units back where the excess over the share is largest. Lengths 1, 1, 98 in 10 units have
  // shares 0.1, 0.1, 9.8 and start as 1, 1, 9; only the last may shrink, giving 1, 1, 8. A pick is
  // always found: with more units given than the total, which is at least the number of frames,
  // some frame has more than one.
  while (given > total) {
    size_t pick = n;
    for (size_t k = 0; k < n; ++k)
      if (units[k] > 1 && (pick == n || over(k) > over(pick))) pick = k;
    --units[pick], --given;
  }
  // Hands out missing units where the shortfall is largest, the first frame winning a tie: three
  // equal lengths in 10 units start as 3, 3, 3 and end as 4, 3, 3.
  while (given < total) {
    size_t pick = 0;
    for (size_t k = 1; k < n; ++k)
      if (over(k) < over(pick)) pick = k;
    ++units[pick], ++given;
  }
  return std::vector<float>(units.begin(), units.end());
}

void fillZone(LightingGroup& zone, int tempo, std::initializer_list<KW::LightingPresetKeyframe> keyframes) {
  zone.setTempo(tempo);
  zone.model()->fromKeyframes(keyframes, true);
}
}  // namespace

LightingPresetModel::LightingPresetModel(QObject* parent) : QAbstractListModel(parent) {
  // The callback reads presets_ through this, so the validator must not outlive the model's rows.
  validator_ = std::make_unique<NameValidator>(24, 1, [this](const QString& text) { return nameExists(text); });
  // The lambda shares ownership of the clock, which therefore lives as long as now_ does. Times
  // are in milliseconds since construction.
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  now_ = [clock] { return clock->elapsed(); };
  // Must come before the connections below, or filling the working copy would run the edit
  // handlers.
  setInitialEditCopy();

  LightingPreset* c = &current_;
  connect(c, &LightingPreset::modifiedChanged, this, &LightingPresetModel::onCurrentModifiedChanged);
  connect(c, &LightingPreset::syncAllLightsChanged, this, &LightingPresetModel::onCurrentSyncAllLightsChanged);
  // Tempo signals name their zone so that the handler can copy that tempo into the selected row.
  // The frame signals below pass none; frames reach the row when storeCurrent() copies the whole
  // preset.
  connect(c, &LightingPreset::logoTempoChanged, this, [this] { onCurrentZoneEdited(&current_.logo()); });
  connect(c, &LightingPreset::ringTempoChanged, this, [this] { onCurrentZoneEdited(&current_.ring()); });
  connect(c, &LightingPreset::notchTempoChanged, this, [this] { onCurrentZoneEdited(&current_.notch()); });
  // The signals in the braces must all have the same type, or the loop variable cannot be deduced.
  for (auto signal : {&LightingPreset::logoModelItemsInserted, &LightingPreset::logoModelItemsRemoved,
                      &LightingPreset::ringModelItemsInserted, &LightingPreset::ringModelItemsRemoved,
                      &LightingPreset::notchModelItemsInserted, &LightingPreset::notchModelItemsRemoved})
    connect(c, signal, this, [this] { onCurrentZoneEdited(); });
  for (auto signal : {&LightingPreset::logoModelDataChanged, &LightingPreset::ringModelDataChanged,
                      &LightingPreset::notchModelDataChanged})
    connect(c, signal, this, [this] { onCurrentZoneEdited(); });
  connect(c, &LightingPreset::copyPresetStarted, this, &LightingPresetModel::onCopyCurrentPresetStarted);
  connect(c, &LightingPreset::copyPresetFinished, this, &LightingPresetModel::onCopyCurrentPresetFinished);
  connect(&effects_, &LightinEffectsProvider::devModelChanged, this, &LightingPresetModel::onDevModelChanged);
}

// Dropped before the members are destroyed, because its callback reads presets_.
LightingPresetModel::~LightingPresetModel() { validator_.reset(); }

// Gives the editor and the preview something to work with until selectFromService() loads a stored
// preset. The lengths of each zone add up to 10, for example 2 + 6 + 2, the same cycle length
// updateDeviceLightingGroup() uses.
void LightingPresetModel::setInitialEditCopy() {
  current_.setName(QCoreApplication::translate("QObject", "NOT FOUND"));
  fillZone(current_.logo(), 10, {{255, 0, 0, 2, 1}, {0, 255, 0, 6, 1}, {0, 0, 255, 2, 1}});
  fillZone(current_.ring(), 7, {{255, 10, 0, 4, 1}, {10, 155, 0, 3, 1}, {0, 10, 155, 3, 1}});
  fillZone(current_.notch(), 5, {{255, 90, 0, 2, 1}, {0, 255, 90, 2, 1}, {10, 70, 155, 2, 1}, {70, 10, 25, 4, 1}});
}

// The list is flat: a valid parent is itself a row and has no children.
int LightingPresetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

// Reads the rows, not the working copy, so an edit shows up here only after it has been copied
// into its row and announceRow() has told the views.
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
  // The roles of the base class are kept and extended. Views look up values by these strings, so
  // renaming one breaks its users without a compile error.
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

// Factory presets do not use up the user's allowance: with 8 of them the result is 8 plus
// kMaxUserPresets.
int LightingPresetModel::maxCount() const {
  const auto factory = std::count_if(presets_.begin(), presets_.end(), [](auto& p) { return p->readOnly(); });
  return static_cast<int>(factory) + kMaxUserPresets;
}

// Names are compared exactly, including case, whereas preset ids are compared without regard to
// case throughout.
bool LightingPresetModel::nameExists(const QString& text) const {
  return std::any_of(presets_.begin(), presets_.end(), [&](auto& p) { return p->name() == text; });
}

// Drops what was pending for the former profile, since answers about it no longer apply here, and
// asks for a new list. The old rows stay up until that list arrives.
void LightingPresetModel::setProfileId(const std::u16string& profileId) {
  sync_.setProfile(profileId);
  requestedPresetId_.clear();
  selectedRemoved_ = false;
  revertOnItsWay_ = false;
  sorella::service().requestLightingPresets();
}

// Called when an edit is already in the working copy. On refusal it returns false and queues a
// step that copies the stored row back over the edit.
bool LightingPresetModel::editMayBeStored(const char* action) {
  // The initial edit copy, or a preset no longer listed, belongs to no
  // profile's store: only the preview follows it.
  if (!selectedRow() || current_.id().isEmpty()) return true;
  // The reverted content will overwrite the working copy in onLightingPresetReceived(), so an edit
  // made before that would be lost.
  if (revertOnItsWay_)
    qWarning() << action << "refused: a revert is on its way";
  else if (sync_.storeIsShownProfile(action))
    return true;
  // The shown content never differs from the stored one without a mark. The
  // edit is undone once the control that made it is done with it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The row is looked up when the queued call runs, not when it is queued, because the
        // selection or the list may have changed in between.
        LightingPreset* stored = selectedRow();
        if (!stored) return;
        // Without this flag the copying back would itself count as an edit and end up here again.
        applying_ = true;
        current_.assignFrom(*stored, true);
        applying_ = false;
        // Emitted by hand, since onCurrentModifiedChanged() returns early while applying_ is set.
        emit modifiedChanged(current_.modified());
      },
      Qt::QueuedConnection);
  return false;
}

void LightingPresetModel::onChangeNotice(const std::u16string& profileId, const std::u16string& presetId) {
  // Only a change made elsewhere needs a reload; notices that answer this model's own requests
  // were registered with expectNotice().
  if (sync_.isForeignNotice(profileId, presetId)) sorella::service().requestLightingPresets();
}

void LightingPresetModel::onLightingPresetChanged(std::u16string profileId, std::u16string presetId) {
  onChangeNotice(profileId, presetId);
}
void LightingPresetModel::onLightingPresetAdded(std::u16string profileId, std::u16string presetId) {
  onChangeNotice(profileId, presetId);
}
void LightingPresetModel::onLightingPresetRenamed(std::u16string profileId, std::u16string presetId) {
  onChangeNotice(profileId, presetId);
}
void LightingPresetModel::onLightingPresetRemoved(std::u16string profileId, std::u16string presetId) {
  if (!sync_.isForeignNotice(profileId, presetId)) return;
  // Until the reloaded list is here an edit would store the removed preset
  // again: nothing is selected meanwhile.
  if (currentItemIndex_ >= 0 && qtText(presetId).compare(currentPresetId_, Qt::CaseInsensitive) == 0) {
    // currentPresetId_ is left as it is, so the reloaded list can be searched for a preset other
    // than the removed one.
    currentItemIndex_ = -1;
    selectedRemoved_ = true;
  }
  sorella::service().requestLightingPresets();
}

// After a refusal the expected notices may never come and the rows may show something that was not
// stored. Pending state is dropped and the list is read again, unless no filled list has been
// shown yet.
void LightingPresetModel::onPresetRequestRefused() {
  sync_.forgetEchoes();
  requestedPresetId_.clear();
  revertOnItsWay_ = false;
  if (valid_) sorella::service().requestLightingPresets();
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
      // The next upload then sends the zones afresh. modelKey_ is kept, so the same headset coming
      // back asks for no new list.
      resetPendingUpdates();
      return;
    default:
      return;
  }
  const auto key = KW::kProductIdToModel.find(productId);
  // Nothing to reload when the product id has no model key or the model is the one already shown.
  if (!key || *key == modelKey_) return;
  modelKey_ = std::u16string(*key);
  sorella::service().requestLightingPresets();
}

void LightingPresetModel::onLightingPresetsReceived(std::u16string profileId, KW::LightingPresets presets) {
  // Records are picked by model key, so before the first known headset there is nothing to match
  // them with.
  if (modelKey_.empty()) return;
  // A list of another profile (an answer that crossed a profile switch) would
  // show and edit that profile's presets as this one's.
  if (!sameProfile(profileId)) return;
  // A list asked for before this model's own change of the selected preset
  // would put the older content back into the view and, with the next edit,
  // into the store: the list is asked for again (a few times at most, should
  // a notice never come).
  if (sync_.showsList() && currentItemIndex_ >= 0 && sync_.awaitsNotice(currentPresetId_.toStdU16String()) &&
      staleLists_ < kMaxStaleLists) {
    ++staleLists_;
    sorella::service().requestLightingPresets();
    return;
  }
  staleLists_ = 0;
  // The ids are gathered in a first pass because whether a record is shown, and as modified,
  // depends on whether its partner with or without the mark is in the list too.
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
    if (r->Preloaded) {
      // A factory preset "a" is stored as "a~". Alone, "a~" is shown as "a", unmodified; if a
      // changed copy "a" exists as well, the backup is skipped and the copy is shown instead.
      if (endsWithMark(id)) {
        if (ids.count(stripped(id))) continue;
        shownId = stripped(id);
      } else {
        // A preloaded record without the mark is the changed copy that setModified() creates.
        modified = true;
      }
    } else {
      // A user preset works the other way round: "b" holds the current content and is shown, while
      // "b~" holds the content last saved and only makes "b" count as modified.
      if (endsWithMark(id)) continue;
      // User presets beyond the limit are left out of the view, in the order in which the service
      // lists them.
      if (userCount >= kMaxUserPresets) continue;
      ++userCount;
      modified = ids.count(backupId(id)) != 0;
    }
    auto p = std::make_unique<LightingPreset>();
    p->fromRecord(*r);
    // Set after fromRecord(), so the id without the mark is the one that stands.
    p->setId(qtText(shownId));
    p->setModified(modified);
    taken.push_back(std::move(p));
  }
  // Read-only presets come first, then names in ascending order; presets with equal names keep the
  // order of the service.
  std::stable_sort(taken.begin(), taken.end(), [](auto& a, auto& b) {
    if (a->readOnly() != b->readOnly()) return a->readOnly();
    return a->name() < b->name();
  });
  // Qt needs each row change announced with its exact range before the container changes. An empty
  // range is not allowed, hence the checks here and before the insertion.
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
  // The selected preset keeps its row by id: rows may have moved. In a list
  // of another profile, or once it is gone, nothing is selected until the
  // service names the current preset, so no edit lands in another row.
  const bool sameList = sync_.showsList();
  const int selected = currentItemIndex_;
  currentItemIndex_ = -1;
  for (int i = 0; sameList && selected >= 0 && !selectedRemoved_ && i < count(); ++i) {
    if (presets_[static_cast<size_t>(i)]->id().compare(currentPresetId_, Qt::CaseInsensitive) == 0) {
      currentItemIndex_ = i;
      break;
    }
  }
  // sameList was read before this call because it has to describe the list being replaced, not the
  // new one.
  sync_.listShown();
  emit countChanged();
  if (!presets_.empty()) {
    valid_ = true;
    emit validChanged();
  }
  // Another program removed the selected preset: another one is chosen
  // through the service, so the store and the headset follow the view. (A
  // list asked for before the removal may still hold it.)
  for (size_t i = 0; selectedRemoved_ && i < presets_.size(); ++i) {
    if (presets_[i]->id().compare(currentPresetId_, Qt::CaseInsensitive) == 0) continue;
    // Clearing the flag also ends the loop. If the list holds nothing but the removed preset, the
    // flag stays set and the next list is tried.
    selectedRemoved_ = false;
    requestedPresetId_ = presets_[i]->id();
    sorella::service().setCurrentLightingPreset(requestedPresetId_.toStdU16String(), modelKey_);
  }
  // The answer completes the reload: it reaches selectFromService(), which sets the selected row
  // and fills the working copy.
  sorella::service().requestCurrentLightingPreset(modelKey_);
}

void LightingPresetModel::onCurrentLightingPresetIdReceived(std::u16string profileId, std::u16string presetId) {
  // The service answers in order: while a pick of this model is on its way,
  // an answer naming another preset was asked before it and would undo it.
  if (sameProfile(profileId) && !requestedPresetId_.isEmpty() &&
      qtText(presetId).compare(requestedPresetId_, Qt::CaseInsensitive) != 0)
    return;
  selectFromService(profileId, presetId);
}

// The place where a stored preset becomes the selected one. Ids are compared without regard to
// case, and an unknown id leaves the working copy untouched.
void LightingPresetModel::selectFromService(const std::u16string& profileId, const std::u16string& presetId) {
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
    // The preset this model just chose (a fresh copy, say) is missing only
    // from a list answered before the service had it: the next list shows
    // it. Choosing the first row instead would store a preset the user never
    // picked as the current one.
    const bool ownChoice = !requestedPresetId_.isEmpty() && wanted.compare(requestedPresetId_, Qt::CaseInsensitive) == 0;
    if (!presets_.empty() && !ownChoice)
      sorella::service().setCurrentLightingPreset(presets_[0]->id().toStdU16String(), modelKey_);
  } else {
    // The pick has been confirmed, so later answers naming another preset are accepted again.
    if (wanted.compare(requestedPresetId_, Qt::CaseInsensitive) == 0) requestedPresetId_.clear();
    const LightingPreset& stored = *presets_[static_cast<size_t>(row)];
    currentItemIndex_ = row;
    // Loading a preset is no edit: without the flag its signals would mark it modified and store
    // it again.
    applying_ = true;
    current_.assignFrom(stored, true);
    applying_ = false;
    currentPresetId_ = stored.id();
    readOnly_ = stored.preloaded();
    // False because nothing was edited: the headset and the preview clock follow the new preset,
    // but no backup is made.
    onCurrentPresetEdited(false);
    emit currentItemIndexChanged();
    emit nameChanged();
    emit modifiedChanged(current_.modified());
  }
  // Also reached when no row matched, so selectors that moved ahead read the real selection again.
  emit currentItemIndexChanged();
  emit nameChanged();
}

// Unlike the answer to a query, a change notice is passed on even while a pick of this model is on
// its way.
void LightingPresetModel::onCurrentLightingPresetChanged(std::u16string profileId, std::u16string presetId) {
  selectFromService(profileId, presetId);
}

// Completes revertItem(): the record is the backup that was asked for, and its content replaces
// that of the working copy, the row and the preview.
void LightingPresetModel::onLightingPresetReceived(std::u16string profileId, KW::LightingPreset preset) {
  if (!sameProfile(profileId)) return;
  const std::u16string recordId(KW::fieldText(preset.id));
  // Only the backup of the preset now in the working copy is taken, so for "a" the record must be
  // "a~".
  if (qtText(recordId) != current_.id() + QLatin1Char('~')) return;
  revertOnItsWay_ = false;
  const std::u16string id = stripped(recordId);
  applying_ = true;
  current_.fromRecord(preset);
  // The record has the backup's id; the working copy must keep the plain one, under which later
  // edits are stored.
  current_.setId(qtText(id));
  applying_ = false;
  // False, so the row and the headset follow without marking the preset modified or making a new
  // backup.
  storeCurrent(false);
  emit nameChanged();
  // For a factory preset revertItem() has already removed the changed copy, and the backup has to
  // stay as its only content.
  if (preset.Preloaded || !sync_.storeIsShownProfile("Restoring a lighting preset")) return;
  // The saved content goes back under the preset's own id.
  sync_.expectNotice(backupId(id));
  sorella::service().removeLightingPreset(backupId(id));
  sync_.expectNotice(id);
  sorella::service().updateLightingPreset(id, preset);
}

void LightingPresetModel::onLightingPresetCloned(std::u16string profileId, std::u16string presetId) {
  qDebug() << "LP cloned";
  onChangeNotice(profileId, presetId);
}

// Reports row 0 to the view when nothing is selected and -1 only for an empty list. Code that must
// know whether a preset is really selected uses selectedRow() or currentItemIndex_.
int LightingPresetModel::currentItemIndex() const {
  if (presets_.empty()) return -1;
  return currentItemIndex_ < 0 || currentItemIndex_ >= count() ? 0 : currentItemIndex_;
}

bool LightingPresetModel::setCurrentItemIndex(int row) {
  if (presets_.empty() || row < 0 || row >= count()) return false;
  // Before a first preset has been selected there is nothing to switch in the store, so the check
  // and the request below are both skipped.
  if (!currentPresetId_.isEmpty() && !sync_.storeIsShownProfile("Selecting a lighting preset")) {
    // The selectors go back to the preset still selected.
    emit currentItemIndexChanged();
    emit nameChanged();
    return false;
  }
  if (currentItemIndex_ >= 0 && currentItemIndex_ < count() && currentItemIndex_ != row) {
    // The row being left takes over the working copy's content, so edits are not lost from the
    // list. With no selection, as after remove(), this step is skipped.
    presets_[static_cast<size_t>(currentItemIndex_)]->assignFrom(current_, true);
    currentItemIndex_ = row;
  }
  if (!currentPresetId_.isEmpty()) {
    // Remembered so that older answers can be told apart. The new preset's content enters the
    // working copy only when the service names it and selectFromService() runs.
    requestedPresetId_ = presets_[static_cast<size_t>(row)]->id();
    sorella::service().setCurrentLightingPreset(requestedPresetId_.toStdU16String(), modelKey_);
  }
  return true;
}

void LightingPresetModel::activateLighting() {
  // Only a real change of state reaches the service. sendChangedZones() reads the same flag.
  if (lightingActivated_) return;
  lightingActivated_ = true;
  sorella::service().setLightingState(true);
}

void LightingPresetModel::deactivateLighting() {
  if (!lightingActivated_) return;
  lightingActivated_ = false;
  sorella::service().setLightingState(false);
}

// Null when nothing is selected. The pointer is good only while its row exists: a new list or a
// removal destroys the preset behind it.
LightingPreset* LightingPresetModel::selectedRow() {
  if (currentItemIndex_ < 0 || currentItemIndex_ >= count()) return nullptr;
  return presets_[static_cast<size_t>(currentItemIndex_)].get();
}

void LightingPresetModel::announceRow(int row) {
  // Without a list of roles, dataChanged tells the views that all roles of the row may have
  // changed.
  if (row >= 0 && row < count()) emit dataChanged(index(row), index(row));
}

void LightingPresetModel::cloneItem(const QString& newName) {
  const auto users = std::count_if(presets_.begin(), presets_.end(), [](auto& p) { return !p->preloaded(); });
  if (users >= kMaxUserPresets) return;
  std::u16string source = current_.id().toStdU16String();
  // An untouched factory preset is stored under its backup id only.
  if (current_.readOnly() && !current_.modified()) source = backupId(source);
  if (!sync_.storeIsShownProfile("Copying a lighting preset")) return;
  if (newName == current_.name())
    qDebug().noquote() << "ERROR: duplicate lighting preset name: " + newName;
  std::u16string newId;
  // The service hands back the id of the copy in newId; an empty one means there is no copy to
  // show. The id is known only now, so the notice is registered after the call.
  sorella::service().cloneLightingPreset(newId, source, newName.toStdU16String());
  if (newId.empty()) return;
  sync_.expectNotice(newId);
  // Taken from the working copy, then turned into a user preset, so the copy of a factory preset
  // can be renamed, saved and removed.
  auto copy = std::make_unique<LightingPreset>(current_);
  copy->setId(qtText(newId));
  copy->setReadOnly(false);
  copy->setPreloaded(false);
  copy->setName(newName);
  // Appended at the end for now; the list requested below brings the sorted order.
  const int last = count();
  beginInsertRows(QModelIndex(), last, last);
  presets_.push_back(std::move(copy));
  endInsertRows();
  emit countChanged();
  setCurrentItemIndex(last);
  sorella::service().requestLightingPresets();
}

bool LightingPresetModel::remove(int row) {
  if (row < 0 || row >= count() || presets_[static_cast<size_t>(row)]->preloaded()) return false;
  if (!sync_.storeIsShownProfile("Removing a lighting preset")) return false;
  const LightingPreset& p = *presets_[static_cast<size_t>(row)];
  // Copied out because the preset it belongs to is destroyed by the erase below.
  const std::u16string id = p.id().toStdU16String();
  // A modified user preset has a second record, its backup, which would otherwise stay behind in
  // the store.
  if (p.modified()) {
    sync_.expectNotice(backupId(id));
    sorella::service().removeLightingPreset(backupId(id));
  }
  beginRemoveRows(QModelIndex(), row, row);
  presets_.erase(presets_.begin() + row);
  endRemoveRows();
  emit countChanged();
  if (!id.empty()) {
    sync_.expectNotice(id);
    sorella::service().removeLightingPreset(id);
  }
  if (row == currentItemIndex_) {
    // Nothing of the removed preset is written into another row.
    currentItemIndex_ = -1;
    setCurrentItemIndex(0);
  } else if (row < currentItemIndex_) {
    // Removing a row above the selection shifts it: with row 4 selected, removing row 2 makes it
    // row 3. The row is found by id, then refreshed from the working copy.
    currentItemIndex_ = -1;
    for (int i = 0; i < count(); ++i) {
      if (presets_[static_cast<size_t>(i)]->id().compare(currentPresetId_, Qt::CaseInsensitive) != 0) continue;
      currentItemIndex_ = i;
      presets_[static_cast<size_t>(i)]->assignFrom(current_, true);
      setCurrentItemIndex(i);
      break;
    }
  }
  return true;
}

void LightingPresetModel::setName(const QString& name) {
  LightingPreset* row = selectedRow();
  if (!row || !sync_.storeIsShownProfile("Renaming a lighting preset")) return;
  // Row and working copy are renamed together. No handler is connected to a name change, so
  // applying_ is not needed.
  row->setName(name);
  current_.setName(name);
  announceRow(currentItemIndex_);
  const std::u16string id = current_.id().toStdU16String();
  sync_.expectNotice(id);
  sorella::service().renameLightingPreset(id, name.toStdU16String());
  // The backup gets the new name as well, or a later revert would bring the old one back.
  if (current_.modified()) {
    sync_.expectNotice(backupId(id));
    sorella::service().renameLightingPreset(backupId(id), name.toStdU16String());
  }
  // Rows are sorted by name, so the renamed preset may belong elsewhere in the list.
  sorella::service().requestLightingPresets();
}

void LightingPresetModel::setModified(bool value) {
  LightingPreset* row = selectedRow();
  if (!row || !valid_ || !sync_.storeIsShownProfile("Marking a lighting preset")) return;
  // The backup is made only when the preset turns from unmodified to modified. Cloning again on a
  // later edit would replace the saved content with edited content.
  if (value && !current_.modified()) {
    const std::u16string id = current_.id().toStdU16String();
    const std::u16string name = current_.name().toStdU16String();
    // A factory preset's changed copy starts from its factory content; a
    // user preset's backup keeps the content saved last.
    const std::u16string source = current_.readOnly() ? backupId(id) : id;
    // Factory preset "a": "a~" is cloned to "a", which then takes the edits. User preset "b": "b"
    // is cloned to "b~" before the edit overwrites it. Unlike in cloneItem(), the id wanted for
    // the copy is passed in.
    std::u16string newId = current_.readOnly() ? id : backupId(id);
    sync_.expectNotice(newId);
    sorella::service().cloneLightingPreset(newId, source, name);
  }
  // The change signal of the flag leads back to this method through onCurrentModifiedChanged().
  applying_ = true;
  current_.setModified(value);
  applying_ = false;
  row->setModified(value);
  announceRow(currentItemIndex_);
  emit modifiedChanged(value);
}

// Edits are already in the store when this is called, so saving means dropping the backup: the
// current content becomes what a later revert would return to.
void LightingPresetModel::saveItem() {
  if (!selectedRow() || !valid_) return;
  // A factory preset's backup is its factory content: dropping it would leave
  // nothing to revert to.
  if (current_.readOnly()) {
    qWarning() << "Save refused: a factory lighting preset keeps its factory content";
    return;
  }
  if (!sync_.storeIsShownProfile("Saving a lighting preset")) return;
  sync_.expectNotice(backupId(current_.id().toStdU16String()));
  sorella::service().removeLightingPreset(backupId(current_.id().toStdU16String()));
  setModified(false);
}

// Only starts the revert; the content comes back in onLightingPresetReceived(). For a factory
// preset the changed copy is removed at once, for a user preset the plain record is rewritten when
// the backup arrives.
void LightingPresetModel::revertItem() {
  if (!selectedRow() || !valid_ || !sync_.storeIsShownProfile("Reverting a lighting preset")) return;
  const std::u16string id = current_.id().toStdU16String();
  if (current_.readOnly()) {
    sync_.expectNotice(id);
    sorella::service().removeLightingPreset(id);
  }
  sorella::service().requestLightingPreset(backupId(id));
  // Makes editMayBeStored() refuse edits until the backup's content has arrived.
  revertOnItsWay_ = true;
  setModified(false);
  emit modifiedChanged(false);
}

// ---- the live preview -------------------------------------------------------------------------

void LightingPresetModel::onCurrentModifiedChanged() {
  if (applying_) return;
  setModified(current_.modified());
}

void LightingPresetModel::onCurrentSyncAllLightsChanged() {
  if (applying_ || !editMayBeStored("Storing a lighting edit")) return;
  LightingPreset* row = selectedRow();
  // Without a selected row the setting stays in the working copy alone.
  if (!row) return;
  row->setSyncAllLights(current_.syncAllLights());
  storeCurrent(true);
  setModified(true);
}

void LightingPresetModel::onCurrentZoneEdited(LightingGroup* tempoOf) {
  if (applying_ || !editMayBeStored("Storing a lighting edit")) return;
  if (tempoOf) {
    if (LightingPreset* row = selectedRow()) {
      // The zone is recognised by its address, so tempoOf has to point into current_; whatever is
      // neither logo nor ring is treated as the notch.
      LightingGroup* zone = tempoOf == &current_.logo() ? &row->logo() : tempoOf == &current_.ring() ? &row->ring()
                                                                                                     : &row->notch();
      zone->setTempo(tempoOf->tempo());
    }
  }
  // Storing runs the preview step itself; the initial edit copy, which has
  // no store, is only previewed.
  if (selectedRow() && !current_.id().isEmpty())
    storeCurrent(true);
  else
    onCurrentPresetEdited(true);
}

void LightingPresetModel::onCopyCurrentPresetFinished() {
  // sendChangedZones() does nothing while a copy is in progress, so the headset gets the finished
  // result instead of the steps on the way.
  copyInProgress_ = false;
  sendChangedZones();
}

void LightingPresetModel::onCurrentPresetEdited(bool markModified) {
  // An edit is stored at once, headset or not, so the saved content must get
  // its backup before that: marking waits neither for a headset nor for the
  // first upload.
  if (markModified) setModified(true);
  // The first upload is the first that reaches a headset.
  if (effects_.devModel() == DeviceModelProperty::ModelVelmoraDisconnected) return;
  // The first upload keeps the delay the member started with; later ones use kPreviewDelayMs.
  const bool first = firstUpload_;
  firstUpload_ = false;
  sendChangedZones();
  if (!first) previewDelay_ = kPreviewDelayMs;
  previewStarted_ = true;
  // Restarts the preview's time count, so the animation on screen begins again together with the
  // new content.
  previewStartMs_ = now_();
}

// Copies the working copy into its row and refreshes the preview; with store set it also writes
// the content to the service. Without a selection or an id it does nothing.
void LightingPresetModel::storeCurrent(bool store) {
  LightingPreset* row = selectedRow();
  if (!row || current_.id().isEmpty()) return;
  row->assignFrom(current_, true);
  announceRow(currentItemIndex_);
  // Must come before updateLightingPreset(): it lets setModified() clone the saved content, which
  // would be gone once the edited record is written.
  onCurrentPresetEdited(store);
  if (!store) return;
  KW::LightingPreset record;
  current_.toRecord(record);
  sync_.expectNotice(current_.id().toStdU16String());
  sorella::service().updateLightingPreset(current_.id().toStdU16String(), record);
}

LightingGroup* LightingPresetModel::zoneOf(LightingPreset& preset, int zone) {
  switch (zone) {
    case Logo:
      return &preset.logo();
    case Ring:
      return &preset.ring();
    case Notch:
      return &preset.notch();
    default:
      return nullptr;
  }
}

bool LightingPresetModel::zoneSupported(int zone) const {
  return zone == Logo ? effects_.isLogoSupported() : zone == Ring ? effects_.isRingSupported()
                                                                  : zone == Notch && effects_.isNotchSupported();
}

// The zone has to be one of the three known ones, since zoneOf() returns null for others.
LightingPresetModel::ZoneSnapshot LightingPresetModel::snapshot(int zone) {
  LightingGroup* g = zoneOf(current_, zone);
  return {g->tempo(), g->model()->frames()};
}

// Sends only zones whose tempo or frames differ from what went out last, and returns whether at
// least one was sent. With no supported zone nothing is recorded, so a headset that comes later
// still gets them.
bool LightingPresetModel::sendChangedZones() {
  if (!(effects_.isLogoSupported() || effects_.isRingSupported() || effects_.isNotchSupported()) || copyInProgress_)
    return false;
  std::array<ZoneSnapshot, 3> now = {snapshot(Logo), snapshot(Ring), snapshot(Notch)};
  std::array<bool, 3> changed{};
  {
    // The lock covers only lastSentZones_ and is released before the calls to the service.
    std::lock_guard lock(lastSentMutex_);
    if (now == lastSentZones_) return false;
    for (int z = 0; z < 3; ++z) {
      changed[z] = !(now[z] == lastSentZones_[z]);
      // A zone the headset lacks counts as sent; one it has counts only once
      // it went out, so a zone that could not be sent is tried again.
      if (changed[z] && !zoneSupported(z)) lastSentZones_[z] = now[z];
    }
  }
  bool sent = false;
  for (int z = 0; z < 3; ++z) {
    if (!changed[z] || !zoneSupported(z) || !updateDeviceLightingGroup(z)) continue;
    sent = true;
    std::lock_guard lock(lastSentMutex_);
    lastSentZones_[z] = now[z];
  }
  if (sent && lightingActivated_ && effects_.isRingSupported()) {
    sorella::service().setLightingState(true);
    sorella::service().setLightingState(true);
  }
  return sent;
}

// Sends one zone as a group header followed by its frames. It returns false for a zone without
// frames, which sendChangedZones() then does not record as sent.
bool LightingPresetModel::updateDeviceLightingGroup(int zone) {
  LightingGroup* g = zoneOf(current_, zone);
  if (!g) return false;
  const std::vector<LightingFrame> frames = g->model()->frames();
  if (frames.empty()) return false;
  FrameLengthNormalizer n;
  for (const LightingFrame& f : frames) n.addLength(f.length);
  // The lengths are brought to a cycle of 10 units, the same total that the fallback below hands
  // to wholeLengths().
  n.normalize(10, 1);
  std::vector<float> lengths;
  float length = 0;
  for (int i = 0; n.result(i, length); ++i) lengths.push_back(length);
  if (lengths.size() != frames.size()) {
    // Shares that reach the whole cycle before the last keyframe: the zone
    // still goes out, rounded so that every keyframe keeps a unit.
    qDebug() << "[LightingPresetModel::updateDeviceLightingGroup] Invalid frames size!";
    lengths = wholeLengths(frames, 10);
    if (lengths.size() != frames.size()) return false;
  }
  // Limited first, then scaled: a tempo of 7 within the limits goes out as 70.
  const int tempo = std::clamp(g->tempo(), LightingPreset::kMinTempo, LightingPreset::kMaxTempo) * 10;
  sorella::service().setDeviceLightingGroup(static_cast<uint8_t>(zone), static_cast<uint8_t>(tempo),
                                            static_cast<uint8_t>(frames.size()));
  // A frame is sent with its start, not its length: lengths 2, 6, 2 give starts 0, 2 and 8, and
  // the last frame runs to the end of the cycle. The sum keeps its fractions and is truncated only
  // when sent, so rounding does not pile up.
  float start = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    const LightingFrame& f = frames[i];
    sorella::service().setDeviceLightingFrame(static_cast<uint8_t>(zone), static_cast<uint8_t>(i),
                                              static_cast<uint8_t>(f.color.red()),
                                              static_cast<uint8_t>(f.color.green()),
                                              static_cast<uint8_t>(f.color.blue()), f.effect,
                                              static_cast<uint8_t>(std::trunc(start)));
    start += lengths[i];
  }
  return true;
}

// Forgets what the headset was sent, so the next sendChangedZones() finds every zone that has
// frames changed.
void LightingPresetModel::resetPendingUpdates() {
  std::lock_guard lock(lastSentMutex_);
  lastSentZones_ = {};
}

// Position in milliseconds within the zone's running cycle, for a tempo counted in seconds. With
// tempo 7 and 16500 ms since the start, 16500 % 7000 gives 2500.
int LightingPresetModel::getTimeForZone(int zone) const {
  if (!previewStarted_) return 0;
  const int tempo = zone == Logo ? current_.logoTempo() : zone == Ring ? current_.ringTempo()
                                                     : zone == Notch ? current_.notchTempo() : 0;
  // Also keeps the remainder below from dividing by zero.
  if (tempo <= 0) return 0;
  // During the delay the difference is negative and is held at 0, so the animation waits at its
  // beginning.
  const qint64 since = std::max<qint64>(0, now_() - previewStartMs_ - previewDelay_);
  return static_cast<int>(since % (static_cast<qint64>(tempo) * 1000));
}

// ---- developer export -------------------------------------------------------------------------

namespace {

// The name as the body of a C string literal.
QString escaped(const QString& text) {
  QString out;
  for (QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('"')) out += QLatin1Char('\\') + QString(c);
    else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
    else if (c.unicode() < 0x20) out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else out += c;
  }
  return out;
}

// The position in the table is the effect's number, so the order matters. Numbers from 7 on give
// null, and the caller then writes no effect.
const char* effectEnumerator(uint8_t effect) {
  static const char* const kNames[] = {"Breathing", "Solid", "Wave", "Glitch", "SpinClockwise",
                                       "SpinCounterClockwise", "Rise"};
  return effect < 7 ? kNames[effect] : nullptr;
}

}  // namespace

void LightingPresetModel::generatePresetsCode() {
  // By default into the user's private temporary folder: the shared one lets
  // another user plant a link where the file is written.
  QString fallback;
  std::string folder;
  if (kwplat::userTempFolder(folder) == 0)
    fallback = QDir(QString::fromStdString(folder)).filePath(QStringLiteral("lighting_presets.txt"));
  // A path in the settings takes precedence. If there is none and no temporary folder was found,
  // the path is empty and only the warning is issued.
  const QString path = QSettings().value(QStringLiteral("Debug/LightingPresetsCodePath"), fallback).toString();
  if (path.isEmpty() || !generatePresetsCode(path))
    qWarning().noquote() << "The lighting presets could not be written to " + path;
}

// Writes the user's presets as source text, one setLightingGroups() call each with the zones in
// the order logo, ring, notch. An older file at the path is replaced.
bool LightingPresetModel::generatePresetsCode(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
  QString text;
  for (const auto& p : presets_) {
    if (p->readOnly()) continue;
    text += QStringLiteral("preset.setName(L\"%1\");\n").arg(escaped(p->name()));
    text += QStringLiteral("setLightingGroups(preset,\n");
    const LightingGroup* zones[] = {&p->logo(), &p->ring(), &p->notch()};
    for (int z = 0; z < 3; ++z) {
      text += QStringLiteral("\t%1,\n\t{\n").arg(zones[z]->tempo());
      const auto keys = zones[z]->model()->toKeyframes();
      for (size_t k = 0; k < keys.size(); ++k) {
        const KW::LightingPresetKeyframe& f = keys[k];
        // Colours are written in hexadecimal and the length in decimal; red 255 becomes 0xff.
        text += QStringLiteral("\t\tKW::LightingPresetKeyframe(0x%1, 0x%2, 0x%3, %4, ")
                    .arg(f.red, 0, 16)
                    .arg(f.green, 0, 16)
                    .arg(f.blue, 0, 16)
                    .arg(f.length);
        if (const char* e = effectEnumerator(f.effect)) text += QStringLiteral("KW::DeviceLightEffect::") + e;
        text += QLatin1Char(')');
        // Commas go between keyframes, with none after the last; the zones below follow the same
        // rule.
        if (k + 1 < keys.size()) text += QLatin1Char(',');
        text += QLatin1Char('\n');
      }
      text += z < 2 ? QStringLiteral("\t},\n") : QStringLiteral("\t}\n\t);\n");
    }
    text += QLatin1Char('\n');
  }
  // UTF-8, so a name in any script survives.
  const QByteArray bytes = text.toUtf8();
  // A short write counts as a failure.
  return file.write(bytes) == bytes.size();
}
