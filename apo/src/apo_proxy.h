// The wrapped vendor APO: when the user picks the other vendor's headphone
// effects, Brandle hands its audio to that vendor's system-effects APO, which
// it creates and drives as the audio engine would. The proxy holds the vendor
// object's three interfaces and tells whether it is usable.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/apo/apo.h"

inline constexpr kwcom::CLSID CLSID_VendorApoWindows10 = kwcom::makeGuid("8B778F49-83A0-4EE9-896A-ED52903EDF1F");
inline constexpr kwcom::CLSID CLSID_VendorApoEarlier = kwcom::makeGuid("CB0EAF7D-3991-4921-AA30-CD32798EDC3A");

class ApoProxy {
 public:
  // Windows version numbers: 3 Windows 10 or later, 2 Windows 8.1, 1 Windows 7 or 8.
  // There is no Windows here: the version is a setting (3 unless set), so the
  // class choice can be tested.
  static void setWindowsVersion(int32_t version);

  ApoProxy();
  ~ApoProxy();
  ApoProxy(const ApoProxy&) = delete;
  ApoProxy& operator=(const ApoProxy&) = delete;

  // Creates the vendor object once; later calls return S_OK without retrying.
  kwcom::HRESULT create();
  void markNotReady() { ready_.store(false); }

  bool ready() const { return ready_.load(); }
  const kwcom::CLSID& clsid() const { return clsid_; }
  int32_t windowsVersion() const { return windowsVersion_; }
  kwcom::IAudioProcessingObjectConfiguration* configuration() const { return configuration_; }
  kwcom::IAudioProcessingObjectRT* realtime() const { return realtime_; }
  kwcom::IAudioProcessingObject* processing() const { return processing_; }

 private:
  kwcom::IUnknown* instance_ = nullptr;
  kwcom::IAudioProcessingObjectConfiguration* configuration_ = nullptr;
  kwcom::IAudioProcessingObjectRT* realtime_ = nullptr;
  kwcom::IAudioProcessingObject* processing_ = nullptr;
  std::atomic<bool> ready_{false};
  kwcom::CLSID clsid_{};
  int32_t windowsVersion_ = 3;
};
