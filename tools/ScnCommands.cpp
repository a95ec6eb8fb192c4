#include "tools/ScnCommands.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "scenario/ScnFile.h"
#include "tools/ScnPacker.h"

namespace {

bool WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  bytes = std::move(buffer).str();
  return !in.bad();
}

namespace {

bool ReadInput(const std::string& path, std::string& bytes, std::ostream& err) {
  if (ReadWholeFile(path, bytes)) return true;
  err << path << ":1: error: cannot read the file\n";
  return false;
}

}  // namespace

int PackCommand(const std::string& scenarioPath, int fileNumber, const std::string& outDir,
                std::ostream& err) {
  std::string text;
  if (!ReadInput(scenarioPath, text, err)) return 1;
  std::string error;
  std::optional<PackedScn> packed = PackScn(text, fileNumber, error);
  if (!packed) {
    err << scenarioPath << ":" << ScnPackErrorLine(text) << ": error: " << error << "\n";
    return 1;
  }
  const std::filesystem::path dir(outDir);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string stem = "scn" + std::to_string(fileNumber);
  for (const auto& [name, bytes] :
       {std::pair{stem + "_c", &packed->scnC}, std::pair{stem + "_lnum", &packed->scnLnum}}) {
    if (!WriteWholeFile(dir / name, *bytes)) {
      err << (dir / name).string() << ":1: error: cannot write the file\n";
      return 1;
    }
  }
  return 0;
}

int UnpackCommand(const std::string& packedPath, int fileNumber, std::ostream& out,
                  std::ostream& err) {
  std::string base64;
  if (!ReadInput(packedPath, base64, err)) return 1;
  std::string error;
  std::optional<ScnDecoded> decoded = DecodeScnFile(base64, fileNumber, error);
  if (!decoded) {
    err << packedPath << ":1: error: " << error << "\n";
    return 1;
  }
  if (decoded->zeroFilled) err << packedPath << ":1: warning: " << kZeroFilledWarning << "\n";
  out.write(reinterpret_cast<const char*>(decoded->bytes.data()),
            static_cast<std::streamsize>(decoded->bytes.size()));
  return out ? 0 : 1;
}
