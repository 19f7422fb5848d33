/*
 * Lays the owner's card out as rich text and paints it on a paged device, or into a PDF that
 * replaces the file at a path. Painting tries one layout per type size, largest first, and takes
 * the first that needs a single sheet. A layout is a header plus section parts, each a text
 * document of its own with its sheet, column and top. Lengths are in the device's pixels, so
 * resolution and page must be set before paintOwnerCard runs. The PDF is built in memory and goes
 * to disk in one step at the end.
 */
#include "print/ownercardprinter.h"
#include "text/text.h"

#include "print/symbolfont.h"
#include "store/safefile.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextOption>

#include <memory>

namespace gsmalarm {

namespace {

constexpr double MarginMillimetres = 8;
constexpr double ColumnGapMillimetres = 4;
constexpr double SectionGapMillimetres = 1.5;
// The body's type, largest first; below the last the card goes on over further sheets.
constexpr double LargestPoints = 10.5;
constexpr double SmallestPoints = 5;
// From 10.5 down to 5 this gives twelve sizes. Halves are exact in a double, so the loop in
// paintOwnerCard does reach 5 itself.
constexpr double PointsStep = 0.5;

// The families are tried in this order. withDrawnSymbols comes last because it looks at the
// finished font to decide whether another face must go in front.
QFont cardFont(double points)
{
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("SimSun")});
    font.setPointSizeF(points);
    return withDrawnSymbols(font);
}

// Escaping comes first: done after the replacement it would turn the <br> tags into visible text.
QString html(const QString &text)
{
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

// Sizes in the device's pixels.
class Metrics
{
public:
    explicit Metrics(const QPagedPaintDevice &device) : m_dpi(device.logicalDpiY()) {}
    // At 300 dots per inch the 4 mm column gap is 4 * 300 / 25.4 = 47.2, so 47 pixels.
    int millimetres(double mm) const { return qRound(mm * m_dpi / 25.4); }
    int points(double pt) const { return qRound(pt * m_dpi / 72.0); }

private:
    int m_dpi;
};

std::unique_ptr<QTextDocument> makeDocument(QPagedPaintDevice &device, const QString &body, double points, int width)
{
    auto document = std::make_unique<QTextDocument>();
    // With the paint device set, point sizes and the layout follow the device's resolution instead
    // of the screen's, and width can be given in device pixels.
    document->documentLayout()->setPaintDevice(&device);
    document->setDefaultFont(cardFont(points));
    QTextOption option = document->defaultTextOption();
    // A long word or number without a break would otherwise run out of its column; this breaks
    // inside it when no word boundary helps.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    // The default margin would add blank space around each document, which the column arithmetic
    // in layOut does not count.
    document->setDocumentMargin(0);
    document->setTextWidth(width);
    document->setHtml(body);
    return document;
}

QString sectionHtml(const CardSection &section, const Metrics &metrics)
{
    // HTML lengths are CSS pixels, which the layout scales to the device (96 to the inch).
    Q_UNUSED(metrics);
    constexpr int padding = 1;
    constexpr int border = 1;
    QString body = QStringLiteral("<p style=\"margin-bottom:2px; font-weight:bold; font-size:large\">%1</p>").arg(html(section.title));
    body += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\" border=\"%2\" "
                           "style=\"border-collapse:collapse; border-color:#808080; border-style:solid\">")
                .arg(padding)
                .arg(border);
    // An entry without a caption takes the full row. Caption and value are filled in by one arg
    // call, so a "%2" typed in a caption stays text and is not replaced by the value.
    for (const CardEntry &entry : section.entries) {
        if (entry.caption.isEmpty())
            body += QStringLiteral("<tr><td colspan=\"2\">%1</td></tr>").arg(html(entry.value));
        else
            body += QStringLiteral("<tr><td width=\"45%\" style=\"color:#404040\">%1</td><td width=\"55%\"><b>%2</b></td></tr>")
                        .arg(html(entry.caption), html(entry.value));
    }
    return body + QStringLiteral("</table>");
}

