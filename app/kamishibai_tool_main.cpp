// kamishibai-tool: the authoring tool (pack, unpack, lint, build, map).
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/Lint.h"
#include "tools/ScnCommands.h"
#include "tools/StoryFolder.h"
#include "tools/StoryMap.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kamishibai-tool <command>\n"
               "  pack SCENARIO.txt --file-number N -o DIR\n"
               "  unpack scnN_c --file-number N\n"
               "  lint [STORY_OR_RESOURCE_DIR]\n"
               "  build STORY_DIR -o RES_DIR\n"
               "  map STORY_OR_RESOURCE_DIR -o OUT.json|OUT.dot|OUT.svg\n");
  return 1;
}

std::optional<int> ParseNumber(std::string_view s) {
  int v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// The positional arguments and the values of --file-number and -o.
struct Args {
  std::vector<std::string> positional;
  std::optional<int> fileNumber;
  std::string outDir;
  bool ok = true;
};

Args ParseArgs(int argc, char** argv) {
  Args args;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    if ((a == "--file-number" || a == "-o") && i + 1 < argc) {
      const std::string_view v = argv[++i];
      if (a == "-o") args.outDir = v;
      else if (!(args.fileNumber = ParseNumber(v))) args.ok = false;
    } else if (a.starts_with("-")) {
      args.ok = false;
    } else {
      args.positional.emplace_back(a);
    }
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view command = argv[1];
  const Args args = ParseArgs(argc, argv);
  if (!args.ok) return Usage();
  if (command == "pack" && args.positional.size() == 1 && args.fileNumber && !args.outDir.empty())
    return PackCommand(args.positional[0], *args.fileNumber, args.outDir, std::cerr);
  if (command == "unpack" && args.positional.size() == 1 && args.fileNumber)
    return UnpackCommand(args.positional[0], *args.fileNumber, std::cout, std::cerr);
  if (command == "lint" && args.positional.size() <= 1 && !args.fileNumber && args.outDir.empty())
    return LintCommand(args.positional.empty() ? KS_STORY_DIR : args.positional[0], std::cout);
  if (command == "build" && args.positional.size() == 1 && !args.fileNumber && !args.outDir.empty())
    return BuildCommand(args.positional[0], args.outDir, std::cerr);
  if (command == "map" && args.positional.size() == 1 && !args.fileNumber && !args.outDir.empty())
    return MapCommand(args.positional[0], args.outDir, std::cerr);
  return Usage();
}
