#include "store/safefile.h"
#include "store/settingsstore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace gsmalarm;

namespace {

class StoreTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    QByteArray fileBytes(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void writeBytes(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // The values' files, and any stray file; not the store's own bookkeeping (".gsmalarm-…").
    QStringList files() const
    {
        QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        names.removeIf([](const QString &name) { return name == QLatin1String(".gsmalarm-lock") || name == QLatin1String(".gsmalarm-generation"); });
        return names;
    }

    QTemporaryDir m_dir;
    SettingsStore m_store{m_dir.path()};

    // A small page: a text, a three-way option group and a check box.
    const SettingList m_settings = {
        textSetting(QStringLiteral("Text1"), QStringLiteral("设防")),
        optionSetting(QStringLiteral("OptionA"), false, QStringLiteral("mode")),
        optionSetting(QStringLiteral("OptionB"), true, QStringLiteral("mode")),
        optionSetting(QStringLiteral("OptionC"), false, QStringLiteral("mode")),
        checkSetting(QStringLiteral("Check1"), true),
    };
};

} // namespace

TEST_F(StoreTest, FirstLoadWritesDefaultsInTheirOwnForm)
{
    const QString folder = path(QStringLiteral("woclc8g66"));
    SettingsStore store(folder);
    ASSERT_TRUE(store.prepare());
    const ValueSet values = store.loadAll(m_settings).value;

    EXPECT_EQ(values.text(QStringLiteral("Text1")), QStringLiteral("设防"));
    EXPECT_TRUE(values.isChosen(QStringLiteral("OptionB")));
    EXPECT_FALSE(values.isChosen(QStringLiteral("OptionA")));
    EXPECT_EQ(values.checkState(QStringLiteral("Check1")), 1);

    auto bytes = [&](const char *name) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(bytes("Text1.cck"), QByteArray("\xC9\xE8\xB7\xC0\r\n")); // GBK
    EXPECT_EQ(bytes("OptionA.cck"), QByteArray("False\r\n"));
    EXPECT_EQ(bytes("OptionB.cck"), QByteArray("True\r\n"));
    EXPECT_EQ(bytes("Check1.cck"), QByteArray("1\r\n")); // a default has no spaces
}

TEST_F(StoreTest, SavedLinesFollowTheirKind)
{
    ValueSet values = ValueSet::defaults(m_settings);
    values.setText(QStringLiteral("Text1"), QStringLiteral("  two  spaces "));
    values.setChecked(QStringLiteral("Check1"), 0);
    values.setChosen(QStringLiteral("OptionC"), true, m_settings);
    ASSERT_TRUE(m_store.saveAll(values, m_settings));

    EXPECT_EQ(fileBytes(QStringLiteral("Text1.cck")), QByteArray("  two  spaces \r\n"));
    EXPECT_EQ(fileBytes(QStringLiteral("Check1.cck")), QByteArray(" 0 \r\n"));
    EXPECT_EQ(fileBytes(QStringLiteral("OptionB.cck")), QByteArray("False\r\n"));
    EXPECT_EQ(fileBytes(QStringLiteral("OptionC.cck")), QByteArray("True\r\n"));
    // No temporary files are left behind.
    EXPECT_EQ(files(), (QStringList{QStringLiteral("Check1.cck"), QStringLiteral("OptionA.cck"), QStringLiteral("OptionB.cck"),
                                    QStringLiteral("OptionC.cck"), QStringLiteral("Text1.cck")}));

    const ValueSet back = m_store.loadAll(m_settings).value;
    EXPECT_EQ(back.all(), values.all());
}

TEST_F(StoreTest, ReadsLinesAsTheOldToolWroteThem)
{
    const struct { ValueKind kind; QByteArray line; QString value; } cases[] = {
        {ValueKind::Check, " 1 \r\n", QStringLiteral("1")},
        {ValueKind::Check, "1\r\n", QStringLiteral("1")},
        {ValueKind::Check, " 0 \r\n", QStringLiteral("0")},
        {ValueKind::Check, " 2 \r\n", QStringLiteral("2")},
        {ValueKind::Option, "true\r\n", QStringLiteral("True")},
        {ValueKind::Option, "FALSE\r\n", QStringLiteral("False")},
        {ValueKind::Option, "-1\r\n", QStringLiteral("True")},
        {ValueKind::Option, "0\r\n", QStringLiteral("False")},
        {ValueKind::Text, "\r\n", QString()},
        {ValueKind::Text, "no line end", QStringLiteral("no line end")},
        {ValueKind::Text, " 12 \r\n", QStringLiteral(" 12 ")},
    };
    for (const auto &c : cases) {
        writeBytes(QStringLiteral("Key.cck"), c.line);
        EXPECT_EQ(m_store.load(QStringLiteral("Key"), c.kind, QStringLiteral("0")).value, c.value) << c.line.constData();
        EXPECT_EQ(fileBytes(QStringLiteral("Key.cck")), c.line) << "a good file is left alone";
    }
}

TEST_F(StoreTest, ValuesComeBackAsTheyWereWritten)
{
    // Files other tools wrote: code page 936 as Windows reads it (0x80 is the euro sign), and
    // UTF-8 or UTF-16 behind a byte-order mark. Read, and left as they are.
    const QString euro = QString::fromUtf8("\xE2\x82\xAC");
    const struct { const char *what; QByteArray line; QString value; } read[] = {
        {"euro sign of code page 936", "\x80 5\r\n", euro + QStringLiteral(" 5")},
        {"euro inside GBK text", "\xD6\xD0\x80\r\n", QStringLiteral("中") + euro},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87\r\n", QStringLiteral("中文")},
        {"UTF-16LE with a byte-order mark", QByteArray("\xFF\xFE\x2D\x4E\x87\x65\r\0\n\0", 10), QStringLiteral("中文")},
        {"UTF-16BE with a byte-order mark", QByteArray("\xFE\xFF\x4E\x2D\x65\x87\0\r\0\n", 10), QStringLiteral("中文")},
        {"UTF-16LE beyond the basic plane", QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6), QString::fromUtf8("\xF0\x9F\x98\x80")},
    };
    for (const auto &c : read) {
        writeBytes(QStringLiteral("Key.cck"), c.line);
        EXPECT_EQ(m_store.load(QStringLiteral("Key"), ValueKind::Text, QStringLiteral("default")).value, c.value) << c.what;
        EXPECT_EQ(fileBytes(QStringLiteral("Key.cck")), c.line) << c.what;
    }
    // A byte-order mark followed by what does not decode: someone else's file, left alone. A lone
    // surrogate is no character: no save could write it back.
    for (const QByteArray &line : {QByteArray("\xEF\xBB\xBF\xFF\xFE\r\n"), QByteArray("\xFF\xFE\x41"),
                                   QByteArray("\xFF\xFE\x00\xD8\x41\x00", 6), QByteArray("\xFE\xFF\x00\x41\xDC\x00", 6),
                                   QByteArray("\xFF\xFE\x41\x00\x3D\xD8", 6)}) {
        writeBytes(QStringLiteral("Key.cck"), line);
        EXPECT_EQ(m_store.load(QStringLiteral("Key"), ValueKind::Text, QStringLiteral("default")).value, QStringLiteral("default"));
        EXPECT_EQ(fileBytes(QStringLiteral("Key.cck")), line) << "not overwritten";
    }
    // What GBK holds is written as before; the euro sign as GB18030 spells it.
    ASSERT_TRUE(m_store.save(QStringLiteral("Key"), ValueKind::Text, QStringLiteral("中") + euro));
    EXPECT_EQ(fileBytes(QStringLiteral("Key.cck")), QByteArray("\xD6\xD0\xA2\xE3\r\n"));

