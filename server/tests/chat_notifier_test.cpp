/*
 * Checks the path from audio endpoint records to a message posted to a chat client: model names
 * are taken from endpoint names, entries are built into a JSON body, and the body is sent to a
 * list of loopback ports. FakeChatClient plays a client that answers, and closedPort supplies
 * ports that refuse. The body tests compare whole strings, so field order and spacing are part of
 * what they hold fixed. The settings test works on process-wide state (registry root, log and
 * debug hook), so the order of its setup and cleanup matters.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/log.h"
#include "platform/debug_output.h"
#include "platform/registry/registry.h"
#include "platform/text.h"
#include "server/chat_notifier.h"
#include "server/tests/fake_chat_client.h"

namespace {

using namespace srv;
using svctest::FakeChatClient;

// Binding with port 0 lets the kernel choose a free port. The socket never listens, and only the
// number outlives it.
uint16_t closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // getsockname takes the buffer size from len and overwrites the address, which then holds the
  // chosen port in network byte order.
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);  // nobody listens there now: connections are refused
  return ntohs(a.sin_port);
}

// A model counts only inside a closed pair of parentheses and after the word KAV. "(Generic)"
// lacks the word and "(KAV Belk" lacks the closing parenthesis, so both give "Unknown".
TEST(ChatNotifier, ModelNameFromTheFriendlyName) {
  EXPECT_EQ(chatModelName(u"Speakers (KAV Velmora Belk)"), "Velmora Belk");
  EXPECT_EQ(chatModelName(u"Speakers (Generic)"), "Unknown");
  EXPECT_EQ(chatModelName(u"Speakers (KAV Belk"), "Unknown");
  EXPECT_EQ(chatModelName(u""), "Unknown");
  // Endpoint names without the model fall back to the headset's product name.
  EXPECT_EQ(chatModelName(u"Velmora Belk Analog Stereo", u"Velmora Belk"), "Velmora Belk");
  // The unclosed parenthesis makes the endpoint name useless, so the product name is taken, with
  // its leading "KAV " removed.
  EXPECT_EQ(chatModelName(u"Speakers (KAV Belk", u"KAV Velmora Dask"), "Velmora Dask");
  // A model found in the endpoint name wins over the product name.
  EXPECT_EQ(chatModelName(u"Speakers (KAV Velmora Arvo)", u"Velmora Belk"), "Velmora Arvo");
  EXPECT_EQ(chatModelName(u"Velmora Belk Analog Stereo", u""), "Unknown");
}

TEST(ChatNotifier, BodyListsEveryEntryAndEscapesTexts) {
  // The id's prefix decides the type: "{0.0.1." gives audioinput, while "{0.0.0." and an empty id
  // both give audiooutput. The quotes around 7.1 must come out escaped, and the empty name must
  // become "Unknown" instead of dropping the entry.
  const std::vector<ChatAudioEntry> entries = {
      {u"{0.0.0.00000000}.{a}", u"Speakers (KAV Belk \"7.1\")"},
      {u"{0.0.1.00000000}.{b}", u"Mic (KAV Belk)"},
      {u"", u""},
  };
  const std::string body = buildCertifiedDevicesBody(entries, "https://maker.example");
  EXPECT_EQ(body,
            "{\"nonce\":\"3F0C5E2A-9B1D-4C7E-8A65-D1B20E4F7C39\",\"cmd\":\"SET_CERTIFIED_DEVICES\",\"args\":{"
            "\"devices\":["
            "{\"type\":\"audiooutput\",\"id\":\"{0.0.0.00000000}.{a}\",\"related\":[],\"vendor\":{\"name\":\"KAV\","
            "\"url\":\"https://maker.example\"},\"model\":{\"name\":\"Belk \\\"7.1\\\"\",\"url\":\"https://"
            "maker.example\"}},"
            "{\"type\":\"audioinput\",\"id\":\"{0.0.1.00000000}.{b}\",\"related\":[],\"vendor\":{\"name\":\"KAV\","
            "\"url\":\"https://maker.example\"},\"model\":{\"name\":\"Belk\",\"url\":\"https://maker.example\"}},"
            "{\"type\":\"audiooutput\",\"id\":\"\",\"related\":[],\"vendor\":{\"name\":\"KAV\",\"url\":\"https://"
            "maker.example\"},\"model\":{\"name\":\"Unknown\",\"url\":\"https://maker.example\"}}]}}");
}

TEST(ChatNotifier, DeliveredToTheFirstPortThatAnswers) {
  // Both clients listen, but the second must stay untouched: the first one's 400 answer already
  // counts as delivery and ends the search.
  FakeChatClient chat, later;
  ChatClientSettings settings;
  settings.applicationId = "123456789012345678";
  settings.ports = {closedPort(), closedPort(), chat.port(), later.port()};
  const std::string body = buildCertifiedDevicesBody({{u"p", u"n"}}, "https://maker.example");
  EXPECT_EQ(sendCertifiedDevices(settings, body), chat.port());
  // request() joins the serving thread, so it may be called only once a request has been sent;
  // before that it would wait for one.
  const std::string request = chat.request();
  // rfind with position 0 can match only at the start, which makes this a prefix test. The request
  // target is expected without a leading slash.
  EXPECT_EQ(request.rfind("POST rpc?v=1&client_id=123456789012345678 HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("User-Agent: WinHTTP\r\n"), std::string::npos);
  EXPECT_NE(request.find("Content-Type: application/json\r\n"), std::string::npos);
  EXPECT_TRUE(request.ends_with(body));
  EXPECT_FALSE(later.contacted());
}

// The result is the port that answered, so 0 stands for nothing delivered.
TEST(ChatNotifier, NothingSentWithoutAUsableIdOrAListener) {
  ChatClientSettings settings;
  settings.ports = {closedPort()};
  settings.applicationId = "12 /../x";
  EXPECT_EQ(sendCertifiedDevices(settings, "{}"), 0);
  settings.applicationId = "1";
  EXPECT_EQ(sendCertifiedDevices(settings, "{}"), 0);
}

TEST(ChatNotifier, ProcessNamesMatchIgnoringCase) {
  EXPECT_TRUE(isProcessRunning("SERVER_TESTS"));  // this test program itself
  // Part of a name is enough: "server_t" matches "server_tests".
  EXPECT_TRUE(isProcessRunning("server_t"));
  EXPECT_FALSE(isProcessRunning("no-such-process-kw"));
  // Empty text is part of any name, so it has to be turned down explicitly.
  EXPECT_FALSE(isProcessRunning(""));
}

// One entry of the body as the chat client reads it.
std::string entry(const std::string& type, const std::string& id, const std::string& model) {
  // The arguments are inserted as they are, so callers must pass text that needs no JSON escaping.
  return "{\"type\":\"" + type + "\",\"id\":\"" + id +
         "\",\"related\":[],\"vendor\":{\"name\":\"KAV\",\"url\":\"https://m.example\"},\"model\":{\"name\":\"" +
         model + "\",\"url\":\"https://m.example\"}}";
}

// Path and name pairs 1 to 3 become entries in that order. The product id decides whether the
// third is included: the Arvo's record gives two entries, the others three.
TEST(ChatNotifier, RecordsGiveTheirEntriesInTheBody) {
  KW::DeviceInfo belk;
  belk.productId = 0x1F4C;
  belk.setAudioPath1("{0.0.0.00000000}.{R}");
  belk.setAudioName1(u"Speakers (KAV Velmora Belk)");
  belk.setAudioPath2("{0.0.1.00000000}.{C1}");
  belk.setAudioName2(u"Microphone (KAV Velmora Belk)");
  belk.setAudioPath3("{0.0.1.00000000}.{C2}");
  // This name has no model and the record sets no product name, so the entry's model is "Unknown".
  belk.setAudioName3(u"Line (Generic)");
  KW::DeviceInfo arvo = belk;  // its third interface is not the chat client's business
  arvo.productId = kChatArvoProductId;
  KW::DeviceInfo noThird = belk;  // an empty path still makes an entry
  // Without a path there is no input prefix, so the third entry turns from audioinput into
  // audiooutput with an empty id.
  noThird.setAudioPath3("");
  noThird.setAudioName3(u"");
  // The same headset as PulseAudio names its endpoints.
  KW::DeviceInfo pulse = belk;
  // The endpoint names below have no parentheses, so the model comes from this name. It also
  // serves the empty third entry, which is therefore "Velmora Belk" and not "Unknown".
  pulse.setName(u"Velmora Belk");
  pulse.setAudioPath1("{0.0.0.00000000}.{alsa_output.usb-KAV_Velmora_Belk-00.analog-stereo}");
  pulse.setAudioName1(u"Velmora Belk Analog Stereo");
  pulse.setAudioPath2("{0.0.1.00000000}.{alsa_input.usb-KAV_Velmora_Belk-00.mono-fallback}");
  pulse.setAudioName2(u"Velmora Belk Mono");
  pulse.setAudioPath3("");
  pulse.setAudioName3(u"");
  // Stops just after the opening bracket of the device list; each row adds its entries and closes
  // with "]}}".
  const std::string head = "{\"nonce\":\"3F0C5E2A-9B1D-4C7E-8A65-D1B20E4F7C39\",\"cmd\":\"SET_CERTIFIED_DEVICES\",\"args\":{\"devices\":[";
  const std::string r = entry("audiooutput", "{0.0.0.00000000}.{R}", "Velmora Belk");
  const std::string c1 = entry("audioinput", "{0.0.1.00000000}.{C1}", "Velmora Belk");
  const struct {
    const char* what;
    const KW::DeviceInfo& record;
    std::string body;
  } table[] = {
      {"three entries", belk, head + r + "," + c1 + "," + entry("audioinput", "{0.0.1.00000000}.{C2}", "Unknown") + "]}}"},
      {"the Arvo's two", arvo, head + r + "," + c1 + "]}}"},
      {"an empty path", noThird, head + r + "," + c1 + "," + entry("audiooutput", "", "Unknown") + "]}}"},
      {"PulseAudio's endpoint names", pulse,
       head + entry("audiooutput", "{0.0.0.00000000}.{alsa_output.usb-KAV_Velmora_Belk-00.analog-stereo}", "Velmora Belk") +
           "," + entry("audioinput", "{0.0.1.00000000}.{alsa_input.usb-KAV_Velmora_Belk-00.mono-fallback}", "Velmora Belk") +
           "," + entry("audiooutput", "", "Velmora Belk") + "]}}"},
  };
  for (const auto& row : table)
    EXPECT_EQ(buildCertifiedDevicesBody(chatAudioEntries(row.record), "https://m.example"), row.body) << row.what;
}

TEST(ChatNotifier, SettingsComeFromTheMachineHiveAndTheirLackIsToldOnce) {
  namespace reg = kwplat::reg;
  // mkdtemp replaces the X's in place, so the template must be a writable array.
  char templ[] = "/tmp/kwchat-XXXXXX";
  const std::string root = ::mkdtemp(templ);
  ::setenv("KW_REGISTRY_ROOT", root.c_str(), 1);
  reg::resetForTests();
  std::mutex m;
  std::vector<std::u16string> lines;
  // The hook holds references to the local mutex and vector, so it must be removed before they go
  // out of scope.
  kwplat::setDebugOutputHook([&](std::u16string_view line) {
    std::lock_guard lock(m);
    lines.emplace_back(line);
  });
  KW::enableDebuggerLog();
  ASSERT_EQ(KW::startLogging(), 0u);
  // At the Error level restored below, the warning counted at the end would not be logged.
  KW::setLogLevel(KW::LogLevelWarning);

  ChatClientNotifier notifier;
  ChatClientSettings s;
  // Two loads fail for the same missing id, yet only one warning may result.
  EXPECT_FALSE(notifier.loadSettings(s));
  EXPECT_FALSE(notifier.loadSettings(s));
  reg::UniqueKey key;
  ASSERT_EQ(reg::createKey(reg::LocalMachine, kChatSettingsKey, reg::KeyAllAccess, key.put()), 0u);
  const auto id = reg::stringBytes(u"123456789012345678");
  ASSERT_EQ(reg::setValue(key.get(), u"ChatApplicationId", reg::RegSz, id.data(), static_cast<uint32_t>(id.size())), 0u);
  EXPECT_FALSE(notifier.loadSettings(s)) << "the address is still missing";
  const auto url = reg::stringBytes(u"https://m.example");
  ASSERT_EQ(reg::setValue(key.get(), u"MakerUrl", reg::RegSz, url.data(), static_cast<uint32_t>(url.size())), 0u);
  ASSERT_TRUE(notifier.loadSettings(s));
  EXPECT_EQ(s.applicationId, "123456789012345678");
  EXPECT_EQ(s.makerUrl, "https://m.example");

  KW::stopLogging();
  KW::disableDebuggerLog();
  KW::setLogLevel(KW::LogLevelError);
  kwplat::setDebugOutputHook({});
  size_t warnings = 0;
  // The lines are read without the lock, which relies on logging being stopped and the hook
  // removed first.
  for (const auto& l : lines)
    if (l.find(u"[WRN]") != std::u16string::npos && l.find(u"ChatApplicationId") != std::u16string::npos) ++warnings;
  EXPECT_EQ(warnings, 1u);
  // The key is let go before the registry is reset and the directory under it deleted.
  key.reset();
  reg::resetForTests();
  std::filesystem::remove_all(root);
}

}  // namespace
