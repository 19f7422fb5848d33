#pragma once

#include "app/appearance.h"
#include "app/exchange.h"
#include "app/exchangecontroller.h"
#include "app/helpwindow.h"
#include "app/pageview.h"
#include "app/pagewindows.h"
#include "app/progresswindow.h"
#include "app/startuploader.h"
#include "app/tabpanels.h"
#include "app/storenotices.h"
#include "pages/pages.h"
#include "pages/widgets.h"
#include "session/settingsdocument.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QTabBar;

namespace gsmalarm {

struct PageSpec;
class PortFinderPanel;
class PortMapPanel;
struct PortChoice;
class ProductionControls;
class ResultLine;
class TraceLog;

// Form1 "GSM短信报警器设置软件 V5.3": the tab strip, the panels of pages 1 to 7, the windows of
// pages 8 and 9, and every exchange with the device. Start-up runs in the constructor.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    // The captions of the tabs, in the language in use.
    static QStringList tabCaptions(const std::vector<WindowTab> &tabs = windowTabs());

    explicit MainWindow(QWidget *parent = nullptr);
    // With another tab strip than the pages layer's (tests: a page added to the tables).
    explicit MainWindow(std::vector<WindowTab> tabs, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Tests put a scripted or pty-backed port here; the default is the real serial port.
    void setPortFactory(SerialPortFactory factory) { m_exchange->setPortFactory(std::move(factory)); }

    QTabBar *tabBar() const { return m_tabs; }
    // The panels in the order of their tabs, 1 for the first; the panel that shows page.
    PageWidget *panel(int number) const;
    PageWidget *panelOf(const PageSpec &page) const;
    // A page's own window (Form2, Form6) while its tab is chosen.
    PageWidget *pageWindow(const PageSpec &page) const;
    PageWidget *alarm2Window() const; // Form2
    PageWidget *adBoardWindow() const; // Form6
    PageWidget *ringWindow() const { return m_ringWindow; }       // Form5
    HelpWindow *helpWindow() const { return m_helpWindow; }       // Form4
    ProgressWindow *progressWindow() const { return m_exchange->progressWindow(); } // Form3, while it is up
    int portNumber() const { return m_document.portNumber(); }
    const ComPortMap &comPortMap() const { return m_document.comPortMap(); }
    bool isStoreUsable() const { return m_document.isUsable(); }
    bool isExchangeRunning() const { return m_exchange->isBusy(); }
    // The result line under the pages: what the last exchange did.
    QString resultText() const { return m_exchange->resultText(); }
    // Page 1's model field: what the last identity query read; empty before one.
    QString deviceModel() const;
    // The last batch's outcome page by page, one line each, as the command line prints them.
    QStringList resultDetails() const { return m_exchange->resultDetails(); }

    // For the production controls on page 1: profiles, the traffic trace, the station.
    SettingsStore &store() { return m_store; }
    SettingsDocument &document() { return m_document; }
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
    // Saves what the panels of pages show, as a write would save them, so that an exchange that
    // takes its values from the store (the station) writes what the user sees. False with problem
    // when a value could not be saved.
    bool saveShownPages(const std::vector<const PageSpec *> &pages, QString *problem);
    // While set, every exchange's port is traced to log.
    void setTraceLog(TraceLog *log) { m_exchange->setTraceLog(log); }
    // The device the next exchange uses, by page 1's port rule.
    QString currentPortName() { return choosePort(); }
    // A long exchange (the station), run like a write: inputs locked until it ends.
    bool startExchange(ExchangeRunner::Job job) { return m_exchange->startJob(std::move(job)); }
    bool isExchangeStopRequested() const { return m_exchange->isStopRequested(); }
    // Makes the ports of an exchange that asks several at once, from any thread.
    SerialPortFactory exchangePortFactory() const { return m_exchange->portFactory(); }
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
    // A page's panel (TabPanels), and what a panel built after the first shows.
    PageWidget *buildPanel(const PageSpec &page);
    void fillPanel(PageWidget *panel, const PageSpec &page, const ValueSet &values);
    void wireButtons(const PageSpec &page, PageWidget *widget);
    void chooseTab(int index);
    // A page's own window (PageWindows), its title its tab's caption.
    PageWidget *buildPageWindow(const PageSpec &page, int tab);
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
    // Loads a page's stored values into its widget; a text longer than its box takes is shown
    // cut, and named once in a box (its file stays as it is until the page is saved).
    // Shows the stored values; gives the first value file that could not be read.
    std::optional<SettingsStore::Failure> loadValues(PageWidget *widget, const PageSpec &page);
    void showValues(PageWidget *widget, const PageSpec &page, const ValueSet &values);
    void nameValuesCut(const PageSpec &page, const QStringList &cut);
    // What the panels and the page windows up now show, for the document.
    std::vector<ShownPage> shownPages() const;
    static ShownPage shownPage(const PageSpec &page, const PageWidget *widget);
    void positionNear(QWidget *window, int rightTwips, int belowTwips) const;

    // The store, the port choice and another program's change to the store: what the window
    // shows is read from it and saved through it.
    SettingsDocument m_document;
    SettingsStore &m_store = m_document.store();
    bool reloadIfStoreChangedElsewhere();
    StoreNotices m_storeNotices{this, m_store};

    QTabBar *m_tabs = nullptr;
    QFrame *m_tabBody = nullptr;
    std::vector<WindowTab> m_windowTabs;
    // The pages shown on panels, in tab order, and their panels once built.
    TabPanels *m_panels = nullptr;
    // The passphrase switch follows the port finder in the focus order.
    QPointer<QWidget> m_passphraseFocusAfter;
    PortMapPanel *m_portMapPanel = nullptr;
    PortFinderPanel *m_portFinder = nullptr;
    QPointer<PageWidget> m_ringWindow;
    QPointer<HelpWindow> m_helpWindow;
    QLineEdit *m_model = nullptr; // page 1's Text1
    QLineEdit *m_imei = nullptr;  // page 1's Text2

    ResultLine *m_resultLine = nullptr;
    QWidget *m_passphraseKeep = nullptr;
    QList<QPointer<QWidget>> m_hiddenWithMe; // windows hidden while Form1 is minimised
    ProductionControls *m_production = nullptr;
    ExchangeController *m_exchange = nullptr;
    // Start-up up to its first paint: the boxes about the store and the other panels wait for it.
    StartUpLoader *m_startUp = nullptr;
    // The pages shown in windows of their own (their values read ahead, their windows built ahead).
    PageWindows *m_pageWindows = nullptr;
    bool m_inputsLocked = false;
    bool m_closeWhenIdle = false;
    bool m_exiting = false;
};

} // namespace gsmalarm
