// How request and reply texts travel: data type 2 (or, for requests, 1),
// operation 2, a u32 byte count and the text without terminator (UTF-16LE for
// type 2, UTF-8 for type 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fwproto {

inline constexpr uint8_t kTextUtf8 = 1;
inline constexpr uint8_t kTextUtf16 = 2;
inline constexpr uint8_t kOperationSet = 2;

// The type 2 payload of a text.
std::string encodeTextPayload(const std::u16string& text);

// 0 with the text, 87 for a payload that does not hold what its count says,
// 13 for a data type other than 1 and 2.
[[nodiscard]] uint32_t decodeTextPayload(uint8_t dataType, const char* data, size_t size, std::u16string& text);

}  // namespace fwproto
