#pragma once

// The one CSV writer: the station's log, `record export` and `record summary` all write through it,
// so that a name with a comma or a quote, or a text a spreadsheet would run as a formula, is written
// the same way everywhere.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace gsmalarm {

// One cell. Quoted (quotes doubled) when it holds a comma, a quote, CR or LF. A cell that starts with
// = + - @ (or a tab or CR) would be taken for a formula by a spreadsheet: it is written with an
// apostrophe in front, inside quotes ("'=cmd|..."), which every spreadsheet shows as text and a
// script can strip. A plain number ("-5", "+86139...") is a number, not a formula, and stays as it is.
QString csvField(const QString &text);

// One line of cells, without its line end.
QString csvLine(const QStringList &cells);

// Rows onto a device, gathered in a buffer and written in blocks, each row ended by "\n".
class CsvWriter
{
public:
    explicit CsvWriter(QIODevice &device, qsizetype bufferSize = 64 * 1024);
    ~CsvWriter();
    CsvWriter(const CsvWriter &) = delete;
    CsvWriter &operator=(const CsvWriter &) = delete;

    // False once a write to the device has failed; the rows after that are dropped.
    bool writeRow(const QStringList &cells);
    // Writes what is buffered; false when the device took less than all of it.
    bool flush();
    bool ok() const { return m_ok; }

private:
    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_bufferSize;
    bool m_ok = true;
};

} // namespace gsmalarm
