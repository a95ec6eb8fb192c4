/*
 * Splits a menu definition text into lines and runs pages out of them. `Parse` matches each line
 * after the header and turns the header fields into start lines. `Build` hands one page to a
 * `PageRun`, which reads on from the start line, jumps at type-7 lines, and gathers objects,
 * height and issues until a type-9 line of value 0 or a fault ends it. `BuildReachable` repeats
 * this over the pages that buttons open. A run relies on `InArr`, `Menu` and `FileLines` belonging
 * together, as `Parse` leaves them.
 */
#include "menu/MenuDef.h"

#include <re2/re2.h>

#include <set>

#include "platform/ContentNumber.h"
#include "platform/Utf8.h"
#include "scenario/ScnLine.h"

namespace {

/// Byte length of the first n code points of s (all of s when it has fewer).
std::size_t PrefixBytes(std::string_view s, int n) {
  // Steps by the encoded size of each character, so that a cut at the result does not split a
  // multi-byte one.
  std::size_t i = 0;
  for (; n > 0 && i < s.size(); --n) i += plat::utf8At(s, i).size;
  return i;
}

std::string DropCodePoints(std::string_view s, int n) {
  return std::string(s.substr(PrefixBytes(s, n)));
}

// Empty text, a sign or a space fails, so a number read from text that passes cannot be negative.
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

/// The line a type-7 value continues at: its last `digits` characters (or what it has).
std::optional<int> ContinuationTarget(std::string_view value, std::size_t digits) {
  const std::string_view tail = value.substr(value.size() > digits ? value.size() - digits : 0);
  if (!AllDigits(tail)) return std::nullopt;
  return ks::ReadInt(tail);
}

/// A page run: the lines it reads, the height it adds up, the objects and faults it collects.
class PageRun {
 public:
  PageRun(const MenuDef& def, int num, const MenuContext& context)
      : def_(def), num_(num), context_(context) {}

  MenuPage Run();

 private:
  void Issue(int index, std::string message) {
    page_.issues.push_back({index + 1, "page " + std::to_string(num_) + ": " + message});
  }
  /// Reads one line; false when the page ends with it.
  bool Step(int at, const MenuLine& line);
  void Buttons(int at, const std::string& value);
  /// Reports a slot marker where nothing reads it: in a text line anywhere but at the start of
  /// the value, in a title or a button anywhere.
  void CheckSlotMarker(int at, std::string_view value, bool textLine);

