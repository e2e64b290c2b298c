#include "fwupdater/fwproto/command_line.h"

#include <climits>
#include <cstdint>

namespace fwproto {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

bool splitWindowsCommandLine(std::u16string_view text, std::vector<std::u16string>& words) {
  words.clear();
  if (text.empty()) return false;
  size_t i = 0;
  // The first word: a program name, taken without escapes.
  std::u16string first;
  if (text[0] == u'"') {
    i = 1;
    while (i < text.size() && text[i] != u'"') first += text[i++];
    if (i < text.size()) ++i;  // the closing quote
  } else {
    while (i < text.size() && !isBlank(text[i])) first += text[i++];
  }
  words.push_back(first);

  for (;;) {
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i >= text.size()) break;
    std::u16string word;
    bool quoted = false;
    while (i < text.size()) {
      const char16_t c = text[i];
      if (c == u'\\') {
        size_t n = 0;
        while (i < text.size() && text[i] == u'\\') {
          ++n;
          ++i;
        }
        if (i < text.size() && text[i] == u'"') {
          word.append(n / 2, u'\\');
          if (n % 2 == 1) {
            word += u'"';
            ++i;
          }
          // With an even count the quote is handled as a quote below.
        } else {
          word.append(n, u'\\');
        }
        continue;
      }
      if (c == u'"') {
        if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
          word += u'"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      if (!quoted && isBlank(c)) break;
      word += c;
      ++i;
    }
    words.push_back(std::move(word));
  }
  return true;
}

std::u16string quoteCommandLineValue(std::u16string_view value) {
  std::u16string out = u"\"";
  size_t backslashes = 0;
  for (char16_t c : value) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      out.append(backslashes * 2 + 1, u'\\');
    } else {
      out.append(backslashes, u'\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, u'\\');
  out += u'"';
  return out;
}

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
