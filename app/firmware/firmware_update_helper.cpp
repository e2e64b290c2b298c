/*
 * Runs one firmware update as a child process and relays its talk between a pipe and a callback.
 * The server must be running through init before start is called; start then files the request and
 * launches the child, and the request goes out when that child connects. Replies, a broken
 * connection and the end of the process arrive on different threads and compete to end the job,
 * and `lastState_` is the atomic gate that lets one of them win. `client_` names the single
 * connection listened to, and `run_` numbers the runs so that a delayed check from an earlier one
 * can tell it is out of date.
 */
#include "app/firmware/firmware_update_helper.h"

#include <unistd.h>

#include <QDateTime>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/debug_log.h"
#include "common/fixed_text.h"
#include "common/pipe_server.h"
#include "fwupdater/fwproto/payload.h"
#include "platform/paths.h"
#include "platform/peer_policy.h"
#include "platform/text.h"
#include "platform/win32_error.h"

namespace {

constexpr std::u16string_view kTag = u"MainApp";
constexpr std::u16string_view kHelperTag = u"VelmoraFirmwareUpdateHelper";

// The parent process of a process, from /proc (0 when unknown).
uint32_t parentOf(uint32_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(f, line)) return 0;
  // The command name stands in parentheses and may itself hold blanks or a ')', so parsing resumes
  // after the last one. From "42 (a) b) S 7 1" the rest is " S 7 1", which gives state "S" and
  // parent 7.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 1));
  std::string state;
  uint32_t ppid = 0;
  rest >> state >> ppid;
  return ppid;
}

// A header field as one line: control characters (a line break in a device
// name or a path) would forge lines of the log, so each becomes a blank.
std::string oneLine(std::string text) {
  // The cast matters where char is signed: bytes of 0x80 and above would be negative, count as
  // less than 0x20, and every non-ASCII UTF-8 letter would be blanked.
  for (char& c : text)
    if (uint8_t(c) < 0x20 || c == 0x7F) c = ' ';
  return text;
}

// The limit counts UTF-16 units before the conversion, so the UTF-8 result may be longer than
// `maxUnits` bytes.
std::string utf8Limited(std::u16string_view text, size_t maxUnits) {
  return oneLine(kwplat::toUtf8(text.substr(0, std::min(text.size(), maxUnits))));
}

}  // namespace

// Admits only the updater this bridge started: our own account, and the
// child's process id (or, in the moment between the fork and the runner
// learning the id, a child of this process).
class ChildPeerPolicy final : public kwplat::PeerPolicy {
 public:
  // Both are atomic because start and stop set them on the owner's thread while pipe threads may
  // read them or clear `starting`.
  std::atomic<uint32_t> childPid{0};
  std::atomic<bool> starting{false};
  bool allows(const kwplat::PeerCredentials& peer) const override {
    if (peer.uid != uint32_t(::geteuid())) return false;
    const uint32_t child = childPid.load();
    // A known child id decides alone, whatever `starting` says. With no id and `starting` false,
    // as after stop, every peer is refused.
    if (child != 0) return peer.pid == child;
    return starting.load() && parentOf(peer.pid) == uint32_t(::getpid());
  }
};

FirmwareUpdateHelper::FirmwareUpdateHelper() : policy_(std::make_shared<ChildPeerPolicy>()) {
  // On failure `server_` stays null, and init and start then answer BadEnvironment, so the methods
  // below test the pointer before using it.
  if (const uint32_t r = kw_initializeIpc()) {
    KW::DebugLog(kTag) << "Firmware updater: failed to initialize IPC. Error: " << r;
    return;
  }
  server_ = std::make_unique<KW::MsgIpcServer>();
  // Set before init can start the server, so that no connection is accepted without the check.
  server_->transport().setPeerPolicy(policy_);
}

FirmwareUpdateHelper::~FirmwareUpdateHelper() {
  // The server goes first because its message handler uses the runner, and the log goes last
  // because the runner's output is written to it.
  if (server_) server_->stop();
  runner_.stop();
  oemLog_.stop();
}

uint32_t FirmwareUpdateHelper::init(KW::IFirmwareUpdateCallback* callback, KW::IExeCallback* listener) {
  if (!server_) return kwplat::err::BadEnvironment;
  // Stored before the server starts, since pipe events need them from then on. They are replaced
  // even when the server turns out to be running already.
  callback_ = callback;
  listener_ = listener;
  return server_->start(uint32_t(::getpid()) + 1, this);
}

std::string FirmwareUpdateHelper::updaterPath() const {
  return updaterPath_.empty() ? kwplat::programFolder() + "/Pellith" : updaterPath_;
}

