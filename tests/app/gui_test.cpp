// The window under the offscreen platform: start-up, tab handling, the store moments, and writes
// against the simulated device on a pseudo-terminal.
#include "app/helpwindow.h"
#include "app/inputrules.h"
#include "app/mainwindow.h"
#include "app/pageview.h"
#include "app/progresswindow.h"
#include "guitestsupport.h"
#include "exchange/messages.h"
#include "exchange/writetransaction.h"
#include "frame/commandframe.h"
#include "frame/identityreply.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QInputMethodEvent>
#include <QTest>
#include <QLabel>

#include <algorithm>
#include <optional>

#include <sys/fsuid.h>
#include <unistd.h>

using namespace gsmalarm;

namespace {

// A failure text as its box shows it: one line break where the text has LF CR, which a box would
// draw as two.
QString asShownInABox(QString text)
{
    EXPECT_TRUE(text.contains(QStringLiteral("\n\r")));
    return text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
}

// The result line under the pages, as the user sees it: the text shown, and its colour.
QLabel *resultLine(const MainWindow &form1)
{
    auto *line = form1.findChild<QLabel *>(QStringLiteral("result"));
    EXPECT_NE(line, nullptr);
    return line;
}

// Green for a good result, red for one that asks the user to act.
bool resultIsGood(const MainWindow &form1)
{
    const QColor colour = resultLine(form1)->palette().color(QPalette::WindowText);
    return colour.green() > colour.red();
}

// The result line shows the whole text when it fits, else as much as fits, cut short with "…"; its
// tooltip always starts with all of it.
void expectResultLineFits(const MainWindow &form1)
{
    QLabel *line = resultLine(form1);
    const QString whole = form1.resultText();
    QString shown = line->text();
    EXPECT_LE(line->heightForWidth(line->width()), line->height()) << qPrintable(shown);
    shown.remove(QLatin1Char('\n'));
    if (shown != whole) {
        EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << qPrintable(shown);
        shown.chop(1);
        EXPECT_TRUE(whole.startsWith(shown)) << qPrintable(shown);
    }
    EXPECT_EQ(line->toolTip().split(QLatin1Char('\n')).value(0), whole);
    // Lines break between the parts of a result, never inside "第7页成功".
    const QStringList lines = line->text().split(QLatin1Char('\n'));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(QStringLiteral("，、：；。 ,;:").contains(lines.at(i).back())) << qPrintable(line->text());
}

class WindowTest : public WindowFixture<>
{
protected:
    std::vector<ReceivedFrame> received() const { return receivedFrames(simulator.log()); }

    static QStringList expectedFrames(const PageSpec &page, const ValueSet &values)
    {
        std::vector<CommandFrame> frames;
        EXPECT_FALSE(packPage(page, values, &frames).has_value());
        QStringList hex;
        for (const CommandFrame &frame : frames)
            hex << frame.toHex();
        return hex;
    }

    QString stored(const QString &key, ValueKind kind = ValueKind::Text, const QString &fallback = {}) const
    {
        SettingsStore store(storeDir);
        return store.load(key, kind, fallback).value;
    }

    bool waitForExchange(int timeoutMs = 15000)
    {
        return waitUntil([&] { return !window->isExchangeRunning(); }, timeoutMs);
    }

    template<typename T>
    T *find(QWidget *page, const QString &name)
    {
        T *widget = page ? page->findChild<T *>(name) : nullptr;
        EXPECT_NE(widget, nullptr) << qPrintable(name);
        return widget;
    }
};

TEST(Fonts, ASimplifiedChineseFontIsInstalledAndUsed)
{
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    ASSERT_FALSE(families.isEmpty()) << "no Simplified Chinese font: every caption would be drawn as boxes";
    // Before it may stand the small face that draws the degree Celsius sign alone.
    QFont chinese = QApplication::font();
    QStringList faces = chinese.families();
    faces.removeAll(QStringLiteral("GsmAlarm Symbols"));
    chinese.setFamilies(faces);
    EXPECT_TRUE(families.contains(QFontInfo(chinese).family())) << qPrintable(QFontInfo(chinese).family());
}

TEST_F(WindowTest, FreshStoreStartsWithTheDefaultsAndCom1)
{
    MainWindow &form1 = open();
    EXPECT_EQ(form1.windowTitle(), QStringLiteral("GSM短信报警器设置软件 V5.3"));
    EXPECT_TRUE(form1.isStoreUsable());
    QStringList captions;
    for (int index = 0; index < form1.tabBar()->count(); ++index)
        captions << form1.tabBar()->tabText(index);
    EXPECT_EQ(captions, (QStringList{"版本查询", "短信遥控设置", "DTMF遥控设置", "振铃遥控设置", " 输出设置 ", "短信数传设置",
                                     "报警设置 1", "报警设置 2 ", "A/D转换板设置", " 退    出 "}));
    EXPECT_EQ(form1.tabBar()->currentIndex(), 0);
    for (int page = 1; page <= 7; ++page)
        EXPECT_EQ(form1.panel(page)->isVisible(), page == 1) << page;

    EXPECT_EQ(form1.portNumber(), 1);
    EXPECT_TRUE(find<QAbstractButton>(form1.panel(1), "Option30")->isChecked());
    for (const char *other : {"Option31", "Option32", "Option33", "Option34", "Option35"})
        EXPECT_FALSE(find<QAbstractButton>(form1.panel(1), other)->isChecked()) << other;
    EXPECT_EQ(find<QLineEdit>(form1.panel(2), "Text5")->text(), QStringLiteral("打开第一路"));
    EXPECT_EQ(find<QLineEdit>(form1.panel(2), "Text20")->text(), QStringLiteral("设防"));
    EXPECT_TRUE(find<QAbstractButton>(form1.panel(4), "Option7")->isChecked());
    EXPECT_EQ(find<QLineEdit>(form1.panel(5), "Text46")->text(), QStringLiteral("1"));
    EXPECT_TRUE(find<QAbstractButton>(form1.panel(6), "Option25")->isChecked());
    EXPECT_EQ(find<QPlainTextEdit>(form1.panel(7), "Text48")->toPlainText(), QStringLiteral("12脚报警：室内有人进入，请查看！"));
    EXPECT_EQ(find<QCheckBox>(form1.panel(7), "Check5")->checkState(), Qt::Checked);
    EXPECT_EQ(find<QLineEdit>(form1.panel(7), "Text61")->text(), QStringLiteral("青松明月"));

    // The load wrote every default it used.
    const SettingsStore store(storeDir);
    for (const Setting &setting : mainWindowLoadList())
        EXPECT_TRUE(QFile::exists(store.pathFor(setting.storeKey))) << qPrintable(setting.storeKey);
}

TEST_F(WindowTest, StoredValuesComeBackIntoTheirWidgets)
{
    SettingsStore store(storeDir);
    ASSERT_TRUE(store.prepare());
    store.save(QStringLiteral("Option30"), ValueKind::Option, QStringLiteral("False"));
    store.save(QStringLiteral("Option33"), ValueKind::Option, QStringLiteral("True"));
    store.save(QStringLiteral("Check2"), ValueKind::Check, QStringLiteral("2"));
    store.save(QStringLiteral("Text48"), ValueKind::Text, QStringLiteral("第一行\r\n第二行"));
    store.save(QStringLiteral("Option9"), ValueKind::Option, QStringLiteral("False")); // relay 1: neither option

    MainWindow &form1 = open();
    EXPECT_TRUE(find<QAbstractButton>(form1.panel(1), "Option33")->isChecked());
    EXPECT_FALSE(find<QAbstractButton>(form1.panel(1), "Option30")->isChecked());
    EXPECT_EQ(form1.portNumber(), 1) << "the stored choice takes effect at the first exchange";
    EXPECT_EQ(find<QCheckBox>(form1.panel(6), "Check2")->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(find<QPlainTextEdit>(form1.panel(7), "Text48")->toPlainText(), QStringLiteral("第一行\n第二行"));
    EXPECT_FALSE(find<QAbstractButton>(form1.panel(5), "Option9")->isChecked());
    EXPECT_FALSE(find<QAbstractButton>(form1.panel(5), "Option10")->isChecked());

    // Back out as they came in: CR LF in the values, the grey state kept, no option invented.
    const ValueSet page7 = form1.panel(7)->values();
    EXPECT_EQ(page7.text(QStringLiteral("Text48")), QStringLiteral("第一行\r\n第二行"));
    EXPECT_EQ(form1.panel(6)->values().checkState(QStringLiteral("Check2")), 2);
    EXPECT_EQ(form1.panel(5)->values().storedForm(QStringLiteral("Option9")), QStringLiteral("False"));

    // Option groups that share a parent box do not clear each other.
    auto *relay1Timed = find<QAbstractButton>(form1.panel(5), "Option10");
    auto *relay2Switch = find<QAbstractButton>(form1.panel(5), "Option11");
    ASSERT_TRUE(relay2Switch->isChecked());
    relay1Timed->click();
    EXPECT_TRUE(relay1Timed->isChecked());
    EXPECT_TRUE(relay2Switch->isChecked());
    // A click on a grey box ticks or clears it; it never goes back to grey.
    auto *check2 = find<QCheckBox>(form1.panel(6), "Check2");
    check2->click();
    check2->click();
    EXPECT_NE(check2->checkState(), Qt::PartiallyChecked);
}

// Pages 2-7 are built after the first paint, or when something reaches for one first: in any
// order, each comes in the tab order where its page puts it.
TEST_F(WindowTest, PanelsBuiltInAnyOrderKeepThePagesTabOrder)
{
    MainWindow form1; // never shown and no event handled: only the calls below build a panel
    for (int page = 7; page >= 1; --page)
        ASSERT_NE(form1.panel(page), nullptr);
    // The page of each widget that takes focus, in the order Tab visits them (0: the window's own).
    QList<int> pages;
    for (QWidget *widget = form1.nextInFocusChain(); widget != &form1; widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() == Qt::NoFocus)
            continue;
        int page = 0;
        for (int number = 1; number <= 7 && !page; ++number)
            page = form1.panel(number)->isAncestorOf(widget) ? number : 0;
        if (pages.isEmpty() || pages.last() != page)
            pages << page;
    }
    // The tabs, page 1's own boxes, pages 2-7, then the COM map (on page 1), the port search (the
    // window's, over page 1), page 7's passphrase switch, page 1's production controls and
    // language, the window's last button.
    EXPECT_EQ(pages, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 1, 0, 7, 1, 0}));
}

