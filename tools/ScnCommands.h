#pragma once
// `kamishibai-tool pack` and `unpack`: scenario text to the files the player reads, and back.
//
// Every problem is one line "file:line: error: message" on `err` and exit status 1.

#include <iosfwd>
#include <string>

/// Writes DIR/scnN_c and DIR/scnN_lnum from a scenario text.
int PackCommand(const std::string& scenarioPath, int fileNumber, const std::string& outDir,
                std::ostream& err);
/// Prints the scenario text of a packed file, byte for byte.
int UnpackCommand(const std::string& packedPath, int fileNumber, std::ostream& out,
                  std::ostream& err);

/// A whole file's bytes, or nothing when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
