// The two ends of the pipe transport and the callback they report through.
#pragma once

#include <cstddef>
#include <cstdint>

namespace KW {

// Where a connection ended (the extendedError of every error report).
inline constexpr uint32_t kIpcEndedOnRequest = 100;
inline constexpr uint32_t kIpcConnectFailed = 101;
inline constexpr uint32_t kIpcReadStartFailed = 200;
inline constexpr uint32_t kIpcReadFailed = 201;
inline constexpr uint32_t kIpcBadData = 300;

// Calls arrive on the transport's own threads (see each end's header for
// which); receivers hand work on to their own threads.
class IIpcCallback {
 public:
  virtual ~IIpcCallback() = default;
  virtual void onDataReceived(uint32_t clientId, const char* data, size_t size) = 0;
  virtual void onClientConnected(uint32_t clientId) = 0;
  virtual void onClientDisconnected(uint32_t clientId, uint32_t error, uint32_t extendedError) = 0;
  virtual void onIpcError(uint32_t clientId, uint32_t error, uint32_t extendedError) = 0;
  // Declared for further errors; neither end raises it.
  virtual void onReservedError(uint32_t clientId, uint32_t error, uint32_t extendedError) = 0;
  virtual void onConnectError(uint32_t id, uint32_t error, uint32_t extendedError) = 0;
};

class IIpcServer {
 public:
  virtual ~IIpcServer() = default;
  virtual uint32_t id() const = 0;
  virtual uint32_t start(uint32_t serverId, IIpcCallback* callback) = 0;
  virtual bool isStarted() const = 0;
  virtual void stop() = 0;
  virtual uint32_t send(uint32_t clientId, const char* part1, size_t size1, const char* part2, size_t size2,
                        uint32_t timeoutMs) = 0;
  virtual uint32_t send(uint32_t clientId, const char* part1, size_t size1, const char* part2,
                        size_t size2) = 0;
  virtual uint32_t send(uint32_t clientId, const char* data, size_t size, uint32_t timeoutMs) = 0;
  virtual uint32_t send(uint32_t clientId, const char* data, size_t size) = 0;
  virtual uint32_t clientCount() const = 0;
  virtual uint32_t clientIdAt(uint32_t* clientId, uint32_t index) const = 0;
  virtual bool isClientConnected(uint32_t clientId) const = 0;
  virtual uint32_t disconnectClient(uint32_t clientId) = 0;
  virtual uint32_t disconnectAllClients() = 0;
};

class IIpcClient {
 public:
  virtual ~IIpcClient() = default;
  virtual uint32_t id() const = 0;
  virtual uint32_t serverId() const = 0;
  virtual uint32_t connect(uint32_t serverId, IIpcCallback* callback) = 0;
  virtual bool isStarted() const = 0;
  virtual void disconnect() = 0;
  virtual uint32_t send(const char* data, size_t size, uint32_t timeoutMs) = 0;
  virtual uint32_t send(const char* data, size_t size) = 0;
};

}  // namespace KW
