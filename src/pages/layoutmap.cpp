/*
 * Draws a byte map of each frame from the page tables and prints it as Markdown; no real frame is
 * read. layoutOf collects rows for the header, the fields and the rule bytes, sorts them by offset
 * and fills the holes between them with gap rows. layoutMarkdown turns those rows into table lines
 * and notes which encodings occur, so that the legend at the end explains just these. The identity
 * query takes the same path without a page.
 */
#include "pages/layoutmap.h"

#include "pages/fieldcodec.h"

#include <algorithm>

namespace gsmalarm {

namespace {

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// an encoding is added. One left out would get an empty name in the tables.
QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::PackedPhone:
        return QStringLiteral("PackedPhone");
    case Encoding::Ucs2Text:
        return QStringLiteral("Ucs2Text");
    case Encoding::CheckFlag:
        return QStringLiteral("CheckFlag");
    case Encoding::InvertedCheckFlag:
        return QStringLiteral("InvertedCheckFlag");
    case Encoding::Choice:
        return QStringLiteral("Choice");
    case Encoding::SecondsWord:
        return QStringLiteral("SecondsWord");
    case Encoding::PackedNumber:
        return QStringLiteral("PackedNumber");
    case Encoding::PackedNumberShort:
        return QStringLiteral("PackedNumberShort");
    case Encoding::RelayChoice:
        return QStringLiteral("RelayChoice");
    case Encoding::UnitBytes:
        return QStringLiteral("UnitBytes");
    }
    return {};
}

// What the bytes of an encoding hold, as src/frame/encodings.h packs them.
QString encodingMeaning(Encoding encoding)
{
    switch (encoding) {
    case Encoding::PackedPhone:
        // For example, "12345" is sent as 12 34 5F FF FF FF FF FF.
        return QStringLiteral("8 bytes: the phone text as 16 hexadecimal digits, two to a byte in reading order; "
                              "a missing digit is F");
    case Encoding::Ucs2Text:
        // A field of 8 bytes holds four codes, and "A" takes the two bytes 00 41.
        return QStringLiteral("the text as 16-bit codes, high byte first, as many as the field holds; the rest stays FF");
    case Encoding::CheckFlag:
        // Ticked and grey share FF, so the byte alone cannot tell them apart; in the inverted form
        // clear and grey share it.
        return QStringLiteral("1 byte: FF ticked, 00 clear, FF grey");
    case Encoding::InvertedCheckFlag:
        return QStringLiteral("1 byte: 00 ticked, FF clear, FF grey");
    case Encoding::Choice:
        return QStringLiteral("1 byte shared by the options of a group: the byte of the one chosen, FF when none is");
    case Encoding::SecondsWord:
        // For example, 300 seconds is 012C in hexadecimal and is sent as 01 2C.
        return QStringLiteral("2 bytes: whole seconds 1-65535, high byte first (the input rule refuses others)");
    case Encoding::PackedNumber:
        // The low four bits turn a minus (2D) into D and a point (2E) into E, so neither collides
        // with a digit or with the F of a missing character.
        return QStringLiteral("3 bytes: characters 1-6 of the number text (digits, one point, a leading minus) as "
                              "the low four bits of each, two to a byte; a missing character is F");
    case Encoding::PackedNumberShort:
        return QStringLiteral("2 bytes: characters 1-4 of the number text, as PackedNumber packs them");
    case Encoding::RelayChoice:
        // 31 to 38 are the character codes of the digits 1 to 8, so J3 is sent as 33.
        return QStringLiteral("1 byte: FF for 无, 31-38 for J1-J8");
    case Encoding::UnitBytes:
        return QStringLiteral("3 bytes: characters 1-3 as the low byte of their codes; a missing character is FF");
    }
    return {};
}

