// Tells a running chat client (its local RPC endpoint on the loopback interface)
// which audio endpoints belong to the attached headset, so that it lists them as
// certified devices. Fire and forget: nothing of the answer is used.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/device_info.h"

namespace srv {

struct ChatClientSettings {
  std::string applicationId;  // the suite's application id at the chat client
  std::string makerUrl;       // sent as the vendor's and the model's address
  // Where the chat client may listen; tests point this at their own ports.
  std::vector<uint16_t> ports = {6463, 6464, 6465, 6466, 6467, 6468, 6469, 6470, 6471, 6472};
  uint32_t timeoutMs = 1000;
};

// One audio endpoint of the headset: its endpoint id and its friendly name, and
// the headset's own product name for a friendly name that does not carry the
// model (PulseAudio names endpoints "<product> Analog Stereo").
struct ChatAudioEntry {
  std::u16string path;
  std::u16string name;
  std::u16string productName = {};
};

inline constexpr std::string_view kChatNonce = "3F0C5E2A-9B1D-4C7E-8A65-D1B20E4F7C39";

// The model between "(KAV " and the next ")" of a friendly name; when either is
// missing, the product name (without a leading "KAV "), and "Unknown" without one.
std::string chatModelName(std::u16string_view audioName, std::u16string_view productName = {});

// The SET_CERTIFIED_DEVICES request body. Texts from the device and the system
// are escaped as JSON strings.
std::string buildCertifiedDevicesBody(const std::vector<ChatAudioEntry>& entries, const std::string& makerUrl);

// True when a running process's program name contains `name`, ignoring case.
bool isProcessRunning(std::string_view name);

// Sends the body to the first port that answers, trying them in order. Blocks
// until an answer arrived or every port failed. Returns the port that answered,
// or 0.
uint16_t sendCertifiedDevices(const ChatClientSettings& settings, const std::string& body);

// The whole notice: nothing at all unless a "Discord" process runs.
void notifyChatClient(const ChatClientSettings& settings, const std::vector<ChatAudioEntry>& entries);

// The entries of a headset record: audio interfaces 1 and 2 for the Velmora
// Arvo, 1 to 3 for every other model, empty ones included.
inline constexpr uint16_t kChatArvoProductId = 0x1F52;
std::vector<ChatAudioEntry> chatAudioEntries(const KW::DeviceInfo& device);

// Where the machine keeps the suite's chat-client settings: below
// HKEY_LOCAL_MACHINE, the REG_SZ values "ChatApplicationId" and "MakerUrl".
inline constexpr std::u16string_view kChatSettingsKey = u"SOFTWARE\\KAV\\Velmorine";

// The notifier of the service: reads its settings from the machine hive for
// each notice (so a setting made while the service runs counts), and warns
// once when they are missing instead of sending a request without an id.
class ChatClientNotifier {
 public:
  explicit ChatClientNotifier(ChatClientSettings transport = {}) : transport_(std::move(transport)) {}
  // True with both settings read.
  bool loadSettings(ChatClientSettings& out);
  void notify(const KW::DeviceInfo& device);

 private:
  ChatClientSettings transport_;
  std::atomic<bool> warned_{false};
};

}  // namespace srv
