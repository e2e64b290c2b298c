// A private registry root per test, and a notification client that records.
#pragma once

#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/registry/registry.h"

namespace kwtest {

class PrivateRegistry {
 public:
  PrivateRegistry() {
    std::string templ = (std::filesystem::temp_directory_path() / "kwaudio-XXXXXX").string();
    root_ = ::mkdtemp(templ.data());
    ::setenv("KW_REGISTRY_ROOT", root_.c_str(), 1);
    kwplat::reg::resetForTests();
  }
  ~PrivateRegistry() {
    kwplat::reg::setFaultHook(nullptr);
    kwplat::reg::resetForTests();
    std::filesystem::remove_all(root_);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

class RecordingClient : public kwplat::audio::IMMNotificationClient {
 public:
  struct Call {
    std::string kind;
    std::u16string id;
    uint32_t state = 0;
  };
  uint32_t QueryInterface(std::string_view, void** out) override {
    if (out) *out = this;
    return 0;
  }
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override { return --refs; }
  uint32_t OnDeviceStateChanged(const char16_t* id, uint32_t s) override { return add("state", id, s); }
  uint32_t OnDeviceAdded(const char16_t* id) override { return add("added", id, 0); }
  uint32_t OnDeviceRemoved(const char16_t* id) override { return add("removed", id, 0); }
  // Recorded as "default:<flow>:<role>" with the new id (empty for none).
  uint32_t OnDefaultDeviceChanged(kwplat::audio::DataFlow flow, uint32_t role, const char16_t* id) override {
    const std::string kind =
        "default:" + std::to_string(static_cast<uint32_t>(flow)) + ":" + std::to_string(role);
    return add(kind.c_str(), id ? id : u"", 0);
  }
  uint32_t OnPropertyValueChanged(const char16_t*, std::u16string_view) override { return 0; }

  std::vector<Call> calls() {
    std::lock_guard l(m);
    return calls_;
  }
  // Waits (bounded) until a call of `kind` for `id` has arrived.
  bool waitFor(const std::string& kind, const std::u16string& id, int seconds = 10) {
    std::unique_lock l(m);
    return cv.wait_for(l, std::chrono::seconds(seconds), [&] {
      for (const auto& c : calls_)
        if (c.kind == kind && c.id == id) return true;
      return false;
    });
  }
  int refs = 0;

 private:
  uint32_t add(const char* kind, const char16_t* id, uint32_t s) {
    std::lock_guard l(m);
    calls_.push_back({kind, id, s});
    cv.notify_all();
    return 0;
  }
  std::mutex m;
  std::condition_variable cv;
  std::vector<Call> calls_;
};

}  // namespace kwtest
