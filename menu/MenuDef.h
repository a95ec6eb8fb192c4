#pragma once
// MenuDef: the menu definition file "lumoxImg/scn_jp/KPW_menu" read into pages, and the builder
// that turns one page into the list of objects the menu panel shows, with the page height.
//
// Both are pure: no scene graph, no store, no log. Parsing never fails: line 0 is the header
// (fields joined by "#", field p the start line of page p), every other line is matched once
// against "(\d+)\t+(.+)". Faults show only when a page run reaches them, so that lines no page
// reads may hold anything; `Build` returns them as issues (1-based file line and a message) for
// the panel to log and for lint to report, and ends the page where a run cannot go on. The panel,
// lint and the fuzz target share this one reading. Any thread; nothing is shared.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// One menu line that matched the line pattern.
struct MenuLine {
  std::optional<int> type;  ///< The first group; nothing when it does not fit in an int.
  std::string value;        ///< The second group: at least one character.
};

/// A fault met while building a page.
struct MenuIssue {
  int line = 0;  ///< 1-based line of the file.
  std::string message;
};

/// What a page's markers and continuations depend on besides the file.
struct MenuContext {
  bool titleScene = false;   ///< Type 7 reads one digit in the title scene.
  bool partTwoDone = false;  ///< Game scene: the progress variable is at least `Sc2End`.
  bool ios = false;          ///< "[13]" rows and "[N]" buttons exist only on iOS.
  std::string slotName;      ///< `TmpSvName`, for the slot marker.
  std::string slotTime;      ///< The picked slot's save time, for the slot marker with " 2]".
  std::string uid;           ///< `Save.Uid`, for "[14".
};

/// One object of a page, in creation order.
struct MenuItem {
  enum class Kind { Title, Text, Button, Ok, OkCancel };
  Kind kind = Kind::Title;
  std::string text;  ///< Title and text: what it shows (rows joined by "\n"); button: its label.
  int action = 0;    ///< Button: the menu action its click carries out.
};

struct MenuPage {
  int height = 19;
  std::vector<MenuItem> items;
  std::vector<MenuIssue> issues;
};

class MenuDef {
 public:
  static constexpr const char* ResourceName = "lumoxImg/scn_jp/KPW_menu";
  /// The menu line pattern.
  static constexpr const char* RegMenu = R"((\d+)\t+(.+))";

  /// Reads a menu definition text, split at "\n" (a carriage return before it is dropped).
  static MenuDef Parse(std::string_view text);
  /// Matches one line against `RegMenu` (unanchored, as a search); nothing when it does not match.
  static std::optional<MenuLine> ReadLine(std::string_view line);

  /// Builds page num for `context`: its objects, its height and the faults its run met.
  MenuPage Build(int num, const MenuContext& context) const;
  /// Every page one scene can show, each built once for `context` in the order met: the system
  /// pages of that scene (`kSystemPages`), then the pages their buttons open, and so on.
  std::vector<std::pair<int, MenuPage>> BuildReachable(const MenuContext& context) const;

  /// Every line of the file; line 0 (the header) and lines that do not match hold nothing.
  std::vector<std::optional<MenuLine>> Menu;
  /// Start line of each page (page 0 always line 1); nothing where the header field is no number.
  std::vector<std::optional<int>> InArr;
  /// The header fields as written, for messages.
  std::vector<std::string> Header;
  /// The lines an editor shows: the empty entry after a final line feed is none of them.
  int FileLines = 1;
};

/// Menu actions from 100 to 199 open page (action - 100): the way a button reaches a page that no
/// other action opens, such as a question asked before an action that cannot be undone.
inline constexpr int kOpenPageAction = 100;
/// The page that `action` opens by that range; nothing for every other action.
std::optional<int> PageOpenedBy(int action);

/// A type-4 value after the text markers "[4 ", "[13]" and "[14"; nothing when the row is for
/// iOS only and `context` is not iOS.
std::optional<std::string> ApplyTextMarkers(std::string_view value, const MenuContext& context);

/// Pages the system opens by number, and the scenes that open them: the title scene reads a
/// type-7 line's last digit, the game scene its last two (or none before part two is finished).
struct SystemPage {
  int page;
  bool title;
  bool game;
};
inline constexpr SystemPage kSystemPages[] = {
    {0, true, false}, {1, false, true}, {2, true, true},   {3, true, true},   {7, false, true},
    {8, false, true}, {9, false, true}, {10, true, false}, {13, false, true}, {15, true, true},
    {19, true, true}, {20, true, true}, {21, true, true},  {22, true, true},  {23, true, true},
    {24, true, true}, {25, true, true}, {27, true, false}, {28, true, false},
};