// All checks come before the first change of state, so a start refused by them leaves the earlier
// run's state, request and log as they were.
uint32_t FirmwareUpdateHelper::start(uint32_t productType, const KW::DeviceInfo& device,
                                     const std::u16string& firmwareFile, bool directly,
                                     const std::vector<int32_t>& chipIds, bool showConsole, bool testMode) {
  if (!server_ || !server_->isStarted()) return kwplat::err::BadEnvironment;
  std::error_code ec;
  const std::string file = kwplat::toUtf8(firmwareFile);
  if (!std::filesystem::is_regular_file(file, ec)) return kwplat::err::NotFound;
  // When file_size fails it returns the largest possible value, not 0, so `ec` has to be tested
  // too; such a file is also reported as Empty.
  if (std::filesystem::file_size(file, ec) == 0 || ec) return kwplat::err::Empty;
  const std::string updater = updaterPath();
  if (!std::filesystem::is_regular_file(updater, ec)) {
    KW::DebugLog(kHelperTag) << "'VelmoraFirmwareUpdateHelper' not found!";
    return kwplat::err::NotFound;
  }
  // The new number voids an exit check still waiting from the previous run. Resetting `lastState_`
  // reopens the gate, without which all replies after a finished job would be dropped, and
  // clearing `client_` lets the next connection claim the run.
  ++run_;
  lastState_ = 0;
  client_ = 0;
  {
    // The request is filed before the child exists because the child may connect on a pipe thread
    // before the runner's start has returned.
    std::lock_guard l(requestMutex_);
    request_.productType = productType;
    request_.device = device;
    request_.firmwareFile = firmwareFile;
    request_.chipIds = chipIds;
    request_.directly = directly;
    request_.testMode = testMode;
    requestPending_ = true;
  }
  const QStringList arguments{QStringLiteral("-id"), QString::number(server_->id())};

  oemLog_.stop();
  const std::string logPath = oemLogPath();
  // A log that cannot be opened is only noted; the update goes ahead without it.
  const uint32_t logStarted = logPath.empty() ? kwplat::err::PathNotFound : oemLog_.start(logPath, kOemLogSizeLimit);
  if (logStarted)
    KW::DebugLog(kHelperTag) << "Failed to start 'FileWriter'. Error: " << logStarted;
  else
    (void)oemLog_.write(oemLogHeader(productType, device, firmwareFile));

  runner_.stop();
  runner_.setShowWindow(showConsole);
  // The old id must be cleared before the launch: while it is nonzero the policy compares against
  // it alone and would turn the new child away. From here until the new id is stored below, the
  // parent check admits the child.
  policy_->childPid = 0;
  policy_->starting = true;
  const uint32_t r = runner_.start(QString::fromStdString(updater), arguments, QString(), this);
  policy_->childPid = runner_.processId();
  if (r) {
    // No child will come, so the parent check is closed again.
    policy_->starting = false;
    oemLog_.stop();
  }
  return r;
}

uint32_t FirmwareUpdateHelper::startWithImage400(const KW::DeviceInfo& d, const std::u16string& f, bool sc, bool tm) {
  return start(kProductBelk, d, f, false, {0}, sc, tm);
}
uint32_t FirmwareUpdateHelper::startWithImage600Dongle(const KW::DeviceInfo& d, const std::u16string& f, bool sc,
                                                       bool tm) {
  // For this product the dongle is chip 1 and the headset chip 0, so each wrapper passes a fixed
  // list of one.
  return start(kProductCindra, d, f, false, {1}, sc, tm);
}
uint32_t FirmwareUpdateHelper::startWithImage600Headset(const KW::DeviceInfo& d, const std::u16string& f, bool sc,
                                                        bool tm) {
  return start(kProductCindra, d, f, false, {0}, sc, tm);
}
uint32_t FirmwareUpdateHelper::startWithImage800Dongle(const KW::DeviceInfo& d, const std::u16string& f, bool sc,
                                                       bool tm) {
  return start(kProductDask, d, f, false, {1}, sc, tm);
}
uint32_t FirmwareUpdateHelper::startWithImage800Headset(const KW::DeviceInfo& d, const std::u16string& f,
                                                        const std::vector<int32_t>& chips, bool sc, bool tm) {
  // Here the caller picks the headset's chips, while the dongle of the same product is fixed to
  // chip 1.
  return start(kProductDask, d, f, false, chips, sc, tm);
}
uint32_t FirmwareUpdateHelper::startWithImage1000(const KW::DeviceInfo& d, const std::u16string& f,
                                                  const std::vector<int32_t>& chips, bool sc, bool tm) {
  return start(kProductEvrin, d, f, false, chips, sc, tm);
}

void FirmwareUpdateHelper::setExitOnError(bool exitOnError) {
  // The value is copied into the request when the updater connects, not in start, so a change made
  // between the two still takes effect.
  std::lock_guard l(requestMutex_);
  exitOnError_ = exitOnError;
}

