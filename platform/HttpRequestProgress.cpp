/*
 * Carries a request's progress to its sink, or collects the body in memory without one. The client
 * sets `status` first, then calls `announceLength`, `hand` and, after the last chunk, `complete`,
 * since they decide by the status.
 */
#include "platform/HttpRequestProgress.h"

namespace plat {

void HttpRequestProgress::announceLength(std::int64_t length) {
  if (!sink || !succeeded() || lengthAnnounced) return;
  // Set even for a negative, unknown length, so the sink is told at most once.
  lengthAnnounced = true;
  if (length >= 0) sink->receiveContentLength(static_cast<std::uint64_t>(length));
}

bool HttpRequestProgress::hand(const char* data, std::size_t length) {
  // With a sink, the body of a 404 is dropped uncounted; true lets the transfer run on to
  // `complete`.
  if (length == 0 || (sink && !succeeded())) return true;
  delivered += length;
  if (!sink) {
    body.append(data, length);
    return true;
  }
  return sink->receiveData(reinterpret_cast<const std::uint8_t*>(data), length);
}

void HttpRequestProgress::complete() {
  done = true;
  if (!succeeded()) {
    httpError = true;
    error = "HTTP " + std::to_string(status);
  } else if (sink) {
    sink->completeContent();
  }
}

std::shared_ptr<HttpRequest> HttpClient::get(std::string url, HttpOptions options) {
  // The null sink is what makes `hand` collect into `body`.
  return get(std::move(url), nullptr, options);
}

const std::string& HttpRequest::url() const { return progress().url; }
bool HttpRequest::isDone() const { return progress().done; }
bool HttpRequest::isHttpError() const { return progress().httpError; }
bool HttpRequest::isNetworkError() const { return progress().networkError; }
const std::string& HttpRequest::error() const { return progress().error; }
long HttpRequest::status() const { return progress().status; }
std::uint64_t HttpRequest::downloadedBytes() const { return progress().delivered; }
const std::string& HttpRequest::text() const { return progress().body; }

}  // namespace plat