QString headerHtml(const OwnerCard &card)
{
    // A model made of blanks counts as unknown and gets the general name.
    const QString model = card.model.trimmed().isEmpty() ? Text::tr("GSM短信报警器") : card.model.trimmed();
    QString body = QStringLiteral("<p align=\"center\" style=\"font-size:x-large; font-weight:bold\">%1</p>")
                       .arg(html(Text::tr("%1 使用卡").arg(model)));
    QString note = Text::tr("制卡日期：%1").arg(card.date.toString(QStringLiteral("yyyy-MM-dd")));
    note += QStringLiteral("　　") + Text::tr("以下是写入本机的设置，请与设备一起妥善保管。");
    if (card.withPassphrase)
        note += QStringLiteral("　") + Text::tr("本卡含安全密语，切勿交给他人。");
    return body + QStringLiteral("<p align=\"center\">%1</p>").arg(html(note));
}

// One section, or part of one, ready to draw. Sheet and column count from 0; top is measured from
// the upper edge of the printable page. The document is kept because painting starts only after
// the whole layout is known.
struct Placed
{
    std::unique_ptr<QTextDocument> document;
    int sheet;
    int column;
    int top;
};

struct Layout
{
    std::unique_ptr<QTextDocument> header;
    std::vector<Placed> placed;
    int sheets = 1;
};

// Fills the first column, then the second, then the next sheet's (no header there). A section
// that does not fit where it would start is split between its entries: as much as fits there, the
// rest under its title marked as continued in the next column.
Layout layOut(QPagedPaintDevice &device, const OwnerCard &card, double points)
{
    const Metrics metrics(device);
    // For a PDF writer these are the sizes inside the margins, so positions start at 0 and need no
    // margin added.
    const int pageWidth = device.width();
    const int pageHeight = device.height();
    const int gap = metrics.millimetres(ColumnGapMillimetres);
    const int columnWidth = (pageWidth - gap) / 2;
    Layout layout;
    layout.header = makeDocument(device, headerHtml(card), points, pageWidth);
    const int sectionGap = metrics.millimetres(SectionGapMillimetres);
    const int headerHeight = qCeil(layout.header->size().height()) + sectionGap;

    int sheet = 0;
    int column = 0;
    int top = headerHeight;
    // Both columns of the first sheet start below the header; on later sheets they start at 0.
    const auto columnTop = [&] { return sheet == 0 ? headerHeight : 0; };
    // From column 1 of sheet 0 this goes to column 0 of sheet 1. The top is set last because
    // columnTop reads the sheet just reached.
    const auto nextColumn = [&] {
        if (++column == 2) {
            column = 0;
            ++sheet;
        }
        top = columnTop();
    };
    // Measures by laying the part out in full, with the same font and width as the document that
    // is drawn later. Rounding up keeps a fraction of a pixel from being lost at the bottom.
    const auto heightOf = [&](const CardSection &part) {
        return qCeil(makeDocument(device, sectionHtml(part, metrics), points, columnWidth)->size().height());
    };
    for (const CardSection &section : card.sections) {
        // A working copy that shrinks as parts are placed. A section without entries places
        // nothing, not even its title.
        CardSection rest = section;
        while (!rest.entries.empty()) {
            // The most entries that fit from here; none when even one does not.
            std::size_t count = rest.entries.size();
            CardSection part = rest;
            // Takes entries off the end until the title and the remaining rows fit. With 300
            // pixels left and parts of 5, 4 and 3 entries measuring 380, 320 and 260, it stops at
            // 3.
            while (count > 0 && top + heightOf(part) > pageHeight) {
                --count;
                part.entries.pop_back();
            }
            if (count == 0) {
                // At the top of a column a further move would gain nothing and the loop would
                // never end, so one entry is placed regardless. Elsewhere the next column is tried
                // with all the remaining entries.
                if (top == columnTop()) {
                    // Taller than a whole column alone: it stands there and runs past the bottom.
                    count = 1;
                    part.entries = {rest.entries.front()};
                } else {
                    nextColumn();
                    continue;
                }
            }
            auto document = makeDocument(device, sectionHtml(part, metrics), points, columnWidth);
            const int height = qCeil(document->size().height());
            // The position is stored before nextColumn can change it. Parts are therefore listed
            // in reading order, which painting relies on.
            layout.placed.push_back({std::move(document), sheet, column, top});
            top += height + sectionGap;
            rest.entries.erase(rest.entries.begin(), rest.entries.begin() + qsizetype(count));
            if (!rest.entries.empty()) {
                // Built from the original title, so a section split over three columns does not
                // collect the mark twice.
                rest.title = section.title + Text::tr("（续）");
                nextColumn();
            }
        }
    }
    // A new column is begun only while entries remain to be placed, so the last sheet counted is
    // not blank. A card without sections still has its header sheet.
    layout.sheets = sheet + 1;
    return layout;
}

} // namespace

