/*
 * Builds pipe names by joining a prefix, a base or session name and a number or UUID, and checks
 * the UUID's form. The builders do not check what they are given, so a UUID received from outside
 * has to pass isUpperCaseUuid first.
 */
#include "common/pipe_names.h"

namespace KW {
namespace {

constexpr std::u16string_view kGlobalPipePrefix = u"\\\\.\\Global\\pipe\\";

std::u16string decimal(uint32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// readPipe is meant from the server's side, for the client's form of the name too: true gives the
// pipe that the server reads.
std::u16string sessionName(std::u16string_view uuid, bool readPipe) {
  std::u16string name(readPipe ? u"R_" : u"W_");
  name += uuid;
  return name;
}

}  // namespace

std::u16string makeLocalPipePath(std::u16string_view name) {
  std::u16string path(u"\\\\.\\pipe\\");
  path += name;
  return path;
}

std::u16string makeServerPipeName(uint32_t serverId) {
  std::u16string name(kGlobalPipePrefix);
  name += kIpcPipeBaseName;
  name += u'_';
  name += decimal(serverId);
  return name;
}

std::u16string makeClientPipeName(uint32_t serverId) {
  std::u16string name(kIpcPipeBaseName);
  name += u'_';
  name += decimal(serverId);
  return makeLocalPipePath(name);
}

std::u16string makeServerSessionPipeName(std::u16string_view uuid, bool readPipe) {
  return std::u16string(kGlobalPipePrefix) + sessionName(uuid, readPipe);
}

std::u16string makeClientSessionPipeName(std::u16string_view uuid, bool readPipe) {
  return makeLocalPipePath(sessionName(uuid, readPipe));
}

bool isUpperCaseUuid(std::u16string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 13, 18 and 23. Elsewhere only 0-9
    // and A-F pass, which also keeps out dots and path separators.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != u'-') return false;
    } else if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) {
      return false;
    }
  }
  return true;
}

}  // namespace KW
