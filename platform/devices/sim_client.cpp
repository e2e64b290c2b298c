// The simulated backend: every operation goes to the device simulator.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/debug_output.h"
#include "platform/devices/device_backend.h"
#include "platform/devices/sim_protocol.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/usb/snapshot_view.h"
#include "platform/win32_error.h"

namespace kwplat::sim {

bool trustedPeer(uint32_t uid) { return uid == 0 || uid == ::geteuid(); }

// Returns a connected descriptor that the caller must close, or -1 with `error` set. The folder is
// checked before the socket is used, the peer only after connecting, because its credentials are
// not known earlier.
int connectSimulator(const std::string& folder, uint32_t& error) {
  struct stat st {};
  if (folder.empty() || ::lstat(folder.c_str(), &st) != 0) {
    // An empty name skips lstat, so errno says nothing about it and a fixed code is used.
    error = folder.empty() ? err::FileNotFound : fromErrno(errno);
    return -1;
  }
  // lstat does not follow a symbolic link, so a link to a folder fails S_ISDIR. One permission bit
  // for group or others is enough to refuse: 0700 passes, while 0750 leaves 050 and fails.
  if (!S_ISDIR(st.st_mode) || !trustedPeer(st.st_uid) || (st.st_mode & 077) != 0) {
    error = err::AccessDenied;
    return -1;
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = folder + "/" + kSocketName;
  // The copy below includes the terminating zero, so a path exactly as long as the array is
  // already too long.
  if (path.size() >= sizeof addr.sun_path) {
    error = err::FilenameExcedRange;
    return -1;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // SOCK_SEQPACKET keeps message boundaries: what one send writes, one receive returns, so the
  // messages need no length in front.
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = fromErrno(errno);
    return -1;
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // A missing socket file and a socket nobody listens on both mean that no simulator is there.
    // errno is read before close, which may change it.
    error = errno == ECONNREFUSED || errno == ENOENT ? err::FileNotFound : fromErrno(errno);
    ::close(fd);
    return -1;
  }
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || !trustedPeer(cred.uid)) {
    error = err::AccessDenied;
    ::close(fd);
    return -1;
  }
  error = err::Success;
  return fd;
}

uint32_t sendMessage(int fd, const std::vector<uint8_t>& m) {
  for (;;) {
    // MSG_NOSIGNAL makes a closed peer show up as EPIPE; without it SIGPIPE would by default end
    // the process.
    ssize_t n = ::send(fd, m.data(), m.size(), MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(m.size())) return err::Success;
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EPIPE || errno == ECONNRESET) ? err::DeviceNotConnected : fromErrno(errno);
  }
}

uint32_t receiveMessage(int fd, std::vector<uint8_t>& m) {
  for (;;) {
    // The packet's size first, so a small answer does not cost a buffer of
    // the largest message.
    ssize_t size = ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC);
    if (size < 0 && errno == EINTR) continue;
    // Room for at least one byte is kept, because a closed connection gives size 0 here and the
    // real receive below must still report it.
    m.resize(size > 0 ? std::min(static_cast<size_t>(size), kMaxMessage) : 1);
    ssize_t n = ::recv(fd, m.data(), m.size(), MSG_TRUNC);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == ECONNRESET ? err::DeviceNotConnected : fromErrno(errno);
    if (n == 0) {
      m.clear();
      return err::DeviceNotConnected;
    }
    // With MSG_TRUNC recv returns the packet's full length, so a value above the buffer size means
    // that the end was cut off.
    if (static_cast<size_t>(n) > m.size()) return err::InvalidData;
    m.resize(static_cast<size_t>(n));
    return err::Success;
  }
}

