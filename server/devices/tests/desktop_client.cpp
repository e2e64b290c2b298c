// The desktop program's service client classes in a program of their own. A
// test links it into an installation folder under the desktop program's name
// (and under another name) to see what the service does for it.
//
//   desktop_client PARAM [ARGS]
//
// Sends the external command with Param PARAM (decimal) and Args ARGS and no
// file, then asks for the device status, whose answer comes behind everything
// the service sent for the command. Prints one line per error report:
//   error TYPE OP CODE DETAIL
// and "answered" when the status came. Exit code 0 when it came, 1 when the
// service could not be reached, 2 on bad arguments, 3 when no answer came in
// time.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "common/msg_ipc.h"
#include "platform/text.h"
#include "protocol/data_dispatcher.h"

namespace {

struct Listener : KW::IVelmoraCallbacks {
  std::mutex lock;
  std::condition_variable changed;
  bool connected = false, answered = false;

  void onServiceConnected() override {
    std::lock_guard g(lock);
    connected = true;
    changed.notify_all();
  }
  void onErrorReceived(uint8_t dataType, uint8_t op, uint32_t code, uint32_t detail) override {
    std::printf("error %d %d %u %u\n", dataType, op, code, detail);
    std::fflush(stdout);
  }
  void onDeviceStatusReceived(bool) override {
    std::lock_guard g(lock);
    answered = true;
    changed.notify_all();
  }
  template <typename Pred>
  bool wait(Pred pred) {
    std::unique_lock g(lock);
    return changed.wait_for(g, std::chrono::seconds(60), pred);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return 2;
  char* end = nullptr;
  const unsigned long long param = std::strtoull(argv[1], &end, 10);
  if (*end) return 2;
  KW::ExternalCmd command;
  command.Param = param;
  if (argc == 3) command.Args = kwplat::toUtf16(argv[2]);
  command.Show = 1;

  KW::DataDispatcher service(std::make_unique<KW::MsgIpcClient>());
  Listener listener;
  (void)service.addCallbacks(&listener);
  if (!listener.wait([&] { return listener.connected; })) {
    service.detachCallbacks(&listener);
    return 1;
  }
  service.runExternalCommand(command);
  service.requestDeviceStatus();
  const bool answered = listener.wait([&] { return listener.answered; });
  service.detachCallbacks(&listener);
  if (!answered) return 3;
  std::printf("answered\n");
  return 0;
}
