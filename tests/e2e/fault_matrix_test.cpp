// What the cable, the device and the port can do wrong, through the command line against the
// simulated device on a pseudo-terminal. For every fault: the exit status and what the user is told,
// the time it takes (no hang past the poll limit), the values only read (their files untouched) whatever happened, the
// port left free (no lock file, a new open succeeds), and no crash.
#include "port/qtserialport.h"
#include "pages/pages.h"
#include "processtestsupport.h"
#include "store/settingsstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gsmalarm;

namespace {

// Where gsmalarmctl is pointed.
enum class Port { Simulator, Missing, DevNull, RegularFile };

// Who else has the simulator's port while gsmalarmctl runs.
enum class Holder {
    None,
    QtPort,    // another program of ours (or any Qt program): lock file and exclusive mode
    Exclusive, // exclusive mode and no lock file, as ModemManager or a serial terminal holds a port
};

// How the device node is set up for an unprivileged run.
enum class Node { AsCreated, EveryoneMayUse, OwnerOnly, GroupUucp };

struct Fault
{
    const char *name;
    QStringList simulator;      // the device's misbehaviour
    QString page = QStringLiteral("6"); // or "batch"
    Port port = Port::Simulator;
    Holder holder = Holder::None;
    Node node = Node::AsCreated;
    bool unprivileged = false;  // run gsmalarmctl as nobody
    QString killSimulatorAfter; // SIGKILL the simulator 300 ms after its log shows this
    int exitCode = 0;
    QStringList out;            // texts on standard output
    QStringList err;            // texts on standard error
    bool queryAfterwards = false; // the identity query then reads a clean reply (no leftovers)
};

// How long each wait lasts is the counting clock's to check (link_test, tests/transcripts); here the
// real programs end, with their messages, however loaded the machine is.
const Fault faults[] = {
    {.name = "DeviceSilent", .simulator = {"--silent", "all"}, .exitCode = 1,
     .out = {"第6页", "写入失败：第1帧（共1帧）设备无应答"}, .err = {"【写入设置失败！】", "GSM报警器与计算机的串口电缆未连接好"}},
    // The reply comes 3 s after the frame; the poll gave up after about 1 s.
    {.name = "ReplyPastThePollLimit", .simulator = {"--late", "0x36:3000"}, .exitCode = 1, .out = {"设备无应答"},
     .err = {"【写入设置失败！】"}, .queryAfterwards = true},
    {.name = "ReplyLateButInTime", .simulator = {"--late", "0x36:400"}, .exitCode = 0, .out = {"写入成功，设备已应答。"}},
    // Page 9 waits for as many bytes as its frame has; 249 of 250 is no answer (200 x 12 ms).
    {.name = "Page9ReplyShortByOneByte", .simulator = {"--short", "0x99:1"}, .page = "9", .exitCode = 1,
     .out = {"写入失败：第1帧（共2帧）设备无应答"}, .err = {"【写入设置失败！】"},
     .queryAfterwards = true},
    {.name = "Page9ReplyInBursts", .simulator = {"--bursts", "0x99:300"}, .page = "9", .exitCode = 0, .out = {"写入成功"}},
    // 30 bytes in two bursts: the first burst answers; the rest is dropped with the close.
    {.name = "Page7ReplyInBursts", .simulator = {"--bursts", "0x37"}, .page = "7", .exitCode = 0, .out = {"写入成功"},
     .queryAfterwards = true},
    {.name = "GarbageAroundEveryReply", .simulator = {"--garbage"}, .page = "9", .exitCode = 0, .out = {"写入成功"}},
    // Half of page 9's first reply arrives, then the device vanishes: told that the line is gone,
    // not that the device did not answer.
    {.name = "LineDroppedInTheMiddleOfAReply", .simulator = {"--bursts", "0x99:3000"}, .page = "9",
     .killSimulatorAfter = "TX 125 bytes", .exitCode = 1, .out = {"写入失败：串口错误。"},
     .err = {"【串口连接中断！】", "串口设备可能已被拔出"}},
    {.name = "LineDroppedBetweenFrames", .simulator = {"--drop", "0x42"}, .page = "2", .exitCode = 1,
     .out = {"写入失败：串口错误。"}, .err = {"【串口连接中断！】", "重新写入本页设置"}},
    // The batch's advice names the batch, not the page the line went on.
    {.name = "LineDroppedInTheBatch", .simulator = {"--drop", "0x42"}, .page = "batch", .exitCode = 1,
     .out = {"写入失败：串口错误。"}, .err = {"【串口连接中断！】", "重新写入2-7页设置"}},
    // Killed 300 ms into the 2 s pause after the first reply: the second frame finds no line.
    {.name = "DeviceKilledInPage9sPause", .page = "9", .killSimulatorAfter = "TX 250 bytes", .exitCode = 1,
     .out = {"写入失败：串口错误。"}, .err = {"【串口连接中断！】"}},
    {.name = "PortMissing", .port = Port::Missing, .exitCode = 1, .out = {"写入失败：串口错误。"},
     .err = {"【串口打开失败！】", "找不到串口", "电缆"}},
    {.name = "PortIsNotATerminal", .port = Port::DevNull, .exitCode = 1, .out = {"写入失败：串口错误。"},
     .err = {"/dev/null 不是串口设备"}},
    {.name = "PortIsARegularFile", .port = Port::RegularFile, .exitCode = 1, .out = {"写入失败：串口错误。"},
     .err = {"不是串口设备"}},
    {.name = "PortHeldByAnotherProgram", .holder = Holder::QtPort, .exitCode = 1, .out = {"写入失败：串口错误。"},
     .err = {"【串口打开失败！】", "占用", "请关闭该程序后再试"}},
    {.name = "PortHeldByAnotherProgramUnprivileged", .holder = Holder::QtPort, .node = Node::EveryoneMayUse,
     .unprivileged = true, .exitCode = 1, .out = {"写入失败：串口错误。"}, .err = {"占用", "请关闭该程序后再试"}},
    // No lock file, exclusive mode only: the open itself is refused with EBUSY.
    {.name = "PortHeldExclusivelyUnprivileged", .holder = Holder::Exclusive, .node = Node::EveryoneMayUse,
     .unprivileged = true, .exitCode = 1, .out = {"写入失败：串口错误。"}, .err = {"占用", "ModemManager"}},
    {.name = "PermissionDenied", .node = Node::OwnerOnly, .unprivileged = true, .exitCode = 1,
     .out = {"写入失败：串口错误。"}, .err = {"没有权限打开串口", "sudo usermod -aG dialout $USER", "uucp"}},
    {.name = "PermissionDeniedNamesTheDevicesGroup", .node = Node::GroupUucp, .unprivileged = true, .exitCode = 1,
     .out = {"写入失败：串口错误。"}, .err = {"没有权限打开串口", "sudo usermod -aG uucp $USER"}},
};

// Runs a program as nobody: setpriv, else runuser. Empty when not root or neither is there.
QStringList unprivilegedPrefix()
{
    if (::geteuid() != 0)
        return {};
    if (const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv")); !setpriv.isEmpty())
        return {setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
    if (const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser")); !runuser.isEmpty())
        return {runuser, QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")};
    return {};
}

// The lock file Qt (and every serial program) takes for a device.
QString lockFileOf(const QString &device)
{
    QString name = device;
    name.remove(0, 5).replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("/var/lock/LCK..") + name;
}

void PrintTo(const Fault &fault, std::ostream *out)
{
    *out << fault.name;
}

class FaultMatrixTest : public ::testing::TestWithParam<Fault>
{
    QTemporaryDir m_folder; // first: everything below lies in it

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // nobody must reach the store and the link inside.
        QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther);
    }

    void TearDown() override
    {
        if (m_exclusiveFd >= 0) {
            ::ioctl(m_exclusiveFd, TIOCNXCL);
            ::close(m_exclusiveFd);
        }
        m_holder.reset();
        m_sim.stop();
    }

    void startSimulator(const QStringList &misbehaviour)
    {
        ASSERT_TRUE(m_sim.start(misbehaviour)) << "the simulator did not come up";
        m_device = m_sim.device();
    }

    // The page's files as a first start leaves them, dated long ago, so a save shows as a new date.
    void prepareStore(const PageSpec &page)
    {
        SettingsStore store(m_storeDir);
        ASSERT_TRUE(store.prepare());
        loadPageValues(store, page);
        QFile::setPermissions(m_storeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(1000000000);
        for (const QString &key : page.saveKeys) {
            QFile file(store.pathFor(key));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << qPrintable(key);
            file.setFileTime(longAgo, QFileDevice::FileModificationTime);
            // The user's own files, whichever user runs the tool.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther | QFileDevice::WriteOther);
        }
    }

    // The command line only reads the values it sends: whatever happened, their files are as they were.
    void expectStoreUntouched(const PageSpec &page)
    {
        SettingsStore store(m_storeDir);
        const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(1000000000);
        QStringList written;
        for (const QString &key : page.saveKeys) {
            if (QFileInfo(store.pathFor(key)).lastModified() != longAgo)
                written << key;
        }
        EXPECT_TRUE(written.isEmpty()) << "written: " << qPrintable(written.join(' '));
        const QStringList leftovers = QDir(m_storeDir).entryList({QStringLiteral("*.cck.*")}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(leftovers.isEmpty()) << qPrintable(leftovers.join(' '));
    }

    void setUpNode(Node node)
    {
        const QByteArray device = QFile::encodeName(m_device);
        switch (node) {
        case Node::AsCreated:
            return;
        case Node::EveryoneMayUse:
            ASSERT_EQ(::chmod(device.constData(), 0666), 0);
            return;
        case Node::OwnerOnly:
            ASSERT_EQ(::chmod(device.constData(), 0600), 0);
            return;
        case Node::GroupUucp: {
            const group *uucp = ::getgrnam("uucp");
            if (!uucp)
                GTEST_SKIP() << "this system has no uucp group";
            ASSERT_EQ(::chown(device.constData(), 0, uucp->gr_gid), 0);
            ASSERT_EQ(::chmod(device.constData(), 0660), 0);
            return;
        }
        }
    }

    void holdPort(Holder holder)
    {
        switch (holder) {
        case Holder::None:
            return;
        case Holder::QtPort: {
            m_holder = std::make_unique<QtSerialPort>();
            m_holder->setPortName(m_link);
            PortOpenError error = PortOpenError::None;
            QString detail;
            ASSERT_TRUE(m_holder->open(&error, &detail)) << qPrintable(detail);
            return;
        }
        case Holder::Exclusive:
            m_exclusiveFd = ::open(QFile::encodeName(m_device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(m_exclusiveFd, 0);
            ASSERT_EQ(::ioctl(m_exclusiveFd, TIOCEXCL), 0);
            return;
        }
    }

    void releasePort()
    {
        if (m_exclusiveFd >= 0) {
            ::ioctl(m_exclusiveFd, TIOCNXCL);
            ::close(m_exclusiveFd);
            m_exclusiveFd = -1;
        }
        m_holder.reset();
    }

    // Runs gsmalarmctl; killSimulatorAfter: SIGKILL the simulator 300 ms after its log shows that
    // text (time for the tool to read what was sent before it).
    ProcessRun ctl(const QStringList &arguments, const QStringList &prefix = {}, const QString &killSimulatorAfter = {})
    {
        QStringList command = prefix;
        command << testprograms::gsmalarmctl() << arguments << QStringLiteral("--store") << m_storeDir;
        KillAfterLogLine cablePull(m_sim, killSimulatorAfter);
        return runProcess(command.takeFirst(), command, 30000, [&] { cablePull.poll(); });
    }

    QString portArgument(Port port)
    {
        switch (port) {
        case Port::Simulator:
            return m_link;
        case Port::Missing:
            return m_folder.filePath(QStringLiteral("ttyUSB9"));
        case Port::DevNull:
            return QStringLiteral("/dev/null");
        case Port::RegularFile: {
            const QString path = m_folder.filePath(QStringLiteral("notes.txt"));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a port\n");
            return path;
        }
        }
        return {};
    }

    QString simulatorLog() const { return m_sim.log(); }

    // A simulator told to drop the line ends on its own.
    bool simulatorRunning()
    {
        return m_sim.process().state() == QProcess::Running && !m_sim.process().waitForFinished(200);
    }

    QString m_device; // the simulator's pseudo-terminal
    QString m_link = m_folder.filePath(QStringLiteral("ttyGSM"));
    QString m_storeDir = m_folder.filePath(QStringLiteral("store"));

private:
    SimulatorProcess m_sim{testprograms::simulator(), m_link, m_folder.filePath(QStringLiteral("sim.log"))};
    std::unique_ptr<QtSerialPort> m_holder;
    int m_exclusiveFd = -1;
};

TEST_P(FaultMatrixTest, EndsWithAMessageTheStoreUntouchedAndThePortFree)
{
    const Fault &fault = GetParam();
    QStringList prefix;
    if (fault.unprivileged) {
        prefix = unprivilegedPrefix();
        if (prefix.isEmpty())
            GTEST_SKIP() << "needs root and setpriv or runuser to run gsmalarmctl as an unprivileged user";
    }
    // A page's write, or "batch": pages 2-7 in one go.
    const bool batch = fault.page == QLatin1String("batch");
    const std::vector<const PageSpec *> pages = batch ? batchPages() : std::vector<const PageSpec *>{pageById(fault.page)};
    ASSERT_NE(pages.front(), nullptr);
    for (const PageSpec *page : pages)
        ASSERT_NO_FATAL_FAILURE(prepareStore(*page));
    if (fault.port == Port::Simulator) {
        ASSERT_NO_FATAL_FAILURE(startSimulator(fault.simulator));
        ASSERT_NO_FATAL_FAILURE(setUpNode(fault.node));
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(holdPort(fault.holder));
    }

    const QStringList job = batch ? QStringList{QStringLiteral("batch")} : QStringList{QStringLiteral("write"), fault.page};
    const ProcessRun run = ctl(job + QStringList{QStringLiteral("--port"), portArgument(fault.port)}, prefix, fault.killSimulatorAfter);
    ASSERT_TRUE(run.finished) << "gsmalarmctl hangs";
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, fault.exitCode) << qPrintable(run.out) << qPrintable(run.err);
    for (const QString &text : fault.out)
        EXPECT_TRUE(run.out.contains(text)) << "no '" << qPrintable(text) << "' in:\n" << qPrintable(run.out);
    for (const QString &text : fault.err)
        EXPECT_TRUE(run.err.contains(text)) << "no '" << qPrintable(text) << "' in:\n" << qPrintable(run.err);
    if (fault.holder == Holder::QtPort) { // the message names who holds the port
        EXPECT_TRUE(run.err.contains(QStringLiteral("（进程 %1）").arg(QCoreApplication::applicationPid()))) << qPrintable(run.err);
    }
    if (!fault.killSimulatorAfter.isEmpty()) {
        EXPECT_FALSE(simulatorRunning()) << "the simulator was never killed";
    }

    for (const PageSpec *page : pages)
        expectStoreUntouched(*page);

    // The port is free again: no lock left behind, and a new open succeeds.
    if (fault.port == Port::Simulator && simulatorRunning()) {
        releasePort();
        EXPECT_FALSE(QFile::exists(lockFileOf(m_device)));
        QtSerialPort again;
        again.setPortName(m_link);
        PortOpenError error = PortOpenError::None;
        QString detail;
        EXPECT_TRUE(again.open(&error, &detail)) << qPrintable(detail);
        again.close();
    }
    // Bytes that came too late or beyond the reply are gone: the next exchange reads a clean reply.
    if (fault.queryAfterwards) {
        // The late reply is on the line once the simulator logs it (it logs after the write).
        ASSERT_TRUE(waitUntil([&] { return simulatorLog().contains(QStringLiteral("] TX ")); }, 10000));
        const ProcessRun query = ctl({QStringLiteral("query"), QStringLiteral("--port"), m_link});
        EXPECT_EQ(query.exitCode, 0) << qPrintable(query.err);
        EXPECT_TRUE(query.out.contains(QStringLiteral("IMEI：123456789055559999"))) << qPrintable(query.out);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrixTest, ::testing::ValuesIn(faults),
                         [](const ::testing::TestParamInfo<Fault> &info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char *argv[])
{
    // The port in the test process (the other program holding it) needs the thread's dispatcher.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
