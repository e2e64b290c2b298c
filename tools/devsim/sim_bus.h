// The simulated USB bus: device models (a headset of each model, the head
// tracker, the chip makers' boot loaders), where they are plugged, their HID
// behaviour and the faults chosen for each device instance.
//
// The device simulator process serves one bus to every process; tests can drive
// a bus in process through InProcessBackend (inprocess_backend.h).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/sim_protocol.h"
#include "platform/usb/device_notifier.h"
#include "platform/usb/usb_snapshot.h"
#include "protocol/simulated_headset.h"
#include "tools/devsim/codec_chip.h"
#include "tools/devsim/avnera_chip.h"
#include "tools/devsim/bes_chip.h"
#include "tools/devsim/command_chip.h"
#include "tools/devsim/mcu_loader.h"

namespace kwsim {

struct HidFunction {
  uint8_t interfaceNumber = 0;
  std::vector<uint8_t> reportDescriptor;
};

struct AudioFunction {
  uint8_t controlInterface = 0;  // the streaming interfaces follow it
  bool playback = true;
  bool capture = false;
};

enum class Behaviour { Generic, Headset, Tracker, CodecChip };

// A plain description of one device model.
struct DeviceSpec {
  std::string model;  // "headset-1f47", "tracker"
  Behaviour behaviour = Behaviour::Generic;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t bcdDevice = 0x0100;
  std::string manufacturer;
  std::string product;
  std::string serial;
  std::vector<AudioFunction> audio;
  std::vector<HidFunction> hid;
  // HID indexed strings beyond the three USB ones (the codec chips' 41 and 50).
  std::map<uint8_t, std::string> indexedStrings;
  // The chip behind a codec-chip model, and the HID function it answers on (a
  // headset with a codec chip shows the chip's vendor interface beside its own).
  std::optional<CodecChipSpec> codecChip;
  // The command-protocol chip behind a model, answering on HID function codecHid.
  std::optional<CommandChipSpec> commandChip;
  size_t codecHid = 0;
  // A serial function (CDC ACM) after the HID ones: the Bluetooth chip's ROM
  // loader behind a COM port.
  bool serialPort = false;
  uint8_t interfaceCount() const;
  uint8_t serialInterfaceNumber() const;
};

// "headset-1f45" ... "headset-1f52", "headset-1f4a", "headset-1f4b" (the
// Cindra headset's wireless chip), "tracker", "bootloader-170d",
// "bootloader-be57", the loader identities ("loader-170d-0101@headset-1f4a";
// the Dask headset's repair identity "loader-0ecb-1f49@headset-1f4a"), the
// codec chips ("codec-2085x"), and a headset with its codec chip's interface
// ("headset-1f45+codec-2085x").
std::vector<std::string> modelNames();
// The operations a fault may be set on ("fault NAME OP CODE [ARG]"), in name order.
const std::set<std::string>& faultOperations();
std::optional<DeviceSpec> modelSpec(const std::string& model);
// The device and configuration descriptors of a model, as the device sends them.
std::vector<uint8_t> buildDescriptors(const DeviceSpec& spec);

// What the bus tells its owner; called with the bus lock held, so an
// implementation must not call back into the bus.
class IBusSink {
 public:
  virtual ~IBusSink() = default;
  // An input report as the kernel delivers it (no id byte for a device without ids).
  virtual void onReport(uint64_t handle, const std::vector<uint8_t>& raw) = 0;
  virtual void onReadError(uint64_t handle, uint32_t code) = 0;
  // The handle's device was unplugged.
  virtual void onGone(uint64_t handle) = 0;
  // Writes held by the "writeHang" fault may complete.
  virtual void onWritesReleased(uint64_t handle) = 0;
  virtual void onNotify(kwplat::usb::DeviceChange kind, const kwplat::Guid& interfaceClass,
                        const std::string& path) = 0;
};

struct WriteResult {
  uint32_t status = 0;
  size_t written = 0;
  bool hang = false;  // the write completes only when released (or cancelled)
};

class SimBus {
 public:
  SimBus();
  ~SimBus();
  SimBus(const SimBus&) = delete;
  SimBus& operator=(const SimBus&) = delete;
  void setSink(IBusSink* sink);

