#include "store/settingsstore.h"
#include "text/text.h"

#include "store/safefile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gsmalarm {

namespace {

const char Codec[] = "GB18030";
const QString Extension = QStringLiteral(".cck");
const QString LockName = QStringLiteral(".gsmalarm-lock");
const QString GenerationName = QStringLiteral(".gsmalarm-generation");
const QString JournalName = QStringLiteral(".gsmalarm-journal");
const QString ManifestName = QStringLiteral("manifest");
const QString TemporaryPrefix = QStringLiteral(".gsmalarm-tmp-");

bool existsOrDangling(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A save killed between writing its temporary file and renaming it over the value leaves the
// temporary (".gsmalarm-tmp-…") behind; the value itself is whole. Such leftovers are removed
// once they are old enough that no save still in progress can own them. No other name is ever
// removed: a user's "Text47.cck.backup" stays.
void removeStaleTemporaries(const QString &folder)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList entries = QDir(folder).entryInfoList({TemporaryPrefix + QLatin1Char('*')},
                                                             QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(TemporaryPrefix) && !entry.isSymLink() && entry.lastModified().toUTC() < before)
            QFile::remove(entry.filePath());
    }
}

#ifdef Q_OS_UNIX
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#else
void syncFolder(const QString &) {}
#endif

// A save of a value the file already holds, byte for byte, only brings the file's date up to now,
// as a rewrite would: a page saved again unchanged (every device of a production run) then costs
// a read instead of a synced rewrite. Anything else (a link, another size, a file we may not
// touch) takes the full save.
bool touchIfHolding(const QString &path, const QByteArray &bytes)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    QByteArray held(bytes.size() + 1, Qt::Uninitialized);
    const bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == bytes.size()
        && ::read(fd, held.data(), size_t(held.size())) == bytes.size() && held.left(bytes.size()) == bytes;
    const bool touched = same && ::futimens(fd, nullptr) == 0;
    ::close(fd);
    return touched;
#else
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != bytes.size())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) || file.read(bytes.size() + 1) != bytes)
        return false;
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
    if (m_readOnly)
        return info.isDir();
    if (!info.exists() && !info.isSymLink())
        return QDir().mkpath(m_folder);
    if (!info.isDir())
        return false;
    // Completes or undoes a journal left behind; while another program holds the folder, that
    // one settles it, and nobody waits here.
    const Session session(*this, 0);
    removeStaleTemporaries(m_folder);
    return true;
}

SettingsStore::Session::Session(SettingsStore &store, int waitMs)
    : m_store(store)
{
    if (m_store.m_lockDepth++ == 0)
        m_store.acquireLock(waitMs);
}

SettingsStore::Session::~Session()
{
    if (--m_store.m_lockDepth == 0)
        m_store.releaseLock();
}

bool SettingsStore::acquireLock(int waitMs)
{
    m_lockBusy = false;
    m_lockUnusable = false;
    m_lockProblem.clear();
    m_changed = false;
#ifdef Q_OS_UNIX
    if (!QFileInfo(m_folder).isDir())
        return false;
    const QString lockPath = m_folder + QLatin1Char('/') + LockName;
    const QByteArray path = QFile::encodeName(lockPath);
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    int openError = errno;
    bool writable = fd >= 0;
    if (fd < 0) {
        fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT) // else the first error says why it could not be made
            openError = errno;
    }
    QString unusable;
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) != 0)
        unusable = systemErrorText(errno);
    else if (fd >= 0 && !S_ISREG(info.st_mode))
        unusable = S_ISDIR(info.st_mode) ? Text::tr("它是一个文件夹") : Text::tr("它不是普通文件");
    else if (fd < 0)
        unusable = ::lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode) ? Text::tr("它是一个符号链接") : systemErrorText(openError);
    if (!unusable.isEmpty()) {
        if (fd >= 0)
            ::close(fd);
        // No lock, no write: two writers that cannot see each other undo each other's journals.
        // Loads go on with what the files hold; saves refuse, naming the lock file.
        m_lockUnusable = true;
        m_lockProblem = Text::tr("设置文件夹的锁文件 %1 无法使用（%2），为免与别的程序同时写入，没有保存；请删除它或检查它的权限后再试")
                            .arg(QDir::toNativeSeparators(lockPath), unusable);
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() >= waitMs) {
            char holder[200] = {};
            const ssize_t got = ::pread(fd, holder, sizeof holder - 1, 0);
            ::close(fd);
            const QStringList parts = QString::fromUtf8(holder, got > 0 ? got : 0).trimmed().split(QLatin1Char(' '));
            const QString who = parts.size() >= 2 ? Text::tr("%1，进程 %2").arg(parts.at(1), parts.at(0)) : Text::tr("另一个程序");
            m_lockBusy = true;
            m_lockProblem = Text::tr("设置文件夹 %1 正被另一个程序（%2）使用，请等它结束后再试")
                                .arg(QDir::toNativeSeparators(m_folder), who);
            return false;
        }
        QThread::msleep(20);
    }
    m_lockFd = fd;
    if (writable) {
        const QByteArray holder = QByteArray::number(qint64(::getpid())) + ' '
            + (QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : QStringLiteral("程序"))
                  .toUtf8()
                  .replace(' ', '_')
            + '\n';
        if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, holder.constData(), size_t(holder.size()), 0) < 0) {
            // Only a courtesy for the message of whoever waits.
        }
    }
