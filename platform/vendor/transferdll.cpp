// Our stand-in for the Bluetooth chip maker's download library (see
// transferdll.h); the chip side is devsim's BesChip.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "platform/thread.h"
#include "platform/vendor/bes_download.h"
#include "platform/vendor/com_port.h"
#include "platform/vendor/transferdll.h"

namespace {

using Clock = std::chrono::steady_clock;
// The wait for one answer and the number of sends before a frame is given up; the sync loop in run
// uses its own shorter values.
constexpr int kAnswerMs = 1000;
constexpr int kTries = 3;

struct Download {
  std::string port;  // "COM5"
  bool resetAfter = false;
  std::vector<uint8_t> programmer;
  std::vector<uint8_t> firmware;
};

// Runs one download at a time on a worker thread. start checks the arguments and loads both images
// on the caller's thread, then run drives the port and publishes its steps through set, which
// state and progress read. The mutex guards the state, progress and seen values; stopping_ and
// stopFd_ tell the worker to quit.
class Library {
 public:
  ~Library() { stop(); }
  int start(int argc, char** argv);
  void stop();
  int state() {
    std::unique_lock l(mutex_);
    // The caller polls: a state that is not new yet is waited for briefly, so
    // a change shows as soon as it happens.
    if (state_ == seenState_ && progress_ == seenProgress_)
      changed_.wait_for(l, std::chrono::milliseconds(20), [&] { return state_ != seenState_ || progress_ != seenProgress_; });
    seenState_ = state_;
    seenProgress_ = progress_;
    return state_;
  }
  int progress() {
    std::lock_guard l(mutex_);
    return progress_;
  }

 private:
  // The default progress of -1 leaves the last percentage as it was.
  void set(int state, int progress = -1) {
    std::lock_guard l(mutex_);
    state_ = state;
    if (progress >= 0) progress_ = progress;
    changed_.notify_all();
  }
  void fail(int state) {
    set(state);
    set(bes::ExitInvalid);
  }
  void run(Download d);
  // One frame and its answer: 0 Ack, 1 Nak, -1 no answer, -2 the port is gone
  // or the download was stopped.
  int exchange(int fd, uint8_t type, const std::vector<uint8_t>& payload, besdl::FrameReader& reader,
               int answerMs = kAnswerMs, int tries = kTries);
  bool sendImage(int fd, besdl::FrameReader& reader, uint8_t startType, uint8_t dataType, const std::vector<uint8_t>& image,
                 bool burn);

  std::mutex mutex_;
  std::condition_variable changed_;
  // The seen values start at -1, which differs from the initial 0, so the first poll returns
  // without waiting.
  int state_ = 0, progress_ = 0, seenState_ = -1, seenProgress_ = -1;
  std::thread worker_;
  // An eventfd that is open only while a worker exists; exchange polls it beside the port so that
  // stop can interrupt a wait.
  int stopFd_ = -1;
  std::atomic<bool> stopping_{false};
};

Library& library() {
  static Library l;
  return l;
}

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  // An empty file counts as unreadable, so both images that reach the worker have at least one
  // byte.
  return !out.empty();
}

