// One hive: a SQLite database file with the key tree, the values and the log of
// changes that watchers in every process read. Internal to the registry.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace kwplat::reg::detail {

// Key paths inside a hive are kept folded (upper case) and as UTF-16BE bytes, so
// that SQLite's byte-wise comparison is the order of UTF-16 code units: siblings
// sort as the system enumerates them, and a subtree is one exact range.
using Blob = std::string;

char16_t foldChar(char16_t c);
std::u16string fold(std::u16string_view name);
Blob pathBytes(std::u16string_view folded);     // UTF-16BE
std::string nameBytes(std::u16string_view name);  // UTF-16LE, the stored spelling
std::u16string nameFromBytes(const void* data, int size);
Blob joinPath(const Blob& parent, std::u16string_view name);  // parent + "\" + fold(name)

// A key's row.
struct KeyRow {
  int64_t id = 0;
  Blob path;
  int protect = 0;  // 0 none, 1 writes refused, 2 everything but taking ownership refused
  bool adminsFull = false;
  std::u16string owner;
};

// Change kinds in the change log.
inline constexpr int ChangeKeyAdded = 1;
inline constexpr int ChangeKeyRemoved = 2;
inline constexpr int ChangeValue = 4;
inline constexpr int ChangeSecurity = 8;

uint32_t fromSqlite(int rc);

class Hive {
 public:
  // Opens the hive file, creating it with `mode` when `create` is set. A file the
  // process may not write is opened read-only.
  static uint32_t open(const std::string& file, bool create, mode_t mode, std::shared_ptr<Hive>& out);
  ~Hive();
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  // Serialises every use of the connection within this process; a transaction
  // scope holds it for its whole life.
  std::recursive_mutex mu;

  bool readOnly() const { return readOnly_; }
  sqlite3* db() const { return db_; }
  const std::string& file() const { return file_; }

  // A prepared statement, kept for the life of the connection.
  sqlite3_stmt* statement(const char* sql, int* rc);
  int exec(const char* sql);

  // Row lookups; 0, 2 when absent, or the database's error.
  uint32_t keyByPath(const Blob& path, KeyRow* row);
  uint32_t keyById(int64_t id, KeyRow* row);

  // The newest change sequence number (0 when none).
  uint32_t lastChange(int64_t* seq);

  // Called after each outer commit; trims the change log now and then.
  void afterCommit();

 private:
  Hive() = default;
  uint32_t init(bool writable);

  sqlite3* db_ = nullptr;
  std::string file_;
  bool readOnly_ = false;
  std::map<const char*, sqlite3_stmt*> statements_;
  uint32_t commits_ = 0;
};

// A statement bound for one use; reset when it goes out of scope.
class Query {
 public:
  Query(Hive& hive, const char* sql) : stmt_(hive.statement(sql, &rc_)) {}
  ~Query() {
    if (stmt_ != nullptr) {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& bind(int i, int64_t v) {
    if (stmt_ != nullptr) sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Query& bindBlob(int i, std::string_view b) {
    // A zero-length blob must still bind as a blob, not as NULL.
    if (stmt_ != nullptr) sqlite3_bind_blob(stmt_, i, b.empty() ? "" : b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Query& bindText(int i, std::string_view t) {
    if (stmt_ != nullptr) sqlite3_bind_text(stmt_, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int step() { return stmt_ == nullptr ? rc_ : sqlite3_step(stmt_); }
  // 0 when the statement ran to its end.
  uint32_t run() {
    int rc = step();
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? 0 : fromSqlite(rc);
  }
  int64_t i64(int col) const { return sqlite3_column_int64(stmt_, col); }
  bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::string blob(int col) const {
    const void* p = sqlite3_column_blob(stmt_, col);
    int n = sqlite3_column_bytes(stmt_, col);
    return p == nullptr ? std::string() : std::string(static_cast<const char*>(p), static_cast<size_t>(n));
  }

 private:
  int rc_ = SQLITE_OK;
  sqlite3_stmt* stmt_;
};

// One write: BEGIN IMMEDIATE ... COMMIT on its own, a savepoint inside a
// transaction scope. Rolled back unless committed.
class WriteTx {
 public:
  explicit WriteTx(Hive& hive);
  ~WriteTx();
  WriteTx(const WriteTx&) = delete;
  WriteTx& operator=(const WriteTx&) = delete;
  uint32_t status() const { return status_; }
  // 0, or the error of the commit. `outer` tells whether it ended a transaction
  // others can now see.
  uint32_t commit(bool* outer);

 private:
  Hive& hive_;
  bool outer_ = false;
  bool active_ = false;
  uint32_t status_ = 0;
};

}  // namespace kwplat::reg::detail
