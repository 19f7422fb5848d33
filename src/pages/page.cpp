/*
 * Turns a page's table of controls into settings, save keys and frame fields, then uses those to
 * check texts and to pack a set of values into command frames. derivePage has to run first, on a
 * page whose frames are already listed; the other functions read what it left in the PageSpec and
 * keep no state of their own. Checks gather the fields a text goes into and try each field's
 * encoding rule on it. Packing starts when those checks pass and hands over the frames once the
 * last one is built. A refusal travels back as a PackError, which gains its page, caption and text
 * on the way and is worded at the end.
 */
#include "page.h"
#include "text/text.h"

#include "pages/fieldcodec.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace gsmalarm {

int fieldWidth(const Field &field)
{
    return codecOf(field.encoding).width(field);
}

namespace {

// Blanks and line breaks are named in words, because between quotation marks the user could not
// tell them apart.
QString describeCharacter(QChar c)
{
    if (c == u' ')
        return Text::tr("空格");
    if (c == u'\t')
        return Text::tr("制表符");
    if (c == u'\r' || c == u'\n')
        return Text::tr("换行");
    // Half of a surrogate pair cannot be displayed alone, so its code unit is given in
    // hexadecimal: 0xD83D becomes "U+D83D".
    if (c.isHighSurrogate() || c.isLowSurrogate())
        return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return Text::tr("“") + c + Text::tr("”");
}

// Leaves page and text empty, and the label too when the control has no setting; named() fills
// these in for the page-level callers.
PackResult failure(const QString &control, const SettingList &settings, EncodingError error)
{
    const Setting *setting = findSetting(settings, control);
    return PackError{control, setting ? setting->label : QString(), error, {}, {}};
}

} // namespace

QString PackError::problem(FieldNaming naming) const
{
    // Without a label the control name stands in, even under CaptionOnly, so that the message
    // still points at a field.
    QString field = label.isEmpty() ? control
        : naming == FieldNaming::CaptionOnly ? Text::tr("“%1”").arg(shown(label))
                                             : Text::tr("“%1”（%2）").arg(shown(label), control);
    if (!page.isEmpty())
        field = shown(page) + Text::tr("的") + field;
    const QString numberRule = Text::tr("数值只能由数字0-9、至多一个小数点“.”和开头的负号“-”组成");
    // Each case ends its sentence with "。", which lets message() and refusalsMessage() append
    // their closing sentence without a separator.
    switch (error.reason) {
    case EncodingError::Reason::NotHexDigit:
        return Text::tr("%1的第%2个字符%3不是数字：号码只能由数字0-9（或十六进制字母A-F）组成，不能有空格、“+”、“-”等符号。")
            .arg(field).arg(error.position).arg(describeCharacter(error.character));
    case EncodingError::Reason::NotWholeNumber:
        return Text::tr("%1的第%2个字符%3不是数字：延时秒数必须是%4-%5之间的整数。")
            .arg(field).arg(error.position).arg(describeCharacter(error.character)).arg(MinSeconds).arg(MaxSeconds);
    case EncodingError::Reason::Empty:
        return Text::tr("%1是空的：延时秒数必须是%2-%3之间的整数。").arg(field).arg(MinSeconds).arg(MaxSeconds);
    case EncodingError::Reason::OutOfRange:
        return Text::tr("%1是 %2，超出范围：延时秒数必须是%3-%4之间的整数（不延时请选“开关状态输出”）。")
            .arg(field, text).arg(MinSeconds).arg(MaxSeconds);
    case EncodingError::Reason::NotNumber:
        // A position above 0 points at one bad character, counted from 1 as the message prints it.
        // Otherwise the text as a whole is at fault, for example one without a digit, and is
        // quoted in full.
        if (error.position > 0)
            return Text::tr("%1的第%2个字符%3不能用：%4。").arg(field).arg(error.position).arg(describeCharacter(error.character), numberRule);
        return Text::tr("%1是“%2”，不是数值：%3，且至少有一位数字。").arg(field, text, numberRule);
    case EncodingError::Reason::TooLong:
        return Text::tr("%1是“%2”，有%3个字符：此项最多%4个字符（小数点和负号各算一个），多出的无法发送。")
            .arg(field, text).arg(text.size()).arg(error.limit);
    }
    // Reached when no case matches the reason: the message is then just the field's name.
    return field;
}

