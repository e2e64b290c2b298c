// cxchip_bench: the time to patch a whole EEPROM (64 KiB) and to write a whole
// flash image on the simulated chips, beside the floor that the number of
// transfers sets at the full-speed HID polling interval (1 ms per interrupt
// transfer), where that time goes (verification, write, read-back),
// a whole flash image written over the command protocol of the command chip,
// and the S37 and SFS parsers' cost per MiB.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "fwupdater/codecchip/cx_command.h"
#include "fwupdater/codecchip/cx_discovery.h"
#include "fwupdater/codecchip/s37.h"
#include "fwupdater/codecchip/sfs.h"
#include "fwupdater/codecchip/tests/s37_text.h"
#include "fwupdater/codecchip/tests/sfs_image.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devsim/sim_bus.h"

using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The transfers of one phase of a patch: reports out and answers in, each an
// interrupt transfer that a full-speed chip serves once per millisecond.
struct Phase {
  const char* name;
  uint64_t out = 0, in = 0;
  double here = 0;
  int code = 0;
  uint64_t transfers() const { return out + in; }
};

// A patch of the whole EEPROM above its layout (64 KiB on a CX2085x, 8 KiB on
// a CX2076x) run as the firmware updater runs it: a verification, then the
// write (which reads every report back). The floor is the write alone: every
// data byte once, in reports of the region's payload, and one answer each
// where the chip answers every write.
void patchBench(const char* model, char digit) {
  kwsim::SimBus bus;
  kwsim::InProcessBackend backend(bus);
  cxhid::setDiscoveryBackend(backend.backend());
  std::string key;
  if (bus.plug(*kwsim::modelSpec(model), "", "", key)) return;
  unsigned n = 0;
  if (cxhid::EnumerateDevices(&n) || n != 1) return;
  cxhid::CxAudioHidDevice* d = cxhid::GetDevice(0);
  std::vector<uint8_t> eeprom;
  bus.withCodecChip(key, [&](kwsim::CodecChip& c) { eeprom = c.eeprom(); });
  // The last address a patch may use lies below the region's end limit.
  const uint32_t from = 0x200, sigAt = static_cast<uint32_t>(eeprom.size() - 4);
  std::vector<uint8_t> data(sigAt - from);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + 5);
  const std::string text = cxtest::s3Block(0, std::vector<uint8_t>(eeprom.begin(), eeprom.begin() + 0x40)) +
                           cxtest::s3Block(from, data) +
                           cxtest::s3(sigAt, {'C', 'X', static_cast<uint8_t>(digit)}) + "\n";
  char t[] = "/tmp/cxchip-bench-XXXXXX";
  const std::string dir = ::mkdtemp(t);
  const std::string file = dir + "/patch.s37";
  std::ofstream(file) << text;
  auto run = [&](const char* name, uint32_t mode) {
    Phase p{name};
    cxhid::TransferStatus st{};
    st.size = sizeof st;
    const uint64_t o = d->reportsSent(), i = d->reportsReceived();
    const auto t0 = Clock::now();
    p.code = d->EepromPatch(mode, file, &st);
    p.here = seconds(t0, Clock::now());
    p.out = d->reportsSent() - o;
    p.in = d->reportsReceived() - i;
    return p;
  };
  const Phase verify = run("verify", 2), write = run("write", 1);
  const uint32_t payload = d->region(0).payload;
  const bool answered = cxhid::kChipTypes[static_cast<size_t>(d->chipType())].protocol & cxhid::kProtoEveryWriteAnswered;
  const uint64_t bytes = data.size() + 0x40 + 3;
  const uint64_t floor = (bytes + payload - 1) / payload * (answered ? 2 : 1);
  const double total = double(verify.transfers() + write.transfers());
  // The write's own read-back: where writes are not answered, one request and
  // one answer per report; a chip that answers every write returns the byte
  // in the answer the floor counts already.
  const uint64_t readBack = answered ? 0 : write.transfers() - write.out / 2;
  std::printf("%-12s patch of %llu bytes, %u per report: verify code %d, write code %d\n", model,
              static_cast<unsigned long long>(bytes), payload, verify.code, write.code);
  for (const Phase* p : {&verify, &write})
    std::printf("  %-7s %7llu transfers = %6.1f s at 1 ms (%4.1f %%), %.3f s here\n", p->name,
                static_cast<unsigned long long>(p->transfers()), p->transfers() / 1000.0,
                100.0 * double(p->transfers()) / total, p->here);
  std::printf("  floor   %7llu transfers = %6.1f s (the write alone, nothing read back): %.2fx the floor; "
              "%.1f %% goes to verifying (the verification the updater asks for %.1f %%, the write's read-back "
              "%.1f %%)\n",
              static_cast<unsigned long long>(floor), floor / 1000.0, total / double(floor),
              100.0 * double(verify.transfers() + readBack) / total, 100.0 * double(verify.transfers()) / total,
              100.0 * double(readBack) / total);
  d->Release();
  cxhid::DisconnectAllDevices();
  cxhid::setDiscoveryBackend(nullptr);
  std::filesystem::remove_all(dir);
}

