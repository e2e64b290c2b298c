// fake-sorella: the desktop program's side of a firmware update, for tests. It
// serves the updater on a pipe (id = its pid + 1), starts the updater with
// "-id <n>", sends the request built exactly as the desktop program's bridge
// builds it (or a raw text with --raw), prints every reply text on its own
// line, closes the connection after a final state (2 or 3) as the bridge does,
// waits for the updater and prints "exit <status>".
//
//   fake-sorella --updater PATH --product N --vid N --pid N --file PATH
//                [--chip N]... [--test-mode] [--no-exit-on-error] [--directly]
//                [--serial S] [--path1 P] [--path2 P] [--raw TEXT] [--data-type N]
//                [--linger-ms N] [--hold-file PATH] [--requests N] [--leave-on-chip N]
//                [--leave-on-progress N]
//                --leave-on-chip closes the connection as soon as chip N has
//                started, as a desktop program that quits in the middle;
//                --leave-on-progress once chip N's engine reports progress.
//   fake-sorella --serve-id N --serve-ms T
//                serves pipe id N for T ms without starting an updater (another
//                account's process in the tests), then prints "connections C".
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "common/fixed_text.h"
#include "common/msg_ipc.h"
#include "fwupdater/fwproto/payload.h"
#include "fwupdater/fwproto/update_reply.h"
#include "fwupdater/fwproto/update_request.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/thread.h"

namespace {

class Bridge final : public KW::IMsgIpcCallback {
 public:
  fwproto::UpdateRequest request;
  std::u16string raw;
  bool useRaw = false;
  uint8_t dataType = fwproto::kTextUtf16;
  int requests = 1;
  uint32_t lingerMs = 0;
  std::string holdFile;  // keeps the connection until this file exists
  int leaveOnChip = -1;
  int leaveOnProgress = -1;
  KW::MsgIpcServer server;

