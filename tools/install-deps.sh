#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests, the fuzz targets and the screenshots need;
# quick when all are there. Named here also what Qt's CMake files need beyond their packages' dependencies
# (Qt Charts looks for Qt OpenGL's).
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-serialport-dev libgtest-dev
          fonts-wqy-microhei qt6-translations-l10n xvfb xauth imagemagick lintian
          clang libclang-rt-14-dev lld
          libqt6opengl6-dev libqt6sql6-sqlite libqt6sql6-psql libpq-dev libsqlite3-dev qt6-charts-dev postgresql-15 util-linux
          qt6-l10n-tools qt6-tools-dev poppler-utils ccache)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    # Without the recommended packages: nothing here needs them (the whole CI run passes without), and
    # on a fresh Debian 12 they are a quarter of the install's time (systemd, GTK, ghostscript, llvm-14-dev).
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
