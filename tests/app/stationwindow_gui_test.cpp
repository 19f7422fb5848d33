// The station window, offscreen: one tile per lane with simulated devices in this process, the
// day's counts read from the record on a worker, the count axis, and the rows that wait for a
// record server.
#include "app/mainwindow.h"
#include "app/productioncontrols.h"
#include "app/stationwindow.h"
#include "guitestsupport.h"
#include "pages/pages.h"
#include "port/comportmap.h"
#include "record/productionrecord.h"
#include "sim/simulatedport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <map>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <memory>

using namespace gsmalarm;

namespace {

// A record row of a device found at a local time.
RecordRow row(qint64 number, const QString &station, const QDateTime &found, bool passed)
{
    RecordRow row;
    row.stationId = QStringLiteral("id-") + station;
    row.station = station;
    row.localNumber = number;
    row.started = found.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    row.finished = found.addSecs(2).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    row.imei = QStringLiteral("123456789055559999");
    row.result = passed ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    row.pages = QStringLiteral("2-7");
    return row;
}

// The count axis's labels as the chart draws them.
QStringList axisLabels(StationWindow &station)
{
    QStringList labels;
    auto *view = station.findChild<QChartView *>(QStringLiteral("stationChart"));
    const QRectF plot = view->chart()->plotArea();
    for (QGraphicsItem *item : view->scene()->items()) {
        auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (text && text->isVisible() && !text->toPlainText().isEmpty() && item->sceneBoundingRect().right() <= plot.left() + 1)
            labels << text->toPlainText();
    }
    return labels;
}

// A listener on loopback that takes connections (the system does) and never says a word.
class SilentListener
{
public:
    SilentListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_socket, 8) != 0
            || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

class StationWindowTest : public WindowFixture<>
{
protected:
    void SetUp() override
    {
        WindowFixture<>::SetUp();
        SettingsStore store(storeDir);
        ASSERT_TRUE(store.prepare());
        ASSERT_TRUE(store.save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13912345678")));
    }

    // Rows straight into the store folder's record, as earlier stations left them.
    void recordRows(const std::vector<RecordRow> &rows)
    {
        RecordDatabase record(RecordTarget{RecordTarget::Kind::StoreFolder, storeRecordPath(storeDir)});
        QString error;
        ASSERT_TRUE(record.open(&error)) << qPrintable(error);
        ASSERT_TRUE(record.insert(rows, &error)) << qPrintable(error);
    }

    StationWindow *openStation()
    {
        StationWindow *station = open().productionControls()->openStationWindow();
        EXPECT_TRUE(waitUntil([station] { return !station->isLoadingDay(); }));
        return station;
    }

    int charted(StationWindow *station, bool passed)
    {
        int sum = 0;
        for (int hour = 0; hour < 24; ++hour)
            sum += station->chartCount(hour, passed);
        return sum;
    }
};

// Four lanes: two write their device, one fails on page 6, one has no adapter. Each tile shows
// its own lane, and what happens on one leaves the others' as they were.
TEST_F(StationWindowTest, EachLaneHasItsTileAndAFailingLaneChangesNoOther)
{
    sim::Options silent6;
    silent6.byCode[0x36].silent = true;
    const std::map<QString, sim::Options> bench{{QStringLiteral("/dev/bench-a"), {}},
                                                {QStringLiteral("/dev/bench-b"), {}},
                                                {QStringLiteral("/dev/bench-c"), silent6}};
    MainWindow &form1 = open();
    form1.setPortFactory([bench] {
        return std::make_unique<sim::AdapterPort>([bench](const QString &name) -> std::optional<sim::Options> {
            const auto device = bench.find(name);
            return device == bench.end() ? std::nullopt : std::optional(device->second);
        });
    });
    StationWindow *station = form1.productionControls()->openStationWindow();
    station->setLogPath(path(QStringLiteral("station.csv")));
    const QStringList lanes = {QStringLiteral("/dev/bench-a"), QStringLiteral("/dev/bench-b"), QStringLiteral("/dev/bench-c"),
                               QStringLiteral("/dev/bench-d")};
    station->setPorts(lanes);
    ASSERT_TRUE(station->start());
    ASSERT_EQ(station->laneCount(), 4);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(station->laneTitle(lane), lanes.at(lane));

    ASSERT_TRUE(waitUntil([&] { return station->laneVerdict(0) == QLatin1String("PASS") && station->laneVerdict(1) == QLatin1String("PASS"); }, 20000))
        << qPrintable(station->laneVerdict(0)) << " " << qPrintable(station->laneVerdict(1));
    const QStringList firstTile = {station->laneVerdict(0), station->laneDevice(0), station->laneWarning(0)};
    ASSERT_TRUE(waitUntil([&] { return station->laneVerdict(2) == QLatin1String("FAIL"); }, 30000)) << qPrintable(station->laneVerdict(2));
    EXPECT_TRUE(station->laneWarning(2).contains(QStringLiteral("第6页无应答"))) << qPrintable(station->laneWarning(2));
    EXPECT_EQ((QStringList{station->laneVerdict(0), station->laneDevice(0), station->laneWarning(0)}), firstTile)
        << "lane c's FAIL is not lane a's";
    EXPECT_TRUE(station->laneWarning(0).isEmpty());
    EXPECT_TRUE(station->laneWarning(1).isEmpty());
    EXPECT_EQ(station->laneVerdict(3), QStringLiteral("等待设备"));
    EXPECT_FALSE(station->laneWarning(3).isEmpty()) << "the missing adapter is named on its own tile";
    EXPECT_TRUE(station->laneDevice(3).isEmpty() || station->laneDevice(3) == QStringLiteral("请接上设备"));
    // Each device its own number.
    const QStringList devices = {station->laneDevice(0), station->laneDevice(1), station->laneDevice(2)};
    EXPECT_EQ(QSet<QString>(devices.begin(), devices.end()).size(), 3) << qPrintable(devices.join(QLatin1Char('|')));

    // The whole window with four tiles on a 1366x768 screen, the tiles side by side and whole.
    QApplication::processEvents();
    EXPECT_LE(station->width(), 1366 - 20);
    EXPECT_LE(station->height(), 768 - 60);
    EXPECT_LE(station->minimumSizeHint().width(), 1366 - 20);
    EXPECT_LE(station->minimumSizeHint().height(), 768 - 60);
    for (int lane = 0; lane < 4; ++lane) {
        const QRect tile = station->laneTile(lane)->geometry();
        EXPECT_TRUE(station->laneTile(lane)->parentWidget()->rect().contains(tile)) << lane;
        if (lane > 0) {
            EXPECT_FALSE(tile.intersects(station->laneTile(lane - 1)->geometry())) << lane;
        }
        for (auto *label : station->laneTile(lane)->findChildren<QLabel *>()) {
            if (!label->text().isEmpty() && !label->wordWrap()) {
                EXPECT_LE(label->sizeHint().width(), label->width() + 1) << qPrintable(label->text()) << " is cut";
            }
        }
    }

    station->stop();
    ASSERT_TRUE(waitUntil([&] { return !station->isRunning() && !form1.isExchangeRunning(); }, 20000));
    EXPECT_EQ(station->passCount(), 2);
    EXPECT_EQ(station->failCount(), 1);
    EXPECT_EQ(charted(station, true), 2);
    EXPECT_EQ(charted(station, false), 1);
    EXPECT_TRUE(station->findChild<QLabel *>(QStringLiteral("stationCounts"))->text().contains(QStringLiteral("合格 2 台")));
}

// Two lanes on real serial ports (the simulator on two pseudo-terminals, named through COM1 and
// COM2 as adapters are): each lane opens its own port on its own thread and writes its device.
TEST_F(StationWindowTest, TwoLanesOnSerialPortsWriteADeviceEach)
{
    startSimulator();
    SimulatorProcess second(testprograms::simulator(), path(QStringLiteral("ttyGSM2")), path(QStringLiteral("sim2.log")));
    ASSERT_TRUE(second.start());
    {
        SettingsStore store(storeDir);
        ASSERT_TRUE(store.save(ComPortMap::storeKey(2), ValueKind::Text, path(QStringLiteral("ttyGSM2"))));
    }
    MainWindow &form1 = open();
    StationWindow *station = form1.productionControls()->openStationWindow();
    station->setLogPath(path(QStringLiteral("station.csv")));
    station->setPorts({QStringLiteral("COM1"), QStringLiteral("COM2")});
    ASSERT_TRUE(station->start());
    ASSERT_TRUE(waitUntil([&] { return station->laneVerdict(0) == QLatin1String("PASS") && station->laneVerdict(1) == QLatin1String("PASS"); }, 30000))
        << qPrintable(station->laneVerdict(0) + QLatin1Char(' ') + station->laneWarning(0) + QLatin1Char('|') + station->laneVerdict(1)
                      + QLatin1Char(' ') + station->laneWarning(1));
    station->stop();
    ASSERT_TRUE(waitUntil([&] { return !station->isRunning() && !form1.isExchangeRunning(); }, 20000));
    const QString log = readTextFile(path(QStringLiteral("station.csv")));
    EXPECT_TRUE(log.contains(QStringLiteral(",COM1"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral(",COM2"))) << qPrintable(log);
    EXPECT_EQ(log.count(QLatin1Char('\n')), 3) << qPrintable(log);
    second.stop();
}

// The day comes from the record, whenever its rows were written: this station's by default, every
// station's on the switch, yesterday's never; counted in the hour each device was found.
TEST_F(StationWindowTest, TheDayIsReadFromTheRecordAfterARestart)
{
    const QDate today = QDate::currentDate();
    std::vector<RecordRow> rows;
    qint64 number = 0;
    for (int i = 0; i < 3; ++i)
        rows.push_back(row(++number, QStringLiteral("line-1"), QDateTime(today, QTime(0, 10 + i)), true));
    rows.push_back(row(++number, QStringLiteral("line-1"), QDateTime(today, QTime(9, 59, 59)), false));
    rows.push_back(row(++number, QStringLiteral("line-1"), QDateTime(today, QTime(23, 59, 59)), true));
    rows.push_back(row(++number, QStringLiteral("line-1"), QDateTime(today.addDays(-1), QTime(23, 59, 59)), true));
    rows.push_back(row(++number, QStringLiteral("line-1"), QDateTime(today.addDays(1), QTime(0, 0)), true));
    rows.push_back(row(1, QStringLiteral("line-2"), QDateTime(today, QTime(9, 0)), true));
    ASSERT_NO_FATAL_FAILURE(recordRows(rows));

    StationWindow *station = openStation();
    station->setStationName(QStringLiteral("line-1"));
    ASSERT_TRUE(waitUntil([&] { return !station->isLoadingDay(); }));
    EXPECT_EQ(station->chartCount(0, true), 3);
    EXPECT_EQ(station->chartCount(9, false), 1);
    EXPECT_EQ(station->chartCount(9, true), 0);
    EXPECT_EQ(station->chartCount(23, true), 1);
    EXPECT_EQ(charted(station, true), 4);

    station->setAllStations(true);
    ASSERT_TRUE(waitUntil([&] { return !station->isLoadingDay(); }));
    EXPECT_EQ(station->chartCount(9, true), 1);
    EXPECT_EQ(charted(station, true), 5);
    EXPECT_TRUE(station->findChild<QLabel *>(QStringLiteral("stationShift"))->text().contains(QStringLiteral("合格 5 台")));
}

// The count axis in whole numbers, each tick labelled and none cut, at a handful of devices and at
// thousands; its top at or above the busiest hour, and not far above it.
TEST_F(StationWindowTest, TheCountAxisShowsWholeNumbersAtAnyCount)
{
    int recorded = 0;
    std::vector<RecordRow> rows;
    for (const int devices : {0, 1, 3, 7, 12, 120, 2500}) {
        SCOPED_TRACE(devices);
        rows.clear();
        for (; recorded < devices; ++recorded)
            rows.push_back(row(recorded + 1, QStringLiteral("line-1"), QDateTime(QDate::currentDate(), QTime(0, 0)).addSecs(recorded % 3000), true));
        if (!rows.empty()) {
            ASSERT_NO_FATAL_FAILURE(recordRows(rows));
        }
        StationWindow *station = openStation();
        station->setStationName(QStringLiteral("line-1"));
        ASSERT_TRUE(waitUntil([&] { return !station->isLoadingDay(); }));
        EXPECT_EQ(station->chartCount(0, true), devices);
        EXPECT_GE(station->chartTop(), std::max(devices, 1));
        if (devices >= 5) {
            EXPECT_LE(station->chartTop(), devices * 5 / 2);
        }
        QApplication::processEvents();
        const QStringList labels = axisLabels(*station);
        EXPECT_GE(labels.size(), 2) << qPrintable(labels.join(QLatin1Char('|')));
        EXPECT_EQ(labels.size(), station->findChild<QChartView *>(QStringLiteral("stationChart"))->chart()->axes(Qt::Vertical).value(0)->property("tickCount").toInt())
            << "every tick labelled: " << qPrintable(labels.join(QLatin1Char('|')));
        for (const QString &label : labels) {
            bool whole = false;
            label.toInt(&whole);
            EXPECT_TRUE(whole) << qPrintable(label) << " in " << qPrintable(labels.join(QLatin1Char('|')));
        }
        EXPECT_TRUE(labels.contains(QString::number(station->chartTop()))) << qPrintable(labels.join(QLatin1Char('|')));
        station->close();
        window.reset();
    }
}

// A record server that takes the connection and never answers: the window is up and turning while
// the day is read, and says afterwards that it could not be read.
TEST_F(StationWindowTest, TheDayIsReadOffTheWindowsThread)
{
    SilentListener silentServer;
    ASSERT_NE(silentServer.port(), 0);
    MainWindow &form1 = open();
    StationWindow *station = form1.productionControls()->openStationWindow();
    station->setRecordUrl(QStringLiteral("postgresql://line@127.0.0.1:%1/record").arg(silentServer.port()));
    ASSERT_TRUE(station->isLoadingDay());
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    ASSERT_TRUE(waitUntil([&] { return ticks >= 20 || !station->isLoadingDay(); }, 30000));
    EXPECT_GE(ticks, 20) << "the window's thread waited for the server";
    EXPECT_TRUE(station->isLoadingDay());
    ASSERT_TRUE(waitUntil([&] { return !station->isLoadingDay(); }, 60000));
    EXPECT_TRUE(station->findChild<QLabel *>(QStringLiteral("stationShift"))->text().contains(QStringLiteral("生产记录读不出")));
}

// Rows waiting in the queue for a server: counted in the window, sent on the button (the server
// is away here, so they stay and the window says why), and named when the window is closed.
TEST_F(StationWindowTest, RowsWaitingForTheServerAreShownSentAndNamedOnClosing)
{
    {
        RecordDatabase queue(RecordTarget{RecordTarget::Kind::Sqlite, storeQueuePath(storeDir)}, true);
        QString error;
        ASSERT_TRUE(queue.open(&error)) << qPrintable(error);
        for (int i = 1; i <= 2; ++i)
            ASSERT_TRUE(queue.insertQueued(row(i, QStringLiteral("line-1"), QDateTime::currentDateTime(), true),
                                           QStringLiteral("postgresql://line@127.0.0.1:1/record"), false, &error))
                << qPrintable(error);
    }
    StationWindow *station = openStation();
    EXPECT_EQ(station->waitingRows(), 2);
    EXPECT_TRUE(station->findChild<QLabel *>(QStringLiteral("stationWaiting"))->text().contains(QStringLiteral("2 条")));
    auto *send = station->findChild<QPushButton *>(QStringLiteral("stationSendNow"));
    ASSERT_TRUE(send->isEnabled());
    bool sent = false;
    QObject::connect(station, &StationWindow::waitingSent, [&] { sent = true; });
    send->click();
    ASSERT_TRUE(waitUntil([&] { return sent; }, 30000));
    EXPECT_EQ(station->waitingRows(), 2);
    EXPECT_TRUE(station->findChild<QPlainTextEdit *>(QStringLiteral("stationEvents"))->toPlainText().contains(QStringLiteral("2 条仍在排队")));

    MessageCatcher messages;
    messages.answer = QMessageBox::No;
    station->close();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages.front().text.contains(QStringLiteral("2 条生产记录仍在本机排队"))) << qPrintable(messages.messages.front().text);
    EXPECT_TRUE(messages.messages.front().text.contains(QStringLiteral("gsmalarmctl record sync")));
    EXPECT_TRUE(station->isVisible()) << "kept open on No";
    messages.answer = QMessageBox::Yes;
    station->close();
    EXPECT_FALSE(station->isVisible());
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowTests(argc, argv);
}
