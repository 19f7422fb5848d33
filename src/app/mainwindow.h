#pragma once

#include "app/appearance.h"
#include "app/exchange.h"
#include "app/helpwindow.h"
#include "app/pageview.h"
#include "app/progresswindow.h"
#include "app/storenotices.h"
#include "app/valuesahead.h"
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
class ExchangeController;
class PortFinderPanel;
class PortMapPanel;
struct PortChoice;
class ProductionControls;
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
    void setPortFactory(SerialPortFactory factory);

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
    ProgressWindow *progressWindow() const;                       // Form3, while it is up
    int portNumber() const { return m_document.portNumber(); }
    const ComPortMap &comPortMap() const { return m_document.comPortMap(); }
    bool isStoreUsable() const { return m_document.isUsable(); }
    bool isExchangeRunning() const;
    // The result line under the pages: what the last exchange did.
    QString resultText() const;
    // Page 1's model field: what the last identity query read; empty before one.
    QString deviceModel() const;
    // The last batch's outcome page by page, one line each, as the command line prints them.
    QStringList resultDetails() const;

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
    PageWidget *ensurePanel(std::size_t index);
    std::optional<std::size_t> panelIndex(const PageSpec &page) const;
    void buildNextPanel();
    // The boxes about the store that start-up found, and the panels still to build: once the
    // window is painted (at once when it is not shown).
    void afterStartUp();
    void afterFirstPaint();
    void wireButtons(const PageSpec &page, PageWidget *widget);
    void setUpPassphraseChoice(const PageSpec &page, PageWidget *panel);
    void showHint(const QString &text);
    void chooseTab(int index);
    // Shows page's panel and hides the others; nothing: every panel hidden.
    void showPanel(const PageSpec *page);
    // A page shown in a window of its own, over the page area, while its tab is chosen; built
    // ahead (hidden) for its next opening, its values read ahead on a thread of their own.
    struct PageWindowSlot
    {
        const PageSpec *page = nullptr;
        int tab = 0; // its tab: the window's title
        QPointer<PageWidget> window;
        QPointer<PageWidget> spare; // built ahead, hidden, for the next opening
        std::unique_ptr<ValuesAhead> ahead;
    };
    PageWindowSlot *pageWindowSlot(const PageSpec &page) const;
    void openPageWindow(PageWindowSlot &slot);
    PageWidget *buildPageWindow(const PageWindowSlot &slot);
    void prepareSparePageWindow(PageWindowSlot &slot);
    void placeAndLoadPageWindow(PageWindowSlot &slot);
    // Closes every page window but keep's.
    void closePageWindows(const PageSpec *keep = nullptr);
    // The panel of the page whose table has a button of role.
    PageWidget *panelWithButton(ButtonRole role);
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
    // The page windows' values are read ahead (their windows are built anew at each opening,
    // and with every value at its largest the reading takes the longest).
    std::vector<PageWindowSlot> m_pageWindows;

    QTabBar *m_tabs = nullptr;
    QFrame *m_tabBody = nullptr;
    std::vector<WindowTab> m_windowTabs;
    // The pages shown on panels, in tab order, and their panels once built.
    std::vector<const PageSpec *> m_panelPages;
    std::vector<PageWidget *> m_panels;
    // The stored values of the panels not built yet, shown once they are.
    std::vector<ValueSet> m_panelValues;
    // Where each panel's focusable widgets follow in the tab order: the last focusable widget
    // of the panel before it, as built in tab order; the passphrase switch after the port finder.
    std::vector<QPointer<QWidget>> m_panelFocusEnds;
    QPointer<QWidget> m_passphraseFocusAfter;
    // Start-up up to its first paint: the boxes about the store and pages 2-7 wait for it
    // (afterStartUp, afterFirstPaint); once Done, later boxes come at once.
    enum class StartUp { Building, Painted, WaitingForPaint, Done };
    StartUp m_startUp = StartUp::Building;
    std::optional<SettingsStore::Failure> m_startUnreadable; // a value file start-up could not read
    PortMapPanel *m_portMapPanel = nullptr;
    PortFinderPanel *m_portFinder = nullptr;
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

} // namespace gsmalarm
