// The interface languages: the list the language selector shows, the
// translator of the chosen one, live retranslation of every qsTr text, and the
// choice kept in the service's per-user settings. GUI thread only.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QTranslator>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/service/meta_types.h"

class QQmlEngine;

class LocalizationModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(int currentItemIndex READ currentItemIndex WRITE setCurrentItemIndexProperty NOTIFY
                 currentItemIndexChanged)
  Q_PROPERTY(VelmoraLanguage currentLanguageId READ currentLanguageId NOTIFY currentItemIndexChanged)
  Q_PROPERTY(QString name READ name NOTIFY nameChanged)

 public:
  enum VelmoraLanguage : uint16_t {
    LastLang = 0,
    EnglishLang = 1033,
    GermanLang = 1031,
    FrenchLang = 1036,
    SpanishLang = 1034,
    SimplifiedChineseLang = 2052,
    TraditionalChineseLang = 31748,
    ItalianLang = 1040,
    RussianLang = 1049,
    KoreanLang = 1042,
    JapaneseLang = 1041,
    PortugueseLang = 2070,
    DanishLang = 1030,
    DutchLang = 1043,
    PolishLang = 1045,
    FinnishLang = 1035,
    NorwayLang = 1044,
    SwedishLang = 1053,
    TurkishLang = 1055,
    HungarianLang = 1038,
    IndonesianLang = 1057,
  };
  Q_ENUM(VelmoraLanguage)
  static constexpr int kNameRole = Qt::UserRole + 1;
  static constexpr uint16_t kAppDefaultLanguage = 1033;

  explicit LocalizationModel(QObject* parent = nullptr);
  ~LocalizationModel() override;

  // The user's interface language as a language id: $KW_UI_LANGUAGE (a locale
  // name, for tests), else the system locale's first UI language.
  static uint16_t userUiLanguage();
  // A locale name ("pt-BR", "de", "zh_TW") as a language id; 0 when unknown.
  static uint16_t languageIdOf(const QString& localeName);
  // The row of the default language for a user interface language id.
  int defaultLanguageRow(uint16_t uiLanguage) const;
  // The row of the language `id`; -1 when the list has none.
  Q_INVOKABLE int rowOf(int id) const;

  // Start-up hand-over: keeps the engine, forgets the current language and
  // selects the default one without storing it in the service.
  void setEngine(QQmlEngine* engine);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(entries_.size()); }
  Q_INVOKABLE QString name() const;
  Q_INVOKABLE int currentItemIndex() const;
  Q_INVOKABLE bool setCurrentItemIndex(int index, bool updateRegistry = true);
  Q_INVOKABLE VelmoraLanguage currentLanguageId() const;
  QString codeAt(int row) const;

 signals:
  void currentItemIndexChanged();
  void popupModeChanged();
  void countChanged();
  void nameChanged();
  void profileReceived();

 public slots:
  void updateLanguage(std::u16string language);
  void getLanguageError();

 private:
  void setCurrentItemIndexProperty(int index) { setCurrentItemIndex(index, true); }

  struct Entry {
    QString name;
    QString code;
    std::unique_ptr<QTranslator> translator;
    uint16_t id;
  };
  std::vector<Entry> entries_;
  QQmlEngine* engine_ = nullptr;
  QString currentCode_;
  int current_ = -1;
};
