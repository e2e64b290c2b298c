/*
 * Builds a JSON request that lists a headset's audio endpoints as certified devices and posts it
 * to a chat client on the loopback interface. ChatClientNotifier::notify looks for the client's
 * process first, then reads the settings from the registry, turns the device record into entries
 * and sends the body made from them. notifyChatClient takes the same route with settings and
 * entries from its caller. Between notices the notifier keeps its transport settings and a flag
 * that limits the warning about missing settings to one log line.
 */
#include "server/chat_notifier.h"

#include <curl/curl.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "common/log.h"
#include "platform/registry/registry.h"
#include "platform/text.h"
#include "server/system_helpers.h"

namespace srv {
namespace {

void appendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// libcurl takes any return value other than the full byte count as a write error. Without a
// callback it would print the body to standard output.
size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

// call_once lets one thread run the global set-up while other first senders wait for it to finish.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// For "Mic (KAV X1)" the opening is found at 4, the model starts 5 characters later at 9 and ends
// before the bracket at 11, which gives "X1". A product name of just "KAV " is empty after the cut
// and gives "Unknown".
std::string chatModelName(std::u16string_view audioName, std::u16string_view productName) {
  const uint64_t open = findText(0, audioName, u"(KAV ");
  if (open != kTextNotFound) {
    const size_t start = static_cast<size_t>(open) + 5;
    const size_t close = audioName.find(u')', start);
    if (close != std::u16string_view::npos) return toNarrowString(audioName.substr(start, close - start));
  }
  if (productName.starts_with(u"KAV ")) productName.remove_prefix(4);
  return productName.empty() ? "Unknown" : toNarrowString(productName);
}

std::string buildCertifiedDevicesBody(const std::vector<ChatAudioEntry>& entries, const std::string& makerUrl) {
  std::string body = "{\"nonce\":";
  appendJsonString(body, kChatNonce);
  body += ",\"cmd\":\"SET_CERTIFIED_DEVICES\",\"args\":{\"devices\":[";
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    if (i) body += ",";
    // Windows endpoint ids carry 0.0.1.00000000 for capture and 0.0.0.00000000 for rendering. A
    // path without the capture mark, even an empty one, is listed as an output.
    const bool capture = containsText(e.path, u"0.0.1.00000000");
    body += "{\"type\":";
    body += capture ? "\"audioinput\"" : "\"audiooutput\"";
    body += ",\"id\":";
    appendJsonString(body, toNarrowString(e.path));
    body += ",\"related\":[],\"vendor\":{\"name\":\"KAV\",\"url\":";
    appendJsonString(body, makerUrl);
    body += "},\"model\":{\"name\":";
    appendJsonString(body, chatModelName(e.name, e.productName));
    body += ",\"url\":";
    appendJsonString(body, makerUrl);
    body += "}}";
  }
  body += "]}}";
  return body;
}

bool isProcessRunning(std::string_view name) {
  // An empty name would be found in any program name, so it is answered before the search.
  if (name.empty()) return false;
  const std::string wanted = lower(name);
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (dirent* e = ::readdir(proc)) {
    if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
    const std::string base = std::string("/proc/") + e->d_name;
    std::string program;
    char target[4096];
    // readlink writes no terminator, so the length it returns is what bounds the text. The link
    // cannot be read for kernel threads or, without the rights, for other users' processes; their
    // name then comes from comm.
    const ssize_t n = ::readlink((base + "/exe").c_str(), target, sizeof target - 1);
    if (n > 0) {
      program.assign(target, static_cast<size_t>(n));
      // When there is no slash, npos + 1 wraps to 0 and the whole target is kept.
      program = program.substr(program.find_last_of('/') + 1);
    } else {
      std::ifstream(base + "/comm") >> program;
    }
    if (lower(program).find(wanted) != std::string::npos) {
      found = true;
      break;
    }
  }
  ::closedir(proc);
  return found;
}

uint16_t sendCertifiedDevices(const ChatClientSettings& settings, const std::string& body) {
  // The id goes into the request target: digits only.
  if (settings.applicationId.empty() ||
      !std::all_of(settings.applicationId.begin(), settings.applicationId.end(),
                   [](unsigned char c) { return std::isdigit(c); }))
    return 0;
  initCurlOnce();
  CURL* curl = curl_easy_init();
  if (!curl) return 0;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  uint16_t answered = 0;
  for (uint16_t port : settings.ports) {
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    // The chat client expects the target exactly as its own clients send it.
    const std::string target = "rpc?v=1&client_id=" + settings.applicationId;
    // The reset clears the options but keeps the handle's open connections, so each turn of the
    // loop has to set the full list again.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_REQUEST_TARGET, target.c_str());
    // The star switches off any proxy, including one set in the environment, for this loopback
    // request.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "WinHTTP");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps this pointer and does not copy the bytes, so the body must stay alive until
    // the transfer has ended.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.timeoutMs));
    // Sending and receiving get one time-out each.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(3 * settings.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    // Any complete HTTP exchange counts, whatever its status code: a 404 also ends the search.
    // With the default 1000 ms, a port that accepts but stays silent costs up to 3 seconds, so ten
    // of them could block the caller for 30.
    if (curl_easy_perform(curl) == CURLE_OK) {
      answered = port;
      break;
    }
  }
  // The handle refers to this list without owning it, so it is freed only after the last transfer.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return answered;
}

void notifyChatClient(const ChatClientSettings& settings, const std::vector<ChatAudioEntry>& entries) {
  if (!isProcessRunning("Discord")) return;
  sendCertifiedDevices(settings, buildCertifiedDevicesBody(entries, settings.makerUrl));
}

std::vector<ChatAudioEntry> chatAudioEntries(const KW::DeviceInfo& d) {
  const struct {
    const char* path;
    const char16_t* name;
  } fields[] = {{d.audioPath1, d.audioName1}, {d.audioPath2, d.audioName2}, {d.audioPath3, d.audioName3}};
  const size_t count = d.productId == kChatArvoProductId ? 2 : 3;
  std::u16string_view product(d.name, KW::kDeviceWideTextCapacity);
  product = product.substr(0, product.find(u'\0'));
  std::vector<ChatAudioEntry> entries;
  for (size_t i = 0; i < count; ++i) {
    // Both fields are fixed arrays that a device may fill to the end.
    const std::string_view path(fields[i].path, ::strnlen(fields[i].path, KW::kDeviceNarrowTextCapacity));
    std::u16string_view name(fields[i].name, KW::kDeviceWideTextCapacity);
    name = name.substr(0, name.find(u'\0'));
    entries.push_back({kwplat::toUtf16(path), std::u16string(name), std::u16string(product)});
  }
  return entries;
}

namespace {

// Asks for type and size first, then reads into a buffer of that size. Other types than REG_SZ and
// empty texts count as not set.
bool readMachineText(kwplat::reg::Key key, std::u16string_view name, std::string& out) {
  namespace reg = kwplat::reg;
  uint32_t type = 0, size = 0;
  if (reg::queryValue(key, name, &type, nullptr, &size) != 0 || type != reg::RegSz) return false;
  std::vector<uint8_t> bytes(size);
  if (reg::queryValue(key, name, &type, bytes.data(), &size) != 0) return false;
  std::u16string text;
  // Joins two bytes, low byte first: 0x41 0x00 gives "A". The bound i + 1 < size drops an odd last
  // byte.
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
  out = toNarrowString(text);
  return !out.empty();
}

}  // namespace

bool ChatClientNotifier::loadSettings(ChatClientSettings& out) {
  namespace reg = kwplat::reg;
  // Ports and time-out come from the constructor; the registry then fills in the id and the
  // address. After a failure out may be only partly filled.
  out = transport_;
  reg::UniqueKey key;
  const bool ok = reg::openKey(reg::LocalMachine, kChatSettingsKey, reg::KeyRead, key.put()) == 0 &&
                  readMachineText(key.get(), u"ChatApplicationId", out.applicationId) &&
                  readMachineText(key.get(), u"MakerUrl", out.makerUrl);
  // ok is tested first so that a successful read does not use up the warning, and the exchange
  // lets just one of several concurrent callers log it.
  if (!ok && !warned_.exchange(true))
    KW::LogW() << "The chat client is not told about the headset: the values ChatApplicationId and MakerUrl of "
                  "HKEY_LOCAL_MACHINE\\"
               << kChatSettingsKey << " are not set";
  return ok;
}

void ChatClientNotifier::notify(const KW::DeviceInfo& device) {
  if (!isProcessRunning("Discord")) return;
  ChatClientSettings settings;
  if (!loadSettings(settings)) return;
  sendCertifiedDevices(settings, buildCertifiedDevicesBody(chatAudioEntries(device), settings.makerUrl));
}

}  // namespace srv
