#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang, libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in their own build folder and runs each of them
# for a while over its corpus, at most two at a time. Fails when any target
# crashes, leaks, times out, runs out of memory or reports undefined behaviour;
# the input that did it is kept in <build>/artifacts/<target>/.
#
# Usage: scripts/fuzz.sh [seconds] [target...]
#   seconds   run time of each target (default 20)
#   target    names from fuzz/targets.list (default all)
# Environment:
#   OMBREL_FUZZ_BUILD       build folder (default <repository>/build-fuzz); the
#                           corpus each target grows stays in <build>/corpus/
#   OMBREL_FUZZ_JOBS        targets run at once (default 2)
#   OMBREL_FUZZ_BUILD_JOBS  compile jobs (default: all cores)
#   OMBREL_FUZZ_TIMEOUT     seconds one input may take (default 20; the slowest
#                           real inputs take well under a second)
#   OMBREL_FUZZ_TMP         where the targets' temporary files go (default /dev/shm)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-20}
shift || true
build=${OMBREL_FUZZ_BUILD:-"$root/build-fuzz"}
jobs=${OMBREL_FUZZ_JOBS:-2}
timeout=${OMBREL_FUZZ_TIMEOUT:-20}

bash "$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "${OMBREL_FUZZ_BUILD_JOBS:-$(nproc)}"

# Seeds of the program's own writers.
rm -rf "$build/writer-seeds"
"$build/fuzz_seed_writer" "$build/writer-seeds"

# The targets and their seeds, from targets.list.
declare -A dicts maxlens seedglobs
names=()
while read -r name library dict maxlen globs; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  names+=("$name")
  dicts[$name]=$dict
  maxlens[$name]=$maxlen
  seedglobs[$name]=${globs:-}
done <"$root/fuzz/targets.list"
if [ $# -gt 0 ]; then
  for wanted in "$@"; do
    [ -n "${dicts[$wanted]+set}" ] || { echo "unknown fuzz target: $wanted"; exit 2; }
  done
  names=("$@")
fi

# Copies the seeds of one target into <build>/seeds/<name>, one file per
# distinct content.
gather_seeds() {
  local name=$1 dest="$build/seeds/$1" pattern file
  rm -rf "$dest"
  mkdir -p "$dest"
  shopt -s nullglob
  local -a patterns
  read -r -a patterns <<<"${seedglobs[$name]}"
  patterns+=("fuzz/seeds/$name/*" "$build/writer-seeds/$name/*")
  for pattern in "${patterns[@]}"; do
    [[ "$pattern" == /* ]] || pattern="$root/$pattern"
    for file in $pattern; do
      [ -f "$file" ] || continue
      cp "$file" "$dest/$(sha1sum <"$file" | cut -c1-40)"
    done
  done
  shopt -u nullglob
}

# The readers' temporary files (the input as a file, what the writers make)
# go to memory where it can be had: the writers flush every file to disk.
scratch_root=${OMBREL_FUZZ_TMP:-/dev/shm}
[ -d "$scratch_root" ] && [ -w "$scratch_root" ] || scratch_root="$build/tmp"
mkdir -p "$scratch_root"

run_target() {
  local name=$1 dict=() scratch status=0
  [ "${dicts[$name]}" = "-" ] || dict=("-dict=$root/fuzz/dict/${dicts[$name]}.dict")
  mkdir -p "$build/corpus/$name" "$build/artifacts/$name"
  scratch=$(mktemp -d "$scratch_root/ombrel-fuzz-$name.XXXXXX")
  TMPDIR="$scratch" "$build/fuzz_$name" \
    -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 -max_len="${maxlens[$name]}" \
    -print_final_stats=1 "${dict[@]}" -artifact_prefix="$build/artifacts/$name/" \
    "$build/corpus/$name" "$build/seeds/$name" >"$build/logs/$name.log" 2>&1 || status=$?
  rm -rf "$scratch"
  return $status
}

mkdir -p "$build/logs"
for name in "${names[@]}"; do
  gather_seeds "$name"
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
declare -A pids
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  echo "fuzzing $name for $seconds s"
  run_target "$name" &
  pids[$name]=$!
done

failed=()
printf '%-20s %-8s %12s %8s %8s %8s\n' target result executions cov ft corpus
for name in "${names[@]}"; do
  status=0
  wait "${pids[$name]}" || status=$?
  log="$build/logs/$name.log"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)
  ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)
  corpus=$(find "$build/corpus/$name" -type f | wc -l)
  result=clean
  if [ "$status" -ne 0 ]; then
    result=FINDING
    failed+=("$name")
  fi
  printf '%-20s %-8s %12s %8s %8s %8s\n' "$name" "$result" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$corpus"
done
for name in "${failed[@]}"; do
  echo "=== $name: $build/logs/$name.log"
  grep -E -A30 '^==[0-9]+==|runtime error|broken promise|ERROR: libFuzzer' "$build/logs/$name.log" | head -60
  ls "$build/artifacts/$name/"
done
echo "fuzz: ${#names[@]} targets, ${#failed[@]} with findings"
[ ${#failed[@]} -eq 0 ]
