// Times the settings store and its request handling on the SQLite-backed
// registry: the first start of a new user (every factory preset written), a
// profile read, and the list and copy requests as the pipe read thread runs them.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "common/codec.h"
#include "platform/registry/registry.h"
#include "server/settings/configuration_editor.h"
#include "server/settings/factory_presets.h"
#include "server/settings/interactive_user.h"
#include "server/settings/settings_request_handler.h"

namespace {

// Runs the store against a throwaway registry folder, first through ConfigurationEditor and then
// through SettingsRequestHandler, whose answers end in this dispatcher. It adds up their sizes, so
// encoding is timed but no pipe. The cases build on each other: the first creates the store the
// later ones read, and the copies made midway fill the long profile list. The registry root has to
// be set before the first editor is made.
class NullDispatcher : public srv::IIpcDispatcher {
 public:
  size_t bytes = 0;
  void send(uint32_t, uint8_t, uint8_t, const char*, uint64_t n) override { bytes += n; }
  void notify(uint32_t, uint8_t, uint8_t, const char*, uint64_t n) override { bytes += n; }
  void sendAndNotify(uint32_t, uint8_t, uint8_t, const char*, uint64_t n) override { bytes += n; }
};

// The handlers work for the console user: here the bench's own test user.
class BenchUser : public srv::IInteractiveUserSource {
 public:
  // The same user id as `editor` in main, so the requests see the store filled there.
  srv::InteractiveUser interactiveUser() override { return {true, true, u"S-1-22-1-0", 0}; }
};

std::string ws(std::u16string_view s) {
  // The prefix counts bytes, not characters, and no terminator follows: u"COPY" becomes 8 and then
  // 8 bytes, 12 in all.
  const uint32_t n = static_cast<uint32_t>(s.size() * 2);
  std::string out(reinterpret_cast<const char*>(&n), 4);
  out.append(reinterpret_cast<const char*>(s.data()), n);
  return out;
}

// Runs `f` `count` times; prints and returns microseconds per run.
double timeIt(const char* what, int count, const std::function<void(int)>& f) {
  // Gives the mean, so a slow first run is spread over all of them. count must be above zero.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) f(i);
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / count;
  std::printf("%-52s %10.1f us  (%d runs)\n", what, us, count);
  return us;
}

std::u16string guid(int n) {
  // The text is exactly 36 characters plus the terminator; guid(1000) starts with 000003E8.
  char text[40];
  std::snprintf(text, sizeof text, "%08X-1111-2222-3333-444444444444", n);
  return std::u16string(text, text + 36);
}

}  // namespace

int main() {
  std::string templ = (std::filesystem::temp_directory_path() / "kwsettings-bench-XXXXXX").string();
  const std::string root = ::mkdtemp(templ.data());
  ::setenv("KW_REGISTRY_ROOT", root.c_str(), 1);
  kwplat::reg::resetForTests();

  std::printf("settings store on the SQLite registry (%s)\n", root.c_str());
  // Each run takes the next digit, so its user has no store yet. Ten runs use 0 to 9; an eleventh
  // would give ':'.
  int user = 0;
  timeIt("first start of a new user (createSystemProfiles)", 10, [&](int) {
    srv::ConfigurationEditor e(u"S-1-22-1-" + std::u16string(1, u'0' + static_cast<char16_t>(user++)));
    (void)e.createSystemProfiles();
  });
  // User 0 was set up by the first run above, so the next case meets an existing store.
  srv::ConfigurationEditor editor(u"S-1-22-1-0");
  timeIt("set-up again on an existing store", 10, [&](int) { (void)editor.createSystemProfiles(); });

  KW::UserProfile profile;
  timeIt("profile read (readUserProfile)", 500,
         [&](int) { (void)editor.readUserProfile(profile, srv::kDefaultUserProfileId); });
  // Alternates between false and true, so each write after the first changes the value.
  timeIt("profile write (setBypass3dSound)", 200, [&](int i) { (void)editor.setBypass3dSound(i & 1); });

  BenchUser benchUser;
  srv::setInteractiveUserSource(&benchUser);
  NullDispatcher dispatcher;
  KW::CurrentEqualizerData equalizer;
  srv::SettingsRequestHandler handler(&dispatcher, equalizer);
  const std::string profileId = ws(srv::kDefaultUserProfileId);
  timeIt("request Get 11 (one profile)", 500,
         [&](int) { handler.handleRequest(1, 11, 1, profileId.data(), profileId.size()); });
  timeIt("request 14 (profile list, 1 profile)", 500, [&](int) { handler.handleRequest(1, 14, 1, nullptr, 0); });
  timeIt("request 18 (lighting list, factory presets)", 50,
         [&](int) { handler.handleRequest(1, 18, 1, profileId.data(), profileId.size()); });
  timeIt("request 22 (equalizer list, factory presets)", 200,
         [&](int) { handler.handleRequest(1, 22, 1, profileId.data(), profileId.size()); });
  // 49 copies and the default profile make the 50 of the next case.
  for (int i = 0; i < 49; ++i) (void)editor.copyUserProfile(srv::kDefaultUserProfileId, guid(i), u"COPY");
  timeIt("request 14 (profile list, 50 profiles)", 100, [&](int) { handler.handleRequest(1, 14, 1, nullptr, 0); });
  // The payload is source id, new id and name. Starting at 1000 keeps the new ids apart from the
  // copies' 0 to 48.
  timeIt("request Clone 11", 50, [&](int i) {
    const std::string clone = profileId + ws(guid(1000 + i)) + ws(u"CLONE");
    handler.handleRequest(1, 11, 4, clone.data(), clone.size());
  });
  std::printf("bytes answered: %zu\n", dispatcher.bytes);

  // The source is a local object, so its pointer is withdrawn before main returns.
  srv::setInteractiveUserSource(nullptr);
  kwplat::reg::resetForTests();
  std::filesystem::remove_all(root);
  return 0;
}
