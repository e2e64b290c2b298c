// Sees a headset arrive on (or leave) a USB cable while its wireless firmware
// is updated, without the background service: the arrival and removal of HID
// device interfaces whose interface name carries the wanted vendor id and one
// of the wanted product ids ("VID_0ECB", "PID_1F4B": upper-case hexadecimal,
// compared case-sensitively), as Qt signals on the filter's thread.
//
// The interface names are the Windows-shaped ones ("\\?\HID#VID_0ECB&PID_1F4B&
// MI_00#...#{4d1e55b2-...}"), made from the device node's instance id by the
// registration below, which listens to the device platform's notifier.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/devices/device_backend.h"
#include "platform/usb/device_notifier.h"
#include "platform/usb/guid.h"

class HidDeviceConnFilter : public QObject {
  Q_OBJECT
 public:
  HidDeviceConnFilter(uint16_t vendorId, const std::vector<uint16_t>& productIds, QObject* parent = nullptr);

  // One device-interface broadcast; never consumes it (always false).
  bool handleDeviceChange(kwplat::usb::DeviceChange kind, const kwplat::Guid& interfaceClass, const QString& name);

  const QString& vendorText() const { return vendorText_; }

 signals:
  void deviceConnected(uint16_t pid, QString path);
  void deviceDisconnected(uint16_t pid, QString path);

 private:
  QString vendorText_;
  std::map<QString, uint16_t> productTexts_;
};

// The notification registration of a filter: HID-class interface changes from
// the notifier, named as Windows names them, handed to the filter on its
// thread. Destroying it stops the delivery (not from inside a delivery).
class HidArrivalRegistration {
 public:
  ~HidArrivalRegistration();
  // 0, or the notifier's error.
  [[nodiscard]] static uint32_t create(std::shared_ptr<kwplat::DeviceBackend> devices, HidDeviceConnFilter* filter,
                                       std::unique_ptr<HidArrivalRegistration>& out);

 private:
  HidArrivalRegistration() = default;
  void deliver(kwplat::usb::DeviceChange kind, const kwplat::Guid& cls, const std::string& path);

  std::shared_ptr<kwplat::DeviceBackend> devices_;
  QObject* filter_ = nullptr;
  std::mutex namesMutex_;
  std::map<std::string, QString> names_;  // interface path -> name, for removals
  std::unique_ptr<kwplat::usb::ISubscription> subscription_;
};

// The Windows-shaped interface name of a device node's interface of a class.
QString interfaceNameOf(const std::string& instanceId, const kwplat::Guid& interfaceClass);
