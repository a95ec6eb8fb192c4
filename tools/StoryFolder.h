#pragma once
// Story folders: the folder a writer edits, and the resources it becomes.
//
// A story folder holds the scenario sources "scn1.txt" … "scn3.txt" (any may be missing),
// optionally the label table "GStrings.txt" and the menu definition "KPW_menu.txt", and any other
// resources under their resource names ("lumoxImg/bg/room1.svg"). `PackStory` packs the sources
// in memory through the packer `pack` uses, so what the player plays from a folder is what ships;
// `build` writes the same files and copies the rest. A source wins over a packed file of the same
// resource in the folder, with a warning. Problems are findings named after the source file
// ("scn1.txt:9000: error: …"); a source that cannot be packed yields no resource.

#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "tools/Lint.h"

struct StorySources {
  /// The resources made from the sources, by the file name the loader finds them under
  /// ("lumoxImg/scn_jp/scn1_c", "Common/GStrings.txt").
  std::map<std::string, std::string> files;
  /// The source each of `files` was made from ("scn1.txt").
  std::map<std::string, std::string> sourceOf;
  /// Files of the folder that a source replaces ("lumoxImg/scn_jp/scn1_c"); `build` skips them.
  std::vector<std::string> shadowed;
  std::vector<LintFinding> findings;

  bool failed() const;
};

/// How many scenario sources a story folder may hold ("scn1.txt" … "scn3.txt").
inline constexpr int kScnSources = 3;
/// The label table's and the menu definition's source files.
inline constexpr const char* kLabelTableSource = "GStrings.txt";
inline constexpr const char* kMenuSource = "KPW_menu.txt";

/// The source file of scenario file number N ("scn1.txt").
std::string ScnSourceName(int fileNumber);

/// The resource files a source makes ("scn1.txt": "lumoxImg/scn_jp/scn1_c" and its line-number
/// file); none for a file that is no source.
std::vector<std::string> FilesOfSource(const std::string& source);

/// Whether a folder holds any source file, which makes it a story folder, not a resource tree.
bool IsStoryFolder(const std::filesystem::path& dir);

/// Packs the sources of a story folder in memory; `texts` stand in for source files.
StorySources PackStory(const std::filesystem::path& dir, const UnsavedTexts& texts = {});

/// Packs a story folder and puts what it makes in front of every mount of `resources`, each file
/// named after its source, and pins the folder itself in front. Called again (a live reload), a
/// source that fails to pack keeps what the last call made of it, and a source that is gone takes
/// its files away.
StorySources MountStory(plat::Resources& resources, const std::filesystem::path& dir);

/// Writes the resources a story folder makes into `outDir`, as `build` does, without linting
/// them (the bundle tool lints its bundles together); findings on `err`, 1 on errors.
int WriteStory(const std::string& storyDir, const std::string& outDir, std::ostream& err);

/// `kamishibai-tool build STORY_DIR -o RES_DIR`: lints the story over the built-in resources as
/// the player layers it and, without errors, writes it; findings on `err`, exit status 1 on
/// errors.
int BuildCommand(const std::string& storyDir, const std::string& outDir, std::ostream& err);
