// Who the service works for: the interactive user whose settings it keeps, and
// the privileges it needs to act for that user.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <set>
#include <string>

#include "platform/session.h"

namespace srv {

struct UserIdentity {
  std::u16string userName;
  std::u16string domainName;
  std::u16string sid;  // "S-1-22-1-<uid>": the usual security id of a Unix user
  std::string sessionId;
  uid_t uid = 0;
};

// User name, domain (the host name) and SID of a user. 87 for a session without a
// user; NoMatch when the user database does not know the uid.
[[nodiscard]] uint32_t getTokenUserInfo(const kwplat::UserSession& session, UserIdentity& out);

std::u16string sidOfUser(uid_t uid);

// Privileges by their Windows names, each mapped to the Linux capabilities that
// give the same power; only those the service really uses are asked for.
class PrivilegesManager {
 public:
  // 87 for an empty name; 0 at once for a name already enabled here; NotAllAssigned
  // (1300) when the process lacks a capability the privilege needs.
  uint32_t enablePrivilege(const std::u16string& name);

 private:
  std::set<std::u16string> enabled_;
};

}  // namespace srv
