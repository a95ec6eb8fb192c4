#pragma once
// HTTP GETs that never block a frame.
//
// Transfers run on a worker thread (libcurl's multi interface); the main thread sees their
// progress only in `poll`, which the application runs once per frame at the HTTP poll step. A
// request's state, received byte count and streamed chunks therefore change only between frames,
// in a fixed order, and every callback runs on the main thread. A streamed body is handed to the
// sink chunk by chunk; when the main thread falls behind, the worker pauses that transfer instead
// of buffering without bound. One poll hands at most its byte budget to the sinks, so a frame's
// share of a download stays small however fast the network is, and at most a few transfers run
// at once (the others wait their turn). Only http and https addresses are fetched; redirects are
// not followed (a 3xx ends as an HTTP error). Main thread only, apart from the worker inside.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

struct HttpRequestProgress;

/// Receives a streamed body on the main thread, during `HttpClient::poll`.
class DownloadSink {
 public:
  virtual ~DownloadSink() = default;
  /// A chunk arrived; returning false stops the transfer, which then ends as a network error.
  virtual bool receiveData(const std::uint8_t* data, std::size_t length) = 0;
  /// The server announced the body length (called before the first chunk, if at all).
  virtual void receiveContentLength(std::uint64_t length) { (void)length; }
  /// The whole body arrived with a success status.
  virtual void completeContent() {}
};

/// One GET. Its state changes only inside `HttpClient::poll`.
class HttpRequest {
 public:
  struct State;
  explicit HttpRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}

  const std::string& url() const;
  /// True once the transfer has ended, whatever the outcome (aborted included).
  bool isDone() const;
  /// Ended with a status outside 200…299.
  bool isHttpError() const;
  /// Ended without a complete response: refused, reset, timed out, cut short, refused by the
  /// sink, or aborted.
  bool isNetworkError() const;
  /// The reason for an error ("HTTP 404", "Couldn't connect to server", …), "" on success.
  const std::string& error() const;
  /// The response status, 0 before the headers arrived or without a response.
  long status() const;
  /// Body bytes the main thread has seen so far.
  std::uint64_t downloadedBytes() const;
  /// The body of a GET collected in memory (complete once `isDone`).
  const std::string& text() const;
  /// Stops the transfer; the request is done at once, as a network error "aborted".
  void abort();

 private:
  const HttpRequestProgress& progress() const;
  std::shared_ptr<State> state_;
};

/// How one request gives up.
struct HttpOptions {
  /// Seconds without a byte (counting the wait for the response) after which it fails.
  long stallSeconds = 30;
  /// Seconds the whole transfer may take, 0 for no limit: a body that trickles in forever fails.
  long deadlineSeconds = 0;
  /// Body bytes accepted, 0 for no limit: a longer body (announced or sent) fails as a network
  /// error before it is held in memory.
  std::uint64_t maxBodyBytes = 0;
};

/// `text` as one path segment of an address: every byte but A–Z, a–z, 0–9 and "-._~" as %XX.
std::string percentEncodeSegment(std::string_view text);

class HttpClient {
 public:
  /// Transfers running at once; further requests wait in order.
  static constexpr std::size_t kMaxTransfers = 4;
  /// Body bytes one poll hands to the sinks, unless `setPollBudget` says otherwise.
  static constexpr std::size_t kDefaultPollBudget = 1 << 20;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// A GET whose body is collected in memory.
  std::shared_ptr<HttpRequest> get(std::string url, HttpOptions options = {});
  /// A GET whose body goes to `sink` chunk by chunk; the request keeps the sink alive.
  std::shared_ptr<HttpRequest> get(std::string url, std::shared_ptr<DownloadSink> sink,
                                   HttpOptions options = {});
  /// Hands what the worker received to the requests and their sinks; once per frame.
  void poll();
  /// Requests started and not yet done.
  std::size_t running() const;
  /// Body bytes one poll may hand to the sinks, all requests together (at least 1).
  void setPollBudget(std::size_t bytes);

  /// Whether the device reports a network it could reach a server through. A desktop always
  /// has one (the content server may be on this machine); tests switch it off.
  bool networkReachable() const { return reachable_; }
  void setNetworkReachable(bool reachable) { reachable_ = reachable; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool reachable_ = true;
};

}  // namespace plat
