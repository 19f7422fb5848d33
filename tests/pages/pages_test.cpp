// Checks that hold for every page table: the layouts, the save lists and the views agree with
// each other. The bytes of each page are checked in its own test file.
#include "pages/framedecoder.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace gsmalarm;

namespace {

// The port page comes first, then the writable ones. Tests on saving, store keys, names and views
// walk this list; tests that pack frames loop over writablePages() directly, because they need a
// page with frames.
std::vector<const PageSpec *> everyPage()
{
    std::vector<const PageSpec *> pages{&portPage()};
    // The result is held in a local so that begin() and end() below belong to one container; two
    // separate calls could return two different vectors.
    const auto writable = writablePages();
    pages.insert(pages.end(), writable.begin(), writable.end());
    return pages;
}

} // namespace

// Each frame gets a map with one slot per byte, and each field claims the slots from offset up to,
// but not including, offset + width. A phone field at offset 8 that is 8 bytes wide claims bytes 8
// to 15, so the next field may start at 16. A slot already claimed means an overlap, and the
// message names both fields.
TEST(PageTables, FieldsStayInsideTheirFrameAndNeverOverlap)
{
    for (const PageSpec *page : writablePages()) {
        ASSERT_FALSE(page->frames.empty()) << "page " << page->id.toStdString();
        for (const FrameSpec &frame : page->frames) {
            // An empty string marks a byte that no field has claimed yet.
            std::vector<QString> owner(frame.length);
            for (const Field &field : frame.fields) {
                const int width = fieldWidth(field);
                // A field of width zero would claim no byte and slip through the range checks, so
                // it is ruled out first. These checks are ASSERTs because the loop below indexes
                // owner with the same numbers: after a failed range check it must not run at all.
                ASSERT_GT(width, 0);
                ASSERT_GE(field.offset, FrameHeaderLength) << "page " << page->id.toStdString();
                ASSERT_LE(field.offset + width, frame.length) << "page " << page->id.toStdString() << " " << field.source.toStdString();
                for (int i = field.offset; i < field.offset + width; ++i) {
                    EXPECT_TRUE(owner[i].isEmpty()) << "page " << page->id.toStdString() << " byte " << i << ": "
                                                    << owner[i].toStdString() << " and " << field.source.toStdString();
                    // A choice field has no source of its own, since its names stand in its
                    // options. The placeholder keeps its slot non-empty; with an empty name a
                    // later field on the same byte would pass as the first owner.
                    owner[i] = field.source.isEmpty() ? QStringLiteral("choice") : field.source;
                }
                // Options must be among the saved settings. Other fields may also take their value
                // from initialValues, the ones a page packs but does not save.
                if (field.encoding == Encoding::Choice) {
                    for (const OptionByte &option : field.options)
                        EXPECT_TRUE(findSetting(page->settings, option.control)) << option.control.toStdString();
                } else {
                    EXPECT_TRUE(findSetting(page->settings, field.source) || findSetting(page->initialValues, field.source))
                        << "page " << page->id.toStdString() << ": " << field.source.toStdString() << " is no value of the page";
                }
            }
        }
    }
}

// packPage returns a value that tests true on refusal, so ASSERT_FALSE here means that packing
// succeeded. Default values must pack on each writable page, or a user could not write a page left
// as it first appears.
TEST(PageTables, DefaultValuesPackToFramesOfTheRightLength)
{
    for (const PageSpec *page : writablePages()) {
        // Fields draw on both lists, so the value set has to be built from both. With settings
        // alone, a field fed by an initial value would find no default.
        SettingList all = page->settings;
        all.insert(all.end(), page->initialValues.begin(), page->initialValues.end());
        std::vector<CommandFrame> frames;
        ASSERT_FALSE(packPage(*page, ValueSet::defaults(all), &frames)) << "page " << page->id.toStdString();
        // The number of frames has to match before the loop, which uses one index for the packed
        // frames and for their layouts.
        ASSERT_EQ(frames.size(), page->frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].size(), page->frames[i].length);
            // The seven fixed letters come first and the command code follows as the eighth byte:
            // a frame with code 0x36 starts 43 4F 4D 53 4D 53 41 36.
            EXPECT_EQ(frames[i].bytes().left(7), QByteArray("COMSMSA"));
            EXPECT_EQ(frames[i].commandCode(), page->frames[i].code);
        }
    }
}

