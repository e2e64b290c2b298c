/*
 * Judges a name as it is typed and builds numbered names for copies, such as "Game(2)". newName
 * strips the old number, then appendFreeNumber tries candidates against nameCheck_; with an empty
 * nameCheck_ every name counts as free.
 */
#include "app/models/name_validator.h"

NameValidator::NameValidator(int maxLength, int minLength, NameCheck nameCheck, QObject* parent)
    : QValidator(parent),
      nameCheck_(std::move(nameCheck)),
      minLength_(minLength),
      maxLength_(maxLength),
      captureName_(QStringLiteral("number")),
      numberPattern_(QStringLiteral("\\((?<") + captureName_ + QStringLiteral(">\\d+)\\)")) {}

QValidator::State NameValidator::validate(QString& input, int&) const {
  if (input.size() > maxLength_) {
    emit nameExistsSignal(false);
    return Invalid;
  }
  // Intermediate rather than Invalid lets typing go on: "Game " may yet become "Game 2".
  if (input.size() < minLength_ || input.startsWith(QLatin1Char(' ')) || input.endsWith(QLatin1Char(' '))) {
    emit nameExistsSignal(false);
    return Intermediate;
  }
  if (!nameCheck_) return Acceptable;
  const bool exists = nameCheck_(input.trimmed());
  emit nameExistsSignal(exists);
  return exists ? Intermediate : Acceptable;
}

int NameValidator::stripNumberSuffix(QString& name) const {
  QRegularExpressionMatch last;
  auto it = numberPattern_.globalMatch(name);
  while (it.hasNext()) last = it.next();
  if (!last.hasMatch()) return -1;
  const QString digits = last.captured(captureName_);
  bool ok = false;
  const int number = digits.toInt(&ok);
  // Only a number at the very end counts: "Game(2)(7)" gives 7 and leaves "Game(2)", while
  // "Game(2)b" gives -1. Digits too large for an int also give -1.
  if (!ok || !name.endsWith(QLatin1Char('(') + digits + QLatin1Char(')'))) return -1;
  name.truncate(name.size() - digits.size() - 2);
  return number;
}

void NameValidator::appendFreeNumber(QString& name) const {
  for (int i = 1; i <= 99; ++i) {
    const QString candidate = name + QLatin1Char('(') + QString::number(i) + QLatin1Char(')');
    if (!nameCheck_ || !nameCheck_(candidate)) {
      name = candidate;
      return;
    }
  }
}

QString NameValidator::newName(const QString& name) const {
  QString r = name;
  stripNumberSuffix(r);
  appendFreeNumber(r);
  if (r.size() > maxLength_) {
    const int overflowLength = r.size();
    r = name;
    stripNumberSuffix(r);
    // The shortened base is searched afresh and may need a longer number, hence the spare
    // character. With maxLength_ 24 and a base of 23, "(1)" makes 26, so 23 + 24 - 26 - 1 = 20 are
    // kept, and even "(10)" ends at 24.
    int keep = std::max(0, r.size() + maxLength_ - overflowLength - 1);
    // Half of a surrogate pair is no character: the cut takes the whole pair.
    if (keep > 0 && r.at(keep - 1).isHighSurrogate()) --keep;
    r.truncate(keep);
    appendFreeNumber(r);
  }
  return r;
}

bool NameValidator::newNameIsValid(const QString& name) const { return !nameCheck_ || !nameCheck_(name); }
