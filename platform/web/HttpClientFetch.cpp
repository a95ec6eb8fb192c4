// HttpClient in a page: the browser's fetch streams each body into a queue on the JavaScript
// side, and `poll` takes from it, so the page's single thread does the work of the desktop's
// worker. The rules are the desktop's: at most kMaxTransfers at once, a byte budget per poll, a
// paused read while the game has a megabyte not yet taken, a stall watch, no redirects.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/HttpClient.h"
#include "platform/HttpRequestProgress.h"

namespace plat {
namespace {

constexpr std::size_t kMaxPendingBytes = 1 << 20;

// clang-format off
// The transfers, by id, in Module.ksTransfers. Each keeps its chunks until they are taken.
EM_JS(int, ks_fetch_start, (const char* url, int maxPending), {
  const transfers = Module.ksTransfers || (Module.ksTransfers = {next : 1, live : {}});
  const id = transfers.next++;
  const t = {
    chunks : [],
    queued : 0,
    status : 0,
    length : -1,
    headers : false,
    ended : false,
    error : "",
    paused : false,
    reader : null,
    controller : new AbortController()
  };
  transfers.live[id] = t;
  const fail = (e, text) => {
    if (t.ended) return;
    t.ended = true;
    t.error = text;
  };
  t.pump = () => {
    if (t.ended || !t.reader) return;
    if (t.queued >= maxPending) {
      t.paused = true;
      return;
    }
    t.paused = false;
    t.reader.read().then((part) =>
                                  {
                                    if (part.done) {
                                      t.ended = true;
                                      return;
                                    }
                                    t.chunks.push(part.value);
                                    t.queued += part.value.length;
                                    t.pump();
                                  },
                         (e) => fail(e, "Transferred a partial file"));
  };
  fetch(UTF8ToString(url), {signal : t.controller.signal, redirect : "manual", cache : "no-store"})
      .then((response) =>
                         {
                           // A redirect the page may not follow shows as an opaque answer without a
                           // status.
                           t.status = response.type == "opaqueredirect" ? 300 : response.status;
                           const length = response.headers.get("Content-Length");
                           t.length = length === null ? -1 : Number(length);
                           t.headers = true;
                           if (!response.body) {
                             t.ended = true;
                             return;
                           }
                           t.reader = response.body.getReader();
                           t.pump();
                         },
            (e) => fail(e, "Couldn't connect to server"));
  return id;
});

// Copies up to `max` queued bytes into `out`; returns how many.
EM_JS(int, ks_fetch_take, (int id, unsigned char* out, int max), {
  const t = Module.ksTransfers.live[id];
  let taken = 0;
  while (t.chunks.length && taken < max) {
    const chunk = t.chunks[0];
    const n = Math.min(chunk.length, max - taken);
    HEAPU8.set(chunk.subarray(0, n), out + taken);
    taken += n;
    if (n == chunk.length) t.chunks.shift();
    else t.chunks[0] = chunk.subarray(n);
  }
  t.queued -= taken;
  if (t.paused && t.queued < 1) t.pump();
  return taken;
});

// [status, headers arrived, ended, queued bytes, paused]; the length comes on its own.
EM_JS(void, ks_fetch_info, (int id, int* out), {
  const t = Module.ksTransfers.live[id];
  HEAP32[(out >> 2) + 0] = t.status;
  HEAP32[(out >> 2) + 1] = t.headers ? 1 : 0;
  HEAP32[(out >> 2) + 2] = t.ended ? 1 : 0;
  HEAP32[(out >> 2) + 3] = t.queued;
  HEAP32[(out >> 2) + 4] = t.paused ? 1 : 0;
});

EM_JS(double, ks_fetch_length, (int id), { return Module.ksTransfers.live[id].length; });

EM_JS(void, ks_fetch_error, (int id, char* out, int max),
      { stringToUTF8(Module.ksTransfers.live[id].error, out, max); });

EM_JS(void, ks_fetch_close, (int id), {
  const t = Module.ksTransfers.live[id];
  if (!t) return;
  t.ended = true;
  t.controller.abort();
  delete Module.ksTransfers.live[id];
});
// clang-format on

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool fetchable(const std::string& url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

struct HttpRequest::State : HttpRequestProgress {
  int id = 0;  ///< The transfer on the JavaScript side, 0 before it starts.
  std::int64_t lastByteMs =
      0;                     ///< When the last byte (or the start) was seen, for the stall watch.
  std::int64_t startMs = 0;  ///< When the transfer started, for the overall deadline.

  /// Ends the request without a whole response and drops its transfer.
  void fail(std::string why) {
    done = true;
    networkError = true;
    error = std::move(why);
    if (id) ks_fetch_close(id);
    id = 0;
  }
};

const HttpRequestProgress& HttpRequest::progress() const { return *state_; }

void HttpRequest::abort() {
  if (!state_->done) state_->fail("aborted");
}

struct HttpClient::Impl {
  std::vector<std::shared_ptr<HttpRequest::State>> live;  // Not yet done, in request order.
  std::size_t pollBudget = kDefaultPollBudget;
  std::size_t nextFirst = 0;
  std::vector<std::uint8_t> buffer;

  void startWaiting() {
    std::size_t running = 0;
    for (auto& s : live)
      if (!s->done && s->id) ++running;
    for (auto& s : live) {
      if (running >= kMaxTransfers) return;
      if (s->done || s->id) continue;
      s->id = ks_fetch_start(s->url.c_str(), static_cast<int>(kMaxPendingBytes));
      s->lastByteMs = s->startMs = nowMs();
      ++running;
    }
  }

  std::size_t deliver(HttpRequest::State& s, std::size_t budget) {
    if (!s.id) return 0;  // Waiting for a free slot.
    int info[5];
    ks_fetch_info(s.id, info);
    const bool headers = info[1], ended = info[2], paused = info[4];
    if (headers) s.status = info[0];
    if (headers) s.announceLength(static_cast<std::int64_t>(ks_fetch_length(s.id)));
    // A body longer than the request accepts fails before it is held, announced or sent.
    const std::uint64_t cap = s.options.maxBodyBytes;
    if (cap && headers && ks_fetch_length(s.id) > static_cast<double>(cap)) {
      s.fail("the reply is longer than " + std::to_string(cap) + " bytes");
      return 0;
    }
    if (cap &&
        s.delivered + std::min(budget, static_cast<std::size_t>(std::max(info[3], 0))) > cap) {
      s.fail("the reply is longer than " + std::to_string(cap) + " bytes");
      return 0;
    }
    if (s.options.deadlineSeconds && nowMs() - s.startMs > s.options.deadlineSeconds * 1000) {
      s.fail("Operation timed out after " + std::to_string(s.options.deadlineSeconds) + " seconds");
      return 0;
    }
    buffer.resize(std::max<std::size_t>(1, budget));
    const int taken = budget ? ks_fetch_take(s.id, buffer.data(), static_cast<int>(budget)) : 0;
    if (taken > 0 || paused) s.lastByteMs = nowMs();
    if (!s.hand(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(taken))) {
      s.fail("the download sink refused the data");
      return taken;
    }
    // The end counts only once the whole body was taken.
    if (ended && info[3] == taken) {
      char error[256];
      ks_fetch_error(s.id, error, sizeof error);
      if (*error) {
        s.fail(error);
      } else {
        ks_fetch_close(s.id);
        s.id = 0;
        s.complete();
      }
    } else if (nowMs() - s.lastByteMs > s.options.stallSeconds * 1000) {
      s.fail("Operation too slow. Less than 1 bytes/sec transferred the last " +
             std::to_string(s.options.stallSeconds) + " seconds");
    }
    return taken;
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
  for (auto& s : impl_->live)
    if (!s->done) s->fail("the HTTP client was shut down");
}

std::shared_ptr<HttpRequest> HttpClient::get(std::string url, std::shared_ptr<DownloadSink> sink,
                                             HttpOptions options) {
  auto state = newRequest<HttpRequest::State>(std::move(url), std::move(sink), options);
  impl_->live.push_back(state);
  // Ends at the next poll, as any failed transfer does.
  if (!fetchable(state->url)) state->id = -1;
  else impl_->startWaiting();
  return std::make_shared<HttpRequest>(state);
}

void HttpClient::poll() {
  auto& live = impl_->live;
  for (auto& s : live)
    if (s->id == -1) {
      s->id = 0;
      s->fail("Protocol not supported: only http and https addresses are fetched");
    }
  pollInTurn(
      live, impl_->nextFirst, impl_->pollBudget,
      [this](HttpRequest::State& s, std::size_t budget) { return impl_->deliver(s, budget); });
  impl_->startWaiting();
}

void HttpClient::setPollBudget(std::size_t bytes) {
  impl_->pollBudget = std::max<std::size_t>(1, bytes);
}

std::size_t HttpClient::running() const { return impl_->live.size(); }

}  // namespace plat
