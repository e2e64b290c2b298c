// fake-updater: stands in for the updater program where a test needs it to
// misbehave. Started by the bridge as "<path> -id N"; what it does comes from
// FAKE_UPDATER_MODE:
//   success      replies started, chip 0 started, progress, chip done, completed
//   crash        replies started and progress, then dies of SIGABRT
//   hang         replies started and progress, then says nothing more
//   malformed    replies started, then only replies that do not parse
//   exit         ends with exit code 3 without connecting
// It prints a line to standard output and one to standard error first, and
// writes the request text it received (UTF-8) to FAKE_UPDATER_REQUEST when set.
// With FAKE_UPDATER_END set it writes "ended" there half a second after the
// bridge let go of it, unless it was killed meanwhile.
// Every mode ends at the latest when the bridge disconnects it.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "common/msg_ipc.h"
#include "fwupdater/fwproto/payload.h"
#include "fwupdater/fwproto/update_reply.h"
#include "platform/text.h"

namespace {

class Updater final : public KW::IMsgIpcCallback {
 public:
  void onMessageReceived(uint32_t, uint8_t type, uint8_t, const char* data, size_t size) override {
    std::u16string text;
    if (fwproto::decodeTextPayload(type, data, size, text) != 0) return;
    std::lock_guard l(m);
    request = text;
    got = true;
    cv.notify_all();
  }
  void onClientConnected(uint32_t) override {}
  void onClientDisconnected(uint32_t, uint32_t, uint32_t) override {
    std::lock_guard l(m);
    gone = true;
    cv.notify_all();
  }
  void onIpcError(uint32_t, uint32_t, uint32_t) override {
    std::lock_guard l(m);
    gone = true;
    cv.notify_all();
  }

  std::mutex m;
  std::condition_variable cv;
  std::u16string request;
  bool got = false, gone = false;
};

void send(KW::MsgIpcClient& c, const std::u16string& text, uint8_t type = fwproto::kTextUtf16) {
  const std::string p = fwproto::encodeTextPayload(text);
  (void)c.send(type, fwproto::kOperationSet, p.data(), p.size());
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t id = 0;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-id") == 0) id = uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
  const char* m = std::getenv("FAKE_UPDATER_MODE");
  const std::string mode = m ? m : "success";
  std::printf("fake updater: mode %s\n", mode.c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "fake updater: standard error\n");
  if (mode == "exit" || id == 0) return 3;

  Updater u;
  KW::MsgIpcClient client;
  if (client.connect(id, &u) != 997) return 4;
  {
    std::unique_lock l(u.m);
    if (!u.cv.wait_for(l, std::chrono::seconds(20), [&] { return u.got || u.gone; }) || !u.got) return 5;
  }
  if (const char* out = std::getenv("FAKE_UPDATER_REQUEST")) std::ofstream(out) << kwplat::toUtf8(u.request);

  send(client, fwproto::replyUpdateStarted());
  if (mode == "malformed") {
    send(client, u"-state 101 -progress 5", 7);  // not a text reply
    const char junk[] = {'\x10', '\0', '\0', '\0', 'x'};  // says 16 bytes, holds 1
    (void)client.send(fwproto::kTextUtf16, fwproto::kOperationSet, junk, sizeof junk);
    send(client, u"-chipId 0 -progress 40");  // no state
    send(client, u"-state");                  // a state without a value
  } else {
    send(client, fwproto::replyChipStarted(0));
    send(client, fwproto::replyChipProgress(0, 50.f));
    if (mode == "crash") {
      std::printf("fake updater: crashing\n");
      std::fflush(stdout);
      std::abort();
    }
    if (mode == "success") {
      ChipUpdateResult r;
      r.fileSize = 10;
      r.handledBytes = 10;
      r.isVerified = true;
      r.message = u"SUCCESS";
      send(client, fwproto::replyChipProgress(0, 100.f));
      send(client, fwproto::replyChipCompleted(0, r));
      send(client, fwproto::replyUpdateCompleted(1, 0));
      std::printf("fake updater: done\n");
    }
  }
  std::fflush(stdout);
  std::unique_lock l(u.m);
  u.cv.wait_for(l, std::chrono::seconds(30), [&] { return u.gone; });
  l.unlock();
  client.disconnect();
  if (const char* end = std::getenv("FAKE_UPDATER_END")) {
    // Like an updater finishing the chip it was writing when the program went away.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::ofstream(end) << "ended";
  }
  return 0;
}
