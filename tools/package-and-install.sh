#!/usr/bin/env bash
# Builds the Debian package from a finished build, installs it as a user would, checks that the
# installed programs run, and removes it again. Usage: tools/package-and-install.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

rm -f "$build"/gsmalarm_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/gsmalarm_*.deb)
# The package follows Debian's rules: any error or warning fails (the informational notes do not).
lintian --fail-on error,warning "$deb"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb"

scratch=$(mktemp -d)
sim_pid=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$scratch"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq gsmalarm >/dev/null
}
trap cleanup EXIT

# The menu entry and its icon are where the desktop looks for them.
test -f /usr/share/applications/gsmalarm.desktop
test -f /usr/share/icons/hicolor/48x48/apps/gsmalarm.png
test -f /usr/share/doc/gsmalarm/README.md
test -f /usr/share/doc/gsmalarm/copyright
# Every program has its manual page in English and in Chinese, and answers --version with the package's version.
version=$(dpkg-query -W -f='${Version}' gsmalarm)
for program in gsmalarm gsmalarmctl gsmalarm-sim; do
    test -f "/usr/share/man/man1/$program.1.gz"
    test -f "/usr/share/man/zh_CN/man1/$program.1.gz"
    [ "$(/usr/bin/$program --version)" = "$program $version" ] || { echo "$program --version is not $version" >&2; exit 1; }
done

# The installed command line talks to the installed simulated device.
/usr/bin/gsmalarm-sim --link "$scratch/tty" >"$scratch/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [ -e "$scratch/tty" ] && break; sleep 0.1; done
# In either language: the English translation is part of the programs.
/usr/bin/gsmalarmctl query --port "$scratch/tty" --store "$scratch/store" --lang zh_CN | grep -q 'IMEI：123456789055559999'
/usr/bin/gsmalarmctl query --port "$scratch/tty" --store "$scratch/store" --lang en | grep -q 'IMEI: 123456789055559999'

# The owner's card is printed by a program of its own, which the installed command line finds;
# the command line itself does not load Qt's GUI library.
/usr/bin/gsmalarmctl card --out "$scratch/card.pdf" --store "$scratch/store" --lang en | grep -q "Owner's card saved"
head -c 5 "$scratch/card.pdf" | grep -q '%PDF-'
if ldd /usr/bin/gsmalarmctl | grep -q libQt6Gui; then echo "gsmalarmctl loads Qt Gui" >&2; exit 1; fi

# The installed window starts and keeps running (no display here: offscreen).
status=0
QT_QPA_PLATFORM=offscreen GSMALARM_STORE_DIR="$scratch/store" timeout 3 /usr/bin/gsmalarm >/dev/null 2>&1 || status=$?
[ "$status" -eq 124 ] || { echo "gsmalarm ended with status $status instead of running" >&2; exit 1; }

echo "Package $(basename "$deb") installs and runs."
