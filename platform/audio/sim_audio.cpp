/*
 * Simulates an audio system in memory: endpoints with formats, properties, volume and default
 * roles, served through the same device, store and enumerator interfaces as a real one. The small
 * classes on top hold an endpoint id and a shared pointer to SimAudioSystem, and look the endpoint
 * up again on most calls, so they follow additions and removals. Changes are made under mutex_,
 * then queued as notices under noticeMutex_ once mutex_ is released; one dispatcher thread
 * delivers them under callbackMutex_. Injected faults are checked ahead of the real work.
 * Endpoints come from addEndpoint or from a device backend that syncDevices compares with what it
 * fed before.
 */
#include "platform/audio/sim_audio.h"

#include "platform/audio/sim_internal.h"

#include <algorithm>
#include <cstdlib>

#include "platform/audio/wave_format.h"
#include "platform/devices/device_backend.h"
#include "platform/registry/registry.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/usb/guid.h"

namespace kwplat::audio {


namespace {


// Scans the map instead of using its own lookup, because samePropertyKey decides which keys are
// equal and the map's ordering compares the exact text.
const PropVariant* findProp(const std::map<std::u16string, PropVariant>& m, std::u16string_view key) {
  for (const auto& [k, v] : m)
    if (samePropertyKey(k, key)) return &v;
  return nullptr;
}

// Overwrites under the spelling already stored, so a property has one entry even when the caller
// spells its key differently; two entries would make findProp answer with whichever sorts first.
void putProp(std::map<std::u16string, PropVariant>& m, std::u16string_view key, const PropVariant& v) {
  for (auto& [k, old] : m)
    if (samePropertyKey(k, key)) {
      old = v;
      return;
    }
  m.emplace(std::u16string(key), v);
}

std::u16string storeKey(const std::u16string& guid) { return std::u16string(RenderStoreSubKey) + u"\\" + guid; }

// Writes one property into the registry's render store as the system keeps it.
uint32_t writeMirrorValue(reg::Key key, std::u16string_view name, const PropVariant& v) {
  switch (v.type) {
    case PropVariant::Type::String: {
      auto b = reg::stringBytes(v.text);
      return reg::setValue(key, name, reg::RegSz, b.data(), static_cast<uint32_t>(b.size()));
    }
    case PropVariant::Type::Blob:
      return reg::setValue(key, name, reg::RegBinary, v.blob.data(), static_cast<uint32_t>(v.blob.size()));
    case PropVariant::Type::UInt32: {
      auto b = reg::dwordBytes(v.number);
      return reg::setValue(key, name, reg::RegDword, b.data(), static_cast<uint32_t>(b.size()));
    }
    // An empty property means "no such value", so it is deleted; code 2 (not found) counts as
    // success because the wanted result already holds.
    case PropVariant::Type::Empty: {
      uint32_t rc = reg::deleteValue(key, name);
      return rc == 2 ? 0 : rc;
    }
  }
  return 0;
}

// The device format the store keeps for an endpoint: the system takes an
// endpoint's format from there when the endpoint comes back (the audio system
// started again while the device stays plugged), as a user or a tool left it.
// Empty when there is none or it is no wave format record.
std::vector<uint8_t> storedFormat(const std::u16string& guid) {
  reg::UniqueKey key;
  if (reg::openKey(reg::LocalMachine, storeKey(guid) + u"\\Properties", reg::KeyRead, key.put()) != 0) return {};
  uint8_t data[256];
  uint32_t size = sizeof data, type = 0;
  // A value of another type or shorter than 16 bytes is refused, so addLocked goes on to its
  // default format instead of using a truncated record.
  if (reg::queryValue(key.get(), pkey::DeviceFormat, &type, data, &size) != 0 || type != reg::RegBinary ||
      size < 16)
    return {};
  return std::vector<uint8_t>(data, data + size);
}

// Works on its own copy of the properties, taken when the store is opened: later changes to the
// endpoint do not show here, and writes reach the endpoint only through commit. Reads do see this
// store's uncommitted writes, since setValue updates props_ as well as changes_.
class SimStore : public IPropertyStore {
 public:
  SimStore(std::shared_ptr<SimAudioSystem> sys, std::u16string id, bool writable,
           std::map<std::u16string, PropVariant> props)
      : sys_(std::move(sys)), id_(std::move(id)), writable_(writable), props_(std::move(props)) {}
  uint32_t getValue(std::u16string_view key, PropVariant& out) override {
    if (uint32_t f = sys_->fault(id_, SimOp::GetValue)) return f;
    // A missing property is no error: the caller gets an empty value with S_Ok, the same answer as
    // for one that setValue has emptied.
    const PropVariant* v = findProp(props_, key);
    out = v ? *v : PropVariant{};
    return S_Ok;
  }
  uint32_t setValue(std::u16string_view key, const PropVariant& value) override {
    if (!writable_) return E_AccessDenied;
    if (uint32_t f = sys_->fault(id_, SimOp::SetValue)) return f;
    putProp(props_, key, value);
    putProp(changes_, key, value);
    return S_Ok;
  }
  uint32_t commit() override {
    if (!writable_) return E_AccessDenied;
    if (uint32_t f = sys_->fault(id_, SimOp::Commit)) return f;
    uint32_t rc = sys_->commitProperties(id_, changes_);
    // The pending changes are dropped only on success, so a commit that failed can be repeated and
    // sends the same set again.
    if (rc == 0) changes_.clear();
    return rc;
  }

