/*
 * Wraps the system's dynamic loader; RTLD_NOW resolves the library's references while opening, so
 * an unmet one fails there with a reason.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace plat {

void* openSharedLibrary(const char* soname, std::string& error) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror forgets its message once read, so one call keeps it.
    const char* why = dlerror();
    error = std::string("cannot load ") + soname + ": " + (why ? why : "unknown reason");
  }
  return handle;
}

void* sharedSymbol(void* library, const char* name) { return dlsym(library, name); }

}  // namespace plat