namespace {

// Waits for `fd` or the cancel eventfd; Cancelled wins. A negative time-out
// waits for good; Timeout when it passes.
uint32_t waitReadable(int fd, int cancelFd, int timeoutMs = -1) {
  // The cancel descriptor is tested first, so a cancel wins even when data is ready too. Any event
  // counts, a hang-up included; the caller's receive then finds out what happened. poll skips
  // negative descriptors.
  pollfd fds[2] = {{cancelFd, POLLIN, 0}, {fd, POLLIN, 0}};
  for (;;) {
    int rc = ::poll(fds, 2, timeoutMs);
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return fromErrno(errno);
    if (rc == 0) return err::Timeout;
    if (fds[0].revents) return err::Cancelled;
    if (fds[1].revents) return err::Success;
  }
}

// One open device over two connections: control_ carries requests and their answers, stream_
// carries input, so a blocked read does not hold up a request. The object owns both descriptors
// and its eventfd. SnapshotHidDevice creates one with -1 for both connections, only to answer from
// info_.
class SimHidDevice : public hid::IHidDevice {
 public:
  SimHidDevice(int control, int stream, SimOpenInfo info)
      : control_(control), stream_(stream), cancelFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), info_(std::move(info)) {
    // A capability error that came with the open replaces the parsing; caps then returns that code
    // with caps_ at its defaults.
    capsStatus_ = info_.capsStatus ? info_.capsStatus : hid::parseReportDescriptor(info_.reportDescriptor, caps_);
  }
  ~SimHidDevice() override {
    if (control_ >= 0) ::close(control_);
    if (stream_ >= 0) ::close(stream_);
    if (cancelFd_ >= 0) ::close(cancelFd_);
  }

  uint32_t caps(hid::HidCaps& out) override {
    out = caps_;
    return capsStatus_;
  }
  uint32_t attributes(hid::HidAttributes& out) override {
    out = {info_.vendorId, info_.productId, info_.versionNumber};
    return info_.attributesStatus;
  }
  uint32_t manufacturer(std::u16string& out) override { return text(info_.manufacturer, out); }
  uint32_t product(std::u16string& out) override { return text(info_.product, out); }
  uint32_t serialNumber(std::u16string& out) override { return text(info_.serial, out); }
  uint32_t indexedString(uint8_t index, std::u16string& out) override {
    for (const auto& [i, t] : info_.indexedStrings)
      if (i == index) return text(t, out);
    out.clear();
    return err::InvalidParameter;
  }

  uint32_t read(std::span<uint8_t> out, size_t& count) override {
    count = 0;
    if (cancelFd_ < 0) return err::NotEnoughMemory;
    if (uint32_t rc = waitReadable(stream_, cancelFd_)) return rc;
    std::vector<uint8_t> m;
    if (uint32_t rc = receiveMessage(stream_, m)) return rc;
    wire::Reader r(m);
    auto op = static_cast<Op>(r.u8());
    // An error code can arrive in place of a report. A code of 0 becomes InvalidData, since the
    // caller would take it for a successful read.
    if (op == Op::ReadError) {
      uint32_t code = r.u32();
      return r.ok() && code ? code : err::InvalidData;
    }
    auto raw = r.bytes();
    if (op != Op::Report || !r.ok()) return err::InvalidData;
    count = hid::shapeInputReport(caps_.usesReportIds, raw, caps_.inputReportLength, out);
    return err::Success;
  }

  uint32_t write(std::span<const uint8_t> report, size_t& written) override {
    return writeWithin(report, written, std::chrono::milliseconds(-1));
  }

  uint32_t writeWithin(std::span<const uint8_t> report, size_t& written, std::chrono::milliseconds wait) override {
    written = 0;
    wire::Writer w;
    w.u8(static_cast<uint8_t>(Op::Write));
    w.bytes(report.data(), report.size());
    std::vector<uint8_t> reply;
    // The wait is capped at 1 << 30 ms, about 12 days, so that it fits the int poll takes. A
    // negative wait passes through unchanged and means no limit, which is how write uses it.
    if (uint32_t rc = request(w, reply, static_cast<int>(std::min<int64_t>(wait.count(), 1 << 30)))) return rc;
    wire::Reader r(reply);
    uint32_t status = r.u32();
    uint64_t n = r.u64();
    if (!r.ok()) return err::InvalidData;
    written = static_cast<size_t>(n);
    // A write the simulator withdrew for us did not complete in time.
    return status == err::OperationAborted ? err::Timeout : status;
  }

