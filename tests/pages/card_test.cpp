// The owner's card: which values it lists (the model, from the page tables) and the PDF that
// gsmalarmctl card writes, read back with pdftotext.
#include "pages/ownercard.h"
#include "pages/pages.h"
#include "processtestsupport.h"
#include "store/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace gsmalarm;

namespace {

// Every value of every card page at its factory default, with changes by page id.
std::vector<CardPageValues> defaultsWith(const std::function<void(const QString &, ValueSet &, const PageSpec &)> &change)
{
    std::vector<CardPageValues> pages;
    for (const PageSpec *page : cardPages()) {
        // A page keeps its values in two lists; both go into the copy, so that what is listed only
        // under initialValues gets its default too.
        SettingList all = page->settings;
        all.insert(all.end(), page->initialValues.begin(), page->initialValues.end());
        ValueSet values = ValueSet::defaults(all);
        // Called for every page after the defaults are in, so what it sets wins; callers that want
        // one page check the id themselves.
        change(page->id, values, *page);
        pages.push_back({page, values});
    }
    return pages;
}

// "caption=value" (or the sentence alone) of every entry, one list for the whole card.
QStringList entries(const std::vector<CardSection> &sections)
{
    // Section titles are dropped here, so a test that needs them calls titles().
    // QStringList::contains then compares whole lines, caption and value together.
    QStringList lines;
    for (const CardSection &section : sections) {
        for (const CardEntry &entry : section.entries)
            lines << (entry.caption.isEmpty() ? entry.value : entry.caption + u'=' + entry.value);
    }
    return lines;
}

QStringList titles(const std::vector<CardSection> &sections)
{
    QStringList list;
    for (const CardSection &section : sections)
        list << section.title;
    return list;
}

} // namespace

TEST(OwnerCard, FactoryValuesListTheCommandsAndLeaveOutWhatIsEmptyOrUnused)
{
    const auto sections = cardSections(defaultsWith([](const QString &, ValueSet &, const PageSpec &) {}), Passphrase::Hidden);
    const QStringList lines = entries(sections);
    // SMS commands with their meaning, the fixed query commands, the DTMF keys, the chosen rules.
    EXPECT_TRUE(lines.contains(QStringLiteral("第一路继电器打开=打开第一路")));
    EXPECT_TRUE(lines.contains(QStringLiteral("1-8路继电器全开=全部打开")));
    EXPECT_TRUE(lines.contains(QStringLiteral("遥控结果查询=？")));
    EXPECT_TRUE(lines.contains(QStringLiteral("第八路继电器关闭=8#")));
    EXPECT_TRUE(lines.contains(QStringLiteral("本页的短信指令，所有手机号码或网络号码发来，都有效。")));
    EXPECT_TRUE(lines.contains(QStringLiteral("第一路继电器输出状态=开关状态输出")));
    EXPECT_TRUE(lines.contains(QStringLiteral("12脚报警短信内容=12脚报警：室内有人进入，请查看！")));
    // Not the relay seconds of a switch output, not a voltage range of a channel nobody named, no
    // drop-down on "无", no passphrase, no window without a number.
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("延时秒数")));
    // Joined into one string, the search finds a part of any line. On the list itself it would
    // match only a whole entry, and these checks would pass whatever the card holds.
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("U2")));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("=无")));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("青松明月")));
    EXPECT_FALSE(titles(sections).contains(ringRelays1To7Window().title));
    EXPECT_TRUE(titles(sections).contains(dtmfPage().title));
}

