#!/usr/bin/env bash
# Installs the Debian packages Kamishibai needs (only the missing ones) and builds a preset.
# Usage: scripts/setup.sh [PRESET [TARGET...]]
#   PRESET: "default" (the default) or "asan" for the sanitizer build; TARGETs: build only these
#   (for example "kamishibai"), not everything with the tests and benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
targets=("${@:2}")

packages=(
  build-essential cmake ninja-build pkg-config ccache clang clang-format libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libphysfs-dev libcurl4-openssl-dev
  libsqlite3-dev nlohmann-json3-dev libre2-dev libtweeny-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfontconfig-dev libharfbuzz-dev libfreetype-dev libthai-dev
  fonts-ipafont-gothic fonts-thai-tlwg fonts-dejavu-core xvfb xauth xdotool nginx-light
  librsvg2-bin imagemagick graphviz gettext neovim tmux fonttools
)
scripts/install-missing.sh setup "${packages[@]}"

cmake --preset "$preset" >/dev/null
if ((${#targets[@]})); then
  cmake --build --preset "$preset" --target "${targets[@]}"
else
  cmake --build --preset "$preset"
fi