  uint32_t getFeature(std::span<uint8_t> data, size_t& count) override {
    return getReport(Op::GetFeature, data, count);
  }
  uint32_t getInputReport(std::span<uint8_t> data, size_t& count) override {
    return getReport(Op::GetInput, data, count);
  }

  // Both report reads come here and differ only in `op`. The buffer's contents go out with the
  // request and the answer is then copied over them. An 8-byte answer to a 64-byte buffer gives a
  // count of 8 and leaves the other 56 bytes as they were; a longer answer is cut to the buffer.
  uint32_t getReport(Op op, std::span<uint8_t> data, size_t& count) {
    count = 0;
    if (data.empty()) return err::InvalidParameter;
    wire::Writer w;
    w.u8(static_cast<uint8_t>(op));
    w.bytes(data.data(), data.size());
    std::vector<uint8_t> reply;
    if (uint32_t rc = request(w, reply)) return rc;
    wire::Reader r(reply);
    uint32_t status = r.u32();
    auto bytes = r.bytes();
    if (!r.ok()) return err::InvalidData;
    if (status) return status;
    count = std::min(bytes.size(), data.size());
    std::memcpy(data.data(), bytes.data(), count);
    return err::Success;
  }

  uint32_t setFeature(std::span<const uint8_t> data) override {
    if (data.empty()) return err::InvalidParameter;
    wire::Writer w;
    w.u8(static_cast<uint8_t>(Op::SetFeature));
    w.bytes(data.data(), data.size());
    std::vector<uint8_t> reply;
    if (uint32_t rc = request(w, reply)) return rc;
    wire::Reader r(reply);
    uint32_t status = r.u32();
    return r.ok() ? status : err::InvalidData;
  }

  // Nothing reads the eventfd back, so it stays signalled: a cancel ends the waits in progress and
  // makes each later read fail with Cancelled as well.
  void cancel() override {
    uint64_t one = 1;
    if (cancelFd_ >= 0) {
      ssize_t rc = ::write(cancelFd_, &one, sizeof one);
      (void)rc;
    }
  }

 private:
  uint32_t text(const std::string& s, std::u16string& out) const {
    out.clear();
    // One status stands for all strings of the device. Without it, an empty string is still an
    // error, so success means there is text.
    if (info_.stringsStatus) return info_.stringsStatus;
    if (s.empty()) return err::GenFailure;
    out = toUtf16(s);
    return err::Success;
  }

  // One request at a time on the control connection. A request that a cancel
  // interrupts leaves its answer unread, so the connection is not used again.
  // A request whose answer does not come within `timeoutMs` (a write) is
  // withdrawn: the simulator answers it at once, or its answer was already on
  // its way; either way exactly one answer is read.
  uint32_t request(const wire::Writer& w, std::vector<uint8_t>& reply, int timeoutMs = -1) {
    // Held from the request to its answer, so that two threads cannot take each other's answers.
    // cancel does not need this lock and can therefore wake a request that is waiting.
    std::lock_guard lock(mutex_);
    if (broken_) return err::Cancelled;
    if (uint32_t rc = sendMessage(control_, w.data())) return rc;
    uint32_t rc = waitReadable(control_, cancelFd_, timeoutMs);
    // Only writeWithin passes a limit, so what is withdrawn here is a write. The second wait has
    // no limit, but a cancel still ends it.
    if (rc == err::Timeout) {
      wire::Writer cancel;
      cancel.u8(static_cast<uint8_t>(Op::CancelWrite));
      if ((rc = sendMessage(control_, cancel.data()))) return rc;
      rc = waitReadable(control_, cancelFd_);
    }
    if (rc) {
      broken_ = true;
      return rc;
    }
    return receiveMessage(control_, reply);
  }

  int control_;
  int stream_;
  int cancelFd_;
  SimOpenInfo info_;
  hid::HidCaps caps_;
  uint32_t capsStatus_ = 0;
  std::mutex mutex_;
  bool broken_ = false;
};