// Traces and the simulator's log show every byte a page writes as a field with its caption: no
// byte outside the tables (a rule's bytes included), and each line names what it is in the page's
// words (a constant by its caption alone).
TEST(PageTables, EveryByteOfEveryFrameIsDecodedWithItsCaption)
{
    // After the byte range, a line needs either a name with its caption in full-width brackets, or
    // a caption alone without Latin letters. "Text47（号码） = " passes by the first form and a purely
    // Chinese caption by the second; a bare "Text47 = " fits neither, so a field that lost its
    // caption fails here.
    static const QRegularExpression captioned(QStringLiteral("^  \\[\\d+\\.\\.\\d+\\] (\\S+（.+）|[^\\sA-Za-z（]+) = "));
    for (const PageSpec *page : writablePages()) {
        SettingList all = page->settings;
        all.insert(all.end(), page->initialValues.begin(), page->initialValues.end());
        std::vector<CommandFrame> frames;
        ASSERT_FALSE(packPage(*page, ValueSet::defaults(all), &frames));
        for (const CommandFrame &frame : frames) {
            const QByteArray bytes = frame.bytes();
            // describeFrame gets nothing but the bytes, so it has to find the page from the frame
            // itself. The title check therefore also shows that a frame leads back to its own
            // page.
            const QString title = describeFrame(bytes);
            EXPECT_TRUE(title.startsWith(page->displayName + QStringLiteral(" 第"))) << qPrintable(title);
            for (const QString &line : decodeFields(bytes, {}))
                EXPECT_TRUE(captioned.match(line).hasMatch()) << "page " << qPrintable(page->id) << ": " << qPrintable(line);
        }
    }
}

// A text box takes what its frames carry, one rule for every encoding; whatever lies beyond is
// never sent (seconds excepted: a longer number is sent as the largest one).
TEST(PageTables, ATextBoxTakesWhatItsFramesCarry)
{
    // Capacity is counted in characters, not bytes. Phone and number fields pack two digits to a
    // byte, so 8 bytes take 16 digits and 3 bytes take 6; text needs two bytes for a character, so
    // 40 bytes take 20. No value at all means that the box sets no limit through a frame, which
    // differs from a capacity of 0.
    const struct { const PageSpec *page; const char *control; std::optional<int> characters; } boxes[] = {
        {&smsDataTransferPage(), "Text47", 16}, // phone
        {&relayOutputsPage(), "Text46", 5},     // seconds, packed by the page's rule
        {&alarm2Page(), "Text21", 20},          // 40 bytes of text
        {&adBoardPage(), "Text7", 8},           // 16 bytes of text
        {&adBoardPage(), "Text8", 6},           // a number of three bytes
        {&adBoardPage(), "Text22", 4},          // of two
        {&adBoardPage(), "Text26", 3},          // a unit
        {&portPage(), "Text1", std::nullopt},   // in no frame
    };
    for (const auto &box : boxes)
        EXPECT_EQ(textCapacity(*box.page, QLatin1String(box.control)), box.characters) << box.control;

    // The second half checks the reported capacity against packPage itself: a box filled exactly
    // to its capacity and the same box with four more characters must give the same bytes, unless
    // the longer text is refused.
    for (const PageSpec *page : writablePages()) {
        SettingList all = page->settings;
        all.insert(all.end(), page->initialValues.begin(), page->initialValues.end());
        for (const Setting &setting : all) {
            const std::optional<int> characters = textCapacity(*page, setting.control);
            const Control *row = findControl(*page, setting.control);
            // Boxes that hold seconds are left out because a long number there is not cut. With a
            // capacity of 5, "11111" is sent as it stands, but "111112345" would be sent as the
            // largest number, and the bytes would rightly differ.
            if (setting.kind != ValueKind::Text || !characters || !row || row->seconds)
                continue;
            // Seconds are marked in two ways: by the row's own flag when a page rule packs them,
            // and by the encoding of a field. Both have to be looked at.
            bool seconds = false;
            for (const FieldPlace &place : row->fields)
                seconds = seconds || place.encoding == Encoding::SecondsWord;
            if (seconds)
                continue;
            // Both sets start from the same defaults, so the box under test is the only difference
            // between them.
            ValueSet fitting = ValueSet::defaults(all);
            ValueSet longer = fitting;
            // Digits suit text, phone and number fields alike. The added characters start with a
            // 2, so if the capacity were reported too small, a 2 would get into the longer text's
            // frame in place of filler and the comparison would fail.
            fitting.setText(setting.control, QString(*characters, QLatin1Char('1')));
            longer.setText(setting.control, QString(*characters, QLatin1Char('1')) + QStringLiteral("2345"));
            std::vector<CommandFrame> fittingFrames;
            std::vector<CommandFrame> longerFrames;
            ASSERT_FALSE(packPage(*page, fitting, &fittingFrames));
            // checkInput is asked about the longer text only. If it objects, packPage must object
            // as well and leave the frame list empty, so that the check at the input box and the
            // one before sending agree.
            if (checkInput(*page, setting.control, longer)) {
                // A box with an input rule refuses what does not fit instead of cutting it.
                EXPECT_TRUE(packPage(*page, longer, &longerFrames)) << setting.control.toStdString();
                EXPECT_TRUE(longerFrames.empty());
                continue;
            }
            ASSERT_FALSE(packPage(*page, longer, &longerFrames));
            for (std::size_t i = 0; i < fittingFrames.size(); ++i)
                EXPECT_EQ(fittingFrames[i].bytes(), longerFrames[i].bytes()) << "page " << page->id.toStdString() << " " << setting.control.toStdString();
        }
    }
}

