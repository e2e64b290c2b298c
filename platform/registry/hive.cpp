/*
 * Keeps a registry hive in a SQLite file in WAL mode. Hive::open creates or checks the file, then
 * init lays down the schema or, when read-only, looks for the root key. Lookups run through Query,
 * which borrows prepared statements cached per connection. Writes run inside a WriteTx, triggers
 * add their entries to change_log in the same transaction, and the outermost commit calls
 * afterCommit to trim that log. The connection has no SQLite mutex and nothing here locks
 * Hive::mu, so callers must hold it.
 */
#include "platform/registry/hive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/paths.h"
#include "platform/win32_error.h"

namespace kwplat::reg::detail {

// Maps one code unit to one, so folding never changes a name's length: 0xE9 becomes 0xC9, while
// 0xF7, the division sign, stays. Characters outside these ranges compare case-sensitively. Stored
// paths are built with this mapping, so changing it would make existing keys unreachable.
char16_t foldChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  // Latin-1 letters, the way the system's upper-casing table has them.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF) return 0x178;
  return c;
}

std::u16string fold(std::u16string_view name) {
  std::u16string out(name);
  for (auto& c : out) c = foldChar(c);
  return out;
}

// High byte first: U+0041 gives 00 41 and U+0100 gives 01 00, which sorts after it. Low byte first
// would reverse the two.
Blob pathBytes(std::u16string_view folded) {
  Blob out;
  out.reserve(folded.size() * 2);
  for (char16_t c : folded) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

std::string nameBytes(std::u16string_view name) {
  std::string out;
  out.reserve(name.size() * 2);
  for (char16_t c : name) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::u16string nameFromBytes(const void* data, int size) {
  std::u16string out;
  if (data == nullptr || size <= 0) return out;
  auto* p = static_cast<const uint8_t*>(data);
  out.reserve(static_cast<size_t>(size) / 2);
  // An odd last byte is dropped: 5 bytes give 2 characters.
  for (int i = 0; i + 1 < size; i += 2) out.push_back(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
  return out;
}

// The parent must already be folded, as only the name is folded here. The root's path is empty, so
// its children get no leading backslash: "Software" under the root becomes "SOFTWARE".
Blob joinPath(const Blob& parent, std::u16string_view name) {
  Blob out = parent;
  if (!out.empty()) out += pathBytes(u"\\");
  out += pathBytes(fold(name));
  return out;
}

// The mask reduces an extended code to its primary one, for example 517 to 5, SQLITE_BUSY. ROW and
// DONE both count as success, so a lookup has to tell found from absent before it calls this.
uint32_t fromSqlite(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return err::Success;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return err::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return err::AccessDenied;
    case SQLITE_NOMEM:
      return err::OutOfMemory;
    case SQLITE_FULL:
      return err::DiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_SCHEMA:
      return err::BadDb;
    case SQLITE_TOOBIG:
      return err::InvalidParameter;
    default:
      return err::RegistryIoFailed;
  }
}

namespace {

// Safe to run on every writable open, as each statement skips what exists. AUTOINCREMENT keeps seq
// from being reused after old log rows are trimmed. The kinds 1, 2, 4 and 8 must match the Change
// constants in the header. Value triggers take the path from the keys row, so values deleted after
// their key leave no entry of their own. Row 1, with the empty path, is the root.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER,
  fold BLOB NOT NULL,
  name BLOB NOT NULL,
  path BLOB NOT NULL UNIQUE,
  owner BLOB NOT NULL DEFAULT x'',
  protect INTEGER NOT NULL DEFAULT 0,
  admins_full INTEGER NOT NULL DEFAULT 0,
  written INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS keys_children ON keys(parent, fold);
CREATE TABLE IF NOT EXISTS vals(
  key INTEGER NOT NULL,
  fold BLOB NOT NULL,
  name BLOB NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE(key, fold));
CREATE TABLE IF NOT EXISTS change_log(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  path BLOB NOT NULL,
  kind INTEGER NOT NULL);
CREATE TRIGGER IF NOT EXISTS key_added AFTER INSERT ON keys BEGIN
  INSERT INTO change_log(path, kind) VALUES(NEW.path, 1); END;
CREATE TRIGGER IF NOT EXISTS key_removed AFTER DELETE ON keys BEGIN
  INSERT INTO change_log(path, kind) VALUES(OLD.path, 2); END;
CREATE TRIGGER IF NOT EXISTS key_secured AFTER UPDATE OF owner, protect, admins_full ON keys BEGIN
  INSERT INTO change_log(path, kind) VALUES(NEW.path, 8); END;
CREATE TRIGGER IF NOT EXISTS value_added AFTER INSERT ON vals BEGIN
  INSERT INTO change_log(path, kind) SELECT path, 4 FROM keys WHERE id = NEW.key; END;
CREATE TRIGGER IF NOT EXISTS value_changed AFTER UPDATE ON vals BEGIN
  INSERT INTO change_log(path, kind) SELECT path, 4 FROM keys WHERE id = NEW.key; END;
CREATE TRIGGER IF NOT EXISTS value_removed AFTER DELETE ON vals BEGIN
  INSERT INTO change_log(path, kind) SELECT path, 4 FROM keys WHERE id = OLD.key; END;
INSERT OR IGNORE INTO keys(id, parent, fold, name, path) VALUES(1, NULL, x'', x'', x'');
)sql";

// Enough history for a watcher that is a few seconds behind; one that falls
// further behind notices the gap and fires.
constexpr int64_t kChangeLogKeep = 10000;

// Recurses up to the first folder that exists, then creates the missing ones on the way back.
// EEXIST is accepted because another process may create the same folder in between.
uint32_t makeFolders(const std::string& folder) {
  if (folder.empty()) return err::Success;
  struct stat st{};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? err::Success : err::PathNotFound;
  uint32_t rc = makeFolders(parentFolder(folder));
  if (rc != err::Success) return rc;
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return lastErrnoAsWin32();
  return err::Success;
}

}  // namespace

uint32_t Hive::open(const std::string& file, bool create, mode_t mode, std::shared_ptr<Hive>& out) {
  struct stat st{};
  // lstat does not follow a link, so a symbolic link in place of the file fails the regular-file
  // test and gives BadDb.
  if (::lstat(file.c_str(), &st) != 0) {
    if (errno != ENOENT) return lastErrnoAsWin32();
    if (!create) return err::FileNotFound;
    uint32_t rc = makeFolders(parentFolder(file));
    if (rc != err::Success) return rc;
    // Made here, not by SQLite, so that the mode does not depend on the umask;
    // SQLite gives the -wal and -shm files the same mode.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    // EEXIST means another process created the file since the lstat; it is then opened like an
    // existing one.
    if (fd < 0 && errno != EEXIST) return lastErrnoAsWin32();
    if (fd >= 0) {
      (void)::fchmod(fd, mode);
      ::close(fd);
    }
  } else if (!S_ISREG(st.st_mode)) {
    return err::BadDb;
  }

  // The folder counts too, because SQLite creates the -wal and -shm files beside the database.
  bool writable = ::access(file.c_str(), W_OK) == 0 && ::access(parentFolder(file).c_str(), W_OK) == 0;
  std::shared_ptr<Hive> hive(new Hive());
  hive->file_ = file;
  hive->readOnly_ = !writable;
  int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX |
              SQLITE_OPEN_NOFOLLOW;
  int rc = sqlite3_open_v2(file.c_str(), &hive->db_, flags, nullptr);
  // SQLite may hand back a handle even when opening fails; hive already owns it, and its
  // destructor closes it.
  if (rc != SQLITE_OK) return fromSqlite(rc);
  uint32_t r = hive->init(writable);
  if (r != err::Success) return r;
  out = std::move(hive);
  return err::Success;
}

uint32_t Hive::init(bool writable) {
  sqlite3_busy_timeout(db_, 5000);
  // Keeps result codes primary, so that exact comparisons such as the one with SQLITE_ERROR in
  // statement() hold.
  sqlite3_extended_result_codes(db_, 0);
  if (writable) {
    // Keep -wal and -shm after the last writer closes: readers that may not
    // create them (other users reading the machine hive) still find them.
    int persist = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    int rc = exec("PRAGMA journal_mode=WAL");
    if (rc != SQLITE_OK) return fromSqlite(rc);
    rc = exec("PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) return fromSqlite(rc);
    // Takes the write lock at once, so two processes setting up the same file go one after the
    // other and the second finds everything in place.
    rc = exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return fromSqlite(rc);
    rc = exec(kSchema);
    if (rc != SQLITE_OK) {
      exec("ROLLBACK");
      return fromSqlite(rc);
    }
    rc = exec("COMMIT");
    if (rc != SQLITE_OK) return fromSqlite(rc);
  } else {
    // A reader cannot create the schema, so finding the root row proves that a writer has. Missing
    // tables arrive here as BadDb, by way of statement().
    KeyRow root;
    uint32_t r = keyById(1, &root);
    if (r == err::FileNotFound) return err::FileNotFound;
    struct stat st{};
    // An empty file no writer has set up yet holds no keys.
    if (r == err::BadDb && ::stat(file_.c_str(), &st) == 0 && st.st_size == 0) return err::FileNotFound;
    if (r != err::Success) return r;
  }
  return err::Success;
}

Hive::~Hive() {
  // Statements go first: sqlite3_close refuses to close a connection that still has some.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  if (db_ != nullptr) sqlite3_close(db_);
}

// The cache is keyed by the address of sql, not its text, so pass string literals only; a reused
// buffer would fetch the wrong statement. Two live Query objects on the same literal would share
// one cursor and disturb each other.
sqlite3_stmt* Hive::statement(const char* sql, int* rc) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) {
    *rc = SQLITE_OK;
    return it->second;
  }
  sqlite3_stmt* stmt = nullptr;
  *rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (*rc != SQLITE_OK) {
    // A table missing from a file no writer has set up reads as "no such key".
    if (*rc == SQLITE_ERROR) *rc = SQLITE_CORRUPT;
    return nullptr;
  }
  statements_.emplace(sql, stmt);
  return stmt;
}

