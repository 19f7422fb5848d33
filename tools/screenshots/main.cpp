// gsmalarm-screenshots: renders every page and window of the settings window, with factory values,
// into PNG files. Runs against a temporary store, so the user's values are neither shown nor touched.
// A tool of the source tree, not installed.
#include "app/helpwindow.h"
#include "app/mainwindow.h"
#include "app/pageview.h"
#include "app/progresswindow.h"
#include "app/stationwindow.h"
#include "exchange/identityquery.h"
#include "exchange/messages.h"
#include "exchange/writetransaction.h"
#include "pages/pages.h"
#include "record/productionrecord.h"
#ifdef GSMALARM_SCREENSHOTS_LANES
#include "sim/simulatedport.h"
#endif
#include "text/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QMessageBox>
#include <QPainter>
#include <QTabBar>
#include <QTemporaryDir>

#include <cstdio>

namespace gsmalarm {

namespace {

void settle()
{
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
}

bool save(const QPixmap &pixmap, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!pixmap.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// A window as a desktop shows it: under a plain title bar unless it is borderless. The offscreen
// platform draws no frames; the bar stands in for the frame that window placements count from.
constexpr int TitleBarHeight = 30;

QPixmap framed(QWidget *window)
{
    const QPixmap content = window->grab();
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return content;
    QPixmap picture(content.width(), content.height() + TitleBarHeight);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, picture.width(), TitleBarHeight), QColor(0x3a, 0x5f, 0x9a));
    painter.drawPixmap(QRect(6, 7, 16, 16), window->windowIcon().pixmap(16, 16));
    painter.setPen(Qt::white);
    painter.drawText(QRect(28, 0, picture.width() - 28, TitleBarHeight), Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
    painter.drawPixmap(0, TitleBarHeight, content);
    return picture;
}

// The main window with a window of its own laid over it where it stands.
QPixmap composite(QWidget *main, QWidget *over)
{
    QPixmap picture = framed(main);
    if (over) {
        QPainter painter(&picture);
        painter.drawPixmap(over->pos() - main->pos(), framed(over));
    }
    return picture;
}

QPixmap messagePicture(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.show();
    settle();
    return framed(&box);
}

// A device that answers every frame at once (with as many bytes as it got), so that a write can be shown as a user sees it.
class AnsweringPort : public SerialPort
{
public:
    void setPortName(const QString &name) override { m_name = name; }
    QString portName() const override { return m_name; }
    bool open(PortOpenError *, QString *) override { return m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    bool output(const QByteArray &bytes) override
    {
        m_waiting = int(bytes.size()); // page 9 waits for a reply as long as its frame
        return true;
    }
    int inBufferCount() override { return m_waiting; }
    QByteArray input(int maxBytes) override
    {
        const int count = qMin(maxBytes, m_waiting);
        m_waiting -= count;
        return QByteArray(count, '\x01');
    }
    // The reply is there as soon as the frame is sent.
    bool waitForInput(std::chrono::milliseconds) override { return false; }

private:
    QString m_name;
    bool m_open = false;
    int m_waiting = 0;
};

#ifdef GSMALARM_SCREENSHOTS_LANES
// The adapters of a gang station, told apart by the device path COM1..COM4 lead to: a device that
// answers at once, one that answers slowly (still being written when the picture is taken), one
// that never answers page 6, and none at all.
std::optional<sim::Options> laneDevice(const QString &name)
{
    const QString lane = name.right(1);
    if (lane == QLatin1String("3"))
        return std::nullopt;
    sim::Options options;
    if (lane == QLatin1String("1")) {
        for (const int page : {0x35, 0x36, 0x37})
            options.byCode[page].lateMs = 500;
    }
    if (lane == QLatin1String("2"))
        options.byCode[0x32].silent = true;
    return options;
}
#endif

template<typename Condition>
void waitFor(Condition done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

} // namespace

int renderScreenshots(const QString &folder)
{
    QTemporaryDir store;
    if (!store.isValid() || !QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot prepare %s\n", qPrintable(folder));
        return 1;
    }
    qputenv("GSMALARM_STORE_DIR", store.path().toLocal8Bit());

    MainWindow window;
    window.show();
    settle();
    bool ok = true;
    for (int tab = 0; tab < 9; ++tab) {
        window.tabBar()->setCurrentIndex(tab);
        settle();
        // Pages 8 and 9 are part of the main window's picture.
        ok = save(framed(&window), folder, QStringLiteral("page%1").arg(tab + 1)) && ok;
    }

    window.tabBar()->setCurrentIndex(1);
    settle();
    if (auto *help = window.panel(2)->findChild<QAbstractButton *>(QStringLiteral("Command3"))) {
        help->click();
        settle();
        if (window.helpWindow()) {
            ok = save(framed(window.helpWindow()), folder, QStringLiteral("form4-help")) && ok;
            window.helpWindow()->close();
        }
    }
    window.tabBar()->setCurrentIndex(3);
    settle();
    if (auto *ring = window.panel(4)->findChild<QAbstractButton *>(QStringLiteral("Command4"))) {
        ring->click();
        settle();
        if (window.ringWindow()) {
            ok = save(framed(window.ringWindow()), folder, QStringLiteral("form5-ring")) && ok;
            window.ringWindow()->close();
        }
    }

    window.tabBar()->setCurrentIndex(0);
    {
        ProgressWindow progress(&window);
        progress.setAttribute(Qt::WA_DeleteOnClose, false);
        progress.setValue(6);
        progress.show();
        progress.move(window.pos() + QPoint(249, 233));
        settle();
        ok = save(framed(&progress), folder, QStringLiteral("form3-progress")) && ok;
        ok = save(composite(&window, &progress), folder, QStringLiteral("form3-progress-over-page1")) && ok;
    }

    // A write of page 9 as the user sees it: the progress window through the device's pause, then
    // the result line.
    window.setPortFactory([] { return std::make_unique<AnsweringPort>(); });
    window.tabBar()->setCurrentIndex(8);
    settle();
    if (PageWidget *page9 = window.adBoardWindow()) {
        if (QAbstractButton *write = page9->button(ButtonRole::WritePage)) {
            // Any box the write opens is reported and closed, so that the tool never waits on it.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
                    box->done(QMessageBox::Ok);
                }
            });
            closer.start(50);
            write->click();
            waitFor([&] { return window.progressWindow() && window.progressWindow()->isVisible(); }, 2000);
            waitFor([] { return false; }, 700);
            if (window.progressWindow())
                ok = save(composite(&window, window.progressWindow()), folder, QStringLiteral("page9-writing")) && ok;
            waitFor([&] { return !window.isExchangeRunning(); }, 10000);
            settle();
            ok = save(framed(&window), folder, QStringLiteral("page9-written")) && ok;
        }
    }
    window.tabBar()->setCurrentIndex(0);
    settle();

