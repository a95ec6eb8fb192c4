#include "tools/Lint.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <span>

#include "platform/Utf8.h"
#include "scenario/GString.h"
#include "scenario/ScnFile.h"
#include "scenario/TextCodec.h"
#include "tools/LintContext.h"
#include "tools/ScnPacker.h"
#include "tools/StoryFolder.h"

namespace {

// A scenario's lines as the player reads them. Bytes that are not UTF-8 (a file saved in another
// encoding) show there as U+FFFD: the writer hears of the first.
std::vector<std::string> ReadLines(LintContext& ctx, const std::string& file,
                                   std::span<const std::uint8_t> bytes) {
  if (const std::optional<std::size_t> bad = FirstIllFormedUtf8(bytes)) {
    const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(*bad);
    const auto lineStart = std::find(std::make_reverse_iterator(at), bytes.rend(), '\n').base();
    ctx.Warning(file, 1 + static_cast<int>(std::count(bytes.begin(), at, '\n')),
                "bytes that are not UTF-8 at column " + std::to_string(at - lineStart + 1) +
                    " show as U+FFFD; save the file as UTF-8");
  }
  return SplitLines(plat::wellFormedUtf8(bytes));
}

// The scenario file of one part: the packed file, else the plain text it was packed from when
// the folder holds that text (a plain text of the folder wins over a packed built-in file).
LintScenario ReadPart(LintContext& ctx, int fileNumber) {
  LintScenario part{fileNumber, "", {}};
  const std::string packedName = ScnResourceName(fileNumber);
  const std::string plainName = "lumoxImg/scn_jp/scn" + std::to_string(fileNumber);
  const auto packedFile = ctx.resources.resolve(packedName, plat::ResourceKind::Text);
  const auto plainFile = ctx.resources.resolve(plainName, plat::ResourceKind::Text);
  // A packed file made from a story folder's source is in memory, in front of the folder.
  const bool packedInFront =
      packedFile && (ctx.InFolder(*packedFile) || !ctx.resources.mountOf(*packedFile));
  const bool plainWins = plainFile && ctx.InFolder(*plainFile) && !packedInFront;
  if (auto base64 =
          plainWins ? std::nullopt : ctx.resources.load(packedName, plat::ResourceKind::Text)) {
    part.file = ctx.FileOf(packedName, plat::ResourceKind::Text);
    std::string error;
    std::optional<ScnDecoded> decoded = DecodeScnFile(*base64, fileNumber, error);
    if (!decoded) {
      ctx.Error(part.file, 1, error);
      return part;
    }
    if (decoded->zeroFilled) ctx.Warning(part.file, 1, std::string(kZeroFilledWarning));
    part.lines = ReadLines(ctx, part.file, decoded->bytes);
    return part;
  }
  if (auto text = ctx.resources.load(plainName, plat::ResourceKind::Text)) {
    part.file = ctx.FileOf(plainName, plat::ResourceKind::Text);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text->data());
    part.lines = ReadLines(ctx, part.file, {bytes, text->size()});
  }
  return part;
}

}  // namespace

std::vector<LintScenario> ReadParts(LintContext& ctx) {
  std::vector<LintScenario> parts;
  for (int fileNumber = 1; fileNumber <= 3; ++fileNumber)
    parts.push_back(ReadPart(ctx, fileNumber));
  return parts;
}

LintContext::LintContext(std::string folder, const UnsavedTexts& unsaved) : dir(std::move(folder)) {
  // A mistyped path is no reason to check the built-in story in its place.
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) {
    Error(dir, 1, "no such folder");
    return;
  }
  if (IsStoryFolder(dir) || !unsaved.empty()) {
    StorySources story = PackStory(dir, unsaved);
    findings = std::move(story.findings);
    for (auto& [file, bytes] : story.files) resources.putFile(file, std::move(bytes));
    sourceOf = std::move(story.sourceOf);
  }
  if (!resources.mount(dir)) {
    Error(dir, 1, "not a folder or archive that can be mounted");
    return;
  }
  resources.mountBuiltIn();
  mounted = true;
}

std::string LintContext::FileOf(const std::string& name, plat::ResourceKind kind) const {
  const std::string file = resources.resolve(name, kind).value_or(name);
  if (auto it = sourceOf.find(file); it != sourceOf.end()) return it->second;
  return file;
}

bool LintContext::InFolder(const std::string& file) const { return resources.mountOf(file) == dir; }

bool LintContext::HasPicture(const std::string& name) const {
  return resources.exists(name, plat::ResourceKind::Picture);
}

void LintContext::Error(const std::string& file, int line, std::string message) {
  findings.push_back({file, line, true, std::move(message)});
}

void LintContext::Warning(const std::string& file, int line, std::string message) {
  findings.push_back({file, line, false, std::move(message)});
}

std::vector<LintFinding> LintResources(const std::string& dir, const UnsavedTexts& unsaved) {
  LintContext ctx(dir, unsaved);
  if (!ctx.mounted) return std::move(ctx.findings);
  LintLabelTable(ctx);
  LintScenarios(ctx, ReadParts(ctx));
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

std::string FormatFinding(const LintFinding& f) {
  return f.file + ":" + std::to_string(f.line) + ": " + (f.error ? "error" : "warning") + ": " +
         f.message;
}

int LintCommand(const std::string& dir, std::ostream& out) {
  int errors = 0;
  for (const LintFinding& f : LintResources(dir)) {
    out << FormatFinding(f) << "\n";
    errors += f.error;
  }
  return errors > 0 ? 1 : 0;
}
