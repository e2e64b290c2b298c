/*
 * Turns a stored lighting preset into an editable object and back: three zones, each with a tempo
 * and a list of coloured frames whose lengths divide a cycle of 10. A record enters through
 * LightingPreset::fromRecord, which hands each zone's keyframes to its frames model; the model's
 * methods then edit them, and toRecord writes the zones out again. Change signals climb from the
 * frames model through its group to the preset, but just for objects built with trackChanges.
 * Whole presets are copied either by operator=, which leaves name, tempo and modified state
 * unannounced, or by assignFrom, which can announce them and brackets the zone copies with
 * copyPresetStarted and copyPresetFinished.
 */
#include "app/models/lighting_preset.h"

#include <QDebug>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

#include "app/models/lighting_effects.h"
#include "common/fixed_text.h"

namespace {
// Sums and lengths at or below this count as zero, and two frame lengths closer than this count as
// equal.
constexpr float kEpsilon = 1.1920929e-7f;
// Length of a whole cycle: fromKeyframes fills a zone up to it and normalize() scales to it.
constexpr float kFullLength = 10.0f;
constexpr int kEvrinMaxFrames = 10;
constexpr int kMaxFrames = 5;
// Slack for float error in the pixel sums, so that a row exactly as wide as needed is not refused
// for a rounding residue.
constexpr float kSnapTolerancePx = 0.001f;
// Valid effect numbers run from 0 to 6; the setters replace a higher one with kSolid.
constexpr int kEffectCount = 7;
constexpr uint8_t kSolid = 1;

}  // namespace

// Scales the inputs to shares of `total`, in whole multiples of `grain`, or unrounded when grain
// is 0. There can be fewer results than inputs, so a caller must compare the counts before pairing
// them up.
void FrameLengthNormalizer::normalize(float total, uint32_t grain) {
  total_ = total;
  grain_ = grain;
  float sum = 0;
  for (float in : inputs_) sum += std::max(in, 0.0f);
  results_.clear();
  // Nothing can be shared out here; the zeros keep one result per input, and returning now avoids
  // a division by a zero sum.
  if (total <= kEpsilon || static_cast<float>(grain) > total || sum <= kEpsilon) {
    results_.assign(inputs_.size(), 0.0f);
    return;
  }
  auto share = [&](float in, float of) { return (in > 0 ? in / sum : 0.0f) * of; };
  if (grain == 0) {
    for (float in : inputs_) results_.push_back(share(in, total));
    return;
  }
  const float g = static_cast<float>(grain);
  // The total is cut to whole grains first: a total of 10 with grain 3 shares out 9.
  const float t = floorf(total / g) * g;
  total_ = t;
  const size_t n = inputs_.size();
  // With no spare grain beyond one per input, proportions no longer matter: each gets one grain
  // until the total is used up. Twelve inputs over 10 with grain 1 give ten results.
  if (static_cast<float>(n) * g >= t) {
    float running = 0;
    for (size_t k = 0; k < n && running + g <= t; ++k) {
      results_.push_back(g);
      running += g;
    }
    return;
  }
  float running = 0;
  for (size_t k = 0; k < n; ++k) {
    float units = roundf(share(inputs_[k], t) / g);
    // A share below half a grain rounds to nothing, yet a frame must keep some length, so it gets
    // one grain.
    if (units <= 0) units = 1;
    const float value = units * g;
    results_.push_back(value);
    running += value;
    if (running >= t) return;
  }
  // Rounding down can leave grains over, and the last result takes them: three equal inputs over
  // 10 round to 3 each, and the last becomes 4. results_ is not empty here, because an empty input
  // has a zero sum and returned earlier.
  if (running < t) results_.back() += t - running;
}

// Leaves `value` untouched when the index is out of range.
bool FrameLengthNormalizer::result(int index, float& value) const {
  if (index < 0 || index >= resultCount()) return false;
  value = results_[static_cast<size_t>(index)];
  return true;
}

// Lengths are compared with a tolerance because they come from float arithmetic.
// LightingPresetModel's ZoneSnapshot comparison rests on this operator, so a change here alters
// which zones count as different from those sent last.
bool LightingFrame::operator==(const LightingFrame& other) const {
  return std::fabs(length - other.length) <= kEpsilon && color == other.color && effect == other.effect;
}