QString PackError::message(FieldNaming naming) const
{
    return problem(naming) + Text::tr("本页设置未写入。");
}

QString refusalsMessage(const PackRefusals &refusals, FieldNaming naming)
{
    QStringList problems;
    for (const PackError &refusal : refusals)
        problems << refusal.problem(naming);
    // The closing sentence follows the last problem on the same line and appears once, however
    // many problems there are.
    return problems.join(QLatin1Char('\n')) + Text::tr("本页设置未写入。");
}

// The frame is reset before anything is packed, so after a refusal it holds whatever was packed up
// to that point. The rule runs last and can therefore read or overwrite bytes that the fields have
// set.
PackResult packFrame(const FrameSpec &layout, const ValueSet &values, const SettingList &settings, CommandFrame *frame)
{
    *frame = CommandFrame(layout.code, layout.length);
    for (const Field &field : layout.fields) {
        if (auto error = codecOf(field.encoding).pack(*frame, field, values))
            return failure(field.source, settings, *error);
    }
    if (layout.rule)
        return layout.rule(*frame, values, settings);
    return std::nullopt;
}

namespace {

// A refusal as messages need it: the page, the field's caption where its setting has no label, the text.
PackError named(const PageSpec &page, PackError error, const QString &text)
{
    // The text is passed in because the encodings' errors do not carry it. A label already found
    // from the settings is kept; the page's caption is the fallback.
    error.page = page.displayName;
    if (error.label.isEmpty()) {
        if (const Control *row = findControl(page, error.control))
            error.label = captionOf(page, *row);
    }
    error.text = text;
    return error;
}

// Every field a text box's text is packed into, as (control, field): the frames' own fields and
// the bytes their rules fill from a control with an encoding, in frame order.
template<typename Visit>
void visitTextFields(const PageSpec &page, Visit visit)
{
    // Choice fields are visited too, with an empty source, and so are fields of controls that are
    // not text boxes; callers filter by name or by kind. One control may be visited several times,
    // once for each place its value goes.
    for (const FrameSpec &frame : page.frames) {
        for (const Field &field : frame.fields)
            visit(field.source, field);
        for (const RuleBytes &bytes : frame.ruleBytes) {
            if (!bytes.encoding)
                continue;
            // The offset is a dummy 0: those who collect these fields need the encoding and the
            // length, and ruleError sets an offset of its own for its trial.
            for (const QString &control : bytes.controls)
                visit(control, Field{0, *bytes.encoding, control, bytes.length, {}});
        }
    }
}

// The encodings a text box is packed with, as fields to try a text on.
std::vector<Field> fieldsOf(const PageSpec &page, const QString &control)
{
    std::vector<Field> fields;
    visitTextFields(page, [&](const QString &source, const Field &field) {
        if (source == control)
            fields.push_back(field);
    });
    return fields;
}

// Accepts the null pointer findControl returns for an unknown name, so callers need no check of
// their own.
bool isTextBox(const Control *row)
{
    return row && (row->kind == WidgetKind::TextBox || row->kind == WidgetKind::MultiLineTextBox);
}

} // namespace

