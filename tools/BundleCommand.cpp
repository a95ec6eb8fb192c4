/*
 * Turns a folder of bundle folders into one zip per bundle and a tab-separated list of names,
 * stamps and sizes for one platform. Names are checked first, then each bundle is linted together
 * with those mounted beside it, and the output folder is not touched until both pass. Files travel
 * as ZipEntry lists, read from a resource tree or a freshly built story folder, sorted by name and
 * then zipped. The former list supplies the last stamps, so a bundle whose zip is byte for byte
 * the same keeps its stamp, while a changed one gets a new stamp.
 */
#include "tools/BundleCommand.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>

#include "content/BundleList.h"
#include "persist/Records.h"
#include "platform/Files.h"
#include "platform/Utf8.h"
#include "tools/BundleZip.h"
#include "tools/Lint.h"
#include "tools/StoryFolder.h"

namespace fs = std::filesystem;

namespace {

struct Listed {
  int stamp = 0;
  std::string bytes;  ///< The bundle file as it is in OUT_DIR, empty when absent.
};

// A stamp for a bundle whose bytes changed: minutes since 2000, and newer than the last one.
int NewStamp(std::optional<int> last) {
  using namespace std::chrono;
  // 2000-01-01 00:00 UTC in seconds since 1970.
  constexpr std::int64_t kEpoch2000 = 946684800;
  const std::int64_t minutes =
      (duration_cast<seconds>(system_clock::now().time_since_epoch()).count() - kEpoch2000) / 60;
  // Two builds within one minute would get the same number, so the last stamp plus one is the
  // lower bound: with 13000000 listed and the clock at 13000000, the result is 13000001. The sum
  // is made in 64 bits so that the largest int cannot overflow, and the next line caps it. Without
  // a last stamp the bound is 0, which keeps a clock set before 2000 from giving a negative stamp.
  std::int64_t stamp = std::max<std::int64_t>(minutes, last ? std::int64_t(*last) + 1 : 0);
  return static_cast<int>(std::min<std::int64_t>(stamp, std::numeric_limits<int>::max()));
}

// Writes to a ".part" file beside the target and then moves it over, so a write that fails halfway
// leaves the file under the final name as it was. On failure one error line goes to err and the
// result is false.
bool WriteFileAtomically(const fs::path& path, const std::string& bytes, std::ostream& err) {
  const fs::path part = path.string() + ".part";
  std::string reason;
  if (plat::writeWholeFile(part.string(), bytes, &reason) &&
      plat::moveFile(part.string(), path.string(), &reason))
    return true;
  err << plat::printable(path.string()) << ":1: error: cannot write the file: " << reason << "\n";
  return false;
}

// The files of one resource tree, "/"-separated and in path order; hidden files (editor
// back-ups) are left out, as `build` leaves them out.
bool CollectFiles(const fs::path& root, std::vector<ZipEntry>& entries, std::ostream& err) {
  std::error_code ec;
  // The error_code forms do not throw. A failed step ends the loop, and the check of ec after it
  // tells that apart from the normal end; otherwise an unreadable subfolder would silently give a
  // shorter bundle.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->path().filename().string().starts_with(".")) {
      // Skipping a hidden folder's own entry is not enough: the iterator would still go into it
      // and collect its files.
      if (std::error_code type; it->is_directory(type)) it.disable_recursion_pending();
      continue;
    }
    if (std::error_code type; !it->is_regular_file(type)) continue;
    ZipEntry e;
    // The name is relative to the root, so root/Common/GStrings.txt becomes "Common/GStrings.txt"
    // wherever the root lies, a temporary folder included.
    e.name = it->path().lexically_relative(root).generic_string();
    if (std::string reason; !plat::readWholeFile(it->path().string(), e.bytes, &reason)) {
      err << plat::printable(it->path().string()) << ":1: error: cannot read the file: " << reason
          << "\n";
      return false;
    }
    entries.push_back(std::move(e));
  }
  if (ec) {
    err << root.string() << ":1: error: cannot read the folder: " << ec.message() << "\n";
    return false;
  }
  // Directory iteration has no fixed order. Without the sort, unchanged files could give a
  // different zip, and the bundle would get a new stamp for nothing.
  std::sort(entries.begin(), entries.end(),
            [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
  return true;
}

/// A temporary folder, removed with what it holds.
struct Scratch {
  // mkdtemp writes the folder's real name over the X's, so it needs a buffer it may change. When
  // it fails the path stays empty, which callers must test before use.
  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "ks-bundle-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  // Runs on every way out of the owner's scope. A Scratch must not be copied, as the first copy
  // destroyed would remove the folder under the other.
  ~Scratch() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  fs::path path;
};

// The files of one bundle folder: a resource tree as it is, a story folder as `build` makes it.
bool BundleFiles(const fs::path& folder, std::vector<ZipEntry>& entries, std::ostream& err) {
  if (!IsStoryFolder(folder)) return CollectFiles(folder, entries, err);
  Scratch built;
  if (built.path.empty()) {
    err << folder.string() << ":1: error: cannot make a temporary folder\n";
    return false;
  }
  // The entries hold the files' bytes, so they stay valid when the temporary folder is removed on
  // return. A build that fails stops here, its errors already in err.
  return WriteStory(folder.string(), built.path.string(), err) == 0 &&
         CollectFiles(built.path, entries, err);
}

// Whether a player in some language mounts both bundles: shared ones go with every language.
bool MountedTogether(const std::string& a, const std::string& b) {
  // A bundle without a language matches any other: one for en and one for jp are never mounted
  // together, but a shared one goes with both.
  const auto la = SplitBundleName(a).language, lb = SplitBundleName(b).language;
  return !la || !lb || *la == *lb;
}

bool WriteTree(const fs::path& root, const std::vector<ZipEntry>& entries, std::ostream& err) {
  std::error_code ec;
  for (const ZipEntry& e : entries) {
    // The error code is not looked at here: if the folder could not be made, the write that
    // follows fails and reports the path.
    fs::create_directories((root / e.name).parent_path(), ec);
    if (!WriteFileAtomically(root / e.name, e.bytes, err)) return false;
  }
  return true;
}

// Lints each bundle folder as a player mounts it: its own files (a story folder's sources
// included) together with the files of every bundle mounted beside it, over the built-in
// resources. Findings name the bundle folder a file came from; false on errors.
bool LintBundles(const fs::path& contentDir, const std::vector<std::string>& names,
                 std::ostream& err) {
  // A shared bundle is layered under each language in turn, so the same finding can come up
  // several times; each text is printed and counted once.
  std::set<std::string> reported;
  int errors = 0;
  for (const std::string& name : names) {
    Scratch layered;
    if (layered.path.empty()) {
      err << contentDir.string() << ":1: error: cannot make a temporary folder\n";
      return false;
    }
    std::error_code ec;
    // The bundle itself is copied as it stands, not built, so that lint sees a story folder's
    // sources and can name their lines. The bundles beside it are added below in built form.
    fs::copy(contentDir / name, layered.path, fs::copy_options::recursive, ec);
    if (ec) {
      err << (contentDir / name).string() << ":1: error: cannot read the folder: " << ec.message()
          << "\n";
      return false;
    }
    // Where each file of the layered folder came from, for the findings.
    std::map<std::string, fs::path> owner;
    for (const std::string& other : names) {
      if (other == name || !MountedTogether(name, other)) continue;
      std::vector<ZipEntry> entries;
      if (!BundleFiles(contentDir / other, entries, err)) return false;
      // The linted bundle's own files win over those of its neighbours, and among neighbours the
      // first in name order wins. Dropped entries get no owner, so each finding leads to the file
      // that was really read.
      std::erase_if(entries, [&](const ZipEntry& e) {
        return fs::exists(layered.path / e.name) || owner.contains(e.name);
      });
      for (const ZipEntry& e : entries) owner[e.name] = contentDir / other / e.name;
      if (!WriteTree(layered.path, entries, err)) return false;
    }
    // Lint names a file of the folder by its path inside it (or with the folder in front), and
    // a built-in one by its own name.
    const std::string prefix = layered.path.string() + "/";
    for (LintFinding f : LintResources(layered.path.string())) {
      const std::string relative =
          f.file.starts_with(prefix) ? f.file.substr(prefix.size()) : f.file;
      // Puts the path in contentDir in place of the temporary one, which is gone by the time the
      // message is read. The cases are the folder itself, a neighbour's file, and the bundle's own
      // file; a name that fits none is a built-in resource and stays as it is.
      if (f.file == layered.path.string()) {
        f.file = (contentDir / name).string();
      } else if (auto it = owner.find(relative); it != owner.end()) {
        f.file = it->second.string();
      } else if (fs::exists(layered.path / relative, ec)) {
        f.file = (contentDir / name / relative).string();
      }
      const std::string line = FormatFinding(f);
      if (!reported.insert(line).second) continue;
      err << line << "\n";
      // Adds 1 for an error and 0 for a warning, so warnings are printed but do not stop the
      // bundling.
      errors += f.error;
    }
  }
  return errors == 0;
}

}  // namespace