TEST_F(WindowTest, TabChangeKeepsEditsOfPanelsAndDropsThoseOfPages8And9)
{
    MainWindow &form1 = open();
    QTabBar *tabs = form1.tabBar();
    tabs->setCurrentIndex(5);
    EXPECT_TRUE(form1.panel(6)->isVisible());
    find<QLineEdit>(form1.panel(6), "Text47")->setText(QStringLiteral("13912345678"));
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(form1.panel(6)->isVisible());
    tabs->setCurrentIndex(5);
    EXPECT_EQ(find<QLineEdit>(form1.panel(6), "Text47")->text(), QStringLiteral("13912345678"));
    EXPECT_EQ(stored(QStringLiteral("Text47")), QString()) << "a tab change saves nothing";

    for (const int tab : {7, 8}) {
        tabs->setCurrentIndex(tab);
        PageWidget *window = tab == 7 ? form1.alarm2Window() : form1.adBoardWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), tab == 7 ? QStringLiteral("Form2") : QStringLiteral("Form6"));
        EXPECT_TRUE(window->isVisible());
        // Part of Form1, over its page area: it moves, minimises and closes with it.
        EXPECT_FALSE(window->isWindow());
        EXPECT_EQ(window->parentWidget(), &form1);
        EXPECT_EQ(window->geometry(), QRect(3, 24, 776, 553));
        for (int page = 1; page <= 7; ++page)
            EXPECT_FALSE(form1.panel(page)->isVisible());
        auto *text1 = find<QWidget>(window, "Text1");
        const auto textOf = [](QWidget *w) {
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                return edit->text();
            return qobject_cast<QPlainTextEdit *>(w)->toPlainText();
        };
        const QString original = textOf(text1);
        if (auto *edit = qobject_cast<QLineEdit *>(text1))
            edit->setText(QStringLiteral("改过"));
        else
            qobject_cast<QPlainTextEdit *>(text1)->setPlainText(QStringLiteral("改过"));

        tabs->setCurrentIndex(0);
        QApplication::processEvents();
        EXPECT_EQ(form1.alarm2Window(), nullptr);
        EXPECT_EQ(form1.adBoardWindow(), nullptr);
        tabs->setCurrentIndex(tab);
        PageWidget *again = tab == 7 ? form1.alarm2Window() : form1.adBoardWindow();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(textOf(find<QWidget>(again, "Text1")), original) << "unwritten edits of page " << tab + 1 << " are dropped";
    }
    // Page 9 over page 8: choosing one closes the other.
    tabs->setCurrentIndex(7);
    EXPECT_NE(form1.alarm2Window(), nullptr);
    EXPECT_EQ(form1.adBoardWindow(), nullptr);
}

// Pages 8 and 9 are read and built ahead while closed. A value file rewritten in place meanwhile
// (by another program, at the same length) is what the next opening shows, not what was read ahead.
// A page added to the tables, nothing else: the window gives it a tab before the exit, a panel
// that its tab shows, and a write button that writes its frames under its own name.
TEST_F(WindowTest, APageAddedToTheTablesGetsItsTabPanelAndWrite)
{
    static const PageSpec added = [] {
        PageSpec page = smsDataTransferPage();
        page.id = QStringLiteral("10");
        page.displayName = QStringLiteral("第10页 附加设置");
        return page;
    }();
    std::vector<WindowTab> tabs = windowTabs();
    tabs.insert(tabs.end() - 1, WindowTab{QStringLiteral("附加设置"), WindowTab::Shows::Panel, &added});
    startSimulator();
    window = std::make_unique<MainWindow>(tabs);
    window->show();
    MainWindow &form1 = *window;
    ASSERT_EQ(form1.tabBar()->count(), int(tabs.size()));
    EXPECT_EQ(form1.tabBar()->tabText(9), QStringLiteral("附加设置"));

    form1.tabBar()->setCurrentIndex(9);
    PageWidget *panel = form1.panelOf(added);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(form1.panelOf(smsDataTransferPage())->isVisible());
    find<QLineEdit>(panel, "Text47")->setText(QStringLiteral("13800138000"));
    const ValueSet values = panel->values();
    MessageCatcher messages;
    find<QAbstractButton>(panel, "Command16")->click();
    ASSERT_TRUE(waitForExchange());
    EXPECT_TRUE(form1.resultText().startsWith(QStringLiteral("第10页 附加设置：写入成功"))) << qPrintable(form1.resultText());
    const std::vector<ReceivedFrame> frames = received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.front().hex, expectedFrames(added, values).value(0));

    QSignalSpy exit(&form1, &MainWindow::exitRequested);
    form1.tabBar()->setCurrentIndex(10);
    EXPECT_EQ(exit.count(), 1) << "the exit is still the last tab";
}

TEST_F(WindowTest, Pages8And9ShowAFileChangedWhileTheyWereClosed)
{
    MainWindow &form1 = open();
    QTabBar *tabs = form1.tabBar();
    for (const int tab : {7, 8}) {
        const PageSpec &page = tab == 7 ? alarm2Page() : adBoardPage();
        const Setting *setting = findSetting(page.settings, QStringLiteral("Text1"));
        ASSERT_NE(setting, nullptr);
        const QString path = SettingsStore(storeDir).pathFor(setting->storeKey);
        for (const QString &value : {QStringLiteral("1.25"), QStringLiteral("3.75")}) {
            // Put in place whole, as our other programs save: the page's values may be being read
            // ahead at this moment, and a file caught empty half-way through an in-place rewrite
            // would be taken for a damaged one and given its default.
            QSaveFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(value.toLatin1() + "\r\n");
            ASSERT_TRUE(file.commit());
            tabs->setCurrentIndex(tab);
            QWidget *box = find<QWidget>(tab == 7 ? form1.alarm2Window() : form1.adBoardWindow(), "Text1");
            auto *edit = qobject_cast<QLineEdit *>(box);
            EXPECT_EQ(edit ? edit->text() : qobject_cast<QPlainTextEdit *>(box)->toPlainText(), value) << "page " << tab + 1;
            tabs->setCurrentIndex(0);
            // Read ahead and built for the next opening: the page's window, hidden and unnamed.
            EXPECT_TRUE(waitUntil([&] {
                const QList<PageWidget *> windows = form1.findChildren<PageWidget *>();
                return std::any_of(windows.begin(), windows.end(), [&](const PageWidget *window) {
                    return window->objectName().isEmpty() && !window->isVisible() && window->windowTitle() == tabs->tabText(tab);
                });
            })) << "page " << tab + 1;
        }
    }
}

