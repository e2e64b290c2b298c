/*
 * Serves a simulated bus to other processes over a local packet socket. One thread sleeps in
 * poll(), accepts peers, answers requests with calls into the bus and runs the bus's timers. What
 * the bus reports comes back through the sink callbacks, which just queue an event and wake that
 * thread, so connections are touched by it alone while it runs. A connection starts without a role
 * and its first successful request fixes one; a device handle may have a second connection that
 * carries its input reports. A request that hangs is parked on its connection until the bus
 * releases it or, for a write, the client cancels it.
 */
#include "tools/devsim/server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/devices/sim_protocol.h"
#include "platform/paths.h"
#include "platform/thread.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;
namespace sim = kwplat::sim;
namespace wire = kwplat::wire;

namespace kwsim {

namespace {

// Never blocks the server: a client that does not read loses reports, as a
// full kernel ring loses them.
// An answer that cannot go out ends the connection, so that its client sees
// an error at once instead of waiting for good.
void sendNow(int fd, const std::vector<uint8_t>& m) {
  // Shuts down instead of closing, because callers may hold a reference into conns_ or be
  // iterating over it. The next poll() reports the socket, handle() reads 0 bytes and closeConn()
  // does the real cleanup. MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE.
  if (m.size() > sim::kMaxMessage || ::send(fd, m.data(), m.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0)
    (void)::shutdown(fd, SHUT_RDWR);
}
}  // namespace

SimServer::SimServer(SimBus& bus) : bus_(bus) {}

SimServer::~SimServer() { stop(); }

uint32_t SimServer::start(const std::string& folder) {
  // listenFd_ doubles as the running flag: start() refuses while it is set and stop() does nothing
  // while it is -1.
  if (listenFd_ >= 0) return err::AlreadyExists;
  if (uint32_t rc = kwplat::ensurePrivateFolder(folder, 0700)) return rc;
  socketPath_ = folder + "/" + sim::kSocketName;
  // Bound under a scratch name and renamed once it listens: a client that sees
  // the socket's name never finds it refusing connections between bind and
  // listen.
  const std::string scratch = socketPath_ + ".new";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The terminating zero needs a byte too, hence >=. The scratch name is four characters longer
  // than the final one, so this test covers both.
  if (scratch.size() >= sizeof addr.sun_path) return err::FilenameExcedRange;
  std::memcpy(addr.sun_path, scratch.c_str(), scratch.size() + 1);
  for (const std::string& path : {socketPath_, scratch}) {
    struct stat st {};
    // lstat() does not follow a symbolic link, so a link under this name is refused like any other
    // file that is not a socket.
    if (::lstat(path.c_str(), &st) == 0) {
      if (!S_ISSOCK(st.st_mode)) return err::AlreadyExists;
      ::unlink(path.c_str());  // left by a simulator that did not stop cleanly
    }
  }
  listenFd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return kwplat::lastErrnoAsWin32();
  // The rename comes last, so the final name appears only once the socket listens and has mode
  // 0600.
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0 ||
      ::chmod(scratch.c_str(), 0600) != 0 || ::rename(scratch.c_str(), socketPath_.c_str()) != 0) {
    // Read before the cleanup calls, which may overwrite errno.
    uint32_t rc = kwplat::lastErrnoAsWin32();
    ::close(listenFd_);
    ::unlink(scratch.c_str());
    listenFd_ = -1;
    return rc;
  }
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Must be reset before the thread starts, or a start() after a stop() would leave run() at once.
  stopping_ = false;
  bus_.setSink(this);
  thread_ = kwplat::startThread([this] { run(); });
  return err::Success;
}

void SimServer::stop() {
  if (listenFd_ < 0) return;
  bus_.setSink(nullptr);
  // Set before the wake-up is written: in the other order the thread could consume the wake-up,
  // still see false and sleep again, and join() would never return.
  stopping_ = true;
  uint64_t one = 1;
  (void)!::write(wakeFd_, &one, sizeof one);
  thread_.join();
  // The thread has ended, so conns_ can be used here without a lock.
  for (auto& [fd, c] : conns_) ::close(fd);
  conns_.clear();
  ::close(listenFd_);
  ::close(wakeFd_);
  ::unlink(socketPath_.c_str());
  listenFd_ = wakeFd_ = -1;
}

// Queues instead of acting, so a callback raised in the middle of a request cannot close the
// connection that handle() is still using. Wake-ups may merge in the eventfd's counter; that is
// harmless because drainEvents() takes the whole queue.
void SimServer::push(Event e) {
  {
    std::lock_guard lock(eventMutex_);
    events_.push_back(std::move(e));
  }
  uint64_t one = 1;
  (void)!::write(wakeFd_, &one, sizeof one);
}

void SimServer::onReport(uint64_t h, const std::vector<uint8_t>& raw) { push({Event::Report, h, raw, 0, {}, {}}); }
void SimServer::onReadError(uint64_t h, uint32_t code) { push({Event::ReadError, h, {}, code, {}, {}}); }
void SimServer::onGone(uint64_t h) { push({Event::Gone, h, {}, 0, {}, {}}); }
void SimServer::onWritesReleased(uint64_t h) { push({Event::Released, h, {}, 0, {}, {}}); }
void SimServer::onNotify(kwplat::usb::DeviceChange kind, const kwplat::Guid& cls, const std::string& path) {
  push({Event::Notify, 0, {}, static_cast<uint32_t>(kind), cls, path});
}

// The role is part of the key because a handle's own connection and its stream carry the same
// handle number. Returns -1 when there is none.
int SimServer::connOf(uint64_t handle, Role role) const {
  for (const auto& [fd, c] : conns_)
    if (c.role == role && c.handle == handle) return fd;
  return -1;
}

void SimServer::run() {
  while (!stopping_) {
    // Rebuilt every round as connections come and go; slots 0 and 1 are fixed, so clients start at
    // index 2.
    std::vector<pollfd> fds = {{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
    for (const auto& [fd, c] : conns_) fds.push_back({fd, POLLIN, 0});
    // Asleep until a client or a timer of a device needs us: an idle simulator
    // costs nothing.
    int timeout = -1;
    if (auto wake = bus_.nextWake()) {
      const auto left = *wake - std::chrono::steady_clock::now();
      // Rounded up, so 0.4 ms left waits 1 ms instead of spinning with a timeout of 0. The clamp
      // matters for overdue timers: -1.5 ms rounds to -1, which poll() takes as no timeout at all.
      timeout = static_cast<int>(std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
    int rc = ::poll(fds.data(), fds.size(), timeout);
    if (rc < 0 && errno != EINTR) break;
    bus_.runTimers(std::chrono::steady_clock::now());
    // On a timeout or an interrupted call there are no descriptors to serve, but the timers just
    // run may have queued events.
    if (rc <= 0) {
      drainEvents();
      continue;
    }
    if (fds[0].revents) {
      // Reading resets the counter, without which poll() would return at once forever. It precedes
      // the drain, so an event queued later wakes the next round.
      uint64_t v;
      (void)!::read(wakeFd_, &v, sizeof v);
    }
    if (fds[1].revents) accept();
    // Handling one client can close another further down the list, as a handle takes its stream
    // along; the lookup skips those. New clients were accepted before this loop, so a number
    // closed in it is not reused within it.
    for (size_t i = 2; i < fds.size(); ++i)
      if (fds[i].revents && conns_.count(fds[i].fd)) handle(fds[i].fd);
    // Drained after the requests, so a client gets its answer before the events its request
    // caused.
    drainEvents();
  }
}

void SimServer::accept() {
  for (;;) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred cred{};
    socklen_t len = sizeof cred;
    // The call's failure is tested first because cred starts zeroed, and uid 0 would read as root.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || !sim::trustedPeer(cred.uid)) {
      ::close(fd);  // another user may not plug devices into our processes
      continue;
    }
    conns_[fd] = Conn{};
  }
}

void SimServer::closeConn(int fd) {
  auto it = conns_.find(fd);
  if (it == conns_.end()) return;
  // Copied because erase() destroys the entry, and the role and handle are still needed below.
  Conn c = it->second;
  conns_.erase(it);
  ::close(fd);
  // Closing a handle's connection closes the device handle and its stream; closing just the stream
  // leaves the handle open.
  if (c.role == Role::Handle) {
    bus_.closeHid(c.handle);
    int stream = connOf(c.handle, Role::Stream);
    if (stream >= 0) closeConn(stream);
  }
}

void SimServer::handle(int fd) {
  // The packet's size first: most requests are a few bytes.
  const ssize_t size = ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC);
  std::vector<uint8_t> m(size > 0 ? std::min(static_cast<size_t>(size), sim::kMaxMessage) : 1);
  // With MSG_TRUNC the result is the packet's real length, so a value above the buffer size
  // reveals an oversized message. An orderly hang-up gives 0.
  ssize_t n = ::recv(fd, m.data(), m.size(), MSG_TRUNC);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0 || static_cast<size_t>(n) > m.size()) {
    closeConn(fd);
    return;
  }
  m.resize(static_cast<size_t>(n));
  // This reference dies with closeConn(), so every use of bad() returns immediately.
  Conn& c = conns_[fd];
  wire::Reader r(m);
  auto op = static_cast<sim::Op>(r.u8());
  wire::Writer w;
  auto bad = [&] { closeConn(fd); };  // a client that breaks the protocol loses its connection

  if (op == sim::Op::CancelWrite) {
    if (c.role != Role::Handle) return bad();
    // The answer sent below belongs to the parked write; the cancel has none of its own. A release
    // that arrives later finds nothing parked and sends nothing.
    if (!c.parked || c.parkedOp != sim::Op::Write) return;  // the write's answer went already
    c.parked = false;
    w.u32(err::OperationAborted);
    w.u64(0);
    sendNow(fd, w.data());
    return;
  }
  switch (op) {
    case sim::Op::Snapshot: {
      if (c.role != Role::New && c.role != Role::Control) return bad();
      c.role = Role::Control;
      w.u32(0);
      kwplat::usb::encode(w, bus_.snapshot());
      break;
    }
    case sim::Op::Admin: {
      std::string line = r.str();
      if (!r.ok() || (c.role != Role::New && c.role != Role::Control)) return bad();
      c.role = Role::Control;
      std::string reply;
      uint32_t status = bus_.command(line, reply);
      // The status, the text's length and the text must fit one message.
      constexpr size_t kRoom = sim::kMaxMessage - 16;
      // Without this replacement sendNow() would shut the connection down and the client would
      // never learn why.
      if (reply.size() > kRoom) {
        reply = "the answer of " + std::to_string(reply.size()) + " bytes is larger than a message (" +
                std::to_string(kRoom) + " bytes): ask for less";
        status = err::BufferOverflow;
      }
      w.u32(status);
      w.str(reply);
      break;
    }
    case sim::Op::Open: {
      std::string path = r.str();
      bool rw = r.u8() != 0;
      if (!r.ok() || c.role != Role::New) return bad();
      sim::SimOpenInfo info;
      uint64_t h = 0;
      uint32_t rc = bus_.openHid(path, rw, info, h);
      w.u32(rc);
      w.u64(h);
      sim::encode(w, info);
      // A failed open leaves the role unset, so the client may try again on the same connection.
      if (rc == 0) {
        c.role = Role::Handle;
        c.handle = h;
      }
      break;
    }
    case sim::Op::Write: {
      auto bytes = r.bytes();
      if (!r.ok() || c.role != Role::Handle || c.parked) return bad();
      WriteResult res = bus_.write(c.handle, bytes);
      // The bus has already taken the write; its result is kept and sent on release.
      if (res.hang) {
        c.parked = true;
        c.parkedOp = sim::Op::Write;
        c.parkedStatus = res.status;
        c.parkedWritten = res.written;
        return;
      }
      w.u32(res.status);
      w.u64(res.written);
      break;
    }
    case sim::Op::GetFeature: {
      auto bytes = r.bytes();
      if (!r.ok() || c.role != Role::Handle || c.parked) return bad();
      // Unlike a write, a hanging feature transfer has not reached the device yet, so its bytes
      // are kept and run on release.
      if (bus_.featureHangs(c.handle)) return park(c, op, std::move(bytes));
      std::vector<uint8_t> answer;
      w.u32(bus_.getFeature(c.handle, bytes, answer));
      w.bytes(answer);
      break;
    }
    case sim::Op::GetInput: {
      auto bytes = r.bytes();
      if (!r.ok() || c.role != Role::Handle || c.parked) return bad();
      std::vector<uint8_t> answer;
      w.u32(bus_.getInput(c.handle, bytes, answer));
      w.bytes(answer);
      break;
    }
    case sim::Op::SetFeature: {
      auto bytes = r.bytes();
      if (!r.ok() || c.role != Role::Handle || c.parked) return bad();
      if (bus_.featureHangs(c.handle)) return park(c, op, std::move(bytes));
      w.u32(bus_.setFeature(c.handle, bytes));
      break;
    }
    case sim::Op::Stream: {
      uint64_t h = r.u64();
      if (!r.ok() || c.role != Role::New) return bad();
      // The handle must have a live connection of its own, since closing that one is what ends the
      // stream, and it can have one stream at most.
      bool ok = bus_.handleOpen(h) && connOf(h, Role::Stream) < 0 && connOf(h, Role::Handle) >= 0;
      w.u32(ok ? err::Success : err::InvalidHandle);
      if (ok) {
        c.role = Role::Stream;
        c.handle = h;
      }
      break;
    }
    case sim::Op::Subscribe: {
      bool hasFilter = r.u8() != 0;
      std::string filter = r.str();
      kwplat::Guid g;
      if (!r.ok() || c.role != Role::New || (hasFilter && !kwplat::parseGuid(filter, g))) return bad();
      c.role = Role::Subscriber;
      if (hasFilter) c.filter = g;
      w.u32(0);
      break;
    }
    default: return bad();
  }
  sendNow(fd, w.data());
}

void SimServer::park(Conn& c, sim::Op op, std::vector<uint8_t> request) {
  c.parked = true;
  c.parkedOp = op;
  c.parkedRequest = std::move(request);
}

void SimServer::drainEvents() {
  std::deque<Event> events;
  {
    // Swapped out so the lock is not held while events are handled: bus calls made below may queue
    // new ones, which the next round picks up.
    std::lock_guard lock(eventMutex_);
    events.swap(events_);
  }
  for (auto& e : events) {
    wire::Writer w;
    switch (e.kind) {
      case Event::Report:
      case Event::ReadError: {
        int fd = connOf(e.handle, Role::Stream);
        // Reports for a handle without a stream are dropped, not kept for a later one.
        if (fd < 0) break;
        w.u8(static_cast<uint8_t>(e.kind == Event::Report ? sim::Op::Report : sim::Op::ReadError));
        if (e.kind == Event::Report) w.bytes(e.data);
        else w.u32(e.code);
        sendNow(fd, w.data());
        break;
      }
      case Event::Gone: {
        int fd = connOf(e.handle, Role::Handle);
        if (fd >= 0) closeConn(fd);
        break;
      }
      case Event::Released: {
        int fd = connOf(e.handle, Role::Handle);
        if (fd < 0 || !conns_[fd].parked) break;
        Conn& c = conns_[fd];
        c.parked = false;
        if (c.parkedOp == sim::Op::GetFeature) {
          // A released feature transfer is carried out now, as the device
          // answers it at last.
          std::vector<uint8_t> answer;
          w.u32(bus_.getFeature(c.handle, c.parkedRequest, answer));
          w.bytes(answer);
        } else if (c.parkedOp == sim::Op::SetFeature) {
          w.u32(bus_.setFeature(c.handle, c.parkedRequest));
        } else {
          w.u32(c.parkedStatus);
          w.u64(c.parkedWritten);
        }
        c.parkedRequest.clear();
        sendNow(fd, w.data());
        break;
      }
      case Event::Notify: {
        w.u8(static_cast<uint8_t>(sim::Op::Notify));
        w.u32(e.code);
        w.str(kwplat::guidToString(e.cls));
        w.str(e.path);
        // sendNow() never removes an entry, so a failing subscriber does not disturb this loop.
        for (const auto& [fd, c] : conns_)
          if (c.role == Role::Subscriber && (!c.filter || *c.filter == e.cls)) sendNow(fd, w.data());
        break;
      }
    }
  }
}

}  // namespace kwsim
