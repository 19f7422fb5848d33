// Every program's command line as a user meets it: --help and --version on the program and on
// every command, the two spellings of an option, bad usage with its pointer to --help, and the help
// the README shows; the help and the usage errors in Chinese and in English.
#include "processtestsupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace gsmalarm;

namespace {

const QString Ctl = testprograms::gsmalarmctl();

// The programs with their commands; an empty command is the program itself.
struct Program
{
    QString path;
    QString name;
    QStringList commands;
};

std::vector<Program> programs()
{
    std::vector<Program> list = {
        {Ctl, QStringLiteral("gsmalarmctl"),
         {QString(), QStringLiteral("frames"), QStringLiteral("query"), QStringLiteral("write"), QStringLiteral("batch"),
          QStringLiteral("ports"), QStringLiteral("station"), QStringLiteral("export"), QStringLiteral("import")}},
    };
    if (!testprograms::window().isEmpty()) {
        list.push_back({testprograms::window(), QStringLiteral("gsmalarm"), {QString()}});
    }
    if (!testprograms::simulator().isEmpty()) {
        list.push_back({testprograms::simulator(), QStringLiteral("gsmalarm-sim"), {QString()}});
    }
    return list;
}

QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

const QStringList English = {QStringLiteral("--lang"), QStringLiteral("en")};
const QStringList Chinese = {QStringLiteral("--lang"), QStringLiteral("zh_CN")};

bool hasChinese(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2E80; });
}

// What the manual pages and the bash completion read from a help: the lines at two spaces (a
// command's usage, "  --option VALUE"), up to the help text beside them.
QStringList skeleton(const QString &help)
{
    QStringList found;
    for (const QString &line : lines(help)) {
        if (line.startsWith(QLatin1String("  ")) && line.size() > 2 && line.at(2) != QLatin1Char(' '))
            found << line.section(QStringLiteral("  "), 0, 1);
    }
    return found;
}

// The lines of a help that a person reads as text (not the usage block at the top, not a
// skeleton line itself).
QStringList prose(const QString &help)
{
    QStringList found;
    for (const QString &line : lines(help.section(QStringLiteral("\n\n"), 1))) {
        const QString text = line.startsWith(QLatin1String("  ")) && line.size() > 2 && line.at(2) != QLatin1Char(' ')
                                 ? line.section(QStringLiteral("  "), 2)
                                 : line;
        if (!text.trimmed().isEmpty())
            found << text.trimmed();
    }
    return found;
}

class CommandLineTest : public ::testing::Test
{
protected:
    // The window answers --help and --version without a display.
    void SetUp() override
    {
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("QT_QPA_PLATFORM");
    }
};

} // namespace

TEST_F(CommandLineTest, HelpAndVersionOnEveryProgramAndCommand)
{
    for (const Program &program : programs()) {
        for (const QString &command : program.commands) {
            const QString shown = command.isEmpty() ? program.name : program.name + QLatin1Char(' ') + command;
            const QStringList prefix = command.isEmpty() ? QStringList() : QStringList{command};
            for (const QString &help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
                const ProcessRun run = runProcess(program.path, English + prefix + QStringList{help});
                EXPECT_EQ(run.exitCode, 0) << qPrintable(shown) << ' ' << qPrintable(help) << ": " << run.err.toStdString();
                // The window's usage line has no options after its name.
                const QString usage = QStringLiteral("usage: ") + shown;
                EXPECT_TRUE(run.out.startsWith(usage + QLatin1Char(' ')) || run.out.startsWith(usage + QLatin1Char('\n')))
                    << run.out.toStdString();
                EXPECT_TRUE(run.out.contains(QStringLiteral("--help"))) << qPrintable(shown);
            }
            const ProcessRun version = runProcess(program.path, prefix + QStringList{QStringLiteral("--version")});
            EXPECT_EQ(version.exitCode, 0) << qPrintable(shown) << ": " << version.err.toStdString();
            EXPECT_EQ(version.out, QStringLiteral("%1 %2\n").arg(program.name, QStringLiteral(GSMALARM_VERSION))) << qPrintable(shown);
        }
    }
}

