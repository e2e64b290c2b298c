// The update request: the one text the desktop program sends the updater,
// written like a command line ("-productType "800" -file "..." ..."), and the
// record the updater parses it into.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "common/device_info.h"

// Product types.
inline constexpr int32_t kProductArvo = 300;
inline constexpr int32_t kProductBelk = 400;
inline constexpr int32_t kProductCindra = 600;
inline constexpr int32_t kProductDask = 800;
inline constexpr int32_t kProductEvrin = 1000;

struct CmdData {
  int32_t productType = 0;
  bool testMode = false;
  bool directly = false;
  std::set<int32_t> chipIds;
  std::u16string file;
  int32_t deviceVendor = 0;
  int32_t deviceProduct = 0;
  std::u16string devicePath1;
  std::u16string devicePath2;
  std::u16string deviceSN;
  std::u16string message;
  // Set unless the request says "-exitOnError 0".
  bool exitOnError = true;
  bool exit = false;

  // An option word: "-" and at least one more character, the second not a
  // blank, and not a negative number ("-" followed only by digits).
  static bool isOption(const char16_t* word);
  // Fills out from text; false for an empty text or an invalid vendor or
  // product id (then logged, and the words after it are not read). Fields read
  // before a failure keep their values.
  static bool parse(CmdData& out, const std::u16string& text);
};

namespace fwproto {

// What the desktop program asks for.
struct UpdateRequest {
  uint32_t productType = 0;
  KW::DeviceInfo device{};
  std::u16string firmwareFile;
  std::vector<int32_t> chipIds;
  bool directly = false;
  bool testMode = false;
  bool exitOnError = true;
};

// The request text, options in their fixed order. Every value that comes from
// outside (paths, the serial number read from the device) is quoted and
// escaped, so that no value can add options of its own.
std::u16string buildUpdateRequestText(const UpdateRequest& request);

}  // namespace fwproto