// Pads to two digits, so 10 gives "0A". Callers put "0x" in front afterwards, because toUpper()
// would turn it into "0X".
QString hexByte(std::uint8_t byte)
{
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

// A name that the page has no control for still gets its row, with caption and store key left
// empty, so the bytes do not vanish from the map.
LayoutRow fieldRow(const PageSpec &page, const QString &name, int offset, int length, Encoding encoding)
{
    LayoutRow row{LayoutRow::Kind::Field, offset, length, encoding, 0, {name}, {}, {}};
    if (const Control *control = findControl(page, name)) {
        if (control->key != control->name)
            row.storeKey = control->key;
        row.caption = captionOf(page, *control);
    }
    return row;
}

// A null page means that no fields are listed, since their captions and store keys could not be
// looked up.
FrameLayout layoutOf(const FrameSpec &frame, const PageSpec *page)
{
    FrameLayout layout{frame.code, frame.length, {}};
    std::vector<LayoutRow> rows = {
        {LayoutRow::Kind::Signature, 0, FrameHeaderLength - 1, {}, 0, {}, {}, QString::fromLatin1(FrameSignature)},
        {LayoutRow::Kind::Code, FrameHeaderLength - 1, 1, {}, 0, {}, {}, QStringLiteral("0x") + hexByte(frame.code)},
    };
    if (page) {
        for (const Field &field : frame.fields) {
            const int width = fieldWidth(field);
            if (field.encoding != Encoding::Choice) {
                rows.push_back(fieldRow(*page, field.source, field.offset, width, field.encoding));
                continue;
            }
            // A choice group yields one row per option, all with the same offset and width, and
            // each with the byte that this option writes.
            for (const OptionByte &option : field.options) {
                LayoutRow row = fieldRow(*page, option.control, field.offset, width, Encoding::Choice);
                row.choiceByte = option.value;
                rows.push_back(row);
            }
        }
    }
    for (const RuleBytes &bytes : frame.ruleBytes)
        rows.push_back({LayoutRow::Kind::Rule, bytes.offset, bytes.length, bytes.encoding, 0, bytes.controls, {}, bytes.meaning});
    // The sort has to be stable: the options of a group share an offset and would otherwise lose
    // their table order.
    std::stable_sort(rows.begin(), rows.end(), [](const LayoutRow &a, const LayoutRow &b) { return a.offset < b.offset; });

    int next = 0; // the first byte no row has covered yet
    // Adds a gap row from the first uncovered byte up to end, or nothing when the rows touch or
    // overlap. Take a 30-byte frame with two options at offset 20 after the 8 header bytes: the
    // first option brings a gap of 12 bytes at 8, the second none, and the closing call one of 9
    // bytes at 21.
    auto gapUpTo = [&](int end) {
        if (end > next)
            layout.rows.push_back({LayoutRow::Kind::Gap, next, end - next, {}, 0, {}, {}, {}});
    };
    for (const LayoutRow &row : rows) {
        gapUpTo(row.offset);
        layout.rows.push_back(row);
        // The maximum keeps next from moving back when a row lies inside one that was already
        // placed.
        next = std::max(next, row.offset + row.length);
    }
    gapUpTo(frame.length);
    return layout;
}

// A table cell: one line, and no bar that would end the cell early.
QString cell(QString text)
{
    // The pair has to go first, or a CR LF would leave two blanks instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('|'), QLatin1String("\\|"));
    return text;
}

QString encodingCell(const LayoutRow &row)
{
    switch (row.kind) {
    case LayoutRow::Kind::Signature:
        return QStringLiteral("header");
    case LayoutRow::Kind::Code:
        return QStringLiteral("command code");
    case LayoutRow::Kind::Rule:
        return row.encoding ? QStringLiteral("page rule, %1").arg(encodingName(*row.encoding)) : QStringLiteral("page rule");
    case LayoutRow::Kind::Gap:
        return QStringLiteral("FF");
    case LayoutRow::Kind::Field:
        break;
    }
    // Only field rows get this far, and fieldRow gives each of them an encoding, so the optional
    // can be read without a test.
    const QString name = encodingName(*row.encoding);
    return *row.encoding == Encoding::Choice ? name + QLatin1Char(' ') + hexByte(row.choiceByte) : name;
}

QString controlCell(const LayoutRow &row)
{
    const QString names = row.controls.join(QStringLiteral(", "));
    // The store key follows in brackets only where fieldRow found it to differ from the control's
    // name.
    return row.storeKey.isEmpty() ? names : QStringLiteral("%1 (%2)").arg(names, row.storeKey);
}

QString captionCell(const LayoutRow &row)
{
    return row.kind == LayoutRow::Kind::Gap ? QStringLiteral("unused") : row.caption;
}

} // namespace

std::vector<FrameLayout> pageLayout(const PageSpec &page)
{
    std::vector<FrameLayout> layouts;
    for (const FrameSpec &frame : page.frames)
        layouts.push_back(layoutOf(frame, &page));
    return layouts;
}

FrameLayout identityQueryLayout()
{
    // With no fields and no rules the result is the signature and the code row, plus a gap row if
    // the frame were longer than its header.
    return layoutOf(FrameSpec{CommandCode::IdentityQuery, FrameLength::IdentityQuery, {}}, nullptr);
}

QString layoutMarkdown(const QString &heading, const std::vector<FrameLayout> &frames)
{
    QStringList lines = {QStringLiteral("## ") + heading};
    std::vector<Encoding> used;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FrameLayout &frame = frames[i];
        // The empty strings become blank lines when joined; Markdown needs one before a table to
        // keep it apart from the text above.
        lines << QString()
              << QStringLiteral("### Frame %1 of %2: command code 0x%3, %4 bytes")
                     .arg(i + 1)
                     .arg(frames.size())
                     .arg(hexByte(frame.code))
                     .arg(frame.length)
              << QString() << QStringLiteral("| Offset | Length | Encoding | Control | Caption |")
              << QStringLiteral("| ---: | ---: | --- | --- | --- |");
        for (const LayoutRow &row : frame.rows) {
            // Control names and captions come from the page tables and go through cell(), while
            // the encoding column is built from fixed words that hold no bar or line break.
            lines << QStringLiteral("| %1 | %2 | %3 | %4 | %5 |")
                         .arg(row.offset)
                         .arg(row.length)
                         .arg(encodingCell(row), cell(controlCell(row)), cell(captionCell(row)));
            // Header and gap rows carry no encoding and add nothing to the legend, while a rule
            // that packs a value does.
            if (row.encoding && std::find(used.begin(), used.end(), *row.encoding) == used.end())
                used.push_back(*row.encoding);
        }
    }
    if (!used.empty()) {
        // Sorted by enumerator, so the legend's order does not depend on which frame uses an
        // encoding first.
        std::sort(used.begin(), used.end());
        lines << QString() << QStringLiteral("Encodings:") << QString();
        for (Encoding encoding : used)
            lines << QStringLiteral("- %1: %2.").arg(encodingName(encoding), encodingMeaning(encoding));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace gsmalarm
