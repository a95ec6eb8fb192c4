#pragma once
// A persistent key-value store of strings on SQLite in WAL mode.
//
// `set` and `remove` write inside a transaction that stays open until `commit`: a later `get`
// sees the change at once, and the next `commit` makes it permanent. A process killed between
// commits loses the uncommitted changes as a whole; a record is never left half written. The
// destructor commits, so a clean exit keeps everything. Keys and values are bound as SQL
// parameters, never spliced into statements. Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace plat {

class KeyValueStore {
 public:
  /// Opens (creating if needed) the store file at `path`. On failure returns nullptr and puts a
  /// one-line reason into `error`.
  static std::unique_ptr<KeyValueStore> open(const std::string& path, std::string* error = nullptr);
  /// Opens the store file inside a data folder, creating the folder first.
  static std::unique_ptr<KeyValueStore> openInFolder(const std::filesystem::path& folder,
                                                     std::string* error = nullptr);
  /// A store that lives in memory only (tests and benchmarks).
  static std::unique_ptr<KeyValueStore> inMemory();
  /// The file name of the store inside a data folder ("kamishibai.db").
  static const char* fileName();

  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// The value stored under `key`, or "" when the key was never stored (or was removed).
  std::string get(std::string_view key) const;
  void set(std::string_view key, std::string_view value);
  void remove(std::string_view key);
  /// Makes every change since the last commit permanent.
  void commit();

 private:
  explicit KeyValueStore(sqlite3* db);
  void begin();
  sqlite3* db_;
  struct Statements;
  std::unique_ptr<Statements> statements_;
  bool inTransaction_ = false;
};

}  // namespace plat
