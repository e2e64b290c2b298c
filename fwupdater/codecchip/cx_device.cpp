/*
 * Drives audio codec chips over HID, from single memory bytes up to S37 patches and whole EEPROM
 * images. A HidLink owns an open device and a reader thread that sorts incoming reports between
 * handlers and a queue; MemoryAccess cuts a transfer into reports, sends them through the link and
 * takes the answers off that queue. The patch code sits above it: it parses a file, checks it
 * against the chip, then writes and reads back, sparing ranges held in ignores_.
 * Auto-configuration has to run before patching, since it finds the EEPROM size and adjusts the
 * region and parameter tables the rest relies on.
 */
#include "fwupdater/codecchip/cx_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "fwupdater/codecchip/cx_command.h"
#include "fwupdater/codecchip/cx_trace.h"
#include "platform/thread.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace cxhid {

// Polled with try_lock rather than a timed mutex: ThreadSanitizer does not see
// the clock-based lock a timed mutex takes, and then reports every unlock of it
// as a fault.
bool lockWithin(std::recursive_mutex& m, std::chrono::milliseconds wait) {
  // The deadline is checked after a failed try, so a wait of zero still makes one attempt. A
  // thread that already holds the recursive mutex gets it again at once. On true the caller owns a
  // lock it must release.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!m.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      trace::emit(trace::Error, "WaitForSingleObject(MUTEX, WAIT_TIMEOUT)");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// One object for the whole process. A device copies it when it is constructed, so a change here
// reaches devices created later and not those that exist.
TransferSettings& defaultTransferSettings() {
  static TransferSettings settings;
  return settings;
}

// ---------------------------------------------------------------- HidLink

HidLink::HidLink(std::unique_ptr<kwplat::hid::IHidDevice> device) : device_(std::move(device)) {
  // Started in the constructor's body, when the members are initialised, because pump() uses the
  // mutexes and the queue from its first report on.
  reader_ = kwplat::startThread([this] { pump(); });
}

// The reader sits in a blocking device read, so the cancel has to come before the join; the failed
// read is what makes pump() leave its loop.
HidLink::~HidLink() {
  device_->cancel();
  if (reader_.joinable()) reader_.join();
}

// Runs on the reader thread until a device read fails. A report goes either to the handler for its
// id or to the queue that read() empties. While a handler runs no further report is taken from the
// device, so a slow handler holds up read() as well.
void HidLink::pump() {
  std::vector<uint8_t> buf(512);
  for (;;) {
    size_t n = 0;
    const uint32_t r = device_->read(buf, n);
    // The first byte is the report id. An id without a handler slot, or an empty report, goes
    // straight to the queue, where read() counts it as foreign if it is not the one wanted.
    if (r == err::Success && n > 0 && buf[0] < kHandlerIds) {
      std::lock_guard call(callMutex_);
      InputHandler h;
      {
        std::lock_guard lock(mutex_);
        // The handler is copied under mutex_ and called after its release, so queue users are not
        // blocked during the call. callMutex_ stays held, which is what lets setHandler wait for
        // the call to end.
        h = handlers_[buf[0]];
      }
      if (h) {
        h(std::span<const uint8_t>(buf.data(), n));
        continue;
      }
    }
    std::lock_guard lock(mutex_);
    if (r != err::Success) {
      // Reports already queued can still be read after this; read() hands out the device's error
      // once the queue is empty.
      ended_ = true;
      endError_ = r;
      cv_.notify_all();
      return;
    }
    // When nobody reads, the oldest report gives way to the new one, so the queue cannot grow
    // without bound.
    if (queue_.size() >= kQueueLimit) queue_.pop_front();
    queue_.emplace_back(buf.begin(), buf.begin() + static_cast<long>(n));
    cv_.notify_all();
  }
}

// An empty handler sends the reports of that id to the queue again. An id beyond the table is
// ignored without an error.
void HidLink::setHandler(uint8_t id, InputHandler handler) {
  if (id >= kHandlerIds) return;
  {
    std::lock_guard lock(mutex_);
    handlers_[id] = std::move(handler);
  }
  // A call of the old handler in progress ends before we return.
  std::lock_guard call(callMutex_);
}

int HidLink::getInputReport(std::span<uint8_t> data, size_t& count) {
  count = 0;
  const uint32_t r = device_->getInputReport(data, count);
  if (r == err::Success) return rc::Ok;
  kwplat::setLastError(r);
  trace::emit(trace::Error | trace::Io, "HidD_GetInputReport");
  return rc::NoInputReport;
}

// Throws away stale reports before a new transfer. If there were some, the late answer that owed_
// stands for is taken to be among them; with an empty queue it may still be on its way, so owed_
// stays set.
void HidLink::flush() {
  std::lock_guard lock(mutex_);
  if (!queue_.empty()) owed_ = false;
  queue_.clear();
}

int HidLink::write(std::span<const uint8_t> report, const TransferSettings& s) {
  for (uint32_t attempt = 1;; ++attempt) {
    size_t written = 0;
    const uint32_t r = device_->writeWithin(report, written, s.writeWait);
    if (r == err::Success && written == report.size()) return rc::Ok;
    // A write the device did not take in time was withdrawn and is sent
    // again, as a general failure is; the attempts bound both, so a device
    // that never takes a report costs at most attempts x the write wait.
    if (r == err::Timeout) ++timedOut_;
    // With writeAttempts of 3, failures 1 and 2 are retried and the third is final. Other errors
    // end the loop at once, and so does a write that succeeded with fewer bytes than the report
    // has.
    if ((r != err::GenFailure && r != err::Timeout) || attempt >= s.writeAttempts) {
      kwplat::setLastError(r);
      trace::emit(trace::Error | trace::Io, "GetOverlappedResult::WriteFile");
      return rc::OutputNotSent;
    }
    trace::value(trace::Io, "GetOverlappedResult::RetryWrite", static_cast<long>(attempt));
    // A time-out has already used up the write wait, so the extra pause is for general failures.
    if (r == err::GenFailure) std::this_thread::sleep_for(s.attemptPause);
  }
}

// Takes reports off the queue until one with the wanted id turns up; the others are dropped and
// counted. Fails on a time-out, when the device has gone, or after too many foreign reports.
int HidLink::read(uint8_t id, std::span<uint8_t> out, size_t& count, const TransferSettings& s) {
  count = 0;
  uint32_t unexpected = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    // The wait starts afresh for each report, so with foreign reports in between a call can last
    // several times readWait.
    if (!cv_.wait_for(lock, s.readWait, [&] { return !queue_.empty() || ended_; })) {
      // Remembers that an answer is outstanding. Without this the next call could take the late
      // answer to this request for its own.
      owed_ = true;
      return rc::NoInputReport;
    }
    if (queue_.empty()) {
      // The device is gone: no read can be issued on it any more. The sinks
      // are the program's; they are not called under the link's lock.
      const uint32_t gone = endError_;
      lock.unlock();
      kwplat::setLastError(gone);
      trace::emit(trace::Error | trace::Io, "ReadFile");
      return rc::NoInputReport;
    }
    std::vector<uint8_t> report = std::move(queue_.front());
    queue_.pop_front();
    if (!report.empty() && report[0] == id) {
      if (owed_) {
        // After a time-out the answer given up on may come now, just ahead of
        // this request's: a report of the same id right behind is the newer
        // one, and the older is dropped.
        owed_ = false;
        // Keeps the last of several adjacent reports with this id. If no newer one comes, the loop
        // costs one more readWait before the report in hand is returned.
        while (cv_.wait_for(lock, s.readWait, [&] { return !queue_.empty() || ended_; }) && !queue_.empty() &&
               !queue_.front().empty() && queue_.front()[0] == id) {
          report = std::move(queue_.front());
          queue_.pop_front();
          ++late_;
        }
      }
      // A report longer than the caller's buffer is cut, and count tells how many bytes were
      // copied.
      count = std::min(report.size(), out.size());
      std::copy_n(report.begin(), count, out.begin());
      return rc::Ok;
    }
    ++foreign_;
    trace::value(trace::Io, "ReadInputReport: Got unexpected report", report.empty() ? 0L : long{report[0]});
    // With a limit of 3 the fourth foreign report ends the read.
    if (++unexpected > s.unexpectedReports) {
      trace::value(trace::Io, "ReadInputReport: Exceeded allowed read attempts",
                   static_cast<long>(unexpected));
      return rc::NoInputReport;
    }
  }
}

// ---------------------------------------------------------------- device

CxAudioHidDevice::CxAudioHidDevice(int chipType, uint32_t flags, CxHidInterface record, std::unique_ptr<HidLink> link)
    : chipType_(chipType), flags_(flags), record_(std::move(record)), link_(std::move(link)) {
  settings_ = defaultTransferSettings();
  // The clamp keeps the table index in range for an unknown chip type, which then borrows the
  // nearest row; MemoryAccess still refuses a type outside 0 to 8.
  row_ = kChipTypes[static_cast<size_t>(std::clamp(chipType, 0, kChipTypeCount - 1))];
  // A copy of the table's regions, so that later changes to payload, pauses and access bits stay
  // with this device.
  if (row_.regions) regions_ = *row_.regions;
  for (int i = 0; i < kParameterCount; ++i) params_[static_cast<size_t>(i)] = layoutParameter(chipType, i);
  if (flags & kFlagForced2070x) {
    // A CX20562-like part that runs CX2070x firmware: one-byte reports with a
    // checksum, every write answered.
    row_.protocol = 0x70;
    // Regions 0 to 2 move one byte per report, regions 3 and 4 two bytes. Region 5 gets payload 0,
    // which MemoryAccess answers with AccessOrLength.
    for (int r = 0; r < 6; ++r) {
      RegionDesc& d = regions_[static_cast<size_t>(r)];
      if (r <= 2) {
        d.endLimit = 0x1FFF;
        d.payload = 1;
        d.outOffset = 4;
        d.inOffset = 2;
      } else if (r <= 4) {
        d.endLimit = 0x1FFF;
        d.payload = 2;
        d.outOffset = 3;
        d.inOffset = 1;
      } else {
        d.endLimit = 0;
        d.payload = 0;
        d.outOffset = 0;
        d.inOffset = 0;
      }
    }
    // Bit 0 allows reading and bit 1 writing, so the EEPROM region is opened for both.
    regions_[0].access |= 3;
  }
}

// The handler is detached while the links still exist. Since setHandler waits for a call in
// progress, the program's handler is not running once this has returned.
CxAudioHidDevice::~CxAudioHidDevice() { (void)StopInputReportThread(); }

uint32_t CxAudioHidDevice::AddRef() { return ++refs_; }

