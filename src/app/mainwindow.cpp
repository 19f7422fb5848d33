#include "app/mainwindow.h"

#include "app/appicon.h"
#include "app/controls.h"
#include "app/helpwindow.h"
#include "app/pageview.h"
#include "app/portfinderpanel.h"
#include "app/portmappanel.h"
#include "app/productioncontrols.h"
#include "app/progresswindow.h"
#include "link/identityquery.h"
#include "link/qtserialport.h"
#include "link/tracingport.h"
#include "link/writetransaction.h"
#include "pages/pages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QProxyStyle>
#include <QTabBar>
#include <QTimer>

namespace gsmalarm {

namespace {

using namespace std::chrono_literals;

constexpr auto BatchPause = 50ms;

// The panels of pages 1 to 7 on Form1, where a page table does not give its own.
const Twips PanelGeometry[7] = {
    {60, 330, 11685, 8250}, {60, 360, 11775, 8295}, {60, 360, 11715, 8280}, {60, 360, 11700, 8280},
    {30, 390, 11730, 8295}, {30, 360, 11715, 8295}, {30, 360, 11715, 8295},
};

const PageSpec &panelPage(int page)
{
    switch (page) {
    case 1: return portPage();
    case 2: return smsCommandsPage();
    case 3: return dtmfPage();
    case 4: return ringRelay8Page();
    case 5: return relayOutputsPage();
    case 6: return smsDataTransferPage();
    default: return alarm1Page();
    }
}

SettingList boundSettings(const PageSpec &page)
{
    SettingList settings = page.settings;
    settings.insert(settings.end(), page.initialValues.begin(), page.initialValues.end());
    return settings;
}

// A page window (Form2, Form5, Form6) or panel from its table, with fallbacks while a table is
// still without its view.
PageWidget *createPage(const PageSpec &page, const QString &fallbackName, const Twips &fallbackGeometry, QWidget *parent,
                       Qt::WindowFlags flags = {})
{
    PageView view = page.view;
    if (view.container.isEmpty())
        view.container = fallbackName;
    if (view.geometry.width == 0 || view.geometry.height == 0)
        view.geometry = fallbackGeometry;
    auto *widget = new PageWidget(view, boundSettings(page), parent, flags);
    widget->setValues(ValueSet::defaults(widget->settings())); // the design state
    return widget;
}

// What a write shows, each call carried to the window's thread.
class WindowWriteFeedback : public WriteFeedback
{
public:
    WindowWriteFeedback(MainWindow *window, QPointer<QAbstractButton> button) : m_window(window), m_button(std::move(button)) {}

    void setWriteButtonEnabled(bool enabled) override
    {
        runOnThreadOf(m_window, [&] {
            if (m_button)
                m_button->setEnabled(enabled);
        });
    }
    void clearIdentity() override { runOnThreadOf(m_window, [&] { m_window->clearIdentity(); }); }
    void showProgress(bool start) override { runOnThreadOf(m_window, [&] { m_window->showProgress(start); }); }
    void showFailure(const QString &title, const QString &text) override
    {
        runOnThreadOf(m_window, [&] { m_window->showMessage(title, text); });
    }
    void showError(const QString &title, const QString &text) override
    {
        runOnThreadOf(m_window, [&] { m_window->showMessage(title, text); });
    }

private:
    MainWindow *m_window;
    QPointer<QAbstractButton> m_button;
};

class WindowIdentityFeedback : public IdentityFeedback
{
public:
    WindowIdentityFeedback(MainWindow *window, QPointer<QAbstractButton> button) : m_window(window), m_button(std::move(button)) {}

