// kwreg: reads, writes, deletes and watches registry keys from the command line,
// with the commands and the output of the system's "reg" tool. For reviewers and
// scripted scenarios; it uses the registry of $KW_REGISTRY_ROOT like every
// program of the suite.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/text.h"
#include "platform/win32_error.h"

namespace reg = kwplat::reg;
namespace err = kwplat::err;

namespace {

constexpr const char* kUsage =
    "Usage:\n"
    "  kwreg query  KeyName [/v ValueName | /ve] [/s]\n"
    "  kwreg add    KeyName [/v ValueName | /ve] [/t Type] [/s Separator] [/d Data] [/f]\n"
    "  kwreg delete KeyName [/v ValueName | /ve | /va] [/f]\n"
    "  kwreg watch  KeyName [/s] [/n Count] [/timeout Seconds]\n"
    "KeyName: ROOT\\SubKey, ROOT one of HKLM, HKCU, HKCR, HKU, HKCC or their long names.\n"
    "Type: REG_SZ (default), REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_QWORD, REG_BINARY, REG_NONE.\n";

struct Args {
  // Filled once by parse and read by the command functions. A missing value means that no value
  // was named, while an empty name means the default value of the key; add, query and remove each
  // branch on that difference.
  std::string command;
  std::u16string root, subKey;
  reg::Key rootKey = reg::NullKey;
  std::optional<std::u16string> value;  // /v name, or "" for /ve
  bool allValues = false;               // /va
  bool recurse = false;                 // /s in query and watch
  bool force = false;
  std::string type = "REG_SZ";
  std::string separator = "\\0";
  std::optional<std::string> data;
  // Changes that watch reports before it ends; 0 or less means no limit.
  long count = 1;
  // A negative number makes watch wait without a time limit.
  long timeoutSeconds = -1;
};

// Returns the exit code 1 so that a command can end with "return fail(rc)".
int fail(uint32_t code) {
  std::cerr << "ERROR: " << kwplat::errorText(code) << "\n";
  return 1;
}

int usage(const std::string& why) {
  std::cerr << "ERROR: " << why << "\n" << kUsage;
  return 1;
}

// Tries the short names first, in either case, and leaves anything else to the library's table of
// long names. An empty result makes parse refuse the key name.
std::optional<reg::Key> rootFromName(const std::u16string& name) {
  static const std::pair<std::u16string_view, reg::Key> shortNames[] = {
      {u"HKLM", reg::LocalMachine}, {u"HKCU", reg::CurrentUser}, {u"HKCR", reg::ClassesRoot},
      {u"HKU", reg::Users},         {u"HKCC", reg::CurrentConfig},
  };
  for (auto& [n, k] : shortNames) {
    if (kwplat::equalsIgnoreAsciiCase(name, n)) return k;
  }
  return reg::predefinedKey(name);
}

// Fills the arguments, or returns false with the reason in why, which main prints above the usage
// text. The command word itself is not judged here: main refuses an unknown one after parsing.
bool parse(int argc, char** argv, Args& a, std::string& why) {
  if (argc < 3) {
    why = "Invalid syntax.";
    return false;
  }
  a.command = argv[1];
  // tolower is undefined for negative values other than EOF, and a plain char can be negative for
  // non-ASCII bytes, hence the cast to unsigned char.
  for (auto& c : a.command) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::u16string key = kwplat::toUtf16(argv[2]);
  size_t slash = key.find(u'\\');
  a.root = key.substr(0, slash);
  // Without a backslash the whole name is the root and the subkey is empty. Trailing backslashes
  // are dropped next, so "HKCU\" means the same as "HKCU", which remove relies on to recognise a
  // root key.
  a.subKey = slash == std::u16string::npos ? u"" : key.substr(slash + 1);
  while (!a.subKey.empty() && a.subKey.back() == u'\\') a.subKey.pop_back();
  auto root = rootFromName(a.root);
  if (!root) {
    why = "Invalid key name.";
    return false;
  }
  a.rootKey = *root;
  // Replaces what was typed by the root's long name, so output shows HKEY_CURRENT_USER for both
  // "HKCU" and "hkey_current_user".
  a.root = std::u16string(reg::predefinedKeyName(*root));
  for (int i = 3; i < argc; ++i) {
    std::string opt = argv[i];
    for (auto& c : opt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Takes the following argument in its original case and steps past it. At the end of the line
    // it leaves i alone and returns false, so "/v" as the last word falls through to the syntax
    // error below, which then names "/v" itself.
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    // The option is compared first, so next runs, and uses up an argument, just for the option
    // that matches.
    if (opt == "/v" && next(v)) {
      a.value = kwplat::toUtf16(v);
    } else if (opt == "/ve") {
      a.value = u"";
    } else if (opt == "/va") {
      a.allValues = true;
    } else if (opt == "/f") {
      a.force = true;
    } else if (opt == "/t" && next(v)) {
      a.type = v;
    } else if (opt == "/d" && next(v)) {
      a.data = v;
    } else if (opt == "/s" && a.command == "add" && next(v)) {
      // In add, /s carries the REG_MULTI_SZ separator. This test has to come before the plain "/s"
      // below, which would otherwise take the option as the recursion flag and leave the separator
      // to be read as an unknown option.
      a.separator = v;
    } else if (opt == "/s") {
      a.recurse = true;
    } else if (opt == "/n" && next(v)) {
      a.count = std::strtol(v.c_str(), nullptr, 10);
    } else if (opt == "/timeout" && next(v)) {
      a.timeoutSeconds = std::strtol(v.c_str(), nullptr, 10);
    } else {
      why = "Invalid syntax: " + std::string(argv[i]);
      return false;
    }
  }
  return true;
}

// An empty sub gives the root's name alone, without a trailing backslash.
std::string fullName(const Args& a, const std::u16string& sub) {
  return kwplat::toUtf8(sub.empty() ? a.root : a.root + u"\\" + sub);
}

// Two upper-case digits for each byte with no gaps, high half first: 0xA1 gives "A1". encode reads
// the same form back for binary data.
std::string hex(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// Turns stored bytes into the text of the output's last column. Numbers are decoded only when the
// size fits their type; other sizes are shown as plain hex, so a damaged value can still be
// displayed without reading past its end.
std::string render(uint32_t type, const std::vector<uint8_t>& bytes) {
  char buf[32];
  switch (type) {
    case reg::RegSz:
    case reg::RegExpandSz:
      return kwplat::toUtf8(reg::textFromBytes(bytes.data(), bytes.size()));
    case reg::RegMultiSz: {
      // The null between two strings is written as a backslash and a zero, so the list a, b prints
      // as "a\0b". That is also the default separator of add, so the printed text can be given to
      // /d again.
      std::u16string all = reg::textFromBytes(bytes.data(), bytes.size());
      std::string out;
      for (char16_t c : all) out += c == u'\0' ? std::string("\\0") : kwplat::toUtf8(std::u16string(1, c));
      return out;
    }
    case reg::RegDword:
      if (bytes.size() == 4) {
        // Little-endian: the bytes FB FF FF FF give 0xfffffffb. The top byte is widened to
        // unsigned first, because shifting it into the sign bit of an int is not portable.
        uint32_t v = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
        std::snprintf(buf, sizeof buf, "0x%x", v);
        return buf;
      }
      return hex(bytes);
    case reg::RegQword:
      if (bytes.size() == 8) {
        uint64_t v = 0;
        // Runs from the highest byte down, so each step moves the earlier bytes up by eight bits
        // and byte 0 ends lowest.
        for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[static_cast<size_t>(i)];
        std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
        return buf;
      }
      return hex(bytes);
    default:
      return hex(bytes);
  }
}

// A type without a name is shown by its number; an unnamed type 200 would print as "REG_200".
std::string typeText(uint32_t type) {
  std::string_view n = reg::typeName(type);
  return n.empty() ? "REG_" + std::to_string(type) : std::string(n);
}

void printValue(const std::u16string& name, uint32_t type, const std::vector<uint8_t>& bytes) {
  std::cout << "    " << (name.empty() ? std::string("(Default)") : kwplat::toUtf8(name)) << "    " << typeText(type)
            << "    " << render(type, bytes) << "\n";
}

// Asks for the size with a null buffer, then reads the data. The value can change between the two
// calls, so the second result is returned as well and the buffer is cut to the size reported last.
// Callers use the bytes only on success.
uint32_t readValue(reg::Key k, const std::u16string& name, uint32_t& type, std::vector<uint8_t>& bytes) {
  uint32_t size = 0;
  uint32_t rc = reg::queryValue(k, name, &type, nullptr, &size);
  if (rc != err::Success) return rc;
  bytes.resize(size);
  rc = reg::queryValue(k, name, &type, bytes.data(), &size);
  bytes.resize(size);
  return rc;
}

// Prints one key: heading, values, then subkeys. sub is the path from parent, not from the key
// above it; recursion keeps passing the same parent with a longer path, so fullName can print it
// unchanged. The first error ends the whole walk.
uint32_t queryKey(const Args& a, reg::Key parent, const std::u16string& sub, int& matches) {
  reg::UniqueKey k;
  uint32_t rc = reg::openKey(parent, sub, reg::KeyRead, k.put());
  if (rc != err::Success) return rc;
  std::cout << "\n" << fullName(a, sub) << "\n";
  for (uint32_t i = 0;; ++i) {
    char16_t name[reg::MaxValueNameChars + 1];
    // Goes in as the buffer's capacity including the terminator and comes back as the length of
    // the name, so it has to be set again for each index.
    uint32_t chars = reg::MaxValueNameChars + 1;
    uint32_t size = 0, type = 0;
    rc = reg::enumValue(k.get(), i, name, &chars, &type, nullptr, &size);
    if (rc == err::NoMoreItems) break;
    if (rc != err::Success) return rc;
    std::vector<uint8_t> bytes;
    std::u16string n(name, chars);
    if ((rc = readValue(k.get(), n, type, bytes)) != err::Success) return rc;
    printValue(n, type, bytes);
    ++matches;
  }
  // Collects the names first, so that the enumeration by index is finished before any child is
  // opened.
  std::vector<std::u16string> children;
  for (uint32_t i = 0;; ++i) {
    char16_t name[reg::MaxKeyNameChars + 1];
    uint32_t chars = reg::MaxKeyNameChars + 1;
    rc = reg::enumKey(k.get(), i, name, &chars);
    if (rc == err::NoMoreItems) break;
    if (rc != err::Success) return rc;
    children.emplace_back(name, chars);
  }
  for (auto& c : children) {
    std::u16string childPath = sub.empty() ? c : sub + u"\\" + c;
    if (a.recurse) {
      if ((rc = queryKey(a, parent, childPath, matches)) != err::Success) return rc;
    } else {
      // The line break comes before each name: the first one makes the blank line under the
      // heading or values, and the break after the loop ends the last name.
      std::cout << "\n" << fullName(a, childPath);
    }
  }
  if (!a.recurse && !children.empty()) std::cout << "\n";
  return err::Success;
}

// A named value is read and printed alone; otherwise queryKey prints the key.
int query(const Args& a) {
  if (a.value) {
    reg::UniqueKey k;
    uint32_t rc = reg::openKey(a.rootKey, a.subKey, reg::KeyRead, k.put());
    if (rc != err::Success) return fail(rc);
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    if ((rc = readValue(k.get(), *a.value, type, bytes)) != err::Success) return fail(rc);
    // The heading waits until the value has been read, so a missing value yields just the error
    // line.
    std::cout << "\n" << fullName(a, a.subKey) << "\n";
    printValue(*a.value, type, bytes);
    std::cout << "\n";
    return 0;
  }
  int matches = 0;
  uint32_t rc = queryKey(a, a.rootKey, a.subKey, matches);
  return rc == err::Success ? 0 : fail(rc);
}

// The prompt has no line break, so it is flushed by hand. Only the first letter of the answer
// counts, and an empty line or the end of input means no, so a script without input never agrees
// by accident.
bool confirm(const std::string& question) {
  std::cout << question << " (Yes/No)? " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

// Accepts decimal, 0x for hex and a leading 0 for octal, so "010" is 8. The whole text must be
// used and the number must not exceed max. out is meaningful only when the result is true.
bool parseNumber(const std::string& text, unsigned long long max, unsigned long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoull signals overflow through errno and never clears it, so an old error would otherwise
  // look like one.
  errno = 0;
  out = std::strtoull(text.c_str(), &end, 0);
  // strtoull turns "-1" into the largest 64-bit number, which the limit of REG_QWORD would let
  // through; the first character is therefore tested too.
  return errno == 0 && *end == '\0' && out <= max && text[0] != '-';
}

// Builds the bytes to store from the /d text and returns false when the text does not suit the
// type. Missing data counts as empty: an empty string, an empty list, the number 0 or no bytes.
bool encode(const Args& a, uint32_t type, std::vector<uint8_t>& bytes) {
  std::string d = a.data.value_or("");
  unsigned long long n = 0;
  switch (type) {
    case reg::RegSz:
    case reg::RegExpandSz:
      bytes = reg::stringBytes(kwplat::toUtf16(d));
      return true;
    case reg::RegMultiSz: {
      std::vector<std::u16string> parts;
      size_t start = 0;
      // d does not change, so the condition only keeps empty data from adding a part; the loop
      // ends at the break. For "a\0b" with the default two-character separator, the match at 1
      // gives "a", start becomes 3, no further match is found and "b" is the last part.
      while (!d.empty()) {
        size_t pos = d.find(a.separator, start);
        parts.push_back(kwplat::toUtf16(d.substr(start, pos == std::string::npos ? std::string::npos : pos - start)));
        if (pos == std::string::npos || a.separator.empty()) break;
        start = pos + a.separator.size();
      }
      bytes = reg::multiStringBytes(parts);
      return true;
    }
    case reg::RegDword:
      if (!parseNumber(d.empty() ? "0" : d, 0xFFFFFFFFull, n)) return false;
      bytes = reg::dwordBytes(static_cast<uint32_t>(n));
      return true;
    case reg::RegQword:
      if (!parseNumber(d.empty() ? "0" : d, ~0ull, n)) return false;
      bytes = reg::qwordBytes(n);
      return true;
    default:
      // Hex pairs: "00a1FF" gives the bytes 00, A1 and FF, while "ABC" is refused because a digit
      // is left over.
      if (d.size() % 2 != 0) return false;
      bytes.clear();
      for (size_t i = 0; i < d.size(); i += 2) {
        unsigned long long b = 0;
        // The prefix makes parseNumber read the pair as hex; a pair such as "zz" stops at the x
        // and fails.
        if (!parseNumber("0x" + d.substr(i, 2), 0xFF, b)) return false;
        bytes.push_back(static_cast<uint8_t>(b));
      }
      return true;
  }
}

// Type and data are checked before the key is created, so refused input leaves the registry
// unchanged. Without /v or /ve only the key is created.
int add(const Args& a) {
  auto type = reg::typeFromName(a.type);
  if (!type) return usage("Invalid type: " + a.type);
  std::vector<uint8_t> bytes;
  if (!encode(a, *type, bytes)) return usage("Invalid data for " + a.type + ".");
  reg::UniqueKey k;
  uint32_t rc = reg::createKey(a.rootKey, a.subKey, reg::KeyRead | reg::KeySetValue, k.put());
  if (rc != err::Success) return fail(rc);
  if (a.value) {
    // With null outputs the query only tells whether the value exists. The question is asked just
    // for an existing value, and a refusal still exits with 0.
    if (!a.force && reg::queryValue(k.get(), *a.value, nullptr, nullptr, nullptr) == err::Success &&
        !confirm("Value " + (a.value->empty() ? std::string("(Default)") : kwplat::toUtf8(*a.value)) +
                 " exists, overwrite")) {
      std::cout << "The operation was cancelled by the user.\n";
      return 0;
    }
    rc = reg::setValue(k.get(), *a.value, *type, bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (rc != err::Success) return fail(rc);
  }
  std::cout << "The operation completed successfully.\n";
  return 0;
}

// Deletes one value, all values, or the key with everything below it, depending on the options.
// Each way asks first unless /f is given.
int remove(const Args& a) {
  if (a.value || a.allValues) {
    reg::UniqueKey k;
    uint32_t rc = reg::openKey(a.rootKey, a.subKey, reg::KeyRead | reg::KeySetValue, k.put());
    if (rc != err::Success) return fail(rc);
    std::string what = a.allValues ? "all values under the registry key " + fullName(a, a.subKey)
                                   : "the registry value " + kwplat::toUtf8(*a.value);
    if (!a.force && !confirm("Delete " + what)) {
      std::cout << "The operation was cancelled by the user.\n";
      return 0;
    }
    if (a.value) {
      rc = reg::deleteValue(k.get(), *a.value);
    } else {
      char16_t name[reg::MaxValueNameChars + 1];
      while (rc == err::Success) {
        uint32_t chars = reg::MaxValueNameChars + 1;
        // Index 0 is read each time because a deletion moves the remaining values down; a rising
        // index would skip some. The loop ends on the first error, and running out of values is
        // the expected one.
        rc = reg::enumValue(k.get(), 0, name, &chars, nullptr, nullptr, nullptr);
        if (rc == err::Success) rc = reg::deleteValue(k.get(), std::u16string(name, chars));
      }
      if (rc == err::NoMoreItems) rc = err::Success;
    }
    if (rc != err::Success) return fail(rc);
  } else {
    // Tested before the question, so /f cannot get around it.
    if (a.subKey.empty()) return usage("A root key cannot be deleted.");
    if (!a.force && !confirm("Permanently delete the registry key " + fullName(a, a.subKey))) {
      std::cout << "The operation was cancelled by the user.\n";
      return 0;
    }
    uint32_t rc = reg::deleteTree(a.rootKey, a.subKey);
    if (rc != err::Success) return fail(rc);
  }
  std::cout << "The operation completed successfully.\n";
  return 0;
}

// Registers for a change, waits for the signal on an eventfd and reports it, once per round. A
// failure or timeout ends the loop with exit code 1.
int watch(const Args& a) {
  reg::UniqueKey k;
  uint32_t rc = reg::openKey(a.rootKey, a.subKey, reg::KeyNotify, k.put());
  if (rc != err::Success) return fail(rc);
  int fd = ::eventfd(0, EFD_CLOEXEC);
  if (fd < 0) return fail(kwplat::lastErrnoAsWin32());
  int result = 0;
  for (long i = 0; a.count <= 0 || i < a.count; ++i) {
    // Registered anew for each round, before the wait.
    rc = reg::notifyChangeKeyValue(k.get(), a.recurse, reg::NotifyChangeName | reg::NotifyChangeLastSet, fd);
    if (rc != err::Success) {
      result = fail(rc);
      break;
    }
    // Printed once the first registration is in place, so whoever reads this line knows that later
    // changes will be noticed. endl flushes it at once, even into a pipe.
    if (i == 0) std::cout << "Watching " << fullName(a, a.subKey) << std::endl;
    pollfd p{fd, POLLIN, 0};
    // The limit applies to each wait, not to the whole run: 20 seconds become 20000 ms for every
    // round. A negative poll timeout waits without end.
    int ms = a.timeoutSeconds < 0 ? -1 : static_cast<int>(a.timeoutSeconds * 1000);
    if (::poll(&p, 1, ms) != 1) {
      result = fail(err::WaitTimeout);
      break;
    }
    // Reading sets the eventfd's counter back to zero; otherwise the next poll would return at
    // once. Signals that piled up before the read count as one change.
    uint64_t v;
    (void)::read(fd, &v, sizeof v);
    std::cout << "Changed: " << fullName(a, a.subKey) << std::endl;
  }
  // The key goes before the descriptor registered with it, so that no open registration is left
  // pointing at a closed number.
  k.reset();
  ::close(fd);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  std::string why;
  // Handled before parse, which needs at least a command and a key name. Asked-for help goes to
  // standard output with exit code 0, unlike the usage text after an error.
  if (argc == 2 && (std::string(argv[1]) == "/?" || std::string(argv[1]) == "--help")) {
    std::cout << kUsage;
    return 0;
  }
  if (!parse(argc, argv, a, why)) return usage(why);
  if (a.command == "query") return query(a);
  if (a.command == "add") return add(a);
  if (a.command == "delete") return remove(a);
  if (a.command == "watch") return watch(a);
  return usage("Invalid operation: " + a.command);
}
