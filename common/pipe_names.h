// Names of the pipes between the suite's programs.
//
// A server with id n listens on "IPC_A29E63DC-3E4E-4422-A302-41943DD9339F_<n>";
// each client it accepts gets a pair "R_<uuid>" (the server reads it) and
// "W_<uuid>" (the server writes it). Servers use the "\\.\Global\pipe\" form of
// a name, clients the "\\.\pipe\" form; both name the same pipe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace KW {

inline constexpr std::u16string_view kIpcPipeBaseName = u"IPC_A29E63DC-3E4E-4422-A302-41943DD9339F";

std::u16string makeServerPipeName(uint32_t serverId);
std::u16string makeClientPipeName(uint32_t serverId);
std::u16string makeServerSessionPipeName(std::u16string_view uuid, bool readPipe);
std::u16string makeClientSessionPipeName(std::u16string_view uuid, bool readPipe);
std::u16string makeLocalPipePath(std::u16string_view name);

// Whether `text` is a UUID in the form the server hands out: 36 characters,
// 8-4-4-4-12 upper-case hexadecimal digits and hyphens. Anything else must
// never become part of a pipe name.
bool isUpperCaseUuid(std::u16string_view text);

}  // namespace KW
