#include "platform/DataSync.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {
// The page's loader defines Module.ksPersist when the browser gave it a store.
EM_JS(void, ks_persist_data, (), {
  if (Module.ksPersist) Module.ksPersist();
});
}  // namespace
#endif

namespace plat {

void persistDataFolder() {
#ifdef __EMSCRIPTEN__
  ks_persist_data();
#endif
}

}  // namespace plat
