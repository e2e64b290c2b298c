/*
 * Builds the list of interface languages, works out which one suits the user and swaps translators
 * when the choice changes. languageIdOf turns a locale name into an id, defaultLanguageRow turns
 * the id into a row, and setCurrentItemIndex applies the row; it is the one place that installs a
 * translator. Nothing can be selected until setEngine has supplied the QML engine. updateLanguage
 * and getLanguageError later confirm or replace the start-up choice.
 */
#include "app/properties/localization_model.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QQmlEngine>

#include <algorithm>

#include "app/program/constants.h"
#include "app/service/service.h"

LocalizationModel::LocalizationModel(QObject* parent) : QAbstractListModel(parent) {
  for (const sorella::LanguageEntry& l : sorella::kLanguages) {
    Entry e{QString::fromUtf8(l.nativeName), QString::fromLatin1(l.code), std::make_unique<QTranslator>(),
            l.languageId};
    // A translation that does not load leaves an empty translator in the entry, so the pointer can
    // be used without a check and the language shows the source texts.
    if (!e.translator->load(QStringLiteral(":/translations/") + e.code + QStringLiteral(".qm")))
      e.translator.reset(new QTranslator());
    entries_.push_back(std::move(e));
  }
  if (!entries_.empty()) {
    current_ = 0;
    QCollator collator{QLocale()};
    collator.setNumericMode(true);
    // Row 0 keeps the first language of kLanguages whatever its name; only the rest are sorted, so
    // a row is not an index into kLanguages.
    std::stable_sort(entries_.begin() + 1, entries_.end(),
                     [&](const Entry& a, const Entry& b) { return collator.compare(a.name, b.name) < 0; });
  }
}

LocalizationModel::~LocalizationModel() {
  // Without an engine no translator was installed. Qt keeps only a pointer, so the current one is
  // withdrawn before entries_ frees it.
  if (current_ >= 0 && current_ < count() && engine_)
    QCoreApplication::removeTranslator(entries_[current_].translator.get());
}

uint16_t LocalizationModel::languageIdOf(const QString& localeName) {
  // For example, pt_BR.UTF-8 becomes pt-BR.UTF-8, then pt-BR, then pt-br, which the regional table
  // maps to 0x0416.
  QString n = localeName;
  n.replace(QLatin1Char('_'), QLatin1Char('-'));
  n = n.section(QLatin1Char('.'), 0, 0);  // "de_DE.UTF-8"
  // Regional forms first: Windows gives each its own id.
  static const std::pair<const char*, uint16_t> regional[] = {
      {"pt-br", 0x0416}, {"pt-pt", 0x0816}, {"zh-tw", 0x0404}, {"zh-hk", 0x0C04}, {"zh-mo", 0x1404},
      {"zh-cn", 0x0804}, {"zh-sg", 0x1004}, {"zh-hant", 0x7C04}, {"zh-hans", 0x0804}, {"en-gb", 0x0809},
      {"es-mx", 0x080A}, {"fr-ca", 0x0C0C}, {"de-at", 0x0C07}, {"de-ch", 0x0807}, {"nl-be", 0x0813},
  };
  const QString lower = n.toLower();
  // Matches the name itself or the name followed by a hyphen, so zh-hant-hk matches zh-hant and
  // gives 0x7C04.
  for (const auto& [name, id] : regional)
    if (lower == QLatin1String(name) || lower.startsWith(QLatin1String(name) + QLatin1Char('-'))) return id;
  static const std::pair<const char*, uint16_t> languages[] = {
      {"en", 0x0409}, {"de", 0x0407}, {"fr", 0x040C}, {"es", 0x0C0A}, {"zh", 0x0804}, {"it", 0x0410},
      {"ru", 0x0419}, {"ko", 0x0412}, {"ja", 0x0411}, {"pt", 0x0816}, {"da", 0x0406}, {"nl", 0x0413},
      {"pl", 0x0415}, {"fi", 0x040B}, {"nb", 0x0414}, {"no", 0x0414}, {"nn", 0x0814}, {"sv", 0x041D},
      {"tr", 0x041F}, {"hu", 0x040E}, {"id", 0x0421}, {"cs", 0x0405}, {"sk", 0x041B}, {"el", 0x0408},
      {"uk", 0x0422}, {"ro", 0x0418}, {"bg", 0x0402}, {"he", 0x040D}, {"ar", 0x0401}, {"th", 0x041E},
      {"vi", 0x042A}, {"hr", 0x041A}, {"sl", 0x0424}, {"et", 0x0425}, {"lv", 0x0426}, {"lt", 0x0427},
  };
  // Without a regional match only the part before the first hyphen counts: de-li is looked up as
  // de and gives 0x0407.
  const QString language = lower.section(QLatin1Char('-'), 0, 0);
  for (const auto& [name, id] : languages)
    if (language == QLatin1String(name)) return id;
  return 0;
}

