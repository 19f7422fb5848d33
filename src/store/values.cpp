#include "values.h"

namespace gsmalarm {

Setting textSetting(const QString &control, const QString &defaultValue, const QString &label)
{
    return Setting{control, ValueKind::Text, control, defaultValue, {}, label};
}

Setting keyedText(const QString &control, const QString &storeKey, const QString &defaultValue, const QString &label)
{
    return Setting{control, ValueKind::Text, storeKey, defaultValue, {}, label};
}

Setting optionSetting(const QString &control, bool chosen, const QString &group, const QString &label)
{
    return Setting{control, ValueKind::Option, control, chosen ? QStringLiteral("True") : QStringLiteral("False"), group, label};
}

Setting checkSetting(const QString &control, bool ticked, const QString &label)
{
    return Setting{control, ValueKind::Check, control, ticked ? QStringLiteral("1") : QStringLiteral("0"), {}, label};
}

bool ValueSet::isChosen(const QString &control) const
{
    return m_values.value(control) == QLatin1String("True");
}

int ValueSet::checkState(const QString &control) const
{
    bool ok = false;
    const int state = m_values.value(control).toInt(&ok);
    return ok ? state : 0;
}

void ValueSet::setChosen(const QString &control, bool chosen, const SettingList &settings)
{
    if (chosen) {
        if (const Setting *self = findSetting(settings, control); self && !self->group.isEmpty()) {
            for (const Setting &other : settings) {
                if (other.kind == ValueKind::Option && other.group == self->group && other.control != control)
                    m_values.insert(other.control, QStringLiteral("False"));
            }
        }
    }
    m_values.insert(control, chosen ? QStringLiteral("True") : QStringLiteral("False"));
}

ValueSet ValueSet::defaults(const SettingList &settings)
{
    ValueSet values;
    for (const Setting &setting : settings) {
        if (setting.kind == ValueKind::Option)
            values.setChosen(setting.control, setting.defaultValue == QLatin1String("True"), settings);
        else
            values.setRaw(setting.control, setting.defaultValue);
    }
    return values;
}

const Setting *findSetting(const SettingList &settings, const QString &control)
{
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
