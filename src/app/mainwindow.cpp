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
#include "exchange/identityquery.h"
#include "port/qtserialport.h"
#include "port/tracingport.h"
#include "exchange/writetransaction.h"
#include "pages/pages.h"
#include "print/symbolfont.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QCheckBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPushButton>
#include <QProxyStyle>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <future>
#include <optional>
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

// A page window (Form2, Form5, Form6) or panel from its table, in its design state.
PageWidget *createPage(const PageSpec &page, QWidget *parent, Qt::WindowFlags flags = {})
{
    auto *widget = new PageWidget(page.view, boundSettings(page), parent, flags);
    widget->setValues(ValueSet::defaults(widget->settings()));
    return widget;
}

// A result as the result line shows it: on the lines its height holds, the last of them cut short
// when the text goes on (a result can name every page, or carry a whole port message). Lines break
// after a comma, an enumeration comma, a colon or a blank, never inside "第7页成功"; only a piece
// wider than the line is broken where it must. The tooltip has the whole text.
QString fittedText(const QLabel *label, const QString &text)
{
    const QRect room = label->contentsRect();
    const QFontMetrics metrics(label->font());
    const int lines = std::max(1, room.height() / std::max(1, metrics.lineSpacing()));
    const int width = std::max(1, room.width());
    static const QString breaksAfter = QStringLiteral("，、：；。 ,;:");
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        piece += c;
        if (breaksAfter.contains(c)) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    QStringList shown{QString()};
    for (const QString &next : pieces) {
        if (metrics.horizontalAdvance(shown.last() + next) <= width) {
            shown.last() += next;
            continue;
        }
        if (!shown.last().isEmpty())
            shown << QString();
        for (const QChar c : next) { // a piece wider than the line
            if (!shown.last().isEmpty() && metrics.horizontalAdvance(shown.last() + c) > width)
                shown << QString();
            shown.last() += c;
        }
    }
    if (shown.size() > lines) {
        const QString rest = QStringList(shown.mid(lines - 1)).join(QString());
        shown = shown.mid(0, lines - 1);
        shown << metrics.elidedText(rest, Qt::ElideRight, width);
    }
    return shown.join(QLatin1Char('\n'));
}

// The last widget of window's tab order that takes focus by the keyboard.
QWidget *lastFocusableWidget(QWidget *window)
{
    for (QWidget *widget = window->previousInFocusChain(); widget && widget != window; widget = widget->previousInFocusChain()) {
        if (widget->focusPolicy() != Qt::NoFocus)
            return widget;
    }
    return nullptr;
}

