#pragma once
// The character and label table, read once per process from the text resource "Common/GStrings".
//
// The first section lists characters (key, name colour, text colour, name; tab-separated) up to
// the first empty line; the rest are labels (key, text). A colour that does not parse becomes
// opaque white with one warning naming the key. A table without the fallback entry "?" still
// answers `GetChar`, with a built-in white entry, and logs one error. The process-wide table lives
// in the live `GString::Owner` (the game context's) and ends with it. Main thread only; the table
// is read-only once built.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/InstanceOwner.h"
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
  /// Holds the process-wide table; one at a time (a second one alive stops the process).
  struct Owner : plat::InstanceOwner<GString> {
    Owner()
        : InstanceOwner(
              "a second owner of the character table (GString) while one is live: build one "
              "game context at a time") {}
  };

  /// Builds the process-wide table from "Common/GStrings" the first time; later does nothing.
  explicit GString(plat::Resources& resources);
  /// The table; an empty one when nothing built it yet (a programming error without a live
  /// owner).
  static GString& GetInstance();
  /// Builds the process-wide table from a text, replacing any earlier one (a language change,
  /// a reloaded story, tests).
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
  /// The 1-based line each label and each character was read from (its last definition), for
  /// messages and the translation tools.
  std::map<std::string, int, std::less<>> LabelLines;
  std::map<std::string, int, std::less<>> CharLines;

 private:
  GString() = default;
  /// The live owner's slot (a programming error without one).
  static std::unique_ptr<GString>& Slot();
  std::map<std::string, GChars, std::less<>> builtIn_;
  bool reportedNoFallback_ = false;
  /// What messages call the table's file ("Common/GStrings.txt", or "GStrings.txt" from a story).
  std::string fileName_ = "Common/GStrings";
};
