/*
 * Chooses the dispatcher anew on each call: the stored, unowned test pointer if set, otherwise the
 * process-wide instance.
 */
#include "app/service/service.h"

#include <atomic>

namespace sorella {

namespace {
std::atomic<KW::DataDispatcher*> g_testService{nullptr};
}

KW::DataDispatcher& service() {
  if (KW::DataDispatcher* d = g_testService.load()) return *d;
  return KW::DataDispatcher::instance();
}

void setServiceForTesting(KW::DataDispatcher* dispatcher) { g_testService.store(dispatcher); }

}  // namespace sorella
