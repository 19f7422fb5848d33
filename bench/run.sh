#!/usr/bin/env bash
# Builds the release tree with the benchmarks (preset "release", folder build-bench) and prints
# one table of medians with their spread. It reports figures and asserts nothing; it is not part
# of the test suite. Arguments go to gsmalarm-bench, e.g.:
#   bench/run.sh --runs 9 --reply-delay 20
#   bench/run.sh --sections 3        (start-up and memory only)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >&2
cmake --build --preset release --target gsmalarm-bench >&2
exec build-bench/bench/gsmalarm-bench "$@"