LightingFramesModel::LightingFramesModel(QObject* parent) : QAbstractListModel(parent) {}

// The copy gets no parent and none of the signal connections of the original.
LightingFramesModel::LightingFramesModel(const LightingFramesModel& other) : QAbstractListModel(nullptr) {
  *this = other;
}

LightingFramesModel& LightingFramesModel::operator=(const LightingFramesModel& other) {
  if (this == &other) return *this;
  readOnly_ = other.readOnly_;
  // Set here as well as in assignFrom, which returns before copying the limit when both lists are
  // empty.
  maxCount_ = other.maxCount_;
  assignFrom(other, true);
  return *this;
}

int LightingFramesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant LightingFramesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const LightingFrame& f = frames_[static_cast<size_t>(index.row())];
  switch (role) {
    case LengthRole:
      return f.length;
    // The share of the summed lengths, worked out on each read, so changing one frame's length
    // alters this value for its neighbours too. A zero sum gives 0 instead of a division by zero.
    case NormLengthRole: {
      float sum = 0;
      for (const LightingFrame& x : frames_) sum += x.length;
      return sum > 0 ? f.length / sum : 0.0f;
    }
    case ColorRole:
      return f.color;
    case EffectRole:
      return static_cast<int>(f.effect);
    default:
      return {};
  }
}

bool LightingFramesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Each role is checked as what it holds: a colour has no integer value, and
  // Breathing is effect 0.
  if (!index.isValid() || index.model() != this || !inList(index.row()) || !value.isValid()) return false;
  LightingFrame& f = frames_[static_cast<size_t>(index.row())];
  bool ok = false;
  switch (role) {
    case LengthRole: {
      const float length = value.toFloat(&ok);
      // Written as !(length > 0) so that NaN is refused along with zero and negative lengths.
      if (!ok || !(length > 0) || !std::isfinite(length)) return false;
      f.length = length;
      break;
    }
    case ColorRole: {
      if (!value.canConvert<QColor>()) return false;
      const QColor color = value.value<QColor>();
      // A string converts to QColor even when it names no colour, so the result has to be checked
      // as well.
      if (!color.isValid()) return false;
      f.color = color;
      break;
    }
    case EffectRole: {
      const int effect = value.toInt(&ok);
      if (!ok || effect < 0) return false;
      // A number past the known effects becomes kSolid, while a negative one was refused above;
      // updateEffect turns both into kSolid.
      f.effect = static_cast<uint8_t>(effect < kEffectCount ? effect : kSolid);
      break;
    }
    default:
      return false;
  }
  emit dataChanged(index, index, {role});
  return true;
}

float LightingFramesModel::lengthSum() const {
  float sum = 0;
  for (const LightingFrame& f : frames_) sum += f.length;
  return sum;
}

// Guards the pixel arithmetic of the callers, which divide by `sum` and by the container width.
bool LightingFramesModel::displayable(int containerWidth, float sum) const {
  return !frames_.empty() && containerWidth > 0 && sum > 0 && static_cast<float>(containerWidth) >= 0.1f;
}

// Call it after endInsertRows or endRemoveRows, since the indexes are built from the new row
// numbering.
void LightingFramesModel::announceLengths(int first, int last) {
  for (int r = first; r <= last; ++r) emit dataChanged(index(r), index(r), {LengthRole});
}

// A row outside the list still yields a map with the four keys, so a caller can read them without
// checking first.
QVariantMap LightingFramesModel::get(int row) const {
  if (!inList(row))
    return {{"length", 0.0f}, {"normLength", 0.0f}, {"color", QColor(Qt::black)}, {"effect", int(kSolid)}};
  const QModelIndex i = index(row);
  return {{"length", data(i, LengthRole)},
          {"normLength", data(i, NormLengthRole)},
          {"color", data(i, ColorRole)},
          {"effect", data(i, EffectRole)}};
}

// The last remaining frame cannot be removed, so a zone does not become empty this way.
bool LightingFramesModel::remove(int row) {
  if (count() < 2 || !inList(row)) return false;
  const float length = frames_[static_cast<size_t>(row)].length;
  beginRemoveRows(QModelIndex(), row, row);
  frames_.erase(frames_.begin() + row);
  // The neighbour takes the share inside the removal, so whoever hears of it
  // sees the final lengths and not a shorter cycle.
  if (length > 0) {
    // The frame before the removed one grows by its length: removing row 1 from 3, 2, 5 leaves 5,
    // 5.
    if (row > 0) frames_[static_cast<size_t>(row - 1)].length += length;
    else if (frames_.size() > 1) frames_.front().length += length;
  }
  endRemoveRows();
  announceLengths(0, count() - 1);
  return true;
}

