#!/usr/bin/env bash
# Builds the player and plays the demo: in a window when a display is available, otherwise
# headless with autoplay (the splash, the title, where it picks part one, and part one), writing
# screenshots and a transcript into the folder it names. Only the player is built (with the tool
# that builds the story's resources and the language bundles), not the tests.
#
# The demo's language bundles are served on a free port of 127.0.0.1 for as long as the player
# runs, and the player is pointed at that server, so the menu's language change works with no
# set-up.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default kamishibai ks_demo_bundles

served=$(mktemp)
build/bin/kamishibai-tool serve build/demo-bundles --port 0 >"$served" &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$served"' EXIT
for _ in $(seq 100); do
  [ -s "$served" ] && break
  kill -0 "$server" 2>/dev/null || { echo "play: the content server did not start" >&2; exit 1; }
  sleep 0.05
done
url=$(head -n 1 "$served")
echo "play: language bundles served at $url"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  build/bin/kamishibai --server-url "$url" "$@"
  exit
fi
out=${KAMISHIBAI_PLAY_DIR:-play-output}
mkdir -p "$out/shots"
echo "play: no display; playing headless with autoplay into $out/"
build/bin/kamishibai --headless --autoplay=1 --dt 0.0167 --until-idle --server-url "$url" \
  --data-dir "$out/data" --transcript "$out/transcript.jsonl" \
  --screenshot-every 120 "$out/shots" --screenshot "$out/last.png" "$@"
echo "play: transcript $out/transcript.jsonl, screenshots $out/shots/ and $out/last.png"
