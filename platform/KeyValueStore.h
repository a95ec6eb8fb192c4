#pragma once
// A persistent key-value store of strings on SQLite in WAL mode.
//
// `set` and `remove` are kept in memory until `commit`, which writes all of them in one
// transaction: a later `get` sees a change at once, and the store holds SQLite's write lock only
// for the length of a commit, never from one frame to the next. A process killed between commits
// loses the uncommitted changes as a whole; a record is never left half written. A commit that
// fails keeps its changes for the next one. The destructor commits, so a clean exit keeps
// everything. Keys and values are bound as SQL parameters, never spliced into statements.
//
// A store file that is not a database (or is corrupt) is moved aside, with its -wal and -shm
// files, as "<file>.damaged-<UTC time>"; one error names both paths and the store starts empty.
// A store opened in a data folder holds an exclusive lock on that folder for its lifetime, so a
// second player on the same folder is refused. Main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace plat {

class KeyValueStore {
 public:
  /// Opens (creating if needed) the store file at `path`. On failure returns nullptr and puts a
  /// one-line reason into `error`.
  static std::unique_ptr<KeyValueStore> open(const std::string& path, std::string* error = nullptr);
  /// Opens the store file inside a data folder, creating the folder first, and locks the folder
  /// for as long as the store lives; fails when another process holds that lock.
  static std::unique_ptr<KeyValueStore> openInFolder(const std::filesystem::path& folder,
                                                     std::string* error = nullptr);
  /// A store that lives in memory only (tests and benchmarks).
  static std::unique_ptr<KeyValueStore> inMemory();
  /// The file name of the store inside a data folder ("kamishibai.db").
  static const char* fileName();

  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// The value stored under `key` (committed or not), or "" when the key was never stored (or
  /// was removed).
  std::string get(std::string_view key) const;
  void set(std::string_view key, std::string_view value);
  void remove(std::string_view key);
  /// Makes every change since the last commit permanent, all or none; false (the changes kept
  /// pending, logged) when the store could not write them.
  bool commit();
  /// Drops every change since the last commit: `get` reads the committed values again.
  void discard() { pending_.clear(); }

 private:
  explicit KeyValueStore(sqlite3* db);
  sqlite3* db_;
  struct Statements;
  std::unique_ptr<Statements> statements_;
  /// Changes not yet committed: a value, or nothing for a removed key.
  std::map<std::string, std::optional<std::string>, std::less<>> pending_;
  /// The locked data folder's descriptor, or -1.
  int folderLock_ = -1;
};

}  // namespace plat
