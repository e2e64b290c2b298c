// The serial ports of the simulated bus: a pseudo-terminal per device with a
// serial function, its name in the registry as the system would keep it, and
// one thread that carries the host's bytes to the Bluetooth chip's loader and
// its answers back.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <set>

#include "platform/thread.h"
#include "platform/usb/instance_id.h"
#include "platform/vendor/com_port.h"
#include "platform/win32_error.h"
#include "tools/devsim/sim_bus.h"

namespace err = kwplat::err;

namespace kwsim {

SimBus::~SimBus() {
  {
    std::lock_guard lock(mutex_);
    sink_ = nullptr;
    for (auto& d : devices_) closeSerialLocked(d);
    portsStopping_ = true;
  }
  if (portThread_.joinable()) {
    wakePorts();
    portThread_.join();
  }
  for (int fd : portsToClose_) ::close(fd);
  if (portWake_ >= 0) ::close(portWake_);
}

void SimBus::wakePorts() {
  uint64_t one = 1;
  if (portWake_ >= 0) (void)!::write(portWake_, &one, sizeof one);
}

uint32_t SimBus::openSerialLocked(Device& d) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0) return kwplat::lastErrnoAsWin32();
  char name[64] = {};
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
    const uint32_t rc = kwplat::lastErrnoAsWin32();
    ::close(master);
    return rc;
  }
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    const uint32_t rc = kwplat::lastErrnoAsWin32();
    ::close(master);
    return rc;
  }
  // Bytes pass as they are, in both directions.
  termios t{};
  if (::tcgetattr(slave, &t) == 0) {
    ::cfmakeraw(&t);
    (void)::tcsetattr(slave, TCSANOW, &t);
  }
  Device::SerialPort port;
  port.master = master;
  port.slave = slave;
  port.tty = std::string(name).substr(5);  // below "/dev/"
  // Windows numbers ports from COM3 on for plugged devices; a number stays
  // taken while its device is plugged.
  std::set<uint32_t> used;
  for (const auto& x : devices_)
    if (x.serial) used.insert(x.serial->com);
  for (port.com = 3; used.count(port.com); ++port.com) {
  }
  auto& chip = besChips_[d.key];
  if (!chip) chip = std::make_shared<BesChip>();
  port.chip = chip;
  if (const uint32_t rc = kwplat::serial::registerComPort(kwplat::usb::ttyInstanceId(port.tty), name, port.com))
    std::fprintf(stderr, "devsim: COM%u of %s is not in the registry (error %u)\n", port.com, d.key.c_str(), rc);
  d.serial = std::move(port);
  if (portWake_ < 0) portWake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (!portThread_.joinable()) portThread_ = kwplat::startThread([this] { servePorts(); });
  wakePorts();
  return err::Success;
}

void SimBus::closeSerialLocked(Device& d) {
  if (!d.serial) return;
  (void)kwplat::serial::unregisterComPort(kwplat::usb::ttyInstanceId(d.serial->tty), "/dev/" + d.serial->tty);
  // The port thread may be polling the descriptors: it closes them itself.
  portsToClose_.push_back(d.serial->master);
  portsToClose_.push_back(d.serial->slave);
  d.serial.reset();
  wakePorts();
}

void SimBus::servePorts() {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    std::vector<pollfd> fds;
    int timeoutMs = -1;
    {
      std::lock_guard lock(mutex_);
      if (portsStopping_) return;
      // The host end of a closed master reads as hung up: the device is gone.
      for (int fd : portsToClose_) ::close(fd);
      portsToClose_.clear();
      fds.push_back({portWake_, POLLIN, 0});
      const auto now = Clock::now();
      for (const auto& d : devices_) {
        if (!d.serial) continue;
        // A port still taking in the bytes read last is not read again: the
        // host's writes wait in the line as on a real serial port.
        if (d.serial->readyAt > now) {
          const auto wait = std::chrono::ceil<std::chrono::milliseconds>(d.serial->readyAt - now).count();
          timeoutMs = timeoutMs < 0 ? int(wait) : std::min(timeoutMs, int(wait));
          continue;
        }
        fds.push_back({d.serial->master, POLLIN, 0});
      }
    }
    if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) {
      uint64_t n = 0;
      (void)!::read(portWake_, &n, sizeof n);
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      std::lock_guard lock(mutex_);
      Device* d = nullptr;
      for (auto& x : devices_)
        if (x.serial && x.serial->master == fds[i].fd) d = &x;
      if (!d) continue;  // left the bus meanwhile
      // At most a few milliseconds of the line at once.
      uint8_t buf[512];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) continue;
      d->serial->readyAt =
          Clock::now() + std::chrono::microseconds(uint64_t(n) * 1000000 / kSerialBytesPerSecond);
      deliverLocked(*d, d->serial->chip->onBytes(buf, size_t(n)));
    }
  }
}

void SimBus::deliverLocked(Device& d, const BesChip::Output& out) {
  if (!d.serial) return;
  for (size_t sent = 0; sent < out.bytes.size();) {
    const ssize_t w = ::write(d.serial->master, out.bytes.data() + sent, out.bytes.size() - sent);
    if (w > 0) sent += size_t(w);
    else if (w < 0 && errno != EAGAIN && errno != EINTR) break;
    else {
      pollfd p{d.serial->master, POLLOUT, 0};
      if (::poll(&p, 1, 1000) <= 0) break;
    }
  }
  if (out.powerCut) {
    cutPowerLocked(d);
  } else if (out.reset) {
    d.serial->chip->powerOn();
    const size_t at = d.spec.model.find('@');
    if (at != std::string::npos) (void)replugLocked(d, d.spec.model.substr(at + 1));
  }
}

uint32_t SimBus::releaseBes(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = besChips_.find(key);
  if (it == besChips_.end()) return err::FileNotFound;
  const BesChip::Output out = it->second->release();
  Device* d = findLocked(key);
  if (d && d->serial && d->serial->chip == it->second) deliverLocked(*d, out);
  return err::Success;
}

}  // namespace kwsim