    void setQueryButtonEnabled(bool enabled) override
    {
        runOnThreadOf(m_window, [&] {
            if (m_button)
                m_button->setEnabled(enabled);
        });
    }
    void openProgress() override { runOnThreadOf(m_window, [&] { m_window->openIdentityProgress(); }); }
    void setProgressValue(int value) override { runOnThreadOf(m_window, [&] { m_window->setProgressValue(value); }); }
    void closeProgress() override { runOnThreadOf(m_window, [&] { m_window->closeProgress(); }); }
    void setModel(const QString &model) override { runOnThreadOf(m_window, [&] { m_window->setIdentity(&model, nullptr); }); }
    void setImei(const QString &imei) override { runOnThreadOf(m_window, [&] { m_window->setIdentity(nullptr, &imei); }); }
    void showFailure(const QString &title, const QString &text) override
    {
        runOnThreadOf(m_window, [&] { m_window->showMessage(title, text); });
    }
    void showError(const QString &title, const QString &text) override
    {
        runOnThreadOf(m_window, [&] { m_window->showMessage(title, text); });
    }

private:
    MainWindow *m_window;
    QPointer<QAbstractButton> m_button;
};

// The ten tab headers fit the strip's width only with less room around each caption than the
// styles give by default.
class CompactTabStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return 10;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

QStringList MainWindow::tabCaptions()
{
    return {QStringLiteral("版本查询"),     QStringLiteral("短信遥控设置"), QStringLiteral("DTMF遥控设置"),
            QStringLiteral("振铃遥控设置"), QStringLiteral(" 输出设置 "),   QStringLiteral("短信数传设置"),
            QStringLiteral("报警设置 1"),   QStringLiteral("报警设置 2 "),  QStringLiteral("A/D转换板设置"),
            QStringLiteral(" 退    出 ")};
}

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
    , m_portFactory([] { return std::make_unique<QtSerialPort>(); })
    , m_exchange([this]() -> std::unique_ptr<SerialPort> {
        // Called on the exchange's thread; the factory and the trace change only between exchanges.
        std::unique_ptr<SerialPort> port = m_portFactory();
        if (m_traceLog)
            return std::make_unique<TracingPort>(std::move(port), *m_traceLog);
        return port;
    })
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("GSM短信报警器设置软件 V5.3"));
    setWindowIcon(applicationIcon());
    setFixedSize(twipsToPixels(11775), twipsToPixels(8655));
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
    for (const QString &caption : tabCaptions())
        m_tabs->addTab(caption);
    const int tabHeight = m_tabs->sizeHint().height();
    m_tabs->setGeometry(strip.left(), strip.top(), strip.width(), tabHeight);
    m_tabBody = new QFrame(this);
    m_tabBody->setObjectName(QStringLiteral("TabStrip1Body"));
    m_tabBody->setFrameShape(QFrame::StyledPanel);
    m_tabBody->setGeometry(strip.left(), strip.top() + tabHeight - 1, strip.width(), strip.height() - tabHeight + 1);

    for (int page = 1; page <= 7; ++page) {
        const PageSpec &pageSpec = panelPage(page);
        PageWidget *panel = createPage(pageSpec, QStringLiteral("Frame%1").arg(page), PanelGeometry[page - 1], this);
        const Twips &at = pageSpec.view.geometry.width ? pageSpec.view.geometry : PanelGeometry[page - 1];
        panel->move(twipsToPixels(at.left), twipsToPixels(at.top));
        m_panels[page - 1] = panel;
        wireButtons(pageSpec, panel);
    }
    PageWidget *page1 = m_panels[0];
    m_model = page1->control<QLineEdit>(QStringLiteral("Text1"));
    m_imei = page1->control<QLineEdit>(QStringLiteral("Text2"));

    // Start-up, in its order: page 1 shown, Form2 closed, the port number from the options'
    // design state, then the store.
    showPanel(1);
    closePageWindows(true, false);
    m_portNumber = choosePortNumber(page1->values(), m_portNumber);
    m_storeUsable = m_store.prepare() && QFileInfo(m_store.folder()).isWritable();
    for (int page = 1; page <= 7; ++page)
        m_panels[page - 1]->setValues(loadPageValues(m_store, panelPage(page)));
    m_comPortMap.load(m_store);
    rememberStoreGeneration();