// Adds up the unrounded widths of the rows before this one and rounds once at the end, so rounding
// errors do not pile up along the bar. With lengths 4, 1, 5 in 200 pixels, row 2 starts at 80 + 20
// = 100.
int LightingFramesModel::startDisplayPosition(int row, int containerWidth) const {
  const float sum = lengthSum();
  if (!inList(row) || !displayable(containerWidth, sum)) return 0;
  float left = 0;
  for (int r = 0; r < row; ++r) left += static_cast<float>(containerWidth) * frames_[static_cast<size_t>(r)].length / sum;
  return static_cast<int>(roundf(left));
}

float LightingFramesModel::displayLength(int row, int containerWidth) const {
  const float sum = lengthSum();
  if (!inList(row) || !displayable(containerWidth, sum)) return 0;
  float left = 0;
  for (int r = 0; r < row; ++r) left += static_cast<float>(containerWidth) * frames_[static_cast<size_t>(r)].length / sum;
  const float right = left + static_cast<float>(containerWidth) * frames_[static_cast<size_t>(row)].length / sum;
  return right - left;
}

// Splits a row in two at `addedWidth` pixels from its left edge, snapped to the grain; the new
// right part copies colour and effect, and the two lengths add up to the old one. With a grain of
// 10 percent, 200 pixels and a row of length 3 out of 10 (60 pixels), 47 snaps to 40 and gives
// lengths 2 and 1.
bool LightingFramesModel::splitLengthByDisplayData(int row, int addedWidth, int containerWidth) {
  const float sum = lengthSum();
  if (count() >= maxCount_ || addedWidth == 0 || !inList(row) || !displayable(containerWidth, sum)) return false;
  const float width = static_cast<float>(containerWidth);
  const float grainPx = width * static_cast<float>(grainPercent()) / 100.0f;
  const float steps = roundf(static_cast<float>(addedWidth) / grainPx);
  float leftPx = steps * grainPx;
  const float rowPx = width * frames_[static_cast<size_t>(row)].length / sum;
  // A width that snaps to zero steps, or a negative one, would leave no left part.
  if (leftPx <= kEpsilon) return false;
  if (leftPx + grainPx - rowPx > kSnapTolerancePx) {
    // The right part would be narrower than a tenth: one step less, if any.
    if (steps < 2) return false;
    // In the same 60 pixel row, 55 snaps to 60 and leaves nothing on the right; one step back
    // gives 40 and room for a 20 pixel part. If one step is not enough, the split is refused and
    // the list stays unchanged.
    leftPx = (steps - 1) * grainPx;
    if (leftPx + grainPx - rowPx > kSnapTolerancePx) return false;
  }
  // Copied before the insertion, which may move the vector's storage.
  LightingFrame added = frames_[static_cast<size_t>(row)];
  added.length = (rowPx - leftPx) * sum / width;
  beginInsertRows(QModelIndex(), row + 1, row + 1);
  frames_[static_cast<size_t>(row)].length = sum * leftPx / width;
  frames_.insert(frames_.begin() + row + 1, added);
  endInsertRows();
  announceLengths(0, count() - 1);
  return true;
}

