#include "app/inputrules.h"
#include "text/text.h"

#include "app/pageview.h"
#include "pages/page.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QValidator>

namespace gsmalarm {

namespace {

constexpr int MaxSeconds = 65535;

// Takes full-width digits as digits; anything else is left to the write's own check.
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

// A whole number of seconds, 1 to 65535; full-width digits count as digits.
class SecondsValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = withAsciiDigits(input);
        if (input.isEmpty())
            return Intermediate;
        for (const QChar c : input) {
            if (c < u'0' || c > u'9')
                return Invalid;
        }
        if (input.startsWith(u'0') || input.size() > SecondsWordDigits || input.toInt() > MaxSeconds)
            return Invalid;
        return Acceptable;
    }
};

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

QString withAsciiDigits(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar(u'0' + (c.unicode() - 0xFF10));
    }
    return result;
}

static void limitSeconds(QLineEdit *line)
{
    line->setValidator(new SecondsValidator(line));
    line->setToolTip(Text::tr("延时秒数：1-%1").arg(MaxSeconds));
}

void applyInputRules(PageWidget *widget, const PageSpec &page, std::function<void(const QString &)> hint)
{
    // Every box takes what its frames carry; phone and seconds boxes take digits besides.
    for (const ViewItem &item : page.view.items) {
        if (item.kind != WidgetKind::TextBox && item.kind != WidgetKind::MultiLineTextBox)
            continue;
        QWidget *edit = widget->control(item.name);
        const std::optional<int> capacity = textCapacity(page, item.name);
        if (!edit || !capacity)
            continue;
        widget->setTextLimit(item.name, *capacity);
        watchLength(edit, captionOf(page, item), *capacity, hint);
    }
    // Page 5 packs its delays by a rule of its own rather than as fields: its rows say so.
    for (const ViewItem &item : page.view.items) {
        if (item.seconds) {
            if (auto *line = widget->control<QLineEdit>(item.name))
                limitSeconds(line);
        }
    }
    for (const FrameSpec &frame : page.frames) {
        for (const Field &field : frame.fields) {
            auto *line = widget->control<QLineEdit>(field.source);
            if (!line)
                continue;
            if (field.encoding == Encoding::PackedPhone) {
                line->setValidator(new PhoneValidator(line));
                line->setToolTip(Text::tr("电话号码，最多 %1 位").arg(PackedPhoneDigits));
            } else if (field.encoding == Encoding::SecondsWord) {
                limitSeconds(line);
            }
        }
    }
}

} // namespace gsmalarm
