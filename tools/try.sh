#!/usr/bin/env bash
# Builds the tool and starts the window with the simulated device behind COM1, so that the identity
# query and every page's write can be tried without hardware. Uses its own settings folder
# (build/try-store) and leaves the user's own settings alone. Without a display it runs the same
# job through the command line.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

export GSMALARM_STORE_DIR="${GSMALARM_STORE_DIR:-$PWD/build/try-store}"
link="$PWD/build/gsmalarm-com1"
log="$PWD/build/gsmalarm-sim.log"
# The previous try's log is kept beside the new one.
[ -e "$log" ] && mv -f "$log" "$log.previous"
build/src/gsmalarm-sim --link "$link" --log "$log" >/dev/null &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.05; done

build/src/gsmalarmctl ports --set COM1 "$link" >/dev/null
echo "Simulated device behind COM1 ($link); every frame it receives is logged in $log (the previous try's in $log.previous)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    build/src/app/gsmalarm "$@"
else
    echo "No display: the same job through the command line."
    build/src/gsmalarmctl query --port COM1
    build/src/gsmalarmctl batch --port COM1
fi