#else
    Q_UNUSED(waitMs);
#endif
    recoverJournal();
    return true;
}

void SettingsStore::releaseLock()
{
    if (m_changed)
        bumpGeneration();
    m_changed = false;
#ifdef Q_OS_UNIX
    if (m_lockFd >= 0) {
        // The holder's name goes first, so that a lock taken by anything else is not blamed on us.
        if (::ftruncate(m_lockFd, 0) != 0) {
        }
        ::close(m_lockFd); // and with it the lock
    }
#endif
    m_lockFd = -1;
    m_lockBusy = false;
    m_lockUnusable = false;
}

QString SettingsStore::generation() const
{
    QByteArray bytes;
    if (readRegularFile(m_folder + QLatin1Char('/') + GenerationName, 200, &bytes, false) != ReadOutcome::Read)
        return {};
    return QString::fromUtf8(bytes).trimmed();
}

bool SettingsStore::isForeignGeneration(const QString &generation)
{
    if (generation.isEmpty())
        return false;
    return generation.section(QLatin1Char(' '), 0, 0) != QString::number(QCoreApplication::applicationPid());
}

void SettingsStore::bumpGeneration()
{
    const QString token = QStringLiteral("%1 %2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate64(), 0, 36);
    if (replaceFileContent(m_folder + QLatin1Char('/') + GenerationName, token.toUtf8() + '\n', nullptr, false) && m_guardGeneration)
        m_guardGeneration = token;
}

bool SettingsStore::refuseForeignChanges(QString *reason)
{
    if (m_lockBusy || m_lockUnusable) {
        *reason = m_lockProblem;
        return true;
    }
    if (!m_guardGeneration)
        return false;
    const QString now = generation();
    if (now == *m_guardGeneration || !isForeignGeneration(now))
        return false;
    *reason = Text::tr("另一个程序已改变了设置文件夹中的设置，这里的值已过时，没有保存");
    return true;
}

struct SettingsStore::ListScope
{
    explicit ListScope(SettingsStore &store) : m_session(store), m_store(store) { ++m_store.m_listDepth; }
    ~ListScope()
    {
        if (--m_store.m_listDepth == 0) {
            m_store.m_namesByFoldedName.reset();
            m_store.releaseReadBuffers();
        }
    }
    Session m_session;
    SettingsStore &m_store;
};

// The journal: "<folder>/.gsmalarm-journal/" holds the new files ("0", "1", …) and, once every
// one of them is whole on disk, "manifest": one line "<number> <file name>" each. Only a journal
// with its manifest is ever applied.
void SettingsStore::recoverJournal()
{
    const QString journal = m_folder + QLatin1Char('/') + JournalName;
    const QFileInfo info(journal);
    if (!info.exists() && !info.isSymLink())
        return;
    if (info.isSymLink() || !info.isDir()) {
        QFile::remove(journal);
        return;
    }
    QByteArray manifest;
    if (readRegularFile(journal + QLatin1Char('/') + ManifestName, 1024 * 1024, &manifest, false) == ReadOutcome::Read) {
        bool complete = true;
        for (const QByteArray &line : manifest.split('\n')) {
            if (line.isEmpty())
                continue;
            const qsizetype space = line.indexOf(' ');
            const QString staged = QString::fromUtf8(line.left(space));
            const QString name = QString::fromUtf8(line.mid(space + 1));
            if (space <= 0 || name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
                || name.startsWith(QLatin1Char('.')))
                continue;
            const QString from = journal + QLatin1Char('/') + staged;
            if (!QFileInfo::exists(from))
                continue; // moved already, before the cut
#ifdef Q_OS_UNIX
            const bool moved = ::rename(QFile::encodeName(from).constData(), QFile::encodeName(m_folder + QLatin1Char('/') + name).constData()) == 0;
#else
            QFile::remove(m_folder + QLatin1Char('/') + name);
            const bool moved = QFile::rename(from, m_folder + QLatin1Char('/') + name);
#endif
            complete = moved && complete;
        }
        syncFolder(m_folder);
        if (!complete)
            return; // tried again by the next user of the folder
        m_changed = true;
    }
    QDir(journal).removeRecursively();
    syncFolder(m_folder);
}

SettingsStore::TogetherSave SettingsStore::saveTogether(const std::vector<Entry> &entries)
{
    const Session session(*this);
    const ListScope scope(*this);
    const auto fail = [](const QString &key, const QString &path, const QString &reason,
                         Failure::Cause cause = Failure::Cause::System) {
        return TogetherSave{TogetherResult::NothingChanged, Failure{key, path, reason, cause}};
    };
    QString reason;
    if (refuseForeignChanges(&reason))
        return fail({}, m_folder, reason);
    const QString journal = m_folder + QLatin1Char('/') + JournalName;
    QDir(journal).removeRecursively();
    errno = 0;
    if (!QDir().mkdir(journal))
        return fail({}, journal, systemErrorText(errno != 0 ? errno : EACCES));
    const auto abandon = [&](const QString &key, const QString &path, const QString &why,
                             Failure::Cause cause = Failure::Cause::System) {
        QDir(journal).removeRecursively();
        return fail(key, path, why, cause);
    };
    QByteArray manifest;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Entry &entry = entries[index];
        const QString path = pathFor(entry.key);
        const QFileInfo target(path);
        if (target.isDir() && !target.isSymLink())
            return abandon(entry.key, path, systemErrorText(EISDIR));
        QByteArray bytes;
        const QString line = savedLine(entry.kind, entry.value);
        if (!encode(line, &bytes))
            return abandon(entry.key, path, Text::tr("含有无法保存的字符"), Failure::Cause::Unsavable);
        if (bytes.size() > MaximumFileSize)
            return abandon(entry.key, path, Text::tr("太长（设置文件最多 %1 字节，这个值有 %2 字节）").arg(MaximumFileSize).arg(bytes.size()),
                           Failure::Cause::TooLong);
        const QString staged = QString::number(index);
        if (!replaceFileContent(journal + QLatin1Char('/') + staged, bytes, &reason))
            return abandon(entry.key, path, reason);
        manifest += staged.toUtf8() + ' ' + target.fileName().toUtf8() + '\n';
    }
    // The commit: the manifest appears whole, by a rename, or not at all.
    if (!replaceFileContent(journal + QLatin1Char('/') + ManifestName, manifest, &reason))
        return abandon({}, journal, reason);
    syncFolder(journal);
    m_namesByFoldedName.reset();
    recoverJournal();
    if (QFileInfo::exists(journal))
        return {TogetherResult::Pending, Failure{{}, m_folder, Text::tr("有的设置文件未能替换，下次启动时会继续完成")}};
    return {};
}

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

