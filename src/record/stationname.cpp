#include "record/stationname.h"
#include "text/text.h"

#include <QRegularExpression>
#include <QSysInfo>

namespace gsmalarm {

QString stationNameProblem(const QString &name)
{
    static const QRegularExpression allowed(QStringLiteral(R"(^[^\x00-\x1f\x7f,"]{1,64}$)"));
    if (allowed.match(name).hasMatch())
        return {};
    return Text::tr("工位名称应为 1 到 64 个字符，不含逗号、引号和控制字符。");
}

QString defaultStationName()
{
    const QString name = QSysInfo::machineHostName();
    // A host name that breaks the rule (a comma is allowed in none, but a long one is) is not used.
    return name.isEmpty() || !stationNameProblem(name).isEmpty() ? QStringLiteral("station") : name;
}

} // namespace gsmalarm
