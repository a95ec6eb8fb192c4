#pragma once
// What the lint checks share: the resource folder, the findings, and resource look-ups.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "scenario/GString.h"
#include "tools/Lint.h"

struct LintContext {
  /// Mounts a story folder (its sources packed as the player packs them) or a resource tree over
  /// the built-in resources, as the player layers them.
  /// `unsaved` stands in for source files of the folder.
  explicit LintContext(std::string folder, const UnsavedTexts& unsaved = {});

  /// The name of a resource in messages: the source it was made from ("scn1.txt"), otherwise the
  /// file the loader finds ("Common/GStrings.txt").
  std::string FileOf(const std::string& name, plat::ResourceKind kind) const;
  /// Whether the loader finds this file in the linted folder itself (not the built-in ones).
  bool InFolder(const std::string& file) const;
  bool HasPicture(const std::string& name) const;
  bool HasSound(const std::string& name) const;

  /// Whether a story folder's source could not be read or packed (its error is a finding).
  bool SourceFailed(const std::string& source) const;
  /// Counts a file that was checked, with its lines.
  void Counted(const std::vector<std::string>& lines);

  void Error(const std::string& file, int line, std::string message);
  void Warning(const std::string& file, int line, std::string message);

  std::string dir;
  /// False when the folder could not be mounted (the one finding says why).
  bool mounted = false;
  plat::Resources resources;
  std::vector<LintFinding> findings;
  /// The sources of a story folder's packed resources.
  std::map<std::string, std::string> sourceOf;
  /// The label table, when the folder has one (speakers and choice labels are checked with it).
  std::unique_ptr<GString> table;
  LintCounts counts;
};

/// One scenario file as the player would read it.
struct LintScenario {
  int fileNumber = 0;
  std::string file;  ///< Where it was found; empty when the part is absent.
  std::vector<std::string> lines;
  /// The file is there but could not be read (its error is a finding): nothing is checked
  /// against its lines.
  bool unreadable = false;
};

/// The scenario files of the three parts as the player would read them (absent ones empty).
std::vector<LintScenario> ReadParts(LintContext& ctx);

void LintScenarios(LintContext& ctx, const std::vector<LintScenario>& parts);
void LintLabelTable(LintContext& ctx);
void LintMenu(LintContext& ctx);
void LintLayouts(LintContext& ctx);