    // The devices behind COM1..COM6, beside the options.
    std::array<int, 6> optionTops{};
    for (int index = 0; index < 6; ++index) {
        QWidget *option = page1->control(portOptionName(index + 1));
        optionTops[index] = option ? option->y() : 56 + 20 * index;
    }
    m_portMapPanel = new PortMapPanel(m_comPortMap, optionTops, page1);
    m_portMapPanel->move(twipsToPixels(5340 + 855) + 4, optionTops.front() - 4);
    connect(m_portMapPanel, &PortMapPanel::mapChanged, this, [this] {
        m_store.clearFailure();
        if (!m_comPortMap.save(m_store))
            noteStoreProblem(QStringLiteral("COM口设置：") + m_store.lastFailure()->message());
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

    // Profiles, the traffic trace and the station, in page 1's free lower part.
    m_production = new ProductionControls(this, page1);

    connect(m_tabs, &QTabBar::currentChanged, this, &MainWindow::chooseTab);
    connect(&m_exchange, &ExchangeRunner::finished, this, &MainWindow::endExchange);

    if (!m_storeUsable)
        QTimer::singleShot(0, this, [this] { noteStoreProblem(); });
}

MainWindow::~MainWindow()
{
    if (m_exchange.isBusy()) {
        m_exchange.requestStop();
        m_exchange.waitForFinished();
    }
}

void MainWindow::setPortFactory(SerialPortFactory factory)
{
    m_portFactory = std::move(factory);
}

void MainWindow::reloadFromStore()
{
    for (int page = 1; page <= 7; ++page)
        m_panels[page - 1]->setValues(loadPageValues(m_store, panelPage(page)));
    if (m_alarm2Window)
        m_alarm2Window->setValues(loadPageValues(m_store, alarm2Page()));
    if (m_adBoardWindow)
        m_adBoardWindow->setValues(loadPageValues(m_store, adBoardPage()));
    if (m_ringWindow)
        m_ringWindow->setValues(loadPageValues(m_store, ringRelays1To7Window()));
    rememberStoreGeneration();
}

void MainWindow::rememberStoreGeneration()
{
    m_storeGeneration = m_store.generation();
    m_store.guardAgainstChangesSince(m_storeGeneration);
}

bool MainWindow::reloadIfStoreChangedElsewhere()
{
    const QString now = m_store.generation();
    if (now == m_storeGeneration || !SettingsStore::isForeignGeneration(now))
        return false;
    reloadFromStore();
    showMessage(QStringLiteral("设置已被改变"),
                QStringLiteral("设置文件夹中的设置已被另一个程序改变（例如用命令行导入了设置档案）。\n"
                               "窗口已重新读入这些设置，这次没有写入设备，也没有保存；请检查后再写入。"));
    return true;
}

bool MainWindow::startExchange(ExchangeRunner::Job job)
{
    if (!beginExchange())
        return false;
    if (!m_exchange.start(std::move(job))) {
        setInputsLocked(false);
        return false;
    }
    return true;
}

PageWidget *MainWindow::panel(int page) const
{
    return page >= 1 && page <= 7 ? m_panels[page - 1] : nullptr;
}

void MainWindow::positionNear(QWidget *window, int rightTwips, int belowTwips) const
{
    window->move(pos() + QPoint(twipsToPixels(rightTwips), twipsToPixels(belowTwips)));
}

// Every comparison that matches runs its action; they are independent tests, not a chain.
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
    const QString caption = m_tabs->tabText(index);
    if (caption == QStringLiteral(" 退    出 ")) {
        exitThroughTab();
        return;
    }
    const QStringList captions = tabCaptions();
    for (int page = 1; page <= 6; ++page) {
        if (caption == captions.at(page - 1)) {
            showPanel(page);
            closePageWindows(true, true);
        }
    }
    if (caption == QStringLiteral("A/D转换板设置")) {
        showPanel(0);
        closePageWindows(true, false);
        openPageWindow(9);
        placeAndLoadPageWindow(9);
    }
    if (caption == QStringLiteral("报警设置 1")) {
        showPanel(7);
        closePageWindows(true, true);
    }
    if (caption == QStringLiteral("报警设置 2 ")) {
        showPanel(0);
        openPageWindow(8);
        closePageWindows(false, true);
        placeAndLoadPageWindow(8);
    }
}

void MainWindow::showPanel(int page)
{
    // Show the new one first, so that the page area is never empty in between.
    for (int index = 0; index < 7; ++index) {
        if (index + 1 == page)
            m_panels[index]->show();
    }
    for (int index = 0; index < 7; ++index) {
        if (index + 1 != page)
            m_panels[index]->hide();
    }
}

void MainWindow::closePageWindows(bool alarm2, bool adBoard)
{
    if (alarm2 && m_alarm2Window)
        delete m_alarm2Window;
    if (adBoard && m_adBoardWindow)
        delete m_adBoardWindow;
}

void MainWindow::openPageWindow(int page)
{
    const bool alarm2 = page == 8;
    const PageSpec &pageSpec = alarm2 ? alarm2Page() : adBoardPage();
    QPointer<PageWidget> &slot = alarm2 ? m_alarm2Window : m_adBoardWindow;
    if (!slot) {
        // Borderless and without a task-bar entry, over the page area.
        slot = createPage(pageSpec, alarm2 ? QStringLiteral("Form2") : QStringLiteral("Form6"), {0, 0, 11640, 8295}, this,
                          Qt::Tool | Qt::FramelessWindowHint);
        slot->setWindowIcon(applicationIcon());
        slot->setWindowTitle(m_tabs->tabText(page - 1));
        wireButtons(pageSpec, slot);
    }
    slot->show();
}

void MainWindow::placeAndLoadPageWindow(int page)
{
    PageWidget *window = page == 8 ? m_alarm2Window : m_adBoardWindow;
    if (!window)
        return;
    positionNear(window, 105, 800);
    window->raise();
    window->setValues(loadPageValues(m_store, page == 8 ? alarm2Page() : adBoardPage()));
}

void MainWindow::openHelp()
{
    if (!m_helpWindow) {
        m_helpWindow = new HelpWindow(this);
        QPointer<QAbstractButton> help = m_panels[1]->button(ButtonRole::Help);
        connect(m_helpWindow, &QObject::destroyed, this, [help] {
            if (help)
                help->setEnabled(true);
        });
    }
    m_helpWindow->show();
    positionNear(m_helpWindow, 800, 800);
    m_helpWindow->raise();
    if (QAbstractButton *help = m_panels[1]->button(ButtonRole::Help))
        help->setEnabled(false);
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
    PageWidget *window = createPage(pageSpec, QStringLiteral("Form5"), {0, 0, 11730, 8430}, this, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("第1-7路继电器振铃遥控设置"));
    window->setWindowIcon(applicationIcon());
    window->setFixedSize(window->size());
    m_ringWindow = window;
    wireButtons(pageSpec, window);
    window->setValues(loadPageValues(m_store, pageSpec));
    window->show();
    positionNear(window, 100, 100);
}

void MainWindow::exitThroughTab()
{
    m_store.clearFailure();
    if (!savePageValues(m_store, portPage(), m_panels[0]->values()))
        noteStoreProblem(saveFailureMessage(m_store, portPage()));
    m_exiting = true;
    Q_EMIT exitRequested();
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_exchange.isBusy()) {
        // End the exchange down its own path (port closed, values saved), then close.
        m_closeWhenIdle = true;
        m_exchange.requestStop();
        if (m_openMessage)
            m_openMessage->done(QMessageBox::Ok);
        event->ignore();
        return;
    }
    // All windows go with the main one; the close box saves nothing.
    closePageWindows(true, true);
    for (QWidget *window : {static_cast<QWidget *>(m_ringWindow.data()), static_cast<QWidget *>(m_helpWindow.data()),
                            static_cast<QWidget *>(m_progressWindow.data())}) {
        if (window)
            window->close();
    }
    event->accept();
}