  // Plugs a device into `port` ("1-3", "1-2.1"; empty: the first free port of
  // the first root hub). `key` names the instance (empty: model-N). 0, or
  // InvalidParameter / AlreadyExists / FileNotFound with a reason in `why`.
  uint32_t plug(const DeviceSpec& spec, const std::string& port, const std::string& key, std::string& outKey);
  uint32_t addHub(const std::string& port, uint32_t ports, const std::string& key, std::string& outKey);
  uint32_t unplug(const std::string& key);

  kwplat::usb::Snapshot snapshot() const;
  // A GET_DESCRIPTOR request through the usbfs node of a device
  // ("/dev/bus/usb/001/004", as the snapshot numbers it), answered as the
  // device would; the fault "descriptor" fails it, "strings" stalls strings.
  uint32_t usbfsControl(const std::string& node, uint16_t wValue, uint16_t wIndex, uint16_t wLength,
                        std::vector<uint8_t>& out);

  // Faults of one device instance. Operations: open, caps, attributes, strings,
  // read (reads fail with the code), readBlock (input reports are lost), write,
  // shortWrite (arg = bytes the device takes), writeHang, getFeature, setFeature, getInput,
  // and for the topology portConnection, portDriverKey, descriptor,
  // descriptorTruncate (arg), property, hubPortCount.
  uint32_t setFault(const std::string& key, const std::string& op, uint32_t code, uint32_t arg = 0);
  uint32_t clearFaults(const std::string& key);
  uint32_t releaseWrites(const std::string& key);

  uint32_t openHid(const std::string& path, bool readWrite, kwplat::sim::SimOpenInfo& info, uint64_t& handle);
  void closeHid(uint64_t handle);
  bool handleOpen(uint64_t handle) const;
  WriteResult write(uint64_t handle, const std::vector<uint8_t>& report);
  uint32_t getFeature(uint64_t handle, const std::vector<uint8_t>& request, std::vector<uint8_t>& answer);
  // An input report asked for over the control pipe (fault "getInput").
  uint32_t getInput(uint64_t handle, const std::vector<uint8_t>& request, std::vector<uint8_t>& answer);
  uint32_t setFeature(uint64_t handle, const std::vector<uint8_t>& report);

  // Sends an input report (kernel form) to every open handle of the device's HID
  // interface `hidIndex`.
  uint32_t pushInput(const std::string& key, const std::vector<uint8_t>& raw, size_t hidIndex = 0);
  // The answer the device gives to a feature read of `data[0]`, in place of
  // the one a headset builds from its state.
  uint32_t setFeatureAnswer(const std::string& key, const std::vector<uint8_t>& data);
  // Sends the headset's input report `reportId` built from its current state.
  uint32_t emitHeadsetInput(const std::string& key, uint8_t reportId);
  // Runs f on a headset's state under the bus lock; FileNotFound for a key
  // that is not a plugged headset.
  uint32_t withHeadset(const std::string& key, const std::function<void(KW::SimulatedHeadset&)>& f);
  // Runs f on a codec chip's state under the bus lock; FileNotFound for a key
  // that is not a plugged codec chip.
  uint32_t withCodecChip(const std::string& key, const std::function<void(CodecChip&)>& f);
  // The same for a plugged command-protocol chip.
  uint32_t withCommandChip(const std::string& key, const std::function<void(CommandChip&)>& f);
  // Runs f on the microcontroller of a headset (plugged, or off the bus after
  // a power cut) under the bus lock; FileNotFound when it has none.
  uint32_t withMcu(const std::string& key, const std::function<void(McuLoader&)>& f);
  // The same for a device's Avnera wireless chip (also while its headset
  // shows another identity).
  uint32_t withAvnera(const std::string& key, const std::function<void(AvneraChip&)>& f);
  // The same for a device's Bluetooth chip.
  // `create`: a plugged device whose loader has not shown yet gets its chip
  // now, so that a fault can wait for the loader's first frame.
  uint32_t withBes(const std::string& key, const std::function<void(BesChip&)>& f, bool create = false);
  // The Bluetooth loader's serial line: 921600 baud, ten bits a byte.
  static constexpr uint32_t kSerialBytesPerSecond = 921600 / 10;
  // Answers the frames a "hold" kept back, through the device's port.
  uint32_t releaseBes(const std::string& key);
  // The COM port name ("COM3") of a plugged device's serial function.
  uint32_t comPortOf(const std::string& key, std::string& out) const;
  // Power comes back to a device a power cut took off the bus: it is plugged
  // again on its port as the model it was.
  uint32_t powerOn(const std::string& key);
  // The head tracker's orientation (w, x, y, z).
  uint32_t setOrientation(const std::string& key, float w, float x, float y, float z);
  // A scripted motion: from the next tick on, each report takes the next pose
  // of `poses` (w, x, y, z each), cycling; an empty list holds the last pose.
  uint32_t setMotion(const std::string& key, const std::vector<std::array<float, 4>>& poses);
  // The poses of a head turn about one axis ('x', 'y' or 'z'), starting at the
  // identity: out to +degrees, back through 0 to -degrees and home, as a sine
  // over `ticks` poses.
  static std::vector<std::array<float, 4>> turnPoses(char axis, float degrees, uint32_t ticks);
  // Sends an orientation report from every tracker that has tracking on; true
  // when one was sent.
  bool tick();
  std::vector<std::vector<uint8_t>> writeLog(const std::string& key) const;

