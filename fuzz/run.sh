#!/usr/bin/env bash
# Fuzzes each target for a given time, then folds what it found into the committed corpus.
#   fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]      (default: 600 s; page_packer store_reader profile_parser)
#   fuzz/run.sh --check SECONDS [TARGET...]           CI: the same runs from the committed corpus, which
#                                                     is left as it is, all targets at once; prints each
#                                                     target's rate, fails on a finding
#   fuzz/run.sh --build-only [TARGET...]              builds the targets and stops (CI builds them
#                                                     beside the other stages)
# Builds the `fuzz` preset (clang, libFuzzer, ASan + UBSan) into $FUZZ_BUILD_DIR (default build-fuzz).
# Each run starts from fuzz/corpus/<target>; at the end the corpus is minimised (only inputs that add
# coverage are kept; files named finding-* are kept always: they reproduce fixed findings).
# A crash stops the script and leaves the input in $FUZZ_BUILD_DIR/fuzz-work/<target>/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0 build_only=0
if [ "${1:-}" = --check ]; then
    check=1
    shift
elif [ "${1:-}" = --build-only ]; then
    build_only=1
    shift
fi
seconds=600
if ((!build_only)); then
    seconds=${1:-600}
    shift || true
fi
targets=("$@")
((${#targets[@]})) || targets=(page_packer store_reader profile_parser)
build=${FUZZ_BUILD_DIR:-build-fuzz}

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"
((!build_only)) || exit 0

fuzz_target() {
    local target=$1 fuzzer corpus work max_len status
    fuzzer="$build/fuzz/fuzz_$target"
    corpus="fuzz/corpus/$target"
    work="$build/fuzz-work/$target"
    rm -rf "$work"
    mkdir -p "$work/new" "$work/artifacts" "$work/merged" "$corpus"
    case "$target" in
        page_packer) max_len=4096 ;; # room for a text of 750 characters
        *) max_len=8192 ;;
    esac
    echo "== $target: $seconds s"
    status=0
    "$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" "$work/new" "$corpus" >"$work/log" 2>&1 || status=$?
    grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|^Done ' "$work/log" || true
    if ((status != 0)); then
        tail -n 40 "$work/log"
        echo "== $target: FAILED (exit $status), input kept in $work/artifacts/" >&2
        for input in "$work"/artifacts/*; do
            [ -f "$input" ] && { echo "-- $input (base64):"; base64 "$input" | head -c 20000; echo; } >&2
        done
        return "$status"
    fi
    if ((check)); then
        echo "== $target: no finding"
        return 0
    fi
    # Minimise: the smallest set of inputs that covers what the old corpus and this run covered.
    "$fuzzer" -merge=1 -max_len="$max_len" "$work/merged" "$corpus" "$work/new" >"$work/merge.log" 2>&1
    find "$corpus" -type f ! -name 'finding-*' -delete
    cp "$work/merged"/* "$corpus"/ 2>/dev/null || true
    echo "== $target: corpus $(find "$corpus" -type f | wc -l) files, $(du -sk "$corpus" | cut -f1) KiB"
}

if ((check)); then
    # Side by side: each target its own process, so that the check takes the time of one target.
    # A target's lines are printed when it ends.
    pids=()
    for target in "${targets[@]}"; do
        fuzz_target "$target" >"$build/fuzz-$target.out" 2>&1 &
        pids+=($!)
    done
    failed=0
    for i in "${!targets[@]}"; do
        status=0
        wait "${pids[$i]}" || status=$?
        cat "$build/fuzz-${targets[$i]}.out"
        ((status == 0)) || failed=$status
    done
    exit "$failed"
fi
for target in "${targets[@]}"; do
    fuzz_target "$target"
done
