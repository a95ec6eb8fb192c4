#pragma once
// A cpp-httplib server on 127.0.0.1 and an ephemeral port, stopped when the object goes.

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/HttpClient.h"

class LocalServer {
 public:
  LocalServer() {
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalServer() {
    server.stop();
    thread.join();
  }
  std::string url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  httplib::Server server;
  int port = 0;

 private:
  std::thread thread;
};

/// A base URL on 127.0.0.1 where nothing listens (a port that was free a moment ago).
inline std::string RefusingUrl() {
  LocalServer gone;
  return gone.url();
}

/// Polls like a main loop until the request is done (false after ten seconds).
inline bool PollUntilDone(plat::HttpClient& http, const plat::HttpRequest& request,
                          std::chrono::milliseconds frame = std::chrono::milliseconds(1)) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!request.isDone() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(frame);
    http.poll();
  }
  return request.isDone();
}
