// Random text through the line reader, one line at a time: every input gives a statement or a
// malformed result, never a crash, and the offsets and columns it reports lie inside the line.
#include "scenario/ScnLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const scn::ScnLine read = scn::ReadLine(line);
  const auto inside = [&](int column) {
    if (column < 1 || static_cast<std::size_t>(column) > line.size() + 1) std::abort();
  };
  if (const auto* bad = std::get_if<scn::Malformed>(&read.statement)) inside(bad->column);
  if (const auto* faces = std::get_if<scn::Faces>(&read.statement); faces && faces->bad)
    inside(faces->bad->column);
  if (const auto* d = std::get_if<scn::Dialogue>(&read.statement)) {
    if (d->bad) inside(d->bad->column);
    for (const scn::Token& t : d->tokens)
      if (t.at >= t.end || t.end > d->text.size() || d->text[t.at] != '[') std::abort();
  }
  if (const auto* c = std::get_if<scn::Choice>(&read.statement))
    for (const auto& entry : c->entries) scn::ReadChoice(entry);
  return 0;
}