// The save list and the settings are compared in both directions: a listed key must belong to a
// setting, and a setting's key must be listed. Initial values must stay out of the list. Keys are
// folded to lower case, so two that differ only in case count as the same key.
TEST(PageTables, EveryStoredValueIsSavedOnceByItsPage)
{
    for (const PageSpec *page : everyPage()) {
        QSet<QString> saved;
        for (const QString &key : page->saveKeys) {
            EXPECT_TRUE(findSettingByKey(page->settings, key)) << "page " << page->id.toStdString() << " saves unknown " << key.toStdString();
            EXPECT_FALSE(saved.contains(key.toLower())) << key.toStdString() << " saved twice";
            saved.insert(key.toLower());
        }
        for (const Setting &setting : page->settings)
            EXPECT_TRUE(saved.contains(setting.storeKey.toLower())) << "page " << page->id.toStdString() << " never saves " << setting.storeKey.toStdString();
        for (const Setting &setting : page->initialValues)
            EXPECT_FALSE(saved.contains(setting.storeKey.toLower())) << setting.storeKey.toStdString() << " must not be saved";
    }
}

// Pages share one store, in which a value is found by its key. Control names do repeat from page
// to page (Text1 is on page 8, page 9 and the ring page), so the store key is what has to tell
// them apart. One map serves all pages and both lists of each, so a clash within a page shows up
// too.
TEST(PageTables, StoreKeysAreUniqueAcrossTheTool)
{
    QHash<QString, QString> seen;
    for (const PageSpec *page : everyPage()) {
        SettingList all = page->settings;
        all.insert(all.end(), page->initialValues.begin(), page->initialValues.end());
        for (const Setting &setting : all) {
            const QString key = setting.storeKey.toLower();
            EXPECT_FALSE(seen.contains(key)) << setting.storeKey.toStdString() << " on page " << page->id.toStdString()
                                             << " and " << seen.value(key).toStdString();
            // The page id is kept as the map's value so that a later clash can name both pages.
            seen.insert(key, page->id);
        }
    }
}

