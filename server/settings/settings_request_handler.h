// The settings requests of the service protocol (data types 11 to 28 and 41):
// each is read, carried out on the interactive user's settings store, and
// answered to the requester, announced to the other subscribers, or refused
// with a failure report (data type 7).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/current_equalizer_data.h"
#include "server/interfaces.h"

namespace srv {

class ConfigurationEditor;

// Who is at the other end of a client connection, for the check that only the
// console user's programs (and root or the service itself) change that user's
// settings.
class IClientCredentials {
 public:
  virtual ~IClientCredentials() = default;
  // The peer's uid; empty when the client is not known.
  virtual std::optional<uid_t> clientUid(uint32_t clientId) = 0;
};

// Detail codes of the failure report.
inline constexpr uint32_t kDetailUnreadablePayload = 302;
inline constexpr uint32_t kDetailStoreRefused = 203;
inline constexpr uint32_t kDetailEmptyProfileId = 4;
inline constexpr uint32_t kDetailSerialisation = 0;

// Answers are first built in a buffer of this size; a longer one gets a buffer
// of its exact size.
inline constexpr size_t kReplyStackBuffer = 2048;


class SettingsRequestHandler final : public ISettingsRequestHandler {
 public:
  explicit SettingsRequestHandler(IIpcDispatcher* dispatcher,
                                  KW::CurrentEqualizerData& equalizer = KW::currentEqualizerData());

  // Optional: without it every client the dispatcher admitted is trusted.
  void setClientCredentials(IClientCredentials* credentials) { credentials_ = credentials; }

  // 0, the error reported to the requester, 10 without a dispatcher, 22 for a
  // factory reset with an operation other than Remove.
  uint32_t handleRequest(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                         uint64_t size) override;

  uint32_t handleUserProfiles(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                              uint64_t size);
  uint32_t handleSwitches(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data, uint64_t size);
  uint32_t handleLightingPresets(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                                 uint64_t size);
  uint32_t handleEqualizerPresets(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                                  uint64_t size);
  uint32_t handleSpatialSoundType(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                                  uint64_t size);
  uint32_t handleAppLanguage(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                             uint64_t size);
  uint32_t handleWindowLayout(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                              uint64_t size);

  void sendError(uint32_t clientId, uint8_t dataType, uint8_t operation, uint32_t error, uint32_t detail);

 private:
  enum class Form { Reply, ChangeNotice, NoticeToOthers };
  struct Request {
    uint32_t client;
    uint8_t dataType;
    uint8_t operation;
  };

  template <typename Write>
  uint32_t emit(const Request& r, Form form, uint8_t dataType, uint8_t operation, Write write);
  uint32_t emitStrings(const Request& r, Form form, uint8_t dataType, uint8_t operation,
                       const std::vector<std::u16string>& strings);
  uint32_t fail(const Request& r, uint32_t error, uint32_t detail);
  bool senderAllowed(uint32_t clientId);
  uint32_t factoryReset(const Request& r, ConfigurationEditor& editor);
  uint32_t sendProfileList(const Request& r, uint8_t operation, ConfigurationEditor& editor);
  void refreshEqualizerData(uint32_t clientId, const ConfigurationEditor& editor);
  void pushEqualizerBands(uint32_t clientId, const KW::EqualizerData& bands);

  IIpcDispatcher* dispatcher_;
  KW::CurrentEqualizerData& equalizer_;
  IClientCredentials* credentials_ = nullptr;
};

}  // namespace srv
