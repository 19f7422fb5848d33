#include "app/mainwindow.h"
#include "app/languagechoice.h"
#include "text/text.h"

#include "app/appicon.h"
#include "app/controls.h"
#include "app/helpwindow.h"
#include "app/inputrules.h"
#include "app/pageview.h"
#include "app/portfinderpanel.h"
#include "app/portmappanel.h"
#include "app/productioncontrols.h"
#include "app/exchangecontroller.h"
#include "app/progresswindow.h"
#include "app/valuesahead.h"
#include "work/worker.h"
#include "exchange/identityquery.h"
#include "port/qtserialport.h"
#include "port/tracingport.h"
#include "exchange/writetransaction.h"
#include "pages/pages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace gsmalarm {

namespace {

using namespace std::chrono_literals;

// Below the fixed layout: the last exchange's result and the "关于" button.
constexpr int ResultLineHeight = 34;
const QColor ResultGood(0x00, 0x80, 0x00);
const QColor ResultBad(0xd0, 0x00, 0x00);
// Form2 and Form6 lie over the page area as the panels do: 105, 800 from Form1's outer corner
// on a frame of a 4-pixel border and a 25-pixel caption.
constexpr int PageWindowLeft = 45;
constexpr int PageWindowTop = 360;

SettingList boundSettings(const PageSpec &page)
{
    SettingList settings = page.settings;
    settings.insert(settings.end(), page.initialValues.begin(), page.initialValues.end());
    return settings;
}

// A page window (Form2, Form5, Form6) or panel from its table, in its design state.
PageWidget *createPage(const PageSpec &page, QWidget *parent, Qt::WindowFlags flags = {})
{
    auto *widget = new PageWidget(page.view, boundSettings(page), parent, flags);
    widget->setValues(ValueSet::defaults(widget->settings()));
    return widget;
}

} // namespace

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
    , m_panelPages(panelPages(m_windowTabs))
    , m_panels(m_panelPages.size(), nullptr)
    , m_panelValues(m_panelPages.size())
    , m_panelFocusEnds(m_panelPages.size())
    , m_exchange(new ExchangeController(this))
{
    for (std::size_t tab = 0; tab < m_windowTabs.size(); ++tab) {
        if (m_windowTabs.at(tab).shows == WindowTab::Shows::PageWindow) {
            const PageSpec *page = m_windowTabs.at(tab).page;
            m_pageWindows.push_back({page, int(tab), {}, {}, std::make_unique<ValuesAhead>(*page)});
        }
    }
    // The panels' stored values are read and decoded on a thread of their own while the window's
    // widgets are built; nothing below touches the store until they are shown.
    struct StoredPanels
    {
        std::vector<ValueSet> values;
        std::optional<SettingsStore::Failure> unreadable;
    };
    ResultWorker<StoredPanels> stored(QStringLiteral("stored values"));
    stored.start([folder = m_store.folder(), pages = m_panelPages] {
        SettingsStore store(folder);
        StoredPanels panels;
        for (const PageSpec *page : pages) {
            SettingsStore::Loaded<ValueSet> loaded = loadShownValues(store, *page);
            SettingsStore::keepFirst(panels.unreadable, loaded.unreadable);
            panels.values.push_back(std::move(loaded.value));
        }
        return panels;
    });

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Text::tr("GSM短信报警器设置软件 V5.3"));
    // Its icon is the application's (setUpApplication).
    setFixedSize(twipsToPixels(11775), twipsToPixels(8655) + ResultLineHeight);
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
    PageWidget *page1 = ensurePanel(0);
    m_model = page1->control<QLineEdit>(QStringLiteral("Text1"));
    m_imei = page1->control<QLineEdit>(QStringLiteral("Text2"));

    // Start-up, in its order: the first page shown, the page windows closed, the port number from
    // the options' design state, then the store.
    showPanel(m_panelPages.front());
    closePageWindows();
    m_document.choosePort(page1->values());
    {
        StoredPanels panels = *stored.take();
        showValues(page1, *m_panelPages.front(), panels.values.front());
        for (std::size_t index = 1; index < m_panelPages.size(); ++index) {
            const PageSpec &page = *m_panelPages.at(index);
            ValueSet &values = panels.values.at(index);
            nameValuesCut(page, textsLongerThanTheirBoxes(page, boundSettings(page), values));
            m_panelValues.at(index) = std::move(values);
        }
        m_startUnreadable = panels.unreadable;
    }
    SettingsStore::keepFirst(m_startUnreadable, m_document.comPortMap().load(m_store));
    m_document.rememberStoreRead();

    // The devices behind COM1..COM6, beside the options.
    std::array<int, 6> optionTops{};
    for (int index = 0; index < 6; ++index) {
        QWidget *option = page1->control(portOptionName(index + 1));
        optionTops[index] = option ? option->y() : 56 + 20 * index;
    }
    m_portMapPanel = new PortMapPanel(m_document.comPortMap(), optionTops, page1);
    m_portMapPanel->move(twipsToPixels(5340 + 855) + 4, optionTops.front() - 4);
    connect(m_portMapPanel, &PortMapPanel::mapChanged, this, [this] {
        if (QString problem; !m_document.saveComPortMap(&problem))
            m_storeNotices.saveFailed(problem);
    });
    for (int index = 0; index < 6; ++index) {
        if (auto *option = page1->control<QAbstractButton>(portOptionName(index + 1))) {
            connect(option, &QAbstractButton::toggled, this, [this, index](bool chosen) {
                if (chosen)
                    m_portMapPanel->setCurrentPort(index + 1);
            });
            if (option->isChecked())
                m_portMapPanel->setCurrentPort(index + 1);
        }
    }

    // The search for the device's port, in page 1's free left column.
    m_portFinder = new PortFinderPanel(this, page1);
    m_passphraseFocusAfter = lastFocusableWidget(this);

    // Profiles, the traffic trace and the station, in page 1's free lower part.
    m_production = new ProductionControls(this, page1);
    addLanguageChoice(page1);

    // The last exchange's result, under the fixed layout.
    m_result = new QLabel(this);
    m_hint = new QLabel(this);
    m_result->setObjectName(QStringLiteral("result"));
    const int hintWidth = 250;
    m_result->setGeometry(strip.left() + 4, twipsToPixels(8655) + 2, width() - strip.left() - 8 - 60 - hintWidth, ResultLineHeight - 4);
    m_result->setWordWrap(true);
    m_result->setTextFormat(Qt::PlainText);
    m_result->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // What the text box being typed in still takes.
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setGeometry(m_result->geometry().right() + 4, m_result->y(), hintWidth - 4, m_result->height());
    m_hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setStyleSheet(QStringLiteral("color: #505050"));
    auto *about = new QPushButton(Text::tr("关于"), this);
    about->setObjectName(QStringLiteral("about"));
    about->setGeometry(width() - 60, twipsToPixels(8655) + 3, 54, ResultLineHeight - 6);
    connect(about, &QPushButton::clicked, this, &MainWindow::showAbout);

    connect(m_tabs, &QTabBar::currentChanged, this, &MainWindow::chooseTab);
    connect(m_exchange, &ExchangeController::started, this, [this] { setInputsLocked(true); });
    connect(m_exchange, &ExchangeController::finished, this, &MainWindow::endExchange);
    connect(m_exchange, &ExchangeController::identityCleared, this, &MainWindow::clearIdentity);
    connect(m_exchange, &ExchangeController::modelRead, this, [this](const QString &model) { m_model->setText(model); });
    connect(m_exchange, &ExchangeController::imeiRead, this, [this](const QString &imei) { m_imei->setText(imei); });
    connect(m_exchange, &ExchangeController::storeProblem, this, [this](const QString &problem) { m_storeNotices.saveFailed(problem); });
    connect(m_exchange, &ExchangeController::resultChanged, this, &MainWindow::showResult);

    // The boxes about the store and the other panels once the window is up and painted.
    QTimer::singleShot(0, this, &MainWindow::afterStartUp);
    // The page windows read ahead and built, once the window is up: each in an event of its own,
    // the last tab's first.
    QTimer::singleShot(300ms, this, [this] {
        for (PageWindowSlot &slot : m_pageWindows)
            slot.ahead->readAhead(m_store.folder());
        for (auto slot = m_pageWindows.rbegin(); slot != m_pageWindows.rend(); ++slot) {
            QTimer::singleShot(0, this, [this, page = slot->page] {
                if (PageWindowSlot *built = pageWindowSlot(*page); built && !built->window)
                    prepareSparePageWindow(*built);
            });
        }
    });
}

