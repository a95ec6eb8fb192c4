#pragma once
// What an HTTP client keeps of a request on the main thread, and the rules of handing its body
// on, shared by the desktop's client (libcurl on a worker) and the page's (the browser's fetch).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

namespace plat {

struct HttpRequestProgress {
  std::string url;
  std::shared_ptr<DownloadSink> sink;
  HttpOptions options;
  bool done = false;
  bool httpError = false;
  bool networkError = false;
  std::string error;
  long status = 0;
  std::uint64_t delivered = 0;
  std::string body;
  bool lengthAnnounced = false;

  bool succeeded() const { return status >= 200 && status < 300; }
  /// Once the headers said a success: tells the sink the body's length, if the server gave it.
  void announceLength(std::int64_t length);
  /// Hands a chunk on: to the body of a GET in memory, or to the sink, which never sees an
  /// error page. False when the sink refused it.
  bool hand(const char* data, std::size_t length);
  /// The transfer ended with a whole response: an HTTP error, or the sink's content complete.
  void complete();
};

/// A new request's state, its progress filled in.
template <class State>
std::shared_ptr<State> newRequest(std::string url, std::shared_ptr<DownloadSink> sink,
                                  HttpOptions options) {
  auto state = std::make_shared<State>();
  state->url = std::move(url);
  state->sink = std::move(sink);
  state->options = options;
  return state;
}

/// One poll: each request not yet done gets what is left of the byte budget, starting one
/// request further on each poll so that no transfer starves under a small budget (a request with
/// nothing pending costs nothing, and its end is seen even when the budget is spent); then the
/// requests that are done leave. `deliver(state, budget)` returns the bytes it handed on.
template <class State, class Deliver>
void pollInTurn(std::vector<std::shared_ptr<State>>& live, std::size_t& nextFirst,
                std::size_t budget, Deliver deliver) {
  const std::size_t count = live.size();
  for (std::size_t k = 0; k < count; ++k) {
    auto& s = live[(nextFirst + k) % count];
    if (!s->done) budget -= deliver(*s, budget);
  }
  if (count) nextFirst = (nextFirst + 1) % count;
  std::erase_if(live, [](const auto& s) { return s->done; });
}

}  // namespace plat
