// The stop signals a session or a person sends the program (SIGTERM when the
// session ends or from `kill`, SIGINT from a terminal, SIGHUP when the
// terminal goes) as a Qt signal on the GUI thread, so that the program ends
// through its own quit path and stores what that path stores, instead of
// ending wherever the signal finds it. The handler only writes the signal's
// number into a pipe; a socket notifier reads it on the GUI thread. Once the
// first one has been read, the actions from before are back, so a second
// signal ends a program whose quit path hangs.
#pragma once

#include <signal.h>

#include <QObject>

#include <initializer_list>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace sorella {

class QuitSignals : public QObject {
  Q_OBJECT

 public:
  explicit QuitSignals(QObject* parent = nullptr);
  // Puts the earlier actions back and closes the pipe.
  ~QuitSignals() override;

  // Catches each of `numbers`; false when the pipe or an action could not be
  // set up (nothing stays caught then). One object catches at a time.
  bool install(std::initializer_list<int> numbers = {SIGTERM, SIGINT, SIGHUP});

 signals:
  // Once, for the first signal that came.
  void quitRequested(int signalNumber);

 private:
  void onReadable();
  void restoreActions();

  int readFd_ = -1;
  int writeFd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::vector<std::pair<int, struct sigaction>> saved_;
  bool requested_ = false;
};

}  // namespace sorella