 private:
  std::shared_ptr<SimAudioSystem> sys_;
  std::u16string id_;
  bool writable_;
  std::map<std::u16string, PropVariant> props_;
  std::map<std::u16string, PropVariant> changes_;
};

// An endpoint as seen through an enumerator: answers from the live state, so a
// removed endpoint reports itself invalidated.
class SimDevice : public IDevice {
 public:
  SimDevice(std::shared_ptr<SimAudioSystem> sys, std::u16string id) : sys_(std::move(sys)), id_(std::move(id)) {}
  uint32_t getId(std::u16string& out) override {
    if (uint32_t f = sys_->fault(id_, SimOp::GetId)) return f;
    out = id_;
    return S_Ok;
  }
  uint32_t getState(uint32_t& out) override {
    // Unlike the other getters, a vanished endpoint is a valid answer here: StateNotPresent with
    // S_Ok, not E_DeviceInvalidated.
    auto e = sys_->findEndpoint(id_);
    if (!e) {
      out = StateNotPresent;
      return S_Ok;
    }
    out = e->spec.state;
    return S_Ok;
  }
  uint32_t getDataFlow(DataFlow& out) override {
    if (uint32_t f = sys_->fault(id_, SimOp::DataFlow)) return f;
    auto e = sys_->findEndpoint(id_);
    if (!e) return E_DeviceInvalidated;
    out = e->spec.flow;
    return S_Ok;
  }
  uint32_t openPropertyStore(bool forWriting, std::unique_ptr<IPropertyStore>& out) override {
    if (uint32_t f = sys_->fault(id_, SimOp::OpenStore)) return f;
    // Two separate faults let a caller make only the writable open fail while reading still works;
    // a fault on OpenStore stops both.
    if (forWriting)
      if (uint32_t f = sys_->fault(id_, SimOp::OpenStoreForWriting)) return f;
    auto e = sys_->findEndpoint(id_);
    if (!e) return E_DeviceInvalidated;
    out = std::make_unique<SimStore>(sys_, id_, forWriting, e->props);
    return S_Ok;
  }
  uint32_t connectedDeviceId(std::u16string& out) override {
    if (uint32_t f = sys_->fault(id_, SimOp::Topology)) return f;
    auto e = sys_->findEndpoint(id_);
    if (!e) return E_DeviceInvalidated;
    // An endpoint without an instance id has no device behind it, which is reported as E_NotFound;
    // the endpoint itself is still valid.
    if (e->spec.instanceId.empty()) return E_NotFound;
    out = connectedDeviceIdFor(e->spec.instanceId);
    return S_Ok;
  }
  uint32_t getMasterVolumeScalar(float& out) override {
    if (uint32_t f = sys_->fault(id_, SimOp::Volume)) return f;
    auto e = sys_->findEndpoint(id_);
    if (!e) return E_DeviceInvalidated;
    out = e->spec.volume;
    return S_Ok;
  }
  uint32_t getMute(bool& out) override {
    if (uint32_t f = sys_->fault(id_, SimOp::Mute)) return f;
    auto e = sys_->findEndpoint(id_);
    if (!e) return E_DeviceInvalidated;
    out = e->spec.muted;
    return S_Ok;
  }
  uint32_t getPeakValue(float& out) override {
    if (uint32_t f = sys_->fault(id_, SimOp::Peak)) return f;
    auto e = sys_->findEndpoint(id_);
    if (!e) return E_DeviceInvalidated;
    out = e->spec.peak;
    return S_Ok;
  }
  uint32_t setMasterVolumeScalar(float scalar) override {
    if (uint32_t f = sys_->fault(id_, SimOp::Volume)) return f;
    const uint32_t rc = sys_->setVolume(id_, scalar);
    // setVolume reports an unknown id as E_NotFound, but this object once stood for a real
    // endpoint, so its absence means the device has gone.
    return rc == E_NotFound ? E_DeviceInvalidated : rc;
  }
  uint32_t registerControlChangeNotify(IEndpointVolumeCallback* cb) override { return sys_->registerVolume(id_, cb); }
  uint32_t unregisterControlChangeNotify(IEndpointVolumeCallback* cb) override { return sys_->unregisterVolume(cb); }
  uint32_t activateAudioClient(std::unique_ptr<IAudioClient>& out) override { return sys_->activateStream(id_, out); }

 private:
  std::shared_ptr<SimAudioSystem> sys_;
  std::u16string id_;
};

// The device a connector leads to: only an id and a property store with the
// instance id.
class ConnectedStore : public IPropertyStore {
 public:
  explicit ConnectedStore(std::u16string instance) : instance_(std::move(instance)) {}
  uint32_t getValue(std::u16string_view key, PropVariant& out) override {
    out = samePropertyKey(key, pkey::DeviceInstanceId) ? PropVariant::string(instance_) : PropVariant{};
    return S_Ok;
  }
  uint32_t setValue(std::u16string_view, const PropVariant&) override { return E_AccessDenied; }
  uint32_t commit() override { return E_AccessDenied; }

 private:
  std::u16string instance_;
};

// Has no flow, volume, mute or peak, so those calls answer E_NoInterface. It keeps its own copy of
// the instance id and goes on answering after the endpoint it was found through is removed.
class SimConnected : public IDevice {
 public:
  SimConnected(std::u16string id, std::u16string instance) : id_(std::move(id)), instance_(std::move(instance)) {}
  uint32_t getId(std::u16string& out) override {
    out = id_;
    return S_Ok;
  }
  uint32_t getState(uint32_t& out) override {
    out = StateActive;
    return S_Ok;
  }
  uint32_t getDataFlow(DataFlow&) override { return E_NoInterface; }
  uint32_t openPropertyStore(bool forWriting, std::unique_ptr<IPropertyStore>& out) override {
    if (forWriting) return E_AccessDenied;
    out = std::make_unique<ConnectedStore>(instance_);
    return S_Ok;
  }
  uint32_t connectedDeviceId(std::u16string&) override { return E_NotFound; }
  uint32_t getMasterVolumeScalar(float&) override { return E_NoInterface; }
  uint32_t getMute(bool&) override { return E_NoInterface; }
  uint32_t getPeakValue(float&) override { return E_NoInterface; }