void MainWindow::afterStartUp()
{
    // Shown by now (the program shows it before its event loop runs): wait for its first paint.
    if (isVisible() && m_startUp == StartUp::Building) {
        m_startUp = StartUp::WaitingForPaint;
        QTimer::singleShot(1s, this, &MainWindow::afterFirstPaint); // should no paint come
        return;
    }
    afterFirstPaint();
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_startUp == StartUp::WaitingForPaint)
        QTimer::singleShot(0, this, &MainWindow::afterFirstPaint);
    if (m_startUp != StartUp::Done)
        m_startUp = StartUp::Painted;
}

void MainWindow::afterFirstPaint()
{
    if (m_startUp == StartUp::Done)
        return;
    m_startUp = StartUp::Done;
    // In the order start-up found them: values shown cut, the folder, a file not read.
    m_storeNotices.showCut();
    if (!m_document.isUsable())
        m_storeNotices.saveFailed();
    m_storeNotices.unreadableValues(std::exchange(m_startUnreadable, std::nullopt));
    QTimer::singleShot(0, this, &MainWindow::buildNextPanel);
}

// One panel an event, so that the window never waits for more than one.
void MainWindow::buildNextPanel()
{
    for (std::size_t index = 0; index < m_panels.size(); ++index) {
        if (!m_panels.at(index)) {
            ensurePanel(index);
            QTimer::singleShot(0, this, &MainWindow::buildNextPanel);
            return;
        }
    }
}

