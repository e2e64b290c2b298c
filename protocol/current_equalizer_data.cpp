#include "protocol/current_equalizer_data.h"

#include <algorithm>

namespace KW {

EqualizerData CurrentEqualizerData::load() const {
  std::lock_guard lock(mutex_);
  return data_;
}

void CurrentEqualizerData::store(const EqualizerData& data) {
  std::lock_guard lock(mutex_);
  data_ = data;
}

bool CurrentEqualizerData::storeIfChanged(const EqualizerData& data) {
  std::lock_guard lock(mutex_);
  if (std::equal(std::begin(data.bands), std::end(data.bands), std::begin(data_.bands))) return false;
  data_ = data;
  return true;
}

CurrentEqualizerData& currentEqualizerData() {
  static CurrentEqualizerData instance;  // built on first use, before any thread can race for it
  return instance;
}

}  // namespace KW