  const MenuDef& def_;
  int num_;
  const MenuContext& context_;
  MenuPage page_;
  // Index of the next line to read. `Run` moves it on before `Step` sees the current line, so a
  // type-7 jump just overwrites it.
  int line_ = 0;
};

MenuPage PageRun::Run() {
  const int size = def_.FileLines;
  // The order of the checks matters: a valid page number is needed to read `InArr`, and a number
  // in the field to compare it with the file's length.
  if (num_ < 0 || num_ >= static_cast<int>(def_.InArr.size())) {
    Issue(0, "missing from the header");
    return page_;
  }
  if (!def_.InArr[num_]) {
    Issue(0, "the header field \"" + def_.Header[num_] + "\" is no line number");
    return page_;
  }
  const int start = *def_.InArr[num_];
  if (start < 0 || start >= size) {
    Issue(0, "starts at line " + std::to_string(start) + ", outside the file");
    return page_;
  }
  line_ = start;
  // A run may read each line once; reading more means a type-7 loop.
  for (int reads = 0;; ++reads) {
    // Pages have no end mark but the type-9 line of value 0; without it a run reads on into
    // whatever lines follow, up to this check.
    if (line_ >= size) {
      Issue(size - 1, "runs past the end of the file without a type-9 line of value 0");
      return page_;
    }
    // The context is fixed during a run, so a line met twice leads the same way again. After
    // `size` reads the next one has to be a repeat.
    if (reads >= size) {
      Issue(line_, "loops without reaching a type-9 line of value 0");
      return page_;
    }
    const int at = line_++;
    // Each line read adds 5, even one that shows nothing. A title, a text of two rows and the
    // closing line give 19 + 47 + 63 + 15 = 144.
    page_.height += 5;
    const std::optional<MenuLine>& line = def_.Menu[at];
    if (!line) {
      Issue(at, "not a menu line (a type, tabs and a value); passed over");
      continue;
    }
    if (!Step(at, *line)) return page_;
  }
}

bool PageRun::Step(int at, const MenuLine& line) {
  // A type too large for an int becomes -1 and lands in the default case, which passes the line
  // over without an issue.
  switch (line.type.value_or(-1)) {
    case 2:
      CheckSlotMarker(at, line.value, false);
      page_.items.push_back({MenuItem::Kind::Title, line.value, 0});
      page_.height += 42;
      return true;
    case 4: {
      CheckSlotMarker(at, line.value, true);
      std::optional<std::string> text = ApplyTextMarkers(line.value, context_);
      // A row left out because it is for iOS only adds no more than the 5 already counted for its
      // line.
      if (!text) return true;
      int rows = 1;
      for (char& c : *text)
        if (c == '#') c = '\n', ++rows;
      page_.items.push_back({MenuItem::Kind::Text, std::move(*text), 0});
      page_.height += 29 * rows;
      return true;
    }
    case 6:
      CheckSlotMarker(at, line.value, false);
      Buttons(at, line.value);
      return true;
    case 7: {
      std::size_t digits = 1;
      if (!context_.titleScene) {
        // Before part two is done the game scene does not jump: the run goes on with the line
        // below.
        if (!context_.partTwoDone) return true;
        digits = 2;
      }
      const std::optional<int> target = ContinuationTarget(line.value, digits);
      if (!target) {
        Issue(at, "the continuation \"" + line.value + "\" does not end in a line number");
        return true;
      }
      // Only the upper bound needs checking, because the target was read from digits alone.
      if (*target >= def_.FileLines) {
        Issue(at, "the continuation target " + std::to_string(*target) + " is outside the file");
        return false;
      }
      line_ = *target;
      return true;
    }
    // Only value 0 ends the page. Values 1 and 2 add their object and the run reads on, so a line
    // of value 0 still has to follow. The 10 is added whatever the value.
    case 9: {
      page_.height += 10;
      const std::optional<int> c = ks::ReadInt(line.value);
      if (!c) {
        Issue(at, "the type-9 value \"" + line.value + "\" is no number");
        return true;
      }
      if (*c == 0) return false;
      if (*c == 1) page_.items.push_back({MenuItem::Kind::Ok, "", 0});
      if (*c == 2) page_.items.push_back({MenuItem::Kind::OkCancel, "", 0});
      return true;
    }
    default: return true;
  }
}

// A value like "Yes&5#No&0" makes two buttons, with actions 5 and 0, and adds 120 to the height.
void PageRun::Buttons(int at, const std::string& value) {
  const std::vector<std::string> entries = scn::Split(value, '#');
  // Every entry counts in the height, the ones no button is made for too.
  page_.height += 60 * static_cast<int>(entries.size());
  for (const std::string& entry : entries) {
    const std::vector<std::string> fields = scn::Split(entry, '&');
    const std::optional<int> action = fields.size() > 1 ? ks::ReadInt(fields[1]) : std::nullopt;
    if (!action) {
      Issue(at, "the button \"" + entry + "\" is not a label, \"&\" and an action number");
      continue;
    }
    // This only reports the page number; the button is still made.
    if (const std::optional<int> page = PageOpenedBy(*action);
        page && *page >= static_cast<int>(def_.InArr.size()))
      Issue(at, "the button \"" + entry + "\" opens page " + std::to_string(*page) +
                    ", which the header does not have");
    std::string label = fields[0];
    if (label.find("[N]") != std::string::npos) {
      if (!context_.ios) continue;
      label = DropCodePoints(label, 3);
    }
    page_.items.push_back({MenuItem::Kind::Button, std::move(label), *action});
  }
}

void PageRun::CheckSlotMarker(int at, std::string_view value, bool textLine) {
  // A text line is searched from its second byte on, because `ApplyTextMarkers` replaces a marker
  // at the very start.
  const std::size_t from = value.find("[4 ", textLine ? 1 : 0);
  if (from == std::string_view::npos) return;
  // Five characters cover a whole marker such as "[4 2]"; a value that ends sooner is quoted to
  // its end.
  const std::string marker(value.substr(from, PrefixBytes(value.substr(from), 5)));
  Issue(at, "the slot marker \"" + marker + "\" shows as written: " +
                (textLine ? "it is read only at the start of the line's value, not mid-line or "
                            "at the start of a \"#\" row"
                          : "only text lines (type 4) read it, at the start of their value"));
}

}  // namespace

