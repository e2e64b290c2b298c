/*
 * Turns caught signals into one Qt signal. install() makes a pipe, publishes its write end in
 * gWriteFd and then sets the handler, which may run from that moment on. onReadable() empties the
 * pipe on the notifier's thread and emits. The destructor goes the other way: actions back,
 * descriptor withdrawn, pipe closed.
 */
#include "app/program/quit_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <atomic>
#include <cstring>

#include "common/log.h"

namespace sorella {

namespace {

// The pipe's write end for the handler; -1 when no object catches.
std::atomic<int> gWriteFd{-1};

void onSignal(int signalNumber) {
  // The handler can interrupt code that is about to read errno, and write() may change it.
  const int savedErrno = errno;
  const int fd = gWriteFd.load(std::memory_order_acquire);
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request; nothing is lost by dropping this one.
    (void)!::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {}

QuitSignals::~QuitSignals() {
  restoreActions();
  int expected = writeFd_;
  // Withdraws the descriptor only if it is this object's; another object's stays published.
  if (writeFd_ >= 0) gWriteFd.compare_exchange_strong(expected, -1);
  notifier_.reset();
  if (readFd_ >= 0) ::close(readFd_);
  if (writeFd_ >= 0) ::close(writeFd_);
}

bool QuitSignals::install(std::initializer_list<int> numbers) {
  if (readFd_ >= 0) return false;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (KW::isErrorLogEnabled()) KW::LogE() << "No pipe for the stop signals. Error: " << errno;
    return false;
  }
  int none = -1;
  // The swap from -1 claims the handler for this object and fails if another holds it.
  if (!gWriteFd.compare_exchange_strong(none, fds[1])) {
    ::close(fds[0]);
    ::close(fds[1]);
    if (KW::isErrorLogEnabled()) KW::LogE() << "The stop signals are caught already";
    return false;
  }
  readFd_ = fds[0];
  writeFd_ = fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::onReadable);

  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  // System calls that can be restarted resume after the handler instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int s : numbers) {
    struct sigaction old;
    if (::sigaction(s, &action, &old) != 0) {
      if (KW::isErrorLogEnabled()) KW::LogE() << "Cannot catch signal " << s << ". Error: " << errno;
      restoreActions();
      return false;
    }
    saved_.emplace_back(s, old);
  }
  return true;
}

void QuitSignals::restoreActions() {
  for (auto& [s, old] : saved_) (void)::sigaction(s, &old, nullptr);
  saved_.clear();
}

void QuitSignals::onReadable() {
  unsigned char bytes[64];
  ssize_t n = 0;
  int first = 0;
  // The pipe does not block, so read() fails once it is empty and ends the loop. With SIGTERM (15)
  // and then SIGINT (2) waiting, 15 is reported.
  while ((n = ::read(readFd_, bytes, sizeof bytes)) > 0)
    if (!first) first = bytes[0];
  if (!first || requested_) return;
  requested_ = true;
  // From here on a signal does what it did before: the quit path is under way.
  restoreActions();
  if (KW::isInfoLogEnabled()) KW::LogI() << "Quit requested by signal " << first;
  emit quitRequested(first);
}

}  // namespace sorella
