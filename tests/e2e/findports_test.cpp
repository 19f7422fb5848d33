// gsmalarmctl ports --find over pseudo-terminals: simulated devices, a silent line, an echoing line
// and a missing path behind the COM options; what is found, what is chosen, and that nothing but
// the identity query reaches any of them.
#include "processtestsupport.h"
#include "store/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace gsmalarm;

namespace {

// Each test describes its setup as a list of these values, one per COM option. connect() turns the
// list into simulator processes and runs the tool once per option, so the store directory carries
// the mapping on to later runs. find() then searches with that store, and the tests compare its
// output, the simulators' logs and the store's files with what the list implies. connect()
// therefore has to come before find().
enum class Line { Device, Silent, Echo, Junk, Missing };

class FindPortsTest : public ::testing::Test
{
    // Declared first because storeDir's initializer uses it, and so that it is destroyed last,
    // after the simulators whose links and logs lie in it.
    QTemporaryDir m_folder;

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(SettingsStore(storeDir).prepare());
    }

    // Puts a line behind each COM option, in order (COM1 first); the rest lead to missing paths.
    void connect(const std::vector<Line> &lines)
    {
        // All six options are set on every call, which also overwrites an earlier case's mapping.
        // With three lines given, COM3 takes lines[2] and COM4 to COM6 become Missing.
        for (int number = 1; number <= 6; ++number) {
            const Line line = number <= int(lines.size()) ? lines[std::size_t(number - 1)] : Line::Missing;
            const QString path = m_folder.filePath(QStringLiteral("tty%1").arg(number));
            if (line != Line::Missing) {
                auto simulator = std::make_unique<SimulatorProcess>(
                    testprograms::simulator(), path, m_folder.filePath(QStringLiteral("sim%1.log").arg(number)));
                // Stays empty for Line::Device, so that simulator runs without misbehaviour.
                QStringList behaviour;
                if (line == Line::Silent)
                    behaviour = {QStringLiteral("--silent"), QStringLiteral("all")};
                else if (line == Line::Echo)
                    behaviour = {QStringLiteral("--echo")}; // a loop-back plug: no device
                else if (line == Line::Junk)
                    behaviour = {QStringLiteral("--identity"), QStringLiteral("4F4B0D0A")}; // a modem's "OK"
                // A fatal failure only leaves connect(), so callers wrap it in
                // ASSERT_NO_FATAL_FAILURE to stop the test as well.
                ASSERT_TRUE(simulator->start(behaviour)) << "simulator " << number << " did not come up";
                simulators.push_back(std::move(simulator));
            }
            const ProcessRun set = ctl({QStringLiteral("ports"), QStringLiteral("--set"), QStringLiteral("COM%1").arg(number), path});
            ASSERT_EQ(set.exitCode, 0) << qPrintable(set.err);
        }
    }

    ProcessRun ctl(QStringList arguments)
    {
        arguments << QStringLiteral("--store") << storeDir;
        const ProcessRun run = runProcess(testprograms::gsmalarmctl(), arguments);
        // Non-fatal, because ASSERT macros cannot be used in a function that returns a value.
        if (!run.finished)
            ADD_FAILURE() << "gsmalarmctl " << qPrintable(arguments.join(' ')) << " did not finish";
        return run;
    }

    // --com-only: the machine's own serial ports are never opened by a test.
    ProcessRun find(bool use)
    {
        QStringList arguments = {QStringLiteral("ports"), QStringLiteral("--find"), QStringLiteral("--com-only")};
        if (use)
            arguments << QStringLiteral("--use");
        return ctl(arguments);
    }

    // File name to raw bytes, so comparing two snapshots shows files added, removed or altered.
    // Hidden files and subdirectories are not listed.
    QMap<QString, QByteArray> storeContents() const
    {
        QMap<QString, QByteArray> contents;
        for (const QString &name : QDir(storeDir).entryList(QDir::Files)) {
            QFile file(QDir(storeDir).filePath(name));
            file.open(QIODevice::ReadOnly);
            contents.insert(name, file.readAll());
        }
        return contents;
    }

