// The service client the desktop program talks through: the process-wide
// DataDispatcher, or one a test put in its place.
#pragma once

#include "protocol/data_dispatcher.h"

namespace sorella {

KW::DataDispatcher& service();
// A test's own dispatcher (null returns to the process-wide one). Set it before
// the application object exists and clear it after it is gone.
void setServiceForTesting(KW::DataDispatcher* dispatcher);

}  // namespace sorella