// Opens the device at `path` in the simulator: a control connection and a
// stream connection for its input reports.
uint32_t openRemote(const std::string& folder, const std::string& path, bool readWrite,
                    std::unique_ptr<hid::IHidDevice>& out) {
  out.reset();
  uint32_t error;
  int control = connectSimulator(folder, error);
  if (control < 0) return error;
  wire::Writer w;
  w.u8(static_cast<uint8_t>(Op::Open));
  w.str(path);
  w.u8(readWrite ? 1 : 0);
  std::vector<uint8_t> reply;
  if ((error = sendMessage(control, w.data())) || (error = receiveMessage(control, reply))) {
    ::close(control);
    return error;
  }
  wire::Reader r(reply);
  uint32_t status = r.u32();
  uint64_t handle = r.u64();
  SimOpenInfo info;
  if (!r.ok() || status || !decode(r, info)) {
    ::close(control);
    return r.ok() ? status : err::InvalidData;
  }
  int stream = connectSimulator(folder, error);
  if (stream < 0) {
    ::close(control);
    return error;
  }
  // The handle from the first connection tells the simulator which open this stream belongs to.
  // The acknowledgement is read here, so that read later finds only stream messages.
  wire::Writer s;
  s.u8(static_cast<uint8_t>(Op::Stream));
  s.u64(handle);
  std::vector<uint8_t> ack;
  if ((error = sendMessage(stream, s.data())) || (error = receiveMessage(stream, ack))) {
    ::close(control);
    ::close(stream);
    return error;
  }
  wire::Reader ar(ack);
  status = ar.u32();
  if (!ar.ok() || status) {
    ::close(control);
    ::close(stream);
    return ar.ok() ? status : err::InvalidData;
  }
  // From here on the device owns both descriptors; up to this point each failure has to close them
  // itself.
  out = std::make_unique<SimHidDevice>(control, stream, std::move(info));
  return err::Success;
}

// What an open would hand back, from the snapshot of the walk in progress: the
// same devices, faults included, with no trip to the simulator.
uint32_t openInfoFromSnapshot(const usb::Snapshot& snapshot, const std::string& path, SimOpenInfo& info) {
  const std::string prefix = "/dev/";
  // rfind at position 0 tests for the prefix only. The snapshot's names have no folder, so
  // /dev/hidraw3 is looked up as hidraw3.
  if (path.rfind(prefix, 0) != 0) return err::FileNotFound;
  const std::string node = path.substr(prefix.size());
  // The value of a fault is the code its operation returns; 0 stands for no such fault.
  auto fault = [](const usb::SnapDevice& d, const char* op) {
    auto it = d.faults.find(op);
    return it == d.faults.end() ? 0u : it->second;
  };
  for (const auto& d : snapshot.devices)
    for (const auto& i : d.interfaces)
      for (const auto& h : i.hid) {
        if (h.name != node) continue;
        if (d.faults.count("open")) return fault(d, "open");
        info = {};
        info.reportDescriptor = h.reportDescriptor;
        info.capsStatus = fault(d, "caps");
        info.attributesStatus = fault(d, "attributes");
        info.stringsStatus = fault(d, "strings");
        info.vendorId = d.vendorId();
        info.productId = d.productId();
        // The version needs bytes 12 and 13, low byte first: 0x10 followed by 0x02 gives 0x0210.
        // With a shorter block it stays at its default.
        if (d.descriptors.size() >= 14)
          info.versionNumber = static_cast<uint16_t>(d.descriptors[12] | d.descriptors[13] << 8);
        info.manufacturer = d.manufacturer;
        info.product = d.product;
        info.serial = d.serial;
        return err::Success;
      }
  return err::FileNotFound;
}

// A device opened only to be looked at, as the tree walk does for every HID
// interface: its attributes, capabilities and strings come from the snapshot;
// the simulator is reached only if the holder does I/O after all.
class SnapshotHidDevice : public hid::IHidDevice {
 public:
  SnapshotHidDevice(std::string folder, std::string path, SimOpenInfo info)
      : folder_(std::move(folder)), path_(std::move(path)), meta_(-1, -1, std::move(info)) {}