// Returns 0 when all bundles and the list are written, and 1 after the first failure that stops
// the work, with the reason in err.
int BundleCommand(const std::string& contentDir, const std::string& outDir,
                  const std::string& platform, std::ostream& err) {
  // Checked before anything else, because the platform becomes both a folder name and the list's
  // file name: "ios" gives ios/ios.txt under outDir.
  if (platform != "and" && platform != "ios" && platform != "mac") {
    err << contentDir << ":1: error: --platform must be and, ios or mac, not \"" << platform
        << "\"\n";
    return 1;
  }
  if (std::string reason; !plat::canListFolder(contentDir, &reason)) {
    err << plat::printable(contentDir) << ":1: error: cannot read the folder: " << reason << "\n";
    return 1;
  }
  std::error_code ec;
  std::vector<std::string> names;
  // Only folders are bundles; loose files in contentDir are passed over.
  for (auto it = fs::directory_iterator(contentDir, ec); !ec && it != fs::end(it); it.increment(ec))
    if (std::error_code type; it->is_directory(type))
      names.push_back(it->path().filename().string());
  if (ec) {
    err << plat::printable(contentDir) << ":1: error: cannot read the folder: " << ec.message()
        << "\n";
    return 1;
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    err << contentDir << ":1: error: "
        << (IsStoryFolder(contentDir)
                ? "a story folder, not a folder of bundles: put it in one as a bundle folder "
                  "(such as scn_en)"
                : "no bundle folders in it")
        << "\n";
    return 1;
  }
  int errors = 0;
  for (const std::string& name : names) {
    const BundleName parts = SplitBundleName(name);
    const std::string where = (fs::path(contentDir) / name).string() + ":1: error: ";
    // The name becomes a file name and the first field of a list line, so a tab or a line end in
    // it would break the list's format.
    if (!IsSafeBundleKey(parts.key) || name.find_first_of(" \t\r\n") != std::string::npos) {
      err << where << "\"" << name << "\" is no plain file name\n";
      ++errors;
    } else if (parts.language && !IsLanguageCode(*parts.language)) {
      err << where << "\"" << std::string(*parts.language)
          << "\" is no language code (jp, en, th), so no player would read this bundle\n";
      ++errors;
    }
  }
  // All bad names are reported together before this returns, and lint runs only when there are
  // none.
  if (errors || !LintBundles(contentDir, names, err)) return 1;

  const fs::path platformDir = fs::path(outDir) / platform;
  if (std::string reason; !plat::makeFolder(platformDir.string(), &reason)) {
    err << plat::printable(platformDir.string()) << ":1: error: " << reason << "\n";
    return 1;
  }
  const fs::path listPath = platformDir / (platform + ".txt");
  std::map<std::string, int> lastStamps;
  // A list that cannot be read, as on the first build, leaves the map empty, and every bundle then
  // gets a new stamp. Lines that do not parse as an entry are passed over.
  if (std::string old; plat::readWholeFile(listPath.string(), old)) {
    for (std::string_view line : records::SplitLines(old)) {
      BundleLine parsed = ParseBundleLineOfAnyLanguage(line);
      if (parsed.kind == BundleLine::Entry) lastStamps[parsed.name] = parsed.timeStamp;
    }
  }

  std::string list;
  for (const std::string& name : names) {
    std::vector<ZipEntry> entries;
    if (!BundleFiles(fs::path(contentDir) / name, entries, err)) return 1;
    std::string error;
    std::optional<std::string> zip = WriteZip(entries, error);
    if (!zip) {
      err << (fs::path(contentDir) / name).string() << ":1: error: " << error << "\n";
      return 1;
    }
    const fs::path bundlePath = platformDir / (name + ".lumoxweb");
    auto last = lastStamps.find(name);
    std::string before;
    // Keeping the stamp needs both a listed stamp and the same bytes on disk. If the bundle file
    // was deleted, it is written again under a newer stamp even when its content is the same.
    const bool unchanged = last != lastStamps.end() &&
                           plat::readWholeFile(bundlePath.string(), before) && before == *zip;
    const int stamp =
        unchanged
            ? last->second
            : NewStamp(last == lastStamps.end() ? std::nullopt : std::optional<int>(last->second));
    if (!unchanged && !WriteFileAtomically(bundlePath, *zip, err)) return 1;
    // One line per bundle in name order: a bundle scn_en of 52341 bytes with stamp 13000000 gives
    // "scn_en", 13000000 and 52341, separated by tabs.
    list += name + "\t" + std::to_string(stamp) + "\t" + std::to_string(zip->size()) + "\n";
  }
  // The list comes after all the bundles, so it never names a bundle that has yet to be written.
  return WriteFileAtomically(listPath, list, err) ? 0 : 1;
}