 private:
  std::u16string id_, instance_;
};

class SimEnumerator : public IDeviceEnumerator {
 public:
  explicit SimEnumerator(std::shared_ptr<SimAudioSystem> sys) : sys_(std::move(sys)) {}
  uint32_t enumAudioEndpoints(DataFlow flow, uint32_t stateMask, std::vector<std::shared_ptr<IDevice>>& out) override {
    return sys_->enumerate(flow, stateMask, out);
  }
  uint32_t getDevice(std::u16string_view id, std::shared_ptr<IDevice>& out) override { return sys_->getDevice(id, out); }
  uint32_t getDefaultAudioEndpoint(DataFlow flow, Role role, std::shared_ptr<IDevice>& out) override {
    return sys_->getDefault(flow, role, out);
  }
  uint32_t registerEndpointNotificationCallback(IMMNotificationClient* client) override {
    return sys_->registerClient(client);
  }
  uint32_t unregisterEndpointNotificationCallback(IMMNotificationClient* client) override {
    return sys_->unregisterClient(client);
  }

 private:
  std::shared_ptr<SimAudioSystem> sys_;
};

}  // namespace

// Instances must be owned by a shared_ptr, because createEnumerator, enumerate and getDevice call
// shared_from_this, which throws when there is no owner.
std::shared_ptr<SimAudioSystem> SimAudioSystem::create(bool mirror) {
  return std::shared_ptr<SimAudioSystem>(new SimAudioSystem(mirror));
}

SimAudioSystem::SimAudioSystem(bool mirror) : mirror_(mirror) {
  // The thread captures a bare this, so it keeps no reference to the system; the destructor must
  // join it before the members go.
  dispatcher_ = startThread([this] { dispatchLoop(); });
}

SimAudioSystem::~SimAudioSystem() {
  // The device subscriptions call syncDevices on this object, so they are ended first. Then the
  // dispatcher is stopped; notices still queued at that point are dropped, not delivered.
  detachDevices();
  {
    std::lock_guard lock(noticeMutex_);
    stopping_ = true;
  }
  noticeCv_.notify_all();
  if (dispatcher_.joinable()) dispatcher_.join();
}

uint32_t SimAudioSystem::createEnumerator(std::shared_ptr<IDeviceEnumerator>& out) {
  if (uint32_t f = fault({}, SimOp::CreateEnumerator)) return f;
  out = std::make_shared<SimEnumerator>(shared_from_this());
  return S_Ok;
}

// Returns shared ownership, so a caller can go on using an endpoint that is removed meanwhile. It
// takes mutex_ itself: the methods here look up first and lock afterwards, and code that already
// holds mutex_ searches endpoints_ directly.
std::shared_ptr<SimAudioSystem::Endpoint> SimAudioSystem::findEndpoint(std::u16string_view id) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : endpoints_)
    if (sameId(e->id, id)) return e;
  return nullptr;
}

// Returns the code set for this id and operation, or 0 for none. Operations of the system as a
// whole, such as CreateEnumerator or GetDefault, are looked up under the empty id.
uint32_t SimAudioSystem::fault(std::u16string_view id, SimOp op) const {
  std::lock_guard lock(mutex_);
  for (const auto& [k, v] : faults_)
    if (k.second == static_cast<int>(op) && sameId(k.first, id)) return v;
  return 0;
}

void SimAudioSystem::setFault(std::u16string_view id, SimOp op, uint32_t hresult) {
  std::lock_guard lock(mutex_);
  auto key = std::make_pair(std::u16string(id), static_cast<int>(op));
  // A result of 0 removes the fault. Only faults under the empty id concern the service as a
  // whole, so only those wake the service watchers.
  if (hresult == 0) faults_.erase(key);
  else faults_[key] = hresult;
  if (id.empty())
    for (auto* e : serviceWatchers_) e->set();
}

void SimAudioSystem::clearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
  for (auto* e : serviceWatchers_) e->set();
}

uint32_t SimAudioSystem::watchService(Event* changed) {
  if (changed == nullptr) return E_Pointer;
  std::lock_guard lock(mutex_);
  // The bare pointer is kept and set() is called on it later, so the event must outlive its
  // registration; unwatchService has to run before it is destroyed.
  serviceWatchers_.push_back(changed);
  return S_Ok;
}

void SimAudioSystem::unwatchService(Event* changed) {
  std::lock_guard lock(mutex_);
  // Removes each registration of this event, so one call is enough even when it was registered
  // twice.
  serviceWatchers_.erase(std::remove(serviceWatchers_.begin(), serviceWatchers_.end(), changed),
                         serviceWatchers_.end());
}

void SimAudioSystem::setStalled(std::u16string_view renderId, bool stalled) {
  std::lock_guard lock(mutex_);
  // An id is listed at most once, so repeated calls with the same flag change nothing. The
  // endpoint need not exist yet.
  auto it = std::find_if(stalled_.begin(), stalled_.end(), [&](const auto& s) { return sameId(s, renderId); });
  if (stalled && it == stalled_.end()) stalled_.emplace_back(renderId);
  if (!stalled && it != stalled_.end()) stalled_.erase(it);
}

void SimAudioSystem::setReadDelay(std::u16string_view captureId, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  // The old entry goes first, so a new delay replaces it; a delay of zero or less just removes it,
  // and readDelay then answers 0.
  std::erase_if(readDelays_, [&](const auto& d) { return sameId(d.first, captureId); });
  if (delay.count() > 0) readDelays_.emplace_back(captureId, delay);
}

std::chrono::milliseconds SimAudioSystem::readDelay(std::u16string_view id) const {
  std::lock_guard lock(mutex_);
  for (const auto& [endpoint, delay] : readDelays_)
    if (sameId(endpoint, id)) return delay;
  return std::chrono::milliseconds(0);
}

