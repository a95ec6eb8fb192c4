#pragma once
// The text files a writer saves (scenario sources, the label table, the menu file) as every tool
// and the player read them: UTF-8 with line feeds.
//
// An editor's habits are undone with one warning per file: a UTF-8 byte order mark is left out
// and CR LF line ends are read as LF. A file in another encoding is one error naming the
// encoding it most likely is, and gives no text, so that no later message quotes its bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/Lint.h"

/// The text of a source file's bytes; findings are named `file`.
std::optional<std::string> SourceText(std::string bytes, const std::string& file,
                                      std::vector<LintFinding>& findings);

/// What bytes that are not UTF-8 most likely are ("UTF-16 LE", "Shift_JIS", …); nothing when
/// they are UTF-8.
std::optional<std::string> LikelyEncoding(std::span<const std::uint8_t> bytes);

/// The error about bytes that are not UTF-8, at the line of the first byte that is not (line 1
/// for the wide encodings, whose line feeds are not single bytes).
LintFinding NotUtf8(std::span<const std::uint8_t> bytes, const std::string& file,
                    const std::string& encoding);

/// Whether bytes are UTF-8 text: when not, one error names the encoding they most likely are; a
/// NUL byte in UTF-8 text is a warning at its line, and the text is read as it stands.
bool ReadableUtf8(std::span<const std::uint8_t> bytes, const std::string& file,
                  std::vector<LintFinding>& findings);

/// The warning about lines that end with a carriage return before their line feed, at the first
/// such line; nothing when there is none. `kept` says whether the reader keeps the carriage
/// returns (a packed scenario is read as it was packed) or drops them (a source).
std::optional<LintFinding> CarriageReturns(std::string_view text, const std::string& file,
                                           bool kept);