TEST_F(WindowTest, ExitTabStoresThePortChoiceAndTheCloseBoxDoesNot)
{
    {
        MainWindow &form1 = open();
        find<QAbstractButton>(form1.panel(1), "Option32")->click();
        form1.close();
        EXPECT_FALSE(form1.isVisible());
    }
    EXPECT_EQ(stored(QStringLiteral("Option32"), ValueKind::Option, QStringLiteral("False")), QStringLiteral("False"));
    EXPECT_EQ(stored(QStringLiteral("Option30"), ValueKind::Option, QStringLiteral("False")), QStringLiteral("True"));

    {
        MainWindow &form1 = open();
        EXPECT_TRUE(find<QAbstractButton>(form1.panel(1), "Option30")->isChecked());
        find<QAbstractButton>(form1.panel(1), "Option32")->click();
        QSignalSpy exit(&form1, &MainWindow::exitRequested);
        form1.tabBar()->setCurrentIndex(9);
        EXPECT_EQ(exit.count(), 1);
        EXPECT_FALSE(form1.isVisible());
    }
    QFile file(SettingsStore(storeDir).pathFor(QStringLiteral("Option32")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("True\r\n"));
    MainWindow &form1 = open();
    EXPECT_TRUE(find<QAbstractButton>(form1.panel(1), "Option32")->isChecked());
    EXPECT_FALSE(find<QAbstractButton>(form1.panel(1), "Option30")->isChecked());
    EXPECT_EQ(form1.portNumber(), 1);
}

// The ring window's own write belongs to it: the failure box and the progress window come up over
// it, not over Form1, and its result is shown in it as well as on Form1's line.
TEST_F(WindowTest, TheRingWindowsWriteReportsInTheRingWindow)
{
    startSimulator({QStringLiteral("--silent"), QStringLiteral("0x92")});
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(3);
    find<QAbstractButton>(form1.panel(4), "Command4")->click();
    PageWidget *ring = form1.ringWindow();
    ASSERT_NE(ring, nullptr);
    MessageCatcher messages;
    find<QAbstractButton>(ring, "Command1")->click();
    ASSERT_TRUE(waitUntil([&] { return form1.progressWindow() != nullptr; }));
    EXPECT_EQ(form1.progressWindow()->parentWidget(), ring);
    ASSERT_TRUE(waitForExchange(30000));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages.front().parent, ring);
    auto *result = ring->findChild<QLabel *>(QStringLiteral("ringResult"));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->toolTip().startsWith(QStringLiteral("第1-7路继电器振铃遥控设置：写入失败"))) << qPrintable(result->toolTip());
    EXPECT_EQ(result->toolTip(), resultLine(form1)->toolTip());

    // The next exchange, from Form1, is Form1's again.
    find<QAbstractButton>(form1.panel(1), "Command1")->click();
    ASSERT_TRUE(waitForExchange(30000));
    ASSERT_EQ(messages.messages.size(), 1u) << "the identity query is answered";
    EXPECT_TRUE(resultLine(form1)->toolTip().startsWith(QStringLiteral("版本查询"))) << qPrintable(resultLine(form1)->toolTip());
    EXPECT_TRUE(result->toolTip().startsWith(QStringLiteral("第1-7路"))) << "the ring window keeps its own write's result";
}

// The windows placed relative to Form1 go where it goes; pages 8 and 9 are inside it.
TEST_F(WindowTest, RingWindowMovesAndMinimisesWithTheMainWindow)
{
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(3);
    find<QAbstractButton>(form1.panel(4), "Command4")->click();
    PageWidget *ring = form1.ringWindow();
    ASSERT_NE(ring, nullptr);
    const QPoint offset = ring->pos() - form1.pos();
    form1.move(form1.pos() + QPoint(40, 30));
    QApplication::processEvents();
    EXPECT_EQ(ring->pos() - form1.pos(), offset);
    form1.showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(ring->isVisible());
    form1.showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(ring->isVisible());

    form1.tabBar()->setCurrentIndex(8);
    PageWidget *form6 = form1.adBoardWindow();
    ASSERT_NE(form6, nullptr);
    const QPoint onScreen = form6->mapToGlobal(QPoint(0, 0)) - form1.mapToGlobal(QPoint(0, 0));
    form1.move(form1.pos() + QPoint(-25, 15));
    QApplication::processEvents();
    EXPECT_EQ(form6->mapToGlobal(QPoint(0, 0)) - form1.mapToGlobal(QPoint(0, 0)), onScreen);
}

// Every "℃" of page 9 draws something with the interface font (some Chinese faces have an empty
// glyph for it).
TEST_F(WindowTest, CelsiusOfPage9DrawsPixelsInCaptionsAndTextBoxes)
{
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(8);
    ASSERT_NE(form1.adBoardWindow(), nullptr);
    int captions = 0;
    for (QLabel *label : form1.adBoardWindow()->findChildren<QLabel *>()) {
        if (label->text() != QStringLiteral("℃"))
            continue;
        ++captions;
        const QImage picture = label->grab().toImage();
        const QRgb background = picture.pixel(0, 0);
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                drawn += picture.pixel(x, y) != background;
        }
        EXPECT_GT(drawn, 10) << qPrintable(label->objectName());
    }
    EXPECT_EQ(captions, 10);

    // And in a text box, where it is the user's own text: a unit box with the sign looks different
    // from the same box empty.
    auto *unit = find<QLineEdit>(form1.adBoardWindow(), "Text26");
    unit->clearFocus();
    unit->setText(QString());
    const QImage empty = unit->grab().toImage();
    unit->setText(QStringLiteral("℃"));
    const QImage celsius = unit->grab().toImage();
    ASSERT_EQ(empty.size(), celsius.size());
    int differing = 0;
    for (int y = 0; y < empty.height(); ++y) {
        for (int x = 0; x < empty.width(); ++x)
            differing += empty.pixel(x, y) != celsius.pixel(x, y);
    }
    EXPECT_GT(differing, 10);
}

TEST(Translations, QtsOwnTextsAreChinese)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("t"), QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
}

// Start-up names the values too long for pages it has not built yet from the tables: the same
// boxes, in the same order, as a built page cuts when given them.
TEST(InputRules, TextsLongerThanTheirBoxesAreTheOnesABuiltPageCuts)
{
    std::vector<const PageSpec *> pages = writablePages();
    pages.push_back(&portPage());
    for (const PageSpec *page : pages) {
        SCOPED_TRACE(page->id.toStdString());
        SettingList settings = page->settings;
        settings.insert(settings.end(), page->initialValues.begin(), page->initialValues.end());
        PageWidget widget(page->view, settings);
        applyInputRules(&widget, *page, {});
        for (const QString &text : {QStringLiteral("1"), QString(600, QLatin1Char('1')), QStringLiteral("12\r\n").repeated(150)}) {
            ValueSet values;
            for (const Setting &setting : settings) {
                if (setting.kind == ValueKind::Text)
                    values.setText(setting.control, text);
            }
            const QStringList cut = textsLongerThanTheirBoxes(*page, settings, values);
            EXPECT_EQ(cut, widget.setValues(values)) << text.size() << " characters";
            EXPECT_EQ(cut.isEmpty(), text.size() == 1 || page->frames.empty()) << "every page with frames has boxes to cut";
        }
    }
}

// The window keeps of a stored text only the start its box shows. Every page then names the same
// boxes cut and shows, and would write, the same as after a load of the whole files: with a line
// end, a character of two units or a lone CR or LF at each place of the cut.
TEST(InputRules, AWindowLoadShowsWhatAWholeLoadShows)
{
    const QString texts[] = {
        QStringLiteral("1"),
        QString(600, QLatin1Char('1')),
        QStringLiteral("1\r\n").repeated(200),
        QStringLiteral("12\r\n").repeated(150),
        QStringLiteral("中𠀀").repeated(200),
        QStringLiteral("a中𠀀").repeated(200),
        QStringLiteral("a\rb\nc").repeated(120),
    };
    std::vector<const PageSpec *> pages = writablePages();
    pages.push_back(&portPage());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const PageSpec *page : pages) {
        SCOPED_TRACE(page->id.toStdString());
        SettingList settings = page->settings;
        settings.insert(settings.end(), page->initialValues.begin(), page->initialValues.end());
        for (const QString &text : texts) {
            SCOPED_TRACE(text.left(12).toStdString());
            SettingsStore store(dir.path());
            QByteArray bytes;
            ASSERT_TRUE(SettingsStore::encode(text, &bytes));
            for (const Setting &setting : settings) {
                if (setting.kind != ValueKind::Text)
                    continue;
                QFile file(store.pathFor(setting.storeKey));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
            }
            const ValueSet whole = loadPageValues(store, *page).value;
            const ValueSet kept = loadShownValues(store, *page).value;
            PageWidget fromWhole(page->view, settings);
            PageWidget fromKept(page->view, settings);
            applyInputRules(&fromWhole, *page, {});
            applyInputRules(&fromKept, *page, {});
            const QStringList cut = fromWhole.setValues(whole);
            EXPECT_EQ(fromKept.setValues(kept), cut);
            EXPECT_EQ(textsLongerThanTheirBoxes(*page, settings, kept), cut);
            EXPECT_EQ(fromKept.values().all(), fromWhole.values().all());
            EXPECT_EQ(fromWhole.asShown(kept).all(), fromWhole.asShown(whole).all());
        }
    }
}

// What a Chinese input method hands a text box: the composed text, committed at once.
void typeWithInputMethod(QWidget *box, const QString &text)
{
    box->setFocus();
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}

