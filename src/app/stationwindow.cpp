#include "app/stationwindow.h"
#include "text/text.h"

#include "app/appicon.h"
#include "app/exchange.h"
#include "app/mainwindow.h"
#include "app/pageview.h"
#include "exchange/messages.h"
#include "pages/pages.h"
#include "port/comportmap.h"
#include "record/productionrecord.h"
#include "session/stationsession.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStackedBarSeries>
#include <QStandardPaths>
#include <QTime>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace gsmalarm {

namespace stationwindow {

// The day as the record holds it, read on the worker.
struct DayLoad
{
    QDate day;
    QString station; // empty: every station
    bool read = false;
    QString problem; // why the record could not be read
    DayHours hours;
    int waiting = 0; // rows in the store folder's queue; -1: the queue cannot be read
};

struct DayExport
{
    bool ok = false;
    QString message;
};

} // namespace stationwindow

using stationwindow::DayExport;
using stationwindow::DayLoad;

namespace {

// Where the station's CSV files go unless chosen: the user's documents folder (the home folder
// where the system has none).
QString csvFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// Made when shown, in the language chosen by then.
QString waitingText()
{
    return Text::tr("等待设备");
}

QString writingText()
{
    return Text::tr("正在写入");
}

const QString IdleColour = QStringLiteral("#e0e0e0");

// How often the day's counts are read again while the window is open: other stations' rows, a
// server that came back, a new day.
constexpr std::chrono::seconds RefreshInterval{30};

QFont pixelFont(const QFont &base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The ports as typed: separated by commas or spaces.
QStringList splitPorts(const QString &text)
{
    // Commas and semicolons, the full-width ones of a Chinese input method too.
    static const QRegularExpression separators(QStringLiteral("[,;\\s\\x{ff0c}\\x{ff1b}]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// The count axis in whole steps of 1, 2 or 5 times a power of ten, at most intervals of them
// (as many as the chart's height has room for labels), from 0 to a whole step at or above highest.
struct CountScale
{
    int top = 5;
    int ticks = 6;
};

CountScale countScale(int highest, int intervals)
{
    for (qint64 magnitude = 1;; magnitude *= 10) {
        for (const qint64 multiple : {1, 2, 5}) {
            const qint64 step = multiple * magnitude;
            if (highest <= step * intervals) {
                // While the counts are small the axis still shows its steps of one.
                const qint64 steps = std::max<qint64>(step == 1 ? intervals : 1, (highest + step - 1) / step);
                return CountScale{int(steps * step), int(steps) + 1};
            }
        }
    }
}

// The room for the count axis's labels in a chart of height pixels: one label every 24 pixels of
// its plot (the chart's height less the hour labels, the legend and the margins), at most five.
int countIntervals(int height)
{
    return std::clamp((height - 80) / 24, 1, 5);
}

// On the worker: the day's counts and what waits in the queue.
DayLoad loadDayFromRecord(const RecordTarget &target, const QString &storeFolder, const QDate &day, const QString &station)
{
    DayLoad load;
    load.day = day;
    load.station = station;
    QString queueProblem;
    load.waiting = queuedRowCount(storeFolder, &queueProblem);
    // Reading makes no file: before the first device there is nothing of today.
    if (!target.isServer() && !QFileInfo::exists(target.path)) {
        load.read = true;
        return load;
    }
    RecordDatabase database(target);
    if (!database.open(&load.problem)
        || !database.dayHours(day, station, existingStationIdentity(storeFolder), &load.hours, &load.problem))
        return load;
    load.read = true;
    return load;
}

// On the worker: the day's rows as `gsmalarmctl record export` writes them, a row at a time.
DayExport exportDayFromRecord(const RecordTarget &target, const QDate &day, const QString &path)
{
    DayExport result;
    if (!target.isServer() && !QFileInfo::exists(target.path)) {
        result.message = Text::tr("还没有生产记录：%1 不存在。").arg(target.path);
        return result;
    }
    RecordDatabase database(target);
    if (!database.open(&result.message))
        return result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.message = Text::tr("无法写入文件 %1：%2").arg(path, file.errorString());
        return result;
    }
    // The record's days are UTC: the local day lies within the UTC days around it.
    RecordFilter filter;
    filter.since = QDateTime(day, QTime(0, 0)).toUTC().date();
    filter.until = QDateTime(day.addDays(1), QTime(0, 0)).toUTC().date();
    QByteArray text = (RecordRow::csvHeader() + QLatin1Char('\n')).toUtf8();
    bool written = true;
    int count = 0;
    const bool read = database.forEachRow(
        filter,
        [&](const RecordRow &row) {
            if (QDateTime::fromString(row.started, Qt::ISODateWithMs).toLocalTime().date() != day)
                return true;
            text += (row.csvRow() + QLatin1Char('\n')).toUtf8();
            ++count;
            if (text.size() >= 64 * 1024) {
                written = file.write(text) == text.size();
                text.clear();
            }
            return written;
        },
        &result.message);
    if (!read)
        return result;
    if (!written || file.write(text) != text.size() || !file.commit()) {
        result.message = Text::tr("无法写入文件 %1：%2").arg(path, file.errorString());
        return result;
    }
    result.ok = true;
    result.message = Text::tr("已导出 %1 的 %2 台设备到 %3。").arg(day.toString(Qt::ISODate)).arg(count).arg(path);
    return result;
}

// Where the station reports from its threads: each event rendered on the window's thread, the
// station going on once it has been, with the lane it belongs to.
class LaneRenderer : public EventSink
{
public:
    explicit LaneRenderer(StationWindow *window) : m_window(window) {}

    void report(const ExchangeEvent &event) override { reportOnLane(QString(), event); }
    void reportOnLane(const QString &lane, const ExchangeEvent &event) override
    {
        runOnThreadOf(m_window, [this, &lane, &event] { m_window->render(lane, event); });
    }

private:
    StationWindow *m_window;
};

} // namespace

StationWindow::StationWindow(MainWindow *mainWindow)
    : QWidget(mainWindow, Qt::Window)
    , m_mainWindow(mainWindow)
    , m_dayWork(new ResultWorker<DayLoad>(QStringLiteral("station day"), this))
    , m_exportWork(new ResultWorker<DayExport>(QStringLiteral("station export"), this))
    , m_sendWork(new ResultWorker<QueueSync>(QStringLiteral("station send"), this))
    , m_portsWork(new ResultWorker<std::vector<SerialPortDescription>>(QStringLiteral("station ports"), this))
{
    setObjectName(QStringLiteral("stationWindow"));
    setWindowTitle(Text::tr("生产线写入"));
    setWindowIcon(applicationIcon());
    // With its frame, within a screen of 768 lines.
    resize(720, 690);

    m_pages = new QLineEdit(QStringLiteral("2-7"), this);
    m_pages->setObjectName(QStringLiteral("stationPages"));
    m_pages->setToolTip(Text::tr("例如 2-7（批量写入的各页）、2,3,7 或 2-9,ring"));
    m_log = new QLineEdit(QDir(csvFolder()).filePath(Text::tr("gsmalarm-生产记录.csv")), this);
    m_log->setObjectName(QStringLiteral("stationLog"));
    m_log->setToolTip(Text::tr("CSV 记录文件，每台设备一行；默认在文档文件夹 %1 中").arg(QDir::toNativeSeparators(csvFolder())));
    m_chooseLog = new QPushButton(Text::tr("选择…"), this);
    connect(m_chooseLog, &QPushButton::clicked, this, &StationWindow::chooseLog);

    // The ports: one is the simple case; several write a device each at the same time.
    m_ports = new QLineEdit(this);
    m_ports->setObjectName(QStringLiteral("stationPorts"));
    m_ports->setPlaceholderText(Text::tr("留空：“版本查询”页的串口；多路：COM3, COM4, …"));
    m_ports->setToolTip(Text::tr("每个串口（USB 转串口适配器）一路，各自发现、写入和判定自己的设备；用逗号分开。"));
    m_addPort = new QComboBox(this);
    m_addPort->setObjectName(QStringLiteral("stationAddPort"));
    m_addPort->addItem(Text::tr("添加串口…"));
    for (int number = 1; number <= ComPortMap::PortCount; ++number) {
        const QString name = ComPortMap::comName(number);
        m_addPort->addItem(Text::tr("%1（%2）").arg(name, m_mainWindow->comPortMap().path(number)), name);
    }
    connect(m_addPort, qOverload<int>(&QComboBox::activated), this, &StationWindow::addPortChosen);
    // The ports present take many system calls to list: read on the side (readFirst).
    connect(m_portsWork, &Worker::finished, this, &StationWindow::presentPortsRead);

    auto *settings = new QGridLayout;
    settings->addWidget(new QLabel(Text::tr("写入页面："), this), 0, 0);
    settings->addWidget(m_pages, 0, 1, 1, 2);
    settings->addWidget(new QLabel(Text::tr("记录文件："), this), 1, 0);
    settings->addWidget(m_log, 1, 1);
    settings->addWidget(m_chooseLog, 1, 2);
    settings->addWidget(new QLabel(Text::tr("串口："), this), 2, 0);
    settings->addWidget(m_ports, 2, 1);
    settings->addWidget(m_addPort, 2, 2);
    m_record = new QLineEdit(this);
    m_record->setObjectName(QStringLiteral("stationRecord"));
    m_record->setPlaceholderText(Text::tr("留空：设置文件夹中的 SQLite 文件；或 postgresql://用户@主机:端口/数据库"));
    m_record->setToolTip(Text::tr("密码不写在这里：由环境变量 PGPASSWORD 或 ~/.pgpass 提供"));
    connect(m_record, &QLineEdit::editingFinished, this, &StationWindow::loadDay);
    m_stationName = new QLineEdit(defaultStationName(), this);
    m_stationName->setObjectName(QStringLiteral("stationName"));
    connect(m_stationName, &QLineEdit::editingFinished, this, &StationWindow::loadDay);
    settings->addWidget(new QLabel(Text::tr("生产记录："), this), 4, 0);
    settings->addWidget(m_record, 4, 1, 1, 2);
    settings->addWidget(new QLabel(Text::tr("工位名称："), this), 5, 0);
    settings->addWidget(m_stationName, 5, 1, 1, 2);
    auto *logMeaning = new QLabel(Text::tr(
        "记录文件每台设备一行：设备序号（接着文件里已有的编号往下数）、发现设备的时间、读到的IMEI"
        "（正确连接的设备都应答 %1）、PASS/FAIL、各页结果和设置内容的校验值（不含安全密语）。"
        "设备取下后，显示立即回到“等待设备”。").arg(expectedImei()), this);
    logMeaning->setObjectName(QStringLiteral("stationLogMeaning"));
    logMeaning->setWordWrap(true);
    // Its three lines whole, whatever else has to give way.
    logMeaning->setMinimumHeight(3 * logMeaning->fontMetrics().lineSpacing() + 2);
    settings->addWidget(logMeaning, 3, 0, 1, 3);

    m_tileArea = new QWidget(this);
    m_tileArea->setObjectName(QStringLiteral("stationLanes"));
    m_tileArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *tiles = new QHBoxLayout(m_tileArea);
    tiles->setContentsMargins(0, 0, 0, 0);
    m_stationNotice = new QLabel(this);
    m_stationNotice->setObjectName(QStringLiteral("stationNotice"));
    m_stationNotice->setWordWrap(true);
    m_stationNotice->setStyleSheet(QStringLiteral("color: #c05000; font-weight: bold"));
    m_stationNotice->hide();

    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("stationCounts"));
    m_counts->setFont(pixelFont(font(), 16, false));
    m_waitingLabel = new QLabel(this);
    m_waitingLabel->setObjectName(QStringLiteral("stationWaiting"));
    m_sendNow = new QPushButton(Text::tr("立即送出"), this);
    m_sendNow->setObjectName(QStringLiteral("stationSendNow"));
    m_sendNow->setToolTip(Text::tr("把本机排队的记录现在送往记录服务器（与 gsmalarmctl record sync 相同）"));
    connect(m_sendNow, &QPushButton::clicked, this, &StationWindow::sendWaitingRows);
    connect(m_sendWork, &Worker::finished, this, &StationWindow::sendEnded);
    m_start = new QPushButton(Text::tr("开始"), this);
    m_start->setObjectName(QStringLiteral("stationStart"));
    m_stop = new QPushButton(Text::tr("停止"), this);
    m_stop->setObjectName(QStringLiteral("stationStop"));
    m_stop->setEnabled(false);
    connect(m_start, &QPushButton::clicked, this, &StationWindow::start);
    connect(m_stop, &QPushButton::clicked, this, &StationWindow::stop);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_counts, 1);
    buttons->addWidget(m_waitingLabel);
    buttons->addWidget(m_sendNow);
    buttons->addSpacing(12);
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);

