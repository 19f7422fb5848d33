#pragma once

#include "port/tracingport.h"
#include "exchange/profile.h"
#include "work/worker.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QWidget;

namespace gsmalarm {

class CardDialog;
class MainWindow;
class StationWindow;

// Page 1's production controls, in its free lower part: export and import of a settings profile,
// the switch that traces every exchange to a file, and the station window.
class ProductionControls : public QObject
{
    Q_OBJECT
public:
    ProductionControls(MainWindow *window, QWidget *page1);
    ~ProductionControls() override;

    using ProfileDone = std::function<void(const ProfileResult &result)>;
    // The actions behind the buttons, once a file is chosen; the buttons add the file dialog and
    // the message box of the result. The profile is read or written off the window's thread (one
    // of many megabytes takes a while): meanwhile the window paints and its timers tick, while
    // clicks and keys are held back, so that nothing starts beside it. done gets the result on
    // the window's thread when it is there; false, and done is not called, when a profile is
    // being read or written already.
    // An export first saves the pages that differ from the store, so that the profile holds what
    // the pages show; when that fails nothing is exported (done is called at once).
    bool exportProfileTo(const QString &path, ProfileDone done);
    // Asks first when a page shows values not yet saved, which the import would replace; false
    // when the user declines. An import that succeeds reloads every page from the store.
    bool importProfileFrom(const QString &path, ProfileDone done);
    bool isProfileBusy() const { return m_profileWork->isBusy(); }
    // Starts tracing to path (appending) and sets the switch; false with error when it cannot.
    bool startTrace(const QString &path, QString *error);
    void stopTrace();
    bool isTracing() const { return m_trace.isOpen(); }

    StationWindow *openStationWindow();
    // The owner's card of what was written: the stored values, with the values a page starts from at
    // every run (the passphrase) as the page shows them; warns of pages showing values not written.
    CardDialog *openCardDialog();

private:
    void chooseExport();
    void chooseImport();
    void traceSwitched(bool on);
    void checkTrace();
    void showResult(const QString &title, const ProfileResult &result);
    void startProfileWork(std::function<ProfileResult()> work, std::function<void(const ProfileResult &)> finish);
    void profileWorkEnded();

    MainWindow *m_window;
    TraceLog m_trace;
    QCheckBox *m_traceSwitch = nullptr;
    QLabel *m_traceFile = nullptr;
    QString m_reportedTraceFailure;
    QPointer<StationWindow> m_station;
    QPointer<CardDialog> m_card;
    ResultWorker<ProfileResult> *m_profileWork;
    std::function<void(const ProfileResult &)> m_profileFinish;
    std::unique_ptr<QObject> m_inputHold; // while a profile is read or written
};

} // namespace gsmalarm
