/*
 * Carries typed messages over the named-pipe server and client: each message is a data type byte,
 * an operation type byte and a payload. Sending checks the size and puts the header in front; on
 * receipt MsgIpcForwarder takes it off again and passes the rest to the user's callback.
 * MsgIpcServer and MsgIpcClient give themselves to the pipe object as its callback, so events run
 * from the pipe through the forwarder to target(). The callback is attached before the pipe
 * starts, and the pipe is stopped between detachBegin() and detachEnd(). The C functions at the
 * end create and release these objects and the bare pipe objects.
 */
#include "common/msg_ipc.h"

#include <cstring>
#include <memory>
#include <new>

#include "common/pipe_client.h"
#include "common/pipe_server.h"
#include "platform/win32_error.h"

namespace KW {
namespace {

namespace err = kwplat::err;

// Client messages up to this size are built on the stack.
constexpr size_t kStackMessage = 512;

}  // namespace

// ---- forwarding ----------------------------------------------------------------

void MsgIpcForwarder::onDataReceived(uint32_t clientId, const char* data, size_t size) {
  // A frame too short for the header is dropped without an error report. One that is exactly the
  // header is valid and arrives with a size of 0.
  if (!data || size < kMsgHeaderSize) return;
  // With a two-byte header, the frame 01 02 41 42 43 arrives as data type 1, operation type 2 and
  // a payload of three bytes. The payload pointer leads into the received buffer; nothing is
  // copied here.
  if (IMsgIpcCallback* cb = target())
    cb->onMessageReceived(clientId, static_cast<uint8_t>(data[0]), static_cast<uint8_t>(data[1]),
                          data + kMsgHeaderSize, size - kMsgHeaderSize);
}

void MsgIpcForwarder::onClientConnected(uint32_t clientId) {
  if (IMsgIpcCallback* cb = target()) cb->onClientConnected(clientId);
}

void MsgIpcForwarder::onClientDisconnected(uint32_t clientId, uint32_t error, uint32_t extendedError) {
  if (IMsgIpcCallback* cb = target()) cb->onClientDisconnected(clientId, error, extendedError);
}

void MsgIpcForwarder::onIpcError(uint32_t clientId, uint32_t error, uint32_t extendedError) {
  if (IMsgIpcCallback* cb = target()) cb->onIpcError(clientId, error, extendedError);
}

// Reserved errors and connect errors both reach the user through onIpcError(), so the callback can
// tell them from other errors by their codes alone.
void MsgIpcForwarder::onReservedError(uint32_t clientId, uint32_t error, uint32_t extendedError) {
  onIpcError(clientId, error, extendedError);
}

void MsgIpcForwarder::onConnectError(uint32_t id, uint32_t error, uint32_t extendedError) {
  onIpcError(id, error, extendedError);
}

// ---- server ---------------------------------------------------------------------

MsgIpcServer::MsgIpcServer() : server_(std::make_unique<NamedPipesIpcServer>()) {}

// The pipe server was given this object as its callback, so it is stopped while the object is
// still whole.
MsgIpcServer::~MsgIpcServer() {
  detachBegin();
  server_->stop();
  detachEnd();
}

uint32_t MsgIpcServer::id() { return server_->id(); }

uint32_t MsgIpcServer::start(uint32_t serverId, IMsgIpcCallback* callback) {
  // Attached first, so that an event raised while the pipe server is starting already has its
  // receiver.
  attach(callback);
  return server_->start(serverId, this);
}

bool MsgIpcServer::isStarted() { return server_->isStarted(); }

void MsgIpcServer::stop() {
  detachBegin();
  server_->stop();
  detachEnd();
}

// Both send() overloads end here. The timeout comes as a pointer so that null can mean "none
// given" and 0 remains an ordinary value; null selects the pipe server's overload without a
// timeout.
uint32_t MsgIpcServer::sendMessage(uint32_t clientId, uint8_t dataType, uint8_t operationType, const char* data,
                                   size_t size, const uint32_t* timeoutMs) {
  if (stopped()) return err::Cancelled;
  // The limit covers header and payload together, so the largest payload is kMaxMsgSize -
  // kMsgHeaderSize.
  if (size + kMsgHeaderSize > kMaxMsgSize) return err::AppDataLimitExceeded;
  // The header travels as the first part of a two-part frame: the data is never copied here.
  const char header[kMsgHeaderSize] = {static_cast<char>(dataType), static_cast<char>(operationType)};
  return timeoutMs ? server_->send(clientId, header, kMsgHeaderSize, data, size, *timeoutMs)
                   : server_->send(clientId, header, kMsgHeaderSize, data, size);
}

uint32_t MsgIpcServer::send(uint32_t clientId, uint8_t dataType, uint8_t operationType, const char* data,
                            size_t size, uint32_t timeoutMs) {
  return sendMessage(clientId, dataType, operationType, data, size, &timeoutMs);
}

uint32_t MsgIpcServer::send(uint32_t clientId, uint8_t dataType, uint8_t operationType, const char* data,
                            size_t size) {
  return sendMessage(clientId, dataType, operationType, data, size, nullptr);
}

uint32_t MsgIpcServer::clientCount() { return server_->clientCount(); }
uint32_t MsgIpcServer::clientIdAt(uint32_t* clientId, uint32_t index) { return server_->clientIdAt(clientId, index); }
bool MsgIpcServer::isClientConnected(uint32_t clientId) { return server_->isClientConnected(clientId); }
uint32_t MsgIpcServer::disconnectClient(uint32_t clientId) { return server_->disconnectClient(clientId); }
uint32_t MsgIpcServer::disconnectAllClients() { return server_->disconnectAllClients(); }
uint32_t MsgIpcServer::clientCredentials(uint32_t clientId, kwplat::PeerCredentials& out) {
  return server_->clientCredentials(clientId, out);
}

// ---- client ---------------------------------------------------------------------

MsgIpcClient::MsgIpcClient() : client_(std::make_unique<NamedPipesIpcClient>()) {}

// As in the server, the pipe client is disconnected before the object it reports to goes away.
MsgIpcClient::~MsgIpcClient() {
  detachBegin();
  client_->disconnect();
  detachEnd();
}

uint32_t MsgIpcClient::id() { return client_->id(); }
uint32_t MsgIpcClient::serverId() { return client_->serverId(); }

uint32_t MsgIpcClient::connect(uint32_t serverId, IMsgIpcCallback* callback) {
  attach(callback);
  return client_->connect(serverId, this);
}

bool MsgIpcClient::isStarted() { return client_->isStarted(); }

void MsgIpcClient::disconnect() {
  detachBegin();
  client_->disconnect();
  detachEnd();
}

// Shared by send() and sendAndWait(). A non-null `done` selects the waiting form and requires a
// non-null timeoutMs, which is dereferenced unchecked there; sendAndWait() passes both.
uint32_t MsgIpcClient::sendMessage(uint8_t dataType, uint8_t operationType, const char* data, size_t size,
                                   const uint32_t* timeoutMs, const std::function<bool()>* done) {
  if (stopped()) return err::Cancelled;
  if (size + kMsgHeaderSize > kMaxMsgSize) return err::AppDataLimitExceeded;
  const size_t total = size + kMsgHeaderSize;
  char stackBuffer[kStackMessage];
  std::unique_ptr<char[]> heapBuffer;
  char* message = stackBuffer;
  // Unlike the server, the client sends one contiguous buffer, so the payload is copied behind the
  // header. With a two-byte header, a payload of 510 bytes still fits the stack buffer and one of
  // 511 goes to the heap. Either buffer lives until this method returns.
  if (total > kStackMessage) {
    heapBuffer.reset(new (std::nothrow) char[total]);
    if (!heapBuffer) return err::NotEnoughMemory;
    message = heapBuffer.get();
  }
  message[0] = static_cast<char>(dataType);
  message[1] = static_cast<char>(operationType);
  // The test lets a message without payload pass a null data pointer, which memcpy() must not be
  // given.
  if (size) std::memcpy(message + kMsgHeaderSize, data, size);
  if (done) return client_->sendAndWait(message, total, *done, *timeoutMs);
  return timeoutMs ? client_->send(message, total, *timeoutMs) : client_->send(message, total);
}

uint32_t MsgIpcClient::send(uint8_t dataType, uint8_t operationType, const char* data, size_t size,
                            uint32_t timeoutMs) {
  return sendMessage(dataType, operationType, data, size, &timeoutMs);
}

uint32_t MsgIpcClient::send(uint8_t dataType, uint8_t operationType, const char* data, size_t size) {
  return sendMessage(dataType, operationType, data, size, nullptr);
}

uint32_t MsgIpcClient::sendAndWait(uint8_t dataType, uint8_t operationType, const char* data, size_t size,
                                   const std::function<bool()>& done, uint32_t timeoutMs) {
  return sendMessage(dataType, operationType, data, size, &timeoutMs, &done);
}

// Waits without sending anything; `done` and the timeout go to the pipe client as they are.
uint32_t MsgIpcClient::waitForMessages(const std::function<bool()>& done, uint32_t timeoutMs) {
  if (stopped()) return err::Cancelled;
  return client_->waitForData(done, timeoutMs);
}

}  // namespace KW

