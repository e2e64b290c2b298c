// Conversions between UTF-8, UTF-16 and UTF-32.
//
// Text crosses the pipes, the records and the log files as UTF-16 code units, so
// every wide string in the suite is a std::u16string. Lone surrogates are kept on
// every path: UTF-8 output encodes them as three-byte sequences (the generalised
// "WTF-8" form) and the decoders accept that form back, so bytes read from a peer
// and sent on again stay identical.
#pragma once

#include <string>
#include <string_view>

namespace kwplat {

// Strict decode. Malformed input (bad lead or continuation bytes, overlong forms,
// values past U+10FFFF) gives false and leaves `out` empty.
[[nodiscard]] bool decodeUtf8(std::string_view in, std::u16string& out);

// Whether decodeUtf8 would accept the text.
bool isValidUtf8(std::string_view in);

// Lenient decode: every malformed sequence becomes U+FFFD.
std::u16string toUtf16(std::string_view utf8);

std::string toUtf8(std::u16string_view utf16);

// UTF-16 <-> UTF-32. Lone surrogates are carried as their own code values; UTF-32
// values past U+10FFFF become U+FFFD.
std::u32string toUtf32(std::u16string_view utf16);
std::u16string fromUtf32(std::u32string_view utf32);

// Case-insensitive comparison of UTF-16 text for the ASCII letters, which is what
// device paths, driver keys and GUID texts need.
bool equalsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);

}  // namespace kwplat
