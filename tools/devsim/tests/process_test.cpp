// The simulator as its own process: another process's simulated backend sees
// its devices, its notifications and its HID reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/devices/device_backend.h"
#include "platform/devices/sim_protocol.h"
#include "platform/process.h"
#include "platform/win32_error.h"
#include "tools/devsim/sim_bus.h"
#include "tools/devsim/testing/devsim_process.h"

using namespace kwplat;
namespace fs = std::filesystem;

namespace {

// Each test gets its own simulator process and a backend in the test process that talks to it
// through sim_.folder(). Tests change devices with cli and look at the effect through backend_, so
// what they check has crossed the process boundary.
class SimulatorProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so TearDown
    // has to cope with a backend_ that was never filled in.
    ASSERT_TRUE(sim_.start()) << "the simulator did not serve";
    ASSERT_EQ(makeSimulatedDeviceBackend(sim_.folder(), backend_), 0u);
  }
  void TearDown() override {
    // The backend goes first, while the simulator still serves, so that nothing in it is released
    // against a stopped process.
    backend_.reset();
    sim_.stop();
  }
  int cli(const std::vector<std::string>& args) { return sim_.cli(args); }

  kwsim::testing::DevsimProcess sim_{KW_DEVSIM_PATH};
  std::shared_ptr<DeviceBackend> backend_;
};

// Collects notifications from the subscription callbacks. The lock lets a callback add an entry
// while the test waits or reads; each entry holds the kind of change and the text "{guid} path".
struct Recorder {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<usb::DeviceChange, std::string>> seen;
  void add(usb::DeviceChange k, const Guid& g, const std::string& path) {
    std::lock_guard l(m);
    seen.push_back({k, guidToString(g) + " " + path});
    cv.notify_all();
  }
  // The count runs from the start of the test because seen is never cleared: after five arrivals,
  // a wait for the five removals has to ask for 10. Returns false after 30 seconds, and at once
  // with true if enough entries are already there.
  bool waitFor(size_t n) {
    std::unique_lock l(m);
    return cv.wait_for(l, std::chrono::seconds(30), [&] { return seen.size() >= n; });
  }
};

TEST_F(SimulatorProcess, PlugAndUnplugReachASubscriber) {
  Recorder all, hidOnly;
  // Declared after the recorders, so destroyed before them: the callbacks hold references to all
  // and hidOnly, which must outlive the subscriptions.
  std::unique_ptr<usb::ISubscription> subAll, subHid;
  // nullopt sets no class filter, so this subscriber sees the device and all its interfaces, while
  // the second one asks for the HID class alone.
  ASSERT_EQ(backend_->notifier->subscribe(std::nullopt,
                                          [&](auto k, const Guid& g, const std::string& p) { all.add(k, g, p); },
                                          subAll), 0u);
  ASSERT_EQ(backend_->notifier->subscribe(devclass::Hid,
                                          [&](auto k, const Guid& g, const std::string& p) { hidOnly.add(k, g, p); },
                                          subHid), 0u);
  ASSERT_EQ(cli({"plug", "headset-1f52", "1-1", "hs"}), 0);
  // Device, card 1 (control, render, capture), HID: one notification each.
  ASSERT_TRUE(all.waitFor(5));
  ASSERT_EQ(cli({"unplug", "hs"}), 0);
  ASSERT_TRUE(all.waitFor(10));
  ASSERT_TRUE(hidOnly.waitFor(2));
  // seen is read directly from here on, so the lock that the callback takes must be held.
  std::lock_guard l(all.m);
  EXPECT_EQ(all.seen[0].first, usb::DeviceChange::Arrival);
  EXPECT_EQ(all.seen[0].second, "{a5dcbf10-6530-11d2-901f-00c04fb951ed} /dev/bus/usb/001/002");
  EXPECT_EQ(all.seen[4].second, "{4d1e55b2-f16f-11cf-88cb-001111000030} /dev/hidraw0");
  // Entries 0 to 4 are the arrivals and 5 to 9 the removals, so entry 5 pairs with 4 and entry 9
  // with 0.
  EXPECT_EQ(all.seen[5].first, usb::DeviceChange::Removal);
  EXPECT_EQ(all.seen[5].second, all.seen[4].second);  // removal in reverse order
  EXPECT_EQ(all.seen[9].second, all.seen[0].second);
  std::lock_guard h(hidOnly.m);
  // One arrival and one removal of the single HID interface; a larger count would mean the class
  // filter let other interfaces through.
  EXPECT_EQ(hidOnly.seen.size(), 2u);
}

