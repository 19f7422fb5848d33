#include "app/inputrules.h"
#include "text/text.h"

#include "app/pageview.h"
#include "pages/page.h"
#include "pages/pages.h"

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QValidator>

namespace gsmalarm {

namespace {

// Takes full-width digits as digits and no more than a phone number's places; what else breaks the
// rule stays and is marked (markRefused).
class PhoneValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = withAsciiDigits(input);
        return input.size() <= PackedPhoneDigits ? Acceptable : Invalid;
    }
};

// The write's own rule for a box's text, with the page's option that keeps it from being sent (a
// seconds box on a relay set to switch output is not looked at).
class BoxRule
{
public:
    BoxRule(PageWidget *widget, const PageSpec &page, const QString &control)
        : m_page(page), m_control(control), m_unlessChosen(unsentWhenChosen(page, control))
        , m_option(m_unlessChosen.isEmpty() ? nullptr : widget->control<QAbstractButton>(m_unlessChosen))
    {
    }
    PackResult refusal(const QString &text) const
    {
        ValueSet values;
        values.setText(m_control, text);
        if (m_option && m_option->isChecked())
            values.setChosen(m_unlessChosen, true, {});
        return checkInput(m_page, m_control, values);
    }
    QAbstractButton *option() const { return m_option; }

private:
    const PageSpec &m_page;
    QString m_control;
    QString m_unlessChosen;
    QAbstractButton *m_option;
};

// A box with an input rule (seconds, A/D numbers): full-width digits count as digits, and every
// keystroke stays. What breaks the rule is Intermediate, never dropped: the box is marked and says
// why (see markRefused), and the write refuses it with the same words.
class RuleValidator : public QValidator
{
public:
    RuleValidator(BoxRule rule, QObject *parent) : QValidator(parent), m_rule(std::move(rule)) {}
    State validate(QString &input, int &) const override
    {
        input = withAsciiDigits(input);
        return m_rule.refusal(input) ? Intermediate : Acceptable;
    }

private:
    BoxRule m_rule;
};

// Marks a box whose text breaks its rule (a pale red ground, the rule's words in its tooltip) and,
// while it is typed in, says the words in the hint. Stored texts are shown as they are and marked.
// The rule is the write's: a box the write would refuse is marked, and one it does not look at is not.
void markRefused(QLineEdit *line, const BoxRule &boxRule, const QString &rule, const std::function<void(const QString &)> &hint)
{
    const QPalette plain = line->palette();
    const auto update = [line, boxRule, rule, plain, hint](bool typed) {
        const PackResult refused = boxRule.refusal(line->text());
        QPalette palette = plain;
        if (refused)
            palette.setColor(QPalette::Base, QColor(0xFF, 0xE0, 0xE0));
        line->setPalette(palette);
        line->setProperty("inputRefused", bool(refused));
        line->setToolTip(refused ? rule + QLatin1Char('\n') + refused->problem(FieldNaming::CaptionOnly) : rule);
        if (typed && refused && line->hasFocus()) {
            // Short, so that the hint's line holds it: the page is the one shown, the box the one typed in.
            const QString field = refused->label.isEmpty() ? refused->control : shown(refused->label);
            QString what;
            switch (refused->error.reason) {
            case EncodingError::Reason::NotHexDigit:
                what = Text::tr("只能是数字0-9（或A-F）");
                break;
            case EncodingError::Reason::NotNumber:
                what = Text::tr("只能是数字、小数点、负号");
                break;
            case EncodingError::Reason::TooLong:
                what = Text::tr("最多%1个字符").arg(refused->error.limit);
                break;
            default:
                what = Text::tr("%1-%2的整数").arg(MinSeconds).arg(MaxSeconds);
                break;
            }
            hint(field + Text::tr("：") + what);
        }
    };
    QObject::connect(line, &QLineEdit::textChanged, line, [update] { update(false); });
    QObject::connect(line, &QLineEdit::textEdited, line, [update] { update(true); });
    if (QAbstractButton *option = boxRule.option())
        QObject::connect(option, &QAbstractButton::toggled, line, [update] { update(false); });
    update(false);
}