// Phone and seconds fields as a Chinese input method types into them; fixed-size texts say what
// is left; a stored relay choice that is no item shows as "无".
TEST_F(WindowTest, InputIsTakenAsItCanBeSent)
{
    SettingsStore store(storeDir);
    ASSERT_TRUE(store.prepare());
    ASSERT_TRUE(store.save(QStringLiteral("Combo1"), ValueKind::Text, QStringLiteral("J9")));
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(5);
    auto *phone = find<QLineEdit>(form1.panel(6), "Text47");
    phone->clear();
    typeWithInputMethod(phone, QStringLiteral("１３９１２３４５６７８"));
    EXPECT_EQ(phone->text(), QStringLiteral("13912345678"));
    phone->clear();
    QTest::keyClicks(phone, QStringLiteral("12345678901234567890"));
    EXPECT_EQ(phone->text(), QStringLiteral("1234567890123456")) << "16 digits are sent";

    form1.tabBar()->setCurrentIndex(4);
    auto *seconds = find<QLineEdit>(form1.panel(5), "Text46");
    find<QAbstractButton>(form1.panel(5), "Option24")->click(); // relay 8 timed: its seconds are sent
    EXPECT_TRUE(seconds->toolTip().contains(QStringLiteral("1-65535")));
    // Every keystroke stays; what breaks the rule is marked and said, never changed.
    const struct { QString keys; QString text; bool refused; } typed[] = {
        {QStringLiteral("６００"), QStringLiteral("600"), false}, {QStringLiteral("0"), QStringLiteral("0"), true},
        {QStringLiteral("-5"), QStringLiteral("-5"), true}, {QStringLiteral("70000"), QStringLiteral("70000"), true},
        {QStringLiteral("65535"), QStringLiteral("65535"), false},
    };
    for (const auto &c : typed) {
        seconds->clear();
        for (const QChar key : c.keys)
            typeWithInputMethod(seconds, QString(key));
        EXPECT_EQ(seconds->text(), c.text) << qPrintable(c.keys);
        EXPECT_EQ(seconds->property("inputRefused").toBool(), c.refused) << qPrintable(c.keys);
        EXPECT_EQ(seconds->toolTip().contains(QStringLiteral("超出范围")) || seconds->toolTip().contains(QStringLiteral("不是数字")), c.refused)
            << qPrintable(seconds->toolTip());
    }

    form1.tabBar()->setCurrentIndex(6);
    auto *passphrase = find<QLineEdit>(form1.panel(7), "Text61");
    passphrase->clear();
    typeWithInputMethod(passphrase, QStringLiteral("一二三"));
    EXPECT_TRUE(form1.findChild<QLabel *>(QStringLiteral("hint"))->text().contains(QStringLiteral("还可输入 1 个字")))
        << qPrintable(form1.findChild<QLabel *>(QStringLiteral("hint"))->text());
    typeWithInputMethod(passphrase, QStringLiteral("四五"));
    EXPECT_EQ(passphrase->text(), QStringLiteral("一二三四"));
    // A long caption gives way to the count, which stays whole; the hint goes with its page.
    form1.tabBar()->setCurrentIndex(7);
    ASSERT_NE(form1.alarm2Window(), nullptr);
    auto *alarmText = find<QPlainTextEdit>(form1.alarm2Window(), "Text12");
    alarmText->setFocus();
    typeWithInputMethod(alarmText, QStringLiteral("一"));
    QLabel *hint = form1.findChild<QLabel *>(QStringLiteral("hint"));
    EXPECT_TRUE(hint->text().endsWith(QStringLiteral("个）"))) << qPrintable(hint->text());
    EXPECT_LE(hint->fontMetrics().horizontalAdvance(hint->text()), hint->contentsRect().width()) << qPrintable(hint->text());
    EXPECT_TRUE(hint->toolTip().startsWith(QStringLiteral("10号无线烟雾传感器"))) << qPrintable(hint->toolTip());
    form1.tabBar()->setCurrentIndex(6);
    EXPECT_TRUE(hint->text().isEmpty()) << qPrintable(hint->text());

    form1.tabBar()->setCurrentIndex(8);
    ASSERT_NE(form1.adBoardWindow(), nullptr);
    EXPECT_EQ(find<QComboBox>(form1.adBoardWindow(), "Combo1")->currentText(), QStringLiteral("无"));
}

// The factory passphrase is pointed out; a passphrase of one's own is kept for the next start
// only when asked for, as the tool's setting, not with the page.
TEST_F(WindowTest, OwnPassphraseIsKeptForTheNextStartOnlyWhenChosen)
{
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(6);
    auto *passphrase = find<QLineEdit>(form1.panel(7), "Text61");
    auto *note = find<QLabel>(form1.panel(7), "passphraseIsFactory");
    auto *keep = find<QCheckBox>(form1.panel(7), "keepPassphrase");
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(keep->isChecked());
    passphrase->setText(QStringLiteral("春夏秋冬"));
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(stored(QStringLiteral("InitialPassphrase"), ValueKind::Text, QStringLiteral("青松明月")), QStringLiteral("青松明月"));
    keep->click();
    EXPECT_EQ(stored(QStringLiteral("InitialPassphrase")), QStringLiteral("春夏秋冬"));

    window.reset();
    MainWindow &next = open();
    EXPECT_EQ(find<QLineEdit>(next.panel(7), "Text61")->text(), QStringLiteral("春夏秋冬"));
    EXPECT_TRUE(find<QCheckBox>(next.panel(7), "keepPassphrase")->isChecked());
    find<QCheckBox>(next.panel(7), "keepPassphrase")->click();
    EXPECT_EQ(stored(QStringLiteral("InitialPassphrase")), QStringLiteral("青松明月"));
}

TEST_F(WindowTest, HelpAndRingWindows)
{
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(1);
    auto *help = find<QAbstractButton>(form1.panel(2), "Command3");
    help->click();
    ASSERT_NE(form1.helpWindow(), nullptr);
    EXPECT_EQ(form1.helpWindow()->windowTitle(), QStringLiteral("短信遥控设置帮助"));
    EXPECT_FALSE(help->isEnabled());
    form1.helpWindow()->close(); // the close box
    EXPECT_TRUE(waitUntil([&] { return form1.helpWindow() == nullptr; }));
    EXPECT_TRUE(help->isEnabled());
    help->click();
    find<QAbstractButton>(form1.helpWindow(), "Command1")->click();
    EXPECT_TRUE(waitUntil([&] { return help->isEnabled(); }));

    SettingsStore(storeDir).save(QStringLiteral("WWWW3"), ValueKind::Text, QStringLiteral("13900000003"));
    form1.tabBar()->setCurrentIndex(3);
    find<QAbstractButton>(form1.panel(4), "Command4")->click();
    PageWidget *ring = form1.ringWindow();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->windowTitle(), QStringLiteral("第1-7路继电器振铃遥控设置"));
    EXPECT_EQ(ring->pos() - form1.pos(), QPoint(7, 7));
    EXPECT_EQ(find<QLineEdit>(ring, "Text3")->text(), QStringLiteral("13900000003"));
    find<QLineEdit>(ring, "Text3")->setText(QStringLiteral("1"));
    find<QAbstractButton>(ring, "Command2")->click(); // leaves without saving
    EXPECT_TRUE(waitUntil([&] { return form1.ringWindow() == nullptr; }));
    find<QAbstractButton>(form1.panel(4), "Command4")->click();
    ASSERT_NE(form1.ringWindow(), nullptr);
    EXPECT_EQ(find<QLineEdit>(form1.ringWindow(), "Text3")->text(), QStringLiteral("13900000003"));
}

TEST_F(WindowTest, ProgressWindowOnItsOwnRunsToThirteenAndCloses)
{
    QPointer<ProgressWindow> progress = new ProgressWindow;
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("通信等待,请稍后...."));
    EXPECT_EQ(progress->value(), 0);
    progress->show();
    progress->startTimer();
    EXPECT_TRUE(waitUntil([&] { return progress.isNull(); })) << "closed, and gone, at 13";
}

