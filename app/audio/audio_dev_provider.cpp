/*
 * Finds the headset's sound endpoints, keeps a controller and stream client for them, and runs
 * calibration measurements on those clients. The service watcher reports through events whether
 * the audio server answers; the device worker waits for the UI, the device and that server
 * together, discovers the endpoints, then sleeps until a change makes it release them. The
 * calibration worker borrows the same clients for a sweep and gives the loopback capture back
 * afterwards. m_mutex guards the controller map and client pointers, m_clientsMutex serialises
 * client sessions, and where both are held m_clientsMutex is taken first. m_state decides when
 * volume and peak calls reach a controller.
 */
#include "app/audio/audio_dev_provider.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

#include "common/log.h"
#include "platform/thread.h"

namespace au = kwplat::audio;

namespace {

constexpr uint16_t kVelmoraVendorId = 0x0ECB;

// A poll with timeout 0 only looks at the descriptor, so an auto-reset event stays set for the
// code that later consumes it. A poll error counts as not set.
bool isSet(kwplat::Event& e) {
  pollfd p{e.fd(), POLLIN, 0};
  return kwplat::pollFor({&p, 1}, 0) > 0;
}

// The old state is cleared before the new one is announced: a thread woken by `on` may poll `off`
// next, as deviceWorker does, and would take a leftover signal for a fresh change.
void setPair(kwplat::Event& on, kwplat::Event& off) {
  off.reset();
  on.set();
}

// Characters outside ASCII become '?', which is no hex digit, so parseIdValue rejects an id value
// that contains one.
std::string narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Tests the sign bit of the HRESULT: 0x80004005 is a failure, while 1 (S_FALSE) is a success.
// Callers that write `if (uint32_t rc = ...)` are stricter and treat every nonzero code as a
// failure.
bool failed(uint32_t hr) { return (hr & 0x80000000u) != 0; }

}  // namespace

// ---- Controller ------------------------------------------------------------------

class AudioDevProvider::Controller : public au::IEndpointVolumeCallback {
 public:
  explicit Controller(std::shared_ptr<au::IDevice> d) : device(std::move(d)) {}
  ~Controller() override { (void)detach(); }

  // Proves the endpoint usable by reading its volume and peak once; the values are thrown away and
  // the first nonzero code is returned.
  uint32_t attach() {
    std::lock_guard lock(mutex);
    if (!device) return au::E_Pointer;
    float v = 0;
    if (uint32_t rc = device->getMasterVolumeScalar(v)) return rc;
    if (uint32_t rc = device->getPeakValue(v)) return rc;
    return au::S_Ok;
  }
  uint32_t setVolumeCallback(IVAudioDeviceVolumeCallbacks* receiver) {
    std::lock_guard lock(mutex);
    if (!device || callbackRegistered) return 0;
    // Stored before registering, because a notification may arrive as soon as the registration
    // exists. If registering fails, callbackRegistered stays false and a later call can try again.
    target = receiver;
    if (uint32_t rc = device->registerControlChangeNotify(this)) return rc;
    callbackRegistered = true;
    return 0;
  }
  uint32_t detach() {
    std::lock_guard lock(mutex);
    if (callbackRegistered && device) {
      // A failed unregistration keeps both the device and the flag, so a later detach, at the
      // latest the destructor's, tries again.
      if (uint32_t rc = device->unregisterControlChangeNotify(this)) return rc;
    }
    callbackRegistered = false;
    device.reset();
    return 0;
  }
  // Try-locked: the GUI thread never waits for an audio call of another thread.
  bool getVolume(float& level, bool& muted) {
    std::unique_lock lock(mutex, std::try_to_lock);
    // Busy or detached returns true with `level` and `muted` untouched, so the caller must pass in
    // values it can go on showing. False means that a device call failed; `muted` may already be
    // updated when the volume read fails.
    if (!lock.owns_lock() || !device) return true;
    bool m = true;
    if (device->getMute(m) != 0) return false;
    muted = m;
    float v = 0;
    if (device->getMasterVolumeScalar(v) != 0) return false;
    level = v;
    return true;
  }
  void setVolume(double level) {
    std::unique_lock lock(mutex, std::try_to_lock);
    if (lock.owns_lock() && device) (void)device->setMasterVolumeScalar(static_cast<float>(level));
  }
  void getPeakLevel(float& level) {
    std::unique_lock lock(mutex, std::try_to_lock);
    if (lock.owns_lock() && device) {
      float v = 0;
      if (device->getPeakValue(v) == 0) level = v;
    }
  }
  // Unlike the calls for the GUI this one waits for the lock. The result is null once detach has
  // dropped the device.
  std::shared_ptr<au::IDevice> endpoint() {
    std::lock_guard lock(mutex);
    return device;
  }
  // Try-locked peak read for the stream check; 0.0 when busy.
  float tryPeak() {
    float v = 0.0f;
    std::unique_lock lock(mutex, std::try_to_lock);
    if (lock.owns_lock() && device) (void)device->getPeakValue(v);
    return v;
  }

