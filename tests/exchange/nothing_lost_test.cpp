// Ways to lose a value or to report a false success: a pipe that closes under the station, another
// program changing the store during a write or a device, a value file that cannot be read, a
// settings folder that is not there.
#include "exchange/events.h"
#include "exchange/station.h"
#include "pages/pages.h"
#include "processtestsupport.h"
#include "sim/simoptions.h"
#include "sim/simulatedport.h"
#include "store/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace gsmalarm;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class NothingLost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        storeDir = path(QStringLiteral("store"));
        SettingsStore store(storeDir);
        ASSERT_TRUE(store.prepare());
        ASSERT_TRUE(store.save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13900000001")));
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
    QString storeDir;
    QString link = path(QStringLiteral("ttyGSM"));
};

// `gsmalarmctl station | head -n 3`: the reader reads the lines up to "waiting for a device" and goes
// away while the station waits for its first device; the device plugged in after that is still
// written and logged. (A reader gone before the waiting line is printed ends the station at that
// line, with no device in progress: nothing to lose, and not this case.)
TEST_F(NothingLost, AClosedPipeEndsTheStationOnlyAfterItsDeviceIsLogged)
{
    SimulatorProcess sim(testprograms::simulator(), link, path(QStringLiteral("sim.log")));
    const QString log = path(QStringLiteral("line.csv"));
    const QString readerGone = path(QStringLiteral("reader-gone"));
    const QString script = QStringLiteral("\"$0\" station --port \"$1\" --store \"$2\" --log \"$3\" "
                                          "| { read -r; read -r; read -r; : > \"$4\"; }; exit ${PIPESTATUS[0]}");
    bool plugged = false;
    const ProcessRun run = runProcess(QStringLiteral("bash"),
                                      {QStringLiteral("-c"), script, testprograms::gsmalarmctl(), link, storeDir, log, readerGone},
                                      30000, [&] {
                                          if (!plugged && QFile::exists(readerGone))
                                              plugged = sim.start({QStringLiteral("--away-after"), QStringLiteral("0x37:300")});
                                      });
    ASSERT_TRUE(run.finished);
    ASSERT_TRUE(plugged);
    EXPECT_EQ(run.exitCode, 1) << "141 is the pipe's signal: the device's row would be lost";
    EXPECT_TRUE(run.err.contains(QStringLiteral("标准输出已关闭"))) << qPrintable(run.err);
    const QStringList rows = QString::fromUtf8(bytesOf(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 2) << qPrintable(rows.join('\n'));
    EXPECT_TRUE(rows.at(1).startsWith(QStringLiteral("1,"))) << qPrintable(rows.at(1));
    EXPECT_TRUE(rows.at(1).contains(QStringLiteral(",PASS,"))) << qPrintable(rows.at(1));
}

// The command line writes what it read and leaves the store to whoever changed it meanwhile.
TEST_F(NothingLost, AWriteLeavesAValueAnotherProgramChangedMeanwhile)
{
    SimulatorProcess sim(testprograms::simulator(), link, path(QStringLiteral("sim.log")));
    ASSERT_TRUE(sim.start({QStringLiteral("--late"), QStringLiteral("0x36:600")}));
    const QString value = storeDir + QStringLiteral("/Text47.cck");
    bool changed = false;
    const ProcessRun run = runProcess(testprograms::gsmalarmctl(),
                                      {QStringLiteral("write"), QStringLiteral("6"), QStringLiteral("--port"), link,
                                       QStringLiteral("--store"), storeDir},
                                      30000, [&] {
                                          // Changed once the device has the frame: its reply comes 600 ms later.
                                          if (!changed && sim.log().contains(QStringLiteral("RX 0x36"))) {
                                              SettingsStore other(storeDir);
                                              changed = other.save(QStringLiteral("Text47"), ValueKind::Text,
                                                                   QStringLiteral("13900000002")).ok();
                                          }
                                      });
    ASSERT_TRUE(run.finished);
    ASSERT_TRUE(changed);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(sim.log().contains(QStringLiteral("13 90 00 00 00 1F"))) << "the value read before the change is sent";
    EXPECT_EQ(bytesOf(value), QByteArray("13900000002\r\n"));
}

// A value file this user may not read: named, left alone, nothing sent or exported from defaults.
TEST_F(NothingLost, AFileThatCannotBeReadIsNamedAndNeverReplaced)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run as an unprivileged user";
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // The folder is the unprivileged user's; one value file in it is root's alone.
    ASSERT_EQ(::chown(QFile::encodeName(storeDir).constData(), 65534, 65534), 0);
    const QString value = storeDir + QStringLiteral("/Text47.cck");
    ASSERT_TRUE(QFile::setPermissions(value, QFile::ReadOwner | QFile::WriteOwner));
    const QStringList before = QDir(storeDir).entryList(QDir::Files | QDir::Hidden);

    for (const QStringList &command : {QStringList{QStringLiteral("frames"), QStringLiteral("6")},
                                       QStringList{QStringLiteral("export"), path(QStringLiteral("profile.txt"))}}) {
        SCOPED_TRACE(qPrintable(command.join(' ')));
        const ProcessRun run = runProcess(setpriv, QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                               QStringLiteral("--clear-groups"), testprograms::gsmalarmctl()}
                                                       + command + QStringList{QStringLiteral("--store"), storeDir});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1) << qPrintable(run.out + run.err);
        EXPECT_TRUE(run.err.contains(value)) << qPrintable(run.err);
        EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
        EXPECT_EQ(bytesOf(value), QByteArray("13900000001\r\n"));
        // A command that only reads writes nothing, not even the defaults of missing values.
        EXPECT_EQ(QDir(storeDir).entryList(QDir::Files | QDir::Hidden), before);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("profile.txt"))));
    }
}