// The progress window is up from the first frame to the end of the exchange, and its bar moves
// meanwhile: during page 9's two-second pause, and between the pages of the batch.
TEST_F(WindowTest, ProgressWindowStaysUpAndMovesUntilTheExchangeEnds)
{
    startSimulator();
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(8);
    ASSERT_NE(form1.adBoardWindow(), nullptr);
    MessageCatcher messages;
    find<QAbstractButton>(form1.adBoardWindow(), "Command1")->click();
    // Page 9 waits 2 s after its first frame's reply; the bar moves in that pause, before the
    // second frame. The window comes up once the frame has gone out, so the device may have it a
    // moment earlier.
    ASSERT_TRUE(waitUntil([&] { return received().size() == 1u && form1.progressWindow(); }));
    QSet<int> values;
    bool upAtEveryLook = true;
    ASSERT_TRUE(waitUntil([&] {
        ProgressWindow *progress = form1.progressWindow();
        if (!progress || !form1.isExchangeRunning() || received().size() > 1u)
            return true;
        upAtEveryLook = upAtEveryLook && progress->isVisible() && progress->pos() - form1.pos() == QPoint(249, 233);
        values.insert(progress->value());
        return values.size() >= 5;
    }, 20000));
    EXPECT_TRUE(upAtEveryLook) << "hidden or moved during the pause";
    EXPECT_EQ(values.size(), 5) << "the bar stood still in the pause";
    EXPECT_EQ(received().size(), 1u) << "the second frame came before the bar had moved";
    ASSERT_TRUE(waitForExchange());
    EXPECT_TRUE(messages.messages.empty()) << qPrintable(messages.texts().join(u'\n'));
    EXPECT_TRUE(waitUntil([&] { return form1.progressWindow() == nullptr; }));
    EXPECT_TRUE(form1.resultText().startsWith(QStringLiteral("第9页 A/D转换板设置：写入成功"))) << qPrintable(form1.resultText());
    EXPECT_TRUE(form1.resultText().endsWith(QStringLiteral(" 秒）"))) << qPrintable(form1.resultText());

    // Mid-batch: up at every look from the first frame to the end.
    find<QAbstractButton>(form1.panel(1), "Command9")->click();
    ASSERT_TRUE(waitUntil([&] { return received().size() >= 3u && form1.progressWindow(); }));
    int looks = 0;
    std::size_t goneAfterFrames = 0;
    ASSERT_TRUE(waitUntil([&] {
        if (!form1.isExchangeRunning())
            return true;
        ++looks;
        if (goneAfterFrames == 0 && !(form1.progressWindow() && form1.progressWindow()->isVisible()))
            goneAfterFrames = received().size();
        return false;
    }, 30000));
    EXPECT_EQ(goneAfterFrames, 0u) << "gone mid-batch after " << goneAfterFrames << " frames";
    EXPECT_GT(looks, 3);
    EXPECT_TRUE(waitUntil([&] { return form1.progressWindow() == nullptr; }));
    EXPECT_TRUE(form1.resultText().startsWith(QStringLiteral("写入2-7页：全部写入成功（"))) << qPrintable(form1.resultText());
}

// Page 8 shows the window after its first reply only; when a later frame goes unanswered the
// window still closes.
TEST_F(WindowTest, ProgressWindowClosesWhenAPage8FrameFails)
{
    startSimulator({QStringLiteral("--silent"), QStringLiteral("0x48")});
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(7);
    ASSERT_NE(form1.alarm2Window(), nullptr);
    MessageCatcher messages;
    find<QAbstractButton>(form1.alarm2Window(), "Command1")->click();
    ASSERT_TRUE(waitForExchange());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return form1.progressWindow() == nullptr; })) << "left on screen";
    EXPECT_TRUE(form1.resultText().startsWith(QStringLiteral("第8页 报警设置 2：写入失败"))) << qPrintable(form1.resultText());
    EXPECT_TRUE(form1.resultText().contains(QStringLiteral("第2帧"))) << qPrintable(form1.resultText());
}

TEST_F(WindowTest, WriteSendsThePagesFramesAndSavesItsValues)
{
    startSimulator();
    MainWindow &form1 = open();
    find<QLineEdit>(form1.panel(1), "Text1")->setText(QStringLiteral("旧型号"));
    form1.tabBar()->setCurrentIndex(5);
    find<QLineEdit>(form1.panel(6), "Text47")->setText(QStringLiteral("13800138000"));
    find<QAbstractButton>(form1.panel(6), "Check3")->click();
    const ValueSet values = form1.panel(6)->values();

    MessageCatcher messages;
    auto *write = find<QAbstractButton>(form1.panel(6), "Command16");
    write->click();
    EXPECT_TRUE(form1.isExchangeRunning());
    // Only what changes the values being sent is locked; the tabs can be looked through.
    EXPECT_TRUE(form1.tabBar()->isEnabled());
    EXPECT_FALSE(write->isEnabled());
    EXPECT_FALSE(find<QLineEdit>(form1.panel(6), "Text47")->isEnabled());
    EXPECT_FALSE(find<QAbstractButton>(form1.panel(1), "Command9")->isEnabled());
    EXPECT_TRUE(find<QWidget>(form1.panel(6), "Label68")->isEnabled()) << "labels stay readable";
    form1.tabBar()->setCurrentIndex(1);
    EXPECT_TRUE(form1.panel(2)->isVisible());
    EXPECT_TRUE(find<QAbstractButton>(form1.panel(2), "Command3")->isEnabled()) << "help can be read meanwhile";
    EXPECT_FALSE(find<QLineEdit>(form1.panel(2), "Text5")->isEnabled());
    form1.tabBar()->setCurrentIndex(5);
    ASSERT_TRUE(waitForExchange());
    EXPECT_TRUE(form1.resultText().startsWith(QStringLiteral("第6页 短信数传设置：写入成功"))) << qPrintable(form1.resultText());
    EXPECT_TRUE(form1.resultText().endsWith(QStringLiteral(" 秒）")));
    EXPECT_TRUE(find<QLineEdit>(form1.panel(2), "Text5")->isEnabled());

    EXPECT_TRUE(messages.messages.empty()) << qPrintable(messages.texts().join(u'\n'));
    EXPECT_TRUE(write->isEnabled());
    EXPECT_TRUE(form1.tabBar()->isEnabled());
    EXPECT_EQ(find<QLineEdit>(form1.panel(1), "Text1")->text(), QString()) << "a write empties the model field";
    const std::vector<ReceivedFrame> frames = received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.front().hex, expectedFrames(smsDataTransferPage(), values).value(0));
    EXPECT_EQ(stored(QStringLiteral("Text47")), QStringLiteral("13800138000"));
    EXPECT_EQ(stored(QStringLiteral("Check3"), ValueKind::Check, QStringLiteral("0")), QStringLiteral("1"));
}

TEST_F(WindowTest, ValuesChangedByAnotherProgramAreReloadedNotOverwritten)
{
    startSimulator();
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(5);
    ASSERT_EQ(find<QLineEdit>(form1.panel(6), "Text47")->text(), QString());

    // Another program (a command-line import) changes the store while the window is open: its
    // value file, and the generation naming another process as the writer.
    {
        QFile value(storeDir + QStringLiteral("/Text47.cck"));
        ASSERT_TRUE(value.open(QIODevice::WriteOnly | QIODevice::Truncate));
        value.write("13900000000\r\n");
        QFile generation(storeDir + QStringLiteral("/.gsmalarm-generation"));
        ASSERT_TRUE(generation.open(QIODevice::WriteOnly | QIODevice::Truncate));
        generation.write("1 imported\n");
    }

    MessageCatcher messages;
    find<QAbstractButton>(form1.panel(6), "Command16")->click();
    ASSERT_TRUE(waitForExchange());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages.front().text.contains(QStringLiteral("另一个程序"))) << qPrintable(messages.messages.front().text);
    EXPECT_TRUE(received().empty()) << "nothing was sent with values read before the change";
    EXPECT_EQ(find<QLineEdit>(form1.panel(6), "Text47")->text(), QStringLiteral("13900000000"));
    EXPECT_EQ(stored(QStringLiteral("Text47")), QStringLiteral("13900000000"));

    // Once reloaded, the next write goes ahead.
    find<QAbstractButton>(form1.panel(6), "Command16")->click();
    ASSERT_TRUE(waitForExchange());
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(received().size(), 1u);
}

TEST_F(WindowTest, BatchWritesPages2To7InOrder)
{
    startSimulator();
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(2);
    find<QLineEdit>(form1.panel(3), "Text27")->setText(QStringLiteral("13711112222"));
    form1.tabBar()->setCurrentIndex(0);
    QStringList expected;
    for (const PageSpec *page : batchPages()) {
        PageWidget *panel = nullptr;
        for (int index = 2; index <= 7; ++index) {
            if (form1.panel(index)->objectName() == page->view.container)
                panel = form1.panel(index);
        }
        ASSERT_NE(panel, nullptr) << qPrintable(page->view.container);
        expected << expectedFrames(*page, panel->values());
    }

    MessageCatcher messages;
    auto *batch = find<QAbstractButton>(form1.panel(1), "Command9");
    batch->click();
    EXPECT_FALSE(batch->isEnabled());
    ASSERT_TRUE(waitForExchange(30000));
    EXPECT_TRUE(batch->isEnabled());
    EXPECT_TRUE(messages.messages.empty()) << qPrintable(messages.texts().join(u'\n'));

    const std::vector<ReceivedFrame> frames = received();
    std::vector<int> codes;
    QStringList hex;
    for (const ReceivedFrame &frame : frames) {
        codes.push_back(frame.code);
        hex << frame.hex;
    }
    EXPECT_EQ(codes, (std::vector<int>{0x32, 0x42, 0x33, 0x34, 0x35, 0x36, 0x37}));
    EXPECT_EQ(hex, expected);
    // 50 ms after each page before the next one starts (frames 0 and 1 are both page 2's).
    for (std::size_t index = 2; index < frames.size(); ++index)
        EXPECT_GE(frames[index].seconds - frames[index - 1].seconds, 0.050) << "before frame " << index;
    EXPECT_EQ(stored(QStringLiteral("Text27")), QStringLiteral("13711112222"));
}

