/*
 * Copies a starter folder into a directory that is absent or empty, reporting through the two
 * streams and returning 0 on success or 1 on failure.
 */
#include "tools/NewStory.h"

#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

int NewStoryCommand(const std::string& dir, const std::string& starterDir, std::ostream& out,
                    std::ostream& err) {
  std::error_code ec;
  if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
    err << dir << ":1: error: already exists and is not an empty folder; nothing was written\n";
    return 1;
  }
  fs::create_directories(dir, ec);
  // Runs only if the folder could be made, so ec still holds the first failure for the message
  // below.
  if (!ec) fs::copy(starterDir, dir, fs::copy_options::recursive, ec);
  if (ec) {
    err << dir << ":1: error: cannot write the story folder: " << ec.message() << "\n";
    return 1;
  }
  out << dir << ": a new story folder; play it with \"kamishibai --story " << dir
      << " --watch\", check it with \"kamishibai-tool lint " << dir
      << "\" (README.txt says more)\n";
  return 0;
}
