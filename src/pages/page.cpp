#include "page.h"
#include "text/text.h"

#include "pages/fieldcodec.h"

#include <algorithm>
#include <utility>

namespace gsmalarm {

int fieldWidth(const Field &field)
{
    return codecOf(field.encoding).width(field);
}

namespace {

QString describeCharacter(QChar c)
{
    if (c == u' ')
        return Text::tr("空格");
    if (c == u'\t')
        return Text::tr("制表符");
    if (c == u'\r' || c == u'\n')
        return Text::tr("换行");
    if (c.isHighSurrogate() || c.isLowSurrogate())
        return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return Text::tr("“") + c + Text::tr("”");
}

PackResult failure(const QString &control, const SettingList &settings, EncodingError error)
{
    const Setting *setting = findSetting(settings, control);
    return PackError{control, setting ? setting->label : QString(), error};
}

} // namespace

QString PackError::message() const
{
    const QString field = label.isEmpty() ? control : Text::tr("“%1”（%2）").arg(shown(label), control);
    switch (error.reason) {
    case EncodingError::Reason::NotHexDigit:
        return Text::tr("%1的第%2个字符%3不是数字：号码只能由数字0-9（或十六进制字母A-F）组成，不能有空格、“+”、“-”等符号。本页设置未写入。")
            .arg(field).arg(error.position).arg(describeCharacter(error.character));
    case EncodingError::Reason::NotWholeNumber:
        return Text::tr("%1的第%2个字符%3不是数字：延时秒数必须是整数（1-65535）。本页设置未写入。")
            .arg(field).arg(error.position).arg(describeCharacter(error.character));
    case EncodingError::Reason::Empty:
        return Text::tr("%1是空的：延时秒数必须是整数（1-65535）。本页设置未写入。").arg(field);
    }
    return field;
}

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

PackResult packPage(const PageSpec &page, const ValueSet &values, std::vector<CommandFrame> *frames)
{
    std::vector<CommandFrame> built;
    built.reserve(page.frames.size());
    for (const FrameSpec &layout : page.frames) {
        CommandFrame frame(layout.code, layout.length);
        if (auto error = packFrame(layout, values, page.settings, &frame))
            return error;
        built.push_back(frame);
    }
    *frames = std::move(built);
    return std::nullopt;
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

void derivePage(PageSpec &page, ControlList controls, const QStringList &loadOrder)
{
    page.view.items = std::move(controls);
    std::vector<const Control *> stored;
    for (const Control &control : page.controls()) {
        if (control.initial)
            page.initialValues.push_back(settingOf(control));
        else if (control.isStored())
            stored.push_back(&control);
    }
    std::stable_sort(stored.begin(), stored.end(), [](const Control *a, const Control *b) {
        return std::pair(kindRank(*a), trailingNumber(a->name)) < std::pair(kindRank(*b), trailingNumber(b->name));
    });
    for (const Control *control : stored)
        page.saveKeys << (control->saveKey.isEmpty() ? control->key : control->saveKey);
    if (loadOrder.isEmpty()) {
        for (const Control *control : stored)
            page.settings.push_back(settingOf(*control));
    } else {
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
                if (shared == fields.end())
                    shared = fields.insert(fields.end(), Field{place.offset, Encoding::Choice, QString(), 0, {}});
                shared->options.push_back({control.name, place.choiceByte});
            }
        }
        std::stable_sort(fields.begin(), fields.end(), [](const Field &a, const Field &b) { return a.offset < b.offset; });
    }
}

Field phoneField(int offset, const QString &source)
{
    return Field{offset, Encoding::PackedPhone, source, 0, {}};
}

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
    if (const Control *beside = control.captionLabel.isEmpty() ? nullptr : findControl(page, control.captionLabel))
        return beside->caption;
    return {};
}

std::optional<int> textCapacity(const PageSpec &page, const QString &control)
{
    std::optional<int> capacity;
    const auto take = [&capacity](const Field &field) {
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