QString SettingsStore::defaultLine(const QString &defaultValue)
{
    return defaultValue;
}

namespace {

// What stands before the first line end.
QStringView firstLine(QStringView text)
{
    const auto end = std::find_if(text.begin(), text.end(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    return text.first(end - text.begin());
}

} // namespace

bool SettingsStore::parse(ValueKind kind, const QString &content, QString *value)
{
    return parse(kind, QStringView(content), value, true, -1);
}

bool SettingsStore::parse(ValueKind kind, QStringView content, QString *value, bool multiLine, qsizetype keepAtMost)
{
    if (content.contains(QChar(0)))
        return false;
    switch (kind) {
    case ValueKind::Text: {
        // A one-line box's value is its file's first line; a line break after it is not part of it.
        QStringView text = multiLine ? content : firstLine(content);
        if (keepAtMost >= 0 && text.size() > keepAtMost)
            text = text.first(keepAtMost);
        *value = text.toString();
        return true;
    }
    case ValueKind::Option: {
        const QStringView line = firstLine(content).trimmed();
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
        const QStringView line = firstLine(content).trimmed();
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

namespace {

// Decodes body strictly into buffer from its start: false on a sequence that does not decode or
// a lone surrogate (UTF-16 decodes one without complaint, but no save could write it back: GB18030
// has no such character). The buffer grows as needed and never shrinks, so that the files of a
// list are decoded into the same memory.
bool decodeStrictly(QStringDecoder decoder, QByteArrayView body, QString &buffer, qsizetype *length)
{
    const qsizetype room = decoder.requiredSpace(body.size());
    if (buffer.size() < room)
        buffer.resize(room);
    QChar *begin = buffer.data();
    const QChar *end = decoder.appendToBuffer(begin, body);
    *length = end - begin;
    return !decoder.hasError() && QStringView(begin, *length).isValidUtf16();
}

} // namespace

SettingsStore::Decoding SettingsStore::decode(const QByteArray &bytes, QString *text)
{
    QString buffer;
    qsizetype length = 0;
    const Decoding decoding = decodeInto(bytes, buffer, &length);
    buffer.truncate(length);
    *text = buffer;
    return decoding;
}

SettingsStore::Decoding SettingsStore::decodeInto(QByteArrayView bytes, QString &buffer, qsizetype *length)
{
    *length = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeStrictly(QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless), bytes.sliced(3), buffer, length)
            ? Decoding::Decoded
            : Decoding::Ambiguous;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.at(0) == '\xFF';
        if (bytes.size() % 2 != 0)
            return Decoding::Ambiguous;
        return decodeStrictly(QStringDecoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless),
                              bytes.sliced(2), buffer, length)
            ? Decoding::Decoded
            : Decoding::Ambiguous;
    }
    // ASCII is itself in GB18030, and most values (numbers, options, checks) are nothing else: they
    // need no converter, which costs more to open than to use.
    const auto high = std::find_if(bytes.begin(), bytes.end(), [](char byte) { return uchar(byte) >= 0x80; });
    if (high == bytes.end()) {
        if (buffer.size() < bytes.size())
            buffer.resize(bytes.size());
        std::transform(bytes.begin(), bytes.end(), buffer.data(), [](char byte) { return QChar(uchar(byte)); });
        *length = bytes.size();
        return Decoding::Decoded;
    }
    // Code page 936 as Windows reads it has one single byte above 0x7F: 0x80, the euro sign,
    // which GB18030 spells A2 E3. Lead bytes are 0x81-0xFE; a four-byte sequence has a digit second.
    // Only a 0x80 where a character starts is the euro sign; the runs between such bytes are taken
    // over whole, and a file without any (nearly every one) goes to the decoder as it is.
    const QStringDecoder::Flag stateless = QStringDecoder::Flag::Stateless;
    if (!bytes.sliced(high - bytes.begin()).contains('\x80'))
        return decodeStrictly(QStringDecoder(Codec, stateless), bytes, buffer, length) ? Decoding::Decoded : Decoding::Damaged;
    QByteArray gb;
    gb.reserve(bytes.size() + 8);
    const qsizetype size = bytes.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < size;) {
        const uchar byte = uchar(bytes.at(i));
        if (byte == 0x80) {
            gb.append(bytes.data() + runStart, i - runStart);
            gb += "\xA2\xE3";
            runStart = ++i;
            continue;
        }
        qsizetype sequence = 1;
        if (byte >= 0x81 && byte <= 0xFE)
            sequence = i + 1 < size && uchar(bytes.at(i + 1)) >= 0x30 && uchar(bytes.at(i + 1)) <= 0x39 ? 4 : 2;
        i += sequence;
    }
    gb.append(bytes.data() + runStart, size - runStart);
    return decodeStrictly(QStringDecoder(Codec, stateless), gb, buffer, length) ? Decoding::Decoded : Decoding::Damaged;
}

bool SettingsStore::encode(const QString &line, QByteArray *bytes)
{
    // ASCII is itself in GB18030: most values (numbers, options, checks) need no converter, which
    // costs more to open than to use (and one kept for reuse does not stay stateless).
    if (std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        *bytes = line.toLatin1() + "\r\n";
        return true;
    }
    QStringEncoder encoder(Codec, QStringEncoder::Flag::Stateless);
    *bytes = encoder.encode(line + QLatin1String("\r\n"));
    return !encoder.hasError();
}

SettingsStore::ReadResult SettingsStore::readContent(const QString &path, QStringView *content, QString *reason)
{
    QByteArray &bytes = m_readBuffer;
    switch (readRegularFile(path, MaximumFileSize, &bytes, false, reason)) {
    case ReadOutcome::Read:
        break;
    case ReadOutcome::Missing:
        return ReadResult::Missing;
    case ReadOutcome::NotRegular: // a link, a pipe, a device: never read through, replaced
    case ReadOutcome::TooLarge:
        return ReadResult::Unusable;
    case ReadOutcome::Failed: // the value may be fine: only this program cannot read it now
        return ReadResult::Unreadable;
    }
    if (bytes.isEmpty())
        return ReadResult::Unusable;
    qsizetype length = 0;
    switch (decodeInto(bytes, m_decodeBuffer, &length)) {
    case Decoding::Decoded:
        break;
    case Decoding::Damaged:
        return ReadResult::Unusable;
    case Decoding::Ambiguous:
        return ReadResult::LeaveAlone;
    }
    QStringView text = QStringView(m_decodeBuffer).first(length);
    // One final line end belongs to the file format, not to the value.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    *content = text;
    return ReadResult::Value;
}

bool SettingsStore::writeLine(const QString &path, const QString &line, QString *reason, Failure::Cause *cause)
{
    QByteArray bytes;
    if (!encode(line, &bytes)) {
        if (reason)
            *reason = Text::tr("含有无法保存的字符");
        if (cause)
            *cause = Failure::Cause::Unsavable;
        return false;
    }
    // What could not be read back must not be written.
    if (bytes.size() > MaximumFileSize) {
        if (reason)
            *reason = Text::tr("太长（设置文件最多 %1 字节，这个值有 %2 字节）").arg(MaximumFileSize).arg(bytes.size());
        if (cause)
            *cause = Failure::Cause::TooLong;
        return false;
    }
    if (touchIfHolding(path, bytes))
        return true;
    if (!replaceFileContent(path, bytes, reason))
        return false;
    noteChanged();
    rememberName(path);
    return true;
}

// A missing file's default: written under a temporary name and moved into place, so that no
// reader sees it half written, but not synced to disk as a save is. Should the power fail before
// the system has written it out, the next load finds it missing or empty and writes this same
// default again: nothing is lost, and a first start does not wait for a hundred syncs.
bool SettingsStore::createLine(const QString &path, const QString &line, bool secret)
{
    QByteArray bytes;
    if (!encode(line, &bytes) || !createFileContent(path, bytes, nullptr, false, secret ? NewFile::OwnerOnly : NewFile::Usual))
        return false;
    rememberName(path);
    return true;
}

void SettingsStore::releaseReadBuffers()
{
    m_readBuffer = QByteArray();
    m_decodeBuffer = QString();
}

void SettingsStore::rememberName(const QString &path)
{
    if (!m_namesByFoldedName)
        return;
    const QString name = QFileInfo(path).fileName();
    if (!m_namesByFoldedName->contains(name.toCaseFolded()))
        m_namesByFoldedName->insert(name.toCaseFolded(), name);
}

SettingsStore::Loaded<QString> SettingsStore::load(const QString &key, ValueKind kind, const QString &defaultValue, bool multiLine, bool secret,
                                                   qsizetype keepAtMost)
{
    const Session session(*this);
    // The loads of a list share the buffers a file is read and decoded into; a load on its own gives them back.
    const auto release = qScopeGuard([this] {
        if (m_listDepth == 0)
            releaseReadBuffers();
    });
    const QString path = pathFor(key);
    QStringView content;
    QString value;
    QString reason;
    const ReadResult read = readContent(path, &content, &reason);
    if (read == ReadResult::Value && parse(kind, content, &value, multiLine, keepAtMost))
        return {value, std::nullopt};
    // Missing or unusable: the default, written so that the file shows what the control shows.
    // A file in another encoding that does not decode is someone's and stays as it is, and so
    // does one that cannot be read.
    std::optional<Failure> unreadable;
    if (read == ReadResult::Unreadable) {
        unreadable = Failure{key, path, reason};
    } else if (m_readOnly || m_lockUnusable) {
        // a command that only reads writes nothing, and neither does one without the lock
    } else if (read == ReadResult::Missing) {
        createLine(path, defaultLine(defaultValue), secret);
    } else if (read != ReadResult::LeaveAlone && !m_lockBusy) {
        writeLine(path, defaultLine(defaultValue));
    }
    parse(kind, defaultValue, &value);
    return {value, std::move(unreadable)};
}

SettingsStore::SaveResult SettingsStore::save(const QString &key, ValueKind kind, const QString &value)
{
    const Session session(*this);
    const QString path = pathFor(key);
    QString reason;
    Failure::Cause cause = Failure::Cause::System;
    if (!refuseForeignChanges(&reason) && writeLine(path, savedLine(kind, value), &reason, &cause))
        return {};
    return {Failure{key, path, reason, cause}};
}

QString SettingsStore::readFailureMessage(const Failure &failure)
{
    return Text::tr("设置文件 %1 无法读取（%2），文件保持原样。请检查这个文件和设置文件夹的权限后再试。")
        .arg(QDir::toNativeSeparators(failure.path), failure.reason);
}

QString SettingsStore::Failure::message(const QString &label) const
{
    const QString name = label.isEmpty() ? key : Text::tr("“%1”（%2）").arg(label, key);
    QString advice;
    switch (cause) {
    case Cause::TooLong:
        advice = Text::tr("这一项太长：请把它改短（保存后不超过 %1 字节，一个汉字约占 2-3 字节），然后再保存一次。").arg(MaximumFileSize);
        break;
    case Cause::Unsavable:
        advice = Text::tr("这一项含有无法保存的字符：请去掉它们，然后再保存一次。");
        break;
    case Cause::System:
        advice = Text::tr("请检查磁盘空间和文件夹权限，然后再保存一次。");
        break;
    }
    return Text::tr("设置 %1 未能保存（%2：%3），文件保持原来的内容。").arg(name, QDir::toNativeSeparators(path), reason) + advice;
}

std::optional<SettingsStore::Failure> SettingsStore::loadInto(ValueSet &values, const SettingList &settings, const TextLimits &keep)
{
    const ListScope scope(*this);
    std::optional<Failure> unreadable;
    for (const Setting &setting : settings) {
        const auto limit = keep.constFind(setting.control);
        Loaded<QString> loaded = load(setting, limit == keep.constEnd() ? -1 : *limit);
        keepFirst(unreadable, loaded.unreadable);
        values.setFromStoredForm(setting, loaded.value, settings);
    }
    return unreadable;
}

SettingsStore::Loaded<ValueSet> SettingsStore::loadAll(const SettingList &settings, const TextLimits &keep)
{
    Loaded<ValueSet> loaded;
    loaded.unreadable = loadInto(loaded.value, settings, keep);
    return loaded;
}

SettingsStore::SaveResult SettingsStore::saveList(const ValueSet &values, const SettingList &settings, const QStringList &keysInOrder)
{
    const ListScope scope(*this);
    SaveResult result;
    for (const QString &key : keysInOrder) {
        const Setting *setting = findSettingByKey(settings, key);
        Q_ASSERT(setting);
        if (!setting)
            continue;
        keepFirst(result.failure, save(key, setting->kind, values.storedForm(setting->control)).failure);
    }
    return result;
}

SettingsStore::SaveResult SettingsStore::saveAll(const ValueSet &values, const SettingList &settings)
{
    QStringList keys;
    for (const Setting &setting : settings)
        keys << setting.storeKey;
    return saveList(values, settings, keys);
}

} // namespace gsmalarm
