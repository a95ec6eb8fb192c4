#!/usr/bin/env bash
# Builds the player for browsers: build-web/site/ (index.html, the script, the wasm, the built-in
# story's data), ready for any static host.
#
# Installs what is missing (emscripten and the tools the library builds need), builds the
# libraries from Debian's source packages into a cache outside the source tree, keyed by their
# versions and by the recipes (a second run reuses it), then the player. The desktop build it
# uses for the writers' tool is scripts/setup.sh's.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

packages=(emscripten node-acorn gperf unicode-data fonttools dpkg-dev perl python3
  fonts-ipafont-gothic fonts-thai-tlwg fonts-dejavu-core)
scripts/install-missing.sh web "${packages[@]}"
export NODE_PATH=/usr/share/nodejs  # emcc's optimizer looks for acorn there.

# The libraries at the versions the desktop build links (their -dev packages are installed by
# scripts/setup.sh): source package and version of each.
packages_at=()
for p in libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libfreetype-dev libharfbuzz-dev \
  libsqlite3-dev zlib1g-dev libphysfs-dev libre2-dev libthai-dev libdatrie-dev libfontconfig-dev \
  libexpat1-dev; do
  packages_at+=("$(dpkg-query -W -f='${source:Package}=${source:Version}' "$p")")
done
key=$( (emcc --version | head -1; printf '%s\n' "${packages_at[@]}"; cat scripts/web-libs.sh) |
  sha256sum | cut -c1-16)
cache=${KS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kamishibai-web}/$key
if [ ! -f "$cache/done" ]; then
  echo "web: building the libraries into $cache"
  started=$SECONDS
  scripts/web-libs.sh "$cache" "${packages_at[@]}"
  # Only the installed libraries are kept: the sources and their builds are most of the space.
  rm -rf "$cache/src" "$cache/apt"
  touch "$cache/done"
  echo "web: libraries built in $((SECONDS - started)) s"
fi

# The writers' tool builds the story's resources and packs the site.
scripts/setup.sh default kamishibai-tool ks_story_resources >/dev/null
# Libraries of other versions are another configuration, found afresh.
fresh=()
grep -qsF "KS_WEB_PREFIX:PATH=$cache/prefix" build-web/CMakeCache.txt || fresh=(--fresh)
KS_WEB_PREFIX=$cache/prefix cmake --preset web "${fresh[@]}" >/dev/null
cmake --build --preset web -j "$jobs"
rm -rf build-web/site
build/bin/kamishibai-tool web story/jp --runtime build-web/runtime -o build-web/site