TEST_F(CommandLineTest, HelpCommandShowsTheSameHelp)
{
    const ProcessRun whole = runProcess(Ctl, English + QStringList{QStringLiteral("--help")});
    EXPECT_EQ(runProcess(Ctl, English + QStringList{QStringLiteral("help")}).out, whole.out);
    // The program's help lists every command with its usage, as the command's own help starts.
    const Program ctl = programs().front();
    for (const QString &command : ctl.commands) {
        if (command.isEmpty())
            continue;
        const ProcessRun own = runProcess(Ctl, English + QStringList{command, QStringLiteral("--help")});
        EXPECT_EQ(runProcess(Ctl, English + QStringList{QStringLiteral("help"), command}).out, own.out) << qPrintable(command);
        // The usage, as one line (--help breaks a long one).
        const QString usage = own.out.section(QStringLiteral("\n\n"), 0, 0).simplified().mid(QStringLiteral("usage: gsmalarmctl ").size());
        EXPECT_TRUE(whole.out.contains(QStringLiteral("\n  ") + usage + QLatin1Char('\n'))) << usage.toStdString();
    }
}

TEST_F(CommandLineTest, BadUsageNamesTheReasonAndPointsToHelp)
{
    struct Case
    {
        QString program;
        QStringList arguments;
        QString reason;
        QString pointer;
    };
    std::vector<Case> cases = {
        {Ctl, {QStringLiteral("--bogus")}, QStringLiteral("gsmalarmctl: unknown option '--bogus'"), QStringLiteral("gsmalarmctl --help")},
        {Ctl, {QStringLiteral("nonsense")}, QStringLiteral("gsmalarmctl: unknown command 'nonsense'"), QStringLiteral("gsmalarmctl --help")},
        {Ctl, {QStringLiteral("help"), QStringLiteral("nonsense")}, QStringLiteral("gsmalarmctl help: unknown command 'nonsense'"),
         QStringLiteral("gsmalarmctl --help")},
        {Ctl, {QStringLiteral("write"), QStringLiteral("6"), QStringLiteral("--bogus=1")}, QStringLiteral("gsmalarmctl write: unknown option '--bogus'"),
         QStringLiteral("gsmalarmctl write --help")},
        {Ctl, {QStringLiteral("frames"), QStringLiteral("6"), QStringLiteral("--store")},
         QStringLiteral("gsmalarmctl frames: Missing value after '--store'"), QStringLiteral("gsmalarmctl frames --help")},
        {Ctl, {QStringLiteral("query"), QStringLiteral("--lang")}, QStringLiteral("gsmalarmctl: Missing value after '--lang'"),
         QStringLiteral("gsmalarmctl --help")},
        {Ctl, {QStringLiteral("query"), QStringLiteral("extra")}, QStringLiteral("gsmalarmctl query: unexpected argument 'extra'"),
         QStringLiteral("gsmalarmctl query --help")},
        {Ctl, {QStringLiteral("ports"), QStringLiteral("--set"), QStringLiteral("COM7"), QStringLiteral("/dev/null")},
         QStringLiteral("gsmalarmctl ports: --set takes COM1-COM6, not 'COM7'"), QStringLiteral("gsmalarmctl ports --help")},
        {Ctl, {QStringLiteral("station"), QStringLiteral("--count=0")}, QStringLiteral("gsmalarmctl station --count"),
         QString()},
    };
    if (!testprograms::window().isEmpty()) {
        cases.push_back({testprograms::window(), {QStringLiteral("--bogus")}, QStringLiteral("gsmalarm: unknown option '--bogus'"),
                         QStringLiteral("gsmalarm --help")});
    }
    if (!testprograms::simulator().isEmpty()) {
        cases.push_back({testprograms::simulator(), {QStringLiteral("--late=0x36")}, QStringLiteral("gsmalarm-sim: bad value '0x36' for --late"),
                         QStringLiteral("gsmalarm-sim --help")});
    }
    for (const Case &test : cases) {
        const ProcessRun run = runProcess(test.program, English + test.arguments);
        const QString shown = test.arguments.join(QLatin1Char(' '));
        EXPECT_EQ(run.exitCode, 2) << qPrintable(shown);
        EXPECT_TRUE(run.out.isEmpty()) << qPrintable(shown);
        const QStringList said = lines(run.err);
        ASSERT_FALSE(said.isEmpty()) << qPrintable(shown);
        EXPECT_TRUE(said.first().startsWith(test.reason)) << qPrintable(shown) << ": " << run.err.toStdString();
        if (!test.pointer.isEmpty()) {
            EXPECT_EQ(said.size(), 2) << run.err.toStdString();
            EXPECT_EQ(said.last(), QStringLiteral("Try '%1' for more information.").arg(test.pointer));
        }
    }
    // No arguments at all: the help, on standard error.
    const ProcessRun bare = runProcess(Ctl, English);
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_TRUE(bare.err.startsWith(QStringLiteral("usage: gsmalarmctl ")));
}