  // Takes no lock: `target` is atomic, so a notification gets through even while another thread
  // holds the mutex during a device call.
  void onNotify(float masterVolume, bool muted) override {
    if (auto* t = target.load()) t->onVolumeChanged(masterVolume, muted);
  }

 private:
  std::shared_ptr<au::IDevice> device;
  bool callbackRegistered = false;
  std::atomic<IVAudioDeviceVolumeCallbacks*> target{nullptr};
  // Guards `device` and `callbackRegistered`. It is held across the device calls, so detach cannot
  // drop the device in the middle of one.
  std::mutex mutex;
};

// ---- Provider --------------------------------------------------------------------

AudioDevProvider::AudioDevProvider() : AudioDevProvider(Options{}) {}

// system_ is chosen from options_, not from the moved-from parameter, so options_ has to stay
// declared before system_ in the class.
AudioDevProvider::AudioDevProvider(Options options)
    : options_(std::move(options)), system_(options_.system ? options_.system : au::audioSystem()) {}

// The threads use this object's members, so all of them are joined before the controllers and
// clients go. The joins happen without m_mutex, which the workers take on their way out. After
// quit() nothing is joinable and only the clearing is left.
AudioDevProvider::~AudioDevProvider() {
  quitEvent.set();
  KW::LogE() << "~AudioDevProvider()";
  if (m_deviceWorker.joinable()) {
    m_deviceWorker.join();
    KW::LogE() << "m_deviceWorker was killed";
  }
  if (m_audioSrvWorker.joinable()) {
    m_audioSrvWorker.join();
    KW::LogE() << "m_audioSrvWorker was killed";
  }
  {
    std::lock_guard lock(m_calibrationThreadMutex);
    if (m_calibrationWorker.joinable()) m_calibrationWorker.join();
  }
  std::lock_guard lock(m_mutex);
  m_controllers.clear();
  m_headsetClient.reset();
  m_micClient.reset();
}

// When the second thread cannot be created, the first one keeps running; quit() or the destructor
// ends it.
bool AudioDevProvider::startWorkers() {
  try {
    m_audioSrvWorker = kwplat::startThread([this] { audioServiceWatcher(); });
    KW::LogI() << "AudioSrv thread was created";
    m_deviceWorker = kwplat::startThread([this] { deviceWorker(); });
    KW::LogI() << "Audio thread was created";
  } catch (const std::system_error&) {
    KW::LogE() << "Failed to create audio thread";
    return false;
  }
  return true;
}

void AudioDevProvider::activateAudioUI(bool active) {
  if (active) setPair(uiActiveEvent, uiInactiveEvent);
  else setPair(uiInactiveEvent, uiActiveEvent);
}

void AudioDevProvider::setDevice(const KW::DeviceInfo* info) {
  if (info == nullptr) {
    setPair(deviceClearedEvent, deviceSetEvent);
    return;
  }
  KW::LogI() << "START";
  const std::u16string name(info->name, std::char_traits<char16_t>::length(info->name));
  // The number of endpoint types enumerateEndpoints must find, at most one each of GameOut,
  // ChatOut and ChatIn. It is stored before deviceSetEvent is set, because the device worker may
  // wake at once and compare against it.
  m_expectedDevicesCount = name.find(u"Arvo") != std::u16string::npos ? 2 : 3;
  if (KW::isDebugLogEnabled()) KW::LogD() << "expectedDevicesCount: " << m_expectedDevicesCount.load();
  setPair(deviceSetEvent, deviceClearedEvent);
}

