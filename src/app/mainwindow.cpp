#include "app/mainwindow.h"
#include "app/languagechoice.h"
#include "text/text.h"

#include "app/appicon.h"
#include "app/controls.h"
#include "app/helpwindow.h"
#include "app/inputrules.h"
#include "app/passphrasechoice.h"
#include "app/pageview.h"
#include "app/portfinderpanel.h"
#include "app/portmappanel.h"
#include "app/productioncontrols.h"
#include "app/exchangecontroller.h"
#include "app/progresswindow.h"
#include "app/resultline.h"
#include "exchange/writetransaction.h"
#include "pages/pages.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QLabel>
#include <QMoveEvent>
#include <QTabBar>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

namespace gsmalarm {

using namespace std::chrono_literals;

QStringList MainWindow::tabCaptions(const std::vector<WindowTab> &tabs)
{
    QStringList captions;
    for (const WindowTab &tab : tabs)
        captions << shown(tab.caption);
    return captions;
}

MainWindow::MainWindow(QWidget *parent) : MainWindow(windowTabs(), parent) {}


MainWindow::MainWindow(std::vector<WindowTab> tabs, QWidget *parent)
    : QWidget(parent)
    , m_windowTabs(std::move(tabs))
    , m_panels(new TabPanels(
          this, panelPages(m_windowTabs), [this](const PageSpec &page) { return buildPanel(page); },
          [this](PageWidget *panel, const PageSpec &page, const ValueSet &values) { fillPanel(panel, page, values); }))
    , m_exchange(new ExchangeController(this))
    , m_startUp(new StartUpLoader(this, m_storeNotices))
    , m_pageWindows(new PageWindows(
          this, m_windowTabs, m_store, m_storeNotices, [this](const PageSpec &page, int tab) { return buildPageWindow(page, tab); },
          [this](PageWidget *window, const PageSpec &page, const ValueSet &values) { showValues(window, page, values); }))
{
    m_startUp->readPanels(m_store.folder(), m_panels->pages());

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Text::tr("GSM短信报警器设置软件 V5.3"));
    // Its icon is the application's (setUpApplication).
    setFixedSize(twipsToPixels(11775), twipsToPixels(8655) + ResultLine::Height);
    move(twipsToPixels(60), twipsToPixels(345));

    // TabStrip1: the tab headers over a body that the panels cover.
    const QRect strip(twipsToPixels(30), twipsToPixels(30), twipsToPixels(11835), twipsToPixels(8625));
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    auto *tabStyle = new CompactTabStyle;
    tabStyle->setParent(m_tabs);
    m_tabs->setStyle(tabStyle);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideNone);
    for (const QString &caption : tabCaptions(m_windowTabs))
        m_tabs->addTab(caption);
    const int tabHeight = m_tabs->sizeHint().height();
    m_tabs->setGeometry(strip.left(), strip.top(), strip.width(), tabHeight);
    m_tabBody = new QFrame(this);
    m_tabBody->setObjectName(QStringLiteral("TabStrip1Body"));
    m_tabBody->setFrameShape(QFrame::StyledPanel);
    m_tabBody->setGeometry(strip.left(), strip.top() + tabHeight - 1, strip.width(), strip.height() - tabHeight + 1);

    // The first panel now; the others once the window is painted (their values are read now, as
    // the first one's).
    PageWidget *page1 = m_panels->at(0);
    m_model = page1->control<QLineEdit>(QStringLiteral("Text1"));
    m_imei = page1->control<QLineEdit>(QStringLiteral("Text2"));

    // Start-up, in its order: the first page shown, the port number from the options' design
    // state, then the store.
    m_panels->show(m_panels->pages().front());
    m_document.choosePort(page1->values());
    m_panels->keepValues(m_startUp->takePanels([&](const ValueSet &values) { showValues(page1, *m_panels->pages().front(), values); }));
    m_startUp->noteUnreadable(m_document.comPortMap().load(m_store));
    m_document.rememberStoreRead();

    // The devices behind COM1..COM6, beside the options.
    m_portMapPanel = PortMapPanel::besideOptions(m_document.comPortMap(), page1);
    connect(m_portMapPanel, &PortMapPanel::mapChanged, this, [this] {
        if (QString problem; !m_document.saveComPortMap(&problem))
            m_storeNotices.saveFailed(problem);
    });

    // The search for the device's port, in page 1's free left column.
    m_portFinder = new PortFinderPanel(this, page1);
    m_passphraseFocusAfter = lastFocusableWidget(this);

    // Profiles, the traffic trace and the station, in page 1's free lower part.
    m_production = new ProductionControls(this, page1);
    addLanguageChoice(page1);

    // The last exchange's result, under the fixed layout.
    m_resultLine = new ResultLine(this, strip.left());

    connect(m_tabs, &QTabBar::currentChanged, this, &MainWindow::chooseTab);
    connect(m_exchange, &ExchangeController::started, this, [this] { setInputsLocked(true); });
    connect(m_exchange, &ExchangeController::finished, this, &MainWindow::endExchange);
    connect(m_exchange, &ExchangeController::identityCleared, this, &MainWindow::clearIdentity);
    connect(m_exchange, &ExchangeController::modelRead, this, [this](const QString &model) { m_model->setText(model); });
    connect(m_exchange, &ExchangeController::imeiRead, this, [this](const QString &imei) { m_imei->setText(imei); });
    connect(m_exchange, &ExchangeController::storeProblem, this, [this](const QString &problem) { m_storeNotices.saveFailed(problem); });
    connect(m_exchange, &ExchangeController::resultChanged, this, &MainWindow::showResult);

    // The boxes about the store and the other panels once the window is up and painted; the
    // page windows read ahead and built a little later.
    m_startUp->finishAfterFirstPaint(m_document.isUsable(), [this] { m_panels->buildRest(); });
    QTimer::singleShot(300ms, m_pageWindows, &PageWindows::prepareAhead);
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    m_startUp->painted();
}

