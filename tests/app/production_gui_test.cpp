// The production controls of the window, offscreen: page 1's profile buttons and trace switch,
// and the station window against the simulated device on a pseudo-terminal.
#include "app/carddialog.h"
#include "app/mainwindow.h"
#include "app/pageview.h"
#include "app/productioncontrols.h"
#include "app/stationwindow.h"
#include "record/productionrecord.h"
#include "guitestsupport.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

using namespace gsmalarm;

namespace {

// A profile's export or import to its end, waited for as the buttons wait for it (on the window's
// events): nothing when it did not start.
std::optional<ProfileResult> toItsEnd(const std::function<bool(ProductionControls::ProfileDone)> &start)
{
    auto result = std::make_shared<std::optional<ProfileResult>>();
    if (!start([result](const ProfileResult &done) { *result = done; }))
        return std::nullopt;
    EXPECT_TRUE(waitUntil([&result] { return result->has_value(); }, 60000));
    return *result;
}

ProfileResult exported(ProductionControls *controls, const QString &profile)
{
    const std::optional<ProfileResult> result = toItsEnd([&](ProductionControls::ProfileDone done) { return controls->exportProfileTo(profile, done); });
    EXPECT_TRUE(result.has_value()) << "the export did not start";
    return result.value_or(ProfileResult{});
}

std::optional<ProfileResult> imported(ProductionControls *controls, const QString &profile)
{
    return toItsEnd([&](ProductionControls::ProfileDone done) { return controls->importProfileFrom(profile, done); });
}

using ProductionWindowTest = WindowFixture<>;

// The station window's day export to its end: whether it went, and its message.
std::pair<bool, QString> exportedDay(StationWindow *station, const QDate &day, const QString &path)
{
    auto result = std::make_shared<std::optional<std::pair<bool, QString>>>();
    QObject context;
    QObject::connect(station, &StationWindow::dayExported, &context,
                     [result](bool ok, const QString &message) { *result = std::make_pair(ok, message); });
    EXPECT_TRUE(station->exportDay(day, path));
    EXPECT_TRUE(waitUntil([&result] { return result->has_value(); }, 30000));
    return result->value_or(std::make_pair(false, QStringLiteral("no end")));
}

TEST_F(ProductionWindowTest, Page1ControlsFitItsLayoutAndAnImportReloadsThePages)
{
    MainWindow &form1 = open();
    PageWidget *page1 = form1.panel(1);
    // The new controls lie inside the page and clear of every control the page table places.
    const QStringList added = {"exportProfile", "importProfile", "openStation", "printCard", "traceSwitch", "traceFile",
                               "languageCaption", "languageChoice"};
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
    ASSERT_TRUE(exported(controls, path(QStringLiteral("profile.txt"))).ok);
    QString text = readTextFile(path(QStringLiteral("profile.txt")));
    text.replace(QRegularExpression(QStringLiteral("\nText47 = \"[^\"]*\"")), QStringLiteral("\nText47 = \"13800138000\""));
    // Another PC's COM choice, as an older export carried it: not this PC's.
    text += QStringLiteral("Option30 = \"False\"\nOption31 = \"True\"\n");
    QFile file(path(QStringLiteral("profile.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();

    const std::optional<ProfileResult> result = imported(controls, path(QStringLiteral("profile.txt")));
    ASSERT_TRUE(result && result->ok) << qPrintable(result ? result->message : QStringLiteral("asked"));
    EXPECT_EQ(form1.panel(6)->findChild<QLineEdit *>(QStringLiteral("Text47"))->text(), QStringLiteral("13800138000"));
    EXPECT_TRUE(result->message.contains(QStringLiteral("没有导入：这台电脑的COM口设置保持不变"))) << qPrintable(result->message);
    EXPECT_TRUE(page1->findChild<QAbstractButton *>(QStringLiteral("Option30"))->isChecked());
    EXPECT_FALSE(page1->findChild<QAbstractButton *>(QStringLiteral("Option31"))->isChecked());
}

// Exports another store, in which page 6's number is 13800138000, to profile.
QString profileFromAnotherStore(const QString &profile, const QString &otherFolder)
{
    SettingsStore other(otherFolder);
    EXPECT_TRUE(other.prepare());
    EXPECT_TRUE(other.save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13800138000")));
    EXPECT_TRUE(exportProfile(other, profile).ok);
    return profile;
}

QLineEdit *text47(const MainWindow &form1)
{
    auto *box = form1.panel(6)->findChild<QLineEdit *>(QStringLiteral("Text47"));
    EXPECT_NE(box, nullptr);
    return box;
}

TEST_F(ProductionWindowTest, ExportHoldsWhatThePagesShowSavedFirst)
{
    MainWindow &form1 = open();
    ProductionControls *controls = form1.productionControls();
    text47(form1)->setText(QStringLiteral("13912345678"));
    form1.tabBar()->setCurrentIndex(7); // Form2, page 8
    auto *page8Text = form1.alarm2Window()->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    ASSERT_NE(page8Text, nullptr);
    page8Text->setPlainText(QStringLiteral("窗户"));

    const QString profile = path(QStringLiteral("profile.txt"));
    const ProfileResult result = exported(controls, profile);
    ASSERT_TRUE(result.ok) << qPrintable(result.message);
    const QString text = readTextFile(profile);
    EXPECT_TRUE(text.contains(QStringLiteral("\nText47 = \"13912345678\""))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("\nTttt1 = \"窗户\""))) << qPrintable(text);
    EXPECT_TRUE(result.message.contains(QDir::toNativeSeparators(profile))) << qPrintable(result.message);
    EXPECT_TRUE(result.message.contains(pageDisplayName(smsDataTransferPage()) + QStringLiteral("、") + pageDisplayName(alarm2Page())))
        << qPrintable(result.message);
    // Saved as a write saves them: the store and the profile agree.
    SettingsStore store(storeDir);
    EXPECT_EQ(store.load(QStringLiteral("Text47"), ValueKind::Text, {}).value, QStringLiteral("13912345678"));

    // Nothing typed since: nothing to save first, and the message does not claim it.
    const ProfileResult again = exported(controls, profile);
    ASSERT_TRUE(again.ok) << qPrintable(again.message);
    EXPECT_FALSE(again.message.contains(pageDisplayName(smsDataTransferPage()))) << qPrintable(again.message);
    EXPECT_EQ(readTextFile(profile), text);
}

struct BrokenExport
{
    const char *name;
    std::function<void(const QString &storeDir)> breakStore; // after the start-up load
    QString says;
    QString shownAfter; // Text47 once the export has given up
};

void PrintTo(const BrokenExport &broken, std::ostream *out)
{
    *out << broken.name;
}

class ExportThatCannotSave : public WindowFixture<::testing::TestWithParam<BrokenExport>>
{
};

TEST_P(ExportThatCannotSave, SaysWhyAndExportsNothing)
{
    MainWindow &form1 = open();
    GetParam().breakStore(storeDir);
    text47(form1)->setText(QStringLiteral("13912345678"));

    const QString profile = path(QStringLiteral("profile.txt"));
    const ProfileResult result = exported(form1.productionControls(), profile);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(GetParam().says)) << qPrintable(result.message);
    EXPECT_TRUE(result.message.contains(QStringLiteral("没有导出任何设置"))) << qPrintable(result.message);
    EXPECT_FALSE(QFile::exists(profile));
    EXPECT_EQ(text47(form1)->text(), GetParam().shownAfter);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Window, ExportThatCannotSave,
    ::testing::Values(
        // A command-line import meanwhile: the pages are reloaded, as before a write.
        BrokenExport{"ChangedByAnotherProgram",
                     [](const QString &storeDir) {
                         writeFile(storeDir + QStringLiteral("/Text47.cck"), "13900000000\r\n");
                         writeFile(storeDir + QStringLiteral("/.gsmalarm-generation"), "1 imported\n");
                     },
                     QStringLiteral("另一个程序"), QStringLiteral("13900000000")},
        // The save itself fails: the typed value stays on the page.
        BrokenExport{"ValueFileIsAFolder",
                     [](const QString &storeDir) {
                         QFile::remove(storeDir + QStringLiteral("/Text47.cck"));
                         ASSERT_TRUE(QDir().mkdir(storeDir + QStringLiteral("/Text47.cck")));
                     },
                     QStringLiteral("Text47"), QStringLiteral("13912345678")}),
    [](const ::testing::TestParamInfo<BrokenExport> &info) { return std::string(info.param.name); });

TEST_F(ProductionWindowTest, ImportAsksBeforeReplacingValuesNotYetSaved)
{
    const QString profile = profileFromAnotherStore(path(QStringLiteral("profile.txt")), path(QStringLiteral("other")));
    MainWindow &form1 = open();
    ProductionControls *controls = form1.productionControls();
    text47(form1)->setText(QStringLiteral("13912345678"));

    MessageCatcher asked;
    asked.answer = QMessageBox::No;
    EXPECT_FALSE(imported(controls, profile).has_value());
    ASSERT_EQ(asked.messages.size(), 1u);
    EXPECT_TRUE(asked.messages.front().text.contains(QStringLiteral("尚未保存的改动"))) << qPrintable(asked.messages.front().text);
    EXPECT_TRUE(asked.messages.front().text.contains(pageDisplayName(smsDataTransferPage()))) << qPrintable(asked.messages.front().text);
    EXPECT_EQ(asked.messages.front().buttons, 2);
    EXPECT_EQ(text47(form1)->text(), QStringLiteral("13912345678"));
    EXPECT_EQ(SettingsStore(storeDir).load(QStringLiteral("Text47"), ValueKind::Text, {}).value, QString());

    asked.answer = QMessageBox::Yes;
    std::optional<ProfileResult> result = imported(controls, profile);
    ASSERT_TRUE(result && result->ok) << qPrintable(result ? result->message : QStringLiteral("not imported"));
    EXPECT_EQ(asked.messages.size(), 2u);
    EXPECT_EQ(text47(form1)->text(), QStringLiteral("13800138000"));

    // The pages now show what the store holds: nothing to ask about.
    result = imported(controls, profile);
    ASSERT_TRUE(result && result->ok);
    EXPECT_EQ(asked.messages.size(), 2u);
}

// The owner's card from the window: the written (stored) values, a warning naming a page that shows
// values not written yet, and the passphrase switch off every time the dialog opens.
TEST_F(ProductionWindowTest, CardShowsTheWrittenValuesWarnsOfUnwrittenOnesAndHidesThePassphraseEachTime)
{
    MainWindow &form1 = open();
    ASSERT_TRUE(SettingsStore(storeDir).save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13800138000")));
    text47(form1)->setText(QStringLiteral("13912345678"));
    const auto cardText = [](const CardDialog &dialog) {
        QStringList lines;
        for (const CardSection &section : dialog.card().sections) {
            for (const CardEntry &entry : section.entries)
                lines << entry.caption + u'=' + entry.value;
        }
        return lines.join(u'\n');
    };

    CardDialog *dialog = form1.productionControls()->openCardDialog();
    ASSERT_NE(dialog, nullptr);
    auto *warning = dialog->findChild<QLabel *>(QStringLiteral("unwrittenWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->text().contains(pageDisplayName(smsDataTransferPage()))) << qPrintable(warning->text());
    EXPECT_TRUE(cardText(*dialog).contains(QStringLiteral("13800138000")));
    EXPECT_FALSE(cardText(*dialog).contains(QStringLiteral("13912345678")));
    EXPECT_FALSE(dialog->passphraseSwitch()->isChecked());
    EXPECT_FALSE(cardText(*dialog).contains(QStringLiteral("安全密语=")));
    dialog->passphraseSwitch()->setChecked(true);
    EXPECT_TRUE(cardText(*dialog).contains(QStringLiteral("安全密语=青松明月")));
    const QString pdf = path(QStringLiteral("card.pdf"));
    EXPECT_TRUE(dialog->saveAsPdf(pdf));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    dialog->close();
    QApplication::processEvents();

    CardDialog *again = form1.productionControls()->openCardDialog();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->passphraseSwitch()->isChecked());
    again->close();
}

// A profile near the largest the import reads (16 MB, most of it comments) is read beside the
// window: its timers keep ticking meanwhile, and the values arrive all the same.
TEST_F(ProductionWindowTest, ALargeProfileIsReadBesideTheWindow)
{
    const QString profile = profileFromAnotherStore(path(QStringLiteral("profile.txt")), path(QStringLiteral("other")));
    {
        QFile file(profile);
        ASSERT_TRUE(file.open(QIODevice::Append));
        const QByteArray comment = "# " + QStringLiteral("注释").repeated(40).toUtf8() + "\n";
        for (qint64 size = file.size(); size + comment.size() < 16 * 1000 * 1000; size += comment.size())
            file.write(comment);
    }
    MainWindow &form1 = open();
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    ProductionControls *controls = form1.productionControls();
    std::optional<ProfileResult> result;
    ASSERT_TRUE(controls->importProfileFrom(profile, [&result](const ProfileResult &done) { result = done; }));
    // Nothing starts beside it.
    EXPECT_TRUE(controls->isProfileBusy());
    EXPECT_FALSE(controls->exportProfileTo(path(QStringLiteral("again.txt")), [](const ProfileResult &) { ADD_FAILURE() << "a second one ran"; }));
    ASSERT_TRUE(waitUntil([&result] { return result.has_value(); }, 60000));
    ASSERT_TRUE(result->ok) << qPrintable(result->message);
    EXPECT_GT(ticks, 0) << "the window's thread read the file";
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("again.txt"))));
    EXPECT_EQ(text47(form1)->text(), QStringLiteral("13800138000"));
}

// An import replaces every value whoever changed them: values another program saved meanwhile
// (a command-line import) do not stop it, as they stop a save of values read before them.
TEST_F(ProductionWindowTest, ImportGoesAheadAfterAnotherProgramChangedTheStore)
{
    const QString profile = profileFromAnotherStore(path(QStringLiteral("profile.txt")), path(QStringLiteral("other")));
    MainWindow &form1 = open();
    writeFile(storeDir + QStringLiteral("/Text5.cck"), "\xB8\xC4\xB9\xFD\r\n"); // "改过" in GBK
    writeFile(storeDir + QStringLiteral("/.gsmalarm-generation"), "1 imported\n");

    MessageCatcher asked;
    asked.answer = QMessageBox::Yes;
    const std::optional<ProfileResult> result = imported(form1.productionControls(), profile);
    ASSERT_TRUE(result && result->ok) << qPrintable(result ? result->message : QStringLiteral("not imported"));
    EXPECT_EQ(text47(form1)->text(), QStringLiteral("13800138000"));
    EXPECT_EQ(form1.panel(2)->findChild<QLineEdit *>(QStringLiteral("Text5"))->text(), QStringLiteral("打开第一路")) << "the profile's value";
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
    EXPECT_EQ(SettingsStore(storeDir).load(QStringLiteral("Text47"), ValueKind::Text, {}).value, QStringLiteral("13912345678"));

    const QString trace = readTextFile(path(QStringLiteral("trace.txt")));
    EXPECT_TRUE(trace.contains(QStringLiteral("发送 19 字节：第6页"))) << qPrintable(trace.left(2000));
    EXPECT_TRUE(trace.contains(QStringLiteral(" = 号码 \"13912345678\""))) << qPrintable(trace.left(2000));
    EXPECT_TRUE(trace.contains(QStringLiteral("Text61（安全密语） = （已隐藏）")));
}

// The record in the store folder: the counts and the chart of today follow the devices as they
// come, a window opened later shows them again, and a day exports as the command line's CSV.
TEST_F(ProductionWindowTest, StationRecordsEachDeviceChartsTodayAndExportsTheDay)
{
    startSimulator({QStringLiteral("--away-after"), QStringLiteral("0x37:300")});
    MainWindow &form1 = open();
    StationWindow *station = form1.productionControls()->openStationWindow();
    station->setStationName(QStringLiteral("window-line"));
    station->setLogPath(path(QStringLiteral("station.csv")));
    ASSERT_TRUE(station->start());
    const auto charted = [&](bool passed) {
        int sum = 0;
        for (int hour = 0; hour < 24; ++hour)
            sum += station->chartCount(hour, passed);
        return sum;
    };
    ASSERT_TRUE(waitUntil([&] { return charted(true) >= 2; }, 30000)) << charted(true);
    station->stop();
    ASSERT_TRUE(waitUntil([&] { return !station->isRunning() && !form1.isExchangeRunning(); }));
    const int passed = station->passCount();
    EXPECT_EQ(charted(true), passed);
    EXPECT_EQ(charted(false), 0);
    EXPECT_TRUE(station->findChild<QLabel *>(QStringLiteral("stationShift"))->text().contains(QStringLiteral("合格 %1 台").arg(passed)));

    const QString csv = path(QStringLiteral("day.csv"));
    const auto [exported, message] = exportedDay(station, QDate::currentDate(), csv);
    ASSERT_TRUE(exported) << qPrintable(message);
    const QStringList rows = readTextFile(csv).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), passed + 1);
    EXPECT_EQ(rows.first(), RecordRow::csvHeader());
    EXPECT_TRUE(rows.at(1).contains(QStringLiteral(",window-line,1,"))) << qPrintable(rows.at(1));
    EXPECT_TRUE(exportedDay(station, QDate::currentDate().addDays(-1), csv).first);
    EXPECT_EQ(readTextFile(csv).count(QLatin1Char('\n')), 1) << "yesterday: the header only";