PageWidget *MainWindow::ensurePanel(std::size_t index)
{
    PageWidget *&slot = m_panels.at(index);
    if (slot)
        return slot;
    const PageSpec &pageSpec = *m_panelPages.at(index);
    PageWidget *panel = createPage(pageSpec, this);
    applyInputRules(panel, pageSpec, [this](const QString &text) { showHint(text); });
    panel->move(twipsToPixels(pageSpec.view.geometry.left), twipsToPixels(pageSpec.view.geometry.top));
    const int tab = m_tabs->currentIndex();
    panel->setVisible(tab >= 0 && m_windowTabs.at(std::size_t(tab)).page == &pageSpec);
    slot = panel;
    wireButtons(pageSpec, panel);
    // In the tab order where it would be had the panels been built in tab order.
    QWidget *after = nullptr;
    for (std::size_t before = index; before > 0 && !after; --before)
        after = m_panelFocusEnds.at(before - 1);
    m_panelFocusEnds.at(index) = placeInFocusChain(panel, after);
    if (index == 0)
        return panel; // its values come from start-up, which is building it
    if (m_inputsLocked)
        panel->setInputsLocked(true);
    ValueSet &values = m_panelValues.at(index);
    showValues(panel, pageSpec, values);
    values = ValueSet();
    // A value that starts from a setting at every run (the passphrase) has its switch beside it.
    if (!pageSpec.initialValues.empty()) {
        setUpPassphraseChoice(pageSpec, panel);
        if (m_passphraseKeep)
            placeInFocusChain(m_passphraseKeep, m_passphraseFocusAfter);
    }
    return panel;
}

std::optional<std::size_t> MainWindow::panelIndex(const PageSpec &page) const
{
    const auto found = std::find(m_panelPages.begin(), m_panelPages.end(), &page);
    if (found == m_panelPages.end())
        return std::nullopt;
    return std::size_t(found - m_panelPages.begin());
}

MainWindow::~MainWindow()
{
    if (m_exchange->isBusy()) {
        m_exchange->requestStop();
        m_exchange->waitForFinished();
    }
}

void MainWindow::setPortFactory(SerialPortFactory factory)
{
    m_exchange->setPortFactory(std::move(factory));
}

void MainWindow::setTraceLog(TraceLog *log)
{
    m_exchange->setTraceLog(log);
}

bool MainWindow::isExchangeRunning() const
{
    return m_exchange->isBusy();
}

SerialPortFactory MainWindow::exchangePortFactory() const
{
    return m_exchange->portFactory();
}

bool MainWindow::isExchangeStopRequested() const
{
    return m_exchange->isStopRequested();
}

ProgressWindow *MainWindow::progressWindow() const
{
    return m_exchange->progressWindow();
}

