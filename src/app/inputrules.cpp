#include "app/inputrules.h"

#include "app/pageview.h"
#include "pages/page.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValidator>

namespace gsmalarm {

namespace {

constexpr int PhoneCharacters = 16;
constexpr int MaxSeconds = 65535;

// Takes full-width digits as digits; anything else is left to the write's own check.
class PhoneValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = withAsciiDigits(input);
        return input.size() <= PhoneCharacters ? Acceptable : Invalid;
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
        if (input.startsWith(u'0') || input.size() > 5 || input.toInt() > MaxSeconds)
            return Invalid;
        return Acceptable;
    }
};

QString fieldLabel(const PageSpec &page, const QString &control)
{
    const Setting *setting = findSetting(page.settings, control);
    if (!setting)
        setting = findSetting(page.initialValues, control);
    return setting && !setting->label.isEmpty() ? setting->label : QString();
}

void watchLength(QWidget *edit, const QString &label, int characters, const std::function<void(const QString &)> &hint)
{
    const auto report = [edit, label, characters, hint](int used) {
        if (!edit->hasFocus())
            return;
        const QString name = label.isEmpty() ? QString() : label + QStringLiteral("：");
        hint(name + QStringLiteral("还可输入 %1 个字（最多 %2 个）").arg(qMax(0, characters - used)).arg(characters));
    };
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        line->setMaxLength(characters);
        QObject::connect(line, &QLineEdit::textEdited, line, [line, report] { report(int(line->text().size())); });
    } else if (auto *multi = qobject_cast<QPlainTextEdit *>(edit)) {
        QObject::connect(multi, &QPlainTextEdit::textChanged, multi, [multi, report] { report(int(multi->toPlainText().size())); });
    }
    edit->setToolTip(QStringLiteral("最多 %1 个字").arg(characters));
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
    line->setToolTip(QStringLiteral("延时秒数：1-%1").arg(MaxSeconds));
}

void applyInputRules(PageWidget *widget, const PageSpec &page, std::function<void(const QString &)> hint)
{
    // Page 5 packs its delays by a rule of its own rather than as fields: its rows say so.
    for (const ViewItem &item : page.view.items) {
        if (item.seconds) {
            if (auto *line = widget->control<QLineEdit>(item.name))
                limitSeconds(line);
        }
    }
    for (const FrameSpec &frame : page.frames) {
        for (const Field &field : frame.fields) {
            QWidget *edit = widget->control(field.source);
            if (!edit)
                continue;
            auto *line = qobject_cast<QLineEdit *>(edit);
            switch (field.encoding) {
            case Encoding::PackedPhone:
                if (line) {
                    line->setMaxLength(PhoneCharacters);
                    line->setValidator(new PhoneValidator(line));
                    line->setToolTip(QStringLiteral("电话号码，最多 %1 位").arg(PhoneCharacters));
                }
                break;
            case Encoding::SecondsWord:
                if (line)
                    limitSeconds(line);
                break;
            case Encoding::Ucs2Text:
                // Two bytes a character.
                watchLength(edit, fieldLabel(page, field.source), field.cap / 2, hint);
                break;
            default:
                break;
            }
        }
    }
}

} // namespace gsmalarm
