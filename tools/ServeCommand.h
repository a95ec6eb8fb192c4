#pragma once
// `kamishibai-tool serve DIR --port P [--rate B] [--stop-after S]`: a static file server on
// 127.0.0.1 for trying content delivery locally.
//
// GET and HEAD of a regular file under DIR answer 200 with its Content-Length; anything else
// (a missing file, a folder, a path with "." or ".." segments, one that leaves DIR through a
// link) answers 404. Port 0 takes a free port. The first line on `out` is the base URL
// ("http://127.0.0.1:PORT/"). `rate` > 0 sends bodies at about that many bytes a second. It runs
// until SIGINT or SIGTERM, or for `stopAfter` seconds when that is above 0. Every answer allows
// any origin (Access-Control-Allow-Origin: *), so a page served elsewhere can download from it;
// pages, scripts and wasm go with their content types, so a site made by `web` plays from it.

#include <cstdint>
#include <iosfwd>
#include <string>

int ServeCommand(const std::string& dir, int port, std::uint64_t rate, double stopAfter,
                 std::ostream& out, std::ostream& err);
