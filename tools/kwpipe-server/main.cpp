// kwpipe-server <serverId> [seconds]: runs a pipe server that echoes every
// frame back to its sender, until the time is up (default 10 s) or stdin ends.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/pipe_server.h"
#include "platform/win32_error.h"

namespace {

// Keeps a reference to the server it answers through, so the server has to outlive it; main
// declares the server first for that reason.
class Echo : public KW::IIpcCallback {
 public:
  explicit Echo(KW::NamedPipesIpcServer& s) : server_(s) {}
  void onDataReceived(uint32_t id, const char* data, size_t size) override {
    // The send runs while the arguments are evaluated, so the echo is attempted before the line is
    // printed. The number in parentheses is the send's return code.
    std::printf("client %u: %zu bytes, echoed (%u)\n", id, size, server_.send(id, data, size, 500));
  }
  void onClientConnected(uint32_t id) override { std::printf("client %u connected\n", id); }
  void onClientDisconnected(uint32_t id, uint32_t e, uint32_t x) override {
    std::printf("client %u disconnected (%u, %u)\n", id, e, x);
  }
  void onIpcError(uint32_t, uint32_t, uint32_t) override {}
  void onReservedError(uint32_t, uint32_t, uint32_t) override {}
  void onConnectError(uint32_t, uint32_t e, uint32_t x) override { std::printf("handshake failed (%u, %u)\n", e, x); }

 private:
  KW::NamedPipesIpcServer& server_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kwpipe-server <serverId> [seconds]\n");
    return 2;
  }
  // Line buffering makes each line appear at once even when stdout is a file or pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const uint32_t id = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  // Text that is not a number gives 0, and the loop below then ends without a round.
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  KW::NamedPipesIpcServer server;
  Echo echo(server);
  const uint32_t r = server.start(id, &echo);
  if (r != 0) {
    std::fprintf(stderr, "start failed: %u %s\n", r, std::string(kwplat::errorText(r)).c_str());
    return 1;
  }
  std::printf("server %u listening\n", id);
  pollfd in{STDIN_FILENO, POLLIN, 0};
  char buf[256];
  // Each round waits up to 100 ms, ten to a second, so the default of 10 seconds is 100 rounds.
  for (int left = seconds * 10; left > 0; --left) {
    // Input is read and thrown away. A read of 0 means stdin has ended, and that or a read error
    // stops the server early.
    if (::poll(&in, 1, 100) > 0 && ::read(STDIN_FILENO, buf, sizeof buf) <= 0) break;
  }
  server.stop();
  return 0;
}
