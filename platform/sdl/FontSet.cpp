/*
 * Chooses a font face for each character and opens it at the size and style asked for. A face is
 * an index into faces_, which only grows, so indices stay valid as keys and values of the two
 * caches. faceFor tries the previous face, then the script's own, then any that covers the
 * character; font turns the result into an open handle that the set owns and closes.
 */
#include "platform/sdl/FontSet.h"

#include <cstdio>

#include "platform/Log.h"

namespace plat {
namespace {

bool isThai(char32_t c) { return c >= 0x0E00 && c <= 0x0E7F; }

// The ranges include the ideographs Japanese shares with Chinese, so those also prefer the
// Japanese face.
bool isJapanese(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Spaces, digits, punctuation and symbols: drawn in the font of the text around them.
bool isShared(char32_t c) {
  // Setting bit 0x20 folds upper case onto lower: A (0x41) is tested as a (0x61) and is a letter,
  // while @ (0x40) becomes 0x60 and stays shared.
  if (c < 0x80) return !((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  return (c >= 0xA0 && c <= 0xBF) || (c >= 0x2000 && c <= 0x206F) || c == 0xD7 || c == 0xF7;
}

}  // namespace

void FontSet::load() {
  if (loaded_) return;
  // Set before fontconfig starts, so a failed start is not tried again, and the destructor still
  // takes back the count added below.
  loaded_ = true;
  ++liveSets_;
  if (!FcInit()) {
    logError("fontconfig could not start; text will not be drawn");
    return;
  }
  latin_ = addFace("DejaVu Sans");
  japanese_ = addFace("sans-serif:lang=ja");
  thai_ = addFace("sans-serif:lang=th");
  if (thai_ >= 0) faces_[thai_].thai = true;
  if (latin_ < 0) logError("no Latin font found through fontconfig (DejaVu Sans)");
}

FontSet::~FontSet() {
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
  for (auto& face : faces_) FcCharSetDestroy(face.charset);
  // fontconfig keeps its configuration until told to let go; the last font set that started it
  // does.
  if (loaded_ && --liveSets_ == 0) FcFini();
}

// Returns the index of the closest match, or -1. The closest font need not hold the wanted
// characters, so callers check with covers(). A file already listed keeps its index.
int FontSet::addFace(const char* patternText) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(patternText));
  if (!pattern) return -1;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return -1;
  int index = -1;
  FcChar8* file = nullptr;
  FcCharSet* charset = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
      FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch) {
    std::string path(reinterpret_cast<const char*>(file));
    for (size_t i = 0; i < faces_.size(); ++i)
      if (faces_[i].file == path) index = static_cast<int>(i);
    if (index < 0) {
      // The path and the charset belong to the match, which is destroyed below, so the face keeps
      // its own string and its own charset reference.
      faces_.push_back({path, FcCharSetCopy(charset), false});
      index = static_cast<int>(faces_.size()) - 1;
    }
  }
  FcPatternDestroy(match);
  return index;
}

bool FontSet::covers(int face, char32_t codepoint) const {
  return face >= 0 && FcCharSetHasChar(faces_[face].charset, codepoint);
}

int FontSet::faceCovering(char32_t codepoint) {
  auto found = fallback_.find(codepoint);
  if (found != fallback_.end()) return found->second;
  int face = -1;
  for (size_t i = 0; i < faces_.size() && face < 0; ++i)
    if (covers(static_cast<int>(i), codepoint)) face = static_cast<int>(i);
  if (face < 0) {
    char pattern[48];
    std::snprintf(pattern, sizeof pattern, "sans-serif:charset=%x",
                  static_cast<unsigned>(codepoint));
    int candidate = addFace(pattern);
    // A rejected candidate stays in faces_ and may serve later characters. The Latin face then
    // stands in, and the answer is cached either way, so fontconfig is asked once per character.
    face = covers(candidate, codepoint) ? candidate : latin_;
  }
  fallback_.emplace(codepoint, face);
  return face;
}

bool FontSet::usable() {
  load();
  return !faces_.empty();
}

int FontSet::faceFor(char32_t codepoint, int previous) {
  load();
  if (faces_.empty()) return 0;
  // A digit after kana stays in the Japanese face if that has it; with previous at -1 it goes to
  // the Latin one.
  if (previous >= 0 && isShared(codepoint) && covers(previous, codepoint)) return previous;
  int preferred = isThai(codepoint) ? thai_ : isJapanese(codepoint) ? japanese_ : latin_;
  if (covers(preferred, codepoint)) return preferred;
  int face = faceCovering(codepoint);
  return face >= 0 ? face : 0;
}

TTF_Font* FontSet::font(int face, int pixelSize, bool bold, bool italic) {
  load();
  if (face < 0 || face >= static_cast<int>(faces_.size())) return nullptr;
  int style = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
  auto key = std::make_tuple(face, pixelSize, style);
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second;
  TTF_Font* font = TTF_OpenFont(faces_[face].file.c_str(), pixelSize);
  if (!font) {
    logError("cannot open font " + faces_[face].file + ": " + TTF_GetError());
  } else {
    TTF_SetFontStyle(font, style);
    // Thai vowels and tone marks sit on their bases only when shaped as Thai.
    if (faces_[face].thai) TTF_SetFontScriptName(font, "Thai");
  }
  // A failed open is stored as null too, so later calls neither retry nor log again.
  fonts_.emplace(key, font);
  return font;
}

}  // namespace plat
