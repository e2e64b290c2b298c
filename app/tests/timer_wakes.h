// What wakes the GUI thread of a program that shows nothing moving: the timer
// events it handles, counted by receiver.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

namespace sorellatest {

// Watches the application's timer events for as long as it lives. A receiver
// goes by its class, its object name, a QTimer's interval and its parent's
// class, named as it fires: a single-shot timer is gone right after.
class TimerWakes : public QObject {
 public:
  TimerWakes() { QCoreApplication::instance()->installEventFilter(this); }
  ~TimerWakes() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::Timer) return false;
    QString name = QString::fromLatin1(receiver->metaObject()->className());
    if (!receiver->objectName().isEmpty()) name += QLatin1Char('/') + receiver->objectName();
    if (auto* timer = qobject_cast<QTimer*>(receiver)) name += QStringLiteral(" %1 ms").arg(timer->interval());
    if (QObject* parent = receiver->parent())
      name += QLatin1String(" in ") + QString::fromLatin1(parent->metaObject()->className());
    ++timers[name];
    return false;
  }
  // Timer events by receiver since the watch began or was last reset.
  QMap<QString, int> timers;
};

}  // namespace sorellatest
