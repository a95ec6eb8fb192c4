#!/usr/bin/env bash
# Builds the player and plays the demo: in a window when a display is available, otherwise
# headless with autoplay (the splash, the title, where it picks part one, and part one), writing
# screenshots and a transcript into the folder it names. Only the player is built (with the tool
# that builds the story's resources), not the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default kamishibai
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/kamishibai "$@"
fi
out=${KAMISHIBAI_PLAY_DIR:-play-output}
mkdir -p "$out/shots"
echo "play: no display; playing headless with autoplay into $out/"
build/bin/kamishibai --headless --autoplay=1 --dt 0.0167 --until-idle \
  --data-dir "$out/data" --transcript "$out/transcript.jsonl" \
  --screenshot-every 120 "$out/shots" --screenshot "$out/last.png" "$@"
echo "play: transcript $out/transcript.jsonl, screenshots $out/shots/ and $out/last.png"
