/*
 * Builds a page from its table of view items and keeps the page's settings in its widgets.
 * createPage makes the widget with the settings from boundSettings and fills in their defaults;
 * the constructor creates the controls in passes through createItem and files them by name.
 * setValues carries a ValueSet into the widgets and values() reads one back, with toWidgetText and
 * toStoredText translating the line breaks. m_lastValues links the two: it remembers what was last
 * given, for settings without a widget. Text limits must be set before setValues or asShown for
 * them to cut anything.
 */
#include "app/pageview.h"
#include "text/text.h"

#include "app/appicon.h"
#include "app/controls.h"
#include "pages/page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace gsmalarm {

SettingList boundSettings(const PageSpec &page)
{
    SettingList settings = page.settings;
    settings.insert(settings.end(), page.initialValues.begin(), page.initialValues.end());
    return settings;
}

PageWidget *createPage(const PageSpec &page, QWidget *parent, Qt::WindowFlags flags)
{
    auto *widget = new PageWidget(page.view, boundSettings(page), parent, flags);
    widget->setValues(ValueSet::defaults(widget->settings()));
    return widget;
}

namespace {

// Converts the far edges and subtracts, rather than converting width and height by themselves. Two
// items whose edges meet in twips therefore meet in pixels too, with no gap or overlap from
// rounding.
QRect pixelRect(const Twips &twips)
{
    const int left = twipsToPixels(twips.left);
    const int top = twipsToPixels(twips.top);
    return QRect(left, top, twipsToPixels(twips.left + twips.width) - left, twipsToPixels(twips.top + twips.height) - top);
}

// An item without colours returns early and keeps the palette it inherits. textRole differs by
// widget because Qt paints labels, edit boxes and push buttons from different palette roles.
void applyColours(QWidget *widget, const ViewItem &item, QPalette::ColorRole textRole)
{
    if (item.foreground.isEmpty() && item.background.isEmpty())
        return;
    QPalette palette = widget->palette();
    if (!item.foreground.isEmpty()) {
        const QColor colour(item.foreground);
        // The Disabled colour group is left alone, so a coloured control can still look greyed
        // while inputs are locked.
        palette.setColor(QPalette::Active, textRole, colour);
        palette.setColor(QPalette::Inactive, textRole, colour);
    }
    if (!item.background.isEmpty()) {
        palette.setColor(QPalette::Window, QColor(item.background));
        // A child widget does not by itself paint its Window colour; without this the background
        // would not be filled.
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

} // namespace

QString toWidgetText(const QString &stored)
{
    QString text = stored;
    // The pair has to go first: replacing single CRs first would turn one CR LF into two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString toStoredText(const QString &widgetText)
{
    QString text = widgetText;
    // Existing CR LF pairs are reduced first, otherwise their LF would be expanded again and leave
    // CR CR LF. Text that is already in stored form thus comes out unchanged.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// Counts UTF-16 units, so a surrogate pair counts as two. "ab", a line break and "cd" are 5 units
// in the widget and 6 here.
int storedLength(const QString &widgetText)
{
    return int(widgetText.size() + widgetText.count(QLatin1Char('\n')));
}

// Adds up costs by the same measure as storedLength and stops before the first character that
// would go over. For "ab", a break and "cd" with a limit of 3, a and b use 2 and the break would
// make 4, so "ab" is returned; a limit of 4 keeps the break as well. A limit of zero or less gives
// an empty text.
QString fittingText(const QString &widgetText, int characters)
{
    qsizetype end = 0;
    int used = 0;
    while (end < widgetText.size()) {
        // The bound check comes before looking at the next unit. A lone surrogate is not a pair
        // and costs one like an ordinary character.
        const bool pair = widgetText.at(end).isHighSurrogate() && end + 1 < widgetText.size() && widgetText.at(end + 1).isLowSurrogate();
        const int cost = widgetText.at(end) == u'\n' ? 2 : pair ? 2 : 1;
        if (used + cost > characters)
            break;
        used += cost;
        end += pair ? 2 : 1;
    }
    return widgetText.left(end);
}

// The order of the passes matters: boxes, then the items in them, then raising the lines, then
// nesting the boxes, and captions last. m_settings is set before all of them because createItem
// looks up each option's group in it.
PageWidget::PageWidget(const PageView &view, const SettingList &settings, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_settings(settings)
{
    setObjectName(view.container);
    const QRect bounds = pixelRect(view.geometry);
    // Only the size of the view's geometry is used; where the page goes is left to whoever creates
    // it.
    resize(bounds.size());

    // Group boxes first, so that the items placed in them find their parent whatever the order.
    for (const ViewItem &item : view.items) {
        if (item.kind == WidgetKind::GroupBox)
            m_controls.insert(item.name, createItem(item, this));
    }
    for (const ViewItem &item : view.items) {
        if (item.kind == WidgetKind::GroupBox)
            continue;
        QWidget *parentWidget = this;
        if (!item.parent.isEmpty()) {
            // A parent name that matches no group box made so far leaves the item directly on the
            // page.
            if (QWidget *box = m_controls.value(item.parent))
                parentWidget = box;
        }
        m_controls.insert(item.name, createItem(item, parentWidget));
    }
    // Lines are drawn over the boxes they frame.
    for (const QPointer<QWidget> &widget : std::as_const(m_controls)) {
        if (qobject_cast<LineWidget *>(widget))
            widget->raise();
    }
    // Group boxes may be nested in another one's parent; reparent them now that all exist.
    for (const ViewItem &item : view.items) {
        if (item.kind == WidgetKind::GroupBox && !item.parent.isEmpty()) {
            QWidget *box = m_controls.value(item.name);
            QWidget *outer = m_controls.value(item.parent);
            if (box && outer && outer != box) {
                // setParent moves the box to the new parent's origin and hides it, so the position
                // is set again, relative to the outer box, and the box is shown. A box naming
                // itself as its parent is skipped above.
                box->setParent(outer);
                box->move(pixelRect(item.geometry).topLeft());
                box->show();
            }
        }
    }

    // Runs once the parents are final, since it measures each caption against its parent's height
    // and its siblings.
    fitCaptions();

    // Gives values() something to return for settings without a widget even before the first
    // setValues.
    m_lastValues = ValueSet::defaults(m_settings);
}

// The pages were laid out for a narrower face than most machines have. A caption that needs more
// lines than its box holds gets the height it needs where that covers nothing else on the page:
// labels grow downwards, option buttons and check boxes (whose captions are centred) both ways.
void PageWidget::fitCaptions()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_controls)) {
        if (!widget)
            continue;
        const int needed = captionHeightNeeded(widget);
        const QRect current = widget->geometry();
        if (needed <= current.height())
            continue;
        const int extra = needed - current.height();
        // Whatever is not a CaptionLabel is treated as centred and tries to grow both ways first.
        const bool centred = !qobject_cast<CaptionLabel *>(widget);
        QList<QRect> candidates;
        // An odd surplus goes to the bottom: with 5 extra pixels the top moves up 2 and the bottom
        // down 3. The candidates are tried in order, and growing upwards comes last, for labels
        // too.
        if (centred)
            candidates << current.adjusted(0, -extra / 2, 0, extra - extra / 2);
        candidates << current.adjusted(0, 0, 0, extra) << current.adjusted(0, -extra, 0, 0);
        for (const QRect &candidate : std::as_const(candidates)) {
            // QRect::bottom() is the last row inside the rectangle, so a caption may reach row
            // height - 1 of its parent but not row height.
            if (candidate.top() < 0 || candidate.bottom() >= widget->parentWidget()->height())
                continue;
            bool covers = false;
            for (QObject *object : widget->parentWidget()->children()) {
                auto *other = qobject_cast<QWidget *>(object);
                if (!other || other == widget || qobject_cast<LineWidget *>(other) || other->isWindow())
                    continue;
                // Boxes the caption sits in, or already overlapped, are not in the way.
                if (other->geometry().intersects(current) || other->geometry().contains(candidate))
                    continue;
                if (other->geometry().intersects(candidate)) {
                    covers = true;
                    break;
                }
            }
            if (!covers) {
                // The first candidate that covers nothing wins, and captions handled later are
                // tested against this new geometry. If none fits, the caption keeps its old size.
                widget->setGeometry(candidate);
                break;
            }
        }
    }
}

// Gives null when the page has no button with this role, so callers must check.
QAbstractButton *PageWidget::button(ButtonRole role) const
{
    return m_buttons.value(int(role));
}

void PageWidget::setInputsLocked(bool locked)
{
    m_locked = locked;
    // Looking things up and opening windows changes nothing that is being sent: the help and
    // window buttons keep their own state.
    const QList<QAbstractButton *> free = {button(ButtonRole::Help), button(ButtonRole::RingWindow), button(ButtonRole::ClosePage)};
    for (const QPointer<QWidget> &widget : std::as_const(m_controls)) {
        if (!widget)
            continue;
        const bool input = qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget)
            || qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractButton *>(widget);
        auto *button = qobject_cast<QAbstractButton *>(widget.data());
        // The null test on button matters: the list holds a null for each of the three roles the
        // page lacks, and an edit box also casts to null, so without the test it would count as
        // free and stay usable. Unlocking enables every other input, whatever its state before the
        // lock.
        if (input && !(button && free.contains(button)))
            widget->setEnabled(!locked);
    }
}

// Groups are made on first use and owned by the page. Options with the same group name share one,
// even when they sit in different boxes.
QButtonGroup *PageWidget::groupFor(const QString &groupName)
{
    QButtonGroup *group = m_groups.value(groupName);
    if (!group) {
        group = new QButtonGroup(this);
        group->setObjectName(groupName);
        m_groups.insert(groupName, group);
    }
    return group;
}

// Creates the widget for one item, then applies font, name and geometry in common at the end.
// Positions are relative to parent, so the caller must pass the box the item belongs to.
QWidget *PageWidget::createItem(const ViewItem &item, QWidget *parent)
{
    QWidget *widget = nullptr;
    const QRect rect = pixelRect(item.geometry);
    switch (item.kind) {
    case WidgetKind::Label: {
        auto *label = new CaptionLabel(toWidgetText(shown(item.caption)), parent);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        applyColours(label, item, QPalette::WindowText);
        widget = label;
        break;
    }
    case WidgetKind::TextBox: {
        // A text box's caption is its starting content, so it does not go through shown() as label
        // captions do.
        auto *edit = new QLineEdit(item.caption, parent);
        applyColours(edit, item, QPalette::Text);
        widget = edit;
        break;
    }
    case WidgetKind::MultiLineTextBox: {
        auto *edit = new QPlainTextEdit(toWidgetText(item.caption), parent);
        edit->document()->setDocumentMargin(1); // the boxes are sized for their lines alone
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // lines wrap at the box's width
        edit->setTabChangesFocus(true);
        applyColours(edit, item, QPalette::Text);
        widget = edit;
        break;
    }
    case WidgetKind::OptionButton: {
        auto *button = new WrappingRadioButton(toWidgetText(shown(item.caption)), parent);
        // Which options exclude each other follows the setting's group, not the shared parent
        // widget that Qt's auto-exclusion goes by.
        button->setAutoExclusive(false);
        const Setting *setting = findSetting(m_settings, item.name);
        // Options without a setting all land in the group with the empty name and so exclude one
        // another.
        groupFor(setting ? setting->group : QString())->addButton(button);
        applyColours(button, item, QPalette::WindowText);
        widget = button;
        break;
    }
    case WidgetKind::CheckBox: {
        // Grey (state 2) is shown when stored; a click only toggles between clear and ticked.
        auto *box = new WrappingCheckBox(toWidgetText(shown(item.caption)), parent);
        box->setTristate(false);
        applyColours(box, item, QPalette::WindowText);
        widget = box;
        break;
    }
    case WidgetKind::ComboBox: {
        auto *combo = new QComboBox(parent);
        combo->setEditable(false);
        // Each item shown in the language in use; the value kept and sent is the table's own text.
        for (const QString &text : item.items)
            combo->addItem(shown(text), text);
        // Searches the item data, not the displayed text, so the match does not depend on the
        // language. An empty caption leaves the first item selected; an unknown one leaves none.
        if (!item.caption.isEmpty())
            combo->setCurrentIndex(combo->findData(item.caption));
        applyColours(combo, item, QPalette::Text);
        widget = combo;
        break;
    }
    case WidgetKind::Button: {
        auto *button = new WrappingPushButton(toWidgetText(shown(item.caption)), parent);
        button->setAutoDefault(false);
        // Only buttons with a role can be found through button(); the others are reached by their
        // name.
        if (item.role != ButtonRole::None)
            m_buttons.insert(int(item.role), button);
        applyColours(button, item, QPalette::ButtonText);
        widget = button;
        break;
    }
    case WidgetKind::Picture: {
        auto *picture = new QLabel(parent);
        picture->setPixmap(devicePicture(qMin(rect.width(), rect.height())));
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = picture;
        break;
    }
    case WidgetKind::Line: {
        const int left = twipsToPixels(item.geometry.left);
        const int top = twipsToPixels(item.geometry.top);
        const QPoint to(twipsToPixels(item.geometry.left + item.geometry.width), twipsToPixels(item.geometry.top + item.geometry.height));
        auto *line = new LineWidget(QPoint(left, top), to, item.lineWidth,
                                    item.foreground.isEmpty() ? QColor() : QColor(item.foreground), parent);
        line->setObjectName(item.name);
        // Returns early because the line is given its end points directly; the common code below
        // would force the item's plain rectangle on it.
        return line;
    }
    case WidgetKind::GroupBox: {
        auto *box = new QFrame(parent);
        box->setFrameShape(QFrame::Box);
        box->setFrameShadow(QFrame::Sunken);
        applyColours(box, item, QPalette::WindowText);
        widget = box;
        break;
    }
    }
    // Zero or less means no size of its own, and the widget keeps the font it has.
    if (item.fontPoints > 0) {
        QFont font = widget->font();
        font.setPointSizeF(item.fontPoints);
        widget->setFont(font);
    }
    widget->setObjectName(item.name);
    widget->setGeometry(rect);
    return widget;
}

// A text within its limit is copied untouched, line breaks included; only one that is too long
// goes through the widget form and back. It uses the same measure and cut as setValues, but leaves
// the widgets alone.
ValueSet PageWidget::asShown(const ValueSet &values) const
{
    ValueSet shown = values;
    for (auto limit = m_textLimits.constBegin(); limit != m_textLimits.constEnd(); ++limit) {
        if (!values.contains(limit.key()))
            continue;
        const QString widgetText = toWidgetText(values.text(limit.key()));
        if (storedLength(widgetText) > limit.value())
            shown.setText(limit.key(), toStoredText(fittingText(widgetText, limit.value())));
    }
    return shown;
}

QStringList PageWidget::setValues(const ValueSet &values)
{
    QStringList cut;
    // Qt ignores unchecking the checked button of an exclusive group, so exclusivity is off for
    // the whole fill and comes back at the end.
    for (QButtonGroup *group : std::as_const(m_groups))
        group->setExclusive(false); // a stored group may have no option chosen
    for (const Setting &setting : m_settings) {
        if (!values.contains(setting.control))
            continue;
        const QString value = values.text(setting.control);
        // Recorded in full, before any cutting and before looking for a widget, so a setting
        // without one is returned intact by values(). A text cut to fit its box is read back from
        // the box, and so comes back cut.
        m_lastValues.copyFrom(values, setting.control);
        QWidget *widget = control(setting.control);
        if (!widget)
            continue;
        // A text longer than the box takes (a file from elsewhere): what fits, and the box named.
        const auto fitted = [&](const QString &widgetText) {
            // A box for which no limit was set shows its text whole.
            const auto limit = m_textLimits.constFind(setting.control);
            if (limit == m_textLimits.constEnd() || storedLength(widgetText) <= limit.value())
                return widgetText;
            cut << setting.control;
            return fittingText(widgetText, limit.value());
        };
        switch (setting.kind) {
        case ValueKind::Text:
            if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
                edit->setText(fitted(value));
                // setText leaves the cursor at the end, which would scroll a long text to its
                // tail; this shows its beginning.
                edit->setCursorPosition(0);
            } else if (auto *multi = qobject_cast<QPlainTextEdit *>(widget)) {
                multi->setPlainText(fitted(toWidgetText(value)));
            } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
                // A value that is not an item (a file edited by hand) is sent as "无", and shown so.
                int index = combo->findData(value);
                // If the list lacks that item as well, the index stays -1, nothing is selected,
                // and values() reads an empty text.
                if (index < 0)
                    index = combo->findData(QStringLiteral("无"));
                combo->setCurrentIndex(index);
            }
            break;
        case ValueKind::Option:
            if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
                // If the values mark two options of one group as chosen, the one later in
                // m_settings stays checked, since each chosen option clears the others in turn.
                const bool chosen = values.isChosen(setting.control);
                // Choosing clears the rest of the group; clearing touches only this one.
                if (QButtonGroup *group = chosen ? m_groups.value(setting.group) : nullptr) {
                    for (QAbstractButton *other : group->buttons()) {
                        if (other != button)
                            other->setChecked(false);
                    }
                }
                button->setChecked(chosen);
            }
            break;
        case ValueKind::Check:
            if (auto *box = qobject_cast<QCheckBox *>(widget)) {
                const int state = values.checkState(setting.control);
                box->setCheckState(state == 2 ? Qt::PartiallyChecked : state == 1 ? Qt::Checked : Qt::Unchecked);
            }
            break;
        }
    }
    // Turning exclusivity on again does not select anything, so a group without a chosen option
    // stays that way until the user clicks one.
    for (QButtonGroup *group : std::as_const(m_groups))
        group->setExclusive(true);
    return cut;
}

