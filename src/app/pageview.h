#pragma once

#include "pages/view.h"
#include "store/values.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace gsmalarm {

struct PageSpec;

// One page or window built from its PageView table: every control is a child whose object name is
// the control's name, placed at its twips. It holds the page's values in its widgets and converts
// between them and a ValueSet (line breaks are CR LF in the ValueSet, as the store keeps them).
class PageWidget : public QWidget
{
    Q_OBJECT
public:
    PageWidget(const PageView &view, const SettingList &settings, QWidget *parent = nullptr,
               Qt::WindowFlags flags = {});

    // Fills the widgets from values; settings missing from values keep what they show. A text
    // longer than its box takes is shown cut to what fits: those boxes are returned.
    QStringList setValues(const ValueSet &values);
    // The most characters a text box takes (what its frames carry).
    void setTextLimit(const QString &control, int characters) { m_textLimits.insert(control, characters); }
    // Values as this page would show them: texts longer than their box takes cut to what fits.
    ValueSet asShown(const ValueSet &values) const;
    // The values as the widgets hold them now, for every setting of the page.
    ValueSet values() const;

    QWidget *control(const QString &name) const { return m_controls.value(name); }
    template<typename T>
    T *control(const QString &name) const { return qobject_cast<T *>(control(name)); }
    const SettingList &settings() const { return m_settings; }
    // The page's button with this role, if it has one.
    QAbstractButton *button(ButtonRole role) const;

    // While locked, nothing that changes the values or starts an exchange can be used; labels,
    // the help and window buttons stay usable.
    void setInputsLocked(bool locked);
    bool areInputsLocked() const { return m_locked; }

private:
    QWidget *createItem(const ViewItem &item, QWidget *parent);
    QButtonGroup *groupFor(const QString &groupName);
    void fitCaptions();

    SettingList m_settings;
    QHash<QString, QPointer<QWidget>> m_controls;
    QHash<QString, QButtonGroup *> m_groups;
    QHash<int, QPointer<QAbstractButton>> m_buttons; // by ButtonRole
    bool m_locked = false;
    ValueSet m_lastValues; // values of settings that have no widget pass through unchanged
    QHash<QString, int> m_textLimits;
};

// The settings a page's widgets show: its own, then the values that start from a setting.
SettingList boundSettings(const PageSpec &page);
// A page window (Form2, Form5, Form6) or panel from its table, in its design state.
PageWidget *createPage(const PageSpec &page, QWidget *parent, Qt::WindowFlags flags = {});

// CR LF (the store's line break) to the widget's "\n", and back.
QString toWidgetText(const QString &stored);
QString toStoredText(const QString &widgetText);

// The characters a box's text takes in a frame: each line break goes out as CR LF, two.
int storedLength(const QString &widgetText);
// The longest beginning of a box's text that takes at most characters in a frame; it never ends
// inside a surrogate pair.
QString fittingText(const QString &widgetText, int characters);

} // namespace gsmalarm