    // Today's devices per hour, PASS and FAIL stacked.
    m_passSet = new QBarSet(QStringLiteral("PASS"));
    m_passSet->setColor(QColor(0x20, 0xa0, 0x40));
    m_failSet = new QBarSet(QStringLiteral("FAIL"));
    m_failSet->setColor(QColor(0xd0, 0x20, 0x20));
    QStringList hours;
    for (int hour = 0; hour < 24; ++hour) {
        hours << QString::number(hour);
        *m_passSet << 0;
        *m_failSet << 0;
    }
    auto *series = new QStackedBarSeries;
    series->append(m_passSet);
    series->append(m_failSet);
    auto *chart = new QChart;
    chart->addSeries(series);
    auto *hourAxis = new QBarCategoryAxis;
    hourAxis->append(hours);
    chart->addAxis(hourAxis, Qt::AlignBottom);
    series->attachAxis(hourAxis);
    m_countAxis = new QValueAxis;
    m_countAxis->setLabelFormat(QStringLiteral("%d"));
    // The axis is laid out for the labels of its first range: a wider number later would be cut
    // to "…" however much room the chart has.
    m_countAxis->setTruncateLabels(false);
    m_countAxis->setRange(0, 5);
    m_countAxis->setTickCount(6);
    chart->addAxis(m_countAxis, Qt::AlignLeft);
    series->attachAxis(m_countAxis);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart = new QChartView(chart, this);
    m_chart->setObjectName(QStringLiteral("stationChart"));
    // Square bars and straight grid lines need no antialiasing, which costs most of the chart's
    // paint (the window's thread paints it again at every device).
    m_chart->setRenderHint(QPainter::Antialiasing, false);
    m_chart->setCacheMode(QGraphicsView::CacheBackground);
    m_chart->setMinimumHeight(160);
    m_chart->setToolTip(Text::tr("今天每小时写入的设备（台）"));
    // The count axis follows the chart's height.
    m_chart->installEventFilter(this);
    m_shift = new QLabel(this);
    m_shift->setObjectName(QStringLiteral("stationShift"));
    m_allStations = new QCheckBox(Text::tr("所有工位"), this);
    m_allStations->setObjectName(QStringLiteral("stationAllStations"));
    m_allStations->setToolTip(Text::tr("计数和图表包括同一生产记录中所有工位的设备，不只是本工位的"));
    connect(m_allStations, &QCheckBox::toggled, this, &StationWindow::loadDay);
    m_exportDay = new QPushButton(Text::tr("导出当天记录（CSV）…"), this);
    m_exportDay->setObjectName(QStringLiteral("stationExportDay"));
    connect(m_exportDay, &QPushButton::clicked, this, &StationWindow::exportDayAsked);
    connect(m_exportWork, &Worker::finished, this, &StationWindow::dayExportEnded);
    auto *shiftRow = new QHBoxLayout;
    shiftRow->addWidget(m_shift, 1);
    shiftRow->addWidget(m_allStations);
    shiftRow->addWidget(m_exportDay);

