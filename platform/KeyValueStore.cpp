#include "platform/KeyValueStore.h"

#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include "platform/Log.h"

namespace plat {
namespace {

// Every statement either works or the database is unusable (disk gone, file replaced); the
// store then logs once per failing call and reads as empty, as an absent store would.
void check(sqlite3* db, int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    logError(std::string("key-value store: ") + what + ": " + sqlite3_errmsg(db));
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  check(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), sql);
  return stmt;
}

void exec(sqlite3* db, const char* sql) {
  check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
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
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    // WAL keeps the last committed state intact whatever moment the process dies at; FULL
    // also makes each commit survive a power cut, for a fraction of a millisecond per commit.
    rc = sqlite3_exec(db,
                      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                      "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value TEXT NOT NULL)"
                      " WITHOUT ROWID;",
                      nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    if (error) *error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open the store");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  return std::unique_ptr<KeyValueStore>(new KeyValueStore(db));
}

std::unique_ptr<KeyValueStore> KeyValueStore::openInFolder(const std::filesystem::path& folder,
                                                           std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    if (error) *error = folder.string() + ": " + ec.message();
    return nullptr;
  }
  return open((folder / fileName()).string(), error);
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
}

std::string KeyValueStore::get(std::string_view key) const {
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
  begin();
  sqlite3_stmt* stmt = statements_->set;
  bindText(stmt, 1, key);
  bindText(stmt, 2, value);
  check(db_, sqlite3_step(stmt), "set");
  sqlite3_reset(stmt);
}

void KeyValueStore::remove(std::string_view key) {
  begin();
  sqlite3_stmt* stmt = statements_->remove;
  bindText(stmt, 1, key);
  check(db_, sqlite3_step(stmt), "delete");
  sqlite3_reset(stmt);
}

void KeyValueStore::begin() {
  if (inTransaction_) return;
  exec(db_, "BEGIN IMMEDIATE");
  inTransaction_ = true;
}

void KeyValueStore::commit() {
  if (!inTransaction_) return;
  exec(db_, "COMMIT");
  inTransaction_ = false;
}

}  // namespace plat