namespace {

// The rule of one field's encoding for a text; nothing for an encoding without one.
std::optional<EncodingError> ruleError(Field field, const QString &text)
{
    switch (field.encoding) {
    case Encoding::PackedPhone: {
        // The packing is the rule: tried on a scratch frame, nothing else is kept.
        ValueSet values;
        values.setText(field.source, text);
        // The field is a copy, so moving it to just behind the header leaves the page's layout
        // alone and lets the scratch frame be no longer than header plus field.
        field.offset = FrameHeaderLength;
        CommandFrame scratch(0, FrameHeaderLength + fieldWidth(field));
        return codecOf(field.encoding).pack(scratch, field, values);
    }
    case Encoding::SecondsWord:
        return checkSeconds(text);
    case Encoding::PackedNumber:
        return checkNumber(text, PackedNumberDigits);
    case Encoding::PackedNumberShort:
        return checkNumber(text, PackedNumberShortDigits);
    default:
        // Encodings that land here accept every text at this stage; what they do with an overlong
        // one is up to the packing.
        return std::nullopt;
    }
}

// The fields are tried in frame order and the first broken rule is reported, so a text that breaks
// two rules yields one refusal.
PackResult firstRefusal(const PageSpec &page, const QString &control, const std::vector<Field> &fields, const QString &text)
{
    for (const Field &field : fields) {
        if (const std::optional<EncodingError> error = ruleError(field, text)) {
            const Setting *setting = findSetting(page.settings, control);
            return named(page, PackError{control, setting ? setting->label : QString(), *error, {}, {}}, text);
        }
    }
    return std::nullopt;
}

// A text that is not sent (a seconds box on a relay set to switch output) is not looked at.
bool notSent(const Control &row, const ValueSet &values)
{
    return !row.unlessChosen.isEmpty() && values.isChosen(row.unlessChosen);
}

} // namespace

PackResult checkInput(const PageSpec &page, const QString &control, const QString &text)
{
    if (!isTextBox(findControl(page, control)))
        return std::nullopt;
    return firstRefusal(page, control, fieldsOf(page, control), text);
}

// An unknown control gives the same empty answer as one whose text has no such option.
QString unsentWhenChosen(const PageSpec &page, const QString &control)
{
    const Control *row = findControl(page, control);
    return row ? row->unlessChosen : QString();
}

// An unknown control is not refused here: it passes on to the text overload, which finds no text
// box and accepts.
PackResult checkInput(const PageSpec &page, const QString &control, const ValueSet &values)
{
    const Control *row = findControl(page, control);
    if (row && notSent(*row, values))
        return std::nullopt;
    return checkInput(page, control, values.text(control));
}

QString inputRuleText(const PageSpec &page, const QString &control)
{
    if (!isTextBox(findControl(page, control)))
        return {};
    // The first encoding with a rule decides the wording; fields without one are passed over.
    for (const Field &field : fieldsOf(page, control)) {
        switch (field.encoding) {
        case Encoding::PackedPhone:
            return Text::tr("电话号码，最多 %1 位").arg(PackedPhoneDigits);
        case Encoding::SecondsWord:
            return Text::tr("延时秒数：%1-%2 的整数").arg(MinSeconds).arg(MaxSeconds);
        case Encoding::PackedNumber:
        case Encoding::PackedNumberShort:
            // The limit comes from textCapacity, the smallest over all places the text goes, which
            // may be less than this field alone would hold.
            return Text::tr("数值：数字、小数点和开头的负号，最多 %1 个字符").arg(textCapacity(page, control).value_or(0));
        default:
            break;
        }
    }
    return {};
}

namespace {

// Each text box of the page whose text in values breaks its rule, in the page's order, to refused
// until it returns false. Every box's fields are gathered in one pass over the frames first: a page
// may have a hundred boxes, and every write (and the station's start) checks them all.
template<typename Refused>
void eachRefusal(const PageSpec &page, const ValueSet &values, bool heldOnly, Refused refused)
{
    QHash<QString, std::vector<Field>> fields;
    visitTextFields(page, [&](const QString &control, const Field &field) { fields[control].push_back(field); });
    // The loop runs over the rows, not the hash, because a QHash has no dependable order and
    // refusals are promised in the page's order.
    for (const Control &row : page.view.items) {
        const auto found = fields.constFind(row.name);
        // With heldOnly, a box absent from values is skipped; without it, the box is checked on
        // whatever text() returns for a missing value.
        if (found == fields.constEnd() || !isTextBox(&row) || notSent(row, values) || (heldOnly && !values.contains(row.name)))
            continue;
        if (PackResult refusal = firstRefusal(page, row.name, *found, values.text(row.name)); refusal && !refused(std::move(*refusal)))
            return;
    }
}

} // namespace

