/*
 * Reads and writes gettext catalogues. ReadPo hands the lines one by one to a Reader, which
 * gathers strings and comments into a single pending entry and moves it to the result once a blank
 * line, the start of another entry or the end of the text closes it. A fault is recorded and marks
 * the pending entry as spoiled, and reading goes on with the next line. WritePo works the other
 * way through PutString and PoQuote, whose escapes are the ones Unquote understands.
 */
#include "tools/PoFile.h"

#include <optional>

#include "scenario/ScnFile.h"

namespace {

// Reads one PO string literal ("…" with C escapes) that fills the whole of `s`.
std::optional<std::string> Unquote(std::string_view s, std::string& why) {
  // The length test keeps a lone quote from passing as both the opening and the closing one.
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
    why = "expected a string in double quotes";
    return std::nullopt;
  }
  std::string out;
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      why = "a double quote inside a string must be written \\\"";
      return std::nullopt;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // The character after the backslash would be the closing quote. In "a\" the backslash is at
    // index 2 of 4 characters, and 2 + 2 reaches the size.
    if (i + 2 >= s.size()) {
      why = "the string ends in a lone backslash";
      return std::nullopt;
    }
    // Steps past the escaped character, so it is not looked at again: an escaped backslash
    // followed by n gives a backslash and an n, not a line feed.
    switch (s[++i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      default: why = std::string("unknown escape \\") + s[i]; return std::nullopt;
    }
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  // A carriage return is dropped at the end, so lines that end in CR LF read like those that end
  // in LF.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
    s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The entry being read and which of its strings a continuation line adds to.
class Reader {
 public:
  Reader(PoFile& out, const std::string& name) : out_(out), name_(name) {}

  void Line(std::string_view raw, int number) {
    const std::string_view line = Trim(raw);
    if (line.empty()) return Finish();
    if (line.front() == '#') return Comment(line);
    if (line.front() == '"') return Continue(line, number);
    const std::size_t space = line.find(' ');
    const std::string_view keyword = line.substr(0, space);
    // A keyword with nothing after it gets an empty literal, which Unquote then reports as a
    // missing string.
    const std::string_view rest = space == std::string_view::npos ? "" : Trim(line.substr(space));
    std::string* target = nullptr;
    if (keyword == "msgctxt") {
      // Entries need no blank line between them: once a msgid was seen, another msgctxt or msgid
      // starts the next entry. A msgid that follows only a msgctxt stays in the same entry.
      if (sawId_) Finish();
      target = &entry_.context;
      sawContext_ = true;
    } else if (keyword == "msgid") {
      if (sawId_) Finish();
      target = &entry_.id;
      sawId_ = true;
    } else if (keyword == "msgstr") {
      target = &entry_.str;
      sawStr_ = true;
    } else if (keyword == "msgid_plural" || keyword.starts_with("msgstr[")) {
      return Fault(number, "plural forms are not used in a story's catalogue");
    } else {
      return Fault(number, "unknown keyword \"" + std::string(keyword) + "\"");
    }
    if (entry_.line == 0) entry_.line = number;
    current_ = target;
    Append(rest, number);
  }

  void Finish() {
    // Comments alone set none of these flags, so a block of nothing but comments is dropped
    // without a fault.
    if (sawId_ && !sawStr_) Fault(entry_.line, "the entry has a msgid and no msgstr");
    else if (sawStr_ && !sawId_) Fault(entry_.line, "the entry has a msgstr and no msgid");
    else if (sawContext_ && !sawId_) Fault(entry_.line, "the entry has a msgctxt and no msgid");
    // The header is the entry with neither msgid nor context, and it is left out here. An empty
    // msgid with a context is kept.
    if (sawId_ && sawStr_ && !spoiled_ && !(entry_.id.empty() && entry_.context.empty()))
      out_.entries.push_back(std::move(entry_));
    entry_ = PoEntry{};
    current_ = nullptr;
    sawContext_ = sawId_ = sawStr_ = spoiled_ = false;
  }

 private:
  void Comment(std::string_view line) {
    // Comments stand above the entry they describe, so one that follows a msgstr already belongs
    // to the next entry.
    if (sawStr_) Finish();
    if (line.starts_with("#.")) entry_.notes.emplace_back(Trim(line.substr(2)));
    else if (line.starts_with("#:")) entry_.reference = Trim(line.substr(2));
    else if (line.starts_with("#,")) entry_.fuzzy |= line.find("fuzzy") != std::string_view::npos;
    // Other comments ("# ", "#|", "#~") are the translator's own.
  }

  void Continue(std::string_view line, int number) {
    // No string is open at the start of the text or after a blank line, as Finish clears the
    // pointer.
    if (!current_) return Fault(number, "a string that continues no keyword");
    Append(line, number);
  }

  void Append(std::string_view literal, int number) {
    std::string why;
    // Appends rather than assigns, which is how a string split over several lines, often with an
    // empty first piece, becomes one.
    if (auto s = Unquote(literal, why)) *current_ += *s;
    else Fault(number, why);
  }

  void Fault(int number, std::string message) {
    out_.findings.push_back({name_, number, true, std::move(message)});
    spoiled_ = true;
  }

  PoFile& out_;
  const std::string& name_;
  PoEntry entry_;
  std::string* current_ = nullptr;
  bool sawContext_ = false, sawId_ = false, sawStr_ = false, spoiled_ = false;
};

void PutString(std::string& out, std::string_view keyword, std::string_view s) {
  out += keyword;
  out += ' ';
  // Long or multi-line strings are written one piece a line, as gettext's own tools do.
  if (s.find('\n') == std::string_view::npos || s.find('\n') + 1 == s.size()) {
    out += PoQuote(s);
    out += '\n';
    return;
  }
  out += "\"\"\n";
  // Each piece keeps its line feed, because the reader joins pieces with nothing between them.
  // "a\nb" is written as an empty string, then "a\n", then "b"; "a\n" alone has its only line feed
  // at the end and stays on the keyword's line.
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t end = s.find('\n', start);
    end = end == std::string_view::npos ? s.size() : end + 1;
    out += PoQuote(s.substr(start, end - start));
    out += '\n';
    start = end;
  }
}

}  // namespace

