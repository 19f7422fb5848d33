// gsmalarmctl-card: `gsmalarmctl card` itself, which gsmalarmctl hands its command line to
// (cli/cardcommand.h). The only program of the command line that loads Qt's GUI library.
#include "cli/cardcommand.h"
#include "text/text.h"

#include "pages/ownercard.h"
#include "print/ownercardprinter.h"
#include "store/settingsstore.h"

#include <QDir>
#include <QGuiApplication>

#include <csignal>

using namespace gsmalarm;

namespace {

int printCard(const ParsedCommand &command)
{
    if (!command.positional().isEmpty())
        return command.usageError(Help::english("unexpected argument '%1'").shown().arg(command.positional().first()));
    const std::optional<QString> out = command.value(QStringLiteral("out"));
    if (!out || out->isEmpty())
        return command.usageError(Help::english("--out FILE missing").shown());
    const std::optional<CardPaper> paper = cardPaperByName(command.value(QStringLiteral("size")).value_or(QStringLiteral("A4")));
    if (!paper)
        return command.usageError(Help::english("--size takes A4 or A5").shown());

    SettingsStore store = openStore(command.value(QStringLiteral("store")));
    const SettingsStore::Loaded<std::vector<CardPageValues>> stored = storedCardValues(store);
    if (!storedValuesRead(stored.unreadable))
        return ExitFailed;
    const std::vector<CardPageValues> &values = stored.value;
    OwnerCard card;
    card.model = command.value(QStringLiteral("model")).value_or(QString());
    card.date = QDate::currentDate();
    card.withPassphrase = command.isSet(QStringLiteral("with-passphrase"));
    card.sections = cardSections(values, card.withPassphrase ? Passphrase::Shown : Passphrase::Hidden);
    QString error;
    if (!writeOwnerCardPdf(*out, card, *paper, &error)) {
        printError(Text::tr("错误：") + error);
        return ExitFailed;
    }
    printLine(Text::tr("使用卡已保存到 %1（%2）%3。")
                  .arg(QDir::toNativeSeparators(*out), *paper == CardPaper::A5 ? QStringLiteral("A5") : QStringLiteral("A4"),
                       card.withPassphrase ? Text::tr("，含安全密语") : QString()));
    return ExitOk;
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // The card lays out text and so needs fonts, which come with a GUI application; it shows no
    // window, so it needs no display either.
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    keepQtMessagesToItself();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gsmalarmctl"));
    QCoreApplication::setApplicationVersion(programVersion());
    // gsmalarmctl's table with its one command: the same parse, the same help and usage errors.
    const ProgramSpec program{QStringLiteral("gsmalarmctl"), {}, {}, {cardCommandSpec()}};
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (const std::optional<int> done = chooseLanguage(program, &arguments))
        return *done;
    const CommandChoice choice = chooseCommand(program, arguments);
    if (!choice.command)
        return choice.exitStatus;
    ParsedCommand parsed;
    if (const std::optional<int> done = parsed.parse(program, *choice.command, choice.arguments))
        return *done;
    return printCard(parsed);
}
