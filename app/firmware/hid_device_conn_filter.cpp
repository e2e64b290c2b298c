#include "app/firmware/hid_device_conn_filter.h"

#include <QDebug>
#include <QPointer>

#include "platform/win32_error.h"

namespace {

QString hex4(uint16_t v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

HidDeviceConnFilter::HidDeviceConnFilter(uint16_t vendorId, const std::vector<uint16_t>& productIds, QObject* parent)
    : QObject(parent), vendorText_(QStringLiteral("VID_") + hex4(vendorId)) {
  for (uint16_t pid : productIds) productTexts_.emplace(QStringLiteral("PID_") + hex4(pid), pid);
}

bool HidDeviceConnFilter::handleDeviceChange(kwplat::usb::DeviceChange kind, const kwplat::Guid& interfaceClass,
                                             const QString& name) {
  using kwplat::usb::DeviceChange;
  if ((kind != DeviceChange::Arrival && kind != DeviceChange::Removal) || !(interfaceClass == kwplat::devclass::Hid))
    return false;
  if (!name.contains(vendorText_, Qt::CaseSensitive)) return false;
  for (const auto& [text, pid] : productTexts_) {
    if (!name.contains(text, Qt::CaseSensitive)) continue;
    if (kind == DeviceChange::Arrival)
      emit deviceConnected(pid, name);
    else
      emit deviceDisconnected(pid, name);
  }
  qDebug().noquote() << (kind == DeviceChange::Arrival ? "DBT_DEVICEARRIVAL name: " : "DBT_DEVICEREMOVECOMPLETE name: ")
                     << name;
  return false;
}

QString interfaceNameOf(const std::string& instanceId, const kwplat::Guid& interfaceClass) {
  QString id = QString::fromStdString(instanceId);
  id.replace(QLatin1Char('\\'), QLatin1Char('#'));
  return QStringLiteral("\\\\?\\") + id + QStringLiteral("#") + QString::fromStdString(kwplat::guidToString(interfaceClass));
}

HidArrivalRegistration::~HidArrivalRegistration() { subscription_.reset(); }

uint32_t HidArrivalRegistration::create(std::shared_ptr<kwplat::DeviceBackend> devices, HidDeviceConnFilter* filter,
                                        std::unique_ptr<HidArrivalRegistration>& out) {
  std::unique_ptr<HidArrivalRegistration> r(new HidArrivalRegistration());
  r->devices_ = std::move(devices);
  r->filter_ = filter;
  if (!r->devices_ || !r->devices_->notifier) return kwplat::err::BadEnvironment;
  auto* self = r.get();
  const uint32_t rc = r->devices_->notifier->subscribe(
      kwplat::devclass::Hid,
      [self](kwplat::usb::DeviceChange k, const kwplat::Guid& g, const std::string& p) { self->deliver(k, g, p); },
      r->subscription_);
  if (rc) return rc;
  out = std::move(r);
  return 0;
}

void HidArrivalRegistration::deliver(kwplat::usb::DeviceChange kind, const kwplat::Guid& cls, const std::string& path) {
  // Runs on the notifier's thread: the lookup of the node may wait on the
  // device platform, which the GUI thread must not.
  QString name;
  if (kind == kwplat::usb::DeviceChange::Arrival) {
    std::vector<kwplat::usb::DeviceInterface> list;
    std::string instanceId;
    if (devices_->nodes && devices_->nodes->interfacesOf(cls, list) == 0)
      for (const auto& i : list)
        if (i.path == path && devices_->nodes->instanceId(i.node, instanceId) == 0) break;
    name = instanceId.empty() ? QString::fromStdString(path) : interfaceNameOf(instanceId, cls);
    std::lock_guard l(namesMutex_);
    names_[path] = name;
  } else {
    std::lock_guard l(namesMutex_);
    auto it = names_.find(path);
    if (it == names_.end()) {
      name = QString::fromStdString(path);
    } else {
      name = it->second;
      names_.erase(it);
    }
  }
  QPointer<QObject> target(filter_);
  QMetaObject::invokeMethod(
      filter_,
      [target, kind, cls, name] {
        if (auto* f = qobject_cast<HidDeviceConnFilter*>(target.data())) f->handleDeviceChange(kind, cls, name);
      },
      Qt::QueuedConnection);
}
