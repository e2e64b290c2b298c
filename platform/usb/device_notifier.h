// Device-interface arrival and removal notifications.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/usb/guid.h"

namespace kwplat::usb {

// Missed: the notifier lost its source and has subscribed again; changes in
// between went unseen, so the consumer should look at the devices afresh (the
// class and the path are empty).
enum class DeviceChange : uint32_t { Other = 0, Arrival = 1, Removal = 2, Missed = 3 };

// Called on the notifier's own thread, one call at a time per subscription.
using DeviceChangeCallback =
    std::function<void(DeviceChange kind, const Guid& interfaceClass, const std::string& path)>;

// Delivery stops when the subscription is destroyed; its destructor waits for a
// callback in progress, so it must not be destroyed from inside its callback.
class ISubscription {
 public:
  virtual ~ISubscription() = default;
};

class IDeviceNotifier {
 public:
  virtual ~IDeviceNotifier() = default;
  // `filter` empty: every interface class.
  [[nodiscard]] virtual uint32_t subscribe(std::optional<Guid> filter, DeviceChangeCallback callback,
                                           std::unique_ptr<ISubscription>& out) = 0;
};

}  // namespace kwplat::usb