PageWidget *MainWindow::buildPanel(const PageSpec &page)
{
    PageWidget *panel = createPage(page, this);
    applyInputRules(panel, page, [this](const QString &text) { m_resultLine->showHint(text); });
    panel->move(twipsToPixels(page.view.geometry.left), twipsToPixels(page.view.geometry.top));
    const int tab = m_tabs->currentIndex();
    panel->setVisible(tab >= 0 && m_windowTabs.at(std::size_t(tab)).page == &page);
    wireButtons(page, panel);
    return panel;
}

void MainWindow::fillPanel(PageWidget *panel, const PageSpec &page, const ValueSet &values)
{
    if (m_inputsLocked)
        panel->setInputsLocked(true);
    showValues(panel, page, values);
    // A value that starts from a setting at every run (the passphrase) has its switch beside it.
    if (!page.initialValues.empty()) {
        m_passphraseKeep = addInitialValueChoice(page, panel, m_document, m_storeNotices);
        if (m_passphraseKeep)
            placeInFocusChain(m_passphraseKeep, m_passphraseFocusAfter);
    }
}

MainWindow::~MainWindow()
{
    if (m_exchange->isBusy()) {
        m_exchange->requestStop();
        m_exchange->waitForFinished();
    }
}

void MainWindow::showResult(const QString &text, bool ok)
{
    // The ring window's own write: its result is shown there too, where the user looks.
    QLabel *ringLine = m_ringWindow && m_exchange->owner() == m_ringWindow.data()
        ? m_ringWindow->findChild<QLabel *>(QStringLiteral("ringResult"))
        : nullptr;
    m_resultLine->showResult(text, ok, m_exchange->resultDetails(), ringLine);
}

void MainWindow::reloadFromStore()
{
    std::optional<SettingsStore::Failure> unreadable;
    for (std::size_t index = 0; index < m_panels->size(); ++index) {
        const PageSpec &page = *m_panels->pages().at(index);
        if (PageWidget *panel = m_panels->built().at(index)) {
            SettingsStore::keepFirst(unreadable, loadValues(panel, page));
        } else { // shown so when it is built
            SettingsStore::Loaded<ValueSet> loaded = loadShownValues(m_store, page);
            SettingsStore::keepFirst(unreadable, loaded.unreadable);
            nameValuesCut(page, textsLongerThanTheirBoxes(page, boundSettings(page), loaded.value));
            m_panels->keepValues(index, std::move(loaded.value));
        }
    }
    for (const auto &[page, window] : m_pageWindows->windows())
        SettingsStore::keepFirst(unreadable, loadValues(window, *page));
    if (m_ringWindow)
        SettingsStore::keepFirst(unreadable, loadValues(m_ringWindow, ringRelays1To7Window()));
    m_document.rememberStoreRead();
    m_storeNotices.unreadableValues(unreadable);
}

ShownPage MainWindow::shownPage(const PageSpec &page, const PageWidget *widget)
{
    return {&page, widget->values(), [widget](const ValueSet &stored) { return widget->asShown(stored); }, shownTextLimits(page)};
}

