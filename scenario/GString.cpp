/*
 * Turns a tab-separated text into character entries and label texts and answers lookups in them.
 * Parsing builds a free-standing table and only collects problems; Create puts the result in the
 * live owner's slot and logs them, and the constructor loads the resource and hands it to Create.
 * The static functions share that one slot, so an owner must be live before they are used. Lookups
 * of unknown keys give a substitute or nothing instead of failing.
 */
#include "scenario/GString.h"

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/RichText.h"
#include "scenario/ScnFile.h"

namespace {

constexpr const char* kResourceName = "Common/GStrings";

// Empty fields are kept, so "a\t\tb" gives "a", "" and "b", and an empty line gives one empty
// field. The views point into the caller's line and must not outlive it.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find('\t', start);
    fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

// The colour of a character entry; one that does not parse is opaque white.
plat::Color ReadColor(std::string_view text, bool* ok) {
  std::optional<plat::Color> color = plat::parseColorValue(text);
  if (ok) *ok = color.has_value();
  return color.value_or(plat::Color{});
}

}  // namespace

GChars::GChars(std::string talk, std::string scn, std::string mn)
    : TalkColor(ReadColor(talk, nullptr)),
      ScnColor(ReadColor(scn, nullptr)),
      ManName(std::move(mn)) {}

std::unique_ptr<GString> GString::Parse(std::string_view text, std::vector<GStringIssue>* issues) {
  auto table = std::unique_ptr<GString>(new GString());
  const auto report = [issues](std::size_t index, plat::LogLevel level, std::string message) {
    if (issues) issues->push_back({static_cast<int>(index) + 1, level, std::move(message)});
  };
  const std::vector<std::string> lines = SplitLines(text);
  // Both loops share this index: the label loop resumes on the very line that ended the character
  // loop. A blank line is skipped there, while a short line such as "key\ttext" is read as the
  // first label.
  std::size_t i = 0;
  for (; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) break;
    if (line.front() == '#') continue;
    const std::vector<std::string_view> f = SplitTabs(line);
    if (f.size() < 4) {
      report(i, plat::LogLevel::Diagnostic,
             "a character line with fewer than four fields ends the character section: " + line);
      break;
    }
    bool talkOk = false, scnOk = false;
    const plat::Color talk = ReadColor(f[1], &talkOk);
    const plat::Color scn = ReadColor(f[2], &scnOk);
    // One warning covers the line even if both colours fail; it then quotes the first, f[1].
    if (!talkOk || !scnOk)
      report(i, plat::LogLevel::Warning,
             "character \"" + std::string(f[0]) + "\": the colour \"" +
                 std::string(talkOk ? f[2] : f[1]) + "\" does not parse; white is used");
    // A repeated key replaces the earlier entry, and its line number moves with it.
    table->Chars.insert_or_assign(std::string(f[0]), GChars(talk, scn, std::string(f[3])));
    table->CharLines.insert_or_assign(std::string(f[0]), static_cast<int>(i) + 1);
  }
  for (; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> f = SplitTabs(line);
    // "key\t" passes with an empty text; fields after the second are ignored.
    if (f.size() < 2) {
      report(i, plat::LogLevel::Error, "label \"" + line + "\" has no tab and no text");
      continue;
    }
    table->Labels.insert_or_assign(std::string(f[0]), std::string(f[1]));
    table->LabelLines.insert_or_assign(std::string(f[0]), static_cast<int>(i) + 1);
  }
  return table;
}

std::unique_ptr<GString>& GString::Slot() {
  Owner::InstanceOwner* owner = Owner::live();
  if (!owner) plat::failInvariant("the character table used without a live game context");
  return owner->instance;
}

GString& GString::Create(std::string_view text, std::string_view fileName) {
  std::unique_ptr<GString>& instance = Slot();
  std::vector<GStringIssue> issues;
  // Replacing the table destroys the old one, so references obtained from it earlier dangle.
  instance = Parse(text, &issues);
  for (const GStringIssue& issue : issues)
    plat::logAt(issue.level, fileName, issue.line, issue.message);
  instance->fileName_ = fileName;
  return *instance;
}

GString::GString(plat::Resources& resources) {
  std::unique_ptr<GString>& instance = Slot();
  // Any table already in the slot counts, even the empty one GetInstance makes, so this must run
  // before the first lookup for the resource to be read.
  if (instance) return;
  const std::optional<std::string> text = resources.load(kResourceName, plat::ResourceKind::Text);
  if (!text) {
    plat::logAt(plat::LogLevel::Error, kResourceName, 1,
                "the character and label table is missing");
    instance = std::unique_ptr<GString>(new GString());
    return;
  }
  // From a story folder the table is named after its source ("GStrings.txt").
  Create(*text, resources.displayName(
                    resources.resolve(kResourceName, plat::ResourceKind::Text).value_or("")));
}

GString& GString::GetInstance() {
  std::unique_ptr<GString>& instance = Slot();
  if (!instance) instance = std::unique_ptr<GString>(new GString());
  return *instance;
}

const GChars& GString::GetChar(std::string_view arg) {
  if (auto it = Chars.find(arg); it != Chars.end()) return it->second;
  if (auto it = Chars.find("?"); it != Chars.end()) return it->second;
  if (!reportedNoFallback_) {
    reportedNoFallback_ = true;
    plat::logAt(
        plat::LogLevel::Error, fileName_, 1,
        "no \"?\" entry for characters without one (\"" + std::string(arg) + "\"); white is used");
  }
  // Kept apart from Chars so that CharName does not see made-up entries; map nodes stay put, so
  // returned references survive later insertions.
  auto it = builtIn_.find(arg);
  if (it == builtIn_.end())
    it = builtIn_.emplace(std::string(arg), GChars(plat::Color{}, plat::Color{}, std::string(arg)))
             .first;
  return it->second;
}

// Unlike GetChar this ignores "?": an unlisted speaker gets the fallback's colours but keeps its
// own key as name.
std::string GString::CharName(std::string_view arg) const {
  if (auto it = Chars.find(arg); it != Chars.end()) return it->second.ManName;
  return std::string(arg);
}

std::optional<std::string> GString::Label(std::string_view arg) const {
  if (auto it = Labels.find(arg); it != Labels.end()) return it->second;
  return std::nullopt;
}
