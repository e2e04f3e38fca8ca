#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan in ./build-fuzz and runs each one for
# a bounded time: FUZZ_SECONDS per target (default 20). Fails on any finding (crash, sanitizer
# report, leak, time-out, one allocation over 256 MB) and prints each target's runs, execs/s and
# corpus size.
# A token dictionary fuzz/<target>.dict is used when present, and extra libFuzzer flags from
# fuzz/<target>.options (one line, e.g. -max_len for targets that must see large inputs).
# Skips, without failing, on a machine without clang or its libFuzzer runtime. The engine and the
# game are compiled here by clang with warnings as errors (the other builds use g++).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-20}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found (tools/install-deps.sh installs it): skipped"
  exit 0
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  echo "fuzz: clang's libFuzzer runtime is missing (libclang-rt-14-dev): skipped"
  exit 0
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DROADVANE_FUZZ=ON -DROADVANE_SANITIZE=ON -DROADVANE_BENCH=OFF -DROADVANE_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$dir" --target fuzz_all -j "$(nproc)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
found=0
for bin in "$dir"/fuzz/fuzz_*; do
  [ -x "$bin" ] && [ -f "$bin" ] || continue
  name="$(basename "$bin")"
  found=1
  seeds="$root/fuzz/corpus/$name"
  work="$dir/corpus/$name"        # grows across runs on this machine; the seeds stay untouched
  artifacts="$dir/artifacts/$name"
  mkdir -p "$work" "$artifacts" "$seeds"
  log="$dir/$name.log"
  extra=()
  if [ -f "$root/fuzz/$name.dict" ]; then extra=(-dict="$root/fuzz/$name.dict"); fi
  if [ -f "$root/fuzz/$name.options" ]; then read -r -a opts < "$root/fuzz/$name.options"; extra+=("${opts[@]}"); fi
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1 \
       -artifact_prefix="$artifacts/" "${extra[@]}" "$work" "$seeds" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
    files="$(find "$work" -type f | wc -l)"
    bytes="$(find "$work" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')"
    seedfiles="$(find "$seeds" -type f | wc -l)"
    cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)"
    echo "fuzz: $name: ${runs:-?} runs in ${seconds} s, ${rate:-?} execs/s, coverage ${cov:-?} edges," \
         "corpus $files files ($bytes bytes, from $seedfiles seeds), no finding"
  else
    status=1
    echo "fuzz: $name: FINDING (log $log, inputs in $artifacts):"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written|deadly signal|timeout' "$log" | head -20 || tail -30 "$log"
  fi
done
if [ "$found" = 0 ]; then echo "fuzz: no targets built"; exit 1; fi
exit $status
