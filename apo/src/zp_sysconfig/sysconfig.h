// The configuration shared by every 3D engine of the process: the HRIR set and
// mesh, the equaliser data of the headset model, the head size and the
// headphone calibration, with change events for the parts built from them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "dsp_types.h"
#include "system_data.h"

enum class ConfigEvent : int32_t {
  SystemDataLoaded = 1,
  EqConfigLoaded = 2,
  HeadSizeChanged = 3,
  ItdEnableChanged = 4,
  CalibrationChanged = 5,
  CalibrationEnableChanged = 6,
};

// Registry type numbers the configuration distinguishes.
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr char kZp3dRegistryKey[] = "SOFTWARE\\KAV\\ZP3D\\";

// Reads one value under HKEY_LOCAL_MACHINE: its type and raw bytes (UTF-16LE for
// text). False when the key or value is missing.
using RegistryReader = std::function<bool(const std::string& key, const std::string& valueName,
                                          uint32_t& type, std::vector<uint8_t>& data)>;

// The REG_SZ text of a value, cut at its first NUL; empty on any failure or for
// any other type.
std::string readRegistryString(const RegistryReader& reader, const std::string& key,
                               const std::string& valueName);

// The one line that says why 3D sound plays as the plain stereo downmix: no
// HRIR data file in `folder` (the registry's SettingsDir; empty when unset).
// Empty when the folder holds the file.
std::string missingDataLine(const std::string& folder);

// Model numbers of the equaliser files: 0 Yarrin .. 5 Evrin; any other number
// selects the model-independent file.
std::string eqConfigFileName(int32_t model);

struct EqConfigData {
  std::string device = "Unknown";
  std::string version;
  float XOverFc = 150.0f;
  bool EnableITD = true;
  std::vector<FilterConfig> LeftDriverPre, LeftDriverPost, RightDriverPre, RightDriverPost,
      LFChannel, LeftBypass, RightBypass;
};

// Parses an equaliser document from memory into `out`, which starts from the
// current values (a missing number keeps the old value). Numbers are read in the
// C locale whatever the host process has set. False with a reason on failure;
// `out` is then not to be used.
[[nodiscard]] bool parseEqConfigText(const char* text, size_t size, EqConfigData& out,
                                     std::string& error);

class ZPSysConfig {
 public:
  using Handler = std::function<void(const ConfigEvent&)>;

  // Created by the first acquire (reads the data file and "EqConfig.xml"),
  // destroyed by the last release.
  static ZPSysConfig* acquire();
  static void release();

  // Where data files are looked for before the registry folder. The installed
  // default is the folder of the running program, not the process's current
  // folder: a file planted in whatever folder a host runs in must not replace
  // the installed data. Set before the first acquire.
  static void setLocalFolder(std::string folder);
  // The registry behind `SettingsDir` and `CalFileDir`. The default reads them
  // from the machine hive of the registry stand-in; the environment variables
  // KW_ZP3D_SettingsDir and KW_ZP3D_CalFileDir, when set, override them (as
  // REG_SZ) for tests. An empty reader restores the default.
  static void setRegistryReader(RegistryReader reader);

  // Events. Handlers run on the dispatching thread with the broker lock held:
  // they must not subscribe, unsubscribe or raise. One handler per owner and event.
  void subscribe(ConfigEvent event, const void* owner, Handler handler);
  void unsubscribe(const void* owner);
  // Queues the event (when ready) and dispatches every pending event. An event
  // raised while another thread dispatches is delivered too, never dropped: the
  // raising thread waits for the broker lock. Not for the audio thread.
  void raise(ConfigEvent event);
  // Queues the event (when ready) without dispatching: for a thread that must
  // not wait, such as the audio thread. The next dispatch from any thread
  // delivers it.
  void queue(ConfigEvent event);
  void dispatchEvents();

  // Stores the head size (metres) and raises HeadSizeChanged when it changed.
  void setHeadSize(float metres);
  // The same for the audio thread: stores the head size and only queues
  // HeadSizeChanged, which the next dispatch from any other thread delivers.
  // Takes no lock and allocates nothing. The engine's loudspeakers compare the
  // head size they rendered with at every block, so they follow it at once.
  void storeHeadSize(float metres);
  float headSize() const { return headSize_.load(); }

  bool ready() const { return ready_.load(); }
  // How many equaliser files the process has taken in: a unit that reports a
  // bad record of a file reports it once for each load, not once per engine
  // and loudspeaker that builds a chain from it.
  static uint64_t eqLoadCount();

  // The process-wide reader/writer lock of the data below.
  std::shared_mutex& dataLock() { return dataLock_; }

  // Under the data lock (shared is enough).
  const SystemData& systemData() const { return system_; }
  bool hasSystemData() const { return !system_.empty(); }
  // Pair k - 1 for the 1-based vertex index k; nulls for an index without a pair.
  void getHrir(int32_t k, const float*& left, const float*& right) const;
  const EqConfigData& eq() const { return eq_; }
  const std::vector<float>& calibrationLeft() const { return calibrationLeft_; }
  const std::vector<float>& calibrationRight() const { return calibrationRight_; }
  bool calibrationLoaded() const { return calibrationLoaded_; }
  std::atomic<bool> calibrationEnabled{false};

  // Loaders (not for the audio thread). A file that fails to load or to parse
  // changes nothing and notifies nobody.
  bool loadEqConfigForModel(int32_t model);
  bool loadEqConfig(const std::string& path);
  bool loadCalibrationFile(const std::u16string& name);
  // Takes 2 x 4096 values (left, then right) as the calibration, marks it loaded
  // and raises CalibrationChanged. Not for the audio thread.
  void storeCalibration(const float* fir);

  std::string settingsDir() const;
  std::string calFileDir() const;

  // The filter type of a "type" attribute; unknown names give AllPass.
  int32_t filterType(const std::string& name) const;

 private:
  ZPSysConfig();
  ~ZPSysConfig();

  bool readSystemDataFile();
  // localFolder/name if that file exists, else folder/name; empty when neither
  // place can hold it.
  std::string lookUp(const std::string& name, const std::vector<std::string>& folders) const;

  std::mutex brokerLock_;
  std::map<ConfigEvent, std::map<const void*, Handler>> subscriptions_;
  // Pending events with the order they were raised in (0: not pending).
  std::array<std::atomic<uint64_t>, 7> pending_{};
  std::atomic<uint64_t> raiseCount_{0};

  std::shared_mutex dataLock_;
  SystemData system_;
  EqConfigData eq_;
  std::vector<float> calibrationLeft_, calibrationRight_;
  bool calibrationLoaded_ = false;
  std::atomic<float> headSize_{0.152f};
  std::atomic<bool> ready_{false};
};
