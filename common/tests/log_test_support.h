// Helpers shared by the log tests: a temporary folder and a reader of UTF-16LE files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/log.h"
#include "platform/text.h"

namespace kwtest {

class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "kwlog-XXXXXX").string();
    path_ = ::mkdtemp(templ.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::u16string file(const std::string& name) const { return kwplat::toUtf16(path_ + "/" + name); }

 private:
  std::string path_;
};

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::u16string fromUtf16Le(const std::string& bytes) {
  std::u16string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    out.push_back(static_cast<char16_t>(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
  return out;
}

// The lines of a UTF-16LE log file, each without its CR LF.
inline std::vector<std::u16string> readLogLines(const std::string& path) {
  const std::u16string text = fromUtf16Le(readBytes(path));
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t pos; (pos = text.find(u"\r\n", start)) != std::u16string::npos; start = pos + 2)
    lines.push_back(text.substr(start, pos - start));
  return lines;
}

inline bool endsWith(std::u16string_view s, std::u16string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The process's log lines from construction to text(), in a file of the
// test's own.
class CapturedLog {
 public:
  explicit CapturedLog(const std::string& path) : path_(path) {
    EXPECT_EQ(KW::startLogging(), 0u);
    EXPECT_EQ(KW::setLogFile(kwplat::toUtf16(path_)), 0u);
  }
  ~CapturedLog() {
    if (!stopped_) KW::stopLogging();
    KW::disableFileLog();
  }
  // Stopping writes every queued line.
  std::string text() {
    if (!std::exchange(stopped_, true)) KW::stopLogging();
    return kwplat::toUtf8(fromUtf16Le(readBytes(path_)));
  }

 private:
  std::string path_;
  bool stopped_ = false;
};

}  // namespace kwtest
