// The one CSV writer: cells that need quotes, cells a spreadsheet would run as formulas, and the
// buffered writer over a device.
#include "exchange/csv.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace gsmalarm;

TEST(Csv, QuotesWhatNeedsItAndDisarmsFormulasButKeepsNumbers)
{
    // A leading =, +, -, @ or tab gets an apostrophe inside added quotes, unless the whole cell is
    // a number: -2+3 is changed, -5 and +8613912345678 are not. Inner quotes are still doubled.
    const struct
    {
        const char *cell;
        const char *written;
    } cases[] = {
        {"line-1", "line-1"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"=cmd|' /C calc'!A0", "\"'=cmd|' /C calc'!A0\""},
        {"+SUM(A1)", "\"'+SUM(A1)\""},
        {"-2+3", "\"'-2+3\""},
        {"@A1", "\"'@A1\""},
        {"=a,\"b\"", "\"'=a,\"\"b\"\"\""},
        {"\tx", "\"'\tx\""},
        {"-5", "-5"},
        {"+8613912345678", "+8613912345678"},
        {"-1.5", "-1.5"},
        {"860000000000001", "860000000000001"},
        {"2-7", "2-7"},
        {"工位 1", "工位 1"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.cell);
        EXPECT_EQ(csvField(QString::fromUtf8(row.cell)), QString::fromUtf8(row.written));
    }
    // A null string still counts as a cell, hence the trailing comma. csvLine adds no newline of
    // its own.
    EXPECT_EQ(csvLine({QStringLiteral("1"), QStringLiteral("a,b"), QString()}), QStringLiteral("1,\"a,b\","));
}

TEST(Csv, WriterBuffersRowsAndReportsAFailedDevice)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    {
        // The first row takes 8 bytes and the ten after it 4 each, 48 in all, so 32 bytes must
        // overflow. The scope ends before the full comparison because destroying the writer puts
        // out the rows still held.
        CsvWriter writer(buffer, 32);
        EXPECT_TRUE(writer.writeRow({QStringLiteral("a"), QStringLiteral("b,c")}));
        EXPECT_TRUE(buffer.data().isEmpty()) << "a short row waits in the buffer";
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(writer.writeRow({QString::number(i), QStringLiteral("x")}));
        EXPECT_FALSE(buffer.data().isEmpty()) << "a full buffer is written";
    }
    QByteArray expected = "a,\"b,c\"\n";
    for (int i = 0; i < 10; ++i)
        expected += QByteArray::number(i) + ",x\n";
    EXPECT_EQ(buffer.data(), expected);

    QBuffer closed;
    // This device is never opened, so the first row past the 4-byte limit fails as it is written.
    CsvWriter writer(closed, 4);
    EXPECT_FALSE(writer.writeRow({QStringLiteral("more than four bytes")}));
    EXPECT_FALSE(writer.ok());
    // This row alone would fit the buffer: the earlier failure has to stick.
    EXPECT_FALSE(writer.writeRow({QStringLiteral("x")}));
}
