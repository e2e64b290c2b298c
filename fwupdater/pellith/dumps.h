// The updater's log: its file, the start-up banner, and the multi-line dumps
// of the request, the job, the image, a chip's result and USB devices. Each
// dump is one info line whose lines end in CR LF: a title, then 4 (or, inside
// a list, 8) blanks, the label padded to the dump's width, ": " and the value.
// A dump is built only when the info level is on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fwupdater/fwproto/update_reply.h"
#include "fwupdater/fwproto/update_request.h"
#include "fwupdater/pellith/image.h"
#include "fwupdater/pellith/usb_lookup.h"

struct UpdateJob;
struct AvneraDeviceInfo;

// "<Logs folder>/Pellith.log", or empty when the folder cannot be made.
std::u16string buildUpdaterLogFilePath();
// "[Linux k.m.p] [App 1.0.1.137]", or "[App 1.0.1.137]".
std::u16string buildVersionBanner();
std::u16string productTypeName(uint32_t productType);
bool hexDigit(char16_t& out, uint8_t nibble);

std::u16string formatCmdData(const CmdData& c);
std::u16string formatUpdateJob(const UpdateJob& job);
// At most kMaxDumpedDescriptors descriptors, then how many more there are.
inline constexpr size_t kMaxDumpedDescriptors = 64;
std::u16string formatFirmwareUpgradeImage(const KW::FirmwareUpgradeImageInfo& image);
std::u16string formatUpdateResult(const ChipUpdateResult& r);
std::u16string formatUsbDeviceInfo(const UsbDeviceRecord& d, const std::u16string& title);
// One wireless chip ("[Avnera device]" when the title is empty), and a list of
// them under one title ("Connected Avnera devices." when empty), each titled
// "Device N".
std::u16string formatAvneraDevice(const AvneraDeviceInfo& d, const std::u16string& title);
std::u16string formatAvneraDevices(const std::vector<AvneraDeviceInfo>& list, const std::u16string& title);

void dumpCmdData(const CmdData& c);
void dumpUpdateJob(const UpdateJob& job);
void dumpFirmwareUpgradeImage(const KW::FirmwareUpgradeImageInfo& image);
void dumpUpdateResult(const ChipUpdateResult& r, const std::string& tag = {});
void dumpUsbDeviceInfo(const UsbDeviceRecord& d, const std::u16string& title);
void dumpUsbDevices(const std::vector<UsbDeviceRecord>& list, const std::u16string& title);
void logAvneraDevice(const AvneraDeviceInfo& d, const std::u16string& title, const std::string& tag = {});
void logAvneraDevices(const std::vector<AvneraDeviceInfo>& list, const std::u16string& title,
                      const std::string& tag = {});
