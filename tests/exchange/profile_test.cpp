// Settings profiles: every stored value out to one file and back, exactly, and an import that
// changes nothing unless the whole file is valid.
#include "exchange/profile.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace gsmalarm;

namespace {

// Texts a line-based format could lose: edge spaces, both line ends, quotes and backslashes,
// control and invisible characters, characters outside the basic plane, text that looks like the
// format's own syntax.
const QStringList AwkwardTexts = {
    QStringLiteral("  两边有空格  "),
    QStringLiteral("第一行\r\n第二行\r\n"),
    QStringLiteral("\r\n"),
    QStringLiteral("tab\there \"quoted\" back\\slash \\n not a line break"),
    QStringLiteral("# not a comment = \"still text\""),
    QString::fromUtf8("\x01\x1F\x7F control, \xE2\x80\xA8 separator, \xE2\x80\x8B zero width"),
    QString::fromUtf8("emoji \xF0\x9F\x98\x80 and \xF0\xA0\x80\x80 extension B"),
    QStringLiteral("ends with a backslash\\"),
    QStringLiteral("全角　空格，标点！"),
    QString(),
    QStringLiteral(" "),
    QStringLiteral("lone CR\rinside"),
    QString::fromUtf8("\xEF\xBB\xBF byte-order mark first"),
};

// Each test gets a fresh fixture and so its own temporary folder. Stores are subfolders of it and
// profiles are plain files beside them, so a snapshot of a store's folder doesn't take in the
// profile written next to it.
class ProfileTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a folder that could
    // not be created.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    // EXPECT rather than ASSERT, because the fatal macros can only be used in functions that
    // return void.
    SettingsStore makeStore(const QString &name)
    {
        SettingsStore store(path(name));
        EXPECT_TRUE(store.prepare());
        return store;
    }

    // Every profile value set to something other than its default; texts unique per key.
    ProfileValues fillAwkwardly(SettingsStore &store)
    {
        ProfileValues written;
        // Counts settings across all sections and kinds; the choice of text, its suffix and the
        // check value all follow from it, so a run is repeatable.
        int n = 0;
        for (const ProfileSection &section : profileSections()) {
            for (const Setting &setting : section.settings) {
                QString value;
                switch (setting.kind) {
                case ValueKind::Text:
                    // The list has 13 texts and every third count adds a suffix. As 13 and 3 share
                    // no factor, a text that gets the number on one round goes bare on another:
                    // the empty one becomes "9" at n = 9 but stays empty at n = 22.
                    value = AwkwardTexts.at(n % AwkwardTexts.size());
                    if (n % 3 == 0)
                        value += QString::number(n); // so that a value landing on another key shows
                    // Each character is replaced on its own, so CR LF turns into two spaces. This
                    // comes before the rule check below, which must judge the text that is really
                    // going to be saved.
                    if (!setting.multiLine) // a one-line box holds no line break
                        value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                    // Asks about this key alone, so that only the field's own rule decides. The
                    // substitute starts at 1, never 0, because a relay's seconds must lie within
                    // 1-65535.
                    if (!refusedStoredValues({{setting.storeKey, value}}).empty()) // a phone, seconds, an A/D number
                        value = QString::number(1 + n);
                    break;
                case ValueKind::Option:
                    value = setting.defaultValue == QLatin1String("True") ? QStringLiteral("False") : QStringLiteral("True");
                    break;
                case ValueKind::Check:
                    // Adds 1 or 2 modulo 3, which can never lead back to the default: from 0 an
                    // even n gives 1 and an odd n gives 2; from 2 they give 0 and 1.
                    value = QString::number((setting.defaultValue.toInt() + 1 + n % 2) % 3);
                    break;
                }
                EXPECT_TRUE(store.save(setting.storeKey, setting.kind, value)) << qPrintable(setting.storeKey);
                // Records what was handed to the store, not what it reads back, so the tests
                // compare against an independent expectation.
                written.insert(setting.storeKey, value);
                ++n;
            }
        }
        return written;
    }