int Hive::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

namespace {
// Reads columns by position, so both SELECTs below must keep the order id, path, protect,
// admins_full, owner.
void fillRow(const Query& q, KeyRow* row) {
  row->id = q.i64(0);
  row->path = q.blob(1);
  row->protect = static_cast<int>(q.i64(2));
  row->adminsFull = q.i64(3) != 0;
  std::string owner = q.blob(4);
  row->owner = nameFromBytes(owner.data(), static_cast<int>(owner.size()));
}
}  // namespace

// Matches exact bytes, so the path must be folded as joinPath makes it. The row is left untouched
// unless the key is found.
uint32_t Hive::keyByPath(const Blob& path, KeyRow* row) {
  Query q(*this, "SELECT id, path, protect, admins_full, owner FROM keys WHERE path = ?1");
  q.bindBlob(1, path);
  int rc = q.step();
  if (rc == SQLITE_DONE) return err::FileNotFound;
  if (rc != SQLITE_ROW) return fromSqlite(rc);
  fillRow(q, row);
  return err::Success;
}

uint32_t Hive::keyById(int64_t id, KeyRow* row) {
  Query q(*this, "SELECT id, path, protect, admins_full, owner FROM keys WHERE id = ?1");
  q.bind(1, id);
  int rc = q.step();
  if (rc == SQLITE_DONE) return err::FileNotFound;
  if (rc != SQLITE_ROW) return fromSqlite(rc);
  fillRow(q, row);
  return err::Success;
}

