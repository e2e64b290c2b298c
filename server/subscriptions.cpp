/*
 * Keeps, for each data type, the set of client ids subscribed to it. Every method holds the one
 * mutex for its whole body, so no method may call another: std::mutex is not recursive.
 */
#include "server/subscriptions.h"

namespace srv {

void SubscriptionRegistry::subscribe(uint32_t clientId, uint8_t dataType) {
  std::lock_guard lock(lock_);
  subscribers_[dataType].insert(clientId);
}

void SubscriptionRegistry::unsubscribe(uint32_t clientId, uint8_t dataType) {
  std::lock_guard lock(lock_);
  if (auto it = subscribers_.find(dataType); it != subscribers_.end()) it->second.erase(clientId);
}

void SubscriptionRegistry::unsubscribeAll(uint32_t clientId) {
  std::lock_guard lock(lock_);
  for (auto it = subscribers_.begin(); it != subscribers_.end();) {
    it->second.erase(clientId);
    // erase hands back the next valid iterator; stepping on from the erased one would be
    // undefined.
    it = it->second.empty() ? subscribers_.erase(it) : std::next(it);
  }
}

std::vector<uint32_t> SubscriptionRegistry::snapshot(uint8_t dataType) const {
  std::lock_guard lock(lock_);
  const auto it = subscribers_.find(dataType);
  if (it == subscribers_.end()) return {};
  // A copy, so the caller can walk the ids without holding the lock; later changes do not reach
  // it.
  return {it->second.begin(), it->second.end()};
}

bool SubscriptionRegistry::isSubscribed(uint32_t clientId, uint8_t dataType) const {
  std::lock_guard lock(lock_);
  const auto it = subscribers_.find(dataType);
  return it != subscribers_.end() && it->second.count(clientId) > 0;
}

void SubscriptionRegistry::clear() {
  std::lock_guard lock(lock_);
  subscribers_.clear();
}

// Still true for a set that unsubscribe has emptied, although snapshot then returns nothing.
bool SubscriptionRegistry::hasEntry(uint8_t dataType) const {
  std::lock_guard lock(lock_);
  return subscribers_.count(dataType) > 0;
}

}  // namespace srv
