// Both sinks of the library's trace, recording what they get while the
// object lives.
#pragma once

#include <string>
#include <vector>

#include "fwupdater/codecchip/cx_trace.h"

namespace cxtest {

// Both sinks, recording what they get; removed again when the test ends.
struct Capture {
  std::vector<std::string> traced, errors;
  Capture() {
    cxhid::trace::setTraceSink([](void* u, const char* t) { static_cast<Capture*>(u)->traced.emplace_back(t); }, this);
    cxhid::trace::setErrorSink([](void* u, const char* t) { static_cast<Capture*>(u)->errors.emplace_back(t); }, this);
  }
  ~Capture() {
    cxhid::trace::setTraceSink(nullptr, nullptr);
    cxhid::trace::setErrorSink(nullptr, nullptr);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  bool has(const std::string& line) const {
    for (const auto& t : traced)
      if (t == line) return true;
    return false;
  }
  std::string all() const {
    std::string s;
    for (const auto& t : traced) s += t;
    return s;
  }
  // The lines that hold `part`, in order.
  std::vector<std::string> holding(const std::string& part) const {
    std::vector<std::string> out;
    for (const auto& t : traced)
      if (t.find(part) != std::string::npos) out.push_back(t);
    return out;
  }
};

}  // namespace cxtest
