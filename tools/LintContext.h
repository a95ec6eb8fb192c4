#pragma once
// What the lint checks share: the resource folder, the findings, and resource look-ups.

#include <memory>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "scenario/GString.h"
#include "tools/Lint.h"

struct LintContext {
  explicit LintContext(std::string folder);

  /// The path of a resource as found in the folder, for messages ("DIR/Common/GStrings.txt").
  std::string FileOf(const std::string& name, plat::ResourceKind kind) const;
  bool HasPicture(const std::string& name) const;

  void Error(const std::string& file, int line, std::string message);
  void Warning(const std::string& file, int line, std::string message);

  std::string dir;
  plat::Resources resources;
  std::vector<LintFinding> findings;
  /// The label table, when the folder has one (speakers and choice labels are checked with it).
  std::unique_ptr<GString> table;
};

/// One scenario file as the player would read it.
struct LintScenario {
  int fileNumber = 0;
  std::string file;  ///< Where it was found; empty when the part is absent.
  std::vector<std::string> lines;
};

void LintScenarios(LintContext& ctx, const std::vector<LintScenario>& parts);
void LintLabelTable(LintContext& ctx);
void LintMenu(LintContext& ctx);
void LintLayouts(LintContext& ctx);