    // A new station window reads today back from the record: this station's, or every station's.
    StationWindow again(&form1);
    const auto shownAgain = [&again] {
        EXPECT_TRUE(waitUntil([&] { return !again.isLoadingDay(); }));
        int shown = 0;
        for (int hour = 0; hour < 24; ++hour)
            shown += again.chartCount(hour, true);
        return shown;
    };
    EXPECT_EQ(shownAgain(), 0) << "another station's name";
    again.setStationName(QStringLiteral("window-line"));
    EXPECT_EQ(shownAgain(), passed);
    again.setStationName(QStringLiteral("line-2"));
    again.setAllStations(true);
    EXPECT_EQ(shownAgain(), passed);
}

// A trace deleted while the switch is on: the next exchange goes on in a new file at its place, and
// the window says once that what it held is lost.
TEST_F(ProductionWindowTest, ADeletedTraceIsMadeAgainAndSaidOnce)
{
    startSimulator();
    MainWindow &form1 = open();
    const QString trace = path(QStringLiteral("trace.txt"));
    QString error;
    ASSERT_TRUE(form1.productionControls()->startTrace(trace, &error)) << qPrintable(error);
    ASSERT_TRUE(QFile::remove(trace));

    const auto problems = [&] { return form1.findChildren<QMessageBox *>(QStringLiteral("traceProblem")); };
    for (int query = 0; query < 2; ++query) {
        form1.panel(1)->control<QAbstractButton>(QStringLiteral("Command1"))->click();
        ASSERT_TRUE(waitUntil([&] { return !form1.isExchangeRunning(); }));
        QApplication::processEvents();
        ASSERT_EQ(problems().size(), 1);
    }
    EXPECT_TRUE(problems().front()->text().contains(QStringLiteral("被删除"))) << qPrintable(problems().front()->text());
    EXPECT_TRUE(problems().front()->isVisible());
    EXPECT_TRUE(form1.productionControls()->isTracing());
    EXPECT_TRUE(readTextFile(trace).contains(QStringLiteral("发送 8 字节：第1页"))) << qPrintable(readTextFile(trace).left(2000));
}

