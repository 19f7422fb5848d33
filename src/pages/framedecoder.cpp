#include "pages/framedecoder.h"

#include "frame/commandframe.h"
#include "pages/pages.h"

#include <algorithm>
#include <vector>

namespace gsmalarm {

namespace {

struct FrameLocation
{
    const PageSpec *page = nullptr;
    int index = -1; // into page->frames
};

FrameLocation locateFrame(const QByteArray &frame)
{
    if (frame.size() < FrameHeaderLength)
        return {};
    const auto code = std::uint8_t(frame.at(7));
    for (const PageSpec *page : writablePages()) {
        for (std::size_t i = 0; i < page->frames.size(); ++i) {
            const FrameSpec &layout = page->frames.at(i);
            if (layout.code == code && layout.length == frame.size())
                return {page, int(i)};
        }
    }
    return {};
}

quint8 byteAt(const QByteArray &frame, int offset)
{
    return offset < frame.size() ? quint8(frame.at(offset)) : 0xFF;
}

// Hexadecimal nibbles in reading order; trailing F nibbles are the unused places.
QString nibbles(const QByteArray &frame, int offset, int width)
{
    QString digits;
    for (int i = 0; i < width; ++i) {
        const quint8 byte = byteAt(frame, offset + i);
        digits += QString::number(byte >> 4, 16).toUpper();
        digits += QString::number(byte & 0x0F, 16).toUpper();
    }
    while (digits.endsWith(QLatin1Char('F')))
        digits.chop(1);
    return digits;
}

QString ucs2(const QByteArray &frame, int offset, int width)
{
    QString text;
    for (int i = 0; i + 1 < width; i += 2) {
        const quint16 code = quint16(byteAt(frame, offset + i) << 8 | byteAt(frame, offset + i + 1));
        if (code == 0xFFFF)
            break;
        text += QChar(code);
    }
    return text;
}

QString hexByte(quint8 byte)
{
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

QString flag(quint8 byte, quint8 ticked)
{
    if (byte == ticked)
        return hexByte(byte) + QStringLiteral("（勾选）");
    if (byte == quint8(~ticked))
        return hexByte(byte) + QStringLiteral("（不勾选）");
    return hexByte(byte) + QStringLiteral("（？）");
}

QString quoted(const QString &text)
{
    return QStringLiteral("\"%1\"").arg(text);
}

QString fieldValue(const QByteArray &frame, const Field &field)
{
    const int offset = field.offset;
    switch (field.encoding) {
    case Encoding::PackedPhone:
        return QStringLiteral("号码 ") + quoted(nibbles(frame, offset, PackedPhoneWidth));
    case Encoding::Ucs2Text:
        return QStringLiteral("文字 ") + quoted(ucs2(frame, offset, field.cap));
    case Encoding::CheckFlag:
        return flag(byteAt(frame, offset), FlagOn);
    case Encoding::InvertedCheckFlag:
        return flag(byteAt(frame, offset), FlagOff);
    case Encoding::Choice: {
        const quint8 byte = byteAt(frame, offset);
        for (const OptionByte &option : field.options) {
            if (option.value == byte)
                return hexByte(byte) + QStringLiteral("（%1）").arg(option.control);
        }
        return hexByte(byte) + QStringLiteral("（未选）");
    }
    case Encoding::SecondsWord:
        return QStringLiteral("%1 秒").arg(byteAt(frame, offset) << 8 | byteAt(frame, offset + 1));
    case Encoding::PackedNumber:
        return QStringLiteral("数值 ") + quoted(nibbles(frame, offset, PackedNumberWidth));
    case Encoding::PackedNumberShort:
        return QStringLiteral("数值 ") + quoted(nibbles(frame, offset, 2));
    case Encoding::RelayChoice: {
        const quint8 byte = byteAt(frame, offset);
        return hexByte(byte) + (byte == 0xFF ? QStringLiteral("（无）") : QStringLiteral("（J%1）").arg(QChar(byte)));
    }
    case Encoding::UnitBytes: {
        QString unit;
        for (int i = 0; i < UnitBytesWidth; ++i) {
            const quint8 byte = byteAt(frame, offset + i);
            if (byte != 0xFF)
                unit += QChar(byte);
        }
        return QStringLiteral("单位 ") + quoted(unit);
    }
    }
    return {};
}

QString fieldName(const PageSpec &page, const Field &field)
{
    QString name = field.source;
    if (field.encoding == Encoding::Choice) {
        QStringList controls;
        for (const OptionByte &option : field.options)
            controls << option.control;
        name = controls.join(QLatin1Char('/'));
    }
    const Setting *setting = findSetting(page.settings, field.source);
    if (!setting)
        setting = findSetting(page.initialValues, field.source);
    if (setting && !setting->label.isEmpty())
        name += QStringLiteral("（%1）").arg(setting->label);
    return name;
}

bool isHidden(const PageSpec &page, const Field &field, const HiddenFields &hidden)
{
    return std::any_of(hidden.begin(), hidden.end(), [&](const HiddenField &entry) {
        return !field.source.isEmpty() && entry.pageId == page.id && entry.control == field.source;
    });
}

} // namespace

HiddenFields secretFields()
{
    HiddenFields secrets;
    for (const PageSpec *page : writablePages()) {
        for (const Control &control : page->controls) {
            if (control.secret)
                secrets.push_back({page->id, control.name});
        }
    }
    return secrets;
}

int bytesNeededForLength(std::uint8_t code)
{
    return code == CommandCode::AdBoard ? FrameHeaderLength + 1 : FrameHeaderLength;
}

int commandFrameLength(std::uint8_t code, std::uint8_t frameNumber)
{
    switch (code) {
    case CommandCode::IdentityQuery:
        return FrameLength::IdentityQuery;
    case CommandCode::SmsCommandsFirst:
        return FrameLength::SmsCommandsFirst;
    case CommandCode::SmsCommandsSecond:
        return FrameLength::SmsCommandsSecond;
    case CommandCode::Dtmf:
        return FrameLength::Dtmf;
    case CommandCode::RingRelay8:
        return FrameLength::RingRelay8;
    case CommandCode::RingRelays1To7:
        return FrameLength::RingRelays1To7;
    case CommandCode::RelayOutputs:
        return FrameLength::RelayOutputs;
    case CommandCode::SmsDataTransfer:
        return FrameLength::SmsDataTransfer;
    case CommandCode::Alarm1:
        return FrameLength::Alarm1;
    case CommandCode::Alarm2First:
    case CommandCode::Alarm2Second:
    case CommandCode::Alarm2Third:
    case CommandCode::Alarm2Fourth:
        return FrameLength::Alarm2;
    case CommandCode::AdBoard:
        return frameNumber == 2 ? FrameLength::AdBoardSecond : FrameLength::AdBoardFirst;
    default:
        return 0;
    }
}

QString describeFrame(const QByteArray &frame)
{
    if (frame.size() < FrameHeaderLength || !frame.startsWith(FrameSignature))
        return QStringLiteral("（不是命令帧）");
    const auto code = std::uint8_t(frame.at(7));
    if (code == CommandCode::IdentityQuery)
        return QStringLiteral("第1页 版本查询（查询型号和IMEI号）");
    const FrameLocation location = locateFrame(frame);
    if (!location.page)
        return QStringLiteral("（页面表中没有这个帧）");
    const QString page = location.page->id == QLatin1String("ring") ? QStringLiteral("第1-7路振铃遥控窗口")
                                                                     : QStringLiteral("第%1页").arg(location.page->id);
    return QStringLiteral("%1 %2 第%3帧（共%4帧）")
        .arg(page, location.page->title)
        .arg(location.index + 1)
        .arg(location.page->frames.size());
}

QStringList decodeFields(const QByteArray &frame, const HiddenFields &hidden)
{
    QStringList lines;
    const FrameLocation location = locateFrame(frame);
    std::vector<bool> covered(std::size_t(frame.size()), false);
    for (int i = 0; i < FrameHeaderLength && i < frame.size(); ++i)
        covered[std::size_t(i)] = true;
    if (location.page) {
        const FrameSpec &layout = location.page->frames.at(std::size_t(location.index));
        for (const Field &field : layout.fields) {
            const int width = fieldWidth(field);
            for (int i = field.offset; i < field.offset + width && i < frame.size(); ++i)
                covered[std::size_t(i)] = true;
            lines << QStringLiteral("  [%1..%2] %3 = %4")
                         .arg(field.offset)
                         .arg(field.offset + width - 1)
                         .arg(fieldName(*location.page, field),
                              isHidden(*location.page, field, hidden) ? QStringLiteral("（已隐藏）") : fieldValue(frame, field));
        }
    }
    // Bytes filled by a page's own rule (or by no table at all), shown as runs of raw bytes.
    for (int i = 0; i < frame.size();) {
        if (covered[std::size_t(i)] || quint8(frame.at(i)) == 0xFF) {
            ++i;
            continue;
        }
        int end = i;
        while (end + 1 < frame.size() && !covered[std::size_t(end + 1)] && quint8(frame.at(end + 1)) != 0xFF)
            ++end;
        lines << QStringLiteral("  [%1..%2] 表外字节 = %3").arg(i).arg(end).arg(toHexPairs(frame.mid(i, end - i + 1)));
        i = end + 1;
    }
    return lines;
}

std::vector<std::pair<int, int>> hiddenSpans(const QByteArray &frame, const HiddenFields &hidden)
{
    std::vector<std::pair<int, int>> spans;
    const FrameLocation location = locateFrame(frame);
    if (!location.page)
        return spans;
    for (const Field &field : location.page->frames.at(std::size_t(location.index)).fields) {
        if (isHidden(*location.page, field, hidden))
            spans.emplace_back(field.offset, field.offset + fieldWidth(field) - 1);
    }
    return spans;
}

} // namespace gsmalarm
