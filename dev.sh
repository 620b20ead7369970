#!/usr/bin/env bash
# Developer entry point: installs what is missing, builds, and runs.
#   ./dev.sh run     builds the program and starts its window (arguments go to the program)
#   ./dev.sh test [ctest args...]   normal, sanitizer and thread-sanitizer builds, the test suite
#                    on each (the arguments, e.g. -R fbx, go to ctest), then fuzzing
#   ./dev.sh bench   Release build, then every benchmark
#   ./dev.sh format  check that the sources follow .clang-format
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc)
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
WERROR=${WERROR:-OFF} # ON: warnings fail the build (CI)

APT_PACKAGES=(
  build-essential cmake pkg-config
  qtbase5-dev libglm-dev zlib1g-dev
  libassimp-dev libbenchmark-dev
  libhwy-dev # vector code chosen at run time: the frame conversion
  clang libclang-rt-14-dev clang-format
  locales # locale sources: the tracking text tests compile a comma locale with localedef
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_deps() {
  local missing=() pkg
  for pkg in "${APT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
  done
  command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  fi
  # The second independent FBX reader for the tests, built on the vendor's own SDK.
  local converter=tests/readers/node_modules/fbx2gltf/bin/Linux/FBX2glTF
  if [ ! -f "$converter" ]; then
    (cd tests/readers && npm ci --no-audit --no-fund)
  fi
  # The package ships the converter without its execute bit.
  chmod +x "$converter"
}

configure_and_build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -DCMAKE_COMPILE_WARNING_AS_ERROR="$WERROR" "$@"
  cmake --build "$dir" -j "$JOBS"
}

run_tests() { # dir, ctest args...
  local dir=$1; shift
  (cd "$dir" && ctest -j "$JOBS" --output-on-failure "$@")
}

cmd_test() {
  # libFuzzer reads 0 as "no limit": the run would never end.
  if ! [[ "$FUZZ_SECONDS" =~ ^[1-9][0-9]*$ ]]; then
    echo "FUZZ_SECONDS must be a whole number of seconds above 0, not '$FUZZ_SECONDS'" >&2
    exit 2
  fi
  install_deps
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp"

  echo "== normal build"
  configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  run_tests build "$@"

  echo "== sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
  configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_BENCHMARKS=OFF
  run_tests build-asan "$@"

  echo "== thread sanitizer build (ThreadSanitizer)"
  # Every test again, for the ones with threads of their own: the tracking worker's QThread, the
  # capture card's frame thread, the input board's library thread. Qt and the other system
  # libraries are not built for ThreadSanitizer, so their own memory accesses (the event queue's
  # allocations, copies and frees behind its futex-based locks, which the tool cannot see) are left
  # out with ignore_noninstrumented_modules; every access compiled from this project's sources is
  # still checked, and nothing of ours is suppressed.
  configure_and_build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE_THREAD=ON \
    -DBUILD_BENCHMARKS=OFF
  TSAN_OPTIONS="ignore_noninstrumented_modules=1:second_deadlock_stack=1" run_tests build-tsan "$@"

  echo "== fuzzing (${FUZZ_SECONDS} s per entry point)"
  CC=clang CXX=clang++ configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_FUZZERS=ON -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF
  local fuzzer
  for fuzzer in $(find build-fuzz/fuzz -maxdepth 2 -type f -name 'fuzz_*' -perm -u+x | sort); do
    local name corpus work
    name=$(basename "$fuzzer")
    corpus="$ROOT/fuzz/${name#fuzz_}/corpus"
    work=$(mktemp -d)
    cp -r "$corpus/." "$work/" 2>/dev/null || true
    echo "-- $name"
    "$fuzzer" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
      -artifact_prefix="$ROOT/build-fuzz/$name-" "$work"
    rm -rf "$work"
  done
  echo "All builds and tests passed."
}

cmd_bench() {
  install_deps
  configure_and_build build-release -DCMAKE_BUILD_TYPE=Release # the window benchmark uses the test helpers
  local b
  for b in $(find build-release/bench -type f -name 'bench_*' -perm -u+x | sort); do
    echo "== $b"
    "$b" "$@"
  done
}

cmd_run() {
  install_deps
  cmake -S "$ROOT" -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j "$JOBS" --target recorder
  exec build/app/recorder "$@"
}

cmd_format() {
  command -v clang-format >/dev/null || install_deps
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
}

case "${1:-}" in
  run) shift; cmd_run "$@" ;;
  test) shift; cmd_test "$@" ;;
  bench) shift; cmd_bench "$@" ;;
  format) shift; cmd_format "$@" ;;
  *) echo "usage: $0 run|test|bench|format" >&2; exit 2 ;;
esac