  uint32_t caps(hid::HidCaps& out) override { return meta_.caps(out); }
  uint32_t attributes(hid::HidAttributes& out) override { return meta_.attributes(out); }
  uint32_t manufacturer(std::u16string& out) override { return meta_.manufacturer(out); }
  uint32_t product(std::u16string& out) override { return meta_.product(out); }
  uint32_t serialNumber(std::u16string& out) override { return meta_.serialNumber(out); }
  // The snapshot does not carry a device's indexed strings; only an open has them.
  uint32_t indexedString(uint8_t index, std::u16string& out) override {
    out.clear();
    if (uint32_t rc = remote()) return rc;
    return device_->indexedString(index, out);
  }
  uint32_t read(std::span<uint8_t> out, size_t& count) override {
    // Set first, so that a failed open leaves a count of 0. remote has released the lock by the
    // time device_ is used, which lets cancel reach a read that blocks.
    count = 0;
    if (uint32_t rc = remote()) return rc;
    return device_->read(out, count);
  }
  uint32_t write(std::span<const uint8_t> report, size_t& written) override {
    written = 0;
    if (uint32_t rc = remote()) return rc;
    return device_->write(report, written);
  }
  uint32_t writeWithin(std::span<const uint8_t> report, size_t& written, std::chrono::milliseconds wait) override {
    written = 0;
    if (uint32_t rc = remote()) return rc;
    return device_->writeWithin(report, written, wait);
  }
  uint32_t getFeature(std::span<uint8_t> data, size_t& count) override {
    count = 0;
    if (uint32_t rc = remote()) return rc;
    return device_->getFeature(data, count);
  }
  uint32_t setFeature(std::span<const uint8_t> data) override {
    if (uint32_t rc = remote()) return rc;
    return device_->setFeature(data);
  }
  uint32_t getInputReport(std::span<uint8_t> data, size_t& count) override {
    count = 0;
    if (uint32_t rc = remote()) return rc;
    return device_->getInputReport(data, count);
  }
  void cancel() override {
    std::lock_guard lock(mutex_);
    // The flag covers a cancel before the first I/O: remote then refuses to open. An open device
    // is cancelled directly, and since its eventfd stays signalled, a cancel that falls between
    // remote and the read still ends that read.
    cancelled_ = true;
    if (device_) device_->cancel();
  }

 private:
  // Opens the device at the first I/O and keeps it. device_ does not change after a success, so
  // the callers may use it without the lock. A failed open leaves it null, and the next call tries
  // again.
  uint32_t remote() {
    std::lock_guard lock(mutex_);
    if (cancelled_) return err::Cancelled;
    if (device_) return err::Success;
    return openRemote(folder_, path_, false, device_);
  }

  std::string folder_;
  std::string path_;
  SimHidDevice meta_;  // answers from the snapshot; never does I/O
  std::mutex mutex_;
  bool cancelled_ = false;
  std::unique_ptr<hid::IHidDevice> device_;
};

class SimHidBackend : public hid::IHidBackend {
 public:
  SimHidBackend(std::string folder, std::shared_ptr<usb::SnapshotView> view)
      : folder_(std::move(folder)), view_(std::move(view)) {}
  uint32_t open(const std::string& path, bool readWrite, std::unique_ptr<hid::IHidDevice>& out) override {
    out.reset();
    // Only a read-only open with a view at hand is answered from the snapshot. An open for writing
    // goes to the simulator at once, so a refusal shows here and not at the first write.
    if (readWrite || !view_) return openRemote(folder_, path, readWrite, out);
    uint32_t status = err::FileNotFound;
    SimOpenInfo info;
    // rc tells whether a snapshot could be had, while status tells what it says about this path.
    if (uint32_t rc = view_->withCurrent([&](const usb::Snapshot& s) { status = openInfoFromSnapshot(s, path, info); }))
      return rc;
    if (status) return status;
    out = std::make_unique<SnapshotHidDevice>(folder_, path, std::move(info));
    return err::Success;
  }