    m_events = new QPlainTextEdit(this);
    m_events->setObjectName(QStringLiteral("stationEvents"));
    m_events->setReadOnly(true);
    m_events->setMaximumBlockCount(1000);
    m_events->setMinimumHeight(60);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(settings);
    layout->addWidget(m_tileArea);
    layout->addWidget(m_stationNotice);
    layout->addLayout(buttons);
    layout->addWidget(m_chart, 2);
    layout->addLayout(shiftRow);
    layout->addWidget(m_events, 1);

    connect(m_mainWindow, &MainWindow::exchangeFinished, this, &StationWindow::exchangeEnded);
    buildTiles({});
    setTileVerdict(*m_tiles.front(), Text::tr("未开始"), IdleColour);
    m_counts->setText(Text::tr("合格 0 台   不合格 0 台"));

    m_elapsedTick.setInterval(100);
    connect(&m_elapsedTick, &QTimer::timeout, this, &StationWindow::tickElapsed);
    connect(m_dayWork, &Worker::finished, this, &StationWindow::dayLoadEnded);
    m_refresh.setInterval(RefreshInterval);
    connect(&m_refresh, &QTimer::timeout, this, &StationWindow::loadDay);
    // Runs while the window is shown (showEvent); the first reading is now.
    m_chartDay = QDate::currentDate();
    drawChart();
    // The record and the ports are read once the window has been painted, so that the readers do
    // not take the cores from its first paint; a window never shown reads them at once.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            readFirst();
    });
}