bool digitsOnly(const std::string& s) {
  if (s.empty() || s.size() > 3) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Returns 0 once the worker is started, which says nothing yet about the download; its outcome
// comes through state. Wrong arguments or an unreadable image give -1 and no worker.
int Library::start(int argc, char** argv) {
  // An earlier worker is ended and joined first, so two downloads do not share the port or the
  // members reset below.
  stop();
  {
    std::lock_guard l(mutex_);
    state_ = progress_ = 0;
    seenState_ = seenProgress_ = -1;
  }
  auto arg = [&](int i) { return argv && argv[i] ? std::string(argv[i]) : std::string(); };
  Download d;
  // The count is tested before argv is indexed. "-C5" selects COM5, "-R1" asks for a restart after
  // the burn, and the text after "-r" and "-b" is the path of the programmer and of the firmware.
  const bool shaped = argc == 5 && argv && arg(0) == "dldtool.exe" && (arg(1) == "-R0" || arg(1) == "-R1") &&
                      arg(2).rfind("-C", 0) == 0 && digitsOnly(arg(2).substr(2)) && arg(3).rfind("-r", 0) == 0 &&
                      arg(4).rfind("-b", 0) == 0;
  if (!shaped || !readFile(arg(3).substr(2), d.programmer) || !readFile(arg(4).substr(2), d.firmware)) {
    fail(bes::ParamParseFailed);
    return -1;
  }
  d.resetAfter = arg(1) == "-R1";
  d.port = "COM" + arg(2).substr(2);
  // Cleared before the thread starts; left over from an earlier stop, it would end the new run
  // during sync.
  stopping_ = false;
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  worker_ = kwplat::startThread([this, d = std::move(d)]() mutable { run(std::move(d)); });
  return 0;
}

void Library::stop() {
  // Nothing to do if no worker was started or it was already joined. A worker that has finished by
  // itself is still joinable and is cleaned up here.
  if (!worker_.joinable()) return;
  // The flag is set before the wake-up, so a worker roused by the eventfd already sees it.
  stopping_ = true;
  uint64_t one = 1;
  (void)!::write(stopFd_, &one, sizeof one);
  // Joined before the eventfd is closed, since the worker may still be polling it.
  worker_.join();
  ::close(stopFd_);
  stopFd_ = -1;
}

int Library::exchange(int fd, uint8_t type, const std::vector<uint8_t>& payload, besdl::FrameReader& reader,
                      int answerMs, int tries) {
  const std::vector<uint8_t> frame = besdl::encode(type, payload);
  // Each attempt sends the whole frame again. This relies on the chip acknowledging a repeated
  // data frame.
  for (int attempt = 0; attempt < tries; ++attempt) {
    for (size_t sent = 0; sent < frame.size();) {
      const ssize_t n = ::write(fd, frame.data() + sent, frame.size() - sent);
      if (n > 0) {
        sent += size_t(n);
        continue;
      }
      // The port is non-blocking, so a full output buffer is normal and is waited out below. If it
      // does not drain within answerMs, the port counts as gone.
      if (n < 0 && errno != EAGAIN && errno != EINTR) return -2;
      pollfd w[2] = {{fd, POLLOUT, 0}, {stopFd_, POLLIN, 0}};
      if (::poll(w, 2, answerMs) <= 0 || (w[1].revents & POLLIN) || (w[0].revents & (POLLHUP | POLLERR))) return -2;
    }
    // The deadline is fixed once per attempt, so late or foreign frames do not prolong the wait.
    const auto until = Clock::now() + std::chrono::milliseconds(answerMs);
    for (;;) {
      besdl::Frame f;
      if (reader.next(f)) {
        // A data frame's first four bytes are its offset, so its answer has 6 payload bytes; Sync
        // has no payload and its answer has 2.
        const size_t echo = std::min<size_t>(4, payload.size());
        if ((f.type == besdl::Ack || f.type == besdl::Nak) && f.payload.size() == 2 + echo && f.payload[0] == type &&
            std::equal(payload.begin(), payload.begin() + long(echo), f.payload.begin() + 2))
          return f.type == besdl::Ack ? 0 : 1;
        continue;  // an answer to something else: a late one, dropped
      }
      const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
      if (left <= 0) break;
      pollfd r[2] = {{fd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
      if (::poll(r, 2, left) < 0 && errno != EINTR) return -2;
      // The eventfd is not read, so it stays readable and later polls return at once too; the flag
      // decides.
      if (stopping_) return -2;
      // Input is read before a hang-up is considered, so an answer that arrived just before the
      // disconnect is still used.
      if (r[0].revents & POLLIN) {
        uint8_t buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) reader.feed(buf, size_t(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR)) return -2;
      } else if (r[0].revents & (POLLHUP | POLLERR)) {
        return -2;  // the device left the bus
      }
    }
  }
  return -1;
}

// Announces size and CRC, then sends the image in order, each piece waiting for its Ack. Any Nak,
// missing answer or stop ends it with false.
bool Library::sendImage(int fd, besdl::FrameReader& reader, uint8_t startType, uint8_t dataType,
                        const std::vector<uint8_t>& image, bool burn) {
  std::vector<uint8_t> head;
  besdl::putU32(head, uint32_t(image.size()));
  besdl::putU32(head, besdl::crc32Of(image));
  if (exchange(fd, startType, head, reader) != 0) return false;
  // An image of 2500 bytes goes out as 1024, 1024 and 452 bytes at offsets 0, 1024 and 2048; when
  // burning, progress then reads 40, 81 and 100.
  for (size_t off = 0; off < image.size(); off += besdl::kChunk) {
    const size_t n = std::min(besdl::kChunk, image.size() - off);
    std::vector<uint8_t> p;
    besdl::putU32(p, uint32_t(off));
    p.insert(p.end(), image.begin() + long(off), image.begin() + long(off + n));
    if (exchange(fd, dataType, p, reader) != 0) return false;
    if (burn) set(bes::BurnProgress, int((off + n) * 100 / image.size()));
  }
  return true;
}

// The worker's whole job: open, sync, load and run the programmer, burn, and restart if asked. The
// steps depend on each other, so the first failure closes the port and ends the run.
void Library::run(Download d) {
  int fd = -1;
  if (kwplat::serial::openComPort(kwplat::toUtf16(d.port), fd) != 0) {
    fail(bes::PortOpenFailed);
    return;
  }
  set(bes::PortOpenSucceed);
  // One reader serves the whole session, so bytes left over from one exchange are there for the
  // next.
  besdl::FrameReader reader;
  set(bes::SyncWait);
  // The ROM loader listens for a while after the chip starts: sync until it
  // answers, for up to five seconds.
  bool synced = false;
  for (int i = 0; i < 25 && !synced && !stopping_; ++i) {
    // 25 rounds of one try and 200 ms each make the five seconds. A Nak or silence leads to
    // another round; -2 ends the loop.
    const int r = exchange(fd, besdl::Sync, {}, reader, 200, 1);
    if (r == -2) break;
    synced = r == 0;
  }
  if (!synced) {
    ::close(fd);
    fail(stopping_ ? bes::ExitUserStop : bes::SyncFailed);
    return;
  }
  set(bes::SyncSucceed);
  if (!sendImage(fd, reader, besdl::ProgrammerStart, besdl::ProgrammerData, d.programmer, false) ||
      exchange(fd, besdl::RunProgrammer, {}, reader) != 0) {
    ::close(fd);
    fail(bes::RunProgrammerFailed);
    return;
  }
  set(bes::RunProgrammerSucceed);
  set(bes::BurnProgress, 0);
  if (!sendImage(fd, reader, besdl::BurnStart, besdl::BurnData, d.firmware, true) ||
      exchange(fd, besdl::BurnEnd, {}, reader) != 0) {
    ::close(fd);
    fail(bes::BurnFailure);
    return;
  }
  // The new image is in place: a lost answer to the restart changes nothing.
  if (d.resetAfter) (void)exchange(fd, besdl::Reset, {}, reader);
  ::close(fd);
  set(bes::BurnComplete, 100);
}

}  // namespace

#define KW_EXPORT extern "C" __attribute__((visibility("default")))

// The exported calls share one Library, so a process has one download at a time, and a new start
// ends the one before.
KW_EXPORT int dldstart(int argc, char** argv) { return library().start(argc, argv); }
// Blocks until the worker has ended; does nothing when there is none.
KW_EXPORT void dldstop() { library().stop(); }
KW_EXPORT int get_notify_from_cext() { return library().state(); }
// Returns at once and does not mark the value as seen, so the next state poll still reports the
// change without delay.
KW_EXPORT int get_burn_progress() { return library().progress(); }

// Bound by the updater but never called: they answer "nothing to report".
KW_EXPORT int handle_buildinfo_to_extend() { return 0; }
KW_EXPORT int sector_gen() { return 0; }
KW_EXPORT int userdata_sector_gen() { return 0; }
KW_EXPORT int get_exit_code() { return 0; }
KW_EXPORT int pyext_get_mcu_test_progress() { return 0; }
KW_EXPORT int pyext_get_calib_value() { return 0; }
KW_EXPORT int verify_lap_is_proper() { return 0; }
KW_EXPORT int set_chiptype_value() { return 0; }
KW_EXPORT int get_chiptype_value() { return 0; }
KW_EXPORT int get_version() { return 0; }
KW_EXPORT int get_BLE_Name() { return 0; }
KW_EXPORT int get_BLE_Addr() { return 0; }
KW_EXPORT int get_BT_Name() { return 0; }
KW_EXPORT int get_BT_Addr() { return 0; }
KW_EXPORT int get_Calib_Value() { return 0; }
KW_EXPORT int get_chip_Uuid() { return 0; }
