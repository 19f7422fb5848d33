/*
 * Writes whole files so that the target changes in one step, and reads regular files up to a size
 * limit. Both writing functions go through putFileContent(), which fills a temporary file beside
 * the target and then renames or links it into place; readRegularFile() checks the kind of file
 * before and after opening it. On Unix this uses system calls directly, elsewhere Qt's file
 * classes. Failures become a translated text in *reason, so errno has to be saved before a cleanup
 * call can change it.
 */
#include "store/safefile.h"
#include "text/text.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gsmalarm {

QString systemErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return Text::tr("磁盘已满");
#ifdef EDQUOT
    // Not every platform defines EDQUOT, hence the condition around this case.
    case EDQUOT:
        return Text::tr("超出磁盘配额");
#endif
    case EACCES:
    case EPERM:
        return Text::tr("没有权限");
    case EROFS:
        return Text::tr("文件系统只读");
    case ENOENT:
        return Text::tr("文件或文件夹不存在");
    case ENOTDIR:
        return Text::tr("路径中有一项不是文件夹");
    case EISDIR:
        return Text::tr("这是一个文件夹");
    case EIO:
        return Text::tr("读写出错（设备错误）");
    case EFBIG:
        return Text::tr("文件太大");
    case ENAMETOOLONG:
        return Text::tr("路径太长");
    case EMFILE:
    case ENFILE:
        return Text::tr("打开的文件太多");
    case EBUSY:
        return Text::tr("文件正被占用");
    case ELOOP:
        return Text::tr("符号链接太多或不允许跟随链接");
    case ENXIO:
        return Text::tr("设备不存在");
    default:
        return Text::tr("系统错误 %1").arg(errorNumber);
    }
}

QString fileErrorText(const QFileDevice &file, int errorNumber)
{
    // errno is more exact than Qt's category, so it wins when set. Callers set errno to 0 before
    // the Qt calls, or an old error would be reported here.
    if (errorNumber != 0)
        return systemErrorText(errorNumber);
    switch (file.error()) {
    case QFileDevice::NoError:
        return Text::tr("未知错误");
    case QFileDevice::ReadError:
        return Text::tr("读取失败");
    case QFileDevice::WriteError:
        return Text::tr("写入失败");
    case QFileDevice::OpenError:
        return Text::tr("无法打开");
    case QFileDevice::PermissionsError:
        return Text::tr("没有权限");
    case QFileDevice::ResourceError:
        return Text::tr("磁盘空间或系统资源不足");
    case QFileDevice::RenameError:
        return Text::tr("无法替换原来的文件");
    default:
        return Text::tr("文件操作失败");
    }
}

bool isOwnFileName(const QString &fileName)
{
    // The temporary files made below start with this prefix, so one left behind by a crash can be
    // recognised. The test is on the start of the text: pass a bare file name, not a path.
    return fileName.startsWith(QLatin1String(OwnFilePrefix));
}

namespace {

// Returns false in every case, so a caller can report and return in one statement; reason may be
// null.
bool failWith(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

#ifdef Q_OS_UNIX
QString kindText(mode_t mode)
{
    if (S_ISDIR(mode))
        return Text::tr("这是一个文件夹，不是普通文件");
    if (S_ISLNK(mode))
        return Text::tr("这是符号链接，不是普通文件");
    if (S_ISFIFO(mode) || S_ISSOCK(mode))
        return Text::tr("这是管道或套接字，不是普通文件");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Text::tr("这是设备文件，不是普通文件");
    return Text::tr("不是普通文件");
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write() may take fewer bytes than offered. If 4 of 10 are taken, the next round offers
        // the remaining 6 from offset 4. Empty content skips the loop and succeeds.
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of 0 bytes sets no errno, so one is put there for the caller's message;
            // trying again could loop forever.
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        done += written;
    }
    return true;
}
#endif

} // namespace

