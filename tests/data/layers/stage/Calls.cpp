// Calls into SQLite and PhysicsFS declared by hand: no header to refuse, only the calls.
struct sqlite3;
extern "C" int sqlite3_open(const char* name, sqlite3** db);
extern "C" int PHYSFS_isInit();

int OpenStore() {
  sqlite3* db = nullptr;
  return sqlite3_open(":memory:", &db) + PHYSFS_isInit();
}
