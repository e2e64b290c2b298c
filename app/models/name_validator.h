// The check of names typed for new profiles and presets, and the proposal of a
// free numbered name for a copy. Each list model owns one, bound to its own
// "does this name exist" question.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QValidator>

#include <functional>

class NameValidator : public QValidator {
  Q_OBJECT
 public:
  using NameCheck = std::function<bool(const QString&)>;

  NameValidator(int maxLength, int minLength, NameCheck nameCheck, QObject* parent = nullptr);

  State validate(QString& input, int& pos) const override;

  // The name with its number in parentheses replaced by the smallest free one,
  // starting at 1; the base is shortened where the result would be too long.
  Q_INVOKABLE QString newName(const QString& name) const;
  // Whether no item has this exact name.
  Q_INVOKABLE bool newNameIsValid(const QString& name) const;

  int maxLength() const { return maxLength_; }
  int minLength() const { return minLength_; }

  // Cuts a trailing "(digits)" off the name and returns its number, or -1
  // (the name unchanged) when the name does not end with one.
  int stripNumberSuffix(QString& name) const;
  // Appends "(i)" for the first i in 1..99 that gives a free name; the name
  // stays as it was when all 99 are taken.
  void appendFreeNumber(QString& name) const;

 signals:
  void nameExistsSignal(bool exists) const;

 private:
  NameCheck nameCheck_;
  int minLength_;
  int maxLength_;
  QString captureName_;
  QRegularExpression numberPattern_;
};

Q_DECLARE_METATYPE(NameValidator*)
