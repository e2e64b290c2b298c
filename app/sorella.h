// The application object: the start mode flags the QML shell reads, and the
// activation thread through which a later start of the program brings the
// running instance's window forward.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/instance.h"
#include "platform/sync.h"

class Sorella : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isTraySrartup READ isTraySrartup CONSTANT)
  Q_PROPERTY(bool isForegroundSrartup READ isForegroundSrartup WRITE setForegroundSrartup)

 public:
  Sorella();
  ~Sorella() override;

  static Sorella* instance();

  // Exact, case-sensitive matches of every argument, the program path included.
  void parseArguments(int argc, char** argv);
  // Takes over the single-instance lock that start-up took, so it is held as
  // long as the application object lives.
  void adoptInstanceLock(std::unique_ptr<kwplat::NamedMutex> lock);
  void init();
  void stopBackgroundWork();

  bool isTraySrartup() const { return isTraySrartup_; }
  Q_INVOKABLE bool isForegroundSrartup() const { return isForegroundSrartup_; }
  Q_INVOKABLE void setForegroundSrartup(bool value) { isForegroundSrartup_ = value; }
  Q_INVOKABLE void doActivateBackTasks(bool activate) { emit activateBackTasks(activate); }

 signals:
  void activateBackTasks(bool activate);
  // A later start asked for the window (emitted on the activation thread).
  void activationRequested();

 public slots:
  void onQuit() { stopBackgroundWork(); }

 private:
  void activationThread();

  bool isTraySrartup_ = false;
  bool isForegroundSrartup_ = false;
  std::unique_ptr<kwplat::NamedMutex> instanceLock_;
  kwplat::NamedEvent activationEvent_;
  kwplat::Event stopEvent_{kwplat::Event::Reset::Auto};
  std::thread activation_;
};
