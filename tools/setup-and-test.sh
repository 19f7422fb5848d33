#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, builds everything and runs every test (what the
# build needs before it, the rest before the tests).
#   tools/setup-and-test.sh [PRESET] [--build-only | --test-only]
#       PRESET default: the release build; asan: the same tests under AddressSanitizer +
#       UndefinedBehaviorSanitizer. --build-only stops after the build, --test-only runs the tests of
#       a finished build (CI builds the sanitizer build beside the release stage, then tests it).
# GSMALARM_WARNINGS_AS_ERRORS=1 makes compiler warnings errors (CI sets it). Without it they are
# warnings again, also in a build folder that a CI run configured.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=default build=1 test=1
for argument in "$@"; do
    case "$argument" in
        --build-only) test=0 ;;
        --test-only) build=0 ;;
        -*) echo "usage: tools/setup-and-test.sh [PRESET] [--build-only | --test-only]" >&2; exit 2 ;;
        *) preset=$argument ;;
    esac
done
werror=OFF
if [ -n "${GSMALARM_WARNINGS_AS_ERRORS:-}" ] && [ "$GSMALARM_WARNINGS_AS_ERRORS" != 0 ]; then
    werror=ON
fi

if ((build)); then
    bash tools/install-deps.sh build
    # Built once from scratch: unity batches and line tables only (GSMALARM_ONE_SHOT_BUILD in CMakeLists.txt).
    # For everyday edits, configure the same folder again with -DGSMALARM_ONE_SHOT_BUILD=OFF.
    cmake --preset "$preset" -DCMAKE_COMPILE_WARNING_AS_ERROR=$werror -DGSMALARM_ONE_SHOT_BUILD=ON
    cmake --build --preset "$preset"
fi
if ((test)); then
    bash tools/install-deps.sh
    ctest --preset "$preset"
fi
