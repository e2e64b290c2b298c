// The service's current equalizer bands: the one mutable object beside the
// shared constant tables. The settings store fills it at start-up and logon, a
// Set of data type 8 replaces it and the equalizer preset requests refresh it;
// a Subscribe to data type 8 is answered with it. Those writers and readers run
// on different threads (the start-up thread, the control thread at logon, the
// pipe read thread), so every access copies the 20 bytes under a lock: nobody
// ever sees half of one preset's bands and half of another's.
#pragma once

#include <mutex>

#include "protocol/vocabulary.h"

namespace KW {

class CurrentEqualizerData {
 public:
  EqualizerData load() const;
  void store(const EqualizerData& data);
  // Stores data when it differs from the current bands; true when it did.
  bool storeIfChanged(const EqualizerData& data);

 private:
  mutable std::mutex mutex_;
  EqualizerData data_{};  // all zero until the settings store loads a preset
};

// The process-wide instance.
CurrentEqualizerData& currentEqualizerData();

}  // namespace KW