// The station's name follows one rule in the window and on the command line: a name that would
// break the record's CSV is refused before anything starts.
TEST_F(ProductionWindowTest, StationRefusesANameTheRecordCannotCarry)
{
    MainWindow &form1 = open();
    StationWindow *station = form1.productionControls()->openStationWindow();
    station->setStationName(QStringLiteral("line,3"));
    MessageCatcher messages;
    EXPECT_FALSE(station->start());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages.front().text, stationNameProblem(QStringLiteral("line,3")));
    EXPECT_FALSE(stationNameProblem(QStringLiteral("line,3")).isEmpty());
    EXPECT_FALSE(station->isRunning());
    EXPECT_FALSE(form1.isExchangeRunning());
    EXPECT_FALSE(QFile::exists(storeRecordPath(storeDir))) << "nothing recorded";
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
    ASSERT_TRUE(waitUntil([&] { return station->verdict() == QStringLiteral("等待设备"); })) << qPrintable(station->verdict());
    EXPECT_EQ(station->shownImei(), QStringLiteral("请接上设备"));
    ASSERT_TRUE(waitUntil([&] { return station->passCount() == 2; }));
    EXPECT_EQ(station->verdict(), QStringLiteral("PASS"));
    station->stop();
    ASSERT_TRUE(waitUntil([&] { return !station->isRunning() && !form1.isExchangeRunning(); }));
    // The whole window, with a window manager's frame, on a screen of 768 lines.
    EXPECT_LE(station->height(), 700);
    EXPECT_LE(station->minimumSizeHint().height(), 700);
    // Stopped, the big field says so; the last verdict stays beside its device.
    EXPECT_EQ(station->verdict(), QStringLiteral("已停止"));
    EXPECT_TRUE(station->shownImei().startsWith(QStringLiteral("上一台：第 "))) << qPrintable(station->shownImei());
    EXPECT_TRUE(station->shownImei().endsWith(QStringLiteral("PASS"))) << qPrintable(station->shownImei());
}

