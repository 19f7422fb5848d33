// The window and the command line in Chinese and in English. The language is the person's: nothing
// that reaches the device or the store changes with it, and every text still fits its place.
#include "app/controls.h"
#include "app/mainwindow.h"
#include "exchange/messages.h"
#include "exchange/profile.h"
#include "guitestsupport.h"
#include "pages/pages.h"
#include "sim/simulatedport.h"
#include "text/text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace gsmalarm {
namespace {

const Language languages[] = {Language::Chinese, Language::English};

std::string nameOf(Language language)
{
    return language == Language::Chinese ? "Chinese" : "English";
}

// Puts the language in use for one test, and Chinese back after it.
class InLanguage
{
public:
    explicit InLanguage(Language language) { EXPECT_TRUE(useLanguage(language)) << nameOf(language); }
    ~InLanguage() { useLanguage(Language::Chinese); }
};

// What a front end left behind: the frames the device received and the store's files.
struct Written
{
    QList<QByteArray> frames;
    std::map<QString, QByteArray> files;
};

std::map<QString, QByteArray> filesIn(const QString &folder)
{
    std::map<QString, QByteArray> files;
    // The values' files; not the store's own bookkeeping (its lock, its generation), whose names
    // start with a dot.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        QFile file(info.filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(info.filePath());
        files[info.fileName()] = file.readAll();
    }
    return files;
}

class LanguageWindowTest : public WindowFixture<>
{
protected:
    QStringList relays; // page 9's first two drop-downs as stored by the last writeEveryPage
    // Every page written from the window, with the stored values and two of page 9's drop-downs
    // changed (an item, and "无"), into a store of its own.
    Written writeEveryPage(Language language)
    {
        InLanguage inLanguage(language);
        QTemporaryDir folder;
        qputenv("GSMALARM_STORE_DIR", folder.path().toLocal8Bit());
        {
            SettingsStore store(folder.path());
            EXPECT_TRUE(store.prepare());
            EXPECT_TRUE(store.save(ComPortMap::storeKey(1), ValueKind::Text, QStringLiteral("/dev/gsmalarm-simulated")));
        }
        auto device = std::make_shared<sim::SimulatedPort>();
        MainWindow &form1 = open();
        form1.setPortFactory([device] { return std::make_unique<ForwardingPort>(*device); });
        MessageCatcher messages;
        const auto write = [&](QWidget *page, const QString &button) {
            EXPECT_NE(page, nullptr) << qPrintable(button);
            if (!page)
                return;
            auto *control = page->findChild<QAbstractButton *>(button);
            EXPECT_NE(control, nullptr) << qPrintable(button);
            if (!control)
                return;
            control->click();
            EXPECT_TRUE(waitUntil([&] { return !form1.isExchangeRunning(); }, 20000)) << qPrintable(button);
        };
        write(form1.panel(1), QStringLiteral("Command9")); // pages 2-7
        form1.tabBar()->setCurrentIndex(7);
        write(form1.alarm2Window(), alarm2Page().writeButton);
        form1.tabBar()->setCurrentIndex(8);
        if (PageWidget *form6 = form1.adBoardWindow()) {
            form6->findChild<QComboBox *>(QStringLiteral("Combo1"))->setCurrentIndex(3);
            form6->findChild<QComboBox *>(QStringLiteral("Combo2"))->setCurrentIndex(0);
        }
        write(form1.adBoardWindow(), adBoardPage().writeButton);
        form1.tabBar()->setCurrentIndex(3);
        form1.panel(4)->findChild<QAbstractButton *>(QStringLiteral("Command4"))->click();
        write(form1.ringWindow(), ringRelays1To7Window().writeButton);
        EXPECT_TRUE(messages.titles().isEmpty()) << qPrintable(messages.titles().join(' '));
        window.reset();
        qputenv("GSMALARM_STORE_DIR", storeDir.toLocal8Bit());
        SettingsStore store(folder.path());
        relays = {store.load(QStringLiteral("Form6combo1"), ValueKind::Text, {}).value, store.load(QStringLiteral("Form6combo2"), ValueKind::Text, {}).value};
        return {device->framesReceived(), filesIn(folder.path())};
    }
};

