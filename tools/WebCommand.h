#pragma once
// `kamishibai-tool web STORY_DIR -o SITE_DIR [--server-url URL] [--runtime DIR]`: a static site
// that plays the story in a browser.
//
// The site is the player's web runtime (index.html, kamishibai.js, kamishibai.wasm, built once
// by scripts/web.sh) and the story as its data: the story built as `build` builds it and the
// built-in pictures, each one ZIP archive, and the fonts. The Japanese font is cut down to the
// characters that the story's sources, the built-in resources and the player's own texts use
// (with pyftsubset, from fonttools); the Latin and Thai fonts, which downloaded languages need
// whole, are copied. site.json names the files and the flags the site adds (--server-url). The
// sizes are printed. Every problem is one line on `err` and exit status 1.

#include <iosfwd>
#include <string>

struct WebSiteOptions {
  std::string storyDir;
  std::string outDir;
  std::string serverUrl;   ///< The content server for the menu's language change, if any.
  std::string runtimeDir;  ///< Default: "web" beside the built-in resources.
};

int WebCommand(const WebSiteOptions& options, std::ostream& out, std::ostream& err);