QString MainWindow::resultText() const
{
    return m_exchange->resultText();
}

QStringList MainWindow::resultDetails() const
{
    return m_exchange->resultDetails();
}

void MainWindow::showResult(const QString &text, bool ok)
{
    // The whole line, and the batch's page by page, for the pointer.
    const QStringList details = m_exchange->resultDetails();
    const QString tooltip = details.isEmpty() ? text : text + QLatin1Char('\n') + details.join(QLatin1Char('\n'));
    QList<QLabel *> lines = {m_result};
    // The ring window's own write: its result is shown there too, where the user looks.
    if (m_ringWindow && m_exchange->owner() == m_ringWindow.data())
        lines << m_ringWindow->findChild<QLabel *>(QStringLiteral("ringResult"));
    for (QLabel *line : lines) {
        if (!line)
            continue;
        line->setText(fittedText(line, text));
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, ok ? ResultGood : ResultBad);
        line->setPalette(palette);
        line->setToolTip(tooltip);
    }
}

void MainWindow::showAbout()
{
    QMessageBox::about(this, Text::tr("关于"),
                       Text::tr("GSM短信报警器设置软件 V5.3\n\n程序版本 %1\n\n"
                                      "设置GSM报警器：查询型号和IMEI号，写入第1-9页设置，批量写入第2-7页，生产线写入。")
                           .arg(QApplication::applicationVersion().isEmpty() ? QStringLiteral(GSMALARM_VERSION)
                                                                              : QApplication::applicationVersion()));
}