// Under a Chinese locale or --lang zh_CN every help is Chinese, every text of it translated; under
// --lang en or an English locale it is the English help. Both have the layout the manual pages and
// the bash completion read: the same commands and options at two spaces.
TEST_F(CommandLineTest, HelpFollowsTheLanguageWithTheSameLayout)
{
    const QProcessEnvironment chineseLocale = programEnvironment(QStringLiteral("zh_CN.UTF-8"));
    const QProcessEnvironment englishLocale = programEnvironment(QStringLiteral("C.UTF-8"));
    for (const Program &program : programs()) {
        for (const QString &command : program.commands) {
            const QStringList arguments = command.isEmpty() ? QStringList{QStringLiteral("--help")} : QStringList{command, QStringLiteral("--help")};
            const QString shown = program.name + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
            const ProcessRun chinese = runProcess(program.path, arguments, 30000, {}, chineseLocale);
            const ProcessRun english = runProcess(program.path, arguments, 30000, {}, englishLocale);
            EXPECT_EQ(chinese.exitCode, 0) << qPrintable(shown) << ": " << chinese.err.toStdString();
            EXPECT_EQ(runProcess(program.path, Chinese + arguments, 30000, {}, englishLocale).out, chinese.out) << qPrintable(shown);
            EXPECT_EQ(runProcess(program.path, English + arguments, 30000, {}, chineseLocale).out, english.out) << qPrintable(shown);

            const QString path = command.isEmpty() ? program.name : program.name + QLatin1Char(' ') + command;
            EXPECT_TRUE(english.out.startsWith(QStringLiteral("usage: ") + path)) << english.out.toStdString();
            EXPECT_TRUE(chinese.out.startsWith(QStringLiteral("用法：") + path)) << chinese.out.toStdString();
            EXPECT_TRUE(chinese.out.contains(QStringLiteral("\n选项：\n")) || chinese.out.contains(QStringLiteral("\n命令：\n")))
                << chinese.out.toStdString();
            // No English sentence left: every line of text has Chinese in it.
            for (const QString &line : prose(chinese.out))
                EXPECT_TRUE(hasChinese(line)) << qPrintable(shown) << ": not translated: " << line.toStdString();
            const QStringList layout = skeleton(english.out);
            EXPECT_FALSE(layout.isEmpty()) << qPrintable(shown);
            EXPECT_EQ(skeleton(chinese.out), layout) << qPrintable(shown) << "\n" << chinese.out.toStdString();
            if (!command.isEmpty()) {
                EXPECT_TRUE(layout.contains(QStringLiteral("  -h, --help"))) << qPrintable(shown);
            }
        }
    }
}

// Usage errors in Chinese: ours, and the ones Qt's parser finds (said in our words).
TEST_F(CommandLineTest, UsageErrorsInChinese)
{
    struct Case
    {
        QString program;
        QStringList arguments;
        QString reason;
        QString pointer;
    };
    std::vector<Case> cases = {
        {Ctl, {QStringLiteral("frames")}, QStringLiteral("gsmalarmctl frames: 缺少 PAGE"), QStringLiteral("gsmalarmctl frames")},
        {Ctl, {QStringLiteral("write"), QStringLiteral("6"), QStringLiteral("--port")}, QStringLiteral("gsmalarmctl write: “--port”后面缺少值"),
         QStringLiteral("gsmalarmctl write")},
        {Ctl, {QStringLiteral("--bogus")}, QStringLiteral("gsmalarmctl: 未知选项“--bogus”"), QStringLiteral("gsmalarmctl")},
        {Ctl, {QStringLiteral("nonsense")}, QStringLiteral("gsmalarmctl: 未知命令“nonsense”"), QStringLiteral("gsmalarmctl")},
        {Ctl, {QStringLiteral("--lang"), QStringLiteral("fr"), QStringLiteral("query")}, QStringLiteral("gsmalarmctl: 未知语言“fr”（zh_CN 或 en）"),
         QStringLiteral("gsmalarmctl")},
        {Ctl, {QStringLiteral("query"), QStringLiteral("--lang")}, QStringLiteral("gsmalarmctl: “--lang”后面缺少值"), QStringLiteral("gsmalarmctl")},
    };
    if (!testprograms::simulator().isEmpty()) {
        cases.push_back({testprograms::simulator(), {QStringLiteral("--help=yes")}, QStringLiteral("gsmalarm-sim: “--help”后面不能带值"),
                         QStringLiteral("gsmalarm-sim")});
    }
    for (const Case &test : cases) {
        const ProcessRun run = runProcess(test.program, test.arguments, 30000, {}, programEnvironment(QStringLiteral("zh_CN.UTF-8")));
        const QString shown = test.arguments.join(QLatin1Char(' '));
        EXPECT_EQ(run.exitCode, 2) << qPrintable(shown);
        EXPECT_EQ(lines(run.err), (QStringList{test.reason, QStringLiteral("运行“%1 --help”查看详细说明。").arg(test.pointer)}))
            << qPrintable(shown) << ": " << run.err.toStdString();
    }
}