void StationWindow::readFirst()
{
    if (m_readFirstDone)
        return;
    m_readFirstDone = true;
    m_portsWork->start([] { return presentSerialPorts(); });
    loadDay();
}

void StationWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_readFirstDone)
        QTimer::singleShot(0, this, &StationWindow::readFirst);
}

StationWindow::~StationWindow()
{
    stop();
}

void StationWindow::setPages(const QString &pages)
{
    m_pages->setText(pages);
}

void StationWindow::setLogPath(const QString &path)
{
    m_log->setText(path);
}

void StationWindow::setRecordUrl(const QString &url)
{
    m_record->setText(url);
    loadDay();
}

void StationWindow::setStationName(const QString &name)
{
    m_stationName->setText(name);
    loadDay();
}

void StationWindow::setPorts(const QStringList &ports)
{
    m_ports->setText(ports.join(QStringLiteral(", ")));
}

QStringList StationWindow::ports() const
{
    return splitPorts(m_ports->text());
}

void StationWindow::setAllStations(bool all)
{
    m_allStations->setChecked(all);
}

void StationWindow::addPortChosen(int index)
{
    const QString port = m_addPort->itemData(index).toString();
    m_addPort->setCurrentIndex(0);
    if (port.isEmpty())
        return;
    QStringList chosen = ports();
    if (!chosen.contains(port))
        chosen << port;
    setPorts(chosen);
}

void StationWindow::presentPortsRead()
{
    const std::optional<std::vector<SerialPortDescription>> present = m_portsWork->take();
    if (!present)
        return;
    for (const SerialPortDescription &port : *present)
        m_addPort->addItem(port.summary(), port.path);
}

// ---- the lanes' tiles

void StationWindow::buildTiles(const QStringList &lanes)
{
    auto *layout = static_cast<QHBoxLayout *>(m_tileArea->layout());
    for (const std::unique_ptr<Tile> &tile : m_tiles)
        delete tile->frame;
    m_tiles.clear();
    const QStringList names = lanes.isEmpty() ? QStringList{QString()} : lanes;
    // The verdict as large as the tiles side by side leave room for.
    m_verdictPixels = names.size() == 1 ? 72 : names.size() == 2 ? 60 : names.size() <= 4 ? 44 : 32;
    const int verdictPixels = m_verdictPixels;
    const int devicePixels = names.size() == 1 ? 28 : 18;
    for (const QString &lane : names) {
        auto tile = std::make_unique<Tile>();
        tile->lane = lane;
        tile->frame = new QFrame(m_tileArea);
        tile->frame->setObjectName(QStringLiteral("stationLane"));
        tile->frame->setFrameShape(QFrame::StyledPanel);
        tile->title = new QLabel(tile->frame);
        tile->title->setObjectName(QStringLiteral("stationLanePort"));
        tile->title->setFont(pixelFont(font(), 16, true));
        tile->title->setText(lane.isEmpty() ? Text::tr("串口：%1").arg(m_mainWindow->currentPortName()) : lane);
        tile->elapsed = new QLabel(tile->frame);
        tile->elapsed->setObjectName(QStringLiteral("stationLaneElapsed"));
        tile->elapsed->setFont(pixelFont(font(), 16, false));
        tile->elapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tile->verdict = new QLabel(tile->frame);
        tile->verdict->setObjectName(QStringLiteral("stationVerdict"));
        tile->verdict->setAlignment(Qt::AlignCenter);
        tile->verdict->setFont(pixelFont(font(), verdictPixels, true));
        tile->verdict->setMinimumHeight(verdictPixels + 28);
        tile->verdict->setAutoFillBackground(true);
        tile->device = new QLabel(tile->frame);
        tile->device->setObjectName(QStringLiteral("stationImei"));
        tile->device->setAlignment(Qt::AlignCenter);
        tile->device->setWordWrap(names.size() > 1);
        tile->device->setFont(pixelFont(font(), devicePixels, true));
        tile->device->setTextInteractionFlags(Qt::TextSelectableByMouse);
        tile->warning = new QLabel(tile->frame);
        tile->warning->setObjectName(QStringLiteral("stationWarning"));
        tile->warning->setAlignment(Qt::AlignCenter);
        tile->warning->setWordWrap(true);
        tile->warning->setFont(pixelFont(font(), 14, true));
        tile->warning->setStyleSheet(QStringLiteral("color: #c05000"));
        auto *top = new QHBoxLayout;
        top->addWidget(tile->title, 1);
        top->addWidget(tile->elapsed);
        auto *column = new QVBoxLayout(tile->frame);
        column->setContentsMargins(6, 4, 6, 4);
        column->setSpacing(2);
        column->addLayout(top);
        column->addWidget(tile->verdict);
        column->addWidget(tile->device);
        column->addWidget(tile->warning);
        column->addStretch();
        // The row of tiles is as tall as its tallest tile's lines, no more: the chart takes the
        // height left.
        layout->addWidget(tile->frame, 1);
        setTileVerdict(*tile, lane.isEmpty() ? Text::tr("未开始") : waitingText(), IdleColour);
        m_tiles.push_back(std::move(tile));
    }
    // Four lanes side by side within a screen 1366 wide.
    if (names.size() > 1)
        resize(std::max(width(), std::min(1320, 300 * int(names.size()) + 40)), height());
}

