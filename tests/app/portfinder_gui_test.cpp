// Page 1's "自动查找报警器" offscreen, with simulated devices and lines that are not devices behind
// the COM options, and the port list following adapters plugged in and pulled out.
#include "app/mainwindow.h"
#include "app/pageview.h"
#include "app/portfinderpanel.h"
#include "app/portmappanel.h"
#include "guitestsupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

using namespace gsmalarm;

namespace {

// Runs the main window's port search and port list against simulated lines. connect() starts a
// simulator process for each line that is not Missing and writes all six COM paths to the settings
// store before open() creates the window. Clicks on the finder then drive the search, while the
// tests poll with waitUntil and compare the results, the COM options and what each simulator
// logged. The adapter list is separate from those lines: setAdapters() changes a vector that the
// replaced port lister reads, possibly on another thread, so a mutex guards it.
enum class Line { Device, Silent, Echo, Missing };

class PortFinderWindowTest : public WindowFixture<>
{
protected:
    // The lister captures this fixture, so TearDown has to replace it before the fixture is
    // destroyed.
    void SetUp() override
    {
        WindowFixture<>::SetUp();
        // The machine's own serial ports stay out of the test.
        setSerialPortLister([this] {
            // The list costs many system calls: the window never reads it on its own thread.
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                listedOnWindowThread = true;
            // The returned vector is copied before the lock is released, so setAdapters() cannot
            // change it halfway through.
            std::lock_guard lock(m_adaptersMutex);
            return m_adapters;
        });
    }

    // The base teardown runs while the simulators and the lister still exist; the lister goes
    // last, since it refers to members of this fixture.
    void TearDown() override
    {
        WindowFixture<>::TearDown();
        simulators.clear();
        setSerialPortLister({});
    }

    // A line behind each COM option, COM1 first; the others lead to missing paths.
    void connect(const std::vector<Line> &lines)
    {
        SettingsStore store(storeDir);
        ASSERT_TRUE(store.prepare());
        // All six ports get a path, however short the list. With {Silent, Device}, COM1 takes
        // lines[0], COM2 takes lines[1], and COM3 to COM6 are Missing.
        for (int number = 1; number <= 6; ++number) {
            const Line line = number <= int(lines.size()) ? lines[std::size_t(number - 1)] : Line::Missing;
            const QString device = path(QStringLiteral("tty%1").arg(number));
            // A Missing port starts no process, but its path is still saved below, so the search
            // meets a configured port with nothing behind it.
            if (line != Line::Missing) {
                auto simulator = std::make_unique<SimulatorProcess>(testprograms::simulator(), device,
                                                                    path(QStringLiteral("sim%1.log").arg(number)));
                // Left empty for Line::Device, which runs the simulator with its default
                // behaviour.
                QStringList behaviour;
                if (line == Line::Silent)
                    behaviour = {QStringLiteral("--silent"), QStringLiteral("all")};
                else if (line == Line::Echo)
                    behaviour = {QStringLiteral("--echo")}; // a loop-back plug: no device
                // A failed ASSERT leaves only connect(), not the test that called it; that is why
                // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
                ASSERT_TRUE(simulator->start(behaviour));
                // Kept in port order but without the Missing ones, so an index here is not a COM
                // number: in the first test tty4 is simulators[2].
                simulators.push_back(std::move(simulator));
            }
            ASSERT_TRUE(store.save(ComPortMap::storeKey(number), ValueKind::Text, device));
        }
    }

    void setAdapters(std::vector<SerialPortDescription> adapters)
    {
        std::lock_guard lock(m_adaptersMutex);
        m_adapters = std::move(adapters);
    }

    QAbstractButton *option(int number) const
    {
        // The option names start at Option30 for COM1, so COM4 is Option33.
        return window->panel(1)->findChild<QAbstractButton *>(QStringLiteral("Option%1").arg(29 + number));
    }