void FirmwareUpdateHelper::stop() {
  busy_ = false;
  // Voids a pending exit check, which would otherwise report the stopped job as lost. As the
  // server is stopped too, init has to run again before the next start.
  ++run_;
  if (server_) server_->stop();
  policy_->starting = false;
  policy_->childPid = 0;
  runner_.stop();
  oemLog_.stop();
}

std::string FirmwareUpdateHelper::oemLogPath() {
  std::string folder;
  if (kwplat::suiteFolder(kwplat::SuiteFolder::Logs, folder)) return {};
  return folder + "/PellithOEM.log";
}

std::string FirmwareUpdateHelper::oemLogHeader(uint32_t productType, const KW::DeviceInfo& device,
                                               const std::u16string& file) {
  const char* product = "Unknown";
  // An unlisted number is logged as "Unknown" and does not hinder the update.
  switch (productType) {
    case 300: product = "VelmoraArvo"; break;
    case 400: product = "VelmoraBelk"; break;
    case 600: product = "VelmoraCindra"; break;
    case 800: product = "VelmoraDask"; break;
    case 1000: product = "VelmoraEvrin"; break;
    default: break;
  }
  const std::string slashes(49, '/');
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
  std::string h = "\r\n" + slashes + "\r\n";
  h += "// " + now.toStdString() + "\r\n";
  h += std::string("// Product: ") + product + "\r\n";
  // The ids are written in decimal, so a product id of 0x1F46 appears as PID:8006. Name and serial
  // number are cut to 128 units each, while the firmware path below keeps its full length.
  h += "// " + utf8Limited(KW::fieldText(device.name), 128) + " VID:" + std::to_string(device.vendorId) +
       " PID:" + std::to_string(device.productId) + " Serial:" + utf8Limited(KW::fieldText(device.serialNumber), 128) +
       "\r\n";
  h += "// Firmware: " + oneLine(kwplat::toUtf8(file)) + "\r\n";
  h += slashes + "\r\n\r\n";
  return h;
}

void FirmwareUpdateHelper::onClientConnected(uint32_t clientId) {
  // One connection per run gets the request; a second one (even from the
  // child) is let go.
  uint32_t none = 0;
  // Comparing and setting in one atomic step means that of two clients connecting together just
  // one finds 0 and claims the run.
  if (!client_.compare_exchange_strong(none, clientId)) {
    KW::DebugLog(kTag) << "Firmware updater: a second connection was refused. Client: " << clientId;
    if (server_) (void)server_->disconnectClient(clientId);
    return;
  }
  fwproto::UpdateRequest request;
  bool pending = false;
  {
    std::lock_guard l(requestMutex_);
    // Copied and cleared under the lock, so a request is handed out once, and the lock is released
    // before the send.
    request = request_;
    request.exitOnError = exitOnError_;
    pending = requestPending_;
    request_ = fwproto::UpdateRequest{};
    requestPending_ = false;
  }
  policy_->starting = false;
  // `client_` keeps this client's id, so further connections are refused until the next start
  // resets it.
  if (!pending) {
    KW::DebugLog(kTag) << "Firmware updater: no request for client " << clientId;
    if (server_) (void)server_->disconnectClient(clientId);
    return;
  }
  // Set before the send, so that a quick final reply cannot clear it first and have it set again
  // afterwards.
  busy_ = true;
  const std::string payload = fwproto::encodeTextPayload(fwproto::buildUpdateRequestText(request));
  if (const uint32_t r = server_->send(clientId, fwproto::kTextUtf16, fwproto::kOperationSet, payload.data(),
                                       payload.size()))
    KW::DebugLog(kTag) << "Firmware updater: failed to send data (client was connected). Error: " << r;
}

void FirmwareUpdateHelper::onMessageReceived(uint32_t clientId, uint8_t dataType, uint8_t, const char* data,
                                             size_t size) {
  if (clientId != client_.load()) return;
  if (dataType != fwproto::kTextUtf16) {
    KW::DebugLog(kTag) << "Firmware updater: invalid message format!";
    return;
  }
  std::u16string text;
  if (const uint32_t r = fwproto::decodeTextPayload(dataType, data, size, text)) {
    KW::DebugLog(kTag) << "Firmware updater: failed to parse received bytes. Error: " << r;
    return;
  }
  fwproto::ParsedReply reply;
  if (!fwproto::parseReply(text, reply)) return;
  // A job that already ended (or was reported lost) takes no more replies.
  int32_t state = lastState_.load();
  // If another thread changes the state between the load and the exchange, the exchange fails,
  // reloads `state` and the test runs again. A job just reported lost therefore ends the loop with
  // a return and its late reply is not delivered.
  do {
    if (state == fwproto::kStateCompleted || state == fwproto::kStateError) return;
  } while (!lastState_.compare_exchange_weak(state, reply.state));
  KW::IFirmwareUpdateCallback* cb = callback_.load();
  if (!cb) return;
  fwproto::deliverReply(reply, *cb);
  if (reply.state == fwproto::kStateCompleted) {
    runner_.wakeReaders();
    (void)server_->disconnectClient(clientId);
    // After an error reply the flag stays set until onClientDisconnected or stop clears it.
    busy_ = false;
  } else if (reply.state == fwproto::kStateError) {
    (void)server_->disconnectClient(clientId);
  }
}

