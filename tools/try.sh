#!/usr/bin/env bash
# Builds the tool and starts the window with the simulated device behind COM1, so that the identity
# query and every page's write can be tried without hardware. Uses its own settings folder
# (build/try-store) and leaves the user's own settings alone. Without a display it runs the same
# job through the command line.
#
# tools/try.sh --lanes N (1 to 6): the gang station instead, on the command line: N simulated devices,
# one behind each of COM1..COMN, served by one simulator, each on its own pseudo-terminal (as N
# USB-RS232 adapters would be), paced at 9600 bit/s; each device is unplugged a moment after its
# last page and plugged in again as the next one. The station ends after two devices per lane.
set -euo pipefail
cd "$(dirname "$0")/.."

lanes=0
if [ "${1:-}" = "--lanes" ]; then
    lanes="${2:-}"
    case "$lanes" in
        [1-6]) shift 2 ;;
        *) echo "tools/try.sh --lanes N: N is 1 to 6 (the COM options)" >&2; exit 2 ;;
    esac
fi

bash tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

export GSMALARM_STORE_DIR="${GSMALARM_STORE_DIR:-$PWD/build/try-store}"

if [ "$lanes" -gt 0 ]; then
    simulated=()
    for n in $(seq "$lanes"); do
        simulated+=(--link "$PWD/build/gsmalarm-com$n" --log "$PWD/build/gsmalarm-sim-com$n.log")
    done
    build/src/gsmalarm-sim "${simulated[@]}" --pace --away-after 0x37:1500 >/dev/null &
    sim=$!
    trap 'kill "$sim" 2>/dev/null || true' EXIT
    ports=()
    for n in $(seq "$lanes"); do
        link="$PWD/build/gsmalarm-com$n"
        for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.05; done
        build/src/gsmalarmctl ports --set "COM$n" "$link" >/dev/null
        ports+=(--port "COM$n")
    done
    echo "$lanes simulated devices behind COM1-COM$lanes (build/gsmalarm-com*); their logs are build/gsmalarm-sim-com*.log"
    build/src/gsmalarmctl station "${ports[@]}" --count $((lanes * 2)) --log "$PWD/build/try-station.csv" "$@"
    exit
fi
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
