#include "tools/ServeCommand.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <thread>

#include "platform/Files.h"
#include "platform/Utf8.h"

namespace fs = std::filesystem;

namespace {

std::atomic<bool> g_stop{false};

extern "C" void OnStopSignal(int) { g_stop = true; }

// The file a request path names inside `root`, or nothing when it names none.
std::optional<fs::path> FileOf(const fs::path& root, const std::string& requestPath) {
  if (requestPath.empty() || requestPath[0] != '/') return std::nullopt;
  if (requestPath.find_first_of(std::string("\\\0", 2)) != std::string::npos) return std::nullopt;
  fs::path rel;
  std::size_t start = 1;
  while (start <= requestPath.size()) {
    std::size_t end = requestPath.find('/', start);
    if (end == std::string::npos) end = requestPath.size();
    const std::string segment = requestPath.substr(start, end - start);
    if (segment == "." || segment == "..") return std::nullopt;
    if (!segment.empty()) rel /= segment;
    start = end + 1;
  }
  std::error_code ec;
  const fs::path file = fs::canonical(root / rel, ec);
  if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
  // A link may point anywhere: only what really lies inside the root is served.
  auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (r != root.end()) return std::nullopt;
  return file;
}

// What a browser needs to know to show a site's page, run its script, compile its wasm and
// play its sounds.
std::string ContentType(const fs::path& file) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".txt", "text/plain; charset=utf-8"},
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".wasm", "application/wasm"},
      {".ogg", "audio/ogg"},
      {".opus", "audio/ogg"},
      {".wav", "audio/wav"}};
  for (const auto& [extension, type] : kTypes)
    if (file.extension() == extension) return type;
  return "application/octet-stream";
}

void Serve(const fs::path& root, std::uint64_t rate, const httplib::Request& req,
           httplib::Response& res) {
  const auto file = FileOf(root, req.path);
  if (!file) {
    res.status = 404;
    res.set_content("not found\n", "text/plain");
    return;
  }
  std::error_code ec;
  const std::uint64_t size = fs::file_size(*file, ec);
  if (ec) {
    res.status = 404;
    return;
  }
  const std::string type = ContentType(*file);
  // The library sends a provider of no bytes without a length, and the client waits for more.
  if (size == 0) {
    res.set_content("", type);
    return;
  }
  auto in = std::make_shared<std::ifstream>(*file, std::ios::binary);
  res.set_content_provider(
      size, type, [in, rate](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        // At a rate, a tenth of a second's worth per chunk; else 64 KiB.
        std::size_t chunk = rate ? std::max<std::uint64_t>(1, rate / 10) : 64 * 1024;
        chunk = std::min(chunk, length);
        std::string buffer(chunk, '\0');
        in->seekg(static_cast<std::streamoff>(offset));
        in->read(buffer.data(), static_cast<std::streamsize>(chunk));
        if (in->gcount() != static_cast<std::streamsize>(chunk)) return false;
        if (rate)
          std::this_thread::sleep_for(std::chrono::duration<double>(double(chunk) / double(rate)));
        return sink.write(buffer.data(), chunk);
      });
}

}  // namespace

int ServeCommand(const std::string& dir, int port, std::uint64_t rate, double stopAfter,
                 std::ostream& out, std::ostream& err) {
  std::error_code ec;
  const fs::path root = fs::canonical(dir, ec);
  std::string reason = ec.message();
  if (ec || !plat::canListFolder(root.string(), &reason)) {
    err << plat::printable(dir) << ":1: error: cannot read the folder: " << reason << "\n";
    return 1;
  }
  httplib::Server server;
  // The library's default SO_REUSEPORT lets a second server share a busy port and take half its
  // requests; SO_REUSEADDR alone still allows a quick restart and refuses a port in use.
  server.set_socket_options([](socket_t sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // A page on another origin (a site the writer is trying out) may read what is served.
  server.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
  server.Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    Serve(root, rate, req, res);
  });
  const int actual = port == 0 ? server.bind_to_any_port("127.0.0.1")
                               : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (actual <= 0) {
    err << dir << ":1: error: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  out << "http://127.0.0.1:" << actual << "/" << std::endl;

  g_stop = false;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  std::thread watcher([&] {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(stopAfter);
    while (!g_stop && (stopAfter <= 0 || std::chrono::steady_clock::now() < deadline))
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.stop();
  });
  server.listen_after_bind();
  g_stop = true;
  watcher.join();
  return 0;
}
