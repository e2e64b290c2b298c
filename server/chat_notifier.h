// Tells a running chat client (its local RPC endpoint on the loopback interface)
// which audio endpoints belong to the attached headset, so that it lists them as
// certified devices. Fire and forget: nothing of the answer is used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace srv {

struct ChatClientSettings {
  std::string applicationId;  // the suite's application id at the chat client
  std::string makerUrl;       // sent as the vendor's and the model's address
  // Where the chat client may listen; tests point this at their own ports.
  std::vector<uint16_t> ports = {6463, 6464, 6465, 6466, 6467, 6468, 6469, 6470, 6471, 6472};
  uint32_t timeoutMs = 1000;
};

// One audio endpoint of the headset: its endpoint id and its friendly name.
struct ChatAudioEntry {
  std::u16string path;
  std::u16string name;
};

inline constexpr std::string_view kChatNonce = "3F0C5E2A-9B1D-4C7E-8A65-D1B20E4F7C39";

// The model between "(KAV " and the next ")" of a friendly name; "Unknown" when
// either is missing.
std::string chatModelName(std::u16string_view audioName);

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

}  // namespace srv
