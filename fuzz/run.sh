#!/usr/bin/env bash
# Builds the fuzz targets (in the clang sanitizer build) and runs each one
# over its seed corpus and dictionary. Arguments go to every target as
# libFuzzer flags, e.g.  fuzz/run.sh -runs=2000   or   fuzz/run.sh -max_total_time=600
# Fails on the first finding; its input is kept in the build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/sanitize_build.sh" zarn_fuzz
build="${ZARN_SANITIZE_BUILD_DIR:-$root/build-sanitize}/fuzz"
all_targets=()
for exe in "$build"/fuzz_*; do
  if [[ -f $exe && -x $exe ]]; then all_targets+=("${exe##*/fuzz_}"); fi
done
targets=(${ZARN_FUZZ_TARGETS:-${all_targets[@]}})

mkdir -p "$build/findings"
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"  # inputs found by this run; the seeds stay as they are
  mkdir -p "$corpus"
  log="$build/findings/$t.log"
  # stderr of the reader (its warnings) is closed; libFuzzer's own report stays.
  if ! "$build/fuzz_$t" -close_fd_mask=2 -dict="$root/fuzz/dict/$t.dict" \
      -artifact_prefix="$build/findings/$t-" "$@" "$corpus" "$root/fuzz/corpus/$t" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz $t: FINDING (log $log)" >&2
    exit 1
  fi
  echo "fuzz $t: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1 | sed 's/Done //; s/ second/ s/')"
done
