/*
 * Turns stop signals, session changes and injected controls into calls of one handler, made on the
 * thread that calls run. Other threads only queue their events under a lock and write to an
 * eventfd, which wakes the loop's poll. The service main function runs beside the loop, and
 * reporting StateStopped through setStatus is what ends the loop; a stop control alone does not.
 * The console wait uses the same signal descriptor but looks for a typed line instead of queued
 * events.
 */
#include "platform/service.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <thread>

#include "platform/thread.h"
#include "platform/win32_error.h"

namespace kwplat {
namespace {

// Both the thread mask and the signalfd use this set. They have to agree, since a signal that is
// read from the descriptor but not blocked would still take its normal action.
sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

// Returns -1 on failure. The descriptor is non-blocking so that run can read until nothing is
// left; the signals stay blocked in the calling thread after it is closed.
int openSignalFd() {
  const sigset_t set = stopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

}  // namespace

bool startedByServiceManager(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--service") == 0) return true;
  const char* notify = std::getenv("NOTIFY_SOCKET");
  const char* invocation = std::getenv("INVOCATION_ID");
  // A variable that is set but empty counts as unset.
  return (notify && *notify) || (invocation && *invocation);
}

void blockStopSignals() {
  const sigset_t set = stopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

uint32_t notifyServiceManager(std::string_view state) {
  const char* path = std::getenv("NOTIFY_SOCKET");
  if (!path || !*path) return err::Success;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const size_t len = std::strlen(path);
  // Keeps at least one byte of sun_path free for the terminating zero, which addr{} has already
  // put there.
  if (len >= sizeof addr.sun_path) return err::InvalidParameter;
  std::memcpy(addr.sun_path, path, len);
  if (addr.sun_path[0] == '@') addr.sun_path[0] = '\0';  // abstract namespace
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return lastErrnoAsWin32();
  // Counts only the bytes of the name. In the abstract namespace the length is part of the
  // address, so passing sizeof addr would add trailing zeros and name another socket.
  const socklen_t addrLen = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + len);
  const ssize_t n = ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), addrLen);
  // The error is taken before close, which may overwrite errno.
  const uint32_t rc = n < 0 ? lastErrnoAsWin32() : err::Success;
  ::close(fd);
  return rc;
}

struct ServiceDispatcher::Impl {
  struct Injected {
    uint32_t control, eventType;
    // Borrowed from the caller of injectControl, which stays blocked until the answer is set, so
    // the pointer need only outlive that call.
    void* data;
    std::promise<uint32_t> answer;
  };

  int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  std::atomic<uint32_t> status{service::StateStartPending};
  std::atomic<bool> stopped{false};
  // Guards both queues; status and stopped are atomics and are read without it.
  std::mutex lock;
  std::deque<Injected> injected;
  std::deque<std::pair<uint32_t, SessionNotification>> sessionEvents;  // (event type, record)

  // The eventfd keeps a counter, so a wake sent before the loop reaches poll is not lost, and
  // several wakes merge into one. The loop therefore empties both queues each time it wakes.
  void wake() {
    const uint64_t one = 1;
    (void)!::write(wakeFd, &one, sizeof one);
  }
};

ServiceDispatcher::ServiceDispatcher() : impl_(new Impl) {}
ServiceDispatcher::~ServiceDispatcher() {
  ::close(impl_->wakeFd);
  delete impl_;
}

