/*
 * Turns the texts of a story folder into catalogue entries, and puts a catalogue's translations
 * back into a copy of that folder. Both commands read the folder through ReadSources, so they get
 * their texts from the same extractors, and a text's context is the key that joins it to its
 * entry. Import makes all its replacements in memory and counts the faults on the way. The target
 * folder is touched only when that count is zero: first the whole folder is copied, then the
 * edited sources are written over their copies.
 */
#include "tools/PoCommand.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>

#include "platform/Files.h"
#include "scenario/GString.h"
#include "tools/PoFile.h"
#include "tools/SourceText.h"
#include "tools/StoryFolder.h"
#include "tools/StoryTexts.h"

namespace fs = std::filesystem;

namespace {

// One source file of a story folder with the texts it offers.
struct SourceTexts {
  std::string file;  ///< Relative to the folder ("scn1.txt").
  std::string bytes;
  std::vector<StoryText> texts;
};

// A source of the folder as every tool reads it (UTF-8, line feeds); nothing when it is absent
// or unreadable, the latter with a finding.
std::optional<std::string> ReadSource(const fs::path& dir, const std::string& file,
                                      std::vector<LintFinding>& findings) {
  std::error_code ec;
  if (!fs::exists(dir / file, ec)) return std::nullopt;
  std::string bytes, reason;
  if (!plat::readWholeFile((dir / file).string(), bytes, &reason)) {
    // Marked as an error, which makes Report return false, so both commands stop instead of going
    // on with a story that lacks this source.
    findings.push_back({file, 1, true, "cannot read the file: " + reason});
    return std::nullopt;
  }
  return SourceText(std::move(bytes), file, findings);
}

// The translatable sources of a story folder, in a stable order: scenarios, table, menu.
std::vector<SourceTexts> ReadSources(const fs::path& dir, std::vector<LintFinding>& findings) {
  // The label table is read ahead of the scenarios because ScenarioTexts needs it parsed. Without
  // a table an empty one is parsed, and the scenarios are still read. The text is kept, since the
  // table is also a source of its own further down.
  const std::optional<std::string> tableText = ReadSource(dir, kLabelTableSource, findings);
  const std::unique_ptr<GString> table = GString::Parse(tableText.value_or(""), nullptr);
  std::vector<SourceTexts> sources;
  const auto add = [&](const std::string& file, std::optional<std::string> text, auto&& texts) {
    // An absent or unreadable source adds nothing, so a story may have fewer scenarios than
    // kScnSources.
    if (!text) return;
    SourceTexts s{file, std::move(*text), {}};
    // The texts are taken from the bytes stored beside them, because their begin and end are
    // offsets into exactly this string, which import later edits.
    s.texts = texts(file, s.bytes);
    sources.push_back(std::move(s));
  };
  for (int n = 1; n <= kScnSources; ++n)
    add(ScnSourceName(n), ReadSource(dir, ScnSourceName(n), findings),
        [&](std::string_view f, std::string_view b) { return ScenarioTexts(f, b, *table); });
  add(kLabelTableSource, tableText, LabelTableTexts);
  add(kMenuSource, ReadSource(dir, kMenuSource, findings), MenuTexts);
  return sources;
}

// Prints the findings; false when one is an error.
bool Report(const std::vector<LintFinding>& findings, std::ostream& err) {
  // Warnings are printed too, but only an error changes the result; with no findings at all the
  // result is true.
  for (const LintFinding& f : findings) err << FormatFinding(f) << "\n";
  return std::none_of(findings.begin(), findings.end(),
                      [](const LintFinding& f) { return f.error; });
}

bool CheckFolder(const std::string& dir, std::ostream& err) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  err << dir << ":1: error: not a story folder" << (ec ? ": " + ec.message() : "") << "\n";
  return false;
}

// Each text of the story raises exactly one of these counts during an import. The count of errors
// also takes in the faults found while reading the catalogue.
struct ImportCounts {
  int translated = 0, untranslated = 0, fuzzy = 0, changed = 0, errors = 0;
};

// Checks that a translation keeps the text's bracket tokens and its field; nothing when it may
// stand, else the reason.
std::optional<std::string> Refusal(const StoryText& text, std::string_view translation) {
  // The two lists are compared whole, so a token that is missing, added, altered or moved is
  // refused, while the words around the tokens are free to change.
  if (BracketParts(translation) != BracketParts(text.text))
    return "the translation must keep the bracket tokens of the text, in order";
  // Which characters are forbidden depends on the text, as each one carries the set that would
  // break its own field. A line break gets its own message because it cannot be shown legibly
  // between quotes.
  for (const char c : text.forbidden)
    if (translation.find(c) != std::string_view::npos)
      return c == '\n' || c == '\r' ? std::string("the translation must stay on one line")
                                    : "the translation must not hold \"" + std::string(1, c) + "\"";
  return std::nullopt;
}

// Copies every file of `from` to `to` except hidden ones (editor back-ups).
bool CopyFolder(const fs::path& from, const fs::path& to, std::ostream& err) {
  // This code belongs to the walk alone and ends the loop when set. Failures of a single file go
  // to copyError, so the remaining files are still tried and every failure is reported.
  std::error_code ec;
  bool ok = true;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->path().filename().string().starts_with(".")) {
      // Skipping the entry is not enough for a hidden folder: the iterator would still descend
      // into it and copy its files.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    // Folders are not copied themselves but made when a file in them needs one, so an empty folder
    // has no counterpart in the copy.
    if (!it->is_regular_file()) continue;
    const fs::path target = to / it->path().lexically_relative(from);
    std::error_code copyError;
    fs::create_directories(target.parent_path(), copyError);
    if (!copyError)
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, copyError);
    if (copyError) {
      err << target.string() << ":1: error: cannot copy the file: " << copyError.message() << "\n";
      ok = false;
    }
  }
  if (ec) {
    err << from.string() << ":1: error: cannot list the folder: " << ec.message() << "\n";
    return false;
  }
  return ok;
}

}  // namespace

