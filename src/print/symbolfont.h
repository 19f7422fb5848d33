#pragma once

#include <QFont>

namespace gsmalarm {

// Some Chinese faces (WenQuanYi Micro Hei among them) map the degree Celsius sign to an empty
// glyph, and Qt takes a glyph that is there, empty or not, without looking further: "℃" typed in a
// text box or printed on a card would be invisible. This puts a small face of our own that holds
// that sign alone before the font's families when the font's first face does not draw it; every
// other character is drawn by the faces as before. A no-op where the sign is drawn.
QFont withDrawnSymbols(const QFont &font);

// Whether the font's first face draws character with a visible glyph.
bool drawsCharacter(const QFont &font, QChar character);

} // namespace gsmalarm
