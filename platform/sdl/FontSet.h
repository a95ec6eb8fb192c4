#pragma once
// The fonts text is drawn with, found through fontconfig: DejaVu Sans for Latin, the Japanese and
// Thai fonts fontconfig picks for those languages, and any font that covers a character none of
// them has. fontconfig starts when the first text is laid out, not with the backend: its
// configuration and cache cost about a tenth of the start-up, and the first frames show no text.
// Opened fonts are kept per face, pixel size and style. Main thread only.

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace plat {

class FontSet {
 public:
  FontSet() = default;
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  /// False when not even the Latin font was found (text then draws nothing).
  bool usable();
  /// The face to draw `codepoint` with; characters shared by scripts stay in `previous`.
  int faceFor(char32_t codepoint, int previous);
  /// The font of a face at a pixel size and style; nullptr (logged once) when it cannot open.
  TTF_Font* font(int face, int pixelSize, bool bold, bool italic);

 private:
  struct Face {
    std::string file;
    FcCharSet* charset = nullptr;
    bool thai = false;
  };
  /// Starts fontconfig and finds the three faces, once.
  void load();
  int addFace(const char* pattern);
  int faceCovering(char32_t codepoint);
  bool covers(int face, char32_t codepoint) const;

  static inline int liveSets_ = 0;
  bool loaded_ = false;
  std::vector<Face> faces_;
  int latin_ = -1, japanese_ = -1, thai_ = -1;
  std::unordered_map<char32_t, int> fallback_;
  std::map<std::tuple<int, int, int>, TTF_Font*> fonts_;
};

}  // namespace plat