// Moves length between two rows, which need not be neighbours: a positive width grows row1 at the
// cost of row2, a negative one the reverse. The sum stays the same, so the other rows keep their
// share and need no notice.
bool LightingFramesModel::updateLengthsByDisplayData(int row1, int row2, int addedWidth, int containerWidth) {
  if (addedWidth == 0) return true;
  const float sum = lengthSum();
  if (row1 == row2 || !inList(row1) || !inList(row2) || !displayable(containerWidth, sum)) return false;
  const float width = static_cast<float>(containerWidth);
  const float grainPx = width * static_cast<float>(grainPercent()) / 100.0f;
  const float steps = roundf(static_cast<float>(addedWidth) / grainPx);
  float movePx = steps * grainPx;
  if (std::fabs(movePx) <= kEpsilon) return false;
  const float px1 = width * frames_[static_cast<size_t>(row1)].length / sum;
  const float px2 = width * frames_[static_cast<size_t>(row2)].length / sum;
  // row2 must keep one grain. With 200 pixels, a 10 percent grain and lengths 4 and 6, a drag of
  // 110 snaps to 120, the whole of row2; one step back moves 100 and gives 9 and 1.
  if (movePx > 0 && movePx + grainPx - px2 > kSnapTolerancePx) {
    if (steps < 2) return false;
    movePx = (steps - 1) * grainPx;
    if (movePx + grainPx - px2 > kSnapTolerancePx) return false;
  }
  // The mirror case: row1 is the one that shrinks, and since steps is negative, adding 1 goes one
  // step back towards zero.
  if (movePx < 0 && grainPx - movePx - px1 > kSnapTolerancePx) {
    if (-steps < 2) return false;
    movePx = (steps + 1) * grainPx;
    if (grainPx - movePx - px1 > kSnapTolerancePx) return false;
  }
  frames_[static_cast<size_t>(row1)].length = sum * (px1 + movePx) / width;
  frames_[static_cast<size_t>(row2)].length = sum * (px2 - movePx) / width;
  emit dataChanged(index(row1), index(row1), {LengthRole});
  emit dataChanged(index(row2), index(row2), {LengthRole});
  return true;
}

bool LightingFramesModel::updateColor(int row, const QColor& color) {
  if (!inList(row)) return false;
  frames_[static_cast<size_t>(row)].color = color;
  emit dataChanged(index(row), index(row), {ColorRole});
  return true;
}

bool LightingFramesModel::updateEffect(int row, int effect) {
  if (!inList(row)) return false;
  frames_[static_cast<size_t>(row)].effect = static_cast<uint8_t>(effect >= 0 && effect < kEffectCount ? effect : kSolid);
  emit dataChanged(index(row), index(row), {EffectRole});
  return true;
}

bool LightingFramesModel::updateEffectByName(int row, const QString& name) {
  if (!inList(row) || name.isEmpty()) return false;
  return updateEffect(row, effectFromName(name, kSolid));
}

// Extends the names of the base class; the added names match the keys of the map that get()
// returns.
QHash<int, QByteArray> LightingFramesModel::roleNames() const {
  QHash<int, QByteArray> roles = QAbstractListModel::roleNames();
  roles.insert(LengthRole, "length");
  roles.insert(NormLengthRole, "normLength");
  roles.insert(ColorRole, "color");
  roles.insert(EffectRole, "effect");
  return roles;
}

// Emits no row signals, so it suits a list that no view shows yet. The lengths are not rescaled
// either; normalize() does that.
bool LightingFramesModel::appendFrame(float length, const QColor& color) {
  if (count() >= maxCount_) return false;
  frames_.push_back({length, color, 1});
  return true;
}

// Replaces the whole list, with the old rows removed and the new ones inserted in two steps, so a
// listener to rowsRemoved finds it empty. The result is false just when both lists are empty; true
// does not mean that the frames differ.
bool LightingFramesModel::assignFrom(const LightingFramesModel& other, bool notify) {
  if (frames_.empty() && other.frames_.empty()) return false;
  maxCount_ = other.maxCount_;
  const std::vector<LightingFrame> incoming = other.frames_;  // `other` may be this model
  // Empty lists skip the row signals because Qt needs a last row that is not below the first.
  if (!frames_.empty()) {
    if (notify) beginRemoveRows(QModelIndex(), 0, count() - 1);
    frames_.clear();
    if (notify) endRemoveRows();
  }
  if (!incoming.empty()) {
    if (notify) beginInsertRows(QModelIndex(), 0, static_cast<int>(incoming.size()) - 1);
    frames_ = incoming;
    if (notify) endInsertRows();
  }
  return true;
}

