#include "scenario/ScnSteps.h"

#include <limits>

#include "persist/Save.h"
#include "platform/ContentNumber.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnFile.h"
#include "stage/SceneHooks.h"

namespace scn {

namespace {

constexpr int kParamMin = -2048;
constexpr int kParamMax = 2047;  // a slot keeps a parameter in 12 bits

/// An index into the flags or parameters of the save record, or nothing.
std::optional<int> RecordIndex(std::string_view text, std::string& why) {
  auto index = ks::ReadInt(text);
  if (!index || *index < 0 || *index >= SvUnit::FlagCount) {
    why = "index \"" + std::string(text) + "\" is outside 0 to 19";
    return std::nullopt;
  }
  return index;
}

}  // namespace

Place Where(const ScnEngine& e, int ln) {
  const std::string name = ScnResourceName(e.Save ? e.Save->sv.Season + 1 : 0);
  return {e.Res ? e.Res->displayName(name) : name, ln + 1};
}

void Error(const ScnEngine& e, int ln, std::string_view why) {
  const Place at = Where(e, ln);
  plat::logAt(plat::LogLevel::Error, at.file, at.line, why);
}

void Warning(const ScnEngine& e, int ln, std::string_view why) {
  const Place at = Where(e, ln);
  plat::logAt(plat::LogLevel::Warning, at.file, at.line, why);
}

std::string LeadsOutside(std::string_view what, int target, std::string_view file,
                         const std::vector<std::string>& lines) {
  const std::size_t shown = lines.size() - (!lines.empty() && lines.back().empty() ? 1 : 0);
  return std::string(what) + " leads to line index " + std::to_string(target) + " (" +
         std::string(file) + ":" + std::to_string(static_cast<long long>(target) + 1) +
         "), outside the file (" + std::to_string(shown) + " lines)";
}

void Halt(ScnEngine& e, int ln, std::string_view why) { Halt(e, Where(e, ln), why); }

void Halt(ScnEngine& e, const Place& where, std::string_view why) {
  plat::logAt(plat::LogLevel::Error, where.file, where.line, why);
  if (e.Hooks) e.Hooks->DispMenuBtn(true);
}

std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> out;
  for (;;) {
    auto at = s.find(sep);
    out.emplace_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

const std::string& FieldAt(const std::vector<std::string>& fields, std::size_t k) {
  static const std::string empty;
  return k < fields.size() ? fields[k] : empty;
}

bool Blank(std::string& s, std::string_view chars) {
  bool found = false;
  for (char& c : s) {
    if (chars.find(c) != std::string_view::npos) {
      c = ' ';
      found = true;
    }
  }
  return found;
}

CodePoint DecodeAt(std::string_view s, std::size_t i) {
  constexpr CodePoint invalid{U'\uFFFD', 1};
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) return {lead, 1};
  std::size_t size = 0;
  char32_t value = 0;
  char32_t least = 0;  // the smallest value of that length, to refuse overlong forms
  if ((lead & 0xE0) == 0xC0) {
    size = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    size = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    size = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return invalid;
  }
  if (i + size > s.size()) return invalid;
  for (std::size_t k = 1; k < size; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return invalid;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return invalid;
  return {value, size};
}

std::size_t CodePointCount(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); i += DecodeAt(s, i).size) ++count;
  return count;
}

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool MatchTab(std::string_view s, std::string_view& head, std::string_view& rest) {
  // Every start before the first tab after the first non-tab meets that same tab.
  const std::size_t start = s.find_first_not_of('\t');
  if (start == std::string_view::npos) return false;
  const std::size_t tab = s.find('\t', start);
  if (tab == std::string_view::npos || tab + 1 == s.size()) return false;
  head = s.substr(start, tab - start);
  rest = s.substr(tab + 1);
  return true;
}

bool MatchNextTab(std::string_view s, std::string_view& rest) {
  if (s.size() < 2 || s[0] != '\t') return false;
  rest = s.substr(1);
  return true;
}

bool MatchWord(std::string_view s, std::string_view& word, std::string_view& rest) {
  // Only the first word can match: any later start meets the same white space or the end.
  std::size_t start = 0;
  while (start < s.size() && IsSpace(s[start])) ++start;
  std::size_t end = start;
  while (end < s.size() && !IsSpace(s[end])) ++end;
  if (end == start || end + 1 >= s.size()) return false;
  word = s.substr(start, end - start);
  rest = s.substr(end + 1);
  return true;
}

bool MatchNumber(std::string_view s, std::string_view sep, std::string_view& number,
                 std::string_view& rest) {
  for (std::size_t start = 0; start < s.size();) {
    while (start < s.size() && !IsDigit(s[start])) ++start;
    std::size_t end = start;
    while (end < s.size() && IsDigit(s[end])) ++end;
    if (end == start) return false;
    if (s.substr(end).starts_with(sep) && end + sep.size() < s.size()) {
      number = s.substr(start, end - start);
      rest = s.substr(end + sep.size());
      return true;
    }
    start = end;
  }
  return false;
}

