// cxchip_bench: the time to patch a whole EEPROM and to write a whole flash
// image on the simulated chips, beside the floor that the number of reports
// sets at the full-speed HID polling interval (1 ms per interrupt transfer),
// and the S37 and SFS parsers' cost per MiB.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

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
  // The whole EEPROM above the layout, up to the 8 KiB a patch image describes.
  const uint32_t from = 0x200, to = static_cast<uint32_t>(std::min<size_t>(eeprom.size(), 0x1F00));
  std::vector<uint8_t> data(to - from);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + 5);
  std::string text = cxtest::s3Block(0, std::vector<uint8_t>(eeprom.begin(), eeprom.begin() + 0x40)) +
                     cxtest::s3Block(from, data) + cxtest::s3(0x1F00, {'C', 'X', static_cast<uint8_t>(digit)}) + "\n";
  char t[] = "/tmp/cxchip-bench-XXXXXX";
  const std::string dir = ::mkdtemp(t);
  const std::string file = dir + "/patch.s37";
  std::ofstream(file) << text;
  cxhid::TransferStatus st{};
  st.size = sizeof st;
  const uint64_t before = d->reportsSent();
  const auto t0 = Clock::now();
  const int r = d->EepromPatch(1, file, &st);
  const auto t1 = Clock::now();
  const uint64_t reports = d->reportsSent() - before;
  // The floor: every data byte in reports of the region's payload, each
  // written once and, where the chip does not answer writes, asked back once.
  const uint32_t payload = d->region(0).payload;
  const bool answered = cxhid::kChipTypes[static_cast<size_t>(d->chipType())].protocol & cxhid::kProtoEveryWriteAnswered;
  const uint64_t floorReports = (st.requested + payload - 1) / payload * (answered ? 1 : 2);
  std::printf("%-12s patch of %u bytes: code %d, %llu reports (floor %llu, %.2fx), %.3f s here, %.3f s floor at 1 ms/report\n",
              model, st.requested, r, static_cast<unsigned long long>(reports),
              static_cast<unsigned long long>(floorReports), double(reports) / double(floorReports), seconds(t0, t1),
              floorReports / 1000.0);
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
  parserBench();
  return 0;
}
