// What an editor may send the language server: bytes framed into messages by their
// "Content-Length" headers, each handled by a server for a small story folder, fed in pieces of
// the sizes the first byte picks. Every answer is a whole JSON message; nothing else comes out.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "tools/LspProtocol.h"
#include "tools/LspServer.h"
#include "tools/PictureSize.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
  static const fs::path dir = [] {
    // A fixed name, which the seeds' URIs use; runs side by side write the same files.
    fs::path d = fs::temp_directory_path() / "ks-fuzz-lsp";
    fs::create_directories(d / "lumoxImg/bg");
    std::ofstream(d / "scn1.txt") << "1\t1,朝,room1\n3\tAsmile.e1.m1\n4\tA\tあ[4 2]\n6\t①&1#②&0\n"
                                     "7\t1\t0\t= 1\t2\n8\t1\t0#1#2#3#4#5\n10\t0\t1\n5\t0\n";
    std::ofstream(d / "GStrings.txt") << "?\t#FFFFFF\t#000000\t？\nA\t#FFC2D1\t#8A3050\tあかり\n\n"
                                         "①\tはい\n②\t#いいえ\n";
    std::ofstream(d / "lumoxImg/bg/room1.svg") << "<svg width='768' height='1148'>";
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  lsp::LspServer server(Folder().string(), [](const std::string& body) {
    if (nlohmann::json::parse(body, nullptr, false).is_discarded()) __builtin_trap();
  });
  lsp::LspFramer framer;
  for (std::size_t at = 0; at < input.size() && !server.Exited(); at += piece) {
    framer.Feed(input.substr(at, piece));
    while (auto next = framer.Next()) {
      if (const auto* body = std::get_if<std::string>(&*next)) {
        server.Handle(*body);
        ReadPictureSize(*body);
      }
    }
  }
  return 0;
}
