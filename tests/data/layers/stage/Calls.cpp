// Calls into SQLite, PhysicsFS and SDL2_mixer declared by hand: no header to refuse, only the
// calls.
struct sqlite3;
extern "C" int sqlite3_open(const char* name, sqlite3** db);
extern "C" int PHYSFS_isInit();
extern "C" int Mix_Init(int flags);

int OpenStore() {
  sqlite3* db = nullptr;
  return sqlite3_open(":memory:", &db) + PHYSFS_isInit() + Mix_Init(0);
}
