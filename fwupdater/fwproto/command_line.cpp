/*
 * Reads decimal option values and compares option names with plain character loops that keep no
 * state and do not depend on the locale.
 */
#include "fwupdater/fwproto/command_line.h"

#include <climits>
#include <cstdint>

namespace fwproto {

bool readDecimal(std::u16string_view text, int32_t& out) {
  out = 0;
  if (text.empty()) return false;
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Stops before a long run of digits can overflow the 64-bit value. 2147483648 itself must pass
    // here, since a minus sign turns it into INT32_MIN; without one the range test below refuses
    // it.
    if (value > int64_t(INT32_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  out = int32_t(value);
  return true;
}

bool sameOption(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
    if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace fwproto