void AudioDevProvider::quit() {
  KW::LogI() << "QUIT";
  // The first caller does the joins; a later caller returns immediately, possibly while the first
  // is still joining. It must not run on one of the worker threads, which would then join itself.
  if (m_quitDone.exchange(true)) return;
  quitEvent.set();
  if (m_deviceWorker.joinable()) m_deviceWorker.join();
  if (m_audioSrvWorker.joinable()) m_audioSrvWorker.join();
  {
    std::lock_guard lock(m_calibrationThreadMutex);
    if (m_calibrationWorker.joinable()) m_calibrationWorker.join();
  }
  KW::LogI() << "QUIT WAS DONE";
}

size_t AudioDevProvider::controllerCount() {
  std::lock_guard lock(m_mutex);
  return m_controllers.size();
}

// Gives null while endpoints are being released or checked, so callers do not touch a device that
// is going away. The shared pointer keeps the controller alive after the map is cleared; by then
// it is detached and its calls do nothing.
std::shared_ptr<AudioDevProvider::Controller> AudioDevProvider::controller(ControllerType type) {
  const State s = m_state.load();
  if (s != Discovering && s != Running) return nullptr;
  std::lock_guard lock(m_mutex);
  auto it = m_controllers.find(type);
  return it == m_controllers.end() ? nullptr : it->second;
}

bool AudioDevProvider::getVolume(ControllerType endpoint, float& level, bool& muted) {
  auto c = controller(endpoint);
  return c ? c->getVolume(level, muted) : false;
}

bool AudioDevProvider::setMicVolume(double level) {
  if (auto c = controller(ControllerType::ChatIn)) c->setVolume(level);
  return false;
}

// True says that a controller exists, not that `level` is new: a busy lock or a failed read leaves
// it as it was.
bool AudioDevProvider::getPeakLevel(ControllerType endpoint, float& level) {
  auto c = controller(endpoint);
  if (!c) return false;
  c->getPeakLevel(level);
  return true;
}

void AudioDevProvider::deactivateCallbacks() {
  if (micCallbacks) micCallbacks->onDeviceDisconnected();
  if (volumeCallbacks) volumeCallbacks->onDeviceDisconnected();
  if (spectrumCallbacks) spectrumCallbacks->onDeviceDisconnected();
}

// Only endpoints that are attached are announced as connected.
void AudioDevProvider::activateCallbacks() {
  if (m_state.load() != Running) return;
  if (micCallbacks) micCallbacks->onDeviceConnected();
  if (volumeCallbacks) volumeCallbacks->onDeviceConnected();
  if (spectrumCallbacks) spectrumCallbacks->onDeviceConnected();
}

// Only signals the calibration worker and returns at once. The outcome arrives later through
// calibrationCallbacks, so the 1 says nothing about success.
int AudioDevProvider::ProcessCalibration() {
  KW::LogI() << "ProcessCalibration";
  calibrationEvent.set();
  return 1;
}

void AudioDevProvider::startCalibration() {
  std::lock_guard lock(m_calibrationThreadMutex);
  if (m_calibrationWorker.joinable()) return;
  // Cleared before the thread starts, or a stop signal left over would end the new worker at its
  // first poll.
  calibrationStopEvent.reset();
  m_calibrationWorker = kwplat::startThread([this] { calibrationWorker(); });
}

// The stop event is also among the cancel events of measure(), so a running measurement ends early
// and the join does not last a whole sweep. Do not call this from the receiver's finished or
// failed report: that runs on the calibration worker, which cannot join itself.
void AudioDevProvider::stopCalibration() {
  std::lock_guard lock(m_calibrationThreadMutex);
  calibrationStopEvent.set();
  if (m_calibrationWorker.joinable()) m_calibrationWorker.join();
  m_calibrationWorker = std::thread();
  calibrationStopEvent.reset();
}

uint32_t AudioDevProvider::QueryInterface(std::string_view iid, void** out) {
  if (out == nullptr) return au::E_Pointer;
  if (iid == au::IidUnknown || iid == au::IidMMNotificationClient) {
    *out = static_cast<au::IMMNotificationClient*>(this);
    AddRef();
    return au::S_Ok;
  }
  *out = nullptr;
  return au::E_NoInterface;
}

uint32_t AudioDevProvider::AddRef() { return ++m_refs; }
// Reaching zero deletes nothing: the count serves the interface, and the lifetime belongs to
// whoever owns the provider.
uint32_t AudioDevProvider::Release() { return --m_refs; }

