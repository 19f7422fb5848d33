#pragma once

#include "record/productionrecord.h"
#include "session/stationsession.h"
#include "work/worker.h"

#include <QDate>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QBarSet;
class QChartView;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QValueAxis;

namespace gsmalarm {

class MainWindow;
struct SerialPortDescription;

namespace stationwindow {
struct DayLoad;
struct DayExport;
} // namespace stationwindow

// The production line in the window: the station of the command line with a verdict large
// enough to read from across the bench, one tile per lane when several ports write at once. It
// writes the pages with the values the window holds (saved to the store first, as a write would)
// and keeps the main window locked while it runs. The day's counts and chart come from the record,
// read off the window's thread.
class StationWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StationWindow(MainWindow *mainWindow);
    ~StationWindow() override;

    void setPages(const QString &pages);
    void setLogPath(const QString &path);
    // --record and --station of the command line: empty URL for the store folder's record.
    void setRecordUrl(const QString &url);
    void setStationName(const QString &name);
    // The ports to write on, as the operator names them (COM1..COM6 through page 1's map, or a
    // device path): two or more write a device each at the same time; none is page 1's port.
    void setPorts(const QStringList &ports);
    QStringList ports() const;
    // The day's counts of every station of the record, or of this station only.
    void setAllStations(bool all);

    // Writes the devices of one day (local time) from the record to path, as `gsmalarmctl record
    // export` prints them, off the window's thread; dayExported tells how it went. False while an
    // export is under way.
    bool exportDay(const QDate &day, const QString &path);
    // The chart's devices per hour of today, PASS or FAIL, and the top of its count axis.
    int chartCount(int hour, bool passed) const;
    int chartTop() const;
    // While the day's counts are being read from the record.
    bool isLoadingDay() const;
    // Rows in this store folder's queue that wait for a record server: -1 when the queue cannot be
    // read. Sends them now, off the window's thread (waitingSent tells the end); false while busy.
    int waitingRows() const { return m_waiting; }
    bool sendWaitingRows();

    // False (with a message box) when an input is wrong or an exchange is running.
    bool start();
    // Ends after the page being written on every lane; the devices' rows are still kept.
    void stop();
    bool isRunning() const { return m_running; }

    // The first tile's: "PASS", "FAIL", the waiting text; its device line; its problem or the
    // pages a FAIL did not write.
    QString verdict() const;
    QString shownImei() const;
    QString shownWarning() const;
    // The tiles, one per lane (one for a single port), in the order of the ports.
    int laneCount() const { return int(m_tiles.size()); }
    QString laneTitle(int lane) const;
    QString laneVerdict(int lane) const;
    QString laneDevice(int lane) const;
    QString laneWarning(int lane) const;
    QWidget *laneTile(int lane) const;
    // The station's totals since it started (every lane together).
    int passCount() const { return m_tally.passed; }
    int failCount() const { return m_tally.failed; }

    // What the station reports, carried here from the station's threads; lane empty for the
    // station as a whole (or its only port).
    void render(const QString &lane, const ExchangeEvent &event);

Q_SIGNALS:
    void deviceFinished(bool passed, const QString &imei);
    void finished();
    void dayLoaded();
    void dayExported(bool ok, const QString &message);
    void waitingSent();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Tile
    {
        QString lane; // as the operator named the port
        QFrame *frame = nullptr;
        QLabel *title = nullptr;
        QLabel *elapsed = nullptr;
        QLabel *verdict = nullptr;
        QLabel *device = nullptr;
        QLabel *warning = nullptr;
        QElapsedTimer since; // running while a device is written
    };
    // A device this window saw finished, until the record's counts hold it.
    struct Finished
    {
        qint64 sequence = 0;
        QDate day;
        int hour = 0;
        bool passed = false;
        QString station;
    };

    void chooseLog();
    void exportDayAsked();
    void addPortChosen(int index);
    void presentPortsRead();
    void buildTiles(const QStringList &lanes);
    Tile *tileFor(const QString &lane);
    void setTileVerdict(Tile &tile, const QString &text, const QString &colour);
    void fitVerdict(Tile &tile);
    void tickElapsed();
    void onDeviceFinished(Tile &tile, const StationRecord &record);
    // The day's counts from the record, on the worker; asked again when asked while it runs.
    void loadDay();
    void readFirst();
    void dayLoadEnded();
    void dayExportEnded();
    void sendEnded();
    void showWaiting();
    void drawChart();
    void scaleCountAxis();
    void exchangeEnded();
    void note(const QString &line);
    void setEditable(bool editable);
    RecordTarget recordTarget(QString *error) const;

    MainWindow *m_mainWindow;
    QLineEdit *m_pages = nullptr;
    QLineEdit *m_log = nullptr;
    QPushButton *m_chooseLog = nullptr;
    QLineEdit *m_ports = nullptr;
    QComboBox *m_addPort = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QWidget *m_tileArea = nullptr;
    std::vector<std::unique_ptr<Tile>> m_tiles;
    int m_verdictPixels = 72; // the verdict's size when it fits its tile
    QLabel *m_stationNotice = nullptr;
    QLabel *m_counts = nullptr;
    QLabel *m_waitingLabel = nullptr;
    QPushButton *m_sendNow = nullptr;
    QPlainTextEdit *m_events = nullptr;
    QLineEdit *m_record = nullptr;
    QLineEdit *m_stationName = nullptr;
    QPushButton *m_exportDay = nullptr;
    QCheckBox *m_allStations = nullptr;
    QChartView *m_chart = nullptr;
    QBarSet *m_passSet = nullptr;
    QBarSet *m_failSet = nullptr;
    QValueAxis *m_countAxis = nullptr;
    QLabel *m_shift = nullptr;
    QTimer m_elapsedTick;
    QTimer m_refresh;

    // The day as the record last told it, and the devices finished here since.
    QDate m_chartDay;
    QString m_chartStation; // empty: every station
    DayHours m_loaded;
    QString m_dayProblem;
    int m_highest = 0; // the most devices of one hour, charted
    std::vector<Finished> m_finishedHere;
    int m_waiting = 0;
    bool m_loadAgain = false;
    bool m_shownBefore = false;
    bool m_readFirstDone = false;
    ResultWorker<stationwindow::DayLoad> *m_dayWork;
    ResultWorker<stationwindow::DayExport> *m_exportWork;
    ResultWorker<QueueSync> *m_sendWork;
    ResultWorker<std::vector<SerialPortDescription>> *m_portsWork;

    bool m_running = false;
    StationTally m_tally;
    // The station while it runs on the exchange's thread, for the stop button.
    QMutex m_stationMutex;
    StationSession *m_station = nullptr;
    bool m_stopAsked = false;
};

} // namespace gsmalarm
