// kamishibai-tool bundle and serve: archives the player mounts, stamps that follow the bytes,
// refused names, and a static server that serves only what lies in its folder.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/BundleList.h"
#include "persist/Records.h"
#include "platform/Resources.h"
#include "tests/common/ServedFolder.h"
#include "tests/common/TempFolder.h"
#include "tools/BundleCommand.h"
#include "tools/ServeCommand.h"

namespace {

namespace fs = std::filesystem;

using Folder = kstest::TempFolder;
using kstest::ReadFile;
using kstest::WriteFile;

// name → stamp of a list text, checking each line's form on the way.
std::map<std::string, int> Stamps(const std::string& list, const fs::path& dir) {
  // A name listed twice would collapse into one entry here, so a caller that also wants the number
  // of lines right has to compare the map's size, as the first test does with 3.
  std::map<std::string, int> out;
  // The closing line feed is required of the list; any empty piece it leaves after the split is
  // skipped in the loop.
  EXPECT_TRUE(list.ends_with("\n"));
  for (std::string_view line : records::SplitLines(list)) {
    if (line.empty()) continue;
    BundleLine parsed = ParseBundleLineOfAnyLanguage(line);
    EXPECT_EQ(parsed.kind, BundleLine::Entry) << line;
    // The size in the list must be that of the archive on disk, so dir has to be the folder the
    // list was written to. file_size throws when a listed archive is absent, which fails the test
    // as well.
    EXPECT_EQ(parsed.size, fs::file_size(dir / (parsed.name + ".lumoxweb"))) << line;
    out[parsed.name] = parsed.timeStamp;
  }
  return out;
}

/// A file of the built-in story's sources, which lint finds sound.
std::string StoryFile(const std::string& lang, const std::string& name) {
  return ReadFile(fs::path(KS_TEST_DATA_DIR) / "../../story" / lang / name);
}

// One content folder is built three times and then once more after an edit. The stamps of the
// first build are the yardstick: a rebuild of the same bytes must give an equal map, and the edit
// must move the stamp of bg alone.
TEST(BundleCommand, WritesMountableBundlesAndAListWhoseStampsFollowTheBytes) {
  Folder content, out, again;
  const std::string menuEn = StoryFile("en", "KPW_menu.txt");
  // The English menu lies under scn_jp inside its bundle too: the language is told by the bundle's
  // folder, and the path inside is the same for both. That is why the menu loaded below, with
  // scn_en mounted and scn_jp not, must equal the English text.
  WriteFile(content.path / "scn_en/lumoxImg/scn_jp/KPW_menu.txt", menuEn);
  WriteFile(content.path / "scn_jp/lumoxImg/scn_jp/KPW_menu.txt", StoryFile("jp", "KPW_menu.txt"));
  WriteFile(content.path / "bg/lumoxImg/bg/room1.svg", "<svg/>");
  WriteFile(content.path / "bg/lumoxImg/bg/sub/b.svg", "<svg></svg>");
  std::ostringstream err;
  ASSERT_EQ(BundleCommand(content.path, out.path, "and", err), 0) << err.str();
  const fs::path dir = out.path / "and";
  const std::string list = ReadFile(dir / "and.txt");
  auto first = Stamps(list, dir);
  EXPECT_EQ(list.substr(0, 3), "bg\t");  // in name order
  ASSERT_EQ(first.size(), 3u);

  plat::Resources resources;
  ASSERT_TRUE(resources.mount((dir / "scn_en.lumoxweb").string()));
  ASSERT_TRUE(resources.mount((dir / "bg.lumoxweb").string()));
  // Resources are asked for without an extension, and the kind decides which files match: KPW_menu
  // finds KPW_menu.txt as Text, and sub/b finds b.svg as Picture.
  EXPECT_EQ(resources.load("lumoxImg/scn_jp/KPW_menu", plat::ResourceKind::Text), menuEn);
  EXPECT_EQ(resources.load("lumoxImg/bg/sub/b", plat::ResourceKind::Picture), "<svg></svg>");

  // Same files, same bytes: elsewhere too, and a rebuild keeps every stamp.
  ASSERT_EQ(BundleCommand(content.path, again.path, "and", err), 0);
  // Comparing inside EXPECT_TRUE keeps a failure from printing two whole archives, as EXPECT_EQ
  // would.
  EXPECT_TRUE(ReadFile(again.path / "and/bg.lumoxweb") == ReadFile(dir / "bg.lumoxweb"));
  // This build goes into the folder that already holds the first list and archives, unlike the one
  // before it, which started from an empty folder.
  ASSERT_EQ(BundleCommand(content.path, out.path, "and", err), 0);
  EXPECT_EQ(Stamps(ReadFile(dir / "and.txt"), dir), first);

  WriteFile(content.path / "bg/lumoxImg/bg/room1.svg", "<svg>changed</svg>");
  ASSERT_EQ(BundleCommand(content.path, out.path, "and", err), 0);
  auto second = Stamps(ReadFile(dir / "and.txt"), dir);
  // The stamp has to grow, not merely differ, although the two builds run back to back. The other
  // two bundles keep theirs because their bytes did not change.
  EXPECT_GT(second["bg"], first["bg"]);
  EXPECT_EQ(second["scn_en"], first["scn_en"]);
  EXPECT_EQ(second["scn_jp"], first["scn_jp"]);
}

// A bundle folder with scenario sources at its top is built, not just archived: scn1.txt turns
// into the packed pair scn1_c and scn1_lnum, GStrings.txt moves to Common, and files already under
// lumoxImg keep their path.
TEST(BundleCommand, BuildsAStoryFolderAsBuildDoes) {
  Folder content, out;
  // copy_file does not create missing parent folders, so scn_en must exist first; WriteFile makes
  // its own.
  fs::create_directories(content.path / "scn_en");
  fs::copy_file(KS_TEST_DATA_DIR "/story/scn1.txt", content.path / "scn_en/scn1.txt");
  WriteFile(content.path / "scn_en/GStrings.txt", StoryFile("en", "GStrings.txt"));
  WriteFile(content.path / "scn_en/lumoxImg/bg/x.svg", "<svg/>");
  std::ostringstream err;
  ASSERT_EQ(BundleCommand(content.path, out.path, "mac", err), 0) << err.str();
  plat::Resources resources;
  ASSERT_TRUE(resources.mount((out.path / "mac/scn_en.lumoxweb").string()));
  // The test on the first letter adds ".txt" to Common/GStrings alone, the one name here that
  // begins with a capital C. The packed pair has no extension, and x.svg already carries its own.
  for (const char* name : {"lumoxImg/scn_jp/scn1_c", "lumoxImg/scn_jp/scn1_lnum", "Common/GStrings",
                           "lumoxImg/bg/x.svg"})
    EXPECT_TRUE(resources.loadFile(std::string(name) + (name[0] == 'C' ? ".txt" : ""))) << name;
  EXPECT_FALSE(resources.loadFile("scn1.txt"));
}

// A bad name stops the whole command with exit code 1, even though a sound bundle lies beside it.
TEST(BundleCommand, RefusesNamesNoPlayerWouldRead) {
  for (const char* name : {"bg_01", "scn_", "a b"}) {
    SCOPED_TRACE(name);
    // Fresh folders in each round keep a list or a bad name of one round out of the next.
    Folder content, out;
    WriteFile(content.path / name / "x.txt", "x");
    WriteFile(content.path / "bg/x.txt", "x");
    std::ostringstream err;
    EXPECT_EQ(BundleCommand(content.path, out.path, "mac", err), 1);
    EXPECT_NE(err.str().find((content.path / name).string() + ":1: error: "), std::string::npos)
        << err.str();
    EXPECT_FALSE(fs::exists(out.path / "mac/mac.txt"));
  }
  Folder content, out;
  std::ostringstream err;
  EXPECT_EQ(BundleCommand(content.path, out.path, "win", err), 1);
}

// Two ways to have no bundle folders get two different messages: a scenario file directly in the
// folder marks it as a story, while an empty folder has nothing in it. The whole error text is
// compared, so any further output would fail the test.
TEST(BundleCommand, RefusesAFolderWithoutBundleFolders) {
  Folder story, out;
  WriteFile(story.path / "scn1.txt", "9\t1\n");
  std::ostringstream err;
  EXPECT_EQ(BundleCommand(story.path, out.path, "mac", err), 1);
  EXPECT_EQ(err.str(), story.path.string() +
                           ":1: error: a story folder, not a folder of bundles: put it in one as a "
                           "bundle folder (such as scn_en)\n");
  EXPECT_FALSE(fs::exists(out.path / "mac/mac.txt"));
  Folder empty;
  std::ostringstream none;
  EXPECT_EQ(BundleCommand(empty.path, out.path, "mac", none), 1);
  EXPECT_EQ(none.str(), empty.path.string() + ":1: error: no bundle folders in it\n");
}

TEST(BundleCommand, LintsEachBundleWithTheBundlesMountedBesideIt) {
  // The English story names a picture of the shared bundle bg: sound once layered.
  Folder content, out;
  // The title card on the first line names the picture sibling_only, which exists in bg and not in
  // scn_en. Whether this line is sound therefore depends on which bundles are layered under the
  // story.
  const std::string scn1 = "1\t1,朝,sibling_only\n4\tA\tHello.\n9\t1\n";
  WriteFile(content.path / "scn_en/scn1.txt", scn1);
  WriteFile(content.path / "bg/lumoxImg/bg/sibling_only.svg", "<svg/>");
  std::ostringstream err;
  EXPECT_EQ(BundleCommand(content.path, out.path, "mac", err), 0) << err.str();
  EXPECT_EQ(err.str().find("error:"), std::string::npos) << err.str();
  // A Thai bundle is not mounted beside the English one, and an error stops the command.
  fs::rename(content.path / "bg", content.path / "bg_th");
  // The first run left mac.txt behind. Without this removal the check at the end, that a stopped
  // command writes no list, would find the old one.
  fs::remove_all(out.path);
  std::ostringstream stopped;
  EXPECT_EQ(BundleCommand(content.path, out.path, "mac", stopped), 1);
  EXPECT_NE(stopped.str().find((content.path / "scn_en/scn1.txt").string() + ":1: error: "),
            std::string::npos)
      << stopped.str();
  EXPECT_FALSE(fs::exists(out.path / "mac/mac.txt"));
}

TEST(ServeCommand, ServesFilesOfItsFolderOnly) {
  Folder root, outside;
  WriteFile(root.path / "mac/mac.txt", "scn\t1\t5\n");
  WriteFile(root.path / "mac/scn.lumoxweb", std::string(3000, 'z'));
  WriteFile(outside.path / "secret", "secret");
  // The link's own path is inside the served folder but its target is not, so a check of the
  // path's text alone would let it through.
  fs::create_symlink(outside.path / "secret", root.path / "mac/link");
  Served served(root.path);
  ASSERT_TRUE(served.url.starts_with("http://127.0.0.1:")) << served.url;
  ASSERT_TRUE(served.url.ends_with("/"));
  const int port = served.port();
  httplib::Client client("127.0.0.1", port);

  auto ok = client.Get("/mac/scn.lumoxweb");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->get_header_value("Content-Length"), "3000");
  EXPECT_EQ(ok->body, std::string(3000, 'z'));
  EXPECT_EQ(client.Get("/mac/mac.txt")->body, "scn\t1\t5\n");
  // An empty file is an empty body of length 0, not a reply that never ends.
  WriteFile(root.path / "mac/empty", "");
  // With this limit a reply that never ends becomes a failed request after two seconds. It stays
  // set for the later requests of this client.
  client.set_read_timeout(std::chrono::seconds(2));
  auto empty = client.Get("/mac/empty");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->status, 200);
  EXPECT_EQ(empty->get_header_value("Content-Length"), "0");
  EXPECT_EQ(empty->body, "");
  // A missing file, a folder, a link that leads out, and climbing paths both plain and
  // percent-encoded get the same 404. The last path would lead to an existing file, yet a "."
  // segment is refused too.
  for (const char* path : {"/mac/none", "/mac", "/mac/link", "/mac/../../etc/passwd",
                           "/mac/%2e%2e/%2e%2e/etc/passwd", "/./mac/mac.txt"}) {
    auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
  }
}