std::vector<ShownPage> MainWindow::shownPages() const
{
    std::vector<ShownPage> shown;
    for (std::size_t index = 0; index < m_panels->size(); ++index)
        shown.push_back(shownPage(*m_panels->pages().at(index), m_panels->at(index)));
    // "退出本页" hides Form2 or Form6 and drops what it showed; the ring window is gone once closed.
    for (const auto &[page, window] : m_pageWindows->windows()) {
        if (!window->isHidden())
            shown.push_back(shownPage(*page, window));
    }
    if (m_ringWindow)
        shown.push_back(shownPage(ringRelays1To7Window(), m_ringWindow));
    return shown;
}

QString MainWindow::deviceModel() const
{
    return m_model ? m_model->text().trimmed() : QString();
}

QStringList MainWindow::pagesWithUnsavedValues()
{
    QStringList pages;
    const std::vector<ShownPage> shown = shownPages();
    const SettingsStore::Loaded<std::vector<const ShownPage *>> differing = m_document.differing(shown);
    for (const ShownPage *page : differing.value)
        pages << pageDisplayName(*page->page);
    m_storeNotices.unreadableValues(differing.unreadable);
    return pages;
}

bool MainWindow::saveShownValues(QString *problem, QStringList *saved)
{
    switch (m_document.saveDiffering(shownPages(), problem, saved)) {
    case SettingsDocument::SaveOutcome::Saved:
        return true;
    case SettingsDocument::SaveOutcome::ChangedElsewhere:
        reloadFromStore();
        *problem = Text::tr("设置文件夹中的设置已被另一个程序改变（例如用命令行导入了设置档案）。"
                                  "窗口已重新读入这些设置，页面上原来的改动没有保存；请检查后再试。");
        return false;
    case SettingsDocument::SaveOutcome::Failed:
        return false;
    }
    return false;
}

bool MainWindow::reloadIfStoreChangedElsewhere()
{
    if (!m_document.changedElsewhere())
        return false;
    reloadFromStore();
    m_exchange->showMessage(Text::tr("设置已被改变"),
                Text::tr("设置文件夹中的设置已被另一个程序改变（例如用命令行导入了设置档案）。\n"
                               "窗口已重新读入这些设置，这次没有写入设备，也没有保存；请检查后再写入。"));
    return true;
}

PageWidget *MainWindow::panel(int number) const
{
    // Whatever reaches for a panel finds it built.
    if (number < 1 || std::size_t(number) > m_panels->size())
        return nullptr;
    return m_panels->at(std::size_t(number - 1));
}

PageWidget *MainWindow::panelOf(const PageSpec &page) const
{
    return m_panels->of(page);
}

PageWidget *MainWindow::pageWindow(const PageSpec &page) const
{
    return m_pageWindows->window(page);
}

PageWidget *MainWindow::alarm2Window() const
{
    return pageWindow(alarm2Page());
}

PageWidget *MainWindow::adBoardWindow() const
{
    return pageWindow(adBoardPage());
}

bool MainWindow::saveShownPages(const std::vector<const PageSpec *> &pages, QString *problem)
{
    std::vector<ShownPage> shown;
    for (const PageSpec *page : pages) {
        // The port choice is saved at the exit only.
        if (const PageWidget *panel = page != &portPage() ? panelOf(*page) : nullptr)
            shown.push_back(shownPage(*page, panel));
    }
    return m_document.savePages(shown, problem);
}

void MainWindow::positionNear(QWidget *window, int rightTwips, int belowTwips) const
{
    window->move(pos() + QPoint(twipsToPixels(rightTwips), twipsToPixels(belowTwips)));
}

// What each button of a page or window does, as its table declares.
void MainWindow::wireButtons(const PageSpec &page, PageWidget *widget)
{
    const auto wire = [&](ButtonRole role, auto action) {
        if (QAbstractButton *button = widget->button(role))
            connect(button, &QAbstractButton::clicked, widget, action);
    };
    wire(ButtonRole::WritePage, [this, &page, widget] { startWrite(page, widget); });
    wire(ButtonRole::IdentityQuery, [this] { startIdentityQuery(); });
    wire(ButtonRole::Batch, [this] { startBatch(); });
    wire(ButtonRole::Help, [this] { openHelp(); });
    wire(ButtonRole::RingWindow, [this] { openRingWindow(); });
    // "退出本页" unloads the window without saving; the next opening loads the store again.
    wire(ButtonRole::ClosePage, [widget] { widget->close(); });
}

