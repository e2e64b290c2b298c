// What the chip engines share: the checks of the firmware file every engine
// makes before it looks for its chip.
#pragma once

#include <cstdint>
#include <string>

#include "fwupdater/fwproto/update_reply.h"

namespace engines {

// How an engine words a missing file: the codec-chip engine does not name it.
enum class MissingFileText { Plain, WithPath };

// 0 with the file's size, or the result's error and message filled: 87 for an
// empty name, 2 for a missing file (or one that is no regular file), 4306 for
// an empty one.
uint32_t checkFirmwareFile(const std::u16string& path, MissingFileText style, ChipUpdateResult& result,
                           uint64_t& size);

std::u16string number(int64_t v);

}  // namespace engines
