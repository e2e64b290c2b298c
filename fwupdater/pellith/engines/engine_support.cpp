/*
 * Tests a firmware file's name, type and size in that order and stops at the first failure, which
 * it writes into the caller's result; also turns integers into message text.
 */
#include "fwupdater/pellith/engines/engine_support.h"

#include <sys/stat.h>

#include "platform/text.h"

namespace engines {

uint32_t checkFirmwareFile(const std::u16string& path, MissingFileText style, ChipUpdateResult& result,
                           uint64_t& size) {
  size = 0;
  if (path.empty()) {
    result.error = 87;
    result.message = u"File name (to firmware upgrade) is empty";
    return 87;
  }
  struct stat st{};
  // stat follows links, so a link to a regular file passes, while a directory gets the same error
  // as a missing file.
  if (::stat(kwplat::toUtf8(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    result.error = 2;
    result.message = style == MissingFileText::Plain ? u"File (to firmware upgrade) is not found"
                                                     : u"File '" + path + u"' (to firmware upgrade) is not found!";
    return 2;
  }
  if (st.st_size == 0) {
    result.error = 4306;
    result.message = u"The file (to firmware upgrade) is empty";
    return 4306;
  }
  size = uint64_t(st.st_size);
  return 0;
}

// The 64-bit parameter keeps unsigned 32-bit error codes positive in the text.
std::u16string number(int64_t v) { return kwplat::toUtf16(std::to_string(v)); }

}  // namespace engines
