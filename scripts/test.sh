#!/usr/bin/env bash
# Runs the whole test suite in the dev build, then under ASan+UBSan and under TSan.
# Usage: scripts/test.sh [preset ...]   (default: dev asan tsan)
#
# Every test runs once: a test that fails fails the run, the end-to-end tests included (they wait
# for the events they check, with bounds generous enough for a loaded machine, so a failure is a
# fault to look at, not noise to retry away). The last line adds up every preset's tests: those
# that passed, those skipped (a test that skips itself, or one disabled) and those that failed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
presets=("$@")
((${#presets[@]})) || presets=(dev asan tsan)
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
passed=0
skipped=0
failed=0
failed_presets=()
for preset in "${presets[@]}"; do
  echo "=== $preset ==="
  scripts/build.sh "$preset"
  # A few more test processes than cores: many tests wait on child processes or pipes.
  ctest_status=0
  ctest --preset "$preset" -j "$(($(nproc) + 2))" --no-tests=error 2>&1 | tee "$log" || ctest_status=$?
  # ctest's closing line: "NN% tests passed, F tests failed out of T".
  summary="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)"
  if [ -n "$summary" ]; then
    read -r preset_failed preset_total < <(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/' <<<"$summary")
  else
    # No closing line (no test found, ctest could not run): one failure, so the total never
    # reads as clean.
    preset_failed=1 preset_total=1
  fi
  # ctest counts a skipped test among the passed ones, and leaves a disabled one out of its total;
  # both are listed under "The following tests did not run:", one line each.
  read -r preset_skipped preset_disabled < <(awk '
    /^The following tests did not run:/ { listing = 1; next }
    listing && !/^[[:space:]]+[0-9]+ - / { listing = 0 }
    listing && /\(Skipped\)[[:space:]]*$/ { skipped++ }
    listing && /\(Disabled\)[[:space:]]*$/ { disabled++ }
    END { print skipped + 0, disabled + 0 }' "$log")
  ((ctest_status == 0 && preset_failed == 0)) || failed_presets+=("$preset")
  passed=$((passed + preset_total - preset_failed - preset_skipped))
  skipped=$((skipped + preset_skipped + preset_disabled))
  failed=$((failed + preset_failed))
done
if ((${#failed_presets[@]})); then
  echo "=== FAILED in: ${failed_presets[*]} ==="
fi
echo "tests: $passed passed, $skipped skipped, $failed failed"
((${#failed_presets[@]} == 0))
