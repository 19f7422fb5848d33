// What the front ends share, driven without a window or a terminal: the station's set-up checked
// one rule per input, and the settings document over a store folder.
#include "pages/pages.h"
#include "record/stationname.h"
#include "session/settingsdocument.h"
#include "session/stationsession.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace gsmalarm;

namespace {

// The name becomes the last part of the test's own name through the generator that closes the
// table, so it has to be unique and made of letters and digits.
struct SetupCase
{
    const char *name;
    StationRequest request;
    std::optional<StationInput> refused; // nothing: the request holds
};

// Empty because the parameter is the only state: each table row gets its own StationSetup object
// and reads its row with GetParam().
class StationSetup : public ::testing::TestWithParam<SetupCase>
{
};

TEST_P(StationSetup, OneRulePerInput)
{
    // The table's requests are built before a test body runs, so the store folder can't be part of
    // them. Each case gets a fresh one here, and nothing stored by one case can reach the next.
    QTemporaryDir folder;
    StationRequest request = GetParam().request;
    request.storeFolder = folder.path();
    StationPlan plan;
    const std::optional<StationSetupProblem> problem = planStation(request, &plan);
    if (!GetParam().refused) {
        ASSERT_FALSE(problem) << qPrintable(problem->reason);
        return;
    }
    // ASSERT, not EXPECT, because the next two lines dereference the problem.
    ASSERT_TRUE(problem);
    // Only the input at fault and the presence of a reason are checked, so the wording of a reason
    // can change without touching the table.
    EXPECT_EQ(problem->input, *GetParam().refused);
    EXPECT_FALSE(problem->reason.isEmpty());
}

// Inputs passed as {} stay unset, which isn't the same as empty: {} for the name gives nullopt and
// the default applies, while QString() gives an optional that holds an empty string. The EmptyName
// case is refused because of that difference.
StationRequest request(std::optional<QString> pages, std::optional<QString> count, QString record, std::optional<QString> name)
{
    StationRequest request;
    request.pages = std::move(pages);
    request.count = std::move(count);
    request.recordUrl = std::move(record);
    request.stationName = std::move(name);
    return request;
}

// Each refused row breaks one rule and leaves the other inputs out, so the input reported can only
// be the one under test. The name's length is tested on both sides of its limit: 65 characters are
// refused, 64 hold. The 64 are characters of three bytes each in UTF-8, 192 bytes in all, which
// shows that the limit counts characters and not encoded bytes.
INSTANTIATE_TEST_SUITE_P(
    Inputs, StationSetup,
    ::testing::Values(
        SetupCase{"Defaults", request({}, {}, {}, {}), std::nullopt},
        SetupCase{"PagesAndCount", request(QStringLiteral("2-9,ring"), QStringLiteral("3"), {}, QStringLiteral("line-1")), std::nullopt},
        SetupCase{"UnknownPage", request(QStringLiteral("2,11"), {}, {}, {}), StationInput::Pages},
        SetupCase{"PageTwice", request(QStringLiteral("2,2"), {}, {}, {}), StationInput::Pages},
        SetupCase{"CountZero", request({}, QStringLiteral("0"), {}, {}), StationInput::Count},
        SetupCase{"CountNotANumber", request({}, QStringLiteral("3x"), {}, {}), StationInput::Count},
        SetupCase{"RecordUrl", request({}, {}, QStringLiteral("mysql://x"), {}), StationInput::Record},
        SetupCase{"NameWithComma", request({}, {}, {}, QStringLiteral("line,3")), StationInput::StationName},
        SetupCase{"NameWithQuote", request({}, {}, {}, QStringLiteral("line\"3")), StationInput::StationName},
        SetupCase{"NameWithLineBreak", request({}, {}, {}, QStringLiteral("line\n3")), StationInput::StationName},
        SetupCase{"EmptyName", request({}, {}, {}, QString()), StationInput::StationName},
        SetupCase{"NameTooLong", request({}, {}, {}, QString(65, QLatin1Char('x'))), StationInput::StationName},
        SetupCase{"LongestName", request({}, {}, {}, QString(64, QChar(0x7ebf))), std::nullopt}),
    [](const ::testing::TestParamInfo<SetupCase> &info) { return std::string(info.param.name); });

// A plain TEST can share the fixture's name because the parameterised cases run as the suite
// Inputs/StationSetup.
TEST(StationSetup, ThePlanHoldsWhatWasAskedAndTheDefaults)
{
    QTemporaryDir folder;
    StationRequest asked;
    asked.storeFolder = folder.path();
    asked.portName = QStringLiteral("/dev/ttyUSB0");
    StationPlan plan;
    ASSERT_FALSE(planStation(asked, &plan));
    EXPECT_EQ(plan.pages, batchPages());
    // 0 stands for no count given. It can't be confused with a typed "0", which the CountZero case
    // shows refused.
    EXPECT_EQ(plan.deviceLimit, 0);
    EXPECT_EQ(plan.stationName, defaultStationName());
    EXPECT_TRUE(stationNameProblem(plan.stationName).isEmpty());
    EXPECT_EQ(plan.portName, QStringLiteral("/dev/ttyUSB0"));
}

// A front end's pages, as values: page 6 typed into, the others as stored.
class Document : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    // Built from folder.path(), so it must stay declared after folder.
    SettingsDocument document{folder.path()};