TEST_F(NothingLost, ExportFromAFolderThatIsNotThereIsAnError)
{
    const QString missing = path(QStringLiteral("stroe"));
    const ProcessRun run = runProcess(testprograms::gsmalarmctl(), {QStringLiteral("export"), path(QStringLiteral("profile.txt")),
                                                                        QStringLiteral("--store"), missing});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(missing)) << qPrintable(run.err);
    EXPECT_FALSE(QFileInfo::exists(missing)) << "a mistyped folder is not made by a command that only reads";
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("profile.txt"))));
}

// Records what the station reports, and changes the store (as an import would) after the first
// page of the first device.
class ImportDuringDevice : public EventSink
{
public:
    explicit ImportDuringDevice(QString storeDir) : m_storeDir(std::move(storeDir)) {}
    void report(const ExchangeEvent &event) override
    {
        if (const auto *done = std::get_if<event::PageDone>(&event); done && !m_changed) {
            SettingsStore other(m_storeDir);
            m_changed = other.save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13900000002")).ok();
        }
        if (const auto *notice = std::get_if<event::LineNotice>(&event))
            notices << notice->message;
        if (const auto *device = std::get_if<event::DeviceDone>(&event))
            records.push_back(device->record);
    }

    QStringList notices;
    std::vector<StationRecord> records;

private:
    QString m_storeDir;
    bool m_changed = false;
};

TEST_F(NothingLost, OneDeviceGetsOneSetOfValuesWhateverChangesMeanwhile)
{
    sim::Options options;
    sim::SimulatedPort device(options);
    SystemClock clock;
    SettingsStore store(storeDir);
    ImportDuringDevice sink(storeDir);
    StationOptions stationOptions;
    stationOptions.pages = {&smsCommandsPage(), &smsDataTransferPage()}; // Text47 is page 6's
    stationOptions.portName = QStringLiteral("sim");
    stationOptions.deviceLimit = 1;
    Station station(stationOptions, device, clock, store, sink);
    QString error;
    ASSERT_TRUE(station.prepare(&error)) << qPrintable(error);
    ASSERT_EQ(station.run(), 1);

    // Page 6 went out with the value read before page 2, not the one saved while page 2 was written.
    QByteArray page6;
    for (const QByteArray &frame : device.framesReceived()) {
        if (quint8(frame.at(7)) == 0x36)
            page6 = frame;
    }
    ASSERT_FALSE(page6.isEmpty());
    EXPECT_EQ(page6.mid(8, 6).toHex(' ').toUpper(), QByteArray("13 90 00 00 00 1F"));
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_TRUE(sink.records.front().passed());
    ASSERT_EQ(sink.notices.size(), 1) << qPrintable(sink.notices.join('\n'));
    EXPECT_TRUE(sink.notices.first().contains(QStringLiteral("下一台设备起使用新的设置"))) << qPrintable(sink.notices.first());

    // The row's hash is of what was sent: the same values packed again give it.
    FramesHash sent;
    for (const QByteArray &frame : device.framesReceived()) {
        if (quint8(frame.at(7)) == 0x31)
            continue;
        CommandFrame copy(quint8(frame.at(7)), int(frame.size()));
        for (int i = 0; i < frame.size(); ++i)
            copy.set(i, quint8(frame.at(i)));
        sent.add(copy);
    }
    EXPECT_EQ(sink.records.front().valuesHash, sent.hex());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
