/*
 * Implements Windows-style registry calls on SQLite hive files kept below one root folder. A call
 * turns a root or handle plus a subkey path into a hive and a key row, checks rights, then runs
 * its SQL with the hive's lock held, and changes go through a transaction. Handles live in a
 * process-wide table and carry the rights granted at open, which later calls on the handle are
 * tested against. Committing an outermost transaction wakes a background thread that reads the
 * hives' change log and signals the eventfds of armed watches. A forked child starts over with an
 * empty handle table.
 */
#include "platform/registry/registry.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/registry/hive.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/win32_error.h"

namespace kwplat::reg {

using detail::Blob;
using detail::Hive;
using detail::KeyRow;
using detail::Query;
using detail::WriteTx;

namespace {

constexpr const char* kDefaultRoot = "/var/lib/velmorine/registry";
// Rights that a protected key refuses. The wider set below adds changes to the key's own security,
// and a read-only hive refuses all of those.
constexpr uint32_t kWriteRights = KeySetValue | KeyCreateSubKey | KeyCreateLink | Delete;
constexpr uint32_t kHiveWriteRights = kWriteRights | WriteDac | WriteOwner;
constexpr uintptr_t kFirstHandle = 0x1000;

// Turns the generic bits into key rights, then masks them off, so 0x80000000 comes out as the
// KeyRead bits without bit 31. The mask keeps bits 16 to 23 and the low ten bits. Maximum-allowed
// expands to one fixed full set, and checkKeyAccess then tests that whole set.
uint32_t mapGenericRights(uint32_t access) {
  if (access & 0x80000000u) access |= KeyRead;       // GENERIC_READ
  if (access & 0x40000000u) access |= KeyWrite;      // GENERIC_WRITE
  if (access & 0x20000000u) access |= KeyRead;       // GENERIC_EXECUTE
  if (access & 0x10000000u) access |= KeyAllAccess;  // GENERIC_ALL
  if (access & 0x02000000u) access |= KeyAllAccess | WriteDac | WriteOwner;  // MAXIMUM_ALLOWED
  return access & 0x00FF03FFu;
}

// Predefined keys have no entry in the handle table, so resolve, useHandle and closeKey ask this
// before they look a handle up.
bool isPredefined(Key k) {
  return k == ClassesRoot || k == CurrentUser || k == LocalMachine || k == Users || k == CurrentConfig;
}

bool isAdministrator() { return ::geteuid() == 0; }

// A hive's file name from a sid: a plain name, so that no sid can reach another
// folder.
bool validHiveName(std::u16string_view sid) {
  // Dots are allowed further in, so the first character is tested apart: without that, ".." would
  // pass the loop below.
  if (sid.empty() || sid.size() > 128 || sid[0] == u'.') return false;
  for (char16_t c : sid) {
    bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
              c == u'-' || c == u'_' || c == u'.';
    if (!ok) return false;
  }
  return true;
}

// Splits a subkey path into components; false for an empty component.
bool splitPath(std::u16string_view path, std::vector<std::u16string_view>& parts) {
  parts.clear();
  // An empty path is valid and has no components; it names the parent key itself.
  if (path.empty()) return true;
  size_t start = 0;
  while (true) {
    size_t pos = path.find(u'\\', start);
    // The parts are views into the caller's text and stay valid only as long as it does. For
    // "Software\App" the first turn finds the separator at 8 and takes "Software", and the second
    // starts at 9 and takes "App".
    std::u16string_view part = path.substr(start, pos == std::u16string_view::npos ? path.npos : pos - start);
    // Catches a leading, doubled or trailing backslash. "A\" gives "A" and then an empty part
    // starting at the end of the text.
    if (part.empty()) return false;
    parts.push_back(part);
    if (pos == std::u16string_view::npos) break;
    start = pos + 1;
  }
  return true;
}

uint32_t checkNames(const std::vector<std::u16string_view>& parts) {
  for (auto p : parts) {
    if (p.size() > MaxKeyNameChars) return err::InvalidParameter;
    // Names are handed back to callers nul-terminated by copyName, so a nul inside one would cut
    // it short for them.
    if (p.find(u'\0') != std::u16string_view::npos) return err::InvalidParameter;
  }
  return err::Success;
}

// What a key's security allows of `access`.
uint32_t checkKeyAccess(const Hive& hive, const KeyRow& row, uint32_t access) {
  // A read-only hive refuses writes before the key's own security is looked at, whoever asks.
  if (hive.readOnly() && (access & kHiveWriteRights)) return err::AccessDenied;
  // protect 0 means no restriction, 1 refuses writing and 2 or more refuses reading too. Setting
  // adminsFull lifts these tests altogether.
  if (row.protect != 0 && !row.adminsFull) {
    if (!isAdministrator() && (access & (WriteOwner | WriteDac))) return err::AccessDenied;
    // This holds for administrators too. Their way in is to open with WriteOwner, set the owner to
    // AdministratorsSid, open again with WriteDac and grant full control; after that this block is
    // skipped and writes pass.
    if (access & kWriteRights) return err::AccessDenied;
    if ((access & WriteDac) && row.owner != AdministratorsSid) return err::AccessDenied;
    if (row.protect >= 2 && (access & (KeyQueryValue | KeyEnumerateSubKeys | KeyNotify))) return err::AccessDenied;
  }
  return err::Success;
}

// What a handle stands for. The id is looked up again on each use, so a deleted key is noticed,
// while path is a copy taken at open and used to match watches. The shared pointer keeps the hive
// alive as long as the handle is.
struct OpenKey {
  std::shared_ptr<Hive> hive;  // null: the list of loaded user hives (HKEY_USERS itself)
  int64_t id = 0;
  Blob path;
  uint32_t access = 0;
};

// One armed, one-shot notification. afterSeq is the last change-log number at the time of arming,
// so only later changes count. The watcher signals fd but does not close it.
struct Watch {
  uintptr_t handle;
  std::shared_ptr<Hive> hive;
  Blob path;
  bool subtree;
  uint32_t filter;
  int fd;
  int64_t afterSeq;
};

// True for strict descendants only; a path is not below itself. Paths hold two bytes per
// character, so the separator is two bytes as well. With ancestor "A", the path "A\B" has the
// separator at byte 2 and matches, while "AB\C" has "B" there and does not. The empty path is the
// hive's root.
bool isBelow(const Blob& path, const Blob& ancestor) {
  if (ancestor.empty()) return !path.empty();
  static const Blob sep = detail::pathBytes(u"\\");
  return path.size() > ancestor.size() + 2 && path.compare(0, ancestor.size(), ancestor) == 0 &&
         path.compare(ancestor.size(), 2, sep) == 0;
}

// Steps back two bytes at a time so that a match cannot straddle two characters. A top-level key
// has no separator and gives the empty path, which is the hive's root.
Blob parentOf(const Blob& path) {
  static const Blob sep = detail::pathBytes(u"\\");
  for (size_t i = path.size(); i >= 2; i -= 2) {
    if (path.compare(i - 2, 2, sep) == 0) return path.substr(0, i - 2);
  }
  return Blob();
}

bool matches(const Watch& w, const Blob& path, int kind) {
  // Losing the watched key itself, or a key above it, fires whatever the filter and subtree flag
  // say, since the watch has nothing left to observe.
  if (kind == detail::ChangeKeyRemoved && (path == w.path || isBelow(w.path, path))) return true;
  auto near = [&](const Blob& where) { return where == w.path || (w.subtree && isBelow(where, w.path)); };
  switch (kind) {
    case detail::ChangeKeyAdded:
    case detail::ChangeKeyRemoved:
      // Adding or removing a key counts as a change of its parent. Creating "A\B" fires a plain
      // watch on "A", but creating "A\B\C" fires it only with the subtree flag, because the parent
      // there is "A\B".
      return (w.filter & NotifyChangeName) && near(parentOf(path));
    case detail::ChangeValue:
      return (w.filter & NotifyChangeLastSet) && near(path);
    case detail::ChangeSecurity:
      return (w.filter & (NotifyChangeSecurity | NotifyChangeAttributes)) && near(path);
    default:
      return false;
  }
}

// Adds one to an eventfd's counter, which takes writes of eight bytes. A write interrupted by a
// signal is repeated; other errors are dropped.
void signalFd(int fd) {
  uint64_t one = 1;
  ssize_t n;
  do {
    n = ::write(fd, &one, sizeof one);
  } while (n < 0 && errno == EINTR);
}

// One thread per process that turns committed changes, ours and other
// processes', into signals for the armed watches. It wakes on our own commits,
// on inotify events in the hive folders, and every 100 ms as a fallback.
class Watcher {
 public:
  explicit Watcher(std::string root) : root_(std::move(root)) {}
  // Destroying a std::thread that is still joinable ends the process, so the thread is joined
  // first.
  ~Watcher() { stop(); }

