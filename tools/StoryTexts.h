#pragma once
// The texts of a story folder that a translator translates, each with the bytes it occupies in
// its source file.
//
// A scenario source gives its dialogue texts, its title cards' names and its choice labels (a
// label that is one label-table key alone is translated in the table instead); the label table
// its character names and label texts (a title choice's "&N" stays out); the menu file its
// titles, text rows and button labels. Lines are read by the readers play uses (the scenario
// line reader, the label table, the menu definition), so what is offered for translation is what
// the player shows. Each text is named by a context "FILE:LINE", with "#K" after it for the K-th
// (from 1) text of a line that holds several. Pure functions; any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class GString;

struct StoryText {
  std::string context;    ///< "scn1.txt:6", "KPW_menu.txt:12#2".
  std::size_t begin = 0;  ///< Byte offset of the text in its file.
  std::size_t end = 0;    ///< Just past it.
  std::string text;       ///< The bytes between.
  std::string note;       ///< For the translator: who speaks, what the text is.
  /// Characters a translation must not hold: they would split the field the text stands in.
  std::string_view forbidden;
};

/// The texts of a scenario source named `file` ("scn1.txt"); `table` names the speakers and knows
/// which choice labels are the table's.
std::vector<StoryText> ScenarioTexts(std::string_view file, std::string_view source,
                                     const GString& table);
/// The texts of a label table source named `file`.
std::vector<StoryText> LabelTableTexts(std::string_view file, std::string_view source);
/// The texts of a menu definition source named `file`.
std::vector<StoryText> MenuTexts(std::string_view file, std::string_view source);

/// The bracketed parts of a text ("[5 A smile]", "[N]"), in order: a translation keeps them.
std::vector<std::string_view> BracketParts(std::string_view text);
