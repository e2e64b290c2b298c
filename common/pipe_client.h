// The client end of the pipe transport.
//
// Threads and their callbacks:
//   connect thread - onClientConnected, onConnectError
//   read thread    - onDataReceived, onIpcError, onClientDisconnected
// disconnect may be called from any callback (it skips joining the calling
// thread), and the object may be deleted from any callback: the thread that
// called out leaves without touching it again. connect from a callback gives 183: reconnect from the owner's own
// thread. connect returns 997 when the attempt has started; its outcome comes
// through the callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/pipe_interfaces.h"
#include "platform/pipe.h"
#include "platform/sync.h"

namespace KW {

class NamedPipesIpcClient final : public IIpcClient {
 public:
  struct Timeouts {
    uint32_t tries = 12;           // handshake attempts while the listener is busy
    uint32_t instanceWaitMs = 150;  // wait for the listener to take a connection
    uint32_t callMs = 150;          // the whole request/reply exchange
  };
  // Whether the process behind the server's pipes may serve this client.
  using ServerCheck = std::function<bool(const kwplat::PeerCredentials& server, uint32_t serverId)>;

  NamedPipesIpcClient();
  ~NamedPipesIpcClient() override;
  NamedPipesIpcClient(const NamedPipesIpcClient&) = delete;
  NamedPipesIpcClient& operator=(const NamedPipesIpcClient&) = delete;

  // Both take effect at the next connect (copied there; safe while connected).
  void setTimeouts(const Timeouts& timeouts);
  void setServerCheck(ServerCheck check);

  uint32_t id() const override { return clientId_.load(); }
  uint32_t serverId() const override { return serverId_.load(); }
  uint32_t connect(uint32_t serverId, IIpcCallback* callback) override;
  bool isStarted() const override { return started_.load(); }
  void disconnect() override;
  uint32_t send(const char* data, size_t size, uint32_t timeoutMs) override;
  uint32_t send(const char* data, size_t size) override;

  // Who serves this connection (taken from the listener at the handshake).
  kwplat::PeerCredentials serverCredentials() const;
  // The text of the last handshake reply ("--pipename <UUID> --id <n>"), kept
  // also when it was refused so a failed attempt can be shown; empty until a
  // reply frame came in. Cleared by connect.
  std::string handshakeReply() const;

 private:
  void connectThread();
  void readThread();
  uint32_t handshake(const std::string& listenerPath, size_t& replyLength, kwplat::PeerCredentials& server);
  uint32_t openSession(const std::u16string& uuid, const kwplat::PeerCredentials& server);
  uint32_t write(const char* data, size_t size, uint32_t timeoutMs);
  bool threadsFinished();
  void closePipes();

  std::atomic<uint32_t> clientId_{0};
  std::atomic<uint32_t> serverId_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> started_{false};
  std::atomic<IIpcCallback*> callback_{nullptr};
  kwplat::Event stopEvent_{kwplat::Event::Reset::Manual};
  // Set when the reader gives up: every write still waiting for room ends.
  kwplat::Event cancelWrites_{kwplat::Event::Reset::Manual};
  // Set once the connection has been announced: the reader holds back until
  // then, so no data or error of a connection reaches the callback before it.
  kwplat::Event announced_{kwplat::Event::Reset::Manual};

  std::thread connectThread_, readThread_;
  std::atomic<std::thread::id> connectThreadId_{}, readThreadId_{};
  std::atomic<bool> connectDone_{true}, readDone_{true};
  std::mutex lifecycleLock_;

  std::unique_ptr<char[]> buffer_;
  uint64_t bytesBuffered_ = 0;
  // The server's pipe folder, found from its id when connecting (connect thread).
  std::string folder_;
  kwplat::PipeSocket readPipe_;   // "W_"
  kwplat::PipeSocket writePipe_;  // "R_"
  std::mutex sendLock_;

  // What the setters gave, under settingsLock_; the running copies below are
  // written only by connect, before the threads exist.
  std::mutex settingsLock_;
  Timeouts nextTimeouts_;
  ServerCheck nextServerCheck_;
  Timeouts timeouts_;
  ServerCheck serverCheck_;
  mutable std::mutex serverLock_;
  kwplat::PeerCredentials server_;
  std::string handshakeReply_;  // under serverLock_
};

}  // namespace KW
