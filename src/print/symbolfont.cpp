/*
 * Checks whether a font's first face gives a character a visible outline and, when the degree
 * Celsius sign has none, puts a face from the program's resources in front of the font's families.
 */
#include "print/symbolfont.h"

#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>

namespace gsmalarm {

namespace {

// The face made by tools/make-symbol-font.sh, loaded once per process.
QString symbolFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/gsmalarm/fonts/symbols.ttf"));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

} // namespace

bool drawsCharacter(const QFont &font, QChar character)
{
    const QRawFont raw = QRawFont::fromFont(font);
    // With no face to look into the answer is yes, so withDrawnSymbols leaves such a font
    // unchanged.
    if (!raw.isValid())
        return true;
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString(character));
    // Glyph 0 is the one for missing characters.
    return !glyphs.isEmpty() && glyphs.front() != 0 && !raw.pathForGlyph(glyphs.front()).isEmpty();
}

QFont withDrawnSymbols(const QFont &font)
{
    if (drawsCharacter(font, QChar(0x2103)))
        return font;
    const QString symbols = symbolFamily();
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    // A face that did not load, or is listed already, adds nothing.
    if (symbols.isEmpty() || families.contains(symbols))
        return font;
    families.prepend(symbols);
    QFont drawn = font;
    drawn.setFamilies(families);
    return drawn;
}

} // namespace gsmalarm