// Called by the audio system, so it only sets an event and leaves the work to the device worker. A
// null id and changes outside Running are ignored; during discovery the endpoints are being looked
// up anyway.
uint32_t AudioDevProvider::OnDefaultDeviceChanged(au::DataFlow, uint32_t, const char16_t* id) {
  if (id != nullptr && m_state.load() == Running) rescanEvent.set();
  return au::S_Ok;
}

// Reads the hex number between `token` and the next '&' or '\': in "USB\VID_0ECB&PID_0001" the
// token "VID_" gives "0ECB", which is 0x0ECB. 65535 stands for no value: token missing, no
// separator after the digits, or anything that is not plain hex.
uint16_t AudioDevProvider::parseIdValue(std::u16string_view token, std::u16string_view id) {
  const size_t at = id.find(token);
  if (at == std::u16string_view::npos) return 65535;
  const size_t begin = at + token.size();
  if (begin >= id.size()) return 65535;
  const size_t end = id.find_first_of(u"&\\", begin);
  if (end == std::u16string_view::npos) return 65535;
  const std::string digits = narrow(id.substr(begin, end - begin));
  if (digits.empty()) return 65535;
  errno = 0;
  char* stop = nullptr;
  const unsigned long v = std::strtoul(digits.c_str(), &stop, 16);
  if (errno == ERANGE || *stop != '\0' || v == 0xFFFFFFFFul || digits[0] == '-' || digits[0] == '+') return 65535;
  return static_cast<uint16_t>(v & 0xFFFF);
}

// ---- Workers ---------------------------------------------------------------------

bool AudioDevProvider::waitAll(std::initializer_list<kwplat::Event*> events) {
  for (;;) {
    if (isSet(quitEvent)) return false;
    std::vector<pollfd> fds = {{quitEvent.fd(), POLLIN, 0}};
    // Events already set are left out, since polling them would return at once and spin the loop.
    // With the UI active and the service running, only quit and deviceSetEvent are polled. Each
    // wake-up tests all events again, because one may have been reset meanwhile.
    for (auto* e : events)
      if (!isSet(*e)) fds.push_back({e->fd(), POLLIN, 0});
    // Only the quit entry is left, so every event was set in this pass.
    if (fds.size() == 1) return true;
    (void)kwplat::pollFor(fds, kwplat::kInfinite);
  }
}

void AudioDevProvider::deviceWorker() {
  for (;;) {
    if (!waitAll({&uiActiveEvent, &deviceSetEvent, &serviceRunningEvent})) break;
    if (enumerateEndpoints() != 0) {
      // A failure after the registration, such as a refused endpoint list, leaves the callback
      // registered; it is removed here before the retry registers again. After a wrong endpoint
      // count releaseEndpoints has already done so and the exchange yields null.
      if (auto e = std::exchange(m_registeredWith, nullptr)) (void)e->unregisterEndpointNotificationCallback(this);
      // The pause between attempts, which a quit cuts short.
      if (quitEvent.wait(options_.retryMs)) break;
      continue;
    }
    // Sleeps while the endpoints are in use. Whichever of these events fires, the endpoints are
    // released, and the loop discovers afresh once the UI, device and service conditions hold
    // again.
    pollfd fds[5] = {{quitEvent.fd(), POLLIN, 0},
                     {uiInactiveEvent.fd(), POLLIN, 0},
                     {deviceClearedEvent.fd(), POLLIN, 0},
                     {serviceStoppedEvent.fd(), POLLIN, 0},
                     {rescanEvent.fd(), POLLIN, 0}};
    (void)kwplat::pollFor(fds, kwplat::kInfinite);
    if (fds[0].revents != 0) {
      releaseEndpoints();
      break;
    }
    if (fds[4].revents != 0 && rescanEvent.tryConsume()) sessionMonitor();
    releaseEndpoints();
  }
}