// A FAIL names its pages in the window, not only in the log.
TEST_F(ProductionWindowTest, AFailNamesItsPages)
{
    startSimulator({QStringLiteral("--silent"), QStringLiteral("0x36")});
    MainWindow &form1 = open();
    StationWindow *station = form1.productionControls()->openStationWindow();
    station->setLogPath(path(QStringLiteral("station.csv")));
    ASSERT_TRUE(station->start());
    ASSERT_TRUE(waitUntil([&] { return station->verdict() == QLatin1String("FAIL"); }, 20000)) << qPrintable(station->verdict());
    EXPECT_TRUE(station->shownWarning().contains(QStringLiteral("第6页无应答"))) << qPrintable(station->shownWarning());
    station->stop();
    ASSERT_TRUE(waitUntil([&] { return !station->isRunning() && !form1.isExchangeRunning(); }));
}

// The numbering goes on past 2^31 - 1 in a log that came that far.
TEST_F(ProductionWindowTest, ClosingTheMainWindowEndsTheStation)
{
    {
        QFile log(path(QStringLiteral("station.csv")));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("device,time,imei,result,pages,page_results,values_sha256\n"
                  "2147483647,2026-12-01T08:00:00+08:00,123456789055559999,PASS,2-7,2:ok,abc\n");
    }
    startSimulator();
    MainWindow &form1 = open();
    StationWindow *station = form1.productionControls()->openStationWindow();
    station->setLogPath(path(QStringLiteral("station.csv")));
    ASSERT_TRUE(station->start());
    ASSERT_TRUE(waitUntil([&] { return station->verdict() == QLatin1String("PASS"); }));
    EXPECT_TRUE(station->shownImei().startsWith(QStringLiteral("第 2147483648 台"))) << qPrintable(station->shownImei());
    form1.close();
    ASSERT_TRUE(waitUntil([&] { return !form1.isExchangeRunning() && !form1.isVisible(); }));
    EXPECT_FALSE(station->isRunning());
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowTests(argc, argv);
}
