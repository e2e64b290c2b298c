// Sorella's start-up and idle figures against the real service on the device
// simulator (a headset plugged in), on the display of the environment (run it
// under xvfb-run when there is none), and the latency from a service event to
// the QML binding that shows it:
//   time from start to the first frame of the main window (aim: under 1 s)
//   time a second start takes to leave (aim: under 2 s)
//   resident memory after start
//   CPU over 10 s idle (aim: 0 %)
//   event to binding, median and worst of 1000 (aim: under 5 ms)
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/sorella.h"
#include "platform/process.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

pid_t spawn(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& env,
            int stdinFd = -1) {
  kwplat::SpawnRequest r;
  r.program = program;
  r.args = std::move(args);
  r.environment = env;
  r.stdinFd = stdinFd;
  r.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  r.stderrFd = r.stdoutFd;
  pid_t pid = 0;
  const uint32_t rc = kwplat::spawnProcess(r, &pid);
  ::close(r.stdoutFd);
  return rc == 0 ? pid : -1;
}

std::string readUtf16File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::u16string u;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) u.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
  return kwplat::toUtf8(u);
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

uint64_t cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(in)), {});
  const size_t close = s.rfind(')');
  std::istringstream rest(s.substr(close + 2));
  std::string field;
  uint64_t utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return utime + stime;
}

long rssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A service event as the read thread delivers it, to the text of a binding.
void bindingLatency(int argc, char** argv) {
  ::setenv("KW_IPC_DIR", "/nonexistent", 1);  // no service needed: the bridge is driven directly
  QApplication app(argc, argv);
  Sorella application;
  application.init();
  QQmlApplicationEngine engine;
  engine.rootContext()->setContextProperty(QStringLiteral("batteryProperty"), application.batteryProperty().get());
  QQmlComponent c(&engine);
  c.setData("import QtQuick 2.12\nText { text: batteryProperty.batLevel + ' %' }", QUrl());
  std::unique_ptr<QObject> text(c.create());
  std::vector<double> samples;
  Clock::time_point sent;
  int expected = 0;
  QObject::connect(text.get(), SIGNAL(textChanged(QString)), &app, SLOT(quit()));
  for (int i = 1; i <= 1000; ++i) {
    expected = 40 + i % 2;  // alternate between two levels, so every event changes the text
    std::thread reader([&] {
      sent = Clock::now();
      application.callbacks().onBatteryLevelReceived(expected);
    });
    reader.join();
    app.exec();
    samples.push_back(ms(Clock::now() - sent));
  }
  std::sort(samples.begin(), samples.end());
  std::printf("event to binding:       median %.3f ms, worst %.3f ms (aim under 5 ms)\n", samples[samples.size() / 2],
              samples.back());
  application.stopBackgroundWork();
}

}  // namespace

int main(int argc, char** argv) {
  char templ[] = "/tmp/sorella-bench-XXXXXX";
  const std::string root = ::mkdtemp(templ);
  for (const char* d : {"/ipc", "/reg", "/state", "/run", "/user"}) fs::create_directory(root + d);
  fs::permissions(root + "/ipc", fs::perms(0711));
  fs::permissions(root + "/run", fs::perms(0700));
  const std::string sim = root + "/sim";
  const std::string uid = std::to_string(::geteuid());
  std::vector<std::string> env = {"KW_IPC_DIR=" + root + "/ipc", "KW_REGISTRY_ROOT=" + root + "/reg",
                                  "KW_SERVICE_DIR=" + root + "/state", "KW_TEMP_DIR=" + root + "/state",
                                  "KW_SERVICE_UID=" + uid, "KW_DEVSIM_DIR=" + sim, "PATH=/usr/bin:/bin",
                                  "XDG_RUNTIME_DIR=" + root + "/run", "HOME=" + root + "/user"};
  for (const char* pass : {"DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "LIBGL_ALWAYS_SOFTWARE"})
    if (const char* v = std::getenv(pass)) env.push_back(std::string(pass) + "=" + v);

  const pid_t devsim = spawn(KW_DEVSIM_PATH, {"--dir", sim, "serve", "--plug", "headset-1f48"}, env);
  waitFor([&] { return fs::exists(sim + "/devsim.sock"); }, std::chrono::seconds(10));
  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return 1;
  const pid_t maroven = spawn(MAROVEN_PROGRAM, {}, env, in[0]);
  ::close(in[0]);
  waitFor([&] { return fs::exists(root + "/ipc/IPC_A29E63DC-3E4E-4422-A302-41943DD9339F_1"); },
          std::chrono::seconds(20));
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the headset recognized

  const std::string log = root + "/state/_KAVVelmorine_/Logs/Sorella.log";
  const auto start = Clock::now();
  const pid_t sorella = spawn(SORELLA_PROGRAM, {}, env);
  const bool framed = waitFor([&] { return readUtf16File(log).find("First frame shown") != std::string::npos; },
                              std::chrono::seconds(60));
  const auto firstFrame = Clock::now() - start;
  std::printf("== Sorella on %s, service on the device simulator (Velmora Evrin plugged)\n",
              std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "no display");
  if (framed)
    std::printf("first frame:            %.1f ms (aim under 1000 ms)\n", ms(firstFrame));
  else
    std::printf("first frame:            none within 60 s (no display?)\n");

  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::printf("resident memory:        %.1f MiB\n", rssKiB(sorella) / 1024.0);

  const auto secondStart = Clock::now();
  const pid_t second = spawn(SORELLA_PROGRAM, {"-TRAY"}, env);
  int code = -1;
  (void)kwplat::waitProcess(second, code);
  std::printf("second start leaves:    %.1f ms, exit code %d (aim under 2000 ms)\n", ms(Clock::now() - secondStart),
              code);

  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long hz = ::sysconf(_SC_CLK_TCK);
  const uint64_t before = cpuTicks(sorella);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const uint64_t used = cpuTicks(sorella) - before;
  std::printf("idle CPU over 10 s:     %.2f %% (%llu ticks of 1/%ld s; aim 0 %%)\n",
              100.0 * double(used) / double(hz) / 10.0, static_cast<unsigned long long>(used), hz);

  ::kill(sorella, SIGKILL);
  (void)kwplat::waitProcess(sorella, code);
  (void)!::write(in[1], "q\n", 2);
  ::close(in[1]);
  (void)kwplat::waitProcess(maroven, code);
  ::kill(devsim, SIGTERM);
  (void)kwplat::waitProcess(devsim, code);
  fs::remove_all(root);

  bindingLatency(argc, argv);
  return 0;
}