StationWindow::Tile *StationWindow::tileFor(const QString &lane)
{
    if (m_tiles.size() == 1 && (lane.isEmpty() || lane == m_tiles.front()->lane))
        return m_tiles.front().get();
    for (const std::unique_ptr<Tile> &tile : m_tiles) {
        if (!lane.isEmpty() && tile->lane == lane)
            return tile.get();
    }
    return nullptr;
}

void StationWindow::setTileVerdict(Tile &tile, const QString &text, const QString &colour)
{
    tile.verdict->setText(text);
    fitVerdict(tile);
    const bool dark = text == QLatin1String("PASS") || text == QLatin1String("FAIL");
    tile.verdict->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border-radius: 8px; font-weight: bold")
                                    .arg(colour, dark ? QStringLiteral("white") : QStringLiteral("#303030")));
}

void StationWindow::fitVerdict(Tile &tile)
{
    // As large as the tile's width lets the word stand on one line ("Waiting for device" on four
    // tiles side by side).
    const int room = tile.verdict->width() - 16;
    QFont font = tile.verdict->font();
    int pixels = m_verdictPixels;
    for (font.setPixelSize(pixels); pixels > 16 && QFontMetrics(font).horizontalAdvance(tile.verdict->text()) > room; font.setPixelSize(pixels))
        pixels -= 2;
    if (tile.verdict->font().pixelSize() != pixels)
        tile.verdict->setFont(font);
}

void StationWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const std::unique_ptr<Tile> &tile : m_tiles)
        fitVerdict(*tile);
}

void StationWindow::tickElapsed()
{
    bool writing = false;
    for (const std::unique_ptr<Tile> &tile : m_tiles) {
        if (!tile->since.isValid())
            continue;
        writing = true;
        tile->elapsed->setText(Text::tr("%1 秒").arg(double(tile->since.elapsed()) / 1000.0, 0, 'f', 1));
    }
    if (!writing)
        m_elapsedTick.stop();
}

QString StationWindow::laneTitle(int lane) const
{
    return m_tiles.at(std::size_t(lane))->title->text();
}

QString StationWindow::laneVerdict(int lane) const
{
    return m_tiles.at(std::size_t(lane))->verdict->text();
}

QString StationWindow::laneDevice(int lane) const
{
    return m_tiles.at(std::size_t(lane))->device->text();
}

QString StationWindow::laneWarning(int lane) const
{
    return m_tiles.at(std::size_t(lane))->warning->text();
}

QWidget *StationWindow::laneTile(int lane) const
{
    return m_tiles.at(std::size_t(lane))->frame;
}

QString StationWindow::verdict() const
{
    return laneVerdict(0);
}

QString StationWindow::shownImei() const
{
    return laneDevice(0);
}

QString StationWindow::shownWarning() const
{
    return laneWarning(0);
}

// ---- the day from the record

RecordTarget StationWindow::recordTarget(QString *error) const
{
    RecordTarget target;
    if (!parseRecordUrl(m_record->text().trimmed(), m_mainWindow->store().folder(), &target, error))
        target = {};
    return target;
}

bool StationWindow::isLoadingDay() const
{
    // Before the first reading has begun too.
    return !m_readFirstDone || m_dayWork->isBusy();
}

void StationWindow::loadDay()
{
    if (m_dayWork->isBusy()) {
        m_loadAgain = true;
        return;
    }
    m_loadAgain = false;
    QString error;
    const RecordTarget target = recordTarget(&error);
    const QString folder = m_mainWindow->store().folder();
    const QDate day = QDate::currentDate();
    const QString station = m_allStations->isChecked() ? QString() : m_stationName->text().trimmed();
    if (!error.isEmpty()) {
        // Said when the station is started; the counts stay those of this window's devices.
        m_dayProblem = error;
        drawChart();
        return;
    }
    m_dayWork->start([target, folder, day, station] { return loadDayFromRecord(target, folder, day, station); });
}

void StationWindow::dayLoadEnded()
{
    const std::optional<DayLoad> load = m_dayWork->take();
    if (load) {
        m_chartDay = load->day;
        m_chartStation = load->station;
        m_loaded = load->read ? load->hours : DayHours{};
        m_dayProblem = load->read ? QString() : load->problem;
        m_waiting = load->waiting;
        // What the record holds now is no longer counted beside it.
        const qint64 held = m_loaded.highestLocalNumber;
        if (load->read)
            m_finishedHere.erase(std::remove_if(m_finishedHere.begin(), m_finishedHere.end(),
                                                [held](const Finished &device) { return device.sequence <= held; }),
                                 m_finishedHere.end());
        drawChart();
        showWaiting();
    }
    if (m_loadAgain)
        loadDay();
    else
        Q_EMIT dayLoaded();
}