TEST_F(SimulatorProcess, HidReportsCrossTheSocket) {
  ASSERT_EQ(cli({"plug", "headset-1f48", "1-2", "hs"}), 0);
  std::unique_ptr<hid::IHidDevice> dev;
  ASSERT_EQ(backend_->hid->open("/dev/hidraw0", true, dev), 0u);
  hid::HidCaps caps;
  ASSERT_EQ(dev->caps(caps), 0u);
  EXPECT_EQ(caps.inputReportLength, 64);

  // Three bytes are pushed, yet the read below returns the full 64 of inputReportLength. Pushing
  // before reading means that the report is already waiting.
  ASSERT_EQ(cli({"push", "hs", "050001"}), 0);
  std::vector<uint8_t> out(512);
  size_t n = 0;
  ASSERT_EQ(dev->read(out, n), 0u);
  EXPECT_EQ(n, 64u);
  EXPECT_EQ(out[0], 0x05);
  EXPECT_EQ(out[2], 0x01);

  std::vector<uint8_t> feature(13, 0);
  feature[0] = 'O';
  feature[1] = 1;
  ASSERT_EQ(dev->setFeature(feature), 0u);
  // Cleared before the second request, so the 1 found in byte 1 must have come from the device and
  // is not left over from the setFeature call. Byte 0 selects the report to fetch.
  feature.assign(13, 0);
  feature[0] = 'N';
  ASSERT_EQ(dev->getFeature(feature, n), 0u);
  EXPECT_EQ(n, 13u);
  EXPECT_EQ(feature[1], 1);  // the headset reports its head-tracking switch

  // Written by the reader thread and looked at only after join, which orders the two accesses, so
  // it need not be atomic.
  uint32_t readResult = 0;
  std::thread reader([&] {
    std::vector<uint8_t> o(512);
    size_t k;
    // With its tracker switched on the headset streams; the read that the
    // unplug ends is the one that matters.
    while ((readResult = dev->read(o, k)) == 0) {
    }
  });
  // Gives the reader time to get into its read loop before the device goes away.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_EQ(cli({"unplug", "hs"}), 0);
  reader.join();
  EXPECT_EQ(readResult, err::DeviceNotConnected);
}