// Values that count only beside others: shown while those are in use, left out otherwise.
TEST(OwnerCard, ValuesThatCountOnlyBesideOthers)
{
    // enablingText decides how a row is switched on: empty means that enabling is an option to
    // choose, otherwise enabling is a text control that gets enablingText.
    struct Case
    {
        const char *what;
        QString page;
        QString control;       // set to value
        QString value;
        QString enabling;      // option chosen, or text set to enablingText
        QString enablingText;
        QString expected;      // the entry while enabled
    };
    const Case cases[] = {
        {"SMS sender numbers", QStringLiteral("2"), QStringLiteral("Text21"), QStringLiteral("13900001111"), QStringLiteral("Option2"), {},
         QStringLiteral("短信遥控号码1=13900001111")},
        {"DTMF caller numbers", QStringLiteral("3"), QStringLiteral("Text27"), QStringLiteral("13800002222"), QStringLiteral("Option5"), {},
         QStringLiteral("DTMF遥控号码1=13800002222")},
        {"ring caller numbers", QStringLiteral("4"), QStringLiteral("Text33"), QStringLiteral("13700003333"), QStringLiteral("Option8"), {},
         QStringLiteral("振铃遥控号码1=13700003333")},
        {"timed relay seconds", QStringLiteral("5"), QStringLiteral("Text40"), QStringLiteral("30"), QStringLiteral("Option12"), {},
         QStringLiteral("第二路继电器延时秒数=30")},
        {"voltage channel range", QStringLiteral("9"), QStringLiteral("Text36"), QStringLiteral("10"), QStringLiteral("Text32"),
         QStringLiteral("3号水泵房"), QStringLiteral("U2传感器输出电压最大值=10")},
    };
    for (const Case &test : cases) {
        // The value is set in both runs, so when it is missing from the disabled one, the cause is
        // the enabling control and not an empty text. On page 5, Text40 is 30 both times, but the
        // line 第二路继电器延时秒数=30 may appear only with Option12 chosen.
        for (const bool enabled : {false, true}) {
            const auto pages = defaultsWith([&](const QString &id, ValueSet &values, const PageSpec &page) {
                if (id != test.page)
                    return;
                values.setText(test.control, test.value);
                if (enabled && test.enablingText.isEmpty())
                    values.setChosen(test.enabling, true, page.settings);
                else if (enabled)
                    values.setText(test.enabling, test.enablingText);
            });
            EXPECT_EQ(entries(cardSections(pages, Passphrase::Hidden)).contains(test.expected), enabled) << test.what << " enabled " << enabled;
        }
    }
}

TEST(OwnerCard, PassphraseOnlyWhenAskedForAndBlankTextsLeftOut)
{
    const auto pages = defaultsWith([](const QString &id, ValueSet &values, const PageSpec &) {
        if (id == QStringLiteral("7")) {
            values.setText(QStringLiteral("Text61"), QStringLiteral("天王盖虎"));
            // Three blanks count as no value, so the caption 短信报警号码1 must be missing below.
            values.setText(QStringLiteral("Text49"), QStringLiteral("   "));
            // The text goes in with CR LF between its lines; on the card they are parted by LF
            // alone.
            values.setText(QStringLiteral("Text48"), QStringLiteral("第一行\r\n第二行"));
        }
    });
    // Both cards are built from the same pages, so only the Passphrase argument can make them
    // differ.
    const QString hidden = entries(cardSections(pages, Passphrase::Hidden)).join(u'\n');
    const QString shown = entries(cardSections(pages, Passphrase::Shown)).join(u'\n');
    EXPECT_FALSE(hidden.contains(QStringLiteral("天王盖虎")));
    EXPECT_TRUE(shown.contains(QStringLiteral("安全密语=天王盖虎")));
    EXPECT_FALSE(hidden.contains(QStringLiteral("短信报警号码1")));
    EXPECT_TRUE(hidden.contains(QStringLiteral("12脚报警短信内容=第一行\n第二行")));
}