bool SimAudioSystem::stalled(std::u16string_view id) const {
  std::lock_guard lock(mutex_);
  return std::any_of(stalled_.begin(), stalled_.end(), [&](const auto& s) { return sameId(s, id); });
}

// The caller holds mutex_ and posts the Added notice after releasing it. Returns the id derived
// from the device name and flow, so the same device gets the same id when it comes back.
std::u16string SimAudioSystem::addLocked(const SimEndpointSpec& spec) {
  auto e = std::make_shared<Endpoint>();
  e->spec = spec;
  e->id = endpointId(spec.deviceName, spec.flow);
  e->guid = endpointGuid(spec.deviceName, spec.flow);
  // The format is taken from the spec, else from the registry for a mirrored render endpoint, else
  // the default below. This read must come before mirrorAdd, which writes the chosen format over
  // the stored one.
  if (e->spec.format.empty() && mirror_ && spec.flow == DataFlow::Render) e->spec.format = storedFormat(e->guid);
  if (e->spec.format.empty()) e->spec.format = makeWaveFormat(2, 48000, 16, false, false);
  if (!spec.friendlyName.empty()) e->props[std::u16string(pkey::DeviceFriendlyName)] = PropVariant::string(spec.friendlyName);
  if (!spec.description.empty()) e->props[std::u16string(pkey::DeviceDesc)] = PropVariant::string(spec.description);
  if (!spec.association.empty())
    e->props[std::u16string(pkey::EndpointAssociation)] = PropVariant::string(spec.association);
  // The format is held twice, in spec.format and as this property; commitProperties keeps the two
  // in step.
  e->props[std::u16string(pkey::DeviceFormat)] = PropVariant::bytes(e->spec.format);
  auto it = std::find_if(endpoints_.begin(), endpoints_.end(), [&](const auto& x) { return sameId(x->id, e->id); });
  // An id that is already present is replaced in place and keeps its position, which matters
  // because defaultLocked prefers the earliest active endpoint. Holders of the old Endpoint keep
  // that object, no longer the live one.
  if (it != endpoints_.end()) *it = e;
  else endpoints_.push_back(e);
  if (mirror_ && spec.flow == DataFlow::Render) mirrorAdd(*e);
  return e->id;
}

std::u16string SimAudioSystem::addEndpoint(const SimEndpointSpec& spec) {
  std::u16string id;
  {
    std::lock_guard lock(mutex_);
    id = addLocked(spec);
  }
  // Posted after mutex_ is released. For the first active render endpoint of a system this queues
  // four notices: one Added, then one Default for each of the three roles.
  post({Notice::Added, id, 0});
  postDefaultChanges();
  return id;
}

uint32_t SimAudioSystem::removeEndpoint(std::u16string_view id) {
  std::u16string removed;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(endpoints_.begin(), endpoints_.end(), [&](const auto& x) { return sameId(x->id, id); });
    if (it == endpoints_.end()) return E_NotFound;
    // The id is copied before the erase, since it is needed afterwards for the streams and the
    // notice.
    removed = (*it)->id;
    if (mirror_ && (*it)->spec.flow == DataFlow::Render) mirrorRemove(**it);
    endpoints_.erase(it);
  }
  // Streams are invalidated before the Removed notice is queued, so the work on them comes before
  // clients are told.
  invalidateStreams(removed);
  post({Notice::Removed, removed, 0});
  postDefaultChanges();
  return S_Ok;
}

uint32_t SimAudioSystem::setState(std::u16string_view id, uint32_t state) {
  auto e = findEndpoint(id);
  if (!e) return E_NotFound;
  {
    std::lock_guard lock(mutex_);
    e->spec.state = state;
  }
  // A state other than active ends the endpoint's streams but keeps the endpoint listed. The State
  // notice goes out even when the new state equals the old one.
  if (state != StateActive) invalidateStreams(e->id);
  post({Notice::State, e->id, state});
  postDefaultChanges();
  return S_Ok;
}

uint32_t SimAudioSystem::setVolume(std::u16string_view id, float scalar) {
  auto e = findEndpoint(id);
  if (!e) return E_NotFound;
  // Written as a negated range test so that NaN is refused too: NaN fails both comparisons, while
  // "scalar < 0 || scalar > 1" would let it through. 0 and 1 themselves are accepted.
  if (!(scalar >= 0.0f && scalar <= 1.0f)) return E_InvalidArg;
  {
    std::lock_guard lock(mutex_);
    e->spec.volume = scalar;
  }
  // The notice carries only the id; the level is read at delivery. Setting 0.2 and then 0.8 before
  // the dispatcher runs gives two callbacks that both report 0.8.
  post({Notice::Volume, e->id, 0});
  return S_Ok;
}

uint32_t SimAudioSystem::setMute(std::u16string_view id, bool muted) {
  auto e = findEndpoint(id);
  if (!e) return E_NotFound;
  {
    std::lock_guard lock(mutex_);
    e->spec.muted = muted;
  }
  post({Notice::Volume, e->id, 0});
  return S_Ok;
}

uint32_t SimAudioSystem::setPeak(std::u16string_view id, float peak) {
  auto e = findEndpoint(id);
  if (!e) return E_NotFound;
  // Same NaN-proof range test as in setVolume. No notice follows, as the peak is polled through
  // getPeakValue.
  if (!(peak >= 0.0f && peak <= 1.0f)) return E_InvalidArg;
  std::lock_guard lock(mutex_);
  e->spec.peak = peak;
  return S_Ok;
}

uint32_t SimAudioSystem::setProperty(std::u16string_view id, std::u16string_view key, const PropVariant& value) {
  auto e = findEndpoint(id);
  if (!e) return E_NotFound;
  std::map<std::u16string, PropVariant> change;
  change.emplace(std::u16string(key), value);
  // Goes through the same path as a store's commit, so the property map, spec.format and the
  // registry copy are updated together; an empty value deletes the property.
  return commitProperties(e->id, change);
}

