/*
 * Turns version texts and XML descriptors into values that compare as single integers, then picks
 * from them the update to offer. The parse functions fill a map without duplicates; the select
 * functions work on such entries and never touch a file. Comparison goes through the packed key,
 * where a version with no readable part is 0 and ranks below any other.
 */
#include "app/update/update_versions.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {
// A component above 16 bits would spill into its neighbour in the packed key
// (1.4.7.70000 would rank above 1.4.8.0); it is held at the largest value instead.
uint64_t keyPart(uint64_t v) { return std::min<uint64_t>(v, 0xFFFF); }

// An empty result means only that the file could not be opened. A document without a root element
// gives the callers' loops nothing to visit, and they still return true.
std::optional<QDomElement> openDocument(const QString& localPath, QDomDocument& doc) {
  QFile file(localPath);
  if (!file.open(QIODevice::ReadOnly)) {
    qDebug().noquote() << "Error while loading file " + localPath;
    return std::nullopt;
  }
  doc.setContent(&file);
  return doc.documentElement();
}
}  // namespace

VersionNumber::VersionNumber(uint64_t ma, uint64_t mi, uint64_t pa, uint64_t bu)
    : major(ma),
      minor(mi),
      patch(pa),
      build(bu),
      key(keyPart(ma) << 48 | keyPart(mi) << 32 | keyPart(pa) << 16 | keyPart(bu)) {}

QString VersionNumber::toString() const {
  return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(patch).arg(build);
}

QString ChipVersions::toString() const {
  QStringList parts;
  for (const VersionNumber& v : chips) parts << v.toString();
  return parts.join(QLatin1Char('/'));
}

VersionNumber parseVersionNumber(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
  uint64_t c[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && i < parts.size(); ++i) {
    bool ok = false;
    const qulonglong v = parts[i].toULongLong(&ok, 10);
    c[i] = ok ? v : 0;
  }
  return VersionNumber(c[0], c[1], c[2], c[3]);
}

ChipVersions parseChipVersions(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("(/|:|-| |,|;){1,}"));
  const QStringList parts = text.split(separators, Qt::KeepEmptyParts);
  ChipVersions out;
  for (int i = 0; i < 4 && i < parts.size(); ++i) out.chips[size_t(i)] = parseVersionNumber(parts[i]);
  return out;
}

bool parseSwDescriptor(const QString& localPath, QMultiMap<uint8_t, SwUpdateEntry>& entries) {
  // An empty path leaves the map as it was; a file that cannot be opened leaves it empty.
  if (localPath.isEmpty()) return false;
  entries.clear();
  QDomDocument doc;
  const auto root = openDocument(localPath, doc);
  if (!root) return false;
  for (QDomElement e = root->firstChildElement(QStringLiteral("SwUpdate")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("SwUpdate"))) {
    const QString version = e.attribute(QStringLiteral("Version"));
    const QString path = e.attribute(QStringLiteral("Path"));
    if (version.isEmpty() || path.isEmpty()) continue;
    // Anything but the exact text "x86", a missing attribute included, is filed as x64.
    const uint8_t arch = e.attribute(QStringLiteral("Arch")) == QLatin1String("x86") ? kArchX86 : kArchX64;
    SwUpdateEntry entry{parseVersionNumber(version), parseVersionNumber(e.attribute(QStringLiteral("UpdateFromMinVersion"))),
                        path, e.attribute(QStringLiteral("SHA256CheckSum"))};
    if (!entries.values(arch).contains(entry)) entries.insert(arch, entry);
  }
  return true;
}