 private:
  std::string folder_;
  std::shared_ptr<usb::SnapshotView> view_;
};

// Sends the Subscribe request on a fresh connection; the connected descriptor
// or -1 with `error` set.
int subscribeOnce(const std::string& folder, const std::optional<Guid>& filter, uint32_t& error) {
  int fd = connectSimulator(folder, error);
  if (fd < 0) return -1;
  wire::Writer w;
  w.u8(static_cast<uint8_t>(Op::Subscribe));
  // This byte says whether a filter is set; without one the string still follows, empty, so the
  // message keeps one layout.
  w.u8(filter ? 1 : 0);
  w.str(filter ? guidToString(*filter) : std::string());
  std::vector<uint8_t> ack;
  if ((error = sendMessage(fd, w.data())) || (error = receiveMessage(fd, ack))) {
    ::close(fd);
    return -1;
  }
  wire::Reader r(ack);
  uint32_t status = r.u32();
  if (!r.ok() || status) {
    ::close(fd);
    error = r.ok() ? status : err::InvalidData;
    return -1;
  }
  return fd;
}

// A subscription outlives a restart of the simulator: when the connection
// ends, it connects and subscribes again until it is stopped.
class SimSubscription : public usb::ISubscription {
 public:
  static constexpr int kRetryMs = 100;

  SimSubscription(int fd, std::string folder, std::optional<Guid> filter, usb::DeviceChangeCallback cb)
      : fd_(fd),
        stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
        folder_(std::move(folder)),
        filter_(std::move(filter)),
        callback_(std::move(cb)) {
    // Started in the body, after the fields that run uses have been set.
    thread_ = startThread([this] { run(); });
  }
  ~SimSubscription() override {
    // The eventfd wakes the thread from its wait in run or reconnect. The descriptors are closed
    // only after the join, when the thread no longer uses them. A callback must not destroy its
    // own subscription, as the thread would then join itself.
    uint64_t one = 1;
    ssize_t rc = ::write(stopFd_, &one, sizeof one);
    (void)rc;
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
    ::close(stopFd_);
  }

 private:
  // False when stopped while waiting.
  bool reconnect() {
    debugOutput(u"[devsim] The device simulator went away; reconnecting to renew the device notifications");
    for (;;) {
      pollfd stop{stopFd_, POLLIN, 0};
      // The wait for a stop is also the pause between attempts: 100 ms without one returns 0 and
      // leads to the next attempt, while a stop ends the loop at once. The first attempt comes
      // after a pause too.
      if (::poll(&stop, 1, kRetryMs) > 0) return false;
      uint32_t error = 0;
      fd_ = subscribeOnce(folder_, filter_, error);
      if (fd_ >= 0) {
        debugOutput(u"[devsim] Reconnected to the device simulator; device notifications renewed");
        return true;
      }
    }
  }

  // Runs on thread_. Until the join only this thread touches fd_, so the field needs no lock. The
  // callback runs here as well, and a slow one holds up the notifications behind it.
  void run() {
    for (;;) {
      if (waitReadable(fd_, stopFd_)) return;
      std::vector<uint8_t> m;
      // Any receive error gives up the connection, an oversized message included. The new
      // subscription stands before Missed is reported, so a change during the rescan that may
      // follow still brings its own notification.
      if (receiveMessage(fd_, m)) {
        ::close(fd_);
        fd_ = -1;
        if (!reconnect()) return;
        // A device plugged while nobody listened (a restarted simulator serves
        // at once) sent its notification to nobody.
        callback_(usb::DeviceChange::Missed, filter_.value_or(Guid{}), {});
        continue;
      }
      wire::Reader r(m);
      auto op = static_cast<Op>(r.u8());
      auto kind = static_cast<usb::DeviceChange>(r.u32());
      std::string cls = r.str();
      std::string path = r.str();
      Guid g;
      // Anything but a well-formed notification is skipped, and the connection stays in use.
      if (op != Op::Notify || !r.ok() || !parseGuid(cls, g)) continue;
      callback_(kind, g, path);
    }
  }
  int fd_;
  int stopFd_;
  std::string folder_;
  std::optional<Guid> filter_;
  usb::DeviceChangeCallback callback_;
  std::thread thread_;
};

