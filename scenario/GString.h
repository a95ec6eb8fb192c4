#pragma once
// The character and label table, read once per process from the text resource "Common/GStrings".
//
// The first section lists characters (key, name colour, text colour, name; tab-separated) up to
// the first empty line; the rest are labels (key, text). A colour that does not parse becomes
// opaque white with one warning naming the key. A table without the fallback entry "?" still
// answers `GetChar`, with a built-in white entry, and logs one error. Main thread only; the table
// is read-only once built.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"
#include "platform/Math.h"

namespace plat {
class Resources;
}

/// One character entry: the colours of the speaker's name and text, and the name shown.
class GChars {
 public:
  GChars(std::string talk, std::string scn, std::string mn);
  GChars(plat::Color talk, plat::Color scn, std::string mn)
      : TalkColor(talk), ScnColor(scn), ManName(std::move(mn)) {}

  const plat::Color& TalkCol() const { return TalkColor; }
  const plat::Color& ScnCol() const { return ScnColor; }
  const std::string& Man() const { return ManName; }

  plat::Color TalkColor;
  plat::Color ScnColor;
  std::string ManName;
};

/// A problem found while reading the table, with its 1-based line number.
struct GStringIssue {
  int line = 0;
  plat::LogLevel level = plat::LogLevel::Warning;
  std::string message;
};

class GString {
 public:
  /// Builds the process-wide table from "Common/GStrings" the first time; later does nothing.
  explicit GString(plat::Resources& resources);
  /// The table; an empty one when nothing built it yet.
  static GString& GetInstance();
  /// Builds the process-wide table from a text, replacing any earlier one (tests and tools).
  static GString& Create(std::string_view text, std::string_view fileName = "Common/GStrings");

  /// Reads a table text; problems go to `issues` (nothing is logged).
  static std::unique_ptr<GString> Parse(std::string_view text, std::vector<GStringIssue>* issues);

  /// The entry for arg, else the "?" entry, else a built-in white entry named arg.
  const GChars& GetChar(std::string_view arg);
  /// The name of the entry for arg, or arg itself.
  std::string CharName(std::string_view arg) const;
  /// The label text for arg, or nothing.
  std::optional<std::string> Label(std::string_view arg) const;

  std::map<std::string, GChars, std::less<>> Chars;
  std::map<std::string, std::string, std::less<>> Labels;
  /// The 1-based line each character and label was read from (its last definition), for
  /// messages and editors.
  std::map<std::string, int, std::less<>> CharLines;
  std::map<std::string, int, std::less<>> LabelLines;

 private:
  GString() = default;
  static std::unique_ptr<GString> instance;
  std::map<std::string, GChars, std::less<>> builtIn_;
  bool reportedNoFallback_ = false;
  /// What messages call the table's file ("Common/GStrings.txt", or "GStrings.txt" from a story).
  std::string fileName_ = "Common/GStrings";
};
