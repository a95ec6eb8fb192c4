#pragma once
// libcurl, opened when the first transfer starts. Linked at build time it would be loaded, with
// its TLS, LDAP and Kerberos libraries, by every start of the player, which most often downloads
// nothing; loading a quarter of the process's shared libraries costs a visible part of start-up.

#include <curl/curl.h>

#include <string>

namespace plat {

/// The libcurl functions the HTTP client calls, with the signatures of the installed header.
struct CurlLibrary {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_multi_init) multiInit = nullptr;
  decltype(&curl_multi_cleanup) multiCleanup = nullptr;
  decltype(&curl_multi_wakeup) multiWakeup = nullptr;
  decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
  decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
  decltype(&curl_multi_perform) multiPerform = nullptr;
  decltype(&curl_multi_info_read) multiInfoRead = nullptr;
  decltype(&curl_multi_poll) multiPoll = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_pause) easyPause = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
};

/// libcurl, loaded and globally initialised on the first call and kept for the rest of the
/// process; nullptr when it cannot be loaded, with the reason in `error`. Thread-safe.
const CurlLibrary* loadCurl(std::string& error);

}  // namespace plat