QPageSize pageSizeOf(CardPaper paper)
{
    return QPageSize(paper == CardPaper::A5 ? QPageSize::A5 : QPageSize::A4);
}

std::optional<CardPaper> cardPaperByName(const QString &name)
{
    if (name.compare(QStringLiteral("A4"), Qt::CaseInsensitive) == 0)
        return CardPaper::A4;
    if (name.compare(QStringLiteral("A5"), Qt::CaseInsensitive) == 0)
        return CardPaper::A5;
    return std::nullopt;
}

// Call this before paintOwnerCard, which takes its page width and height from the device.
void prepareCardPage(QPagedPaintDevice &device, CardPaper paper)
{
    device.setPageLayout(QPageLayout(pageSizeOf(paper), QPageLayout::Portrait,
                                     QMarginsF(MarginMillimetres, MarginMillimetres, MarginMillimetres, MarginMillimetres),
                                     QPageLayout::Millimeter));
}

// Lays the card out anew at each size, since wrapping changes with the type. If no size gives one
// sheet, the layout at the smallest size is left over from the loop and is painted over its
// sheets.
int paintOwnerCard(QPagedPaintDevice &device, const OwnerCard &card)
{
    Layout layout;
    for (double points = LargestPoints; points >= SmallestPoints; points -= PointsStep) {
        layout = layOut(device, card, points);
        if (layout.sheets == 1)
            break;
    }
    const Metrics metrics(device);
    // Must agree with the column width in layOut. For a page 2291 pixels wide and a gap of 47, a
    // column is 1122 wide and the second starts at 1169.
    const int columnLeft[] = {0, (device.width() - metrics.millimetres(ColumnGapMillimetres)) / 2 + metrics.millimetres(ColumnGapMillimetres)};

    QPainter painter(&device);
    layout.header->drawContents(&painter);
    int sheet = 0;
    for (const Placed &placed : layout.placed) {
        // Sheets only grow along the list, so pages are begun in order and there is no need to go
        // back to an earlier one.
        while (sheet < placed.sheet) {
            device.newPage();
            ++sheet;
        }
        // Without save and restore the shifts of successive parts would add up.
        painter.save();
        painter.translate(columnLeft[placed.column], placed.top);
        placed.document->drawContents(&painter);
        painter.restore();
    }
    painter.end();
    return layout.sheets;
}

// error must point to a string, as each failure writes to it. The path is checked before the card
// is built, so an unusable target costs no painting.
bool writeOwnerCardPdf(const QString &path, const OwnerCard &card, CardPaper paper, QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    QString reason;
    if (!isRegularFileOrAbsent(path, &reason)) {
        *error = Text::tr("使用卡没有保存：%1 不能写入（%2）。").arg(shown, reason);
        return false;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer has its own block so that it is gone before the buffer it writes to is closed
        // and read. The resolution is set first because the layout converts its lengths with it.
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setTitle(Text::tr("使用卡"));
        writer.setCreator(QCoreApplication::applicationName());
        prepareCardPage(writer, paper);
        paintOwnerCard(writer, card);
    }
    buffer.close();
    // The passphrase may be on it: then only its owner may read the file.
    if (!replaceFileContent(path, buffer.data(), &reason, true, card.withPassphrase ? NewFile::OwnerAlone : NewFile::Usual)) {
        *error = Text::tr("使用卡没有保存：%1 不能写入（%2）。").arg(shown, reason);
        return false;
    }
    return true;
}

} // namespace gsmalarm
