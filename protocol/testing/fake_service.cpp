#include "protocol/testing/fake_service.h"

#include <algorithm>
#include <cstring>

#include "common/codec.h"
#include "platform/text.h"
#include "platform/win32_error.h"
#include "protocol/shared_constants.h"

namespace KW::testing {

namespace err = kwplat::err;

namespace {

constexpr uint8_t kGet = 1, kSet = 2, kAdd = 3, kClone = 4, kRename = 5, kRemove = 6;

template <typename W>
std::string encode(W&& write) {
  size_t needed = 0;
  (void)write(needed, nullptr, 0);
  std::string out(needed, '\0');
  if (needed && write(needed, out.data(), out.size()) != err::Success) out.clear();
  return out;
}

std::string strings(const std::vector<std::u16string>& list) {
  return encode([&](size_t& n, char* b, size_t s) { return writeWideStringList(n, b, s, list); });
}

template <typename T>
std::string raw(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

template <size_t N>
std::u16string text(const char16_t (&f)[N]) {
  size_t n = 0;
  while (n < N && f[n]) ++n;
  return {f, n};
}

template <size_t N>
void setText(char16_t (&f)[N], const std::u16string& s) {
  std::fill(std::begin(f), std::end(f), char16_t{0});
  std::copy_n(s.data(), std::min(s.size(), N - 1), f);
}

// Reads `count` wide strings and returns the bytes used; false when short.
bool readStrings(std::vector<std::u16string>& out, size_t count, const std::string& p, size_t* usedOut = nullptr) {
  out.clear();
  size_t off = 0;
  while (out.size() < count) {
    std::u16string s;
    size_t used = 0;
    if (readWideString(used, s, p.data() + off, p.size() - off) != err::Success) return false;
    out.push_back(std::move(s));
    off += used;
  }
  if (usedOut) *usedOut = off;
  return true;
}

EqualizerPreset makeEqualizerPreset(const std::u16string& id, const std::u16string& name, int16_t gain) {
  EqualizerPreset p;
  setText(p.id, id);
  setText(p.Name, name);
  p.Preloaded = 1;
  int16_t* bands[] = {&p.Band_1, &p.Band_2, &p.Band_3, &p.Band_4, &p.Band_5,
                      &p.Band_6, &p.Band_7, &p.Band_8, &p.Band_9, &p.Band_10};
  for (size_t i = 0; i < 10; ++i) *bands[i] = static_cast<int16_t>(i < 3 ? gain : 0);
  return p;
}

}  // namespace

FakeService::FakeService(uint32_t serverId, uint16_t productId) : serverId_(serverId), headset_(productId) {
  device_.id = 1;
  device_.vendorId = 0x0ECB;
  device_.productId = productId;
  device_.setName(u"Velmora headset");
  device_.setSerialNumber(u"SN0001");
  device_.setManufacturer(u"KAV");
  headset_.state().pairedDeviceName = "Phone of the tester";
  windowLayout_.windowX = 100;
  windowLayout_.windowY = 80;
  adv3d_.HeadSizeGroup = 1;
  adv3d_.HeadSize = 15.0f;
  adv3d_.BodyHeight = 170.0f;
  resetStoreLocked();
}

FakeService::~FakeService() { stop(); }

void FakeService::resetStoreLocked() {
  profiles_.clear();
  Profile p;
  p.id = u"DEFAULT-PROFILE";
  p.name = u"DEFAULT";
  p.preloaded = true;
  // Factory presets are held only as reference copies, their id followed by "~".
  p.equalizer.push_back(makeEqualizerPreset(u"EQ-FLAT~", u"FLAT", 0));
  p.equalizer.push_back(makeEqualizerPreset(u"EQ-BASS~", u"BASS BOOST", 6));
  for (const auto& d : kModelDefaultLightingPreset) {
    LightingPreset l;
    l.setId(std::u16string(d.presetId) + u"~");
    l.setName(u"SOUND IS KORVALE");
    l.setProductName(d.modelKey);
    l.Preloaded = 1;
    LightingGroup g;
    g.group = 1;
    g.tempo = 4;
    g.keyframes.push_back({255, 0, 0, 1, 1});
    g.keyframes.push_back({0, 0, 255, 1, 2});
    l.groups.push_back(g);
    p.lighting.push_back(l);
    p.currentLighting[std::u16string(d.modelKey)] = std::u16string(d.presetId) + u"~";
  }
  // As the real service does, the current preset names the preset, not its
  // reference copy.
  p.currentEqualizer = u"EQ-FLAT";
  profiles_.push_back(p);
  currentProfile_ = p.id;
}

uint32_t FakeService::start() { return server_.start(serverId_, this); }

void FakeService::stop() {
  server_.stop();
  std::lock_guard l(lock_);
  subscriptions_.clear();
  clients_.clear();
}

bool FakeService::started() { return server_.isStarted(); }

void FakeService::setHook(Hook hook) {
  std::lock_guard l(lock_);
  hook_ = std::move(hook);
}

std::vector<FakeServiceMessage> FakeService::received() {
  std::lock_guard l(lock_);
  return received_;
}

bool FakeService::waitForReceived(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock l(lock_);
  return changed_.wait_for(l, timeout, [&] { return received_.size() >= count; });
}

size_t FakeService::clientCount() {
  std::lock_guard l(lock_);
  return clients_.size();
}

std::u16string FakeService::currentProfileId() {
  std::lock_guard l(lock_);
  return currentProfile_;
}

std::u16string FakeService::currentEqualizerPresetId() {
  std::lock_guard l(lock_);
  const Profile* p = findProfileLocked(currentProfile_);
  return p ? p->currentEqualizer : std::u16string();
}

uint32_t FakeService::sendTo(uint32_t clientId, uint8_t dataType, uint8_t op, const std::string& payload) {
  return server_.send(clientId, dataType, op, payload.data(), payload.size(), 1000);
}

void FakeService::pushToSubscribers(uint8_t dataType, uint8_t op, const std::string& payload, uint32_t except) {
  std::vector<uint32_t> to;
  {
    std::lock_guard l(lock_);
    to = subscribersLocked(dataType, except);
  }
  for (uint32_t c : to) sendTo(c, dataType, op, payload);
}

void FakeService::pushToAll(uint8_t dataType, uint8_t op, const std::string& payload) {
  std::vector<uint32_t> to;
  {
    std::lock_guard l(lock_);
    to.assign(clients_.begin(), clients_.end());
  }
  for (uint32_t c : to) sendTo(c, dataType, op, payload);
}

std::vector<uint32_t> FakeService::subscribersLocked(uint8_t dataType, uint32_t except) const {
  std::vector<uint32_t> to;
  for (const auto& [client, types] : subscriptions_)
    if (client != except && types.count(dataType)) to.push_back(client);
  return to;
}

std::string FakeService::deviceStateLocked() const {
  DeviceInfo none;
  const DeviceInfo& d = deviceConnected_ ? device_ : none;
  return encode([&](size_t& n, char* b, size_t s) {
    return writeByteAndDeviceInfo(n, b, s, deviceConnected_ ? 1 : 0, d);
  });
}

void FakeService::setDeviceConnected(bool connected) {
  std::string payload;
  {
    std::lock_guard l(lock_);
    deviceConnected_ = connected;
    // A disconnection is announced with the record of the device that left.
    payload = encode([&](size_t& n, char* b, size_t s) {
      return writeByteAndDeviceInfo(n, b, s, connected ? 1 : 0, device_);
    });
  }
  pushToSubscribers(toByte(DataType::DeviceConnectionState), kSet, payload);
}

void FakeService::emitInputReport(uint8_t reportId) {
  std::vector<uint8_t> report;
  {
    std::lock_guard l(lock_);
    report = headset_.inputReport(reportId);
  }
  if (report.empty()) return;
  const DataType t = DeviceCommandTable::dataTypeOf(reportId);
  pushToSubscribers(toByte(t), kSet, std::string(report.begin(), report.end()));
}

void FakeService::withHeadset(const std::function<void(SimulatedHeadset&)>& f) {
  std::lock_guard l(lock_);
  f(headset_);
}

FakeService::Profile* FakeService::findProfileLocked(const std::u16string& id) {
  for (auto& p : profiles_)
    if (p.id == id) return &p;
  return nullptr;
}

void FakeService::onClientConnected(uint32_t clientId) {
  std::lock_guard l(lock_);
  clients_.insert(clientId);
}

void FakeService::onClientDisconnected(uint32_t clientId, uint32_t, uint32_t) {
  std::lock_guard l(lock_);
  clients_.erase(clientId);
  subscriptions_.erase(clientId);
}

void FakeService::onIpcError(uint32_t, uint32_t, uint32_t) {}

void FakeService::onMessageReceived(uint32_t clientId, uint8_t dataType, uint8_t op, const char* data,
                                    size_t size) {
  FakeServiceMessage m{clientId, dataType, op, std::string(data ? data : "", data ? size : 0)};
  std::vector<Out> out;
  Hook hook;
  {
    std::lock_guard l(lock_);
    received_.push_back(m);
    hook = hook_;
  }
  changed_.notify_all();
  if (hook && hook(*this, m)) return;
  {
    std::lock_guard l(lock_);
    handle(m, out);
  }
  flush(out);
}

void FakeService::flush(std::vector<Out>& out) {
  for (const Out& o : out)
    for (uint32_t c : o.to) sendTo(c, o.dataType, o.op, o.payload);
}

void FakeService::refuse(const FakeServiceMessage& m, std::vector<Out>& out, uint32_t code, uint32_t detail) {
  RequestError e{code, detail, m.dataType, m.op, {0, 0}};
  char bytes[12];
  writeRequestError(e, bytes);
  out.push_back({{m.clientId}, toByte(DataType::RequestError), kSet, std::string(bytes, 12)});
}

void FakeService::handle(const FakeServiceMessage& m, std::vector<Out>& out) {
  const uint32_t c = m.clientId;
  if (m.op == toByte(OperationType::Subscribe) || m.op == toByte(OperationType::Unsubscribe)) {
    if (m.op == toByte(OperationType::Subscribe)) {
      subscriptions_[c].insert(m.dataType);
      if (m.dataType == toByte(DataType::DeviceConnectionState))
        out.push_back({{c}, m.dataType, kSet, deviceStateLocked()});
      if (m.dataType == toByte(DataType::EqualizerData)) out.push_back({{c}, m.dataType, kSet, raw(equalizerData_)});
    } else {
      subscriptions_[c].erase(m.dataType);
    }
    return;
  }
  if (isHeadsetDataType(static_cast<DataType>(m.dataType)) &&
      m.dataType != toByte(DataType::HeadTrackerRecenter)) {
    return handleHeadset(m, out);
  }
  const uint8_t first = m.payload.empty() ? 0 : static_cast<uint8_t>(m.payload[0]);
  switch (static_cast<DataType>(m.dataType)) {
    case DataType::TextMessage:
    case DataType::WideTextMessage:
    case DataType::ReservedFlag:
      out.push_back({subscribersLocked(m.dataType, c), m.dataType, kSet, m.payload});
      return;
    case DataType::ConnectionState:
      out.push_back({{c}, m.dataType, kSet, std::string(1, deviceConnected_ ? 1 : 0)});
      return;
    case DataType::DeviceStatus:
      out.push_back({{c}, m.dataType, kSet, deviceStateLocked()});
      return;
    case DataType::CurrentDeviceInfo:
      out.push_back({{c}, m.dataType, kSet, raw(device_)});
      return;
    case DataType::EqualizerData:
      if (m.op != kSet || !readEqualizerData(equalizerData_, m.payload.data(), m.payload.size()))
        return refuse(m, out, err::InvalidParameter, 302);
      out.push_back({subscribersLocked(m.dataType, c), m.dataType, kSet, raw(equalizerData_)});
      return;
    case DataType::ApoInstalledState:
      if (m.op == kGet) return out.push_back({{c}, m.dataType, kSet, std::string(1, char(apoState_))});
      if (m.payload.empty()) return refuse(m, out, err::InvalidParameter, 302);
      apoState_ = first;
      bypass_ = 0;
      out.push_back({subscribersLocked(toByte(DataType::Bypass3dSound)), toByte(DataType::Bypass3dSound), kSet,
                     std::string(1, '\0')});
      out.push_back({subscribersLocked(m.dataType, c), m.dataType, kSet, m.payload.substr(0, 1)});
      return;
    case DataType::Adv3dData:
      if (m.op == kGet) return out.push_back({{c}, m.dataType, kSet, raw(adv3d_)});
      if (readRecord(adv3d_, m.payload.data(), m.payload.size()) != err::Success)
        return refuse(m, out, err::InvalidParameter, 302);
      out.push_back({subscribersLocked(m.dataType, c), m.dataType, kSet, raw(adv3d_)});
      return;
    case DataType::Bypass3dSound:
      if (m.op == kGet) return out.push_back({{c}, m.dataType, kSet, std::string(1, char(bypass_))});
      if (m.payload.empty()) return refuse(m, out, err::InvalidParameter, 302);
      bypass_ = first;
      out.push_back({subscribersLocked(m.dataType), m.dataType, kSet, m.payload.substr(0, 1)});
      return;
    case DataType::UnsupportedDeviceCount:
      return out.push_back({{c}, m.dataType, kGet, raw(uint32_t{0})});
    case DataType::DeviceList: {
      DeviceInfos list;
      if (deviceConnected_) list.push_back(device_);
      return out.push_back(
          {{c}, m.dataType, kSet, encode([&](size_t& n, char* b, size_t s) { return writeDeviceInfos(n, b, s, list); })});
    }
    case DataType::HeadTrackerRecenter:
      return;  // the service's own orientation is recentered; nothing to answer
    case DataType::ExternalCmd:
      // A stand-in never starts programs for its clients.
      return refuse(m, out, err::AccessDenied, 20);
    case DataType::FactoryReset:
      if (m.op != kRemove) return refuse(m, out, err::InvalidParameter, 302);
      resetStoreLocked();
      {
        FakeServiceMessage get = m;
        get.dataType = toByte(DataType::UserProfiles);
        get.op = kGet;
        handleSettings(get, out);
      }
      return;
    default:
      return handleSettings(m, out);
  }
}

void FakeService::handleSettings(const FakeServiceMessage& m, std::vector<Out>& out) {
  const uint32_t c = m.clientId;
  const uint8_t t = m.dataType;
  std::vector<std::u16string> s;
  auto answer = [&](uint8_t op, std::string payload) { out.push_back({{c}, t, op, std::move(payload)}); };
  auto announce = [&](uint8_t type, uint8_t op, std::string payload) {
    auto to = subscribersLocked(type);
    if (std::find(to.begin(), to.end(), c) == to.end()) to.push_back(c);
    out.push_back({to, type, op, std::move(payload)});
  };
  switch (static_cast<DataType>(t)) {
    case DataType::UserProfiles: {
      LiteUserProfiles list;
      for (const auto& p : profiles_) {
        LiteUserProfile lp;
        setText(lp.id, p.id);
        setText(lp.Name, p.name);
        lp.Preloaded = p.preloaded;
        lp.isCurrent = p.id == currentProfile_;
        list.push_back(lp);
      }
      out.push_back({{c}, toByte(DataType::UserProfiles), kGet,
                     encode([&](size_t& n, char* b, size_t sz) { return writeLiteUserProfiles(n, b, sz, list); })});
      return;
    }
    case DataType::CurrentUserProfile:
      if (m.op == kGet) return answer(kGet, strings({currentProfile_}));
      if (!readStrings(s, 1, m.payload) || !findProfileLocked(s[0])) return refuse(m, out, err::FileNotFound, 203);
      currentProfile_ = s[0];
      return announce(t, kSet, strings({s[0]}));
    case DataType::UserProfile: {
      const uint8_t changed = toByte(DataType::UserProfileChanged);
      if (m.op == kClone) {
        Profile* src = readStrings(s, 3, m.payload) ? findProfileLocked(s[0]) : nullptr;
        if (!src || s[1].empty() || s[2].empty() || findProfileLocked(s[1]) || profiles_.size() >= 5)
          return refuse(m, out, err::InvalidParameter, 203);
        Profile copy = *src;
        copy.id = s[1];
        copy.name = s[2];
        copy.preloaded = false;
        profiles_.push_back(copy);
        currentProfile_ = copy.id;
        announce(changed, kClone, strings({copy.id}));
        return announce(toByte(DataType::CurrentUserProfile), kSet, strings({copy.id}));
      }
      if (m.op == kRename) {
        Profile* p = readStrings(s, 2, m.payload) ? findProfileLocked(s[0]) : nullptr;
        if (!p || s[1].empty()) return refuse(m, out, err::InvalidParameter, 203);
        p->name = s[1];
        return announce(changed, kRename, strings({p->id}));
      }
      if (m.op == kRemove) {
        Profile* p = readStrings(s, 1, m.payload) ? findProfileLocked(s[0]) : nullptr;
        if (!p || p->preloaded || profiles_.size() < 2) return refuse(m, out, err::AccessDenied, 203);
        const std::u16string id = p->id;
        std::erase_if(profiles_, [&](const Profile& x) { return x.id == id; });
        if (currentProfile_ == id) currentProfile_ = profiles_.front().id;
        return announce(changed, kRemove, strings({id}));
      }
      return refuse(m, out, err::NotSupported, 302);
    }
    case DataType::LightingOn:
    case DataType::HeadTrackingOn: {
      Profile* p = findProfileLocked(currentProfile_);
      uint8_t& v = t == toByte(DataType::LightingOn) ? p->lightingOn : p->headTrackingOn;
      if (m.op == kGet) return answer(kGet, std::string(1, char(v)));
      if (m.payload.empty()) return refuse(m, out, err::InvalidParameter, 302);
      v = static_cast<uint8_t>(m.payload[0]);
      return answer(kSet, m.payload.substr(0, 1));
    }
    case DataType::SpatialSoundType: {
      Profile* p = findProfileLocked(currentProfile_);
      if (m.op == kGet) return answer(kGet, std::string(1, char(p->spatialSoundType)));
      if (m.payload.empty()) return refuse(m, out, err::InvalidParameter, 302);
      p->spatialSoundType = static_cast<uint8_t>(m.payload[0]);
      return;
    }
    case DataType::AppLanguage:
      if (m.op == kGet) return answer(kGet, strings({language_}));
      if (!readStrings(s, 1, m.payload)) return refuse(m, out, err::InvalidParameter, 302);
      language_ = s[0];
      return;
    case DataType::WindowLayout:
      if (m.op == kGet) return answer(kGet, raw(windowLayout_));
      if (readRecord(windowLayout_, m.payload.data(), m.payload.size()) != err::Success)
        return refuse(m, out, err::InvalidParameter, 302);
      return;
    case DataType::LightingPresets:
    case DataType::EqualizerPresets: {
      Profile* p = readStrings(s, 1, m.payload) ? findProfileLocked(s[0]) : nullptr;
      if (!p) return refuse(m, out, err::InvalidParameter, 302);
      if (t == toByte(DataType::LightingPresets))
        return answer(kGet, encode([&](size_t& n, char* b, size_t sz) {
                        return writeProfileLightingPresets(n, b, sz, p->id, p->lighting);
                      }));
      return answer(kGet, encode([&](size_t& n, char* b, size_t sz) {
                      return writeProfileEqualizerPresets(n, b, sz, p->id, p->equalizer);
                    }));
    }
    case DataType::CurrentEqualizerPreset: {
      Profile* p = readStrings(s, m.op == kGet ? 1 : 2, m.payload) ? findProfileLocked(s[0]) : nullptr;
      if (!p) return refuse(m, out, err::InvalidParameter, 302);
      if (m.op == kGet) return answer(kGet, strings({p->id, p->currentEqualizer}));
      // The id is stored unchecked, as the service's store does; the bands come
      // from the preset, or from its reference copy for a factory preset that
      // was never edited in this profile.
      p->currentEqualizer = s[1];
      announce(t, kSet, strings({p->id, s[1]}));
      auto stored = [&](const std::u16string& id) {
        return std::find_if(p->equalizer.begin(), p->equalizer.end(), [&](auto& e) { return text(e.id) == id; });
      };
      auto it = stored(s[1]);
      if (it == p->equalizer.end()) it = stored(s[1] + u"~");
      if (it == p->equalizer.end()) return;
      EqualizerData bands;
      const int16_t v[] = {it->Band_1, it->Band_2, it->Band_3, it->Band_4, it->Band_5,
                           it->Band_6, it->Band_7, it->Band_8, it->Band_9, it->Band_10};
      std::copy(std::begin(v), std::end(v), bands.bands);
      if (std::memcmp(&bands, &equalizerData_, sizeof bands) != 0) {
        equalizerData_ = bands;
        announce(toByte(DataType::EqualizerData), kSet, raw(bands));
      }
      return;
    }
    case DataType::CurrentLightingPreset: {
      Profile* p = readStrings(s, m.op == kGet ? 2 : 3, m.payload) ? findProfileLocked(s[0]) : nullptr;
      if (!p) return refuse(m, out, err::InvalidParameter, 302);
      if (m.op == kGet) return answer(kGet, strings({p->id, p->currentLighting[s[1]]}));
      // Set: [profile, preset id, model key]; announced as [profile, model key, preset id].
      p->currentLighting[s[2]] = s[1];
      return announce(t, kSet, strings({p->id, s[2], s[1]}));
    }
    case DataType::EqualizerPreset:
    case DataType::LightingPreset: {
      const bool eq = t == toByte(DataType::EqualizerPreset);
      const uint8_t changed = eq ? toByte(DataType::EqualizerPresetChanged) : toByte(DataType::LightingPresetChanged);
      size_t used = 0;
      Profile* p = readStrings(s, 1, m.payload, &used) ? findProfileLocked(s[0]) : nullptr;
      if (!p) return refuse(m, out, err::InvalidParameter, 302);
      auto findEq = [&](const std::u16string& id) {
        return std::find_if(p->equalizer.begin(), p->equalizer.end(), [&](auto& e) { return text(e.id) == id; });
      };
      auto findLi = [&](const std::u16string& id) {
        return std::find_if(p->lighting.begin(), p->lighting.end(), [&](auto& e) { return text(e.id) == id; });
      };
      const std::string rest = m.payload.substr(used);
      std::vector<std::u16string> a;
      switch (m.op) {
        case kGet:
          if (!readStrings(a, 1, rest)) return refuse(m, out, err::InvalidParameter, 302);
          if (eq) {
            auto it = findEq(a[0]);
            if (it == p->equalizer.end()) return refuse(m, out, err::FileNotFound, 203);
            return answer(kGet, encode([&](size_t& n, char* b, size_t sz) {
                            return writeProfileEqualizerPreset(n, b, sz, p->id, *it);
                          }));
          } else {
            auto it = findLi(a[0]);
            if (it == p->lighting.end()) return refuse(m, out, err::FileNotFound, 203);
            return answer(kGet, encode([&](size_t& n, char* b, size_t sz) {
                            return writeProfileLightingPreset(n, b, sz, p->id, *it);
                          }));
          }
        case kSet:
        case kAdd: {
          std::u16string id;
          if (eq) {
            EqualizerPreset r;
            std::u16string pid;
            if (readProfileEqualizerPreset(pid, r, m.payload.data(), m.payload.size()) != err::Success)
              return refuse(m, out, err::InvalidParameter, 302);
            id = text(r.id);
            if (id.empty()) return refuse(m, out, err::FileNotFound, 203);
            auto it = findEq(id);
            if (it != p->equalizer.end()) *it = r; else p->equalizer.push_back(r);
          } else {
            LightingPreset r;
            std::u16string pid;
            if (readProfileLightingPreset(pid, r, m.payload.data(), m.payload.size()) != err::Success)
              return refuse(m, out, err::InvalidParameter, 302);
            id = text(r.id);
            if (id.empty()) return refuse(m, out, err::FileNotFound, 203);
            auto it = findLi(id);
            if (it != p->lighting.end()) *it = r; else p->lighting.push_back(r);
          }
          return announce(changed, m.op, strings({p->id, id}));
        }
        case kClone: {
          if (!readStrings(a, 3, rest) || a[1].empty() || a[2].empty()) return refuse(m, out, err::InvalidParameter, 203);
          // The preloaded flag survives only a copy back from the reference copy.
          const bool keepPreloaded = a[0] == a[1] + u"~";
          if (eq) {
            auto it = findEq(a[0]);
            if (it == p->equalizer.end()) return refuse(m, out, err::FileNotFound, 203);
            EqualizerPreset copy = *it;
            setText(copy.id, a[1]);
            setText(copy.Name, a[2]);
            if (!keepPreloaded) copy.Preloaded = 0;
            auto dst = findEq(a[1]);
            if (dst != p->equalizer.end()) *dst = copy; else p->equalizer.push_back(copy);
          } else {
            auto it = findLi(a[0]);
            if (it == p->lighting.end()) return refuse(m, out, err::FileNotFound, 203);
            LightingPreset copy = *it;
            copy.setId(a[1]);
            copy.setName(a[2]);
            if (!keepPreloaded) copy.Preloaded = 0;
            auto dst = findLi(a[1]);
            if (dst != p->lighting.end()) *dst = copy; else p->lighting.push_back(copy);
          }
          return announce(changed, kClone, strings({p->id, a[1]}));
        }
        case kRename: {
          if (!readStrings(a, 2, rest) || a[1].empty()) return refuse(m, out, err::InvalidParameter, 203);
          if (eq) {
            auto it = findEq(a[0]);
            if (it == p->equalizer.end()) return refuse(m, out, err::FileNotFound, 203);
            setText(it->Name, a[1]);
          } else {
            auto it = findLi(a[0]);
            if (it == p->lighting.end()) return refuse(m, out, err::FileNotFound, 203);
            it->setName(a[1]);
          }
          return announce(changed, kRename, strings({p->id, a[0]}));
        }
        case kRemove: {
          if (!readStrings(a, 1, rest) || a[0].empty()) return refuse(m, out, err::FileNotFound, 203);
          const size_t before = eq ? p->equalizer.size() : p->lighting.size();
          if (eq)
            std::erase_if(p->equalizer, [&](auto& e) { return text(e.id) == a[0]; });
          else
            std::erase_if(p->lighting, [&](auto& e) { return text(e.id) == a[0]; });
          if (before == (eq ? p->equalizer.size() : p->lighting.size())) return refuse(m, out, err::FileNotFound, 203);
          return announce(changed, kRemove, strings({p->id, a[0]}));
        }
        default:
          return refuse(m, out, err::NotSupported, 302);
      }
    }
    default:
      return refuse(m, out, err::NotSupported, 302);
  }
}

void FakeService::handleHeadset(const FakeServiceMessage& m, std::vector<Out>& out) {
  const auto* report = reinterpret_cast<const uint8_t*>(m.payload.data());
  if (m.payload.empty()) return refuse(m, out, err::InvalidParameter, 302);
  const HidReportKind kind = DeviceCommandTable::kindOf(report[0]);
  if (!deviceConnected_) return refuse(m, out, err::DeviceNotConnected, 1);
  if (m.op == toByte(OperationType::ReadFeatureReport) && kind == HidReportKind::GetFeatureReport) {
    std::vector<uint8_t> reply;
    const uint32_t r = headset_.getFeature(report, m.payload.size(), reply);
    if (r != err::Success) return refuse(m, out, r, 1);
    out.push_back({{m.clientId}, m.dataType, kSet, std::string(reply.begin(), reply.end())});
    return;
  }
  if (m.op == toByte(OperationType::WriteFeatureReport) && kind == HidReportKind::SetFeatureReport) {
    const uint32_t r = headset_.setFeature(report, m.payload.size());
    if (r != err::Success) return refuse(m, out, r, 1);
    return;
  }
  refuse(m, out, err::NotSupported, 302);
}

}  // namespace KW::testing