// The count is kept in a local because the object may be gone by the return. A caller that gets 0
// must not touch the device again.
uint32_t CxAudioHidDevice::Release() {
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// The result is dropped, so a device whose auto-configuration failed is still usable for raw
// access; methods that need the EEPROM size check it themselves.
void CxAudioHidDevice::Start() { (void)AutoConfigure(); }

// A user value of 0 leaves the stored one in place, and the former value is returned. The transfer
// callback shares the same user value, so setting it for one changes it for both.
uintptr_t CxAudioHidDevice::SetProgressCallback(uintptr_t user, ProgressCallback cb) {
  const uintptr_t old = user_;
  if (user) user_ = user;
  progress_ = std::move(cb);
  return old;
}

void CxAudioHidDevice::SetTransferCallback(uintptr_t user, ProgressCallback cb) {
  if (user) user_ = user;
  transfer_ = std::move(cb);
}

// An index out of range gives -1, the same value that marks a parameter the chip does not have,
// such as a missing firmware version address.
int32_t CxAudioHidDevice::GetParameter(int index) {
  if (index < 0 || index >= kParameterCount) return -1;
  return params_[static_cast<size_t>(index)];
}

// Returns the former value, so a caller can put it back later.
int32_t CxAudioHidDevice::SetParameter(int index, int32_t value) {
  if (index < 0 || index >= kParameterCount) return -1;
  return std::exchange(params_[static_cast<size_t>(index)], value);
}

// Starts no thread of its own: the handler runs on the reader thread of the chosen link. One
// handler is active per device, so a second call replaces the first, even for another id.
int CxAudioHidDevice::StartInputReportThread(uint8_t id, InputReportHandler handler) {
  if (chipType_ != 6 && chipType_ != 7 && chipType_ != 8) return rc::NotSupported;
  if (id >= HidLink::kHandlerIds) return rc::MissingName;
  if (!link_ || !handler) return rc::NullBuffer;
  (void)StopInputReportThread();
  HidLink* link = extra_.empty() ? link_.get() : extra_.front().link.get();
  // The handler gets the payload without the id byte but a size that includes it: a report of 5
  // bytes arrives as a span of 4 and a size of 5. Reading report[0] is in order because pump()
  // sends empty reports to the queue.
  link->setHandler(id, [id, handler = std::move(handler)](std::span<const uint8_t> report) {
    handler(id, report[0], report.subspan(1), report.size());
  });
  inputId_ = id;
  inputLink_ = link;
  return rc::Ok;
}

// Harmless when nothing is running. Otherwise it returns after a handler call in progress has
// ended, because setHandler waits for that.
int CxAudioHidDevice::StopInputReportThread() {
  if (inputId_ < 0 || !inputLink_) return rc::Ok;
  inputLink_->setHandler(static_cast<uint8_t>(inputId_), nullptr);
  inputId_ = -1;
  inputLink_ = nullptr;
  return rc::Ok;
}

int CxAudioHidDevice::WriteReport(std::span<const uint8_t> report) {
  if (!link_) return rc::OutputNotSent;
  // Counts the reports handed to the link, including those that fail; the received counter goes up
  // on success alone.
  ++reportsSent_;
  return link_->write(report, settings_);
}

int CxAudioHidDevice::ReadMainInputReport(uint8_t id, std::span<uint8_t> out, size_t& count) {
  count = 0;
  if (!link_) return rc::NoInputReport;
  const int r = link_->read(id, out, count, settings_);
  if (r == rc::Ok) ++reportsReceived_;
  return r;
}

// Moves a block in pieces of the region's payload size, one report after the other. Option 0x10 on
// a write asks for each byte to be compared. A mismatch does not change the result: it shows in
// the status's errorCount, so a caller that verifies has to pass a status and check it.
int CxAudioHidDevice::MemoryAccess(uint32_t direction, uint32_t regionNo, uint32_t options, uint32_t address,
                                   uint32_t length, uint8_t* buffer, uint32_t bufferLength, TransferStatus* status) {
  // A codec behind a tunnel has no HID link, so this branch must come before the code below uses
  // link_.
  if (regs_) return TunnelAccess(direction, regionNo, address, length, buffer, bufferLength);
  if (chipType_ < 0 || chipType_ > 8) return rc::UnknownChip;
  if (!row_.regions) return rc::InvalidArgument;
  if (direction > 1) return rc::InvalidArgument;
  if (regionNo > 5) return rc::RegionNumber;
  const RegionDesc& reg = regions_[regionNo];
  if ((direction == 0 && !(reg.access & 1)) || (direction == 1 && !(reg.access & 2))) return rc::AccessOrLength;
  // This limits where a transfer may start; endLimit below limits where it may end.
  if (address < reg.lowest || address > reg.highest) return rc::AddressRange;
  if (length == 0) return rc::AccessOrLength;
  // Computed in 64 bits so that a large length cannot wrap past the check. With endLimit 0x1FFF,
  // address 0x1FFF takes length 1 but not 2.
  if (uint64_t{address} + length - 1 > reg.endLimit) return rc::AddressRange;
  if (!buffer) return rc::NullBuffer;
  if (bufferLength == 0) return rc::ZeroBuffer;
  if (reg.payload == 0) return rc::AccessOrLength;

  if (!lockWithin(transferMutex_, settings_.mutexWait)) return rc::SystemCall;
  // Takes over the lock lockWithin already obtained, so that every return below releases it.
  std::unique_lock lock(transferMutex_, std::adopt_lock);

  // A read is cut to the buffer. A write keeps its length and goes round the buffer again instead.
  if (direction == 0) length = std::min(length, bufferLength);
  TransferStatus st{};
  st.size = sizeof st;
  st.direction = direction;
  st.region = regionNo;
  st.requested = length;
  st.remaining = length;
  const bool answered = row_.protocol & kProtoEveryWriteAnswered;
  const bool verify = direction == 1 && (options & 0x10);
  const size_t outLen = std::min<size_t>(record_.outputLength, kReportBuffer);
  uint32_t at = address, srcIndex = 0;
  int result = rc::Ok;
  // Answers left over from an earlier, abandoned transfer would otherwise be taken for the answer
  // to the first report here.
  link_->flush();
  while (st.remaining > 0) {
    // The last piece may be shorter: 26 bytes at payload 8 go as 8, 8, 8 and 2.
    const uint8_t payload = static_cast<uint8_t>(std::min<uint32_t>(reg.payload, st.remaining));
    std::array<uint8_t, 60> data{};
    if (direction == 1)
      for (uint8_t i = 0; i < payload; ++i) data[i] = buffer[(srcIndex + i) % bufferLength];
    MemoryReportRequest req;
    req.protocol = row_.protocol;
    req.region = &reg;
    req.writeBit = row_.writeBit;
    req.region3Bit = row_.region3Bit;
    req.region0Bit = row_.region0Bit;
    req.region5Bit = row_.region5Bit;
    req.write = direction == 1;
    req.options = options;
    req.address = at;
    req.payload = payload;
    req.data = std::span<const uint8_t>(data.data(), payload);
    auto report = buildMemoryReport(req);
    result = WriteReport(std::span<const uint8_t>(report.data(), outLen));
    if (result == rc::Ok) {
      // Some chips need time after a report, so the pause comes before the answer is awaited or
      // the next piece is sent.
      const uint32_t pause = direction == 1 ? reg.writePauseMs : reg.readPauseMs;
      if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    if (result == rc::Ok && verify && !answered) {
      // Ask for the bytes back: the same report without the write bit.
      req.write = false;
      auto readBack = buildMemoryReport(req);
      result = WriteReport(std::span<const uint8_t>(readBack.data(), outLen));
      if (result == rc::Ok && reg.readPauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(reg.readPauseMs));
    }
    std::array<uint8_t, kReportBuffer> in{};
    // A chip that answers each write has its answer fetched even without verification. Left in the
    // queue, it would be taken for the answer to the next report.
    if (result == rc::Ok && (direction == 0 || answered || verify)) {
      size_t got = 0;
      result = ReadMainInputReport(reg.inId, std::span<uint8_t>(in.data(), record_.inputLength), got);
    }
    if (result != rc::Ok) {
      st.lastReportBytes = 0;
      break;
    }
    st.verified = 0;
    if (verify) {
      // The entries describe the current report alone, while errorCount and mismatchCount add up
      // over the whole transfer.
      std::memset(st.entries, 0, sizeof st.entries);
      for (uint8_t i = 0; i < payload; ++i) {
        const uint8_t back = reg.inOffset + i < in.size() ? in[reg.inOffset + i] : 0;
        if (back != data[i]) {
          ++st.errorCount;
          ++st.mismatchCount;
          if (i < 60) st.entries[i] = {1, at + i, data[i], back, {0, 0}};
        }
      }
      st.verified = 1;
    }
    // During the loop these name the piece just moved, for the transfer callback. After the loop
    // they are set to the whole range.
    st.firstAddress = at;
    st.lastAddress = at + payload - 1;
    st.lastReportBytes = payload;
    for (uint8_t i = 0; i < payload && i < 60; ++i)
      st.data[i] = direction == 1 ? data[i] : (reg.inOffset + i < in.size() ? in[reg.inOffset + i] : 0);
    if (direction == 0)
      for (uint8_t i = 0; i < payload; ++i) buffer[srcIndex + i] = in[reg.inOffset + i];
    srcIndex += payload;
    st.done += payload;
    st.remaining -= payload;
    at += payload;
    // A non-zero return stops the transfer. The piece just moved is already counted in done, so
    // the caller knows how far it got.
    if (transfer_ && transfer_(user_, st.done, &st)) {
      result = rc::Stopped;
      break;
    }
  }
  // For the caller the range is everything moved: address 0x20 with 26 bytes done ends at 0x39.
  st.firstAddress = address;
  st.lastAddress = address + st.done - 1;
  if (status) {
    // The caller's size field limits the copy, with 0 meaning the full structure, as in
    // ApplyPatch.
    const size_t n = std::min<size_t>(status->size ? status->size : sizeof st, sizeof st);
    std::memcpy(status, &st, n);
  }
  return result;
}

int CxAudioHidDevice::MemoryReadByte(uint32_t address, uint8_t& out) { return RegionRead(1, 0, address, 1, &out, 1); }

int CxAudioHidDevice::MemoryWriteByte(uint32_t address, uint8_t value) {
  return RegionWrite(1, 0, address, 1, &value, 1);
}

// Hands over a buffer of one byte for count bytes; the write loop in MemoryAccess takes its source
// index modulo the buffer length and so repeats that byte.
int CxAudioHidDevice::RegionFill(uint32_t region, uint32_t address, uint32_t count, uint8_t value) {
  return RegionWrite(region, 0, address, count, &value, 1);
}

// ---------------------------------------------------------------- start-up

int CxAudioHidDevice::ReadHeader() { return EepromRead(0x20, 26, header_.data(), 26); }

// Code 0 with the magic at 0xFF means no EEPROM; a code whose size the EEPROM
// region cannot address is not one this chip ever wrote.
bool CxAudioHidDevice::sizeCodePlausible(uint8_t code) const {
  // Code c stands for 1 << (c + 8) bytes. In a region that ends at 0x1FFF code 5, 8192 bytes,
  // still fits and code 6 does not.
  return code >= 1 && code <= 23 && (uint64_t{1} << (code + 8)) <= uint64_t{regions_[0].endLimit} + 1;
}

// Finds out whether an EEPROM is there, whether it is valid and how large it is, then reads the
// header and fits the report size to the chip. A failure to read the first two bytes or a valid
// EEPROM's header is returned; the later queries are optional and leave the result Ok.
int CxAudioHidDevice::BaseAutoConfigure() {
  params_[param::EepromPresent] = 0;
  params_[param::EepromValid] = 0;
  eepromSize_ = -1;
  storageSize_ = -1;
  uint8_t b[2] = {0, 0};
  if (int r = EepromRead(0, 2, b, 2)) return r;
  // FF FF comes from a blank EEPROM and from no EEPROM alike. When the region can be written, one
  // byte at 0x2B is changed and read back to tell them apart.
  if (b[0] == 0xFF && b[1] == 0xFF && (regions_[0].access & 2)) {
    // A blank part: see whether a byte sticks.
    uint8_t saved = 0x41, probe = 0x54, back = 0;
    (void)EepromRead(0x2B, 1, &saved, 1);
    if (EepromWrite(0x2B, 1, &probe, 1) == rc::Ok && EepromRead(0x2B, 1, &back, 1) == rc::Ok && back == probe) {
      params_[param::EepromPresent] = 1;
      trace::emit(trace::Connection, "EEPROM test succeeded");
    }
    // Puts the old byte back unless the last read already showed it, which also covers a probe
    // that failed halfway.
    if (back != saved) (void)EepromWrite(0x2B, 1, &saved, 1);
    if (int r = EepromRead(0, 2, b, 2)) return r;
  }
  magic_ = b[0];
  sizeCode_ = b[1];
  // FF FF, FF 00 and 00 00 count as no EEPROM. A blank part that passed the probe above keeps
  // EepromPresent at 1, but its size stays unknown at -1.
  const bool absent = (b[0] == 0xFF && (b[1] == 0xFF || b[1] == 0)) || (b[0] == 0 && b[1] == 0);
  if (absent) {
    trace::emit(trace::Connection, b[0] == 0 ? "No EEPROM: 00 00" : b[1] == 0 ? "No EEPROM: FF 00" : "No EEPROM: FF FF");
  } else {
    params_[param::EepromPresent] = 1;
    trace::emit(trace::Connection, "EEPROM is detected");
    if (b[0] == 0x4C) {
      trace::emit(trace::Connection, "EEPROM is valid");
      params_[param::EepromValid] = 1;
      // Size code 7 gives 32768 bytes. A code above 23 gives 0 rather than a huge shift, and
      // callers that need a real size refuse 0 or find that nothing fits.
      eepromSize_ = b[1] > 23 ? 0 : int64_t{1} << (b[1] + 8);
      if (chipType_ != 0) {
        uint8_t w[2] = {0, 0};
        if (EepromRead(5, 2, w, 2) == rc::Ok) {
          // The storage size is a word at 5, low byte first. The area ends four bytes before the
          // end of the EEPROM: 32768 bytes with a storage of 1024 puts it at 31740.
          storageSize_ = w[0] | w[1] << 8;
          if (storageSize_ < eepromSize_ - 4) storageAddress_ = eepromSize_ - storageSize_ - 4;
        }
      } else {
        storageSize_ = 0;
      }
    } else if (b[0] == 0xFF && sizeCodePlausible(b[1])) {
      // A write that was cut short leaves the magic byte at 0xFF and the size
      // code in place; without the size nothing could repair the EEPROM.
      eepromSize_ = int64_t{1} << (b[1] + 8);
      trace::value(trace::Connection, "EEPROM is being written, size", static_cast<long>(eepromSize_));
    }
  }
  if (params_[param::EepromValid])
    if (int r = ReadHeader()) return r;
  if (params_[param::EepromPresent] && params_[param::FirmwareSizeCode] != -1) {
    uint8_t known = 0;
    // Compares the size code the chip itself holds in memory with the one in the EEPROM. If they
    // differ, one byte per report is used and the 32-byte mode is switched off, which the CX2077x
    // class looks at afterwards.
    if (MemoryReadByte(static_cast<uint32_t>(params_[param::FirmwareSizeCode]), known) == rc::Ok && known != sizeCode_) {
      trace::emit(trace::Connection, "Changing EEPROM payload size to 1 (device is unaware about EEPROM size)");
      regions_[0].payload = 1;
      params_[param::Eeprom32Bytes] = 0;
    }
  }
  FirmwareVersion pv;
  if (GetPatchVersion(pv) == rc::Ok) params_[param::PatchVersionNonZero] = (pv.v[0] || pv.v[1] || pv.v[2]) ? 1 : 0;
  std::u16string s50;
  // String 50 is a list separated by semicolons, and an entry that is exactly RESET, in any case,
  // enables the reset. A device without this string keeps its setting.
  if (GetIndexedString(50, s50) == rc::Ok) {
    std::string part;
    // The added semicolon closes the last entry, so the loop needs no extra check after its end.
    std::u16string text = s50 + u";";
    for (char16_t c : text) {
      if (c == u';') {
        if (part.size() == 5 && strncasecmp(part.c_str(), "RESET", 5) == 0) resetEnabled_ = true;
        part.clear();
      } else {
        // A character outside ASCII becomes a question mark; cutting it to eight bits could turn
        // it into a letter of RESET.
        part += static_cast<char>(c < 0x80 ? c : '?');
      }
    }
  }
  return rc::Ok;
}

int CxAudioHidDevice::AutoConfigure() { return BaseAutoConfigure(); }

// ---------------------------------------------------------------- versions and strings

int CxAudioHidDevice::GetChipCode(int& out) {
  out = 0;
  return rc::Ok;
}

int CxAudioHidDevice::GetChipVersion(uint8_t& out) {
  out = 0;
  return rc::Ok;
}

// A chip without a version address gives all zeros and Ok, so zeros can mean "not known".
int CxAudioHidDevice::GetFirmwareVersion(FirmwareVersion& out) {
  out = {};
  const int32_t at = params_[param::FirmwareVersion];
  if (at == -1) return rc::Ok;
  uint8_t b[16] = {};
  if (int r = RegionRead(1, 0, static_cast<uint32_t>(at), 16, b, 16)) return r;
  // Each pair of bytes is stored low byte first: 15 00 00 00 in memory reads as 00.15.00.00.
  out.v[0] = b[1];
  out.v[1] = b[0];
  out.v[2] = b[3];
  out.v[3] = b[2];
  return rc::Ok;
}

// Asks activePatchVersionAddress where the valid patch's version lies, giving it a test for a
// marker byte. No active patch gives zeros and Ok, which the caller cannot tell from a version of
// zero.
int CxAudioHidDevice::GetPatchVersion(FirmwareVersion& out) {
  out = {};
  auto marker = [&](int index) {
    const int32_t at = params_[static_cast<size_t>(index)];
    uint8_t b = 0;
    // A marker counts when its address is known, the read succeeds and the byte is P; a failed
    // read is treated like a missing marker.
    return at >= 0 && EepromRead(static_cast<uint32_t>(at), 1, &b, 1) == rc::Ok && b == 'P';
  };
  const int32_t at = activePatchVersionAddress(marker);
  if (at < 0) return rc::Ok;
  uint8_t b[3] = {};
  if (int r = EepromRead(static_cast<uint32_t>(at), 3, b, 3)) return r;
  out.v[0] = b[0];
  out.v[1] = b[1];
  out.v[2] = b[2];
  return rc::Ok;
}

int CxAudioHidDevice::DeviceGetChipCodeString(std::string& out) {
  int code = 0;
  if (int r = GetChipCode(code)) return r;
  char t[16];
  // Padded to five digits, so the base class's code 0 becomes CX00000.
  std::snprintf(t, sizeof t, "CX%05d", code);
  out = t;
  return rc::Ok;
}

int CxAudioHidDevice::DeviceGetFirmwareVersionString(std::string& out) {
  FirmwareVersion v;
  if (int r = GetFirmwareVersion(v)) return r;
  char t[48];
  // Hex with two digits per part: a value of 51 prints as 33. The fixed width also makes text
  // order equal version order, which the CX2077x class relies on.
  std::snprintf(t, sizeof t, "%02X.%02X.%02X.%02X", v.v[0], v.v[1], v.v[2], v.v[3]);
  out = t;
  return rc::Ok;
}

int CxAudioHidDevice::DeviceGetPatchVersionString(std::string& out) {
  FirmwareVersion v;
  if (int r = GetPatchVersion(v)) return r;
  char t[32];
  std::snprintf(t, sizeof t, "%02X-%02X-%02X", v.v[0], v.v[1], v.v[2]);
  out = t;
  return rc::Ok;
}

int CxAudioHidDevice::DeviceGetChipVersionString(std::string& out) {
  uint8_t v = 0;
  if (int r = GetChipVersion(v)) return r;
  char t[8];
  std::snprintf(t, sizeof t, "%02X", v);
  out = t;
  return rc::Ok;
}

namespace {
// The class driver hands strings back in a 254-byte buffer: at most 126
// characters and a terminator.
std::u16string cut126(std::u16string s) {
  // The driver may return what lies behind the terminator, so the string is cut at its first NUL
  // before the length limit is applied.
  const size_t end = s.find(u'\0');
  if (end != std::u16string::npos) s.resize(end);
  if (s.size() > 126) s.resize(126);
  return s;
}
}  // namespace

int CxAudioHidDevice::GetManufacturerString(std::u16string& out) {
  if (!link_ || link_->device().manufacturer(out) != err::Success) return rc::SystemCall;
  out = cut126(out);
  return rc::Ok;
}

int CxAudioHidDevice::GetProductString(std::u16string& out) {
  if (!link_ || link_->device().product(out) != err::Success) return rc::SystemCall;
  out = cut126(out);
  return rc::Ok;
}

int CxAudioHidDevice::GetSerialNumberString(std::u16string& out) {
  if (!link_ || link_->device().serialNumber(out) != err::Success) return rc::SystemCall;
  out = cut126(out);
  // A device without a serial string answers with its language id.
  if (!out.empty() && out[0] == 0x0409) out.clear();
  return rc::Ok;
}

int CxAudioHidDevice::GetIndexedString(uint8_t index, std::u16string& out) {
  if (!link_ || link_->device().indexedString(index, out) != err::Success) return rc::SystemCall;
  out = cut126(out);
  return rc::Ok;
}

// Reads the descriptor's two header bytes, then its text. Address 0 means "no string" in the
// pointers that lead here and is refused, and the EEPROM size must be known.
int CxAudioHidDevice::EepromReadUsbString(uint32_t address, std::u16string& out) {
  out.clear();
  if (address == 0) return rc::AddressRange;
  if (eepromSize_ < 0) return rc::StorageUnknown;
  uint8_t h[2] = {};
  if (int r = EepromRead(address, 2, h, 2)) return r;
  if (h[1] != 3) return rc::NotStringDescriptor;
  if (h[0] < 2 || (h[0] & 1)) return rc::BadDescriptorLength;
  // The length includes the two header bytes: 26 gives 12 characters. A length of 2 is an empty
  // string and returns Ok.
  const uint32_t chars = (h[0] - 2u) / 2;
  if (chars == 0) return rc::Ok;
  std::vector<uint8_t> b(chars * 2);
  if (int r = EepromRead(address + 2, chars * 2, b.data(), chars * 2)) return r;
  for (uint32_t i = 0; i < chars; ++i) out += static_cast<char16_t>(b[2 * i] | b[2 * i + 1] << 8);
  return rc::Ok;
}

int CxAudioHidDevice::GetEepromSerialNumber(std::u16string& out) {
  out.clear();
  // The header copy starts at EEPROM address 0x20, hence the offsets. A layout is recognised by s
  // or S at 0x29 together with a version other than 0 at 0x2A.
  if (eepromSize_ < 0 || (header_[0x29 - 0x20] != 's' && header_[0x29 - 0x20] != 'S') || header_[0x2A - 0x20] == 0)
    return rc::NoLayout;
  // Pointer to the serial number's descriptor, low byte first. It comes from the copy ReadHeader
  // made, so a change in the EEPROM shows after the next ReadHeader.
  uint16_t at = static_cast<uint16_t>(header_[0x38 - 0x20] | header_[0x39 - 0x20] << 8);
  if (at == 0 && chipType_ == 6) {
    // The CX2198x falls back on its saved copy.
    if (int r = eepromWord(200, at)) return r;
    if (at == 0 || at == 0xFFFF) return rc::NoSerialString;
  }
  if (at == 0) return rc::NoSerialAddress;
  return EepromReadUsbString(at, out);
}

// ---------------------------------------------------------------- S37 patching

void CxAudioHidDevice::IgnoreRangeAdd(uint32_t first, uint32_t length, uint32_t tag) {
  // A length of 0 has to be turned away, since the last address below would come out one before
  // the first. Ranges are kept with both ends included: 0x38 with length 2 is stored as 0x38 to
  // 0x39.
  if (length == 0) return;
  // The list holds ten ranges. A further one is dropped with a trace and no error, so the bytes it
  // names are then not spared.
  if (ignores_.size() >= 10) {
    trace::emit(trace::S37 | trace::Warning, "ApplyPatch::IgnoreRange (overflow)");
    return;
  }
  ignores_.push_back({first, first + length - 1, tag});
}

// Removes a range when start, length and tag all match those it was added with; an overlapping
// range stays as it is.
void CxAudioHidDevice::IgnoreRangeRemove(uint32_t first, uint32_t length, uint32_t tag) {
  std::erase_if(ignores_, [&](const IgnoreRange& r) {
    return r.first == first && r.last == first + length - 1 && r.tag == tag;
  });
}

bool CxAudioHidDevice::ignored(uint32_t address) const {
  return std::any_of(ignores_.begin(), ignores_.end(),
                     [&](const IgnoreRange& r) { return address >= r.first && address <= r.last; });
}

// Works from the file alone and does not touch the chip. With option 0x10 it also rebuilds the
// ignore ranges, which ApplyPatch honours when called with 0x20.
PatchFileInfo CxAudioHidDevice::AnalysePatch(const S37File& file, uint32_t options) {
  if (options & 0x18) {
    image_.fill(0);
    ignores_.clear();
  }
  image_ = s37Image(file);
  PatchFileInfo info = analyseS37(file);
  if (trace::wanted(trace::S37)) {
    for (const S37Record& rec : file.records)
      for (size_t i = 0; i < rec.data.size(); ++i) {
        const uint64_t a = uint64_t{rec.address} + i;
        if (rec.data[i] == 0x4C && ((a & 0x1F) == 1 || a == 0x20))
          trace::value(trace::S37, "ApplyPatch(Magic byte [0x4C])", static_cast<long>(a));
      }
    trace::value(trace::S37, "ApplyPatch::S37File.FileType", static_cast<long>(info.fileType));
    trace::value(trace::S37, "ApplyPatch::S37File.ChipType", static_cast<long>(info.chipType));
    trace::value(trace::S37, "ApplyPatch::S37File.LayoutVersion", static_cast<long>(info.layoutVersion));
    if (info.layoutVersion != 0) {
      trace::value(trace::S37, "ApplyPatch::S37File.LayoutSignature", static_cast<long>(info.layoutSignature));
      trace::value(trace::S37, "ApplyPatch::S37File.VendorID", static_cast<long>(info.vendorId));
      trace::value(trace::S37, "ApplyPatch::S37File.ProductID", static_cast<long>(info.productId));
      trace::value(trace::S37, "ApplyPatch::S37File.Revision", static_cast<long>(info.revision));
      trace::value(trace::S37, "ApplyPatch::S37File.SerialNumberAddress", static_cast<long>(info.serialAddress));
      if (info.serialAddress >= 1 && info.serialAddress <= 0x1FFF)
        trace::value(trace::S37, "ApplyPatch::S37File.SerialNumberLength", static_cast<long>(info.serialLength));
    }
  }
  // These ranges cover what belongs to the device and not to the patch: the magic and size code at
  // 0 to 2, the status byte at 0x2B, and the serial number with its pointer. Chip type 6 has a
  // second pointer at 200 and a copy at 210.
  if (options & 0x10) {
    IgnoreRangeAdd(0x2B, 1, 0);
    if (info.serialAddress) {
      IgnoreRangeAdd(0x38, 2, 0);
      // At least one byte, because IgnoreRangeAdd drops a length of 0 and the descriptor's start
      // would then be overwritten.
      IgnoreRangeAdd(info.serialAddress, std::max<uint32_t>(info.serialLength, 1), 0);
      if (info.chipType == 6) {
        IgnoreRangeAdd(200, 2, 0);
        IgnoreRangeAdd(210, std::max<uint32_t>(info.serialLength, 1), 0);
      }
    }
    IgnoreRangeAdd(0, 3, 0);
  }
  trace::emit(trace::S37, "ApplyPatch(end)");
  return info;
}

// Bit 0 writes, bit 1 verifies, and both together write with read-back; with neither the file is
// just analysed. Bit 5 honours the ignore ranges. Options 0x08 and 0x10 clear those ranges first,
// so combining them with bit 5 leaves nothing to honour.
int CxAudioHidDevice::ApplyPatch(uint32_t regionNo, uint32_t options, const S37File& file, TransferStatus* status) {
  const bool write = options & 0x01, verify = options & 0x02;
  if (!write && !verify) {
    (void)AnalysePatch(file, options | 0x10);
    return rc::Ok;
  }
  if (options & 0x18) {
    image_.fill(0);
    ignores_.clear();
  }
  const bool honour = (options & 0x20) && !ignores_.empty();
  // Adds up the whole patch, while the status inside the loop covers one piece.
  TransferStatus run{};
  run.size = sizeof run;
  run.direction = write ? 1 : 0;
  run.region = regionNo;
  run.requested = file.dataBytes;
  run.remaining = file.dataBytes;
  uint32_t listed = 0;
  int result = rc::Ok;
  // Holds one entry per address and up to 60 in total. A later record for an address already
  // listed replaces the values instead of adding a second entry.
  auto list = [&](uint32_t address, uint8_t expected, uint8_t got) {
    for (uint32_t i = 0; i < listed; ++i)
      if (run.differences[i].address == address) {
        run.differences[i].expected = expected;
        run.differences[i].read = got;
        return;
      }
    if (listed < 60) run.differences[listed++] = {address, expected, got, {0, 0}};
  };
  // Takes an address off the list once a later record for it matches, so a file that names a byte
  // twice is judged by its last value.
  auto unlist = [&](uint32_t address) {
    for (uint32_t i = 0; i < listed; ++i)
      if (run.differences[i].address == address) {
        trace::at(trace::S37, "ApplyPatch(corrected - byte)", address, run.differences[i].expected,
                  run.differences[i].read);
        // Closes the gap, so the entries stay contiguous from index 0 and keep their order; the
        // slot freed at the end is cleared.
        std::memmove(&run.differences[i], &run.differences[i + 1], (listed - i - 1) * sizeof(PatchDifference));
        run.differences[--listed] = {};
        return;
      }
  };
  for (const auto& rec : file.records) {
    const uint32_t n = static_cast<uint32_t>(rec.data.size());
    if (n == 0) continue;
    // Records that touch no ignored range go out whole, which is faster. A record at 0x20 to 0x3F
    // with 0x38 to 0x39 ignored becomes 30 pieces of one byte.
    const bool split = honour && std::any_of(ignores_.begin(), ignores_.end(), [&](const IgnoreRange& r) {
                         return r.first <= rec.address + n - 1 && r.last >= rec.address;
                       });
    // The pieces of the record to transfer: the whole record, or byte by byte
    // around the ignored bytes.
    struct Piece {
      uint32_t offset, length;
    };
    std::vector<Piece> pieces;
    if (!split) {
      pieces.push_back({0, n});
    } else {
      trace::emit(trace::S37, "ApplyPatch(should split)");
      for (uint32_t i = 0; i < n; ++i) {
        if (ignored(rec.address + i)) {
          trace::value(trace::S37, "ApplyPatch(ignoring)", static_cast<long>(rec.address + i));
          // Ignored bytes count as done, so that the progress still reaches the full size of the
          // file.
          ++run.reserved1;
          ++run.reserved2;
          ++run.done;
          --run.remaining;
          continue;
        }
        pieces.push_back({i, 1});
      }
    }
    for (const auto& p : pieces) {
      const uint32_t at = rec.address + p.offset;
      const uint8_t* bytes = rec.data.data() + p.offset;
      if (write) {
        // For chip type 6 a byte of region 5 can be written while it still reads 0. One that is
        // set already can be overwritten with 0xFF alone, and just in the three places listed: at
        // 20 that is accepted, at 30 it is NotWritable. The whole piece is tested before any of it
        // is written.
        if (chipType_ == 6 && regionNo == 5 && p.length <= 4) {
          for (uint32_t i = 0; i < p.length && result == rc::Ok; ++i) {
            uint8_t cur = 0;
            if ((result = RegionRead(5, 0, at + i, 1, &cur, 1))) break;
            const uint32_t a = at + i;
            const bool allowedPlace = (a >= 17 && a <= 22) || (a >= 32 && a <= 40) || (a >= 366 && a <= 395);
            if (cur != 0 && !(bytes[i] == 0xFF && allowedPlace)) {
              lastError_ = "region 5 byte at " + std::to_string(a) + " cannot be written";
              result = rc::NotWritable;
            }
          }
          if (result) break;
        }
        TransferStatus st{};
        st.size = sizeof st;
        result = RegionWrite(regionNo, verify ? 0x10 : 0, at, p.length, bytes, p.length, &st);
        // RegionWrite returns Ok on a mismatch and reports it in errorCount, so the difference has
        // to be made an error here.
        if (result == rc::Ok && verify && st.errorCount) result = rc::Differences;
        run.errorCount += st.errorCount;
        run.mismatchCount += st.mismatchCount;
        run.done += st.done;
        // The subtraction is capped because the value is unsigned and would wrap.
        run.remaining -= std::min(run.remaining, st.done);
        run.verified = st.verified;
        if (result) {
          lastError_ = "writing line " + std::to_string(rec.line) + " failed: " + describe(result);
          break;
        }
        if (progress_ && progress_(user_, run.done, &run)) {
          result = rc::Stopped;
          break;
        }
      } else {
        // The count field of an S-record is one byte, so the data of a line fits into 255 bytes.
        uint8_t got[255] = {};
        TransferStatus st{};
        st.size = sizeof st;
        result = RegionRead(regionNo, 0, at, p.length, got, sizeof got, &st);
        if (result) {
          lastError_ = "reading line " + std::to_string(rec.line) + " back failed: " + describe(result);
          break;
        }
        for (uint32_t i = 0; i < p.length; ++i) {
          const uint32_t a = at + i;
          if (got[i] == bytes[i]) {
            unlist(a);
            continue;
          }
          if ((options & 0x20) && ignored(a)) {
            trace::at(trace::S37, "ApplyPatch(verification failed - byte - ignored)", a, bytes[i], got[i]);
            ++run.reserved1;
            ++run.reserved2;
            continue;
          }
          trace::at(trace::S37, "ApplyPatch(verification failed - byte)", a, bytes[i], got[i]);
          list(a, bytes[i], got[i]);
        }
        // In a pass that verifies, the error count is the number of differences still listed, so
        // it can go down again and does not pass 60.
        run.errorCount = listed;
        run.done += p.length;
        run.remaining -= std::min(run.remaining, p.length);
        run.verified = 1;
        // Here the callback gets the status of the piece just read, with the running total as its
        // count; the writing pass hands over the status of the whole run.
        if (progress_ && progress_(user_, run.done, &st)) {
          result = rc::Stopped;
          break;
        }
      }
    }
    // The inner break leaves the pieces of one record; this one ends the patch, with the records
    // already written left in place.
    if (result) {
      trace::value(trace::S37, "Failed to program S37 record", result);
      break;
    }
  }
  trace::emit(trace::S37, "ApplyPatch(end)");
  // Differences found by a pass that verifies leave the result at Ok. The caller has to look at
  // errorCount in the status.
  if (!write) run.errorCount = listed;
  if (status) {
    const size_t n = std::min<size_t>(status->size ? status->size : sizeof run, sizeof run);
    std::memcpy(status, &run, n);
  }
  return result;
}

namespace {

// Works on copies, so the caller's strings keep their case. The cast matters because toupper is
// undefined for negative char values.
bool containsNoCase(std::string hay, std::string needle) {
  for (auto& c : hay) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (auto& c : needle) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hay.find(needle) != std::string::npos;
}

}  // namespace

// Loads a patch file, picks the partition if it is an XPTC file, parses it and rebuilds the ignore
// ranges through AnalysePatch. If resolved comes back different from path it names a temporary
// copy, which the caller must remove.
int CxAudioHidDevice::GetPatchFileInfo(const std::string& path, PatchFileInfo& info, uint32_t options,
                                       std::string* resolved, S37File* parsed) {
  lastError_.clear();
  std::string text;
  uint64_t fileBytes = 0;
  if (int r = readFileWithin(path, kMaxPatchFileBytes, rc::DoesNotFit, text, &fileBytes)) {
    trace::emit(trace::S37 | trace::Warning, r == rc::FileOpen ? "ApplyPatch::fopen" : "ApplyPatch::fgets");
    lastError_ = r == rc::DoesNotFit ? "a patch file of " + std::to_string(fileBytes) + " bytes is larger than any chip"
                                     : "cannot read " + path;
    return r;
  }
  if (resolved) *resolved = path;
  if (containsNoCase(path, ".XPTC")) {
    // Keep the sections of the partition that is to be written; the copy is a
    // private file of our own, never a fixed shared name.
    bool p1Valid = true, p2Valid = false;
    // Partition 1 counts as valid by default, so a caller that passes no resolved gets the records
    // of partition 2, without any chip access.
    if (resolved) {
      uint8_t m = 0;
      // The byte P at 20 marks partition 1 as valid and the one at 369 partition 2. A failed read
      // counts as not valid.
      p1Valid = params_[param::Partition1Marker] >= 0 && EepromRead(20, 1, &m, 1) == rc::Ok && m == 'P';
      p2Valid = EepromRead(369, 1, &m, 1) == rc::Ok && m == 'P';
      // With one of these mode bits set, both partitions are taken whatever the chip says.
      if (options & 0x380) p1Valid = p2Valid = true;
    }
    std::string copy, section;
    bool inPtc = false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (containsNoCase(line, "<Partition2>")) section = "2";
      else if (containsNoCase(line, "<Partition1>")) section = "1";
      if (containsNoCase(line, "</PTC>")) {
        inPtc = false;
        continue;
      }
      if (containsNoCase(line, "<PTC>")) {
        inPtc = true;
        continue;
      }
      // The partition not in use is the one to write. With just partition 1 valid this selects
      // section 2, and with just partition 2 valid section 1; if both or neither are valid, both
      // sections are kept. Lines before the first partition tag belong to no section and are left
      // out.
      const bool want = (section == "2" && (p1Valid || !p2Valid)) || (section == "1" && (p2Valid || !p1Valid));
      if (inPtc && want) copy += line + "\n";
    }
    if (copy.empty()) {
      lastError_ = "the partition file holds no records for this device";
      return rc::BadRecord;
    }
    text = copy;
    if (resolved) {
      const char* tmp = std::getenv("TMPDIR");
      std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/cxpatch-XXXXXX";
      // mkstemp writes the final name into this buffer, which therefore has to be writable and end
      // in a NUL.
      std::vector<char> name(tmpl.begin(), tmpl.end());
      name.push_back('\0');
      const int fd = ::mkstemp(name.data());
      if (fd < 0) return rc::FileOpen;
      // A short write counts as a failure, and the incomplete copy is removed before the return.
      const bool ok = ::write(fd, copy.data(), copy.size()) == static_cast<ssize_t>(copy.size());
      ::close(fd);
      if (!ok) {
        ::unlink(name.data());
        return rc::FileWrite;
      }
      *resolved = name.data();
    }
  }
  S37File file;
  std::string why;
  if (int r = parseS37(text, file, why)) {
    // The analysis pass stops at the offending record, as a write would.
    traceS37Fault("ApplyPatch", file);
    trace::value(trace::S37, "Failed to program S37 record", r);
    trace::emit(trace::S37, "ApplyPatch(end)");
    lastError_ = why;
    // The caller only removes a copy it was handed.
    if (resolved && *resolved != path) {
      ::unlink(resolved->c_str());
      *resolved = path;
    }
    return r;
  }
  // Option 0x10 clears the old ignore ranges and builds those of this file. They stay in the
  // device, so a following ApplyPatch uses them.
  info = AnalysePatch(file, 0x10);
  if (info.magicBytes > 1) --info.magicBytes;
  // Moved last, because the analysis above still needs the records.
  if (parsed) *parsed = std::move(file);
  return rc::Ok;
}

int CxAudioHidDevice::EepromPatch(uint32_t, const std::string&, TransferStatus*, PatchFileInfo*) {
  return rc::NotSupported;
}

namespace {
// A pass that verifies only hands its differences back in the error count;
// the updater's engine reads the mismatch count, so both carry them.
void reportDifferences(TransferStatus* status) {
  if (status) status->mismatchCount = std::max(status->mismatchCount, status->errorCount);
}
}  // namespace

// initStatus may be null, for the patch method that does not make this decision.
void CxAudioHidDevice::traceDecisions(uint8_t layoutVersion, bool protect, const bool* initStatus,
                                      bool initSignature) {
  if (!trace::wanted(trace::S37)) return;
  trace::value(trace::S37, "EepromPatch::eepromLayoutVersion", layoutVersion);
  trace::value(trace::S37, "EepromPatch::shouldProtectSerialNumber", protect);
  if (initStatus) trace::value(trace::S37, "EepromPatch::shouldInitializeApplicationStatus", *initStatus);
  trace::value(trace::S37, "EepromPatch::shouldInitializeLayoutSignature", initSignature);
}

// Mode 0 fills infoOut and stops; bit 0 writes and bit 1 verifies. A writing pass sets the magic
// byte to 0xFF, writes the patch and sets the magic to 0x4C at the very end, so after a failure in
// between auto-configuration does not take the EEPROM for valid.
int CxAudioHidDevice::EepromPatchTableA(uint32_t mode, const std::string& path, TransferStatus* status,
                                        PatchFileInfo* infoOut, uint32_t expectedChip) {
  PatchFileInfo info{};
  S37File file;
  if (int r = GetPatchFileInfo(path, info, 0, nullptr, &file)) return r;
  if (mode == 0) {
    if (infoOut) *infoOut = info;
    return rc::Ok;
  }
  const bool W = mode & 1, V = mode & 2;
  if (W)
    if (int r = EepromPrepareForPatch()) return r;
  // Nothing has been written to the EEPROM up to here, so a patch that is too large or meant for
  // another chip is refused with its contents intact.
  if (eepromSize_ < 0 || info.highestAddress >= eepromSize_ || info.highestAddress >= regions_[0].endLimit)
    return rc::DoesNotFit;
  if (info.chipType != expectedChip) return rc::OtherChip;
  if (int r = ReadHeader()) return r;
  // The layout version counts for a small s alone, whereas devLayout accepts both cases.
  // Protection needs a version of at least 1, so a device marked with a capital S is not protected
  // here.
  const uint8_t devSig = header_[0x29 - 0x20], devLv = (devSig == 's') ? header_[0x2A - 0x20] : 0;
  const bool devLayout = (devSig == 's' || devSig == 'S') && header_[0x2A - 0x20] != 0;
  const bool fileLayout = (info.layoutSignature == 's' || info.layoutSignature == 'S') && info.layoutVersion != 0;
  const uint16_t devSerial = static_cast<uint16_t>(header_[0x38 - 0x20] | header_[0x39 - 0x20] << 8);
  // The device's serial number is spared when both device and file have a layout, the device has a
  // serial pointer and the vendor ids agree. If one of these fails, the patch overwrites the
  // serial number area.
  bool protect = (W || V) && (devSig == 's' || devSig == 'S') && devLv >= 1 && fileLayout && devSerial != 0 &&
                 info.vendorId == record_.vendorId;
  if (chipType_ == 0) protect = protect && (header_[0x2B - 0x20] & 1) && info.productId == record_.productId;
  // The device had no layout and the patch brings one, so the status byte at 0x2B starts at 0. It
  // is written after the patch, which may itself contain that byte.
  const bool initStatus = W && !devLayout && fileLayout;
  // The reverse case: the file has no layout, so the old signature and version would survive the
  // patch unless they are cleared.
  const bool initSignature = W && devLayout && !fileLayout;
  traceDecisions(devLv, protect, &initStatus, initSignature);
  const uint8_t invalid = 0xFF, zero = 0, valid = 0x4C;
  if (W)
    if (int r = EepromWrite(0, 1, &invalid, 1)) return r;
  if (initSignature) {
    if (int r = EepromWrite(0x29, 1, &zero, 1)) return r;
    if (int r = EepromWrite(0x2A, 1, &zero, 1)) return r;
  }
  // Every write is read back: a byte that does not keep its value fails the
  // pass before the EEPROM is marked valid again.
  const uint32_t options = (W ? 0x03u : 0x02u) | (protect ? 0x20u : 0u);
  if (int r = ApplyPatch(0, options, file, status)) return r;
  // A pass that verifies ends here; what follows writes to the EEPROM.
  if (!W) {
    reportDifferences(status);
    return rc::Ok;
  }
  if (chipType_ == 0) {
    // The smallest code whose size holds the EEPROM: 32768 is 256 << 7, so the code is 7, the
    // inverse of the calculation in BaseAutoConfigure.
    uint8_t code = 0;
    while ((int64_t{256} << code) < eepromSize_) ++code;
    if (int r = EepromWrite(1, 1, &code, 1)) return r;
  }
  if (initStatus)
    if (int r = EepromWrite(0x2B, 1, &zero, 1)) return r;
  // This must stay the last write, as it declares everything before it complete.
  return EepromWrite(0, 1, &valid, 1);
}

// Follows the same modes as EepromPatchTableA, with checks by file type instead of chip number. Up
// to the preparation step nothing is written; from there on errors are carried in result, so that
// the closing step at the end still runs.
int CxAudioHidDevice::EepromPatchFamily2070x(uint32_t mode, const std::string& path, TransferStatus* status,
                                             PatchFileInfo* infoOut) {
  PatchFileInfo info{};
  S37File file;
  std::string resolved;
  if (int r = GetPatchFileInfo(path, info, mode, &resolved, &file)) return r;
  // The records are already in memory, so a temporary copy can go at once, before the returns
  // below.
  if (resolved != path) ::unlink(resolved.c_str());
  if (mode == 0) {
    if (infoOut) *infoOut = info;
    return rc::Ok;
  }
  const bool W = mode & 1, V = mode & 2;
  static const std::pair<uint32_t, uint32_t> kExtra[] = {{0x14, 1},    {0x20, 2},      {0x16F, 10},
                                                         {0x1000, 0x1000}, {0, 0x103C}, {0x2000, 0x1000}};
  for (const auto& [a, n] : kExtra) IgnoreRangeRemove(a, n, 0x80);
  IgnoreRangeRemove(1, 0x103C, 0x80);
  IgnoreRangeRemove(1, 0x2000, 0x80);
  if (!W) {
    // The extra mode bits leave further areas out of the comparison. Tag 0x80 keeps these ranges
    // apart from those of AnalysePatch, which have tag 0. Bit 0x100, for example, skips 1 to
    // 0x103C and 0x2000 to 0x2FFF.
    if (mode & 0x80) {
      IgnoreRangeAdd(0x14, 1, 0x80);
      IgnoreRangeAdd(0x20, 2, 0x80);
      IgnoreRangeAdd(0x16F, 10, 0x80);
      IgnoreRangeAdd(0x1000, 0x1000, 0x80);
    }
    if (mode & 0x100) {
      IgnoreRangeAdd(1, 0x103C, 0x80);
      IgnoreRangeAdd(0x2000, 0x1000, 0x80);
    }
    if (mode & 0x200) IgnoreRangeAdd(1, 0x2000, 0x80);
  }
  const bool old = params_[param::OldGeneration] == 1;
  bool typeOk = false;
  switch (chipType_) {
    // The old generation of chip type 1 takes file types 1 and 2, the later one type 2 alone.
    case 1: typeOk = old ? (info.fileType == 1 || info.fileType == 2) : info.fileType == 2; break;
    case 2: typeOk = info.fileType == 3; break;
    case 4: typeOk = info.fileType == 5; break;
    case 5: typeOk = info.fileType == 6; break;
    case 7: typeOk = info.fileType == 7; break;
    case 6: typeOk = info.fileType == 8; break;
    default: break;
  }
  if (!typeOk) {
    if (chipType_ == 1 || chipType_ == 2 || (chipType_ >= 4 && chipType_ <= 7)) {
      // The later CX2070x generation is the "-21Z" part (as its chip code text says).
      const std::string name = chipType_ == 1 && !old ? std::string("CX2070x-21Z") : std::string(row_.family);
      trace::emit(trace::S37 | trace::Warning, "EepromPatch(" + name + "): Incompatible patch file type");
    } else {
      trace::emit(trace::S37 | trace::Warning, "EepromPatch(Unknown): Unknown device type");
    }
    lastError_ = "patch file type " + std::to_string(info.fileType) + " does not fit a " + row_.family;
    return rc::OtherChip;
  }
  if (eepromSize_ < 0 || info.highestAddress >= eepromSize_ || info.highestAddress >= regions_[0].endLimit)
    return rc::DoesNotFit;
  if (int r = ReadHeader()) return r;
  const uint8_t devSig = header_[0x29 - 0x20];
  const uint8_t devLv = devSig == 'S' ? header_[0x2A - 0x20] : 0;
  // On an old part a file of type 2 needs a layout version of 2 or more, and its highest address
  // has to lie below the limit stored in the word at 0x0F.
  if (old && info.fileType == 2) {
    if (devSig != 'S' || header_[0x2A - 0x20] < 2) return rc::LayoutMismatch;
    uint8_t w[2] = {};
    if (int r = EepromRead(0x0F, 2, w, 2)) return r;
    if (info.highestAddress >= static_cast<uint32_t>(w[0] | w[1] << 8)) return rc::DoesNotFit;
  }
  const uint16_t devSerial = static_cast<uint16_t>(header_[0x38 - 0x20] | header_[0x39 - 0x20] << 8);
  bool protect = (W || V) && (devSig == 's' || devSig == 'S') && devLv >= 1 &&
                 (info.layoutSignature == 's' || info.layoutSignature == 'S') && info.layoutVersion >= 1 &&
                 devSerial != 0 && info.vendorId == record_.vendorId;
  // For chip type 7 the descriptor on the device must also be as long as the one in the file.
  // Otherwise sparing the old bytes would leave a descriptor that does not fit its place.
  if (protect && chipType_ == 7) {
    uint8_t len = 0;
    protect = EepromRead(devSerial, 1, &len, 1) == rc::Ok && len == info.serialLength;
  }
  // ApplyPatch skips the ranges added above when protection is on, so these two modes switch it
  // on.
  if (!W && (mode & 0x300)) protect = true;
  const bool initSignature = W && info.fileType == 1 && (devSig == 's' || devSig == 'S') && devLv >= 1 &&
                             info.layoutVersion == 0;
  traceDecisions(devLv, protect, nullptr, initSignature);
  const uint8_t zero = 0;
  // The CX2198x's saved serial number outlives the patch. Whether the string
  // table the patch leaves can take it back is known from the file and the
  // chip before anything is written, so a patch that could not is refused
  // with the chip untouched rather than after it was written.
  std::vector<uint8_t> saved;
  const bool keepSaved = W && chipType_ == 6 && ReadSavedSerialNumber(saved) == rc::Ok;
  if (keepSaved) {
    // Shows the EEPROM as it will be after the patch: the present bytes, overlaid with those of
    // the file that will really be written. Bytes under a protected range keep the device's value,
    // exactly as ApplyPatch will leave them.
    const EepromReader afterPatch = [&](uint32_t address, uint32_t length, uint8_t* out) {
      if (int r = EepromRead(address, length, out, length)) return r;
      for (const S37Record& rec : file.records)
        for (size_t i = 0; i < rec.data.size(); ++i) {
          const uint64_t a = uint64_t{rec.address} + i;
          if (a >= address && a < uint64_t{address} + length && !(protect && ignored(static_cast<uint32_t>(a))))
            out[a - address] = rec.data[i];
        }
      return rc::Ok;
    };
    SerialRestorePlan plan;
    if (int r = planSerialRestore(saved, afterPatch, plan)) {
      lastError_ = "the patch's string table cannot take the saved serial number back";
      return r;
    }
  }
  if (W)
    if (int r = EepromPrepareForPatch()) return r;
  int result = rc::Ok;
  if (initSignature) {
    result = EepromWrite(0x29, 1, &zero, 1);
    if (!result) result = EepromWrite(0x2A, 1, &zero, 1);
  }
  // Every write is read back (see EepromPatchTableA).
  if (!result) result = ApplyPatch(0, (W ? 0x03u : 0x02u) | (protect ? 0x20u : 0u), file, status);
  // Comes after the patch, since the patch brings the string table the serial number goes back
  // into.
  if (!result && keepSaved) result = RestoreSavedSerialNumber(saved);
  if (!result && !W) reportDifferences(status);
  // File type 1 replaces an older firmware patch. If its marker P is still at 0x14, the marker and
  // the two bytes behind it are cleared, so the old patch is no longer found.
  if (!result && W && info.fileType == 1) {
    uint8_t m = 0;
    if (EepromRead(0x14, 1, &m, 1) == rc::Ok && m == 'P') {
      const uint8_t clear[3] = {0, 0, 0};
      result = EepromWrite(0x14, 3, clear, 3);
      if (!result) trace::emit(trace::S37, "Invalidated old FW patch for CX2070x (RAM) device");
    }
  }
  // Clears bit 7 at 0x1000, which the CX2070x preparation sets. It runs after a failed patch too,
  // and an earlier error takes precedence over one from here.
  if (W) {
    uint8_t b = 0;
    int r = MemoryReadByte(0x1000, b);
    if (!r) r = MemoryWriteByte(0x1000, static_cast<uint8_t>(b & 0x7F));
    if (!result) result = r;
  }
  return result;
}

// Operation 1 saves the EEPROM to a file, 2 writes a file back and 3 fills it with 0xFF. The last
// needs no path. Saving also runs the preparation step, so it fails when that does.
int CxAudioHidDevice::EepromContentsOperation(int operation, const std::string& path) {
  if (operation < 1 || operation > 3) return rc::InvalidArgument;
  static constexpr const char* kWhat[] = {"Saving EEPROM contents", "Restoring EEPROM contents",
                                          "Blanking EEPROM contents"};
  trace::text(trace::Info, kWhat[operation - 1], path);
  if (operation != 3 && path.empty()) {
    trace::emit(trace::Warning, "EepromContentsOperation: No EEPROM image file is specified");
    return rc::MissingName;
  }
  if (int r = EepromPrepareForPatch()) return r;
  if (!params_[param::EepromPresent]) {
    trace::emit(trace::Warning, "EepromContentsOperation: No EEPROM detected or EEPROM is disabled");
    return rc::EepromInvalid;
  }
  // Auto-configuration leaves the size at -1 when unknown and 0 when the code is out of range;
  // neither can size the buffer.
  if (eepromSize_ <= 0) {
    trace::emit(trace::Warning, "EepromContentsOperation: EEPROM size is unknown");
    return rc::StorageUnknown;
  }
  trace::value(trace::Info, "EepromContentsOperation: EEPROM size", static_cast<long>(eepromSize_));
  const uint32_t size = static_cast<uint32_t>(eepromSize_);
  std::vector<uint8_t> buf(size);
  if (operation == 1) {
    if (int r = EepromRead(0, size, buf.data(), size)) return r;
    // Written beside the target and renamed, so a failed save never leaves a
    // partial image under the name.
    const std::string tmp = path + ".partial";
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) {
      trace::emit(trace::Warning, "EepromContentsOperation: Failed to open file");
      return rc::FileOpen;
    }
    f.write(reinterpret_cast<const char*>(buf.data()), size);
    f.close();
    // Tested after the close, since buffered data may fail to reach the disk just then.
    if (!f) {
      ::unlink(tmp.c_str());
      trace::value(trace::Warning, "Written bytes, expected bytes)", static_cast<long>(size));
      return rc::FileWrite;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
      trace::emit(trace::Warning, "EepromContentsOperation: Failed to close file");
      return rc::FileClose;
    }
    return rc::Ok;
  }
  if (operation == 2) {
    // Measured before it is read: an image of another size is refused
    // without reading it.
    std::string text;
    uint64_t fileBytes = 0;
    const int r = readFileWithin(path, size, rc::InvalidArgument, text, &fileBytes);
    if (r == rc::FileOpen) {
      trace::emit(trace::Warning, "EepromContentsOperation: Failed to open file");
      return rc::FileOpen;
    }
    trace::value(trace::Info, "EepromContentsOperation: File size", static_cast<long>(fileBytes));
    if (r == rc::FileRead) {
      trace::value(trace::Warning, "Read bytes, expected bytes)", static_cast<long>(size));
      return rc::FileRead;
    }
    // A file shorter than the EEPROM is refused as well, because the copy below reads exactly size
    // bytes.
    if (r != rc::Ok || fileBytes != size) {
      trace::change(trace::Warning, "File size doesn't match EEPROM size", static_cast<long>(fileBytes),
                    static_cast<long>(size));
      lastError_ = "file size " + std::to_string(fileBytes) + " does not match the EEPROM size " + std::to_string(size);
      return rc::InvalidArgument;
    }
    std::memcpy(buf.data(), text.data(), size);
  } else {
    std::fill(buf.begin(), buf.end(), 0xFF);
  }
  // The first byte goes last, so an interrupted restore leaves the EEPROM
  // marked invalid.
  const uint8_t first = buf[0];
  buf[0] = 0xFF;
  TransferStatus st{};
  st.size = sizeof st;
  if (int r = RegionWrite(0, 0x10, 0, size, buf.data(), size, &st)) return r;
  // The first pass must have kept each byte before the real first byte is written, for that byte
  // can make the EEPROM valid again.
  if (st.errorCount) return rc::Differences;
  st = {};
  st.size = sizeof st;
  if (int r = RegionWrite(0, 0x10, 0, 1, &first, 1, &st)) return r;
  return st.errorCount ? rc::Differences : rc::Ok;
}

