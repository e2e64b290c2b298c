/*
 * Converts texts to and from their counted wire form. The shared wide-string codec handles UTF-16;
 * the UTF-8 form is unpacked here.
 */
#include "fwupdater/fwproto/payload.h"

#include "common/codec.h"
#include "platform/text.h"
#include "platform/win32_error.h"

namespace fwproto {

namespace err = kwplat::err;

std::string encodeTextPayload(const std::u16string& text) {
  size_t needed = 0;
  (void)KW::writeWideString(needed, nullptr, 0, text);
  std::string out(needed, '\0');
  if (KW::writeWideString(needed, out.data(), out.size(), text) != 0) return {};
  return out;
}

uint32_t decodeTextPayload(uint8_t dataType, const char* data, size_t size, std::u16string& text) {
  text.clear();
  if (dataType == kTextUtf16) return KW::readWideString(text, data, size) == 0 ? 0 : err::InvalidParameter;
  if (dataType != kTextUtf8) return err::InvalidData;
  if (!data || size < 4) return err::InvalidParameter;
  const uint32_t n = uint32_t(uint8_t(data[0])) | uint32_t(uint8_t(data[1])) << 8 | uint32_t(uint8_t(data[2])) << 16 |
                     uint32_t(uint8_t(data[3])) << 24;
  // The size is at least 4 here, so the subtraction cannot wrap, while n + 4 would wrap to 3 for a
  // count of 0xFFFFFFFF. Bytes behind the counted text are ignored.
  if (size - 4 < n) return err::InvalidParameter;
  text = kwplat::toUtf16(std::string_view(data + 4, n));
  return 0;
}

}  // namespace fwproto