void imageBench() {
  const auto image = cxtest::buildSfsImage({.partitionBlocks = 120, .chunkBlocks = 110, .fill = 0x33});
  const auto old = cxtest::buildSfsImage({.partitionBlocks = 120, .chunkBlocks = 110, .fill = 0x11});
  kwsim::NorFlash nor(1u << 20);
  std::copy(old.begin(), old.end(), nor.bytes().begin());
  cxtest::NorFlashAdapter flash(nor);
  cxhid::SfsResult result;
  std::string error;
  const auto t0 = Clock::now();
  const int r = cxhid::sfsUpgrade(flash, image, cxhid::kSfsWrite, result, error);
  const auto t1 = Clock::now();
  std::printf("SFS image of %zu KiB: code %d, %u KiB written and read back, %llu flash operations, %.3f s\n",
              image.size() / 1024, r, result.bytesDone / 1024, static_cast<unsigned long long>(nor.operations()),
              seconds(t0, t1));
}

// A two-partition image that fills the command chip's 4 MiB flash, written
// over the commands through the SPI tunnel into the flash of the simulated
// chip (every block erased, programmed and read back), then verified.
void commandImageBench() {
  const auto image = cxtest::buildSfsImage({.partitionBlocks = 500, .chunkBlocks = 490, .fill = 0x33});
  const auto old = cxtest::buildSfsImage({.partitionBlocks = 500, .chunkBlocks = 490, .fill = 0x11});
  kwsim::SimBus bus;
  kwsim::InProcessBackend backend(bus);
  cxhid::setDiscoveryBackend(backend.backend());
  auto& settings = cxhid::defaultTransferSettings();
  const auto saved = settings;
  settings.commandPoll = std::chrono::milliseconds(0);
  settings.imageSettle = std::chrono::milliseconds(0);
  std::string key;
  if (bus.plug(*kwsim::modelSpec("codec-20805"), "", "", key)) return;
  kwsim::CommandChip* chip = nullptr;
  bus.withCommandChip(key, [&](kwsim::CommandChip& c) { chip = &c; });
  std::copy(old.begin(), old.end(), chip->flash().bytes().begin());
  int e = 0;
  auto* d = dynamic_cast<cxhid::CxAudioHidDev20805*>(cxhid::Connect(cxhid::kAnyChip, 0, 0, &e));
  if (!d) return;
  char t[] = "/tmp/cxchip-bench-XXXXXX";
  const std::string dir = ::mkdtemp(t);
  const std::string file = dir + "/image.sfs";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  cxhid::TransferStatus st{};
  st.size = sizeof st;
  const uint64_t c0 = d->commandsSent(), p0 = chip->polls();
  const auto t0 = Clock::now();
  const int r = d->EepromPatch(1, file, &st);
  const auto t1 = Clock::now();
  const uint64_t c1 = d->commandsSent(), p1 = chip->polls();
  const uint64_t written = st.done;  // the blocks that reached the flash
  const int v = d->EepromPatch(2, file, &st);
  const auto t2 = Clock::now();
  const uint64_t c2 = d->commandsSent(), p2 = chip->polls();
  // The floor of the write: the bytes that reach the flash (the inactive
  // partition and the headers) in 48-byte data commands plus one store per
  // tunnel, read back in 52-byte answers plus one start per tunnel, one erase
  // per block; each command one report out and at least one poll.
  const uint64_t bytes = st.done;  // verification: the image's size
  const uint32_t tunnel = 4096;
  const uint64_t floor = (written + 47) / 48 + written / tunnel + (written + 51) / 52 + written / tunnel +
                         written / cxhid::kSfsBlock;
  // At 1 ms per transfer: each command one report out, each poll one in.
  const double writeModel = double((c1 - c0) + (p1 - p0)) / 1000.0, verifyModel = double((c2 - c1) + (p2 - p1)) / 1000.0;
  std::printf("command chip: image of %llu KiB into a 4 MiB flash, %llu KiB written: code %d, %llu commands "
              "(floor %llu, %.2fx), %llu polls, %.3f s here\n"
              "  write  %.1f s at 1 ms per transfer beside a floor of %.1f s (one poll per command)\n"
              "  verify code %d, %llu commands, %.1f s at 1 ms per transfer (%.1f %% of write and verify; cxchip "
              "no longer verifies after a write, which reads every block back), %.3f s here\n",
              static_cast<unsigned long long>(bytes / 1024), static_cast<unsigned long long>(written / 1024), r,
              static_cast<unsigned long long>(c1 - c0), static_cast<unsigned long long>(floor),
              double(c1 - c0) / double(floor), static_cast<unsigned long long>(p1 - p0), seconds(t0, t1), writeModel,
              2.0 * double(floor) / 1000.0, v, static_cast<unsigned long long>(c2 - c1), verifyModel,
              100.0 * verifyModel / (writeModel + verifyModel), seconds(t1, t2));
  d->Release();
  d->Release();
  cxhid::DisconnectAllDevices();
  cxhid::setDiscoveryBackend(nullptr);
  settings = saved;
  std::filesystem::remove_all(dir);
}

