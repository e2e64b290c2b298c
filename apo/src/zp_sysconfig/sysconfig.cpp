#include "sysconfig.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "dsp_log.h"
#include "platform/paths.h"
#include "platform/registry/registry.h"
#include "platform/text.h"

namespace {

std::mutex& configMutex() {
  static std::mutex m;
  return m;
}
ZPSysConfig* g_config = nullptr;
int32_t g_references = 0;

std::atomic<uint64_t>& eqLoads() {
  static std::atomic<uint64_t> loads{0};
  return loads;
}

std::mutex& settingsMutex() {
  static std::mutex m;
  return m;
}
std::string& localFolderSetting() {
  static std::string folder = kwplat::programFolder();
  return folder;
}

// HKEY_LOCAL_MACHINE of the registry stand-in. The environment variable
// KW_ZP3D_<value name>, when set, takes the value's place as REG_SZ: a test or
// a developer's build can point the engine at its own folders without writing
// to the machine hive.
bool machineRegistry(const std::string& key, const std::string& valueName, uint32_t& type,
                     std::vector<uint8_t>& data) {
  namespace reg = kwplat::reg;
  if (const char* v = std::getenv(("KW_ZP3D_" + valueName).c_str())) {
    if (key != kZp3dRegistryKey) return false;
    type = kRegSz;
    data = reg::stringBytes(kwplat::toUtf16(v));
    return true;
  }
  std::u16string path = kwplat::toUtf16(key);
  while (!path.empty() && path.back() == u'\\') path.pop_back();  // the key's name ends in "\"
  reg::UniqueKey k;
  if (reg::openKey(reg::LocalMachine, path, reg::KeyRead, k.put()) != 0) return false;
  const std::u16string name = kwplat::toUtf16(valueName);
  uint32_t size = 0;
  if (reg::queryValue(k.get(), name, &type, nullptr, &size) != 0) return false;
  data.resize(size);
  if (reg::queryValue(k.get(), name, &type, data.data(), &size) != 0) return false;
  data.resize(size);
  return true;
}

RegistryReader& registrySetting() {
  static RegistryReader reader = machineRegistry;
  return reader;
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  if (path.empty()) return false;
  // One sized read: the HRIR file is tens of megabytes, and a byte-wise
  // stream copy of it costs more than the rest of the start-up together.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  out.resize(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
    out.clear();
    return false;
  }
  return true;
}

// The HRIR file read in place: mapping it saves copying tens of megabytes
// through the kernel into fresh memory only to parse them once.
struct MappedFile {
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() {
    if (mapping != nullptr) ::munmap(mapping, size);
  }
  bool open(const std::string& path) {
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                       fd, 0);
      if (p == MAP_FAILED) {
        ok = false;
      } else {
        mapping = p;
        size = static_cast<size_t>(st.st_size);
        data = static_cast<const uint8_t*>(p);
      }
    } else if (ok) {
      data = &empty;  // an empty file is read, and rejected by the parser
    }
    ::close(fd);
    if (!ok) {
      // Not mappable (a special file, an exhausted address space): read it.
      if (!readWholeFile(path, fallback)) return false;
      data = fallback.data();
      size = fallback.size();
    }
    return true;
  }
  void* mapping = nullptr;
  size_t size = 0;
  const uint8_t* data = nullptr;
  uint8_t empty = 0;
  std::vector<uint8_t> fallback;
};

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return {};
  return folder + "/" + name;
}

}  // namespace

std::string readRegistryString(const RegistryReader& reader, const std::string& key,
                               const std::string& valueName) {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (!reader || !reader(key, valueName, type, data) || type != kRegSz) return {};
  std::u16string text;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == u'\0') break;
    text.push_back(c);
  }
  return kwplat::toUtf8(text);
}

std::string eqConfigFileName(int32_t model) {
  static const char* const suffixes[] = {"-Yarrin.xml", "-Arvo.xml", "-Belk.xml",
                                         "-Cindra.xml", "-Dask.xml", "-Evrin.xml"};
  if (model >= 0 && model <= 5) return std::string("EqConfig") + suffixes[model];
  return "EqConfig.xml";
}

ZPSysConfig* ZPSysConfig::acquire() {
  std::lock_guard lock(configMutex());
  if (g_config == nullptr) g_config = new ZPSysConfig();
  ++g_references;
  return g_config;
}

void ZPSysConfig::release() {
  std::lock_guard lock(configMutex());
  if (g_references == 0) return;
  if (--g_references == 0) {
    delete g_config;
    g_config = nullptr;
  }
}

void ZPSysConfig::setLocalFolder(std::string folder) {
  std::lock_guard lock(settingsMutex());
  localFolderSetting() = std::move(folder);
}

void ZPSysConfig::setRegistryReader(RegistryReader reader) {
  std::lock_guard lock(settingsMutex());
  registrySetting() = reader ? std::move(reader) : RegistryReader(machineRegistry);
}

