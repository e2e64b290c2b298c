// Command lines as the desktop program and the updater write them: split into an
// argument vector by the usual Windows rules (quotes group, backslashes escape
// quotes only), so that a program is started from its arguments and never by a
// shell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace srv {

std::vector<std::u16string> splitCommandLine(std::u16string_view commandLine);

// "-vid <n>" and "-pid <n>" of the restart path's arguments. False for empty
// arguments; true otherwise, with 0 for an option that is missing or has no value.
bool parseVidPidArguments(std::u16string_view args, uint16_t& vendorId, uint16_t& productId);

// The file named by an external command, resolved (quotes removed, relative parts
// and links resolved): 0 and its path when it is an existing file inside the
// installation folder; AccessDenied otherwise.
[[nodiscard]] uint32_t resolveInstallationFile(std::u16string_view file, const std::string& installationFolder,
                                               std::string& resolved);

}  // namespace srv