// ---------------------------------------------------------------- chip classes

namespace {

// The chip code, version and firmware version are fixed values here, so these queries succeed
// without a working link.
class CxAudioHidDev20562 : public CxAudioHidDevice {
 public:
  using CxAudioHidDevice::CxAudioHidDevice;
  int GetChipCode(int& out) override {
    out = 20562;
    return rc::Ok;
  }
  int GetChipVersion(uint8_t& out) override {
    out = 0xB0;
    return rc::Ok;
  }
  int GetFirmwareVersion(FirmwareVersion& out) override {
    out = {};
    // 51 is 0x33, which matches the text returned below.
    out.v[1] = 51;
    return rc::Ok;
  }
  int DeviceGetChipCodeString(std::string& out) override {
    out = "CX20562";
    return rc::Ok;
  }
  int DeviceGetFirmwareVersionString(std::string& out) override {
    out = "00.33.00.00";
    return rc::Ok;
  }
  // Writing the EEPROM needs a routine loaded into the chip whose bytes this
  // library does not have; only an EEPROM that is already writable can be
  // patched.
  int EepromPrepareForPatch() override { return (regions_[0].access & 2) ? rc::Ok : rc::PrepareFailed; }
  int EepromPatch(uint32_t mode, const std::string& path, TransferStatus* status, PatchFileInfo* info) override {
    return EepromPatchTableA(mode, path, status, info, 0);
  }
};

class CxAudioHidDev2076x : public CxAudioHidDevice {
 public:
  using CxAudioHidDevice::CxAudioHidDevice;
  int AutoConfigure() override {
    // Opened before the base configuration, whose test for a blank EEPROM needs write access.
    regions_[0].access |= 2;
    return BaseAutoConfigure();
  }
  // A read that fails still returns Ok with the family's code 20760. A value of 0 at 0x1005 means
  // 20765; 1 to 4 mean 20763 if bit 0 of byte 7 is set and 20762 otherwise.
  int GetChipCode(int& out) override {
    out = 20760;
    uint8_t v = 0, b7 = 0;
    if (MemoryReadByte(0x1005, v) != rc::Ok) return rc::Ok;
    if (v == 0) out = 20765;
    else if (v >= 1 && v <= 4) out = (MemoryReadByte(7, b7) == rc::Ok && (b7 & 1)) ? 20763 : 20762;
    return rc::Ok;
  }
  int GetChipVersion(uint8_t& out) override {
    uint8_t v = 0;
    out = 0;
    if (int r = MemoryReadByte(0x1002, v)) return r;
    out = v == 0 ? 0xA0 : v == 1 ? 0xB1 : v == 2 ? 0xB2 : 0xFF;
    return rc::Ok;
  }
  int EepromPatch(uint32_t mode, const std::string& path, TransferStatus* status, PatchFileInfo* info) override {
    return EepromPatchTableA(mode, path, status, info, 3);
  }
};

class CxAudioHidDev2070x : public CxAudioHidDevice {
 public:
  using CxAudioHidDevice::CxAudioHidDevice;
  int AutoConfigure() override {
    uint8_t rev = 0;
    const int r1 = MemoryReadByte(0x4B8, rev);
    // A revision below 3 marks the old generation. Its parameters are switched off before the base
    // configuration, which would otherwise compare the size code at an address this part does not
    // have.
    if (r1 == rc::Ok && rev < 3) {
      params_[param::OldGeneration] = 1;
      params_[13] = params_[param::FirmwareSizeCode] = params_[param::ChipSpecific] = -1;
    }
    const int r2 = r1 == rc::Ok ? BaseAutoConfigure() : r1;
    // Longer pauses unless the header shows layout S with version 3 or more. A failed read lands
    // here too, so the slow setting also holds for a device that could not be examined.
    if (r1 || r2 || header_[0x29 - 0x20] != 'S' || header_[0x2A - 0x20] < 3) {
      regions_[0].writePauseMs = 20;
      regions_[0].readPauseMs = 6;
    }
    if (params_[param::OldGeneration] == 0) {
      FirmwareVersion pv;
      const int r = GetPatchVersion(pv);
      // On the later generation an unreadable patch version, or one that starts with 9, needs at
      // least 14 ms after a write. The 20 ms set above are left alone.
      if ((r != rc::Ok || pv.v[0] == 9) && regions_[0].writePauseMs < 14) {
        trace::emit(trace::Connection, "CxAudioHidDev2070x::AutoConfigure: forcing delay after write operation");
        regions_[0].writePauseMs = 14;
      }
    }
    // Returned here and not earlier, so that the pauses above apply even after a failure.
    if (r1) return r1;
    if (r2) return r2;
    // Replaces what the base found in string 50: for this chip the layout version decides about
    // the reset.
    resetEnabled_ = header_[0x2A - 0x20] >= 2;
    // A size code of 8 says 64 KiB, but the part may hold twice that. The old generation is taken
    // to have 128 KiB; on others the upper half is probed.
    if (eepromSize_ == 64 * 1024) {
      if (params_[param::OldGeneration] == 1) {
        eepromSize_ = 128 * 1024;
      } else {
        uint8_t high[32], low[32];
        // The upper half counts as real when it is not blank and differs from the first 32 bytes.
        // Equal bytes would be what an EEPROM shows whose addresses wrap round at 64 KiB.
        if (EepromRead(0x10000, 32, high, 32) == rc::Ok &&
            !std::all_of(std::begin(high), std::end(high), [](uint8_t b) { return b == 0xFF; }) &&
            EepromRead(0, 32, low, 32) == rc::Ok && std::memcmp(high, low, 32) != 0)
          eepromSize_ = 128 * 1024;
      }
    }
    return rc::Ok;
  }
  int GetChipCode(int& out) override {
    out = 20700;
    uint8_t v = 0;
    if (MemoryReadByte(0x1005, v) == rc::Ok && v >= 1 && v <= 9) out = 20700 + v;
    return rc::Ok;
  }
  int GetChipVersion(uint8_t& out) override {
    uint8_t v = 0;
    out = 0;
    if (int r = MemoryReadByte(0x4B8, v)) return r;
    // Values 3 to 9 become 0xB0 to 0xB6, so 5 gives 0xB2. A value outside 1 to 9 is passed through
    // unchanged.
    out = v == 1 ? 0xA0 : v == 2 ? 0xA1 : (v >= 3 && v <= 9) ? static_cast<uint8_t>(0xB0 + v - 3) : v;
    return rc::Ok;
  }
  int DeviceGetChipCodeString(std::string& out) override {
    if (int r = CxAudioHidDevice::DeviceGetChipCodeString(out)) return r;
    if (chipType_ == 1 && params_[param::OldGeneration] != 1) out += "-21Z";
    return rc::Ok;
  }
  // Sets bit 7 at 0x1000, keeps the other bits and gives the chip 10 ms to act on it.
  // EepromPatchFamily2070x clears the bit at its end.
  int EepromPrepareForPatch() override {
    uint8_t b = 0;
    if (int r = MemoryReadByte(0x1000, b)) return r;
    if (int r = MemoryWriteByte(0x1000, static_cast<uint8_t>(b | 0x80))) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return rc::Ok;
  }
  int EepromPatch(uint32_t mode, const std::string& path, TransferStatus* status, PatchFileInfo* info) override {
    return EepromPatchFamily2070x(mode, path, status, info);
  }
};

// The later members of the family auto-configure as the base does and then
// move 32 EEPROM bytes per report.
class CxAudioHidDev2077x : public CxAudioHidDev2070x {
 public:
  using CxAudioHidDev2070x::CxAudioHidDev2070x;
  int AutoConfigure() override {
    std::string fw;
    if (DeviceGetFirmwareVersionString(fw) == rc::Ok) {
      // Both sides are hex text of fixed width, so comparing them as text compares versions. 00.15
      // and later is the new generation, 00.07 up to below 00.15 the older one.
      if (strcasecmp(fw.c_str(), "00.15.00.00") >= 0) newGeneration_ = true;
      else if (strcasecmp(fw.c_str(), "00.07.00.00") >= 0) {
        olderGeneration_ = true;
        params_[param::ChipSpecific] = 0x153A;
      }
    }
    // Calls the base configuration directly and so skips the pauses and the size probe of the
    // CX2070x class.
    const int r = BaseAutoConfigure();
    if (r == rc::Ok && params_[param::Eeprom32Bytes] == 1) {
      bool raise = newGeneration_;
      if (!raise && olderGeneration_) {
        std::string pv;
        uint8_t m[2] = {};
        // On the older generation the larger reports depend on the patch: its version must not be
        // zero, and at 0x14 there must be a P followed by a byte other than 0.
        raise = DeviceGetPatchVersionString(pv) == rc::Ok && pv > "00-00-00" && EepromRead(0x14, 2, m, 2) == rc::Ok &&
                m[0] == 'P' && m[1] != 0;
      }
      if (raise) regions_[0].payload = 32;
    }
    if (r == rc::Ok)
      trace::value(trace::Connection, "CX2077x: EEPROM I/O maximal payload size", static_cast<long>(regions_[0].payload));
    return r;
  }
  // The value at 0x1005 is added to 20770 for 1 to 6 and 8, so 3 gives 20773; 0 and 7 stand for
  // 31021 and 31022. Other values, or a failed read, leave 20770.
  int GetChipCode(int& out) override {
    out = 20770;
    uint8_t v = 0;
    if (MemoryReadByte(0x1005, v) != rc::Ok) return rc::Ok;
    if (v == 0) out = 31021;
    else if (v == 7) out = 31022;
    else if ((v >= 1 && v <= 6) || v == 8) out = 20770 + v;
    return rc::Ok;
  }
  int GetChipVersion(uint8_t& out) override {
    out = newGeneration_ ? 0xB0 : olderGeneration_ ? 0xA1 : 0;
    return rc::Ok;
  }
};

class CxAudioHidDev2085x : public CxAudioHidDev2077x {
 protected:
 public:
  CxAudioHidDev2085x(int chipType, uint32_t flags, CxHidInterface record, std::unique_ptr<HidLink> link, int codeBase)
      : CxAudioHidDev2077x(chipType, flags, std::move(record), std::move(link)), codeBase_(codeBase) {}
  int AutoConfigure() override {
    // Set without asking the firmware version, so the inherited GetChipVersion answers 0xB0 for
    // these chips.
    newGeneration_ = true;
    if (chipType_ == 5 || chipType_ == 6 || chipType_ == 7) resetEnabled_ = true;
    const int r = BaseAutoConfigure();
    if (chipType_ == 5 || chipType_ == 6 || chipType_ == 7) resetEnabled_ = true;
    // Overrides the one-byte payload the base may have chosen after a size code mismatch.
    if (r == rc::Ok) regions_[0].payload = 32;
    return r;
  }
  int GetChipCode(int& out) override {
    out = codeBase_;
    uint8_t v = 0;
    if (MemoryReadByte(0x1005, v) != rc::Ok) return rc::Ok;
    // For chip type 5 two ranges are moved: 18 becomes 20612 and 24 becomes 20618, while 146
    // becomes 20892 and 153 becomes 20899. Other values are added to 20000.
    if (chipType_ == 5) out = (v >= 18 && v <= 24) ? 20594 + v : (v >= 146 && v <= 153) ? 20746 + v : 20000 + v;
    else out = codeBase_ + v;
    return rc::Ok;
  }