uint32_t SimAudioSystem::clearProperty(std::u16string_view id, std::u16string_view key) {
  return setProperty(id, key, PropVariant{});
}

uint32_t SimAudioSystem::setFormat(std::u16string_view id, const std::vector<uint8_t>& blob) {
  return setProperty(id, pkey::DeviceFormat, PropVariant::bytes(blob));
}

std::vector<uint8_t> SimAudioSystem::format(std::u16string_view id) const {
  auto e = findEndpoint(id);
  if (!e) return {};
  std::lock_guard lock(mutex_);
  const PropVariant* v = findProp(e->props, pkey::DeviceFormat);
  return v && v->type == PropVariant::Type::Blob ? v->blob : std::vector<uint8_t>{};
}

// Applies a set of changes to the live endpoint, then to its registry copy. Memory comes first, so
// an error from the registry does not undo the endpoint's change, and the values after the failing
// one are not written; committing the same set again rewrites them.
uint32_t SimAudioSystem::commitProperties(const std::u16string& id, const std::map<std::u16string, PropVariant>& changes) {
  auto e = findEndpoint(id);
  if (!e) return E_DeviceInvalidated;
  std::lock_guard lock(mutex_);
  for (const auto& [k, v] : changes) {
    if (v.type == PropVariant::Type::Empty) {
      for (auto it = e->props.begin(); it != e->props.end(); ++it)
        if (samePropertyKey(it->first, k)) {
          e->props.erase(it);
          break;
        }
    } else {
      putProp(e->props, k, v);
    }
    if (samePropertyKey(k, pkey::DeviceFormat)) e->spec.format = v.blob;
  }
  if (mirror_ && e->spec.flow == DataFlow::Render) {
    reg::UniqueKey key;
    uint32_t rc = reg::createKey(reg::LocalMachine, storeKey(e->guid) + u"\\Properties", reg::KeyAllAccess, key.put());
    if (rc != 0) return hresultFromWin32(rc);
    for (const auto& [k, v] : changes)
      if ((rc = writeMirrorValue(key.get(), k, v)) != 0) return hresultFromWin32(rc);
  }
  return S_Ok;
}

uint32_t SimAudioSystem::setFxDisabled(std::u16string_view id, bool disabled) {
  auto e = findEndpoint(id);
  // Written for render endpoints whether or not mirroring is on, since mirror_ is not consulted;
  // createKey makes the key when mirrorAdd has not.
  if (!e || e->spec.flow != DataFlow::Render) return E_NotFound;
  reg::UniqueKey key;
  uint32_t rc = reg::createKey(reg::LocalMachine, storeKey(e->guid) + u"\\FxProperties", reg::KeyAllAccess, key.put());
  if (rc == 0) rc = writeMirrorValue(key.get(), pkey::DisableSysFx, PropVariant::u32(disabled ? 1 : 0));
  return hresultFromWin32(rc);
}

void SimAudioSystem::mirrorAdd(const Endpoint& e) {
  // Errors here leave the endpoint usable; the store is the system's diagnostic copy.
  reg::UniqueKey fx, props;
  if (reg::createKey(reg::LocalMachine, storeKey(e.guid) + u"\\FxProperties", reg::KeyAllAccess, fx.put()) == 0) {
    uint32_t dummy = 0;
    // The flag is written as 0 only when it is absent (code 2), so a value set earlier, by
    // setFxDisabled for instance, survives the endpoint being added again.
    if (reg::queryValue(fx.get(), pkey::DisableSysFx, nullptr, nullptr, &dummy) == 2)
      (void)writeMirrorValue(fx.get(), pkey::DisableSysFx, PropVariant::u32(0));
    if (!e.spec.friendlyName.empty())
      (void)writeMirrorValue(fx.get(), pkey::FxDisplayName, PropVariant::string(e.spec.friendlyName));
  }
  if (reg::createKey(reg::LocalMachine, storeKey(e.guid) + u"\\Properties", reg::KeyAllAccess, props.put()) == 0)
    for (const auto& [k, v] : e.props) (void)writeMirrorValue(props.get(), k, v);
}

// Deletes the whole subtree, the format and the effects flag included. A stored format is
// therefore found again only when the earlier system ended without removing the endpoint, as the
// destructor leaves the registry alone.
void SimAudioSystem::mirrorRemove(const Endpoint& e) {
  (void)reg::deleteTree(reg::LocalMachine, storeKey(e.guid));
}

std::vector<std::u16string> SimAudioSystem::endpointIds() const {
  std::lock_guard lock(mutex_);
  std::vector<std::u16string> out;
  for (const auto& e : endpoints_) out.push_back(e->id);
  return out;
}

uint32_t SimAudioSystem::enumerate(DataFlow flow, uint32_t stateMask, std::vector<std::shared_ptr<IDevice>>& out) {
  if (uint32_t f = fault({}, SimOp::Enumerate)) return f;
  // Ids are collected under the lock and the devices made after it, because fault takes mutex_
  // again for each item.
  std::vector<std::pair<std::u16string, bool>> picked;
  {
    std::lock_guard lock(mutex_);
    for (const auto& e : endpoints_) {
      if (flow != DataFlow::All && e->spec.flow != flow) continue;
      if ((e->spec.state & stateMask) == 0) continue;
      picked.emplace_back(e->id, false);
    }
  }
  // Cleared only here, so a call stopped by a fault leaves the caller's list as it was.
  out.clear();
  auto self = shared_from_this();
  for (auto& [id, unused] : picked) {
    // A NullItem fault puts a null entry in the list in place of the device, so callers can be
    // tested against a gap while the other items stay usable.
    if (fault(id, SimOp::NullItem)) out.push_back(nullptr);
    else out.push_back(std::make_shared<SimDevice>(self, id));
  }
  return S_Ok;
}

