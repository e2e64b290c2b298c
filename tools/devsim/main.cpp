// devsim: the device simulator and its command line.
//
//   devsim [--dir FOLDER] serve [--plug MODEL[@PORT]]... [--script FILE]
//   devsim [--dir FOLDER] script FILE      run a scenario (one command a line; "sleep MS")
//   devsim [--dir FOLDER] watch            print device-interface notifications
//   devsim export-sysfs ROOT MODEL...      write a sysfs tree of plugged models
//   devsim [--dir FOLDER] COMMAND...       plug MODEL [PORT] [NAME] | unplug NAME | hub PORT [PORTS]
//                                          fault NAME OP CODE [ARG] | clear NAME | release NAME
//                                          push NAME HEX [IFACE] | feature NAME HEX | emit NAME ID
//                                          orient NAME W X Y Z
//                                          motion NAME turn x|y|z DEGREES TICKS | motion NAME W,X,Y,Z...
//                                          every NAME ID MS | press NAME BUTTON | pacing NAME
//                                          list | writes NAME | models
//                                          chip NAME dump eeprom|memory|region5 | chip NAME cut N
//                                          chip NAME stuck ADDR MASK VALUE | chip NAME drop N | chip NAME power
//
// FOLDER defaults to $KW_DEVSIM_DIR, else $XDG_RUNTIME_DIR/kw-devsim, else
// /tmp/kw-devsim-<uid>.
#include <unistd.h>

#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/device_backend.h"
#include "platform/devices/sim_protocol.h"
#include "platform/usb/sysfs_tree.h"
#include "platform/win32_error.h"
#include "tools/devsim/server.h"

namespace {

volatile std::sig_atomic_t gStop = 0;

// SIGINT and SIGTERM are taken by sigwait, so the main thread sleeps until one
// comes instead of polling a flag. Blocked before any thread starts listening,
// so every thread inherits the mask and none runs a handler.
void blockStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void waitForStopSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  int sig = 0;
  while (!gStop && sigwait(&set, &sig) != 0) {
  }
  gStop = 1;
}

std::string defaultFolder() {
  if (const char* d = std::getenv("KW_DEVSIM_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) return std::string(x) + "/kw-devsim";
  return "/tmp/kw-devsim-" + std::to_string(::geteuid());
}

int fail(const std::string& what, uint32_t code) {
  std::string text(kwplat::errorText(code));
  std::cerr << "devsim: " << what << ": error " << code << (text.empty() ? "" : " (" + text + ")") << "\n";
  return 1;
}

// One command to a running simulator; prints its answer.
int admin(const std::string& folder, const std::string& line, bool quiet = false) {
  uint32_t rc;
  int fd = kwplat::sim::connectSimulator(folder, rc);
  if (fd < 0) return fail("cannot reach the simulator in " + folder, rc);
  kwplat::wire::Writer w;
  w.u8(static_cast<uint8_t>(kwplat::sim::Op::Admin));
  w.str(line);
  std::vector<uint8_t> reply;
  rc = kwplat::sim::sendMessage(fd, w.data());
  if (!rc) rc = kwplat::sim::receiveMessage(fd, reply);
  ::close(fd);
  if (rc) return fail("no answer", rc);
  kwplat::wire::Reader r(reply);
  uint32_t status = r.u32();
  std::string text = r.str();
  if (!r.ok()) return fail("bad answer", kwplat::err::InvalidData);
  if (status) return fail(line + (text.empty() ? "" : ": " + text), status);
  if (!quiet && !text.empty()) std::cout << text << (text.back() == '\n' ? "" : "\n");
  return 0;
}

// Scenario lines run in order; "sleep MS" pauses; '#' starts a comment.
template <typename Run>
int runScript(const std::string& file, Run run) {
  std::ifstream in(file);
  if (!in) return fail("cannot read " + file, kwplat::err::FileNotFound);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first == "sleep") {
      long ms = -1;
      if (!(words >> ms) || ms < 0) return fail(file + ":" + std::to_string(lineNo) + ": bad sleep", kwplat::err::InvalidParameter);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      continue;
    }
    if (int rc = run(line)) {
      std::cerr << "devsim: stopped at " << file << ":" << lineNo << "\n";
      return rc;
    }
  }
  return 0;
}

