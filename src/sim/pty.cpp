#include "sim/pty.h"

#include <QFile>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace gsmalarm::sim {

int openPseudoTerminal(QString *slavePath, int *slaveFd)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return -1;
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ::close(master);
        return -1;
    }
    const char *name = ::ptsname(master);
    if (!name) {
        ::close(master);
        return -1;
    }
    *slavePath = QString::fromLocal8Bit(name);
    // Holding the slave open keeps the line up between the tool's sessions (no hang-up when the
    // tool closes it) and lets us put it into raw mode before anyone opens it.
    *slaveFd = ::open(name, O_RDWR | O_NOCTTY);
    if (*slaveFd < 0) {
        ::close(master);
        return -1;
    }
    makeRaw(*slaveFd);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    return master;
}

bool makeRaw(int fd)
{
    termios settings {};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B9600);
    ::cfsetospeed(&settings, B9600);
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

bool createLink(const QString &link, const QString &target)
{
    const QByteArray path = QFile::encodeName(link);
    struct stat info {};
    if (::lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode))
        ::unlink(path.constData());
    return ::symlink(QFile::encodeName(target).constData(), path.constData()) == 0;
}

} // namespace gsmalarm::sim
