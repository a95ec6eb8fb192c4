#include "platform/FileWatch.h"

#include <chrono>
#include <system_error>

#include "platform/Log.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define KS_FILE_WATCH_INOTIFY 1
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#endif

namespace plat {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kPollInterval{500};

}  // namespace

#ifdef KS_FILE_WATCH_INOTIFY

namespace {

// What may change a file's contents or the tree: a write ending, a rename, a new or removed entry,
// a new time or mode (touch). Writes still under way are left for their close.
constexpr std::uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB;
// A burst of events is one change once this long passes without another; a steady stream is
// still reported at the longer interval.
constexpr int kSettleMs = 20;
constexpr int kSettleAtMostMs = 200;

}  // namespace

struct FileWatch::Notifier {
  int inotify = -1;
  int stop = -1;  ///< An eventfd: the destructor ends the thread through it.
  std::function<void()> wake;
  std::map<int, fs::path> folders;  ///< By watch descriptor; the thread's own once it runs.
  int rootWatch = -1;
  std::atomic<bool> dirty{false};
  /// The kernel took no more watches, or the root went away: the owner falls back to polling.
  std::atomic<bool> lost{false};
  std::thread thread;

  ~Notifier() {
    if (thread.joinable()) {
      // An eventfd takes a first write whatever happens: it is what ends the thread's wait.
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(stop, &one, sizeof one);
      thread.join();
    }
    if (inotify >= 0) ::close(inotify);
    if (stop >= 0) ::close(stop);
  }

  /// Watches `dir` and the folders below it (not through links, as the caller's look does not
  /// follow them). False, with the reason, when the kernel refuses a watch for want of room; a
  /// folder that cannot be read or is already gone is left out.
  bool AddTree(const fs::path& dir, std::string& reason) {
    if (!Add(dir, reason)) return false;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(
             dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::end(it); it.increment(ec)) {
      std::error_code typeError;
      if (it->is_directory(typeError) && !it->is_symlink(typeError) && !Add(it->path(), reason))
        return false;
    }
    return true;
  }

  bool Add(const fs::path& dir, std::string& reason) {
    const int wd = ::inotify_add_watch(inotify, dir.c_str(), kEvents | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (wd >= 0) {
      if (folders.empty()) rootWatch = wd;
      folders[wd] = dir;
      return true;
    }
    if (errno != ENOSPC && errno != ENOMEM) return true;
    reason = std::strerror(errno);
    return false;
  }

  void Run() {
    pollfd fds[2] = {{inotify, POLLIN, 0}, {stop, POLLIN, 0}};
    for (;;) {
      if (!Wait(fds)) return;
      // Let the burst settle: an editor's save may rename, write and remove in a few steps.
      for (const auto until = Clock::now() + std::chrono::milliseconds(kSettleAtMostMs);;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        const int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left, kSettleMs)));
        if (ready == 0) break;
        if (ready < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        if (fds[0].revents) Drain();
      }
      dirty = true;
      if (wake) wake();
    }
  }

  /// Waits for the first event and reads it; false when the thread is to end.
  bool Wait(pollfd (&fds)[2]) {
    for (;;) {
      const int ready = ::poll(fds, 2, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0 || fds[1].revents) return false;
      Drain();
      return true;
    }
  }

  /// Reads every event the kernel holds; a new folder is watched along with what it holds.
  void Drain() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      const ssize_t got = ::read(inotify, buffer, sizeof buffer);
      if (got <= 0) return;
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        Event(*e);
      }
    }
  }

  void Event(const inotify_event& e) {
    if (e.mask & IN_IGNORED) {
      folders.erase(e.wd);
      if (e.wd == rootWatch) lost = true;
      return;
    }
    if (e.mask & IN_Q_OVERFLOW) return;  // Some were lost: the look after finds what changed.
    const bool newFolder = (e.mask & IN_ISDIR) && (e.mask & (IN_CREATE | IN_MOVED_TO));
    auto folder = folders.find(e.wd);
    if (!newFolder || folder == folders.end() || e.len == 0) return;
    std::string reason;
    if (!AddTree(folder->second / e.name, reason)) lost = true;
  }
};

FileWatch::FileWatch(const fs::path& root, std::function<void()> wake)
    : nextPoll_(Clock::now() + kPollInterval) {
  auto notifier = std::make_unique<Notifier>();
  notifier->wake = std::move(wake);
  notifier->inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  std::string reason = notifier->inotify < 0 ? std::strerror(errno) : "";
  if (notifier->inotify >= 0) {
    notifier->stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (notifier->stop < 0) reason = std::strerror(errno);
  }
  if (notifier->stop >= 0 && notifier->AddTree(root, reason)) {
    if (notifier->rootWatch >= 0) {
      Notifier* running = notifier.get();
      notifier->thread = std::thread([running] { running->Run(); });
      notifier_ = std::move(notifier);
      return;
    }
    reason = "the folder cannot be read";
  }
  logWarning("cannot watch \"" + root.string() + "\" for changes (" + reason +
             "): looking at it twice a second instead");
}

#else

// Without inotify the watch only polls.
struct FileWatch::Notifier {};

FileWatch::FileWatch(const fs::path&, std::function<void()>)
    : nextPoll_(Clock::now() + kPollInterval) {}

#endif

FileWatch::~FileWatch() = default;

bool FileWatch::changed() {
#ifdef KS_FILE_WATCH_INOTIFY
  if (notifier_ && notifier_->lost) {
    // The kernel stopped telling: what changed since is found by the look this answer asks for.
    notifier_.reset();
    nextPoll_ = Clock::now() + kPollInterval;
    return true;
  }
  if (notifier_) return notifier_->dirty.exchange(false);
#endif
  const auto now = Clock::now();
  if (now < nextPoll_) return false;
  nextPoll_ = now + kPollInterval;
  return true;
}

bool FileWatch::polling() const { return notifier_ == nullptr; }

}  // namespace plat