TEST_F(SimulatorProcess, AWithdrawnWriteLeavesTheDeviceUsableAndInputReportsCanBeAskedFor) {
  // The order of the two plugs decides the node names: cx becomes /dev/hidraw0 and cape
  // /dev/hidraw1.
  ASSERT_EQ(cli({"plug", "codec-2085x", "1-2", "cx"}), 0);
  ASSERT_EQ(cli({"plug", "codec-20805", "1-3", "cape"}), 0);
  std::unique_ptr<hid::IHidDevice> cx, cape;
  ASSERT_EQ(backend_->hid->open("/dev/hidraw0", true, cx), 0u);
  ASSERT_EQ(backend_->hid->open("/dev/hidraw1", true, cape), 0u);

  // A write the device does not complete is withdrawn after the wait, and
  // the same connection carries the next write once the device takes it.
  const std::vector<uint8_t> read0 = {0x04, 0x00, 0x01, 0x00, 0x00};
  // The five command bytes are padded with zeros to the 37 bytes of the report, which is also the
  // count a completed write gives back.
  std::vector<uint8_t> report(37, 0);
  std::copy(read0.begin(), read0.end(), report.begin());
  ASSERT_EQ(cli({"fault", "cx", "writeHang", "0"}), 0);
  // Starts at a value that is neither 0 nor 37, so the check after the timeout proves that the
  // failed call set it.
  size_t written = 9;
  EXPECT_EQ(cx->writeWithin(report, written, std::chrono::milliseconds(50)), err::Timeout);
  EXPECT_EQ(written, 0u);
  ASSERT_EQ(cli({"release", "cx"}), 0);
  // The 30 seconds are only an upper limit; the write returns as soon as the released device takes
  // it.
  EXPECT_EQ(cx->writeWithin(report, written, std::chrono::seconds(30)), 0u);
  EXPECT_EQ(written, 37u);

  // The command chip's answer is fetched with get-input-report: the flash id
  // query (0x10B) comes back finished with the id in word 2.
  std::vector<uint8_t> command(62, 0);
  // Byte 0 is the report id and the query starts at byte 2, which puts 0x0B and 0x01 in bytes 4
  // and 5: 0x10B, low byte first.
  command[0] = 1;
  const uint8_t query[] = {0x02, 0x00, 0x0B, 0x01, 0x00, 0x23, 0x2D, 0xB3};
  std::copy(std::begin(query), std::end(query), command.begin() + 2);
  ASSERT_EQ(cape->write(command, written), 0u);
  std::vector<uint8_t> in(62, 0);
  // The caller names the wanted report in byte 0 before the call; the answer then fills the same
  // buffer.
  in[0] = 1;
  size_t n = 0;
  ASSERT_EQ(cape->getInputReport(in, n), 0u);
  EXPECT_EQ(n, 62u);
  // The answer uses the same layout as the command: byte 4 repeats the low byte of the query and
  // the top bit of byte 5 marks it as finished. Words count from byte 6, so word 2 is bytes 10 and
  // 11.
  EXPECT_EQ(in[5] & 0x80, 0x80);  // finished
  EXPECT_EQ(in[4], 0x0B);
  EXPECT_EQ(in[10] | in[11] << 8, 0x871F);
}

TEST_F(SimulatorProcess, TrackerStreamsWhileTrackingIsOn) {
  ASSERT_EQ(cli({"plug", "tracker", "1-1", "tr"}), 0);
  // The pose is set before the stream is switched on, so the first report read already carries it.
  ASSERT_EQ(cli({"orient", "tr", "0.5", "0.5", "0.5", "0.5"}), 0);
  std::unique_ptr<hid::IHidDevice> dev;
  ASSERT_EQ(backend_->hid->open("/dev/hidraw0", true, dev), 0u);
  std::vector<uint8_t> on = {0x07, 0x09, 0x04, 0x00, 0x14, 0x08, 0x08, 0x00, 0x40, 0x00, 0x00, 0x00};
  size_t written = 0;
  ASSERT_EQ(dev->write(on, written), 0u);
  EXPECT_EQ(written, 12u);
  std::vector<uint8_t> out(512);
  size_t n = 0;
  ASSERT_EQ(dev->read(out, n), 0u);
  ASSERT_EQ(n, 54u);
  EXPECT_EQ(out[0], 0x26);
  // The shift binds tighter than the OR, so this is low byte plus high byte times 256: 0x00 and
  // 0x20 give 0x2000, which is 8192.
  EXPECT_EQ(out[10] | out[11] << 8, 8192);  // 0.5 in Q14
}

TEST_F(SimulatorProcess, CliReportsErrors) {
  EXPECT_NE(cli({"plug", "no-such-model"}), 0);
  EXPECT_NE(cli({"unplug", "nothing"}), 0);
  EXPECT_NE(cli({"fault", "usb1", "nonsense", "5"}), 0);
  // The counterpart to the failures above: a valid command exits with 0, so the nonzero results
  // are not just a tool that fails at everything.
  EXPECT_EQ(cli({"models"}), 0);
}

