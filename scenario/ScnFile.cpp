/*
 * Names the scenario resources and turns a loaded file's Base64 text into plain bytes and lines.
 * The file number goes into both the name and the cipher, so a file must be decoded with the
 * number it was loaded under.
 */
#include "scenario/ScnFile.h"

#include "scenario/DeCipher.h"
#include "scenario/TextCodec.h"

std::string ScnResourceName(int fileNumber) {
  return "lumoxImg/scn_jp/scn" + std::to_string(fileNumber) + "_c";
}

std::string ScnLnumResourceName(int fileNumber) {
  return "lumoxImg/scn_jp/scn" + std::to_string(fileNumber) + "_lnum";
}

std::optional<ScnDecoded> DecodeScnFile(std::string_view base64, int fileNumber,
                                        std::string& error) {
  std::optional<std::vector<std::uint8_t>> bytes = Base64Decode(base64);
  if (!bytes) {
    error = "not valid Base64";
    return std::nullopt;
  }
  DeCipher cipher(fileNumber);
  std::optional<std::vector<std::uint8_t>> out = cipher.DecodeInPlace(*bytes);
  if (!out) {
    error = cipher.Error;
    return std::nullopt;
  }
  // A stream that ends early still succeeds; the flag leaves the warning to the caller.
  return ScnDecoded{std::move(*out), cipher.ZeroFilled};
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) break;
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  // Added even when empty, so an empty text gives one empty line.
  lines.emplace_back(text.substr(start));
  return lines;
}
