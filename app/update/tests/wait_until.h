// Waiting for a state in the update tests: by a wall-clock deadline, with the
// event loop running, so that a loaded machine gets the whole time (a count of
// passes runs out sooner the faster each pass returns).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace updatetest {

inline bool waitUntil(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  return done();
}

}  // namespace updatetest