// The audio server counts as running while an enumerator can be made. It is
// asked again when the system tells of a change (its connection dropped, its
// socket appeared), so an idle program is not woken for it; a server whose
// socket appears before it answers is asked again a few times (after 0.2 s,
// then twice as long each time, for about 6 s). A system that cannot tell is
// asked every serviceCheckMs.
void AudioDevProvider::audioServiceWatcher() {
  constexpr uint32_t kFirstRecheckMs = 200;
  constexpr int kChecksAfterChange = 5;
  kwplat::Event changed(kwplat::Event::Reset::Auto);
  const bool told = system_ && system_->watchService(&changed) == au::S_Ok;
  int checksLeft = 0;
  uint32_t recheckMs = kFirstRecheckMs;
  for (;;) {
    std::shared_ptr<au::IDeviceEnumerator> e;
    const int running = system_ && system_->createEnumerator(e) == au::S_Ok ? 1 : 0;
    // The events are switched only when the answer changes, so repeated checks with the same
    // result do not disturb the device worker.
    if (running != m_lastServiceState) {
      m_lastServiceState = running;
      if (running) setPair(serviceRunningEvent, serviceStoppedEvent);
      else setPair(serviceStoppedEvent, serviceRunningEvent);
    }
    uint32_t waitMs = options_.serviceCheckMs;
    if (told) {
      // With notifications the thread sleeps until the next one, unless a change was reported and
      // the server still does not answer. The waits are then 200, 400, 800, 1600 and 3200 ms, 6200
      // ms together, after which checksLeft is 0. A new change starts the series again.
      if (running || checksLeft == 0) {
        waitMs = kwplat::kInfinite;
      } else {
        --checksLeft;
        waitMs = recheckMs;
        recheckMs *= 2;
      }
    }
    pollfd fds[2] = {{quitEvent.fd(), POLLIN, 0}, {changed.fd(), POLLIN, 0}};
    (void)kwplat::pollFor(fds, waitMs);
    if (isSet(quitEvent)) break;
    if (changed.tryConsume()) {
      checksLeft = kChecksAfterChange;
      recheckMs = kFirstRecheckMs;
    }
  }
  if (told) system_->unwatchService(&changed);
}