uint32_t ServiceDispatcher::run(std::function<void()> serviceMain, ControlHandler handler, SessionSource* sessions) {
  const int sigFd = openSignalFd();
  if (sigFd < 0) return lastErrnoAsWin32();

  std::unique_ptr<SessionWatcher> watcher;
  if (sessions) {
    watcher = std::make_unique<SessionWatcher>(*sessions);
    // The callback only queues the event, which keeps the handler on the loop's thread.
    const uint32_t rc = watcher->start([this](SessionEvent e, const UserSession& s) {
      SessionNotification n;
      n.session = s;
      std::lock_guard lock(impl_->lock);
      const uint32_t eventType = e == SessionEvent::Logon     ? service::SessionLogon
                                 : e == SessionEvent::Logoff  ? service::SessionLogoff
                                                              : service::SessionConsoleConnect;
      impl_->sessionEvents.emplace_back(eventType, std::move(n));
      impl_->wake();
    });
    if (rc != err::Success) {
      ::close(sigFd);
      return rc;
    }
  }

  // Started after the signals are blocked, because a new thread inherits its creator's mask, and
  // after the watcher is running, so that the early returns leave no thread to join.
  std::thread mainThread = startThread(std::move(serviceMain));
  while (!impl_->stopped) {
    pollfd fds[2] = {{sigFd, POLLIN, 0}, {impl_->wakeFd, POLLIN, 0}};
    // After EINTR both revents are still 0, so the pass does nothing and the loop polls again.
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      signalfd_siginfo info{};
      while (::read(sigFd, &info, sizeof info) == sizeof info)
        handler(info.ssi_signo == SIGHUP ? service::ControlParamChange : service::ControlStop, 0, nullptr);
    }
    if (fds[1].revents & POLLIN) {
      uint64_t value;
      (void)!::read(impl_->wakeFd, &value, sizeof value);
      // Takes one entry at a time, session events before injected controls, until both queues are
      // empty. The lock is released before each handler call, so other threads can queue more
      // while the handler runs.
      for (;;) {
        std::unique_lock lock(impl_->lock);
        if (!impl_->sessionEvents.empty()) {
          auto [eventType, n] = std::move(impl_->sessionEvents.front());
          impl_->sessionEvents.pop_front();
          lock.unlock();
          handler(service::ControlSessionChange, eventType, &n);
          continue;
        }
        if (!impl_->injected.empty()) {
          Impl::Injected inj = std::move(impl_->injected.front());
          impl_->injected.pop_front();
          lock.unlock();
          inj.answer.set_value(handler(inj.control, inj.eventType, inj.data));
          continue;
        }
        break;
      }
    }
  }
  if (watcher) watcher->stop();
  // Waits for the service main function to return by itself; reporting StateStopped does not end
  // it.
  mainThread.join();
  ::close(sigFd);
  // Controls injected after the stop get no handler.
  std::lock_guard lock(impl_->lock);
  // Each waiting injectControl call needs an answer or it would block for good. Later callers see
  // stopped under this same lock and are refused.
  for (auto& inj : impl_->injected) inj.answer.set_value(err::ServiceNotActive);
  impl_->injected.clear();
  return err::Success;
}

void ServiceDispatcher::setStatus(uint32_t state) {
  impl_->status = state;
  if (state == service::StateRunning) notifyServiceManager("READY=1");
  if (state == service::StateStopPending || state == service::StateStopped) notifyServiceManager("STOPPING=1");
  if (state == service::StateStopped) {
    // Set before the wake; in the other order the loop could wake, find it false and go back to
    // sleep in poll.
    impl_->stopped = true;
    impl_->wake();
  }
}

uint32_t ServiceDispatcher::lastStatus() const { return impl_->status; }

// Blocks until the loop has run the handler, so it must be called from a thread other than the
// loop's, which would otherwise wait for itself.
uint32_t ServiceDispatcher::injectControl(uint32_t control, uint32_t eventType, void* eventData) {
  std::future<uint32_t> answer;
  {
    std::lock_guard lock(impl_->lock);
    if (impl_->stopped) return err::ServiceNotActive;
    impl_->injected.push_back({control, eventType, eventData, {}});
    // Taken while the lock is held, before the loop can move the entry out of the queue.
    answer = impl_->injected.back().answer.get_future();
  }
  impl_->wake();
  return answer.get();
}

ConsoleExit waitForConsoleQuit(int inputFd) {
  const int sigFd = openSignalFd();
  if (sigFd < 0) return ConsoleExit::Error;
  std::string pending;
  bool inputOpen = true;
  ConsoleExit result = ConsoleExit::Error;
  for (;;) {
    // poll skips a negative descriptor. Input that has ended would otherwise report ready every
    // time and keep the loop spinning.
    pollfd fds[2] = {{sigFd, POLLIN, 0}, {inputOpen ? inputFd : -1, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Checked before the input, so a signal wins over a q that arrives with it. SIGHUP ends the
    // wait too.
    if (fds[0].revents & POLLIN) {
      result = ConsoleExit::Signal;
      break;
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[256];
      const ssize_t n = ::read(inputFd, buf, sizeof buf);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        inputOpen = false;  // end of input: only a signal ends the wait now
        continue;
      }
      // Holds an unfinished line between reads, so q and its newline may arrive separately. A last
      // q without a newline does not count.
      pending.append(buf, static_cast<size_t>(n));
      size_t eol;
      bool quit = false;
      while ((eol = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, eol);
        pending.erase(0, eol + 1);
        // Lets a line ending in CR LF match as well: "q\r" becomes "q".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "q") quit = true;
      }
      if (quit) {
        result = ConsoleExit::Quit;
        break;
      }
    }
  }
  ::close(sigFd);
  return result;
}

}  // namespace kwplat
