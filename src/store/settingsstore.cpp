#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

namespace gsmalarm {

namespace {

const char Codec[] = "GB18030";
const QString Extension = QStringLiteral(".cck");

bool existsOrDangling(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

SettingsStore::SettingsStore(QString folder)
    : m_folder(std::move(folder))
{
}

QString SettingsStore::defaultFolder()
{
    const QString overridden = qEnvironmentVariable("GSMALARM_STORE_DIR");
    if (!overridden.isEmpty())
        return overridden;
#ifdef Q_OS_WIN
    return QStringLiteral("\\woclc8g66");
#else
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/woclc8g66");
#endif
}

bool SettingsStore::prepare()
{
    const QFileInfo info(m_folder);
    if (info.exists())
        return info.isDir();
    return QDir().mkpath(m_folder);
}

QString SettingsStore::pathFor(const QString &key) const
{
    const QString exact = m_folder + QLatin1Char('/') + key + Extension;
    if (existsOrDangling(exact))
        return exact;
    const QString wanted = key + Extension;
    const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return m_folder + QLatin1Char('/') + name;
    }
    return exact;
}

QString SettingsStore::savedLine(ValueKind kind, const QString &value)
{
    switch (kind) {
    case ValueKind::Text:
        return value;
    case ValueKind::Option:
        return value == QLatin1String("True") ? QStringLiteral("True") : QStringLiteral("False");
    case ValueKind::Check:
        return QLatin1Char(' ') + value + QLatin1Char(' ');
    }
    return value;
}

QString SettingsStore::defaultLine(ValueKind kind, const QString &defaultValue)
{
    Q_UNUSED(kind);
    return defaultValue;
}

bool SettingsStore::parse(ValueKind kind, const QString &content, QString *value)
{
    if (content.contains(QChar(0)))
        return false;
    switch (kind) {
    case ValueKind::Text:
        *value = content;
        return true;
    case ValueKind::Option: {
        const QString line = content.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0).trimmed();
        if (line.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            *value = QStringLiteral("True");
            return true;
        }
        if (line.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            *value = QStringLiteral("False");
            return true;
        }
        bool ok = false;
        const qlonglong number = line.toLongLong(&ok);
        if (!ok)
            return false;
        *value = number != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    }
    case ValueKind::Check: {
        const QString line = content.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0).trimmed();
        bool ok = false;
        const int state = line.toInt(&ok);
        if (!ok || state < 0 || state > 2)
            return false;
        *value = QString::number(state);
        return true;
    }
    }
    return false;
}

bool SettingsStore::readContent(const QString &path, QString *content) const
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() == 0 || file.size() > MaximumFileSize)
        return false;
    const QByteArray bytes = file.read(MaximumFileSize + 1);
    if (bytes.isEmpty() || bytes.size() > MaximumFileSize)
        return false;
    QStringDecoder decoder(Codec, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    // One final line end belongs to the file format, not to the value.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    *content = text;
    return true;
}

bool SettingsStore::writeLine(const QString &path, const QString &line)
{
    QStringEncoder encoder(Codec);
    const QByteArray bytes = encoder.encode(line + QLatin1String("\r\n"));
    if (encoder.hasError())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString SettingsStore::load(const QString &key, ValueKind kind, const QString &defaultValue)
{
    const QString path = pathFor(key);
    QString content;
    QString value;
    if (existsOrDangling(path) && readContent(path, &content) && parse(kind, content, &value))
        return value;
    // Missing or unusable: the default, written so that the file shows what the control shows.
    writeLine(path, defaultLine(kind, defaultValue));
    parse(kind, defaultValue, &value);
    return value;
}

bool SettingsStore::save(const QString &key, ValueKind kind, const QString &value)
{
    return writeLine(pathFor(key), savedLine(kind, value));
}

void SettingsStore::loadInto(ValueSet &values, const SettingList &settings)
{
    for (const Setting &setting : settings) {
        const QString value = load(setting.storeKey, setting.kind, setting.defaultValue);
        if (setting.kind == ValueKind::Option)
            values.setChosen(setting.control, value == QLatin1String("True"), settings);
        else
            values.setRaw(setting.control, value);
    }
}

ValueSet SettingsStore::loadAll(const SettingList &settings)
{
    ValueSet values;
    loadInto(values, settings);
    return values;
}

bool SettingsStore::saveList(const ValueSet &values, const SettingList &settings, const QStringList &keysInOrder)
{
    bool allWritten = true;
    for (const QString &key : keysInOrder) {
        const Setting *setting = findSettingByKey(settings, key);
        Q_ASSERT(setting);
        if (!setting)
            continue;
        allWritten = save(key, setting->kind, values.raw(setting->control)) && allWritten;
    }
    return allWritten;
}

bool SettingsStore::saveAll(const ValueSet &values, const SettingList &settings)
{
    QStringList keys;
    for (const Setting &setting : settings)
        keys << setting.storeKey;
    return saveList(values, settings, keys);
}

} // namespace gsmalarm
