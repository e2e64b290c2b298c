// Loading a chip maker's library: only ever from an absolute folder (the
// updater's own), never by bare name, so no search path can put another file
// in its place.
#pragma once

#include <cstdint>
#include <string>

#include "platform/library.h"

namespace kwplat {

// 0; 126 (module not found) when the folder is not absolute or the file does
// not load, with the loader's reason in `why`.
[[nodiscard]] uint32_t loadVendorLibrary(const std::string& folder, const std::string& fileName,
                                         SharedLibrary& out, std::string& why);

}  // namespace kwplat