MenuDef MenuDef::Parse(std::string_view text) {
  MenuDef def;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (def.Menu.empty()) {
      def.Header = scn::Split(line, '#');
      def.Menu.emplace_back();
    } else {
      def.Menu.push_back(ReadLine(line));
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // For the lines "a" and "b", each with a line feed, `Menu` holds three entries and `FileLines`
  // is 2.
  def.FileLines = static_cast<int>(def.Menu.size()) - (text.ends_with('\n') ? 1 : 0);
  // Page 0 always starts at line 1, whatever field 0 holds.
  def.InArr.push_back(1);
  for (std::size_t p = 1; p < def.Header.size(); ++p)
    def.InArr.push_back(ks::ReadInt(def.Header[p]));
  return def;
}

std::optional<MenuLine> MenuDef::ReadLine(std::string_view line) {
  // The pattern is compiled once, on the first call. As the match may start anywhere, "x4", two
  // tabs and "Hello" give type 4 and value "Hello".
  static const RE2 pattern(RegMenu);
  std::string type, value;
  if (!RE2::PartialMatch(line, pattern, &type, &value)) return std::nullopt;
  return MenuLine{ks::ReadInt(type), std::move(value)};
}

MenuPage MenuDef::Build(int num, const MenuContext& context) const {
  // A `PageRun` serves one run, since its height and lists are never reset; it holds references to
  // this definition and to `context` only during the call.
  return PageRun(*this, num, context).Run();
}

std::vector<std::pair<int, MenuPage>> MenuDef::BuildReachable(const MenuContext& context) const {
  std::vector<std::pair<int, MenuPage>> pages;
  std::set<int> met;
  auto meet = [&](int num) {
    // Adding a page only at its first meeting keeps pages whose buttons open each other from going
    // round for ever.
    if (met.insert(num).second) pages.emplace_back(num, MenuPage{});
  };
  for (const SystemPage& page : kSystemPages)
    if (context.titleScene ? page.title : page.game) meet(page.page);
  // A page that the header lacks is reported at the button that opens it.
  for (std::size_t k = 0; k < pages.size(); ++k) {
    // `meet` appends to `pages` inside this loop and may move its elements, so the loop goes by
    // index and the result stays in a local until the appends are done.
    MenuPage built = Build(pages[k].first, context);
    for (const MenuItem& item : built.items)
      if (const std::optional<int> page = PageOpenedBy(item.action);
          item.kind == MenuItem::Kind::Button && page && *page < static_cast<int>(InArr.size()))
        meet(*page);
    pages[k].second = std::move(built);
  }
  return pages;
}

std::optional<int> PageOpenedBy(int action) {
  // Action 100 gives page 0 and 199 gives page 99; 99 and 200 give nothing.
  if (action < kOpenPageAction || action >= kOpenPageAction + 100) return std::nullopt;
  return action - kOpenPageAction;
}

// The slot marker is replaced first, then "[13]" and "[14" are looked for in the result. A "[14"
// past the start cuts off the rest: "ID [14] x" becomes "ID " and the uid.
std::optional<std::string> ApplyTextMarkers(std::string_view value, const MenuContext& context) {
  std::string text(value);
  if (text.starts_with("[4 ")) {
    // "[4 " + one character + "]" + one more character give way to the slot's name, and its time
    // when the marker's character is 2.
    std::string slot = "<color=navy>" + context.slotName + "</color>";
    if (text.find(" 2]") != std::string::npos)
      slot += " <size=22><color=grey>(" + context.slotTime + ")</color></size>";
    // The six characters are the five of a marker like "[4 2]" and the one after it.
    text = slot + DropCodePoints(text, 6);
  }
  if (text.find("[13]") != std::string::npos) {
    if (!context.ios) return std::nullopt;
    text = DropCodePoints(text, 4);
  }
  // At the very start the marker stays as it is.
  if (const std::size_t at = text.find("[14"); at != std::string::npos && at > 0)
    text = text.substr(0, at) + context.uid;
  return text;
}
