#!/usr/bin/env bash
# Installs what is missing, builds a preset (default: dev) and runs every test of it.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
# Every board of the three packs once more, so the log shows what the proofs cost in this build.
"build/$preset/src/tools/levels/tessarin-levels" check data/boards/beginner.txt data/boards/easy.txt data/boards/normal.txt
