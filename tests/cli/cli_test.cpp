// gsmalarmctl as a user runs it: real process, real store folder.
#include "processtestsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gsmalarm;

namespace {

// Starts gsmalarmctl as a child process and checks its exit code, standard output and standard
// error against exact frames and messages. Most runs go through ctl, while tests that set the
// locale or drop a variable call runProcess directly with their own environment. Settings reach
// the program through .cck files written into a temporary folder that is then passed as --store.
// The tests expect exit code 0 for success, 1 when the port cannot be used, and 2 for bad usage or
// a value that is refused.
ProcessRun ctl(const QStringList &arguments)
{
    return runProcess(testprograms::gsmalarmctl(), arguments);
}

} // namespace

TEST(CliFrames, FreshStorePrintsTheDefaultFrameAndWritesNothing)
{
    QTemporaryDir dir;
    // The folder is named but not created. With dir.path() itself as the store, the existence
    // check below would pass or fail regardless of what the program did.
    const QString store = dir.path() + QStringLiteral("/store");
    const ProcessRun run = ctl({QStringLiteral("frames"), QStringLiteral("6"), QStringLiteral("--store"), store});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("43 4F 4D 53 4D 53 41 36 FF FF FF FF FF FF FF FF 00 00 FF\n"));
    // A command that only reads makes no folder and writes no defaults.
    EXPECT_FALSE(QFile::exists(store));

    // The same absent store serves a second page. The two frames share their first seven bytes and
    // differ in the eighth, 36 for page 6 against 31 for page 1, where page 1 also ends.
    const ProcessRun identity = ctl({QStringLiteral("frames"), QStringLiteral("1"), QStringLiteral("--store"), store});
    EXPECT_EQ(identity.out, QStringLiteral("43 4F 4D 53 4D 53 41 31\n"));
}