// The counterpart of Unquote, which rejects escapes it does not know: one added here must be added
// there as well. Other bytes, UTF-8 included, pass unchanged.
std::string PoQuote(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out + '"';
}

PoFile ReadPo(std::string_view text, const std::string& name) {
  PoFile out;
  Reader reader(out, name);
  int number = 0;
  for (const std::string& line : SplitLines(text)) reader.Line(line, ++number);
  // The last entry may have no blank line after it and would otherwise be lost.
  reader.Finish();
  return out;
}

std::string WritePo(const std::vector<PoEntry>& entries, std::string_view project) {
  std::string out = "# Translation of the story \"" + std::string(project) + "\".\n";
  out +=
      "#, fuzzy\n"
      "msgid \"\"\n"
      "msgstr \"\"\n";
  // Quoted like any other string, since a folder name may hold a quote or a backslash.
  out += PoQuote("Project-Id-Version: " + std::string(project) + "\n") + "\n";
  out +=
      "\"Report-Msgid-Bugs-To: \\n\"\n"
      "\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\"\n"
      "\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n"
      "\"Language-Team: LANGUAGE <LL@li.org>\\n\"\n"
      "\"Language: \\n\"\n"
      "\"MIME-Version: 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n";
  for (const PoEntry& e : entries) {
    out += '\n';
    // A note must be a single line, because the comment mark is put only before its start.
    for (const std::string& note : e.notes) out += "#. " + note + '\n';
    if (!e.reference.empty()) out += "#: " + e.reference + '\n';
    if (e.fuzzy) out += "#, fuzzy\n";
    PutString(out, "msgctxt", e.context);
    PutString(out, "msgid", e.id);
    PutString(out, "msgstr", e.str);
  }
  return out;
}