uint32_t SimAudioSystem::getDevice(std::u16string_view id, std::shared_ptr<IDevice>& out) {
  if (uint32_t f = fault({}, SimOp::GetDevice)) return f;
  // Tests for a leading "{2}.", which marks the id of a connected device, not an endpoint. Several
  // endpoints may share one instance id; the first match will do, because the result is built from
  // that instance id alone.
  if (id.rfind(u"{2}.", 0) == 0) {
    std::lock_guard lock(mutex_);
    for (const auto& e : endpoints_)
      if (!e->spec.instanceId.empty() && connectedDeviceIdFor(e->spec.instanceId) == id) {
        out = std::make_shared<SimConnected>(std::u16string(id), e->spec.instanceId);
        return S_Ok;
      }
    return E_NotFound;
  }
  auto e = findEndpoint(id);
  if (!e) return E_NotFound;
  out = std::make_shared<SimDevice>(shared_from_this(), e->id);
  return S_Ok;
}

uint32_t SimAudioSystem::registerClient(IMMNotificationClient* client) {
  if (client == nullptr) return E_Pointer;
  if (uint32_t f = fault({}, SimOp::Register)) return f;
  std::lock_guard lock(noticeMutex_);
  // The client is held by reference until unregisterClient releases it. Registering one twice
  // gives it each notice twice and takes two unregister calls to undo.
  clients_.push_back(client);
  client->AddRef();
  return S_Ok;
}

uint32_t SimAudioSystem::unregisterClient(IMMNotificationClient* client) {
  {
    std::lock_guard lock(noticeMutex_);
    auto it = std::find(clients_.begin(), clients_.end(), client);
    if (it == clients_.end()) return E_NotFound;
    clients_.erase(it);
  }
  // Wait for a callback that may be running on the dispatcher thread.
  { std::lock_guard wait(callbackMutex_); }
  // Released only after the wait above: the dispatcher works from a copied list of bare pointers
  // and may still be calling this client.
  client->Release();
  return S_Ok;
}

// Needs mutex_ held. The chosen endpoint wins while it is active, else the first active one of
// that flow, else an empty id. With A and B active and B chosen, the answer is B; disable B and it
// is A; enable B again and it is B, because the choice is kept.
std::u16string SimAudioSystem::defaultLocked(DataFlow flow, Role role) const {
  auto chosen = chosenDefaults_.find({static_cast<int>(flow), static_cast<int>(role)});
  const std::shared_ptr<Endpoint>* first = nullptr;
  for (const auto& e : endpoints_) {
    if (e->spec.flow != flow || e->spec.state != StateActive) continue;
    if (chosen != chosenDefaults_.end() && sameId(e->id, chosen->second)) return e->id;
    if (first == nullptr) first = &e;
  }
  return first != nullptr ? (*first)->id : std::u16string();
}

std::u16string SimAudioSystem::defaultEndpoint(DataFlow flow, Role role) const {
  std::lock_guard lock(mutex_);
  return defaultLocked(flow, role);
}

uint32_t SimAudioSystem::setDefaultEndpoint(DataFlow flow, Role role, std::u16string_view id) {
  if (flow != DataFlow::Render && flow != DataFlow::Capture) return E_InvalidArg;
  {
    std::lock_guard lock(mutex_);
    const auto key = std::make_pair(static_cast<int>(flow), static_cast<int>(role));
    // An empty id drops the choice, so the first active endpoint counts again. An inactive
    // endpoint may be chosen; it becomes the default once it is active.
    if (id.empty()) {
      chosenDefaults_.erase(key);
    } else {
      auto it = std::find_if(endpoints_.begin(), endpoints_.end(), [&](const auto& x) { return sameId(x->id, id); });
      if (it == endpoints_.end()) return E_NotFound;
      if ((*it)->spec.flow != flow) return E_InvalidArg;
      chosenDefaults_[key] = (*it)->id;
    }
  }
  postDefaultChanges();
  return S_Ok;
}

// Call after a change that can move a default, with mutex_ released. It compares the present
// default of each flow and role with the one last announced, so a change that moves nothing posts
// nothing.
void SimAudioSystem::postDefaultChanges() {
  std::vector<Notice> changes;
  {
    std::lock_guard lock(mutex_);
    for (DataFlow flow : {DataFlow::Render, DataFlow::Capture})
      for (Role role : {Role::Console, Role::Multimedia, Role::Communications}) {
        std::u16string now = defaultLocked(flow, role);
        auto& last = lastDefaults_[{static_cast<int>(flow), static_cast<int>(role)}];
        if (now == last) continue;
        last = now;
        // A Default notice reuses the state field for the flow; dispatchLoop casts it back. An
        // empty id means that no endpoint is left for the role.
        changes.push_back({Notice::Default, std::move(now), static_cast<uint32_t>(flow), static_cast<uint32_t>(role)});
      }
  }
  for (auto& n : changes) post(std::move(n));
}

uint32_t SimAudioSystem::getDefault(DataFlow flow, Role role, std::shared_ptr<IDevice>& out) {
  if (uint32_t f = fault({}, SimOp::GetDefault)) return f;
  if (flow != DataFlow::Render && flow != DataFlow::Capture) return E_InvalidArg;
  const std::u16string id = defaultEndpoint(flow, role);
  if (id.empty()) return E_NotFound;
  // getDevice applies its own GetDevice fault too, so this call can fail through either operation.
  return getDevice(id, out);
}

void SimAudioSystem::post(Notice n) {
  {
    std::lock_guard lock(noticeMutex_);
    notices_.push_back(std::move(n));
    ++posted_;
  }
  // The dispatcher and the callers of drainNotifications wait on the same condition variable, so
  // waking just one could wake the wrong one.
  noticeCv_.notify_all();
}

