/*
 * Reads small attribute files as bytes, trimmed text or 32-bit numbers, and checks names against
 * the kernel's patterns for USB devices and interfaces. The readers form a chain: readHex and
 * readDec parse what readText trimmed, and readText takes its bytes from readBytes. A file that
 * cannot be opened therefore comes out of each of them as nullopt, just as malformed number text
 * does. No state is kept between calls.
 */
#include "platform/usb/sysfs_util.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace kwplat::usb::sysfs {

std::optional<std::vector<uint8_t>> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

std::optional<std::string> readText(const std::string& path) {
  auto bytes = readBytes(path);
  if (!bytes) return std::nullopt;
  std::string s(bytes->begin(), bytes->end());
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
  return s;
}

namespace {
// Skips leading spaces, so " 4" gives 4; blank text or any character outside the base gives
// nullopt, including the x of a "0x" prefix. In base 16, "0ecb" runs 0, 14, 236, 3787.
std::optional<uint32_t> parseNumber(const std::optional<std::string>& text, int base) {
  if (!text) return std::nullopt;
  size_t i = 0;
  while (i < text->size() && (*text)[i] == ' ') ++i;
  if (i == text->size()) return std::nullopt;
  uint64_t v = 0;
  for (; i < text->size(); ++i) {
    char c = (*text)[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * base + d;
    // Checked after every digit, so v fits 32 bits before the next multiplication and cannot wrap
    // its 64.
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

bool isDigits(const std::string& s, size_t from, size_t to) {
  // An empty range is no number, which rejects "usb", "1-" and "1-2..3".
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}
}  // namespace

std::optional<uint32_t> readHex(const std::string& path) { return parseNumber(readText(path), 16); }
std::optional<uint32_t> readDec(const std::string& path) { return parseNumber(readText(path), 10); }

bool isUsbDeviceName(const std::string& name) {
  if (name.rfind("usb", 0) == 0) return isDigits(name, 3, name.size());
  size_t dash = name.find('-');
  if (dash == std::string::npos || !isDigits(name, 0, dash)) return false;
  size_t start = dash + 1;
  while (true) {
    size_t dot = name.find('.', start);
    size_t end = dot == std::string::npos ? name.size() : dot;
    if (!isDigits(name, start, end)) return false;
    if (dot == std::string::npos) return true;
    start = dot + 1;
  }
}

bool isUsbInterfaceName(const std::string& name) {
  size_t colon = name.find(':');
  if (colon == std::string::npos) return false;
  std::string dev = name.substr(0, colon);
  // Root hub names are refused before the colon: "usb1:1.0" fails, while "1-0:1.0" passes.
  if (dev.rfind("usb", 0) == 0 || !isUsbDeviceName(dev)) return false;
  size_t dot = name.find('.', colon);
  return dot != std::string::npos && isDigits(name, colon + 1, dot) && isDigits(name, dot + 1, name.size());
}

}  // namespace kwplat::usb::sysfs
