#pragma once
// `kamishibai-tool pack` and `unpack`: scenario text to the files the player reads, and back.
//
// Every problem is one line "file:line: error: message" on `err` and exit status 1.

#include <iosfwd>
#include <optional>
#include <string>

/// Writes DIR/scnN_c and DIR/scnN_lnum from a scenario text.
int PackCommand(const std::string& scenarioPath, int fileNumber, const std::string& outDir,
                std::ostream& err);
/// Prints the scenario text of a packed file, byte for byte. Without a file number it is taken
/// from a name "scnN_c". Text that is not scenario text (UTF-8 without control characters other
/// than tab, CR and LF, its first line a line type, a tab and arguments) is not printed: it is
/// what a wrong file number makes of a file, and the error says so.
int UnpackCommand(const std::string& packedPath, std::optional<int> fileNumber, std::ostream& out,
                  std::ostream& err);

/// N of a file named "scnN_c" (any folder), as the player names its scenario files.
std::optional<int> FileNumberFromName(const std::string& path);