// Keeps a box to the characters its frames carry, and says while it is typed in how many are left.
// A multi-line box's line break goes out as CR LF: two characters.
void watchLength(QWidget *edit, const QString &label, int characters, const std::function<void(const QString &)> &hint)
{
    const auto report = [edit, label, characters, hint](int used) {
        if (!edit->hasFocus())
            return;
        const QString name = label.isEmpty() ? QString() : label + Text::tr("：");
        hint(name + Text::tr("还可输入 %1 个字（最多 %2 个）").arg(qMax(0, characters - used)).arg(characters));
    };
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        line->setMaxLength(characters);
        QObject::connect(line, &QLineEdit::textEdited, line, [line, report] { report(int(line->text().size())); });
    } else if (auto *multi = qobject_cast<QPlainTextEdit *>(edit)) {
        QObject::connect(multi, &QPlainTextEdit::textChanged, multi, [multi, characters, report] {
            const QString text = multi->toPlainText();
            const int used = storedLength(text);
            if (used > characters) {
                // What was typed or pasted last lies before the cursor: that is what goes.
                QTextCursor cursor = multi->textCursor();
                int excess = used - characters;
                int from = cursor.position();
                while (excess > 0 && from > 0) {
                    --from;
                    int cost = text.at(from) == u'\n' ? 2 : 1;
                    if (from > 0 && text.at(from).isLowSurrogate() && text.at(from - 1).isHighSurrogate()) {
                        --from; // a pair goes whole
                        cost = 2;
                    }
                    excess -= cost;
                }
                if (excess > 0) { // nothing typed before the cursor: the end goes
                    cursor.movePosition(QTextCursor::End);
                    cursor.setPosition(int(fittingText(text, characters).size()), QTextCursor::KeepAnchor);
                } else {
                    cursor.setPosition(from, QTextCursor::KeepAnchor);
                }
                cursor.removeSelectedText();
                return; // the change just made reports
            }
            report(used);
        });
    }
    edit->setToolTip(Text::tr("最多 %1 个字").arg(characters));
}

} // namespace

std::vector<TextBoxLimit> textBoxLimits(const PageSpec &page)
{
    std::vector<TextBoxLimit> boxes;
    for (const ViewItem &item : page.view.items) {
        if (item.kind != WidgetKind::TextBox && item.kind != WidgetKind::MultiLineTextBox)
            continue;
        if (const std::optional<int> capacity = textCapacity(page, item.name))
            boxes.push_back({&item, item.name, item.kind == WidgetKind::MultiLineTextBox, *capacity});
    }
    return boxes;
}

SettingsStore::TextLimits shownTextLimits(const PageSpec &page)
{
    // A box shows at most its limit in characters, each one or two UTF-16 units of the stored text
    // (a line break is CR LF there). Two units more than the limit are always more than the box
    // takes, and a text cut there fits the box as the whole text does: its first characters.
    SettingsStore::TextLimits keep;
    for (const TextBoxLimit &box : textBoxLimits(page))
        keep.insert(box.control, qsizetype(box.characters) + 2);
    return keep;
}

SettingsStore::Loaded<ValueSet> loadShownValues(SettingsStore &store, const PageSpec &page)
{
    return loadPageValues(store, page, shownTextLimits(page));
}

QStringList textsLongerThanTheirBoxes(const PageSpec &page, const SettingList &settings, const ValueSet &values)
{
    QHash<QString, TextBoxLimit> boxes;
    for (TextBoxLimit &box : textBoxLimits(page))
        boxes.insert(box.control, std::move(box));
    QStringList cut;
    for (const Setting &setting : settings) {
        const auto box = boxes.constFind(setting.control);
        if (setting.kind != ValueKind::Text || box == boxes.constEnd() || !values.contains(setting.control))
            continue;
        const QString value = values.text(setting.control);
        if (storedLength(box->multiLine ? toWidgetText(value) : value) > box->characters)
            cut << setting.control;
    }
    return cut;
}

QString withAsciiDigits(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar(u'0' + (c.unicode() - 0xFF10));
    }
    return result;
}

void applyInputRules(PageWidget *widget, const PageSpec &page, std::function<void(const QString &)> hint)
{
    // Every box takes what its frames carry; phone and seconds boxes take digits besides.
    for (const TextBoxLimit &box : textBoxLimits(page)) {
        QWidget *edit = widget->control(box.control);
        if (!edit)
            continue;
        widget->setTextLimit(box.control, box.characters);
        watchLength(edit, shown(captionOf(page, *box.item)), box.characters, hint);
    }
    // Phone, seconds and number boxes take full-width digits and keep their rule in view.
    for (const ViewItem &item : page.view.items) {
        auto *line = item.kind == WidgetKind::TextBox ? widget->control<QLineEdit>(item.name) : nullptr;
        if (!line)
            continue;
        const QString rule = inputRuleText(page, item.name);
        if (rule.isEmpty())
            continue;
        bool phone = false;
        for (const FrameSpec &frame : page.frames) {
            for (const Field &field : frame.fields)
                phone = phone || (field.source == item.name && field.encoding == Encoding::PackedPhone);
        }
        const BoxRule boxRule(widget, page, item.name);
        if (phone)
            line->setValidator(new PhoneValidator(line));
        else
            line->setValidator(new RuleValidator(boxRule, line));
        markRefused(line, boxRule, rule, hint);
    }
}

} // namespace gsmalarm