PackResult checkPage(const PageSpec &page, const ValueSet &values)
{
    PackResult first;
    // Returning false ends the walk after the first refusal.
    eachRefusal(page, values, false, [&](PackError refusal) {
        first = std::move(refusal);
        return false;
    });
    return first;
}

std::vector<PackError> refusedInputs(const PageSpec &page, const ValueSet &values)
{
    std::vector<PackError> refusals;
    // Passing true for heldOnly lets a partial set of values be checked without complaints about
    // boxes it does not mention.
    eachRefusal(page, values, true, [&](PackError refusal) {
        refusals.push_back(std::move(refusal));
        return true;
    });
    return refusals;
}

PackRefusals packPageRefusals(const PageSpec &page, const ValueSet &values, std::vector<CommandFrame> *frames)
{
    PackRefusals refusals;
    eachRefusal(page, values, false, [&](PackError refusal) {
        refusals.push_back(std::move(refusal));
        return true;
    });
    // No frame is built while a text breaks its rule, since the encodings would otherwise cut or
    // clamp it silently.
    if (!refusals.empty())
        return refusals;
    std::vector<CommandFrame> built;
    built.reserve(page.frames.size());
    for (const FrameSpec &layout : page.frames) {
        CommandFrame frame(layout.code, layout.length);
        // Packing can still refuse, for instance through a frame's rule. That refusal is returned
        // alone, and *frames keeps its former content because the new frames are in a local vector
        // until all are built.
        if (auto error = packFrame(layout, values, page.settings, &frame))
            return {named(page, *error, values.text(error->control))};
        built.push_back(frame);
    }
    *frames = std::move(built);
    return {};
}

PackResult packPage(const PageSpec &page, const ValueSet &values, std::vector<CommandFrame> *frames)
{
    // Stops at the first bad text instead of collecting them all. What packPageRefusals can still
    // report after this comes from packFrame, so its list has at most one entry.
    if (PackResult refused = checkPage(page, values))
        return refused;
    PackRefusals refusals = packPageRefusals(page, values, frames);
    if (refusals.empty())
        return std::nullopt;
    return std::move(refusals.front());
}

namespace {

int kindRank(const Control &control)
{
    switch (control.kind) {
    case WidgetKind::OptionButton:
        return 1;
    case WidgetKind::CheckBox:
        return 2;
    case WidgetKind::ComboBox:
        return 3;
    default:
        return 0;
    }
}

// Compares names by number, not by spelling: "Text3" gives 3 and sorts before "Text12" with 12. A
// name without digits gives 0.
int trailingNumber(const QString &name)
{
    int start = name.size();
    while (start > 0 && name.at(start - 1).isDigit())
        --start;
    return name.mid(start).toInt();
}

Setting settingOf(const Control &control)
{
    Setting setting{control.name, control.valueKind(), control.key, control.defaultValue, control.group, control.label};
    setting.multiLine = control.isMultiLine();
    setting.secret = control.secret;
    return setting;
}

} // namespace