std::string ZPSysConfig::settingsDir() const {
  std::lock_guard lock(settingsMutex());
  return readRegistryString(registrySetting(), kZp3dRegistryKey, "SettingsDir");
}

std::string ZPSysConfig::calFileDir() const {
  std::lock_guard lock(settingsMutex());
  return readRegistryString(registrySetting(), kZp3dRegistryKey, "CalFileDir");
}

std::string ZPSysConfig::lookUp(const std::string& name,
                                const std::vector<std::string>& folders) const {
  std::string local;
  {
    std::lock_guard lock(settingsMutex());
    local = localFolderSetting();
  }
  const std::string first = joinPath(local, name);
  if (fileExists(first)) return first;
  for (size_t i = 0; i < folders.size(); ++i) {
    const std::string path = joinPath(folders[i], name);
    // The last place is taken whether or not the file is there, so that the
    // caller reports the miss; an empty folder is no place at all.
    if (fileExists(path) || (i + 1 == folders.size())) return path;
  }
  return {};
}

ZPSysConfig::ZPSysConfig()
    : calibrationLeft_(kHrirLength, 0.0f), calibrationRight_(kHrirLength, 0.0f) {
  calibrationLeft_[0] = 1.0f;
  calibrationRight_[0] = 1.0f;
  readSystemDataFile();
  // ready is set by the first successful equaliser load, this one or a later one.
  loadEqConfig("");
}

ZPSysConfig::~ZPSysConfig() = default;

bool ZPSysConfig::readSystemDataFile() {
  const std::string path = lookUp(kSystemDataFileName, {settingsDir()});
  MappedFile file;
  if (!file.open(path)) {
    DspLog::log(DspLog::Fatal, "zp_sysconfigvbap", 168, "%s", "ZP bin files not found! Fatal Error!");
    return false;
  }
  SystemData data;
  std::string error;
  if (!parseSystemData(file.data, file.size, data, error)) {
    DspLog::log(DspLog::Fatal, "zp_sysconfigvbap", __LINE__, "ZP bin file %s rejected: %s",
                path.c_str(), error.c_str());
    return false;
  }
  std::unique_lock lock(dataLock_);
  system_ = std::move(data);
  return true;
}

void ZPSysConfig::getHrir(int32_t k, const float*& left, const float*& right) const {
  left = right = nullptr;
  if (k < 1 || k > system_.pairCount()) return;
  const uint64_t at = uint64_t(k - 1) * system_.hrirLength;
  left = &system_.left[at];
  right = &system_.right[at];
}

void ZPSysConfig::subscribe(ConfigEvent event, const void* owner, Handler handler) {
  std::lock_guard lock(brokerLock_);
  subscriptions_[event][owner] = std::move(handler);
}

void ZPSysConfig::unsubscribe(const void* owner) {
  std::lock_guard lock(brokerLock_);
  for (auto it = subscriptions_.begin(); it != subscriptions_.end();) {
    it->second.erase(owner);
    it = it->second.empty() ? subscriptions_.erase(it) : std::next(it);
  }
}

void ZPSysConfig::raise(ConfigEvent event) {
  queue(event);
  dispatchEvents();
}

void ZPSysConfig::queue(ConfigEvent event) {
  const auto slot = static_cast<size_t>(event);
  if (ready_.load() && slot < pending_.size()) {
    uint64_t expected = 0;
    // Raised again before a dispatch: held once, in its first place.
    pending_[slot].compare_exchange_strong(expected, raiseCount_.fetch_add(1) + 1);
  }
}

void ZPSysConfig::dispatchEvents() {
  // A blocking lock: an event raised while another thread holds the broker lock
  // is dispatched as soon as it is free, by this thread if no one else got to it.
  std::lock_guard lock(brokerLock_);
  std::vector<std::pair<uint64_t, ConfigEvent>> due;
  for (size_t slot = 1; slot < pending_.size(); ++slot) {
    const uint64_t order = pending_[slot].exchange(0);
    if (order != 0) due.emplace_back(order, static_cast<ConfigEvent>(slot));
  }
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [order, event] : due) {
    const auto it = subscriptions_.find(event);
    if (it == subscriptions_.end()) continue;
    for (const auto& [owner, handler] : it->second) {
      Handler copy = handler;
      copy(event);
    }
  }
}

void ZPSysConfig::setHeadSize(float metres) {
  const float current = headSize_.load();
  if (std::isnan(metres) || std::isnan(current) || metres == current) return;
  headSize_.store(metres);
  raise(ConfigEvent::HeadSizeChanged);
}

void ZPSysConfig::storeHeadSize(float metres) {
  const float current = headSize_.load();
  if (std::isnan(metres) || std::isnan(current) || metres == current) return;
  headSize_.store(metres);
  queue(ConfigEvent::HeadSizeChanged);
}

