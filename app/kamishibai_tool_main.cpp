// kamishibai-tool: the authoring tool (pack, unpack, lint, build, map, bundle, serve, web, po,
// new, lsp).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Resources.h"
#include "platform/Utf8.h"
#include "tools/BundleCommand.h"
#include "tools/Lint.h"
#include "tools/LintLanguages.h"
#include "tools/LspServer.h"
#include "tools/NewStory.h"
#include "tools/PoCommand.h"
#include "tools/ScnCommands.h"
#include "tools/ServeCommand.h"
#include "tools/StoryFolder.h"
#include "tools/StoryMap.h"
#include "tools/WebCommand.h"

namespace {

constexpr const char* kUsage =
    "usage: kamishibai-tool <command>\n"
    "  pack SCENARIO.txt --file-number N -o DIR\n"
    "  unpack scnN_c [--file-number N]   (N from the name when absent)\n"
    "  lint [STORY_OR_RESOURCE_DIR ...]\n"
    "  build STORY_DIR -o RES_DIR\n"
    "  map STORY_OR_RESOURCE_DIR -o OUT.json|OUT.dot|OUT.svg\n"
    "  bundle CONTENT_DIR -o OUT_DIR --platform and|ios|mac\n"
    "  serve DIR --port P [--rate BYTES_PER_SECOND] [--stop-after SECONDS]\n"
    "  web STORY_DIR -o SITE_DIR [--server-url URL] [--runtime DIR]\n"
    "  po export STORY_DIR -o FILE.pot\n"
    "  po import FILE.po STORY_DIR -o NEW_STORY_DIR\n"
    "  new DIR\n"
    "  lsp [STORY_DIR]   (a language server on stdin and stdout; default: the editor's folder)\n"
    "  --help, --version\n";

// The built-in story: its sources in a source checkout, else the resources installed beside the
// tool.
std::string BuiltInStory() {
  // The error_code overload makes a missing or unreadable folder come back as false instead of
  // throwing, so the installed copy is tried next.
  std::error_code ec;
  if (std::filesystem::is_directory(KS_STORY_DIR, ec)) return KS_STORY_DIR;
  return plat::Resources::builtInDir() + "/story";
}

// The folder `new` copies, found the same way.
std::string StarterStory() {
  std::error_code ec;
  if (std::filesystem::is_directory(KS_STARTER_DIR, ec)) return KS_STARTER_DIR;
  return plat::Resources::builtInDir() + "/starter";
}

int Usage() {
  std::fputs(kUsage, stderr);
  return 1;
}

// The whole text must be the number: "80x" stops before the end and gives nullopt, as do an empty
// string, an overflow of T and a negative value.
template <class T = int>
std::optional<T> ParseNumber(std::string_view s) {
  T v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}

// The positional arguments and the values of the options.
struct Args {
  std::vector<std::string> positional;
  std::optional<int> fileNumber;
  std::string outDir;
  std::string platform;
  std::string serverUrl;
  std::string runtime;
  std::optional<int> port;
  std::uint64_t rate = 0;
  double stopAfter = 0;
  bool ok = true;
  std::string error;  ///< Why the first option that failed did, for the line before the usage.
};

// Marks the arguments as failed with the reason of the first failure.
void Refuse(Args& args, std::string reason) {
  if (args.ok) args.error = std::move(reason);
  args.ok = false;
}

Args ParseArgs(int argc, char** argv) {
  Args args;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    const bool takesValue = a == "--file-number" || a == "-o" || a == "--platform" ||
                            a == "--port" || a == "--rate" || a == "--stop-after" ||
                            a == "--server-url" || a == "--runtime";
    if (takesValue && i + 1 < argc) {
      const std::string_view v = argv[++i];
      if (a == "-o") args.outDir = v;
      else if (a == "--platform") args.platform = v;
      else if (a == "--server-url") args.serverUrl = v;
      else if (a == "--runtime") args.runtime = v;
      else if (a == "--file-number") {
        args.fileNumber = ParseNumber(v);
        if (!args.fileNumber)
          Refuse(args, "--file-number is a whole number, not \"" + std::string(v) + "\"");
      } else if (a == "--port") {
        args.port = ParseNumber(v);
        if (!args.port || *args.port > 65535)
          Refuse(args, "--port is a port from 0 to 65535, not \"" + std::string(v) + "\"");
      } else if (a == "--rate") {
        auto rate = ParseNumber<std::uint64_t>(v);
        if (!rate)
          Refuse(args,
                 "--rate is a whole number of bytes a second, not \"" + std::string(v) + "\"");
        args.rate = rate.value_or(0);
      } else {
        auto seconds = ParseNumber<double>(v);
        if (!seconds)
          Refuse(args, "--stop-after is a number of seconds, not \"" + std::string(v) + "\"");
        args.stopAfter = seconds.value_or(0);
      }
    } else if (a.starts_with("-")) {
      Refuse(args,
             takesValue ? std::string(a) + " needs a value" : "unknown option " + std::string(a));
    } else {
      args.positional.emplace_back(a);
    }
  }
  return args;
}

