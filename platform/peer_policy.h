// Who may use the suite's pipes.
//
// Servers check every connection against a policy: the local system account
// (root), the server's own account, administrators, the account of the audio
// server that hosts the audio plug-in, and users who are logged on locally.
// Clients in turn check that a server runs under the account it should.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pipe.h"

namespace kwplat {

class PeerPolicy {
 public:
  virtual ~PeerPolicy() = default;
  virtual bool allows(const PeerCredentials& peer) const = 0;
};

class LocalPeerPolicy final : public PeerPolicy {
 public:
  struct Settings {
    // Members of this group count as administrators ("" for none).
    std::string adminGroup = "sudo";
    // Further accounts, such as the audio server's.
    std::vector<uid_t> extraUids;
    // Users with an active local login session (from logind).
    bool allowActiveSessions = true;
  };

  // Settings from the environment: KW_IPC_ADMIN_GROUP, KW_IPC_EXTRA_UIDS
  // (comma-separated numbers).
  static Settings settingsFromEnvironment();

  LocalPeerPolicy();
  explicit LocalPeerPolicy(Settings settings) : settings_(std::move(settings)) {}
  bool allows(const PeerCredentials& peer) const override;

 private:
  Settings settings_;
};

// A policy that admits exactly the listed accounts (tests, special servers).
class UidListPeerPolicy final : public PeerPolicy {
 public:
  explicit UidListPeerPolicy(std::vector<uid_t> uids) : uids_(std::move(uids)) {}
  bool allows(const PeerCredentials& peer) const override;

 private:
  std::vector<uid_t> uids_;
};

std::shared_ptr<const PeerPolicy> defaultPeerPolicy();

// Whether a server with this id may be trusted: server 1 (the service) runs as
// root or as $KW_SERVICE_UID; any other server as the client's own account (or
// root).
bool serverIdentityAcceptable(const PeerCredentials& server, uint32_t serverId);

}  // namespace kwplat
