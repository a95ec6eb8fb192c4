#pragma once
// `kamishibai-tool new DIR`: a small story folder for a first-time writer, that plays and lints
// clean: one scene, two faces, a choice, the label table and the menu file, each commented.
// The story is a copy of the starter folder the tool is installed with. DIR must not exist yet or
// be empty, so nothing a writer made is overwritten.

#include <iosfwd>
#include <string>

int NewStoryCommand(const std::string& dir, const std::string& starterDir, std::ostream& out,
                    std::ostream& err);