int Run(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::puts("kamishibai-tool " KS_VERSION);
    return 0;
  }
  const Args args = ParseArgs(argc, argv);
  if (!args.ok) {
    std::fprintf(stderr, "kamishibai-tool: %s\n", plat::printable(args.error).c_str());
    return Usage();
  }
  if (command == "pack" && args.positional.size() == 1 && args.fileNumber && !args.outDir.empty())
    return PackCommand(args.positional[0], *args.fileNumber, args.outDir, std::cerr);
  if (command == "unpack" && args.positional.size() == 1 && args.outDir.empty())
    return UnpackCommand(args.positional[0], args.fileNumber, std::cout, std::cerr);
  if (command == "lint" && args.positional.size() <= 1 && !args.fileNumber && args.outDir.empty())
    return LintCommand(args.positional.empty() ? BuiltInStory() : args.positional[0], std::cout);
  if (command == "lint" && !args.fileNumber && args.outDir.empty())
    return LintLanguagesCommand(args.positional, std::cout);
  if (command == "build" && args.positional.size() == 1 && !args.fileNumber && !args.outDir.empty())
    return BuildCommand(args.positional[0], args.outDir, std::cerr);
  if (command == "map" && args.positional.size() == 1 && !args.fileNumber && !args.outDir.empty())
    return MapCommand(args.positional[0], args.outDir, std::cerr);
  if (command == "bundle" && args.positional.size() == 1 && !args.outDir.empty() &&
      !args.platform.empty())
    return BundleCommand(args.positional[0], args.outDir, args.platform, std::cerr);
  const auto& p = args.positional;
  if (command == "po" && p.size() == 2 && p[0] == "export" && !args.outDir.empty())
    return PoExportCommand(p[1], args.outDir, std::cout, std::cerr);
  if (command == "po" && p.size() == 3 && p[0] == "import" && !args.outDir.empty())
    return PoImportCommand(p[1], p[2], args.outDir, std::cout, std::cerr);
  if (command == "new" && p.size() == 1 && args.outDir.empty())
    return NewStoryCommand(p[0], StarterStory(), std::cout, std::cerr);
  if (command == "serve" && args.positional.size() == 1 && args.port)
    return ServeCommand(args.positional[0], *args.port, args.rate, args.stopAfter, std::cout,
                        std::cerr);
  if (command == "lsp" && args.positional.size() <= 1 && !args.fileNumber && args.outDir.empty())
    return lsp::LspCommand(args.positional.empty() ? "" : args.positional[0], 0, 1);
  if (command == "web" && args.positional.size() == 1 && !args.outDir.empty())
    return WebCommand({args.positional[0], args.outDir, args.serverUrl, args.runtime}, std::cout,
                      std::cerr);
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::filesystem::filesystem_error& e) {
    // A file-system call that was not asked for its error still ends in one line.
    std::fprintf(stderr, "kamishibai-tool: \"%s\": %s\n", e.path1().c_str(),
                 e.code().message().c_str());
    return 1;
  }
}