    // A one-line box takes its file's first line; a multi-line box the whole text.
    writeBytes(QStringLiteral("Key.cck"), "139\r\n\r\n");
    Setting oneLine = textSetting(QStringLiteral("Key"));
    EXPECT_EQ(m_store.load(oneLine).value, QStringLiteral("139"));
    oneLine.multiLine = true;
    EXPECT_EQ(m_store.load(oneLine).value, QStringLiteral("139\r\n"));
    EXPECT_EQ(fileBytes(QStringLiteral("Key.cck")), QByteArray("139\r\n\r\n"));

    // What could not be read back is not written: the old file stays, and the failure says why.
    writeBytes(QStringLiteral("Key.cck"), "old\r\n");
    const SettingsStore::SaveResult saved = m_store.save(QStringLiteral("Key"), ValueKind::Text, QString(SettingsStore::MaximumFileSize, QLatin1Char('x')));
    EXPECT_FALSE(saved);
    ASSERT_TRUE(saved.failure.has_value());
    EXPECT_TRUE(saved.failure->reason.contains(QStringLiteral("太长"))) << qPrintable(saved.failure->reason);
    EXPECT_EQ(fileBytes(QStringLiteral("Key.cck")), QByteArray("old\r\n"));
    // Its advice is about the value, not the disk; the same from a save of several values.
    const auto adviceIsAboutTheValue = [](const SettingsStore::Failure &failure) {
        const QString message = failure.message();
        EXPECT_EQ(failure.cause, SettingsStore::Failure::Cause::TooLong);
        EXPECT_TRUE(message.contains(QStringLiteral("改短")) && message.contains(QString::number(SettingsStore::MaximumFileSize)))
            << qPrintable(message);
        EXPECT_FALSE(message.contains(QStringLiteral("磁盘"))) << qPrintable(message);
    };
    adviceIsAboutTheValue(*saved.failure);
    const SettingsStore::TogetherSave together =
        m_store.saveTogether({{QStringLiteral("Key"), ValueKind::Text, QString(SettingsStore::MaximumFileSize, QLatin1Char('x'))}});
    EXPECT_EQ(together.result, SettingsStore::TogetherResult::NothingChanged);
    ASSERT_TRUE(together.failure.has_value());
    adviceIsAboutTheValue(*together.failure);
    EXPECT_EQ(fileBytes(QStringLiteral("Key.cck")), QByteArray("old\r\n"));
}