// Moves widget and what it holds that takes focus (built last, so at the end of the tab order)
// to follow after in the tab order (kept at the end without it). Returns the last of them, or
// after when none takes focus.
QWidget *placeInFocusChain(QWidget *widget, QWidget *after)
{
    QList<QWidget *> moved;
    QWidget *window = widget->window();
    for (QWidget *next = widget;; next = next->nextInFocusChain()) {
        if ((next == widget || widget->isAncestorOf(next)) && next->focusPolicy() != Qt::NoFocus)
            moved << next;
        if (next->nextInFocusChain() == window || next->nextInFocusChain() == widget)
            break;
    }
    if (after) {
        for (QWidget *next : std::as_const(moved)) {
            QWidget::setTabOrder(after, next);
            after = next;
        }
    }
    return moved.isEmpty() ? after : moved.last();
}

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
    return {Text::tr("版本查询"),     Text::tr("短信遥控设置"), Text::tr("DTMF遥控设置"),
            Text::tr("振铃遥控设置"), Text::tr(" 输出设置 "),   Text::tr("短信数传设置"),
            Text::tr("报警设置 1"),   Text::tr("报警设置 2 "),  Text::tr("A/D转换板设置"),
            Text::tr(" 退    出 ")};
}

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
    , m_alarm2Ahead(std::make_unique<ValuesAhead>(alarm2Page()))
    , m_adBoardAhead(std::make_unique<ValuesAhead>(adBoardPage()))
    , m_exchange(new ExchangeController(this))
{
    // Pages 1-7's stored values are read and decoded on a thread of their own while the window's
    // widgets are built; nothing below touches the store until they are shown.
    m_storeUsable = m_store.prepare() && QFileInfo(m_store.folder()).isWritable();
    struct StoredPanels
    {
        std::array<ValueSet, 7> values;
        std::optional<SettingsStore::Failure> readFailure;
    };
    std::future<StoredPanels> stored = std::async(std::launch::async, [folder = m_store.folder()] {
        SettingsStore store(folder);
        StoredPanels panels;
        for (int page = 1; page <= 7; ++page)
            panels.values[std::size_t(page - 1)] = loadShownValues(store, panelPage(page));
        panels.readFailure = store.readFailure();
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
    for (const QString &caption : tabCaptions())
        m_tabs->addTab(caption);
    const int tabHeight = m_tabs->sizeHint().height();
    m_tabs->setGeometry(strip.left(), strip.top(), strip.width(), tabHeight);
    m_tabBody = new QFrame(this);
    m_tabBody->setObjectName(QStringLiteral("TabStrip1Body"));
    m_tabBody->setFrameShape(QFrame::StyledPanel);
    m_tabBody->setGeometry(strip.left(), strip.top() + tabHeight - 1, strip.width(), strip.height() - tabHeight + 1);

    // Page 1 now; pages 2-7 once the window is painted (their values are read now, as page 1's).
    PageWidget *page1 = ensurePanel(1);
    m_model = page1->control<QLineEdit>(QStringLiteral("Text1"));
    m_imei = page1->control<QLineEdit>(QStringLiteral("Text2"));

    // Start-up, in its order: page 1 shown, Form2 closed, the port number from the options'
    // design state, then the store.
    showPanel(1);
    closePageWindows(true, false);
    m_portNumber = choosePortNumber(page1->values(), m_portNumber);
    {
        StoredPanels panels = stored.get();
        showValues(page1, portPage(), panels.values[0]);
        for (int page = 2; page <= 7; ++page) {
            ValueSet &values = panels.values[std::size_t(page - 1)];
            nameValuesCut(panelPage(page), textsLongerThanTheirBoxes(panelPage(page), boundSettings(panelPage(page)), values));
            m_panelValues[std::size_t(page - 1)] = std::move(values);
        }
        if (panels.readFailure)
            m_store.noteReadFailure(*panels.readFailure);
    }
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
            noteStoreProblem(Text::tr("COM口设置：") + m_store.lastFailure()->message());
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
    connect(m_exchange, &ExchangeController::storeProblem, this, [this](const QString &problem) { noteStoreProblem(problem); });
    connect(m_exchange, &ExchangeController::resultChanged, this, &MainWindow::showResult);

    // The boxes about the store and pages 2-7's panels once the window is up and painted.
    QTimer::singleShot(0, this, &MainWindow::afterStartUp);
    // Pages 8 and 9 read ahead and built, once the window is up: each in an event of its own.
    QTimer::singleShot(300ms, this, [this] {
        m_alarm2Ahead->readAhead(m_store.folder());
        m_adBoardAhead->readAhead(m_store.folder());
        QTimer::singleShot(0, this, [this] {
            if (!m_adBoardWindow)
                prepareSparePageWindow(9);
            QTimer::singleShot(0, this, [this] {
                if (!m_alarm2Window)
                    prepareSparePageWindow(8);
            });
        });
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
    noteValuesCut();
    if (!m_storeUsable)
        noteStoreProblem();
    if (m_store.readFailure())
        noteUnreadableValues();
    QTimer::singleShot(0, this, &MainWindow::buildNextPanel);
}

// One panel an event, so that the window never waits for more than one.
void MainWindow::buildNextPanel()
{
    for (int page = 2; page <= 7; ++page) {
        if (!m_panels[std::size_t(page - 1)]) {
            ensurePanel(page);
            QTimer::singleShot(0, this, &MainWindow::buildNextPanel);
            return;
        }
    }
}

PageWidget *MainWindow::ensurePanel(int page)
{
    PageWidget *&slot = m_panels[std::size_t(page - 1)];
    if (slot)
        return slot;
    const PageSpec &pageSpec = panelPage(page);
    PageWidget *panel = createPage(pageSpec, this);
    applyInputRules(panel, pageSpec, [this](const QString &text) { showHint(text); });
    panel->move(twipsToPixels(pageSpec.view.geometry.left), twipsToPixels(pageSpec.view.geometry.top));
    panel->setVisible(m_tabs->currentIndex() == page - 1);
    slot = panel;
    wireButtons(pageSpec, panel);
    // In the tab order where it would be had the panels been built in page order.
    QWidget *after = nullptr;
    for (int before = page - 1; before >= 1 && !after; --before)
        after = m_panelFocusEnds[std::size_t(before - 1)];
    m_panelFocusEnds[std::size_t(page - 1)] = placeInFocusChain(panel, after);
    if (page == 1)
        return panel; // its values come from start-up, which is building it
    if (m_inputsLocked)
        panel->setInputsLocked(true);
    ValueSet &values = m_panelValues[std::size_t(page - 1)];
    showValues(panel, pageSpec, values);
    values = ValueSet();
    if (page == 7) {
        setUpPassphraseChoice();
        if (m_passphraseKeep)
            placeInFocusChain(m_passphraseKeep, m_passphraseFocusAfter);
    }
    return panel;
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
    for (int page = 1; page <= 7; ++page) {
        if (PageWidget *panel = m_panels[std::size_t(page - 1)]) {
            loadValues(panel, panelPage(page));
        } else { // shown so when it is built
            ValueSet values = loadShownValues(m_store, panelPage(page));
            nameValuesCut(panelPage(page), textsLongerThanTheirBoxes(panelPage(page), boundSettings(panelPage(page)), values));
            m_panelValues[std::size_t(page - 1)] = std::move(values);
        }
    }
    if (m_alarm2Window)
        loadValues(m_alarm2Window, alarm2Page());
    if (m_adBoardWindow)
        loadValues(m_adBoardWindow, adBoardPage());
    if (m_ringWindow)
        loadValues(m_ringWindow, ringRelays1To7Window());
    rememberStoreGeneration();
    noteUnreadableValues();
}

std::vector<MainWindow::ShownPage> MainWindow::shownPages() const
{
    std::vector<ShownPage> shown;
    for (int page = 1; page <= 7; ++page)
        shown.push_back({&panelPage(page), panel(page)});
    // "退出本页" hides Form2 or Form6 and drops what it showed; the ring window is gone once closed.
    if (m_alarm2Window && !m_alarm2Window->isHidden())
        shown.push_back({&alarm2Page(), m_alarm2Window});
    if (m_adBoardWindow && !m_adBoardWindow->isHidden())
        shown.push_back({&adBoardPage(), m_adBoardWindow});
    if (m_ringWindow)
        shown.push_back({&ringRelays1To7Window(), m_ringWindow});
    return shown;
}

namespace {

// Compared in the form the files hold, over what a save of the page writes: page 7's passphrase,
// kept apart from the page's values, does not count.
bool differsFromStore(const PageSpec &page, const ValueSet &shown, const ValueSet &stored)
{
    for (const QString &key : page.saveKeys) {
        const Setting *setting = findSettingByKey(page.settings, key);
        if (setting && shown.storedForm(setting->control) != stored.storedForm(setting->control))
            return true;
    }
    return false;
}

} // namespace

std::vector<MainWindow::ShownPage> MainWindow::pagesDifferingFromStore()
{
    std::vector<ShownPage> differing;
    for (const ShownPage &shown : shownPages()) {
        // A value shown cut (too long for its box) is no change of the user's.
        if (differsFromStore(*shown.page, shown.widget->values(), shown.widget->asShown(loadShownValues(m_store, *shown.page))))
            differing.push_back(shown);
    }
    return differing;
}

QString MainWindow::deviceModel() const
{
    return m_model ? m_model->text().trimmed() : QString();
}

QStringList MainWindow::pagesWithUnsavedValues()
{
    QStringList pages;
    for (const ShownPage &shown : pagesDifferingFromStore())
        pages << pageDisplayName(*shown.page);
    noteUnreadableValues();
    return pages;
}

bool MainWindow::saveShownValues(QString *problem, QStringList *saved)
{
    if (storeChangedElsewhere()) {
        reloadFromStore();
        *problem = Text::tr("设置文件夹中的设置已被另一个程序改变（例如用命令行导入了设置档案）。"
                                  "窗口已重新读入这些设置，页面上原来的改动没有保存；请检查后再试。");
        return false;
    }
    // Only the pages that differ: one whose file cannot be read shows its default, and saving
    // that unasked would replace the value the user stored.
    m_store.clearReadFailure();
    const std::vector<ShownPage> changed = pagesDifferingFromStore();
    if (const auto &unreadable = m_store.readFailure()) {
        *problem = SettingsStore::readFailureMessage(*unreadable);
        m_store.clearReadFailure();
        return false;
    }
    m_store.clearFailure();
    for (const ShownPage &shown : changed) {
        if (!savePageValues(m_store, *shown.page, shown.widget->values())) {
            *problem = saveFailureMessage(m_store, *shown.page);
            m_store.clearFailure();
            return false;
        }
        if (saved)
            *saved << pageDisplayName(*shown.page);
    }
    return true;
}

void MainWindow::rememberStoreGeneration()
{
    m_storeGeneration = m_store.generation();
    m_store.guardAgainstChangesSince(m_storeGeneration);
}

bool MainWindow::storeChangedElsewhere() const
{
    const QString now = m_store.generation();
    return now != m_storeGeneration && SettingsStore::isForeignGeneration(now);
}

bool MainWindow::reloadIfStoreChangedElsewhere()
{
    if (!storeChangedElsewhere())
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

PageWidget *MainWindow::panel(int page) const
{
    // Whatever reaches for a panel finds it built.
    return page >= 1 && page <= 7 ? const_cast<MainWindow *>(this)->ensurePanel(page) : nullptr;
}

void MainWindow::positionNear(QWidget *window, int rightTwips, int belowTwips) const
{
    window->move(pos() + QPoint(twipsToPixels(rightTwips), twipsToPixels(belowTwips)));
}

// Every comparison that matches runs its action; they are independent tests, not a chain.
// Page 7's passphrase starts from a setting of the tool at every start, the factory one unless the
// user keeps their own: a note says when the factory one is shown, and a switch keeps the one
// shown for the next start. It is saved only as that setting, never with the page's values.
void MainWindow::setUpPassphraseChoice()
{
    const PageSpec &page = alarm1Page();
    PageWidget *page7 = m_panels[6];
    if (page.initialValues.empty())
        return;
    const Setting passphraseSetting = page.initialValues.front();
    auto *passphrase = page7->control<QLineEdit>(passphraseSetting.control);
    if (!passphrase)
        return;
    const QString factory = passphraseSetting.defaultValue;

    auto *note = new QLabel(Text::tr("（出厂密语）"), page7);
    note->setObjectName(QStringLiteral("passphraseIsFactory"));
    note->setGeometry(passphrase->geometry().right() + 4, passphrase->y(), page7->width() - passphrase->geometry().right() - 6,
                      passphrase->height());
    note->setStyleSheet(QStringLiteral("color: #a05000"));
    note->setToolTip(Text::tr("这是出厂时的安全密语。写入第7页时，设备的密语会被改成它。"));

    auto *keep = new QCheckBox(Text::tr("下次启动时仍用这个安全密语（只保存在本机）"), page7);
    keep->setObjectName(QStringLiteral("keepPassphrase"));
    keep->setGeometry(twipsToPixels(6120), twipsToPixels(5460), twipsToPixels(5400), twipsToPixels(300));
    keep->setToolTip(Text::tr("不选时，每次启动都显示出厂密语“%1”。").arg(factory));
    keep->setChecked(passphrase->text() != factory);

    const auto update = [this, passphrase, note, keep, passphraseSetting, factory] {
        note->setVisible(passphrase->text() == factory);
        const QString initial = keep->isChecked() ? passphrase->text() : factory;
        m_store.clearFailure();
        if (m_store.load(passphraseSetting.storeKey, ValueKind::Text, factory) != initial
            && !m_store.save(passphraseSetting.storeKey, ValueKind::Text, initial))
            noteStoreProblem(Text::tr("安全密语：") + m_store.lastFailure()->message());
        noteUnreadableValues();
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
    const int page = index + 1;
    if (page == 10) {
        exitThroughTab();
        return;
    }
    if (page <= 6) {
        showPanel(page);
        closePageWindows(true, true);
    } else if (page == 7) {
        showPanel(7);
        closePageWindows(true, true);
    } else if (page == 8) {
        showPanel(0);
        openPageWindow(8);
        closePageWindows(false, true);
        placeAndLoadPageWindow(8);
    } else if (page == 9) {
        showPanel(0);
        closePageWindows(true, false);
        openPageWindow(9);
        placeAndLoadPageWindow(9);
    }
}

void MainWindow::showPanel(int page)
{
    // Show the new one first, so that the page area is never empty in between.
    if (page >= 1 && page <= 7)
        ensurePanel(page)->show();
    for (int index = 0; index < 7; ++index) {
        if (index + 1 != page && m_panels[std::size_t(index)])
            m_panels[std::size_t(index)]->hide();
    }
}

void MainWindow::closePageWindows(bool alarm2, bool adBoard)
{
    // The next opening loads the store again: read ahead for it (nothing is read while the
    // folder has not changed since the last look).
    if (alarm2 && m_alarm2Window) {
        delete m_alarm2Window;
        m_alarm2Ahead->readAhead(m_store.folder());
        QTimer::singleShot(0, this, [this] { prepareSparePageWindow(8); });
    }
    if (adBoard && m_adBoardWindow) {
        delete m_adBoardWindow;
        m_adBoardAhead->readAhead(m_store.folder());
        QTimer::singleShot(0, this, [this] { prepareSparePageWindow(9); });
    }
}

PageWidget *MainWindow::buildPageWindow(int page)
{
    const PageSpec &pageSpec = page == 8 ? alarm2Page() : adBoardPage();
    // Borderless, over the page area, and part of Form1: it moves, minimises and closes with it.
    PageWidget *window = createPage(pageSpec, this);
    applyInputRules(window, pageSpec, [this](const QString &text) { showHint(text); });
    window->setWindowTitle(m_tabs->tabText(page - 1));
    window->setAutoFillBackground(true);
    wireButtons(pageSpec, window);
    return window;
}

// The next opening's window, built in its design state while the window is idle and kept hidden
// (and unnamed, so that nothing takes it for the page shown) until the page is chosen.
void MainWindow::prepareSparePageWindow(int page)
{
    QPointer<PageWidget> &spare = page == 8 ? m_alarm2Spare : m_adBoardSpare;
    if (spare)
        return;
    spare = buildPageWindow(page);
    spare->hide();
    spare->setObjectName(QString());
    spare->ensurePolished(); // the style's look of every box, taken now rather than at the opening
}

void MainWindow::openPageWindow(int page)
{
    const bool alarm2 = page == 8;
    QPointer<PageWidget> &slot = alarm2 ? m_alarm2Window : m_adBoardWindow;
    QPointer<PageWidget> &spare = alarm2 ? m_alarm2Spare : m_adBoardSpare;
    if (!slot) {
        if (spare) {
            slot = spare;
            spare = nullptr;
            slot->setObjectName((alarm2 ? alarm2Page() : adBoardPage()).view.container);
        } else {
            slot = buildPageWindow(page);
        }
        slot->setInputsLocked(m_inputsLocked);
    }
    slot->show();
}

void MainWindow::placeAndLoadPageWindow(int page)
{
    PageWidget *window = page == 8 ? m_alarm2Window : m_adBoardWindow;
    if (!window)
        return;
    window->move(twipsToPixels(PageWindowLeft), twipsToPixels(PageWindowTop));
    window->raise();
    const PageSpec &pageSpec = page == 8 ? alarm2Page() : adBoardPage();
    ValuesAhead &ahead = page == 8 ? *m_alarm2Ahead : *m_adBoardAhead;
    if (const std::optional<ValueSet> readAhead = ahead.take(m_store.folder())) {
        showValues(window, pageSpec, *readAhead);
    } else {
        const QByteArray before = ValuesAhead::folderStamp(m_store.folder());
        const ValueSet values = loadShownValues(m_store, pageSpec);
        ahead.keep(before, values, m_store.readFailure().has_value(), m_store.folder());
        showValues(window, pageSpec, values);
    }
    noteUnreadableValues();
}

void MainWindow::openHelp()
{
    if (!m_helpWindow) {
        m_helpWindow = new HelpWindow(this);
        QPointer<QAbstractButton> help = ensurePanel(2)->button(ButtonRole::Help);
        connect(m_helpWindow, &QObject::destroyed, this, [help] {
            if (help)
                help->setEnabled(true);
        });
    }
    m_helpWindow->show();
    positionNear(m_helpWindow, 800, 800);
    m_helpWindow->raise();
    if (QAbstractButton *help = ensurePanel(2)->button(ButtonRole::Help))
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
    loadValues(window, pageSpec);
    window->show();
    positionNear(window, 100, 100);
    noteUnreadableValues();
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
    delete m_alarm2Window;
    delete m_adBoardWindow;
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
        m_comPortMap.setPath(choice.comNumber, choice.path);
        m_portMapPanel->updatePaths();
        m_store.clearFailure();
        if (!m_comPortMap.save(m_store))
            noteStoreProblem(Text::tr("COM口设置：") + m_store.lastFailure()->message());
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
    for (PageWidget *window : {m_alarm2Window.data(), m_adBoardWindow.data(), m_ringWindow.data()}) {
        if (window)
            window->setInputsLocked(locked);
    }
    m_portMapPanel->setEnabled(!locked);
    for (const char *name : {"traceSwitch", "exportProfile", "importProfile", "openStation"}) {
        if (auto *control = m_panels[0]->findChild<QWidget *>(QLatin1String(name)))
            control->setEnabled(!locked);
    }
}

void MainWindow::startWrite(const PageSpec &page, PageWidget *widget)
{
    if (m_exchange->isBusy() || reloadIfStoreChangedElsewhere())
        return;
    m_exchange->setOwner(widget->window());
    m_exchange->startWrite({&page, widget->values()}, choosePort(), m_store.folder(), m_storeGeneration);
}

void MainWindow::startBatch()
{
    if (m_exchange->isBusy() || reloadIfStoreChangedElsewhere())
        return;
    std::vector<PageWrite> writes;
    for (const PageSpec *page : batchPages()) {
        for (int number = 2; number <= 7; ++number) {
            if (&panelPage(number) == page)
                writes.push_back({page, ensurePanel(number)->values()});
        }
    }
    // Every page write takes the port number by the rule, at its own start; nothing can change
    // the options meanwhile, so it is the same for all six.
    m_exchange->startBatch(writes, choosePort(), m_store.folder(), m_storeGeneration);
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

void MainWindow::noteStoreProblem(const QString &problem)
{
    if (m_storeProblemBox)
        return;
    QString text;
    if (problem.isEmpty()) {
        if (m_storeProblemShown)
            return;
        m_storeProblemShown = true;
        text = Text::tr("无法使用保存设置的文件夹：\n%1\n\n本次运行使用出厂默认值，修改和写入的设置在退出后不能保留。"
                              "请检查该文件夹（或环境变量 GSMALARM_STORE_DIR 所指的文件夹）是否可以创建和写入。")
                   .arg(QDir::toNativeSeparators(m_store.folder()));
    } else {
        text = problem + Text::tr("\n\n下次启动时这一项仍是原来保存的值。再写入一次该页即可再保存一次。");
    }
    QMessageBox *box = showNotice(this, QStringLiteral("storeProblem"), Text::tr("设置无法保存"), text);
    m_storeProblemBox = box;
}

void MainWindow::noteUnreadableValues()
{
    const std::optional<SettingsStore::Failure> failure = m_store.readFailure();
    if (!failure)
        return;
    m_store.clearReadFailure();
    if (m_readProblemBox)
        return;
    const QString text = SettingsStore::readFailureMessage(*failure)
        + Text::tr("\n\n在此之前，页面上这一项显示的是出厂默认值，不是保存的值；写入或保存这一页会用页面上的值替换它。");
    QMessageBox *box = showNotice(this, QStringLiteral("storeReadProblem"), Text::tr("设置无法读取"), text);
    m_readProblemBox = box;
}

void MainWindow::loadValues(PageWidget *widget, const PageSpec &page)
{
    showValues(widget, page, loadShownValues(m_store, page));
}

void MainWindow::showValues(PageWidget *widget, const PageSpec &page, const ValueSet &values)
{
    nameValuesCut(page, widget->setValues(values));
}

void MainWindow::nameValuesCut(const PageSpec &page, const QStringList &cut)
{
    bool named = false;
    for (const QString &control : cut) {
        if (m_cutValuesNamed.contains(page.id + QLatin1Char('/') + control))
            continue;
        m_cutValuesNamed.insert(page.id + QLatin1Char('/') + control);
        const Control *row = findControl(page, control);
        const QString caption = row ? shown(captionOf(page, *row)) : QString();
        m_cutValues << pageDisplayName(page) + Text::tr("：")
                + (caption.isEmpty() ? control : Text::tr("“%1”（%2）").arg(caption, control));
        named = true;
    }
    // Once the window is up, as the other boxes about the store.
    if (named && m_startUp == StartUp::Done)
        QTimer::singleShot(0, this, &MainWindow::noteValuesCut);
}

void MainWindow::noteValuesCut()
{
    if (m_cutValues.isEmpty())
        return;
    // A store filled by another tool may have a hundred such values: the first ones, and how many more.
    constexpr int Named = 10;
    QStringList lines = m_cutValues.mid(0, Named);
    if (m_cutValues.size() > Named)
        lines << Text::tr("……另有 %1 项").arg(m_cutValues.size() - Named);
    const QString text = Text::tr("以下设置保存的内容比写入设备时能发送的长，页面上只显示能发送的部分：\n%1\n\n"
                                        "设置文件保持原样；写入或保存该页时，才按页面上显示的内容保存。")
                             .arg(lines.join(QLatin1Char('\n')));
    if (m_cutValuesBox) {
        m_cutValuesBox->setText(text);
        return;
    }
    QMessageBox *box = showNotice(this, QStringLiteral("valuesCut"), Text::tr("设置内容过长"), text);
    m_cutValuesBox = box;
    // The next ones get a box of their own.
    connect(box, &QMessageBox::finished, this, [this] { m_cutValues.clear(); });
}

void setUpApplication()
{
    // The pages are laid out for a 9-point Song face; take a Simplified Chinese face at that size.
    const QStringList preferred = {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                                   QStringLiteral("Droid Sans Fallback")};
    // Asked by name: listing the faces by writing system would look into every face installed.
    // A face installed under its name is taken as it is. One that is not may still be another
    // face's alias (SimSun standing for a Song face the system has), which hasFamily() finds by
    // asking fontconfig, a few milliseconds a name: asked only until a preferred face is found,
    // since the faces after it serve only for what it lacks, and the system's own fallback
    // serves for that as well.
    const QStringList installed = QFontDatabase::families();
    QStringList families;
    for (const QString &family : preferred) {
        if (installed.contains(family, Qt::CaseInsensitive) || (families.isEmpty() && QFontDatabase::hasFamily(family)))
            families << family;
    }
    if (families.isEmpty()) {
        const QStringList available = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        if (!available.isEmpty())
            families << available.first();
    }
    QFont font = QApplication::font();
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPixelSize(12);
    QApplication::setFont(withDrawnSymbols(font));
    QApplication::setWindowIcon(applicationIcon());

    // Qt's own texts (OK, the file dialog, the text boxes' menu) in Simplified Chinese, unless the
    // window is in English.
    static QTranslator qtTexts;
    if (languageInUse() == Language::Chinese && qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

} // namespace gsmalarm