  // What a headset does on its own, and what the simulator checks of its host
  // (headset_behaviour.cpp).
  //
  // The time the server should next call runTimers, or none while nothing is
  // due (no tracker or built-in tracker streams, no periodic report is set).
  std::optional<std::chrono::steady_clock::time_point> nextWake() const;
  // Sends what is due at `now`: tracker ticks, the built-in tracker's stream
  // and the headsets' periodic reports.
  void runTimers(std::chrono::steady_clock::time_point now);
  // A headset sends input report `reportId` every `every` (zero stops it).
  uint32_t reportEvery(const std::string& key, uint8_t reportId, std::chrono::milliseconds every);
  // A button on the headset: "mic", "lighting", "anc", "recenter" or "balance"
  // changes its state and sends the input report that tells the host.
  uint32_t pressButton(const std::string& key, const std::string& button);
  // Host transfers (output reports, feature reads and writes) to a headset
  // that needs 25 ms between them, and how many came sooner.
  struct Pacing {
    uint32_t transfers = 0;
    uint32_t violations = 0;
  };
  uint32_t pacing(const std::string& key, Pacing& out) const;
  // The "featureHang" fault: feature transfers of the handle's device are
  // answered only when released (or never, when the device goes).
  bool featureHangs(uint64_t handle) const;
  static constexpr std::chrono::milliseconds kPacingGap{25};
  static constexpr std::chrono::milliseconds kStreamInterval{10};

  // One command line of the simulator's language (the CLI and scenario scripts):
  // plug, unplug, hub, fault, clear, release, push, feature, emit, orient,
  // list, writes, models. 0 and a text answer, or an error and its reason.
  uint32_t command(const std::string& line, std::string& reply);