// The decoding walk as it was first written, one character at a time: the one-pass decoding must
// give the same text, and the same verdict, for any bytes.
SettingsStore::Decoding decodeCharacterByCharacter(const QByteArray &bytes, QString *text)
{
    QByteArray gb;
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar byte = uchar(bytes.at(i));
        if (byte == 0x80) {
            gb += "\xA2\xE3";
            ++i;
            continue;
        }
        qsizetype length = 1;
        if (byte >= 0x81 && byte <= 0xFE)
            length = i + 1 < bytes.size() && uchar(bytes.at(i + 1)) >= 0x30 && uchar(bytes.at(i + 1)) <= 0x39 ? 4 : 2;
        gb += bytes.mid(i, length);
        i += length;
    }
    QStringDecoder decoder("GB18030", QStringDecoder::Flag::Stateless);
    *text = decoder.decode(gb);
    return !decoder.hasError() && text->isValidUtf16() ? SettingsStore::Decoding::Decoded : SettingsStore::Decoding::Damaged;
}

TEST(StoreDecoding, OnePassGivesWhatTheCharacterWalkGave)
{
    // 0x80 where a character starts, as a second byte, inside a four-byte sequence, at the end;
    // a lead byte cut off at the end; then random runs of the bytes that matter.
    std::vector<QByteArray> cases = {
        "\x80", "a\x80" "b", "\x81\x80", "\x81\x30\x80\x30\x80", "\xD6\xD0\x80\x80\xD6", "\x81\x30\x81",
        "\xD6", "\x80\x80\x80", "\xA2\xE3\x80\r\n", "\xFE\x39\xFE\x39\x80", "plain ASCII\r\n",
    };
    const char alphabet[] = {'\x80', '\x81', '\x30', '\x39', '\xA2', '\xE3', '\xD6', '\xD0', '\xFE', '\xFF', 'a', '\r', '\n'};
    QRandomGenerator random(20);
    for (int n = 0; n < 3000; ++n) {
        QByteArray bytes;
        const int length = int(random.bounded(1, 12));
        for (int i = 0; i < length; ++i)
            bytes += alphabet[random.bounded(int(sizeof alphabet))];
        cases.push_back(bytes);
    }
    for (const QByteArray &bytes : cases) {
        // Behind a byte-order mark the file is UTF-8 or UTF-16, decoded as before.
        if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
            continue;
        QString walked;
        QString decoded;
        const SettingsStore::Decoding expected = decodeCharacterByCharacter(bytes, &walked);
        ASSERT_EQ(SettingsStore::decode(bytes, &decoded), expected) << bytes.toHex(' ').constData();
        if (expected == SettingsStore::Decoding::Decoded) {
            ASSERT_EQ(decoded, walked) << bytes.toHex(' ').constData();
        }
    }
}