void FirmwareUpdateHelper::onClientDisconnected(uint32_t clientId, uint32_t error, uint32_t extendedError) {
  if (clientId != client_.load()) return;
  busy_ = false;
  KW::DebugLog(kTag) << "Firmware updater: client was disconnected. Client: " << clientId << ". Error: " << error
                     << ". Extended error: " << extendedError;
  // Only a job whose last reply showed it under way is reported here. If the client leaves before
  // any reply, the report is left to onProcessExit.
  const int32_t s = lastState_.load();
  if (s == fwproto::kStateStarted || s == fwproto::kStateChipStarted || s == fwproto::kStateChipProgress ||
      s == fwproto::kStateChipCompleted)
    reportLost(kUpdaterLostError, u"Client was disconnected");
}

void FirmwareUpdateHelper::onIpcError(uint32_t clientId, uint32_t error, uint32_t extendedError) {
  KW::DebugLog(kTag) << "Firmware updater: IPC error occurred. Client: " << clientId << ". Error: " << error
                     << ". Extended error: " << extendedError;
}

void FirmwareUpdateHelper::reportLost(int32_t error, const std::u16string& message) {
  int32_t s = lastState_.load();
  // The disconnect handler and the exit timer may both get here; the one whose exchange succeeds
  // reports, and the other finds Completed and returns. The error is delivered before the
  // completion, whose zero counts say that nothing was finished.
  do {
    if (s == fwproto::kStateCompleted || s == fwproto::kStateError) return;
  } while (!lastState_.compare_exchange_weak(s, fwproto::kStateCompleted));
  busy_ = false;
  if (KW::IFirmwareUpdateCallback* cb = callback_.load()) {
    cb->onUpdateError(error, 0, message);
    cb->onUpdateCompleted(0, 0);
  }
}

void FirmwareUpdateHelper::queueOutput(const char* data, size_t size) {
  if (!oemLog_.running()) return;
  // Only the text before the first NUL is logged: of the five bytes "ab\0cd" it writes "ab". The
  // listener still gets the whole block.
  size_t n = 0;
  while (n < size && data[n] != '\0') ++n;
  (void)oemLog_.write(std::string(data, n));
}

void FirmwareUpdateHelper::onStdOutData(uint32_t processId, const char* data, size_t size) {
  queueOutput(data, size);
  if (listener_) listener_->onStdOutData(processId, data, size);
}

void FirmwareUpdateHelper::onStdErrData(uint32_t processId, const char* data, size_t size) {
  queueOutput(data, size);
  if (listener_) listener_->onStdErrData(processId, data, size);
}

void FirmwareUpdateHelper::onProcessExit(uint32_t processId, uint32_t exitCode, uint32_t error,
                                         uint32_t extendedError) {
  oemLog_.stop();
  // A child that ended without ever connecting would otherwise leave the parent check open.
  policy_->starting = false;
  if (listener_) listener_->onProcessExit(processId, exitCode, error, extendedError);
  // The runner was stopped on purpose, so there is no loss to report.
  if (extendedError == ExeRunner::kStoppedExtendedError) return;
  // An updater that ended (or never started) without a final reply would leave
  // the wizard waiting for good. Its last replies may still be on their way
  // through the pipe, so look again a moment later.
  const uint64_t run = run_.load();
  std::u16string message = kwplat::toUtf16(
      error ? "The firmware updater could not be started. Error: " + std::to_string(error)
            : "The firmware updater ended before the update finished. Exit code: " + std::to_string(exitCode));
  // With `runner_` as context object the timer is dropped when the runner is destroyed, so the
  // lambda cannot outlive the bridge. If run 4 ended and start or stop has since made it 5, the
  // check does nothing.
  QTimer::singleShot(exitGraceMs_, &runner_, [this, run, message] {
    if (run_.load() != run) return;
    const uint32_t client = client_.load();
    // A client still connected may yet deliver its replies, and its disconnect is then judged in
    // onClientDisconnected. If the final reply has already arrived, reportLost returns without a
    // call.
    if (client != 0 && server_ && server_->isClientConnected(client)) return;
    reportLost(kUpdaterLostError, message);
  });
}

void FirmwareUpdateHelper::onProcessError(uint32_t processId, uint32_t error, uint32_t extendedError) {
  // Passed on only; whether the job is lost is decided in onProcessExit.
  if (listener_) listener_->onProcessError(processId, error, extendedError);
}
