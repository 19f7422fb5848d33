// Helpers of the window tests (offscreen): answering message boxes, and a fixture with its own store
// folder and the simulated device as COM1. waitUntil (processtestsupport.h) turns the event loop.
#pragma once

#include "app/mainwindow.h"
#include "port/comportmap.h"
#include "processtestsupport.h"
#include "store/settingsstore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>
#include <vector>

namespace gsmalarm {

// Answers every modal message box with OK (a question with answer, when it has that button) and
// remembers what it said.
class MessageCatcher
{
public:
    struct Message
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        int buttons;
        QString informative; // the line under the text (the page a write failed on)
        QWidget *parent = nullptr; // the window the box belongs to
    };

    MessageCatcher();

    QStringList titles() const;
    QStringList texts() const;

    std::vector<Message> messages;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;

private:
    QTimer m_timer;
};

// A window test with its own store folder (GSMALARM_STORE_DIR) and, on request, the simulated
// device reachable as COM1. Base is ::testing::Test or a ::testing::TestWithParam.
template<typename Base = ::testing::Test>
class WindowFixture : public Base
{
    QTemporaryDir m_folder; // first: everything below lies in it

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        qputenv("GSMALARM_STORE_DIR", storeDir.toLocal8Bit());
    }

    void TearDown() override
    {
        window.reset();
        simulator.stop();
        qunsetenv("GSMALARM_STORE_DIR");
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    MainWindow &open()
    {
        window = std::make_unique<MainWindow>();
        window->show();
        QApplication::processEvents();
        return *window;
    }

    // The simulated device, reachable as COM1 (page 1's default), before the window reads the COM map.
    void startSimulator(const QStringList &misbehaviour = {})
    {
        ASSERT_TRUE(simulator.start(misbehaviour)) << "the simulator did not come up";
        ASSERT_NO_FATAL_FAILURE(pointCom1At(link));
    }

    void pointCom1At(const QString &port)
    {
        SettingsStore store(storeDir);
        ASSERT_TRUE(store.prepare());
        ASSERT_TRUE(store.save(ComPortMap::storeKey(1), ValueKind::Text, port));
    }

    QString storeDir = path(QStringLiteral("store"));
    QString link = path(QStringLiteral("ttyGSM"));
    SimulatorProcess simulator{testprograms::simulator(), link, path(QStringLiteral("sim.log"))};
    std::unique_ptr<MainWindow> window;
};

// The main of a window test binary: listing the tests needs no display.
int runWindowTests(int argc, char **argv);

} // namespace gsmalarm
