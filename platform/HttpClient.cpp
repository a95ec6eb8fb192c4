#include "platform/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/CurlLibrary.h"
#include "platform/HttpRequestProgress.h"

namespace plat {
namespace {

// Body bytes a transfer may hold for the main thread before the worker pauses it.
constexpr std::size_t kMaxPendingBytes = 1 << 20;
constexpr long kConnectSeconds = 10;

}  // namespace

// The progress fields are the main thread's only.
struct HttpRequest::State : HttpRequestProgress {
  CURLM* multi = nullptr;  ///< For waking the worker; cleared when the client goes away.
  const CurlLibrary* curl = nullptr;

  // Shared with the worker, under `mutex`.
  std::mutex mutex;
  std::string pending;         ///< Received by the worker, not yet seen by the main thread.
  std::uint64_t received = 0;  ///< Body bytes the worker took, for `maxBodyBytes`.
  bool tooLong = false;        ///< The body went past `maxBodyBytes`.
  bool headersDone = false;
  long workerStatus = 0;
  curl_off_t contentLength = -1;
  bool paused = false;
  bool stopWanted = false;  ///< Aborted or refused on the main thread.
  bool finished = false;
  CURLcode result = CURLE_OK;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // Worker only.
  CURL* easy = nullptr;

  /// Ends the request on the main thread and tells the worker to drop the transfer.
  void stop(std::string why) {
    done = true;
    networkError = true;
    error = std::move(why);
    {
      std::lock_guard lock(mutex);
      stopWanted = true;
      pending.clear();
    }
    if (multi) curl->multiWakeup(multi);
  }
};

const HttpRequestProgress& HttpRequest::progress() const { return *state_; }

void HttpRequest::abort() {
  if (!state_->done) state_->stop("aborted");
}

struct HttpClient::Impl {
  const CurlLibrary* curl = nullptr;  ///< Loaded with the first request.
  std::string loadError;              ///< Why libcurl could not be loaded, once it was tried.
  CURLM* multi = nullptr;
  std::thread worker;
  std::atomic<bool> quit{false};

  std::mutex mutex;  // Guards `incoming`.
  std::vector<std::shared_ptr<HttpRequest::State>> incoming;

  std::vector<std::shared_ptr<HttpRequest::State>> live;     // Main thread: not yet done.
  std::vector<std::shared_ptr<HttpRequest::State>> active;   // Worker: handles in the multi.
  std::vector<std::shared_ptr<HttpRequest::State>> waiting;  // Worker: queued for a free slot.
  std::size_t pollBudget = kDefaultPollBudget;               // Main thread.
  std::size_t nextFirst = 0;  // Main thread: where the next poll starts, for fairness.

  static std::size_t onBody(char* data, std::size_t, std::size_t length, void* user) {
    auto* s = static_cast<HttpRequest::State*>(user);
    std::lock_guard lock(s->mutex);
    if (s->stopWanted) return 0;  // Makes the transfer end with a write error.
    const std::uint64_t cap = s->options.maxBodyBytes;
    if (cap && s->received + length > cap) {
      s->tooLong = true;
      return 0;
    }
    if (s->pending.size() >= kMaxPendingBytes) {
      s->paused = true;
      return CURL_WRITEFUNC_PAUSE;  // libcurl keeps this chunk and offers it again on resume.
    }
    s->pending.append(data, length);
    s->received += length;
    return length;
  }

  static std::size_t onHeader(char* data, std::size_t, std::size_t length, void* user) {
    auto* s = static_cast<HttpRequest::State*>(user);
    std::string_view line(data, length);
    if (line == "\r\n" || line == "\n") {  // The end of a header block.
      long code = 0;
      curl_off_t size = -1;
      s->curl->easyGetinfo(s->easy, CURLINFO_RESPONSE_CODE, &code);
      s->curl->easyGetinfo(s->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
      std::lock_guard lock(s->mutex);
      s->workerStatus = code;
      s->contentLength = size;
      s->headersDone = code >= 200;
    }
    return length;
  }

  void addTransfer(const std::shared_ptr<HttpRequest::State>& s) {
    CURL* easy = curl->easyInit();
    s->easy = easy;
    curl->easySetopt(easy, CURLOPT_URL, s->url.c_str());
    curl->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    // Less than a byte a second for that long: the server has stalled.
    curl->easySetopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl->easySetopt(easy, CURLOPT_LOW_SPEED_TIME, s->options.stallSeconds);
    if (s->options.deadlineSeconds > 0)
      curl->easySetopt(easy, CURLOPT_TIMEOUT, s->options.deadlineSeconds);
    if (s->options.maxBodyBytes > 0)
      curl->easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(s->options.maxBodyBytes));
    curl->easySetopt(easy, CURLOPT_USERAGENT, "Kamishibai");
    curl->easySetopt(easy, CURLOPT_ERRORBUFFER, s->errorBuffer);
    curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onBody);
    curl->easySetopt(easy, CURLOPT_WRITEDATA, s.get());
    curl->easySetopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl->easySetopt(easy, CURLOPT_HEADERDATA, s.get());
    curl->easySetopt(easy, CURLOPT_PRIVATE, s.get());
    curl->multiAddHandle(multi, easy);
    active.push_back(s);
  }

  void dropTransfer(HttpRequest::State& s) {
    curl->multiRemoveHandle(multi, s.easy);
    curl->easyCleanup(s.easy);
    s.easy = nullptr;
  }

