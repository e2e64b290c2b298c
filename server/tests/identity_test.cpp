/*
 * Checks how a session's user id becomes a name and a sid, and how Windows privilege names are
 * granted according to the rights of the running process.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/win32_error.h"
#include "server/identity.h"

namespace {

using namespace srv;
namespace err = kwplat::err;

TEST(Identity, UserOfASession) {
  kwplat::UserSession s;
  s.id = "3";
  s.uid = 0;
  UserIdentity id;
  ASSERT_EQ(getTokenUserInfo(s, id), err::Success);
  EXPECT_EQ(id.userName, u"root");
  EXPECT_EQ(id.sid, u"S-1-22-1-0");
  EXPECT_EQ(id.sessionId, "3");
  EXPECT_FALSE(id.domainName.empty());

  // This id is expected to have no account; it exceeds the signed 32-bit range, so ids must stay
  // unsigned.
  s.uid = 4000000000u;
  EXPECT_EQ(getTokenUserInfo(s, id), err::NoMatch);
  EXPECT_EQ(getTokenUserInfo(kwplat::UserSession{}, id), err::InvalidParameter);
  EXPECT_EQ(sidOfUser(1000), u"S-1-22-1-1000");
}

TEST(Identity, PrivilegesFollowCapabilities) {
  PrivilegesManager pm;
  EXPECT_EQ(pm.enablePrivilege(u""), err::InvalidParameter);
  EXPECT_EQ(pm.enablePrivilege(u"SeNoSuchPrivilege"), err::NoMatch);
  EXPECT_EQ(pm.enablePrivilege(u"SeDebugPrivilege"), err::Success);
  // The expected result depends on who runs the tests: root gets Success, others NotAllAssigned.
  const uint32_t want = ::geteuid() == 0 ? err::Success : err::NotAllAssigned;
  EXPECT_EQ(pm.enablePrivilege(u"SeTcbPrivilege"), want);
  EXPECT_EQ(pm.enablePrivilege(u"SeImpersonatePrivilege"), want);
}

}  // namespace
