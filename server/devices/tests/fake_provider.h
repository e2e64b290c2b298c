// A scripted HID provider and head tracker behind the binding records' entry
// points. One instance at a time (the entry points are plain functions).
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "server/devices/provider_binding.h"

namespace fake {

struct Call {
  std::string what;
  std::chrono::steady_clock::time_point start, end;
  std::vector<uint8_t> data;
};

struct Provider {
  std::mutex m;
  std::vector<KW::DeviceInfo> devices;
  uint64_t attachedId = 0;
  KW::IDeviceConnectionCallback* connection = nullptr;
  KW::IDeviceOpenCallback* open = nullptr;
  KW::IDeviceDataCallback* data = nullptr;
  std::vector<Call> calls;
  std::deque<uint32_t> probeResults;  // front used per probe; empty: 0
  uint32_t enableReadResult = 0;      // "read_input_data" = 1
  uint32_t writeResult = 0;
  std::vector<uint8_t> featureAnswer;  // copied into a read's buffer
  std::chrono::milliseconds callTime{0};
  // Runs once, inside the next "read_input_data" = 1 (the last step of an attach).
  std::function<void()> insideEnableRead;

  // The tracker.
  uint32_t trackerCount = 0;
  bool trackerRunning = false;
  std::vector<bool> trackerSets;
  std::vector<uint64_t> trackerIds;
  std::vector<uint64_t> trackerAttaches;  // ids, in order

  std::vector<Call> callsNamed(const std::string& what);
  void log(const std::string& what, const uint8_t* d = nullptr, size_t n = 0,
           std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now());
};

// The current provider; the records' entry points reach it.
extern Provider* gProvider;

srv::DeviceProviderBinding fakeDeviceProviderBinding();
srv::HeadTrackerProviderBinding fakeHeadTrackerBinding();

}  // namespace fake