// Messages, profiles and traces take a page's names from its table: a page that forgets one would
// head its profile section with nothing, or share another page's heading and be read into it.
TEST(PageTables, EveryPageNamesItselfOnce)
{
    // There is one set per kind of name, because a name must be unique only among its own kind. A
    // page may use the same words as display name and as profile heading.
    QSet<QString> displayNames, sections, traceNames;
    for (const PageSpec *page : everyPage()) {
        const std::string id = page->id.toStdString();
        for (const QString *name : {&page->displayName, &page->profileSection, &page->traceName}) {
            EXPECT_FALSE(name->isEmpty()) << "page " << id;
            // Outer blanks are refused because two headings that differ only in them look the same
            // to a reader.
            EXPECT_EQ(*name, name->trimmed()) << "page " << id;
        }
        EXPECT_FALSE(displayNames.contains(page->displayName)) << page->displayName.toStdString();
        EXPECT_FALSE(sections.contains(page->profileSection)) << page->profileSection.toStdString();
        EXPECT_FALSE(traceNames.contains(page->traceName)) << page->traceName.toStdString();
        displayNames.insert(page->displayName);
        sections.insert(page->profileSection);
        traceNames.insert(page->traceName);
    }
}

// Values and widgets are joined by name alone, so the view needs exactly one item with the control
// name of each value. Initial values need a widget too, although they are not saved. The write
// button is looked up separately because it is named in the page itself and not in a value list.
TEST(PageTables, EveryValueHasItsControlInTheView)
{
    for (const PageSpec *page : everyPage()) {
        QHash<QString, const ViewItem *> items;
        for (const ViewItem &item : page->view.items) {
            EXPECT_FALSE(items.contains(item.name)) << "page " << page->id.toStdString() << ": two items named " << item.name.toStdString();
            items.insert(item.name, &item);
        }
        SettingList all = page->settings;
        all.insert(all.end(), page->initialValues.begin(), page->initialValues.end());
        for (const Setting &setting : all)
            EXPECT_TRUE(items.contains(setting.control)) << "page " << page->id.toStdString() << ": no widget for " << setting.control.toStdString();
        EXPECT_TRUE(items.contains(page->writeButton)) << "page " << page->id.toStdString();
    }
}

