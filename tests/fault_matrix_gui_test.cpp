// The faults of the cable, the device and the port, through the window (offscreen): one message
// box that says what happened, the write button and the window usable again, the port free, and
// the values that were typed there at the next start.
#include "app/mainwindow.h"
#include "app/pageview.h"
#include "link/comportmap.h"
#include "link/qtserialport.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTabBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace gsmalarm;

namespace {

// Runs the event loop until done() holds, or returns false once more than timeoutMs have passed. A
// plain sleep would keep the window's events from being handled, as they run on this same thread.
// done() is asked before the clock is looked at.
template<typename Condition>
bool waitUntil(Condition done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending; the pause keeps the loop from
        // using a whole core.
        QThread::msleep(1);
    }
    return true;
}

// Answers every modal message box with OK and remembers its title and text.
class MessageCatcher
{
public:
    MessageCatcher()
    {
        // Timers also fire in the nested event loop of a modal box, so the box is answered even
        // while the code that opened it is still waiting for it.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            titles << box->windowTitle();
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        m_timer.start(20);
    }

    QStringList titles;
    QStringList texts;

private:
    QTimer m_timer;
};

enum class Port { Simulator, Missing, DevNull };

// One row of the table; the defaults are a working simulator and page 6. The rows use designated
// initializers, which must follow the order of the members here.
struct WindowFault
{
    const char *name;
    QStringList simulator;
    int page = 6; // 6: a panel of the main window; 9: the window of the A/D board page
    Port port = Port::Simulator;
    bool holdPort = false;      // another program has the port
    QString killSimulatorAfter; // SIGKILL the simulator (the cable pulled) 300 ms after this log line
    QString title;
    QString text;               // part of the message
    qint64 atLeastMs = 0;
    qint64 atMostMs = 5000;
};

// Each name becomes part of a test name, so it must be unique and hold only letters, digits and
// underscores. A lower time limit catches a write that gives up too early.
const WindowFault faults[] = {
    {.name = "DeviceSilent", .simulator = {"--silent", "all"}, .title = "写入设置失败！", .text = "串口电缆未连接好",
     .atLeastMs = 1000, .atMostMs = 4000},
    {.name = "ReplyPastThePollLimit", .simulator = {"--late", "0x36:3000"}, .title = "写入设置失败！", .text = "LED0",
     .atLeastMs = 1000, .atMostMs = 2900},
    {.name = "Page9ReplyShortByOneByte", .simulator = {"--short", "0x99:1"}, .page = 9, .title = "写入设置失败！",
     .text = "LED0", .atLeastMs = 2400, .atMostMs = 6000},
    {.name = "LineDroppedInTheMiddleOfAReply", .simulator = {"--bursts", "0x99:3000"}, .page = 9,
     .killSimulatorAfter = "TX 125 bytes", .title = "串口连接中断！", .text = "串口设备可能已被拔出", .atMostMs = 2300},
    // The newcomer's path: the USB cable pulled during page 9's pause between its two frames.
    {.name = "CablePulledInPage9sPause", .page = 9, .killSimulatorAfter = "TX 250 bytes", .title = "串口连接中断！",
     .text = "请检查串口电缆", .atLeastMs = 2000, .atMostMs = 6000},
    {.name = "PortMissing", .port = Port::Missing, .title = "串口打开失败！", .text = "找不到串口", .atMostMs = 3000},
    {.name = "PortHeldByAnotherProgram", .holdPort = true, .title = "串口打开失败！", .text = "占用", .atMostMs = 3000},
    {.name = "PortIsNotATerminal", .port = Port::DevNull, .title = "串口打开失败！", .text = "不是串口设备", .atMostMs = 3000},
};

// GoogleTest finds this by argument-dependent lookup, which is why it stands in the namespace of
// WindowFault; without it, failures would print the row as raw bytes.
void PrintTo(const WindowFault &fault, std::ostream *out)
{
    *out << fault.name;
}

// The value typed before the write, and where it is kept.
struct Typed
{
    // The name on the page and the key in the store can differ: page 9 has Text7 kept as
    // Form6text7, page 6 has Text47 under the same name.
    QString control;
    QString storeKey;
    QString text;
};