int serve(const std::string& folder, const std::vector<std::string>& args) {
  kwsim::SimBus bus;
  kwsim::SimServer server(bus);
  std::vector<std::string> setup;
  std::string script;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--plug" && i + 1 < args.size()) {
      std::string spec = args[++i];
      auto at = spec.find('@');
      setup.push_back("plug " + (at == std::string::npos ? spec : spec.substr(0, at) + " " + spec.substr(at + 1)));
    } else if (args[i] == "--script" && i + 1 < args.size()) {
      script = args[++i];
    } else {
      std::cerr << "devsim: unknown option " << args[i] << "\n";
      return 2;
    }
  }
  for (const auto& line : setup) {
    std::string reply;
    if (uint32_t rc = bus.command(line, reply)) return fail(line + ": " + reply, rc);
  }
  blockStopSignals();
  if (uint32_t rc = server.start(folder)) return fail("cannot serve in " + folder, rc);
  std::cout << "devsim: serving in " << folder << std::endl;
  if (!script.empty()) {
    int rc = runScript(script, [&](const std::string& line) {
      std::string reply;
      uint32_t status = bus.command(line, reply);
      if (status) return fail(line + ": " + reply, status);
      if (!reply.empty()) std::cout << reply << (reply.back() == '\n' ? "" : "\n") << std::flush;
      return 0;
    });
    if (rc) return rc;
  }
  waitForStopSignal();
  server.stop();
  return 0;
}

int watch(const std::string& folder) {
  blockStopSignals();
  std::shared_ptr<kwplat::DeviceBackend> backend;
  if (uint32_t rc = kwplat::makeSimulatedDeviceBackend(folder, backend)) return fail("cannot reach " + folder, rc);
  std::unique_ptr<kwplat::usb::ISubscription> sub;
  uint32_t rc = backend->notifier->subscribe(std::nullopt, [](kwplat::usb::DeviceChange kind, const kwplat::Guid& cls,
                                                              const std::string& path) {
    std::cout << (kind == kwplat::usb::DeviceChange::Arrival ? "arrival " : "removal ") << kwplat::guidToString(cls)
              << " " << path << std::endl;
  }, sub);
  if (rc) return fail("cannot subscribe", rc);
  waitForStopSignal();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string folder = defaultFolder();
  if (args.size() >= 2 && args[0] == "--dir") {
    folder = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty() || args[0] == "--help" || args[0] == "help") {
    std::cout << "usage: devsim [--dir FOLDER] serve [--plug MODEL[@PORT]]... [--script FILE]\n"
                 "       devsim [--dir FOLDER] script FILE | watch | COMMAND...\n"
                 "commands: plug MODEL [PORT] [NAME], unplug NAME, hub PORT [PORTS], fault NAME OP CODE [ARG],\n"
                 "          clear NAME, release NAME, push NAME HEX [IFACE], feature NAME HEX, emit NAME ID,\n"
                 "          orient NAME W X Y Z, motion NAME turn x|y|z DEGREES TICKS,\n"
                 "          motion NAME W,X,Y,Z..., every NAME ID MS, press NAME BUTTON, pacing NAME,\n"
                 "          list, writes NAME, models\n"
                 "fault operations:";
    for (const auto& op : kwsim::faultOperations()) std::cout << " " << op;
    std::cout << "\n";
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "serve") return serve(folder, {args.begin() + 1, args.end()});
  if (args[0] == "watch") return watch(folder);
  if (args[0] == "export-sysfs" && args.size() >= 3) {
    // Writes a sysfs tree of the given models, to check the real backend against.
    kwsim::SimBus bus;
    for (size_t i = 2; i < args.size(); ++i) {
      std::string reply;
      if (uint32_t rc = bus.command("plug " + args[i], reply)) return fail(args[i] + ": " + reply, rc);
    }
    if (uint32_t rc = kwplat::usb::writeSysfsTree(args[1], bus.snapshot())) return fail("cannot write " + args[1], rc);
    return 0;
  }
  if (args[0] == "script" && args.size() == 2)
    return runScript(args[1], [&](const std::string& line) { return admin(folder, line); });
  std::string line;
  for (const auto& a : args) line += (line.empty() ? "" : " ") + a;
  return admin(folder, line);
}
