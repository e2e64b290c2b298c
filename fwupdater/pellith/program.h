// The updater program's entry: logging, the command line ("-id <server>"), the
// crash handler and one run of the update manager.
#pragma once

#include <cstdint>

#include "fwupdater/pellith/update_manager.h"

// The server id of "-id n" (the last pair wins): 0 with id, or 87 when the
// command line is unusable (the reason is logged). Server 1 is the service's
// and is refused: the updater tells its two connections apart by that id.
[[nodiscard]] uint32_t parseUpdaterArguments(int argc, const char* const* argv, uint32_t& id);

// The whole program; returns the full result code of the run.
uint32_t runUpdaterProgram(int argc, const char* const* argv, UpdaterEnvironment env);
