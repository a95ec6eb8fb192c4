#include "tools/Lint.h"

#include <algorithm>
#include <ostream>

#include "platform/Utf8.h"
#include "scenario/GString.h"
#include "scenario/ScnFile.h"
#include "scenario/TextCodec.h"
#include "tools/LintContext.h"

namespace {

// The scenario file of one part: the packed file, else the plain text it was packed from.
LintScenario ReadPart(LintContext& ctx, int fileNumber) {
  LintScenario part{fileNumber, "", {}};
  const std::string packedName = ScnResourceName(fileNumber);
  if (auto base64 = ctx.resources.load(packedName, plat::ResourceKind::Text)) {
    part.file = ctx.FileOf(packedName, plat::ResourceKind::Text);
    std::string error;
    std::optional<ScnDecoded> decoded = DecodeScnFile(*base64, fileNumber, error);
    if (!decoded) {
      ctx.Error(part.file, 1, error);
      return part;
    }
    if (decoded->zeroFilled) ctx.Warning(part.file, 1, std::string(kZeroFilledWarning));
    part.lines = SplitLines(plat::wellFormedUtf8(decoded->bytes));
    return part;
  }
  const std::string plainName = "lumoxImg/scn_jp/scn" + std::to_string(fileNumber);
  if (auto text = ctx.resources.load(plainName, plat::ResourceKind::Text)) {
    part.file = ctx.FileOf(plainName, plat::ResourceKind::Text);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text->data());
    part.lines = SplitLines(plat::wellFormedUtf8({bytes, text->size()}));
  }
  return part;
}

}  // namespace

LintContext::LintContext(std::string folder) : dir(std::move(folder)) { resources.mount(dir); }

std::string LintContext::FileOf(const std::string& name, plat::ResourceKind kind) const {
  return dir + "/" + resources.resolve(name, kind).value_or(name);
}

bool LintContext::HasPicture(const std::string& name) const {
  return resources.exists(name, plat::ResourceKind::Picture);
}

void LintContext::Error(const std::string& file, int line, std::string message) {
  findings.push_back({file, line, true, std::move(message)});
}

void LintContext::Warning(const std::string& file, int line, std::string message) {
  findings.push_back({file, line, false, std::move(message)});
}

std::vector<LintFinding> LintResources(const std::string& dir) {
  LintContext ctx(dir);
  LintLabelTable(ctx);
  std::vector<LintScenario> parts;
  for (int fileNumber = 1; fileNumber <= 3; ++fileNumber)
    parts.push_back(ReadPart(ctx, fileNumber));
  LintScenarios(ctx, parts);
  LintMenu(ctx);
  LintLayouts(ctx);
  // One report per place and message, in file and line order.
  std::vector<LintFinding> out = std::move(ctx.findings);
  std::stable_sort(out.begin(), out.end(), [](const LintFinding& a, const LintFinding& b) {
    return std::tie(a.file, a.line) < std::tie(b.file, b.line);
  });
  out.erase(std::unique(out.begin(), out.end(),
                        [](const LintFinding& a, const LintFinding& b) {
                          return a.file == b.file && a.line == b.line && a.message == b.message;
                        }),
            out.end());
  return out;
}

int LintCommand(const std::string& dir, std::ostream& out) {
  int errors = 0;
  for (const LintFinding& f : LintResources(dir)) {
    out << f.file << ":" << f.line << ": " << (f.error ? "error" : "warning") << ": " << f.message
        << "\n";
    errors += f.error;
  }
  return errors > 0 ? 1 : 0;
}
