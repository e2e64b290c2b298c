// The interface languages' translation files: each language the program
// offers loads its translator from the resources, every text of the views has
// a finished translation there, and a translation keeps what the views rely
// on: the placeholders that .arg() fills, the rich-text tags and the line
// breaks the layouts are made for.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include <map>
#include <tuple>

#include <gtest/gtest.h>

#include "app/properties/localization_model.h"

namespace {

struct Message {
  QString translation;
  QString type;  // "unfinished", "vanished", "obsolete" or empty
};
// context, source, disambiguation
using Key = std::tuple<QString, QString, QString>;

struct TsFile {
  QString language;
  std::map<Key, Message> messages;
  QString error;
};

TsFile readTs(const QString& path) {
  TsFile ts;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    ts.error = QStringLiteral("cannot open ") + path;
    return ts;
  }
  QXmlStreamReader xml(&f);
  QString context;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("TS")) {
      ts.language = xml.attributes().value(QLatin1String("language")).toString();
    } else if (xml.name() == QLatin1String("name")) {
      context = xml.readElementText();
    } else if (xml.name() == QLatin1String("message")) {
      QString source, comment;
      Message m;
      while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("source")) {
          source = xml.readElementText();
        } else if (xml.name() == QLatin1String("comment")) {
          comment = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
          m.type = xml.attributes().value(QLatin1String("type")).toString();
          m.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else {
          xml.skipCurrentElement();
        }
      }
      ts.messages[Key{context, source, comment}] = m;
    }
  }
  if (xml.hasError()) ts.error = path + QStringLiteral(": ") + xml.errorString();
  return ts;
}

// What a translation must keep of its source, in any order: "%1" ... and the
// names of the tags.
QStringList placeholders(const QString& text) {
  static const QRegularExpression re(QStringLiteral("%\\d+"));
  QStringList out;
  for (auto it = re.globalMatch(text); it.hasNext();) out << it.next().captured(0);
  out.sort();
  return out;
}

QStringList tags(const QString& text) {
  static const QRegularExpression re(QStringLiteral("</?([A-Za-z][A-Za-z0-9]*)"));
  QStringList out;
  for (auto it = re.globalMatch(text); it.hasNext();) out << it.next().captured(0).toLower();
  out.sort();
  return out;
}

const QString kTranslations = QStringLiteral(SORELLA_SOURCE_DIR "/translations/");

}  // namespace

// The translation files in the tree are exactly the program's languages.
TEST(Translations, OneFileForEachOfferedLanguage) {
  LocalizationModel model;
  ASSERT_EQ(model.count(), 20);
  QStringList offered;
  for (int row = 0; row < model.count(); ++row) offered << model.codeAt(row) + QStringLiteral(".ts");
  offered.sort();
  QStringList files = QDir(kTranslations).entryList({QStringLiteral("*.ts")}, QDir::Files, QDir::Name);
  files.sort();
  EXPECT_EQ(files, offered);
}

// The English file is the reference: lupdate writes every text of the views
// and the C++ into it, so a language that lacks one of its texts shows that
// text in English.
TEST(Translations, EveryLanguageTranslatesEveryTextAndKeepsItsShape) {
  const TsFile english = readTs(kTranslations + QStringLiteral("en.ts"));
  ASSERT_TRUE(english.error.isEmpty()) << english.error.toStdString();
  ASSERT_GT(english.messages.size(), 100u);

  LocalizationModel model;
  for (int row = 0; row < model.count(); ++row) {
    const QString code = model.codeAt(row);
    SCOPED_TRACE(code.toStdString());
    const TsFile ts = readTs(kTranslations + code + QStringLiteral(".ts"));
    ASSERT_TRUE(ts.error.isEmpty()) << ts.error.toStdString();
    // A file copied from another language under this one's name.
    EXPECT_EQ(QLocale(ts.language).language(), QLocale(code).language()) << ts.language.toStdString();

    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translations/") + code + QStringLiteral(".qm")));

    for (const auto& [key, reference] : english.messages) {
      const auto& [context, source, comment] = key;
      const std::string where = (context + QStringLiteral(" \"") + source + QLatin1Char('"')).toStdString();
      const auto it = ts.messages.find(key);
      if (it == ts.messages.end()) {
        ADD_FAILURE() << "missing: " << where;
        continue;
      }
      const Message& m = it->second;
      EXPECT_TRUE(m.type.isEmpty()) << m.type.toStdString() << ": " << where;
      EXPECT_FALSE(m.translation.trimmed().isEmpty()) << "empty: " << where;
      EXPECT_EQ(placeholders(m.translation), placeholders(source))
          << where << " -> \"" << m.translation.toStdString() << '"';
      EXPECT_EQ(tags(m.translation), tags(source)) << where << " -> \"" << m.translation.toStdString() << '"';
      EXPECT_EQ(m.translation.count(QLatin1Char('\n')), source.count(QLatin1Char('\n')))
          << "line breaks: " << where << " -> \"" << m.translation.toStdString() << '"';
      // What the program shows: the compiled file in the resources.
      const QString shown = translator.translate(context.toUtf8().constData(), source.toUtf8().constData(),
                                                 comment.isEmpty() ? nullptr : comment.toUtf8().constData());
      EXPECT_EQ(shown, m.translation) << "in the resources: " << where;
      // The program runs on Linux: a text sends nobody to a facility of
      // another system ("Windows sound settings").
      static const QRegularExpression otherSystem(QStringLiteral("\\bwindows\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
      EXPECT_FALSE(otherSystem.match(m.translation).hasMatch() || otherSystem.match(source).hasMatch())
          << "names Windows: " << where << " -> \"" << m.translation.toStdString() << '"';
    }
    EXPECT_EQ(ts.messages.size(), english.messages.size()) << "texts the program no longer has";
  }
}
