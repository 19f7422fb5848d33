#include "app/stationwindow.h"
#include "text/text.h"

#include "app/appicon.h"
#include "app/exchange.h"
#include "app/mainwindow.h"
#include "app/pageview.h"
#include "exchange/messages.h"
#include "pages/pages.h"
#include "record/productionrecord.h"
#include "session/stationsession.h"

#include <QStandardPaths>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QSaveFile>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace gsmalarm {

namespace {

// Where the station's CSV files go unless chosen: the user's documents folder (the home folder
// where the system has none).
QString csvFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

const QString WaitingText = Text::tr("等待设备");

QFont pixelFont(const QFont &base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

StationWindow::StationWindow(MainWindow *mainWindow)
    : QWidget(mainWindow, Qt::Window)
    , m_mainWindow(mainWindow)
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
    m_port = new QLabel(this);

    auto *settings = new QGridLayout;
    settings->addWidget(new QLabel(Text::tr("写入页面："), this), 0, 0);
    settings->addWidget(m_pages, 0, 1, 1, 2);
    settings->addWidget(new QLabel(Text::tr("记录文件："), this), 1, 0);
    settings->addWidget(m_log, 1, 1);
    settings->addWidget(m_chooseLog, 1, 2);
    settings->addWidget(m_port, 2, 0, 1, 3);
    m_record = new QLineEdit(this);
    m_record->setObjectName(QStringLiteral("stationRecord"));
    m_record->setPlaceholderText(Text::tr("留空：设置文件夹中的 SQLite 文件；或 postgresql://用户@主机:端口/数据库"));
    m_record->setToolTip(Text::tr("密码不写在这里：由环境变量 PGPASSWORD 或 ~/.pgpass 提供"));
    m_stationName = new QLineEdit(defaultStationName(), this);
    m_stationName->setObjectName(QStringLiteral("stationName"));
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

    m_verdict = new QLabel(this);
    m_verdict->setObjectName(QStringLiteral("stationVerdict"));
    m_verdict->setAlignment(Qt::AlignCenter);
    m_verdict->setFont(pixelFont(font(), 72, true));
    m_verdict->setMinimumHeight(100);
    m_verdict->setAutoFillBackground(true);
    m_imei = new QLabel(this);
    m_imei->setObjectName(QStringLiteral("stationImei"));
    m_imei->setAlignment(Qt::AlignCenter);
    m_imei->setFont(pixelFont(font(), 28, true));
    m_imei->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("stationWarning"));
    m_warning->setAlignment(Qt::AlignCenter);
    m_warning->setWordWrap(true);
    m_warning->setFont(pixelFont(font(), 16, true));
    m_warning->setStyleSheet(QStringLiteral("color: #c05000"));
    m_counts = new QLabel(this);
    m_counts->setAlignment(Qt::AlignCenter);
    m_counts->setFont(pixelFont(font(), 16, false));

