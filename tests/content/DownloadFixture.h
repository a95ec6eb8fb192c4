#pragma once
// What the download tests share: a data folder, a server whose replies each test shapes, bundle
// archives, and a world with the manager over them.

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ContentWorld.h"
#include "LocalServer.h"
#include "platform/Log.h"
#include "tools/BundleZip.h"

namespace fs = std::filesystem;

/// A folder under /tmp, removed with everything in it when the object goes.
struct TempFolder {
  TempFolder() {
    char tmpl[] = "/tmp/ks-content-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string path;
};

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

/// A bundle archive holding one text resource "<key>/id" with `text`.
inline std::string BundleOf(const std::string& key, const std::string& text) {
  std::string error;
  return *WriteZip({{key + "/id.txt", text}}, error);
}

/// How the server answers one path.
struct Reply {
  Reply(int status = 200, std::string body = {}) : status(status), body(std::move(body)) {}
  int status;
  std::string body;
  bool announce = true;                      ///< Send Content-Length (else chunked).
  std::optional<std::size_t> length;         ///< Announce this instead of the body's size.
  std::size_t cutAfter = std::string::npos;  ///< Close the connection after this many bytes.
  std::size_t step = 1 << 30;                ///< Bytes per write...
  std::chrono::milliseconds pause{0};        ///< ...and the pause before each.
};

/// cpp-httplib on 127.0.0.1 answering "/kpw/<path>" from a table of replies; others 404.
class BundleServer {
 public:
  BundleServer() {
    local.server.Get(R"(/kpw/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      Reply r;
      {
        std::lock_guard lock(mutex);
        requests.push_back(req.matches[1]);
        auto it = replies.find(req.matches[1]);
        if (it == replies.end()) {
          res.status = 404;
          return;
        }
        r = it->second;
      }
      Answer(r, res);
    });
  }
  ~BundleServer() { local.server.stop(); }
  void set(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex);
    replies[path] = std::move(reply);
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return requests;
  }
  std::string base() const { return local.url("/kpw/"); }

  LocalServer local;

 private:
  static void Answer(const Reply& r, httplib::Response& res) {
    res.status = r.status;
    if (r.status == 302) res.set_header("Location", "/kpw/elsewhere");
    const std::size_t end = std::min(r.body.size(), r.cutAfter);
    auto sent = std::make_shared<std::size_t>(0);
    // One write per call; returning false closes the connection.
    auto next = [r, end, sent](httplib::DataSink& sink) {
      if (*sent >= end) {
        if (r.announce || end < r.body.size()) return false;
        sink.done();
        return true;
      }
      std::this_thread::sleep_for(r.pause);
      const std::size_t n = std::min(r.step, end - *sent);
      *sent += n;
      return sink.write(r.body.data() + *sent - n, n);
    };
    const char* type = "application/octet-stream";
    if (r.announce)
      res.set_content_provider(
          r.length.value_or(r.body.size()), type,
          [next](std::size_t, std::size_t, httplib::DataSink& sink) { return next(sink); });
    else
      res.set_chunked_content_provider(
          type, [next](std::size_t, httplib::DataSink& sink) { return next(sink); });
  }

  std::mutex mutex;
  std::map<std::string, Reply> replies;
  std::vector<std::string> requests;
};

/// Records the log lines that contain a text.
struct LogLines {
  LogLines() {
    plat::forceDiagnosticLog(true);
    plat::setLogObserver(
        [this](plat::LogLevel, std::string_view line) { lines.emplace_back(line); });
  }
  ~LogLines() {
    plat::setLogObserver(nullptr);
    plat::forceDiagnosticLog(false);
  }
  std::vector<std::string> with(std::string_view part) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }
  std::vector<std::string> lines;
};

/// Whether `dir` refuses new files, after trying to make it so (as root only the immutable
/// attribute does).
inline bool MakeReadOnly(const std::string& dir) {
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  auto writable = [&] {
    const std::string probe = dir + "/probe";
    std::ofstream out(probe);
    const bool ok = static_cast<bool>(out);
    out.close();
    fs::remove(probe);
    return ok;
  };
  if (!writable()) return true;
  if (std::system(("chattr +i '" + dir + "' 2>/dev/null").c_str()) != 0) return false;
  return !writable();
}

inline void MakeWritable(const std::string& dir) {
  if (std::system(("chattr -i '" + dir + "' 2>/dev/null").c_str()) != 0) {
  }
  fs::permissions(dir, fs::perms::owner_all);
}