TEST_F(StoreTest, UnusableFilesAreResetToTheDefault)
{
    const struct { const char *what; ValueKind kind; QByteArray content; } cases[] = {
        {"empty file", ValueKind::Text, ""},
        {"invalid GBK", ValueKind::Text, "\x81\x20\xFF\xFF\r\n"},
        {"binary with NUL", ValueKind::Text, QByteArray("ab\0cd\r\n", 7)},
        {"option that is no option", ValueKind::Option, "maybe\r\n"},
        {"option line empty", ValueKind::Option, "\r\n"},
        {"check of 7", ValueKind::Check, " 7 \r\n"},
        {"check not a number", ValueKind::Check, "x\r\n"},
        {"10 MB", ValueKind::Text, QByteArray(10 * 1024 * 1024, 'a')},
    };
    for (const auto &c : cases) {
        writeBytes(QStringLiteral("Key.cck"), c.content);
        const QString defaultValue = c.kind == ValueKind::Option ? QStringLiteral("True")
                                     : c.kind == ValueKind::Check ? QStringLiteral("1")
                                                                  : QStringLiteral("默认");
        EXPECT_EQ(m_store.load(QStringLiteral("Key"), c.kind, defaultValue).value, defaultValue) << c.what;
        EXPECT_EQ(m_store.load(QStringLiteral("Key"), c.kind, QStringLiteral("other")).value, defaultValue) << c.what << ": rewritten";
    }
}

