// gsmalarm: the settings window.
#include "app/languagechoice.h"
#include "app/mainwindow.h"
#include "commandline/commandline.h"

#include <QApplication>

namespace {

const gsmalarm::ProgramSpec &windowProgram()
{
    // Built at the first call and kept until the program ends, so the references main takes to it
    // and to its first command stay valid.
    static const gsmalarm::ProgramSpec program{
        QStringLiteral("gsmalarm"),
        gsmalarm::Help::english("settings window of the GSM SMS alarm and remote-control device"),
        gsmalarm::Help::english("The window has ten tabs: the identity query and the COM port (page 1), pages 2-9\n"
                                "of settings, each written to the device with its own button, and the exit tab.\n"
                                "Every value is kept in the settings folder ($GSMALARM_STORE_DIR, else\n"
                                "$XDG_DATA_HOME/woclc8g66, usually ~/.local/share/woclc8g66).\n"
                                "The window is in Chinese until English is chosen on page 1 (from the next\n"
                                "start on); --lang zh_CN|en chooses the language of one run.\n"
                                "The Qt options (-platform, -style, ...) are accepted as well.\n"
                                "See also gsmalarmctl(1) and gsmalarm-sim(1)."),
        {{{}, {}, {}, {},
          {{QStringLiteral("lang"), QStringLiteral("zh_CN|en"),
            gsmalarm::Help::english("the language of this run; without it, page 1's choice\n"
                                    "(Chinese until English is chosen)")}}}}};
    return program;
}

// The options that Qt's start-up of a window takes for itself.
QStringList qtOptions()
{
    // Names without their dashes, as the early pass in main compares them. A Qt option missing
    // here would end the program with a usage error before QApplication could take it.
    return {QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"), QStringLiteral("plugin"),
            QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"), QStringLiteral("reverse"),
            QStringLiteral("session"), QStringLiteral("display"), QStringLiteral("geometry"), QStringLiteral("name"), QStringLiteral("title"),
            QStringLiteral("visual"), QStringLiteral("style"), QStringLiteral("stylesheet"), QStringLiteral("widgetcount"),
            QStringLiteral("qmljsdebugger"), QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync")};
}

} // namespace

// Reads the command line twice: from argv before there is an application object, then from what
// QApplication leaves of it. In both passes a step that returns a value ends the program with that
// exit code.
int main(int argc, char *argv[])
{
    const gsmalarm::ProgramSpec &program = windowProgram();
    // --help and --version answer without a display; anything else the window's own start-up
    // takes first, for its own options (-platform, -style).
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    // Comes before the early parse, so that a help text or an error from it is already in the
    // language asked for.
    if (const std::optional<int> done = gsmalarm::chooseLanguage(program, &arguments))
        return *done;
    {
        gsmalarm::ParsedCommand early;
        // A failed parse is not yet an error: -style is unknown to the program but on Qt's list,
        // so start-up goes on, while an option on neither list ends here.
        if (early.parseQuietly(program, program.commands.front(), arguments)) {
            if (const std::optional<int> done = early.answerHelpOrVersion())
                return *done;
        } else if (!early.onlyUnknown(qtOptions())) {
            return early.usageError();
        }
    }

    gsmalarm::keepQtMessagesToItself();
    // Takes argc by reference and removes the options it knows: of "-style fusion --lang en" only
    // "--lang en" reaches the second pass.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gsmalarm"));
    QApplication::setApplicationVersion(gsmalarm::programVersion());
    // --lang for this run, else the user's choice on page 1; Chinese when never chosen.
    QStringList windowArguments = QApplication::arguments().mid(1);
    // Must stay ahead of MainWindow, whose constructor fetches its captions in the language in use
    // and does not fetch them again.
    if (const std::optional<int> done =
            gsmalarm::chooseLanguage(program, &windowArguments, gsmalarm::savedLanguage().value_or(gsmalarm::Language::Chinese)))
        return *done;
    gsmalarm::ParsedCommand parsed;
    if (const std::optional<int> done = parsed.parse(program, program.commands.front(), windowArguments))
        return *done;
    // Checked only in this pass: in the early one a stray word could still be the value of a Qt
    // option, as "fusion" is after -style.
    if (!parsed.positional().isEmpty())
        return parsed.usageError(gsmalarm::Help::english("unexpected argument '%1'").shown().arg(parsed.positional().first()));
    gsmalarm::setUpApplication();

    // Declared after app and so destroyed before it; its destructor stops a running exchange and
    // waits for its end.
    gsmalarm::MainWindow window;
    // The exit tab ends the program even if a window of ours is still up.
    QObject::connect(&window, &gsmalarm::MainWindow::exitRequested, &app, &QApplication::quit, Qt::QueuedConnection);
    window.show();
    // The exit tab's quit is queued, so it is handled here only after exitThroughTab has saved the
    // port choice and called close().
    return app.exec();
}
