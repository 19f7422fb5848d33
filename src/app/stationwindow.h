#pragma once

#include "session/stationsession.h"

#include <QDate>
#include <QMutex>
#include <QWidget>

class QBarSet;
class QChartView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace gsmalarm {

class MainWindow;

// The production line in the window: the station loop of the command line with a verdict large
// enough to read from across the bench. It writes the pages with the values the window holds
// (saved to the store first, as a write would) and keeps the main window locked while it runs.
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
    // The devices of one day (local time) from the record, as `gsmalarmctl record export` prints
    // them; false with the reason when the record cannot be read or the file written.
    bool exportDay(const QDate &day, const QString &path, QString *error);
    // The chart's devices per hour of today, PASS or FAIL.
    int chartCount(int hour, bool passed) const;
    // False (with a message box) when the page list is wrong or an exchange is running.
    bool start();
    // Ends after the page being written; the device's row is still logged.
    void stop();
    bool isRunning() const { return m_running; }

    QString verdict() const;   // "PASS", "FAIL", or the waiting text
    QString shownImei() const;
    QString shownWarning() const; // the line's problem, or the pages a FAIL did not write
    int passCount() const { return m_tally.passed; }
    int failCount() const { return m_tally.failed; }

    // What the station reports, carried here from the exchange's thread.
    void render(const ExchangeEvent &event);
    void onWaitingForDevice();
    void onDeviceFound(qint64 sequence, const QString &imei);
    void onPageWritten(const QString &page, const QString &outcome);
    void onDeviceFinished(const StationRecord &record);
    void onWaitingForRemoval(qint64 sequence);
    void onProblem(const QString &message);

Q_SIGNALS:
    void deviceFinished(bool passed, const QString &imei);
    void finished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void chooseLog();
    void exportDayAsked();
    // The devices of today already in a record file on this machine go into the counts and the chart.
    void loadToday();
    void countDevice(const QDateTime &started, bool passed);
    void exchangeEnded();
    void setVerdict(const QString &text, const QString &colour);
    void note(const QString &line);
    void setEditable(bool editable);

    MainWindow *m_mainWindow;
    QLineEdit *m_pages = nullptr;
    QLineEdit *m_log = nullptr;
    QPushButton *m_chooseLog = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QLabel *m_port = nullptr;
    QLabel *m_verdict = nullptr;
    QLabel *m_imei = nullptr;
    QLabel *m_warning = nullptr;
    QLabel *m_counts = nullptr;
    QPlainTextEdit *m_events = nullptr;
    QLineEdit *m_record = nullptr;
    QLineEdit *m_stationName = nullptr;
    QPushButton *m_exportDay = nullptr;
    QChartView *m_chart = nullptr;
    QBarSet *m_passSet = nullptr;
    QBarSet *m_failSet = nullptr;
    QLabel *m_shift = nullptr;
    QDate m_chartDay;

    bool m_running = false;
    StationTally m_tally;
    // The station while it runs on the exchange's thread, for the stop button.
    QMutex m_stationMutex;
    StationSession *m_station = nullptr;
    bool m_stopAsked = false;
};

} // namespace gsmalarm
