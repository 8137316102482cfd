#!/usr/bin/env bash
# Configures and builds one preset (default: dev): every target, or only the targets named.
# Usage: scripts/build.sh [preset [target ...]]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
(($#)) && shift
targets=()
(($#)) && targets=(--target "$@")
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" "${targets[@]}"