    // The result keeps the address of the page, so the page must outlive it.
    ShownPage shownAsStored(const PageSpec &page)
    {
        return {&page, loadPageValues(document.store(), page).value, {}, {}};
    }
};

TEST_F(Document, NamesAndSavesOnlyThePagesThatDiffer)
{
    ASSERT_TRUE(document.isUsable());
    // Taken before the pages are loaded: a change by another program between the two steps is then
    // noticed at the save instead of being missed.
    document.rememberStoreRead();
    std::vector<ShownPage> shown = {shownAsStored(smsCommandsPage()), shownAsStored(smsDataTransferPage()),
                                    shownAsStored(alarm1Page())};
    EXPECT_TRUE(document.differing(shown).value.empty());

    shown.at(1).values.setText(QStringLiteral("Text47"), QStringLiteral("13912345678"));
    // The passphrase starts from a setting at every run: a change of it is not a page's change.
    shown.at(2).values.setText(QStringLiteral("Text61"), QStringLiteral("白云黄鹤"));
    const std::vector<const ShownPage *> differing = document.differing(shown).value;
    // front() on an empty vector is undefined, so the test has to stop here if nothing differs.
    ASSERT_EQ(differing.size(), 1u);
    EXPECT_EQ(differing.front()->page, &smsDataTransferPage());

    QString problem;
    QStringList saved;
    ASSERT_EQ(document.saveDiffering(shown, &problem, &saved), SettingsDocument::SaveOutcome::Saved) << qPrintable(problem);
    EXPECT_EQ(saved, QStringList{pageDisplayName(smsDataTransferPage())});
    // A second document over the same folder does the reading, so the value must have reached the
    // store and not just the first document's memory.
    EXPECT_EQ(SettingsDocument(folder.path()).store().load(QStringLiteral("Text47"), ValueKind::Text, {}).value, QStringLiteral("13912345678"));
    EXPECT_TRUE(document.differing(shown).value.empty());
}

TEST_F(Document, AnotherProgramsChangeIsNotOverwritten)
{
    document.rememberStoreRead();
    std::vector<ShownPage> shown = {shownAsStored(smsDataTransferPage())};
    shown.front().values.setText(QStringLiteral("Text47"), QStringLiteral("13912345678"));
    {
        // Another program (another process's generation) imports a value meanwhile.
        QFile generation(folder.filePath(QStringLiteral(".gsmalarm-generation")));
        ASSERT_TRUE(generation.open(QIODevice::WriteOnly));
        // The end of this block destroys the QFile, which flushes and closes it. Without the block
        // the bytes could still be in its buffer when changedElsewhere() looks.
        generation.write("1 imported\n");
    }
    EXPECT_TRUE(document.changedElsewhere());
    QString problem;
    EXPECT_EQ(document.saveDiffering(shown, &problem), SettingsDocument::SaveOutcome::ChangedElsewhere);
    // Nothing is stored under the key, so load() hands back the default it was given, an empty
    // string.
    EXPECT_EQ(document.store().load(QStringLiteral("Text47"), ValueKind::Text, {}).value, QString()) << "nothing saved";

    document.rememberStoreRead(); // the front end has read the store again
    EXPECT_FALSE(document.changedElsewhere());
    // The typed value is still in shown after the refusal, so the same call now saves it.
    EXPECT_EQ(document.saveDiffering(shown, &problem), SettingsDocument::SaveOutcome::Saved) << qPrintable(problem);
}

TEST_F(Document, PortChoiceFollowsPage1sRuleThroughTheMap)
{
    document.comPortMap().load(document.store());
    ValueSet page1 = loadPageValues(document.store(), portPage()).value;
    EXPECT_EQ(document.choosePort(page1), document.comPortMap().path(1));
    page1.setChosen(portOptionName(3), true, portPage().settings);
    document.comPortMap().setPath(3, QStringLiteral("/dev/ttyUSB0"));
    QString problem;
    ASSERT_TRUE(document.saveComPortMap(&problem)) << qPrintable(problem);
    // The path is looked up in the map at the time of the call, so the one set after the choice
    // was made counts.
    EXPECT_EQ(document.choosePort(page1), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(document.portNumber(), 3);
    // None chosen keeps the number.
    page1.setChosen(portOptionName(3), false, portPage().settings);
    EXPECT_EQ(document.choosePort(page1), QStringLiteral("/dev/ttyUSB0"));
}

} // namespace
