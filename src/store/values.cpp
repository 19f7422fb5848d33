/*
 * Builds setting descriptions, finds them in a list, and converts in-memory values to and from the
 * strings their files hold. Stored strings come in through setFromStoredForm(), which picks the
 * setter by kind, and go out through storedForm(). Choosing an option needs the setting list,
 * because only the list says which options share a group.
 */
#include "values.h"

namespace gsmalarm {

Setting textSetting(const QString &control, const QString &defaultValue, const QString &label)
{
    return Setting{control, ValueKind::Text, control, defaultValue, {}, label};
}

Setting optionSetting(const QString &control, bool chosen, const QString &group, const QString &label)
{
    return Setting{control, ValueKind::Option, control, chosen ? QStringLiteral("True") : QStringLiteral("False"), group, label};
}

Setting checkSetting(const QString &control, bool ticked, const QString &label)
{
    return Setting{control, ValueKind::Check, control, ticked ? QStringLiteral("1") : QStringLiteral("0"), {}, label};
}

void ValueSet::setChosen(const QString &control, bool chosen, const SettingList &settings)
{
    // Clearing walks the whole list and stores false even for options not yet in the set: with A
    // and B in one group, choosing B stores A as false, then B as true. An option with no group,
    // or not in the list, clears nothing.
    if (chosen) {
        if (const Setting *self = findSetting(settings, control); self && !self->group.isEmpty()) {
            for (const Setting &other : settings) {
                if (other.kind == ValueKind::Option && other.group == self->group && other.control != control)
                    m_values.insert(other.control, Value{ValueKind::Option, {}, false});
            }
        }
    }
    m_values.insert(control, Value{ValueKind::Option, {}, chosen});
}

void ValueSet::copyFrom(const ValueSet &other, const QString &control)
{
    if (const auto found = other.m_values.constFind(control); found != other.m_values.constEnd())
        m_values.insert(control, *found);
}

QString ValueSet::storedForm(const QString &control) const
{
    // A control that is not in the set gives a default Value of kind Text, so the result is an
    // empty string, not "False" or "0".
    const Value value = m_values.value(control);
    switch (value.kind) {
    case ValueKind::Text:
        return value.text;
    case ValueKind::Option:
        return value.chosen ? QStringLiteral("True") : QStringLiteral("False");
    case ValueKind::Check:
        return QString::number(value.checkState);
    }
    return {};
}

void ValueSet::setFromStoredForm(const Setting &setting, const QString &form, const SettingList &settings)
{
    switch (setting.kind) {
    case ValueKind::Text:
        setText(setting.control, form);
        break;
    case ValueKind::Option:
        // Only the exact "True" chooses; "true" or an empty form stores false.
        setChosen(setting.control, form == QLatin1String("True"), settings);
        break;
    case ValueKind::Check:
        // A form that is not a number becomes 0, the clear state.
        setChecked(setting.control, form.toInt());
        break;
    }
}

ValueSet ValueSet::defaults(const SettingList &settings)
{
    ValueSet values;
    // List order matters: when two options of one group both default to "True", the later one
    // stays chosen.
    for (const Setting &setting : settings)
        values.setFromStoredForm(setting, setting.defaultValue, settings);
    return values;
}

const Setting *findSetting(const SettingList &settings, const QString &control)
{
    // The result points into the caller's list, so it is valid only while that list is neither
    // changed nor destroyed.
    for (const Setting &setting : settings) {
        if (setting.control == control)
            return &setting;
    }
    return nullptr;
}

const Setting *findSettingByKey(const SettingList &settings, const QString &storeKey)
{
    for (const Setting &setting : settings) {
        if (setting.storeKey.compare(storeKey, Qt::CaseInsensitive) == 0)
            return &setting;
    }
    return nullptr;
}

} // namespace gsmalarm