// The card lists what the device got: a stored text longer than its frame is cut where the write
// cuts it (the alarm text at 60 characters, the passphrase at 4).
TEST(OwnerCard, ListsWhatTheDeviceGotOfALongerStoredText)
{
    const auto pages = defaultsWith([](const QString &id, ValueSet &values, const PageSpec &page) {
        if (id == QStringLiteral("7")) {
            values.setText(QStringLiteral("Text48"), QString(85, QChar(u'甲')));
            values.setText(QStringLiteral("Text61"), QStringLiteral("天王盖虎青松明月"));
            // The texts expected below rest on these capacities, so a changed frame shows up here
            // and not just as a missing line. ASSERT is allowed because the lambda returns void,
            // and it leaves only the lambda.
            ASSERT_EQ(textCapacity(page, QStringLiteral("Text48")), 60);
            ASSERT_EQ(textCapacity(page, QStringLiteral("Text61")), 4);
        }
    });
    // Whole entries are compared, so 61 characters would fail just as 59 would: 85 go in and 60
    // come out, and the passphrase of 8 keeps its first 4.
    const QStringList listed = entries(cardSections(pages, Passphrase::Shown));
    EXPECT_TRUE(listed.contains(QStringLiteral("12脚报警短信内容=") + QString(60, QChar(u'甲')))) << qPrintable(listed.join(u'\n'));
    EXPECT_TRUE(listed.contains(QStringLiteral("安全密语=天王盖虎"))) << qPrintable(listed.join(u'\n'));
}

// gsmalarmctl card on a store with values, read back as text.
class CardPdf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests of this fixture are
        // skipped without the tool.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        ASSERT_TRUE(m_dir.isValid());
        // Written straight into the folder that the child process later opens through --store; the
        // test hands it the values only by way of these files.
        SettingsStore store(storePath());
        ASSERT_TRUE(store.prepare());
        // ASSERT leaves only the lambda, so later saves still run, but GoogleTest does not start
        // the test body after a fatal failure in SetUp.
        const auto save = [&store](const QString &key, const QString &value, ValueKind kind = ValueKind::Text) {
            ASSERT_TRUE(store.save(key, kind, value)) << key.toStdString();
        };
        save(QStringLiteral("k1"), QStringLiteral("开大门"));
        // Each option has its own stored value, so Option1 is cleared as well as Option2 set. The
        // sender number counts only with Option2, as ValuesThatCountOnlyBesideOthers shows.
        save(QStringLiteral("Option1"), QStringLiteral("False"), ValueKind::Option);
        save(QStringLiteral("Option2"), QStringLiteral("True"), ValueKind::Option);
        save(QStringLiteral("tel1"), QStringLiteral("13900001111"));
        save(QStringLiteral("Text49"), QStringLiteral("13512345678"));
        save(QStringLiteral("Text48"), longText());
        save(QStringLiteral("Tttt21"), QStringLiteral("仓库后门被打开"));
        save(QStringLiteral("Form6text40"), QStringLiteral("3号水泵房"));
        save(QStringLiteral("InitialPassphrase"), QStringLiteral("天王盖虎"));
    }

    QString storePath() const { return m_dir.filePath(QStringLiteral("store")); }
    // 6 + 50 + 1 = 57 characters, within the 60 that the alarm text may have, so nothing is cut.
    // The closing 完 makes the search fail if the end of the text is not printed.
    static QString longText() { return QString(6, QChar(u'甲')) + QStringLiteral("一二三四五六七八九十").repeated(5) + QStringLiteral("完"); }

    ProcessRun card(const QStringList &options)
    {
        return runProcess(testprograms::gsmalarmctl(), QStringList{QStringLiteral("card"), QStringLiteral("--store"), storePath()} + options);
    }

    // The PDF's text with every blank and line break gone, so that a wrapped text reads whole.
    static QString pdfText(const QString &pdf)
    {
        // The dash makes pdftotext write to its standard output.
        const ProcessRun text = runProcess(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
        QString joined = text.out;
        // The texts searched for must have no blanks themselves, or they are not found in the
        // result.
        joined.remove(QRegularExpression(QStringLiteral("\\s")));
        return joined;
    }

    QTemporaryDir m_dir;
};