void MainWindow::chooseTab(int index)
{
    m_resultLine->showHint({}); // it spoke of a box on the page left
    // By place, not by caption: the captions are in the language in use.
    if (index < 0 || std::size_t(index) >= m_windowTabs.size())
        return;
    const WindowTab &tab = m_windowTabs.at(std::size_t(index));
    switch (tab.shows) {
    case WindowTab::Shows::Exit:
        exitThroughTab();
        return;
    case WindowTab::Shows::Panel:
        m_panels->show(tab.page);
        m_pageWindows->close();
        return;
    case WindowTab::Shows::PageWindow:
        if (m_pageWindows->holds(*tab.page)) {
            m_panels->show(nullptr);
            m_pageWindows->open(*tab.page, m_inputsLocked);
        }
        return;
    }
}

PageWidget *MainWindow::buildPageWindow(const PageSpec &page, int tab)
{
    // Borderless, over the page area, and part of Form1: it moves, minimises and closes with it.
    PageWidget *window = createPage(page, this);
    applyInputRules(window, page, [this](const QString &text) { m_resultLine->showHint(text); });
    window->setWindowTitle(m_tabs->tabText(tab));
    window->setAutoFillBackground(true);
    wireButtons(page, window);
    return window;
}

void MainWindow::openHelp()
{
    if (!m_helpWindow) {
        m_helpWindow = new HelpWindow(this);
        PageWidget *panel = m_panels->withButton(ButtonRole::Help);
        QPointer<QAbstractButton> help = panel ? panel->button(ButtonRole::Help) : nullptr;
        connect(m_helpWindow, &QObject::destroyed, this, [help] {
            if (help)
                help->setEnabled(true);
        });
    }
    m_helpWindow->show();
    positionNear(m_helpWindow, 800, 800);
    m_helpWindow->raise();
    if (PageWidget *panel = m_panels->withButton(ButtonRole::Help)) {
        if (QAbstractButton *help = panel->button(ButtonRole::Help))
            help->setEnabled(false);
    }
}

void MainWindow::openRingWindow()
{
    if (m_ringWindow) {
        m_ringWindow->show();
        m_ringWindow->raise();
        m_ringWindow->activateWindow();
        positionNear(m_ringWindow, 100, 100);
        return;
    }
    const PageSpec &pageSpec = ringRelays1To7Window();
    PageWidget *window = createPage(pageSpec, this, Qt::Window);
    applyInputRules(window, pageSpec, [this](const QString &text) { m_resultLine->showHint(text); });
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(Text::tr("第1-7路继电器振铃遥控设置"));
    window->setWindowIcon(applicationIcon());
    window->setFixedSize(window->size());
    m_ringWindow = window;
    // The result of the window's own write, in its free lower left corner.
    auto *result = new QLabel(window);
    result->setObjectName(QStringLiteral("ringResult"));
    result->setGeometry(twipsToPixels(240), twipsToPixels(7380), twipsToPixels(7200), twipsToPixels(510));
    result->setWordWrap(true);
    result->setTextFormat(Qt::PlainText);
    result->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    wireButtons(pageSpec, window);
    window->setInputsLocked(m_inputsLocked);
    const std::optional<SettingsStore::Failure> unreadable = loadValues(window, pageSpec);
    window->show();
    positionNear(window, 100, 100);
    m_storeNotices.unreadableValues(unreadable);
}

void MainWindow::exitThroughTab()
{
    if (QString problem; !m_document.savePages({shownPage(portPage(), panelOf(portPage()))}, &problem))
        m_storeNotices.saveFailed(problem);
    m_exiting = true;
    Q_EMIT exitRequested();
    close();
}

// The windows placed relative to Form1 keep their place when it moves.
void MainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    const QPoint delta = event->pos() - event->oldPos();
    for (QWidget *window : {static_cast<QWidget *>(m_ringWindow.data()), static_cast<QWidget *>(m_helpWindow.data()),
                            static_cast<QWidget *>(m_exchange->progressWindow())}) {
        if (window && window->isVisible())
            window->move(window->pos() + delta);
    }
}

