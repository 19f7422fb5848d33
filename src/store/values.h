#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace gsmalarm {

// The kinds of value, and the form their files hold.
//  Text   - the text as typed; line breaks inside it are CR LF, as a multi-line box holds them.
//  Option - an option button: "True" or "False" (a bool in memory).
//  Check  - a check box state: "0" clear, "1" ticked, "2" grey (an int in memory).
enum class ValueKind { Text, Option, Check };

// One stored value of a page: the control that shows it, its store key and its factory default.
struct Setting
{
    QString control;      // the control's name, e.g. "Text47"; the value's name everywhere
    ValueKind kind = ValueKind::Text;
    QString storeKey;     // the file's base name; usually equal to control
    QString defaultValue; // in the form its file holds ("True", "0", a text)
    QString group;        // option buttons of one group share a name; choosing one clears the others
    QString label;        // what the user calls it, for messages
    bool multiLine = false; // a text shown in a multi-line box; any other text keeps one line
    bool secret = false;    // the file holds a secret (page 7's passphrase): made readable by its owner only
};

using SettingList = std::vector<Setting>;

// Settings written by hand (the page tables derive theirs from their rows).
Setting textSetting(const QString &control, const QString &defaultValue = {}, const QString &label = {});
Setting optionSetting(const QString &control, bool chosen, const QString &group, const QString &label = {});
Setting checkSetting(const QString &control, bool ticked, const QString &label = {});

// One value in memory, typed by its kind.
struct Value
{
    ValueKind kind = ValueKind::Text;
    QString text;        // Text
    bool chosen = false; // Option
    int checkState = 0;  // Check: 0 clear, 1 ticked, 2 grey

    bool operator==(const Value &other) const = default;
};

// The current values of one page or window, by control name. Options are bools, check boxes states
// and texts texts; the strings of the files ("True"/"False", "0/1/2") appear only through
// fromStoredForm() and storedForm(), at the store's file boundary and in a profile's text.
class ValueSet
{
public:
    QString text(const QString &control) const { return m_values.value(control).text; }
    bool isChosen(const QString &control) const { return m_values.value(control).chosen; }
    int checkState(const QString &control) const { return m_values.value(control).checkState; }
    bool contains(const QString &control) const { return m_values.contains(control); }

    void setText(const QString &control, const QString &value) { m_values.insert(control, Value{ValueKind::Text, value}); }
    void setChecked(const QString &control, int state) { m_values.insert(control, Value{ValueKind::Check, {}, false, state}); }
    // Choosing an option clears the others of its group; clearing one touches only that one.
    void setChosen(const QString &control, bool chosen, const SettingList &settings);
    // Takes another set's value of a control, when it has one.
    void copyFrom(const ValueSet &other, const QString &control);

    // A value in the form its file holds: "True"/"False", "0"/"1"/"2", or the text.
    QString storedForm(const QString &control) const;
    // Sets a value from that form; an option chosen so clears the others of its group.
    void setFromStoredForm(const Setting &setting, const QString &form, const SettingList &settings);

    const QHash<QString, Value> &all() const { return m_values; }

    // The factory defaults of a list, option groups resolved in list order.
    static ValueSet defaults(const SettingList &settings);

private:
    QHash<QString, Value> m_values;
};

const Setting *findSetting(const SettingList &settings, const QString &control);
const Setting *findSettingByKey(const SettingList &settings, const QString &storeKey);

} // namespace gsmalarm
