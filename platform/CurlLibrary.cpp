#include "platform/CurlLibrary.h"

#include "platform/SharedLibrary.h"

namespace plat {
namespace {

// The ABI the header describes: libcurl 7.16 and later all carry this name.
constexpr const char* kSoname = "libcurl.so.4";

struct Loaded {
  CurlLibrary library;
  std::string error;  ///< Why it is not there, or "".
};

bool bind(void* handle, auto& slot, const char* name, std::string& error) {
  return bindSymbol(handle, slot, name, kSoname, error);
}

Loaded load() {
  Loaded out;
  void* handle = openSharedLibrary(kSoname, out.error);
  if (!handle) return out;
  CurlLibrary& c = out.library;
  std::string& e = out.error;
  bool all = bind(handle, c.globalInit, "curl_global_init", e) &&
             bind(handle, c.multiInit, "curl_multi_init", e) &&
             bind(handle, c.multiCleanup, "curl_multi_cleanup", e) &&
             bind(handle, c.multiWakeup, "curl_multi_wakeup", e) &&
             bind(handle, c.multiAddHandle, "curl_multi_add_handle", e) &&
             bind(handle, c.multiRemoveHandle, "curl_multi_remove_handle", e) &&
             bind(handle, c.multiPerform, "curl_multi_perform", e) &&
             bind(handle, c.multiInfoRead, "curl_multi_info_read", e) &&
             bind(handle, c.multiPoll, "curl_multi_poll", e) &&
             bind(handle, c.easyInit, "curl_easy_init", e) &&
             bind(handle, c.easyCleanup, "curl_easy_cleanup", e) &&
             bind(handle, c.easySetopt, "curl_easy_setopt", e) &&
             bind(handle, c.easyGetinfo, "curl_easy_getinfo", e) &&
             bind(handle, c.easyPause, "curl_easy_pause", e) &&
             bind(handle, c.easyStrerror, "curl_easy_strerror", e);
  // The library stays loaded: libcurl and its TLS library cannot be unloaded safely.
  if (all && c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    e = std::string(kSoname) + " could not be initialised";
  return out;
}

}  // namespace

const CurlLibrary* loadCurl(std::string& error) {
  static const Loaded loaded = load();
  if (!loaded.error.empty()) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.library;
}

}  // namespace plat
