// The updater's replies: short texts written like a command line, each naming
// its kind with "-state", and the callback interfaces they stand for on both
// sides (the updater's engines report through them; the desktop program's
// bridge turns every reply back into one call).
#pragma once

#include <cstdint>
#include <string>

struct ChipUpdateResult {
  uint64_t fileSize = 0;
  uint32_t failedBytes = 0;
  uint32_t handledBytes = 0;
  int32_t engineError = 0;
  int32_t error = 0;
  bool isVerified = false;
  bool isRebooted = false;
  std::u16string message;
  friend bool operator==(const ChipUpdateResult&, const ChipUpdateResult&) = default;
};

namespace KW {

class IFirmwareProgressCallback {
 public:
  virtual ~IFirmwareProgressCallback() = default;
  virtual void onProgress(int chipId, float percent) = 0;
};

class IFirmwareUpdateCallback : public IFirmwareProgressCallback {
 public:
  virtual void onUpdateStarted() = 0;
  virtual void onUpdateCompleted(int successful, int faults) = 0;
  virtual void onUpdateError(int error, int engineError, const std::u16string& message) = 0;
  virtual void onChipUpdateStarted(int chipId) = 0;
  virtual void onChipUpdateCompleted(int chipId, const ChipUpdateResult& result) = 0;
};

}  // namespace KW

namespace fwproto {

enum ReplyState : int32_t {
  kStateNone = 0,
  kStateStarted = 1,
  kStateCompleted = 2,
  kStateError = 3,
  kStateChipStarted = 100,
  kStateChipProgress = 101,
  kStateChipCompleted = 102,
};

// The reply texts, fields in their fixed order; messages are quoted and
// escaped (quoteCommandLineValue), never written raw.
std::u16string replyUpdateStarted();
std::u16string replyChipStarted(int chipId);
std::u16string replyChipProgress(int chipId, float percent);
std::u16string replyChipCompleted(int chipId, const ChipUpdateResult& result);
std::u16string replyUpdateCompleted(int successful, int faults);
std::u16string replyUpdateError(int error, int engineError, const std::u16string& message);

// A percentage with at most 5 significant digits, trailing zeros removed and
// the decimal point always kept ("50.", "99.49", "0.5", "0."); values that
// round outside 0.1 to 99999 in exponent form ("1.6479e-02"). Independent of
// the locale.
std::u16string formatProgress(float percent);

// A reply as the desktop program reads it.
struct ParsedReply {
  int32_t state = 0;
  int32_t chipId = 0;
  int32_t error = 0;
  int32_t engineError = 0;
  std::u16string message;
  uint64_t fileSize = 0;
  uint32_t failedBytes = 0;
  uint32_t handledBytes = 0;
  bool isVerified = false;
  bool isRebooted = false;
  float progress = 0;
  int32_t successful = 0;
  int32_t faults = 0;
};

// False when the text is empty or has no valid "-state". The first occurrence
// of an option counts; a state outside 0-3 and 100-102 becomes 0.
bool parseReply(const std::u16string& text, ParsedReply& out);

// Makes the callback call that the reply stands for (none for state 0).
void deliverReply(const ParsedReply& reply, KW::IFirmwareUpdateCallback& callback);

}  // namespace fwproto