    // The station window over a morning's record: devices from 08:00 on, a few failed.
    {
        ProductionRecord record(RecordTarget{RecordTarget::Kind::StoreFolder, storeRecordPath(store.path())}, store.path(),
                                QStringLiteral("line-3"));
        QString error;
        ok = record.open(&error) && ok;
        const QDateTime morning(QDate::currentDate(), QTime(8, 0));
        const int perHour[] = {38, 44, 41, 29, 12};
        StationRecord last;
        for (int hour = 0; hour < 5; ++hour) {
            for (int device = 0; device < perHour[hour]; ++device) {
                StationRecord row;
                row.sequence = record.nextSequence();
                row.time = morning.addSecs(hour * 3600 + device * 80);
                row.finished = row.time.addMSecs(1570);
                row.duration = std::chrono::milliseconds(1570);
                row.imei = expectedImei();
                row.pages = batchPages();
                const bool failed = (device * 7 + hour) % 23 == 0;
                for (std::size_t page = 0; page < row.pages.size(); ++page)
                    row.outcomes.push_back(failed && page == 3 ? WriteOutcome::Unanswered : WriteOutcome::Answered);
                row.valuesHash = QStringLiteral("208923a7").repeated(8);
                last = row;
                // The last device is the one the window has just finished.
                if (hour < 4 || device + 1 < perHour[4])
                    ok = record.keep(row, &error) && ok;
            }
        }
        StationWindow station(&window);
        station.setStationName(QStringLiteral("line-3"));
        // The default file name, in the language shown.
        station.setLogPath(QStringLiteral("/home/line/") + Text::tr("gsmalarm-生产记录.csv"));
        station.show();
        settle();
        station.render(QString(), event::DeviceFound{last.sequence, last.imei});
        station.render(QString(), event::DeviceDone{last});
        settle();
        ok = save(framed(&station), folder, QStringLiteral("station")) && ok;
    }

#ifdef GSMALARM_SCREENSHOTS_LANES
    // The gang station at one moment of its run, four adapters behind COM1 to COM4: a device
    // written, one being written, one failed, and an adapter not plugged in.
    {
        window.setPortFactory([] { return std::make_unique<sim::AdapterPort>(laneDevice); });
        StationWindow station(&window);
        station.setStationName(QStringLiteral("line-3"));
        station.setLogPath(QStringLiteral("/home/line/") + Text::tr("gsmalarm-生产记录.csv"));
        // No CSV log beside the record here: its folder would be this tool's temporary one.
        station.setLogPath(QString());
        station.setPorts({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")});
        station.show();
        settle();
        if (station.start()) {
            waitFor([&] { return station.laneVerdict(0) == QLatin1String("PASS") && station.laneVerdict(2) == QLatin1String("FAIL"); }, 30000);
            settle();
            ok = save(framed(&station), folder, QStringLiteral("station-lanes")) && ok;
            station.stop();
            waitFor([&] { return !window.isExchangeRunning(); }, 60000);
        } else {
            ok = false;
        }
    }
#endif

    ok = save(messagePicture(&window, writeFailureTitle(), writeFailureText(PortAdvice::Window)), folder, QStringLiteral("message-write-failure")) && ok;
    ok = save(messagePicture(&window, identityFailureTitle(), identityFailureText(PortAdvice::Window)), folder,
              QStringLiteral("message-identity-failure")) && ok;
    settle();
    return ok ? 0 : 1;
}

} // namespace gsmalarm

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gsmalarm"));
    QApplication::setApplicationVersion(QStringLiteral(GSMALARM_VERSION));
    // gsmalarm-screenshots OUTPUT_DIR [LANG]: the window in Chinese, or in the language named.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 2) {
        const std::optional<gsmalarm::Language> language = gsmalarm::languageNamed(arguments.at(2));
        if (!language || !gsmalarm::useLanguage(*language))
            return 2;
    }
    gsmalarm::setUpApplication();
    return gsmalarm::renderScreenshots(arguments.value(1, QStringLiteral("docs/screenshots")));
}