Typed typedOn(int page)
{
    if (page == 9)
        return {QStringLiteral("Text7"), QStringLiteral("Form6text7"), QStringLiteral("大庆9号油井")};
    return {QStringLiteral("Text47"), QStringLiteral("Text47"), QStringLiteral("13800138000")};
}

class WindowFaultTest : public ::testing::TestWithParam<WindowFault>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_storeDir = m_folder.filePath(QStringLiteral("store"));
        m_link = m_folder.filePath(QStringLiteral("ttyGSM"));
        // Set before a window is built, so that the window and the test's own SettingsStore work
        // on the same temporary folder.
        qputenv("GSMALARM_STORE_DIR", m_storeDir.toLocal8Bit());
    }

    void TearDown() override
    {
        // The window and the holder go first, so that neither still has the port open when the
        // simulator is stopped. A simulator killed during the test is already NotRunning and is
        // skipped.
        m_window.reset();
        m_holder.reset();
        if (m_sim.state() != QProcess::NotRunning) {
            m_sim.terminate();
            m_sim.waitForFinished(5000);
        }
        qunsetenv("GSMALARM_STORE_DIR");
    }

    void startSimulator(const QStringList &misbehaviour)
    {
        m_sim.setProgram(QStringLiteral(GSMALARM_SIM_PATH));
        m_sim.setArguments(QStringList{QStringLiteral("--link"), m_link, QStringLiteral("--log"), logPath()} + misbehaviour);
        m_sim.start();
        ASSERT_TRUE(m_sim.waitForStarted(5000));
        // A started process has not necessarily made its port yet, so wait for the symlink.
        // QFileInfo caches what it read, hence a new one for each check.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(m_link).isSymLink(); }, 5000)) << "the simulator did not come up";
    }

    // COM1, chosen on page 1 by default, leads to path.
    void pointCom1At(const QString &path)
    {
        SettingsStore store(m_storeDir);
        ASSERT_TRUE(store.prepare());
        ASSERT_TRUE(store.save(ComPortMap::storeKey(1), ValueKind::Text, path));
    }

    MainWindow &openWindow()
    {
        // make_unique builds the new window before the assignment destroys the old one; a caller
        // that wants the old one gone first resets m_window itself.
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QApplication::processEvents();
        return *m_window;
    }

    PageWidget *showPage(MainWindow &window, int page)
    {
        // Pages count from 1 and tabs from 0, so page 6 is tab 5. Page 9 has a tab too, but its
        // controls are in a window of their own.
        window.tabBar()->setCurrentIndex(page - 1);
        QApplication::processEvents();
        return page == 9 ? window.adBoardWindow() : window.panel(page);
    }

    QString simulatorLog() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString logPath() const { return m_folder.filePath(QStringLiteral("sim.log")); }

    QString m_storeDir;
    QString m_link;
    QTemporaryDir m_folder;
    QProcess m_sim;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QtSerialPort> m_holder;
};

