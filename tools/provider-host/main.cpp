// provider-host: binds the HID device-provider library by file name as the
// service does, runs one scenario on a private device simulator and prints every
// callback with the thread it came on.
//
//   provider-host [--devsim PATH] [--library-folder FOLDER]
//
// The scenario: two headsets behind nested hubs and a foreign HID device; start,
// attach the first headset, read input reports, write a padded output report and
// a padded feature report, read a feature report, then unplug the headset.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "modules/deviceprovider/provider_callbacks.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/text.h"

// Checks a provider library by making a change on the simulator and then waiting for the callbacks
// it should cause. Host turns a callback into one printed line and one raised counter through
// emit, on whatever thread the library uses, and main blocks in waitFor until the counter reaches
// the total a step expects. Device changes run as short child processes that share one folder with
// a simulator server, which has to be up before the first of them. A failed step jumps to the
// cleanup at the end of main.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// Guards gThreads and gCounts, and makes the line and the counter of one callback a single step.
std::mutex gLock;
std::condition_variable gSignal;
std::map<std::thread::id, std::string> gThreads;
std::map<std::string, int> gCounts;
std::thread::id gMain;

// A thread is named by the first kind of callback it made, so a later callback
// on another thread than expected shows in the trace.
std::string threadName(const char* role) {
  // The caller must hold gLock, since the lookup may add an entry to gThreads. A thread that first
  // delivered a connection stays "enumeration" even if it later brings an input report.
  auto id = std::this_thread::get_id();
  if (id == gMain) return "host";
  auto it = gThreads.find(id);
  if (it == gThreads.end()) it = gThreads.emplace(id, role).first;
  return it->second;
}

// The line is printed before the counter goes up, both under the lock, so once waitFor returns the
// lines it waited for are already in the output.
void emit(const char* role, const std::string& what, const std::string& counter) {
  std::lock_guard l(gLock);
  std::cout << "[" << threadName(role) << "] " << what << std::endl;
  ++gCounts[counter];
  gSignal.notify_all();
}

// Counters are never reset, so n is a total since the start of the run: the second input report is
// awaited with 2, not 1. A callback that came before the wait still counts. Gives false after ten
// seconds.
bool waitFor(const std::string& counter, int n) {
  std::unique_lock l(gLock);
  return gSignal.wait_for(l, std::chrono::seconds(10), [&] { return gCounts[counter] >= n; });
}

std::string hex(const uint8_t* p, size_t n) {
  std::string s;
  // Two hex digits and the terminator need three bytes; 0x05 becomes "05", so the text is twice as
  // long as the data.
  char t[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(t, sizeof t, "%02x", p[i]);
    s += t;
  }
  return s;
}

std::string describe(const KW::DeviceInfo* i) {
  char ids[16];
  std::snprintf(ids, sizeof ids, "%04x:%04x", i->vendorId, i->productId);
  std::ostringstream o;
  o << "id " << i->id << " " << ids << " \"" << kwplat::toUtf8(i->name) << "\" serial \""
    << kwplat::toUtf8(i->serialNumber) << "\" hid [" << i->devicePath1 << "|" << i->devicePath2 << "] audio ["
    << i->audioPath1 << "|" << i->audioPath2 << "|" << i->audioPath3 << "]";
  return o.str();
}

