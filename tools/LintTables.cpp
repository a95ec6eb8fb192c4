// Lint of the label table, the menu definition file and the scene layouts.
#include <nlohmann/json.hpp>
#include <set>

#include "menu/MenuDef.h"
#include "platform/Sound.h"
#include "scenario/ScnFile.h"
#include "tools/LintContext.h"
#include "tools/SourceText.h"

namespace {

// Checks the label table, the menu definition and the scene layouts, loading each as text from the
// context's resources and reporting problems back through the context with a file and a line. The
// label check also leaves its parsed table in the context. The menu check builds pages under
// several contexts and gathers the issues each build returns. The layout check compares a fixed
// list of object names per scene with the names found in that scene's JSON tree. A missing label
// table is an error, while a missing menu file or layout is passed over silently.
constexpr const char* kTableName = "Common/GStrings";

// Labels the title scene and the save screen look up by name.
constexpr const char* kNamedLabels[] = {"TITLE_SEL0", "TITLE_SEL1", "TITLE_SEL2",
                                        "TITLE_SEL3", "TITLE_SEL4", "TITLE_SEL5",
                                        "ZENPEN",     "KOUHEN",     "ATOGAKI"};

// Scene objects the scenes bind by name.
struct SceneObjects {
  const char* scene;
  std::vector<std::string> names;
};
// The list is built once, on the first call, and later calls return a reference to the same
// object. Game and Title both start as copies of the `driver` names and then add their own.
const std::vector<SceneObjects>& BoundObjects() {
  static const std::vector<SceneObjects> scenes = [] {
    const std::vector<std::string> driver{"Main Camera", "Canvas", "BtnMenu", "MenuPanel",
                                          "CloseBtn",    "Bg",     "Curtain"};
    std::vector<std::string> game = driver, title = driver;
    for (const char* n : {"Sky", "SerifuWaku", "Serifu", "TalkWaku", "Talk", "NxtBtn", "BtnSkip",
                          "urokoImg", "SaveName", "EyeC", "Mosaic", "OldDay", "Bobon"})
      game.emplace_back(n);
    // Faces 1, 2, 4 and 5 each bind three objects, such as Face1, Face1e and Face1m. Face 3 binds
    // only Face3, so the loop adds 13 names.
    for (int k = 1; k <= 5; ++k) {
      game.push_back("Face" + std::to_string(k));
      if (k != 3) {
        game.push_back("Face" + std::to_string(k) + "e");
        game.push_back("Face" + std::to_string(k) + "m");
      }
    }
    title.emplace_back("KPW_Title");
    title.emplace_back("TouchScreen");
    return std::vector<SceneObjects>{
        {"Game", game},
        {"Title", title},
        {"ShowMaking", {"Curtain", "BtnBack", "ImgArrow", "ImgHand", "ImgFinger1", "ImgFinger2"}},
        {"Loading", {"BtnOK", "Mess", "BarMask", "ProgressBar", "Percent", "HimeIMG"}},
    };
  }();
  return scenes;
}

// Walks the tree depth first. An object without a name still has its children visited, and a name
// that occurs twice is kept once, so the set tells that a name exists but not where.
void CollectNames(const nlohmann::json& object, std::set<std::string>& names) {
  if (!object.is_object()) return;
  // The type test comes first because `get<std::string>` throws on a value that is not a string.
  if (auto it = object.find("name"); it != object.end() && it->is_string())
    names.insert(it->get<std::string>());
  if (auto it = object.find("children"); it != object.end() && it->is_array())
    for (const auto& child : *it) CollectNames(child, names);
}

// A table as the player reads it, counted; nothing when it is absent, when its source could not
// be read, or when it is in another encoding than UTF-8 (one error says which).
std::optional<std::string> LoadTable(LintContext& ctx, const char* name, const char* source) {
  if (ctx.SourceFailed(source)) return std::nullopt;
  std::optional<std::string> text = ctx.resources.load(name, plat::ResourceKind::Text);
  if (!text) return std::nullopt;
  const std::string file = ctx.FileOf(name, plat::ResourceKind::Text);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text->data());
  if (!ReadableUtf8({bytes, text->size()}, file, ctx.findings)) return std::nullopt;
  if (std::optional<LintFinding> crlf = CarriageReturns(*text, file, /*kept=*/true))
    ctx.findings.push_back(std::move(*crlf));
  ctx.Counted(SplitLines(*text));
  return text;
}

}  // namespace

