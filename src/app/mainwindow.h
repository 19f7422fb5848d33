#pragma once

#include "app/exchange.h"
#include "app/helpwindow.h"
#include "app/pageview.h"
#include "app/progresswindow.h"
#include "port/comportmap.h"
#include "store/settingsstore.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QMessageBox;
class QTabBar;

namespace gsmalarm {

struct PageSpec;
class ExchangeController;
class PortFinderPanel;
class PortMapPanel;
struct PortChoice;
class ProductionControls;
class TraceLog;
class ValuesAhead;

// Form1 "GSM短信报警器设置软件 V5.3": the tab strip, the panels of pages 1 to 7, the windows of
// pages 8 and 9, and every exchange with the device. Start-up runs in the constructor.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static QStringList tabCaptions();

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Tests put a scripted or pty-backed port here; the default is the real serial port.
    void setPortFactory(SerialPortFactory factory);

    QTabBar *tabBar() const { return m_tabs; }
    PageWidget *panel(int page) const; // pages 1 to 7
    PageWidget *alarm2Window() const { return m_alarm2Window; }   // Form2, while page 8 is shown
    PageWidget *adBoardWindow() const { return m_adBoardWindow; } // Form6, while page 9 is shown
    PageWidget *ringWindow() const { return m_ringWindow; }       // Form5
    HelpWindow *helpWindow() const { return m_helpWindow; }       // Form4
    ProgressWindow *progressWindow() const;                       // Form3, while it is up
    int portNumber() const { return m_portNumber; }
    const ComPortMap &comPortMap() const { return m_comPortMap; }
    bool isStoreUsable() const { return m_storeUsable; }
    bool isExchangeRunning() const;
    // The result line under the pages: what the last exchange did.
    QString resultText() const;
    // Page 1's model field: what the last identity query read; empty before one.
    QString deviceModel() const;
    // The last batch's outcome page by page, one line each, as the command line prints them.
    QStringList resultDetails() const;

    // For the production controls on page 1: profiles, the traffic trace, the station.
    SettingsStore &store() { return m_store; }
    ProductionControls *productionControls() const { return m_production; }
    // Every page's values from the store again, as at start-up (after a profile import).
    void reloadFromStore();
    // The pages and windows up now whose values differ from the store's (typed, not yet written),
    // by their display names: what an import or a reload would replace.
    QStringList pagesWithUnsavedValues();
    // Saves those pages as a write saves its page, so that the store holds what the user sees;
    // saved names them. False with problem when a value could not be read or saved, or another
    // program changed the store meanwhile (the pages are then reloaded, as before a write).
    bool saveShownValues(QString *problem, QStringList *saved = nullptr);
    // While set, every exchange's port is traced to log.
    void setTraceLog(TraceLog *log);
    // The device the next exchange uses, by page 1's port rule.
    QString currentPortName() { return choosePort(); }
    // A long exchange (the station), run like a write: inputs locked until it ends.
    bool startExchange(ExchangeRunner::Job job);
    bool isExchangeStopRequested() const;
    // Makes the ports of an exchange that asks several at once, from any thread.
    SerialPortFactory exchangePortFactory() const;
    // Page 1's port as the port finder found it: the COM option chosen and, where needed, its map entry.
    void choosePortDevice(const PortChoice &choice);
    PortFinderPanel *portFinder() const { return m_portFinder; }
    PortMapPanel *portMapPanel() const { return m_portMapPanel; }

Q_SIGNALS:
    // The exit tab has saved the port choice; the program ends.
    void exitRequested();
    void exchangeFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Page's panel, built now if it is not yet (pages 2-7 are built after the first paint, one
    // at a time, or as soon as something reaches for them).
    PageWidget *ensurePanel(int page);
    void buildNextPanel();
    // The boxes about the store that start-up found, and the panels still to build: once the
    // window is painted (at once when it is not shown).
    void afterStartUp();
    void afterFirstPaint();
    void wireButtons(const PageSpec &page, PageWidget *widget);
    void setUpPassphraseChoice();
    void showHint(const QString &text);
    void chooseTab(int index);
    void showPanel(int page);
    void openPageWindow(int page);
    PageWidget *buildPageWindow(int page);
    void prepareSparePageWindow(int page);
    void placeAndLoadPageWindow(int page);
    void closePageWindows(bool alarm2, bool adBoard);
    void openHelp();
    void openRingWindow();
    void exitThroughTab();

