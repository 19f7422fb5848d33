/*
 * Keeps one page's values together with a stamp of the store's folder, and hands them out only
 * while a fresh stamp is equal. The worker's result enters m_kept through settle(), on the
 * caller's thread, and the static read() touches no member, so m_kept needs no lock.
 */
#include "app/valuesahead.h"

#include "app/inputrules.h"
#include "pages/pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace gsmalarm {

QByteArray ValuesAhead::folderStamp(const QString &folder)
{
    QByteArray stamp;
    const QDir dir(folder);
    // Sorted by name, so that an unchanged folder gives the same bytes on every call.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    stamp.reserve(names.size() * 64);
    for (const QString &name : names) {
        // The folder's lock is touched by every load: it holds no value.
        if (name == QLatin1String(".gsmalarm-lock"))
            continue;
        stamp += name.toUtf8();
        stamp += '\0';
#ifdef Q_OS_UNIX
        // The times to the nanosecond, and the file itself: a save puts a new one in place.
        struct stat status {};
        // A file gone since the listing adds its name alone, which differs from a stamp taken
        // while it was there.
        if (::stat(QFile::encodeName(dir.filePath(name)).constData(), &status) == 0) {
            const qint64 numbers[] = {qint64(status.st_ino), qint64(status.st_size), qint64(status.st_mtim.tv_sec),
                                      qint64(status.st_mtim.tv_nsec), qint64(status.st_ctim.tv_sec), qint64(status.st_ctim.tv_nsec)};
            stamp.append(reinterpret_cast<const char *>(numbers), sizeof numbers);
        }
#else
        const QFileInfo file(dir.filePath(name));
        stamp += QByteArray::number(file.size()) + ' ' + QByteArray::number(file.lastModified().toMSecsSinceEpoch()) + ' '
            + QByteArray::number(file.metadataChangeTime().toMSecsSinceEpoch());
#endif
        stamp += '\n';
    }
    return stamp;
}

// A load changes the folder only when it writes a missing or damaged file's default: the second
// pass then finds it settled.
std::optional<ValuesAhead::Kept> ValuesAhead::read(const PageSpec &page, const QString &folder)
{
    for (int pass = 0; pass < 2; ++pass) {
        const QByteArray before = folderStamp(folder);
        SettingsStore store(folder);
        SettingsStore::Loaded<ValueSet> loaded = loadShownValues(store, page);
        if (loaded.unreadable)
            return std::nullopt;
        if (folderStamp(folder) == before)
            return Kept{before, std::move(loaded.value)};
    }
    // The folder changed during both passes, so no stamp can vouch for the values.
    return std::nullopt;
}

void ValuesAhead::settle()
{
    // The outer optional tells whether a read has a result to hand over, the inner one whether
    // that read got values. A read without values clears those kept earlier.
    if (std::optional<std::optional<Kept>> read = m_reading.take())
        m_kept = std::move(*read);
}

void ValuesAhead::readAhead(const QString &folder)
{
    // A deadline of zero only asks and does not block: while a read runs, this call does nothing.
    if (!m_reading.waitForFinished(QDeadlineTimer(0)))
        return;
    settle();
    if (m_kept && m_kept->stamp == folderStamp(folder))
        return;
    m_kept.reset();
    // The folder is captured by copy because the caller's string may be gone before the thread
    // uses it. The page is captured by reference and must outlive the read.
    m_reading.start([&page = m_page, folder] { return read(page, folder); });
}

std::optional<ValueSet> ValuesAhead::take(const QString &folder)
{
    settle();
    if (!m_kept || m_kept->stamp != folderStamp(folder)) {
        m_kept.reset();
        return std::nullopt;
    }
    return m_kept->values;
}

void ValuesAhead::keep(const QByteArray &stampBefore, const ValueSet &values, bool readFailed, const QString &folder)
{
    // Takes in any earlier read first, so that its older result cannot replace these values at a
    // later settle().
    settle();
    m_kept.reset();
    if (!readFailed && folderStamp(folder) == stampBefore)
        m_kept = Kept{stampBefore, values};
}

} // namespace gsmalarm
