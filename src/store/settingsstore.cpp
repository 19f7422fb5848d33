#include "store/settingsstore.h"

#include "store/safefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace gsmalarm {

namespace {

const char Codec[] = "GB18030";
const QString Extension = QStringLiteral(".cck");

bool existsOrDangling(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A save killed between naming its temporary file and renaming it over the value leaves the
// temporary ("Text47.cck.AbC123") behind; the value itself is whole. Such leftovers are removed
// once they are old enough that no save still in progress can own them.
void removeStaleTemporaries(const QString &folder)
{
    static const QRegularExpression temporary(QStringLiteral("\\.cck\\.[A-Za-z0-9]{6}$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (temporary.match(entry.fileName()).hasMatch() && entry.lastModified().toUTC() < before)
            QFile::remove(entry.filePath());
    }
}

// A save of a value the file already holds, byte for byte, only brings the file's date up to now,
// as a rewrite would: a page saved again unchanged (every device of a production run) then costs
// a read instead of a synced rewrite. Anything else (a link, another size, a file we may not
// touch) takes the full save.
bool touchIfHolding(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != bytes.size())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) || file.read(bytes.size() + 1) != bytes)
        return false;
#ifdef Q_OS_UNIX
    return ::futimens(file.handle(), nullptr) == 0;
#else
    return file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
#endif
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
    if (!info.exists())
        return QDir().mkpath(m_folder);
    if (!info.isDir())
        return false;
    removeStaleTemporaries(m_folder);
    return true;
}

struct SettingsStore::ListScope
{
    explicit ListScope(SettingsStore &store) : m_store(store) { ++m_store.m_listDepth; }
    ~ListScope()
    {
        if (--m_store.m_listDepth == 0)
            m_store.m_namesByFoldedName.reset();
    }
    SettingsStore &m_store;
};

QString SettingsStore::pathFor(const QString &key) const
{
    const QString exact = m_folder + QLatin1Char('/') + key + Extension;
    if (existsOrDangling(exact))
        return exact;
    const QString wanted = key + Extension;
    const auto listFolder = [this] {
        return QDir(m_folder).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    if (m_listDepth > 0) {
        if (!m_namesByFoldedName) {
            // The first name in listing order wins, as in the search below.
            m_namesByFoldedName.emplace();
            for (const QString &name : listFolder()) {
                const QString folded = name.toCaseFolded();
                if (!m_namesByFoldedName->contains(folded))
                    m_namesByFoldedName->insert(folded, name);
            }
        }
        const auto found = m_namesByFoldedName->constFind(wanted.toCaseFolded());
        return found == m_namesByFoldedName->constEnd() ? exact : m_folder + QLatin1Char('/') + found.value();
    }
    for (const QString &name : listFolder()) {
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

bool SettingsStore::writeLine(const QString &path, const QString &line, QString *reason)
{
    QStringEncoder encoder(Codec);
    const QByteArray bytes = encoder.encode(line + QLatin1String("\r\n"));
    if (encoder.hasError()) {
        if (reason)
            *reason = QStringLiteral("含有无法保存的字符");
        return false;
    }
    if (touchIfHolding(path, bytes))
        return true;
    if (!replaceFileContent(path, bytes, reason))
        return false;
    rememberName(path);
    return true;
}

// A missing file's default: written under a temporary name and moved into place, so that no
// reader sees it half written, but not synced to disk as a save is. Should the power fail before
// the system has written it out, the next load finds it missing or empty and writes this same
// default again: nothing is lost, and a first start does not wait for a hundred syncs.
bool SettingsStore::createLine(const QString &path, const QString &line)
{
    QStringEncoder encoder(Codec);
    const QByteArray bytes = encoder.encode(line + QLatin1String("\r\n"));
    if (encoder.hasError())
        return false;
    // Named like a save's temporary file, so that a leftover is cleared the same way.
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString temporaryPath = path + QLatin1Char('.');
    for (int index = 0; index < 6; ++index)
        temporaryPath += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)]);
    QFile file(temporaryPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        // The rename replaces no file; any failure, a file that appeared meanwhile included,
        // takes the full save below.
        if (written && QFile::rename(temporaryPath, path)) {
            rememberName(path);
            return true;
        }
        QFile::remove(temporaryPath);
    }
    return writeLine(path, line);
}

void SettingsStore::rememberName(const QString &path)
{
    if (!m_namesByFoldedName)
        return;
    const QString name = QFileInfo(path).fileName();
    if (!m_namesByFoldedName->contains(name.toCaseFolded()))
        m_namesByFoldedName->insert(name.toCaseFolded(), name);
}

QString SettingsStore::load(const QString &key, ValueKind kind, const QString &defaultValue)
{
    const QString path = pathFor(key);
    QString content;
    QString value;
    const bool exists = existsOrDangling(path);
    if (exists && readContent(path, &content) && parse(kind, content, &value))
        return value;
    // Missing or unusable: the default, written so that the file shows what the control shows.
    if (exists)
        writeLine(path, defaultLine(kind, defaultValue));
    else
        createLine(path, defaultLine(kind, defaultValue));
    parse(kind, defaultValue, &value);
    return value;
}

bool SettingsStore::save(const QString &key, ValueKind kind, const QString &value)
{
    const QString path = pathFor(key);
    QString reason;
    if (writeLine(path, savedLine(kind, value), &reason))
        return true;
    if (!m_failure)
        m_failure = Failure{key, path, reason};
    return false;
}

QString SettingsStore::Failure::message(const QString &label) const
{
    const QString name = label.isEmpty() ? key : QStringLiteral("“%1”（%2）").arg(label, key);
    return QStringLiteral("设置 %1 未能保存（%2：%3），文件保持原来的内容。").arg(name, QDir::toNativeSeparators(path), reason);
}

void SettingsStore::loadInto(ValueSet &values, const SettingList &settings)
{
    const ListScope scope(*this);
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
    const ListScope scope(*this);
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
