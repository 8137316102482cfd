#!/usr/bin/env bash
# Whole-process idle cost of the Release application: a simulated Keynote plays a one-slide
# show and nothing changes. For each presenter-notes size it runs the bundle natively (CPU,
# RSS, report spool growth, and system calls through strace when installed) and once more under
# callgrind (instructions per tick), then prints the figures side by side.
#
#   cmake --preset bench && cmake --build --preset bench
#   bench/process/idle-bench.sh [--window S] [--warmup S] [--sizes "1024 65536 1048576"]
#                               [--interval S] [--app PATH/Velmora.app] [--no-callgrind]
#                               [--no-strace] [--keep]
#
# Every run gets its own temporary settings, state and runtime folders; --keep leaves them
# (scenario, trace, spool, callgrind dumps) for inspection.
set -u

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

app="$root/build/bench/Velmora.app"
window=20
warmup=4
sizes="1024 65536 1048576"
interval=""
use_callgrind=1
use_strace=1
keep=0

usage() { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit "${1:-0}"; }

while [ $# -gt 0 ]; do
    case "$1" in
        --window) window="$2"; shift 2 ;;
        --warmup) warmup="$2"; shift 2 ;;
        --sizes) sizes="$2"; shift 2 ;;
        --interval) interval="$2"; shift 2 ;;
        --app) app="$2"; shift 2 ;;
        --no-callgrind) use_callgrind=0; shift ;;
        --no-strace) use_strace=0; shift ;;
        --keep) keep=1; shift ;;
        -h|--help) usage 0 ;;
        *) echo "unknown option: $1" >&2; usage 2 >&2 ;;
    esac
done

exe="$app/Contents/MacOS/velmora_mac_app"
if [ ! -x "$exe" ]; then
    echo "no application at $exe; build it first: cmake --preset bench && cmake --build --preset bench" >&2
    exit 1
fi

# The settings file is named after the bundle identifier.
bundle_id="$(sed -n '/<key>CFBundleIdentifier<\/key>/{n;s/.*<string>\(.*\)<\/string>.*/\1/p;}' \
    "$app/Contents/Info.plist")"
bundle_id="${bundle_id:-com.velmora.app}"
# The monitor's period: the registered default unless set here through the settings file.
tick_interval="${interval:-0.5}"
clk_tck="$(getconf CLK_TCK)"

if [ "$use_callgrind" = 1 ] && ! command -v valgrind >/dev/null; then
    echo "valgrind not found: instructions per tick are n/a (apt-get install valgrind)" >&2
    use_callgrind=0
fi
if [ "$use_strace" = 1 ] && ! command -v strace >/dev/null; then
    echo "strace not found: system calls per tick are n/a (apt-get install strace)" >&2
    use_strace=0
fi

work_dirs=()
cleanup() {
    [ "$keep" = 1 ] && return
    for dir in "${work_dirs[@]}"; do rm -rf "$dir"; done
}
trap cleanup EXIT

# --- helpers -----------------------------------------------------------------------------------

# Presenter notes of exactly $1 bytes: plain words, no poll code, nothing JSON needs escaped.
notes_text() {
    local size="$1" line="Talk through the quarterly figures slowly and take questions. "
    local text=""
    while [ "${#text}" -lt "$size" ]; do text="$text$line"; [ "${#text}" -lt 4096 ] && line="$line$line"; done
    printf '%s' "${text:0:$size}"
}

write_scenario() {
    local file="$1" size="$2"
    {
        printf '{\n  "comment": "Idle benchmark: one Keynote slide with %s bytes of notes; nothing changes.",\n' "$size"
        printf '  "screens": [ { "id": 1, "frame": [0, 0, 1920, 1080] } ],\n'
        printf '  "applications": [ { "type": "keynote", "name": "Keynote", "version": "13.1",\n'
        printf '    "slideShowScreen": 1,\n'
        printf '    "presentations": [ { "name": "Idle.key", "path": "/tmp/Idle.key",\n'
        printf '      "slides": [ { "notes": "'
        notes_text "$size"
        printf '" } ] } ] } ],\n'
        printf '  "alertAnswers": ["Do Not Move"],\n'
        printf '  "timeline": [ { "at": 0.2, "action": "startSlideShow", "application": "keynote", "slide": 1 } ]\n}\n'
    } >"$file"
}

# A fresh folder with settings, state and runtime homes and the scenario; sets $dir.
prepare() {
    local size="$1"
    dir="$(mktemp -d "${TMPDIR:-/tmp}/velmora-idle.XXXXXX")"
    work_dirs+=("$dir")
    mkdir -p "$dir/config" "$dir/state" "$dir/runtime"
    chmod 700 "$dir/runtime"
    write_scenario "$dir/scenario.json" "$size"
    if [ -n "$interval" ]; then printf '{"timerInterval": %s}\n' "$interval" >"$dir/config/$bundle_id.json"; fi
}

