/*
 * Looks up the account behind a session and tells whether the process may use a privilege known by
 * its Windows name. The privilege side raises nothing: it reads the capabilities in effect now and
 * remembers the names that passed, so a name accepted once is not checked again.
 */
#include "server/identity.h"

#include <linux/capability.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

#include "platform/text.h"
#include "platform/win32_error.h"

namespace srv {
namespace {

namespace err = kwplat::err;

// Capabilities a privilege stands for. Debugging other processes is nothing the
// service does here, so that privilege needs none.
std::vector<int> capabilitiesOf(const std::u16string& name) {
  if (name == u"SeDebugPrivilege") return {};
  if (name == u"SeTcbPrivilege" || name == u"SeImpersonatePrivilege") return {CAP_SETUID, CAP_SETGID};
  if (name == u"SeShutdownPrivilege") return {CAP_SYS_BOOT};
  return {-1};
}

bool hasEffectiveCapability(int cap) {
  // Version 3 of this call fills two 32-bit words, hence the array of two. A capability numbered
  // 22 is bit 22 of data[0], and 35 would be bit 3 of data[1]. A negative number must be filtered
  // out before this.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  return (data[cap / 32].effective & (1u << (cap % 32))) != 0;
}

}  // namespace

std::u16string sidOfUser(uid_t uid) { return kwplat::toUtf16("S-1-22-1-" + std::to_string(uid)); }

uint32_t getTokenUserInfo(const kwplat::UserSession& session, UserIdentity& out) {
  if (session.id.empty()) return err::InvalidParameter;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // The error comes back as the result, not in errno. An unknown uid is no error: rc is 0 and
  // found stays null. The strings in pw point into buf.
  if (const int rc = ::getpwuid_r(session.uid, &pw, buf.data(), buf.size(), &found)) return kwplat::fromErrno(rc);
  if (!found) return err::NoMatch;
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  out.userName = kwplat::toUtf16(pw.pw_name);
  out.domainName = kwplat::toUtf16(host);
  out.sid = sidOfUser(session.uid);
  out.sessionId = session.id;
  out.uid = session.uid;
  return err::Success;
}

uint32_t PrivilegesManager::enablePrivilege(const std::u16string& name) {
  if (name.empty()) return err::InvalidParameter;
  if (enabled_.count(name)) return err::Success;
  for (int cap : capabilitiesOf(name)) {
    if (cap < 0) return err::NoMatch;  // not a privilege the suite knows
    if (!hasEffectiveCapability(cap)) return err::NotAllAssigned;
  }
  enabled_.insert(name);
  return err::Success;
}

}  // namespace srv