int PoExportCommand(const std::string& storyDir, const std::string& potPath, std::ostream& out,
                    std::ostream& err) {
  if (!CheckFolder(storyDir, err)) return 1;
  std::vector<LintFinding> findings;
  const std::vector<SourceTexts> sources = ReadSources(storyDir, findings);
  if (!Report(findings, err)) return 1;
  std::vector<PoEntry> entries;
  // The context is written twice, as the reference for the translator and as the msgctxt that
  // import looks up. It also keeps equal texts in different places apart, so each can be
  // translated in its own way.
  for (const SourceTexts& source : sources)
    for (const StoryText& t : source.texts)
      entries.push_back({{t.note}, t.context, false, t.context, t.text, "", 0});
  // A path that ends in a slash has an empty file name: "tales/momo" gives "momo", while
  // "tales/momo/" falls back to "story".
  const std::string project = fs::path(storyDir).lexically_normal().filename().string();
  std::string reason;
  if (!plat::writeWholeFile(potPath, WritePo(entries, project.empty() ? "story" : project),
                            &reason)) {
    err << potPath << ":1: error: cannot write the file: " << reason << "\n";
    return 1;
  }
  out << potPath << ": " << entries.size() << " texts\n";
  return 0;
}

int PoImportCommand(const std::string& poPath, const std::string& storyDir,
                    const std::string& outDir, std::ostream& out, std::ostream& err) {
  if (!CheckFolder(storyDir, err)) return 1;
  std::string poText, reason;
  if (!plat::readWholeFile(poPath, poText, &reason)) {
    err << poPath << ":1: error: cannot read the file: " << reason << "\n";
    return 1;
  }
  std::error_code ec;
  const fs::path from = fs::weakly_canonical(storyDir, ec);
  const fs::path to = fs::weakly_canonical(outDir, ec);
  // Compares the paths part by part, not as strings. With the source /a/momo, the target
  // /a/momo/en uses up all parts of the source and is refused, while /a/momo2 differs in its
  // second name and is accepted. A copy into the source folder would change the very tree that is
  // being walked.
  const auto [fromEnd, toAt] = std::mismatch(from.begin(), from.end(), to.begin(), to.end());
  if (fromEnd == from.end()) {
    err << outDir << ":1: error: the new story folder must not be the source folder or inside it\n";
    return 1;
  }
  PoFile po = ReadPo(poText, poPath);
  ImportCounts counts;
  for (const LintFinding& f : po.findings) err << FormatFinding(f) << "\n";
  counts.errors += static_cast<int>(po.findings.size());
  std::map<std::string, const PoEntry*> byContext;
  // The map points into po.entries, which must not change while it is in use. When a context
  // occurs twice, emplace keeps the first entry.
  for (const PoEntry& e : po.entries) byContext.emplace(e.context, &e);

  std::vector<LintFinding> findings;
  std::vector<SourceTexts> sources = ReadSources(from, findings);
  if (!Report(findings, err)) return 1;
  std::map<std::string, std::string> translated;  // file → new bytes
  for (SourceTexts& source : sources) {
    std::string bytes = source.bytes;
    // From the last text to the first, so earlier offsets stay valid.
    for (auto t = source.texts.rbegin(); t != source.texts.rend(); ++t) {
      const auto it = byContext.find(t->context);
      const PoEntry* found = it == byContext.end() ? nullptr : it->second;
      // Entries that found their text leave the map, so what remains after the loop belongs to no
      // text.
      if (found) byContext.erase(it);
      if (!found || found->str.empty()) {
        ++counts.untranslated;
        continue;
      }
      const PoEntry& e = *found;
      // Tested ahead of the fuzzy flag and the tokens: a translation of an older text counts as
      // changed whatever else is true of it, and its tokens are not held against it.
      if (e.id != t->text) {
        ++counts.changed;
        err << poPath << ":" << e.line << ": warning: " << t->context
            << " has changed since the catalogue was made; the source text stays\n";
        continue;
      }
      if (e.fuzzy) {
        ++counts.fuzzy;
        continue;
      }
      // A refusal does not end the loop, so one run names every faulty entry.
      if (auto why = Refusal(*t, e.str)) {
        err << poPath << ":" << e.line << ": error: " << t->context << ": " << *why << "\n";
        ++counts.errors;
        continue;
      }
      bytes.replace(t->begin, t->end - t->begin, e.str);
      ++counts.translated;
    }
    // Stored even if no text was replaced, so the new folder gets each source in the form
    // ReadSource gave it, not as a raw copy.
    translated[source.file] = std::move(bytes);
  }
  for (const auto& [context, e] : byContext)
    err << poPath << ":" << e->line << ": warning: " << context
        << " names no text of the story; the entry is not used\n";
  if (counts.errors > 0) {
    err << poPath << ":1: error: " << counts.errors << " error(s); nothing was written\n";
    return 1;
  }
  // Must come before the writes below, since it overwrites existing files and would put the source
  // text back over the translations.
  if (!CopyFolder(from, to, err)) return 1;
  for (const auto& [file, bytes] : translated) {
    if (plat::writeWholeFile((to / file).string(), bytes, &reason)) continue;
    err << (to / file).string() << ":1: error: cannot write the file: " << reason << "\n";
    return 1;
  }
  out << outDir << ": " << counts.translated << " translated; the source text stays for "
      << counts.untranslated << " untranslated, " << counts.fuzzy << " fuzzy and " << counts.changed
      << " changed since the catalogue was made\n";
  return 0;
}
