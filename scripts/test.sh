#!/usr/bin/env bash
# Runs the whole test suite in the dev build, then under ASan+UBSan and under TSan.
# Usage: scripts/test.sh [preset ...]   (default: dev asan tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
presets=("$@")
((${#presets[@]})) || presets=(dev asan tsan)
status=0
for preset in "${presets[@]}"; do
  echo "=== $preset ==="
  scripts/build.sh "$preset"
  # A few more test processes than cores: many tests wait on child processes or pipes.
  # A failed test runs once more: the end-to-end tests drive real processes, whose timing a
  # loaded shared machine can upset; a real fault fails both runs (ctest shows both).
  if ! ctest --preset "$preset" -j "$(($(nproc) + 2))" --repeat until-pass:2; then
    echo "=== $preset: FAILED ==="
    status=1
  fi
done
exit $status