// A load for a box keeps only the start of a long text, yet checks the whole file: a fault past
// the start resets it as a whole load does. Files read one after another into the same buffers
// each come back as themselves.
TEST_F(StoreTest, KeepingTheStartOfATextStillChecksTheWholeFile)
{
    const auto encoded = [](const QString &text) {
        QByteArray bytes;
        EXPECT_TRUE(SettingsStore::encode(text, &bytes));
        return bytes;
    };
    const QString chinese = QString(30000, QChar(0x4E2D));
    const QString fallback = QStringLiteral("默认");
    const struct { const char *what; QByteArray content; bool multiLine; qsizetype keep; QString expected; } cases[] = {
        {"a long text", encoded(chinese), true, 5, chinese.left(5)},
        {"a short text", encoded(QStringLiteral("ab")), true, 5, QStringLiteral("ab")},
        {"the first line, then its start", "abcdef\r\nghi\r\n", false, 4, QStringLiteral("abcd")},
        {"the first line whole", "abcdef\r\nghi\r\n", false, 10, QStringLiteral("abcdef")},
        {"UTF-8 behind its mark", "\xEF\xBB\xBF" + QStringLiteral("中文").repeated(100).toUtf8(), true, 3, QStringLiteral("中文中")},
        {"a NUL far past the start", QByteArray(5000, 'a') + QByteArray("\0b\r\n", 4), true, 3, fallback},
        {"a cut-off character at the end", encoded(chinese).chopped(2) + "\x81", true, 3, fallback},
    };
    for (const auto &c : cases) {
        writeBytes(QStringLiteral("Key.cck"), c.content);
        EXPECT_EQ(m_store.load(QStringLiteral("Key"), ValueKind::Text, fallback, c.multiLine, false, c.keep).value, c.expected) << c.what;
        EXPECT_EQ(fileBytes(QStringLiteral("Key.cck")), c.expected == fallback ? encoded(fallback) : c.content)
            << c.what << ": left as it is, or reset as by a whole load";
    }

    // The longest file first, then shorter ones in other encodings: nothing of one shows in the next.
    const QString texts[] = {chinese, QStringLiteral("短"), QStringLiteral("x"), QStringLiteral("é€"), QString()};
    const QByteArray contents[] = {encoded(texts[0]), encoded(texts[1]), "x", QByteArray("\xFF\xFE\xE9\x00\xAC\x20", 6), "\r\n"};
    SettingList list;
    for (int i = 0; i < 5; ++i) {
        writeBytes(QStringLiteral("T%1.cck").arg(i), contents[i]);
        list.push_back(textSetting(QStringLiteral("T%1").arg(i), fallback));
    }
    const ValueSet values = m_store.loadAll(list).value;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(values.text(QStringLiteral("T%1").arg(i)), texts[i]) << i;
}

TEST_F(StoreTest, OddFileSystemEntriesNeverCrashTheLoad)
{
    // A directory where the file should be: the default is used; nothing is overwritten.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Dir.cck")));
    EXPECT_EQ(m_store.load(QStringLiteral("Dir"), ValueKind::Text, QStringLiteral("d")).value, QStringLiteral("d"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Dir.cck"))).isDir());
    EXPECT_FALSE(m_store.save(QStringLiteral("Dir"), ValueKind::Text, QStringLiteral("x")));

    // A dangling symbolic link is replaced by a real file with the default.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), path(QStringLiteral("Link.cck"))));
    EXPECT_EQ(m_store.load(QStringLiteral("Link"), ValueKind::Text, QStringLiteral("d")).value, QStringLiteral("d"));
    EXPECT_EQ(m_store.load(QStringLiteral("Link"), ValueKind::Text, QStringLiteral("other")).value, QStringLiteral("d"));
}

// Each call says its own outcome: a failure is never kept for a later call to report, so a save
// that works after one that failed says nothing, and the next failure names its own value.
TEST_F(StoreTest, EachSaveReportsOnlyItsOwnFailure)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Dir.cck")));
    const SettingsStore::SaveResult inTheWay = m_store.save(QStringLiteral("Dir"), ValueKind::Text, QStringLiteral("x"));
    ASSERT_FALSE(inTheWay);
    EXPECT_EQ(inTheWay.failure->key, QStringLiteral("Dir"));

    const SettingsStore::SaveResult fine = m_store.save(QStringLiteral("Fine"), ValueKind::Text, QStringLiteral("x"));
    EXPECT_TRUE(fine);
    EXPECT_FALSE(fine.failure.has_value()) << "the earlier failure is not this save's";

    const SettingsStore::SaveResult tooLong =
        m_store.save(QStringLiteral("Long"), ValueKind::Text, QString(SettingsStore::MaximumFileSize, QLatin1Char('x')));
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.failure->key, QStringLiteral("Long"));
    EXPECT_EQ(tooLong.failure->cause, SettingsStore::Failure::Cause::TooLong);

    // A list names its first value that failed, and the ones after it are still written.
    const SettingList list{textSetting(QStringLiteral("Before"), {}), textSetting(QStringLiteral("Dir"), {}),
                           textSetting(QStringLiteral("After"), {})};
    ValueSet values;
    for (const Setting &setting : list)
        values.setText(setting.control, QStringLiteral("v"));
    const SettingsStore::SaveResult listed = m_store.saveAll(values, list);
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.failure->key, QStringLiteral("Dir"));
    EXPECT_EQ(fileBytes(QStringLiteral("After.cck")), QByteArray("v\r\n"));
}

