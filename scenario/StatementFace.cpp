// The face line: places faces with their entrances and exits in play, without them in the skip,
// and lint finds the pictures each face item names.
#include "scenario/ScnSteps.h"
#include "scenario/StatementUnit.h"

namespace scn {

Next Play(PlayRun& run, const Faces& faces) {
  PlaceFaces(run.e, faces, true);
  if (faces.bad) return run.Malformed(faces.bad->reason);
  return Next::Continue;
}

// Exits clear their positions at once.
std::optional<int> Skip(SkipRun& run, const Faces& faces) {
  if (faces.bad) return std::nullopt;
  PlaceFaces(run.e, faces, false);
  return run.ln + 1;
}

void Lint(LintRun& run, const Faces& faces, Flow& flow) {
  for (const FaceItem& item : faces.items) {
    if (item.single || item.look.empty() || item.p == 0 || item.key == "0") continue;
    std::string base = item.look;
    if (item.p != 3) {
      if (auto layers = ReadLayers(item.look)) {
        base = layers->base;
        run.Picture("lumoxImg/" + layers->e, "e layer");
        run.Picture("lumoxImg/" + layers->m, "m layer");
      }
    }
    run.Picture("lumoxImg/" + item.key + base, "face");
  }
  if (faces.bad) run.Bad(*faces.bad);
  flow.next = {run.next};
  flow.continues = true;
}

}  // namespace scn