// Queues a notice without touching the endpoint, so clients can be told of a state the endpoint
// does not have or of an id that does not exist.
void SimAudioSystem::notifyStateChanged(std::u16string_view id, uint32_t state) {
  post({Notice::State, std::u16string(id), state});
}
void SimAudioSystem::notifyAdded(std::u16string_view id) { post({Notice::Added, std::u16string(id), 0}); }
void SimAudioSystem::notifyRemoved(std::u16string_view id) { post({Notice::Removed, std::u16string(id), 0}); }

// Waits for the notices posted so far, not for later ones: with posted_ at 7 and delivered_ at 5
// it returns after two more. It must not be called from a callback, as that notice counts as
// delivered only after the callback returns.
void SimAudioSystem::drainNotifications() {
  std::unique_lock lock(noticeMutex_);
  const uint64_t target = posted_;
  noticeCv_.wait(lock, [&] { return delivered_ >= target || stopping_; });
}

uint32_t SimAudioSystem::registerVolume(const std::u16string& id, IEndpointVolumeCallback* cb) {
  if (cb == nullptr) return E_Pointer;
  if (!findEndpoint(id)) return E_DeviceInvalidated;
  std::lock_guard lock(noticeMutex_);
  // No reference is taken, so the callback must stay alive until it is unregistered. The
  // registration goes by id and outlasts the endpoint: it is silent while the endpoint is gone and
  // works again when the same id returns.
  volumeClients_.push_back({id, cb});
  return S_Ok;
}

uint32_t SimAudioSystem::unregisterVolume(IEndpointVolumeCallback* cb) {
  {
    std::lock_guard lock(noticeMutex_);
    // Drops the earliest registration of this callback, whichever endpoint it was for; one
    // registered for two endpoints needs two calls.
    auto it = std::find_if(volumeClients_.begin(), volumeClients_.end(), [&](const auto& v) { return v.second == cb; });
    if (it == volumeClients_.end()) return E_NotFound;
    volumeClients_.erase(it);
  }
  // Waits until a delivery in progress has ended, so the caller may destroy the callback once this
  // returns.
  std::lock_guard wait(callbackMutex_);
  return S_Ok;
}

// Called on the dispatcher with the callback lock held.
void SimAudioSystem::notifyVolumeLocked(const std::u16string& id) {
  auto e = findEndpoint(id);
  if (!e) return;
  float volume;
  bool muted;
  {
    std::lock_guard lock(mutex_);
    volume = e->spec.volume;
    muted = e->spec.muted;
  }
  // The targets are copied so that the callbacks run without noticeMutex_; a callback can then
  // change a volume, which posts another notice.
  std::vector<IEndpointVolumeCallback*> targets;
  {
    std::lock_guard lock(noticeMutex_);
    for (const auto& [vid, cb] : volumeClients_)
      if (sameId(vid, id)) targets.push_back(cb);
  }
  for (auto* t : targets) t->onNotify(volume, muted);
}

void SimAudioSystem::dispatchLoop() {
  std::unique_lock lock(noticeMutex_);
  for (;;) {
    noticeCv_.wait(lock, [&] { return stopping_ || !notices_.empty(); });
    // Stopping is tested before the queue, so shutdown does not wait for the remaining notices.
    if (stopping_) return;
    Notice n = std::move(notices_.front());
    notices_.pop_front();
    // The callback lock is taken before the client list is read, so an
    // unregister that has returned can never be followed by a call.
    lock.unlock();
    {
      std::lock_guard cb(callbackMutex_);
      std::vector<IMMNotificationClient*> clients;
      {
        std::lock_guard again(noticeMutex_);
        clients = clients_;
      }
      // Volume notices go to the volume callbacks only; the switch below ignores them for the
      // endpoint clients.
      if (n.kind == Notice::Volume) notifyVolumeLocked(n.id);
      for (auto* c : clients) {
        switch (n.kind) {
          case Notice::Added: c->OnDeviceAdded(n.id.c_str()); break;
          case Notice::Removed: c->OnDeviceRemoved(n.id.c_str()); break;
          case Notice::State: c->OnDeviceStateChanged(n.id.c_str(), n.state); break;
          case Notice::Volume: break;
          case Notice::Default:
            // A role left without a default is told with a null id, not an empty string.
            c->OnDefaultDeviceChanged(static_cast<DataFlow>(n.state), n.role, n.id.empty() ? nullptr : n.id.c_str());
            break;
        }
      }
    }
    lock.lock();
    // Counted after the callbacks have returned, not when the notice is taken off the queue;
    // drainNotifications relies on this to mean that they have finished.
    ++delivered_;
    noticeCv_.notify_all();
  }
}

// --- Device platform feed -------------------------------------------------------

uint32_t SimAudioSystem::attachDevices(std::shared_ptr<DeviceBackend> devices) {
  // The earlier feed is ended even when the new backend is then refused. Endpoints it fed stay
  // until the next successful sync compares them with the new backend.
  detachDevices();
  if (!devices || !devices->nodes || !devices->notifier) return E_InvalidArg;
  {
    std::lock_guard lock(devicesMutex_);
    devices_ = devices;
  }
  std::vector<std::unique_ptr<usb::ISubscription>> subs;
  for (const Guid& cls : {devclass::AudioRender, devclass::AudioCapture}) {
    std::unique_ptr<usb::ISubscription> sub;
    uint32_t rc = devices->notifier->subscribe(
        cls, [this](usb::DeviceChange, const Guid&, const std::string&) { (void)syncDevices(); }, sub);
    if (rc != 0) return hresultFromWin32(rc);
    subs.push_back(std::move(sub));
  }
  {
    std::lock_guard lock(devicesMutex_);
    subscriptions_ = std::move(subs);
  }
  // The first sync runs after subscribing, so a device that arrives in between is not missed; one
  // seen by both the callback and this sync is added once, thanks to fedIds_.
  return syncDevices();
}

