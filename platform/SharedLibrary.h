#pragma once
// Shared libraries opened at run time rather than linked: a library that most runs never use
// (libcurl for downloads, SDL2_mixer for sound) costs nothing until its first use, and a
// machine without it still runs the player. Thread-safe as the system's loader is.

#include <string>

namespace plat {

/// Opens a library by its soname ("libcurl.so.4"); nullptr with the reason in `error`. It stays
/// loaded for the rest of the process.
void* openSharedLibrary(const char* soname, std::string& error);
/// The address of a symbol of an opened library, or nullptr.
void* sharedSymbol(void* library, const char* name);

/// Fills `slot` with the function `name` of the library; false with `error` naming it when the
/// library lacks it.
template <typename Function>
bool bindSymbol(void* library, Function& slot, const char* name, const char* soname,
                std::string& error) {
  // POSIX lets a symbol's address be converted to a function pointer.
  slot = reinterpret_cast<Function>(sharedSymbol(library, name));
  if (!slot) error = std::string(soname) + " has no " + name;
  return slot != nullptr;
}

/// A table of a library's functions, filled once, or why it could not be.
template <typename Table>
struct LoadedTable {
  Table table;
  std::string error;  ///< Why the table is not there, or "".

  /// The table, or nullptr with the reason in `why`.
  const Table* get(std::string& why) const {
    if (error.empty()) return &table;
    why = error;
    return nullptr;
  }
};

/// Opens `soname` and lets `fill(table, bind, error)` fill the table, where `bind(slot, name)`
/// binds one function and is false (the error set) when the library lacks it.
template <typename Table, typename Fill>
LoadedTable<Table> loadTable(const char* soname, Fill fill) {
  LoadedTable<Table> out;
  void* library = openSharedLibrary(soname, out.error);
  if (!library) return out;
  const auto bind = [&](auto& slot, const char* name) {
    return bindSymbol(library, slot, name, soname, out.error);
  };
  fill(out.table, bind, out.error);
  return out;
}

}  // namespace plat
