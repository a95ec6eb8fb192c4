/*
 * Checks the path from layout JSON to live objects in two stages. The parser tests turn text into
 * a template or an error and need no world. The scene tests use SceneWorld, which registers a
 * script type and writes small layouts to a folder, then load scenes and prefabs by name and
 * inspect the objects, the lifecycle log, the music and the logged errors. Loading happens either
 * at once or at the end of a frame, and the tests depend on that difference.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/Layout.h"
#include "platform/Log.h"
#include "platform/Sound.h"
#include "tests/common/LogCapture.h"

namespace {

using Log = std::vector<std::string>;

// Values are chosen to differ from likely defaults, such as an inactive object and a 1.5 line
// spacing, so that a field the parser skipped can't pass by luck.
const char* const kFullObject = R"({
  "name": "Btn", "active": false,
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "pivot": [0, 1], "pos": [3, 4, 5],
           "size": [10, 20], "scale": [2, 2]},
  "image": {"picture": "lumoxImg/ui/btn", "color": "#FF000080", "raycastTarget": false},
  "text": {"text": "Yes", "color": "#00FF00", "size": 28, "rich": false, "align": "MiddleCenter",
           "wrap": false, "lineSpacing": 1.5},
  "sprite": {"picture": "lumoxImg/face/a", "flipX": true},
  "button": {"interactable": false},
  "animator": {"controller": "Anim/Curtain"},
  "legacy": {"clips": ["Anim/HimeB1", "Anim/HimeB2"]},
  "particles": {"playOnAwake": true, "rate": 5, "color": "#FFFFFF"},
  "canvasScaler": {"referenceResolution": [754, 1148], "match": 1},
  "scripts": [{"type": "Common", "SceneNum": 1}],
  "children": [{"name": "Label"}]
})";

TEST(Layout, ReadsEveryComponent) {
  auto parsed = plat::parseLayout(kFullObject, "Prefabs/Btn.json");
  // The message after << is evaluated on failure alone, so std::get for the error is not reached
  // when a template came back.
  ASSERT_TRUE(std::holds_alternative<plat::Template>(parsed))
      << std::get<plat::LayoutError>(parsed).message;
  const auto& t = std::get<plat::Template>(parsed);
  EXPECT_EQ(t.name, "Btn");
  EXPECT_FALSE(t.active);
  EXPECT_EQ(t.rect.anchorMax, (plat::Vec2{1, 0.5f}));
  // The three numbers of "pos" are split: x and y become the anchored position and the third goes
  // to z.
  EXPECT_EQ(t.rect.anchoredPosition, (plat::Vec2{3, 4}));
  EXPECT_EQ(t.rect.z, 5);
  // The layout gives two scale numbers; the missing third becomes 1, not 0.
  EXPECT_EQ(t.rect.scale, (plat::Vec3{2, 2, 1}));
  // The last two hex digits are alpha: 80 is 128, so 128/255, just over one half.
  EXPECT_EQ(t.image->color, (plat::Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_FALSE(t.image->raycastTarget);
  EXPECT_EQ(t.text->alignment, plat::TextAlign::MiddleCenter);
  EXPECT_EQ(t.text->fontSize, 28);
  EXPECT_TRUE(t.sprite->flipX);
  EXPECT_EQ(t.button, false);
  EXPECT_EQ(t.animatorController, "Anim/Curtain");
  EXPECT_EQ(t.legacyClips->size(), 2u);
  EXPECT_TRUE(t.particles->playing);
  EXPECT_EQ(t.canvasScaler->matchWidthOrHeight, 1);
  ASSERT_EQ(t.scripts.size(), 1u);
  EXPECT_EQ(t.scripts[0].type, "Common");
  // The type is taken out and the other fields are written back as compact JSON, without the space
  // the source text had after the colon.
  EXPECT_EQ(t.scripts[0].propertiesJson, R"({"SceneNum":1})");
  ASSERT_EQ(t.children.size(), 1u);
  // The child's own JSON says nothing of a file; it gets the name passed to parseLayout, like its
  // root.
  EXPECT_EQ(t.children[0].file, "Prefabs/Btn.json");
}

TEST(Layout, ErrorsNameTheFileTheObjectAndTheField) {
  // Seventy nested objects around a leaf, each opened and closed properly, so the text is valid
  // JSON and the limit of 64 levels is the one reason to refuse it.
  const std::string deep = [] {
    std::string s;
    for (int i = 0; i < 70; ++i) s += R"({"name":"n","children":[)";
    s += R"({"name":"leaf"})";
    for (int i = 0; i < 70; ++i) s += "]}";
    return s;
  }();
  // Objects are named by their path from the root, as in "Canvas/Btn", and fields by their place
  // in the object, as in "image.color". Entries without the file name match the rest of the
  // message.
  const std::pair<std::string, std::string> cases[] = {
      {"{\"name\": \"A\",\n \"active\": tru}", "f.json: parse error at line 2"},
      {"[]", "f.json: (root): expected an object"},
      {R"({"active": true})", "f.json: (root): name: every object needs a name"},
      {R"({"name":"Canvas","children":[{"name":"Btn","imgae":{}}]})",
       "f.json: Canvas/Btn: imgae: unknown field"},
      {R"({"name":"A","image":{"color":"#12345"}})", "f.json: A: image.color: expected a colour"},
      {R"({"name":"A","image":{"color":"#GG0000"}})", "f.json: A: image.color: expected a colour"},
      {R"({"name":"A","rect":{"anchorMin":[0,1.5]}})",
       "f.json: A: rect.anchorMin: must be between 0 and 1"},
      {R"({"name":"A","rect":{"anchorMin":[1,0],"anchorMax":[0,1]}})",
       "A: rect.anchorMax: must not be below"},
      {R"({"name":"A","rect":{"pos":[1]}})", "A: rect.pos: expected [x, y] or [x, y, z]"},
      {R"({"name":"A","rect":{"size":[1e30, 0]}})", "A: rect.size: must be between"},
      {R"({"name":"A","text":{"align":"Centre"}})", "A: text.align: expected UpperLeft"},
      {R"({"name":"A","text":{"size":0}})", "A: text.size: must be between 1 and 1000"},
      {R"({"name":"A","scripts":[{"SceneNum":1}]})",
       "A: scripts.type: every script needs a type name"},
      {R"({"name":"A","animator":{}})", "A: animator.controller: names the controller resource"},
      {R"({"name":"A","children":{}})", "A: children: expected a list of objects"},
      {R"({"name":"A","children":[{"name":"B","active":1}]})",
       "A/B: active: expected true or false"},
      {deep, "children: nested more than 64 levels deep"},
      {R"({"name":"A","music":1})", "A: music: expected a sound name"},
      {R"({"name":"A","children":[{"name":"B","music":"dawn"}]})",
       "A/B: music: only a layout's root object has music"},
  };
  for (const auto& [json, expected] : cases) {
    auto parsed = plat::parseLayout(json, "f.json");
    ASSERT_TRUE(std::holds_alternative<plat::LayoutError>(parsed)) << json;
    EXPECT_NE(std::get<plat::LayoutError>(parsed).message.find(expected), std::string::npos)
        << std::get<plat::LayoutError>(parsed).message;
  }
}

// The driver stand-in: remembers its scene number and records its lifecycle.
class Driver : public kstest::Recorder {
 public:
  // Inside the initialiser the name means the parameter, which hides the member, so the string is
  // moved from the argument into the field.
  Driver(Log& log, std::string properties)
      : Recorder(log, "driver"), properties(std::move(properties)) {}
  // The script's fields as JSON text, without its type, as the registry passes them.
  std::string properties;
};

// A world with one known script type and a few layouts on disk. No scene is loaded yet, so each
// test picks its first one.
struct SceneWorld : kstest::TestWorld {
  SceneWorld() {
    // The factory captures the fixture so that the drivers it makes write to the fixture's log.
    // "Nope" in the Game layout is left unregistered on purpose, for the unknown-script error.
    world.scripts().add("Common", [this](const std::string& props) {
      return std::make_unique<Driver>(log, props);
    });
    folder.put("scenes/Title.json", R"({"name": "Title", "children": [
      {"name": "Main Camera", "scripts": [{"type": "Common", "SceneNum": 0}]},
      {"name": "Canvas", "canvasScaler": {}, "children": [{"name": "BtnMenu", "button": true}]}]})");
    folder.put("scenes/Game.json", R"({"name": "Game", "children": [
      {"name": "Main Camera", "scripts": [{"type": "Common", "SceneNum": 1}, {"type": "Nope"}]}]})");
    folder.put("scenes/Broken.json", R"({"name": "Broken", "children": [{"nam": "x"}]})");
    folder.put("Prefabs/BtnSel.json", R"({"name": "BtnSel", "button": true, "children": [
      {"name": "Text", "text": {"text": "?"}}]})");
  }
};

TEST(Layout, ScenesLoadAtFrameEndWithScriptsFromTheRegistry) {
  SceneWorld s;
  // Builds the scene before returning, so its objects can be looked up without running a frame.
  ASSERT_TRUE(s.world.loadSceneNow("Title"));
  EXPECT_EQ(s.world.sceneName(), "Title");
  auto* camera = s.world.find("Main Camera");
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->behaviour<Driver>()->properties, R"({"SceneNum":0})");
  EXPECT_TRUE(s.world.find("Canvas/BtnMenu")->button());
  auto& keep = s.world.createObject("PersistAsset");
  s.world.dontDestroyOnLoad(keep);
  // Runs the first scene's opening frame, so that its entries are out of the way when the log is
  // cleared.
  s.frame();

  s.log.clear();
  LogCapture errors;
  s.world.loadScene("Game");
  EXPECT_EQ(s.world.sceneName(), "Title");  // Not before the frame ends.
  s.frame();
  EXPECT_EQ(s.world.sceneName(), "Game");
  // The object with the unknown script is still built.
  EXPECT_EQ(errors.errors(),
            std::vector<std::string>{"scenes/Game.json: Main Camera: unknown script \"Nope\""});
  // The old driver still gets its update in the frame that ends with the switch, then is disabled
  // and destroyed. The new driver already exists but has logged nothing so far.
  EXPECT_EQ(s.log, (Log{"driver.update", "driver.disable", "driver.destroy"}));
  EXPECT_EQ(s.world.find("Main Camera")->behaviour<Driver>()->properties, R"({"SceneNum":1})");
  EXPECT_EQ(s.world.find("Canvas"), nullptr);
  // Compares addresses: the kept object itself survives, not a copy of it.
  EXPECT_EQ(s.world.find("PersistAsset"), &keep);
}

TEST(Layout, ASceneRootsMusicPlaysWithTheSceneAndASceneWithoutStopsIt) {
  SceneWorld s;
  // Four bytes are no playable sound. The test goes by the file's name and by what the observer
  // hears.
  s.folder.put("lumoxSnd/theme.wav", "RIFF");
  s.folder.put("scenes/Opening.json", R"({"name": "Opening", "music": "theme", "children": []})");
  s.folder.put("scenes/Quiet.json", R"({"name": "Quiet", "music": "nowhere", "children": []})");
  s.world.resources().touch();
  std::vector<std::string> heard;
  s.world.sound().setObserver([&](plat::SoundChannel, const std::string& name, bool on) {
    heard.push_back(name + (on ? " on" : " off"));
  });
  ASSERT_TRUE(s.world.loadSceneNow("Opening"));
  // A restart would show in the list below as an extra "theme off" and "theme on".
  ASSERT_TRUE(s.world.loadSceneNow("Opening"));  // the same music goes on
  EXPECT_EQ(s.world.sound().currentMusic(), "theme");
  ASSERT_TRUE(s.world.loadSceneNow("Title"));
  LogCapture log;
  ASSERT_TRUE(s.world.loadSceneNow("Quiet"));  // a missing sound: the scene still loads
  // Title names no music, which gives the "off". The missing sound of Quiet adds no entry, just
  // the error checked next.
  EXPECT_EQ(heard, (std::vector<std::string>{"theme on", "theme off"}));
  EXPECT_EQ(log.errors(), std::vector<std::string>{"scenes/Quiet.json: music: no sound "
                                                   "\"lumoxSnd/nowhere\" (.ogg, .opus or .wav)"});
}

TEST(Layout, AMissingOrBrokenSceneKeepsTheCurrentOne) {
  SceneWorld s;
  ASSERT_TRUE(s.world.loadSceneNow("Title"));
  LogCapture log;
  EXPECT_FALSE(s.world.loadSceneNow("Broken"));
  EXPECT_FALSE(s.world.loadSceneNow("Missing"));
  // The nameless child is reported under its parent, Broken, the last name known on the way down.
  // A layout that isn't found is named without ".json", as it was asked for.
  EXPECT_EQ(log.errors(),
            (std::vector<std::string>{"scenes/Broken.json: Broken: name: every object needs a name",
                                      "layout \"scenes/Missing\" not found"}));
  EXPECT_EQ(s.world.sceneName(), "Title");
  // A bare name is enough to find an object further down; BtnMenu sits below Canvas.
  EXPECT_NE(s.world.find("BtnMenu"), nullptr);
}

TEST(Layout, TemplatesInstantiateAtALocalPositionAndAreCached) {
  SceneWorld s;
  ASSERT_TRUE(s.world.loadSceneNow("Title"));
  auto templ = s.world.loadTemplate("Prefabs/BtnSel");
  ASSERT_TRUE(templ);
  // The same pointer means the second call was answered from the cache, without a second parse.
  EXPECT_EQ(s.world.loadTemplate("Prefabs/BtnSel"), templ);
  auto& canvas = *s.world.find("Canvas");
  auto& button = s.world.instantiate(*templ, {1, 58, 0});
  // Parenting comes after the position was given, and the check below shows that it leaves the
  // local position as it was.
  button.setParent(&canvas);
  EXPECT_EQ(button.name(), "BtnSel");
  EXPECT_EQ(button.localPosition(), (plat::Vec3{1, 58, 0}));
  // The root has no text of its own; the search goes down to the child named "Text".
  EXPECT_EQ(button.firstTextInChildren()->text, "?");
  EXPECT_EQ(s.world.loadTemplate("Prefabs/Nothing"), nullptr);
}

}  // namespace