// Asks SQLite's own counter instead of the log, so the number survives trimming. The counter has
// no row until the first change is logged.
uint32_t Hive::lastChange(int64_t* seq) {
  Query q(*this, "SELECT seq FROM sqlite_sequence WHERE name = 'change_log'");
  int rc = q.step();
  if (rc == SQLITE_ROW) {
    *seq = q.i64(0);
    return err::Success;
  }
  if (rc == SQLITE_DONE) {
    *seq = 0;
    return err::Success;
  }
  return fromSqlite(rc);
}

void Hive::afterCommit() {
  // Trims on every 256th outer commit of this connection. With last at 12500, rows up to 2500 go
  // and 10000 stay. A failed trim is ignored, since a later one removes the same rows.
  if (++commits_ % 256 != 0) return;
  int64_t last = 0;
  if (lastChange(&last) != err::Success || last <= kChangeLogKeep) return;
  Query q(*this, "DELETE FROM change_log WHERE seq <= ?1");
  q.bind(1, last - kChangeLogKeep);
  (void)q.run();
}

WriteTx::WriteTx(Hive& hive) : hive_(hive) {
  // Autocommit is on only while no transaction is open, so this tells an outermost write from a
  // nested one.
  outer_ = sqlite3_get_autocommit(hive_.db()) != 0;
  int rc = hive_.exec(outer_ ? "BEGIN IMMEDIATE" : "SAVEPOINT kw_write");
  // Check status() before writing: when the begin failed, there is no transaction to roll the
  // statements back.
  status_ = fromSqlite(rc);
  active_ = rc == SQLITE_OK;
}

WriteTx::~WriteTx() {
  if (!active_) return;
  if (outer_) {
    hive_.exec("ROLLBACK");
  } else {
    // ROLLBACK TO undoes the work but keeps the savepoint open; RELEASE then removes it. When
    // scopes nest, the shared name refers to the innermost one.
    hive_.exec("ROLLBACK TO kw_write");
    hive_.exec("RELEASE kw_write");
  }
}

uint32_t WriteTx::commit(bool* outer) {
  *outer = outer_;
  if (!active_) return status_;
  int rc = hive_.exec(outer_ ? "COMMIT" : "RELEASE kw_write");
  if (rc != SQLITE_OK) return fromSqlite(rc);  // the destructor rolls back
  active_ = false;
  // A nested release is not yet durable or visible to others, so only the outermost commit counts
  // towards trimming.
  if (outer_) hive_.afterCommit();
  return err::Success;
}

}  // namespace kwplat::reg::detail
