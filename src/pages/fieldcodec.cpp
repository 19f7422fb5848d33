/*
 * Converts between the values of a page and the bytes of a frame, with one constant FieldCodec for
 * each Encoding, which codecOf looks up. An entry is filled by position: width in bytes, pack,
 * decode, show as text, and the number of characters a user can type. Packing reads a ValueSet by
 * the field's source and writes at the field's offset; decoding takes the same place in raw bytes
 * back to the same source. A pack function returns an empty Outcome when it has nothing to report,
 * so the caller must check the result before it uses the frame.
 */
#include "pages/fieldcodec.h"

namespace gsmalarm {

namespace {

using Outcome = std::optional<EncodingError>;

std::uint8_t byteAt(const QByteArray &bytes, int offset)
{
    // A byte beyond the end reads as 0xFF, so short input can be decoded without reading outside
    // the array: with 10 bytes, offset 10 gives 0xFF. The result is the same as for a 0xFF that
    // was really there. Only the upper end is tested, so the offset must not be negative.
    return offset < bytes.size() ? std::uint8_t(bytes.at(offset)) : 0xFF;
}

QString hexByte(std::uint8_t byte)
{
    // Pads to two digits, so 10 becomes "0A" and not "A".
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

QString quoted(const QString &text)
{
    return QStringLiteral("\"%1\"").arg(text);
}

template <int Width>
int fixed(const Field &)
{
    // Makes a constant into a function of the shape the table needs, since some encodings must ask
    // the field for their width and others need not.
    return Width;
}

int capWidth(const Field &field)
{
    return field.cap;
}

int noText(const Field &)
{
    // Zero marks an encoding whose value is picked or ticked, not typed.
    return 0;
}

// Check boxes: ticked gives Ticked, clear its complement.
template <std::uint8_t Ticked>
Outcome packCheckField(CommandFrame &frame, const Field &field, const ValueSet &values)
{
    // The complement is computed as an int, so the cast is needed to get a byte back: for 0xFF, ~
    // gives -256 and the cast gives 0x00.
    packCheck(frame, field.offset, values.checkState(field.source), Ticked, std::uint8_t(~Ticked));
    return std::nullopt;
}

template <std::uint8_t Ticked>
void decodeCheckField(const QByteArray &bytes, const Field &field, ValueSet &values)
{
    const int state = decodeCheck(byteAt(bytes, field.offset), Ticked, std::uint8_t(~Ticked));
    // A negative state means that the byte is neither of the two expected ones. It is kept as 2,
    // apart from 0 for clear and 1 for ticked, so an unknown byte is not passed off as either.
    values.setChecked(field.source, state < 0 ? 2 : state);
}

template <std::uint8_t Ticked>
QString showCheckField(const QByteArray &bytes, const Field &field)
{
    const std::uint8_t byte = byteAt(bytes, field.offset);
    const int state = decodeCheck(byte, Ticked, std::uint8_t(~Ticked));
    // The byte itself is shown first, so it can still be read when its meaning is unknown.
    return hexByte(byte) + (state == 1 ? QStringLiteral("（勾选）") : state == 0 ? QStringLiteral("（不勾选）") : QStringLiteral("（？）"));
}

// The result of packPhone is passed on unchanged, so an error it finds in the number reaches the
// caller.
const FieldCodec phone{
    fixed<PackedPhoneWidth>,
    [](CommandFrame &frame, const Field &field, const ValueSet &values) { return packPhone(frame, field.offset, values.text(field.source)); },
    [](const QByteArray &bytes, const Field &field, ValueSet &values) { values.setText(field.source, decodePhone(bytes, field.offset)); },
    [](const QByteArray &bytes, const Field &field) { return QStringLiteral("号码 ") + quoted(decodePhone(bytes, field.offset)); },
    fixed<PackedPhoneDigits>,
};

const FieldCodec ucs2Text{
    capWidth,
    [](CommandFrame &frame, const Field &field, const ValueSet &values) -> Outcome {
        packUcs2Text(frame, field.offset, values.text(field.source), field.cap);
        // This packer gives no error to pass on. The lambda has to name Outcome as its return
        // type, because nullopt alone would give it a different type from the other pack
        // functions.
        return std::nullopt;
    },
    [](const QByteArray &bytes, const Field &field, ValueSet &values) {
        values.setText(field.source, decodeUcs2Text(bytes, field.offset, field.cap));
    },
    [](const QByteArray &bytes, const Field &field) { return QStringLiteral("文字 ") + quoted(decodeUcs2Text(bytes, field.offset, field.cap)); },
    [](const Field &field) { return field.cap / 2; }, // two bytes a character
};

const FieldCodec checkFlag{fixed<1>, packCheckField<FlagOn>, decodeCheckField<FlagOn>, showCheckField<FlagOn>, noText};
// The same three templates with FlagOff as the ticked byte; pack, decode and show must all get the
// same argument, or a box would come back the opposite of what was sent.
const FieldCodec invertedCheckFlag{fixed<1>, packCheckField<FlagOff>, decodeCheckField<FlagOff>, showCheckField<FlagOff>, noText};

// An option group: the options are tested in order and the last chosen one writes its byte.
const FieldCodec choice{
    fixed<1>,
    [](CommandFrame &frame, const Field &field, const ValueSet &values) -> Outcome {
        for (const OptionByte &option : field.options) {
            // The loop does not stop at a match: if two options are chosen with bytes 1 and 2, the
            // field ends as 2. With none chosen nothing is written and the frame keeps the byte it
            // had.
            if (values.isChosen(option.control))
                frame.set(field.offset, option.value);
        }
        return std::nullopt;
    },
    [](const QByteArray &bytes, const Field &field, ValueSet &values) {
        const std::uint8_t byte = byteAt(bytes, field.offset);
        bool found = false;
        for (const OptionByte &option : field.options) {
            // The first option with this byte is chosen and the others are cleared, so at most one
            // is set even if two share a byte. For options with bytes 1, 2, 2 and a received 2 the
            // results are false, true, false. An unknown byte clears them all.
            const bool chosen = !found && option.value == byte;
            found = found || chosen;
            values.setChosen(option.control, chosen, {});
        }
    },
    [](const QByteArray &bytes, const Field &field) {
        const std::uint8_t byte = byteAt(bytes, field.offset);
        for (const OptionByte &option : field.options) {
            // Stops at the first match as decoding does, so the name shown is that of the option
            // decoding would choose.
            if (option.value == byte)
                return hexByte(byte) + QStringLiteral("（%1）").arg(option.control);
        }
        return hexByte(byte) + QStringLiteral("（未选）");
    },
    noText,
};

const FieldCodec secondsWord{
    fixed<SecondsWordWidth>,
    [](CommandFrame &frame, const Field &field, const ValueSet &values) { return packSecondsWord(frame, field.offset, values.text(field.source)); },
    [](const QByteArray &bytes, const Field &field, ValueSet &values) {
        // The text is made afresh from the number, so it has no leading zeros, whatever was typed.
        values.setText(field.source, QString::number(decodeSecondsWord(bytes, field.offset)));
    },
    [](const QByteArray &bytes, const Field &field) { return QStringLiteral("%1 秒").arg(decodeSecondsWord(bytes, field.offset)); },
    fixed<SecondsWordDigits>,
};

template <int Digits>
Outcome packNumberField(CommandFrame &frame, const Field &field, const ValueSet &values)
{
    // Digits is a template argument so that one body serves the long and the short number.
    packNumber(frame, field.offset, values.text(field.source), Digits);
    return std::nullopt;
}

template <int Digits>
void decodeNumberField(const QByteArray &bytes, const Field &field, ValueSet &values)
{
    values.setText(field.source, decodeNumber(bytes, field.offset, Digits));
}

template <int Digits>
QString showNumberField(const QByteArray &bytes, const Field &field)
{
    return QStringLiteral("数值 ") + quoted(decodeNumber(bytes, field.offset, Digits));
}

// Pack, decode, show and the typing limit must share one digit count, or decoding would cover a
// different length from the one packed.
const FieldCodec packedNumber{fixed<PackedNumberWidth>, packNumberField<PackedNumberDigits>, decodeNumberField<PackedNumberDigits>,
                               showNumberField<PackedNumberDigits>, fixed<PackedNumberDigits>};
// Four characters at two to a byte make the width of 2, as six make 3 in the full number.
const FieldCodec packedNumberShort{fixed<2>, packNumberField<PackedNumberShortDigits>, decodeNumberField<PackedNumberShortDigits>,
                                    showNumberField<PackedNumberShortDigits>, fixed<PackedNumberShortDigits>};

const FieldCodec relayChoice{
    fixed<1>,
    [](CommandFrame &frame, const Field &field, const ValueSet &values) -> Outcome {
        // The drop-down's text, not its position, decides the byte, so the items must keep the
        // wording that relayChoiceByte knows.
        frame.set(field.offset, relayChoiceByte(values.text(field.source)));
        return std::nullopt;
    },
    [](const QByteArray &bytes, const Field &field, ValueSet &values) {
        values.setText(field.source, decodeRelayChoice(byteAt(bytes, field.offset)));
    },
    [](const QByteArray &bytes, const Field &field) {
        const std::uint8_t byte = byteAt(bytes, field.offset);
        return hexByte(byte) + QStringLiteral("（%1）").arg(decodeRelayChoice(byte));
    },
    noText,
};

const FieldCodec unitBytes{
    fixed<UnitBytesWidth>,
    [](CommandFrame &frame, const Field &field, const ValueSet &values) -> Outcome {
        packUnit(frame, field.offset, values.text(field.source));
        return std::nullopt;
    },
    [](const QByteArray &bytes, const Field &field, ValueSet &values) { values.setText(field.source, decodeUnit(bytes, field.offset)); },
    [](const QByteArray &bytes, const Field &field) { return QStringLiteral("单位 ") + quoted(decodeUnit(bytes, field.offset)); },
    fixed<UnitCharacters>,
};

} // namespace

const FieldCodec &codecOf(Encoding encoding)
{
    // Has no default case, so a compiler that checks switches over enums can point out an Encoding
    // without an entry. The references returned are to constants that live as long as the program,
    // so callers may keep them.
    switch (encoding) {
    case Encoding::PackedPhone:
        return phone;
    case Encoding::Ucs2Text:
        return ucs2Text;
    case Encoding::CheckFlag:
        return checkFlag;
    case Encoding::InvertedCheckFlag:
        return invertedCheckFlag;
    case Encoding::Choice:
        return choice;
    case Encoding::SecondsWord:
        return secondsWord;
    case Encoding::PackedNumber:
        return packedNumber;
    case Encoding::PackedNumberShort:
        return packedNumberShort;
    case Encoding::RelayChoice:
        return relayChoice;
    case Encoding::UnitBytes:
        return unitBytes;
    }
    // Reached only by a value with no case above, which would then be handled as a phone number; a
    // new Encoding therefore needs its own case.
    return phone;
}

} // namespace gsmalarm