void StationWindow::drawChart()
{
    std::array<int, 24> passed = m_loaded.passed;
    std::array<int, 24> failed = m_loaded.failed;
    for (const Finished &device : m_finishedHere) {
        if (device.day != m_chartDay || device.sequence <= m_loaded.highestLocalNumber
            || (!m_chartStation.isEmpty() && device.station != m_chartStation))
            continue;
        ++(device.passed ? passed : failed)[std::size_t(device.hour)];
    }
    int passedToday = 0;
    int failedToday = 0;
    int highest = 0;
    for (std::size_t hour = 0; hour < 24; ++hour) {
        if (m_passSet->at(int(hour)) != passed[hour])
            m_passSet->replace(int(hour), passed[hour]);
        if (m_failSet->at(int(hour)) != failed[hour])
            m_failSet->replace(int(hour), failed[hour]);
        passedToday += passed[hour];
        failedToday += failed[hour];
        highest = std::max(highest, passed[hour] + failed[hour]);
    }
    m_highest = highest;
    scaleCountAxis();
    QString text = (m_chartStation.isEmpty() ? Text::tr("今天（%1，所有工位）：合格 %2 台，不合格 %3 台")
                                             : Text::tr("今天（%1）：合格 %2 台，不合格 %3 台"))
                       .arg(m_chartDay.toString(Qt::ISODate))
                       .arg(passedToday)
                       .arg(failedToday);
    if (!m_dayProblem.isEmpty())
        text += Text::tr("（只含本窗口写入的设备：生产记录读不出）");
    m_shift->setText(text);
    m_shift->setToolTip(m_dayProblem);
}

void StationWindow::scaleCountAxis()
{
    const CountScale scale = countScale(m_highest, countIntervals(m_chart->height()));
    if (int(m_countAxis->max()) != scale.top || m_countAxis->tickCount() != scale.ticks) {
        m_countAxis->setRange(0, scale.top);
        m_countAxis->setTickCount(scale.ticks);
    }
}

bool StationWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chart && event->type() == QEvent::Resize)
        scaleCountAxis();
    return QWidget::eventFilter(watched, event);
}

int StationWindow::chartCount(int hour, bool passed) const
{
    return int((passed ? m_passSet : m_failSet)->at(hour));
}

int StationWindow::chartTop() const
{
    return int(m_countAxis->max());
}

void StationWindow::showWaiting()
{
    if (m_waiting < 0)
        m_waitingLabel->setText(Text::tr("排队文件读不出"));
    else
        m_waitingLabel->setText(Text::tr("排队待送：%1 条").arg(m_waiting));
    m_waitingLabel->setToolTip(Text::tr("本机排队文件 %1 中等待送往记录服务器的记录").arg(storeQueuePath(m_mainWindow->store().folder())));
    m_sendNow->setEnabled(m_waiting != 0 && !m_sendWork->isBusy());
}

bool StationWindow::sendWaitingRows()
{
    if (m_sendWork->isBusy())
        return false;
    const QString folder = m_mainWindow->store().folder();
    m_sendNow->setEnabled(false);
    note(Text::tr("正在把排队的记录送往记录服务器…"));
    return m_sendWork->start([folder] { return sendQueuedRows(folder, QDeadlineTimer(std::chrono::seconds(60))); });
}

void StationWindow::sendEnded()
{
    const std::optional<QueueSync> outcome = m_sendWork->take();
    if (!outcome)
        return;
    if (outcome->waiting == 0)
        note(Text::tr("已送出 %1 条，没有等待送出的记录了。").arg(outcome->sent));
    else
        note(Text::tr("已送出 %1 条，%2 条仍在排队：%3")
                 .arg(outcome->sent)
                 .arg(outcome->waiting < 0 ? QStringLiteral("?") : QString::number(outcome->waiting), outcome->problem));
    m_waiting = outcome->waiting;
    showWaiting();
    loadDay();
    Q_EMIT waitingSent();
}

bool StationWindow::exportDay(const QDate &day, const QString &path)
{
    if (m_exportWork->isBusy())
        return false;
    QString error;
    const RecordTarget target = recordTarget(&error);
    if (!error.isEmpty()) {
        QMetaObject::invokeMethod(this, [this, error] { Q_EMIT dayExported(false, error); }, Qt::QueuedConnection);
        return true;
    }
    m_exportDay->setEnabled(false);
    return m_exportWork->start([target, day, path] { return exportDayFromRecord(target, day, path); });
}

void StationWindow::dayExportEnded()
{
    m_exportDay->setEnabled(true);
    const std::optional<DayExport> result = m_exportWork->take();
    if (!result)
        return;
    if (result->ok)
        note(result->message);
    Q_EMIT dayExported(result->ok, result->message);
}

