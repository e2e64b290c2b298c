#include <gtest/gtest.h>
#include "modules/deviceprovider/device_records.h"
TEST(X, Y) { EXPECT_TRUE(true); }