void MainWindow::choosePortDevice(const PortChoice &choice)
{
    if (choice.mapChanged) {
        m_comPortMap.setPath(choice.comNumber, choice.path);
        m_portMapPanel->updatePaths();
        m_store.clearFailure();
        if (!m_comPortMap.save(m_store))
            noteStoreProblem(QStringLiteral("COM口设置：") + m_store.lastFailure()->message());
    }
    // Chosen as a click would choose it; like any port choice it is stored at the exit.
    if (auto *option = m_panels[0]->control<QAbstractButton>(QStringLiteral("Option%1").arg(29 + choice.comNumber)))
        option->setChecked(true);
    m_portMapPanel->setCurrentPort(choice.comNumber);
}

// Part of the link's rule: each chosen option sets the number, none chosen keeps it.
QString MainWindow::choosePort()
{
    m_portNumber = choosePortNumber(m_panels[0]->values(), m_portNumber);
    return m_comPortMap.path(m_portNumber);
}

bool MainWindow::beginExchange()
{
    if (m_exchange.isBusy())
        return false;
    setInputsLocked(true);
    return true;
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

// Nothing may start a second exchange or change the values being sent; painting goes on.
void MainWindow::setInputsLocked(bool locked)
{
    m_tabs->setEnabled(!locked);
    for (PageWidget *panel : m_panels)
        panel->setEnabled(!locked);
    for (QWidget *window : {static_cast<QWidget *>(m_alarm2Window.data()), static_cast<QWidget *>(m_adBoardWindow.data()),
                            static_cast<QWidget *>(m_ringWindow.data())}) {
        if (window)
            window->setEnabled(!locked);
    }
}

void MainWindow::startWrite(const PageSpec &page, PageWidget *widget)
{
    if (reloadIfStoreChangedElsewhere() || !beginExchange())
        return;
    const ValueSet values = widget->values();
    const QString portName = choosePort();
    // Made here: a guard of a widget belongs on the widget's thread.
    const QPointer<QAbstractButton> button = widget->button(ButtonRole::WritePage);
    const QString folder = m_store.folder();
    const QString generation = m_storeGeneration;
    const bool started = m_exchange.start([this, &page, values, portName, button, folder, generation](SerialPort &port, Clock &clock) {
        SettingsStore store(folder);
        store.guardAgainstChangesSince(generation);
        WindowWriteFeedback feedback(this, button);
        const WriteResult result = runWriteTransaction(page, values, portName, port, clock, feedback, store);
        if (!result.saved)
            runOnThreadOf(this, [this, problem = result.saveProblem] { noteStoreProblem(problem); });
    });
    if (!started)
        setInputsLocked(false);
}

void MainWindow::startBatch()
{
    if (reloadIfStoreChangedElsewhere() || !beginExchange())
        return;
    struct PageWrite
    {
        const PageSpec *page;
        ValueSet values;
        QPointer<QAbstractButton> button;
    };
    std::vector<PageWrite> writes;
    for (const PageSpec *page : batchPages()) {
        PageWidget *widget = nullptr;
        for (int index = 1; index < 7; ++index) {
            if (&panelPage(index + 1) == page)
                widget = m_panels[index];
        }
        if (widget)
            writes.push_back({page, widget->values(), widget->button(ButtonRole::WritePage)});
    }
    QPointer<QAbstractButton> batchButton = m_panels[0]->button(ButtonRole::Batch);
    if (batchButton)
        batchButton->setEnabled(false);
    // Every page write takes the port number by the rule, at its own start; nothing can change
    // the options meanwhile, so it is the same for all six.
    const QString portName = choosePort();
    const QString folder = m_store.folder();
    const QString generation = m_storeGeneration;
    m_exchange.start([this, writes, portName, folder, batchButton, generation](SerialPort &port, Clock &clock) {
        SettingsStore store(folder);
        store.guardAgainstChangesSince(generation);
        QString saveProblem;
        for (const PageWrite &write : writes) {
            WindowWriteFeedback feedback(this, write.button);
            const WriteResult result = runWriteTransaction(*write.page, write.values, portName, port, clock, feedback, store);
            if (!result.saved && saveProblem.isEmpty())
                saveProblem = result.saveProblem;
            clock.sleep(BatchPause);
            if (m_exchange.isStopRequested())
                break;
        }
        runOnThreadOf(this, [this, batchButton, saveProblem] {
            if (batchButton)
                batchButton->setEnabled(true);
            if (!saveProblem.isEmpty())
                noteStoreProblem(saveProblem);
        });
    });
}

void MainWindow::startIdentityQuery()
{
    if (!beginExchange())
        return;
    const QString portName = choosePort();
    const QPointer<QAbstractButton> button = m_panels[0]->button(ButtonRole::IdentityQuery);
    m_exchange.start([this, portName, button](SerialPort &port, Clock &clock) {
        WindowIdentityFeedback feedback(this, button);
        runIdentityQuery(portName, port, clock, feedback);
    });
}

void MainWindow::clearIdentity()
{
    if (m_model)
        m_model->clear();
    if (m_imei)
        m_imei->clear();
}

void MainWindow::setIdentity(const QString *model, const QString *imei)
{
    if (model && m_model)
        m_model->setText(*model);
    if (imei && m_imei)
        m_imei->setText(*imei);
}

void MainWindow::showProgress(bool startTimer)
{
    if (!m_progressWindow)
        m_progressWindow = new ProgressWindow(this);
    m_progressWindow->show();
    positionNear(m_progressWindow, 3735, 3495);
    m_progressWindow->raise();
    if (startTimer)
        m_progressWindow->startTimer();
}

void MainWindow::openIdentityProgress()
{
    showProgress(false);
    m_progressWindow->stopTimer(); // the query steps the bar itself
}

void MainWindow::setProgressValue(int value)
{
    if (m_progressWindow)
        m_progressWindow->setValue(value);
}

void MainWindow::closeProgress()
{
    if (m_progressWindow)
        m_progressWindow->close();
}

void MainWindow::showMessage(const QString &title, const QString &text)
{
    if (m_exchange.isStopRequested())
        return; // the window is closing; nobody is there to read it
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("message"));
    m_openMessage = &box;
    box.exec();
}

