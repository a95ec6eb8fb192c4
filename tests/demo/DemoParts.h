#pragma once
// The demo game's story folders and its parts in every language, for the demo's tests.

#include <string>
#include <vector>

namespace demo {

inline std::string StoryDir(const std::string& lang) {
  return std::string(KS_TEST_DATA_DIR) + "/../../story/" + lang;
}

struct Part {
  std::string lang;
  int fileNumber;
};

inline std::vector<Part> AllParts() {
  std::vector<Part> parts;
  for (const char* lang : {"jp", "en", "th"})
    for (int n = 1; n <= 3; ++n) parts.push_back({lang, n});
  return parts;
}

/// The name of a parameterised test of one part: "en_File2".
inline std::string PartName(const Part& part) {
  return part.lang + "_File" + std::to_string(part.fileNumber);
}

}  // namespace demo