TEST_P(WindowFaultTest, OneMessageAUsableWindowAndTheValuesKept)
{
    const WindowFault &fault = GetParam();
    switch (fault.port) {
    case Port::Simulator:
        // ASSERT in a helper leaves only that helper; the wrapper ends the test as well.
        ASSERT_NO_FATAL_FAILURE(startSimulator(fault.simulator));
        ASSERT_NO_FATAL_FAILURE(pointCom1At(m_link));
        break;
    case Port::Missing:
        ASSERT_NO_FATAL_FAILURE(pointCom1At(m_folder.filePath(QStringLiteral("ttyUSB9"))));
        break;
    case Port::DevNull:
        ASSERT_NO_FATAL_FAILURE(pointCom1At(QStringLiteral("/dev/null")));
        break;
    }
    if (fault.holdPort) {
        m_holder = std::make_unique<QtSerialPort>();
        m_holder->setPortName(m_link);
        PortOpenError error = PortOpenError::None;
        QString detail;
        ASSERT_TRUE(m_holder->open(&error, &detail)) << qPrintable(detail);
    }

    MainWindow &form1 = openWindow();
    PageWidget *page = showPage(form1, fault.page);
    ASSERT_NE(page, nullptr);
    const Typed typed = typedOn(fault.page);
    auto *box = page->control<QLineEdit>(typed.control);
    ASSERT_NE(box, nullptr);
    box->setText(typed.text);
    auto *write = page->control<QAbstractButton>(fault.page == 9 ? adBoardPage().writeButton : smsDataTransferPage().writeButton);
    ASSERT_NE(write, nullptr);

    // Must exist before the click, because a box can come up while click() is still running.
    MessageCatcher messages;
    QElapsedTimer elapsed;
    elapsed.start();
    write->click();
    QElapsedTimer sinceLogLine;
    // The condition also pulls the cable. sinceLogLine is invalid until the log line is first
    // seen, then counts 300 ms: a line seen at 500 ms means a kill at about 800 ms.
    // waitForFinished updates the process state, so later polls skip this block.
    const bool ended = waitUntil([&] {
        if (!fault.killSimulatorAfter.isEmpty() && m_sim.state() == QProcess::Running) {
            if (!sinceLogLine.isValid() && simulatorLog().contains(fault.killSimulatorAfter))
                sinceLogLine.start();
            if (sinceLogLine.isValid() && sinceLogLine.elapsed() >= 300) {
                m_sim.kill();
                m_sim.waitForFinished(5000);
            }
        }
        return !form1.isExchangeRunning();
    }, 20000);
    // The 20 s are well above the largest atMostMs, 6000: an exchange of 7 s fails its limit
    // below, and only a hanging one fails here.
    ASSERT_TRUE(ended) << "the exchange hangs";
    EXPECT_GE(elapsed.elapsed(), fault.atLeastMs);
    EXPECT_LE(elapsed.elapsed(), fault.atMostMs);

    ASSERT_EQ(messages.titles.size(), 1) << qPrintable(messages.titles.join(' '));
    EXPECT_EQ(messages.titles.front(), fault.title);
    EXPECT_TRUE(messages.texts.front().contains(fault.text)) << qPrintable(messages.texts.front());
    EXPECT_TRUE(write->isEnabled());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_TRUE(form1.tabBar()->isEnabled());
    // A new store object reads the value from disk; a missing one would load as the empty default
    // and fail the comparison.
    EXPECT_EQ(SettingsStore(m_storeDir).load(typed.storeKey, ValueKind::Text, {}), typed.text);

    // The port is free: no lock is left, and a new open succeeds.
    m_holder.reset();
    // Tried only while the simulator is alive: after a kill, or in the rows that start none, there
    // is no device behind the link. The 100 ms let a simulator that is just ending be noticed.
    if (m_sim.state() == QProcess::Running && !m_sim.waitForFinished(100)) {
        QtSerialPort again;
        again.setPortName(m_link);
        PortOpenError error = PortOpenError::None;
        QString detail;
        EXPECT_TRUE(again.open(&error, &detail)) << qPrintable(detail);
    }

    // The window is usable: another page can be shown and the page shown again.
    showPage(form1, 2);
    EXPECT_NE(showPage(form1, fault.page), nullptr);

    // The next start shows what was typed.
    m_window.reset();
    // The old window is gone by now, so this one can have the text only from the store.
    MainWindow &next = openWindow();
    PageWidget *again = showPage(next, fault.page);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->control<QLineEdit>(typed.control), nullptr);
    EXPECT_EQ(again->control<QLineEdit>(typed.control)->text(), typed.text);
}

INSTANTIATE_TEST_SUITE_P(Faults, WindowFaultTest, ::testing::ValuesIn(faults),
                         [](const ::testing::TestParamInfo<WindowFault> &info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char **argv)
{
    // Listing the tests needs no display.
    bool listing = false;
    // Done before InitGoogleTest, which takes the flags it knows out of argv.
    for (int index = 1; index < argc; ++index)
        listing = listing || QByteArray(argv[index]).startsWith("--gtest_list_tests");
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    setUpApplication();
    return RUN_ALL_TESTS();
}
