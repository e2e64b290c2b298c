/*
 * Works out which lighting effects each zone of a headset offers, and supplies the colours picked
 * from a picture. A device model becomes a product id, the id becomes effect numbers per zone, and
 * entriesOf turns those numbers into rows that replace the ones in the zone models. The current
 * list is filled separately, by copying one of those models. The colour picker is driven by its
 * own signals: its setters store a value and emit, which runs scaleImage, and colours are then
 * read from the scaled copy.
 */
#include "app/models/lighting_effects.h"

#include <QColor>
#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

#include "app/program/constants.h"

namespace {

constexpr uint16_t kProductArvo = 8018;
constexpr uint16_t kProductBelk = 8012;
constexpr uint16_t kProductBelkSecond = 8005;
constexpr uint16_t kProductCindra = 8006;
constexpr uint16_t kProductDask = 8007;
constexpr uint16_t kProductEvrin = 8008;
constexpr uint16_t kProductNone = 3787;  // no headset model: no lists

// The numbers index kLightingEffects unchecked, so each number listed in effectsOf must have an
// entry in that table.
std::vector<LightingEffectEntry> entriesOf(const std::vector<uint8_t>& effects) {
  std::vector<LightingEffectEntry> out;
  for (uint8_t e : effects) {
    const sorella::LightingEffectInfo& info = sorella::kLightingEffects[e];
    out.push_back({e, QString::fromLatin1(info.name), QString::fromUtf16(info.suffix), QString(),
                   QString::fromLatin1(info.internalName)});
  }
  return out;
}

}  // namespace

QString effectInternalName(int effect) {
  if (effect < 0 || effect >= static_cast<int>(sorella::kLightingEffects.size())) return {};
  return QString::fromLatin1(sorella::kLightingEffects[static_cast<size_t>(effect)].internalName);
}

int effectFromName(const QString& name, int fallback) {
  const QString t = name.trimmed();
  if (t.isEmpty()) return fallback;
  // Several spellings may share a number: " Spin CW " is trimmed, matches "spin cw" regardless of
  // case and gives 4, as "spinclockwise" does. Blanks inside the text are not normalised, so "spin
  // cw" with two blanks gives the fallback.
  static const struct {
    const char* name;
    int effect;
  } kNames[] = {{"breathing", 0},     {"solid", 1},           {"wave", 2},
                {"glitch", 3},        {"spinclockwise", 4},   {"spin cw", 4},
                {"spincounterclockwise", 5}, {"spin ccw", 5}, {"rise", 6}};
  for (const auto& n : kNames)
    if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.effect;
  return fallback;
}

// ---- LightingEffectsModel ---------------------------------------------------------------------

int LightingEffectsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QString LightingEffectsModel::shownName(const LightingEffectEntry& e) const {
  // The context string is the lookup key for translations and is spelled differently from the
  // class LightinEffectsProvider; changing it would make lookups miss and show the untranslated
  // name. The suffix is added afterwards, so it is not translated.
  return QCoreApplication::translate("LightingEffectsProvider", e.name.toUtf8().constData()) + e.suffix;
}

QVariant LightingEffectsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return QString();
  const LightingEffectEntry& e = entries_[static_cast<size_t>(index.row())];
  switch (role) {
    case NameRole:
      return shownName(e);
    case SourceRole:
      return e.source;
    case InternalNameRole:
      return e.internalName;
    default:
      return {};
  }
}

QHash<int, QByteArray> LightingEffectsModel::roleNames() const {
  QHash<int, QByteArray> roles = QAbstractListModel::roleNames();
  roles.insert(NameRole, "name");
  roles.insert(SourceRole, "source");
  roles.insert(InternalNameRole, "internalName");
  return roles;
}

QVariantMap LightingEffectsModel::get(int row) const {
  // A row out of range still yields all three keys, so a caller reading one gets an empty string
  // rather than a missing value.
  if (row < 0 || row >= count())
    return {{"name", QString()}, {"source", QString()}, {"internalName", QString()}};
  const LightingEffectEntry& e = entries_[static_cast<size_t>(row)];
  return {{"name", shownName(e)}, {"source", e.source}, {"internalName", e.internalName}};
}

bool LightingEffectsModel::contains(uint8_t effect) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return e.effect == effect; });
}

void LightingEffectsModel::replace(const std::vector<LightingEffectEntry>& entries) {
  // Qt's row announcements need a last row not below the first, so an empty side is skipped. Going
  // from four rows to three announces removal of 0 to 3, then insertion of 0 to 2. The argument
  // must not be this model's own list, which is cleared before the copy.
  if (!entries_.empty()) {
    beginRemoveRows(QModelIndex(), 0, count() - 1);
    entries_.clear();
    endRemoveRows();
  }
  if (!entries.empty()) {
    beginInsertRows(QModelIndex(), 0, static_cast<int>(entries.size()) - 1);
    entries_ = entries;
    endInsertRows();
  }
}

// ---- LightinEffectsProvider -------------------------------------------------------------------