bool parseFwDescriptor(const QString& localPath, QMultiMap<QString, FwUpdateEntry>& entries) {
  if (localPath.isEmpty()) return false;
  entries.clear();
  QDomDocument doc;
  const auto root = openDocument(localPath, doc);
  if (!root) return false;
  const auto add = [&](const QString& model, const QDomElement& e, const QString& checksum) {
    const QString version = e.attribute(QStringLiteral("Version"));
    const QString path = e.attribute(QStringLiteral("Path"));
    if (version.isEmpty() || path.isEmpty()) return;
    FwUpdateEntry entry{parseChipVersions(version), parseChipVersions(e.attribute(QStringLiteral("UpdateFromMinVersion"))),
                        path, checksum};
    if (!entries.values(model).contains(entry)) entries.insert(model, entry);
  };
  for (QDomElement e = root->firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    const QString model = e.attribute(QStringLiteral("Model"));
    if (model.isEmpty()) continue;
    if (e.tagName() == QLatin1String("FwUpdate")) {
      add(model, e, e.attribute(QStringLiteral("SHA256CheckSum")));
    } else if (e.tagName() == QLatin1String("Device")) {
      // Entries inside a Device share its model and checksum; a checksum on the inner element is
      // not read.
      const QString checksum = e.attribute(QStringLiteral("SHA256CheckSum"));
      for (QDomElement c = e.firstChildElement(QStringLiteral("FwUpdate")); !c.isNull();
           c = c.nextSiblingElement(QStringLiteral("FwUpdate")))
        add(model, c, checksum);
    }
  }
  return true;
}

std::optional<SwUpdateEntry> selectSwUpdate(const QMultiMap<uint8_t, SwUpdateEntry>& entries,
                                            const VersionNumber& installed) {
  // values() gives the latest insertion first and the stable sort keeps that among equals. Read
  // from the back, the entry listed first in the descriptor is thus tried first among equal
  // versions.
  QList<SwUpdateEntry> list = entries.values(kArchX64);
  std::stable_sort(list.begin(), list.end(),
                   [](const SwUpdateEntry& a, const SwUpdateEntry& b) { return a.version.key < b.version.key; });
  for (auto it = list.crbegin(); it != list.crend(); ++it) {
    if (it->version.key <= installed.key) break;
    if (it->minVersion.key != 0 && it->minVersion.key > installed.key) continue;
    return *it;
  }
  return std::nullopt;
}

// Counts the chips this entry would raise. A chip the device reports as 0 is not counted, and one
// the entry leaves at 0 cannot exceed the device's.
int upgradeCount(const FwUpdateEntry& entry, const ChipVersions& device) {
  int count = 0;
  for (size_t i = 0; i < 4; ++i) {
    const uint64_t have = device.at(i).key;
    if (have != 0 && have < entry.versions.at(i).key) ++count;
  }
  return count;
}

FwSelection selectFwUpdate(const std::vector<FwUpdateEntry>& entries, const ChipVersions& device) {
  FwSelection out;
  out.ordered = entries;
  const auto before = [&](const FwUpdateEntry& a, const FwUpdateEntry& b) {
    const int ca = upgradeCount(a, device), cb = upgradeCount(b, device);
    if (ca != cb) return ca > cb;
    for (size_t i = 0; i < 4; ++i) {
      const uint64_t va = a.versions.at(i).key, vb = b.versions.at(i).key;
      if (va == 0 || vb == 0 || va == vb) continue;
      return va > vb;
    }
    return false;
  };
  // Insertion sort: stable, and sound although comparing only the chips both
  // entries name is not a strict weak order over every set of entries.
  for (size_t i = 1; i < out.ordered.size(); ++i)
    for (size_t j = i; j > 0 && before(out.ordered[j], out.ordered[j - 1]); --j)
      std::swap(out.ordered[j], out.ordered[j - 1]);
  for (const FwUpdateEntry& e : out.ordered) qDebug().noquote() << e.versions.toString() << upgradeCount(e, device);
  qDebug().noquote() << device.toString();
  for (const FwUpdateEntry& e : out.ordered) {
    // The list is ordered by falling count, so from the first zero on no later entry can raise a
    // chip either.
    if (upgradeCount(e, device) == 0) {
      out.highestAvailable = e.versions.toString();
      return out;
    }
    bool rejected = false;
    // One chip below its minimum rejects the whole entry, and a chip reported as 0 is below any
    // non-zero minimum.
    for (size_t i = 0; i < 4; ++i)
      if (device.at(i).key < e.minVersions.at(i).key) rejected = true;
    if (!rejected) {
      out.update = e;
      return out;
    }
  }
  return out;
}
