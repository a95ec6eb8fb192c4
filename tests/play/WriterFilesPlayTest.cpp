// A story folder's files as the player reads them: a CR LF folder plays as its LF twin does, and
// a source that cannot be read stops the start with one line naming it and why.
#include <gtest/gtest.h>

#include "../common/OtherUser.h"
#include "Player.h"
#include "tools/Lint.h"

namespace {

namespace fs = std::filesystem;
using playtest::Events;
using playtest::Play;
using playtest::Playback;
using playtest::ReadFile;
using playtest::TempFolder;

// The trailing space is needed: the test appends its next option straight onto this string.
constexpr const char* kPartOne = "--scene Game --exec-scn -1 --autoplay=last ";
// Each file needs at least one line break, because the lint comparison expects one CR LF warning
// for every name here.
const char* const kSources[] = {"scn1.txt", "scn2.txt", "scn3.txt", "GStrings.txt", "KPW_menu.txt"};

// Puts a CR before each LF, so "a\nb" becomes "a\r\nb". The input must have plain LF ends: an
// existing CR LF would come out as CR CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Findings become their printed lines, so they can be sorted and compared with warnings written
// out as text.
std::vector<std::string> Formatted(const std::vector<LintFinding>& findings) {
  std::vector<std::string> out;
  for (const LintFinding& f : findings) out.push_back(FormatFinding(f));
  return out;
}

TEST(WriterFilesPlay, ACrLfStoryPlaysAndLintsAsItsLfTwin) {
  TempFolder lf, crlf, lfData, crlfData;
  for (const char* name : kSources) {
    const std::string text = ReadFile(std::string(KS_TEST_DATA_DIR) + "/story/" + name);
    lf.put(name, text);
    crlf.put(name, WithCrLf(text));
  }
  const Playback a = Play(kPartOne + std::string("--story ") + lf.path.string(), lfData.path);
  const Playback b = Play(kPartOne + std::string("--story ") + crlf.path.string(), crlfData.path);
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(a.errors, "");
  EXPECT_EQ(b.errors, "");  // The warnings are lint's; --log warn would show them.
  // Two runs without events would also compare equal, so the transcript must hold real dialogue
  // first.
  ASSERT_GT(Events(a, "line").size(), 10u);
  for (const char* ev : {"line", "choices", "scene"}) EXPECT_EQ(Events(a, ev), Events(b, ev)) << ev;

  // Lint says once per file what it undid, and nothing else differs.
  std::vector<std::string> expected = Formatted(LintResources(lf.path.string()));
  for (const char* name : kSources)
    expected.push_back(std::string(name) +
                       ":1: warning: the lines end with CR LF; they are read as LF");
  std::vector<std::string> found = Formatted(LintResources(crlf.path.string()));
  // The expected warnings were appended after the LF folder's findings, not where lint reports
  // them. Sorting both lists leaves order out of the comparison, while a missing or doubled
  // finding still fails it.
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

TEST(WriterFilesPlay, ASourceThatCannotBeReadStopsTheStartWithOneLine) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;  ///< Makes the story folder's part one unreadable.
    bool otherUser;                              ///< Only a user other than root is stopped.
    std::string line;
  };
  const Case cases[] = {
      {"mode 000", [](const fs::path& s) { fs::permissions(s / "scn1.txt", fs::perms::none); },
       true, "scn1.txt:1: error: cannot read the file: Permission denied"},
      {"a link to itself",
       [](const fs::path& s) {
         // A link cannot be created over an existing name. Its relative target resolves in the
         // link's own folder, so it leads back to itself.
         fs::remove(s / "scn1.txt");
         fs::create_symlink("scn1.txt", s / "scn1.txt");
       },
       false, "scn1.txt:1: error: cannot read the file: Too many levels of symbolic links"},
      {"UTF-16",
       [](const fs::path& s) {
         // The little-endian byte order mark; each ASCII character then follows as its own byte
         // and a zero byte, so "4" is 34 00.
         std::string wide = "\xFF\xFE";
         for (char c : std::string("4\t_\thi\n9\t4\n")) wide += {c, '\0'};
         std::ofstream(s / "scn1.txt", std::ios::binary) << wide;
       },
       false,
       "scn1.txt:1: error: the file is not UTF-8; it looks like UTF-16 LE: save it as UTF-8"},
      {"folder mode 000", [](const fs::path& s) { fs::permissions(s, fs::perms::none); }, true, ""},
  };
  const std::optional<std::string> other = AsOtherUser();
  for (const Case& c : cases) {
    // Mode bits do not stop root from reading, so these cases need the command prefix that
    // switches user.
    if (c.otherUser && !other) continue;
    TempFolder work;
    const fs::path story = work.path / "story";
    work.put("story/scn1.txt", ReadFile(playtest::StoryFile(1)));
    // The other user must be able to pass through this folder to the story and create the data
    // folder in it.
    fs::permissions(work.path, fs::perms::all);
    c.spoil(story);
    const CommandRun run =
        RunCommand((c.otherUser ? *other : "") + KS_BIN_DIR + "/kamishibai --headless --frames 5 " +
                   "--data-dir " + (work.path / "data").string() + " --story " + story.string());
    // Without its permissions back, a mode 000 folder could not be listed or emptied by an
    // ordinary user.
    fs::permissions(story, fs::perms::owner_all);
    // The folder's message contains its path, known only at run time, so that case leaves its line
    // empty.
    const std::string line = c.line.empty() ? "--story: cannot read the folder \"" +
                                                  story.string() + "\": Permission denied"
                                            : c.line;
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.output, "kamishibai: " + line + "\n") << c.name;
  }
  // Skipping comes last so that the cases any user can run have already been checked.
  if (!other) GTEST_SKIP() << "the unreadable cases: running as root without setpriv";
}

}  // namespace