// The files all hold the single byte "x", so the content type can come from the name alone. The
// allow-origin header is what lets a browser hand the reply to a page from another origin.
TEST(ServeCommand, ServesASiteToPagesOfAnyOrigin) {
  Folder root;
  const std::pair<const char*, const char*> files[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"kamishibai.js", "text/javascript; charset=utf-8"},
      {"kamishibai.wasm", "application/wasm"},
      {"site.json", "application/json"},
      {"lumoxSnd/title.ogg", "audio/ogg"},
      {"lumoxSnd/tap.wav", "audio/wav"},
      {"mac/mac.txt", "text/plain; charset=utf-8"},
      {"mac/scn.lumoxweb", "application/octet-stream"}};
  for (const auto& [name, type] : files) WriteFile(root.path / name, "x");
  Served served(root.path);
  httplib::Client client("127.0.0.1", served.port());
  for (const auto& [name, type] : files) {
    auto res = client.Get(std::string("/") + name);
    ASSERT_TRUE(res) << name;
    EXPECT_EQ(res->get_header_value("Content-Type"), type) << name;
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*") << name;
  }
  // A page reads a missing bundle's status too.
  EXPECT_EQ(client.Get("/mac/none")->get_header_value("Access-Control-Allow-Origin"), "*");
}

TEST(ServeCommand, APortInUseIsRefused) {
  Folder root, other;
  Served served(root.path);
  // Binding to port 0 asks the system for a free port, so the second server would not be refused;
  // a real port number is needed before going on.
  ASSERT_GT(served.port(), 0) << served.url;
  std::ostringstream out, err;
  EXPECT_EQ(ServeCommand(other.path.string(), served.port(), 0, 0.2, out, err), 1) << out.str();
  EXPECT_NE(err.str().find("cannot listen on 127.0.0.1:" + std::to_string(served.port())),
            std::string::npos)
      << err.str();
}

TEST(ServeCommand, ARateThrottlesBodies) {
  Folder root;
  WriteFile(root.path / "f", std::string(20000, 'r'));
  Served served(root.path, "40000");
  httplib::Client client("127.0.0.1", served.port());
  // The clock starts after the server is up, so its start does not count. 20,000 bytes at 40,000 a
  // second take 500 ms, and the limit of 400 ms leaves some room below that.
  const auto start = std::chrono::steady_clock::now();
  auto res = client.Get("/f");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body.size(), 20000u);
  // Half a second's worth at 40,000 bytes a second; far more than the loopback needs.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
}

}  // namespace
