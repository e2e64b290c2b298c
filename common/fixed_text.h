// Text stored in fixed-size character arrays of the records that cross the
// pipes: zero-terminated, bounded, zero-filled behind the text.
//
// A field coming from a peer may lack its terminator, so every reader of a field
// goes through fieldText(), which never looks past the array.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace KW {

// Length of the text in a field: up to its first zero, at most the whole array.
template <typename Char, size_t N>
constexpr size_t fieldLength(const Char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != Char{}) ++n;
  return n;
}

template <typename Char, size_t N>
constexpr std::basic_string_view<Char> fieldText(const Char (&field)[N]) {
  return {field, fieldLength(field)};
}

// How many units of `text` fit a field of `capacity` units with its terminator.
// A cut that would leave the high half of a surrogate pair at the end drops that
// half too, so a stored name is never an invalid UTF-16 sequence.
// (g++ 12 warns about the index once this is inlined with a short literal, though
// the length check before it rules the read out.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
constexpr size_t fittingLength(std::u16string_view text, size_t capacity) {
  const size_t max = capacity - 1;
  if (text.size() <= max) return text.size();
  if (max > 0) {
    const char16_t last = text[max - 1];
    const char16_t next = text[max];
    if (last >= 0xD800 && last <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) return max - 1;
  }
  return max;
}
#pragma GCC diagnostic pop

constexpr size_t fittingLength(std::string_view text, size_t capacity) {
  return text.size() < capacity ? text.size() : capacity - 1;
}

// Clears the whole field, then stores at most N - 1 units of the text.
template <size_t N>
void setFieldText(char16_t (&field)[N], std::u16string_view text) {
  static_assert(N > 0);
  const size_t n = fittingLength(text, N);
  std::memset(field, 0, sizeof field);
  if (n) std::memcpy(field, text.data(), n * sizeof(char16_t));
}

template <size_t N>
void setFieldText(char (&field)[N], std::string_view text) {
  static_assert(N > 0);
  const size_t n = fittingLength(text, N);
  std::memset(field, 0, sizeof field);
  if (n) std::memcpy(field, text.data(), n);
}

// A zero-terminated text of which at most `limit` units are looked at: enough to
// fill a field and to see whether the text goes on behind it.
template <typename Char>
constexpr std::basic_string_view<Char> boundedText(const Char* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n] != Char{}) ++n;
  return {text, n};
}

// Copies the text of one field into another of any size (the bounded copy used
// by the records' copy operations).
template <typename Char, size_t N, size_t M>
void copyFieldText(Char (&to)[N], const Char (&from)[M]) {
  setFieldText(to, fieldText(from));
}

}  // namespace KW
