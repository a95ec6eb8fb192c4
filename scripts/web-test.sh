#!/usr/bin/env bash
# The web build's tests: builds the site (scripts/web.sh), plays the demo under node and compares
# its transcript with the desktop player's byte for byte, then drives the page in headless
# Chromium (tests/web/page-test.js). Usage: scripts/web-test.sh [FIGURES.json]
set -euo pipefail
cd "$(dirname "$0")/.."
figures=${1:-}
started=$SECONDS
# The desktop player to compare with and the demo's bundles for the content server.
scripts/setup.sh default kamishibai kamishibai-tool ks_demo_bundles >/dev/null
scripts/web.sh >/dev/null
echo "web-test: site built ($((SECONDS - started)) s)"

# The same story, the same frames: the same transcript. Each run gets a data folder of its own.
temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
for policy in 1 2 last; do
  flags=(--headless --dt 0.0167 --until-idle "--autoplay=$policy" --transcript -)
  build/bin/kamishibai "${flags[@]}" --data-dir "$temp/desktop-$policy" >"$temp/desktop.jsonl"
  node --no-experimental-fetch build-web/site/kamishibai.js "${flags[@]}" >"$temp/node.jsonl"
  if ! cmp -s "$temp/desktop.jsonl" "$temp/node.jsonl"; then
    echo "web-test: FAILED: --autoplay=$policy under node differs from the desktop player:" >&2
    diff "$temp/desktop.jsonl" "$temp/node.jsonl" | head -20 >&2
    exit 1
  fi
  echo "web-test: ok node transcript --autoplay=$policy ($(wc -l <"$temp/node.jsonl") events)"
done

# Debian's Chromium, and playwright-core from npm in a cache folder outside the tree.
missing=()
dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed" ||
  missing+=(chromium)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -o DPkg::Lock::Timeout=600 \
    "${missing[@]}" >/dev/null
fi
playwright_version=1.66.1
modules=${KS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kamishibai-web}/node-$playwright_version
if [ ! -f "$modules/node_modules/playwright-core/package.json" ]; then
  mkdir -p "$modules"
  npm install --no-audit --no-fund --prefix "$modules" "playwright-core@$playwright_version" \
    >/dev/null
fi
PLAYWRIGHT_CORE=$modules/node_modules/playwright-core CHROMIUM=/usr/bin/chromium \
  node tests/web/page-test.js build-web/site build/demo-bundles build/bin ${figures:+"$figures"}
echo "web-test: done ($((SECONDS - started)) s)"