  void add(Watch w) {
    std::lock_guard lock(mu_);
    watches_.push_back(std::move(w));
    // The thread starts with the first watch, so a process that arms none does not pay for one.
    // After stop() the thread is no longer joinable, and the next add() starts a new one.
    if (!thread_.joinable()) {
      wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
      stopping_ = false;
      thread_ = startThread([this] { run(); });
    }
    // Forces a scan at once. A change committed after the caller read afterSeq but before the
    // watch was listed is found here rather than at the next wake-up.
    signalFd(wakeFd_);
  }

  // Drops the watches of a handle being closed, signalling them.
  void cancel(uintptr_t handle) {
    std::lock_guard lock(mu_);
    auto it = std::remove_if(watches_.begin(), watches_.end(), [&](const Watch& w) {
      if (w.handle != handle) return false;
      // Releases a thread that is blocked in a synchronous notifyChangeKeyValue on this handle
      // when another thread closes it.
      signalFd(w.fd);
      return true;
    });
    watches_.erase(it, watches_.end());
  }

  void wake() {
    std::lock_guard lock(mu_);
    // With no thread or no watches there is nobody to wake, which keeps ordinary commits cheap.
    if (thread_.joinable() && !watches_.empty()) signalFd(wakeFd_);
  }

  void stop() {
    {
      std::lock_guard lock(mu_);
      if (!thread_.joinable()) return;
      stopping_ = true;
      signalFd(wakeFd_);
    }
    // Joined with mu_ released: the thread takes mu_ in run() and scan(), and would never finish
    // if it were held here.
    thread_.join();
    // The descriptor is closed only after the join, so the thread cannot poll or read a number
    // that has been given to another file.
    std::lock_guard lock(mu_);
    ::close(wakeFd_);
    wakeFd_ = -1;
    watches_.clear();
  }

 private:
  void run() {
    // If inotify cannot be set up, ino stays negative and the loop lives on the wake descriptor
    // and the 100 ms timeout.
    int ino = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    bool usersWatched = false;
    const uint32_t events = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO;
    if (ino >= 0) (void)::inotify_add_watch(ino, root_.c_str(), events);
    while (true) {
      // The users folder may not exist yet, so the watch on it is tried again on each turn until
      // it succeeds.
      if (ino >= 0 && !usersWatched) usersWatched = ::inotify_add_watch(ino, (root_ + "/users").c_str(), events) >= 0;
      int wakeFd;
      {
        std::lock_guard lock(mu_);
        if (stopping_) break;
        wakeFd = wakeFd_;
      }
      // The wake descriptor comes first so that a count of 1 leaves the inotify entry out when
      // there is none.
      pollfd fds[2] = {{wakeFd, POLLIN, 0}, {ino, POLLIN, 0}};
      (void)::poll(fds, ino >= 0 ? 2 : 1, 100);
      uint64_t count;
      // Both descriptors are non-blocking and are read until empty; otherwise poll would return at
      // once on the next turn. What the events say is ignored, because any wake-up leads to a full
      // scan.
      while (::read(wakeFd, &count, sizeof count) > 0) {
      }
      if (ino >= 0) {
        char buf[4096];
        while (::read(ino, buf, sizeof buf) > 0) {
        }
      }
      scan();
    }
    if (ino >= 0) ::close(ino);
  }

  // Works in three steps: collect the hives in use under mu_, read each one's log under the hive's
  // lock, then match under mu_ again. The two locks are not held together here, because writers
  // call wake(), which takes mu_, while they hold the hive's lock, and the opposite order could
  // deadlock.
  void scan() {
    std::map<Hive*, std::pair<std::shared_ptr<Hive>, int64_t>> hives;
    {
      std::lock_guard lock(mu_);
      if (stopping_) return;
      for (auto& w : watches_) {
        // Each hive is read once, from the lowest number its watches need. Watches at 5 and 9 give
        // 5, so rows from 6 on are fetched. The copied shared pointer keeps the hive alive once
        // mu_ is released.
        auto [it, fresh] = hives.try_emplace(w.hive.get(), w.hive, w.afterSeq);
        if (!fresh) it->second.second = std::min(it->second.second, w.afterSeq);
      }
    }
    for (auto& [raw, entry] : hives) {
      auto& [hive, after] = entry;
      std::vector<std::tuple<int64_t, Blob, int>> rows;
      int64_t oldest = 0;
      {
        std::lock_guard hlock(hive->mu);
        Query q(*hive, "SELECT seq, path, kind FROM change_log WHERE seq > ?1 ORDER BY seq");
        q.bind(1, after);
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) rows.emplace_back(q.i64(0), q.blob(1), static_cast<int>(q.i64(2)));
        // On a failed read the watches stay armed with their old afterSeq, so the next turn tries
        // the same rows again.
        if (rc != SQLITE_DONE) continue;
        // The oldest number still in the log reveals a gap. For a watch armed at 10, an oldest row
        // of 12 means change 11 is gone, and 12 > 11 fires it; an oldest row of 11 leaves no gap.
        Query m(*hive, "SELECT min(seq) FROM change_log");
        if (m.step() == SQLITE_ROW && !m.isNull(0)) oldest = m.i64(0);
      }
      if (rows.empty()) continue;
      std::lock_guard lock(mu_);
      auto it = std::remove_if(watches_.begin(), watches_.end(), [&](const Watch& w) {
        if (w.hive.get() != raw) return false;
        // Changes trimmed from the log before this watch saw them: fire rather
        // than miss one.
        bool fire = oldest > w.afterSeq + 1;
        for (auto& [seq, path, kind] : rows) {
          if (fire) break;
          // The rows start at the lowest afterSeq of the hive's watches, so a watch armed later
          // has to skip those that came before it.
          fire = seq > w.afterSeq && matches(w, path, kind);
        }
        if (fire) signalFd(w.fd);
        // A watch that fired is removed, so the caller must arm it again to hear of further
        // changes.
        return fire;
      });
      watches_.erase(it, watches_.end());
    }
  }

