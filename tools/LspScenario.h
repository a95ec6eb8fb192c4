#pragma once
// What an editor asks of a story file's text: the stretches of a scenario line that name a line,
// a character or a picture; what may be typed at a place; the chapters of a scenario.
//
// Lines are read with the player's own reader (`scn::ReadLine`), so a reference is what the
// player would follow. Offsets are bytes within the line; a line that does not read names
// nothing. Pure functions of the text and the label table.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class GString;

namespace lsp {

/// A stretch of a scenario line that names something.
struct Reference {
  enum class Kind { Target, Speaker, Picture };
  Kind kind = Kind::Target;
  std::size_t begin = 0, end = 0;
  int file = 0;      ///< Target: the scenario file number (1 to 3).
  int line = 0;      ///< Target: the line index, from 0.
  std::string name;  ///< Speaker: the character key of the colours; Picture: the resource name.
};

/// The references of one line of scenario file `fileNumber`; choice entries take their labels
/// from `table` when there is one.
std::vector<Reference> ReferencesOf(std::string_view line, int fileNumber, const GString* table);

/// What may be typed at byte `offset` of a scenario line.
enum class Slot { None, Speaker, Face, Background, BracketCode };
Slot SlotAt(std::string_view line, std::size_t offset);

/// A bracket code writers put in dialogue text, with what it does.
struct BracketCode {
  int code;
  const char* form;
  const char* meaning;
};
const std::vector<BracketCode>& BracketCodes();

/// A title card: a chapter running to the line before the next card.
struct Chapter {
  int first = 0, last = 0;  ///< Line indices.
  int number = 0;
  std::string title, bg;
};
std::vector<Chapter> ChaptersOf(const std::vector<std::string>& lines);

}  // namespace lsp
