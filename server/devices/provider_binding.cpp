#include "server/devices/provider_binding.h"

#include "platform/paths.h"
#include "platform/win32_error.h"

namespace srv {
namespace {

namespace err = kwplat::err;

std::string libraryPath(const char* fileName, const std::string* folder) {
  if (!folder || folder->empty()) return fileName;
  if (folder->back() == '/') return *folder + fileName;
  return *folder + "/" + fileName;
}

// Loads the library and hands it to `bindAll`, which binds the exports in order
// and stops at the first one missing (naming it in `missing`).
template <typename Record, typename BindAll>
uint32_t bindRecord(Record& record, const char* fileName, const std::string* folder, std::string* why,
                    BindAll bindAll) {
  if (!fileName) return err::InvalidParameter;
  if (record.module) return err::Success;
  const std::string path = libraryPath(fileName, folder);
  // The service loads the library as root: a file or folder that another
  // account could change is never loaded.
  if (path.find('/') != std::string::npos) {
    if (const uint32_t rc = kwplat::checkTrustedPath(path); rc != err::Success) {
      if (why) *why = "the library or a folder above it may be changed by another account";
      record = Record{};
      return rc == err::AccessDenied ? rc : err::ModNotFound;
    }
  }
  auto library = std::make_shared<kwplat::SharedLibrary>();
  if (const uint32_t rc = library->open(path); rc != err::Success) {
    if (why) *why = library->error();
    record = Record{};
    return rc ? rc : err::ModNotFound;
  }
  const char* missing = nullptr;
  if (!bindAll(*library, record, missing)) {
    if (why) *why = std::string("missing export ") + (missing ? missing : "?");
    library->close();
    record = Record{};
    return err::ProcNotFound;
  }
  // The engines run threads with the library's code until the process ends.
  (void)library->pin();
  record.library = std::move(library);
  record.module = record.library.get();
  return err::Success;
}

#define KW_BIND(slot, name)                  \
  do {                                       \
    if (!lib.bind(name, r.slot)) {           \
      missing = name;                        \
      return false;                          \
    }                                        \
  } while (0)

}  // namespace

std::string deviceProviderFileName() { return kwplat::sharedLibraryFileName("Tamsel"); }
std::string headTrackerProviderFileName() { return kFreespaceLibraryName; }

uint32_t bindDeviceProvider(DeviceProviderBinding& binding, const char* fileName, const std::string* folder,
                            std::string* why) {
  return bindRecord(binding, fileName, folder, why,
                    [](const kwplat::SharedLibrary& lib, DeviceProviderBinding& r, const char*& missing) {
                      KW_BIND(engineVersion, "kw_engineVersion");
                      KW_BIND(engineDescription, "kw_engineDescription");
                      KW_BIND(startEngine, "kw_startEngine");
                      KW_BIND(stopEngine, "kw_stopEngine");
                      KW_BIND(pauseEngine, "kw_pauseEngine");
                      KW_BIND(resumeEngine, "kw_resumeEngine");
                      KW_BIND(isEnginePaused, "kw_isEnginePaused");
                      KW_BIND(getEngineIntSetting, "kw_getEngineIntSetting");
                      KW_BIND(setEngineIntSetting, "kw_setEngineIntSetting");
                      KW_BIND(setEngineStrSetting, "kw_setEngineStrSetting");
                      KW_BIND(deviceCount, "kw_deviceCount");
                      KW_BIND(queryDeviceIdsList, "kw_queryDeviceIdsList");
                      KW_BIND(queryDevicesList, "kw_queryDevicesList");
                      KW_BIND(queryDeviceInfo, "kw_queryDeviceInfo");
                      KW_BIND(attachDevice, "kw_attachDevice");
                      KW_BIND(attachedDeviceCount, "kw_attachedDeviceCount");
                      KW_BIND(detachDevice, "kw_detachDevice");
                      KW_BIND(isDeviceAttached, "kw_isDeviceAttached");
                      KW_BIND(attachedDeviceId, "kw_attachedDeviceId");
                      KW_BIND(isEqualDevices, "kw_isEqualDevices");
                      KW_BIND(rescanDevices, "kw_rescanDevices");
                      KW_BIND(writeOutputReport, "kw_writeOutputReport");
                      KW_BIND(writeFeatureReport, "kw_writeFeatureReport");
                      KW_BIND(readFeatureReport, "kw_readFeatureReport");
                      return true;
                    });
}

uint32_t bindHeadTrackerProvider(HeadTrackerProviderBinding& binding, const char* fileName,
                                 const std::string* folder, std::string* why) {
  return bindRecord(binding, fileName, folder, why,
                    [](const kwplat::SharedLibrary& lib, HeadTrackerProviderBinding& r, const char*& missing) {
                      KW_BIND(startEngine, "kw_freespace_startEngine");
                      KW_BIND(stopEngine, "kw_freespace_stopEngine");
                      KW_BIND(queryDeviceIdsList, "kw_freespace_queryDeviceIdsList");
                      KW_BIND(queryDevicesList, "kw_freespace_queryDevicesList");
                      KW_BIND(queryDeviceInfo, "kw_freespace_queryDeviceInfo");
                      KW_BIND(attachDevice, "kw_freespace_attachDevice");
                      KW_BIND(attachedDeviceCount, "kw_freespace_attachedDeviceCount");
                      KW_BIND(detachDevice, "kw_freespace_detachDevice");
                      KW_BIND(isDeviceAttached, "kw_freespace_isDeviceAttached");
                      KW_BIND(attachedDeviceId, "kw_freespace_attachedDeviceId");
                      KW_BIND(getHeadTrackingState, "kw_freespace_getHeadTrackingState");
                      KW_BIND(setHeadTrackingState, "kw_freespace_setHeadTrackingState");
                      KW_BIND(headTrackingRecenter, "kw_freespace_headTrackingRecenter");
                      return true;
                    });
}

}  // namespace srv
