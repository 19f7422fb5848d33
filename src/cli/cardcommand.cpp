#include "cli/cardcommand.h"
#include "text/text.h"

#include "pages/ownercard.h"
#include "print/ownercardprinter.h"
#include "store/settingsstore.h"

#include <QDir>

namespace gsmalarm {

namespace {

int runCard(const ParsedCommand &command)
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
    const std::vector<CardPageValues> values = storedCardValues(store);
    if (!storedValuesRead(store))
        return ExitFailed;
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

CliCommand cardCommand()
{
    return {{QStringLiteral("card"), {},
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
              storeOption()}},
            runCard};
}

bool commandNeedsGui(const QStringList &arguments)
{
    // Its help needs none.
    for (const QString &word : arguments) {
        if (word == QStringLiteral("--help") || word == QStringLiteral("-h") || word == QStringLiteral("--version"))
            return false;
    }
    return !arguments.isEmpty() && arguments.first() == QStringLiteral("card");
}

} // namespace gsmalarm
