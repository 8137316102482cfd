#!/usr/bin/env bash
# Builds the application and runs it on the headless desktop with the shipped example scenario.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Only the bundle: the executable, the framework it loads and the resources they read.
scripts/build.sh dev velmora_mac_app velmora_bundle_resources
scenario="${1:-examples/keynote-five-slides.json}"
app=build/dev/Velmora.app/Contents/MacOS/velmora_mac_app
if [ -f "$scenario" ]; then
  VELMORA_DESKTOP="$scenario" exec "$app"
else
  exec "$app"
fi