class SimNotifier : public usb::IDeviceNotifier {
 public:
  explicit SimNotifier(std::string folder) : folder_(std::move(folder)) {}
  uint32_t subscribe(std::optional<Guid> filter, usb::DeviceChangeCallback cb,
                     std::unique_ptr<usb::ISubscription>& out) override {
    out.reset();
    if (!cb) return err::InvalidParameter;
    uint32_t error = 0;
    // The first subscription is made on the caller's thread, so its error can be returned; later
    // ones are retried in the background. What arrives before the new thread runs waits in the
    // socket.
    const int fd = subscribeOnce(folder_, filter, error);
    if (fd < 0) return error;
    out = std::make_unique<SimSubscription>(fd, folder_, filter, std::move(cb));
    return err::Success;
  }

 private:
  std::string folder_;
};

// Snapshots come over one connection that is opened on first use and again
// after the simulator restarted.
class SnapshotSource {
 public:
  explicit SnapshotSource(std::string folder) : folder_(std::move(folder)) {}
  ~SnapshotSource() {
    if (fd_ >= 0) ::close(fd_);
  }
  uint32_t operator()(usb::Snapshot& out) {
    std::lock_guard lock(mutex_);
    // A connection left from before a restart fails when used; it is closed and the second attempt
    // connects again. A connect that fails returns at once, without another attempt.
    for (int attempt = 0; attempt < 2; ++attempt) {
      uint32_t rc;
      if (fd_ < 0 && (fd_ = connectSimulator(folder_, rc)) < 0) return rc;
      wire::Writer w;
      w.u8(static_cast<uint8_t>(Op::Snapshot));
      std::vector<uint8_t> reply;
      if ((rc = sendMessage(fd_, w.data())) || (rc = receiveMessage(fd_, reply))) {
        ::close(fd_);
        fd_ = -1;
        if (attempt == 0) continue;
        return rc;
      }
      wire::Reader r(reply);
      uint32_t status = r.u32();
      // From here on an error keeps the connection open, because the whole answer has been read
      // and the next request starts afresh.
      if (!r.ok()) return err::InvalidData;
      if (status) return status;
      return usb::decode(r, out) ? err::Success : err::InvalidData;
    }
    return err::DeviceNotConnected;
  }

 private:
  std::string folder_;
  std::mutex mutex_;
  int fd_ = -1;
};

}  // namespace

}  // namespace kwplat::sim

namespace kwplat {

uint32_t makeSimulatedDeviceBackend(const std::string& folder, std::shared_ptr<DeviceBackend>& out) {
  out.reset();
  uint32_t error;
  // This connection only tests that the folder and the peer pass the checks, so that the caller
  // gets an error now and not at the first device call.
  int probe = sim::connectSimulator(folder, error);
  if (probe < 0) return error;
  ::close(probe);
  auto source = std::make_shared<sim::SnapshotSource>(folder);
  // The source holds a mutex and cannot be copied, so the lambda holds a shared pointer to it,
  // which also keeps its connection open as long as the loader exists.
  auto view = std::make_shared<usb::SnapshotView>([source](usb::Snapshot& s) { return (*source)(s); });
  auto b = std::make_shared<DeviceBackend>();
  b->topology = view;
  b->nodes = view;
  // Gets the same view as topology and nodes, so a read-only open looks up its path in the
  // snapshot that they work from.
  b->hid = std::make_shared<sim::SimHidBackend>(folder, view);
  b->notifier = std::make_shared<sim::SimNotifier>(folder);
  b->description = "simulator " + folder;
  out = std::move(b);
  return err::Success;
}

}  // namespace kwplat
