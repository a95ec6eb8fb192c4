#pragma once
// `kamishibai-tool po export` and `po import`: a story's texts to a gettext catalogue, and a
// translated catalogue back to a story folder in the other language.
//
// Export writes every text a translator translates (see StoryTexts.h) as an entry whose context
// names its file and line, with who speaks and the line before it as a comment. Import writes a
// copy of the story folder with each translated entry's text in place of the source's, so line
// indices stay as they are; an entry that is untranslated, fuzzy, or whose source text has
// changed since the export keeps the source text, and the summary says how many. A translation
// that drops or alters a bracket token, or holds a character that would split its field, is an
// error naming the entry, and nothing is written.

#include <iosfwd>
#include <string>

int PoExportCommand(const std::string& storyDir, const std::string& potPath, std::ostream& out,
                    std::ostream& err);
int PoImportCommand(const std::string& poPath, const std::string& storyDir,
                    const std::string& outDir, std::ostream& out, std::ostream& err);