uint16_t LocalizationModel::userUiLanguage() {
  const QByteArray forced = qgetenv("KW_UI_LANGUAGE");
  if (!forced.isEmpty()) return languageIdOf(QString::fromLatin1(forced));
  const QStringList ui = QLocale::system().uiLanguages();
  return ui.isEmpty() ? 0 : languageIdOf(ui.front());
}

int LocalizationModel::rowOf(int id) const {
  for (int i = 0; i < count(); ++i)
    if (entries_[i].id == id) return i;
  return -1;
}

int LocalizationModel::defaultLanguageRow(uint16_t ui) const {
  if (const int row = ui != 0 ? rowOf(ui) : -1; row >= 0) return row;
  // Every Chinese region belongs to one of the two scripts; the primary
  // language alone would pick whichever Chinese row sorts first.
  uint16_t chinese = 0;
  if (ui == 0x0404 || ui == 0x0C04 || ui == 0x1404) chinese = 0x7C04;
  if (ui == 0x0804 || ui == 0x1004) chinese = 0x0804;
  if (const int row = chinese != 0 ? rowOf(chinese) : -1; row >= 0) return row;
  // The low ten bits of a Windows language id are the primary language. 0x0416 and 0x0816 both
  // give 0x016, so a Brazilian user gets a Portuguese row if there is one.
  for (int i = 0; i < count(); ++i)
    if (ui != 0 && (entries_[i].id & 0x3FF) == (ui & 0x3FF)) return i;
  qDebug() << "UI default language is not supported, using app default!";
  // If even the default language has no row, max turns the -1 into row 0.
  return std::max(rowOf(kAppDefaultLanguage), 0);
}

void LocalizationModel::setEngine(QQmlEngine* engine) {
  engine_ = engine;
  currentCode_.clear();
  // The constructor chose row 0 without installing its translator; -1 keeps setCurrentItemIndex
  // from removing one that was not installed.
  current_ = -1;
  setCurrentItemIndex(defaultLanguageRow(userUiLanguage()), false);
}

int LocalizationModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

// The role is ignored, so the display role and kNameRole both give the language's native name.
QVariant LocalizationModel::data(const QModelIndex& index, int) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  return entries_[index.row()].name;
}

QHash<int, QByteArray> LocalizationModel::roleNames() const {
  QHash<int, QByteArray> roles = QAbstractListModel::roleNames();
  roles.insert(kNameRole, "name");
  return roles;
}

QString LocalizationModel::name() const {
  if (current_ < 0 || current_ >= count()) return {};
  return entries_[current_].name;
}

int LocalizationModel::currentItemIndex() const {
  if (entries_.empty()) return -1;
  if (current_ < 0 || current_ >= count()) return 0;
  return current_;
}

LocalizationModel::VelmoraLanguage LocalizationModel::currentLanguageId() const {
  if (current_ < 0 || current_ >= count()) return LastLang;
  return static_cast<VelmoraLanguage>(entries_[current_].id);
}

QString LocalizationModel::codeAt(int row) const {
  return row >= 0 && row < count() ? entries_[row].code : QString();
}

bool LocalizationModel::setCurrentItemIndex(int index, bool updateRegistry) {
  if (index < 0 || index >= count() || entries_.empty() || !engine_) return false;
  // The old translator is removed first, so its texts cannot show through where the new one has
  // gaps. retranslate must follow the installation, since it makes QML evaluate its translated
  // bindings again.
  if (current_ >= 0 && current_ < count()) QCoreApplication::removeTranslator(entries_[current_].translator.get());
  qDebug() << "Set language: " << entries_[index].name;
  QCoreApplication::installTranslator(entries_[index].translator.get());
  engine_->retranslate();
  currentCode_ = entries_[index].code;
  current_ = index;
  if (updateRegistry) sorella::service().setAppLanguage(currentCode_.toStdU16String());
  // Emitted only after currentCode_ and current_ are set, so handlers read the new language.
  emit currentItemIndexChanged();
  emit nameChanged();
  return true;
}

void LocalizationModel::updateLanguage(std::u16string language) {
  const QString code = QString::fromStdU16String(language);
  int row = -1;
  for (int i = 0; i < count(); ++i)
    if (entries_[i].code == code) row = i;
  // The reported language is already showing, so nothing is retranslated and only the arrival of
  // the answer is signalled.
  if (code == currentCode_) {
    emit profileReceived();
    return;
  }
  // The code came in from outside and is applied as it is, so it is not written back to the
  // service.
  if (row >= 0 && setCurrentItemIndex(row, false)) {
    emit profileReceived();
    return;
  }
  // An unknown code falls back to the default language, and true stores that choice in the service
  // in its place.
  if (setCurrentItemIndex(defaultLanguageRow(userUiLanguage()), true)) emit profileReceived();
}

void LocalizationModel::getLanguageError() {
  if (setCurrentItemIndex(defaultLanguageRow(userUiLanguage()), true)) emit profileReceived();
}