// Page 7's passphrase is printed as a trace shows it, "**" a byte, unless asked for by name.
TEST(CliFrames, Page7HidesThePassphraseUnlessAskedToShowIt)
{
    QTemporaryDir dir;
    QFile file(dir.path() + QStringLiteral("/InitialPassphrase.cck"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abcd\r\n");
    // Closing flushes QFile's buffer. The child process reads the file by path and could otherwise
    // find it empty.
    file.close();
    const QStringList arguments = {QStringLiteral("frames"), QStringLiteral("7"), QStringLiteral("--store"), dir.path()};
    const ProcessRun hidden = ctl(arguments);
    // The two runs differ in this one option, so a difference between their outputs comes from it.
    const ProcessRun shown = ctl(arguments + QStringList{QStringLiteral("--show-passphrase")});
    ASSERT_EQ(hidden.exitCode, 0) << hidden.err.toStdString();
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    const QStringList hiddenBytes = hidden.out.trimmed().split(QLatin1Char(' '));
    const QStringList shownBytes = shown.out.trimmed().split(QLatin1Char(' '));
    // The sizes are asserted, not just expected, because at(273) below is valid only in a list of
    // at least 274 entries.
    ASSERT_EQ(hiddenBytes.size(), 274);
    ASSERT_EQ(shownBytes.size(), 274);
    // Each character takes two bytes, high byte first, so "abcd" fills eight bytes at indexes 265
    // to 272 and 'a' is 00 61. The line ending in the file is not part of them.
    EXPECT_EQ(shownBytes.mid(265, 8).join(QLatin1Char(' ')), QStringLiteral("00 61 00 62 00 63 00 64"));
    // Both bytes of a character are masked, the 00 included, so the hidden frame keeps its length
    // and its positions.
    EXPECT_EQ(hiddenBytes.mid(265, 8), QStringList(8, QStringLiteral("**")));
    // Together with the check of index 273, the one byte after the passphrase, this shows that
    // hiding changes nothing outside those eight positions.
    EXPECT_EQ(hiddenBytes.mid(0, 265), shownBytes.mid(0, 265));
    EXPECT_EQ(hiddenBytes.at(273), shownBytes.at(273));
}

TEST(CliFrames, ValueThatCannotBePackedExitsWithTwo)
{
    QTemporaryDir dir;
    QFile file(dir.path() + QStringLiteral("/Text47.cck"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The "-" is the character that cannot be packed. The digits around it show that one such
    // character is enough to refuse the whole value.
    file.write("139-1234\r\n");
    file.close();
    const ProcessRun run = ctl({QStringLiteral("frames"), QStringLiteral("6"), QStringLiteral("--store"), dir.path()});
    EXPECT_EQ(run.exitCode, 2);
    // No part of a frame may be printed before the refusal, or a script reading standard output
    // could take it for a result.
    EXPECT_TRUE(run.out.isEmpty());
    // The message has to name both the setting, by its file name without the extension, and the
    // character at fault.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Text47")) && run.err.contains(QStringLiteral("“-”"))) << run.err.toStdString();
}

TEST(CliFrames, BadUsage)
{
    // The cases are a missing page, a page number outside the accepted ones, an option without its
    // value, an unknown command, and no arguments at all.
    for (const QStringList &arguments : {QStringList{QStringLiteral("frames")}, QStringList{QStringLiteral("frames"), QStringLiteral("10")},
                                         QStringList{QStringLiteral("frames"), QStringLiteral("6"), QStringLiteral("--store")},
                                         QStringList{QStringLiteral("nonsense")}, QStringList{}}) {
        const ProcessRun run = ctl(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
}

// What reaches the terminal is ours: a long --lang value is not echoed back whole, and Qt's own
// warnings (a card made as root, without a runtime folder) stay out of it.
TEST(CliFrames, TheTerminalGetsOurWordsOnly)
{
    const ProcessRun lang = ctl({QStringLiteral("query"), QStringLiteral("--lang"), QString(5000, QLatin1Char('x'))});
    EXPECT_EQ(lang.exitCode, 2);
    // The value alone is 5000 characters, so a limit of 200 fails if it is echoed whole. The
    // failure text is itself cut to 300.
    EXPECT_LT(lang.err.size(), 200) << lang.err.left(300).toStdString();

    QTemporaryDir dir;
    QProcessEnvironment environment = programEnvironment(QStringLiteral("C.UTF-8"));
    // Without this variable Qt prints a warning that starts with QStandardPaths, the word searched
    // for below. If it were inherited, the check could pass without testing anything.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const ProcessRun card = runProcess(testprograms::gsmalarmctl(),
                                       {QStringLiteral("card"), QStringLiteral("--out"), dir.filePath(QStringLiteral("card.pdf")),
                                        QStringLiteral("--store"), dir.filePath(QStringLiteral("store"))},
                                       30000, {}, environment);
    EXPECT_EQ(card.exitCode, 0) << card.err.toStdString();
    EXPECT_FALSE(card.err.contains(QStringLiteral("QStandardPaths"))) << card.err.toStdString();
}

// Port messages of the command line point to its own remedies, never to the window's page.
// A station name the record cannot carry is refused before anything is opened, by the same rule
// as the window's; a good one is taken.
TEST(CliStation, RefusesANameTheRecordCannotCarry)
{
    QTemporaryDir dir;
    const QString store = dir.path() + QStringLiteral("/store");
    // One name for each way to fail: a comma, a quote, a control character, an empty name, and 65
    // characters, one over the limit. The empty QString is still passed as an argument of its own,
    // so --station has a value and the name check is reached.
    for (const QString &name : {QStringLiteral("line,3"), QStringLiteral("line\"3"), QStringLiteral("line\t3"), QString(),
                                QString(65, QLatin1Char('x'))}) {
        const ProcessRun run = ctl({QStringLiteral("station"), QStringLiteral("--station"), name, QStringLiteral("--store"), store,
                                    QStringLiteral("--lang"), QStringLiteral("zh_CN")});
        EXPECT_EQ(run.exitCode, 2) << qPrintable(name);
        // The whole of standard error is compared, so an extra line would fail as well. The
        // language is fixed by --lang, which keeps the text independent of the locale.
        EXPECT_EQ(run.err.trimmed(), QStringLiteral("gsmalarmctl station --station：工位名称应为 1 到 64 个字符，不含逗号、引号和控制字符。"))
            << qPrintable(run.err);
        EXPECT_FALSE(QFile::exists(store)) << "nothing opened";
    }
    // A second command that takes --station must apply the same rule. Only the start of the
    // sentence is checked here, without the prefix that names the command.
    const ProcessRun summary = ctl({QStringLiteral("record"), QStringLiteral("summary"), QStringLiteral("--station"),
                                    QStringLiteral("a,b"), QStringLiteral("--store"), store, QStringLiteral("--lang"), QStringLiteral("zh_CN")});
    EXPECT_EQ(summary.exitCode, 2);
    EXPECT_TRUE(summary.err.contains(QStringLiteral("工位名称应为"))) << qPrintable(summary.err);
}

TEST(CliPortMessages, PointToPortOptionAndPortMap)
{
    QTemporaryDir dir;
    const QString store = dir.path() + QStringLiteral("/store");
    struct Case
    {
        // Given without --store, which the loop appends to each case.
        QStringList arguments;
        QString reason;
    };
    // A path that does not exist, an empty port, and a device that exists but is no serial port.
    // "--port=" does carry a value, an empty one, so it counts as a port failure with exit code 1
    // and not as bad usage.
    const Case cases[] = {
        {{QStringLiteral("query"), QStringLiteral("--port"), dir.path() + QStringLiteral("/no-such-tty")},
         QStringLiteral("找不到串口 %1/no-such-tty。").arg(dir.path())},
        {{QStringLiteral("write"), QStringLiteral("6"), QStringLiteral("--port=")}, QStringLiteral("没有指定串口。")},
        {{QStringLiteral("write"), QStringLiteral("6"), QStringLiteral("--port"), QStringLiteral("/dev/null")},
         QStringLiteral("/dev/null 不是串口设备。")},
    };
    for (const Case &test : cases) {
        const ProcessRun run = ctl(test.arguments + QStringList{QStringLiteral("--store"), store});
        const std::string shown = test.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.exitCode, 1) << shown;
        EXPECT_TRUE(run.err.contains(test.reason)) << shown << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("--port")) && run.err.contains(QStringLiteral("gsmalarmctl ports --set COMn")))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("版本查询"))) << run.err.toStdString();
    }
}

