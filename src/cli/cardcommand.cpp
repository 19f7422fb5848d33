/*
 * Runs the card command by handing it to a separate helper program. The spec supplies the name,
 * help and options, while the handler passes on the raw command line instead of the parsed one. On
 * Unix that line comes from keepProgramArguments(), which has to be called before the command
 * runs; elsewhere Qt supplies it.
 */
#include "cli/cardcommand.h"
#include "text/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#else
#include <QProcess>
#endif

namespace gsmalarm {

namespace {

char **programArguments = nullptr;

QString cardHelperName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("gsmalarmctl-card.exe");
#else
    return QStringLiteral("gsmalarmctl-card");
#endif
}

// Beside gsmalarmctl (the build tree), else where the package installs it.
QString cardHelperPath()
{
    const QDir own(QCoreApplication::applicationDirPath());
    const QString beside = own.filePath(cardHelperName());
    if (QFileInfo(beside).isExecutable())
        return beside;
    // An absolute helper directory is used as it stands, a relative one starts from the program's
    // own folder: from /usr/bin, ../libexec would give /usr/libexec.
    return QDir::cleanPath(own.filePath(QStringLiteral(GSMALARM_CARD_HELPER_DIR "/") + cardHelperName()));
}

int handOverToCardHelper(const ParsedCommand &)
{
    const QString helper = cardHelperPath();
#ifdef Q_OS_UNIX
    // The helper takes this process's place: its output, its exit status and a signal that ends
    // it are the command's own, as when the card was printed in this program.
    std::fflush(stdout);
    // execv() discards this process's memory without flushing stdio, so text still buffered would
    // be lost.
    std::fflush(stderr);
    // Kept in a named variable because the first argument points into its bytes until execv() has
    // run.
    const QByteArray path = QFile::encodeName(helper);
    if (programArguments) {
        // Changes the caller's own array, so that the helper sees its own path as its name.
        // execv() returns only on failure, so the lines after it handle a failed start.
        programArguments[0] = const_cast<char *>(path.constData());
        ::execv(path.constData(), programArguments);
    }
    // errno is read straight away, before another call can overwrite it.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
#else
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // The first argument is left out because QProcess supplies the program name itself.
    process.start(helper, QCoreApplication::arguments().mid(1));
    // Waits without a time limit. A helper that did not start or that crashed has no usable exit
    // code and ends in the message below.
    if (process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit)
        return process.exitCode();
    const QString reason = process.errorString();
#endif
    printError(Text::tr("错误：打印使用卡的程序 %1 无法启动（%2）。").arg(QDir::toNativeSeparators(helper), reason));
    return ExitFailed;
}

} // namespace

void keepProgramArguments(char **argv)
{
    // Only the pointer is kept: the array must stay alive and end with a null entry, as execv()
    // requires.
    programArguments = argv;
}

CommandSpec cardCommandSpec()
{
    return {QStringLiteral("card"), {},
            Help::english("print the owner's card of the stored values (the settings written)\nto a PDF file, in the language of the messages"),
            Help::english("The card lists the SMS commands, the DTMF codes, the ring control, the\n"
                          "alarm numbers and texts, the outputs and the A/D channels that are set;\n"
                          "empty and unused entries are left out. Page 7's passphrase is on it only\n"
                          "with --with-passphrase (the store keeps the initial passphrase only).\n"
                          "The file is written whole or not at all.\n"
                          "Exit status: 0 written, 1 not (a value or the file), 2 bad usage."),
            {{QStringLiteral("out"), QStringLiteral("FILE"), Help::english("the PDF file to write"), true},
             {QStringLiteral("size"), QStringLiteral("A4|A5"), Help::english("the paper (default A4)")},
             {QStringLiteral("model"), QStringLiteral("MODEL"), Help::english("the device's model for the title (page 1's query shows it)")},
             {QStringLiteral("with-passphrase"), {}, Help::english("put page 7's passphrase on the card")},
             storeOption()}};
}

// On Unix a successful handler does not return, so nothing the caller plans after it will run.
CliCommand cardCommand()
{
    return {cardCommandSpec(), handOverToCardHelper};
}

} // namespace gsmalarm