namespace {

// Gives one line of hex per frame, or "error: " and the control at fault. With both outcomes in
// one string, the table below can list refusals beside frames.
QString pageFrames(const PageSpec &page, const ValueSet &values)
{
    std::vector<CommandFrame> frames;
    if (auto error = packPage(page, values, &frames))
        return QStringLiteral("error: ") + error->control;
    QStringList lines;
    for (const CommandFrame &frame : frames)
        lines << frame.toHex();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The frame of a first run stands in tests/transcripts/page6.txt.
TEST(SmsDataTransferPage, FramesFromValues)
{
    const PageSpec &page = smsDataTransferPage();
    // In these frames bytes 8 to 15 hold the number, byte 16 follows Check2, byte 17 Check3 and
    // byte 18 the options. An eleven-digit number fills five bytes and a half: 13 91 23 45 67 8F,
    // then FF as filler. Digits after the sixteenth are dropped, while a plus sign is refused. A
    // grey check box (state 2) gives FF, as a checked one does. With neither option chosen byte 18
    // is FF, the same as by default.
    const struct { const char *what; std::function<void(ValueSet &)> change; const char *frame; } cases[] = {
        {"Check2 alone", [](ValueSet &v) { v.setChecked(QStringLiteral("Check2"), 1); },
         "43 4F 4D 53 4D 53 41 36 FF FF FF FF FF FF FF FF FF 00 FF"},
        {"Check3 grey", [](ValueSet &v) { v.setChecked(QStringLiteral("Check3"), 2); },
         "43 4F 4D 53 4D 53 41 36 FF FF FF FF FF FF FF FF 00 FF FF"},
        {"Option26", [&](ValueSet &v) { v.setChosen(QStringLiteral("Option26"), true, page.settings); },
         "43 4F 4D 53 4D 53 41 36 FF FF FF FF FF FF FF FF 00 00 00"},
        {"neither option", [](ValueSet &v) { v.setText(QStringLiteral("Option25"), QStringLiteral("False")); },
         "43 4F 4D 53 4D 53 41 36 FF FF FF FF FF FF FF FF 00 00 FF"},
        {"a mobile number", [](ValueSet &v) { v.setText(QStringLiteral("Text47"), QStringLiteral("13912345678")); },
         "43 4F 4D 53 4D 53 41 36 13 91 23 45 67 8F FF FF 00 00 FF"},
        {"more than 16 digits", [](ValueSet &v) { v.setText(QStringLiteral("Text47"), QStringLiteral("12345678901234567890")); },
         "43 4F 4D 53 4D 53 41 36 12 34 56 78 90 12 34 56 00 00 FF"},
        {"a plus sign", [](ValueSet &v) { v.setText(QStringLiteral("Text47"), QStringLiteral("+8613912345678")); }, "error: Text47"},
    };
    for (const auto &c : cases) {
        // Each case starts from fresh defaults, so a change made by one does not reach the next.
        ValueSet values = ValueSet::defaults(page.settings);
        c.change(values);
        EXPECT_EQ(pageFrames(page, values), QLatin1String(c.frame)) << c.what;
    }
}

// In "139 1234" the fourth character is the blank, and the message counts characters from 1. It
// names the blank in words, since a printed blank could not be seen. No frame may come out of a
// refused page.
TEST(SmsDataTransferPage, RefusalNamesFieldAndCharacter)
{
    const PageSpec &page = smsDataTransferPage();
    ValueSet values = ValueSet::defaults(page.settings);
    values.setText(QStringLiteral("Text47"), QStringLiteral("139 1234"));
    std::vector<CommandFrame> frames;
    const PackResult error = packPage(page, values, &frames);
    ASSERT_TRUE(error);
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(error->message().contains(QStringLiteral("Text47")));
    EXPECT_TRUE(error->message().contains(QStringLiteral("第4个字符空格")));
}

// Values packed and decoded come back as they were: every field of every page, from the defaults
// and from a case that sets values of its own. Page 5's delays are its own rule, not fields; they
// and page 9's rule bytes are covered by the repacked frames matching. Number texts are digits here:
// the A/D board's number encoding keeps only the low four bits of other characters.
TEST(PageTables, ValuesComeBackFromTheirFrames)
{
    // The names belong to one page: Text46 is a delay on page 5 and a phone number on page 8.
    // Values not listed keep their defaults.
    struct Case
    {
        const char *page;
        std::vector<std::pair<const char *, const char16_t *>> texts;
        std::vector<const char *> chosen;
        std::vector<std::pair<const char *, int>> checks;
    };
    const Case cases[] = {
        {"2", {{"Text3", u"全开"}, {"Text14", u"关五"}, {"Text21", u"13912345678"}, {"Text26", u"0123456789ABCDE9"}}, {"Option2"}, {}},
        {"3", {{"Text27", u"13800138000"}, {"Text32", u"1"}}, {"Option5"}, {}},
        {"4", {{"Text33", u"139"}, {"Text38", u"13800000000"}}, {"Option6"}, {{"Check1", 1}, {"Check4", 1}}},
        {"5", {{"Text39", u"30"}, {"Text46", u"65535"}}, {"Option10", "Option24"}, {}},
        {"6", {{"Text47", u"13912345678"}}, {"Option26"}, {{"Check2", 1}, {"Check3", 0}}},
        {"7", {{"Text48", u"有人进入\r\n请查看"}, {"Text60", u"110"}, {"Text61", u"密语四字"}}, {"Option28"}, {{"Check5", 0}}},
        {"8", {{"Text1", u"东面窗户"}, {"Text46", u"13900000001"}, {"Text47", u"13900000002"}, {"Text21", u""}}, {}, {}},
        {"9",
         {{"Text1", u"13912345678"}, {"Text7", u"一号井"}, {"Text8", u"123456"}, {"Text22", u"0"}, {"Text23", u"5"}, {"Text24", u"100"},
          {"Text25", u"5000"}, {"Text26", u"MPa"}, {"Text85", u"12"}, {"Combo1", u"J8"}, {"Combo26", u"J1"}},
         {},
         {}},
        {"ring", {{"Text1", u"13912345678"}, {"Text21", u"0571"}}, {}, {}},
    };
    for (const Case &test : cases) {
        const PageSpec *page = pageById(QString::fromLatin1(test.page));
        ASSERT_TRUE(page) << test.page;
        SettingList all = page->settings;
        all.insert(all.end(), page->initialValues.begin(), page->initialValues.end());
        // The first round packs the defaults alone, the second adds the case's own values on top
        // of them.
        for (bool withCase : {false, true}) {
            ValueSet values = ValueSet::defaults(all);
            // The point in "5.000" is character 0x2E, of which a number field would keep just the
            // E, so it could not come back as a point. The digits-only text avoids that.
            if (page->id == QLatin1String("9")) {
                for (const Setting &setting : all) {
                    if (values.text(setting.control) == QLatin1String("5.000"))
                        values.setText(setting.control, QStringLiteral("5000"));
                }
            }
            if (withCase) {
                for (const auto &[control, text] : test.texts)
                    values.setText(QString::fromLatin1(control), QString::fromUtf16(text));
                for (const char *control : test.chosen)
                    values.setChosen(QString::fromLatin1(control), true, all);
                // Applied last, after the texts and options, so a state listed here stands in the
                // packed set.
                for (const auto &[control, state] : test.checks)
                    values.setChecked(QString::fromLatin1(control), state);
            }
            std::vector<CommandFrame> frames;
            ASSERT_FALSE(packPage(*page, values, &frames)) << test.page;
            std::vector<QByteArray> bytes;
            for (const CommandFrame &frame : frames)
                bytes.push_back(frame.bytes());
            const ValueSet decoded = decodePageValues(*page, bytes);
            // The comparison follows the fields and not the value lists, so it covers just what a
            // frame can carry. A choice is compared option by option: the options that were not
            // chosen must come back as not chosen.
            for (const FrameSpec &layout : page->frames) {
                for (const Field &field : layout.fields) {
                    if (field.encoding == Encoding::Choice) {
                        for (const OptionByte &option : field.options)
                            EXPECT_EQ(decoded.isChosen(option.control), values.isChosen(option.control))
                                << "page " << test.page << " " << option.control.toStdString();
                    } else if (field.encoding == Encoding::CheckFlag || field.encoding == Encoding::InvertedCheckFlag) {
                        EXPECT_EQ(decoded.checkState(field.source), values.checkState(field.source)) << "page " << test.page << " " << field.source.toStdString();
                    } else {
                        EXPECT_EQ(decoded.text(field.source), values.text(field.source)) << "page " << test.page << " " << field.source.toStdString();
                    }
                }
            }
            // What the device receives from the decoded values is what it received before.
            ValueSet repacked = values;
            // The decoded values are laid over the original set. Whatever the decoder does not
            // return keeps its original value, so packPage still has a full set to work on.
            for (auto it = decoded.all().begin(); it != decoded.all().end(); ++it)
                repacked.copyFrom(decoded, it.key());
            std::vector<CommandFrame> again;
            ASSERT_FALSE(packPage(*page, repacked, &again)) << test.page;
            for (std::size_t i = 0; i < frames.size(); ++i)
                EXPECT_EQ(again[i].bytes(), frames[i].bytes()) << "page " << test.page << " frame " << i;
        }
    }
}

// Page 7's passphrase is the one secret a value file holds: its file is made readable by its owner
// only, the others as the user's umask says.
TEST(PageTables, ThePassphrasesFileIsItsOwnersAlone)
{
    // With an umask of 022 a plainly created file gets 0666 less 022, which is 0644. The 0600 of
    // the passphrase file therefore has to come from the code that creates it. Loading is enough
    // to make the files, because the folder starts empty.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const mode_t mask = ::umask(022);
    SettingsStore store(folder.path());
    // The umask belongs to the whole process, so it is put back directly after the call that
    // creates the files.
    const ValueSet values = loadPageValues(store, alarm1Page()).value;
    ::umask(mask);
    EXPECT_EQ(values.text(QStringLiteral("Text61")), QStringLiteral("青松明月"));
    // The mask 07777 removes the file type bits and leaves the permissions. A file that is not
    // there gives -1, which equals no expected mode.
    const auto modeOf = [&](const QString &name) {
        struct stat info {};
        return ::stat(QFile::encodeName(folder.filePath(name)).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    EXPECT_EQ(modeOf(QStringLiteral("InitialPassphrase.cck")), 0600);
    EXPECT_EQ(modeOf(QStringLiteral("Text48.cck")), 0644);
}