// Without a port the batch stops after its first message; a silent device gets one per page.
// Either way the result line lists every page, and its tooltip every page's outcome.
TEST_F(WindowTest, BatchStopsAtAMissingPortAndSumsUpEveryPage)
{
    const QString missing = path(QStringLiteral("ttyUSB9"));
    pointCom1At(missing);
    MainWindow &form1 = open();
    MessageCatcher messages;
    find<QAbstractButton>(form1.panel(1), "Command9")->click();
    ASSERT_TRUE(waitForExchange());
    ASSERT_EQ(messages.messages.size(), 1u) << qPrintable(messages.titles().join(' '));
    EXPECT_EQ(messages.messages.front().title, QStringLiteral("串口打开失败！"));
    EXPECT_EQ(messages.messages.front().text, portOpenErrorMessage(PortOpenError::NotFound, missing, {}, PortAdvice::Window));
    EXPECT_EQ(messages.messages.front().informative, QStringLiteral("第2页 短信遥控设置"));
    const QString summary = QStringLiteral("写入2-7页：第2页串口错误，第3页未写入，第4页未写入，第5页未写入，第6页未写入，第7页未写入");
    EXPECT_EQ(form1.resultText(), summary);
    EXPECT_TRUE(waitUntil([&] { return form1.progressWindow() == nullptr; })) << "left on screen";

    EXPECT_FALSE(resultIsGood(form1));
    expectResultLineFits(form1);
    const QString tooltip = resultLine(form1)->toolTip();
    const QStringList tip = tooltip.split(QLatin1Char('\n'));
    for (const PageSpec *page : batchPages()) {
        const QString outcome = page == batchPages().front() ? QStringLiteral("：写入失败：串口错误。")
                                                             : QStringLiteral("：未写入：串口出错，已停止。");
        EXPECT_TRUE(tip.contains(pageDisplayName(*page) + outcome)) << qPrintable(tooltip);
    }
}

TEST_F(WindowTest, BatchAgainstASilentPageNamesItAndGoesOn)
{
    startSimulator({QStringLiteral("--silent"), QStringLiteral("0x36")});
    MainWindow &form1 = open();
    MessageCatcher messages;
    find<QAbstractButton>(form1.panel(1), "Command9")->click();
    ASSERT_TRUE(waitForExchange(30000));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages.front().text, asShownInABox(writeFailureText(PortAdvice::Window)));
    EXPECT_EQ(messages.messages.front().informative, QStringLiteral("第6页 短信数传设置"));
    EXPECT_EQ(form1.resultText(), QStringLiteral("写入2-7页：第2页成功，第3页成功，第4页成功，第5页成功，第6页无应答，第7页成功"));
    EXPECT_EQ(received().size(), 7u - 1u + 1u) << "page 6's frame was sent, and page 7 after it";
}

TEST_F(WindowTest, IdentityQueryFillsModelAndImei)
{
    startSimulator();
    MainWindow &form1 = open();
    MessageCatcher messages;
    auto *query = find<QAbstractButton>(form1.panel(1), "Command1");
    query->click();
    EXPECT_FALSE(query->isEnabled());
    ASSERT_TRUE(waitForExchange());
    EXPECT_TRUE(messages.messages.empty()) << qPrintable(messages.texts().join(u'\n'));
    EXPECT_TRUE(query->isEnabled());
    EXPECT_EQ(find<QLineEdit>(form1.panel(1), "Text1")->text(), QStringLiteral("GSM报警器"));
    EXPECT_EQ(find<QLineEdit>(form1.panel(1), "Text2")->text(), QStringLiteral("123456789055559999"));
    EXPECT_TRUE(waitUntil([&] { return form1.progressWindow() == nullptr; })) << "left on screen";
    EXPECT_TRUE(form1.resultText().startsWith(QStringLiteral("版本查询：型号 GSM报警器，IMEI 123456789055559999（")))
        << qPrintable(form1.resultText());
    EXPECT_TRUE(resultIsGood(form1));
}

// Whatever answers fills page 1's fields, as the window always did; only the device itself gives a
// good result line (above), and for anything else the line says what is on the port and what to do.
struct IdentityCase
{
    const char *name;
    QStringList simulator;
    bool portMissing = false;
    bool fillsFields = false; // else the model and IMEI boxes keep what they showed
    QString imei;
    QString resultStart; // the result line
    QString resultPart;
    QString boxTitle;    // the one message box, naming the query; none when empty
    bool cutShort = false; // longer than the result line's room
};

const IdentityCase identityCases[] = {
    {.name = "LoopBackPlug", .simulator = {"--echo"}, .fillsFields = true, .imei = identityDigits(identityQueryFrame().bytes()),
     .resultStart = "版本查询：收到的是发出的查询本身", .resultPart = "不是报警器"},
    {.name = "AnotherNumber", .simulator = {"--imei", "123456789055550000"}, .fillsFields = true, .imei = "123456789055550000",
     .resultStart = "版本查询：回答的IMEI号是 123456789055550000", .resultPart = "不是正确连接的报警器", .cutShort = true},
    {.name = "Silent", .simulator = {"--silent", "all"}, .resultStart = "版本查询：设备无应答", .boxTitle = "读出版本失败！"},
    {.name = "PortMissing", .portMissing = true, .resultStart = "版本查询：串口错误：找不到串口", .resultPart = "ttyUSB9",
     .boxTitle = "串口打开失败！"},
};

void PrintTo(const IdentityCase &identity, std::ostream *out)
{
    *out << identity.name;
}

using IdentityQueryTest = WindowFixture<::testing::TestWithParam<IdentityCase>>;

