// Lint of the label table, the menu definition file and the scene layouts.
#include <re2/re2.h>

#include <nlohmann/json.hpp>
#include <set>

#include "platform/ContentNumber.h"
#include "scenario/ScnFile.h"
#include "scenario/ScnSteps.h"
#include "tools/LintContext.h"

namespace {

using ks::ReadInt;

constexpr const char* kTableName = "Common/GStrings";
constexpr const char* kMenuName = "lumoxImg/scn_jp/KPW_menu";

// Labels the title scene and the save screen look up by name.
constexpr const char* kNamedLabels[] = {"TITLE_SEL0", "TITLE_SEL1", "TITLE_SEL2",
                                        "TITLE_SEL3", "TITLE_SEL4", "TITLE_SEL5",
                                        "ZENPEN",     "KOUHEN",     "ATOGAKI"};

// Menu pages the system opens by number.
constexpr int kMenuPages[] = {0, 1, 2, 3, 7, 8, 9, 10, 13, 15, 19, 20, 21, 22, 23, 24, 25, 27, 28};

// Scene objects the scenes bind by name.
struct SceneObjects {
  const char* scene;
  std::vector<std::string> names;
};
const std::vector<SceneObjects>& BoundObjects() {
  static const std::vector<SceneObjects> scenes = [] {
    const std::vector<std::string> driver{"Main Camera", "Canvas", "BtnMenu", "MenuPanel",
                                          "CloseBtn",    "Bg",     "Curtain"};
    std::vector<std::string> game = driver, title = driver;
    for (const char* n : {"Sky", "SerifuWaku", "Serifu", "TalkWaku", "Talk", "NxtBtn", "BtnSkip",
                          "urokoImg", "SaveName", "EyeC", "Mosaic", "OldDay", "Bobon"})
      game.emplace_back(n);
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

void CollectNames(const nlohmann::json& object, std::set<std::string>& names) {
  if (!object.is_object()) return;
  if (auto it = object.find("name"); it != object.end() && it->is_string())
    names.insert(it->get<std::string>());
  if (auto it = object.find("children"); it != object.end() && it->is_array())
    for (const auto& child : *it) CollectNames(child, names);
}

}  // namespace

void LintLabelTable(LintContext& ctx) {
  const std::string file = ctx.FileOf(kTableName, plat::ResourceKind::Text);
  const std::optional<std::string> text = ctx.resources.load(kTableName, plat::ResourceKind::Text);
  if (!text) {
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
}

void LintMenu(LintContext& ctx) {
  const std::optional<std::string> text = ctx.resources.load(kMenuName, plat::ResourceKind::Text);
  if (!text) return;
  const std::string file = ctx.FileOf(kMenuName, plat::ResourceKind::Text);
  const std::vector<std::string> menu = SplitLines(*text);
  const RE2 regMenu(R"((\d+)\t+(.+))");
  const int size = static_cast<int>(menu.size());

  std::vector<std::string> header;
  for (std::size_t start = 0;;) {
    const std::size_t end = menu[0].find('#', start);
    header.push_back(menu[0].substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  header[0] = "1";  // Page 0 always starts at line 1.
  std::vector<int> starts;
  for (std::size_t p = 0; p < header.size(); ++p) {
    const std::optional<int> start = ReadInt(header[p]);
    if (!start || *start < 1 || *start >= size) {
      ctx.Error(file, 1,
                "page " + std::to_string(p) + " starts at \"" + header[p] +
                    "\", which is not a line of the file");
      starts.push_back(-1);
    } else {
      starts.push_back(*start);
    }
  }
  for (int page : kMenuPages)
    if (page >= static_cast<int>(header.size()))
      ctx.Error(file, 1, "page " + std::to_string(page) + " is missing from the header");

  // Follows a page as the title scene (type 7 reads one digit), as the game scene before part two
  // is finished (type 7 passed over) and after it (two digits).
  enum class Mode { Title, GameEarly, GameLate };
  for (std::size_t p = 0; p < starts.size(); ++p) {
    if (starts[p] < 0) continue;
    const std::string pageName = "page " + std::to_string(p);
    for (Mode mode : {Mode::Title, Mode::GameEarly, Mode::GameLate}) {
      std::set<int> seen;
      int line = starts[p];
      for (;;) {
        if (line >= size || (line == size - 1 && menu[line].empty())) {
          ctx.Error(file, starts[p] + 1,
                    pageName + " runs past the end of the file without a type-9 line of value 0");
          break;
        }
        if (!seen.insert(line).second) {
          ctx.Error(file, line + 1, pageName + " loops without reaching a type-9 line of value 0");
          break;
        }
        std::string typeText, value;
        if (!RE2::PartialMatch(menu[line], regMenu, &typeText, &value)) {
          ctx.Error(file, line + 1, pageName + ": not a menu line (a type, tabs and a value)");
          break;
        }
        const int at = line++;
        const std::optional<int> type = ReadInt(typeText);
        if (type == 9) {
          const std::optional<int> c = ReadInt(value);
          if (!c)
            ctx.Error(file, at + 1,
                      pageName + ": the type-9 value \"" + value + "\" is not a number");
          if (c == 0) break;
        } else if (type == 6) {
          for (std::size_t start = 0;;) {
            const std::size_t end = value.find('#', start);
            const std::string entry =
                value.substr(start, end == std::string::npos ? end : end - start);
            const std::size_t amp = entry.find('&');
            const std::size_t amp2 = amp == std::string::npos ? amp : entry.find('&', amp + 1);
            if (amp == std::string::npos ||
                !ReadInt(entry.substr(amp + 1, amp2 == std::string::npos ? amp2 : amp2 - amp - 1)))
              ctx.Error(file, at + 1,
                        pageName + ": button \"" + entry +
                            "\" is not a label, \"&\" and an action number");
            if (end == std::string::npos) break;
            start = end + 1;
          }
        } else if (type == 7 && mode != Mode::GameEarly) {
          const std::size_t digits = mode == Mode::Title ? 1 : 2;
          const std::optional<int> target =
              value.size() >= digits ? ReadInt(value.substr(value.size() - digits)) : std::nullopt;
          if (!target) {
            ctx.Error(
                file, at + 1,
                pageName + ": the continuation \"" + value + "\" does not end in a line number");
            break;
          }
          line = *target;
        }
      }
    }
  }
}

void LintLayouts(LintContext& ctx) {
  for (const SceneObjects& scene : BoundObjects()) {
    const std::string name = std::string("scenes/") + scene.scene;
    const std::optional<std::string> text = ctx.resources.load(name, plat::ResourceKind::Json);
    if (!text) continue;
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
  }
}
