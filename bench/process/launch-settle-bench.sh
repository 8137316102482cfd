#!/usr/bin/env bash
# Time from N launches of the application at the same moment to settled roles: exactly one main
# instance and one observer (its process with --observerMode) left running. For each N, several
# rounds; prints each round's time and the median and maximum per N.
#
#   cmake --preset bench && cmake --build --preset bench
#   bench/process/launch-settle-bench.sh [--app PATH/Velmora.app] [--counts "2 3 4 5"] [--rounds R]
#                                        [--limit S]
#
# The bundle is copied (executable and Info.plist; resources linked) into a temporary folder with
# its own settings, state and runtime folders, so the registry holds only this run's instances.
# Only processes of that copy are signalled, by pid. KEEP=1 leaves the folder (with the instances'
# standard error) for inspection.
set -u

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

app="$root/build/bench/Velmora.app"
counts="2 3 4 5"
rounds=10
limit=30

usage() { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit "${1:-0}"; }

while [ $# -gt 0 ]; do
    case "$1" in
        --app) app="$2"; shift 2 ;;
        --counts) counts="$2"; shift 2 ;;
        --rounds) rounds="$2"; shift 2 ;;
        --limit) limit="$2"; shift 2 ;;
        -h|--help) usage 0 ;;
        *) echo "unknown option: $1" >&2; usage 2 >&2 ;;
    esac
done

if [ ! -x "$app/Contents/MacOS/velmora_mac_app" ]; then
    echo "no application at $app; build it first: cmake --preset bench && cmake --build --preset bench" >&2
    exit 1
fi

work="$(mktemp -d /tmp/velmora-settle-XXXXXX)"
contents="$work/Velmora.app/Contents"
mkdir -p "$contents/MacOS" "$work/runtime" "$work/config" "$work/state"
chmod 700 "$work/runtime"
cp "$app/Contents/MacOS/velmora_mac_app" "$contents/MacOS/"
ln -s "$(cd "$app/Contents" && pwd)/Frameworks" "$contents/Frameworks"
ln -s "$(cd "$app/Contents" && pwd)/Resources" "$contents/Resources"
sed "/<key>CFBundleIdentifier<\/key>/{n;s/<\/string>/.settle$$<\/string>/;}" "$app/Contents/Info.plist" \
    >"$contents/Info.plist"
exe="$contents/MacOS/velmora_mac_app"

# "pid" or "pid observer" for every live process of the copy. pgrep narrows the process table
# down first: reading every process's command line from the shell would take longer than a launch.
processes() {
    local pid args
    for pid in $(pgrep -f -- "$exe"); do
        mapfile -d '' -t args 2>/dev/null <"/proc/$pid/cmdline" || continue
        [ "${#args[@]}" -ge 1 ] && [ "${args[0]}" = "$exe" ] || continue
        if [ "${#args[@]}" -eq 2 ] && [ "${args[1]}" = "--observerMode" ]; then
            echo "$pid observer"
        else
            echo "$pid"
        fi
    done
}

cleanup() {
    local line
    while read -r line; do kill -KILL "${line%% *}" 2>/dev/null; done < <(processes)
    [ "${KEEP:-0}" = 1 ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

for n in $counts; do
    times=()
    for ((round = 0; round < rounds; round++)); do
        start="$(now_ms)"
        for ((i = 0; i < n; i++)); do
            XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
                VELMORA_DESKTOP="" "$exe" --skipApplicationFolderCheck >/dev/null 2>>"$work/stderr" &
        done
        settled=""
        while [ $(( $(now_ms) - start )) -lt $(( limit * 1000 )) ]; do
            mapfile -t live < <(processes)
            if [ "${#live[@]}" -eq 2 ] && printf '%s\n' "${live[@]}" | grep -q observer; then
                settled="$(( $(now_ms) - start ))"
                break
            fi
            sleep 0.01
        done
        if [ -z "$settled" ]; then
            echo "N=$n round $round: not settled after ${limit}s: ${live[*]}" >&2
            times+=("unsettled")
        else
            times+=("$settled")
        fi
        # Quit the main instance (it ends its observer first), then wait for both.
        for line in "${live[@]}"; do
            case "$line" in *observer) ;; *) kill -TERM "${line%% *}" 2>/dev/null ;; esac
        done
        while [ -n "$(processes)" ]; do sleep 0.05; done
        wait
    done
    sorted="$(printf '%s\n' "${times[@]}" | grep -v unsettled | sort -n)"
    settled_count="$(printf '%s\n' "$sorted" | grep -c .)"
    median=""
    [ "$settled_count" -gt 0 ] && median="$(printf '%s\n' "$sorted" | sed -n "$(( (settled_count + 1) / 2 ))p")"
    max="$(printf '%s\n' "$sorted" | tail -n 1)"
    echo "N=$n: ${times[*]} ms; median ${median:-n/a} ms, max ${max:-n/a} ms, settled $settled_count/$rounds"
done