    // Maps file names to contents, so comparing two snapshots shows a file added, removed or
    // changed. Hidden files are included, which also reveals a leftover dot file; subfolders and
    // timestamps are not looked at.
    static QMap<QString, QByteArray> snapshot(const QString &folder)
    {
        QMap<QString, QByteArray> files;
        for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
            QFile file(info.filePath());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files.insert(info.fileName(), file.readAll());
        }
        return files;
    }

    static QString readText(const QString &file)
    {
        QFile f(file);
        // Opened without the Text flag, so a CR in the file stays visible to the tests that look
        // for one.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }

    // The text goes out with its line ends as given, and the file is flushed and closed when f
    // goes out of scope. A failed ASSERT leaves only this helper; the calling test goes on.
    static void writeText(const QString &file, const QString &text)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    // 1-based number of the line that starts with prefix.
    static int lineOf(const QString &text, const QString &prefix)
    {
        // Splits at LF alone, so CR LF counts as one line end and a lone CR as none. Matching is
        // case-sensitive and the first hit wins: "TEXT47 =" finds the appended duplicate, not the
        // "Text47 =" line before it.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).startsWith(prefix))
                return int(i) + 1;
        }
        // Does not stop the test; the 0 returned after it can't be mistaken for a real line, since
        // numbering starts at 1.
        ADD_FAILURE() << "no line starts with " << qPrintable(prefix);
        return 0;
    }

private:
    // Deletes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir m_folder;
};

TEST_F(ProfileTest, ExportThenImportRestoresEveryValueExactly)
{
    SettingsStore source = makeStore(QStringLiteral("source"));
    const ProfileValues written = fillAwkwardly(source);
    // Fatal, so that a value lost by the store is not blamed on the export or import tested below.
    ASSERT_EQ(readProfileValues(source).value, written) << "the store itself must keep these values";

    const ProfileResult exported = exportProfile(source, path(QStringLiteral("profile.txt")));
    ASSERT_TRUE(exported.ok) << qPrintable(exported.message);
    EXPECT_EQ(exported.valueCount, written.size());
    const QString text = readText(path(QStringLiteral("profile.txt")));
    // The line breaks on both sides require the whole line to be exactly this, which rules out a
    // match inside a value.
    EXPECT_TRUE(text.contains(QStringLiteral("\nformat = 1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\ntool = \"%1\"\n").arg(QStringLiteral(GSMALARM_VERSION))));
    // One value a line: no value's line break reaches the file.
    EXPECT_EQ(text.count(QLatin1Char('\n')), text.split(QLatin1Char('\n')).size() - 1);
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));

    SettingsStore target = makeStore(QStringLiteral("target"));
    const ProfileResult imported = importProfile(target, path(QStringLiteral("profile.txt")));
    ASSERT_TRUE(imported.ok) << qPrintable(imported.message);
    const ProfileValues read = readProfileValues(target).value;
    // Compared key by key rather than as whole maps, so a failure names the setting.
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        EXPECT_EQ(read.value(it.key()), it.value()) << qPrintable(it.key());

    // The second machine's export is the first one's, byte for byte.
    ASSERT_TRUE(exportProfile(target, path(QStringLiteral("again.txt"))).ok);
    // This also keeps the export free of anything tied to the moment or the machine: a time or the
    // store's folder written into the file would make the two differ.
    EXPECT_EQ(readText(path(QStringLiteral("again.txt"))), text);
}

TEST_F(ProfileTest, ImportFailingOnItsLastLineLeavesTheStoreUntouched)
{
    SettingsStore store = makeStore(QStringLiteral("store"));
    fillAwkwardly(store);
    ASSERT_TRUE(exportProfile(store, path(QStringLiteral("profile.txt"))).ok);

    // Values that would change the store, then one bad line at the very end.
    QString text = readText(path(QStringLiteral("profile.txt")));
    // Replaces within one line and keeps the number of lines. Without a changed value, an import
    // that wrote early and failed late would leave the same bytes behind and go unnoticed.
    text.replace(QRegularExpression(QStringLiteral("\nqk = \"[^\\n]*")), QStringLiteral("\nqk = \"changed\""));
    text += QStringLiteral("Text999 = \"no such value\"\n");
    writeText(path(QStringLiteral("profile.txt")), text);
    const int lastLine = int(text.count(QLatin1Char('\n')));

    // Taken after the store is filled and exported, so any difference later comes from the import.
    const QMap<QString, QByteArray> before = snapshot(store.folder());
    const ProfileResult result = importProfile(store, path(QStringLiteral("profile.txt")));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("第%1行：不认识的设置名称 “Text999”").arg(lastLine))) << qPrintable(result.message);
    EXPECT_TRUE(result.message.contains(QStringLiteral("设置未作任何改动"))) << qPrintable(result.message);
    EXPECT_EQ(snapshot(store.folder()), before);
}

