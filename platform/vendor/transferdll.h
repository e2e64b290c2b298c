// The Bluetooth chip maker's download library as the updater sees it: twenty
// entries bound by name, of which the updater calls four, and the states the
// download goes through.
//
// Our stand-in (transferdll.cpp) is built as "transferdll.dll" beside the
// updater. `dldstart` checks its argument list ("dldtool.exe", "-R0"/"-R1",
// "-C<port digits>", "-r<programmer image>", "-b<firmware>"), then runs the
// download on a thread of its own: it opens the COM port exclusively, waits
// for the ROM loader's sync, loads the programmer, burns the firmware and,
// with "-R1", restarts the chip. Every failure is followed by exit_invalid
// (1051), so a poller never waits for a state that will not come. A frame
// whose answer is lost or garbled is sent again (three tries, one second
// each); a port that goes away ends the download at once.
#pragma once

#include <cstdint>

namespace bes {

inline constexpr const char* kFileName = "transferdll.dll";

inline constexpr const char* kExportNames[] = {
    "handle_buildinfo_to_extend", "sector_gen", "userdata_sector_gen", "dldstart", "dldstop",
    "get_burn_progress", "get_exit_code", "pyext_get_mcu_test_progress", "pyext_get_calib_value",
    "get_notify_from_cext", "verify_lap_is_proper", "set_chiptype_value", "get_chiptype_value", "get_version",
    "get_BLE_Name", "get_BLE_Addr", "get_BT_Name", "get_BT_Addr", "get_Calib_Value", "get_chip_Uuid"};
inline constexpr int kExportCount = 20;
static_assert(sizeof(kExportNames) / sizeof(kExportNames[0]) == kExportCount);

using DldStart = int (*)(int argc, char** argv);
using DldStop = void (*)();
using GetBurnProgress = int (*)();
using GetNotify = int (*)();
using Unused = int (*)();

enum State : int {
  ParamParseFailed = 1025,
  PortOpenFailed = 1026,
  PortOpenSucceed = 1027,
  SyncWait = 1028,
  SyncFailed = 1029,
  SyncSucceed = 1030,
  RunProgrammerFailed = 1031,
  RunProgrammerSucceed = 1032,
  BurnProgress = 1037,
  BurnFailure = 1039,
  BurnComplete = 1040,
  ExitValid = 1050,
  ExitInvalid = 1051,
  ExitUserStop = 1056,
};

}  // namespace bes
