/*
 * Decides by account id whether the other end of a pipe is acceptable, for servers and for
 * clients. LocalPeerPolicy fixes its settings at construction, then tries plain comparisons before
 * the group and login session lookups, and the first match admits the peer. A lookup that fails
 * counts as no match, so errors never admit anyone.
 */
#include "platform/peer_policy.h"

#include <grp.h>
#include <pwd.h>
#include <systemd/sd-login.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace kwplat {
namespace {

bool parseUid(std::string_view text, uid_t& out) {
  // Ten digits cannot overflow the 64-bit sum, and they cover the largest 32-bit id.
  if (text.empty() || text.size() > 10) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  // 4294967295 is uid_t's -1, which system calls use for "no id", so 4294967294 is the largest
  // accepted.
  if (value >= 0xFFFFFFFFull) return false;
  out = static_cast<uid_t>(value);
  return true;
}

bool inGroup(uid_t uid, gid_t primaryGid, const std::string& groupName) {
  if (groupName.empty()) return false;
  group grp{};
  group* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getgrnam_r(groupName.c_str(), &grp, buffer.data(), buffer.size(), &found) != 0 || !found)
    return false;
  const gid_t adminGid = found->gr_gid;
  // The peer's own gid can settle it without a user lookup; otherwise the account database
  // decides, not the groups the peer process holds.
  if (primaryGid == adminGid) return true;
  passwd pw{};
  passwd* user = nullptr;
  std::vector<char> pwBuffer(16384);
  if (::getpwuid_r(uid, &pw, pwBuffer.data(), pwBuffer.size(), &user) != 0 || !user) return false;
  int count = 64;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  // When 64 entries are too few, the call fails and sets count to the number needed, say 70, for
  // the second try.
  if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<size_t>(count));
    if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) return false;
  }
  // Drops the unused zero entries, which would otherwise match a group with gid 0.
  groups.resize(static_cast<size_t>(count));
  return std::find(groups.begin(), groups.end(), adminGid) != groups.end();
}

bool hasActiveSession(uid_t uid) {
  // sd_uid_get_sessions counts sessions; require_active=1 keeps only the
  // session in the foreground of its seat, i.e. someone sitting at the machine.
  return ::sd_uid_get_sessions(uid, 1, nullptr) > 0;
}

}  // namespace

LocalPeerPolicy::Settings LocalPeerPolicy::settingsFromEnvironment() {
  Settings s;
  // An unset variable keeps the default group, while an empty one turns the group rule off.
  if (const char* g = std::getenv("KW_IPC_ADMIN_GROUP")) s.adminGroup = g;
  if (const char* list = std::getenv("KW_IPC_EXTRA_UIDS")) {
    std::string_view rest(list);
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      uid_t uid;
      // Entries that are not plain numbers are skipped: "1000,x,1001" yields 1000 and 1001.
      if (parseUid(rest.substr(0, comma), uid)) s.extraUids.push_back(uid);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return s;
}

LocalPeerPolicy::LocalPeerPolicy() : settings_(settingsFromEnvironment()) {}

bool LocalPeerPolicy::allows(const PeerCredentials& peer) const {
  const uid_t uid = peer.uid;
  if (uid == 0 || uid == ::geteuid()) return true;
  if (std::find(settings_.extraUids.begin(), settings_.extraUids.end(), uid) != settings_.extraUids.end())
    return true;
  if (inGroup(uid, peer.gid, settings_.adminGroup)) return true;
  return settings_.allowActiveSessions && hasActiveSession(uid);
}

bool UidListPeerPolicy::allows(const PeerCredentials& peer) const {
  // An empty list admits nobody, not even root.
  return std::find(uids_.begin(), uids_.end(), static_cast<uid_t>(peer.uid)) != uids_.end();
}

std::shared_ptr<const PeerPolicy> defaultPeerPolicy() {
  return std::make_shared<LocalPeerPolicy>();
}

bool serverIdentityAcceptable(const PeerCredentials& server, uint32_t serverId) {
  if (server.uid == 0) return true;
  if (serverId == 1) {
    uid_t serviceUid;
    const char* configured = std::getenv("KW_SERVICE_UID");
    // Without a valid number in the variable, only root passes as server 1.
    return configured && parseUid(configured, serviceUid) && server.uid == serviceUid;
  }
  return server.uid == ::geteuid();
}

}  // namespace kwplat