TEST_F(ProfileTest, BadFilesAreRefusedWithTheLineNamed)
{
    SettingsStore store = makeStore(QStringLiteral("store"));
    ASSERT_TRUE(exportProfile(store, path(QStringLiteral("good.txt"))).ok);
    const QString good = readText(path(QStringLiteral("good.txt")));
    const QMap<QString, QByteArray> before = snapshot(store.folder());

    // One row is one edit of the good profile, along with the line and the piece of message the
    // refusal must contain.
    struct Case
    {
        const char *name;
        std::function<QString(QString)> edit;
        QString linePrefix; // the line the message must name; empty: no line
        QString fragment;
    };
    // Builds an edit that swaps every line starting with prefix for another, keeping the line
    // count. The leading break and the " =" in the prefixes stop "k1 =" from matching inside a
    // longer key. The inner lambda copies both strings because the references may be gone when it
    // runs. The pattern has no capture groups, so backslashes in the new line arrive unchanged.
    const auto replaceLine = [](const QString &prefix, const QString &line) {
        return [=](QString text) {
            return text.replace(QRegularExpression(QStringLiteral("\n") + QRegularExpression::escape(prefix) + QStringLiteral("[^\\n]*")),
                                QStringLiteral("\n") + line);
        };
    };
    // Some rows need more than their own line. Without a format line the complaint falls on "tool
    // =". The relay's seconds are only checked when it is timed, so that row also sets Option9 and
    // Option10; its nested edits touch different lines, and their order doesn't matter. The last
    // row shows that blank lines count, whether they end in LF or CR LF.
    const std::vector<Case> cases = {
        {"newer format", replaceLine("format =", "format = 2"), "format =", QStringLiteral("格式版本是 2")},
        {"no format line", replaceLine("format =", "# removed"), "tool =", QStringLiteral("格式版本 format = 1")},
        {"option not True or False", replaceLine("Option25 =", "Option25 = \"Yes\""), "Option25 =", QStringLiteral("是选项按钮")},
        {"check out of range", replaceLine("Check5 =", "Check5 = \"3\""), "Check5 =", QStringLiteral("Check5（报警喇叭） 是复选框")},
        {"unknown key", replaceLine("k1 =", "k9 = \"x\""), "k9 =", QStringLiteral("不认识的设置名称 “k9”")},
        {"duplicate key in another case", [](QString text) { return text + QStringLiteral("TEXT47 = \"1\"\n"); }, "TEXT47 =",
         QStringLiteral("TEXT47 重复出现")},
        {"missing key", replaceLine("Tttt12 =", "# Tttt12 removed"), "WWWW", QStringLiteral("缺少 1 项设置：Tttt12")},
        {"unterminated quote", replaceLine("qk =", "qk = \"open"), "qk =", QStringLiteral("缺少右边的双引号")},
        {"unknown escape", replaceLine("qg =", "qg = \"a\\qb\""), "qg =", QStringLiteral("不认识的转义 \\q")},
        {"text after the value", replaceLine("k2 =", "k2 = \"a\" b"), "k2 =", QStringLiteral("多余的内容 “b”")},
        {"NUL the store cannot keep", replaceLine("Text47 =", "Text47 = \"a\\u{0}b\""), "Text47 =", QStringLiteral("U+0000")},
        {"lone surrogate at the end", replaceLine("Text47 =", "Text47 = \"a\\u{D800}\""), "Text47 =", QStringLiteral("不成对的代理码位")},
        {"line break in a one-line box", replaceLine("Text47 =", "Text47 = \"139\\r\\n\""), "Text47 =", QStringLiteral("单行文字")},
        {"seconds out of range on a timed relay",
         [=](QString text) { return replaceLine("Option10 =", "Option10 = \"True\"")(replaceLine("Option9 =", "Option9 = \"False\"")(replaceLine("Text39 =", "Text39 = \"70000\"")(text))); },
         "Text39 =", QStringLiteral("第5页 输出设置的“第一路继电器延时秒数”（Text39）是 70000，超出范围：延时秒数必须是1-65535之间的整数")},
        {"letters in an A/D number", replaceLine("Form6text8 =", "Form6text8 = \"abc\""), "Form6text8 =",
         QStringLiteral("第9页 A/D转换板设置的“L1下限报警值”（Text8）的第1个字符“a”不能用")},
        {"last line without its line break, after blank ones", [](QString text) { return text + QStringLiteral("\r\n\n \t\r\n\nk9 = \"x\""); },
         "k9 =", QStringLiteral("不认识的设置名称 “k9”")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = c.edit(good);
        // An edit that matched nothing, say after a key is renamed, would leave a valid profile;
        // this tells that apart from an import that wrongly accepts a bad one.
        ASSERT_NE(text, good);
        writeText(path(QStringLiteral("bad.txt")), text);
        const ProfileResult result = importProfile(store, path(QStringLiteral("bad.txt")));
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.contains(c.fragment)) << qPrintable(result.message);
        if (c.linePrefix == QLatin1String("WWWW")) {
            // Missing keys are told at the end of the file.
            EXPECT_TRUE(result.message.contains(QStringLiteral("第%1行").arg(text.trimmed().count(QLatin1Char('\n')) + 1)))
                << qPrintable(result.message);
        } else {
            const int line = lineOf(text, c.linePrefix);
            EXPECT_TRUE(result.message.contains(QStringLiteral("第%1行").arg(line))) << qPrintable(result.message);
        }
    }
    // Checked once for all rows, since none of them may write; a difference here doesn't say which
    // row caused it.
    EXPECT_EQ(snapshot(store.folder()), before);
}

