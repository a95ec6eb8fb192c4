// The game scene's transcript events, read from a hand-built scene graph.
#include <gtest/gtest.h>

#include <cstdio>

#include "../platform/TestWorld.h"
#include "platform/Transcript.h"
#include "scene/Common.h"
#include "scene/GameTranscript.h"

namespace {

// A world with the objects these tests drive and a transcript into a temporary file. Members are
// initialised in the order declared: the world needs the resources, and the transcript needs both
// the world and the file.
struct GameGraph {
  plat::Resources resources;
  plat::World world{resources};
  std::FILE* file = std::tmpfile();
  std::unique_ptr<plat::Transcript> transcript = std::make_unique<plat::Transcript>(world, file);
  plat::SceneObject& next = world.createObject("NxtBtn");
  plat::SceneObject& nameBox = world.createObject("TalkWaku");
  plat::Text& talk = world.createObject("Talk", &nameBox).addText();
  plat::Text& serifu = world.createObject("Serifu").addText();
  Common& driver = static_cast<Common&>(
      world.createObject("Main Camera").addBehaviour(std::make_unique<Common>(1)));

  GameGraph() {
    driver.enabled = false;  // only its list of choice buttons is read
    // Starts hidden, so that its first appearance marks a fully shown line.
    next.setActive(false);
    WatchGameScene(*transcript, world);
  }
  ~GameGraph() { std::fclose(file); }

  void frame() { world.runFrame(0.02f, {}); }
  plat::SceneObject& choice(const std::string& label) {
    plat::SceneObject& button = world.createObject("BtnSel");
    button.addButton();
    world.createObject("Text", &button).addText().text = label;
    // The list holds plain pointers, so a test that destroys a button must also take it off the
    // list.
    driver.SelList.push_back(&button);
    return button;
  }
  /// The events written so far, without their frame numbers.
  std::vector<nlohmann::json> events() {
    // The same stream is written and read. Flushing and rewinding come before the reads, and the
    // seek to the end afterwards lets the transcript append its next event.
    std::fflush(file);
    std::rewind(file);
    std::vector<nlohmann::json> all;
    char line[1024];
    while (std::fgets(line, sizeof line, file)) {
      auto e = nlohmann::json::parse(line);
      e.erase("t");
      all.push_back(e);
    }
    std::fseek(file, 0, SEEK_END);
    return all;
  }
};

nlohmann::json Line(const char* speaker, const char* text) {
  return {{"ev", "line"}, {"speaker", speaker}, {"text", text}};
}

TEST(GameTranscript, ALineIsWrittenOnceWhenTheNextLineButtonAppears) {
  GameGraph g;
  g.talk.text = "あかり";
  g.serifu.text = "おは";
  g.frame();  // revealing: nothing yet
  g.serifu.text = "おはよう";
  g.next.setActive(true);
  g.frame();
  g.frame();
  g.next.setActive(false);  // the menu opens over the same line and closes again
  g.frame();
  g.next.setActive(true);
  g.frame();
  g.next.setActive(false);  // a tap: the next line, the same words without a speaker
  g.nameBox.setActive(false);
  // The menu above changed only the button. Here the text is emptied too, so the same words count
  // as a new line. The hidden name box makes the speaker empty, although `talk` still holds a
  // name.
  g.serifu.text = "";
  g.frame();
  g.serifu.text = "おはよう";
  g.next.setActive(true);
  g.frame();
  EXPECT_EQ(g.events(),
            (std::vector<nlohmann::json>{Line("あかり", "おはよう"), Line("", "おはよう")}));
}

TEST(GameTranscript, ChoicesAreWrittenWhenNewButtonsAppear) {
  GameGraph g;
  g.choice("神社へ行く");
  plat::SceneObject& home = g.choice("家に帰る");
  g.frame();
  // The same buttons hidden and shown again are no new choice, so this must add no second event.
  for (plat::SceneObject* button : g.driver.SelList) button->setActive(false);  // under the menu
  g.frame();
  for (plat::SceneObject* button : g.driver.SelList) button->setActive(true);
  g.frame();
  g.world.destroy(home);
  // The other button stays in the world but leaves the list, so the next event must name only
  // "はい".
  g.driver.SelList.clear();
  g.frame();
  g.choice("はい");
  g.frame();
  const nlohmann::json first = {{"ev", "choices"}, {"labels", {"神社へ行く", "家に帰る"}}};
  const nlohmann::json second = {{"ev", "choices"}, {"labels", {"はい"}}};
  EXPECT_EQ(g.events(), (std::vector<nlohmann::json>{first, second}));
}

}  // namespace