 private:
  int codeBase_;
};

// The CX2198x keeps its manufacturer and product strings and its version
// number in its EEPROM as well: the layout's descriptors first, else the
// copy of the string table (pointers at 196 and 198, the revision at 192),
// else what USB says.
class CxAudioHidDev2198x : public CxAudioHidDev2085x {
 public:
  CxAudioHidDev2198x(int chipType, uint32_t flags, CxHidInterface record, std::unique_ptr<HidLink> link)
      : CxAudioHidDev2085x(chipType, flags, std::move(record), std::move(link), 21980) {}
  // Changes a copy, so record_ keeps the version number USB reported. A usable product pointer at
  // 198 is taken as the sign that the string table copy exists, and a revision of 0xFFFF counts as
  // erased.
  CxHidInterface GetDeviceInfo() override {
    CxHidInterface copy = record_;
    uint16_t product = 0, revision = 0;
    if (eepromWord(198, product) == rc::Ok && usable(product) && eepromWord(192, revision) == rc::Ok &&
        revision != 0xFFFF)
      copy.versionNumber = revision;
    return copy;
  }
  int GetManufacturerString(std::u16string& out) override {
    // An error on the EEPROM path, whatever its cause, falls back to the USB string.
    return eepromString(0x34, 196, out) == rc::Ok ? rc::Ok : CxAudioHidDevice::GetManufacturerString(out);
  }
  int GetProductString(std::u16string& out) override {
    return eepromString(0x36, 198, out) == rc::Ok ? rc::Ok : CxAudioHidDevice::GetProductString(out);
  }

