#include "platform/CurlLibrary.h"

#include "platform/SharedLibrary.h"

namespace plat {
namespace {

// The ABI the header describes: libcurl 7.16 and later all carry this name.
constexpr const char* kSoname = "libcurl.so.4";

LoadedTable<CurlLibrary> load() {
  return loadTable<CurlLibrary>(kSoname, [](CurlLibrary& c, auto bind, std::string& e) {
    const bool all =
        bind(c.globalInit, "curl_global_init") && bind(c.multiInit, "curl_multi_init") &&
        bind(c.multiCleanup, "curl_multi_cleanup") && bind(c.multiWakeup, "curl_multi_wakeup") &&
        bind(c.multiAddHandle, "curl_multi_add_handle") &&
        bind(c.multiRemoveHandle, "curl_multi_remove_handle") &&
        bind(c.multiPerform, "curl_multi_perform") &&
        bind(c.multiInfoRead, "curl_multi_info_read") && bind(c.multiPoll, "curl_multi_poll") &&
        bind(c.easyInit, "curl_easy_init") && bind(c.easyCleanup, "curl_easy_cleanup") &&
        bind(c.easySetopt, "curl_easy_setopt") && bind(c.easyGetinfo, "curl_easy_getinfo") &&
        bind(c.easyPause, "curl_easy_pause") && bind(c.easyStrerror, "curl_easy_strerror");
    // The library stays loaded: libcurl and its TLS library cannot be unloaded safely.
    if (all && c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      e = std::string(kSoname) + " could not be initialised";
  });
}

}  // namespace

const CurlLibrary* loadCurl(std::string& error) {
  static const LoadedTable<CurlLibrary> loaded = load();
  return loaded.get(error);
}

}  // namespace plat