void parserBench() {
  std::string text;
  std::vector<uint8_t> rec(32);
  for (uint32_t a = 0; text.size() < (8u << 20); a += 32) {
    for (size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<uint8_t>(a + i);
    text += cxtest::s3(a, rec) + "\n";
  }
  cxhid::S37File f;
  std::string error;
  auto t0 = Clock::now();
  const int r = cxhid::parseS37(text, f, error);
  auto t1 = Clock::now();
  const double mib = text.size() / 1048576.0;
  std::printf("S37 parser: %.1f MiB in %.3f s (code %d) = %.1f ms per MiB\n", mib, seconds(t0, t1), r,
              1000 * seconds(t0, t1) / mib);
  const auto image = cxtest::buildSfsImage({.partitionBlocks = 1000, .chunkBlocks = 990});
  cxhid::SfsImageInfo info;
  t0 = Clock::now();
  const int s = cxhid::parseSfsImage(image, info, error);
  t1 = Clock::now();
  const double imib = image.size() / 1048576.0;
  std::printf("SFS parser: %.1f MiB in %.3f s (code %d) = %.1f ms per MiB\n", imib, seconds(t0, t1), s,
              1000 * seconds(t0, t1) / imib);
}

}  // namespace

int main() {
  patchBench("codec-2085x", '7');
  patchBench("codec-2076x", '5');
  imageBench();
  commandImageBench();
  parserBench();
  return 0;
}
