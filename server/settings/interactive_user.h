// Whose settings the store works on. The service host owns the identity of the
// interactive user; the store only asks for a copy of it.
#pragma once

#include <sys/types.h>

#include <string>

namespace srv {

struct InteractiveUser {
  // False in console mode: the store then works on the hive of the user who runs
  // the program (HKEY_CURRENT_USER).
  bool serviceMode = false;
  // Whether an interactive user is known (service mode).
  bool known = false;
  std::u16string sid;  // "S-1-22-1-<uid>", empty when none
  uid_t uid = 0;
};

class IInteractiveUserSource {
 public:
  virtual ~IInteractiveUserSource() = default;
  // A copy of the identity taken under the host's identity lock. While the
  // identity is unknown the host looks the user up again first, without holding
  // that lock across the lookup.
  virtual InteractiveUser interactiveUser() = 0;
};

// The source every editor binds through. Null (the default) means console mode.
// The source must outlive every editor bound while it is set.
void setInteractiveUserSource(IInteractiveUserSource* source);
IInteractiveUserSource* interactiveUserSource();

// Whether a client running as `uid` may act on the console user's behalf:
// root, the service's own account, or (in service mode) the console user.
bool actsForConsoleUser(uid_t uid);

}  // namespace srv