    // Every line heard the identity query once, and nothing else.
    void expectOnlyIdentityQueries() const
    {
        for (const auto &simulator : simulators) {
            const QString log = simulator->log();
            // Compares the whole of what was heard, so a repeated query or one extra byte fails
            // too.
            EXPECT_EQ(heardBytes(log), QStringLiteral("43 4F 4D 53 4D 53 41 31")) << qPrintable(log);
        }
    }

    QString comLine(int number) const
    {
        return QStringLiteral("COM%1 -> %2").arg(number).arg(m_folder.filePath(QStringLiteral("tty%1").arg(number)));
    }

    QString storeDir = m_folder.filePath(QStringLiteral("store"));
    // Missing lines have no entry, so an index is not the COM number less one: in the first test
    // COM4's simulator is at index 2.
    std::vector<std::unique_ptr<SimulatorProcess>> simulators;
};

TEST_F(FindPortsTest, OneDeviceAmongASilentAnEchoingAJunkAndAMissingLineIsFoundAndChosen)
{
    ASSERT_NO_FATAL_FAILURE(connect({Line::Silent, Line::Echo, Line::Missing, Line::Device, Line::Junk}));
    const ProcessRun run = find(true);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.out + run.err);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Fatal, since the checks below index up to lines[6]. lines[5] is COM6, Missing because only
    // five lines are given.
    ASSERT_EQ(lines.size(), 7) << qPrintable(run.out); // one a port, then the outcome
    EXPECT_TRUE(lines[0].startsWith(comLine(1)) && lines[0].contains(QStringLiteral("没有回答")));
    EXPECT_TRUE(lines[1].startsWith(comLine(2)) && lines[1].contains(QStringLiteral("不是报警器")));
    EXPECT_TRUE(lines[2].startsWith(comLine(3)) && lines[2].contains(QStringLiteral("不存在")));
    EXPECT_TRUE(lines[3].startsWith(comLine(4)) && lines[3].contains(QStringLiteral("123456789055559999")));
    EXPECT_TRUE(lines[4].startsWith(comLine(5)) && lines[4].contains(QStringLiteral("不是报警器的回答（4 字节：4F 4B 0D 0A）")));
    EXPECT_TRUE(lines[6].contains(QStringLiteral("已选用 COM4")));
    // Has to precede the query below, which would add a second one to COM4's log.
    expectOnlyIdentityQueries();

    // COM4 is page 1's choice now: a query without --port reaches the device.
    const ProcessRun ports = ctl({QStringLiteral("ports")});
    EXPECT_TRUE(ports.out.contains(comLine(4) + QStringLiteral("   （“版本查询”页当前选中）"))) << qPrintable(ports.out);
    const ProcessRun query = ctl({QStringLiteral("query")});
    EXPECT_EQ(query.exitCode, 0) << qPrintable(query.err);
}

TEST_F(FindPortsTest, NoneOrSeveralDevicesChooseNothing)
{
    struct Case
    {
        const char *name;
        std::vector<Line> lines;
        int exitCode;
        QString says;
    };
    // The exit code tells the outcomes apart: 1 for none, 3 for several, against 0 for the single
    // device in the test above.
    const std::vector<Case> cases = {
        {"none", {Line::Silent, Line::Echo, Line::Junk}, 1, QStringLiteral("没有找到报警器")},
        {"two", {Line::Device, Line::Silent, Line::Device}, 3, QStringLiteral("找到 2 台报警器")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The next case reuses the same link and log paths, and expectOnlyIdentityQueries() walks
        // the whole vector, so the previous simulators must go first.
        simulators.clear();
        ASSERT_NO_FATAL_FAILURE(connect(c.lines));
        // Taken after connect(), which itself writes the mapping to the store.
        const QMap<QString, QByteArray> before = storeContents();
        // Passes --use on purpose: even when asked to choose, the search must leave the store
        // alone unless exactly one device answers.
        const ProcessRun run = find(true);
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.out + run.err);
        EXPECT_EQ(run.out.count(QLatin1Char('\n')), 7) << qPrintable(run.out);
        EXPECT_TRUE(run.out.contains(c.says)) << qPrintable(run.out);
        EXPECT_EQ(storeContents(), before) << "the store changed";
        expectOnlyIdentityQueries();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