// Rebuilds the list so that its lengths fill a cycle of 10. An empty input gives one frame of full
// length, so the list has at least one row afterwards. The frame limit is not applied here; it
// restricts appendFrame and splitting.
bool LightingFramesModel::fromKeyframes(const std::vector<KW::LightingPresetKeyframe>& keyframes, bool notify) {
  if (!frames_.empty()) {
    if (notify) beginRemoveRows(QModelIndex(), 0, count() - 1);
    frames_.clear();
    if (notify) endRemoveRows();
  }
  std::vector<LightingFrame> added;
  if (keyframes.empty()) {
    added.push_back({kFullLength, QColor(10, 10, 250), 1});
  } else {
    float budget = kFullLength;
    for (const KW::LightingPresetKeyframe& k : keyframes) {
      if (budget <= 0) break;
      // A length of 0, or one larger than what is left of the cycle, counts as 1. Lengths 6 and 7
      // thus become 6 and 1, and the remaining 3 go to the last frame, giving 6 and 4.
      const float length = k.length != 0 && k.length <= budget ? static_cast<float>(k.length) : 1.0f;
      added.push_back({length, QColor(k.red, k.green, k.blue), k.effect});
      budget -= length;
    }
    if (budget > 0) added.back().length += budget;
  }
  if (notify) beginInsertRows(QModelIndex(), 0, static_cast<int>(added.size()) - 1);
  frames_ = std::move(added);
  if (notify) endInsertRows();
  normalize();
  return true;
}

// Lengths are rounded to whole numbers one by one and held within 1 to 10, so a 0, which
// fromKeyframes would read as 1, is not written.
std::vector<KW::LightingPresetKeyframe> LightingFramesModel::toKeyframes() const {
  std::vector<KW::LightingPresetKeyframe> out;
  out.reserve(frames_.size());
  for (const LightingFrame& f : frames_) {
    KW::LightingPresetKeyframe k;
    k.red = static_cast<uint8_t>(f.color.red());
    k.green = static_cast<uint8_t>(f.color.green());
    k.blue = static_cast<uint8_t>(f.color.blue());
    // A NaN length falls to the lower bound rather than into an undefined conversion.
    k.length = f.length > kFullLength ? 10 : !(f.length >= 1) ? 1 : static_cast<uint8_t>(lroundf(f.length));
    k.effect = f.effect;
    out.push_back(k);
  }
  return out;
}

// Rounds the lengths to whole units of a cycle of 10: 2.6, 2.4, 5 become 3, 2, 5. It emits no
// dataChanged, so views are not told of the new lengths.
bool LightingFramesModel::normalize() {
  if (frames_.empty()) return false;
  FrameLengthNormalizer n;
  for (const LightingFrame& f : frames_) n.addLength(f.length);
  n.normalize(kFullLength, 1);
  if (n.resultCount() == 0) return false;
  // With fewer results than frames, as for more than ten frames, writing them back would mix new
  // lengths with old ones, so the frames are left as they were.
  if (n.resultCount() != count()) {
    qDebug() << "[LightingFramesModel::normalize] Invalid number of items!";
    return false;
  }
  for (int i = 0; i < count(); ++i) n.result(i, frames_[static_cast<size_t>(i)].length);
  return true;
}

// Without trackChanges the group still emits its own tempoChanged, but changes to its frames are
// not passed on.
LightingGroup::LightingGroup(QObject* parent, bool trackChanges) : QObject(parent) {
  keepFromQml();
  if (!trackChanges) return;
  connect(&model_, &QAbstractItemModel::rowsInserted, this, &LightingGroup::modelItemsInserted);
  connect(&model_, &QAbstractItemModel::dataChanged, this, &LightingGroup::modelDataChanged);
  connect(&model_, &QAbstractItemModel::rowsRemoved, this, &LightingGroup::modelItemsRemoved);
}

LightingGroup::LightingGroup(const LightingGroup& other) : QObject(nullptr) {
  keepFromQml();
  *this = other;
}

// The frames model is a member: handed to QML through a preset's role (the
// preset previews), it has no parent, so the QML engine would take it as its
// own and delete it when collecting garbage.
void LightingGroup::keepFromQml() { QQmlEngine::setObjectOwnership(&model_, QQmlEngine::CppOwnership); }

// The tempo is copied without tempoChanged, while the frames model announces its new rows.
// Connections already made to this group stay in place.
LightingGroup& LightingGroup::operator=(const LightingGroup& other) {
  if (this == &other) return *this;
  readOnly_ = other.readOnly_;
  preloaded_ = other.preloaded_;
  tempo_ = other.tempo_;
  model_ = other.model_;
  return *this;
}

void LightingGroup::setTempo(int tempo) {
  // Setting the same tempo again is not reported as an edit. The range is not checked here but in
  // LightingPreset::setZoneTempo.
  if (tempo == tempo_) return;
  tempo_ = tempo;
  emit tempoChanged();
}