uint16_t LightinEffectsProvider::productIdOf(int devModel) {
  switch (devModel) {
    case DeviceModelProperty::ModelVelmoraArvo:
      return kProductArvo;
    case DeviceModelProperty::ModelVelmoraBelk:
      return kProductBelk;
    case DeviceModelProperty::ModelVelmoraCindra:
      return kProductCindra;
    case DeviceModelProperty::ModelVelmoraDask:
      return kProductDask;
    case DeviceModelProperty::ModelVelmoraEvrin:
      return kProductEvrin;
    default:
      return kProductNone;
  }
}

// The braces fill logo, ring, notch and common in that order. An empty list marks the zone as
// unsupported in setDevModel: kProductDask has seven ring effects but no notch. Ids without a
// case, kProductArvo among them, get four empty lists.
LightinEffectsProvider::ProductEffects LightinEffectsProvider::effectsOf(uint16_t productId) {
  switch (productId) {
    case kProductBelk:
    case kProductBelkSecond:
      return {{0, 1, 3}, {}, {}, {0, 1, 3}};
    case kProductCindra:
      return {{0, 1, 2, 3}, {}, {}, {0, 1, 2, 3}};
    case kProductDask:
      return {{0, 1, 2, 3}, {0, 1, 2, 3, 4, 5, 6}, {}, {0, 1, 2, 3}};
    case kProductEvrin:
      return {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3}, {0, 1, 2, 3}};
    default:
      return {};
  }
}

void LightinEffectsProvider::setDevModel(DeviceModelProperty::DeviceModel model) {
  if (model == devModel_) return;
  devModel_ = model;
  const ProductEffects lists = effectsOf(productIdOf(model));
  logo_.replace(entriesOf(lists.logo));
  ring_.replace(entriesOf(lists.ring));
  notch_.replace(entriesOf(lists.notch));
  common_.replace(entriesOf(lists.common));
  logoSupported_ = !lists.logo.empty();
  ringSupported_ = !lists.ring.empty();
  notchSupported_ = !lists.notch.empty();
  // Emitted last because the zone support properties notify through this signal, and bindings read
  // the flags as soon as it fires. The current list keeps its rows until the next copy.
  emit devModelChanged(model);
}

bool LightinEffectsProvider::copyCurrentFrom(const LightingEffectsModel& source) {
  // False means that both lists were empty and nothing was touched. An empty source still clears a
  // filled current list and returns true.
  if (source.count() == 0 && current_.count() == 0) return false;
  current_.replace(source.entries());
  return true;
}

// ---- ColorPickerModel -------------------------------------------------------------------------

ColorPickerModel::ColorPickerModel(QObject* parent) : QObject(parent) {
  // Connected in the constructor, so scaleImage runs ahead of slots connected later, and those
  // already find the rescaled picture.
  connect(this, &ColorPickerModel::sourceUrlChanged, this, &ColorPickerModel::scaleImage);
  connect(this, &ColorPickerModel::sourceImageWidthChanged, this, &ColorPickerModel::scaleImage);
  connect(this, &ColorPickerModel::sourceImageHeightChanged, this, &ColorPickerModel::scaleImage);
}

void ColorPickerModel::setSourceUrl(const QString& url) {
  sourceUrl_ = url;
  QString path = url;
  // Dropping three characters keeps the colon: "qrc:/a.png" becomes ":/a.png", the form QImage
  // opens.
  if (path.startsWith(QLatin1String("qrc:"))) path = path.mid(3);  // a resource address as a resource path
  if (path.startsWith(QLatin1String("file://"))) path = path.mid(7);
  QImage loaded(path);
  if (loaded.isNull()) {
    qCritical().noquote() << "Error! Can't load image with " + url + " url!";
    // The old picture is not the one named any more: a click must not pick
    // its colours.
    if (!original_.isNull()) {
      original_ = QImage();
      scaled_ = QImage();
      // Tells bindings on the loaded property that it is now false; scaleImage also runs but
      // returns at once, as there is no original.
      emit sourceUrlChanged();
    }
    return;
  }
  original_ = loaded;
  // Until both width and height are set, colours are picked from the picture at its full size.
  scaled_ = loaded;
  emit sourceUrlChanged();
}

void ColorPickerModel::setSourceImageWidth(int width) {
  if (width <= 0) {
    qCritical() << "Error! Source image width is <= 0";
    return;
  }
  width_ = width;
  emit sourceImageWidthChanged();
}

void ColorPickerModel::setSourceImageHeight(int height) {
  if (height <= 0) {
    qCritical() << "Error! Source image height is <= 0";
    return;
  }
  height_ = height;
  emit sourceImageHeightChanged();
}

void ColorPickerModel::scaleImage() {
  // The setters may come in any order; scaling waits until the picture and both sizes are there.
  if (width_ <= 0 || height_ <= 0 || original_.isNull()) return;
  // Ignoring the aspect ratio makes the result exactly width_ by height_, so view coordinates
  // serve directly as pixel coordinates. Fast transformation does not blend neighbouring pixels,
  // so a picked colour is one the picture contains.
  scaled_ = original_.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  emit imageSet();
}

QColor ColorPickerModel::getPixelRgbValue(int x, int y) const {
  if (scaled_.isNull()) {
    qCritical() << "Error! Source image is NULL!";
    return {};
  }
  // Positions outside the picture give an invalid QColor; at a width of 200, x may run from 0 to
  // 199.
  if (!scaled_.valid(x, y)) return {};
  return scaled_.pixelColor(x, y);
}
