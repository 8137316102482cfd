#!/usr/bin/env bash
# Installs the Debian packages that building, testing, the demo and the benchmark scripts need,
# once: does nothing when everything is there. Ends with a message naming any command that is
# still missing afterwards, so a later step never fails on it half-way through.
set -euo pipefail

# Every command the presets, CMake files, scripts and tests call, with the package that puts it
# on the PATH (`dpkg -S`). The sanitizer presets call plain clang and clang++, which only the
# clang package provides (clang-14 alone installs clang-14 and clang++-14).
commands=(
  cmake:cmake ctest:cmake      # configure and build; run the tests
  ninja:ninja-build            # the presets' generator
  gcc:gcc g++:g++              # dev and bench presets
  clang:clang clang++:clang    # asan and tsan presets, fuzz targets
  pkg-config:pkgconf           # finds pugixml, uriparser, Duktape and ICU
  git:git                      # the build's revision resource
  pgrep:procps                 # bench/process scripts find the processes they started
  unshare:util-linux mount:mount  # end-to-end tests that need a private mount namespace
)
# Libraries, headers and runtimes, which no command shows.
libraries=(
  libclang-rt-14-dev           # clang's sanitizer and libFuzzer runtimes
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libpugixml-dev liburiparser-dev libcurl4-openssl-dev
  duktape-dev libicu-dev libcpp-httplib-dev libpng-dev
  libc-ares-dev                # name lookups of our own, bounded (libcurl's would each take a thread)
)

missing_commands() {
  local entry
  for entry in "${commands[@]}"; do
    command -v "${entry%%:*}" >/dev/null 2>&1 || echo "$entry"
  done
}

wanted=()
while read -r entry; do
  [ -n "$entry" ] && wanted+=("${entry#*:}")
done < <(missing_commands)
for p in "${libraries[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || wanted+=("$p")
done

if ((${#wanted[@]})); then
  mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | sort -u)
  echo "setup: installing ${wanted[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "setup: these packages are missing and installing them needs root (no sudo here): ${wanted[*]}" >&2
      exit 1
    fi
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${wanted[@]}"
fi

still=()
while read -r entry; do
  [ -n "$entry" ] && still+=("${entry%%:*} (package ${entry#*:})")
done < <(missing_commands)
if ((${#still[@]})); then
  echo "setup: still missing after the install: ${still[*]}" >&2
  exit 1
fi