  std::string root_;
  std::mutex mu_;
  std::vector<Watch> watches_;
  std::thread thread_;
  int wakeFd_ = -1;
  bool stopping_ = false;
};

class Registry {
 public:
  // The watcher is built from root_, which works because root_ is declared before watcher_ and
  // members are initialised in that order.
  Registry() : root_(readRoot()), watcher_(std::make_unique<Watcher>(root_)) {}

  static std::string readRoot() {
    // An empty variable counts as unset. Trailing slashes are cut, so "/data/" becomes "/data",
    // while a lone "/" is kept.
    const char* env = std::getenv("KW_REGISTRY_ROOT");
    std::string root = env != nullptr && *env != '\0' ? env : kDefaultRoot;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
  }

  const std::string& root() const { return root_; }
  Watcher& watcher() { return *watcher_; }

  // The hive behind a predefined key, or behind HKEY_USERS\<sid>.
  uint32_t hive(Key root, std::u16string_view sid, bool create, std::shared_ptr<Hive>& out) {
    std::string file;
    mode_t mode = 0644;
    if (root == LocalMachine) {
      file = root_ + "/machine.db";
    } else if (root == ClassesRoot) {
      file = root_ + "/classes.db";
    } else if (root == CurrentConfig) {
      file = root_ + "/config.db";
    } else {
      // The current user's hive is named after the effective user id, a user hive after the folded
      // sid. For user 1000, CurrentUser and the "1000" entry of HKEY_USERS therefore lead to the
      // same file and share one Hive object.
      std::u16string name = root == CurrentUser ? toUtf16(std::to_string(::geteuid())) : detail::fold(sid);
      // A name that cannot be a hive is a bad argument when creating, but simply a key that is not
      // there when opening.
      if (!validHiveName(name)) return create ? err::InvalidParameter : err::FileNotFound;
      file = root_ + "/users/" + toUtf8(name) + ".db";
      // User hives are readable by their owner alone, unlike the shared ones, which get 0644.
      mode = 0600;
      // The current user's hive is made on first use, even by a plain open. The open below does
      // the same for the machine-wide hives, so only an entry under HKEY_USERS can be reported
      // missing.
      create = create || root == CurrentUser;
    }
    // Held across the lookup and the open, so two threads asking for the same file end up with one
    // Hive and one lock.
    std::lock_guard lock(mu_);
    auto it = hives_.find(file);
    if (it != hives_.end()) {
      out = it->second;
      return err::Success;
    }
    uint32_t rc = Hive::open(file, create || root != Users, mode, out);
    // A failed open is not remembered; the next call tries again.
    if (rc == err::Success) hives_.emplace(file, out);
    return rc;
  }

  // Lists the hive files on disk, opened or not. A missing users folder gives an empty list.
  std::vector<std::u16string> userHives() {
    std::vector<std::u16string> names;
    DIR* d = ::opendir((root_ + "/users").c_str());
    if (d == nullptr) return names;
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      // "1000.db" yields "1000". The size test drops a file named just ".db", and SQLite's side
      // files such as "1000.db-wal" fail the suffix test.
      if (n.size() > 3 && n.compare(n.size() - 3, 3, ".db") == 0) names.push_back(toUtf16(n.substr(0, n.size() - 3)));
    }
    ::closedir(d);
    // readdir promises no order, and enumKey addresses these names by index, so they need a fixed
    // one.
    std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
      return detail::fold(a) < detail::fold(b);
    });
    return names;
  }

  Key addHandle(std::shared_ptr<OpenKey> k) {
    std::lock_guard lock(mu_);
    uintptr_t h = next_;
    next_ += 4;
    handles_.emplace(h, std::move(k));
    return Key{h};
  }

  // Returns a shared pointer, so a key in use by one thread survives another thread closing its
  // handle.
  std::shared_ptr<OpenKey> handle(Key k) {
    std::lock_guard lock(mu_);
    auto it = handles_.find(static_cast<uintptr_t>(k));
    return it == handles_.end() ? nullptr : it->second;
  }

  bool removeHandle(Key k) {
    std::lock_guard lock(mu_);
    return handles_.erase(static_cast<uintptr_t>(k)) != 0;
  }

  // The watcher is stopped before the tables are cleared. next_ is left as it is, so a handle from
  // before the reset stays unknown instead of matching a new key. The root is read again, which
  // lets a test switch folders through the environment.
  void reset() {
    watcher_->stop();
    std::lock_guard lock(mu_);
    handles_.clear();
    hives_.clear();
    root_ = readRoot();
    watcher_ = std::make_unique<Watcher>(root_);
  }

  // Fault injection.
  uint32_t fault(Call call) {
    std::lock_guard lock(hookMu_);
    if (!hook_) return err::Success;
    // Calls are numbered from 1 since the hook was set. The hook runs with hookMu_ held, and that
    // mutex is not recursive, so a hook must not call back into the registry.
    return hook_(call, ++hookCalls_);
  }
  void setHook(FaultHook h) {
    std::lock_guard lock(hookMu_);
    hook_ = std::move(h);
    hookCalls_ = 0;
  }

  Registry* abandoned = nullptr;  // instances left behind by fork, kept reachable

 private:
  std::mutex mu_;
  std::string root_;
  std::map<std::string, std::shared_ptr<Hive>> hives_;
  std::unordered_map<uintptr_t, std::shared_ptr<OpenKey>> handles_;
  uintptr_t next_ = kFirstHandle;
  std::unique_ptr<Watcher> watcher_;
  std::mutex hookMu_;
  FaultHook hook_;
  uint64_t hookCalls_ = 0;
};

std::atomic<Registry*> g_registry{nullptr};

void afterForkInChild() {
  // The parent's connections, locks and watcher thread do not belong to the
  // child: start over, leaving the old state untouched (SQLite connections must
  // not be used across fork).
  Registry* old = g_registry.exchange(nullptr);
  if (old == nullptr) return;
  // The old instance is not deleted, because that would close the parent's connections and join a
  // thread that fork did not copy into the child.
  auto* fresh = new Registry();
  fresh->abandoned = old;
  g_registry.store(fresh);
}

// Registers the fork handler when the globals are built and stops the watcher thread when they are
// torn down. The Registry itself is not freed here.
struct ExitGuard {
  ExitGuard() { ::pthread_atfork(nullptr, nullptr, afterForkInChild); }
  ~ExitGuard() {
    if (Registry* r = g_registry.load()) r->watcher().stop();
  }
} g_exitGuard;

Registry& registry() {
  Registry* r = g_registry.load(std::memory_order_acquire);
  if (r != nullptr) return *r;
  auto* fresh = new Registry();
  // Two threads may both build an instance, but only one is stored. The loser deletes its own and
  // uses the winner, which the failed exchange has put into r. Building is cheap, as the
  // constructor opens no hive and starts no thread.
  if (g_registry.compare_exchange_strong(r, fresh)) return *fresh;
  delete fresh;
  return *r;
}

// Where a call lands: the hive, the key below which `subKey` continues, and the
// components left.
struct Target {
  std::shared_ptr<Hive> hive;  // null: HKEY_USERS itself
  KeyRow base;
  // Full rights suit a predefined root; resolve replaces them with the granted rights when the
  // parent is a handle. createKey uses them for a key made directly below the base.
  uint32_t baseAccess = KeyAllAccess | WriteDac | WriteOwner;
  // Views into the caller's subKey, so a Target must not outlive that text.
  std::vector<std::u16string_view> parts;
};