// Call it once per page, after page.frames is filled: fields are added to the frames present now,
// and settings, save keys and fields are appended, so a second call would double them.
void derivePage(PageSpec &page, ControlList controls, const QStringList &loadOrder)
{
    page.view.items = std::move(controls);
    std::vector<const Control *> stored;
    for (const Control &control : page.controls()) {
        // A control with an initial setting goes to initialValues and, through the else, stays out
        // of both the settings and the save list even if it is stored.
        if (control.initial)
            page.initialValues.push_back(settingOf(control));
        else if (control.isStored())
            stored.push_back(&control);
    }
    // Sorts by kind, then by number; the stable sort keeps rows that tie on both in page order.
    std::stable_sort(stored.begin(), stored.end(), [](const Control *a, const Control *b) {
        return std::pair(kindRank(*a), trailingNumber(a->name)) < std::pair(kindRank(*b), trailingNumber(b->name));
    });
    for (const Control *control : stored)
        page.saveKeys << (control->saveKey.isEmpty() ? control->key : control->saveKey);
    if (loadOrder.isEmpty()) {
        for (const Control *control : stored)
            page.settings.push_back(settingOf(*control));
    } else {
        // Each name in loadOrder must belong to a row of this page. The order affects loading
        // alone; saveKeys keeps the sorted order.
        for (const QString &name : loadOrder)
            page.settings.push_back(settingOf(*findControl(page, name)));
    }

    for (std::size_t frame = 0; frame < page.frames.size(); ++frame) {
        std::vector<Field> &fields = page.frames[frame].fields;
        for (const Control &control : page.controls()) {
            for (const FieldPlace &place : control.fields) {
                if (place.frame != int(frame))
                    continue;
                if (place.encoding != Encoding::Choice) {
                    fields.push_back(Field{place.offset, place.encoding, control.name, place.cap, {}});
                    continue;
                }
                auto shared = std::find_if(fields.begin(), fields.end(), [&](const Field &field) {
                    return field.encoding == Encoding::Choice && field.offset == place.offset;
                });
                // insert returns an iterator that is valid after the vector has grown, so the
                // option can be added through it. On page 2, Option1 and Option2 both sit at
                // offset 248 of frame 1 and end up as one field with the bytes 0xFF and 0x00.
                if (shared == fields.end())
                    shared = fields.insert(fields.end(), Field{place.offset, Encoding::Choice, QString(), 0, {}});
                shared->options.push_back({control.name, place.choiceByte});
            }
        }
        // Rows follow the page's layout, not the frame's, hence the sort; fields at equal offsets
        // stay in row order.
        std::stable_sort(fields.begin(), fields.end(), [](const Field &a, const Field &b) { return a.offset < b.offset; });
    }
}

Field phoneField(int offset, const QString &source)
{
    return Field{offset, Encoding::PackedPhone, source, 0, {}};
}

// The first row of that name wins. The pointer leads into the page's own rows and is valid as long
// as they are not replaced or resized.
const Control *findControl(const PageSpec &page, const QString &name)
{
    for (const Control &control : page.controls()) {
        if (control.name == name)
            return &control;
    }
    return nullptr;
}

QString captionOf(const PageSpec &page, const Control &control)
{
    if (!control.label.isEmpty())
        return control.label;
    if (control.kind == WidgetKind::OptionButton || control.kind == WidgetKind::CheckBox)
        return control.caption;
    // A captionLabel that names no row on the page is treated like a missing one and ends in an
    // empty caption.
    if (const Control *beside = control.captionLabel.isEmpty() ? nullptr : findControl(page, control.captionLabel))
        return beside->caption;
    return {};
}

std::optional<int> textCapacity(const PageSpec &page, const QString &control)
{
    std::optional<int> capacity;
    const auto take = [&capacity](const Field &field) {
        // Encodings that report no character count do not limit the text. Otherwise the minimum
        // counts, because the same text goes into every place: room for 11 and for 6 characters
        // gives 6.
        if (const int characters = codecOf(field.encoding).characters(field); characters > 0)
            capacity = capacity ? std::min(*capacity, characters) : characters;
    };
    for (const FrameSpec &frame : page.frames) {
        for (const Field &field : frame.fields) {
            if (field.source == control)
                take(field);
        }
        for (const RuleBytes &bytes : frame.ruleBytes) {
            if (bytes.encoding && bytes.controls.contains(control))
                take(Field{bytes.offset, *bytes.encoding, control, bytes.length, {}});
        }
    }
    return capacity;
}

} // namespace gsmalarm