struct Host : KW::IDeviceConnectionCallback, KW::IDeviceOpenCallback, KW::IDeviceDataCallback {
  std::mutex m;
  std::vector<KW::DeviceInfo> connected;
  void onDeviceConnected(const KW::DeviceInfo* info, uint32_t reason) override {
    {
      // The entry is stored before emit raises "connected", so a waiter that saw the count can
      // index the vector. The lock is dropped first, so m and gLock are never held together.
      std::lock_guard l(m);
      connected.push_back(*info);
    }
    emit("enumeration", "onDeviceConnected reason " + std::to_string(reason) + " " + describe(info), "connected");
  }
  void onDeviceUpdated(const KW::DeviceInfo* info, uint32_t reason) override {
    emit("enumeration", "onDeviceUpdated reason " + std::to_string(reason) + " " + describe(info), "updated");
  }
  void onDeviceDisconnected(const KW::DeviceInfo* info) override {
    emit("enumeration", "onDeviceDisconnected reason " + std::to_string(info->changeReason) + " " + describe(info),
         "disconnected");
  }
  void onDeviceAttached(const KW::DeviceInfo* info, uint32_t error) override {
    emit("host", "onDeviceAttached error " + std::to_string(error) + " " + describe(info), "attached");
  }
  void onDeviceDetached(const KW::DeviceInfo* info) override {
    emit("enumeration", "onDeviceDetached " + describe(info), "detached");
  }
  void onInputReport(const uint8_t* data, size_t length) override {
    // At most four bytes are shown; the length printed before them is the full one.
    emit("read", "onInputReport " + std::to_string(length) + " bytes " + hex(data, std::min<size_t>(length, 4)) + "...",
         "input");
  }
  void onReadError(uint32_t error, uint32_t extended) override {
    emit("read", "onReadError " + std::to_string(error) + " " + std::to_string(extended), "readError");
  }
};

// The first argument is used as the path as it stands, without a PATH search. Gives -1 on failure;
// otherwise the caller has to reap the child with waitpid.
pid_t spawn(const std::vector<std::string>& args, bool quiet) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::string gDevsim, gFolder;

// Splits the line at white space, so "hub 1-1 4" becomes three arguments after the folder; a
// single argument can't contain a space. Waits for the command to end, and only exit code 0 counts
// as success.
bool sim(const std::string& line) {
  std::vector<std::string> args{gDevsim, "--dir", gFolder};
  std::istringstream words(line);
  for (std::string w; words >> w;) args.push_back(w);
  pid_t pid = spawn(args, true);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string simOutput(const std::string& line) {
  std::string cmd = "'" + gDevsim + "' --dir '" + gFolder + "' " + line;
  std::string out;
  if (FILE* f = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    ::pclose(f);
  }
  return out;
}

// Needs a variable named failed and a label named done in the calling function.
#define REQUIRE(cond)                                       \
  do {                                                      \
    if (!(cond)) {                                          \
      std::cerr << "provider-host: failed: " #cond "\n";    \
      failed = true;                                        \
      goto done;                                            \
    }                                                       \
  } while (0)

}  // namespace

