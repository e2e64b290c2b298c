#include "server/settings/tests/settings_fixture.h"
