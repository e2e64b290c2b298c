/*
 * Turns update events into short reply texts and such texts back into calls. The reply functions
 * string together named options with a "-state" number at the end; parseReply collects the options
 * in a map by name and fills a ParsedReply, and deliverReply picks the one callback to call from
 * its state. Because the lookup goes by name, order matters to the reader only when an option
 * occurs twice. A missing or unreadable "-state" fails the whole reply, while another unreadable
 * number keeps its default.
 */
#include "fwupdater/fwproto/update_reply.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "fwupdater/fwproto/command_line.h"
#include "platform/text.h"

namespace fwproto {

namespace {

std::u16string num(int64_t v) { return kwplat::toUtf16(std::to_string(v)); }
std::u16string unum(uint64_t v) { return kwplat::toUtf16(std::to_string(v)); }

// "1.2300" -> "1.23", "50.000" -> "50."
std::string trimMantissa(std::string s) {
  // A number printed without decimals has no point ("50000"); returning here keeps its zeros,
  // which belong to the value. With a point present, the loop below stops there at the latest.
  if (s.find('.') == std::string::npos) return s + ".";
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

// A dash followed only by digits is a value, so in "-error -5" the second word belongs to the
// first. A slash with anything after it makes an option.
bool isReplyOption(const std::u16string& w) {
  if (w.size() < 2) return false;
  if (w[0] == u'/') return true;
  if (w[0] != u'-') return false;
  for (size_t i = 1; i < w.size(); ++i)
    if (w[i] < u'0' || w[i] > u'9') return true;
  return false;
}

// Leading digits as atoi reads them, but an overflow is refused.
bool readInt(const std::u16string& v, int32_t& out) {
  int32_t n = 0;
  if (!readDecimal(v, n)) return false;
  out = n;
  return true;
}

// Reads leading digits into out, which stays untouched on failure. max is an exclusive bound;
// whole also demands that nothing follows the digits, so "12x" passes only without it.
bool readUnsigned(const std::u16string& v, uint64_t max, bool whole, uint64_t& out) {
  size_t i = 0;
  uint64_t value = 0;
  if (v.empty()) return false;
  for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i) {
    const uint64_t digit = uint64_t(v[i] - u'0');
    // Tested before multiplying, so value cannot wrap. With max 4294967295 and value 429496729, a
    // digit 6 gives (4294967295 - 6) / 10 = 429496728 and is refused; a digit 5 passes here but
    // reaches max and fails after the loop.
    if (value > (max - digit) / 10) return false;
    value = value * 10 + digit;
  }
  if (i == 0 || (whole && i != v.size()) || value == max) return false;
  out = value;
  return true;
}

}  // namespace

std::u16string formatProgress(float percent) {
  const double v = double(percent);
  if (v == 0 || !std::isfinite(v)) return u"0.";
  // to_chars, unlike printf, never takes the decimal point from the locale.
  char sci[64];
  // Rounding to 5 significant digits comes first, so the exponent belongs to the rounded number:
  // 99999.6 becomes "1.0000e+05" and leaves as "1.e+05".
  auto r = std::to_chars(sci, sci + sizeof sci - 1, v, std::chars_format::scientific, 4);
  *r.ptr = 0;
  const std::string text(sci);
  const size_t e = text.find('e');
  const int exponent = std::atoi(text.c_str() + e + 1);
  // Rounded to 5 digits, 0.1 <= |v| <= 99999 exactly when the exponent is -1..4.
  if (exponent >= -1 && exponent <= 4) {
    char fixed[64];
    // 4 - exponent decimals keep 5 significant digits: 99.49 has exponent 1 and gives "99.490",
    // 0.5 has exponent -1 and gives "0.50000", before the zeros are trimmed.
    auto f = std::to_chars(fixed, fixed + sizeof fixed - 1, v, std::chars_format::fixed, 4 - exponent);
    *f.ptr = 0;
    return kwplat::toUtf16(trimMantissa(fixed));
  }
  return kwplat::toUtf16(trimMantissa(text.substr(0, e)) + text.substr(e));
}

std::u16string replyUpdateStarted() { return u"-state 1"; }

std::u16string replyChipStarted(int chipId) { return u"-chipId " + num(chipId) + u" -state 100"; }

std::u16string replyChipProgress(int chipId, float percent) {
  return u"-chipId " + num(chipId) + u" -progress " + formatProgress(percent) + u" -state 101";
}

std::u16string replyChipCompleted(int chipId, const ChipUpdateResult& r) {
  return u"-chipId " + num(chipId) + u" -error " + num(r.error) + u" -engineError " + num(r.engineError) +
         u" -fileSize " + unum(r.fileSize) + u" -isVerified " + (r.isVerified ? u"1" : u"0") + u" -isRebooted " +
         (r.isRebooted ? u"1" : u"0") + u" -failedBytes " + unum(r.failedBytes) + u" -handledBytes " +
         unum(r.handledBytes) + u" -message " + quoteCommandLineValue(r.message) + u" -state 102";
}

std::u16string replyUpdateCompleted(int successful, int faults) {
  return u"-successful " + num(successful) + u" -faults " + num(faults) + u" -state 2";
}

std::u16string replyUpdateError(int error, int engineError, const std::u16string& message) {
  return u"-error " + num(error) + u" -engineError " + num(engineError) + u" -message " +
         quoteCommandLineValue(message) + u" -state 3";
}

bool parseReply(const std::u16string& text, ParsedReply& out) {
  // Cleared first, so a failed parse leaves defaults and state 0 instead of values from an earlier
  // reply.
  out = ParsedReply{};
  std::vector<std::u16string> words;
  if (text.empty() || !splitWindowsCommandLine(text, words)) return false;
  std::map<std::u16string, std::u16string> options;  // the first occurrence counts
  for (size_t i = 0; i < words.size(); ++i) {
    if (!isReplyOption(words[i])) continue;
    const std::u16string& name = words[i];
    std::u16string value;
    if (i + 1 < words.size() && !isReplyOption(words[i + 1])) value = words[++i];
    // emplace ignores a name already present, even when its first occurrence had no value.
    options.emplace(name, std::move(value));
  }
  auto value = [&](const char16_t* name) -> const std::u16string* {
    auto it = options.find(name);
    return it == options.end() || it->second.empty() ? nullptr : &it->second;
  };

  const std::u16string* state = value(u"-state");
  uint64_t s = 0;
  if (!state) return false;
  const bool negative = (*state)[0] == u'-';
  // The minus sign is stripped only for this check: "-5" is well formed, so the parse succeeds,
  // but its state becomes 0, as it does for 7 or 103.
  if (!readUnsigned(negative ? state->substr(1) : *state, uint64_t(INT32_MAX) + 2, true, s)) return false;
  out.state = negative || (s > 3 && s < 100) || s > 102 ? 0 : int32_t(s);

  auto integer = [&](const char16_t* name, int32_t& field) {
    if (const auto* v = value(name)) (void)readInt(*v, field);
  };
  integer(u"-chipId", out.chipId);
  integer(u"-error", out.error);
  integer(u"-engineError", out.engineError);
  integer(u"-successful", out.successful);
  integer(u"-faults", out.faults);
  int32_t flag = 0;
  if (const auto* v = value(u"-isVerified"); v && readInt(*v, flag)) out.isVerified = flag == 1;
  if (const auto* v = value(u"-isRebooted"); v && readInt(*v, flag)) out.isRebooted = flag == 1;
  uint64_t n = 0;
  // Characters after the digits are tolerated in the file size but not in the two byte counts
  // below.
  if (const auto* v = value(u"-fileSize"); v && readUnsigned(*v, UINT64_MAX, false, n)) out.fileSize = n;
  if (const auto* v = value(u"-failedBytes"); v && readUnsigned(*v, UINT32_MAX, true, n)) out.failedBytes = uint32_t(n);
  if (const auto* v = value(u"-handledBytes"); v && readUnsigned(*v, UINT32_MAX, true, n))
    out.handledBytes = uint32_t(n);
  if (const auto* v = value(u"-progress")) {
    std::string narrow;
    for (size_t i = 0; i < v->size() && i < 255; ++i) narrow += char((*v)[i] & 0xFF);
    float p = 0;
    const auto r = std::from_chars(narrow.data(), narrow.data() + narrow.size(), p);
    if (r.ec == std::errc()) out.progress = p;
  }
  if (auto it = options.find(u"-message"); it != options.end()) out.message = it->second;
  return true;
}

// parseReply has already reduced unknown states to 0, which ends in the default branch.
void deliverReply(const ParsedReply& r, KW::IFirmwareUpdateCallback& cb) {
  switch (r.state) {
    case kStateStarted: cb.onUpdateStarted(); break;
    case kStateCompleted: cb.onUpdateCompleted(r.successful, r.faults); break;
    case kStateError: cb.onUpdateError(r.error, r.engineError, r.message); break;
    case kStateChipStarted: cb.onChipUpdateStarted(r.chipId); break;
    case kStateChipProgress: cb.onProgress(r.chipId, r.progress); break;
    case kStateChipCompleted: {
      ChipUpdateResult c;
      c.fileSize = r.fileSize;
      c.failedBytes = r.failedBytes;
      c.handledBytes = r.handledBytes;
      c.engineError = r.engineError;
      c.error = r.error;
      c.isVerified = r.isVerified;
      c.isRebooted = r.isRebooted;
      c.message = r.message;
      cb.onChipUpdateCompleted(r.chipId, c);
      break;
    }
    default: break;
  }
}

}  // namespace fwproto
