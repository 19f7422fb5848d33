#include "store/safefile.h"

#include <QFileDevice>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace gsmalarm {

QString systemErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("磁盘已满");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("超出磁盘配额");
#endif
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case EROFS:
        return QStringLiteral("文件系统只读");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一项不是文件夹");
    case EISDIR:
        return QStringLiteral("这是一个文件夹");
    case EIO:
        return QStringLiteral("读写出错（设备错误）");
    case EFBIG:
        return QStringLiteral("文件太大");
    case ENAMETOOLONG:
        return QStringLiteral("路径太长");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件太多");
    case EBUSY:
        return QStringLiteral("文件正被占用");
    case ELOOP:
        return QStringLiteral("符号链接太多或不允许跟随链接");
    case ENXIO:
        return QStringLiteral("设备不存在");
    default:
        return QStringLiteral("系统错误 %1").arg(errorNumber);
    }
}

QString fileErrorText(const QFileDevice &file, int errorNumber)
{
    if (errorNumber != 0)
        return systemErrorText(errorNumber);
    switch (file.error()) {
    case QFileDevice::NoError:
        return QStringLiteral("未知错误");
    case QFileDevice::ReadError:
        return QStringLiteral("读取失败");
    case QFileDevice::WriteError:
        return QStringLiteral("写入失败");
    case QFileDevice::OpenError:
        return QStringLiteral("无法打开");
    case QFileDevice::PermissionsError:
        return QStringLiteral("没有权限");
    case QFileDevice::ResourceError:
        return QStringLiteral("磁盘空间或系统资源不足");
    case QFileDevice::RenameError:
        return QStringLiteral("无法替换原来的文件");
    default:
        return QStringLiteral("文件操作失败");
    }
}

bool replaceFileContent(const QString &path, const QByteArray &bytes, QString *reason)
{
    const auto fail = [reason](const QFileDevice &file, int errorNumber) {
        if (reason)
            *reason = fileErrorText(file, errorNumber);
        return false;
    };
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return fail(file, errno);
    // QSaveFile keeps a small content in its buffer, so a full disk would show only at commit(),
    // and commit() renames the empty temporary file over the old one all the same. Push every
    // byte out and sync it first; the destructor then removes the temporary file on failure.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(file, errno);
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0)
        return fail(file, errno);
#endif
    errno = 0;
    if (!file.commit())
        return fail(file, errno);
    return true;
}

} // namespace gsmalarm