namespace {

enum class Put { Replacing, OnlyIfAbsent };

bool putFileContent(const QString &path, const QByteArray &bytes, QString *reason, bool sync, NewFile newFile, Put put)
{
#ifdef Q_OS_UNIX
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    // lstat() looks at the path itself, so a symbolic link is replaced as a link and the file it
    // points to stays untouched. When nothing is there, old stays zeroed.
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return failWith(reason, kindText(old.st_mode));
    // The temporary file goes into the target's own folder because rename() and link() do not work
    // across file systems.
    const QString folder = QFileInfo(path).absolutePath();
    QByteArray temporary;
    int fd = -1;
    // Only a name already taken leads to another try; other errors, such as a folder without write
    // permission, end the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(OwnFilePrefix) + QStringLiteral("tmp-")
                                      + QString::number(QRandomGenerator::global()->generate64(), 36));
        // O_EXCL makes the creation fail if the name exists, so no other file is opened by
        // accident. The mode 0666 is still reduced by the process's umask, while 0600 keeps group
        // and others out from the start.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    newFile == NewFile::Usual ? 0666 : 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return failWith(reason, systemErrorText(errno));
    // The error number is passed in because it is read before close() and unlink() run, and both
    // may change errno.
    const auto fail = [&](int errorNumber) {
        ::close(fd);
        ::unlink(temporary.constData());
        return failWith(reason, systemErrorText(errorNumber));
    };
    // A file that is replaced keeps its permissions, as an edit in place would (OwnerAlone: only the
    // owner's of them).
    const mode_t kept = old.st_mode & (newFile == NewFile::OwnerAlone ? 0700 : 07777);
    // Done before the content is written, so the bytes are never in the file under the wrong mode.
    // An old mode of 0644 stays 0644 for a usual file and becomes 0600 with OwnerAlone (0644 &
    // 0700).
    if (exists && S_ISREG(old.st_mode) && ::fchmod(fd, kept) != 0)
        return fail(errno);
    // The content is flushed to disk before the file gets its final name; otherwise a power cut
    // could leave the new name on incomplete data.
    if (!writeAll(fd, bytes) || (sync && ::fsync(fd) != 0))
        return fail(errno);
    // Some file systems report a failed write only at close. fail() is not used here because the
    // descriptor is already given up and must not be closed twice.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failWith(reason, systemErrorText(error));
    }
    if (put == Put::OnlyIfAbsent) {
        // A hard link fails when a file is there: one another program put there since the caller
        // looked stays as it is. A file system without hard links gets the rename below.
        const bool linked = ::link(temporary.constData(), target.constData()) == 0;
        const int error = errno;
        // After a successful link the file has two names, and removing the temporary one leaves
        // the target. After EEXIST the same removal discards the new content.
        if (linked || error == EEXIST) {
            ::unlink(temporary.constData());
            return linked || failWith(reason, systemErrorText(error));
        }
    }
    // rename() swaps the name in one step: a reader opening the path gets either the old content
    // or the new, not a mixture.
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failWith(reason, systemErrorText(error));
    }
    return true;
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return failWith(reason, Text::tr("不是普通文件"));
    if (put == Put::OnlyIfAbsent && info.exists())
        return failWith(reason, Text::tr("文件已存在"));
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failWith(reason, fileErrorText(file, errno));
    errno = 0;
    Q_UNUSED(sync);
    Q_UNUSED(newFile); // Windows files have no such permission bits
    // QSaveFile also writes to a temporary file, and the target is replaced only by commit(). If
    // an earlier step fails, commit() is not reached and the old file remains.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        return failWith(reason, fileErrorText(file, errno));
    return true;
#endif
}

} // namespace

bool replaceFileContent(const QString &path, const QByteArray &bytes, QString *reason, bool sync, NewFile newFile)
{
    return putFileContent(path, bytes, reason, sync, newFile, Put::Replacing);
}

bool createFileContent(const QString &path, const QByteArray &bytes, QString *reason, bool sync, NewFile newFile)
{
    return putFileContent(path, bytes, reason, sync, newFile, Put::OnlyIfAbsent);
}

