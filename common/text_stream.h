// A line of text built with <<, as the log lines and debugger lines are.
//
// Narrow text is taken as UTF-8, wide text as UTF-16; numbers and manipulators
// format as on any std::ostream. The line is kept as UTF-8 internally (lone
// surrogates in the generalised form) and handed out as UTF-16.
#pragma once

#include <concepts>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace KW {

class TextStream {
 public:
  TextStream() = default;
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // Anything an ostream formats (numbers, pointers, setw/setfill/hex...).
  template <typename T>
    requires(!std::is_convertible_v<const T&, std::string_view> &&
             !std::is_convertible_v<const T&, std::u16string_view>)
  TextStream& operator<<(const T& value) {
    if (active_) stream_ << value;
    return *this;
  }

  // UTF-8 text; a piece that is not valid UTF-8 adds nothing.
  TextStream& operator<<(std::string_view utf8);
  TextStream& operator<<(std::u16string_view utf16);
  TextStream& operator<<(char16_t unit) { return *this << std::u16string_view(&unit, 1); }
  TextStream& operator<<(std::ostream& (*manip)(std::ostream&)) {
    if (active_) manip(stream_);
    return *this;
  }
  TextStream& operator<<(std::ios_base& (*manip)(std::ios_base&)) {
    if (active_) manip(stream_);
    return *this;
  }

  std::u16string text() const;
  std::ostream& stream() { return stream_; }

 protected:
  // A line that will be dropped anyway skips its formatting.
  void setActive(bool active) { active_ = active; }
  bool active() const { return active_; }

 private:
  std::ostringstream stream_;
  bool active_ = true;
};

}  // namespace KW
