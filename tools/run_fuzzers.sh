#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) and runs each for a bounded time, starting from the seeds in
# tests/data/fuzz_seeds. Every crashing, leaking or hanging input is copied to
# tests/data/fuzz_regressions/<reader>/, which repository_tests replays on every run.
#
#   tools/run_fuzzers.sh [seconds per target, default 60]
#   KES_FUZZ_BUILD=<folder> picks the build folder (default build-fuzz).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${KES_FUZZ_BUILD:-$root/build-fuzz}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKES_FUZZ=ON -DKES_TESTS=ON >/dev/null
ninja -C "$build" -j2 fuzz_packed_file fuzz_zip_entry fuzz_xml_document

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for pair in packed_file:packed zip_entry:zip xml_document:xml; do
  target=fuzz_${pair%%:*}
  kind=${pair##*:}
  corpus=$work/corpus_$kind
  artifacts=$work/artifacts_$kind
  mkdir -p "$corpus" "$artifacts"
  cp "$root/tests/data/fuzz_seeds/$kind/"* "$corpus/"
  echo "== $target: $seconds s"
  # The targets make their own scratch folders under TMPDIR; they go with $work.
  if ! TMPDIR=$work "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$corpus" 2>"$work/$target.log"; then
    status=1
    tail -n 40 "$work/$target.log"
  else
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work/$target.log" || true
  fi
  for found in "$artifacts"/*; do
    [ -e "$found" ] || continue
    mkdir -p "$root/tests/data/fuzz_regressions/$kind"
    cp "$found" "$root/tests/data/fuzz_regressions/$kind/"
    echo "kept tests/data/fuzz_regressions/$kind/$(basename "$found")"
  done
done
exit $status
