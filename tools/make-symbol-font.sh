#!/usr/bin/env bash
# Makes src/print/fonts/symbols.ttf: the degree Celsius sign alone, cut out of DejaVu Sans (Debian's
# fonts-dejavu-core) and renamed as its licence asks of a changed font. Some Chinese faces map the
# sign to an empty glyph and Qt does not fall back from a glyph that is there but empty; the window
# puts this face before the Chinese one, and having no other character it changes nothing else.
# Needs fonttools (Debian package fonttools). Run again only to change what the face holds.
set -euo pipefail
cd "$(dirname "$0")/.."
source=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
out=src/print/fonts/symbols.ttf
pyftsubset "$source" --unicodes=U+2103 --output-file="$out" --no-hinting --desubroutinize \
    --name-IDs='0,13,14' --name-languages='*' --drop-tables+=FFTM
/usr/bin/python3 - "$out" <<'PY'
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
name = font["name"]
for nid, text in ((1, "GsmAlarm Symbols"), (2, "Book"), (3, "GsmAlarm Symbols Book"),
                  (4, "GsmAlarm Symbols Book"), (5, "Version 1.0"), (6, "GsmAlarmSymbols-Book")):
    name.setName(text, nid, 3, 1, 0x409)
    name.setName(text, nid, 1, 0, 0)
# The vertical metrics of WenQuanYi Micro Hei (the same 2048 units to the em), the face this one
# stands before: a line of text is as high with it as without it.
hhea, os2 = font["hhea"], font["OS/2"]
hhea.ascent, hhea.descent, hhea.lineGap = 1918, -483, 0
os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = 1567, -492, 132
os2.usWinAscent, os2.usWinDescent = 1918, 483
font.save(sys.argv[1])
PY
ls -l "$out"