// A lock file that cannot be opened is no lock: two writers would undo each other's journals.
// Values still load, but nothing is written, and a save names the lock file.
TEST_F(StoreTest, ALockFileThatCannotBeOpenedRefusesEverySave)
{
    writeBytes(QStringLiteral("elsewhere"), "not a lock\n");
    const struct { const char *what; std::function<bool(const QString &)> make; QString reason; } cases[] = {
        {"symbolic link", [this](const QString &lock) { return QFile::link(path(QStringLiteral("elsewhere")), lock); }, QStringLiteral("符号链接")},
        {"dangling link", [this](const QString &lock) { return QFile::link(path(QStringLiteral("nowhere")), lock); }, QStringLiteral("符号链接")},
        {"folder", [](const QString &lock) { return QDir().mkdir(lock); }, QStringLiteral("文件夹")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString lock = dir.filePath(QStringLiteral(".gsmalarm-lock"));
        ASSERT_TRUE(c.make(lock));
        {
            QFile stored(dir.filePath(QStringLiteral("Text1.cck")));
            ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
            stored.write("stored\r\n");
        }
        SettingsStore store(dir.path());
        EXPECT_TRUE(store.prepare());
        EXPECT_EQ(store.load(QStringLiteral("Text1"), ValueKind::Text, QStringLiteral("默认")).value, QStringLiteral("stored"));
        EXPECT_EQ(store.load(QStringLiteral("Text2"), ValueKind::Text, QStringLiteral("默认")).value, QStringLiteral("默认"));

        const SettingsStore::SaveResult saved = store.save(QStringLiteral("Text1"), ValueKind::Text, QStringLiteral("new"));
        EXPECT_FALSE(saved);
        ASSERT_TRUE(saved.failure.has_value());
        EXPECT_TRUE(saved.failure->reason.contains(lock)) << qPrintable(saved.failure->reason);
        EXPECT_TRUE(saved.failure->reason.contains(c.reason)) << qPrintable(saved.failure->reason);
        const SettingsStore::TogetherSave together = store.saveTogether({{QStringLiteral("Text1"), ValueKind::Text, QStringLiteral("new")}});
        EXPECT_EQ(together.result, SettingsStore::TogetherResult::NothingChanged);
        ASSERT_TRUE(together.failure.has_value());
        EXPECT_TRUE(together.failure->reason.contains(lock)) << qPrintable(together.failure->reason);

        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral(".gsmalarm-lock"), QStringLiteral("Text1.cck")}))
            << "no default, journal or generation written";
        QFile stored(dir.filePath(QStringLiteral("Text1.cck")));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), QByteArray("stored\r\n"));
    }
}

TEST_F(StoreTest, OptionGroupsOnLoad)
{
    // Several "True": the one loaded last wins. All "False": none is chosen.
    const struct { const char *a; const char *b; const char *c; bool chosenA; bool chosenB; bool chosenC; } cases[] = {
        {"True", "True", "False", false, true, false},
        {"True", "False", "True", false, false, true},
        {"True", "False", "False", true, false, false},
        {"False", "False", "False", false, false, false},
    };
    for (const auto &c : cases) {
        writeBytes(QStringLiteral("OptionA.cck"), QByteArray(c.a) + "\r\n");
        writeBytes(QStringLiteral("OptionB.cck"), QByteArray(c.b) + "\r\n");
        writeBytes(QStringLiteral("OptionC.cck"), QByteArray(c.c) + "\r\n");
        const ValueSet values = m_store.loadAll(m_settings).value;
        EXPECT_EQ(values.isChosen(QStringLiteral("OptionA")), c.chosenA);
        EXPECT_EQ(values.isChosen(QStringLiteral("OptionB")), c.chosenB);
        EXPECT_EQ(values.isChosen(QStringLiteral("OptionC")), c.chosenC);
    }
}