TEST_P(IdentityQueryTest, ShowsWhatAnsweredButOnlyTheDeviceIsAGoodResult)
{
    const IdentityCase &identity = GetParam();
    if (identity.portMissing)
        ASSERT_NO_FATAL_FAILURE(pointCom1At(path(QStringLiteral("ttyUSB9"))));
    else
        ASSERT_NO_FATAL_FAILURE(startSimulator(identity.simulator));
    MainWindow &form1 = open();
    auto *model = form1.panel(1)->findChild<QLineEdit *>(QStringLiteral("Text1"));
    auto *imei = form1.panel(1)->findChild<QLineEdit *>(QStringLiteral("Text2"));
    ASSERT_TRUE(model && imei);
    model->setText(QStringLiteral("旧型号"));
    imei->setText(QStringLiteral("旧IMEI"));
    MessageCatcher messages;
    form1.panel(1)->findChild<QAbstractButton *>(QStringLiteral("Command1"))->click();
    ASSERT_TRUE(waitUntil([&] { return !form1.isExchangeRunning(); }, 15000));

    EXPECT_EQ(model->text(), identity.fillsFields ? QStringLiteral("GSM报警器") : QStringLiteral("旧型号"));
    EXPECT_EQ(imei->text(), identity.fillsFields ? identity.imei : QStringLiteral("旧IMEI"));
    const QString result = form1.resultText();
    EXPECT_TRUE(result.startsWith(identity.resultStart)) << qPrintable(result);
    EXPECT_TRUE(result.contains(identity.resultPart)) << qPrintable(result);
    EXPECT_FALSE(resultIsGood(form1));
    expectResultLineFits(form1);
    if (identity.cutShort) {
        EXPECT_NE(resultLine(form1)->text().remove(QLatin1Char('\n')), result);
    }
    // An answer that is not the device sends the user to page 1's port choice, not to the command line's.
    if (identity.fillsFields) {
        EXPECT_TRUE(result.contains(choosePortAdvice(PortAdvice::Window))) << qPrintable(result);
        EXPECT_FALSE(result.contains(QStringLiteral("--port"))) << qPrintable(result);
    }

    if (identity.boxTitle.isEmpty()) {
        EXPECT_TRUE(messages.messages.empty()) << qPrintable(messages.titles().join(' '));
    } else {
        ASSERT_EQ(messages.messages.size(), 1u) << qPrintable(messages.titles().join(' '));
        EXPECT_EQ(messages.messages.front().title, identity.boxTitle);
        EXPECT_EQ(messages.messages.front().informative, QStringLiteral("版本查询"));
        if (identity.boxTitle == identityFailureTitle()) {
            EXPECT_EQ(messages.messages.front().text, asShownInABox(identityFailureText(PortAdvice::Window)));
        }
    }
    EXPECT_TRUE(waitUntil([&] { return form1.progressWindow() == nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(Replies, IdentityQueryTest, ::testing::ValuesIn(identityCases),
                         [](const ::testing::TestParamInfo<IdentityCase> &info) { return std::string(info.param.name); });

TEST_F(WindowTest, SilentDeviceShowsTheFailureMessageAndStillSaves)
{
    startSimulator({QStringLiteral("--silent"), QStringLiteral("all")});
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(5);
    find<QLineEdit>(form1.panel(6), "Text47")->setText(QStringLiteral("13600000000"));
    MessageCatcher messages;
    find<QAbstractButton>(form1.panel(6), "Command16")->click();
    ASSERT_TRUE(waitForExchange());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages.front().title, writeFailureTitle());
    EXPECT_EQ(messages.messages.front().text, asShownInABox(writeFailureText(PortAdvice::Window)));
    EXPECT_EQ(messages.messages.front().icon, QMessageBox::Critical);
    EXPECT_EQ(messages.messages.front().buttons, 1);
    EXPECT_EQ(messages.messages.front().informative, QStringLiteral("第6页 短信数传设置"));
    EXPECT_TRUE(form1.resultText().startsWith(QStringLiteral("第6页 短信数传设置：写入失败"))) << qPrintable(form1.resultText());
    EXPECT_TRUE(form1.resultText().contains(QStringLiteral("设备无应答"))) << qPrintable(form1.resultText());
    EXPECT_EQ(stored(QStringLiteral("Text47")), QStringLiteral("13600000000"));
    EXPECT_TRUE(find<QAbstractButton>(form1.panel(6), "Command16")->isEnabled());
}

TEST_F(WindowTest, BadInputNamesTheFieldAndSendsNothing)
{
    startSimulator();
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(5);
    find<QLineEdit>(form1.panel(6), "Text47")->setText(QStringLiteral("139-1234"));
    MessageCatcher messages;
    find<QAbstractButton>(form1.panel(6), "Command16")->click();
    ASSERT_TRUE(waitForExchange());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages.front().text.contains(QStringLiteral("“默认的目的手机号”"))) << qPrintable(messages.messages.front().text);
    EXPECT_FALSE(messages.messages.front().text.contains(QStringLiteral("Text47"))) << qPrintable(messages.messages.front().text);
    // The rule in the same words as the command line's (letters A-F are taken).
    EXPECT_TRUE(messages.messages.front().text.contains(QStringLiteral("（或十六进制字母A-F）"))) << qPrintable(messages.messages.front().text);
    EXPECT_EQ(messages.messages.front().informative, QStringLiteral("第6页 短信数传设置"));
    EXPECT_TRUE(messages.messages.front().text.contains(QStringLiteral("“-”"))) << qPrintable(messages.messages.front().text);
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(find<QAbstractButton>(form1.panel(6), "Command16")->isEnabled());
    EXPECT_EQ(stored(QStringLiteral("Text47")), QStringLiteral("139-1234"));
}

// Typing 70000 into a timed relay's seconds leaves 70000 in the box, says why it cannot be sent, and
// the write refuses it with the same words: nothing reaches the device.
TEST_F(WindowTest, SecondsOutOfRangeAreShownAndRefusedNotCut)
{
    startSimulator();
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(4);
    find<QAbstractButton>(form1.panel(5), "Option10")->click();
    auto *seconds = find<QLineEdit>(form1.panel(5), "Text39");
    seconds->clear();
    seconds->setFocus();
    QTest::keyClicks(seconds, QStringLiteral("70000"));
    EXPECT_EQ(seconds->text(), QStringLiteral("70000"));
    const QString hint = form1.findChild<QLabel *>(QStringLiteral("hint"))->text();
    EXPECT_TRUE(hint.contains(QStringLiteral("第一路继电器延时秒数")) && hint.contains(QStringLiteral("1-65535"))) << qPrintable(hint);

    MessageCatcher messages;
    find<QAbstractButton>(form1.panel(5), "Command13")->click();
    ASSERT_TRUE(waitForExchange());
    ASSERT_EQ(messages.messages.size(), 1u);
    const QString text = messages.messages.front().text;
    for (const QString &part : {QStringLiteral("第5页 输出设置"), QStringLiteral("“第一路继电器延时秒数”"), QStringLiteral("70000"), QStringLiteral("1-65535")})
        EXPECT_TRUE(text.contains(part)) << qPrintable(text) << " lacks " << qPrintable(part);
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(seconds->text(), QStringLiteral("70000"));
}

// One rule marks a box while it is typed and refuses it at the write: a phone with a sign or a
// blank is marked at once, a seconds box that switch output leaves unsent is not, and a write names
// every bad box of the page in one message.
TEST_F(WindowTest, TheWritesRuleMarksTheBoxesAndNamesThemAll)
{
    startSimulator();
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(5);
    auto *phone = find<QLineEdit>(form1.panel(6), "Text47");
    phone->setText(QStringLiteral("+86 139-1234"));
    EXPECT_TRUE(phone->property("inputRefused").toBool());
    phone->setText(QStringLiteral("1391234ABCD"));
    EXPECT_FALSE(phone->property("inputRefused").toBool()) << "A-F are taken";

    form1.tabBar()->setCurrentIndex(4);
    auto *seconds = find<QLineEdit>(form1.panel(5), "Text39");
    find<QAbstractButton>(form1.panel(5), "Option9")->click(); // switch output: the seconds are not sent
    seconds->setText(QStringLiteral("abc"));
    EXPECT_FALSE(seconds->property("inputRefused").toBool());
    find<QAbstractButton>(form1.panel(5), "Option10")->click();
    EXPECT_TRUE(seconds->property("inputRefused").toBool());
    find<QAbstractButton>(form1.panel(5), "Option12")->click();
    find<QLineEdit>(form1.panel(5), "Text40")->setText(QStringLiteral("0"));

    MessageCatcher messages;
    find<QAbstractButton>(form1.panel(5), "Command13")->click();
    ASSERT_TRUE(waitForExchange());
    ASSERT_EQ(messages.messages.size(), 1u);
    const QString text = messages.messages.front().text;
    for (const QString &part : {QStringLiteral("“第一路继电器延时秒数”"), QStringLiteral("“第二路继电器延时秒数”")})
        EXPECT_TRUE(text.contains(part)) << qPrintable(text) << " lacks " << qPrintable(part);
    EXPECT_FALSE(text.contains(QStringLiteral("Text39"))) << qPrintable(text);
    EXPECT_TRUE(received().empty());

    messages.messages.clear();
    find<QAbstractButton>(form1.panel(5), "Option9")->click();
    find<QAbstractButton>(form1.panel(5), "Option11")->click();
    find<QAbstractButton>(form1.panel(5), "Command13")->click();
    ASSERT_TRUE(waitForExchange());
    EXPECT_TRUE(messages.messages.empty()) << "the write does not look at unsent seconds either";
    EXPECT_FALSE(received().empty());
}

TEST_F(WindowTest, EventLoopKeepsTurningDuringAPage9Exchange)
{
    startSimulator({QStringLiteral("--silent"), QStringLiteral("0x99")});
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(8);
    PageWidget *form6 = form1.adBoardWindow();
    ASSERT_NE(form6, nullptr);

    MessageCatcher messages;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    find<QAbstractButton>(form6, adBoardPage().writeButton)->click();
    ASSERT_TRUE(form1.isExchangeRunning());
    EXPECT_FALSE(find<QWidget>(form6, "Text1")->isEnabled()) << "its values cannot change while they are sent";
    timer.start(50);
    // The silent device is given 200 polls of 12 ms: a timer of the window goes on ticking in them.
    ASSERT_TRUE(waitUntil([&] { return ticks >= 10 || !form1.isExchangeRunning(); }, 20000));
    timer.stop();
    EXPECT_GE(ticks, 10) << "the event loop stood still during the exchange";
    EXPECT_TRUE(messages.messages.empty()) << "the first frame is given its full poll time";
    ASSERT_TRUE(waitForExchange());
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(find<QWidget>(form6, "Text1")->isEnabled());
}

TEST_F(WindowTest, ClosingDuringAnExchangeEndsItAndSavesTheValues)
{
    startSimulator({QStringLiteral("--silent"), QStringLiteral("all")});
    MainWindow &form1 = open();
    form1.tabBar()->setCurrentIndex(6);
    find<QLineEdit>(form1.panel(7), "Text49")->setText(QStringLiteral("13500000001"));
    MessageCatcher messages;
    find<QAbstractButton>(form1.panel(7), "Command19")->click();
    ASSERT_TRUE(form1.isExchangeRunning());
    // The stop ends the poll at its next slice (link_test: AStopEndsTheWaitAtTheNextSlice).
    form1.close();
    ASSERT_TRUE(waitForExchange(10000));
    EXPECT_TRUE(waitUntil([&] { return !form1.isVisible(); }));
    EXPECT_TRUE(messages.messages.empty()) << qPrintable(messages.texts().join(u'\n'));
    EXPECT_EQ(stored(QStringLiteral("Text49")), QStringLiteral("13500000001"));
}

// A value too long for what its box sends (a file written elsewhere) is shown cut to what fits,
// named once, and its file stays as it is until the page is saved; typing stops at what the frame
// carries, a line break counting two characters (CR LF).
TEST_F(WindowTest, AValueTooLongForItsFrameIsShownCutNamedOnceAndLeftOnDisk)
{
    const struct { const char *key; QString value; } stored[] = {
        {"Text47", QStringLiteral("1391234567801234567890")},                              // page 6, a phone: 16
        {"Tttt21", QStringLiteral("第一行\r\n") + QString(100, QChar(u'警'))},              // page 8, 40 bytes: 20
        {"Form6text7", QString(30000, QChar(u'井'))},                                       // page 9, 16 bytes: 8
    };
    std::vector<QByteArray> files;
    const auto fileOf = [this](const char *key) {
        QFile file(storeDir + QLatin1Char('/') + QLatin1String(key) + QStringLiteral(".cck"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    {
        SettingsStore store(storeDir);
        ASSERT_TRUE(store.prepare());
        for (const auto &value : stored) {
            ASSERT_TRUE(store.save(QLatin1String(value.key), ValueKind::Text, value.value));
            files.push_back(fileOf(value.key));
        }
    }
    MainWindow &form1 = open();
    const auto cutBoxes = [&form1] { return form1.findChildren<QMessageBox *>(QStringLiteral("valuesCut")); };
    ASSERT_TRUE(waitUntil([&] { return cutBoxes().size() == 1; }));
    EXPECT_TRUE(cutBoxes().front()->text().contains(QStringLiteral("第6页"))) << qPrintable(cutBoxes().front()->text());
    EXPECT_TRUE(cutBoxes().front()->text().contains(QStringLiteral("（Text47）")));
    EXPECT_EQ(find<QLineEdit>(form1.panel(6), "Text47")->text(), QStringLiteral("1391234567801234"));
    cutBoxes().front()->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(waitUntil([&] { return cutBoxes().isEmpty(); }));

    // Pages 8 and 9 are read when first shown: one box names what they cut, and only that.
    form1.tabBar()->setCurrentIndex(7);
    ASSERT_TRUE(waitUntil([&] { return cutBoxes().size() == 1; }));
    EXPECT_EQ(find<QPlainTextEdit>(form1.alarm2Window(), "Text21")->toPlainText(), QStringLiteral("第一行\n") + QString(15, QChar(u'警')));
    form1.tabBar()->setCurrentIndex(8);
    ASSERT_TRUE(waitUntil([&] { return cutBoxes().size() == 1 && cutBoxes().front()->text().contains(QStringLiteral("（Text7）")); }));
    const QString named = cutBoxes().front()->text();
    EXPECT_TRUE(named.contains(QStringLiteral("第8页")) && named.contains(QStringLiteral("（Text21）"))) << qPrintable(named);
    EXPECT_FALSE(named.contains(QStringLiteral("Text47"))) << qPrintable(named);
    EXPECT_EQ(find<QLineEdit>(form1.adBoardWindow(), "Text7")->text(), QString(8, QChar(u'井')));
    cutBoxes().front()->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(waitUntil([&] { return cutBoxes().isEmpty(); }));
    for (const int tab : {0, 7, 8, 5, 8}) {
        form1.tabBar()->setCurrentIndex(tab);
        QApplication::processEvents();
    }
    EXPECT_TRUE(cutBoxes().isEmpty()) << "named once, not at every visit";

    // Shown cut is no change of the user's: nothing counts as unsaved, and every file is as it was.
    EXPECT_EQ(form1.pagesWithUnsavedValues(), QStringList());
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(fileOf(stored[i].key), files[i]) << stored[i].key;

    // Typing stops at what the frame carries.
    auto *unit = find<QLineEdit>(form1.adBoardWindow(), "Text26");
    unit->clear();
    QTest::keyClicks(unit, QStringLiteral("mA/s"));
    EXPECT_EQ(unit->text(), QStringLiteral("mA/")) << "a unit sends three characters";
    form1.tabBar()->setCurrentIndex(7);
    auto *alarm = find<QPlainTextEdit>(form1.alarm2Window(), "Text21");
    alarm->clear();
    QTest::keyClicks(alarm, QStringLiteral("ab"));
    QTest::keyClick(alarm, Qt::Key_Return);
    QTest::keyClicks(alarm, QString(30, QLatin1Char('c')));
    EXPECT_EQ(alarm->toPlainText(), QStringLiteral("ab\n") + QString(16, QLatin1Char('c')));
}

TEST_F(WindowTest, UnusableStoreStillOpensWithDefaultsAndSaysSoOnce)
{
    {
        QFile blocker(storeDir);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    }
    MainWindow &form1 = open();
    EXPECT_FALSE(form1.isStoreUsable());
    EXPECT_EQ(find<QLineEdit>(form1.panel(2), "Text5")->text(), QStringLiteral("打开第一路"));
    EXPECT_TRUE(find<QAbstractButton>(form1.panel(1), "Option30")->isChecked());
    QApplication::processEvents();
    const auto notices = form1.findChildren<QMessageBox *>(QStringLiteral("storeProblem"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.front()->isVisible());
    EXPECT_TRUE(notices.front()->text().contains(QStringLiteral("不能保留")));
    // Saving fails again at the exit; the notice is not repeated.
    form1.tabBar()->setCurrentIndex(9);
    QApplication::processEvents();
    EXPECT_EQ(form1.findChildren<QMessageBox *>(QStringLiteral("storeProblem")).size(), 1);
}

// Root reads a file whatever its mode: run as root, file accesses of this thread are checked as
// another user's while this lives, so that a file only its owner may read cannot be read here.
class ReadingAsAnotherUser
{
public:
    ReadingAsAnotherUser()
    {
        if (::geteuid() == 0)
            ::setfsuid(Nobody);
    }
    ~ReadingAsAnotherUser()
    {
        if (::geteuid() == 0)
            ::setfsuid(0);
    }
    bool effective() const { return ::geteuid() != 0 || ::setfsuid(uid_t(-1)) == Nobody; }

private:
    static constexpr int Nobody = 65534;
};

TEST_F(WindowTest, AValueFileThatCannotBeReadIsNamedAndLeftAlone)
{
    const QString page6File = storeDir + QStringLiteral("/Text47.cck");
    const QString page8File = storeDir + QStringLiteral("/") + findSetting(alarm2Page().settings, QStringLiteral("Text1"))->storeKey
        + QStringLiteral(".cck");
    {
        SettingsStore store(storeDir);
        ASSERT_TRUE(store.prepare());
        ASSERT_TRUE(store.save(QStringLiteral("Text47"), ValueKind::Text, QStringLiteral("13900000001")));
        ASSERT_TRUE(store.save(QFileInfo(page8File).completeBaseName(), ValueKind::Text, QStringLiteral("门磁")));
    }
    // Readable by nobody but root; the folder open to the other user, so that only these fail.
    for (const QString &file : {page6File, page8File})
        ASSERT_TRUE(QFile::setPermissions(file, {}));
    const QFileDevice::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(QFileInfo(storeDir).absolutePath(), readable));
    ASSERT_TRUE(QFile::setPermissions(storeDir, readable | QFile::WriteGroup | QFile::WriteOther));

    const auto readProblem = [this]() -> QMessageBox * {
        const auto boxes = window->findChildren<QMessageBox *>(QStringLiteral("storeReadProblem"));
        EXPECT_LE(boxes.size(), 1);
        return boxes.size() == 1 && boxes.front()->isVisible() ? boxes.front() : nullptr;
    };
    {
        // As the other user throughout: the window reads pages 8 and 9 ahead on a thread of its own,
        // and a read that ran as root once this scope had ended would find page 8's file readable.
        const ReadingAsAnotherUser reader;
        if (!reader.effective())
            GTEST_SKIP() << "cannot read files as another user";
        open();
        ASSERT_TRUE(waitUntil([&] { return readProblem() != nullptr; })) << "the start-up load names the file";
        EXPECT_TRUE(readProblem()->text().contains(QDir::toNativeSeparators(page6File))) << qPrintable(readProblem()->text());
        EXPECT_TRUE(readProblem()->text().contains(QStringLiteral("没有权限"))) << qPrintable(readProblem()->text());
        EXPECT_EQ(find<QLineEdit>(window->panel(6), "Text47")->text(), QString()) << "the default, as the box says";

        // A later load, with the first box closed: Form2 opening on page 8.
        readProblem()->close();
        ASSERT_TRUE(waitUntil([&] { return window->findChildren<QMessageBox *>(QStringLiteral("storeReadProblem")).isEmpty(); }));
        window->tabBar()->setCurrentIndex(7);
        ASSERT_TRUE(waitUntil([&] { return readProblem() != nullptr; })) << "opening page 8 names its file";
        EXPECT_TRUE(readProblem()->text().contains(QDir::toNativeSeparators(page8File))) << qPrintable(readProblem()->text());
    }
    // (The "user" bits say what this process, root again, may do.)
    const QFileDevice::Permissions modeBits = QFile::permissions(page6File) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    EXPECT_EQ(modeBits, QFileDevice::Permissions()) << "the load leaves the file as it is";
    QFile file(page6File);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("13900000001\r\n"));
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowTests(argc, argv);
}
