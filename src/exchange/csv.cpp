/*
 * Turns rows of text into CSV and gathers them as UTF-8 until there is a block to write. writeRow
 * builds its line through csvLine and csvField, then calls flush once the buffer reaches its
 * threshold. A failed write is remembered and stops later output. The device must outlive the
 * writer, whose destructor still flushes.
 */
#include "exchange/csv.h"

#include <QIODevice>
#include <QRegularExpression>

#include <algorithm>

namespace gsmalarm {

namespace {

bool startsLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first != QLatin1Char('=') && first != QLatin1Char('+') && first != QLatin1Char('-') && first != QLatin1Char('@')
        && first != QLatin1Char('\t') && first != QLatin1Char('\r'))
        return false;
    // A signed number is shown as a number, and nothing runs.
    static const QRegularExpression number(QStringLiteral(R"(^[+-][0-9]+(\.[0-9]+)?$)"));
    // "-2.5" is a number and passes; "-2+A1" counts as a formula.
    return !number.match(text).hasMatch();
}

} // namespace

QString csvField(const QString &text)
{
    const bool formula = startsLikeFormula(text);
    // One pass over the cell: export runs this for every cell of every row.
    const bool special = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    });
    if (!formula && !special)
        return text;
    // For example, =A1,"x" ends up as "'=A1,""x""".
    QString cell = QString(text).replace(QLatin1Char('"'), QLatin1String("\"\""));
    if (formula)
        cell.prepend(QLatin1Char('\''));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

QString csvLine(const QStringList &cells)
{
    QString line;
    line.reserve(256);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += csvField(cells.at(i));
    }
    return line;
}

CsvWriter::CsvWriter(QIODevice &device, qsizetype bufferSize)
    : m_device(device)
    , m_bufferSize(bufferSize)
{
    // The threshold is checked after a row is added, so the extra room takes the row that crosses
    // it.
    m_buffer.reserve(bufferSize + 1024);
}

CsvWriter::~CsvWriter()
{
    // The result is lost here; call flush() first to learn it.
    flush();
}

bool CsvWriter::writeRow(const QStringList &cells)
{
    if (!m_ok)
        return false;
    m_buffer += csvLine(cells).toUtf8();
    m_buffer += '\n';
    if (m_buffer.size() >= m_bufferSize)
        return flush();
    return true;
}

bool CsvWriter::flush()
{
    if (!m_ok || m_buffer.isEmpty())
        return m_ok;
    // An error (-1) and a short write both count as failure, and the block is not retried.
    if (m_device.write(m_buffer) != m_buffer.size())
        m_ok = false;
    // Emptied, its memory kept for the next block.
    m_buffer.resize(0);
    return m_ok;
}

} // namespace gsmalarm
