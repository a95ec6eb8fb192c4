#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then once more under ASan+UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
scripts/setup.sh default
scripts/format-check.sh
ctest --preset default -j "$jobs"
scripts/setup.sh asan
ctest --preset asan -j "$jobs"
# The player for browsers: its build, the demo under node, the page in headless Chromium.
scripts/web-test.sh
