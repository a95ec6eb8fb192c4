#pragma once
// Holds a store file's write lock from a second connection.
#include <sqlite3.h>

#include <string>

/// A second connection to the store's file holding its write lock, as another process would:
/// every commit meanwhile fails once the busy timeout is out.
class StoreLock {
 public:
  explicit StoreLock(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~StoreLock() { release(); }
  bool locked() const { return locked_; }
  void release() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
  bool locked_ = false;
};