void LintLabelTable(LintContext& ctx) {
  const std::string file = ctx.FileOf(kTableName, plat::ResourceKind::Text);
  const std::optional<std::string> text = LoadTable(ctx, kTableName, "GStrings.txt");
  if (!text) {
    if (!ctx.resources.exists(kTableName, plat::ResourceKind::Text))
      ctx.Error(file, 1, "the character and label table is missing");
    return;
  }
  std::vector<GStringIssue> issues;
  ctx.table = GString::Parse(*text, &issues);
  for (const GStringIssue& issue : issues) {
    if (issue.level == plat::LogLevel::Error) ctx.Error(file, issue.line, issue.message);
    else ctx.Warning(file, issue.line, issue.message);
  }
  if (ctx.table->Chars.count("?") == 0)
    ctx.Error(file, 1, "no \"?\" entry: speakers without an entry of their own have no colours");
  for (const char* label : kNamedLabels)
    if (!ctx.table->Label(label)) ctx.Error(file, 1, std::string("no label \"") + label + "\"");
  // The title builds its choices from the first six labels; each must end with "&" and the
  // choice's number, or the choice gets no button.
  for (int k = 0; k < 6; ++k) {
    const std::optional<std::string> text = ctx.table->Label(kNamedLabels[k]);
    const std::string number = "&" + std::to_string(k);
    if (text && !text->ends_with(number))
      ctx.Error(file, ctx.table->LabelLines.at(kNamedLabels[k]),
                std::string("label \"") + kNamedLabels[k] + "\" must end with \"" + number +
                    "\", the number of its title choice");
  }
}

void LintMenu(LintContext& ctx) {
  const std::optional<std::string> text = LoadTable(ctx, MenuDef::ResourceName, "KPW_menu.txt");
  if (!text) return;
  const std::string file = ctx.FileOf(MenuDef::ResourceName, plat::ResourceKind::Text);
  const MenuDef def = MenuDef::Parse(*text);
  // Each page as the scenes that reach it build it: the title scene (type 7 reads one digit), the
  // game scene before part two is finished (type 7 passed over) and after it (two digits). On
  // iOS every row and button exists, so every page that a button opens is reached.
  MenuContext title, early, late;
  title.titleScene = true;
  late.partTwoDone = true;
  std::set<std::pair<int, std::string>> reported;
  for (MenuContext* context : {&title, &early, &late}) {
    context->ios = true;
    for (const auto& [num, page] : def.BuildReachable(*context))
      for (const MenuIssue& issue : page.issues)
        if (reported.emplace(issue.line, issue.message).second)
          ctx.Error(file, issue.line, issue.message);
  }
}

void LintLayouts(LintContext& ctx) {
  for (const SceneObjects& scene : BoundObjects()) {
    const std::string name = std::string("scenes/") + scene.scene;
    const std::optional<std::string> text = ctx.resources.load(name, plat::ResourceKind::Json);
    if (!text) continue;
    ctx.Counted(SplitLines(*text));
    const std::string file = ctx.FileOf(name, plat::ResourceKind::Json);
    const nlohmann::json layout = nlohmann::json::parse(*text, nullptr, false);
    if (layout.is_discarded()) {
      ctx.Error(file, 1, "the layout is not valid JSON");
      continue;
    }
    std::set<std::string> names;
    CollectNames(layout, names);
    for (const std::string& object : scene.names)
      if (names.count(object) == 0)
        ctx.Error(file, 1, "the scene binds an object \"" + object + "\" that the layout lacks");
    if (auto music = layout.find("music");
        music != layout.end() && music->is_string() && !music->get<std::string>().empty()) {
      const std::string sound = plat::Sound::kFolder + music->get<std::string>();
      if (!ctx.HasSound(sound)) ctx.Error(file, 1, "music \"" + sound + "\" does not exist");
    }
  }
}
