// The client end of the pipe transport.
//
// Threads and their callbacks:
//   connect thread - onClientConnected, onConnectError
//   read thread    - onDataReceived, onIpcError, onClientDisconnected
//   a caller of waitForData - onDataReceived, while it waits
// Frames reach onDataReceived one at a time and in order, whichever thread
// reads them.
// disconnect may be called from any callback (it skips joining the calling
// thread), and the object may be deleted from any callback: the thread that
// called out leaves without touching it again. connect from a callback gives 183: reconnect from the owner's own
// thread. connect returns 997 when the attempt has started; its outcome comes
// through the callback.
#pragma once

#include <atomic>
#include <condition_variable>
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

  // Waits on the calling thread until done() holds or timeoutMs passes. While
  // it waits, this thread reads the connection itself and the read thread
  // stands aside, so an answer reaches onDataReceived (on this thread) with
  // no hand-over between threads. done is asked before the wait and after
  // every frame delivered; while another caller reads, after each of its
  // deliveries. Results: 0 once done held; 1460 time-out; 1223 disconnected
  // meanwhile; 2250 not connected; 183 from a callback of this connection;
  // the read error when the connection failed (the read thread reports it as
  // usual).
  uint32_t waitForData(const std::function<bool()>& done, uint32_t timeoutMs);
  // Sends a frame (as send with the time-out) and waits for done() as
  // waitForData does. For a small frame the socket takes at once, the wait
  // begins before the frame goes, so its answer always comes to this thread.
  // The send's error when it failed. Like any wait, not to be called holding
  // a lock that the callback takes.
  uint32_t sendAndWait(const char* data, size_t size, const std::function<bool()>& done, uint32_t timeoutMs);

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
  // The whole frame now, or nothing (997): never waits for room.
  uint32_t tryWrite(const char* frame, size_t size);
  enum class ReadOutcome { Read, Failed, OwnerDestroyed };
  // One read of "W_" and the delivery of every whole frame in the buffer; only
  // the thread that holds the reader's turn calls it.
  ReadOutcome readAndDeliver(int fd, uint32_t id, bool wait, uint32_t& error, uint32_t& extendedError);
  // Gives the reader's turn back (a caller of waitForData).
  void leaveReading(bool wasReading);
  // Counts the caller as waiting (0), or says why it may not wait.
  uint32_t enterWaiting(uint64_t deadline);
  // The wait of a counted caller: it reads, or waits for the reader's turn.
  uint32_t waitAsCaller(const std::function<bool()>& done, uint64_t deadline);
  // Whether the read thread's wait covers "W_" (under readerLock_).
  void muteReadPipe();
  void watchReadPipe(bool watch);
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
  std::atomic<bool> isAnnounced_{false};  // the same, without a system call

  std::thread connectThread_, readThread_;
  std::atomic<std::thread::id> connectThreadId_{}, readThreadId_{};
  std::atomic<bool> connectDone_{true}, readDone_{true};
  std::mutex lifecycleLock_;

  // The buffer belongs to whoever holds the reader's turn.
  std::unique_ptr<char[]> buffer_;
  uint64_t bytesBuffered_ = 0;
  // The reader's turn: the read thread reads "W_" unless a caller waits in
  // waitForData, which then reads it itself. Taken and given back under
  // readerLock_, never held across a callback.
  std::mutex readerLock_;
  std::condition_variable readerChanged_;
  bool readerBusy_ = false;        // someone reads now
  std::thread::id readerOwner_;    // and who
  uint32_t callersWaiting_ = 0;    // in waitForData, reading or waiting for the turn
  uint64_t deliveries_ = 0;        // reads done, for callers waiting for the turn
  bool readPipeDeferred_ = false;  // "W_" to be closed when the reading caller leaves
  bool readPipeMuted_ = false;     // out of the read thread's wait while callers wait
  bool readFailed_ = false;        // a reading caller met the connection's end
  uint32_t failError_ = 0, failExtendedError_ = 0;
  uint32_t readTimeoutMs_ = 0;  // the receive time-out of "W_" now (reader's turn)
  // Wakes the read thread when a reading caller met the connection's end.
  kwplat::Event readerYield_{kwplat::Event::Reset::Auto};
  // What the read thread waits on: "W_" (unless a caller reads it), the stop
  // event and readerYield_. Made with the pipes, under readerLock_.
  kwplat::PipeSocket readerPoll_;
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