 private:
  // 0 means no pointer was set and 0xFFFF is what erased bytes read as.
  static bool usable(uint16_t pointer) { return pointer != 0 && pointer != 0xFFFF; }
  // The descriptor the header's word at `headerAddress` points to, else the
  // one the copy's word at `copyPointer` points to.
  int eepromString(uint32_t headerAddress, uint32_t copyPointer, std::u16string& out) {
    out.clear();
    uint16_t at = static_cast<uint16_t>(header_[headerAddress - 0x20] | header_[headerAddress - 0x20 + 1] << 8);
    // The header copy is trusted while the EEPROM is marked valid; otherwise the pointer found
    // there is replaced by the one in the string table copy.
    if (!params_[param::EepromValid] || !usable(at)) {
      if (int r = eepromWord(copyPointer, at)) return r;
      if (!usable(at)) return rc::NoSerialString;
    }
    return EepromReadUsbString(at, out);
  }
};

}  // namespace

// Picks the class for the chip type and configures it. The caller gets the object in any case,
// even if the chip did not answer, and gives it up with Release().
CxAudioHidDevice* createDevice(int chipType, uint32_t flags, CxHidInterface record, std::unique_ptr<HidLink> link) {
  CxAudioHidDevice* d = nullptr;
  switch (chipType) {
    case 0: d = new CxAudioHidDev20562(chipType, flags, std::move(record), std::move(link)); break;
    case 1: d = new CxAudioHidDev2070x(chipType, flags, std::move(record), std::move(link)); break;
    case 2: d = new CxAudioHidDev2077x(chipType, flags, std::move(record), std::move(link)); break;
    case 3: d = new CxAudioHidDev2076x(chipType, flags, std::move(record), std::move(link)); break;
    case 4: d = new CxAudioHidDev2085x(chipType, flags, std::move(record), std::move(link), 20850); break;
    case 5: d = new CxAudioHidDev2085x(chipType, flags, std::move(record), std::move(link), 20000); break;
    case 6: d = new CxAudioHidDev2198x(chipType, flags, std::move(record), std::move(link)); break;
    case 7: d = new CxAudioHidDev2085x(chipType, flags, std::move(record), std::move(link), 20980); break;
    case 8: d = createCommandChipDevice(flags, std::move(record), std::move(link)); break;
    default: d = new CxAudioHidDevice(chipType, flags, std::move(record), std::move(link)); break;
  }
  // Called after construction because it reaches the virtual AutoConfigure; from the base
  // constructor the override of the chip's class would not be run.
  d->Start();
  return d;
}