uint32_t AudioDevProvider::enumerateEndpoints() {
  // From here controller() hands out the endpoints attached so far, while default-device changes
  // are still ignored.
  m_state = Discovering;
  std::shared_ptr<au::IDeviceEnumerator> enumerator;
  // system_ needs no null test: the device worker gets here only after serviceRunningEvent, which
  // the watcher sets only when system_ made an enumerator.
  if (uint32_t rc = system_->createEnumerator(enumerator)) {
    KW::LogE() << "enumerator -> CoCreateInstance FAILED" << static_cast<int32_t>(rc);
    return rc;
  }
  if (uint32_t rc = enumerator->registerEndpointNotificationCallback(this)) {
    KW::LogE() << "RegisterEndpointNotificationCallback FAILED" << static_cast<int32_t>(rc);
    return rc;
  }
  // Unregistered through the same enumerator: a new one cannot be made once
  // the server is gone, and a registration left behind would outlive us.
  m_registeredWith = enumerator;
  {
    // m_clientsMutex before m_mutex, the order used wherever both are held; the reverse order in
    // one place could deadlock.
    std::lock_guard clients(m_clientsMutex);
    std::lock_guard lock(m_mutex);
    m_micClient = std::make_shared<VelmoraMicAudioClient>();
    m_headsetClient = std::make_shared<VelmoraHeadsetAudioClient>();
  }
  std::vector<std::shared_ptr<au::IDevice>> devices;
  if (uint32_t rc = enumerator->enumAudioEndpoints(au::DataFlow::All, au::StateActive, devices)) {
    KW::LogE() << "enumerator -> EnumAudioEndpoints FAILED" << static_cast<int32_t>(rc);
    return rc;
  }
  for (const auto& device : devices) {
    if (!device) {
      KW::LogE() << "Device was NOT got, error: " << static_cast<int32_t>(au::E_Pointer);
      continue;
    }
    std::u16string id;
    if (uint32_t rc = device->getId(id)) {
      KW::LogE() << "GetId FAILED, error: " << static_cast<int32_t>(rc);
      continue;
    }
    if (KW::isDebugLogEnabled()) KW::LogD() << "Device id: " << id;
    float volume = 0;
    if (uint32_t rc = device->getMasterVolumeScalar(volume)) {
      KW::LogE() << "endpointVolume->GetMasterVolumeLevelScalar error: " << static_cast<int32_t>(rc);
      KW::LogE() << "Device info was NOT retrieved, error: " << static_cast<int32_t>(rc);
      continue;
    }
    KW::LogI() << "endpointVolume->GetMasterVolumeLevelScalar value: " << volume;
    const std::u16string instance = au::connectedInstanceId(*system_, *device);
    if (instance.empty()) {
      KW::LogE() << "Controller ids were NOT got, error: " << static_cast<int32_t>(au::E_NotFound);
      continue;
    }
    const uint16_t vid = parseIdValue(u"VID_", instance);
    const uint16_t mi = parseIdValue(u"MI_", instance);
    if (vid != kVelmoraVendorId) {
      KW::LogE() << "NOT Velmora device";
      continue;
    }
    if (KW::isDebugLogEnabled()) KW::LogD() << "This is Velmora device";
    au::DataFlow flow = au::DataFlow::Render;
    const bool render = device->getDataFlow(flow) == au::S_Ok && flow == au::DataFlow::Render;
    // Interface 0 of a render endpoint is the game output: "MI_00" gives GameOut and "MI_03" gives
    // ChatOut. An id without "MI_" parses as 65535 and so also counts as ChatOut.
    const ControllerType type = !render ? ControllerType::ChatIn : (mi == 0 ? ControllerType::GameOut : ControllerType::ChatOut);
    {
      std::lock_guard lock(m_mutex);
      // The first endpoint of a type wins; a second one is skipped and does not add to the count
      // checked at the end.
      if (m_controllers.count(type) != 0) {
        KW::LogE() << "Device is active, continue...";
        continue;
      }
    }
    auto c = std::make_shared<Controller>(device);
    if (uint32_t rc = c->attach()) {
      KW::LogE() << "Devise was not attached, error: " << static_cast<int32_t>(rc);
      continue;
    }
    {
      std::lock_guard lock(m_mutex);
      m_controllers[type] = c;
    }
    if (type == ControllerType::ChatIn) {
      if (KW::isDebugLogEnabled()) KW::LogD() << "controllerType > ControllerType::ChatIn";
      // Without both receivers no stream is started, yet the controller stays in the map and
      // counts towards the expected number.
      if (micCallbacks && calibrationCallbacks) {
        if (uint32_t rc = c->setVolumeCallback(micCallbacks))
          KW::LogE() << "setVolumeCallback FAILED, error: " << static_cast<int32_t>(rc);
        micCallbacks->onDeviceConnected();
        std::lock_guard clients(m_clientsMutex);
        m_micClient->setCallbacks(calibrationCallbacks);
        // Erasing the controller makes the final count fall short, so the whole discovery is
        // undone and tried again. The client's partly opened stream is closed by releaseEndpoints,
        // which calls stopSession.
        if (failed(m_micClient->startSession(device, SessionMode::Capture))) {
          std::lock_guard lock(m_mutex);
          m_controllers.erase(type);
          (void)c->detach();
        }
      }
    } else if (type == ControllerType::GameOut) {
      if (KW::isDebugLogEnabled()) KW::LogD() << "controllerType > ControllerType::GameOut";
      if (volumeCallbacks && spectrumCallbacks) {
        if (uint32_t rc = c->setVolumeCallback(volumeCallbacks))
          KW::LogE() << "setVolumeCallback FAILED, error: " << static_cast<int32_t>(rc);
        volumeCallbacks->onDeviceConnected();
        spectrumCallbacks->onDeviceConnected();
        std::lock_guard clients(m_clientsMutex);
        m_headsetClient->setCallbacks(spectrumCallbacks);
        // Without its capture the spectrum stays dead: like a microphone that
        // cannot start, the discovery is incomplete and tried again.
        if (failed(m_headsetClient->startSession(device, SessionMode::Capture))) {
          m_headsetClient->stopSession();
          std::lock_guard lock(m_mutex);
          m_controllers.erase(type);
          (void)c->detach();
        }
      }
    } else {
      if (KW::isDebugLogEnabled()) KW::LogD() << "controllerType > ControllerType::ChatOut";
    }
  }
  size_t found = 0;
  {
    std::lock_guard lock(m_mutex);
    found = m_controllers.size();
  }
  KW::LogE() << "m_expectedDevicesCount: " << m_expectedDevicesCount.load() << ", m_controllers.size(): " << found;
  // The match must be exact. With 3 expected and 2 found, or 2 expected and 3 found, everything is
  // released and E_Fail makes deviceWorker try again after retryMs.
  if (found == m_expectedDevicesCount.load()) {
    KW::LogI() << "\nInitialising is done\n";
    m_state = Running;
    return au::S_Ok;
  }
  releaseEndpoints();
  return au::E_Fail;
}