# Runs "$@" with the run's environment in the background; sets $launched.
launch() {
    local dir="$1"; shift
    VELMORA_DESKTOP="$dir/scenario.json" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" \
        XDG_RUNTIME_DIR="$dir/runtime" "$@" >"$dir/trace.txt" 2>"$dir/stderr.txt" &
    launched=$!
}

alive() { kill -0 "$1" 2>/dev/null; }
now() { date +%s.%N; }
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }  # utime + stime
status_kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
tree_bytes() { find "$1" -type f -printf '%s\n' 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }

# Waits until the trace shows the slide show, then $2 more seconds.
settle() {
    local dir="$1" extra="$2" pid="$3" waited=0
    while ! grep -q "slide show of" "$dir/trace.txt" 2>/dev/null; do
        alive "$pid" || return 1
        sleep 0.2; waited=$((waited + 1))
        [ "$waited" -gt 600 ] && return 1
    done
    sleep "$extra"
    alive "$pid"
}

start_ticks() { awk '{ sub(/^.*\) /, ""); print $20 }' "/proc/$1/stat" 2>/dev/null; }  # since boot

# The instances of the bundle that this run's processes started: the entries of the run's own
# process registry (every instance enters itself there, and the run's runtime folder is private
# to it), each still the process it names: same start time, the bench executable.
run_instances() {
    local dir="$1" entry pid start
    for entry in "$dir"/runtime/velmora-processes/*-*; do
        [ -f "$entry" ] || continue
        pid="$(sed -n 's/^pid=//p' "$entry")"; start="$(sed -n 's/^start=//p' "$entry")"
        [[ "$pid" =~ ^[1-9][0-9]*$ && -n "$start" ]] || continue
        [ "$(start_ticks "$pid")" = "$start" ] || continue
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$exe" ] || continue
        echo "$pid"
    done
}

# SIGTERM, then SIGKILL after 10 s; sets $stopped to how it ended. A quitting main instance ends
# its observer first (under callgrind too, where the observer watches valgrind's process by the
# pid it was given); whatever instance of the run is still there afterwards (its main instance was
# killed, say, and the observer shows its crash form) is ended here, by pid.
stop() {
    local pid="$1" dir="$2" i left
    kill -TERM "$pid" 2>/dev/null
    for i in $(seq 1 50); do alive "$pid" || break; sleep 0.2; done
    if alive "$pid"; then
        kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
        stopped="killed (SIGTERM ignored for 10 s)"
    else
        wait "$pid" 2>/dev/null; stopped="exit $?"
    fi
    for i in $(seq 1 25); do
        left="$(run_instances "$dir")"
        [ -n "$left" ] || return 0
        # A quit observer ends its own observer; whatever is still there after 5 s is killed.
        if [ "$i" -lt 25 ]; then kill -TERM $left 2>/dev/null; else kill -KILL $left 2>/dev/null; fi
        sleep 0.2
    done
}

# --- one notes size ----------------------------------------------------------------------------

declare -A cpu cpu_min rss hwm spool syscalls instructions ticks_seen quit

measure_native() {
    local size="$1" pid t0 t1 c0 c1 s0 s1 elapsed
    prepare "$size"
    launch "$dir" "$exe"; pid=$launched
    if ! settle "$dir" "$warmup" "$pid"; then
        echo "  $size: the application did not start the show (see $dir)" >&2; keep=1
        stop "$pid" "$dir"; return 1
    fi
    s0=$(tree_bytes "$dir/state"); c0=$(cpu_ticks "$pid"); t0=$(now)
    sleep "$window"
    c1=$(cpu_ticks "$pid"); t1=$(now); s1=$(tree_bytes "$dir/state")
    rss[$size]=$(status_kib "$pid" VmRSS); hwm[$size]=$(status_kib "$pid" VmHWM)
    elapsed=$(calc "%.3f" "$t1 - $t0")
    cpu[$size]=$(calc "%.3f" "($c1 - $c0) / $clk_tck / $elapsed * 100")
    cpu_min[$size]=$(calc "%.3f" "($c1 - $c0) / $clk_tck / $elapsed * 60")
    spool[$size]=$(calc "%.0f" "($s1 - $s0) * 3600 / $elapsed")

    syscalls[$size]="n/a"
    if [ "$use_strace" = 1 ]; then
        # -f attaches every thread of the running process; SIGINT ends the window with a summary.
        local out="$dir/strace.txt" ts te
        ts=$(now)
        timeout -s INT "$window" strace -c -f -q -p "$pid" -o "$out" 2>/dev/null
        te=$(now)
        local calls
        calls=$(awk '$NF == "total" { print ($4 ~ /^[0-9]+$/) ? $4 : $3 }' "$out" 2>/dev/null)
        if [ -n "$calls" ]; then
            syscalls[$size]=$(calc "%.1f" "$calls / (($te - $ts) / $tick_interval)")
        fi
    fi
    stop "$pid" "$dir"; quit[$size]="$stopped"
}

# Instructions of every thread between zeroing and dumping the counters, divided by the ticks:
# the calls to the Keynote source's slide read (one a tick while the show plays), or the window
# over the timer interval when the symbol is not found.
measure_callgrind() {
    local size="$1" pid t0 t1 dump
    prepare "$size"
    launch "$dir" valgrind --tool=callgrind --quiet --compress-strings=no --compress-pos=no \
        --callgrind-out-file="$dir/callgrind.out.%p" "$exe"
    pid=$launched
    if ! settle "$dir" "$((warmup * 2))" "$pid"; then
        echo "  $size: the application did not start the show under callgrind (see $dir)" >&2; keep=1
        stop "$pid" "$dir"; return 1
    fi
    callgrind_control -z "$pid" >/dev/null 2>&1
    t0=$(now)
    sleep "$window"
    callgrind_control -d "$pid" >/dev/null 2>&1
    t1=$(now)
    stop "$pid" "$dir"
    dump="$(ls "$dir"/callgrind.out."$pid".* 2>/dev/null | sort -t. -k3 -n | head -1)"
    [ -n "$dump" ] || { instructions[$size]="n/a"; return 1; }
    local total calls
    total=$(awk '/^(summary|totals):/ { print $2; exit }' "$dump")
    calls=$(awk '/^cfn=/ { slide = ($0 ~ /velmora::KeynoteSource::slide\(/) }
                 /^calls=/ && slide { split($0, a, /[= ]/); n += a[2] }
                 END { print n + 0 }' "$dump")
    if [ "$calls" -gt 0 ]; then
        ticks_seen[$size]="$calls"
    else
        calls=$(calc "%.0f" "($t1 - $t0) / $tick_interval"); ticks_seen[$size]="~$calls"
    fi
    instructions[$size]=$(calc "%.0f" "$total / $calls")
    cp "$dump" "$dir/window.callgrind" 2>/dev/null
}

human_size() {
    awk -v b="$1" 'BEGIN { if (b >= 1048576) printf "%g MiB", b / 1048576; else if (b >= 1024) printf "%g KiB", b / 1024; else printf "%d B", b }'
}
human_bytes() {
    awk -v b="$1" 'BEGIN { if (b >= 1e9) printf "%.1f GB", b / 1e9; else if (b >= 1e6) printf "%.1f MB", b / 1e6;
                           else if (b >= 1e3) printf "%.1f kB", b / 1e3; else printf "%d B", b }'
}
mb() { [ -n "$1" ] && awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }' || printf 'n/a'; }
grouped() {
    if [[ "$1" =~ ^[0-9]+$ ]]; then printf '%s' "$1" | rev | sed 's/[0-9]\{3\}/&,/g; s/,$//' | rev
    else printf '%s' "$1"; fi
}

echo "Velmora idle benchmark: $exe"
echo "window ${window} s after ${warmup} s warm-up, timer interval ${tick_interval} s, $(nproc) cores, $(uptime | sed 's/.*load average/load average/')"
for size in $sizes; do
    echo "  $(human_size "$size") of notes: native run..." >&2
    measure_native "$size"
    if [ "$use_callgrind" = 1 ]; then
        echo "  $(human_size "$size") of notes: callgrind run..." >&2
        measure_callgrind "$size"
    fi
done

echo
fmt="%-10s %10s %11s %14s %14s %10s %10s %14s  %s\n"
printf "$fmt" "notes" "CPU %core" "CPU s/min" "instr/tick" "syscalls/tick" "VmRSS" "VmHWM" "spool/hour" "on SIGTERM"
for size in $sizes; do
    printf "$fmt" "$(human_size "$size")" "${cpu[$size]:-n/a}" "${cpu_min[$size]:-n/a}" \
        "$(grouped "${instructions[$size]:-n/a}")" "${syscalls[$size]:-n/a}" "$(mb "${rss[$size]:-}")" \
        "$(mb "${hwm[$size]:-}")" "$(human_bytes "${spool[$size]:-0}")" "${quit[$size]:-n/a}"
done
printf "$fmt" "aim" "< 0.1" "< 0.06" "< 100,000" "a handful" "< 20 MB" "< 20 MB" "0 B" "exit 0"
echo
for size in $sizes; do
    [ -n "${ticks_seen[$size]:-}" ] && echo "callgrind ticks in the window, $(human_size "$size"): ${ticks_seen[$size]}"
done
echo "CPU from /proc/<pid>/stat (resolution 1/${clk_tck} s); system calls from strace -c -f; spool = bytes added under XDG_STATE_HOME."
[ "$keep" = 1 ] && printf 'run folders kept: %s\n' "${work_dirs[*]}"
exit 0
