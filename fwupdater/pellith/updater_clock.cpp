/*
 * Binds the updater's clock interface to the platform's tick counter and a blocking thread sleep.
 */
#include "fwupdater/pellith/updater_clock.h"

#include <chrono>
#include <thread>

#include "platform/tick_count.h"

uint64_t SystemUpdaterClock::nowMs() { return kwplat::tickCount64(); }

void SystemUpdaterClock::sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
