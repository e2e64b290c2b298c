#include <gtest/gtest.h>

#include "server/subscriptions.h"

namespace {

using srv::SubscriptionRegistry;

TEST(Subscriptions, SubscribeIsIdempotentAndSnapshotsAscend) {
  SubscriptionRegistry r;
  r.subscribe(7, 29);
  r.subscribe(3, 29);
  r.subscribe(7, 29);
  EXPECT_EQ(r.snapshot(29), (std::vector<uint32_t>{3, 7}));
  r.unsubscribe(7, 29);
  EXPECT_EQ(r.snapshot(29), (std::vector<uint32_t>{3}));
  EXPECT_TRUE(r.snapshot(30).empty());
}

TEST(Subscriptions, UnsubscribeKeepsTheEntryButTheSweepDropsEmptyOnes) {
  SubscriptionRegistry r;
  r.subscribe(1, 29);
  r.unsubscribe(1, 29);
  r.unsubscribe(1, 50);  // never subscribed: nothing happens
  EXPECT_TRUE(r.hasEntry(29));
  EXPECT_FALSE(r.hasEntry(50));

  r.subscribe(2, 5);
  r.subscribe(2, 113);
  r.subscribe(4, 113);
  EXPECT_TRUE(r.isSubscribed(2, 113));
  r.unsubscribeAll(2);
  EXPECT_FALSE(r.isSubscribed(2, 113));
  EXPECT_FALSE(r.hasEntry(5));
  EXPECT_FALSE(r.hasEntry(29)) << "empty sets go at a sweep";
  EXPECT_EQ(r.snapshot(113), std::vector<uint32_t>{4});
  r.clear();
  EXPECT_FALSE(r.hasEntry(113));
}

}  // namespace
