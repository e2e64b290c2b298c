/*
 * Picks the vendor class for the configured Windows version, creates that COM object and asks it
 * for the three interfaces needed to drive it. The constructor fixes the class, so
 * setWindowsVersion() affects just the proxies built after it. create() sets ready_ when all three
 * interfaces are there.
 */
#include "apo/src/apo_proxy.h"

#include "apo/src/brandle.h"

using namespace kwcom;

namespace {
std::atomic<int32_t> gWindowsVersion{3};
}

void ApoProxy::setWindowsVersion(int32_t version) { gWindowsVersion.store(version); }

ApoProxy::ApoProxy() {
  // Stays 3 unless 1 or 2 is set: a setting of 0 matches no branch and gets the Windows 10 class
  // too.
  windowsVersion_ = 3;
  const int32_t v = gWindowsVersion.load();
  if (v >= 3) {
    Velmora::DebugLog(u"Info: OS is Windows 10+");
  } else if (v == 2) {
    windowsVersion_ = 2;
    Velmora::DebugLog(u"Info: OS is Windows 8.1");
  } else if (v == 1) {
    windowsVersion_ = 1;
    Velmora::DebugLog(u"Info: OS is Windows 7-8");
  }
  clsid_ = windowsVersion_ == 3 ? CLSID_VendorApoWindows10 : CLSID_VendorApoEarlier;
}

ApoProxy::~ApoProxy() {
  safeRelease(processing_);
  safeRelease(realtime_);
  safeRelease(configuration_);
  safeRelease(instance_);
}

HRESULT ApoProxy::create() {
  if (instance_ != nullptr) return S_OK;
  const HRESULT h = CoCreateInstance(clsid_, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&instance_));
  if (failed(h) || instance_ == nullptr) {
    instance_ = nullptr;
    Velmora::DebugLog(u"[Brandle]") << " Failed create APO Proxy class instance";
    return failed(h) ? h : E_UNEXPECTED;
  }
  (void)instance_->QueryInterface(IID_IAudioProcessingObjectConfiguration, reinterpret_cast<void**>(&configuration_));
  (void)instance_->QueryInterface(IID_IAudioProcessingObjectRT, reinterpret_cast<void**>(&realtime_));
  (void)instance_->QueryInterface(IID_IAudioProcessingObject, reinterpret_cast<void**>(&processing_));
  if (configuration_ != nullptr && realtime_ != nullptr && processing_ != nullptr) {
    ready_.store(true);
    return S_OK;
  }
  // instance_ is kept, so a later create() returns S_OK while ready() stays false: callers must
  // test ready().
  ready_.store(false);
  safeRelease(processing_);
  safeRelease(realtime_);
  safeRelease(configuration_);
  return E_NOINTERFACE;
}