void LightingGroup::setReadOnly(bool value) {
  readOnly_ = value;
  model_.setReadOnly(value);
}

void LightingGroup::setPreloaded(bool value) {
  preloaded_ = value;
  model_.setPreloaded(value);
}

// Copies tempo and frames but leaves this group's readOnly_ and preloaded_ as they are. The tempo
// is stored before its signal, so a listener reads the new value.
bool LightingGroup::assignFrom(const LightingGroup& other, bool notify) {
  const bool tempoDiffers = tempo_ != other.tempo_;
  tempo_ = other.tempo_;
  if (notify && tempoDiffers) emit tempoChanged();
  const bool framesChanged = model_.assignFrom(other.model_, notify);
  return tempoDiffers || framesChanged;
}

// Each zone gets signals of its own, so a listener can tell which zone changed without asking for
// the sender.
LightingPreset::LightingPreset(QObject* parent, bool trackChanges)
    : QObject(parent), logo_(nullptr, trackChanges), ring_(nullptr, trackChanges), notch_(nullptr, trackChanges) {
  if (!trackChanges) return;
  connect(&logo_, &LightingGroup::tempoChanged, this, &LightingPreset::logoTempoChanged);
  connect(&ring_, &LightingGroup::tempoChanged, this, &LightingPreset::ringTempoChanged);
  connect(&notch_, &LightingGroup::tempoChanged, this, &LightingPreset::notchTempoChanged);
  connect(&logo_, &LightingGroup::modelItemsInserted, this, &LightingPreset::logoModelItemsInserted);
  connect(&logo_, &LightingGroup::modelDataChanged, this, &LightingPreset::logoModelDataChanged);
  connect(&logo_, &LightingGroup::modelItemsRemoved, this, &LightingPreset::logoModelItemsRemoved);
  connect(&ring_, &LightingGroup::modelItemsInserted, this, &LightingPreset::ringModelItemsInserted);
  connect(&ring_, &LightingGroup::modelDataChanged, this, &LightingPreset::ringModelDataChanged);
  connect(&ring_, &LightingGroup::modelItemsRemoved, this, &LightingPreset::ringModelItemsRemoved);
  connect(&notch_, &LightingGroup::modelItemsInserted, this, &LightingPreset::notchModelItemsInserted);
  connect(&notch_, &LightingGroup::modelDataChanged, this, &LightingPreset::notchModelDataChanged);
  connect(&notch_, &LightingGroup::modelItemsRemoved, this, &LightingPreset::notchModelItemsRemoved);
}

// The zone signals are not connected in a copy, so edits to its zones do not surface as signals of
// the preset.
LightingPreset::LightingPreset(const LightingPreset& other) : QObject(nullptr) { *this = other; }

LightingPreset& LightingPreset::operator=(const LightingPreset& other) {
  if (this == &other) return *this;
  copyFields(other);
  logo_ = other.logo_;
  ring_ = other.ring_;
  notch_ = other.notch_;
  return *this;
}

void LightingPreset::copyFields(const LightingPreset& other) {
  readOnly_ = other.readOnly_;
  preloaded_ = other.preloaded_;
  id_ = other.id_;
  name_ = other.name_;
  productName_ = other.productName_;
  modified_ = other.modified_;
  syncAllLights_ = other.syncAllLights_;
}

// The flag is passed down because groups and their frames models hold copies of it; setting
// readOnly_ alone would leave those behind.
void LightingPreset::setReadOnly(bool value) {
  readOnly_ = value;
  for (LightingGroup* g : {&logo_, &ring_, &notch_}) g->setReadOnly(value);
}

void LightingPreset::setPreloaded(bool value) {
  preloaded_ = value;
  for (LightingGroup* g : {&logo_, &ring_, &notch_}) g->setPreloaded(value);
}

void LightingPreset::setProductName(const QString& productName) {
  productName_ = productName;
  emit nameChanged();
}

// Emits even when the value stays the same, unlike setSyncAllLights.
void LightingPreset::setModified(bool modified) {
  modified_ = modified;
  emit modifiedChanged();
}

void LightingPreset::setSyncAllLights(bool value) {
  if (value == syncAllLights_) return;
  syncAllLights_ = value;
  emit syncAllLightsChanged();
}