// Uses no fixture, so the help has to work without a running simulator. popen reads standard
// output only, so the text must be printed there and not to standard error.
TEST(SimulatorUsage, ListsEveryCommandAndFaultOperation) {
  FILE* p = ::popen((std::string(KW_DEVSIM_PATH) + " --help").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string text;
  char buf[512];
  // Reads to end of file before pclose, so the child can write all its text and its real exit
  // status is seen.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  EXPECT_EQ(::pclose(p), 0);
  for (const char* command : {"plug MODEL", "unplug NAME", "fault NAME OP CODE", "every NAME ID MS", "press NAME BUTTON",
                              "pacing NAME", "orient NAME", "writes NAME"})
    EXPECT_NE(text.find(command), std::string::npos) << command << "\n" << text;
  // Takes the names from the simulator's own list, so an operation added there without a word in
  // the usage text fails here. The leading space ties the match to the start of a word.
  for (const std::string& op : kwsim::faultOperations())
    EXPECT_NE(text.find(" " + op), std::string::npos) << op << "\n" << text;
  EXPECT_NE(text.find(" featureHang"), std::string::npos) << text;
}

TEST_F(SimulatorProcess, AnAnswerLargerThanAMessageFailsAtOnce) {
  ASSERT_EQ(cli({"plug", "headset-1f46", "1-1", "dongle"}), 0);
  // The whole wireless flash as hex is 256 KiB of text: more than one message.
  kwplat::SpawnRequest r;
  // Started directly and not through cli, so that the test holds the pid and can put a limit on
  // the wait.
  r.program = KW_DEVSIM_PATH;
  r.args = {"--dir", sim_.folder(), "avnera", "dongle", "dump"};
  r.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Both outputs share one descriptor to /dev/null, so it is closed only once after the spawn.
  r.stderrFd = r.stdoutFd;
  pid_t pid = 0;
  ASSERT_EQ(kwplat::spawnProcess(r, &pid), 0u);
  ::close(r.stdoutFd);
  int status = 0;
  bool ended = false;
  // At most 3000 polls with a pause of 10 ms, about 30 seconds. With WNOHANG waitpid returns 0
  // while the child runs and its pid once it has ended.
  for (int i = 0; i < 3000 && !ended; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(ended) << "the command hung";
  // A child ended by a signal, including the SIGKILL above, fails this check too, because
  // WIFEXITED is false for it.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "an answer that cannot be sent is an error";
  // A part of it still comes back, and the simulator still serves.
  std::string part;
  EXPECT_EQ(sim_.cli({"avnera", "dongle", "dump", "4"}, &part), 0);
  // Six characters are three bytes in hex: 07, 08 and 09.
  EXPECT_EQ(part.substr(0, 6), "070809");
}

TEST(SimulatorFolder, OpenFoldersAreRefused) {
  // mkdtemp writes the chosen name into this array, so it cannot be a string literal. It creates
  // the folder with mode 0700, which is why the test has to open it up first.
  char t[] = "/tmp/kw-devsim-open-XXXXXX";
  std::string dir = ::mkdtemp(t);
  ::chmod(dir.c_str(), 0755);
  std::shared_ptr<DeviceBackend> b;
  // Nobody serves in this folder either, so AccessDenied instead of FileNotFound shows that the
  // permissions are judged first.
  EXPECT_EQ(makeSimulatedDeviceBackend(dir, b), err::AccessDenied);
  ::chmod(dir.c_str(), 0700);
  EXPECT_EQ(makeSimulatedDeviceBackend(dir, b), err::FileNotFound);  // private, but nobody serves there
  // The target is private by now, so the refusal comes from the link itself.
  fs::create_directory_symlink(dir, dir + "-link");
  EXPECT_EQ(makeSimulatedDeviceBackend(dir + "-link", b), err::AccessDenied);
  // Removes the link and not the folder it points to; remove_all then takes the folder.
  fs::remove(dir + "-link");
  fs::remove_all(dir);
}

}  // namespace
