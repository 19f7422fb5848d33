#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing; quick when all are there.
#   tools/install-deps.sh          everything: the builds, the tests, the fuzz targets, the package, the screenshots
#   tools/install-deps.sh build    what configuring and compiling the release and sanitizer builds need
#                                  (CI installs the rest beside the release build)
# Named here also what Qt's CMake files need beyond their packages' dependencies (Qt Charts looks
# for Qt OpenGL's). Two runs at once take turns.
set -euo pipefail

build_packages=(build-essential cmake ninja-build pkg-config lld ccache util-linux libgtest-dev
                qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev qt6-l10n-tools qt6-tools-dev
                libpq-dev libsqlite3-dev)
# The tests (the database drivers, a PostgreSQL server, the window under Xvfb with a Chinese font
# and Qt's own translations, the card's PDF read back), the fuzz targets (clang, libFuzzer), the
# package's check and the screenshots.
rest_packages=(libqt6sql6-sqlite libqt6sql6-psql postgresql-15 fonts-wqy-microhei qt6-translations-l10n
               xvfb xauth imagemagick poppler-utils lintian clang libclang-rt-14-dev)

case "${1:-}" in
    "") packages=("${build_packages[@]}" "${rest_packages[@]}") ;;
    build) packages=("${build_packages[@]}") ;;
    *) echo "usage: tools/install-deps.sh [build]" >&2; exit 2 ;;
esac

missing=()
find_missing() {
    missing=()
    local package
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
}
find_missing
((${#missing[@]})) || exit 0
# One install at a time (apt would refuse the second while the first holds its lock); the second
# then installs what the first left missing.
exec 9<"$0"
flock 9
find_missing
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    # Not to the programs apt starts (a database server the package starts would hold the turn).
    $sudo apt-get update -qq 9<&-
    # Without the recommended packages: nothing here needs them (the whole CI run passes without), and
    # on a fresh Debian 12 they are a quarter of the install's time (systemd, GTK, ghostscript, llvm-14-dev).
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" 9<&-
fi
