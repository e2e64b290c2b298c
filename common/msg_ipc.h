// The message layer: a message is one byte of data type, one byte of operation
// and the operation's data, carried as the payload of one frame. Both bytes are
// opaque here; their meaning is the service protocol's.
//
// Callbacks arrive on the transport's threads (see pipe_server.h and
// pipe_client.h). stop/disconnect may be called from a callback. The interfaces
// keep their operations in a fixed order, and every module is built from these
// same headers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/pipe_interfaces.h"
#include "platform/pipe.h"

namespace KW {

// A message is at least the two header bytes and at most one frame payload.
inline constexpr size_t kMsgHeaderSize = 2;
inline constexpr size_t kMaxMsgSize = 65535;

class IMsgIpcCallback {
 public:
  virtual ~IMsgIpcCallback() = default;
  // data and size exclude the two header bytes.
  virtual void onMessageReceived(uint32_t clientId, uint8_t dataType, uint8_t operationType, const char* data,
                                 size_t size) = 0;
  virtual void onClientConnected(uint32_t clientId) = 0;
  virtual void onClientDisconnected(uint32_t clientId, uint32_t error, uint32_t extendedError) = 0;
  // Every error of the transport, a failed connection or accept included
  // (extendedError 101; on a server the id is then the server's own).
  virtual void onIpcError(uint32_t clientId, uint32_t error, uint32_t extendedError) = 0;
};

class IMsgIpcServer {
 public:
  virtual ~IMsgIpcServer() = default;
  virtual uint32_t id() = 0;
  virtual uint32_t start(uint32_t serverId, IMsgIpcCallback* callback) = 0;
  virtual bool isStarted() = 0;
  virtual void stop() = 0;
  virtual uint32_t send(uint32_t clientId, uint8_t dataType, uint8_t operationType, const char* data, size_t size,
                        uint32_t timeoutMs) = 0;
  virtual uint32_t send(uint32_t clientId, uint8_t dataType, uint8_t operationType, const char* data,
                        size_t size) = 0;
  virtual uint32_t clientCount() = 0;
  virtual uint32_t clientIdAt(uint32_t* clientId, uint32_t index) = 0;
  virtual bool isClientConnected(uint32_t clientId) = 0;
  virtual uint32_t disconnectClient(uint32_t clientId) = 0;
  virtual uint32_t disconnectAllClients() = 0;
  // Who a connected client is (process, account, program file): 0, or 1168.
  virtual uint32_t clientCredentials(uint32_t clientId, kwplat::PeerCredentials& out) = 0;
};

class IMsgIpcClient {
 public:
  virtual ~IMsgIpcClient() = default;
  virtual uint32_t id() = 0;
  virtual uint32_t serverId() = 0;
  // 997 while the connection is being made; the outcome arrives as a callback.
  virtual uint32_t connect(uint32_t serverId, IMsgIpcCallback* callback) = 0;
  virtual bool isStarted() = 0;
  virtual void disconnect() = 0;
  virtual uint32_t send(uint8_t dataType, uint8_t operationType, const char* data, size_t size,
                        uint32_t timeoutMs) = 0;
  virtual uint32_t send(uint8_t dataType, uint8_t operationType, const char* data, size_t size) = 0;
};

class NamedPipesIpcServer;
class NamedPipesIpcClient;

// Shared by both ends: splits payloads for the owner and turns every transport
// error into onIpcError. Once stopped, nothing reaches the owner.
class MsgIpcForwarder : public IIpcCallback {
 public:
  void onDataReceived(uint32_t clientId, const char* data, size_t size) override;
  void onClientConnected(uint32_t clientId) override;
  void onClientDisconnected(uint32_t clientId, uint32_t error, uint32_t extendedError) override;
  void onIpcError(uint32_t clientId, uint32_t error, uint32_t extendedError) override;
  void onReservedError(uint32_t clientId, uint32_t error, uint32_t extendedError) override;
  void onConnectError(uint32_t id, uint32_t error, uint32_t extendedError) override;

 protected:
  void attach(IMsgIpcCallback* callback) {
    stopped_ = false;
    callback_ = callback;
  }
  void detachBegin() { stopped_ = true; }
  void detachEnd() { callback_ = nullptr; }
  bool stopped() const { return stopped_; }

 private:
  IMsgIpcCallback* target() const { return stopped_ ? nullptr : callback_.load(); }