// The messages follow --lang, else the locale (LC_ALL before LANG); the frames do not change.
TEST(CliLanguage, MessagesFollowTheLocaleOrLangAndTheFramesStayTheSame)
{
    QTemporaryDir dir;
    const QString store = dir.path() + QStringLiteral("/store");
    // A path inside the fresh folder cannot exist, so each write fails at opening the port and
    // prints the title whose language is checked.
    const QString missing = dir.path() + QStringLiteral("/ttyMissing");
    struct Case
    {
        const char *lcAll; // empty: unset
        const char *lang;
        QStringList options;
        QString title; // the message box's title on standard error
    };
    const QString chinese = QStringLiteral("【串口打开失败！】");
    const QString english = QStringLiteral("[Cannot open the port!]");
    // The first two rows set LC_ALL against LANG, the next two leave LANG alone to decide, and the
    // fifth has neither and falls back to English. The last two let --lang win over LC_ALL, once
    // in each spelling of the option.
    const Case cases[] = {
        {"zh_CN.UTF-8", "C.UTF-8", {}, chinese},
        {"C.UTF-8", "zh_CN.UTF-8", {}, english},
        {"", "zh_CN.UTF-8", {}, chinese},
        {"", "C.UTF-8", {}, english},
        {"", "", {}, english},
        {"C.UTF-8", "", {QStringLiteral("--lang"), QStringLiteral("zh_CN")}, chinese},
        {"zh_CN.UTF-8", "", {QStringLiteral("--lang=en")}, english},
    };
    for (const Case &c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_MESSAGES ranks between LC_ALL and LANG. One inherited from the caller could override
        // LANG in the rows where LC_ALL is unset.
        environment.remove(QStringLiteral("LC_MESSAGES"));
        for (const auto &[name, value] : {std::pair{"LC_ALL", c.lcAll}, std::pair{"LANG", c.lang}}) {
            // An empty string in the table removes the variable, so a value from the caller's own
            // environment cannot leak into the case.
            if (*value)
                environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
            else
                environment.remove(QString::fromLatin1(name));
        }
        const ProcessRun run = runProcess(testprograms::gsmalarmctl(),
                                          QStringList{QStringLiteral("write"), QStringLiteral("6"), QStringLiteral("--port"), missing,
                                                      QStringLiteral("--store"), store} + c.options,
                                          30000, {}, environment);
        EXPECT_EQ(run.exitCode, 1) << c.lcAll << " " << c.lang;
        EXPECT_TRUE(run.err.contains(c.title)) << c.lcAll << " " << c.lang << " " << qPrintable(c.options.join(' ')) << "\n"
                                               << qPrintable(run.err);
    }

    // The option is also read before the command, and an unknown language is refused instead of
    // falling back to the locale.
    const ProcessRun unknown = ctl({QStringLiteral("--lang"), QStringLiteral("fr"), QStringLiteral("query")});
    EXPECT_EQ(unknown.exitCode, 2);

    for (const QString page : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ring"}) {
        const QStringList frames{QStringLiteral("frames"), page, QStringLiteral("--store"), store};
        const ProcessRun inChinese = runProcess(testprograms::gsmalarmctl(), frames, 30000, {}, programEnvironment());
        const ProcessRun inEnglish = runProcess(testprograms::gsmalarmctl(), frames, 30000, {}, programEnvironment(QStringLiteral("C.UTF-8")));
        EXPECT_EQ(inChinese.exitCode, 0) << qPrintable(page);
        // Two empty outputs would compare equal below, so the Chinese run must first have printed
        // something.
        EXPECT_FALSE(inChinese.out.isEmpty()) << qPrintable(page);
        EXPECT_EQ(inEnglish.out, inChinese.out) << qPrintable(page);
    }
}
