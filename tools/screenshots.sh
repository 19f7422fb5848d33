#!/usr/bin/env bash
# Renders every page and window of the settings window to PNG, offscreen, with factory values.
# usage: tools/screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
#   BUILD_DIR  a configured build directory (default: build); gsmalarm is built there first
#   OUTPUT_DIR where the PNG files go (default: docs/screenshots); the English window's go into
#              its folder en/
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
output="${2:-$root/docs/screenshots}"

if ! fc-list :lang=zh-cn family | grep -q .; then
    echo "screenshots.sh: no Simplified Chinese font is installed (Debian: fonts-wqy-microhei)" >&2
    exit 1
fi

cmake --build "$build" --target gsmalarm-screenshots
mkdir -p "$output"
QT_QPA_PLATFORM=offscreen "$build/tools/screenshots/gsmalarm-screenshots" "$output" 2> >(grep -v 'This plugin does not support' >&2)
mkdir -p "$output/en"
QT_QPA_PLATFORM=offscreen "$build/tools/screenshots/gsmalarm-screenshots" "$output/en" en 2> >(grep -v 'This plugin does not support' >&2)