TEST_F(LanguageWindowTest, EveryPageWrittenInEitherLanguageSendsAndStoresTheSameBytes)
{
    const Written chinese = writeEveryPage(Language::Chinese);
    const Written english = writeEveryPage(Language::English);
    // Pages 2-7 (page 2 in two frames), 8 (three), 9 and the ring window.
    EXPECT_GE(chinese.frames.size(), 11);
    EXPECT_EQ(english.frames, chinese.frames);
    ASSERT_EQ(english.files.size(), chinese.files.size());
    for (const auto &[name, bytes] : chinese.files) {
        ASSERT_TRUE(english.files.count(name)) << qPrintable(name);
        EXPECT_EQ(english.files.at(name), bytes) << qPrintable(name);
    }
    // The drop-down's item and its "无" were stored as the table spells them.
    EXPECT_EQ(relays, QStringList({QStringLiteral("J3"), QStringLiteral("无")}));
}

// Every caption of every page and window shows whole in both languages: no caption needs more
// lines than its place holds, no button's words run past its edges, and the ten tabs fit the strip.
class LanguageLayoutTest : public WindowFixture<::testing::TestWithParam<Language>>
{
};

void expectCaptionsFit(QWidget *page, const QString &where)
{
    ASSERT_NE(page, nullptr) << qPrintable(where);
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(page))
            continue;
        const QString name = where + QLatin1Char('/') + widget->objectName();
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        const auto *label = qobject_cast<QLabel *>(widget);
        const QString text = button ? button->text() : label ? label->text() : QString();
        EXPECT_LE(captionHeightNeeded(widget), widget->height()) << qPrintable(name) << " " << qPrintable(text);
        // The window's own labels beside the tables' (page 1's port map, its finder).
        if (label && label->wordWrap() && !text.isEmpty() && captionHeightNeeded(widget) == 0) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << qPrintable(name) << " " << qPrintable(text);
        }
        // A button's caption breaks between words only (Chinese anywhere): each word fits its width.
        if (qobject_cast<const QPushButton *>(widget) && languageInUse() == Language::English) {
            for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                EXPECT_LE(widget->fontMetrics().horizontalAdvance(word), widget->width()) << qPrintable(name) << " " << qPrintable(word);
        }
    }
}

// Where a caption's text is drawn, line by line, in the page's coordinates: a label's lines, an
// option's or check box's lines beside its indicator, a button's whole face; nothing for a widget
// without a caption.
QList<QRect> drawnCaption(QWidget *widget, QWidget *page)
{
    QList<QRect> lines;
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        if (!button->text().isEmpty())
            lines << button->rect();
    } else if (auto *label = qobject_cast<CaptionLabel *>(widget)) {
        if (!label->text().isEmpty())
            layoutCaption(nullptr, label->contentsRect(), label->text(), label->font(), label->alignment(), &lines);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (!label->text().isEmpty()) {
            const QRect box = label->contentsRect();
            const QSize size = label->wordWrap() ? QSize(box.width(), label->heightForWidth(box.width()))
                                                 : label->fontMetrics().size(0, label->text());
            lines << QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, box);
        }
    } else if (qobject_cast<WrappingRadioButton *>(widget) || qobject_cast<WrappingCheckBox *>(widget)) {
        auto *button = static_cast<QAbstractButton *>(widget);
        if (!button->text().isEmpty()) {
            const bool radio = qobject_cast<WrappingRadioButton *>(widget);
            QStyleOptionButton option;
            option.initFrom(button);
            QStyle *style = button->style();
            const int indent = style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, &option, button)
                + style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, &option, button) + 1;
            // Centred in the box when it fits, from the top when it does not (as it is painted).
            layoutCaption(nullptr, button->rect().adjusted(indent, 0, 0, 0), button->text(), button->font(),
                          Qt::AlignLeft | Qt::AlignVCenter, &lines);
        }
    }
    for (QRect &line : lines)
        line.moveTopLeft(widget->mapTo(page, line.topLeft()));
    return lines;
}

