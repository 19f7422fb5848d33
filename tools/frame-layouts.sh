#!/usr/bin/env bash
# Writes docs/frame-layouts.md, the byte map of every frame, from the page tables through
# `gsmalarmctl frames PAGE --layout`.
#   tools/frame-layouts.sh [--check] [GSMALARMCTL]     GSMALARMCTL: default build/src/gsmalarmctl
# --check writes nothing: it exits 1 and shows the difference when the document is not what the
# program prints (the test suite runs it so).
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
if [ "${1:-}" = --check ]; then
    check=true
    shift
fi
ctl=${1:-build/src/gsmalarmctl}
doc=docs/frame-layouts.md

generate() {
    cat <<'EOF'
# Frame layouts

Where every byte of every command frame comes from, page by page. Generated from the page tables
by `tools/frame-layouts.sh` (`gsmalarmctl frames PAGE --layout` for each page); do not edit by hand:
the test suite fails when this file differs from what the program prints.

Each table lists a frame's bytes in offset order (offsets and lengths in decimal): the header
("COMSMSA" and the command code), each field with its encoding and the control its value comes
from (with the value's store key in brackets where that differs from the control's name), the
bytes a page's own rule fills, and the unused bytes, which are always FF. The options of one group
share their byte: one row each, with the byte it writes when chosen. The caption is what the page
shows for the control; for a rule it says what the bytes hold.
EOF
    for page in 1 2 3 4 5 6 7 8 9 ring; do
        echo
        "$ctl" frames "$page" --layout
    done
}

if $check; then
    if ! diff -u "$doc" <(generate); then
        echo "$doc is not what $ctl prints: run tools/frame-layouts.sh and commit the result." >&2
        exit 1
    fi
else
    generate >"$doc"
    echo "wrote $doc"
fi