void MainWindow::reloadFromStore()
{
    std::optional<SettingsStore::Failure> unreadable;
    for (std::size_t index = 0; index < m_panelPages.size(); ++index) {
        const PageSpec &page = *m_panelPages.at(index);
        if (PageWidget *panel = m_panels.at(index)) {
            SettingsStore::keepFirst(unreadable, loadValues(panel, page));
        } else { // shown so when it is built
            SettingsStore::Loaded<ValueSet> loaded = loadShownValues(m_store, page);
            SettingsStore::keepFirst(unreadable, loaded.unreadable);
            nameValuesCut(page, textsLongerThanTheirBoxes(page, boundSettings(page), loaded.value));
            m_panelValues.at(index) = std::move(loaded.value);
        }
    }
    for (const PageWindowSlot &slot : m_pageWindows) {
        if (slot.window)
            SettingsStore::keepFirst(unreadable, loadValues(slot.window, *slot.page));
    }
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
    for (std::size_t index = 0; index < m_panelPages.size(); ++index)
        shown.push_back(shownPage(*m_panelPages.at(index), const_cast<MainWindow *>(this)->ensurePanel(index)));
    // "退出本页" hides Form2 or Form6 and drops what it showed; the ring window is gone once closed.
    for (const PageWindowSlot &slot : m_pageWindows) {
        if (slot.window && !slot.window->isHidden())
            shown.push_back(shownPage(*slot.page, slot.window));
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

bool MainWindow::startExchange(ExchangeRunner::Job job)
{
    return m_exchange->startJob(std::move(job));
}

PageWidget *MainWindow::panel(int number) const
{
    // Whatever reaches for a panel finds it built.
    if (number < 1 || std::size_t(number) > m_panels.size())
        return nullptr;
    return const_cast<MainWindow *>(this)->ensurePanel(std::size_t(number - 1));
}

PageWidget *MainWindow::panelOf(const PageSpec &page) const
{
    const std::optional<std::size_t> index = panelIndex(page);
    return index ? const_cast<MainWindow *>(this)->ensurePanel(*index) : nullptr;
}

PageWidget *MainWindow::pageWindow(const PageSpec &page) const
{
    const PageWindowSlot *slot = pageWindowSlot(page);
    return slot ? slot->window.data() : nullptr;
}

PageWidget *MainWindow::alarm2Window() const
{
    return pageWindow(alarm2Page());
}

PageWidget *MainWindow::adBoardWindow() const
{
    return pageWindow(adBoardPage());
}

MainWindow::PageWindowSlot *MainWindow::pageWindowSlot(const PageSpec &page) const
{
    for (const PageWindowSlot &slot : m_pageWindows) {
        if (slot.page == &page)
            return const_cast<PageWindowSlot *>(&slot);
    }
    return nullptr;
}

PageWidget *MainWindow::panelWithButton(ButtonRole role)
{
    for (std::size_t index = 0; index < m_panelPages.size(); ++index) {
        const ControlList &controls = m_panelPages.at(index)->controls();
        if (std::any_of(controls.begin(), controls.end(), [role](const Control &control) { return control.role == role; }))
            return ensurePanel(index);
    }
    return nullptr;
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

// Every comparison that matches runs its action; they are independent tests, not a chain.
// Page 7's passphrase starts from a setting of the tool at every start, the factory one unless the
// user keeps their own: a note says when the factory one is shown, and a switch keeps the one
// shown for the next start. It is saved only as that setting, never with the page's values.
void MainWindow::setUpPassphraseChoice(const PageSpec &page, PageWidget *panel)
{
    const Setting passphraseSetting = page.initialValues.front();
    auto *passphrase = panel->control<QLineEdit>(passphraseSetting.control);
    if (!passphrase)
        return;
    const QString factory = passphraseSetting.defaultValue;

    auto *note = new QLabel(Text::tr("（出厂密语）"), panel);
    note->setObjectName(QStringLiteral("passphraseIsFactory"));
    note->setGeometry(passphrase->geometry().right() + 4, passphrase->y(), panel->width() - passphrase->geometry().right() - 6,
                      passphrase->height());
    note->setStyleSheet(QStringLiteral("color: #a05000"));
    note->setToolTip(Text::tr("这是出厂时的安全密语。写入第7页时，设备的密语会被改成它。"));

    auto *keep = new QCheckBox(Text::tr("下次启动时仍用这个安全密语（只保存在本机）"), panel);
    keep->setObjectName(QStringLiteral("keepPassphrase"));
    keep->setGeometry(twipsToPixels(6120), twipsToPixels(5460), twipsToPixels(5400), twipsToPixels(300));
    keep->setToolTip(Text::tr("不选时，每次启动都显示出厂密语“%1”。").arg(factory));
    keep->setChecked(passphrase->text() != factory);

    const auto update = [this, passphrase, note, keep, passphraseSetting, factory] {
        note->setVisible(passphrase->text() == factory);
        const QString initial = keep->isChecked() ? passphrase->text() : factory;
        QString problem;
        std::optional<SettingsStore::Failure> unreadable;
        if (!m_document.keepInitialValue(passphraseSetting, initial, &problem, &unreadable))
            m_storeNotices.saveFailed(problem);
        m_storeNotices.unreadableValues(unreadable);
    };
    connect(passphrase, &QLineEdit::textChanged, this, update);
    connect(keep, &QCheckBox::toggled, this, update);
    m_passphraseKeep = keep;
    note->setVisible(passphrase->text() == factory);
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

// What the box being typed in still takes, in its own place at the right of the result line: cut
// at its start when it is long (the count stays), whole in the tooltip.
void MainWindow::showHint(const QString &text)
{
    m_hint->setToolTip(text);
    m_hint->setText(m_hint->fontMetrics().elidedText(text, Qt::ElideLeft, m_hint->contentsRect().width()));
}

void MainWindow::chooseTab(int index)
{
    showHint({}); // it spoke of a box on the page left
    // By place, not by caption: the captions are in the language in use.
    if (index < 0 || std::size_t(index) >= m_windowTabs.size())
        return;
    const WindowTab &tab = m_windowTabs.at(std::size_t(index));
    switch (tab.shows) {
    case WindowTab::Shows::Exit:
        exitThroughTab();
        return;
    case WindowTab::Shows::Panel:
        showPanel(tab.page);
        closePageWindows();
        return;
    case WindowTab::Shows::PageWindow:
        if (PageWindowSlot *slot = pageWindowSlot(*tab.page)) {
            showPanel(nullptr);
            openPageWindow(*slot);
            closePageWindows(tab.page);
            placeAndLoadPageWindow(*slot);
        }
        return;
    }
}

void MainWindow::showPanel(const PageSpec *page)
{
    // Show the new one first, so that the page area is never empty in between.
    const std::size_t shown = page ? panelIndex(*page).value_or(m_panels.size()) : m_panels.size();
    if (shown < m_panels.size())
        ensurePanel(shown)->show();
    for (std::size_t index = 0; index < m_panels.size(); ++index) {
        if (index != shown && m_panels.at(index))
            m_panels.at(index)->hide();
    }
}

void MainWindow::closePageWindows(const PageSpec *keep)
{
    // The next opening loads the store again: read ahead for it (nothing is read while the
    // folder has not changed since the last look).
    for (PageWindowSlot &slot : m_pageWindows) {
        if (slot.page == keep || !slot.window)
            continue;
        delete slot.window;
        slot.ahead->readAhead(m_store.folder());
        QTimer::singleShot(0, this, [this, page = slot.page] {
            if (PageWindowSlot *closed = pageWindowSlot(*page))
                prepareSparePageWindow(*closed);
        });
    }
}

PageWidget *MainWindow::buildPageWindow(const PageWindowSlot &slot)
{
    const PageSpec &pageSpec = *slot.page;
    // Borderless, over the page area, and part of Form1: it moves, minimises and closes with it.
    PageWidget *window = createPage(pageSpec, this);
    applyInputRules(window, pageSpec, [this](const QString &text) { showHint(text); });
    window->setWindowTitle(m_tabs->tabText(slot.tab));
    window->setAutoFillBackground(true);
    wireButtons(pageSpec, window);
    return window;
}

// The next opening's window, built in its design state while the window is idle and kept hidden
// (and unnamed, so that nothing takes it for the page shown) until the page is chosen.
void MainWindow::prepareSparePageWindow(PageWindowSlot &slot)
{
    if (slot.spare)
        return;
    slot.spare = buildPageWindow(slot);
    slot.spare->hide();
    slot.spare->setObjectName(QString());
    slot.spare->ensurePolished(); // the style's look of every box, taken now rather than at the opening
}

void MainWindow::openPageWindow(PageWindowSlot &slot)
{
    if (!slot.window) {
        if (slot.spare) {
            slot.window = slot.spare;
            slot.spare = nullptr;
            slot.window->setObjectName(slot.page->view.container);
        } else {
            slot.window = buildPageWindow(slot);
        }
        slot.window->setInputsLocked(m_inputsLocked);
    }
    slot.window->show();
}

void MainWindow::placeAndLoadPageWindow(PageWindowSlot &slot)
{
    PageWidget *window = slot.window;
    if (!window)
        return;
    window->move(twipsToPixels(PageWindowLeft), twipsToPixels(PageWindowTop));
    window->raise();
    const PageSpec &pageSpec = *slot.page;
    ValuesAhead &ahead = *slot.ahead;
    if (const std::optional<ValueSet> readAhead = ahead.take(m_store.folder())) {
        showValues(window, pageSpec, *readAhead);
    } else {
        const QByteArray before = ValuesAhead::folderStamp(m_store.folder());
        const SettingsStore::Loaded<ValueSet> loaded = loadShownValues(m_store, pageSpec);
        ahead.keep(before, loaded.value, loaded.unreadable.has_value(), m_store.folder());
        showValues(window, pageSpec, loaded.value);
        m_storeNotices.unreadableValues(loaded.unreadable);
    }
}

void MainWindow::openHelp()
{
    if (!m_helpWindow) {
        m_helpWindow = new HelpWindow(this);
        PageWidget *panel = panelWithButton(ButtonRole::Help);
        QPointer<QAbstractButton> help = panel ? panel->button(ButtonRole::Help) : nullptr;
        connect(m_helpWindow, &QObject::destroyed, this, [help] {
            if (help)
                help->setEnabled(true);
        });
    }
    m_helpWindow->show();
    positionNear(m_helpWindow, 800, 800);
    m_helpWindow->raise();
    if (PageWidget *panel = panelWithButton(ButtonRole::Help)) {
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
    applyInputRules(window, pageSpec, [this](const QString &text) { showHint(text); });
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
    for (const PageWindowSlot &slot : m_pageWindows)
        delete slot.window;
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
    for (PageWidget *panel : m_panels) {
        if (panel) // one built later takes the lock then
            panel->setInputsLocked(locked);
    }
    for (const PageWindowSlot &slot : m_pageWindows) {
        if (slot.window)
            slot.window->setInputsLocked(locked);
    }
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
    m_storeNotices.nameCut(page, cut, m_startUp == StartUp::Done);
}

} // namespace gsmalarm
