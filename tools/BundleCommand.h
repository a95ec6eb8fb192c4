#pragma once
// `kamishibai-tool bundle CONTENT_DIR -o OUT_DIR --platform and|ios|mac`: content bundles and the
// server bundle list.
//
// Each folder of CONTENT_DIR is one bundle, named as on the server ("scn_en", "bg"), holding a
// resource tree or a story folder (built as `build` builds it). Each becomes
// OUT_DIR/<platform>/<name>.lumoxweb, a ZIP with its files in path order and one fixed time; the
// list OUT_DIR/<platform>/<platform>.txt (name, tab, stamp, tab, size, line feed) is written last,
// in one step. A rebuild keeps the stamp of a bundle whose bytes did not change and gives a changed
// one a larger stamp (minutes since 2000). A name that is not a plain file name, or whose "_"
// suffix is no language code, is refused, and so is a folder without bundle folders (a story
// folder given by mistake). Before anything is written every bundle is linted as a player mounts
// it: together with the bundles mounted beside it (the shared ones and those of its language)
// over the built-in resources, so that a story may name a picture of a sibling bundle; an error
// stops the command. Every problem is "file:line: error: message" on `err` and exit status 1.

#include <iosfwd>
#include <string>

int BundleCommand(const std::string& contentDir, const std::string& outDir,
                  const std::string& platform, std::ostream& err);
