/*
 * Converts, searches and escapes text for the service, and starts other programs through
 * kwplat::spawnProcess. The text functions keep no state and hand back new strings or positions.
 * The process functions return error numbers, with Success only when the step they waited for went
 * well.
 */
#include "server/system_helpers.h"

#include <algorithm>
#include <cstdlib>

#include "common/log.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/win32_error.h"

namespace srv {
namespace {

char16_t asciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// The caller must make sure that at + part.size() is within text, as the loop does not check it;
// findText does so in its loop condition.
bool matchesAt(std::u16string_view text, size_t at, std::u16string_view part) {
  for (size_t i = 0; i < part.size(); ++i)
    if (asciiLower(text[at + i]) != asciiLower(part[i])) return false;
  return true;
}

}  // namespace

std::u16string moduleFolder() { return kwplat::toUtf16(kwplat::programFolder()); }

std::u16string systemErrorText(uint32_t error) {
  std::string_view text = kwplat::errorText(error);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '\t'))
    text.remove_suffix(1);
  return kwplat::toUtf16(text);
}

std::string toNarrowString(std::u16string_view text) {
  std::string out = kwplat::toUtf8(text);
  // The whole text is converted first and then cut, so what follows an embedded zero is dropped.
  if (const auto zero = out.find('\0'); zero != std::string::npos) out.resize(zero);
  return out;
}

std::u16string toWideString(std::string_view text) {
  std::u16string out;
  // Input that does not decode gives an empty string, which the caller cannot tell from empty
  // input.
  if (!kwplat::decodeUtf8(text, out)) return {};
  if (const auto zero = out.find(u'\0'); zero != std::u16string::npos) out.resize(zero);
  return out;
}

void toHexText(const uint8_t* bytes, size_t count, std::u16string& out) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  // Cleared before the null check, so null bytes leave an empty result and not the caller's old
  // text.
  out.clear();
  if (!bytes) return;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0xF]);
  }
}

bool containsText(std::u16string_view text, std::u16string_view part) {
  return findText(0, text, part) != kTextNotFound;
}

uint64_t findText(uint64_t offset, std::u16string_view text, std::u16string_view part) {
  // The size comparison comes before the subtraction, which would wrap round for a part longer
  // than the text. With 5 units of text and a part of 3, offsets 0 to 2 are searched and 3 is not
  // found. An empty part is never found.
  if (text.empty() || part.empty() || part.size() > text.size() || offset > text.size() - part.size())
    return kTextNotFound;
  for (size_t at = static_cast<size_t>(offset); at + part.size() <= text.size(); ++at)
    if (matchesAt(text, at, part)) return at;
  return kTextNotFound;
}

std::u16string logSafeText(std::u16string_view text, size_t maxUnits) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  // The limit counts units of the input; the result can be longer, since one unit may become a
  // six-unit escape.
  const size_t shown = std::min(text.size(), maxUnits);
  std::u16string out;
  out.reserve(shown + 16);
  for (size_t i = 0; i < shown; ++i) {
    const char16_t c = text[i];
    if (c == u'\\') {
      // Doubled so that a backslash typed by the client cannot be mistaken for the start of an
      // escape written here.
      out += u"\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      out += u"\\x";
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 0xF]);
    } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
      // C1 controls and the Unicode line and paragraph separators end a line
      // for some readers too.
      out += u"\\u";
      // Four digits, highest first: 0x2028 gives 2, 0, 2, 8.
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(c >> shift) & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  // A text of 600 units with a limit of 512 ends in "... (88 more)".
  if (shown < text.size()) out += kwplat::toUtf16("... (" + std::to_string(text.size() - shown) + " more)");
  return out;
}

uint32_t startProcess(const std::vector<std::string>& argv, const std::string& workingFolder) {
  if (argv.empty()) return kwplat::err::InvalidParameter;
  kwplat::SpawnRequest r;
  r.program = argv.front();
  r.args.assign(argv.begin() + 1, argv.end());
  r.workingFolder = workingFolder;
  // No process id is asked for, so the result tells whether the program started, not how it ended.
  r.detached = true;
  return kwplat::spawnProcess(r);
}

uint32_t MachineRestart::restart(uint32_t delaySeconds) {
  // Rounds up: 0 gives 0, 1 and 60 give 1, 61 gives 2.
  const uint32_t minutes = (delaySeconds + 59) / 60;
  const char* sim = std::getenv("KW_DEVSIM_DIR");
  // An empty variable counts as unset, so the restart is then carried out.
  if (sim && *sim) {
    KW::LogW("Service") << "Restart of the machine in " << minutes << " min skipped: the headset is simulated";
    return kwplat::err::Success;
  }
  kwplat::SpawnRequest r;
  r.program = "/usr/sbin/shutdown";
  r.args = {"-r", "+" + std::to_string(minutes)};
  pid_t pid = 0;
  if (const uint32_t rc = kwplat::spawnProcess(r, &pid)) return rc;
  int code = -1;
  if (const uint32_t rc = kwplat::waitProcess(pid, code)) return rc;
  // Failing to start or wait returns its own error above; a shutdown command that ran but exited
  // with another code than 0 becomes GenFailure.
  return code == 0 ? kwplat::err::Success : kwplat::err::GenFailure;
}

uint32_t interactiveUserSession(kwplat::SessionSource& sessions, kwplat::UserSession& out) {
  return kwplat::activeConsoleSession(sessions, out);
}

}  // namespace srv