// Takes things down from the outside in: system notifications first, then the streams, then the
// receivers are told, and the controllers are detached last. It also works on a half-finished
// discovery, because missing clients and an empty map are skipped.
void AudioDevProvider::releaseEndpoints() {
  m_state = Releasing;
  if (auto enumerator = std::exchange(m_registeredWith, nullptr))
    (void)enumerator->unregisterEndpointNotificationCallback(this);
  {
    // Waits for a measurement in progress, which quit and the stop request end.
    std::lock_guard clients(m_clientsMutex);
    std::shared_ptr<VelmoraHeadsetAudioClient> headset;
    std::shared_ptr<VelmoraMicAudioClient> mic;
    {
      // The pointers are copied so that m_mutex is free during stopSession, which ends a thread;
      // controller() would otherwise block the GUI for that long.
      std::lock_guard lock(m_mutex);
      headset = m_headsetClient;
      mic = m_micClient;
    }
    if (headset) {
      // The receiver is removed before the stop, so a last delivery of the ending thread finds
      // none.
      headset->setCallbacks(nullptr);
      headset->stopSession();
    }
    if (mic) {
      mic->setCallbacks(nullptr);
      mic->stopSession();
    }
  }
  if (micCallbacks) micCallbacks->onDeviceDisconnected();
  if (volumeCallbacks) volumeCallbacks->onDeviceDisconnected();
  if (spectrumCallbacks) spectrumCallbacks->onDeviceDisconnected();
  std::map<ControllerType, std::shared_ptr<Controller>> controllers;
  {
    std::lock_guard lock(m_mutex);
    // A copy again, so that the device calls in detach run without m_mutex.
    controllers = m_controllers;
  }
  for (auto& [type, c] : controllers) {
    KW::LogI() << "releasing: " << static_cast<const void*>(c.get());
    (void)c->detach();
  }
  {
    std::lock_guard clients(m_clientsMutex);
    std::lock_guard lock(m_mutex);
    m_controllers.clear();
    m_headsetClient.reset();
    m_micClient.reset();
  }
  m_state = Released;
}

// Restarts the capture of endpoints whose peak reads zero. Meanwhile StreamCheck keeps
// controller() from handing out endpoints.
void AudioDevProvider::sessionMonitor() {
  KW::LogE() << "sessionMonitor";
  m_state = StreamCheck;
  // A measurement holds m_clientsMutex for its whole length and uses the clients itself, so the
  // check gives way instead of waiting for it.
  if (m_calibrating) return;
  std::map<ControllerType, std::shared_ptr<Controller>> controllers;
  {
    std::lock_guard lock(m_mutex);
    controllers = m_controllers;
  }
  std::lock_guard clients(m_clientsMutex);
  for (auto& [type, c] : controllers) {
    // A nonzero peak is taken as a sign that the stream is alive. tryPeak also gives 0.0 when the
    // controller is busy, so that endpoint's capture is restarted too.
    if (c->tryPeak() != 0.0f) continue;
    std::shared_ptr<VelmoraAudioClient> client;
    {
      std::lock_guard lock(m_mutex);
      if (type == ControllerType::ChatIn) client = m_micClient;
      else if (type == ControllerType::GameOut) client = m_headsetClient;
    }
    // ChatOut has no stream client, so there is nothing to restart.
    if (!client) continue;
    client->stopSession();
    (void)client->startSession(c->endpoint(), SessionMode::Capture);
  }
  KW::LogE() << "sessionMonitor finished";
  m_state = Running;
}

void AudioDevProvider::calibrationWorker() {
  for (;;) {
    pollfd fds[3] = {{quitEvent.fd(), POLLIN, 0}, {calibrationStopEvent.fd(), POLLIN, 0}, {calibrationEvent.fd(), POLLIN, 0}};
    (void)kwplat::pollFor(fds, kwplat::kInfinite);
    // Quit and stop are tested before the request, so a calibration ordered at the same moment is
    // not started.
    if (fds[0].revents != 0 || fds[1].revents != 0) return;
    if (!calibrationEvent.tryConsume()) continue;
    measure();
  }
}

