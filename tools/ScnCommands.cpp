/*
 * Packs a scenario text into the pair of files scnN_c and scnN_lnum, and turns a scnN_c back into
 * text. The file number keys the scrambling, so both directions need the same one. Packing writes
 * only after the whole text has been packed in memory. Unpacking cannot know directly that the
 * number was wrong, so it tests whether the result looks like scenario text, and on failure builds
 * its message from where the number came from.
 */
#include "tools/ScnCommands.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <ostream>
#include <span>

#include "platform/Files.h"
#include "platform/Utf8.h"
#include "scenario/ScnFile.h"
#include "scenario/ScnLine.h"
#include "scenario/TextCodec.h"
#include "tools/ScnPacker.h"
#include "tools/SourceText.h"

namespace {

bool ReadInput(const std::string& path, std::string& bytes, std::ostream& err) {
  std::string reason;
  if (plat::readWholeFile(path, bytes, &reason)) return true;
  err << plat::printable(path) << ":1: error: cannot read the file: " << reason << "\n";
  return false;
}

}  // namespace

int PackCommand(const std::string& scenarioPath, int fileNumber, const std::string& outDir,
                std::ostream& err) {
  std::string bytes;
  if (!ReadInput(scenarioPath, bytes, err)) return 1;
  std::vector<LintFinding> findings;
  const std::optional<std::string> source = SourceText(std::move(bytes), scenarioPath, findings);
  // Printed before the result is tested, so warnings appear even when the text can be packed.
  for (const LintFinding& f : findings) err << FormatFinding(f) << "\n";
  if (!source) return 1;
  const std::string& text = *source;
  std::string error;
  std::optional<PackedScn> packed = PackScn(text, fileNumber, error);
  if (!packed) {
    // The line is worked out from the same text that PackScn refused: the line where the byte
    // limit falls if the text is too long, else the first line beyond the permitted number.
    err << scenarioPath << ":" << ScnPackErrorLine(text) << ": error: " << error << "\n";
    return 1;
  }
  const std::filesystem::path dir(outDir);
  // The folder is made only now, so a scenario that cannot be packed leaves nothing behind.
  if (std::string reason; !plat::makeFolder(dir.string(), &reason)) {
    err << plat::printable(outDir) << ":1: error: " << reason << "\n";
    return 1;
  }
  const std::string stem = "scn" + std::to_string(fileNumber);
  // The pairs hold pointers, so the packed contents are not copied. If the second write fails, the
  // first file stays.
  for (const auto& [name, bytes] :
       {std::pair{stem + "_c", &packed->scnC}, std::pair{stem + "_lnum", &packed->scnLnum}}) {
    if (std::string reason; !plat::writeWholeFile((dir / name).string(), *bytes, &reason)) {
      err << plat::printable((dir / name).string())
          << ":1: error: cannot write the file: " << reason << "\n";
      return 1;
    }
  }
  return 0;
}

std::optional<int> FileNumberFromName(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  // Six is the shortest possible name: "scn", one digit and "_c". The test also keeps the
  // subtraction below from going under zero. "scn12_c" has 7 characters, so 2 digits are taken
  // from index 3.
  if (name.size() < 6 || !name.starts_with("scn") || !name.ends_with("_c")) return std::nullopt;
  const std::string_view digits = std::string_view(name).substr(3, name.size() - 5);
  // Needed besides from_chars, which would accept a minus sign, as in "scn-1_c".
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // A number too large for int ends up here and gives nothing.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

namespace {

// Why decoded bytes are not scenario text, or nothing when they are. Every part starts on its
// first line, so that line must have the line grammar; a wrong file number descrambles into
// noise that fails one of these tests within its first bytes.
std::optional<std::string> NotScenarioText(std::span<const std::uint8_t> bytes) {
  // An empty scenario is valid and has no first line to test.
  if (bytes.empty()) return std::nullopt;
  const std::string text(bytes.begin(), bytes.end());
  if (const std::optional<std::size_t> bad = FirstIllFormedUtf8(bytes))
    return "bytes that are not UTF-8 at byte " + std::to_string(*bad);
  // Taking the byte as unsigned matters: where char is signed, the bytes of a non-ASCII letter
  // would be negative and count as below 0x20.
  const auto control = std::find_if(text.begin(), text.end(), [](unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F;
  });
  if (control != text.end())
    return "a control character at byte " + std::to_string(control - text.begin());
  if (!scn::ReadLine(SplitLines(text).front()).typed)
    return "line 1 is not a line type, a tab and arguments";
  return std::nullopt;
}

// What a decoding failure most likely means, given where the file number came from.
std::string LikelyCause(const std::string& path, int fileNumber, bool fromName) {
  if (fromName)
    return "the file was packed with another number than its name's " + std::to_string(fileNumber) +
           ", or is no packed scenario; give --file-number N";
  // With 3 given for "scn12_c" the message points to the 12 in the name. If the name agrees, or
  // holds no number, it can offer no better one.
  const std::optional<int> named = FileNumberFromName(path);
  if (named && *named != fileNumber)
    return "file number " + std::to_string(fileNumber) + " is likely wrong: the name says " +
           std::to_string(*named);
  return "file number " + std::to_string(fileNumber) +
         " is likely wrong, or the file is no packed scenario";
}

}  // namespace

int UnpackCommand(const std::string& packedPath, std::optional<int> fileNumber, std::ostream& out,
                  std::ostream& err) {
  // Must be noted before the number is filled in from the name, after which the two cases look
  // alike.
  const bool fromName = !fileNumber;
  if (fromName) fileNumber = FileNumberFromName(packedPath);
  if (!fileNumber) {
    err << packedPath << ":1: error: the name is not scnN_c: give --file-number N\n";
    return 1;
  }
  std::string base64;
  if (!ReadInput(packedPath, base64, err)) return 1;
  std::string error;
  std::optional<ScnDecoded> decoded = DecodeScnFile(base64, *fileNumber, error);
  // Text that is not Base64 says nothing of the number; a corrupt stream is what a wrong one
  // makes of a good file, as is noise.
  if (!decoded && !Base64Decode(base64)) {
    err << packedPath << ":1: error: " << error << "\n";
    return 1;
  }
  // A view for the test only. If the decoded bytes are "1\n" and two filling zeros, two bytes are
  // tested and all four are printed; with the zeros left in, the test would report a control
  // character.
  std::span<const std::uint8_t> text;
  if (decoded) {
    text = decoded->bytes;
    // The zeros after the tokens are the warning's business, not a sign of a wrong number.
    if (decoded->zeroFilled)
      while (!text.empty() && text.back() == 0) text = text.first(text.size() - 1);
  }
  // A failed decoding and a result that is no text are treated alike, with the decoder's own
  // message as the reason in the first case.
  const std::optional<std::string> noText =
      decoded ? NotScenarioText(text) : std::optional<std::string>(error);
  if (noText) {
    err << packedPath << ":1: error: decoded with file number " << *fileNumber
        << (fromName ? " (from the name)" : "") << ", this is no scenario text (" << *noText
        << "); " << LikelyCause(packedPath, *fileNumber, fromName) << "\n";
    return 1;
  }
  // decoded holds a value here, as a failed decoding has returned above. The warning goes to err,
  // so the printed text stays unmixed.
  if (decoded->zeroFilled) err << packedPath << ":1: warning: " << kZeroFilledWarning << "\n";
  out.write(reinterpret_cast<const char*>(decoded->bytes.data()),
            static_cast<std::streamsize>(decoded->bytes.size()));
  // A write that fails, for example on a full disk, shows only in the state of the stream.
  return out ? 0 : 1;
}
