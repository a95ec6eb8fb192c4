/*
 * Runs a small world with a transcript attached and compares the JSON lines it wrote, one event to
 * a line, with the exact text expected. Scene loads, log messages and events added by an observer
 * all go to the same file, each stamped with its frame number. The transcript has to end before
 * the file is read back, which the inner scope ensures.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/Log.h"
#include "platform/Transcript.h"
#include "tests/common/LogCapture.h"

namespace {

// Rewinds first, because the file position is still at the end of what was written. A line of more
// than 511 bytes would come back in pieces.
std::vector<std::string> linesOf(std::FILE* file) {
  std::rewind(file);
  std::vector<std::string> lines;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, file)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(Transcript, RecordsScenesLogLinesAndObserverEventsByFrame) {
  kstest::TestWorld t;
  t.folder.put("scenes/Title.json", R"({"name": "Title"})");
  t.folder.put("scenes/Game.json", R"({"name": "Game"})");
  std::FILE* out = std::tmpfile();
  {
    plat::Transcript transcript(t.world, out);
    int seen = 0;
    transcript.addObserver([&](plat::Transcript& tr) {
      // The observer writes on its second call only, which falls in frame 2, after the Game scene
      // event.
      if (++seen == 2) tr.write("choices", {{"labels", {"Yes", "No"}}});
    });
    t.world.loadSceneNow("Title");
    t.frame();
    // The line break is written out as a backslash and an "n" before the JSON escaping, which
    // doubles the backslash, so the expected text holds \\n and the event stays on one line.
    plat::logError("bad \"line\"\n7");
    plat::logWarning("not shown at the default level");
    // Unlike loadSceneNow(), this load takes effect in the next frame, so Game is stamped 2
    // although the request was made after frame 1.
    t.world.loadScene("Game");
    t.frame();
  }
  plat::logError("after the transcript ended");
  EXPECT_EQ(linesOf(out), (std::vector<std::string>{
                              R"({"t":0,"ev":"scene","name":"Title"})",
                              R"({"t":1,"ev":"log","level":"error","msg":"bad \"line\"\\n7"})",
                              R"({"t":2,"ev":"scene","name":"Game"})",
                              R"({"t":2,"ev":"choices","labels":["Yes","No"]})",
                          }));
  std::fclose(out);
}

TEST(Transcript, OpenFailsWithALoggedReason) {
  kstest::TestWorld t;
  // The parent folders are never created, so opening the file for writing must fail.
  const std::string path = (t.folder.path / "no/such/dir/t.jsonl").string();
  LogCapture log;
  EXPECT_EQ(plat::Transcript::open(t.world, path), nullptr);
  EXPECT_EQ(log.errors(),
            std::vector<std::string>{"transcript \"" + path + "\": No such file or directory"});
}

}  // namespace