// One measurement. Every ending is reported: a measurement that cannot start
// or does not finish reports a failure and leaves the spectrum's loopback
// capture running again, so the wizard never waits for ever.
void AudioDevProvider::measure() {
  uint32_t error = au::S_Ok;
  {
    // Held until the capture runs again, so neither releaseEndpoints nor sessionMonitor can stop
    // or restart a client in the middle of a measurement.
    std::lock_guard clients(m_clientsMutex);
    m_calibrating = true;
    std::shared_ptr<VelmoraHeadsetAudioClient> headset;
    std::shared_ptr<VelmoraMicAudioClient> mic;
    std::shared_ptr<Controller> game;
    {
      std::lock_guard lock(m_mutex);
      headset = m_headsetClient;
      mic = m_micClient;
      auto it = m_controllers.find(ControllerType::GameOut);
      if (it != m_controllers.end()) game = it->second;
    }
    std::shared_ptr<au::IDevice> device = game ? game->endpoint() : nullptr;
    if (!headset || !mic || !device) {
      KW::LogE() << "Calibration without the headset's endpoints";
      error = au::E_NotFound;
    } else {
      // The headset client runs one session at a time, so the loopback capture must end before the
      // same client can render the sweep.
      headset->stopSession();
      if (uint32_t rc = headset->startSession(device, SessionMode::Render)) {
        KW::LogE() << "Headset startSession failed" << static_cast<int32_t>(rc);
        headset->stopSession();
        error = rc;
      } else {
        const auto start = std::chrono::steady_clock::now();
        // Either event ends the client waits below early. Without them the waits are still
        // bounded: 2000 ms for the recording, sweepTimeoutMs for the sweep and 2000 ms for the
        // delivery.
        kwplat::Event* cancel[] = {&quitEvent, &calibrationStopEvent};
        // The receiver has this measurement's recording only: one cut short
        // is dropped below, and a late delivery of it must find no one.
        mic->setCallbacks(calibrationCallbacks);
        // The recording starts first, so the sweep's low start is in it: the
        // sweep waits until the microphone's thread records, which a busy
        // machine can wake late.
        mic->startCaptureSineSweep();
        // Only a warning: the sweep is played all the same, and a recording that is never
        // delivered is caught by waitDelivered further down.
        if (!mic->waitRecording(cancel, 2000)) KW::LogW() << "The microphone did not start recording";
        KW::LogI() << "Capturing SineSweep";
        headset->playSineSweep();
        KW::LogI() << "Playing SineSweep";
        const auto result = headset->wait(cancel, options_.sweepTimeoutMs);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        KW::LogI() << "Headset stopping session, duration: " << static_cast<int64_t>(ms.count());
        headset->stopSession();
        if (result != VelmoraAudioClient::WaitResult::Done) {
          KW::LogE() << "The sweep did not finish: "
                     << (result == VelmoraAudioClient::WaitResult::Cancelled ? "stopped"
                         : result == VelmoraAudioClient::WaitResult::TimedOut ? "timed out"
                                                                               : "the stream failed");
          // A render thread that ended by itself is reported as a lost device; a timeout or a
          // cancel gives the general failure.
          error = result == VelmoraAudioClient::WaitResult::Failed ? au::E_DeviceInvalidated : au::E_Fail;
          // A broken measurement is not handed on as a recording: the
          // microphone's loop ends on its own thread and delivers to no one,
          // however late (the next measurement sets the receiver again).
          mic->setCallbacks(nullptr);
          mic->stopCaptureSineSweep();
          (void)mic->waitDelivered(cancel, 2000);
        } else {
          KW::LogI() << "Mic stopping session";
          // A stop or a quit during the tail cuts the recording short.
          if (quitEvent.wait(options_.micTailMs) || isSet(calibrationStopEvent)) {
            mic->setCallbacks(nullptr);
            error = au::E_Fail;
          }
          mic->stopCaptureSineSweep();
          // Success needs the recording to have reached the receiver. Otherwise the receiver is
          // removed, so that a late delivery cannot follow the failure report.
          if (!mic->waitDelivered(cancel, 2000)) {
            mic->setCallbacks(nullptr);
            error = au::E_Fail;
          }
        }
      }
      // A sound server that hung meanwhile refuses the spectrum's capture:
      // the endpoints are looked for again until it takes it.
      if (!isSet(quitEvent) && failed(headset->startSession(device, SessionMode::Capture))) {
        KW::LogE() << "The spectrum's capture did not restart after the measurement";
        headset->stopSession();
        // Wakes the device worker, which releases the endpoints and discovers them anew.
        rescanEvent.set();
      }
    }
    m_calibrating = false;
  }
  // Reported after m_clientsMutex is released, so a slow receiver does not hold up the device
  // worker. With a receiver set, each measurement ends in exactly one of the two calls.
  if (auto* receiver = calibrationCallbacks) {
    if (error != au::S_Ok) receiver->onCalibrationFailed(error);
    else receiver->onCalibrationFinished();
  }
}