// The row of the key a resolved target names: its base key, or the key below it
// (which must exist). Called with the hive's lock held.
uint32_t targetRow(const Target& t, KeyRow& row) {
  row = t.base;
  if (t.parts.empty()) return err::Success;
  Blob path = t.base.path;
  // Joins the whole path and looks it up once, with no walk through the keys in between.
  for (auto part : t.parts) path = detail::joinPath(path, part);
  return t.hive->keyByPath(path, &row);
}

// Finds the hive and the base row for a parent key. It succeeds with a null hive for HKEY_USERS
// itself, so callers must test t.hive before using it. The hive's lock is held only for the row
// lookup, and callers take it again for their own work.
uint32_t resolve(Key parent, std::u16string_view subKey, bool create, Target& t) {
  if (!splitPath(subKey, t.parts)) return err::FileNotFound;
  uint32_t rc = checkNames(t.parts);
  if (rc != err::Success) return rc;
  Registry& reg = registry();
  if (isPredefined(parent)) {
    if (parent == Users) {
      if (t.parts.empty()) return err::Success;  // HKEY_USERS itself
      rc = reg.hive(Users, t.parts.front(), create, t.hive);
      if (rc != err::Success) return rc;
      // The first component chose the hive; the rest continues from that hive's root key, which
      // has id 1.
      t.parts.erase(t.parts.begin());
    } else {
      rc = reg.hive(parent, {}, create, t.hive);
      if (rc != err::Success) return rc;
    }
    if (t.hive->readOnly()) t.baseAccess &= ~kHiveWriteRights;
    std::lock_guard lock(t.hive->mu);
    return t.hive->keyById(1, &t.base);
  }
  auto open = reg.handle(parent);
  if (!open) return err::InvalidHandle;
  // A handle opened on HKEY_USERS itself acts like the predefined key: the next component names a
  // hive.
  if (!open->hive) {
    if (t.parts.empty()) return err::Success;
    rc = reg.hive(Users, t.parts.front(), create, t.hive);
    if (rc != err::Success) return rc;
    t.parts.erase(t.parts.begin());
    std::lock_guard lock(t.hive->mu);
    return t.hive->keyById(1, &t.base);
  }
  t.hive = open->hive;
  t.baseAccess = open->access;
  std::lock_guard lock(t.hive->mu);
  rc = t.hive->keyById(open->id, &t.base);
  // The handle is known but its row is gone, so the caller learns that the key was deleted rather
  // than that the subkey was not found.
  return rc == err::FileNotFound ? err::KeyDeleted : rc;
}

// The open key of a handle, checked against the rights a call needs.
uint32_t useHandle(Key key, uint32_t need, std::shared_ptr<OpenKey>& out, std::shared_ptr<Hive>& hive) {
  if (isPredefined(key)) {
    // A predefined key gets a temporary OpenKey on its hive's root with full rights, less the
    // writing ones if the hive is read-only. For Users the hive stays null.
    auto k = std::make_shared<OpenKey>();
    k->access = KeyAllAccess | WriteDac | WriteOwner;
    if (key != Users) {
      uint32_t rc = registry().hive(key, {}, true, k->hive);
      if (rc != err::Success) return rc;
      if (k->hive->readOnly()) k->access &= ~kHiveWriteRights;
      k->id = 1;
    }
    out = std::move(k);
  } else {
    out = registry().handle(key);
    if (!out) return err::InvalidHandle;
  }
  // Every needed bit must be present. The rights were settled when the key was opened, so a handle
  // keeps them if the key's protection changes later.
  if ((out->access & need) != need) return err::AccessDenied;
  hive = out->hive;
  return err::Success;
}

// Checks under the hive lock that the handle's key still exists.
uint32_t liveRow(Hive& hive, const OpenKey& k, KeyRow* row) {
  uint32_t rc = hive.keyById(k.id, row);
  // A separate code lets callers tell a deleted key from a missing value, which queryValue reports
  // as FileNotFound.
  return rc == err::FileNotFound ? err::KeyDeleted : rc;
}

// A handle checked for the access a call needs, its hive locked and its key
// still there: the common start of the calls on an open key.
struct LiveKey {
  std::shared_ptr<OpenKey> key;
  std::shared_ptr<Hive> hive;
  // Declared after hive so that it is destroyed first: the mutex is unlocked before the last
  // reference to its hive can go away.
  std::unique_lock<std::recursive_mutex> lock;
  KeyRow row;
};

// `noHive` is the answer for a handle that names no hive (HKEY_USERS itself).
uint32_t openLive(Key key, uint32_t need, uint32_t noHive, LiveKey& out) {
  uint32_t rc = useHandle(key, need, out.key, out.hive);
  if (rc != err::Success) return rc;
  if (!out.hive) return noHive;
  // Stays locked until the caller's LiveKey goes out of scope. The mutex is recursive, so a thread
  // already inside a TransactionScope on this hive can pass.
  out.lock = std::unique_lock(out.hive->mu);
  return liveRow(*out.hive, *out.key, &out.row);
}


uint32_t finish(WriteTx& tx) {
  bool outer = false;
  uint32_t rc = tx.commit(&outer);
  // An inner commit is not yet visible to the watcher's readers, so the wake-up waits for the
  // outermost one.
  if (rc == err::Success && outer) registry().watcher().wake();
  return rc;
}

// Counts 100 ns units since 1601, the FILETIME scale; the added seconds cover 1601 to 1970. One
// second and 500 ns after the Unix epoch gives 11644473601 * 10000000 + 5.
uint64_t nowFileTime() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100;
}

uint32_t touch(Hive& hive, int64_t id) {
  Query q(hive, "UPDATE keys SET written = ?1 WHERE id = ?2");
  q.bind(1, static_cast<int64_t>(nowFileTime())).bind(2, id);
  return q.run();
}

// *chars is the buffer size with room for the nul on entry, and the length without it on success.
// "Run" needs at least 4 and reports 3. When the buffer is too small, *chars is left unchanged.
uint32_t copyName(const std::u16string& name, char16_t* out, uint32_t* chars) {
  if (out == nullptr || chars == nullptr) return err::InvalidParameter;
  if (name.size() + 1 > *chars) return err::MoreData;
  std::copy(name.begin(), name.end(), out);
  out[name.size()] = u'\0';
  *chars = static_cast<uint32_t>(name.size());
  return err::Success;
}

// With data null it reports just the type and size, so a caller can ask first and allocate
// afterwards. On MoreData the type and the needed size are still filled in, but no bytes are
// copied.
uint32_t copyData(uint32_t storedType, const std::string& bytes, uint32_t* type, uint8_t* data, uint32_t* size) {
  if (data != nullptr && size == nullptr) return err::InvalidParameter;
  if (type != nullptr) *type = storedType;
  if (size == nullptr) return err::Success;
  uint32_t needed = static_cast<uint32_t>(bytes.size());
  if (data != nullptr && *size < needed) {
    *size = needed;
    return err::MoreData;
  }
  if (data != nullptr && needed != 0) std::memcpy(data, bytes.data(), needed);
  *size = needed;
  return err::Success;
}

