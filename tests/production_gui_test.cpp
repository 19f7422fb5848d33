// The production controls of the window, offscreen: page 1's profile buttons and trace switch,
// and the station window against the simulated device on a pseudo-terminal.
#include "app/mainwindow.h"
#include "app/pageview.h"
#include "app/productioncontrols.h"
#include "app/stationwindow.h"
#include "link/comportmap.h"
#include "store/settingsstore.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

using namespace gsmalarm;

namespace {

template<typename Condition>
bool waitUntil(Condition done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ProductionWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        storeDir = path(QStringLiteral("store"));
        qputenv("GSMALARM_STORE_DIR", storeDir.toLocal8Bit());
    }

    void TearDown() override
    {
        window.reset();
        if (m_sim.state() != QProcess::NotRunning) {
            m_sim.terminate();
            m_sim.waitForFinished(5000);
        }
        qunsetenv("GSMALARM_STORE_DIR");
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    // The simulated device as COM1, before the window reads the COM map.
    void startSimulator()
    {
        const QString link = path(QStringLiteral("ttyGSM"));
        m_sim.setProgram(QStringLiteral(GSMALARM_SIM_PATH));
        m_sim.setArguments({QStringLiteral("--link"), link});
        m_sim.start();
        ASSERT_TRUE(m_sim.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(link); }, 5000));
        SettingsStore store(storeDir);
        ASSERT_TRUE(store.prepare());
        ASSERT_TRUE(store.save(ComPortMap::storeKey(1), ValueKind::Text, link));
    }

    MainWindow &open()
    {
        window = std::make_unique<MainWindow>();
        window->show();
        QApplication::processEvents();
        return *window;
    }

    QString storeDir;
    std::unique_ptr<MainWindow> window;

private:
    QTemporaryDir m_folder;
    QProcess m_sim;
};

TEST_F(ProductionWindowTest, Page1ControlsFitItsLayoutAndAnImportReloadsThePages)
{
    MainWindow &form1 = open();
    PageWidget *page1 = form1.panel(1);
    // The new controls lie inside the page and clear of every control the page table places.
    const QStringList added = {"exportProfile", "importProfile", "openStation", "traceSwitch", "traceFile"};
    for (const QString &name : added) {
        auto *control = page1->findChild<QWidget *>(name);
        ASSERT_NE(control, nullptr) << qPrintable(name);
        EXPECT_TRUE(control->isVisible()) << qPrintable(name);
        EXPECT_TRUE(page1->rect().contains(control->geometry())) << qPrintable(name);
        for (QWidget *other : page1->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other != control && !added.contains(other->objectName()) && other->isVisible()) {
                EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                    << qPrintable(name) << " overlaps " << qPrintable(other->objectName());
            }
        }
    }

    ProductionControls *controls = form1.productionControls();
    ASSERT_TRUE(controls->exportProfileTo(path(QStringLiteral("profile.txt"))).ok);
    QString text = readAll(path(QStringLiteral("profile.txt")));
    text.replace(QRegularExpression(QStringLiteral("\nText47 = \"[^\"]*\"")), QStringLiteral("\nText47 = \"13800138000\""));
    text.replace(QRegularExpression(QStringLiteral("\nOption31 = \"[^\"]*\"")), QStringLiteral("\nOption31 = \"True\""));
    QFile file(path(QStringLiteral("profile.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();

    const ProfileResult result = controls->importProfileFrom(path(QStringLiteral("profile.txt")));
    ASSERT_TRUE(result.ok) << qPrintable(result.message);
    EXPECT_EQ(form1.panel(6)->findChild<QLineEdit *>(QStringLiteral("Text47"))->text(), QStringLiteral("13800138000"));
    EXPECT_TRUE(page1->findChild<QAbstractButton *>(QStringLiteral("Option31"))->isChecked());
    EXPECT_FALSE(page1->findChild<QAbstractButton *>(QStringLiteral("Option30"))->isChecked());
}

TEST_F(ProductionWindowTest, StationShowsPassWritesWhatThePanelsHoldAndTraces)
{
    startSimulator();
    MainWindow &form1 = open();
    // Typed but not written: the station writes it, as the batch would.
    form1.panel(6)->findChild<QLineEdit *>(QStringLiteral("Text47"))->setText(QStringLiteral("13912345678"));
    QString error;
    ASSERT_TRUE(form1.productionControls()->startTrace(path(QStringLiteral("trace.txt")), &error)) << qPrintable(error);

    StationWindow *station = form1.productionControls()->openStationWindow();
    station->setLogPath(path(QStringLiteral("station.csv")));
    ASSERT_TRUE(station->start());
    ASSERT_TRUE(waitUntil([&] { return station->verdict() == QLatin1String("PASS"); })) << qPrintable(station->verdict());
    EXPECT_EQ(station->shownImei(), QStringLiteral("IMEI 123456789055559999"));
    EXPECT_FALSE(form1.panel(1)->isEnabled()) << "the main window stays locked while the line runs";

    station->stop();
    ASSERT_TRUE(waitUntil([&] { return !station->isRunning() && !form1.isExchangeRunning(); }));
    EXPECT_TRUE(form1.panel(1)->isEnabled());
    EXPECT_EQ(station->passCount(), 1);

    const QStringList rows = readAll(path(QStringLiteral("station.csv"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(1).contains(QStringLiteral(",123456789055559999,PASS,2-7,"))) << qPrintable(rows.at(1));
    EXPECT_EQ(SettingsStore(storeDir).load(QStringLiteral("Text47"), ValueKind::Text, {}), QStringLiteral("13912345678"));

    const QString trace = readAll(path(QStringLiteral("trace.txt")));
    EXPECT_TRUE(trace.contains(QStringLiteral("发送 19 字节：第6页"))) << qPrintable(trace.left(2000));
    EXPECT_TRUE(trace.contains(QStringLiteral(" = 号码 \"13912345678\""))) << qPrintable(trace.left(2000));
    EXPECT_TRUE(trace.contains(QStringLiteral("Text61（安全密语） = （已隐藏）")));
}

TEST_F(ProductionWindowTest, ClosingTheMainWindowEndsTheStation)
{
    startSimulator();
    MainWindow &form1 = open();
    StationWindow *station = form1.productionControls()->openStationWindow();
    station->setLogPath(path(QStringLiteral("station.csv")));
    ASSERT_TRUE(station->start());
    ASSERT_TRUE(waitUntil([&] { return station->verdict() == QLatin1String("PASS"); }));
    form1.close();
    ASSERT_TRUE(waitUntil([&] { return !form1.isExchangeRunning() && !form1.isVisible(); }, 5000));
    EXPECT_FALSE(station->isRunning());
}

} // namespace

int main(int argc, char **argv)
{
    bool listing = false;
    for (int index = 1; index < argc; ++index)
        listing = listing || QByteArray(argv[index]).startsWith("--gtest_list_tests");
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    setUpApplication();
    return RUN_ALL_TESTS();
}