TEST_F(StoreTest, KeysIgnoreLetterCase)
{
    ASSERT_EQ(m_store.load(QStringLiteral("Form6text7"), ValueKind::Text, QStringLiteral("大庆1号油井")).value, QStringLiteral("大庆1号油井"));
    ASSERT_TRUE(m_store.save(QStringLiteral("form6text7"), ValueKind::Text, QStringLiteral("新油井")));
    EXPECT_EQ(files(), QStringList{QStringLiteral("Form6text7.cck")});
    EXPECT_EQ(m_store.load(QStringLiteral("FORM6TEXT7"), ValueKind::Text, QString()).value, QStringLiteral("新油井"));
}

TEST_F(StoreTest, DeletedFileResetsOnlyThatValue)
{
    ValueSet values = m_store.loadAll(m_settings).value;
    values.setText(QStringLiteral("Text1"), QStringLiteral("改过"));
    values.setChecked(QStringLiteral("Check1"), 0);
    ASSERT_TRUE(m_store.saveAll(values, m_settings));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Text1.cck"))));

    const ValueSet back = m_store.loadAll(m_settings).value;
    EXPECT_EQ(back.text(QStringLiteral("Text1")), QStringLiteral("设防"));
    EXPECT_EQ(back.checkState(QStringLiteral("Check1")), 0);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Text1.cck"))));
}

// A load that finds a value's file missing writes the default, unless another program has saved the
// value in the meantime (the window reads pages ahead on a thread while gsmalarmctl may save): the
// default goes in only where there is still no file, never over one.
TEST_F(StoreTest, ADefaultNeverReplacesAFileSavedMeanwhile)
{
    const QString file = path(QStringLiteral("Text1.cck"));
    ASSERT_TRUE(createFileContent(file, "first\r\n", nullptr, false));
    EXPECT_FALSE(createFileContent(file, "second\r\n", nullptr, false)) << "a file was there";
    EXPECT_EQ(fileBytes(QStringLiteral("Text1.cck")), QByteArray("first\r\n"));
    // Nothing of the attempt is left behind, and a replace still replaces.
    EXPECT_EQ(files(), QStringList{QStringLiteral("Text1.cck")});
    ASSERT_TRUE(replaceFileContent(file, "third\r\n", nullptr, false));
    EXPECT_EQ(fileBytes(QStringLiteral("Text1.cck")), QByteArray("third\r\n"));
}

TEST_F(StoreTest, EveryTextComesBackWhole)
{
    const QString texts[] = {
        QStringLiteral("第一行\r\n第二行\r\n\r\n第四行"), // a multi-line text
        QStringLiteral("😀 and € and ß"),                 // not in GBK: kept by GB18030
        QStringLiteral("\t tab and trailing blank "),
    };
    for (const QString &text : texts) {
        ASSERT_TRUE(m_store.save(QStringLiteral("Multi"), ValueKind::Text, text));
        EXPECT_EQ(m_store.load(QStringLiteral("Multi"), ValueKind::Text, QString()).value, text);
    }
    EXPECT_EQ(fileBytes(QStringLiteral("Multi.cck")).right(2), QByteArray("\r\n"));
}

TEST_F(StoreTest, UnusableFolderStillGivesDefaults)
{
    writeBytes(QStringLiteral("taken"), "a file, not a folder");
    SettingsStore store(path(QStringLiteral("taken")));
    EXPECT_FALSE(store.prepare());
    const ValueSet values = store.loadAll(m_settings).value;
    EXPECT_EQ(values.all(), ValueSet::defaults(m_settings).all());
    EXPECT_FALSE(store.save(QStringLiteral("Text1"), ValueKind::Text, QStringLiteral("x")));
}