// Removes what lies below a key, its values and, with withKey, the key itself. It opens no
// transaction, so the caller must hold one. Values go before keys because they are found through
// the key rows.
uint32_t deleteRange(Hive& hive, const Blob& path, bool withKey, int64_t id) {
  static const Blob lo = detail::pathBytes(u"\\");
  // "]" directly follows "\" in character order, so the range from path + "\" to path + "]" holds
  // exactly the descendants. For "P", "P\A" falls inside, "P2" sorts before the range and "P_x"
  // after it.
  static const Blob hi = detail::pathBytes(u"]");
  uint32_t rc;
  // Exact component ranges: "P" never reaches "P2" or "P_x", and nothing in a
  // name can act as a pattern.
  if (path.empty()) {
    // The root's path is empty, so every other key sorts after it and no upper bound is needed.
    Query v(hive, "DELETE FROM vals WHERE key IN (SELECT id FROM keys WHERE path > x'')");
    if ((rc = v.run()) != err::Success) return rc;
    Query k(hive, "DELETE FROM keys WHERE path > x''");
    if ((rc = k.run()) != err::Success) return rc;
  } else {
    Query v(hive, "DELETE FROM vals WHERE key IN (SELECT id FROM keys WHERE path > ?1 AND path < ?2)");
    v.bindBlob(1, path + lo).bindBlob(2, path + hi);
    if ((rc = v.run()) != err::Success) return rc;
    Query k(hive, "DELETE FROM keys WHERE path > ?1 AND path < ?2");
    k.bindBlob(1, path + lo).bindBlob(2, path + hi);
    if ((rc = k.run()) != err::Success) return rc;
  }
  // The key's own path lies outside the range, so its values are removed separately.
  Query v(hive, "DELETE FROM vals WHERE key = ?1");
  v.bind(1, id);
  if ((rc = v.run()) != err::Success) return rc;
  if (withKey) {
    Query k(hive, "DELETE FROM keys WHERE id = ?1");
    k.bind(1, id);
    if ((rc = k.run()) != err::Success) return rc;
  }
  // When the key itself was deleted, this update matches no row, which SQLite does not treat as an
  // error.
  return touch(hive, id);
}

}  // namespace

// --- Keys ---------------------------------------------------------------------------

uint32_t openKey(Key parent, std::u16string_view subKey, uint32_t access, Key* out) {
  if (out == nullptr) return err::InvalidParameter;
  *out = NullKey;
  if (uint32_t f = registry().fault(Call::Open)) return f;
  access = mapGenericRights(access);
  Target t;
  uint32_t rc = resolve(parent, subKey, false, t);
  if (rc != err::Success) return rc;
  auto k = std::make_shared<OpenKey>();
  k->access = access;
  if (t.hive) {
    std::lock_guard lock(t.hive->mu);
    KeyRow row;
    if ((rc = targetRow(t, row)) != err::Success) return rc;
    // The key's security is weighed here against the rights asked for. Later calls on the handle
    // look only at the access stored in it.
    if ((rc = checkKeyAccess(*t.hive, row, access)) != err::Success) return rc;
    k->hive = t.hive;
    k->id = row.id;
    k->path = row.path;
  } else if (access & kHiveWriteRights) {
    // HKEY_USERS itself can be opened for reading and listing, but not with a right that writes.
    return err::AccessDenied;
  }
  *out = registry().addHandle(std::move(k));
  return err::Success;
}