// Every fenced block of the README that starts "usage: PROGRAM" is that program's --help, whole, up
// to the last newline. When the word after the program is one of its commands ("usage: gsmalarmctl
// station ..."), the block is that command's --help instead; "COMMAND" or an option is no command.
TEST_F(CommandLineTest, ReadmeHelpBlocksAreTheProgramsHelp)
{
    // The window reads no display for --help; offscreen in case it ever does.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bool opened = false;
    const QStringList readme = readTextFile(QStringLiteral(GSMALARM_README_PATH), &opened).split(QLatin1Char('\n'));
    ASSERT_TRUE(opened) << GSMALARM_README_PATH;
    const std::vector<Program> known = programs();
    int compared = 0;
    for (qsizetype i = 0; i < readme.size(); ++i) {
        if (!readme.at(i).trimmed().startsWith(QLatin1String("```")))
            continue;
        const qsizetype first = i + 1;
        qsizetype end = first;
        while (end < readme.size() && !readme.at(end).trimmed().startsWith(QLatin1String("```")))
            ++end;
        i = end; // the closing fence
        if (first >= end || !readme.at(first).startsWith(QLatin1String("usage: ")))
            continue;
        const QStringList words = readme.at(first).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const auto program = std::find_if(known.begin(), known.end(),
                                          [&](const Program &p) { return words.size() > 1 && words.at(1) == p.name; });
        if (program == known.end())
            continue;
        QStringList arguments{QStringLiteral("--help")};
        if (words.size() > 2 && program->commands.contains(words.at(2)))
            arguments.prepend(words.at(2));
        const QString block = readme.mid(first, end - first).join(QLatin1Char('\n'));
        // The README shows the help as an English locale prints it.
        const ProcessRun run = runProcess(program->path, arguments, 30000, {}, programEnvironment(QStringLiteral("C.UTF-8")));
        QString shown = run.out;
        if (shown.endsWith(QLatin1Char('\n')))
            shown.chop(1);
        const QString invocation = program->name + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        EXPECT_EQ(run.exitCode, 0) << qPrintable(invocation) << ": " << run.err.toStdString();
        if (block != shown) {
            const QStringList want = shown.split(QLatin1Char('\n'));
            qsizetype line = 0;
            while (line < want.size() && first + line < end && readme.at(first + line) == want.at(line))
                ++line;
            ADD_FAILURE() << "README.md line " << first + line + 1 << " differs from " << qPrintable(invocation) << "\n--- README.md:\n"
                          << block.toStdString() << "\n--- " << qPrintable(invocation) << ":\n" << shown.toStdString();
        }
        ++compared;
    }
    // A README without such a block, or read wrongly, would pass unseen.
    EXPECT_GT(compared, 0) << "no fenced block starting 'usage: ' for a known program in README.md";
}

TEST_F(CommandLineTest, OptionValueJoinedOrSeparate)
{
    QTemporaryDir dir;
    // A value option: --store=DIR is --store DIR.
    const QString store = dir.path() + QStringLiteral("/store");
    const ProcessRun joined = runProcess(Ctl, {QStringLiteral("frames"), QStringLiteral("6"), QStringLiteral("--store=") + store});
    const ProcessRun separate = runProcess(Ctl, {QStringLiteral("frames"), QStringLiteral("6"), QStringLiteral("--store"), store});
    EXPECT_EQ(joined.exitCode, 0) << joined.err.toStdString();
    EXPECT_EQ(joined.out, separate.out);
    EXPECT_FALSE(joined.out.isEmpty());

    // The option with a further argument: --set=COM2 PATH.
    const ProcessRun set = runProcess(Ctl, {QStringLiteral("ports"), QStringLiteral("--set=COM2"), QStringLiteral("/dev/ttyUSB5"),
                                            QStringLiteral("--store=") + store});
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_TRUE(set.out.contains(QStringLiteral("COM2 -> /dev/ttyUSB5"))) << set.out.toStdString();

    // A number: --count=N is checked like --count N.
    for (const QStringList &count : {QStringList{QStringLiteral("--count=0")}, QStringList{QStringLiteral("--count"), QStringLiteral("0")}}) {
        const ProcessRun run = runProcess(Ctl, QStringList{QStringLiteral("station"), QStringLiteral("--store=") + store} + count);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("--count"))) << run.err.toStdString();
    }
}