    // Every line heard the identity query once, and nothing else.
    void expectOnlyIdentityQueries() const
    {
        for (const auto &simulator : simulators) {
            const QString log = simulator->log();
            // The whole received sequence is compared, so a repeated query or one extra byte fails
            // too.
            EXPECT_EQ(heardBytes(log), QStringLiteral("43 4F 4D 53 4D 53 41 31")) << qPrintable(log);
        }
    }

    std::vector<std::unique_ptr<SimulatorProcess>> simulators;
    // Atomic because the thread that runs the lister sets it and the test thread reads it.
    std::atomic<bool> listedOnWindowThread{false};

private:
    std::mutex m_adaptersMutex;
    std::vector<SerialPortDescription> m_adapters;
};

TEST_F(PortFinderWindowTest, FindsTheOneDeviceAmongLinesThatAreNotAndChoosesItsComOption)
{
    ASSERT_NO_FATAL_FAILURE(connect({Line::Silent, Line::Echo, Line::Missing, Line::Device}));
    open();
    PortFinderPanel *finder = window->portFinder();
    ASSERT_TRUE(finder->isVisible());
    EXPECT_TRUE(option(1)->isChecked());

    finder->findButton()->click();
    EXPECT_TRUE(finder->isSearching());
    EXPECT_TRUE(finder->stopButton()->isEnabled());
    EXPECT_FALSE(finder->findButton()->isEnabled());
    EXPECT_FALSE(window->panel(1)->button(ButtonRole::IdentityQuery)->isEnabled()) << "no other exchange may start meanwhile";
    EXPECT_FALSE(window->panel(1)->button(ButtonRole::Batch)->isEnabled());

    ASSERT_TRUE(waitUntil([&] { return finder->offer() != nullptr; }, 30000)) << qPrintable(finder->statusLabel()->text());
    EXPECT_TRUE(finder->offer()->text().contains(QStringLiteral("COM4"))) << qPrintable(finder->offer()->text());
    EXPECT_TRUE(window->panel(1)->button(ButtonRole::IdentityQuery)->isEnabled());
    // One row per COM port, missing ones included; rows count from 0, so item(3) is COM4.
    ASSERT_EQ(finder->resultList()->count(), 6);
    EXPECT_TRUE(finder->resultList()->item(0)->text().contains(QStringLiteral("没有回答")));
    EXPECT_TRUE(finder->resultList()->item(1)->text().contains(QStringLiteral("不是报警器")));
    EXPECT_TRUE(finder->resultList()->item(2)->text().contains(QStringLiteral("不存在")));
    EXPECT_TRUE(finder->resultList()->item(3)->text().contains(QStringLiteral("123456789055559999")));

    // Finding the device only makes the offer; this click is what moves the choice from COM1 to
    // COM4.
    finder->offer()->findChild<QPushButton *>(QStringLiteral("useFoundPort"))->click();
    ASSERT_TRUE(waitUntil([&] { return finder->offer() == nullptr; }));
    EXPECT_TRUE(option(4)->isChecked());
    EXPECT_EQ(window->portMapPanel()->currentPort(), 4);
    EXPECT_EQ(window->comPortMap().path(4), path(QStringLiteral("tty4")));
    // Has to come before the Command1 click below, which sends the device a second query.
    expectOnlyIdentityQueries();
    // The README's picture of the search: GSMALARM_FINDER_SCREENSHOT=docs/screenshots/port-finder.png
    if (const QString picture = qEnvironmentVariable("GSMALARM_FINDER_SCREENSHOT"); !picture.isEmpty()) {
        EXPECT_TRUE(window->grab().save(picture));
    }

    // The identity query now reaches the device without another click on the options.
    MessageCatcher messages;
    window->panel(1)->findChild<QAbstractButton *>(QStringLiteral("Command1"))->click();
    ASSERT_TRUE(waitUntil([&] { return !window->isExchangeRunning(); }, 15000));
    EXPECT_TRUE(messages.messages.empty()) << qPrintable(messages.texts().join('\n'));
}

TEST_F(PortFinderWindowTest, TwoDevicesAreNamedButNotChosenAndAStopEndsBetweenPorts)
{
    ASSERT_NO_FATAL_FAILURE(connect({Line::Silent, Line::Device, Line::Device}));
    open();
    PortFinderPanel *finder = window->portFinder();
    finder->findButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !finder->isSearching(); }, 30000));
    // With two candidates there is no offer to accept, so COM1 stays chosen.
    EXPECT_EQ(finder->offer(), nullptr);
    EXPECT_TRUE(finder->statusLabel()->text().contains(QStringLiteral("找到 2 台报警器"))) << qPrintable(finder->statusLabel()->text());
    EXPECT_TRUE(option(1)->isChecked());

    // Stopped while the first (silent) line is asked: the search ends after it.
    finder->findButton()->click();
    // An empty list during a running search shows that the earlier results are cleared and no port
    // has been reported yet, so the stop falls within the first port.
    ASSERT_TRUE(waitUntil([&] { return finder->resultList()->count() == 0 && finder->isSearching(); }));
    finder->stopButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !finder->isSearching(); }, 15000));
    // The port being asked may still add its row, but no later port may.
    EXPECT_LE(finder->resultList()->count(), 1);
    EXPECT_TRUE(finder->statusLabel()->text().contains(QStringLiteral("已停止"))) << qPrintable(finder->statusLabel()->text());
    EXPECT_TRUE(option(1)->isChecked());
}

