/*
 * Turns raw command frames back into readable text with the help of the page tables. A frame is
 * matched by its code byte and total length to one frame of one writable page, and that match
 * drives the title, the field listing and the hidden byte ranges. Values are read by the codec of
 * each field's encoding, while names come from the page's controls and settings.
 * commandFrameLength and bytesNeededForLength serve the stage before that, when a reader has only
 * the start of a frame. PageFrameDescriber adds no decoding of its own and passes the shared
 * secret list to the functions here.
 */
#include "pages/framedecoder.h"

#include "frame/identityreply.h"

#include "frame/commandframe.h"
#include "pages/fieldcodec.h"
#include "pages/pages.h"

#include <algorithm>
#include <vector>

namespace gsmalarm {

namespace {

// A null page means that no table matched; index is then -1 and must not be used on page->frames.
struct FrameLocation
{
    const PageSpec *page = nullptr;
    int index = -1; // into page->frames
};

// Code and length must both match, and the first hit in table order wins. Frames that share a code
// are therefore told apart here by length, not by the frame number that commandFrameLength uses.
FrameLocation locateFrame(const QByteArray &frame)
{
    // The code byte at offset 7 is the last of the header, so a shorter frame has to be turned
    // away before it is read.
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

// Tries the sources of a label in a fixed order: option captions, the setting's label, the check
// box's own words, then the label row. The first that yields text is put in brackets after the
// control name, and the bare name is the last resort.
QString fieldName(const PageSpec &page, const Field &field)
{
    QString name = field.source;
    if (field.encoding == Encoding::Choice) {
        // The option buttons, each with its own words.
        QStringList controls;
        QStringList captions;
        for (const OptionByte &option : field.options) {
            controls << option.control;
            for (const Control &control : page.controls()) {
                if (control.name == option.control && !control.caption.trimmed().isEmpty())
                    captions << control.caption.trimmed();
            }
        }
        // Two options a and b with the captions X and Y read "a/b（X/Y）". If one caption is blank
        // the counts differ, and since the remaining words would no longer line up with the names,
        // the code goes on to the setting's label.
        name = controls.join(QLatin1Char('/'));
        if (captions.size() == int(field.options.size()))
            return name + QStringLiteral("（%1）").arg(captions.join(QLatin1Char('/')));
    }
    const Setting *setting = findSetting(page.settings, field.source);
    if (!setting)
        setting = findSetting(page.initialValues, field.source);
    if (setting && !setting->label.isEmpty())
        return name + QStringLiteral("（%1）").arg(setting->label);
    // A check box by its own words; a box named by a label row of the page (page 8's alarm texts)
    // by that row's.
    for (const Control &control : page.controls()) {
        if (control.name == field.source && control.kind == WidgetKind::CheckBox && !control.caption.trimmed().isEmpty())
            return name + QStringLiteral("（%1）").arg(control.caption.trimmed());
        if (control.name != field.source || control.captionLabel.isEmpty())
            continue;
        for (const Control &row : page.controls()) {
            if (row.name == control.captionLabel && !row.caption.trimmed().isEmpty()) {
                QString caption = row.caption.trimmed();
                // Only one full-width colon is cut, since the caption now stands inside brackets:
                // "号码：" becomes "号码".
                if (caption.endsWith(QStringLiteral("：")))
                    caption.chop(1);
                return name + QStringLiteral("（%1）").arg(caption);
            }
        }
    }
    return name;
}

// A rule's bytes are named by the values it reads, with the caption of the first that has one.
QString ruleName(const PageSpec &page, const RuleBytes &rule)
{
    // A long list of values is the caption's to sum up.
    if (rule.controls.isEmpty() || (rule.controls.size() > 2 && !rule.caption.isEmpty()))
        return rule.caption.isEmpty() ? QStringLiteral("常数") : rule.caption;
    // Reached with one or two controls, or with more when the rule has no caption to stand for
    // them.
    QString name = rule.controls.join(QLatin1Char('/'));
    if (!rule.caption.isEmpty())
        return name + QStringLiteral("（%1）").arg(rule.caption);
    for (const QString &control : rule.controls) {
        const Setting *setting = findSetting(page.settings, control);
        if (setting && !setting->label.isEmpty())
            return name + QStringLiteral("（%1）").arg(setting->label);
    }
    return name;
}

// Reuses the field codecs by making a temporary Field at the rule's offset, with the last control
// as its source. A rule without an encoding or controls, or one that runs past the end of the
// frame, falls back to raw hex, where mid() simply stops at the last byte.
QString ruleValue(const QByteArray &frame, const RuleBytes &rule)
{
    if (rule.encoding && !rule.controls.isEmpty() && rule.offset + rule.length <= frame.size())
        return codecOf(*rule.encoding).show(frame, Field{rule.offset, *rule.encoding, rule.controls.last()});
    return toHexPairs(frame.mid(rule.offset, rule.length));
}

// Page id and control must both match, so a control of the same name on another page stays
// visible.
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
        for (const Control &control : page->controls()) {
            if (control.secret)
                secrets.push_back({page->id, control.name});
        }
    }
    return secrets;
}

// The count starts at the first byte of the frame, header included. The A/D board needs one more
// byte because its frame number directly follows the header.
int bytesNeededForLength(std::uint8_t code)
{
    return code == CommandCode::AdBoard ? FrameHeaderLength + 1 : FrameHeaderLength;
}

// The lengths come from the page tables; frames that share a code are told apart by their number.
int commandFrameLength(std::uint8_t code, std::uint8_t frameNumber)
{
    if (code == CommandCode::IdentityQuery)
        return FrameLength::IdentityQuery;
    std::vector<const FrameSpec *> sharing;
    for (const PageSpec *page : writablePages()) {
        for (const FrameSpec &layout : page->frames) {
            if (layout.code == code)
                sharing.push_back(&layout);
        }
    }
    if (sharing.empty())
        return 0;
    // With two frames on one code, number 2 picks index 1, while 0 or 3 falls back to the first. A
    // code with a single frame ignores the number, as that byte is then ordinary data. Frames
    // sharing a code must stand in the tables in the order of their numbers.
    const bool numbered = sharing.size() > 1 && frameNumber >= 1 && frameNumber <= sharing.size();
    return sharing.at(numbered ? frameNumber - 1 : 0)->length;
}

// Frames are paired with the table by position and neither code nor length is checked, so the
// caller has to pass them in the page's order. Surplus frames are ignored, and missing ones leave
// their values unset.
ValueSet decodePageValues(const PageSpec &page, const std::vector<QByteArray> &frames)
{
    ValueSet values;
    for (std::size_t i = 0; i < page.frames.size() && i < frames.size(); ++i) {
        for (const Field &field : page.frames.at(i).fields)
            codecOf(field.encoding).decode(frames.at(i), field, values);
    }
    return values;
}

QString describeFrame(const QByteArray &frame)
{
    if (frame.size() < FrameHeaderLength || !frame.startsWith(FrameSignature))
        return QStringLiteral("（不是命令帧）");
    const auto code = std::uint8_t(frame.at(7));
    // Decided by the code alone, before the page tables are searched.
    if (code == CommandCode::IdentityQuery)
        return QStringLiteral("第1页 版本查询（查询型号和IMEI号）");
    const FrameLocation location = locateFrame(frame);
    if (!location.page)
        return QStringLiteral("（页面表中没有这个帧）");
    // The page as its messages name it ("第8页 报警设置 2", the ring window by its title alone).
    return QStringLiteral("%1 第%2帧（共%3帧）")
        .arg(location.page->displayName)
        .arg(location.index + 1)
        .arg(location.page->frames.size());
}

QStringList decodeFields(const QByteArray &frame, const HiddenFields &hidden)
{
    QStringList lines;
    const FrameLocation location = locateFrame(frame);
    // Marks the bytes already accounted for, so that the last loop lists only what is left.
    // Without a matching table that is everything after the header except 0xFF.
    std::vector<bool> covered(std::size_t(frame.size()), false);
    for (int i = 0; i < FrameHeaderLength && i < frame.size(); ++i)
        covered[std::size_t(i)] = true;
    if (location.page) {
        const FrameSpec &layout = location.page->frames.at(std::size_t(location.index));
        for (const Field &field : layout.fields) {
            // The bytes of a hidden field are marked as covered too; otherwise the last loop would
            // print them as raw hex.
            const int width = fieldWidth(field);
            for (int i = field.offset; i < field.offset + width && i < frame.size(); ++i)
                covered[std::size_t(i)] = true;
            // Name and value go in through one arg() call, which fills both places at once. In
            // separate calls, a "%1" inside a name or a decoded text would be taken for a place
            // marker.
            lines << QStringLiteral("  [%1..%2] %3 = %4")
                         .arg(field.offset)
                         .arg(field.offset + width - 1)
                         .arg(fieldName(*location.page, field),
                              isHidden(*location.page, field, hidden) ? QStringLiteral("（已隐藏）") : codecOf(field.encoding).show(frame, field));
        }
        for (const RuleBytes &rule : layout.ruleBytes) {
            for (int i = rule.offset; i < rule.offset + rule.length && i < frame.size(); ++i)
                covered[std::size_t(i)] = true;
            lines << QStringLiteral("  [%1..%2] %3 = %4")
                         .arg(rule.offset)
                         .arg(rule.offset + rule.length - 1)
                         .arg(ruleName(*location.page, rule), ruleValue(frame, rule));
        }
    }
    // Bytes filled by a page's own rule (or by no table at all), shown as runs of raw bytes.
    for (int i = 0; i < frame.size();) {
        // An 0xFF byte also ends a run: uncovered bytes 01 02 FF 03 from offset 10 give the lines
        // [10..11] and [13..13].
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
        // Both ends are inclusive: a field at offset 8 that is 8 bytes wide gives {8, 15}.
        if (isHidden(*location.page, field, hidden))
            spans.emplace_back(field.offset, field.offset + fieldWidth(field) - 1);
    }
    return spans;
}

const HiddenFields &tracedSecrets()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid and the tables are walked only once.
    static const HiddenFields secrets = secretFields();
    return secrets;
}

QString PageFrameDescriber::title(const QByteArray &frame) const
{
    return describeFrame(frame);
}

QStringList PageFrameDescriber::fields(const QByteArray &frame) const
{
    return decodeFields(frame, tracedSecrets());
}

std::vector<std::pair<int, int>> PageFrameDescriber::secretSpans(const QByteArray &frame) const
{
    return hiddenSpans(frame, tracedSecrets());
}

QStringList PageFrameDescriber::replyNotes(const QByteArray &lastFrame, const QByteArray &received) const
{
    // A reply is read for an IMEI only when the last frame sent was the identity query; the size
    // test must come first because it guards the access to offset 7.
    if (lastFrame.size() < FrameHeaderLength || std::uint8_t(lastFrame.at(7)) != CommandCode::IdentityQuery)
        return {};
    if (const QString imei = identityDigits(received); !imei.isEmpty())
        return {QStringLiteral("IMEI %1").arg(imei)};
    return {};
}

} // namespace gsmalarm