int32_t ZPSysConfig::filterType(const std::string& name) const {
  static const std::map<std::string, int32_t> types = {
      {"AllPass", 0},  {"Peaking", 1},  {"Notch", 2},         {"LowShelf", 3},
      {"HighShelf", 4}, {"LowPass", 5}, {"HighPass", 6},      {"BandPass", 7},
      {"BandStop", 8}, {"ButterworthLP", 9}, {"ButterworthHP", 10}, {"Delay", 11}};
  const auto it = types.find(name);
  return it == types.end() ? 0 : it->second;
}

bool ZPSysConfig::loadEqConfigForModel(int32_t model) {
  const std::string name = eqConfigFileName(model);
  const std::string path = lookUp(name, {settingsDir()});
  if (!fileExists(path)) {
    DspLog::log(DspLog::Err, "zp_sysconfigeq", __LINE__, "ZP EQ file %s not found", name.c_str());
    return false;
  }
  return loadEqConfig(path);
}

bool ZPSysConfig::loadEqConfig(const std::string& requested) {
  std::string path = requested;
  if (path.empty()) {
    path = lookUp("EqConfig.xml", {settingsDir()});
    if (!fileExists(path)) {
      DspLog::log(DspLog::Fatal, "zp_sysconfigeq", 110, "%s", "ZP EQ files not found! Fatal Error!");
      return false;
    }
  }
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes)) return false;

  // Parsed into a copy and swapped in whole: a file that fails half-way leaves
  // every list as it was, so the left and right equalisers never disagree.
  EqConfigData parsed;
  {
    std::shared_lock lock(dataLock_);
    parsed = eq_;
  }
  std::string error;
  if (!parseEqConfigText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), parsed,
                         error)) {
    DspLog::log(DspLog::Err, "zp_sysconfigeq", __LINE__, "ZP EQ file %s rejected: %s",
                path.c_str(), error.c_str());
    return false;
  }
  {
    std::unique_lock lock(dataLock_);
    eq_ = std::move(parsed);
  }
  // Any good load makes the configuration ready: without this a process that
  // started without "EqConfig.xml" would never tell its engines about a model file.
  ready_.store(true);
  eqLoads().fetch_add(1);
  raise(ConfigEvent::EqConfigLoaded);
  return true;
}

uint64_t ZPSysConfig::eqLoadCount() { return eqLoads().load(); }

std::string missingDataLine(const std::string& folder) {
  if (folder.empty()) {
    std::string key = kZp3dRegistryKey;
    while (!key.empty() && key.back() == '\\') key.pop_back();
    return "3D sound unavailable: the registry value SettingsDir (HKEY_LOCAL_MACHINE\\" + key +
           ") names no data folder, so " + kSystemDataFileName + " cannot be found; playing the stereo downmix";
  }
  if (fileExists(joinPath(folder, kSystemDataFileName))) return {};
  return std::string("3D sound unavailable: no ") + kSystemDataFileName + " in the data folder " + folder +
         " (registry value SettingsDir); playing the stereo downmix";
}

bool ZPSysConfig::loadCalibrationFile(const std::u16string& wideName) {
  const std::string name = kwplat::toUtf8(wideName);
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
  if (extension != "cal") return false;
  // A name, not a path: it must not lead out of the calibration folders.
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name == "." || name == "..") {
    DspLog::log(DspLog::Err, "zp_sysconfighpcalib", __LINE__, "%s",
                "calibration file name refused: not a plain file name");
    return false;
  }
  const std::string path = lookUp(name, {calFileDir(), settingsDir()});
  if (!fileExists(path)) {
    DspLog::log(DspLog::Err, "zp_sysconfighpcalib", 99, "%s", "calibration file not found!");
    return false;
  }
  constexpr size_t kBytes = 2 * kHrirLength * sizeof(float);
  std::ifstream in(path, std::ios::binary);
  std::vector<float> both(2 * kHrirLength);
  if (!in || !in.read(reinterpret_cast<char*>(both.data()), kBytes) ||
      static_cast<size_t>(in.gcount()) != kBytes) {
    return false;
  }
  {
    std::unique_lock lock(dataLock_);
    std::copy(both.begin(), both.begin() + kHrirLength, calibrationLeft_.begin());
    std::copy(both.begin() + kHrirLength, both.end(), calibrationRight_.begin());
    calibrationLoaded_ = true;
  }
  raise(ConfigEvent::CalibrationChanged);
  return true;
}

void ZPSysConfig::storeCalibration(const float* fir) {
  {
    std::unique_lock lock(dataLock_);
    std::copy(fir, fir + kHrirLength, calibrationLeft_.begin());
    std::copy(fir + kHrirLength, fir + 2 * kHrirLength, calibrationRight_.begin());
    calibrationLoaded_ = true;
  }
  raise(ConfigEvent::CalibrationChanged);
}