  void onClientConnected(uint32_t clientId) override {
    ++connections;
    const std::u16string text = useRaw ? raw : fwproto::buildUpdateRequestText(request);
    std::string payload = fwproto::encodeTextPayload(text);
    if (dataType == fwproto::kTextUtf8) {
      const std::string utf8 = kwplat::toUtf8(text);
      payload.assign(4, '\0');
      for (int i = 0; i < 4; ++i) payload[i] = char((utf8.size() >> (8 * i)) & 0xFF);
      payload += utf8;
    }
    for (int i = 0; i < requests; ++i) {
      const uint32_t r = server.send(clientId, dataType, fwproto::kOperationSet, payload.data(), payload.size());
      if (r) std::printf("send failed %u\n", r);
    }
    std::fflush(stdout);
  }
  void onMessageReceived(uint32_t clientId, uint8_t dataType, uint8_t, const char* data, size_t size) override {
    std::u16string text;
    if (dataType != fwproto::kTextUtf16 || fwproto::decodeTextPayload(dataType, data, size, text) != 0) {
      std::printf("bad reply of type %d\n", dataType);
      return;
    }
    std::printf("%s\n", kwplat::toUtf8(text).c_str());
    std::fflush(stdout);
    fwproto::ParsedReply p;
    if (!fwproto::parseReply(text, p)) return;
    const std::u16string chip = u"-chipId " + kwplat::toUtf16(std::to_string(leaveOnChip)) + u" -state 100";
    const std::u16string progress = u"-chipId " + kwplat::toUtf16(std::to_string(leaveOnProgress)) + u" -progress ";
    if ((leaveOnChip >= 0 && text.rfind(chip, 0) == 0) || (leaveOnProgress >= 0 && text.rfind(progress, 0) == 0)) {
      leaveOnChip = leaveOnProgress = -1;
      kwplat::startThread([this, clientId] { server.disconnectClient(clientId); }).detach();
      return;
    }
    if (p.state == fwproto::kStateCompleted || p.state == fwproto::kStateError) {
      if (--finals_ > 0) return;
      kwplat::startThread([this, clientId] {
        std::this_thread::sleep_for(std::chrono::milliseconds(lingerMs));
        for (int i = 0; !holdFile.empty() && i < 6000 && ::access(holdFile.c_str(), F_OK) != 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        server.disconnectClient(clientId);
      }).detach();
    }
  }
  void onClientDisconnected(uint32_t, uint32_t, uint32_t) override {}
  void onIpcError(uint32_t, uint32_t error, uint32_t extended) override {
    std::fprintf(stderr, "fake-sorella: ipc error %u %u\n", error, extended);
  }
  int finals_ = 1;
  std::atomic<int> connections{0};
};

}  // namespace

int main(int argc, char** argv) {
  Bridge bridge;
  std::string updater;
  uint32_t serveId = 0, serveMs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    auto next = [&] { return std::string(argv[++i]); };
    if (a == "--updater" && more) updater = next();
    else if (a == "--product" && more) bridge.request.productType = uint32_t(std::stoul(next()));
    else if (a == "--vid" && more) bridge.request.device.vendorId = uint16_t(std::stoul(next(), nullptr, 0));
    else if (a == "--pid" && more) bridge.request.device.productId = uint16_t(std::stoul(next(), nullptr, 0));
    else if (a == "--file" && more) bridge.request.firmwareFile = kwplat::toUtf16(next());
    else if (a == "--chip" && more) bridge.request.chipIds.push_back(std::stoi(next()));
    else if (a == "--test-mode") bridge.request.testMode = true;
    else if (a == "--no-exit-on-error") bridge.request.exitOnError = false;
    else if (a == "--directly") bridge.request.directly = true;
    else if (a == "--serial" && more) KW::setFieldText(bridge.request.device.serialNumber, kwplat::toUtf16(next()));
    else if (a == "--path1" && more) KW::setFieldText(bridge.request.device.devicePath1, next());
    else if (a == "--path2" && more) KW::setFieldText(bridge.request.device.devicePath2, next());
    else if (a == "--raw" && more) {
      bridge.raw = kwplat::toUtf16(next());
      bridge.useRaw = true;
    } else if (a == "--data-type" && more) bridge.dataType = uint8_t(std::stoi(next()));
    else if (a == "--linger-ms" && more) bridge.lingerMs = uint32_t(std::stoul(next()));
    else if (a == "--hold-file" && more) bridge.holdFile = next();
    else if (a == "--leave-on-chip" && more) bridge.leaveOnChip = std::stoi(next());
    else if (a == "--leave-on-progress" && more) bridge.leaveOnProgress = std::stoi(next());
    else if (a == "--requests" && more) bridge.finals_ = bridge.requests = std::stoi(next());
    else if (a == "--serve-id" && more) serveId = uint32_t(std::stoul(next()));
    else if (a == "--serve-ms" && more) serveMs = uint32_t(std::stoul(next()));
    else {
      std::fprintf(stderr, "fake-sorella: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (serveId != 0) {
    bridge.raw = u"-productType \"800\" -directly -file \"/tmp/x\" -chipId 2";
    bridge.useRaw = true;
    if (const uint32_t r = bridge.server.start(serveId, &bridge)) {
      std::fprintf(stderr, "fake-sorella: server %u not started: %u\n", serveId, r);
      return 3;
    }
    std::printf("serving\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(serveMs));
    bridge.server.stop();
    std::printf("connections %d\n", bridge.connections.load());
    return 0;
  }
  const uint32_t id = uint32_t(::getpid()) + 1;
  if (const uint32_t r = bridge.server.start(id, &bridge)) {
    std::fprintf(stderr, "fake-sorella: server %u not started: %u\n", id, r);
    return 3;
  }
  kwplat::SpawnRequest s;
  s.program = updater;
  s.args = {"-id", std::to_string(id)};
  pid_t child = 0;
  if (const uint32_t r = kwplat::spawnProcess(s, &child)) {
    std::fprintf(stderr, "fake-sorella: updater not started: %u\n", r);
    return 4;
  }
  int code = -1;
  (void)kwplat::waitProcess(child, code);
  bridge.server.stop();
  std::printf("exit %d\n", code);
  return 0;
}