// Goes through m_settings rather than the widgets, so settings without a control are included too.
ValueSet PageWidget::values() const
{
    ValueSet values;
    for (const Setting &setting : m_settings) {
        QWidget *widget = control(setting.control);
        // The last given value is the starting point; the widget's state then replaces it. A
        // missing control, or one of a type not handled below, leaves it in place.
        values.copyFrom(m_lastValues, setting.control);
        if (!widget)
            continue;
        switch (setting.kind) {
        // Mirrors setValues: multi-line text gets its CR LF breaks back, and a combo box gives its
        // item data, never the translated caption.
        case ValueKind::Text:
            if (auto *edit = qobject_cast<QLineEdit *>(widget))
                values.setText(setting.control, edit->text());
            else if (auto *multi = qobject_cast<QPlainTextEdit *>(widget))
                values.setText(setting.control, toStoredText(multi->toPlainText()));
            else if (auto *combo = qobject_cast<QComboBox *>(widget))
                values.setText(setting.control, combo->currentData().toString());
            break;
        case ValueKind::Option:
            // Each option writes its own state, unchecked included, so a group with nothing chosen
            // is read back as such.
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                values.setChosen(setting.control, button->isChecked(), {});
            break;
        case ValueKind::Check:
            if (auto *box = qobject_cast<QCheckBox *>(widget)) {
                // The reverse of the mapping in setValues: grey is 2, ticked is 1, clear is 0.
                const Qt::CheckState state = box->checkState();
                values.setChecked(setting.control, state == Qt::PartiallyChecked ? 2 : state == Qt::Checked ? 1 : 0);
            }
            break;
        }
    }
    return values;
}

} // namespace gsmalarm
