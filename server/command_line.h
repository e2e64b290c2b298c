// External commands as the desktop program and the updater write them: their
// "-vid"/"-pid" arguments, split by the platform's command-line splitter, and
// the file they name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace srv {

// "-vid <n>" and "-pid <n>" of the restart path's arguments. False for empty
// arguments; true otherwise, with 0 for an option that is missing or has no value.
bool parseVidPidArguments(std::u16string_view args, uint16_t& vendorId, uint16_t& productId);

// The file named by an external command, resolved (quotes removed, relative parts
// and links resolved): 0 and its path when it is an existing file inside the
// installation folder; AccessDenied otherwise.
[[nodiscard]] uint32_t resolveInstallationFile(std::u16string_view file, const std::string& installationFolder,
                                               std::string& resolved);

}  // namespace srv