// No two captions or buttons of a page are drawn over each other, and each caption lies inside its
// own box and inside the page.
void expectNothingOverlaps(QWidget *page, const QString &where)
{
    ASSERT_NE(page, nullptr) << qPrintable(where);
    std::vector<std::pair<QWidget *, QList<QRect>>> captions;
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(page))
            continue;
        const QList<QRect> lines = drawnCaption(widget, page);
        if (lines.isEmpty())
            continue;
        QRect drawn;
        for (const QRect &line : lines)
            drawn = drawn.united(line);
        const QRect box(widget->mapTo(page, QPoint(0, 0)), widget->size());
        const QString name = where + QLatin1Char('/') + widget->objectName();
        EXPECT_TRUE(box.contains(drawn)) << qPrintable(name) << " is cut: its text takes " << drawn.width() << "x"
                                         << drawn.height() << ", its box is " << box.width() << "x" << box.height();
        EXPECT_TRUE(page->rect().contains(box.intersected(drawn))) << qPrintable(name) << " runs out of the window";
        for (const auto &[other, otherLines] : captions) {
            if (other->isAncestorOf(widget) || widget->isAncestorOf(other))
                continue;
            const bool overlap = std::any_of(lines.begin(), lines.end(), [&otherLines = otherLines](const QRect &line) {
                return std::any_of(otherLines.begin(), otherLines.end(), [&line](const QRect &o) { return o.intersects(line); });
            });
            EXPECT_FALSE(overlap) << qPrintable(name) << " and " << qPrintable(other->objectName()) << " overlap";
        }
        captions.emplace_back(widget, lines);
    }
}

TEST_P(LanguageLayoutTest, CaptionsShowWholeOnEveryPageAndWindow)
{
    InLanguage inLanguage(GetParam());
    MainWindow &form1 = open();
    QTabBar *tabs = form1.tabBar();
    EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width());
    if (GetParam() == Language::English) {
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("Identity")) << "the translation is not in use";
    }
    for (int page = 1; page <= 7; ++page) {
        tabs->setCurrentIndex(page - 1);
        expectCaptionsFit(form1.panel(page), QStringLiteral("page %1").arg(page));
        expectNothingOverlaps(form1.panel(page), QStringLiteral("page %1").arg(page));
    }
    tabs->setCurrentIndex(7);
    expectCaptionsFit(form1.alarm2Window(), QStringLiteral("page 8"));
    expectNothingOverlaps(form1.alarm2Window(), QStringLiteral("page 8"));
    tabs->setCurrentIndex(8);
    expectCaptionsFit(form1.adBoardWindow(), QStringLiteral("page 9"));
    expectNothingOverlaps(form1.adBoardWindow(), QStringLiteral("page 9"));
    tabs->setCurrentIndex(3);
    form1.panel(4)->findChild<QAbstractButton *>(QStringLiteral("Command4"))->click();
    expectCaptionsFit(form1.ringWindow(), QStringLiteral("ring window"));
    expectNothingOverlaps(form1.ringWindow(), QStringLiteral("ring window"));
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageLayoutTest, ::testing::ValuesIn(languages),
                         [](const ::testing::TestParamInfo<Language> &info) { return nameOf(info.param); });

bool hasChinese(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF; });
}

// What a person reads of the page tables has its English under English, including texts a table
// composes at run time (a help text glued from paragraphs is one text that lupdate never saw whole,
// and would stay Chinese). A text box's preset text is data (a command the device understands).
// The translations test sees the texts lupdate finds; this one sees what the tables hold.
TEST(LanguageData, EveryTableTextAPersonReadsHasItsEnglish)
{
    InLanguage inLanguage(Language::English);
    std::vector<const PageSpec *> pages = writablePages();
    pages.insert(pages.begin(), &portPage());
    for (const PageSpec *page : pages) {
        for (const QString &text : {page->title, page->displayName})
            EXPECT_FALSE(hasChinese(shown(text))) << qPrintable(page->id) << ": " << qPrintable(text);
        for (const Control &control : page->controls()) {
            QStringList texts{control.label};
            if (control.kind != WidgetKind::TextBox && control.kind != WidgetKind::MultiLineTextBox)
                texts << control.caption;
            // A caption may end in data (page 2's "状态查询" is the command the device takes), but
            // its words are translated.
            for (const QString &text : texts) {
                EXPECT_TRUE(!hasChinese(text) || shown(text) != text) << qPrintable(page->id) << "/" << qPrintable(control.name)
                                                                      << ": " << qPrintable(text.left(60));
            }
        }
    }
}

