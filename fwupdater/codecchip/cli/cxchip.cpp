// cxchip: finds the codec chips, prints their versions and strings, reads and
// writes their memory, applies an S37 patch to their EEPROM, and writes an SFS
// image into a command chip's flash or streams a ".hid" firmware file to it.
//
// The options (--sim, --wait, --settle) may stand before, between or after
// the other arguments. --wait MS sets how long a read waits for the chip's answer (100 ms unless
// given; a simulator on a loaded machine may need longer). --settle MS sets the
// pause that lets a command chip's streaming application restart before an
// image (3000 ms unless given).
//
//   cxchip [--sim FOLDER] list
//   cxchip [--sim FOLDER] read  INDEX REGION ADDRESS LENGTH
//   cxchip [--sim FOLDER] write INDEX REGION ADDRESS HEXBYTES
//   cxchip [--sim FOLDER] patch INDEX FILE     (write, every report read back)
//   cxchip [--sim FOLDER] verify INDEX FILE
//   cxchip [--sim FOLDER] save|restore INDEX FILE
//   cxchip [--sim FOLDER] image INDEX FILE     (command chip: write an image, each
//                                               block read back, or stream a .hid file)
//   cxchip check-image FILE                     (SFS image check, no device)
//   cxchip [--sim FOLDER] i2c-read  INDEX ADDRESS REGISTER LENGTH
//   cxchip [--sim FOLDER] i2c-write INDEX ADDRESS REGISTER HEXBYTES
//                                               (a command chip's bridge is set
//                                               up for ADDRESS, 16-bit registers)
//   cxchip [--sim FOLDER] secondary INDEX       (the codec behind a command chip)
//   cxchip [--sim FOLDER] regpatch|regverify INDEX FILE
//                                               (S37 file into that codec's EEPROM)
//
// Exit status: 0 on success, 1 for a usage error, 2 when the chip or the file
// failed (the library's code and its meaning are printed).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fwupdater/codecchip/cx_command.h"
#include "fwupdater/codecchip/cx_discovery.h"
#include "fwupdater/codecchip/sfs.h"
#include "platform/devices/device_backend.h"
#include "platform/text.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: cxchip [--sim FOLDER] [--wait MS] list | read INDEX REGION ADDRESS LENGTH |\n"
               "       write INDEX REGION ADDRESS HEXBYTES | patch INDEX FILE | verify INDEX FILE |\n"
               "       save INDEX FILE | restore INDEX FILE | image INDEX FILE | check-image FILE |\n"
               "       i2c-read INDEX ADDRESS REGISTER LENGTH | i2c-write INDEX ADDRESS REGISTER HEXBYTES |\n"
               "       secondary INDEX | regpatch INDEX FILE | regverify INDEX FILE\n"
               "       [--settle MS]\n");
  return 1;
}

bool number(const char* s, uint32_t& out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(s, &end, 0);
  if (!*s || *end || v > 0xFFFFFFFFul) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

int fail(int code, const std::string& what, const cxhid::CxAudioHidDevice* d = nullptr) {
  std::fprintf(stderr, "cxchip: %s: %s (%d)%s%s\n", what.c_str(), cxhid::describe(code), code,
               d && !d->lastError().empty() ? ": " : "", d ? d->lastError().c_str() : "");
  return 2;
}

std::string text(const std::u16string& s) { return kwplat::toUtf8(s); }

void printDevice(unsigned index, cxhid::CxAudioHidDevice& d) {
  const auto& info = d.GetDeviceInfo();
  std::string code = "?", fw = "?", patch = "?", ver = "?";
  (void)d.DeviceGetChipCodeString(code);
  (void)d.DeviceGetFirmwareVersionString(fw);
  (void)d.DeviceGetPatchVersionString(patch);
  (void)d.DeviceGetChipVersionString(ver);
  std::u16string maker, product, serial, eepromSerial;
  (void)d.GetManufacturerString(maker);
  (void)d.GetProductString(product);
  (void)d.GetSerialNumberString(serial);
  (void)d.GetEepromSerialNumber(eepromSerial);
  std::printf("%u %s %04x:%04x %s\n", index, cxhid::kChipTypes[static_cast<size_t>(d.chipType())].family,
              info.vendorId, info.productId, text(info.devicePath).c_str());
  std::printf("  chip:             %s version %s\n", code.c_str(), ver.c_str());
  std::printf("  firmware:         %s\n", fw.c_str());
  std::printf("  patch:            %s\n", patch.c_str());
  std::printf("  eeprom bytes:     %lld\n", static_cast<long long>(d.GetEepromSize()));
  std::printf("  manufacturer:     %s\n", text(maker).c_str());
  std::printf("  product:          %s\n", text(product).c_str());
  std::printf("  serial:           %s\n", text(serial).c_str());
  std::printf("  eeprom serial:    %s\n", text(eepromSerial).c_str());
}

bool hexBytes(const std::string& hex, std::vector<uint8_t>& out) {
  if (hex.empty() || hex.size() % 2) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    uint32_t v = 0;
    if (!number(("0x" + hex.substr(i, 2)).c_str(), v)) return false;
    out.push_back(static_cast<uint8_t>(v));
  }
  return true;
}

