/*
 * Keeps COM port numbers in the registry and opens the tty behind a name. registerComPort writes a
 * number in two places, under the device node and in the map by tty path; mirrorTtyPorts reads
 * both to decide which port gets which number and rewrites only what differs. openComPort goes the
 * other way, from the name through the map to a path, and hands out a locked descriptor. The
 * registry is the only state, so a port has to be registered before it can be opened by name.
 */
#include "platform/vendor/com_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/text.h"
#include "platform/win32_error.h"

namespace kwplat::serial {

namespace reg = kwplat::reg;

namespace {

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// The registry form of a string: UTF-16 little-endian with a two-byte terminator, so "COM5"
// becomes 10 bytes.
std::vector<uint8_t> sz(const std::u16string& text) {
  std::vector<uint8_t> b;
  for (char16_t c : text) {
    b.push_back(uint8_t(c));
    b.push_back(uint8_t(c >> 8));
  }
  b.push_back(0);
  b.push_back(0);
  return b;
}

std::u16string comName(uint32_t number) { return u"COM" + kwplat::toUtf16(std::to_string(number)); }

// Stops at the first zero character or at the end of the data, so it reads values stored with or
// without a terminator. An odd last byte is ignored.
std::u16string fromSz(const uint8_t* data, uint32_t size) {
  std::u16string text;
  for (uint32_t k = 0; k + 1 < size; k += 2) {
    const char16_t c = char16_t(data[k] | data[k + 1] << 8);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

// The tty path → port number map as it stands.
std::map<std::string, uint32_t> serialCommMap() {
  std::map<std::string, uint32_t> out;
  reg::Key key = reg::NullKey;
  if (reg::openKey(reg::LocalMachine, kSerialCommKey, reg::KeyQueryValue, &key)) return out;
  for (uint32_t i = 0;; ++i) {
    char16_t valueName[1024];
    uint32_t nameChars = 1024, type = 0;
    uint8_t data[64] = {};
    // Two bytes less than the zeroed buffer, so the text in it stays terminated even when a value
    // fills the whole offered size.
    uint32_t size = sizeof data - 2;
    const uint32_t e = reg::enumValue(key, i, valueName, &nameChars, &type, data, &size);
    if (e == err::NoMoreItems) break;
    // An entry that cannot be read or is not a string is passed over; the index still moves on, so
    // the walk reaches the entries behind it.
    if (e != 0 || type != reg::RegSz) continue;
    if (const uint32_t n = comNumber(fromSz(data, size)))
      out.emplace(kwplat::toUtf8(std::u16string(valueName, nameChars)), n);
  }
  reg::closeKey(key);
  return out;
}

// The number in a device node's "PortName", 0 when it has none.
uint32_t savedPortNumber(std::string_view instanceId) {
  reg::Key key = reg::NullKey;
  if (reg::openKey(reg::LocalMachine, deviceParametersKey(instanceId), reg::KeyQueryValue, &key)) return 0;
  uint8_t data[64] = {};
  uint32_t size = sizeof data - 2, type = 0;
  const uint32_t rc = reg::queryValue(key, u"PortName", &type, data, &size);
  reg::closeKey(key);
  return rc == 0 && type == reg::RegSz ? comNumber(fromSz(data, size)) : 0;
}

}  // namespace

std::u16string deviceParametersKey(std::string_view instanceId) {
  return u"SYSTEM\\CurrentControlSet\\Enum\\" + kwplat::toUtf16(std::string(instanceId)) + u"\\Device Parameters";
}

uint32_t comNumber(std::u16string_view name) {
  if (name.substr(0, 4) == u"\\\\.\\") name.remove_prefix(4);
  // "COM" and one to four digits. Four digits pass the range check below only with a leading zero,
  // as in "COM0005", and the length limit keeps n at 9999 or less, far from overflow.
  if (name.size() < 4 || name.size() > 7 || lower(name[0]) != u'c' || lower(name[1]) != u'o' || lower(name[2]) != u'm')
    return 0;
  uint32_t n = 0;
  for (char16_t c : name.substr(3)) {
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + uint32_t(c - u'0');
  }
  return n <= 255 ? n : 0;
}

// PortName is written first. If the map entry then fails, PortName stays, and a later
// mirrorTtyPorts sees the two disagree and writes both again.
uint32_t registerComPort(std::string_view instanceId, const std::string& ttyPath, uint32_t number) {
  const std::vector<uint8_t> name = sz(comName(number));
  reg::Key key = reg::NullKey;
  if (uint32_t rc = reg::createKey(reg::LocalMachine, deviceParametersKey(instanceId), reg::KeyAllAccess, &key))
    return rc;
  uint32_t rc = reg::setValue(key, u"PortName", reg::RegSz, name.data(), uint32_t(name.size()));
  reg::closeKey(key);
  if (rc) return rc;
  if ((rc = reg::createKey(reg::LocalMachine, kSerialCommKey, reg::KeyAllAccess, &key))) return rc;
  rc = reg::setValue(key, kwplat::toUtf16(ttyPath), reg::RegSz, name.data(), uint32_t(name.size()));
  reg::closeKey(key);
  return rc;
}

// The map entry is removed as far as possible; the result is that of deleting the device's
// parameter key alone.
uint32_t unregisterComPort(std::string_view instanceId, const std::string& ttyPath) {
  reg::Key key = reg::NullKey;
  if (reg::openKey(reg::LocalMachine, kSerialCommKey, reg::KeyAllAccess, &key) == 0) {
    (void)reg::deleteValue(key, kwplat::toUtf16(ttyPath));
    reg::closeKey(key);
  }
  return reg::deleteKey(reg::LocalMachine, deviceParametersKey(instanceId));
}

uint32_t mirrorTtyPorts(const std::vector<TtyPort>& present) {
  if (present.empty()) return 0;
  const std::map<std::string, uint32_t> map = serialCommMap();
  // Numbers a present port holds now, and each present port's wish.
  std::map<std::string, uint32_t> wanted;
  std::map<uint32_t, std::string> holder;
  for (const TtyPort& p : present) {
    uint32_t n = savedPortNumber(p.instanceId);
    if (n == 0) {
      // Without a usable PortName, the number the map has for this tty path counts as the earlier
      // one.
      auto it = map.find(p.path);
      if (it != map.end()) n = it->second;
    }
    // emplace keeps the first holder. If two present ports both have 5 saved, the one listed first
    // keeps it and the other is treated as new below.
    if (n != 0 && holder.emplace(n, p.path).second) wanted[p.path] = n;
  }
  // Numbers of ports that are away stay theirs until someone needs a new one.
  std::set<uint32_t> taken;
  // With 3 mapped to an absent port and 4 held by a present one, a new port gets 5.
  for (const auto& [path, n] : map) taken.insert(n);
  for (const auto& [n, path] : holder) taken.insert(n);
  uint32_t first = 0;
  // A number is one port's: an entry of a port that is away gives way.
  reg::Key commKey = reg::NullKey;
  if (reg::openKey(reg::LocalMachine, kSerialCommKey, reg::KeyAllAccess, &commKey) == 0) {
    for (const auto& [path, n] : map) {
      auto h = holder.find(n);
      // Stale entries go before new ones are written, because resolveComPort stops at the first
      // entry with the wanted number and could otherwise return the absent port's path.
      if (h != holder.end() && h->second != path) (void)reg::deleteValue(commKey, kwplat::toUtf16(path));
    }
    reg::closeKey(commKey);
  }
  for (const TtyPort& p : present) {
    uint32_t n = wanted.count(p.path) ? wanted[p.path] : 0;
    if (n == 0) {
      n = 3;
      while (n <= 255 && taken.count(n)) ++n;
      if (n > 255) {
        // Every number is spoken for: reuse the lowest one no present port holds.
        for (n = 3; n <= 255 && holder.count(n); ++n) {
        }
        if (n > 255) continue;
      }
      taken.insert(n);
      holder.emplace(n, p.path);
    }
    auto it = map.find(p.path);
    // When both registry places already agree, nothing is written, so repeated calls with the same
    // ports leave the registry alone.
    if (it != map.end() && it->second == n && savedPortNumber(p.instanceId) == n) continue;
    if (const uint32_t rc = registerComPort(p.instanceId, p.path, n); rc && !first) first = rc;
  }
  return first;
}

uint32_t resolveComPort(std::u16string_view name, std::string& ttyPath) {
  ttyPath.clear();
  const uint32_t wanted = comNumber(name);
  if (wanted == 0) return err::FileNotFound;
  reg::Key key = reg::NullKey;
  if (reg::openKey(reg::LocalMachine, kSerialCommKey, reg::KeyQueryValue, &key)) return err::FileNotFound;
  uint32_t rc = err::FileNotFound;
  // The map is keyed by tty path and the number sits in the data, so finding a port by number
  // means walking the entries.
  for (uint32_t i = 0;; ++i) {
    char16_t valueName[1024];
    uint32_t nameChars = 1024, type = 0;
    uint8_t data[64] = {};
    uint32_t size = sizeof data - 2;
    const uint32_t e = reg::enumValue(key, i, valueName, &nameChars, &type, data, &size);
    if (e == err::NoMoreItems) break;
    if (e != 0 || type != reg::RegSz) continue;
    if (comNumber(fromSz(data, size)) == wanted) {
      ttyPath = kwplat::toUtf8(std::u16string(valueName, nameChars));
      rc = 0;
      break;
    }
  }
  reg::closeKey(key);
  return rc;
}

uint32_t openComPort(std::u16string_view name, int& fd) {
  fd = -1;
  std::string path;
  if (uint32_t rc = resolveComPort(name, path)) return rc;
  // Only a terminal device is a port: a map entry never opens another file.
  const int f = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // A map entry can outlive its device node; a missing node is reported as a port that does not
  // exist.
  if (f < 0) return errno == ENOENT ? err::FileNotFound : kwplat::lastErrnoAsWin32();
  if (!::isatty(f)) {
    ::close(f);
    return err::FileNotFound;
  }
  // The lock lives as long as the open descriptor, so closing fd is what releases the port to the
  // next caller.
  if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
    ::close(f);
    return err::AccessDenied;
  }
  termios t{};
  if (::tcgetattr(f, &t) == 0) {
    ::cfmakeraw(&t);
    (void)::tcsetattr(f, TCSANOW, &t);
  }
  fd = f;
  return 0;
}

}  // namespace kwplat::serial