TEST_F(CardPdf, HoldsTheWrittenValuesInBothSizesAndThePassphraseOnlyWhenAsked)
{
    // The last three are not saved in SetUp, so they have to come from the factory values and the
    // card itself.
    const QStringList expected = {QStringLiteral("开大门"),      QStringLiteral("13900001111"), QStringLiteral("13512345678"),
                                  longText(),                   QStringLiteral("仓库后门被打开"), QStringLiteral("3号水泵房"),
                                  QStringLiteral("全部打开"),   QStringLiteral("9*"),          QStringLiteral("使用卡")};
    for (const QString &size : {QStringLiteral("A4"), QStringLiteral("A5")}) {
        for (const bool withPassphrase : {false, true}) {
            // Four runs with a file each, such as card-A4-0.pdf and card-A5-1.pdf, so that no run
            // can pass on the output of an earlier one.
            const QString pdf = m_dir.filePath(QStringLiteral("card-%1-%2.pdf").arg(size).arg(withPassphrase));
            QStringList options = {QStringLiteral("--out"), pdf, QStringLiteral("--size"), size};
            if (withPassphrase)
                options << QStringLiteral("--with-passphrase");
            const ProcessRun run = card(options);
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            const QString text = pdfText(pdf);
            for (const QString &value : expected)
                EXPECT_TRUE(text.contains(value)) << size.toStdString() << ": " << value.toStdString();
            EXPECT_EQ(text.contains(QStringLiteral("天王盖虎")), withPassphrase) << size.toStdString();
            // One sheet of the size asked for.
            const ProcessRun info = runProcess(QStringLiteral("pdfinfo"), {pdf});
            // The line break in the pattern makes the count exactly 1; without it 10 pages would
            // match as well.
            EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.out.toStdString();
            EXPECT_TRUE(info.out.contains(size == QStringLiteral("A4") ? QStringLiteral("(A4)") : QStringLiteral("(A5)")))
                << info.out.toStdString();
        }
    }
}

// A card that holds the passphrase is its owner's alone, even written over a card others could read.
TEST_F(CardPdf, ACardWithThePassphraseIsTheOwnersAlone)
{
    const QString pdf = m_dir.filePath(QStringLiteral("card.pdf"));
    ASSERT_EQ(card({QStringLiteral("--out"), pdf}).exitCode, 0);
    // The file is made readable for group and others by hand, so the result below cannot be owed
    // to the umask of the first run. A second run that kept the old file's permissions would fail.
    ASSERT_TRUE(QFile::setPermissions(pdf, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_EQ(card({QStringLiteral("--out"), pdf, QStringLiteral("--with-passphrase")}).exitCode, 0);
    // Only the bits of group and others are compared; what the owner may do is left open.
    EXPECT_EQ(QFile::permissions(pdf) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
}

TEST_F(CardPdf, FileThatCannotBeWrittenIsLeftAsItWasWithAChineseReason)
{
    // The parent folder does not exist, so no file can be made there: exit code 1 and a reason are
    // expected.
    const QString missingFolder = m_dir.filePath(QStringLiteral("no-such-folder/card.pdf"));
    const ProcessRun missing = card({QStringLiteral("--out"), missingFolder});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("使用卡没有保存"))) << missing.err.toStdString();
    EXPECT_FALSE(QFile::exists(missingFolder));

    // A folder in the place of the file must stay a folder. The count below covers only files,
    // hidden ones included, so the store and a-folder do not disturb it, while a leftover
    // temporary file would.
    const QString folder = m_dir.filePath(QStringLiteral("a-folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const ProcessRun onFolder = card({QStringLiteral("--out"), folder});
    EXPECT_EQ(onFolder.exitCode, 1);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Nothing half-written beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // Exit code 2 stands for a wrong command line, here an unknown size and then no options at
    // all, as against 1 for a file that could not be written.
    const ProcessRun badSize = card({QStringLiteral("--out"), m_dir.filePath(QStringLiteral("x.pdf")), QStringLiteral("--size"), QStringLiteral("A3")});
    EXPECT_EQ(badSize.exitCode, 2);
    EXPECT_EQ(card({}).exitCode, 2);
}
