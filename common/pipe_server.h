// The server end of the pipe transport.
//
// Threads and their callbacks:
//   listen thread  - handshakes; onClientConnected, onConnectError
//   read thread    - one for all clients; onDataReceived
//   cleanup thread - frees closed clients; onClientDisconnected
// disconnectClient may raise onClientDisconnected on its caller's thread.
// Within one start, a client id is given again only after its
// onClientDisconnected has returned.
// stop may be called from any callback: it then skips joining the calling
// thread, which finishes on its own once the callback returns. The object may
// also be deleted from any of its callbacks: the thread that called out leaves
// without touching it again.
//
// A send with a time-out of 0 never waits: what the client's socket does not
// take at once waits in the client's own buffer, and the read thread writes it
// as the socket makes room. A client whose socket takes nothing for
// stalledClientMs while bytes wait, or whose buffer would pass
// pendingLimitBytes, is closed with (1460, 300); no other client waits for it.
//
// Each client's connection is checked against a peer policy (who may use the
// pipes at all), and the account and process that did the handshake must be
// the ones that open the client's pipe pair.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/pipe_interfaces.h"
#include "platform/peer_policy.h"
#include "platform/pipe.h"
#include "platform/sync.h"

namespace KW {

class NamedPipesIpcServer final : public IIpcServer {
 public:
  // The table holds at most this many clients, closed ones not yet removed included.
  static constexpr size_t kMaxClients = 63;

  struct Timeouts {
    uint32_t handshakeReadMs = 1000;  // for the client's request on the listener
    uint32_t sessionOpenMs = 1000;    // for each of the client's two pipes
    uint32_t cleanupRetryMs = 150;    // while a closed client is still busy
    uint32_t listenRetryMs = 150;     // after the listener itself failed
    uint32_t stalledClientMs = 3000;  // a client's socket full this long: it stopped reading
    size_t pendingLimitBytes = 2 * 1024 * 1024;  // what may wait for one client
  };

  NamedPipesIpcServer();
  ~NamedPipesIpcServer() override;
  NamedPipesIpcServer(const NamedPipesIpcServer&) = delete;
  NamedPipesIpcServer& operator=(const NamedPipesIpcServer&) = delete;

  // Both take effect at the next start (copied there; safe while running).
  void setTimeouts(const Timeouts& timeouts);
  void setPeerPolicy(std::shared_ptr<const kwplat::PeerPolicy> policy);

  uint32_t id() const override { return serverId_.load(); }
  uint32_t start(uint32_t serverId, IIpcCallback* callback) override;
  bool isStarted() const override { return started_.load(); }
  void stop() override;
  uint32_t send(uint32_t clientId, const char* part1, size_t size1, const char* part2, size_t size2,
                uint32_t timeoutMs) override;
  uint32_t send(uint32_t clientId, const char* part1, size_t size1, const char* part2, size_t size2) override;
  uint32_t send(uint32_t clientId, const char* data, size_t size, uint32_t timeoutMs) override;
  uint32_t send(uint32_t clientId, const char* data, size_t size) override;
  uint32_t clientCount() const override;
  uint32_t clientIdAt(uint32_t* clientId, uint32_t index) const override;
  bool isClientConnected(uint32_t clientId) const override;
  uint32_t disconnectClient(uint32_t clientId) override;
  uint32_t disconnectAllClients() override;

  // Who a connected client is (pid, uid, gid and program file, taken when it
  // connected). 0, or 1168 for no connected client with that id.
  uint32_t clientCredentials(uint32_t clientId, kwplat::PeerCredentials& out) const;

 private:
  struct ClientEntry;
  using EntryPtr = std::shared_ptr<ClientEntry>;

  uint32_t sendToClient(uint32_t clientId, const char* part1, size_t size1, const char* part2, size_t size2,
                        uint32_t timeoutMs);
  // On the read thread: writes what waits for the client as far as its socket
  // takes it. False when the client had to be closed.
  bool flushPending(ClientEntry& entry);
  void listenThread();
  void readThread();
  void cleanupThread();
  uint32_t acceptClient(kwplat::PipeSocket& connection, uint32_t& newId);
  bool removeClosedClients();
  void failClient(ClientEntry& entry, uint32_t error, uint32_t extendedError);
  bool onOwnThread() const;
  bool threadsFinished();
  IIpcCallback* activeCallback() const;

  std::atomic<uint32_t> serverId_{0};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> started_{false};
  std::atomic<IIpcCallback*> callback_{nullptr};
  kwplat::Event stopEvent_{kwplat::Event::Reset::Manual};
  kwplat::Event cleanupEvent_{kwplat::Event::Reset::Manual};
  kwplat::Event changeEvent_{kwplat::Event::Reset::Auto};

  std::thread listenThread_, readThread_, cleanupThread_;
  std::atomic<std::thread::id> listenThreadId_{}, readThreadId_{}, cleanupThreadId_{};
  std::atomic<bool> listenDone_{true}, readDone_{true}, cleanupDone_{true};
  std::mutex stopMutex_;

  kwplat::PipeListener listener_;
  std::string listenerPath_;
  // What the setters gave, under settingsLock_; the running copies below are
  // written only by start, before the threads exist.
  std::mutex settingsLock_;
  Timeouts nextTimeouts_;
  std::shared_ptr<const kwplat::PeerPolicy> nextPolicy_;
  // Where this run's listener and client pairs live (set by start).
  std::string folder_;
  Timeouts timeouts_;
  std::shared_ptr<const kwplat::PeerPolicy> policy_;

  std::atomic<uint32_t> idCounter_{0};
  // The id a handshake has taken but not yet put in the table (0 for none);
  // the counter must not go back while one is out.
  uint32_t inFlightId_ = 0;
  std::atomic<bool> changed_{false};
  mutable std::recursive_mutex tableLock_;
  std::vector<EntryPtr> table_;
};

}  // namespace KW