// Minimised, Form1 takes its windows with it, and brings them back with it.
void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const QList<QWidget *> windows = {m_ringWindow.data(), m_helpWindow.data()};
    if (isMinimized()) {
        for (QWidget *window : windows) {
            if (window && window->isVisible()) {
                window->hide();
                m_hiddenWithMe.append(window);
            }
        }
    } else {
        for (const QPointer<QWidget> &window : std::as_const(m_hiddenWithMe)) {
            if (window)
                window->show();
        }
        m_hiddenWithMe.clear();
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_exchange->isBusy()) {
        // End the exchange down its own path (port closed, values saved), then close.
        m_closeWhenIdle = true;
        m_exchange->requestStop();
        event->ignore();
        return;
    }
    // All windows go with the main one; the close box saves nothing. Nothing is read ahead or
    // built for a next opening.
    m_pageWindows->closeForGood();
    for (QWidget *window : {static_cast<QWidget *>(m_ringWindow.data()), static_cast<QWidget *>(m_helpWindow.data()),
                            static_cast<QWidget *>(m_exchange->progressWindow())}) {
        if (window)
            window->close();
    }
    event->accept();
}

void MainWindow::choosePortDevice(const PortChoice &choice)
{
    if (choice.mapChanged) {
        m_document.comPortMap().setPath(choice.comNumber, choice.path);
        m_portMapPanel->updatePaths();
        if (QString problem; !m_document.saveComPortMap(&problem))
            m_storeNotices.saveFailed(problem);
    }
    // Chosen as a click would choose it; like any port choice it is stored at the exit.
    if (auto *option = panelOf(portPage())->control<QAbstractButton>(portOptionName(choice.comNumber)))
        option->setChecked(true);
    m_portMapPanel->setCurrentPort(choice.comNumber);
}

// Part of the link's rule: each chosen option sets the number, none chosen keeps it.
QString MainWindow::choosePort()
{
    return m_document.choosePort(panelOf(portPage())->values());
}

void MainWindow::endExchange()
{
    setInputsLocked(false);
    Q_EMIT exchangeFinished();
    if (m_closeWhenIdle) {
        m_closeWhenIdle = false;
        close();
    }
}

// Nothing may start a second exchange or change the values being sent; the tabs, the labels, the
// help and the windows can still be looked at.
void MainWindow::setInputsLocked(bool locked)
{
    m_inputsLocked = locked;
    for (PageWidget *panel : m_panels->built()) {
        if (panel) // one built later takes the lock then
            panel->setInputsLocked(locked);
    }
    m_pageWindows->setInputsLocked(locked);
    if (m_ringWindow)
        m_ringWindow->setInputsLocked(locked);
    m_portMapPanel->setEnabled(!locked);
    for (const char *name : {"traceSwitch", "exportProfile", "importProfile", "openStation"}) {
        if (auto *control = panelOf(portPage())->findChild<QWidget *>(QLatin1String(name)))
            control->setEnabled(!locked);
    }
}

void MainWindow::startWrite(const PageSpec &page, PageWidget *widget)
{
    if (m_exchange->isBusy() || reloadIfStoreChangedElsewhere())
        return;
    m_exchange->setOwner(widget->window());
    m_exchange->startWrite({&page, widget->values()}, choosePort(), m_store.folder(), m_document.generationRead());
}

void MainWindow::startBatch()
{
    if (m_exchange->isBusy() || reloadIfStoreChangedElsewhere())
        return;
    std::vector<PageWrite> writes;
    for (const PageSpec *page : batchPages()) {
        if (PageWidget *shown = panelOf(*page))
            writes.push_back({page, shown->values()});
    }
    // Every page write takes the port number by the rule, at its own start; nothing can change
    // the options meanwhile, so it is the same for all six.
    m_exchange->startBatch(writes, choosePort(), m_store.folder(), m_document.generationRead());
}

void MainWindow::startIdentityQuery()
{
    if (m_exchange->isBusy())
        return;
    m_exchange->startIdentityQuery(choosePort());
}

void MainWindow::clearIdentity()
{
    if (m_model)
        m_model->clear();
    if (m_imei)
        m_imei->clear();
}

std::optional<SettingsStore::Failure> MainWindow::loadValues(PageWidget *widget, const PageSpec &page)
{
    SettingsStore::Loaded<ValueSet> loaded = loadShownValues(m_store, page);
    showValues(widget, page, loaded.value);
    return std::move(loaded.unreadable);
}

void MainWindow::showValues(PageWidget *widget, const PageSpec &page, const ValueSet &values)
{
    nameValuesCut(page, widget->setValues(values));
}

void MainWindow::nameValuesCut(const PageSpec &page, const QStringList &cut)
{
    // Once the window is up, as the other boxes about the store.
    m_storeNotices.nameCut(page, cut, m_startUp->isDone());
}

} // namespace gsmalarm