// A list reads the folder's names once: every spelling of a key still finds its one file, a file
// the list itself creates is found under another spelling, and the next list sees files that
// appeared in between.
TEST_F(StoreTest, ListsFindEachFileWhateverItsSpelling)
{
    writeBytes(QStringLiteral("FORM6TEXT1.cck"), "\xb4\xf3\xc7\xec\r\n"); // 大庆
    const SettingList page = {textSetting(QStringLiteral("Form6text1")), textSetting(QStringLiteral("Form6text2"))};
    ValueSet values = m_store.loadAll({page.front()}).value;
    EXPECT_EQ(values.text(QStringLiteral("Form6text1")), QStringLiteral("大庆"));

    values.setText(QStringLiteral("Form6text2"), QStringLiteral("新"));
    ASSERT_TRUE(m_store.saveList(values, page, {QStringLiteral("form6text1"), QStringLiteral("form6text2"), QStringLiteral("FORM6TEXT2")}));
    EXPECT_EQ(files(), (QStringList{QStringLiteral("FORM6TEXT1.cck"), QStringLiteral("form6text2.cck")}));
    EXPECT_EQ(m_store.load(QStringLiteral("Form6text2"), ValueKind::Text, QString()).value, QStringLiteral("新"));

    writeBytes(QStringLiteral("EXTRA.cck"), "x\r\n");
    const ValueSet later = m_store.loadAll({textSetting(QStringLiteral("Extra"), QStringLiteral("默认")),
                                            textSetting(QStringLiteral("Fresh"), QStringLiteral("设防"))}).value;
    EXPECT_EQ(later.text(QStringLiteral("Extra")), QStringLiteral("x"));
    EXPECT_EQ(later.text(QStringLiteral("Fresh")), QStringLiteral("设防"));
    EXPECT_EQ(fileBytes(QStringLiteral("Fresh.cck")), QByteArray("\xc9\xe8\xb7\xc0\r\n"));
    EXPECT_EQ(files(), (QStringList{QStringLiteral("EXTRA.cck"), QStringLiteral("FORM6TEXT1.cck"), QStringLiteral("Fresh.cck"),
                                    QStringLiteral("form6text2.cck")}))
        << "one file per key, no temporary file left";
}

// Saving the value a file already holds leaves its bytes alone but dates it now, as a rewrite
// would; a different value of the same length is written.
TEST_F(StoreTest, SavingAnUnchangedValueRedatesItsFile)
{
    ASSERT_TRUE(m_store.save(QStringLiteral("Text1"), ValueKind::Text, QStringLiteral("设防")));
    const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(1000000000);
    {
        QFile file(path(QStringLiteral("Text1.cck")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(m_store.save(QStringLiteral("Text1"), ValueKind::Text, QStringLiteral("设防")));
    EXPECT_EQ(fileBytes(QStringLiteral("Text1.cck")), QByteArray("\xc9\xe8\xb7\xc0\r\n"));
    EXPECT_GT(QFileInfo(path(QStringLiteral("Text1.cck"))).lastModified(), longAgo.addYears(10));

    ASSERT_TRUE(m_store.save(QStringLiteral("Text1"), ValueKind::Text, QStringLiteral("解防")));
    EXPECT_EQ(m_store.load(QStringLiteral("Text1"), ValueKind::Text, QString()).value, QStringLiteral("解防"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("Text1.cck")});
}

TEST(StoreFolder, EnvironmentOverridesTheDefault)
{
    qputenv("GSMALARM_STORE_DIR", "/tmp/somewhere-else");
    EXPECT_EQ(SettingsStore::defaultFolder(), QStringLiteral("/tmp/somewhere-else"));
    qunsetenv("GSMALARM_STORE_DIR");
    qputenv("XDG_DATA_HOME", "/tmp/xdg");
    EXPECT_EQ(SettingsStore::defaultFolder(), QStringLiteral("/tmp/xdg/woclc8g66"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(SettingsStore::defaultFolder().endsWith(QStringLiteral("/.local/share/woclc8g66")));
}
