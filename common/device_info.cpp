/*
 * Copies device records field by field and fills their text fields within the fixed capacities.
 * Copy construction runs through assignment, so both follow the same field list; a field missing
 * from it arrives as 0.
 */
#include "common/device_info.h"

#include <string>

#include "platform/text.h"

namespace KW {

DeviceInfo::DeviceInfo(const DeviceInfo& other) : DeviceInfo() { *this = other; }

DeviceInfo& DeviceInfo::operator=(const DeviceInfo& other) {
  // Without this test, clear() would wipe the source of a self-assignment before it is read.
  if (this == &other) return *this;
  // This also zeroes padding_, which is not copied below, so a nonzero value in the source does
  // not reach the copy.
  clear();
  id = other.id;
  vendorId = other.vendorId;
  productId = other.productId;
  copyFieldText(name, other.name);
  copyFieldText(serialNumber, other.serialNumber);
  copyFieldText(manufacturer, other.manufacturer);
  copyFieldText(devicePath1, other.devicePath1);
  copyFieldText(devicePath2, other.devicePath2);
  copyFieldText(audioPath1, other.audioPath1);
  copyFieldText(audioName1, other.audioName1);
  copyFieldText(audioPath2, other.audioPath2);
  copyFieldText(audioName2, other.audioName2);
  copyFieldText(audioPath3, other.audioPath3);
  copyFieldText(audioName3, other.audioName3);
  deviceType = other.deviceType;
  changeReason = other.changeReason;
  return *this;
}

void DeviceInfo::setText(char (&field)[kDeviceNarrowTextCapacity], const char* text) {
  if (!text) return;
  setFieldText(field, boundedText(text, kDeviceNarrowTextCapacity));
}

void DeviceInfo::setText(char16_t (&field)[kDeviceWideTextCapacity], const char16_t* text) {
  if (!text) return;
  setFieldText(field, boundedText(text, kDeviceWideTextCapacity));
}

}  // namespace KW
