// The faults of the cable, the device and the port, through the window (offscreen): one message
// box that says what happened, the write button and the window usable again, the port free, and
// the values that were typed there at the next start.
#include "app/mainwindow.h"
#include "app/pageview.h"
#include "guitestsupport.h"
#include "port/qtserialport.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTabBar>

#include <memory>

using namespace gsmalarm;

namespace {

enum class Port { Simulator, Missing, DevNull };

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
};

const WindowFault faults[] = {
    {.name = "DeviceSilent", .simulator = {"--silent", "all"}, .title = "写入设置失败！", .text = "串口电缆未连接好"},
    {.name = "ReplyPastThePollLimit", .simulator = {"--late", "0x36:3000"}, .title = "写入设置失败！", .text = "LED0"},
    {.name = "Page9ReplyShortByOneByte", .simulator = {"--short", "0x99:1"}, .page = 9, .title = "写入设置失败！",
     .text = "LED0"},
    {.name = "LineDroppedInTheMiddleOfAReply", .simulator = {"--bursts", "0x99:3000"}, .page = 9,
     .killSimulatorAfter = "TX 125 bytes", .title = "串口连接中断！", .text = "串口设备可能已被拔出"},
    // The newcomer's path: the USB cable pulled during page 9's pause between its two frames.
    {.name = "CablePulledInPage9sPause", .page = 9, .killSimulatorAfter = "TX 250 bytes", .title = "串口连接中断！",
     .text = "请检查串口电缆"},
    {.name = "PortMissing", .port = Port::Missing, .title = "串口打开失败！", .text = "找不到串口"},
    {.name = "PortHeldByAnotherProgram", .holdPort = true, .title = "串口打开失败！", .text = "占用"},
    {.name = "PortIsNotATerminal", .port = Port::DevNull, .title = "串口打开失败！", .text = "不是串口设备"},
};

void PrintTo(const WindowFault &fault, std::ostream *out)
{
    *out << fault.name;
}

// The value typed before the write, and where it is kept.
struct Typed
{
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

class WindowFaultTest : public WindowFixture<::testing::TestWithParam<WindowFault>>
{
protected:
    void TearDown() override
    {
        window.reset();
        m_holder.reset();
        WindowFixture::TearDown();
    }

    PageWidget *showPage(MainWindow &form, int page)
    {
        form.tabBar()->setCurrentIndex(page - 1);
        QApplication::processEvents();
        return page == 9 ? form.adBoardWindow() : form.panel(page);
    }

    std::unique_ptr<QtSerialPort> m_holder;
};

TEST_P(WindowFaultTest, OneMessageAUsableWindowAndTheValuesKept)
{
    const WindowFault &fault = GetParam();
    switch (fault.port) {
    case Port::Simulator:
        ASSERT_NO_FATAL_FAILURE(startSimulator(fault.simulator));
        break;
    case Port::Missing:
        ASSERT_NO_FATAL_FAILURE(pointCom1At(path(QStringLiteral("ttyUSB9"))));
        break;
    case Port::DevNull:
        ASSERT_NO_FATAL_FAILURE(pointCom1At(QStringLiteral("/dev/null")));
        break;
    }
    if (fault.holdPort) {
        m_holder = std::make_unique<QtSerialPort>();
        m_holder->setPortName(link);
        PortOpenError error = PortOpenError::None;
        QString detail;
        ASSERT_TRUE(m_holder->open(&error, &detail)) << qPrintable(detail);
    }

    MainWindow &form1 = open();
    PageWidget *page = showPage(form1, fault.page);
    ASSERT_NE(page, nullptr);
    const Typed typed = typedOn(fault.page);
    auto *box = page->control<QLineEdit>(typed.control);
    ASSERT_NE(box, nullptr);
    box->setText(typed.text);
    auto *write = page->control<QAbstractButton>(fault.page == 9 ? adBoardPage().writeButton : smsDataTransferPage().writeButton);
    ASSERT_NE(write, nullptr);

    MessageCatcher messages;
    write->click();
    KillAfterLogLine cablePull(simulator, fault.killSimulatorAfter);
    const bool ended = waitUntil([&] {
        cablePull.poll();
        return !form1.isExchangeRunning();
    }, 20000);
    ASSERT_TRUE(ended) << "the exchange hangs";

    ASSERT_EQ(messages.titles().size(), 1) << qPrintable(messages.titles().join(' '));
    EXPECT_EQ(messages.titles().front(), fault.title);
    EXPECT_TRUE(messages.texts().front().contains(fault.text)) << qPrintable(messages.texts().front());
    EXPECT_TRUE(write->isEnabled());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_TRUE(form1.tabBar()->isEnabled());
    EXPECT_EQ(SettingsStore(storeDir).load(typed.storeKey, ValueKind::Text, {}).value, typed.text);

    // The port is free: no lock is left, and a new open succeeds.
    m_holder.reset();
    if (simulator.process().state() == QProcess::Running && !simulator.process().waitForFinished(100)) {
        QtSerialPort again;
        again.setPortName(link);
        PortOpenError error = PortOpenError::None;
        QString detail;
        EXPECT_TRUE(again.open(&error, &detail)) << qPrintable(detail);
    }

    // The window is usable: another page can be shown and the page shown again.
    showPage(form1, 2);
    EXPECT_NE(showPage(form1, fault.page), nullptr);

    // The next start shows what was typed.
    window.reset();
    MainWindow &next = open();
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
    return runWindowTests(argc, argv);
}
