/*
 * Splits command lines into words and quotes single values so that splitting gives them back. Both
 * splitters share splitArguments, which appends to the caller's list; the whole-line splitter
 * first takes the program name and passes on the index where it stopped. The quoting function is
 * the inverse of that loop, so the backslash rules on both sides must change together.
 */
#include "platform/command_line.h"

namespace kwplat {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The arguments from `i` on.
void splitArguments(std::u16string_view s, size_t i, std::vector<std::u16string>& out, std::vector<bool>* quotedOut) {
  for (;;) {
    while (i < s.size() && isBlank(s[i])) ++i;
    if (i >= s.size()) break;
    std::u16string arg;
    bool quoted = false;
    // Stays set once a quoted run has opened, while `quoted` follows the current character. An
    // empty pair of quotes thus gives an empty word marked as quoted.
    bool grouped = false;
    while (i < s.size() && (quoted || !isBlank(s[i]))) {
      if (s[i] == u'\\') {
        size_t slashes = 0;
        while (i < s.size() && s[i] == u'\\') ++slashes, ++i;
        if (i < s.size() && s[i] == u'"') {
          arg.append(slashes / 2, u'\\');
          // Three backslashes before a quote give 3 / 2 = 1 backslash, and the odd one makes the
          // quote literal.
          if (slashes % 2) {
            arg.push_back(u'"');
            ++i;
          }
          // With an even count the quote is handled as a quote next.
        } else {
          arg.append(slashes, u'\\');
        }
      } else if (s[i] == u'"') {
        // "" inside a quoted run is a literal quote.
        if (quoted && i + 1 < s.size() && s[i + 1] == u'"') {
          arg.push_back(u'"');
          i += 2;
        } else {
          quoted = !quoted;
          grouped = true;
          ++i;
        }
      } else {
        arg.push_back(s[i++]);
      }
    }
    out.push_back(std::move(arg));
    if (quotedOut) quotedOut->push_back(grouped);
  }
}

}  // namespace

std::vector<std::u16string> splitCommandLineArguments(std::u16string_view text) {
  std::vector<std::u16string> out;
  splitArguments(text, 0, out, nullptr);
  return out;
}

bool splitWindowsCommandLine(std::u16string_view text, std::vector<std::u16string>& words,
                             std::vector<bool>* quoted) {
  words.clear();
  if (quoted) quoted->clear();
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
  words.push_back(std::move(first));
  if (quoted) quoted->push_back(text[0] == u'"');
  splitArguments(text, i, words, quoted);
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
      // With one backslash pending, 1 * 2 + 1 = 3 go out before the quote; the splitter turns them
      // back into one.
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

}  // namespace kwplat