// *bytes holds content only when Read is returned and is empty for the other outcomes. maximumSize
// must leave room for the one byte more that is read to detect a larger file.
ReadOutcome readRegularFile(const QString &path, qint64 maximumSize, QByteArray *bytes, bool followLinks, QString *reason)
{
    bytes->resize(0); // keeps its memory for this file
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // Without followLinks a symbolic link is examined itself and ends as NotRegular; with it, a
    // link to nothing counts as Missing.
    if ((followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0) {
        const int error = errno;
        failWith(reason, systemErrorText(error));
        return error == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        failWith(reason, kindText(info.st_mode));
        return ReadOutcome::NotRegular;
    }
    // Non-blocking and checked again once open: what was swapped for a pipe meanwhile is refused
    // rather than waited on.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        const int error = errno;
        // With O_NOFOLLOW, ELOOP means the path became a link after the check above, so it is
        // reported as a link.
        failWith(reason, error == ELOOP ? kindText(S_IFLNK) : systemErrorText(error));
        return error == ELOOP ? ReadOutcome::NotRegular : ReadOutcome::Failed;
    }
    // Closes the descriptor on each of the returns below.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &info) != 0) {
        failWith(reason, systemErrorText(errno));
        return ReadOutcome::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        failWith(reason, kindText(info.st_mode));
        return ReadOutcome::NotRegular;
    }
    // Refuses a large file before memory is reserved for it; the test after the loop catches one
    // that grows while being read.
    if (info.st_size > maximumSize) {
        failWith(reason, Text::tr("文件太大"));
        return ReadOutcome::TooLarge;
    }
    // Room for the size the file has now and one byte more, to see it grow; more only when it
    // does, up to one byte past the limit.
    QByteArray &content = *bytes;
    // For a file of 100 bytes and a limit of 1000 the buffer is 101 bytes: one read fills 100, the
    // next finds the end. If byte 101 does arrive, the buffer doubles to 202. A file that reports
    // size 0 starts with 1 byte and grows the same way.
    content.resize(qsizetype(std::min<qint64>(info.st_size, maximumSize) + 1));
    qsizetype done = 0;
    while (done < maximumSize + 1) {
        if (done == content.size())
            content.resize(qsizetype(std::min<qint64>(qint64(content.size()) * 2, maximumSize + 1)));
        // The buffer has at least one free byte here, so a result of 0 means the end of the file
        // and not a full buffer.
        const ssize_t got = ::read(fd, content.data() + done, size_t(content.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failWith(reason, systemErrorText(errno));
            content.resize(0);
            return ReadOutcome::Failed;
        }
        if (got == 0)
            break;
        done += got;
    }
    if (done > maximumSize) {
        failWith(reason, Text::tr("文件太大"));
        content.resize(0);
        return ReadOutcome::TooLarge;
    }
    content.resize(done);
    return ReadOutcome::Read;
#else
    const QFileInfo info(path);
    // exists() follows links, so a link to nothing needs the second test; it then ends as
    // NotRegular below.
    if (!info.exists() && !info.isSymLink()) {
        failWith(reason, systemErrorText(ENOENT));
        return ReadOutcome::Missing;
    }
    if ((!followLinks && info.isSymLink()) || !info.isFile()) {
        failWith(reason, Text::tr("不是普通文件"));
        return ReadOutcome::NotRegular;
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        failWith(reason, fileErrorText(file, errno));
        return ReadOutcome::Failed;
    }
    // Asks for one byte past the limit: getting it shows that the file is too large without
    // reading the rest.
    const QByteArray content = file.read(maximumSize + 1);
    if (content.size() > maximumSize) {
        failWith(reason, Text::tr("文件太大"));
        return ReadOutcome::TooLarge;
    }
    *bytes = content;
    return ReadOutcome::Read;
#endif
}

bool isRegularFileOrAbsent(const QString &path, QString *reason)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    // stat() follows links, so a link to a regular file passes, and a link to nothing counts as
    // absent. Errors other than ENOENT give false, since the path could not be judged.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT || failWith(reason, systemErrorText(errno));
    return S_ISREG(info.st_mode) || failWith(reason, kindText(info.st_mode));
#else
    const QFileInfo info(path);
    return !info.exists() || info.isFile() || failWith(reason, Text::tr("不是普通文件"));
#endif
}

} // namespace gsmalarm
