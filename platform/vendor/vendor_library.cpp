/*
 * Refuses an empty or relative folder and a file name containing a slash before `out` is touched,
 * then joins the two, so "/opt/a" and "/opt/a/" lead to the same path.
 */
#include "platform/vendor/vendor_library.h"

namespace kwplat {

uint32_t loadVendorLibrary(const std::string& folder, const std::string& fileName, SharedLibrary& out,
                           std::string& why) {
  constexpr uint32_t kModNotFound = 126;
  if (folder.empty() || folder[0] != '/' || fileName.empty() || fileName.find('/') != std::string::npos) {
    why = "a chip maker's library is loaded only from an absolute folder";
    return kModNotFound;
  }
  const std::string path = folder.back() == '/' ? folder + fileName : folder + "/" + fileName;
  if (out.open(path) != 0) {
    why = out.error();
    return kModNotFound;
  }
  return 0;
}

}  // namespace kwplat