std::optional<int> CheckedJumpIf(ScnEngine& e, std::string_view prm, std::string& why) {
  std::string kindText, indexText, op, valueText, targetText;
  if (!RE2::PartialMatch(prm, e.regJmpIf, &kindText, &indexText, &op, &valueText, &targetText)) {
    why = "a condition needs kind, index, operator and value, and a line";
    return std::nullopt;
  }
  auto kind = ks::ReadInt(kindText);
  auto value = ks::ReadInt(valueText);
  auto target = ks::ReadInt(targetText);
  if (!kind || !value || !target) {
    why = "a condition's kind, value or line is not a number";
    return std::nullopt;
  }
  const SvUnit& sv = e.Save->sv;
  if (*kind != 1 && *kind != 2) {
    const auto index = ks::ReadInt(indexText);
    Warning(e, sv.Ln - 1,
            "条件分岐 error" + std::string(prm) + " : " + std::to_string(*kind) + "," +
                (index ? std::to_string(*index) : std::string(indexText)));
    return -1;
  }
  auto index = RecordIndex(indexText, why);
  if (!index) return std::nullopt;
  const int current = *kind == 2 ? sv.Parms[*index] : sv.Flags[*index];
  const bool holds = (op == "=" && current == *value) || (op == ">" && current > *value) ||
                     (op == "<" && current < *value);
  return holds ? *target : -1;
}

std::optional<int> CheckedJumpSwitch(ScnEngine& e, std::string_view prm, std::string& why) {
  std::string_view kindText, list;
  if (!MatchTab(prm, kindText, list)) {
    why = "a switch needs a kind, a tab and a list of lines";
    return std::nullopt;
  }
  auto kind = ks::ReadInt(kindText);
  if (!kind) {
    why = "the switch kind \"" + std::string(kindText) + "\" is not a number";
    return std::nullopt;
  }
  const std::vector<std::string> entries = Split(list, '#');
  const int v = *kind == 1 ? e.Save->sv.Parms[0] : 8;
  std::size_t pick = 0;
  if (*kind == 1 && v >= 0 && v <= 5) {
    pick = static_cast<std::size_t>(v);
  } else {
    Warning(e, e.Save->sv.Ln - 1,
            "switch error (" + std::to_string(*kind) + ") " + std::to_string(v));
  }
  if (pick >= entries.size()) {
    why = "the switch list has no entry " + std::to_string(pick);
    return std::nullopt;
  }
  auto target = ks::ReadInt(entries[pick]);
  if (!target) why = "switch entry \"" + entries[pick] + "\" is not a line number";
  return target;
}

namespace {

/// The "index = rest" of a flag or parameter token, with the index checked.
struct Indexed {
  int index;
  std::string_view indexText, rest;
};
std::optional<Indexed> ReadIndexed(std::string_view arg, std::string_view form, std::string& why) {
  std::string_view indexText, rest;
  if (!MatchNumber(arg, " = ", indexText, rest)) {
    why = "the token needs \"" + std::string(form) + "\"";
    return std::nullopt;
  }
  auto index = RecordIndex(indexText, why);
  if (!index) return std::nullopt;
  return Indexed{*index, indexText, rest};
}

}  // namespace

bool SetFlag(ScnEngine& e, std::string_view arg, std::string& why) {
  auto token = ReadIndexed(arg, "index = value", why);
  if (!token) return false;
  const std::string_view valueText = token->rest;
  auto value = ks::ReadInt(valueText);
  if (!value || *value < 0 || *value > 255) {
    why = "flag value \"" + std::string(valueText) + "\" is outside 0 to 255";
    return false;
  }
  e.Save->sv.Flags[token->index] = static_cast<std::uint8_t>(*value);
  return true;
}

bool ChangeParam(ScnEngine& e, std::string_view arg, bool logChange, std::string& why) {
  auto token = ReadIndexed(arg, "index = ±number", why);
  if (!token) return false;
  const std::string_view indexText = token->indexText, rest = token->rest;
  const int sign = rest.front() == '+' ? 1 : -1;
  auto number = ks::ReadInt(rest.substr(1));
  if (!number) {
    why = "parameter change \"" + std::string(rest) + "\" is not a sign and a number";
    return false;
  }
  int& parm = e.Save->sv.Parms[token->index];
  // The number may carry a sign of its own: "--5" raises by 5. A change beyond 32 bits fails.
  const long long sum = static_cast<long long>(parm) + static_cast<long long>(sign) * *number;
  const std::optional<int> changed =
      sum >= std::numeric_limits<int>::min() && sum <= std::numeric_limits<int>::max()
          ? std::optional<int>(static_cast<int>(sum))
          : std::nullopt;
  if (!changed) {
    why = "parameter " + std::string(indexText) + " would leave the integer range";
    return false;
  }
  if (logChange) {
    plat::logDiagnostic("Param " + std::to_string(sign) + " " + std::to_string(*number) + " : " +
                        std::to_string(parm) + " → " + std::to_string(*changed));
  }
  if (*changed < kParamMin || *changed > kParamMax) {
    Warning(e, e.Save->sv.Ln - 1,
            "parameter " + std::string(indexText) + " becomes " + std::to_string(*changed) +
                ", beyond what a save keeps (-2048 to 2047)");
  }
  parm = *changed;
  return true;
}

std::optional<Token> ReadToken(std::string_view inner) {
  std::string_view code = inner, arg;
  Token token;
  if (MatchWord(inner, code, arg)) token.arg = arg;
  else code = inner;
  auto value = ks::ReadInt(code);
  if (!value) return std::nullopt;
  token.code = *value;
  return token;
}

std::optional<std::string> DialogueText(std::string_view prm) {
  std::string_view speaker, text;
  if (MatchTab(prm, speaker, text) || MatchNextTab(prm, text)) return std::string(text);
  return std::nullopt;
}

}  // namespace scn