void LightingPreset::setZoneTempo(LightingGroup& group, int tempo) {
  // A tempo out of range is ignored rather than clamped, so the zone keeps the one it had.
  if (tempo < kMinTempo || tempo > kMaxTempo) return;
  group.setTempo(tempo);
}

// The fields are copied before the first signal, so listeners read the new values. The two copy
// signals go out even without `notify`; between them a listener can tell the row changes of a copy
// from a user's edits, as LightingPresetModel does with copyInProgress_.
void LightingPreset::assignFrom(const LightingPreset& other, bool notify) {
  if (this == &other) return;
  copyFields(other);
  if (notify) {
    emit nameChanged();
    emit modifiedChanged();
  }
  emit copyPresetStarted();
  logo_.assignFrom(other.logo_, notify);
  ring_.assignFrom(other.ring_, notify);
  notch_.assignFrom(other.notch_, notify);
  emit copyPresetFinished();
}

// Fills the preset from a stored record. The modified state is not part of this and stays as it
// was, and a zone that the record lacks keeps its tempo and frames.
void LightingPreset::fromRecord(const KW::LightingPreset& record) {
  const bool preloaded = record.Preloaded != 0;
  setReadOnly(preloaded);
  setPreloaded(preloaded);
  id_ = qtText(KW::fieldText(record.id));
  name_ = qtText(KW::fieldText(record.Name));
  // Must follow the assignment of name_, which has no signal of its own here: the nameChanged
  // emitted by this setter covers both names.
  setProductName(qtText(KW::fieldText(record.ProductName)));
  setSyncAllLights(record.SyncAllLights != 0);
  const int maxFrames = KW::fieldText(record.ProductName) == u"VelmoraEvrin" ? kEvrinMaxFrames : kMaxFrames;
  for (const KW::LightingGroup& g : record.groups) {
    LightingGroup* zone = g.group == 0 ? &logo_ : g.group == 1 ? &ring_ : g.group == 2 ? &notch_ : nullptr;
    // Group numbers other than 0, 1 and 2 have no zone here and are skipped.
    if (!zone) continue;
    setZoneTempo(*zone, g.tempo);
    zone->model()->setMaxCount(maxFrames);
    zone->model()->fromKeyframes(g.keyframes, true);
  }
}

void LightingPreset::toRecord(KW::LightingPreset& record) const {
  // setFieldText cuts each text to its field less the terminator (38, 24, 15).
  record.setId(id_.toStdU16String());
  record.setName(name_.toStdU16String());
  record.setProductName(productName_.toStdU16String());
  record.Preloaded = preloaded_ ? 1 : 0;
  record.SyncAllLights = syncAllLights_ ? 1 : 0;
  // Clears what a reused record may hold, so the result has exactly three groups, numbered 0 to 2
  // as fromRecord reads them.
  record.groups.clear();
  uint8_t index = 0;
  for (const LightingGroup* g : {&logo_, &ring_, &notch_}) {
    KW::LightingGroup out;
    out.group = index++;
    out.tempo = static_cast<uint8_t>(g->tempo());
    out.keyframes = g->model()->toKeyframes();
    record.groups.push_back(std::move(out));
  }
}

// Gives an empty string for a row outside the zone's frames.
QString LightingPreset::keyframeEffect(const LightingGroup& group, int row) {
  const auto& frames = group.model()->frames();
  if (row < 0 || row >= static_cast<int>(frames.size())) return {};
  return effectInternalName(frames[static_cast<size_t>(row)].effect);
}

// Gives ring and notch the tempo and frames of the logo. The zones must end up alike, so logo
// effects missing from the device's common list are first replaced with kSolid; doing that after
// the copy would leave the other zones with the old effect.
bool LightingPreset::copySettingsFromLogo(int devModel) {
  const auto common = LightinEffectsProvider::effectsOf(LightinEffectsProvider::productIdOf(devModel)).common;
  LightingFramesModel* logo = logo_.model();
  // Through the model, so the logo row and its editor show the effect the
  // other zones are given.
  for (int r = 0; r < logo->count(); ++r) {
    const uint8_t effect = logo->frames()[static_cast<size_t>(r)].effect;
    if (std::find(common.begin(), common.end(), effect) == common.end()) logo->updateEffect(r, kSolid);
  }
  emit copyPresetStarted();
  ring_.assignFrom(logo_, true);
  notch_.assignFrom(logo_, true);
  emit copyPresetFinished();
  return true;
}