int main(int argc, char** argv) {
  gMain = std::this_thread::get_id();
  std::string libraryFolder = kwplat::programFolder();
  gDevsim = KW_DEFAULT_DEVSIM;
  // Options are read in pairs of name and value; an unknown pair is skipped, and so is a last name
  // without a value.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--devsim") gDevsim = argv[i + 1];
    else if (a == "--library-folder") libraryFolder = argv[i + 1];
  }
  char base[] = "/tmp/provider-host-XXXXXX";
  // Replaces the X characters in base itself, so base is the real folder from here on.
  if (!::mkdtemp(base)) return 1;
  gFolder = std::string(base) + "/rt";
  pid_t server = spawn({gDevsim, "--dir", gFolder, "serve"}, true);
  for (int i = 0; i < 500 && !fs::exists(gFolder + "/devsim.sock"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::setenv("KW_DEVSIM_DIR", gFolder.c_str(), 1);

  // These three live outside the inner block because the jump to done leaves that block, and a
  // jump may not enter the scope of an initialised variable.
  bool failed = false;
  kwplat::SharedLibrary lib;
  Host host;
  {
    kw_startEngine_fn* start = nullptr;
    kw_stopEngine_fn* stop = nullptr;
    kw_attachDevice_fn* attach = nullptr;
    kw_writeOutputReport_fn* writeOutput = nullptr;
    kw_writeFeatureReport_fn* writeFeature = nullptr;
    kw_readFeatureReport_fn* readFeature = nullptr;
    kw_setEngineIntSetting_fn* setInt = nullptr;
    kw_engineDescription_fn* description = nullptr;
    char16_t text[32];
    size_t length = 32;
    uint8_t out[3] = {0x01, 0x10, 0x20};
    uint8_t feature[2] = {'O', 0x01};
    uint8_t tooLong[65] = {'O'};
    uint8_t answer[13] = {'N'};
    KW::DeviceInfo first;

    // Tested here rather than right after the spawn, so that a failure still passes through the
    // cleanup.
    REQUIRE(server > 0);
    // The outer hub comes before the one nested in it, and both before the headsets plugged into
    // them.
    REQUIRE(sim("hub 1-1 4") && sim("hub 1-1.2 4"));
    REQUIRE(sim("plug headset-1f47 1-1.2.1 hs1") && sim("plug headset-1f52 1-1.2.3 hs2"));
    REQUIRE(sim("plug tracker 1-2 foreign"));
    REQUIRE(lib.open(libraryFolder + "/" + kwplat::sharedLibraryFileName("Tamsel")) == 0);
    lib.pin();  // as the service does: loaded until the process ends
    REQUIRE(lib.bind("kw_startEngine", start) && lib.bind("kw_stopEngine", stop) && lib.bind("kw_attachDevice", attach));
    REQUIRE(lib.bind("kw_writeOutputReport", writeOutput) && lib.bind("kw_writeFeatureReport", writeFeature));
    REQUIRE(lib.bind("kw_readFeatureReport", readFeature) && lib.bind("kw_setEngineIntSetting", setInt));
    REQUIRE(lib.bind("kw_engineDescription", description));
    REQUIRE(description(text, &length) == 0);
    std::cout << "[host] library \"" << kwplat::toUtf8(text) << "\"" << std::endl;

    REQUIRE(start(&host, &host, &host) == 0);
    std::cout << "[host] started" << std::endl;
    REQUIRE(waitFor("connected", 2));
    {
      std::lock_guard l(host.m);
      // Takes whichever headset was reported first. The steps below push to and unplug hs1, so
      // they rely on that being the one.
      first = host.connected[0];
    }
    REQUIRE(attach(first.id, first.devicePath1) == 0);
    REQUIRE(sim("push hs1 050001") && waitFor("input", 1));
    REQUIRE(sim("push hs1 060203") && waitFor("input", 2));
    // The results of the writes and the read are printed, not required, so an error code shows in
    // the trace and the run goes on.
    std::cout << "[host] writeOutputReport 3 bytes: " << writeOutput(out, sizeof out) << std::endl;
    std::cout << "[host] writeFeatureReport 2 bytes: " << writeFeature(feature, sizeof feature) << std::endl;
    std::cout << "[host] writeFeatureReport 65 bytes: " << writeFeature(tooLong, sizeof tooLong) << std::endl;
    std::cout << "[host] readFeatureReport 13 bytes: " << readFeature(answer, sizeof answer) << " "
              << hex(answer, sizeof answer) << std::endl;
    {
      // A recorded write is a line of hex, two characters to a byte: 128 characters print as 64
      // bytes, and the first 8 show four of them.
      std::istringstream writes(simOutput("writes hs1"));
      for (std::string line; std::getline(writes, line);)
        std::cout << "[devsim] write " << line.size() / 2 << " bytes " << line.substr(0, 8) << "..." << std::endl;
    }
    // Reading off, and one more report to end the read in progress, so the
    // unplug is seen by the monitor first.
    REQUIRE(setInt(u"read_input_data", 0) == 0);
    REQUIRE(sim("push hs1 070000") && waitFor("input", 3));
    REQUIRE(sim("unplug hs1"));
    REQUIRE(waitFor("disconnected", 1) && waitFor("detached", 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a second close would show here
    stop();
    std::cout << "[host] stopped" << std::endl;
  }
done:
  // The test matters: kill with a pid of -1 would signal every process this user may signal.
  if (server > 0) {
    ::kill(server, SIGTERM);
    int status;
    ::waitpid(server, &status, 0);
  }
  std::error_code ec;
  // Runs after the server has ended, as its socket is in this folder. With ec a failed removal
  // doesn't throw or change the exit code.
  fs::remove_all(base, ec);
  return failed ? 1 : 0;
}