  std::atomic<bool> stopped_{false};
  // Read on the transport's threads while the owner may clear it: atomic.
  std::atomic<IMsgIpcCallback*> callback_{nullptr};
};

class MsgIpcServer final : public IMsgIpcServer, public MsgIpcForwarder {
 public:
  MsgIpcServer();
  ~MsgIpcServer() override;
  MsgIpcServer(const MsgIpcServer&) = delete;
  MsgIpcServer& operator=(const MsgIpcServer&) = delete;

  uint32_t id() override;
  uint32_t start(uint32_t serverId, IMsgIpcCallback* callback) override;
  bool isStarted() override;
  void stop() override;
  uint32_t send(uint32_t clientId, uint8_t dataType, uint8_t operationType, const char* data, size_t size,
                uint32_t timeoutMs) override;
  uint32_t send(uint32_t clientId, uint8_t dataType, uint8_t operationType, const char* data,
                size_t size) override;
  uint32_t clientCount() override;
  uint32_t clientIdAt(uint32_t* clientId, uint32_t index) override;
  bool isClientConnected(uint32_t clientId) override;
  uint32_t disconnectClient(uint32_t clientId) override;
  uint32_t disconnectAllClients() override;
  uint32_t clientCredentials(uint32_t clientId, kwplat::PeerCredentials& out) override;

  // The transport, for settings such as time-outs and the peer policy.
  NamedPipesIpcServer& transport() { return *server_; }

 private:
  uint32_t sendMessage(uint32_t clientId, uint8_t dataType, uint8_t operationType, const char* data, size_t size,
                       const uint32_t* timeoutMs);
  std::unique_ptr<NamedPipesIpcServer> server_;
};

class MsgIpcClient final : public IMsgIpcClient, public MsgIpcForwarder {
 public:
  MsgIpcClient();
  ~MsgIpcClient() override;
  MsgIpcClient(const MsgIpcClient&) = delete;
  MsgIpcClient& operator=(const MsgIpcClient&) = delete;

  uint32_t id() override;
  uint32_t serverId() override;
  uint32_t connect(uint32_t serverId, IMsgIpcCallback* callback) override;
  bool isStarted() override;
  void disconnect() override;
  uint32_t send(uint8_t dataType, uint8_t operationType, const char* data, size_t size,
                uint32_t timeoutMs) override;
  uint32_t send(uint8_t dataType, uint8_t operationType, const char* data, size_t size) override;

  // Waits on the calling thread until done() holds or timeoutMs passes; the
  // messages that come meanwhile reach onMessageReceived on this thread, so
  // an answer reaches its asker with no hand-over between threads. Results as
  // NamedPipesIpcClient::waitForData; 1223 once disconnected.
  uint32_t waitForMessages(const std::function<bool()>& done, uint32_t timeoutMs);
  // Sends a message and waits as waitForMessages does, counted as waiting
  // before the message goes: its answer always comes to this thread.
  uint32_t sendAndWait(uint8_t dataType, uint8_t operationType, const char* data, size_t size,
                       const std::function<bool()>& done, uint32_t timeoutMs);

  NamedPipesIpcClient& transport() { return *client_; }

 private:
  uint32_t sendMessage(uint8_t dataType, uint8_t operationType, const char* data, size_t size,
                       const uint32_t* timeoutMs, const std::function<bool()>* done = nullptr);
  std::unique_ptr<NamedPipesIpcClient> client_;
};

}  // namespace KW

// The library's entry points. Objects made by a create function are released
// only by its release function, which stops or disconnects them first.
extern "C" {
uint32_t kw_initializeIpc();
void kw_uninitializeIpc();
uint32_t kw_createMsgIpcServer(KW::IMsgIpcServer** server);
uint32_t kw_releaseMsgIpcServer(KW::IMsgIpcServer* server);
uint32_t kw_createMsgIpcClient(KW::IMsgIpcClient** client);
uint32_t kw_releaseMsgIpcClient(KW::IMsgIpcClient* client);
uint32_t kw_createNamedPipesIpcServer(KW::IIpcServer** server);
uint32_t kw_releaseNamedPipesIpcServer(KW::IIpcServer* server);
uint32_t kw_createNamedPipesIpcClient(KW::IIpcClient** client);
uint32_t kw_releaseNamedPipesIpcClient(KW::IIpcClient* client);
uint32_t kw_ipcVersion(uint32_t* major, uint32_t* minor);
}
