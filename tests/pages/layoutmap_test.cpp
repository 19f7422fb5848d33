// The byte maps of the frames: every byte in one row, and the packer writing only where the map says.
// The maps' text is held by docs/frame-layouts.md, which the suite compares with the program's output.
#include "pages/layoutmap.h"
#include "pages/pages.h"

#include <gtest/gtest.h>

using namespace gsmalarm;

namespace {

std::string where(const PageSpec &page, std::size_t frame)
{
    return "page " + page.id.toStdString() + " frame " + std::to_string(frame + 1);
}

// Every value of the page at its default, and again with every text emptied: page 9's channel mask
// is FF in the first and 00 in the second, so that both show where its rule writes.
std::vector<ValueSet> valueSets(const PageSpec &page)
{
    SettingList all = page.settings;
    all.insert(all.end(), page.initialValues.begin(), page.initialValues.end());
    ValueSet emptied = ValueSet::defaults(all);
    for (const Setting &setting : all) {
        if (setting.kind == ValueKind::Text)
            emptied.setText(setting.control, QString());
    }
    return {ValueSet::defaults(all), emptied};
}

} // namespace

TEST(FrameLayouts, EveryByteIsInOneRow)
{
    std::vector<std::pair<std::string, FrameLayout>> frames = {{"identity query", identityQueryLayout()}};
    for (const PageSpec *page : writablePages()) {
        const std::vector<FrameLayout> layouts = pageLayout(*page);
        ASSERT_EQ(layouts.size(), page->frames.size());
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            EXPECT_EQ(layouts[i].length, page->frames[i].length);
            frames.emplace_back(where(*page, i), layouts[i]);
        }
    }
    for (const auto &[name, frame] : frames) {
        ASSERT_GE(frame.rows.size(), 2u) << name;
        EXPECT_EQ(frame.rows[0].kind, LayoutRow::Kind::Signature) << name;
        EXPECT_EQ(frame.rows[1].kind, LayoutRow::Kind::Code) << name;
        int next = 0;
        const LayoutRow *previous = nullptr;
        for (const LayoutRow &row : frame.rows) {
            EXPECT_GT(row.length, 0) << name << " byte " << row.offset;
            // Only the options of one group share a byte; any other row starts where the last ended.
            const bool sharesChoice = previous && row.offset == previous->offset && row.length == previous->length
                && row.encoding == Encoding::Choice && previous->encoding == Encoding::Choice;
            if (!sharesChoice) {
                EXPECT_EQ(row.offset, next) << name << ": " << row.controls.join(u',').toStdString();
            }
            next = row.offset + row.length;
            previous = &row;
        }
        EXPECT_EQ(next, frame.length) << name;
    }
}

// A field the map cannot name (no label, no caption of its own, or a captionedBy row that is not
// there) leaves the reader of the map guessing.
TEST(FrameLayouts, EveryFieldHasACaption)
{
    for (const PageSpec *page : writablePages()) {
        const std::vector<FrameLayout> layouts = pageLayout(*page);
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            for (const LayoutRow &row : layouts[i].rows) {
                if (row.kind == LayoutRow::Kind::Field) {
                    EXPECT_FALSE(row.caption.isEmpty()) << where(*page, i) << ": " << row.controls.join(u',').toStdString();
                }
            }
        }
    }
}

// A rule that writes a byte its table does not declare, or a field beyond its row, would show a
// wrong map: the bytes the packer writes must lie in the rows that say so.
TEST(FrameLayouts, PackedBytesLieWhereTheMapSays)
{
    for (const PageSpec *page : writablePages()) {
        const std::vector<FrameLayout> layouts = pageLayout(*page);
        for (const ValueSet &values : valueSets(*page)) {
            for (std::size_t i = 0; i < page->frames.size(); ++i) {
                const FrameSpec &table = page->frames[i];
                FrameSpec withoutRule = table;
                withoutRule.rule = nullptr;
                CommandFrame packed(0, 0), fieldsOnly(0, 0);
                ASSERT_FALSE(packFrame(table, values, page->settings, &packed)) << where(*page, i);
                ASSERT_FALSE(packFrame(withoutRule, values, page->settings, &fieldsOnly)) << where(*page, i);
                for (const LayoutRow &row : layouts[i].rows) {
                    for (int b = row.offset; b < row.offset + row.length; ++b) {
                        const std::string at = where(*page, i) + " byte " + std::to_string(b);
                        switch (row.kind) {
                        case LayoutRow::Kind::Signature:
                            EXPECT_EQ(packed.at(b), std::uint8_t(FrameSignature[b])) << at;
                            break;
                        case LayoutRow::Kind::Code:
                            EXPECT_EQ(packed.at(b), table.code) << at;
                            break;
                        case LayoutRow::Kind::Gap:
                            EXPECT_EQ(packed.at(b), 0xFF) << at;
                            break;
                        case LayoutRow::Kind::Field:
                            EXPECT_EQ(packed.at(b), fieldsOnly.at(b)) << at << ": a rule writes into " << row.controls.join(u',').toStdString();
                            break;
                        case LayoutRow::Kind::Rule:
                            break;
                        }
                    }
                }
            }
        }
    }
}

// A caption holding a bar or a line break must not break the Markdown table.
TEST(FrameLayouts, MarkdownCellsStayOneCell)
{
    FrameLayout frame = identityQueryLayout();
    frame.rows.back().caption = QStringLiteral("a|b\r\nc");
    const QString markdown = layoutMarkdown(QStringLiteral("heading"), {frame});
    EXPECT_TRUE(markdown.contains(QStringLiteral("| 7 | 1 | command code |  | a\\|b c |"))) << markdown.toStdString();
}