void StationWindow::exportDayAsked()
{
    const QDate day = QDate::currentDate();
    const QString path = QFileDialog::getSaveFileName(
        this, Text::tr("导出当天的生产记录"),
        QDir(csvFolder()).filePath(Text::tr("gsmalarm-生产记录-%1.csv").arg(day.toString(Qt::ISODate))),
        Text::tr("CSV 文件 (*.csv);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    // The box of a failure comes once the export has ended.
    auto *once = new QObject(this);
    connect(this, &StationWindow::dayExported, once, [this, once](bool ok, const QString &message) {
        once->deleteLater();
        if (!ok)
            QMessageBox::critical(this, Text::tr("导出失败"), message);
    });
    if (!exportDay(day, path))
        delete once;
}

// ---- the station

bool StationWindow::start()
{
    if (m_running)
        return false;
    StationRequest request;
    request.pages = m_pages->text();
    request.logPath = m_log->text().trimmed();
    request.recordUrl = m_record->text().trimmed();
    if (const QString name = m_stationName->text().trimmed(); !name.isEmpty())
        request.stationName = name;
    request.storeFolder = m_mainWindow->store().folder();
    const QStringList names = ports();
    const ComPortMap &map = m_mainWindow->comPortMap();
    request.portName = names.size() == 1 ? map.resolve(names.front()) : m_mainWindow->currentPortName();
    if (names.size() > 1) {
        for (const QString &name : names)
            request.lanes.push_back(StationLane{name, map.resolve(name)});
    }
    StationPlan plan;
    if (const std::optional<StationSetupProblem> problem = planStation(request, &plan)) {
        static const QHash<StationInput, QString> titles{{StationInput::Pages, Text::tr("写入页面有误")},
                                                         {StationInput::Count, Text::tr("写入页面有误")},
                                                         {StationInput::Record, Text::tr("生产记录地址有误")},
                                                         {StationInput::StationName, Text::tr("工位名称有误")},
                                                         {StationInput::Ports, Text::tr("串口有误")}};
        QMessageBox::critical(this, titles.value(problem->input), problem->reason);
        return false;
    }
    // Pages 2 to 7 are written with what their panels show, as the batch does: saved first, since
    // the station takes every device's values from the store. The others live in the store.
    QString problem;
    if (!m_mainWindow->saveShownPages(plan.pages, &problem)) {
        // The station writes what the store holds: it would not be what the page shows.
        QMessageBox::critical(this, Text::tr("设置无法保存"), problem + Text::tr("\n\n生产线写入没有开始。"));
        return false;
    }

    const QString folder = m_mainWindow->store().folder();
    {
        QMutexLocker locker(&m_stationMutex);
        m_stopAsked = false;
    }
    MainWindow *mainWindow = m_mainWindow;
    const SerialPortFactory portFactory = m_mainWindow->exchangePortFactory();
    const bool started = m_mainWindow->startExchange([this, plan, folder, mainWindow, portFactory](SerialPort &port, Clock &clock) {
        SettingsStore store(folder);
        LaneRenderer renderer(this);
        // Several lanes: a port each, opened on its lane's thread.
        std::vector<std::unique_ptr<SerialPort>> lanePorts;
        std::vector<SerialPort *> ports{&port};
        if (plan.isGang()) {
            ports.clear();
            for (std::size_t i = 0; i < plan.lanes.size(); ++i) {
                lanePorts.push_back(portFactory());
                ports.push_back(lanePorts.back().get());
            }
        }
        // Made on this thread: a database connection belongs to the thread that opened it.
        StationSession station(plan, ports, clock, store, renderer);
        station.setStopWhen([mainWindow](const StationSession &) { return mainWindow->isExchangeStopRequested(); });
        QString problem;
        if (station.start(&problem) != StationSession::StartFailure::None) {
            renderer.report(event::LineNotice{problem});
            return;
        }
        if (station.recordOffline())
            renderer.report(event::LineNotice{station.recordNotice()});
        {
            QMutexLocker locker(&m_stationMutex);
            if (m_stopAsked)
                return;
            m_station = &station;
        }
        station.run();
        {
            QMutexLocker locker(&m_stationMutex);
            m_station = nullptr;
        }
        for (const std::unique_ptr<SerialPort> &lanePort : lanePorts)
            lanePort->close();
    });
    if (!started) {
        QMessageBox::critical(this, Text::tr("不能开始"), Text::tr("正在与设备通信，请等这次通信结束后再开始。"));
        return false;
    }
    m_running = true;
    m_tally = {};
    buildTiles(plan.isGang() ? names : QStringList{});
    if (!plan.isGang())
        m_tiles.front()->title->setText(Text::tr("串口：%1").arg(names.size() == 1 ? names.front() : plan.portName));
    m_stationNotice->clear();
    m_stationNotice->hide();
    m_counts->setText(Text::tr("合格 0 台   不合格 0 台"));
    setEditable(false);
    note(Text::tr("开始：第%1页，%2；生产记录 %3（工位 %4）")
             .arg(pageListText(plan.pages),
                  plan.logPath.isEmpty() ? Text::tr("不写 CSV 记录文件") : Text::tr("CSV 记录文件 ") + plan.logPath,
                  plan.record.display(), plan.stationName));
    if (plan.isGang())
        note(Text::tr("%1 路同时写入：%2").arg(plan.lanes.size()).arg(names.join(QStringLiteral(", "))));
    return true;
}

void StationWindow::stop()
{
    QMutexLocker locker(&m_stationMutex);
    m_stopAsked = true;
    if (m_station)
        m_station->requestStop();
}

void StationWindow::render(const QString &lane, const ExchangeEvent &event)
{
    Tile *tile = tileFor(lane);
    // The lane's name before what it says, when there are several.
    const QString prefix = m_tiles.size() > 1 && !lane.isEmpty() ? QStringLiteral("[%1] ").arg(lane) : QString();
    const auto problem = [&](const QString &message) {
        if (tile)
            tile->warning->setText(message);
        else {
            m_stationNotice->setText(message);
            m_stationNotice->show();
        }
        note(prefix + Text::tr("问题：") + message);
    };
    std::visit(Overloaded{
        [&](const event::WaitingForDevice &) {
            if (!tile)
                return;
            setTileVerdict(*tile, waitingText(), IdleColour);
            tile->device->setText(Text::tr("请接上设备"));
            tile->warning->clear();
            tile->since.invalidate();
        },
        [&](const event::DeviceFound &found) {
            if (!tile)
                return;
            setTileVerdict(*tile, writingText(), QStringLiteral("#f0d040"));
            // Every correctly connected device shows the same IMEI: the place in the log tells them apart.
            tile->device->setText(Text::tr("第 %1 台   IMEI %2").arg(found.sequence).arg(found.imei));
            tile->warning->clear();
            tile->since.start();
            tile->elapsed->setText(Text::tr("%1 秒").arg(0.0, 0, 'f', 1));
            m_elapsedTick.start();
            note(prefix + Text::tr("发现设备：第 %1 台（IMEI %2）").arg(found.sequence).arg(found.imei));
        },
        [&](const event::PageDone &done) {
            note(prefix + Text::tr("  %1：%2").arg(pageDisplayName(*done.page), outcomeText(done.result)));
        },
        [&](const event::DeviceDone &done) {
            if (tile)
                onDeviceFinished(*tile, done.record);
        },
        [&](const event::WaitingForRemoval &waiting) {
            note(prefix + Text::tr("请取下这台设备（第 %1 台），再接上下一台。").arg(waiting.sequence));
        },
        [&](const event::LineNotice &notice) { problem(notice.message); },
        // The line's port cannot be used; a page write's own port trouble shows in its outcome.
        [&](const event::PortFailed &failed) {
            if (!failed.page)
                problem(portOpenErrorMessage(failed.error, failed.port, failed.detail, PortAdvice::Window));
        },
        [](const auto &) {},
    }, event);
}

void StationWindow::onDeviceFinished(Tile &tile, const StationRecord &record)
{
    const bool passed = record.passed();
    // The session's own totals (it counted the device before telling it, and waits for this).
    {
        QMutexLocker locker(&m_stationMutex);
        if (m_station)
            m_tally = m_station->tally();
        else
            m_tally.count(record);
    }
    tile.since.invalidate();
    tile.elapsed->setText(Text::tr("%1 秒").arg(double(record.duration.count()) / 1000.0, 0, 'f', 1));
    if (passed) {
        setTileVerdict(tile, QStringLiteral("PASS"), QStringLiteral("#20a040"));
    } else {
        setTileVerdict(tile, QStringLiteral("FAIL"), QStringLiteral("#d02020"));
        // Which pages, where the technician looks, not only in the log.
        tile.warning->setText(Text::tr("第 %1 台未全部写入：%2").arg(record.sequence).arg(failedPagesText(record)));
    }
    m_counts->setText(Text::tr("合格 %1 台   不合格 %2 台").arg(m_tally.passed).arg(m_tally.failed));
    // Into the chart at once; the record's next reading holds it (and says so by its number).
    const QDateTime local = record.time.toLocalTime();
    const QString station = m_stationName->text().trimmed().isEmpty() ? defaultStationName() : m_stationName->text().trimmed();
    if (local.date() != m_chartDay)
        loadDay();
    m_finishedHere.push_back(Finished{record.sequence, local.date(), local.time().hour(), passed, station});
    drawChart();
    const QString prefix = m_tiles.size() > 1 ? QStringLiteral("[%1] ").arg(tile.lane) : QString();
    note(prefix + Text::tr("%1  第 %2 台（%3 秒）")
                      .arg(passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
                      .arg(record.sequence)
                      .arg(double(record.duration.count()) / 1000.0, 0, 'f', 2));
    Q_EMIT deviceFinished(passed, record.imei);
}

void StationWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_refresh.isActive()) {
        m_refresh.start();
        // Opened again after a close: the day as the record holds it now (the first opening
        // reads it after its first paint).
        if (m_shownBefore)
            loadDay();
    }
    m_shownBefore = true;
}

void StationWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Closed (hidden until opened again): the record is not read for nobody.
    if (!m_running)
        m_refresh.stop();
}

