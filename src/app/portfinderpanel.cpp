/*
 * Searches the serial ports for the device, lists each answer and offers to select the port when a
 * single device turned up. startSearch() hands the window a job that lists and probes the ports as
 * an exchange; its events come back through render(), which feeds the progress bar, the status
 * line, the result list and m_found. The window's exchangeFinished leads to searchEnded(), which
 * judges m_found and may open the offer. m_searching tells this search from the window's other
 * exchanges, and the stop flag is shared by the panel and the running job.
 */
#include "app/portfinderpanel.h"
#include "text/text.h"

#include "app/controls.h"
#include "app/exchange.h"
#include "app/mainwindow.h"
#include "app/pageview.h"
#include "pages/pages.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace gsmalarm {

namespace {

// Outcomes not named here fall through to grey, so a new one needs a case only if it should stand
// out.
QColor outcomeColour(ProbeOutcome outcome)
{
    switch (outcome) {
    case ProbeOutcome::Device:
        return QColor(0x00, 0x80, 0x00);
    case ProbeOutcome::OtherNumber:
    case ProbeOutcome::Echo:
    case ProbeOutcome::OtherReply:
    case ProbeOutcome::LineLost:
        return QColor(0xC0, 0x00, 0x00);
    default:
        return QColor(0x50, 0x50, 0x50);
    }
}

} // namespace

PortFinderPanel::PortFinderPanel(MainWindow *window, QWidget *page1)
    : QWidget(window), m_window(window), m_page1(page1)
{
    setObjectName(QStringLiteral("PortFinder"));
    // Page 1's free left column, between the picture and the instructions.
    const QRect area(twipsToPixels(240), twipsToPixels(960), twipsToPixels(3420), twipsToPixels(3750));
    // The panel is a child of the window, while the area is in page 1's coordinates, so it is
    // shifted by the page's position.
    setGeometry(area.translated(page1->pos()));

    m_find = new QPushButton(Text::tr("自动查找报警器"), this);
    m_find->setObjectName(QStringLiteral("findDevice"));
    m_find->setAutoDefault(false);
    m_find->setGeometry(0, 0, 150, 30);
    m_find->setToolTip(Text::tr("在本机每个串口和COM1-COM6对应的设备上依次查询报警器的型号和IMEI号，"
                                      "只发送查询命令，不写入任何设置；被其他程序占用的串口不打扰。"));
    m_stop = new QPushButton(Text::tr("停止"), this);
    m_stop->setObjectName(QStringLiteral("stopFinding"));
    m_stop->setAutoDefault(false);
    m_stop->setGeometry(156, 0, 72, 30);
    m_stop->setEnabled(false);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("findProgress"));
    m_progress->setGeometry(0, 36, 228, 14);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_status = new QLabel(Text::tr("不知道报警器接在哪个串口上时，点“自动查找报警器”。"), this);
    m_status->setObjectName(QStringLiteral("findStatus"));
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_status->setGeometry(0, 54, 228, 34);
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("findResults"));
    m_results->setGeometry(0, 90, 228, area.height() - 90);
    m_results->setWordWrap(true);
    m_results->setTextElideMode(Qt::ElideMiddle);

    connect(m_find, &QPushButton::clicked, this, &PortFinderPanel::startSearch);
    connect(m_stop, &QPushButton::clicked, this, &PortFinderPanel::stopSearch);
    // The signal comes for the window's other exchanges too; m_searching keeps those from ending a
    // search that was not running.
    connect(window, &MainWindow::exchangeFinished, this, [this] {
        if (m_searching)
            searchEnded();
    });
    // Shown with page 1 only.
    page1->installEventFilter(this);
    // The filter sees only later changes of page 1, so the present state is taken over here.
    setVisible(page1->isVisible());
}

QMessageBox *PortFinderPanel::offer() const
{
    return m_offer;
}

bool PortFinderPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: page 1 still handles it, since the base class's answer is
    // returned.
    if (watched == m_page1 && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        setVisible(event->type() == QEvent::Show);
    return QWidget::eventFilter(watched, event);
}

void PortFinderPanel::startSearch()
{
    if (m_searching || m_window->isExchangeRunning())
        return;
    // Held by both the panel and the job, so it lives as long as either needs it. It is atomic
    // because one thread sets it while another reads it.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    QPointer<MainWindow> window = m_window;
    const ComPortMap map = m_window->comPortMap();
    const SerialPortFactory makePort = m_window->exchangePortFactory();
    const auto job = [this, map, makePort, stop, window](SerialPort &, Clock &clock) {
        // Listed here, off the window's thread. Each candidate gets a port of its own, made as the
        // exchange's port is (traced when the trace is on); the exchange's clock gives up at a stop.
        const std::vector<PortCandidate> candidates = portCandidates(map, presentSerialPorts());
        PortFinder finder(makePort, clock);
        // A closing window stops the search too.
        finder.setStopCheck([stop, window] { return stop->load() || !window || window->isExchangeStopRequested(); });
        // render() touches widgets, so it must run on the panel's thread and not on the job's.
        ThreadRenderer renderer(this, [this](const ExchangeEvent &event) { render(event); });
        finder.run(candidates, renderer);
    };
    m_results->clear();
    m_found.clear();
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    // The flag and m_searching are set before the exchange starts, so that even an early event or
    // finish finds the search under way. A refused start takes m_searching back and leaves the
    // buttons as they were.
    m_stopRequested = stop;
    m_searching = true;
    if (!m_window->startExchange(job)) {
        m_searching = false;
        return;
    }
    m_find->setEnabled(false);
    m_stop->setEnabled(true);
    m_status->setText(Text::tr("正在查找…"));
}

