// Downloads from a real web server: nginx started by the test, unprivileged and in the
// foreground on 127.0.0.1, serving the list and bundles from files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DownloadFixture.h"
#include "tests/common/RawHttpServer.h"

namespace {

// Downloads bundles through the loading scene from an nginx process that the test forks itself,
// and checks one good run and two faulty ones. The binary is looked up first, and without one the
// test is skipped. One Nginx object then holds the folder, port and process for all the cases,
// while each case builds its own Rig on base() and refills www() before it opens the scene.
std::string NginxBinary() {
  for (const char* path : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const int port = BindLoopback(fd);
  // The socket is closed before the number is returned, since nginx has to bind the port itself.
  close(fd);
  return port;
}

/// nginx in the foreground without workers (so it reads the folder as the user running the
/// test, root included), ended by its pid.
class Nginx {
 public:
  explicit Nginx(const std::string& binary) : port(FreePort()) {
    const std::string p = dir.path;
    fs::create_directories(dir.path.string() + "/www");
    fs::create_directories(dir.path.string() + "/logs");
    WriteFile(p + "/nginx.conf",
              "daemon off;\nmaster_process off;\npid " + p + "/nginx.pid;\nerror_log " + p +
                  "/logs/error.log;\nevents { worker_connections 64; }\nhttp {\n  access_log off;\n"
                  "  client_body_temp_path " +
                  p + "/tmp;\n  proxy_temp_path " + p +
                  "/tmp;\n"
                  "  fastcgi_temp_path " +
                  p + "/tmp;\n  uwsgi_temp_path " + p +
                  "/tmp;\n"
                  "  scgi_temp_path " +
                  p + "/tmp;\n  server {\n    listen 127.0.0.1:" + std::to_string(port) +
                  ";\n    root " + p + "/www;\n  }\n}\n");
    pid_ = fork();
    if (pid_ == 0) {
      execl(binary.c_str(), binary.c_str(), "-p", p.c_str(), "-c", (p + "/nginx.conf").c_str(),
            static_cast<char*>(nullptr));
      // _exit and not exit: after a failed exec the child is still a copy of the test process, and
      // exit would run that process's exit handlers and flush its buffers a second time.
      _exit(127);
    }
    httplib::Client probe("127.0.0.1", port);
    // An HTTP reply of whatever status ends the wait, so the still empty root will do. With
    // refused connections the pauses add up to about 5 s (500 times 10 ms).
    for (int i = 0; i < 500 && !probe.Get("/"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~Nginx() {
    kill(pid_, SIGTERM);
    int status = 0;
    // Reaps the child, so nginx has ended before the members, the folder among them, are
    // destroyed.
    waitpid(pid_, &status, 0);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/kpw/"; }
  fs::path www() const { return fs::path(dir.path) / "www/kpw/mac"; }

  TempFolder dir;
  int port;

 private:
  pid_t pid_ = -1;
};

TEST(NginxTest, GoodDownloadMissingBundleAndWrongSize) {
  const std::string binary = NginxBinary();
  if (binary.empty()) GTEST_SKIP() << "nginx is not installed; the test against it is skipped";
  Nginx nginx(binary);
  struct Case {
    const char* what;
    bool ok;
  };
  for (const Case c :
       {Case{"good download", true}, Case{"404", false}, Case{"wrong size", false}}) {
    SCOPED_TRACE(c.what);
    Rig r({"a", "b"}, nginx.base());
    // The cases share this folder: without the removal, the 404 case would still find the
    // b.lumoxweb of the good download.
    fs::remove_all(nginx.www());
    std::string list;
    for (const std::string key : {"a", "b"}) {
      if (c.what != std::string("404") || key == "a")
        WriteFile(nginx.www() / (key + ".lumoxweb"), r.fresh[key]);
      // For "wrong size" the list names 5 bytes more than each file holds, so even a complete
      // reply does not match it.
      const std::size_t listed =
          r.fresh[key].size() + (c.what == std::string("wrong size") ? 5 : 0);
      list += key + "\t2\t" + std::to_string(listed) + "\n";
    }
    WriteFile(nginx.www() / "mac.txt", list);
    Loading& scene = r.openScene();
    r.download(scene);
    if (!c.ok) {
      EXPECT_EQ(scene.MessTxt->text, Loading::FailedText);
      r.expectUntouched();
      continue;
    }
    EXPECT_EQ(scene.state, Loading::State::Success);
    EXPECT_EQ(r.id("a"), "new a");
    EXPECT_EQ(r.id("b"), "new b");
  }
}

}  // namespace