    m_start = new QPushButton(Text::tr("开始"), this);
    m_start->setObjectName(QStringLiteral("stationStart"));
    m_stop = new QPushButton(Text::tr("停止"), this);
    m_stop->setObjectName(QStringLiteral("stationStop"));
    m_stop->setEnabled(false);
    connect(m_start, &QPushButton::clicked, this, &StationWindow::start);
    connect(m_stop, &QPushButton::clicked, this, &StationWindow::stop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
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
    chart->setTitle(Text::tr("今天每小时写入的设备（台）"));
    auto *hourAxis = new QBarCategoryAxis;
    hourAxis->append(hours);
    chart->addAxis(hourAxis, Qt::AlignBottom);
    series->attachAxis(hourAxis);
    auto *countAxis = new QValueAxis;
    countAxis->setLabelFormat(QStringLiteral("%d"));
    countAxis->setRange(0, 5);
    chart->addAxis(countAxis, Qt::AlignLeft);
    series->attachAxis(countAxis);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart = new QChartView(chart, this);
    m_chart->setObjectName(QStringLiteral("stationChart"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumHeight(160);
    m_shift = new QLabel(this);
    m_shift->setObjectName(QStringLiteral("stationShift"));
    m_exportDay = new QPushButton(Text::tr("导出当天记录（CSV）…"), this);
    m_exportDay->setObjectName(QStringLiteral("stationExportDay"));
    connect(m_exportDay, &QPushButton::clicked, this, &StationWindow::exportDayAsked);
    auto *shiftRow = new QHBoxLayout;
    shiftRow->addWidget(m_shift, 1);
    shiftRow->addWidget(m_exportDay);

    m_events = new QPlainTextEdit(this);
    m_events->setObjectName(QStringLiteral("stationEvents"));
    m_events->setReadOnly(true);
    m_events->setMaximumBlockCount(1000);
    m_events->setMinimumHeight(60);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(settings);
    layout->addWidget(m_verdict);
    layout->addWidget(m_imei);
    layout->addWidget(m_warning);
    layout->addWidget(m_counts);
    layout->addLayout(buttons);
    layout->addWidget(m_chart, 2);
    layout->addLayout(shiftRow);
    layout->addWidget(m_events, 1);

    connect(m_mainWindow, &MainWindow::exchangeFinished, this, &StationWindow::exchangeEnded);
    m_port->setText(Text::tr("串口：%1（在“版本查询”页选择）").arg(m_mainWindow->currentPortName()));
    setVerdict(Text::tr("未开始"), QStringLiteral("#e0e0e0"));
    m_counts->setText(Text::tr("合格 0 台   不合格 0 台"));
    loadToday();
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
    loadToday();
}

void StationWindow::setStationName(const QString &name)
{
    m_stationName->setText(name);
}

int StationWindow::chartCount(int hour, bool passed) const
{
    return int((passed ? m_passSet : m_failSet)->at(hour));
}

void StationWindow::countDevice(const QDateTime &started, bool passed)
{
    const QDateTime local = started.toLocalTime();
    if (local.date() != m_chartDay) {
        // A new day (or the first device): the chart starts empty.
        m_chartDay = local.date();
        for (int hour = 0; hour < 24; ++hour) {
            m_passSet->replace(hour, 0);
            m_failSet->replace(hour, 0);
        }
    }
    QBarSet *set = passed ? m_passSet : m_failSet;
    const int hour = local.time().hour();
    set->replace(hour, set->at(hour) + 1);
    int passedToday = 0;
    int failedToday = 0;
    int highest = 0;
    for (int h = 0; h < 24; ++h) {
        passedToday += int(m_passSet->at(h));
        failedToday += int(m_failSet->at(h));
        highest = std::max(highest, int(m_passSet->at(h) + m_failSet->at(h)));
    }
    if (auto *axis = qobject_cast<QValueAxis *>(m_chart->chart()->axes(Qt::Vertical).value(0))) {
        axis->setRange(0, std::max(5, highest + 1));
        axis->applyNiceNumbers();
    }
    m_shift->setText(Text::tr("今天（%1）：合格 %2 台，不合格 %3 台").arg(m_chartDay.toString(Qt::ISODate)).arg(passedToday).arg(failedToday));
}

void StationWindow::loadToday()
{
    m_chartDay = QDate::currentDate();
    for (int hour = 0; hour < 24; ++hour) {
        m_passSet->replace(hour, 0);
        m_failSet->replace(hour, 0);
    }
    m_shift->setText(Text::tr("今天（%1）：合格 0 台，不合格 0 台").arg(m_chartDay.toString(Qt::ISODate)));
    // Only a file on this machine: a server is not asked from the window's thread.
    RecordTarget target;
    QString error;
    if (!parseRecordUrl(m_record->text().trimmed(), m_mainWindow->store().folder(), &target, &error) || target.isServer()
        || !QFileInfo::exists(target.path))
        return;
    RecordDatabase database(target);
    std::vector<RecordRow> rows;
    RecordFilter filter;
    filter.since = QDateTime(m_chartDay, QTime(0, 0)).toUTC().date();
    if (!database.open(&error) || !database.rows(filter, &rows, &error))
        return;
    for (const RecordRow &row : rows) {
        const QDateTime started = QDateTime::fromString(row.started, Qt::ISODateWithMs);
        if (started.toLocalTime().date() == m_chartDay)
            countDevice(started, row.result == QLatin1String("PASS"));
    }
}

bool StationWindow::exportDay(const QDate &day, const QString &path, QString *error)
{
    RecordTarget target;
    if (!parseRecordUrl(m_record->text().trimmed(), m_mainWindow->store().folder(), &target, error))
        return false;
    if (!target.isServer() && !QFileInfo::exists(target.path)) {
        *error = Text::tr("还没有生产记录：%1 不存在。").arg(target.path);
        return false;
    }
    RecordDatabase database(target);
    std::vector<RecordRow> rows;
    RecordFilter filter;
    filter.since = QDateTime(day, QTime(0, 0)).toUTC().date();
    filter.until = QDateTime(day.addDays(1), QTime(0, 0)).toUTC().date();
    if (!database.open(error) || !database.rows(filter, &rows, error))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = Text::tr("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    QByteArray text = (RecordRow::csvHeader() + QLatin1Char('\n')).toUtf8();
    int count = 0;
    for (const RecordRow &row : rows) {
        if (QDateTime::fromString(row.started, Qt::ISODateWithMs).toLocalTime().date() != day)
            continue;
        text += (row.csvRow() + QLatin1Char('\n')).toUtf8();
        ++count;
    }
    if (file.write(text) != text.size() || !file.commit()) {
        *error = Text::tr("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    note(Text::tr("已导出 %1 的 %2 台设备到 %3。").arg(day.toString(Qt::ISODate)).arg(count).arg(path));
    return true;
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
    QString error;
    if (!exportDay(day, path, &error))
        QMessageBox::critical(this, Text::tr("导出失败"), error);
}

QString StationWindow::verdict() const
{
    return m_verdict->text();
}

QString StationWindow::shownImei() const
{
    return m_imei->text();
}

QString StationWindow::shownWarning() const
{
    return m_warning->text();
}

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
    request.portName = m_mainWindow->currentPortName();
    request.storeFolder = m_mainWindow->store().folder();
    StationPlan plan;
    if (const std::optional<StationSetupProblem> problem = planStation(request, &plan)) {
        static const QHash<StationInput, QString> titles{{StationInput::Pages, Text::tr("写入页面有误")},
                                                         {StationInput::Count, Text::tr("写入页面有误")},
                                                         {StationInput::Record, Text::tr("生产记录地址有误")},
                                                         {StationInput::StationName, Text::tr("工位名称有误")}};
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

    MainWindow *mainWindow = m_mainWindow;
    m_port->setText(Text::tr("串口：%1（在“版本查询”页选择）").arg(plan.portName));
    const QString folder = m_mainWindow->store().folder();
    {
        QMutexLocker locker(&m_stationMutex);
        m_stopAsked = false;
    }
    const QString logPath = plan.logPath;
    const QString recordShown = plan.record.display();
    const QString stationName = plan.stationName;
    const std::vector<const PageSpec *> pages = plan.pages;
    const bool started = m_mainWindow->startExchange([this, plan, folder, mainWindow](SerialPort &port, Clock &clock) {
        SettingsStore store(folder);
        ThreadRenderer renderer(this, [this](const ExchangeEvent &event) { render(event); });
        // Made on this thread: a database connection belongs to the thread that opened it.
        StationSession station(plan, port, clock, store, renderer);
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
        QMutexLocker locker(&m_stationMutex);
        m_station = nullptr;
    });
    if (!started) {
        QMessageBox::critical(this, Text::tr("不能开始"), Text::tr("正在与设备通信，请等这次通信结束后再开始。"));
        return false;
    }
    m_running = true;
    setEditable(false);
    m_warning->clear();
    note(Text::tr("开始：第%1页，%2；生产记录 %3（工位 %4）")
             .arg(pageListText(pages),
                  logPath.isEmpty() ? Text::tr("不写 CSV 记录文件") : Text::tr("CSV 记录文件 ") + logPath,
                  recordShown, stationName));
    return true;
}

void StationWindow::stop()
{
    QMutexLocker locker(&m_stationMutex);
    m_stopAsked = true;
    if (m_station)
        m_station->requestStop();
}

void StationWindow::render(const ExchangeEvent &event)
{
    std::visit(Overloaded{
        [this](const event::WaitingForDevice &) { onWaitingForDevice(); },
        [this](const event::DeviceFound &found) { onDeviceFound(found.sequence, found.imei); },
        [this](const event::PageDone &done) { onPageWritten(pageDisplayName(*done.page), outcomeText(done.result)); },
        [this](const event::DeviceDone &done) { onDeviceFinished(done.record); },
        [this](const event::WaitingForRemoval &waiting) { onWaitingForRemoval(waiting.sequence); },
        [this](const event::LineNotice &notice) { onProblem(notice.message); },
        // The line's port cannot be used; a page write's own port trouble shows in its outcome.
        [this](const event::PortFailed &failed) {
            if (!failed.page)
                onProblem(portOpenErrorMessage(failed.error, failed.port, failed.detail, PortAdvice::Window));
        },
        [](const auto &) {},
    }, event);
}

void StationWindow::onWaitingForDevice()
{
    setVerdict(WaitingText, QStringLiteral("#e0e0e0"));
    m_imei->setText(Text::tr("请接上设备"));
    m_warning->clear();
}

void StationWindow::onDeviceFound(qint64 sequence, const QString &imei)
{
    setVerdict(Text::tr("写入中…"), QStringLiteral("#f0d040"));
    // Every correctly connected device shows the same IMEI: the place in the log tells them apart.
    m_imei->setText(Text::tr("第 %1 台   IMEI %2").arg(sequence).arg(imei));
    m_warning->clear();
    note(Text::tr("发现设备：第 %1 台（IMEI %2）").arg(sequence).arg(imei));
}

void StationWindow::onPageWritten(const QString &page, const QString &outcome)
{
    note(Text::tr("  %1：%2").arg(page, outcome));
}

void StationWindow::onDeviceFinished(const StationRecord &record)
{
    const bool passed = record.passed();
    m_tally.count(record);
    if (passed) {
        setVerdict(QStringLiteral("PASS"), QStringLiteral("#20a040"));
    } else {
        setVerdict(QStringLiteral("FAIL"), QStringLiteral("#d02020"));
        // Which pages, where the technician looks, not only in the log.
        m_warning->setText(Text::tr("第 %1 台未全部写入：%2").arg(record.sequence).arg(failedPagesText(record)));
    }
    m_counts->setText(Text::tr("合格 %1 台   不合格 %2 台").arg(m_tally.passed).arg(m_tally.failed));
    countDevice(record.time, passed);
    note(Text::tr("%1  第 %2 台（%3 秒）")
             .arg(passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
             .arg(record.sequence)
             .arg(double(record.duration.count()) / 1000.0, 0, 'f', 2));
    Q_EMIT deviceFinished(passed, record.imei);
}

void StationWindow::onWaitingForRemoval(qint64 sequence)
{
    note(Text::tr("请取下这台设备（第 %1 台），再接上下一台。").arg(sequence));
}

void StationWindow::onProblem(const QString &message)
{
    m_warning->setText(message);
    note(Text::tr("问题：") + message);
}

void StationWindow::closeEvent(QCloseEvent *event)
{
    // Closing the window ends the line; the device being written keeps its row.
    stop();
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
    // The line has stopped: the big field says so; the last device's verdict stays beside its number.
    const QString last = m_verdict->text();
    if (last == QLatin1String("PASS") || last == QLatin1String("FAIL"))
        m_imei->setText(Text::tr("上一台：%1   %2").arg(m_imei->text(), last));
    setVerdict(Text::tr("已停止"), QStringLiteral("#e0e0e0"));
    note(Text::tr("结束：合格 %1 台，不合格 %2 台。").arg(m_tally.passed).arg(m_tally.failed));
    Q_EMIT finished();
}

void StationWindow::setVerdict(const QString &text, const QString &colour)
{
    m_verdict->setText(text);
    const bool dark = text == QLatin1String("PASS") || text == QLatin1String("FAIL");
    m_verdict->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border-radius: 8px; font-weight: bold")
                                 .arg(colour, dark ? QStringLiteral("white") : QStringLiteral("#303030")));
}

void StationWindow::note(const QString &line)
{
    m_events->appendPlainText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss  ")) + line);
}

void StationWindow::setEditable(bool editable)
{
    m_pages->setEnabled(editable);
    m_log->setEnabled(editable);
    m_record->setEnabled(editable);
    m_stationName->setEnabled(editable);
    m_chooseLog->setEnabled(editable);
    m_start->setEnabled(editable);
    m_stop->setEnabled(!editable);
}

} // namespace gsmalarm