// Builds a codec without a HID link. Setting regs_ makes MemoryAccess go through the tunnel, so
// reads, writes and patching work as for a direct device. Start() is not called here, which leaves
// the configuration to the caller.
CxAudioHidDevice* createTunnelledCodec(CxHidInterface record, ICxDevRegIO* regs) {
  CxAudioHidDevice* d = new CxAudioHidDev2070x(1, 0, std::move(record), nullptr);
  d->regs_ = regs;
  return d;
}

// Returns string literals, so the text stays valid and must not be freed. An unknown code gets a
// text as well, which lets ApplyPatch append the result to its message without a check.
const char* describe(int code) {
  switch (code) {
    case rc::Ok: return "success";
    case rc::Stopped: return "stopped by the caller";
    case rc::SystemCall: return "a system call failed or the device is busy";
    case rc::NotFound: return "no codec chip found";
    case rc::TunnelBusy: return "the secondary codec did not finish a transfer";
    case rc::NoMemory: return "out of memory, or no room for another interface";
    case rc::NotSupported: return "not supported by this chip";
    case rc::NullOutput: return "no place given for the result";
    case rc::NoEnumerator: return "no audio endpoint enumerator";
    case rc::NotImplemented: return "not implemented for this chip";
    case rc::UnknownChip: return "chip type unknown";
    case rc::InvalidArgument: return "invalid argument or not available";
    case rc::MissingName: return "missing file name or argument";
    case rc::BridgeArgument: return "the I2C bridge channel is not configured or the argument is invalid";
    case rc::RegionNumber: return "memory region number above 5";
    case rc::AccessOrLength: return "access not allowed or zero length";
    case rc::AddressRange: return "address outside the region";
    case rc::NullBuffer: return "no buffer given";
    case rc::ZeroBuffer: return "buffer of length 0";
    case rc::BufferTooSmall: return "buffer too small";
    case rc::BitFieldShape: return "bad field width or bit range";
    case rc::BitFieldValue: return "value does not fit the bit field";
    case rc::BadDescriptorLength: return "USB string descriptor with a bad length";
    case rc::NotStringDescriptor: return "not a USB string descriptor";
    case rc::NoInputReport: return "the chip did not answer";
    case rc::OutputNotSent: return "the report could not be sent";
    case rc::FileOpen: return "cannot open the file";
    case rc::FileRead: return "cannot read the file";
    case rc::FileWrite: return "cannot write the file";
    case rc::FileClose: return "cannot close the file";
    case rc::BadRecord: return "bad patch file record";
    case rc::DoesNotFit: return "the patch or image does not fit the chip";
    case rc::OtherChip: return "the file is made for another chip";
    case rc::LayoutMismatch: return "the file's EEPROM layout does not fit the device";
    case rc::Differences: return "verification found differences";
    case rc::PrepareFailed: return "EEPROM preparation failed";
    case rc::NoLayout: return "no EEPROM layout for the serial number";
    case rc::NoSerialAddress: return "no serial-number descriptor address";
    case rc::SerialLonger: return "the new serial number is longer than the old one";
    case rc::SerialShorter: return "the new serial number is shorter than the old one";
    case rc::NoSerialString: return "no serial-number string";
    case rc::SerialText: return "serial number text invalid";
    case rc::EepromInvalid: return "EEPROM missing or not valid";
    case rc::StorageUnknown: return "EEPROM size or storage area unknown";
    case rc::StorageEmpty: return "storage area empty";
    case rc::NotWritable: return "memory bytes cannot be written";
    case rc::ChipError: return "the chip answered a command with an error";
    case rc::SfsInvalid: return "SFS image invalid";
    case rc::SfsNoUpgrade: return "SFS upgrade not possible";
    case rc::SfsInvalidateFailed: return "the SFS header could not be invalidated";
    case rc::SfsOtherHeaderInvalid: return "the other SFS header is not valid";
    case rc::SfsValidateFailed: return "the new SFS header could not be validated";
    case rc::SfsNoHeader: return "no SFS header in the flash";
    case rc::SfsNoArea: return "no SFS area, both areas or no storage area chosen";
    case rc::SfsZeroSize: return "SFS file size 0";
    case rc::SfsBadHandle: return "bad SFS file handle";
    case rc::SfsZeroId: return "SFS file id 0";
    case rc::SfsAlreadyOpen: return "SFS file already open";
    case rc::SfsNotFound: return "SFS file not found";
    case rc::SfsNoRoom: return "no room for the SFS file";
    case rc::SfsNoHandle: return "no free SFS file handle";
    case rc::SfsFileFull: return "no room left in the SFS file";
    default: return "unknown error";
  }
}

}  // namespace cxhid