TEST_F(PortFinderWindowTest, ThePortListFollowsTheCablesAndMarksAComWhoseDeviceIsGone)
{
    ASSERT_NO_FATAL_FAILURE(connect({Line::Device}));
    SerialPortDescription adapter;
    adapter.path = path(QStringLiteral("tty1"));
    adapter.description = QStringLiteral("USB-Serial Controller");
    adapter.serialNumber = QStringLiteral("0042");
    open();
    PortMapPanel *ports = window->portMapPanel();
    auto *com1 = ports->findChild<QLabel *>(QStringLiteral("PortPath1"));
    EXPECT_TRUE(ports->listedPorts().isEmpty());
    // The adapter list is still empty here, so a COM counts as present by its own path and not by
    // being listed.
    EXPECT_TRUE(com1->property("devicePresent").toBool());

    // Plugged in: listed within a few seconds, without a click.
    setAdapters({adapter});
    ASSERT_TRUE(waitUntil([&] { return ports->listedPorts().size() == 1; }));
    EXPECT_TRUE(ports->listedPorts().first().contains(QStringLiteral("序列号 0042")));

    // Pulled out (the device's line goes with it): gone from the list, COM1 marked.
    setAdapters({});
    // Emptying the adapter list alone would not mark COM1; its line has to end as well.
    simulators.front()->stop();
    ASSERT_TRUE(waitUntil([&] { return ports->listedPorts().isEmpty() && !com1->property("devicePresent").toBool(); }));
    EXPECT_TRUE(com1->text().contains(QStringLiteral("未接上"))) << qPrintable(com1->text());
    // Checked after the list has changed twice, so the lister has certainly run by now.
    EXPECT_FALSE(listedOnWindowThread);

    // Nobody looks at the list while page 1 is not shown.
    auto *poll = ports->findChild<QTimer *>(QStringLiteral("PortPathPoll"));
    ASSERT_NE(poll, nullptr);
    EXPECT_TRUE(poll->isActive());
    // Tab indexes count from 0, so this shows page 2.
    window->tabBar()->setCurrentIndex(1);
    EXPECT_FALSE(poll->isActive());
    window->tabBar()->setCurrentIndex(0);
    EXPECT_TRUE(poll->isActive());
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowTests(argc, argv);
}