  /// Loads libcurl and starts the worker with the first request; false when it cannot.
  bool start() {
    if (worker.joinable()) return true;
    if (!loadError.empty()) return false;
    curl = loadCurl(loadError);
    if (curl) multi = curl->multiInit();
    if (!multi) {
      if (loadError.empty()) loadError = "libcurl could not start a transfer";
      return false;
    }
    worker = std::thread([this] { run(); });
    return true;
  }

  void run() {
    while (!quit) {
      std::vector<std::shared_ptr<HttpRequest::State>> added;
      {
        std::lock_guard lock(mutex);
        added.swap(incoming);
      }
      for (auto& s : added) waiting.push_back(s);
      // A request aborted while it waited never starts.
      std::erase_if(waiting, [](const auto& s) {
        std::lock_guard lock(s->mutex);
        return s->stopWanted;
      });
      while (active.size() < kMaxTransfers && !waiting.empty()) {
        addTransfer(waiting.front());
        waiting.erase(waiting.begin());
      }

      for (auto& s : active) {
        bool stop, resume;
        {
          std::lock_guard lock(s->mutex);
          stop = s->stopWanted;
          resume = s->paused && s->pending.empty();
          if (resume) s->paused = false;
        }
        if (stop) dropTransfer(*s);
        // Resuming may deliver data at once, so no lock of the request is held here.
        else if (resume) curl->easyPause(s->easy, CURLPAUSE_CONT);
      }
      std::erase_if(active, [](const auto& s) { return s->easy == nullptr; });

      int running = 0;
      curl->multiPerform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl->multiInfoRead(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        HttpRequest::State* s = nullptr;
        curl->easyGetinfo(msg->easy_handle, CURLINFO_PRIVATE, &s);
        long code = 0;
        curl->easyGetinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &code);
        {
          std::lock_guard lock(s->mutex);
          s->finished = true;
          s->result = msg->data.result;
          s->workerStatus = code;
        }
        dropTransfer(*s);
      }
      std::erase_if(active, [](const auto& s) { return s->easy == nullptr; });
      curl->multiPoll(multi, nullptr, 0, 100, nullptr);
    }
    for (auto& s : active) dropTransfer(*s);
    active.clear();
    waiting.clear();
  }

  // Moves what the worker has for one request to the main thread's view, at most `budget` body
  // bytes of it; returns the bytes moved.
  std::size_t deliver(HttpRequest::State& s, std::size_t budget) {
    std::string chunk;
    bool finished, headersDone, paused, drained;
    CURLcode result;
    long status;
    curl_off_t length;
    std::string workerError;
    bool tooLong;
    {
      std::lock_guard lock(s.mutex);
      if (s.pending.size() <= budget) {
        chunk.swap(s.pending);
      } else {
        chunk.assign(s.pending, 0, budget);
        s.pending.erase(0, budget);
      }
      paused = s.paused;
      drained = s.pending.empty();
      // The end counts only once the main thread has seen the whole body.
      finished = s.finished && s.pending.empty();
      headersDone = s.headersDone;
      result = s.result;
      status = s.workerStatus;
      length = s.contentLength;
      if (finished) workerError = s.errorBuffer;
      tooLong = s.tooLong;
    }
    if (paused && drained && s.multi)
      s.curl->multiWakeup(s.multi);  // The worker resumes it now, not later.
    if (headersDone || finished) s.status = status;
    if (headersDone) s.announceLength(length);
    if (!s.hand(chunk.data(), chunk.size())) {
      s.stop("the download sink refused the data");
      return chunk.size();
    }
    if (!finished) return chunk.size();
    if (result != CURLE_OK) {
      s.done = true;
      s.networkError = true;
      if (tooLong || result == CURLE_FILESIZE_EXCEEDED)
        s.error = "the reply is longer than " + std::to_string(s.options.maxBodyBytes) + " bytes";
      else s.error = workerError.empty() ? curl->easyStrerror(result) : workerError;
    } else {
      s.complete();
    }
    return chunk.size();
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
  Impl& impl = *impl_;
  if (impl.worker.joinable()) {
    impl.quit = true;
    impl.curl->multiWakeup(impl.multi);
    impl.worker.join();
  }
  for (auto& s : impl.live) {
    s->multi = nullptr;
    if (!s->done) s->stop("the HTTP client was shut down");
  }
  if (impl.multi) impl.curl->multiCleanup(impl.multi);
}

std::shared_ptr<HttpRequest> HttpClient::get(std::string url, std::shared_ptr<DownloadSink> sink,
                                             HttpOptions options) {
  auto state = newRequest<HttpRequest::State>(std::move(url), std::move(sink), options);
  impl_->live.push_back(state);
  if (!impl_->start()) {
    // Ends at the next poll, as any failed transfer does.
    state->finished = true;
    state->result = CURLE_FAILED_INIT;
    std::snprintf(state->errorBuffer, sizeof state->errorBuffer, "%s", impl_->loadError.c_str());
    return std::make_shared<HttpRequest>(state);
  }
  state->multi = impl_->multi;
  state->curl = impl_->curl;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->incoming.push_back(state);
  }
  impl_->curl->multiWakeup(impl_->multi);
  return std::make_shared<HttpRequest>(state);
}

void HttpClient::poll() {
  pollInTurn(
      impl_->live, impl_->nextFirst, impl_->pollBudget,
      [this](HttpRequest::State& s, std::size_t budget) { return impl_->deliver(s, budget); });
}

void HttpClient::setPollBudget(std::size_t bytes) {
  impl_->pollBudget = std::max<std::size_t>(1, bytes);
}

std::size_t HttpClient::running() const { return impl_->live.size(); }

}  // namespace plat