// The I2C verbs; -1 when `cmd` is none of them.
int i2cCommand(const std::string& cmd, const std::vector<std::string>& a, cxhid::CxAudioHidDevice& d) {
  int r = 0;
  if (cmd == "i2c-read" || cmd == "i2c-write") {
    uint32_t address = 0, reg = 0, length = 0;
    if (a.size() != 5 || !number(a[2].c_str(), address) || address > 0x7F || !number(a[3].c_str(), reg))
      return usage();
    if (auto* bridge = dynamic_cast<cxhid::CxAudioHidDev20805*>(&d)) {
      // The bridge keeps the device address per channel.
      if ((r = bridge->ConfigureI2cChannel(0, 2, 1, address, 2, 400000)) ||
          (r = bridge->ConfigureI2cChannel(1, 3, 0, address, 2, 400000)))
        return fail(r, "I2C bridge set-up", &d);
    }
    const auto dev = static_cast<uint8_t>(address);
    std::vector<uint8_t> bytes;
    if (cmd == "i2c-read") {
      if (!number(a[4].c_str(), length) || length == 0 || length > 32) return usage();
      bytes.resize(length);
      if ((r = d.I2CRead(dev, reg, bytes.data(), length))) return fail(r, "I2C read", &d);
      for (uint32_t i = 0; i < length; ++i) std::printf("%02x%s", bytes[i], i + 1 == length ? "\n" : " ");
      return 0;
    }
    if (!hexBytes(a[4], bytes) || bytes.size() > 32) return usage();
    if ((r = d.I2CWrite(dev, reg, bytes.data(), static_cast<uint32_t>(bytes.size()))))
      return fail(r, "I2C write", &d);
    std::printf("wrote %zu bytes\n", bytes.size());
    return 0;
  }
  if (cmd == "secondary") {
    if (a.size() != 2) return usage();
    auto* bridge = dynamic_cast<cxhid::CxAudioHidDev20805*>(&d);
    if (!bridge || bridge->ProbeSecondaryCodec() != 1) return fail(cxhid::rc::NotFound, "secondary codec", &d);
    std::printf("secondary codec at 0x%02X\n", bridge->secondaryAddress());
    std::string fw = "?", patch = "?", name = "?";
    std::u16string product;
    (void)bridge->DeviceGetFirmwareVersionString(fw);
    (void)bridge->SecondaryPatchVersionString(patch);
    (void)bridge->SecondaryFirmwareName(name);
    (void)bridge->SecondaryProductString(product);
    std::printf("  firmware:         %s\n", fw.c_str());
    std::printf("  patch:            %s\n", patch.c_str());
    std::printf("  firmware name:    %s\n", name.c_str());
    std::printf("  product:          %s\n", text(product).c_str());
    return 0;
  }
  if (cmd == "regpatch" || cmd == "regverify") {
    if (a.size() != 3) return usage();
    d.SetProgressCallback(1, [total = 0u](uintptr_t, uint32_t piece, const cxhid::TransferStatus*) mutable {
      total += piece;
      std::fprintf(stderr, "\r%u bytes", total);
      return 0;
    });
    cxhid::TransferStatus st{};
    st.size = sizeof st;
    // A write is always read back and compared.
    r = d.RegisterMemoryPatch(cmd == "regpatch" ? 3 : 2, a[2], &st);
    std::fprintf(stderr, "\n");
    for (uint32_t i = 0; i < st.errorCount && i < 60; ++i)
      std::printf("  0x%05X: expected %02x, read %02x\n", st.entries[i].address, st.entries[i].written,
                  st.entries[i].readBack);
    if (r) return fail(r, cmd + " " + a[2], &d);
    std::printf("%s: %u bytes %s\n", a[2].c_str(), st.done, cmd == "regpatch" ? "written and verified" : "verified");
    return 0;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // The options may stand anywhere, each once, with its value after it.
  std::vector<std::string> a;
  std::string sim, wait, settle;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string* value = arg == "--sim" ? &sim : arg == "--wait" ? &wait : arg == "--settle" ? &settle : nullptr;
    if (!value) {
      a.push_back(arg);
      continue;
    }
    if (i + 1 >= argc || !value->empty() || !*argv[i + 1]) return usage();
    *value = argv[++i];
  }
  if (!sim.empty()) {
    if (uint32_t r = kwplat::useSimulatedDevices(sim)) {
      std::fprintf(stderr, "cxchip: no simulator in %s (%u)\n", sim.c_str(), r);
      return 2;
    }
  }
  if (!wait.empty()) {
    uint32_t ms = 0;
    if (!number(wait.c_str(), ms) || ms == 0 || ms > 60000) return usage();
    cxhid::defaultTransferSettings().readWait = std::chrono::milliseconds(ms);
  }
  if (!settle.empty()) {
    uint32_t ms = 0;
    if (!number(settle.c_str(), ms) || ms > 60000) return usage();
    cxhid::defaultTransferSettings().imageSettle = std::chrono::milliseconds(ms);
  }
  if (a.empty()) return usage();
  const std::string cmd = a[0];

  if (cmd == "check-image") {
    if (a.size() != 2) return usage();
    std::vector<uint8_t> image;
    cxhid::SfsImageInfo info;
    std::string why;
    if (int r = cxhid::readSfsImageFile(a[1], image, why)) return fail(r, a[1] + ": " + why);
    if (int r = cxhid::parseSfsImage(image, info, why)) return fail(r, a[1] + ": " + why);
    std::printf("version 0x%X, %u blocks, %u partition(s) of %u blocks\n", info.version, info.sfsSize,
                info.partitions, info.partitionSize);
    return 0;
  }

  unsigned count = 0;
  int r = cxhid::EnumerateDevices(&count);
  if (r) return fail(r, "looking for codec chips");
  // Each device comes with a reference for us beside the table's.
  struct Devices {
    std::vector<cxhid::CxAudioHidDevice*> list;
    ~Devices() {
      for (auto* d : list) d->Release();
      cxhid::DisconnectAllDevices();
    }
  } devices;
  for (unsigned i = 0; i < count; ++i) devices.list.push_back(cxhid::GetDevice(static_cast<int>(i)));

  if (cmd == "list") {
    if (a.size() != 1) return usage();
    for (unsigned i = 0; i < count; ++i) printDevice(i, *devices.list[i]);
    return 0;
  }
  uint32_t index = 0;
  if (a.size() < 2 || !number(a[1].c_str(), index)) return usage();
  cxhid::CxAudioHidDevice* d = index < count ? devices.list[index] : nullptr;
  if (!d) {
    std::fprintf(stderr, "cxchip: no chip %u (found %u)\n", index, count);
    return 2;
  }
  if (int v = i2cCommand(cmd, a, *d); v >= 0) return v;
  if (cmd == "read" || cmd == "write") {
    uint32_t region = 0, address = 0, length = 0;
    if (a.size() != 5 || !number(a[2].c_str(), region) || !number(a[3].c_str(), address)) return usage();
    std::vector<uint8_t> bytes;
    if (cmd == "read") {
      if (!number(a[4].c_str(), length) || length == 0 || length > (1u << 20)) return usage();
      bytes.resize(length);
      if ((r = d->RegionRead(region, 0, address, length, bytes.data(), length))) return fail(r, "read", d);
      for (uint32_t i = 0; i < length; ++i) std::printf("%02x%s", bytes[i], (i % 16 == 15 || i + 1 == length) ? "\n" : " ");
      return 0;
    }
    const std::string& hex = a[4];
    if (hex.empty() || hex.size() % 2) return usage();
    for (size_t i = 0; i < hex.size(); i += 2) {
      uint32_t v = 0;
      if (!number(("0x" + hex.substr(i, 2)).c_str(), v)) return usage();
      bytes.push_back(static_cast<uint8_t>(v));
    }
    cxhid::TransferStatus st{};
    st.size = sizeof st;
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    if ((r = d->RegionWrite(region, 0x10, address, n, bytes.data(), n, &st))) return fail(r, "write", d);
    if (st.errorCount) return fail(cxhid::rc::Differences, "write read back", d);
    std::printf("wrote %u bytes\n", n);
    return 0;
  }
  if (cmd == "patch" || cmd == "verify") {
    if (a.size() != 3) return usage();
    d->SetProgressCallback(1, [last = 0u](uintptr_t, uint32_t done, const cxhid::TransferStatus*) mutable {
      if (done / 1024 != last / 1024) std::fprintf(stderr, "\r%u KiB", done / 1024);
      last = done;
      return 0;
    });
    cxhid::TransferStatus st{};
    st.size = sizeof st;
    // A write reads every report back and fails on the first byte that did
    // not keep its value; comparing the whole EEPROM again afterwards would
    // read every byte a second time for nothing.
    if (cmd == "patch") {
      if ((r = d->EepromPatch(1, a[2], &st))) {
        std::fprintf(stderr, "\n");
        return fail(r, "patch " + a[2], d);
      }
    } else if ((r = d->EepromPatch(2, a[2], &st))) {
      return fail(r, "verify " + a[2], d);
    }
    std::fprintf(stderr, "\n");
    if (cmd == "verify" && st.errorCount) {
      for (uint32_t i = 0; i < st.errorCount && i < 60; ++i)
        std::printf("  0x%05X: expected %02x, read %02x\n", st.differences[i].address, st.differences[i].expected,
                    st.differences[i].read);
      return fail(cxhid::rc::Differences, std::to_string(st.errorCount) + " bytes differ from " + a[2]);
    }
    std::printf("%s: %u bytes %s\n", a[2].c_str(), st.done, cmd == "patch" ? "written and verified" : "verified");
    return 0;
  }
  if (cmd == "image") {
    if (a.size() != 3) return usage();
    if (d->chipType() != 8) {
      std::fprintf(stderr, "cxchip: chip %u keeps its firmware in EEPROM; use patch\n", index);
      return 2;
    }
    d->SetProgressCallback(1, [last = 0u](uintptr_t, uint32_t done, const cxhid::TransferStatus*) mutable {
      if (done / 4096 != last / 4096) std::fprintf(stderr, "\r%u KiB", done / 1024);
      last = done;
      return 0;
    });
    cxhid::TransferStatus st{};
    st.size = sizeof st;
    if ((r = d->EepromPatch(1, a[2], &st))) return fail(r, "image " + a[2], d);
    if (cxhid::isHidFirmwareFile(a[2])) {
      std::fprintf(stderr, "\n");
      std::printf("%s: %u bytes sent to the chip's updater\n", a[2].c_str(), st.done);
      return 0;
    }
    // Every block written was read back and compared before the new header
    // was validated; the image is not compared a second time.
    std::fprintf(stderr, "\n");
    std::printf("%s: written and verified\n", a[2].c_str());
    return 0;
  }
  if (cmd == "save" || cmd == "restore") {
    if (a.size() != 3) return usage();
    if ((r = d->EepromContentsOperation(cmd == "save" ? 1 : 2, a[2]))) return fail(r, cmd + " " + a[2], d);
    std::printf("%s: done\n", cmd.c_str());
    return 0;
  }
  return usage();
}