 private:
  struct Fault {
    uint32_t code = 0;
    uint32_t arg = 0;
  };
  struct Device {
    std::string key;
    DeviceSpec spec;
    bool hub = false;
    uint32_t maxchild = 0;
    std::string name;  // kernel name, from the port
    uint32_t devnum = 0;
    std::vector<std::string> hidraw;  // per spec.hid
    std::vector<uint32_t> cards;      // per spec.audio
    std::map<std::string, Fault> faults;
    std::map<uint8_t, std::vector<uint8_t>> features;
    std::vector<std::vector<uint8_t>> writes;
    bool trackingOn = false;
    int16_t q14[4] = {16384, 0, 0, 0};
    std::vector<std::array<int16_t, 4>> motion;
    size_t motionStep = 0;
    // A headset's own logic: its state and its answers to the command reports.
    std::optional<KW::SimulatedHeadset> headset;
    // Input reports sent on its own: report id -> period and when it is next due.
    struct Periodic {
      std::chrono::milliseconds every{0};
      std::chrono::steady_clock::time_point due{};
    };
    std::map<uint8_t, Periodic> periodic;
    bool paced = false;  // needs kPacingGap between host transfers
    std::chrono::steady_clock::time_point lastTransfer{};
    Pacing pacing;
    std::shared_ptr<CodecChip> chip;
    std::shared_ptr<CommandChip> commandChip;
    std::shared_ptr<McuLoader> mcu;
    std::shared_ptr<AvneraChip> avnera;  // reachable in this identity
    // The serial function: a pseudo-terminal whose other end the host opens
    // as COM<com>, and the Bluetooth chip's loader that answers on it.
    struct SerialPort {
      int master = -1;
      int slave = -1;  // held open so the master never reads as hung up
      std::string tty;  // "pts/3"
      uint32_t com = 0;
      std::shared_ptr<BesChip> chip;
      // The line's byte rate: the host's next bytes are taken from then on.
      std::chrono::steady_clock::time_point readyAt{};
    };
    std::optional<SerialPort> serial;
  };
  struct Handle {
    std::string key;
    size_t hidIndex = 0;
    bool readWrite = false;
  };

  Device* findLocked(const std::string& key);
  const Device* findLocked(const std::string& key) const;
  const Fault* faultLocked(const Device& d, const std::string& op) const;
  uint32_t plugLocked(Device d, const std::string& port, std::string& outKey, std::string& why);
  uint32_t unplugLocked(const std::string& key);
  kwplat::usb::Snapshot snapshotLocked() const;
  void notifyLocked(const std::string& deviceName, bool arrival);
  std::vector<uint64_t> handlesOfLocked(const std::string& key, std::optional<size_t> hidIndex) const;
  uint16_t featureLengthLocked(const Device& d, size_t hidIndex) const;

  mutable std::mutex mutex_;
  IBusSink* sink_ = nullptr;
  std::vector<Device> devices_;  // root hub first
  std::map<uint64_t, Handle> handles_;
  uint64_t nextHandle_ = 1;
  uint32_t nextDevnum_ = 2;
  uint32_t nextSerial_ = 1;
  std::map<std::string, uint32_t> instanceCounts_;
  std::chrono::steady_clock::time_point nextStreamTick_{};
  // Chips that keep their memory while their headset changes identity or
  // loses power, by device key; dropped when the device is unplugged.
  std::map<std::string, std::shared_ptr<McuLoader>> mcus_;
  std::map<std::string, std::shared_ptr<AvneraChip>> avneras_;
  // Devices a power cut took off the bus: key -> model and port.
  std::map<std::string, std::pair<std::string, std::string>> unpowered_;
  // A power cut: the device leaves the bus until powerOn.
  void cutPowerLocked(Device& d);
  // The device restarts on its port as `model`.
  uint32_t replugLocked(Device& d, const std::string& model);

  // Serial ports (bes_port.cpp): made when a device with a serial function is
  // plugged, served by one thread of the bus, closed by that thread after the
  // device left.
  std::map<std::string, std::shared_ptr<BesChip>> besChips_;
  uint32_t openSerialLocked(Device& d);
  void closeSerialLocked(Device& d);
  void servePorts();
  // Writes a chip's answers to its port and follows a restart or a power cut.
  void deliverLocked(Device& d, const BesChip::Output& out);
  void wakePorts();
  std::thread portThread_;
  int portWake_ = -1;
  bool portsStopping_ = false;
  std::vector<int> portsToClose_;

  // headset_behaviour.cpp
  void startBehaviourLocked(Device& d);
  void notePacingLocked(Device& d);
  bool streamingLocked() const;
  void sendInputLocked(Device& d, std::vector<uint8_t> raw);
  // The headset reports the versions its chips hold now.
  void mirrorChipVersionsLocked(Device& d);
  bool behaviourCommand(const std::vector<std::string>& a, std::string& reply, uint32_t& rc);
};

}  // namespace kwsim
