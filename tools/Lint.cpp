#include "tools/Lint.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <span>

#include "platform/Files.h"
#include "platform/Utf8.h"
#include "scenario/GString.h"
#include "scenario/ScnFile.h"
#include "scenario/ScnSteps.h"
#include "scenario/TextCodec.h"
#include "tools/LintContext.h"
#include "tools/SourceText.h"
#include "tools/StoryFolder.h"

namespace {

// A packed scenario's lines as the player reads them, carriage returns included; nothing (and
// one error) when the text is in another encoding than UTF-8.
std::optional<std::vector<std::string>> ReadPacked(LintContext& ctx, const std::string& file,
                                                   std::span<const std::uint8_t> bytes) {
  // The zeros that fill a stream cut short are the zero-fill warning's business.
  std::span<const std::uint8_t> text = bytes;
  while (!text.empty() && text.back() == 0) text = text.first(text.size() - 1);
  if (!ReadableUtf8(text, file, ctx.findings)) return std::nullopt;
  const std::string read = plat::wellFormedUtf8(bytes);
  if (std::optional<LintFinding> crlf = CarriageReturns(read, file, /*kept=*/true))
    ctx.findings.push_back(std::move(*crlf));
  return SplitLines(read);
}

// The scenario file of one part: the packed file, else the plain text it was packed from when
// the folder holds that text (a plain text of the folder wins over a packed built-in file).
LintScenario ReadPart(LintContext& ctx, int fileNumber) {
  LintScenario part{fileNumber, "", {}};
  // A source that could not be read or packed has had its error; what lies behind it in the
  // built-in resources is not what the writer wrote.
  if (const std::string source = ScnSourceName(fileNumber); ctx.SourceFailed(source)) {
    part.file = source;
    part.unreadable = true;
    return part;
  }
  const std::string packedName = ScnResourceName(fileNumber);
  const std::string plainName = "lumoxImg/scn_jp/scn" + std::to_string(fileNumber);
  const auto packedFile = ctx.resources.resolve(packedName, plat::ResourceKind::Text);
  const auto plainFile = ctx.resources.resolve(plainName, plat::ResourceKind::Text);
  // A packed file made from a story folder's source is in memory, in front of the folder.
  const bool packedInFront =
      packedFile && (ctx.InFolder(*packedFile) || !ctx.resources.mountOf(*packedFile));
  const bool plainWins = plainFile && ctx.InFolder(*plainFile) && !packedInFront;
  std::optional<std::vector<std::string>> lines;
  if (auto base64 =
          plainWins ? std::nullopt : ctx.resources.load(packedName, plat::ResourceKind::Text)) {
    part.file = ctx.FileOf(packedName, plat::ResourceKind::Text);
    std::string error;
    std::optional<ScnDecoded> decoded = DecodeScnFile(*base64, fileNumber, error);
    if (!decoded) {
      ctx.Error(part.file, 1, error);
      part.unreadable = true;
      return part;
    }
    if (decoded->zeroFilled) ctx.Warning(part.file, 1, std::string(kZeroFilledWarning));
    lines = ReadPacked(ctx, part.file, decoded->bytes);
  } else if (auto text = ctx.resources.load(plainName, plat::ResourceKind::Text)) {
    part.file = ctx.FileOf(plainName, plat::ResourceKind::Text);
    if (std::optional<std::string> source = SourceText(std::move(*text), part.file, ctx.findings))
      lines = SplitLines(*source);
  }
  if (part.file.empty()) return part;
  part.unreadable = !lines;
  if (lines) {
    part.lines = std::move(*lines);
    ctx.Counted(part.lines);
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
  // A mistyped path is no reason to check the built-in story in its place, nor is a folder that
  // cannot be read.
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(dir, ec);
  if (status.type() == fs::file_type::not_found) {
    Error(dir, 1, "no such folder");
    return;
  }
  std::string reason = ec.message();
  if (ec || (fs::is_directory(status) && !plat::canListFolder(dir, &reason))) {
    Error(dir, 1, "cannot read the folder: " + reason);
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

bool LintContext::SourceFailed(const std::string& source) const {
  return std::any_of(findings.begin(), findings.end(),
                     [&](const LintFinding& f) { return f.error && f.file == source; });
}

void LintContext::Counted(const std::vector<std::string>& lines) {
  ++counts.files;
  counts.lines += static_cast<std::size_t>(scn::LineCount(lines));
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

bool LintContext::HasSound(const std::string& name) const {
  return resources.exists(name, plat::ResourceKind::Sound);
}

void LintContext::Error(const std::string& file, int line, std::string message) {
  findings.push_back({file, line, true, std::move(message)});
}

void LintContext::Warning(const std::string& file, int line, std::string message) {
  findings.push_back({file, line, false, std::move(message)});
}

std::vector<LintFinding> LintResources(const std::string& dir, LintCounts* counts,
                                       const UnsavedTexts& unsaved) {
  LintContext ctx(dir, unsaved);
  if (!ctx.mounted) return std::move(ctx.findings);
  LintLabelTable(ctx);
  LintScenarios(ctx, ReadParts(ctx));
  LintMenu(ctx);
  LintLayouts(ctx);
  if (counts) {
    counts->files += ctx.counts.files;
    counts->lines += ctx.counts.lines;
  }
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
  return plat::printable(f.file + ":" + std::to_string(f.line) + ": " +
                         (f.error ? "error" : "warning") + ": " + f.message);
}

void LintCounts::Add(const LintFinding& finding) { ++(finding.error ? errors : warnings); }

std::string LintCounts::Summary() const {
  const auto count = [](std::size_t n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
  };
  return "checked " + count(files, "file") + ", " + count(lines, "line") + ": " +
         count(errors, "error") + ", " + count(warnings, "warning");
}

int LintCommand(const std::string& dir, std::ostream& out) {
  LintCounts counts;
  for (const LintFinding& f : LintResources(dir, &counts)) {
    out << FormatFinding(f) << "\n";
    counts.Add(f);
  }
  out << counts.Summary() << "\n";
  return counts.errors > 0 ? 1 : 0;
}
