/*
 * Appends UTF-8 and UTF-16 pieces to one UTF-8 buffer while the line is active, and converts the
 * whole to UTF-16 on request.
 */
#include "common/text_stream.h"

#include "platform/text.h"

namespace KW {

TextStream& TextStream::operator<<(std::string_view utf8) {
  if (!active_) return *this;
  if (kwplat::isValidUtf8(utf8)) stream_ << utf8;
  return *this;
}

TextStream& TextStream::operator<<(std::u16string_view utf16) {
  if (active_) stream_ << kwplat::toUtf8(utf16);
  return *this;
}

std::u16string TextStream::text() const { return kwplat::toUtf16(stream_.view()); }

}  // namespace KW