void MainWindow::noteStoreProblem(const QString &problem)
{
    if (m_storeProblemBox)
        return;
    QString text;
    if (problem.isEmpty()) {
        if (m_storeProblemShown)
            return;
        m_storeProblemShown = true;
        text = QStringLiteral("无法使用保存设置的文件夹：\n%1\n\n本次运行使用出厂默认值，修改和写入的设置在退出后不能保留。"
                              "请检查该文件夹（或环境变量 GSMALARM_STORE_DIR 所指的文件夹）是否可以创建和写入。")
                   .arg(QDir::toNativeSeparators(m_store.folder()));
    } else {
        text = problem + QStringLiteral("\n\n下次启动时这一项仍是原来保存的值。请检查磁盘空间和文件夹权限，然后再保存一次（再写入一次该页即可）。");
    }
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("设置无法保存"), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("storeProblem"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    m_storeProblemBox = box;
}

void setUpApplication()
{
    // The pages are laid out for a 9-point Song face; take a Simplified Chinese face at that size.
    const QStringList preferred = {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                                   QStringLiteral("Droid Sans Fallback")};
    const QStringList available = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    QStringList families;
    for (const QString &family : preferred) {
        if (available.contains(family, Qt::CaseInsensitive))
            families << family;
    }
    if (families.isEmpty() && !available.isEmpty())
        families << available.first();
    QFont font = QApplication::font();
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPixelSize(12);
    QApplication::setFont(font);
    QApplication::setWindowIcon(applicationIcon());
}

} // namespace gsmalarm