// Opens the key or creates it along with its missing parents. It walks down the existing part,
// inserts the rest in one transaction, and then checks the requested access on the final key.
uint32_t createKey(Key parent, std::u16string_view subKey, uint32_t access, Key* out, uint32_t* disposition) {
  if (out == nullptr) return err::InvalidParameter;
  *out = NullKey;
  if (uint32_t f = registry().fault(Call::Create)) return f;
  access = mapGenericRights(access);
  Target t;
  uint32_t rc = resolve(parent, subKey, true, t);
  if (rc != err::Success) return rc;
  if (!t.hive) return err::AccessDenied;  // HKEY_USERS itself takes no keys but hives
  std::lock_guard lock(t.hive->mu);
  KeyRow row = t.base;
  Blob path = t.base.path;
  size_t i = 0;
  // Walk down while the keys exist.
  for (; i < t.parts.size(); ++i) {
    Blob next = detail::joinPath(path, t.parts[i]);
    KeyRow r;
    rc = t.hive->keyByPath(next, &r);
    // i stays at the first missing component. For "A\B\C" with only "A" present it is 1, so "B"
    // and "C" are made below.
    if (rc == err::FileNotFound) break;
    if (rc != err::Success) return rc;
    row = r;
    path = next;
  }
  uint32_t made = OpenedExistingKey;
  if (i < t.parts.size()) {
    // The rights of the base count only if the first new key sits directly below it. Deeper down,
    // the security of the last existing key decides, which the next check covers.
    if (i == 0 && !(t.baseAccess & KeyCreateSubKey)) return err::AccessDenied;
    if ((rc = checkKeyAccess(*t.hive, row, KeyCreateSubKey)) != err::Success) return rc;
    WriteTx tx(*t.hive);
    if (tx.status() != err::Success) return tx.status();
    // Each new key takes its owner and protection from the key above it, so a subtree starts out
    // with the security of the place it was made in.
    for (; i < t.parts.size(); ++i) {
      Blob next = detail::joinPath(path, t.parts[i]);
      Query q(*t.hive,
              "INSERT INTO keys(parent, fold, name, path, owner, protect, admins_full, written) "
              "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
      q.bind(1, row.id)
          .bindBlob(2, detail::pathBytes(detail::fold(t.parts[i])))
          .bindBlob(3, detail::nameBytes(t.parts[i]))
          .bindBlob(4, next)
          .bindBlob(5, detail::nameBytes(row.owner))
          .bind(6, row.protect)
          .bind(7, row.adminsFull ? 1 : 0)
          .bind(8, static_cast<int64_t>(nowFileTime()));
      if ((rc = q.run()) != err::Success) return rc;
      KeyRow r;
      // The row is read back for its new id, which the next component needs as its parent.
      if ((rc = t.hive->keyByPath(next, &r)) != err::Success) return rc;
      if ((rc = touch(*t.hive, row.id)) != err::Success) return rc;
      row = r;
      path = next;
    }
    if ((rc = finish(tx)) != err::Success) return rc;
    made = CreatedNewKey;
  }
  if ((rc = checkKeyAccess(*t.hive, row, access)) != err::Success) return rc;
  auto k = std::make_shared<OpenKey>();
  k->hive = t.hive;
  k->id = row.id;
  k->path = row.path;
  k->access = access;
  *out = registry().addHandle(std::move(k));
  if (disposition != nullptr) *disposition = made;
  return err::Success;
}

uint32_t closeKey(Key key) {
  // Predefined keys own no table entry, so closing one succeeds and does nothing.
  if (isPredefined(key)) return err::Success;
  Registry& reg = registry();
  if (!reg.removeHandle(key)) return err::InvalidHandle;
  // The handle leaves the table first, so new calls no longer find it, and then its watches are
  // dropped and signalled.
  reg.watcher().cancel(static_cast<uintptr_t>(key));
  return err::Success;
}

// Deletes one key and its values and refuses a key that still has subkeys; deleteTree is the call
// for those. The last argument is ignored.
uint32_t deleteKey(Key parent, std::u16string_view subKey, uint32_t) {
  if (uint32_t f = registry().fault(Call::DeleteKey)) return f;
  Target t;
  uint32_t rc = resolve(parent, subKey, false, t);
  if (rc != err::Success) return rc;
  if (!t.hive) return err::AccessDenied;
  std::lock_guard lock(t.hive->mu);
  KeyRow row;
  if ((rc = targetRow(t, row)) != err::Success) return rc;
  if (row.id == 1) return err::AccessDenied;  // a hive's root stays
  if ((rc = checkKeyAccess(*t.hive, row, Delete)) != err::Success) return rc;
  WriteTx tx(*t.hive);
  if (tx.status() != err::Success) return tx.status();
  {
    // Tested inside the transaction that also deletes, so the test and the deletion work on the
    // same state of the hive.
    Query q(*t.hive, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    q.bind(1, row.id);
    int s = q.step();
    if (s == SQLITE_ROW) return err::AccessDenied;
    if (s != SQLITE_DONE) return detail::fromSqlite(s);
  }
  if ((rc = deleteRange(*t.hive, row.path, true, row.id)) != err::Success) return rc;
  return finish(tx);
}

uint32_t deleteTree(Key parent, std::u16string_view subKey) {
  if (uint32_t f = registry().fault(Call::DeleteTree)) return f;
  Target t;
  uint32_t rc = resolve(parent, subKey, false, t);
  if (rc != err::Success) return rc;
  if (!t.hive) return err::AccessDenied;
  std::lock_guard lock(t.hive->mu);
  KeyRow row;
  if ((rc = targetRow(t, row)) != err::Success) return rc;
  // Without a subkey the key is emptied but stays, and that takes KeySetValue; with one it is
  // removed too, and that takes Delete.
  bool withKey = !t.parts.empty();
  if (withKey && row.id == 1) return err::AccessDenied;
  if ((rc = checkKeyAccess(*t.hive, row, withKey ? Delete : KeySetValue)) != err::Success) return rc;
  {
    // A protected key anywhere below stops the whole deletion.
    static const Blob lo = detail::pathBytes(u"\\");
    static const Blob hi = detail::pathBytes(u"]");
    Query q(*t.hive, row.path.empty()
                         ? "SELECT 1 FROM keys WHERE path > ?1 AND protect <> 0 AND admins_full = 0 LIMIT 1"
                         : "SELECT 1 FROM keys WHERE path > ?1 AND path < ?2 AND protect <> 0 AND admins_full = 0 LIMIT 1");
    q.bindBlob(1, row.path.empty() ? Blob() : row.path + lo);
    if (!row.path.empty()) q.bindBlob(2, row.path + hi);
    int s = q.step();
    // Found before the transaction starts, so nothing has been deleted when the call is refused.
    if (s == SQLITE_ROW) return err::AccessDenied;
    if (s != SQLITE_DONE) return detail::fromSqlite(s);
  }
  WriteTx tx(*t.hive);
  if (tx.status() != err::Success) return tx.status();
  if ((rc = deleteRange(*t.hive, row.path, withKey, row.id)) != err::Success) return rc;
  return finish(tx);
}

uint32_t enumKey(Key key, uint32_t index, char16_t* name, uint32_t* nameChars) {
  if (uint32_t f = registry().fault(Call::EnumKey)) return f;
  std::shared_ptr<OpenKey> k;
  std::shared_ptr<Hive> hive;
  uint32_t rc = useHandle(key, KeyEnumerateSubKeys, k, hive);
  if (rc != err::Success) return rc;
  if (!hive) {
    auto names = registry().userHives();
    if (index >= names.size()) return err::NoMoreItems;
    return copyName(names[index], name, nameChars);
  }
  std::lock_guard lock(hive->mu);
  KeyRow row;
  if ((rc = liveRow(*hive, *k, &row)) != err::Success) return rc;
  // The index counts positions among the keys present now. Deleting the key at index 0 moves the
  // one at 1 to 0, so a caller that deletes while listing should not advance.
  Query q(*hive, "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2");
  q.bind(1, k->id).bind(2, index);
  int s = q.step();
  if (s == SQLITE_DONE) return err::NoMoreItems;
  if (s != SQLITE_ROW) return detail::fromSqlite(s);
  std::string b = q.blob(0);
  return copyName(detail::nameFromBytes(b.data(), static_cast<int>(b.size())), name, nameChars);
}

uint32_t enumValue(Key key, uint32_t index, char16_t* name, uint32_t* nameChars, uint32_t* type, uint8_t* data,
                   uint32_t* dataSize) {
  if (uint32_t f = registry().fault(Call::EnumValue)) return f;
  LiveKey live;
  uint32_t rc = openLive(key, KeyQueryValue, err::NoMoreItems, live);
  if (rc != err::Success) return rc;
  const std::shared_ptr<OpenKey>& k = live.key;
  const std::shared_ptr<Hive>& hive = live.hive;
  // Values come in row order, and overwriting one keeps its row and so its place.
  Query q(*hive, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2");
  q.bind(1, k->id).bind(2, index);
  int s = q.step();
  if (s == SQLITE_DONE) return err::NoMoreItems;
  if (s != SQLITE_ROW) return detail::fromSqlite(s);
  std::string b = q.blob(0);
  std::u16string n = detail::nameFromBytes(b.data(), static_cast<int>(b.size()));
  if (name == nullptr || nameChars == nullptr) return err::InvalidParameter;
  // The name buffer is tested before copyData writes, so one that is too short leaves type, data
  // and size alone. The name is copied last, once the data has fitted.
  if (n.size() + 1 > *nameChars) return err::MoreData;
  rc = copyData(static_cast<uint32_t>(q.i64(1)), q.blob(2), type, data, dataSize);
  if (rc != err::Success) return rc;
  return copyName(n, name, nameChars);
}

uint32_t queryValue(Key key, std::u16string_view name, uint32_t* type, uint8_t* data, uint32_t* dataSize) {
  if (uint32_t f = registry().fault(Call::QueryValue)) return f;
  LiveKey live;
  uint32_t rc = openLive(key, KeyQueryValue, err::FileNotFound, live);
  if (rc != err::Success) return rc;
  const std::shared_ptr<OpenKey>& k = live.key;
  const std::shared_ptr<Hive>& hive = live.hive;
  // Matched on the folded name, so spellings that fold to the same text find the same value.
  Query q(*hive, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
  q.bind(1, k->id).bindBlob(2, detail::pathBytes(detail::fold(name)));
  int s = q.step();
  if (s == SQLITE_DONE) return err::FileNotFound;
  if (s != SQLITE_ROW) return detail::fromSqlite(s);
  return copyData(static_cast<uint32_t>(q.i64(0)), q.blob(1), type, data, dataSize);
}

uint32_t setValue(Key key, std::u16string_view name, uint32_t type, const uint8_t* data, uint32_t dataSize) {
  if (uint32_t f = registry().fault(Call::SetValue)) return f;
  // A null pointer with size 0 is accepted and stores an empty value.
  if (data == nullptr && dataSize != 0) return err::NoAccess;
  if (name.size() > MaxValueNameChars) return err::InvalidParameter;
  LiveKey live;
  uint32_t rc = openLive(key, KeySetValue, err::AccessDenied, live);
  if (rc != err::Success) return rc;
  const std::shared_ptr<OpenKey>& k = live.key;
  const std::shared_ptr<Hive>& hive = live.hive;
  WriteTx tx(*hive);
  if (tx.status() != err::Success) return tx.status();
  // One row exists per key and folded name. Writing under another spelling replaces type and data
  // but keeps the name as it was first stored.
  Query q(*hive,
          "INSERT INTO vals(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
          "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
  q.bind(1, k->id)
      .bindBlob(2, detail::pathBytes(detail::fold(name)))
      .bindBlob(3, detail::nameBytes(name))
      .bind(4, type)
      .bindBlob(5, std::string_view(reinterpret_cast<const char*>(data), dataSize));
  if ((rc = q.run()) != err::Success) return rc;
  if ((rc = touch(*hive, k->id)) != err::Success) return rc;
  return finish(tx);
}

uint32_t deleteValue(Key key, std::u16string_view name) {
  if (uint32_t f = registry().fault(Call::DeleteValue)) return f;
  LiveKey live;
  uint32_t rc = openLive(key, KeySetValue, err::AccessDenied, live);
  if (rc != err::Success) return rc;
  const std::shared_ptr<OpenKey>& k = live.key;
  const std::shared_ptr<Hive>& hive = live.hive;
  WriteTx tx(*hive);
  if (tx.status() != err::Success) return tx.status();
  Query q(*hive, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
  q.bind(1, k->id).bindBlob(2, detail::pathBytes(detail::fold(name)));
  if ((rc = q.run()) != err::Success) return rc;
  // The count belongs to the latest statement, so it must be read before touch() runs its own
  // update.
  if (sqlite3_changes(hive->db()) == 0) return err::FileNotFound;
  if ((rc = touch(*hive, k->id)) != err::Success) return rc;
  return finish(tx);
}

uint32_t queryInfoKey(Key key, KeyInfo* info) {
  if (info == nullptr) return err::InvalidParameter;
  if (uint32_t f = registry().fault(Call::QueryInfo)) return f;
  std::shared_ptr<OpenKey> k;
  std::shared_ptr<Hive> hive;
  uint32_t rc = useHandle(key, KeyQueryValue, k, hive);
  if (rc != err::Success) return rc;
  *info = KeyInfo{};
  if (!hive) {
    auto names = registry().userHives();
    info->subKeys = static_cast<uint32_t>(names.size());
    for (auto& n : names) info->maxSubKeyNameChars = std::max<uint32_t>(info->maxSubKeyNameChars, n.size());
    return err::Success;
  }
  std::lock_guard lock(hive->mu);
  KeyRow row;
  if ((rc = liveRow(*hive, *k, &row)) != err::Success) return rc;
  {
    Query q(*hive, "SELECT count(*), ifnull(max(length(name)), 0) FROM keys WHERE parent = ?1");
    q.bind(1, k->id);
    int s = q.step();
    if (s != SQLITE_ROW) return detail::fromSqlite(s);
    info->subKeys = static_cast<uint32_t>(q.i64(0));
    // The length is in bytes, two per character, so a longest name of 6 bytes gives 3. Without
    // subkeys max() is null, and ifnull turns that into 0.
    info->maxSubKeyNameChars = static_cast<uint32_t>(q.i64(1) / 2);
  }
  {
    Query q(*hive,
            "SELECT count(*), ifnull(max(length(name)), 0), ifnull(max(length(data)), 0) FROM vals WHERE key = ?1");
    q.bind(1, k->id);
    int s = q.step();
    if (s != SQLITE_ROW) return detail::fromSqlite(s);
    info->values = static_cast<uint32_t>(q.i64(0));
    info->maxValueNameChars = static_cast<uint32_t>(q.i64(1) / 2);
    info->maxValueDataBytes = static_cast<uint32_t>(q.i64(2));
  }
  Query q(*hive, "SELECT written FROM keys WHERE id = ?1");
  q.bind(1, k->id);
  if (q.step() == SQLITE_ROW) info->lastWriteTime = static_cast<uint64_t>(q.i64(0));
  return err::Success;
}

// --- Change notification ------------------------------------------------------------

uint32_t notifyChangeKeyValue(Key key, bool watchSubtree, uint32_t filter, int eventFd, bool asynchronous) {
  if (uint32_t f = registry().fault(Call::Notify)) return f;
  // At least one of the four low filter bits must be set, and an asynchronous caller must bring
  // the descriptor to signal.
  if ((filter & 0xF) == 0 || (asynchronous && eventFd < 0)) return err::InvalidParameter;
  if (isPredefined(key)) return err::InvalidHandle;  // a watch belongs to a handle the caller closes
  std::shared_ptr<OpenKey> k;
  std::shared_ptr<Hive> hive;
  uint32_t rc = useHandle(key, KeyNotify, k, hive);
  if (rc != err::Success) return rc;
  if (!hive) return err::NotSupported;
  int64_t after = 0;
  {
    // The log position is read under the lock, which is then released: a synchronous call would
    // otherwise block writers and the watcher while it waits. Changes made from here on have
    // higher numbers and are found once the watch is added.
    std::lock_guard lock(hive->mu);
    KeyRow row;
    if ((rc = liveRow(*hive, *k, &row)) != err::Success) return rc;
    if ((rc = hive->lastChange(&after)) != err::Success) return rc;
  }
  int fd = eventFd;
  if (!asynchronous) {
    // Left blocking, because the read below is what makes a synchronous call wait.
    fd = ::eventfd(0, EFD_CLOEXEC);
    if (fd < 0) return lastErrnoAsWin32();
  }
  registry().watcher().add(Watch{static_cast<uintptr_t>(key), hive, k->path, watchSubtree, filter, fd, after});
  if (!asynchronous) {
    uint64_t count = 0;
    ssize_t n;
    do {
      n = ::read(fd, &count, sizeof count);
    } while (n < 0 && errno == EINTR);
    // The watch must be off the list before the descriptor is closed, or a late signal could reach
    // a file that was given the same number.
    registry().watcher().cancel(static_cast<uintptr_t>(key));
    ::close(fd);
  }
  return err::Success;
}

// --- Key security -------------------------------------------------------------------

namespace {
// Runs one update of a key's security columns. The statement must use ?1 for the key id and may
// use ?2 for the owner.
uint32_t updateSecurity(Key key, uint32_t need, const char* sql, std::u16string_view owner) {
  if (uint32_t f = registry().fault(Call::Security)) return f;
  LiveKey live;
  uint32_t rc = openLive(key, need, err::AccessDenied, live);
  if (rc != err::Success) return rc;
  const std::shared_ptr<OpenKey>& k = live.key;
  const std::shared_ptr<Hive>& hive = live.hive;
  WriteTx tx(*hive);
  if (tx.status() != err::Success) return tx.status();
  Query q(*hive, sql);
  q.bind(1, k->id);
  // SQLite refuses to bind a parameter the statement does not have, so the owner is bound only if
  // the text mentions it.
  if (std::string(sql).find("?2") != std::string::npos) q.bindBlob(2, detail::nameBytes(owner));
  if ((rc = q.run()) != err::Success) return rc;
  return finish(tx);
}
}  // namespace

// Ownership goes to S-1-5-18, the local system account, so an administrator must take ownership
// before WriteDac is granted on the key.
uint32_t protectKey(Key key, bool alsoRefuseReading) {
  return updateSecurity(key, WriteDac,
                        alsoRefuseReading ? "UPDATE keys SET protect = 2, admins_full = 0, owner = ?2 WHERE id = ?1"
                                          : "UPDATE keys SET protect = 1, admins_full = 0, owner = ?2 WHERE id = ?1",
                        u"S-1-5-18");
}

uint32_t setKeyOwner(Key key, std::u16string_view ownerSid) {
  if (ownerSid.empty()) return err::InvalidParameter;
  return updateSecurity(key, WriteOwner, "UPDATE keys SET owner = ?2 WHERE id = ?1", ownerSid);
}

// Sets the flag that makes checkKeyAccess skip the protection tests. protect keeps its value, so
// getKeySecurity still reports the key as protected.
uint32_t grantAdministratorsFullControl(Key key) {
  return updateSecurity(key, WriteDac, "UPDATE keys SET admins_full = 1 WHERE id = ?1", {});
}

uint32_t getKeySecurity(Key key, KeySecurity* out) {
  if (out == nullptr) return err::InvalidParameter;
  if (uint32_t f = registry().fault(Call::Security)) return f;
  LiveKey live;
  uint32_t rc = openLive(key, ReadControl, err::AccessDenied, live);
  if (rc != err::Success) return rc;
  KeyRow& row = live.row;
  out->owner = row.owner;
  out->isProtected = row.protect != 0;
  out->administratorsFullControl = row.adminsFull;
  return err::Success;
}

// --- Transactions -------------------------------------------------------------------

TransactionScope::TransactionScope(Key parent, std::u16string_view subKey) {
  Target t;
  status_ = resolve(parent, subKey, true, t);
  if (status_ == err::Success && !t.hive) status_ = err::InvalidParameter;
  if (status_ != err::Success) return;
  // hive_ is an untyped pointer, so it holds a shared pointer made on the heap, which keeps the
  // hive alive until the destructor deletes it.
  auto* hive = new std::shared_ptr<Hive>(t.hive);
  (*hive)->mu.lock();
  // Autocommit is on when no transaction is open, and then this scope starts the outermost one;
  // otherwise it adds a savepoint. The hive's lock stays held until the destructor, so a scope
  // must end on the thread that began it.
  int rc = (*hive)->exec(sqlite3_get_autocommit((*hive)->db()) ? "BEGIN IMMEDIATE" : "SAVEPOINT kw_scope");
  if (rc != SQLITE_OK) {
    status_ = detail::fromSqlite(rc);
    (*hive)->mu.unlock();
    delete hive;
    return;
  }
  hive_ = hive;
}

TransactionScope::~TransactionScope() {
  if (hive_ == nullptr) return;
  auto* hive = static_cast<std::shared_ptr<Hive>*>(hive_);
  // ROLLBACK TO fails when no savepoint exists, which marks the outermost scope and leads to a
  // full rollback. When it succeeds the savepoint is still on the stack, so it has to be released
  // as well.
  if (!done_) {
    // A scope inside another rolls back only its own part.
    if ((*hive)->exec("ROLLBACK TO kw_scope") == SQLITE_OK) {
      (*hive)->exec("RELEASE kw_scope");
    } else {
      (*hive)->exec("ROLLBACK");
    }
  }
  (*hive)->mu.unlock();
  delete hive;
}

uint32_t TransactionScope::commit() {
  if (hive_ == nullptr) return status_ != err::Success ? status_ : err::InvalidHandle;
  if (done_) return err::Success;
  auto* hive = static_cast<std::shared_ptr<Hive>*>(hive_);
  // Scopes share one savepoint name and SQLite takes the most recent, so nested scopes must end in
  // reverse order. Success means this was an inner scope, whose changes now belong to the outer
  // one.
  bool nested = (*hive)->exec("RELEASE kw_scope") == SQLITE_OK;
  if (!nested) {
    int rc = (*hive)->exec("COMMIT");
    // done_ stays false here, so the caller may try again, and otherwise the destructor rolls
    // back.
    if (rc != SQLITE_OK) return detail::fromSqlite(rc);
    (*hive)->afterCommit();
  }
  done_ = true;
  if (!nested) registry().watcher().wake();
  return err::Success;
}

// --- Value bytes --------------------------------------------------------------------

std::vector<uint8_t> stringBytes(std::u16string_view text) {
  // Two bytes per character, low byte first, plus a two-byte nul. "AB" becomes 41 00 42 00 00 00.
  std::vector<uint8_t> out;
  out.reserve((text.size() + 1) * 2);
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

std::vector<uint8_t> multiStringBytes(const std::vector<std::u16string>& texts) {
  // Each text keeps its own nul and one more ends the list: "A" and "B" give 41 00 00 00 42 00 00
  // 00 00 00. An empty list is just the closing two bytes.
  std::vector<uint8_t> out;
  for (auto& t : texts) {
    auto b = stringBytes(t);
    out.insert(out.end(), b.begin(), b.end());
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

// Shifts put the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
std::vector<uint8_t> dwordBytes(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

std::vector<uint8_t> qwordBytes(uint64_t v) {
  std::vector<uint8_t> out(8);
  for (int i = 0; i < 8; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  return out;
}

std::u16string textFromBytes(const uint8_t* data, size_t size) {
  // Only the nuls at the end are removed. Those between the texts of a multi-string stay, so a
  // caller can still split it.
  std::u16string out = detail::nameFromBytes(data, static_cast<int>(size));
  while (!out.empty() && out.back() == u'\0') out.pop_back();
  return out;
}

// --- Names --------------------------------------------------------------------------

namespace {
// The names must be spelled the way detail::fold leaves them, because predefinedKey folds its
// argument and then compares exactly.
constexpr std::pair<Key, std::u16string_view> kRoots[] = {
    {ClassesRoot, u"HKEY_CLASSES_ROOT"}, {CurrentConfig, u"HKEY_CURRENT_CONFIG"},
    {CurrentUser, u"HKEY_CURRENT_USER"}, {LocalMachine, u"HKEY_LOCAL_MACHINE"},
    {Users, u"HKEY_USERS"},
};
constexpr std::pair<uint32_t, std::string_view> kTypes[] = {
    {RegNone, "REG_NONE"},     {RegSz, "REG_SZ"},         {RegExpandSz, "REG_EXPAND_SZ"},
    {RegBinary, "REG_BINARY"}, {RegDword, "REG_DWORD"},   {RegMultiSz, "REG_MULTI_SZ"},
    {RegQword, "REG_QWORD"},
};
}  // namespace

std::optional<Key> predefinedKey(std::u16string_view rootName) {
  for (auto& [k, n] : kRoots) {
    if (detail::fold(rootName) == n) return k;
  }
  return std::nullopt;
}

std::u16string_view predefinedKeyName(Key root) {
  for (auto& [k, n] : kRoots) {
    if (k == root) return n;
  }
  return {};
}

// Returns an empty view for a type outside the table, so a caller has to handle that case itself.
std::string_view typeName(uint32_t type) {
  for (auto& [t, n] : kTypes) {
    if (t == type) return n;
  }
  return {};
}

std::optional<uint32_t> typeFromName(std::string_view name) {
  std::string upper(name);
  // The cast matters because toupper is undefined for negative values other than EOF, which a
  // plain char can hold.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (auto& [t, n] : kTypes) {
    if (n == upper) return t;
  }
  return std::nullopt;
}

// --- Set-up and tests ---------------------------------------------------------------

std::string rootFolder() { return registry().root(); }

void setFaultHook(FaultHook hook) { registry().setHook(std::move(hook)); }

FaultHook failNthCall(uint64_t n, uint32_t code, std::optional<Call> only) {
  // Shared, so copies of the returned hook count together.
  auto seen = std::make_shared<std::atomic<uint64_t>>(0);
  return [=](Call call, uint64_t) -> uint32_t {
    // Calls of another kind are let through without being counted, which is why the hook keeps its
    // own count and ignores the number it is passed.
    if (only && call != *only) return err::Success;
    // fetch_add returns the old count. With n = 3 the third matching call sees 2 + 1 and fails;
    // earlier and later ones succeed, and n = 0 matches none.
    return seen->fetch_add(1) + 1 == n ? code : err::Success;
  };
}

void resetForTests() { registry().reset(); }

void closeForUnload() {
  // Freed, not reset: once the library's globals are unmapped nothing would
  // reach a fresh instance (nor its watcher) any more.
  delete g_registry.exchange(nullptr);
}

}  // namespace kwplat::reg