// ---- entry points ---------------------------------------------------------------

namespace {

// The caller owns the new object and gives it back through the matching release function, which
// deletes it as the same concrete type. When the allocation yields null, *out is null as well.
template <typename Concrete, typename Interface>
uint32_t createObject(Interface** out) {
  if (!out) return kwplat::err::InvalidParameter;
  *out = new (std::nothrow) Concrete();
  return *out ? kwplat::err::Success : kwplat::err::NotEnoughMemory;
}

template <typename Concrete, typename Interface>
uint32_t releaseObject(Interface* object) {
  if (!object) return kwplat::err::InvalidParameter;
  // The cast checks the real type, so an object of another implementation of the interface is
  // answered with InvalidData and left alone. Deleting through the concrete type runs its
  // destructor, which for the message objects also ends the pipe connection.
  auto* concrete = dynamic_cast<Concrete*>(object);
  if (!concrete) return kwplat::err::InvalidData;
  delete concrete;
  return kwplat::err::Success;
}

}  // namespace

extern "C" {

// There is no global state to set up or tear down here, so this pair does nothing and needs no
// balancing.
uint32_t kw_initializeIpc() { return kwplat::err::Success; }
void kw_uninitializeIpc() {}

uint32_t kw_createMsgIpcServer(KW::IMsgIpcServer** server) {
  return createObject<KW::MsgIpcServer>(server);
}
uint32_t kw_releaseMsgIpcServer(KW::IMsgIpcServer* server) {
  return releaseObject<KW::MsgIpcServer>(server);
}
uint32_t kw_createMsgIpcClient(KW::IMsgIpcClient** client) {
  return createObject<KW::MsgIpcClient>(client);
}
uint32_t kw_releaseMsgIpcClient(KW::IMsgIpcClient* client) {
  return releaseObject<KW::MsgIpcClient>(client);
}
uint32_t kw_createNamedPipesIpcServer(KW::IIpcServer** server) {
  return createObject<KW::NamedPipesIpcServer>(server);
}
uint32_t kw_releaseNamedPipesIpcServer(KW::IIpcServer* server) {
  return releaseObject<KW::NamedPipesIpcServer>(server);
}
uint32_t kw_createNamedPipesIpcClient(KW::IIpcClient** client) {
  return createObject<KW::NamedPipesIpcClient>(client);
}
uint32_t kw_releaseNamedPipesIpcClient(KW::IIpcClient* client) {
  return releaseObject<KW::NamedPipesIpcClient>(client);
}

uint32_t kw_ipcVersion(uint32_t* major, uint32_t* minor) {
  // Both pointers are checked before either is written, so a failed call changes nothing.
  if (!major || !minor) return kwplat::err::InvalidParameter;
  *major = 1;
  *minor = 0;
  return kwplat::err::Success;
}

}  // extern "C"