    QString choosePort();
    void startWrite(const PageSpec &page, PageWidget *widget);
    void startBatch();
    void startIdentityQuery();
    void endExchange();
    void setInputsLocked(bool locked);
    void clearIdentity();
    void showResult(const QString &text, bool ok);
    void showAbout();
    // A save failed (problem names the value and why), or with no problem: the folder itself
    // cannot be used. One box at a time; it does not hold up the window.
    void noteStoreProblem(const QString &problem = {});
    // A value file could not be read by the last loads: the page shows its default instead. One
    // box at a time, naming the file; it does not hold up the window.
    void noteUnreadableValues();
    // Loads a page's stored values into its widget; a text longer than its box takes is shown
    // cut, and named once in a box (its file stays as it is until the page is saved).
    void loadValues(PageWidget *widget, const PageSpec &page);
    void showValues(PageWidget *widget, const PageSpec &page, const ValueSet &values);
    void noteValuesCut();
    void nameValuesCut(const PageSpec &page, const QStringList &cut);
    struct ShownPage
    {
        const PageSpec *page;
        PageWidget *widget;
    };
    std::vector<ShownPage> shownPages() const;
    std::vector<ShownPage> pagesDifferingFromStore();
    void positionNear(QWidget *window, int rightTwips, int belowTwips) const;

    SettingsStore m_store;
    // The store's generation when the window last read it: another program's change since then
    // (an import from the command line) must not be overwritten by values read before it.
    QString m_storeGeneration;
    void rememberStoreGeneration();
    bool storeChangedElsewhere() const;
    bool reloadIfStoreChangedElsewhere();
    bool m_storeUsable = true;
    bool m_storeProblemShown = false;
    QPointer<QMessageBox> m_storeProblemBox;
    QPointer<QMessageBox> m_readProblemBox;
    QStringList m_cutValues;        // "第9页 …：“L1地址”（Text7）", named in the box
    QSet<QString> m_cutValuesNamed; // page and control of each named once
    QPointer<QMessageBox> m_cutValuesBox;
    ComPortMap m_comPortMap;
    // Pages 8 and 9's values read ahead on a thread of their own (their windows are built anew
    // at each opening, and with every value at its largest the reading takes the longest).
    std::unique_ptr<ValuesAhead> m_alarm2Ahead;
    std::unique_ptr<ValuesAhead> m_adBoardAhead;
    int m_portNumber = 1;

    QTabBar *m_tabs = nullptr;
    QFrame *m_tabBody = nullptr;
    std::array<PageWidget *, 7> m_panels{};
    // The stored values of the panels not built yet, shown once they are.
    std::array<ValueSet, 7> m_panelValues{};
    // Where each panel's focusable widgets follow in the tab order: the last focusable widget
    // of the panel before it, as built in page order; the passphrase switch after the port finder.
    std::array<QPointer<QWidget>, 7> m_panelFocusEnds{};
    QPointer<QWidget> m_passphraseFocusAfter;
    // Start-up up to its first paint: the boxes about the store and pages 2-7 wait for it
    // (afterStartUp, afterFirstPaint); once Done, later boxes come at once.
    enum class StartUp { Building, Painted, WaitingForPaint, Done };
    StartUp m_startUp = StartUp::Building;
    PortMapPanel *m_portMapPanel = nullptr;
    PortFinderPanel *m_portFinder = nullptr;
    QPointer<PageWidget> m_alarm2Window;
    QPointer<PageWidget> m_adBoardWindow;
    QPointer<PageWidget> m_alarm2Spare;  // built ahead, hidden, for the next opening
    QPointer<PageWidget> m_adBoardSpare;
    QPointer<PageWidget> m_ringWindow;
    QPointer<HelpWindow> m_helpWindow;
    QLineEdit *m_model = nullptr; // page 1's Text1
    QLineEdit *m_imei = nullptr;  // page 1's Text2

    QLabel *m_result = nullptr;
    QLabel *m_hint = nullptr;
    QWidget *m_passphraseKeep = nullptr;
    QList<QPointer<QWidget>> m_hiddenWithMe; // windows hidden while Form1 is minimised
    ProductionControls *m_production = nullptr;
    ExchangeController *m_exchange = nullptr;
    bool m_inputsLocked = false;
    bool m_closeWhenIdle = false;
    bool m_exiting = false;
};

// The interface font (a Simplified Chinese one at the old toolkit's 9 points) and the icon.
void setUpApplication();

} // namespace gsmalarm
