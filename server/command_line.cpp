/*
 * Takes vendor and product ids from an argument string, and accepts a file named by a command only
 * if it lies inside the installation folder. The two public functions are independent and keep no
 * state; the helpers serve the id parser.
 */
#include "server/command_line.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/command_line.h"
#include "platform/text.h"
#include "platform/win32_error.h"
#include "server/system_helpers.h"

namespace srv {
namespace {

// Tells an option from a value: "-vid" is an option, while "-5", a lone "-" and "- x" are not.
bool isOption(std::u16string_view a) {
  if (a.size() < 2 || a[0] != u'-' || a[1] == u' ') return false;
  for (size_t i = 1; i < a.size(); ++i)
    if (a[i] < u'0' || a[i] > u'9') return true;
  return false;
}

// Decimal with leading blanks and a sign, up to the first non-digit; 0 when empty
// or outside the 32-bit range; then cut to 16 bits.
uint16_t readValue(std::u16string_view a) {
  size_t i = 0;
  while (i < a.size() && (a[i] == u' ' || a[i] == u'\t')) ++i;
  bool negative = false;
  if (i < a.size() && (a[i] == u'+' || a[i] == u'-')) negative = a[i++] == u'-';
  int64_t value = 0;
  bool any = false;
  for (; i < a.size() && a[i] >= u'0' && a[i] <= u'9'; ++i) {
    any = true;
    value = value * 10 + (a[i] - u'0');
    // Leaving here keeps a long run of digits from overflowing the 64-bit sum.
    if (value > int64_t(UINT32_MAX) + 1) return 0;
  }
  if (!any) return 0;
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return 0;
  // The cut keeps the low 16 bits: -1 gives 0xFFFF and 65537 gives 1.
  return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF);
}

}  // namespace

bool parseVidPidArguments(std::u16string_view args, uint16_t& vendorId, uint16_t& productId) {
  vendorId = productId = 0;
  if (args.empty()) return false;
  const auto argv = kwplat::splitCommandLineArguments(args);
  for (size_t i = 0; i < argv.size(); ++i) {
    const bool vid = containsText(argv[i], u"-vid") && argv[i].size() == 4;
    const bool pid = containsText(argv[i], u"-pid") && argv[i].size() == 4;
    if (!vid && !pid) continue;
    // In "-vid -pid 5" the second word is no value, so the vendor stays 0 and "-pid" is still read
    // as an option.
    if (i + 1 < argv.size() && !isOption(argv[i + 1])) {
      (vid ? vendorId : productId) = readValue(argv[i + 1]);
      ++i;
    } else {
      (vid ? vendorId : productId) = 0;
    }
  }
  return true;
}

uint32_t resolveInstallationFile(std::u16string_view file, const std::string& installationFolder,
                                 std::string& resolved) {
  namespace fs = std::filesystem;
  std::u16string name(file);
  if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"') name = name.substr(1, name.size() - 2);
  if (name.empty() || installationFolder.empty()) return kwplat::err::AccessDenied;
  std::error_code ec;
  // Both paths are made canonical, so links and ".." are gone before the prefixes are compared.
  const fs::path folder = fs::canonical(installationFolder, ec);
  if (ec) return kwplat::err::AccessDenied;
  const fs::path path = fs::canonical(kwplat::toUtf8(name), ec);
  if (ec || !fs::is_regular_file(path, ec)) return kwplat::err::AccessDenied;
  const std::string p = path.string(), f = folder.string();
  // The slash test keeps /opt/app2/x from passing for the folder /opt/app.
  if (p.size() <= f.size() + 1 || p.compare(0, f.size(), f) != 0 || p[f.size()] != '/') return kwplat::err::AccessDenied;
  resolved = p;
  return kwplat::err::Success;
}

}  // namespace srv