TEST_F(ProfileTest, HandEditedFilesAreAccepted)
{
    // Windows line ends, a byte-order mark, any letter case in keys and option words, comments
    // after a value, checks with the store's own spaces.
    SettingsStore store = makeStore(QStringLiteral("store"));
    ASSERT_TRUE(exportProfile(store, path(QStringLiteral("profile.txt"))).ok);
    QString text = readText(path(QStringLiteral("profile.txt")));
    text.replace(QRegularExpression(QStringLiteral("\nOption25 = [^\\n]*")), QStringLiteral("\nOPTION25 = \"FALSE\""));
    text.replace(QRegularExpression(QStringLiteral("\nOption26 = [^\\n]*")), QStringLiteral("\noption26 = \"true\"   # the other one from now on"));
    text.replace(QRegularExpression(QStringLiteral("\nCheck2 = [^\\n]*")), QStringLiteral("\nCheck2 = \" 1 \""));
    // A relay on switch output does not send its seconds: they are not looked at.
    text.replace(QRegularExpression(QStringLiteral("\nText40 = [^\\n]*")), QStringLiteral("\nText40 = \"abc\""));
    // Done after the edits above: their patterns run up to the LF and would swallow the CR,
    // leaving those lines with a bare LF.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QFile file(path(QStringLiteral("profile.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("\xEF\xBB\xBF" + text.toUtf8());
    // Needed before the import, which opens the file by itself and would miss bytes still in this
    // object's buffer.
    file.close();

    const ProfileResult result = importProfile(store, path(QStringLiteral("profile.txt")));
    ASSERT_TRUE(result.ok) << qPrintable(result.message);
    // The file said "true" and " 1 "; the store must give back its own spelling, "True" and "1",
    // not the text as typed.
    EXPECT_EQ(store.load(QStringLiteral("Option26"), ValueKind::Option, {}).value, QStringLiteral("True"));
    EXPECT_EQ(store.load(QStringLiteral("Check2"), ValueKind::Check, {}).value, QStringLiteral("1"));
}