void SimAudioSystem::detachDevices() {
  std::vector<std::unique_ptr<usb::ISubscription>> subs;
  {
    std::lock_guard lock(devicesMutex_);
    subs = std::move(subscriptions_);
    devices_.reset();
  }
  // Done outside devicesMutex_, because a running sync needs that lock to read devices_ and
  // waiting for it while holding the lock would deadlock.
  subs.clear();  // waits for a sync in progress
}

// Brings the fed endpoints in line with the backend. With interfaces A and B found and B and C fed
// before, C is removed, A is added and B is left untouched with its volume and properties.
// Endpoints made by addEndpoint are not in fedIds_ and stay.
uint32_t SimAudioSystem::syncDevices() {
  std::shared_ptr<DeviceBackend> devices;
  {
    std::lock_guard lock(devicesMutex_);
    devices = devices_;
  }
  if (!devices) return S_Ok;
  struct Found {
    SimEndpointSpec spec;
    std::u16string id;
    std::string device;  // the USB device the interface belongs to
  };
  std::vector<Found> found;
  for (DataFlow flow : {DataFlow::Render, DataFlow::Capture}) {
    std::vector<usb::DeviceInterface> ifs;
    uint32_t rc = devices->nodes->interfacesOf(flow == DataFlow::Render ? devclass::AudioRender : devclass::AudioCapture, ifs);
    // Returns before an endpoint is touched, so a failed query is not mistaken for everything
    // having been unplugged.
    if (rc != 0) return hresultFromWin32(rc);
    for (const auto& i : ifs) {
      std::string instance;
      // Without an instance id there is no stable name to derive the endpoint id from, so the
      // interface is skipped.
      if (devices->nodes->instanceId(i.node, instance) != 0 || instance.empty()) continue;
      std::string desc;
      if (devices->nodes->property(i.node, usb::NodeProperty::DeviceDesc, desc) != 0) desc = "USB Audio Device";
      Found f;
      // The path is part of the name, so two interfaces of one node get different endpoint ids.
      f.spec.deviceName = instance + "|" + i.path;
      f.spec.flow = flow;
      f.spec.instanceId = toUtf16(instance);
      f.spec.association = f.spec.instanceId;
      f.spec.description = flow == DataFlow::Render ? u"Speakers" : u"Microphone";
      f.spec.friendlyName = f.spec.description + u" (" + toUtf16(desc) + u")";
      f.id = endpointId(f.spec.deviceName, flow);
      usb::DevNode parent;
      if (devices->nodes->parent(i.node, parent) == 0) (void)devices->nodes->instanceId(parent, f.device);
      found.push_back(std::move(f));
    }
  }
  std::vector<std::u16string> added, removed;
  {
    std::lock_guard lock(mutex_);
    // Gone: fed endpoints no longer present.
    for (auto it = fedIds_.begin(); it != fedIds_.end();) {
      bool still = std::any_of(found.begin(), found.end(), [&](const Found& f) { return f.id == it->first; });
      if (still) {
        ++it;
        continue;
      }
      auto e = std::find_if(endpoints_.begin(), endpoints_.end(), [&](const auto& x) { return x->id == it->first; });
      // The endpoint may already be gone through removeEndpoint, which posted its own notice; then
      // only the fedIds_ entry is dropped.
      if (e != endpoints_.end()) {
        if (mirror_ && (*e)->spec.flow == DataFlow::Render) mirrorRemove(**e);
        endpoints_.erase(e);
        removed.push_back(it->first);
      }
      it = fedIds_.erase(it);
    }
    for (const auto& f : found) {
      // A device already fed is not added again, even if its endpoint was taken out with
      // removeEndpoint; it returns only after the device itself has gone and come back.
      if (fedIds_.count(f.id)) continue;
      addLocked(f.spec);
      fedIds_[f.id] = true;
      added.push_back(f.id);
    }
  }
  // A headset's microphone sits by its ear cup: it hears the headset's game
  // output (its render interface 0), as a calibration in the ear needs.
  for (const auto& mic : found) {
    // Only microphones added in this sync are linked, so later syncs do not repeat the link for
    // those already there. The device id is empty when the parent could not be read, and an empty
    // id must not pair unrelated interfaces.
    if (mic.spec.flow != DataFlow::Capture || mic.device.empty() ||
        std::find(added.begin(), added.end(), mic.id) == added.end())
      continue;
    for (const auto& out : found)
      if (out.spec.flow == DataFlow::Render && out.device == mic.device &&
          out.spec.instanceId.find(u"&MI_00") != std::u16string::npos) {
        (void)setHears(mic.id, out.id);
        break;
      }
  }
  // Streams and notices are handled after mutex_ is released, removals before additions, and the
  // defaults last, when the endpoint list is final.
  for (const auto& id : removed) {
    invalidateStreams(id);
    post({Notice::Removed, id, 0});
  }
  for (const auto& id : added) post({Notice::Added, id, 0});
  postDefaultChanges();
  return S_Ok;
}

// Returns null unless KW_DEVSIM_DIR is set and not empty, a device backend exists and the first
// sync succeeds. Only the variable's presence is tested here. Mirroring is off, so adding and
// removing endpoints leaves the registry's render store alone.
std::shared_ptr<IAudioSystem> makeDeviceSimAudioSystem() {
  const char* folder = std::getenv("KW_DEVSIM_DIR");
  if (folder == nullptr || *folder == '\0') return nullptr;
  auto devices = deviceBackend();
  if (!devices) return nullptr;
  auto system = SimAudioSystem::create(false);
  if (system->attachDevices(devices) != S_Ok) return nullptr;
  return system;
}

}  // namespace kwplat::audio
