#pragma once
// `kamishibai-tool map`: the blocks and branches of a story, for a writer to see its shape.
//
// A block is a run of lines from one target or branch to the next; an edge leads from a block's
// last line to the first line of another: fall-through, jump, choice (its label), condition (the
// condition, and "else"), switch (each value), file switch, and part end (to the title). Line
// indices count from 0, as targets do. A block is reachable when some run from the start of a
// part gets there, file switches included. Written as JSON, as Graphviz DOT, or as SVG drawn by
// Graphviz's `dot` (one column per part, unreachable blocks grey).

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class GString;

struct MapBlock {
  int file = 0;  ///< The scenario file number, 1 to 3.
  int first = 0, last = 0;
  bool reachable = false;
  std::string text;  ///< The block's first dialogue text, cut short.
  /// The music its sound commands name, in order ("" where one stops the music).
  std::vector<std::string> music;
};

struct MapEdge {
  int fromFile = 0, fromLine = 0;
  int toFile = 0, toLine = 0;  ///< toFile 0: the title scene (a part end).
  std::string kind;            ///< "fall-through", "jump", "choice", "condition", "switch", …
  std::string label;
};

struct StoryMap {
  std::vector<std::string> files;  ///< Per file number − 1: its name in messages, or "".
  std::vector<MapBlock> blocks;
  std::vector<MapEdge> edges;
};

/// Where one scenario line leads: its exits, each a kind, a label and a target line (or a file
/// switch's part and line). `falls` says whether the run, once it stops at the line, goes on at
/// the next line (dialogue, backgrounds, faces).
struct LineExits {
  struct Exit {
    std::string kind;
    std::string label;
    int part = -1;  ///< The file switch's part (0 to 2); −1 for this file.
    int line = 0;   ///< −1: the title scene.
  };
  std::vector<Exit> exits;
  bool falls = false;
};
/// Reads the line with the player's own reader; `table` gives choices their labels.
LineExits ExitsOf(const GString* table, std::string_view line);

/// The map of scenario files (index: file number − 1; an absent file has no lines).
StoryMap MapStory(const std::vector<std::vector<std::string>>& parts,
                  std::vector<std::string> names, const GString* table);

std::string MapJson(const StoryMap& map);
std::string MapDot(const StoryMap& map);

/// `kamishibai-tool map STORY_DIR|RES_DIR -o OUT.json|.dot|.svg`.
int MapCommand(const std::string& dir, const std::string& out, std::ostream& err);
