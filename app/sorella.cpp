/*
 * Runs one thread that sleeps in poll on two events, the named one for activation and a private
 * one for stopping. init() starts it; stopBackgroundWork() ends it, called from onQuit() or the
 * destructor.
 */
#include "app/sorella.h"

#include <poll.h>

#include <QDebug>

#include <cstring>

#include "app/startup.h"
#include "common/log.h"

namespace {
std::atomic<Sorella*> g_instance{nullptr};
}

Sorella::Sorella() { g_instance.store(this); }

Sorella::~Sorella() {
  // The thread uses the events and emits on this object, so it is joined first.
  stopBackgroundWork();
  activationEvent_.close();
  instanceLock_.reset();
  Sorella* self = this;
  // Clears the pointer only while it still names this object, sparing a newer instance.
  g_instance.compare_exchange_strong(self, nullptr);
}

Sorella* Sorella::instance() { return g_instance.load(); }

void Sorella::parseArguments(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (!argv[i]) continue;
    if (std::strcmp(argv[i], "-TRAY") == 0)
      isTraySrartup_ = true;
    else if (std::strcmp(argv[i], "-FOREGROUND") == 0)
      isForegroundSrartup_ = true;
  }
}

void Sorella::adoptInstanceLock(std::unique_ptr<kwplat::NamedMutex> lock) { instanceLock_ = std::move(lock); }

void Sorella::init() {
  std::string folder;
  if (sorella::instanceFolder(folder) == 0 &&
      activationEvent_.create(folder, sorella::kActivationEventName) == 0 && stopEvent_.valid()) {
    try {
      activation_ = std::thread([this] { activationThread(); });
    } catch (...) {
      qDebug() << "Failed to create 'Activation'-thread";
    }
  }
}

void Sorella::activationThread() {
  for (;;) {
    pollfd fds[2] = {{activationEvent_.fd(), POLLIN, 0}, {stopEvent_.fd(), POLLIN, 0}};
    if (kwplat::pollFor(fds, kwplat::kInfinite) < 0) return;
    // Checked first, so stopping wins when both events are set.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN) || !activationEvent_.consume()) continue;
    if (KW::isDebugLogEnabled()) KW::LogD() << "Activation requested by another start of the program";
    emit activationRequested();
  }
}

void Sorella::stopBackgroundWork() {
  // False if no thread was started or it was already joined, so repeated calls do nothing.
  if (activation_.joinable()) {
    stopEvent_.set();
    activation_.join();
  }
}
