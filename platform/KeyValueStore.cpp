#include "platform/KeyValueStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/DataSync.h"
#include "platform/Log.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

// Every statement either works or the database is unusable (disk gone, file replaced); the
// store then logs once per failing call and reads as empty, as an absent store would.
bool check(sqlite3* db, int rc, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  logError(std::string("key-value store: ") + what + ": " + sqlite3_errmsg(db));
  return false;
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  check(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), sql);
  return stmt;
}

bool exec(sqlite3* db, const char* sql) {
  return check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

struct Opened {
  sqlite3* db = nullptr;
  int rc = SQLITE_OK;
  std::string reason;  // Why it failed, when rc is not SQLITE_OK.
};

// SQLite reads the file only at the first statement, so a damaged file shows up here: as
// "file is not a database" when the header is wrong, as corruption when a page is.
Opened openDatabase(const std::string& path) {
  Opened o;
  o.rc = sqlite3_open_v2(path.c_str(), &o.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (o.rc == SQLITE_OK) {
    // WAL keeps the last committed state intact whatever moment the process dies at; FULL
    // also makes each commit survive a power cut, for a fraction of a millisecond per commit.
    o.rc = sqlite3_exec(o.db,
                        "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                        "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value TEXT NOT NULL)"
                        " WITHOUT ROWID;",
                        nullptr, nullptr, nullptr);
  }
  if (o.rc != SQLITE_OK) {
    o.reason = o.db ? sqlite3_errmsg(o.db) : "cannot open the store";
    return o;
  }
  sqlite3_stmt* stmt = nullptr;
  o.rc = sqlite3_prepare_v2(o.db, "PRAGMA quick_check", -1, &stmt, nullptr);
  if (o.rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    auto* result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    if (!result || std::strcmp(result, "ok") != 0) {
      o.rc = SQLITE_CORRUPT;
      o.reason = std::string("database disk image is malformed: ") + (result ? result : "");
      std::replace(o.reason.begin(), o.reason.end(), '\n', ' ');  // One line in the log.
    }
  } else if (o.rc == SQLITE_OK) {
    o.rc = sqlite3_errcode(o.db);
  }
  if (o.rc != SQLITE_OK && o.reason.empty()) o.reason = sqlite3_errmsg(o.db);
  sqlite3_finalize(stmt);
  return o;
}

// Checked before SQLite opens the file: on a file that is not a database SQLite may still
// open, rewrite or delete the -wal beside it, which would destroy what is moved aside.
bool hasForeignHeader(const std::string& path) {
  static constexpr char kHeader[] = "SQLite format 3";  // 16 bytes with its terminating zero
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;  // Absent (a new store) or unreadable (SQLite will say why).
  char head[sizeof kHeader] = {};
  in.read(head, sizeof head);
  const auto got = in.gcount();
  return got > 0 && (got < static_cast<std::streamsize>(sizeof head) ||
                     std::memcmp(head, kHeader, sizeof head) != 0);
}

bool isDamaged(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string utcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// Moves the store file and its -wal and -shm companions to "<path>.damaged-<UTC time>", with a
// counter when that name is taken so that an earlier damaged file is never overwritten. Returns
// the new path of the store file, or "" with the reason in `error`.
std::string moveAside(const std::string& path, std::string& error) {
  const std::string stem = path + ".damaged-" + utcStamp();
  std::string aside = stem;
  std::error_code ec;
  for (int n = 1; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n)
    aside = stem + "-" + std::to_string(n);
  fs::rename(path, aside, ec);
  if (ec) {
    error = path + ": cannot move the damaged store aside: " + ec.message();
    return "";
  }
  for (const char* companion : {"-wal", "-shm"}) {
    if (!fs::exists(path + companion, ec)) continue;
    fs::rename(path + companion, aside + companion, ec);
    if (ec) {
      error = path + companion + ": cannot move it aside: " + ec.message();
      return "";
    }
  }
  return aside;
}

}  // namespace

struct KeyValueStore::Statements {
  sqlite3_stmt* get;
  sqlite3_stmt* set;
  sqlite3_stmt* remove;
  ~Statements() {
    sqlite3_finalize(get);
    sqlite3_finalize(set);
    sqlite3_finalize(remove);
  }
};

std::unique_ptr<KeyValueStore> KeyValueStore::open(const std::string& path, std::string* error) {
  Opened o;
  if (hasForeignHeader(path)) {
    o.rc = SQLITE_NOTADB;
    o.reason = sqlite3_errstr(SQLITE_NOTADB);
  } else {
    o = openDatabase(path);
  }
  if (isDamaged(o.rc)) {
    // A damaged file would stop every later start too: keep it for inspection and start afresh.
    sqlite3_close(o.db);
    std::string moveError;
    const std::string aside = moveAside(path, moveError);
    if (aside.empty()) {
      if (error) *error = moveError;
      return nullptr;
    }
    logError("key-value store: " + path + ": " + o.reason + "; moved it aside to " + aside +
             " and started with defaults");
    o = openDatabase(path);
  }
  if (o.rc != SQLITE_OK) {
    if (error) *error = path + ": " + o.reason;
    sqlite3_close(o.db);
    return nullptr;
  }
  sqlite3_busy_timeout(o.db, 2000);
  return std::unique_ptr<KeyValueStore>(new KeyValueStore(o.db));
}

std::unique_ptr<KeyValueStore> KeyValueStore::openInFolder(const std::filesystem::path& folder,
                                                           std::string* error) {
  const auto fail = [&](std::string reason) -> std::unique_ptr<KeyValueStore> {
    if (error) *error = std::move(reason);
    return nullptr;
  };
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(folder.string() + ": " + ec.message());
  // The lock sits on the folder rather than on the store file, so that it leaves no file of its
  // own and still holds when a damaged store file is moved aside. CLOEXEC keeps it from being
  // inherited by a browser the player starts, which would hold it after the player ends.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(folder.string() + ": " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK)
      return fail("another player is already using the data folder " + folder.string());
    return fail(folder.string() + ": cannot lock the data folder: " + std::strerror(e));
  }
  auto store = open((folder / fileName()).string(), error);
  if (!store) {
    ::close(fd);
    return nullptr;
  }
  store->folderLock_ = fd;
  return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::inMemory() {
  auto store = open(":memory:");
  if (!store) std::abort();  // Only a broken SQLite build fails to open memory.
  return store;
}

const char* KeyValueStore::fileName() { return "kamishibai.db"; }

KeyValueStore::KeyValueStore(sqlite3* db) : db_(db) {
  statements_.reset(new Statements{
      prepare(db, "SELECT value FROM kv WHERE key = ?1"),
      prepare(db,
              "INSERT INTO kv (key, value) VALUES (?1, ?2)"
              " ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
      prepare(db, "DELETE FROM kv WHERE key = ?1"),
  });
}

KeyValueStore::~KeyValueStore() {
  commit();
  statements_.reset();
  sqlite3_close(db_);
  if (folderLock_ >= 0) ::close(folderLock_);  // Releases the folder's lock.
}

std::string KeyValueStore::get(std::string_view key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second.value_or("");
  sqlite3_stmt* stmt = statements_->get;
  bindText(stmt, 1, key);
  std::string value;
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    value.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
  } else {
    check(db_, rc, "get");
  }
  sqlite3_reset(stmt);
  return value;
}

void KeyValueStore::set(std::string_view key, std::string_view value) {
  pending_.insert_or_assign(std::string(key), std::string(value));
}

void KeyValueStore::remove(std::string_view key) {
  pending_.insert_or_assign(std::string(key), std::nullopt);
}

bool KeyValueStore::commit() {
  if (pending_.empty()) return true;
  if (!exec(db_, "BEGIN IMMEDIATE")) return false;  // Kept for the next commit.
  bool ok = true;
  for (const auto& [key, value] : pending_) {
    sqlite3_stmt* stmt = value ? statements_->set : statements_->remove;
    bindText(stmt, 1, key);
    if (value) bindText(stmt, 2, *value);
    ok = check(db_, sqlite3_step(stmt), value ? "set" : "delete");
    sqlite3_reset(stmt);
    if (!ok) break;
  }
  if (ok) ok = exec(db_, "COMMIT");
  if (!ok) {
    // All or nothing: the changes stay pending and the next commit tries them again.
    if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    return false;
  }
  pending_.clear();
  persistDataFolder();
  return true;
}

}  // namespace plat
