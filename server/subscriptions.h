// Which pipe client wants which service data pushed to it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace srv {

class SubscriptionRegistry {
 public:
  // Adds the client to the data type's set; a second subscribe changes nothing.
  void subscribe(uint32_t clientId, uint8_t dataType);
  // Removes the client from the set when both exist; the set may stay, empty.
  void unsubscribe(uint32_t clientId, uint8_t dataType);
  // Removes the client everywhere and drops every set that becomes empty.
  void unsubscribeAll(uint32_t clientId);
  // The subscribers of a data type, ascending.
  std::vector<uint32_t> snapshot(uint8_t dataType) const;
  bool isSubscribed(uint32_t clientId, uint8_t dataType) const;
  void clear();
  bool hasEntry(uint8_t dataType) const;

 private:
  mutable std::mutex lock_;
  std::map<uint8_t, std::set<uint32_t>> subscribers_;
};

}  // namespace srv