// The English of what a person reads about several pages and several refusals: the page and its
// result apart, each refusal on its own line and the sentences apart.
TEST(LanguageData, EnglishResultLinesKeepTheirWordsApart)
{
    InLanguage inLanguage(Language::English);
    const struct { WriteOutcome outcome; const char *line; } results[] = {
        {WriteOutcome::Answered, "Page 2: OK"},
        {WriteOutcome::Unanswered, "Page 2: no answer"},
        {WriteOutcome::PortError, "Page 2: port error"},
        {WriteOutcome::PackError, "Page 2: invalid, not sent"},
        {WriteOutcome::NotSent, "Page 2: not written"},
    };
    for (const auto &result : results)
        EXPECT_EQ(pageOutcomeText(smsCommandsPage(), result.outcome), QString::fromUtf8(result.line));

    ValueSet values = ValueSet::defaults(relayOutputsPage().settings);
    for (const QString &timed : {QStringLiteral("Option10"), QStringLiteral("Option12")})
        values.setChosen(timed, true, relayOutputsPage().settings);
    values.setText(QStringLiteral("Text39"), QStringLiteral("0"));
    values.setText(QStringLiteral("Text40"), QStringLiteral("abc"));
    std::vector<CommandFrame> frames;
    const PackRefusals refusals = packPageRefusals(relayOutputsPage(), values, &frames);
    ASSERT_EQ(refusals.size(), 2u);
    const QString message = refusalsMessage(refusals, FieldNaming::CaptionOnly);
    EXPECT_EQ(message.count(QLatin1Char('\n')), 1) << qPrintable(message);
    EXPECT_TRUE(message.endsWith(QStringLiteral(". This page was not written."))) << qPrintable(message);
    EXPECT_FALSE(message.contains(QStringLiteral("Text39"))) << qPrintable(message);
    EXPECT_TRUE(refusalsMessage(refusals).contains(QStringLiteral("(Text39)"))) << "the command line names the control";
    // No sentence glued to the next: a full stop is followed by a blank or a line's end.
    static const QRegularExpression glued(QStringLiteral("[a-z)][.;][A-Z]"));
    EXPECT_FALSE(message.contains(glued)) << qPrintable(message);
}

// A settings profile and the production record's words do not change with the language.
TEST(LanguageData, ProfilesAndTheRecordKeepTheSourceText)
{
    std::map<Language, QByteArray> profiles;
    std::map<Language, QString> recorded;
    WriteResult unanswered;
    unanswered.outcome = WriteOutcome::Unanswered;
    unanswered.framesAnswered = 0;
    unanswered.framesTotal = 2;
    for (const Language language : languages) {
        InLanguage inLanguage(language);
        ProfileValues values;
        for (const ProfileSection &section : profileSections()) {
            for (const Setting &setting : section.settings)
                values.insert(setting.storeKey, setting.defaultValue);
        }
        profiles[language] = formatProfile(values, QStringLiteral("0.1.0"));
        recorded[language] = outcomeText(unanswered, Wording::Recorded);
        if (language == Language::English) {
            EXPECT_EQ(outcomeText(unanswered), QStringLiteral("Failed: no answer to frame 1 of 2."));
        }
    }
    EXPECT_EQ(profiles[Language::English], profiles[Language::Chinese]);
    EXPECT_EQ(recorded[Language::English], QStringLiteral("写入失败：第1帧（共2帧）设备无应答。"));
}

} // namespace
} // namespace gsmalarm

int main(int argc, char **argv)
{
    return gsmalarm::runWindowTests(argc, argv);
}