void StationWindow::closeEvent(QCloseEvent *event)
{
    // Closing the window ends the line; the devices being written keep their rows, and the session
    // tries to deliver what waits for the server.
    if (m_running) {
        stop();
        event->accept();
        return;
    }
    if (m_waiting != 0) {
        const QString count = m_waiting < 0 ? Text::tr("一些") : QString::number(m_waiting);
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, Text::tr("记录仍在排队"),
            Text::tr("%1 条生产记录仍在本机排队，还没有送到记录服务器。\n可以按“立即送出”，或在服务器恢复后运行 "
                     "gsmalarmctl record sync --store %2（下次启动生产线时也会自动送出）。\n\n仍然关闭这个窗口吗？")
                .arg(count, m_mainWindow->store().folder()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void StationWindow::chooseLog()
{
    const QString path = QFileDialog::getSaveFileName(this, Text::tr("生产记录文件"), m_log->text(),
                                                      Text::tr("CSV 文件 (*.csv);;所有文件 (*)"), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        m_log->setText(path);
}

void StationWindow::exchangeEnded()
{
    if (!m_running)
        return;
    m_running = false;
    setEditable(true);
    m_elapsedTick.stop();
    for (const std::unique_ptr<Tile> &tile : m_tiles) {
        tile->since.invalidate();
        // The line has stopped: the big field says so; the last verdict stays beside its device.
        const QString last = tile->verdict->text();
        if (last == QLatin1String("PASS") || last == QLatin1String("FAIL"))
            tile->device->setText(Text::tr("上一台：%1   %2").arg(tile->device->text(), last));
        setTileVerdict(*tile, Text::tr("已停止"), IdleColour);
    }
    note(Text::tr("结束：合格 %1 台，不合格 %2 台。").arg(m_tally.passed).arg(m_tally.failed));
    // What the record holds now, and what still waits for its server.
    loadDay();
    Q_EMIT finished();
}

void StationWindow::note(const QString &line)
{
    m_events->appendPlainText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss  ")) + line);
}

void StationWindow::setEditable(bool editable)
{
    m_pages->setEnabled(editable);
    m_log->setEnabled(editable);
    m_ports->setEnabled(editable);
    m_addPort->setEnabled(editable);
    m_record->setEnabled(editable);
    m_stationName->setEnabled(editable);
    m_chooseLog->setEnabled(editable);
    m_start->setEnabled(editable);
    m_stop->setEnabled(!editable);
}

} // namespace gsmalarm