// Page 1's COM choice and the COM map are where the device hangs on this PC: an export leaves them
// out, and a profile that holds them (an older export, another PC's) imports all the same, says so
// and leaves this PC's alone.
TEST_F(ProfileTest, ThisPcsComPortsStayOutOfProfiles)
{
    SettingsStore office = makeStore(QStringLiteral("office"));
    ASSERT_TRUE(office.save(QStringLiteral("Option30"), ValueKind::Option, QStringLiteral("False")));
    ASSERT_TRUE(office.save(QStringLiteral("Option34"), ValueKind::Option, QStringLiteral("True")));
    ASSERT_TRUE(exportProfile(office, path(QStringLiteral("profile.txt"))).ok);
    QString text = readText(path(QStringLiteral("profile.txt")));
    // Line break before and space after make this a search for the key at the start of a line, so
    // a longer key with the same beginning doesn't count.
    for (const QString &key : {QStringLiteral("Option30"), QStringLiteral("Option34"), QStringLiteral("ComPort1")})
        EXPECT_FALSE(text.contains(QLatin1Char('\n') + key + QLatin1Char(' '))) << qPrintable(key);

    // As an older export wrote them, the office's COM5 chosen and COM1 leading elsewhere.
    text += QStringLiteral("Option30 = \"False\"\nOption34 = \"True\"\ncomport1 = \"/dev/ttyUSB7\"\n");
    // The COM map key is in lower case on purpose: it must still be recognised as this PC's, and
    // the message must quote it as the file spells it.
    writeText(path(QStringLiteral("profile.txt")), text);
    SettingsStore line = makeStore(QStringLiteral("line"));
    const QMap<QString, QByteArray> before = snapshot(line.folder());
    const ProfileResult result = importProfile(line, path(QStringLiteral("profile.txt")));
    ASSERT_TRUE(result.ok) << qPrintable(result.message);
    EXPECT_TRUE(result.message.contains(QStringLiteral("COM口设置（Option30、Option34、comport1）属于导出它的电脑，没有导入")))
        << qPrintable(result.message);
    const QMap<QString, QByteArray> after = snapshot(line.folder());
    for (const QString &file : {QStringLiteral("Option30.cck"), QStringLiteral("Option34.cck"), QStringLiteral("ComPort1.cck")})
        EXPECT_EQ(after.value(file, "(none)"), before.value(file, "(none)")) << qPrintable(file);
}

// A profile holds page 7's passphrase: a new one is its owner's alone; one written over keeps the
// permissions its owner gave it.
TEST_F(ProfileTest, ANewExportIsReadableByItsOwnerOnly)
{
    SettingsStore store = makeStore(QStringLiteral("store"));
    const QString existing = path(QStringLiteral("shared.txt"));
    writeText(existing, QStringLiteral("old"));
    ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0640), 0);
    // With this mask an ordinary new file would get 0644, so 0600 below can only come from the
    // export itself. The mask belongs to the whole process, so the results are kept in variables
    // and the old mask is put back before an ASSERT can leave the test.
    const mode_t mask = ::umask(022);
    const bool exportedNew = exportProfile(store, path(QStringLiteral("new.txt"))).ok;
    const bool exportedOver = exportProfile(store, existing).ok;
    ::umask(mask);
    ASSERT_TRUE(exportedNew && exportedOver);
    const auto modeOf = [](const QString &file) {
        // Keeps the permission bits along with set-user, set-group and sticky; -1 for a failed
        // stat equals no expected mode.
        struct stat info {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    EXPECT_EQ(modeOf(path(QStringLiteral("new.txt"))), 0600);
    // 0640 is neither the 0600 of a new export nor the mask's 0644, so it shows that the mode was
    // kept and not set afresh.
    EXPECT_EQ(modeOf(existing), 0640);
    // The file held only "old" before, so this proves that the export really wrote to it.
    EXPECT_TRUE(readText(existing).contains(QStringLiteral("format = 1")));
}

} // namespace
