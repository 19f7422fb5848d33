// The production controls of the window, offscreen: page 1's profile buttons and trace switch,
// and the station window against the simulated device on a pseudo-terminal.
#include "app/mainwindow.h"
#include "app/pageview.h"
#include "app/productioncontrols.h"
#include "app/stationwindow.h"
#include "guitestsupport.h"
#include "store/settingsstore.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>

using namespace gsmalarm;

namespace {

using ProductionWindowTest = WindowFixture<>;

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
    QString text = readTextFile(path(QStringLiteral("profile.txt")));
    text.replace(QRegularExpression(QStringLiteral("\nText47 = \"[^\"]*\"")), QStringLiteral("\nText47 = \"13800138000\""));
    text.replace(QRegularExpression(QStringLiteral("\nOption30 = \"[^\"]*\"")), QStringLiteral("\nOption30 = \"False\""));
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
    EXPECT_TRUE(station->shownImei().endsWith(QStringLiteral("IMEI 123456789055559999"))) << qPrintable(station->shownImei());
    EXPECT_TRUE(station->shownImei().startsWith(QStringLiteral("第 "))) << "the device's place in the log";
    EXPECT_FALSE(form1.panel(1)->control(QStringLiteral("Command9"))->isEnabled()) << "the main window stays locked while the line runs";
    EXPECT_FALSE(form1.panel(2)->control(QStringLiteral("Text5"))->isEnabled());

    station->stop();
    ASSERT_TRUE(waitUntil([&] { return !station->isRunning() && !form1.isExchangeRunning(); }));
    EXPECT_TRUE(form1.panel(1)->control(QStringLiteral("Command9"))->isEnabled());
    EXPECT_TRUE(form1.panel(2)->control(QStringLiteral("Text5"))->isEnabled());
    EXPECT_EQ(station->passCount(), 1);

    const QStringList rows = readTextFile(path(QStringLiteral("station.csv"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(1).contains(QStringLiteral(",123456789055559999,PASS,2-7,"))) << qPrintable(rows.at(1));
    EXPECT_EQ(SettingsStore(storeDir).load(QStringLiteral("Text47"), ValueKind::Text, {}), QStringLiteral("13912345678"));

    const QString trace = readTextFile(path(QStringLiteral("trace.txt")));
    EXPECT_TRUE(trace.contains(QStringLiteral("发送 19 字节：第6页"))) << qPrintable(trace.left(2000));
    EXPECT_TRUE(trace.contains(QStringLiteral(" = 号码 \"13912345678\""))) << qPrintable(trace.left(2000));
    EXPECT_TRUE(trace.contains(QStringLiteral("Text61（安全密语） = （已隐藏）")));
}

TEST_F(ProductionWindowTest, TheVerdictGoesWithItsDevice)
{
    // The device is taken off after its last page and the next one put on 3 s later.
    startSimulator({QStringLiteral("--away-after"), QStringLiteral("0x37:3000")});
    MainWindow &form1 = open();
    StationWindow *station = form1.productionControls()->openStationWindow();
    station->setLogPath(path(QStringLiteral("station.csv")));
    ASSERT_TRUE(station->start());
    ASSERT_TRUE(waitUntil([&] { return station->verdict() == QLatin1String("PASS"); })) << qPrintable(station->verdict());
    // Back to waiting while the bench is empty, long before the next device.
    ASSERT_TRUE(waitUntil([&] { return station->verdict() == QStringLiteral("等待设备"); }, 2000)) << qPrintable(station->verdict());
    EXPECT_EQ(station->shownImei(), QStringLiteral("请接上设备"));
    ASSERT_TRUE(waitUntil([&] { return station->passCount() == 2; }));
    EXPECT_EQ(station->verdict(), QStringLiteral("PASS"));
    station->stop();
    ASSERT_TRUE(waitUntil([&] { return !station->isRunning() && !form1.isExchangeRunning(); }));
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
    return runWindowTests(argc, argv);
}
