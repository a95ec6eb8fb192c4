// A story folder's sources as a writer may leave them: the input, split at lines "--", becomes
// scn1.txt, GStrings.txt and KPW_menu.txt of a folder, which is packed and linted as the player
// and `kamishibai-tool lint` read it. Every finding names a file and a line from 1 and prints as
// one line without control bytes, and every scenario that packs decodes back to its source as
// the reader reads it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "scenario/ScnFile.h"
#include "tools/Lint.h"
#include "tools/SourceText.h"
#include "tools/StoryFolder.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("ks-fuzz-story-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

void Write(const std::string& name, std::string_view text) {
  std::ofstream(Folder() / name, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const char* names[] = {"scn1.txt", "GStrings.txt", "KPW_menu.txt"};
  for (const char* name : names) {
    const std::size_t split = input.find("\n--\n");
    if (input.empty()) fs::remove(Folder() / name);
    else Write(name, input.substr(0, split));
    input = split == std::string_view::npos ? std::string_view() : input.substr(split + 4);
  }
  const StorySources story = PackStory(Folder());
  if (const auto it = story.files.find(ScnResourceName(1)); it != story.files.end()) {
    std::string error, source;
    const auto decoded = DecodeScnFile(it->second, 1, error);
    std::ifstream in(Folder() / names[0], std::ios::binary);
    source.assign(std::istreambuf_iterator<char>(in), {});
    // What packs is the source as the reader reads it: line feeds, no byte order mark.
    std::vector<LintFinding> ignored;
    const std::optional<std::string> read = SourceText(source, names[0], ignored);
    if (!decoded || !read || std::string(decoded->bytes.begin(), decoded->bytes.end()) != *read)
      __builtin_trap();
  }
  for (const LintFinding& f : LintResources(Folder().string())) {
    if (f.file.empty() || f.line < 1) __builtin_trap();
    for (const char c : FormatFinding(f))
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
  }
  return 0;
}
