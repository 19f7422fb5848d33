#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace gsmalarm {

// How a value is kept in its file and in memory.
//  Text   - the text as typed; line breaks inside it are CR LF, as a multi-line box holds them.
//  Option - an option button: "True" or "False".
//  Check  - a check box state: "0" clear, "1" ticked, "2" grey.
enum class ValueKind { Text, Option, Check };

// One stored value of a page: the control that shows it, its store key and its factory default.
struct Setting
{
    QString control;      // the control's name, e.g. "Text47"; the value's name everywhere
    ValueKind kind = ValueKind::Text;
    QString storeKey;     // the file's base name; usually equal to control
    QString defaultValue; // in the value's in-memory form ("True", "0", a text)
    QString group;        // option buttons of one group share a name; choosing one clears the others
    QString label;        // what the user calls it, for messages
    bool multiLine = false; // a text shown in a multi-line box; any other text keeps one line
};

using SettingList = std::vector<Setting>;

// Helpers that keep the page tables short.
Setting textSetting(const QString &control, const QString &defaultValue = {}, const QString &label = {});
Setting keyedText(const QString &control, const QString &storeKey, const QString &defaultValue, const QString &label = {});
Setting optionSetting(const QString &control, bool chosen, const QString &group, const QString &label = {});
Setting checkSetting(const QString &control, bool ticked, const QString &label = {});

// The current values of one page or window, by control name.
class ValueSet
{
public:
    QString text(const QString &control) const { return m_values.value(control); }
    bool isChosen(const QString &control) const;
    int checkState(const QString &control) const;
    bool contains(const QString &control) const { return m_values.contains(control); }

    void setText(const QString &control, const QString &value) { m_values.insert(control, value); }
    void setChecked(const QString &control, int state) { m_values.insert(control, QString::number(state)); }
    // Choosing an option clears the others of its group; clearing one touches only that one.
    void setChosen(const QString &control, bool chosen, const SettingList &settings);
    void setRaw(const QString &control, const QString &value) { m_values.insert(control, value); }
    QString raw(const QString &control) const { return m_values.value(control); }

    const QHash<QString, QString> &all() const { return m_values; }

    // The factory defaults of a list, option groups resolved in list order.
    static ValueSet defaults(const SettingList &settings);

private:
    QHash<QString, QString> m_values;
};

const Setting *findSetting(const SettingList &settings, const QString &control);
const Setting *findSettingByKey(const SettingList &settings, const QString &storeKey);

} // namespace gsmalarm