void PortFinderPanel::stopSearch()
{
    if (!m_searching || !m_stopRequested)
        return;
    *m_stopRequested = true;
    // The search is not over yet: m_searching stays true until the window reports the exchange
    // finished, and the find button stays disabled until then.
    m_stop->setEnabled(false);
    m_status->setText(Text::tr("正在停止（问完当前的串口）…"));
}

void PortFinderPanel::render(const ExchangeEvent &event)
{
    // The generic last lambda drops the kinds of event that the panel does not show.
    std::visit(Overloaded{
        [this](const event::PortProbing &probing) { this->probing(probing.index, probing.count, probing.port); },
        [this](const event::PortProbed &probed) { this->probed(probed.index, probed.count, probed.result); },
        [](const auto &) {},
    }, event);
}

void PortFinderPanel::probing(int index, int count, const PortCandidate &port)
{
    // The number of ports is known only once the job has listed them, so the bar gets its range
    // from the events.
    if (m_progress->maximum() != count)
        m_progress->setRange(0, count);
    // An event still arriving after a stop must not overwrite the message that the search is
    // stopping.
    if (!(m_stopRequested && *m_stopRequested))
        m_status->setText(Text::tr("（%1/%2）正在询问 %3").arg(index + 1).arg(count).arg(port.label()));
}

void PortFinderPanel::probed(int index, int, const ProbeResult &result)
{
    // Indexes count from 0: when the port with index 2 of 8 is done, the bar stands at 3 of 8.
    m_progress->setValue(index + 1);
    auto *item = new QListWidgetItem(Text::tr("%1：%2").arg(result.port.label(), result.summary()), m_results);
    item->setForeground(outcomeColour(result.outcome));
    item->setToolTip(item->text());
    m_results->scrollToItem(item);
    // Every result is kept, not just devices: the count of ports asked and the choice of a COM
    // both use the whole list.
    m_found.push_back(result);
}

void PortFinderPanel::searchEnded()
{
    m_searching = false;
    const bool stopped = m_stopRequested && *m_stopRequested;
    m_find->setEnabled(true);
    m_stop->setEnabled(false);
    const std::vector<const ProbeResult *> devices = devicesFound(m_found);
    const QString asked = stopped ? Text::tr("已停止：问了 %1 个串口，").arg(m_found.size())
                                  : Text::tr("问了 %1 个串口，").arg(m_found.size());
    if (devices.empty()) {
        m_status->setText(asked + Text::tr("没有找到报警器：请检查报警器已起动、电缆已接好。"));
        return;
    }
    // With two or more devices there is no telling which one is meant, so nothing is offered.
    if (devices.size() > 1) {
        m_status->setText(asked + Text::tr("找到 %1 台报警器，没有选用：请只接一台再查找。").arg(devices.size()));
        return;
    }
    const ProbeResult &device = *devices.front();
    m_status->setText(asked + Text::tr("找到 1 台报警器。"));
    if (stopped)
        return; // the ports not asked may hold another one
    // Starts from what page 1's panel shows now together with the window's port number, so the
    // choice can take the user's present COM into account.
    const int current = choosePortNumber(m_window->panelOf(portPage())->values(), m_window->portNumber());
    const PortChoice choice = choosePortFor(device, m_found, m_window->comPortMap(), current);
    const QString com = ComPortMap::comName(choice.comNumber);
    // For COM3 and /dev/ttyUSB0 with a changed map, the text names the new link and then COM3
    // again, as %1 stands twice. With an unchanged map it names just the COM.
    const QString change = choice.mapChanged ? Text::tr("将把 %1 对应到 %2，并选中 %1。").arg(com, choice.path)
                                             : Text::tr("将选中 %1。").arg(com);
    // The three-argument arg() fills the places in one pass, so a percent sign in a port's label
    // is not taken for a place marker.
    m_offer = new QMessageBox(QMessageBox::Question, Text::tr("找到报警器"),
                              Text::tr("在 %1 找到报警器（IMEI号 %2）。\n%3")
                                  .arg(device.port.label(), device.imei, change),
                              QMessageBox::NoButton, m_window);
    QPushButton *use = m_offer->addButton(Text::tr("选用这个串口"), QMessageBox::AcceptRole);
    use->setObjectName(QStringLiteral("useFoundPort"));
    m_offer->addButton(Text::tr("不选用"), QMessageBox::RejectRole);
    m_offer->setDefaultButton(use);
    // The box deletes itself when closed; m_offer is a QPointer and turns null by itself, so
    // offer() never returns a dead box.
    m_offer->setAttribute(Qt::WA_DeleteOnClose);
    // Answered without a nested event loop: the window goes on painting and its timers tick.
    connect(m_offer, &QMessageBox::finished, this, [this, use, choice, com] {
        // The choice is captured by value because searchEnded() has returned long before the
        // answer. Any way of closing the box other than this button leaves the port as it was.
        if (m_offer && m_offer->clickedButton() == use) {
            m_window->choosePortDevice(choice);
            m_status->setText(m_status->text() + Text::tr("已选用 %1。").arg(com));
        }
    });
    m_offer->open();
}

} // namespace gsmalarm
