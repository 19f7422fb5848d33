#pragma once

#include "port/serialport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace gsmalarm {

// A traffic trace: a UTF-8 text file that the trace appends to, one record per event, each
// written and flushed at once so that a trace cut short (Ctrl-C, a crash) is still whole up to
// its last record. One log may be shared by several ports and threads.
class TraceLog
{
public:
    TraceLog() = default;
    ~TraceLog();

    // Appends to path and writes a heading naming who traces. A new file is the user's alone
    // (0600): it shows every byte on the line. An existing one keeps its permissions.
    bool open(const QString &path, const QString &heading, QString *error);
    bool isOpen() const;
    void close();

    // "HH:mm:ss.zzz  +seconds  event", then each detail line indented. A record that cannot be
    // written whole (a full disk) is taken back and the trace stops; failure() says why.
    // When path no longer names the file being written (deleted, moved away, replaced), the record
    // goes to a file at path again, created when missing, after a heading that says so.
    void record(const QString &event, const QStringList &details = {});
    // Empty while every record is in a file on disk; else the Chinese message for the user: a
    // record could not be written, or the trace was deleted with the records in it.
    QString failure() const;

    // A record taken now and written later, or dropped: it keeps the time it was taken.
    struct Entry
    {
        QString stamp;
        QString event;
        QStringList details;
    };
    Entry entry(const QString &event, const QStringList &details = {}) const;
    void record(const Entry &entry);

    // A one-line record that can later be written over in place, by a text at most room bytes
    // longer (in UTF-8), without moving what follows it. The place is invalid when nothing could
    // be written.
    struct Place
    {
        qint64 offset = -1;
        qint64 length = 0;
        int file = 0; // which file the trace was writing (it may be made again)
        QString stamp;
        bool isValid() const { return offset >= 0; }
    };
    Place recordInPlace(const QString &stamp, const QString &event, int room);
    // False when the record is gone (the trace made again, moved, stopped) or the text too long.
    bool rewrite(const Place &place, const QString &event);

private:
    enum class PathState { Same, Moved, Deleted };

    // With m_mutex held.
    PathState pathState() const;
    bool openFile(QString *error);
    bool writeWhole(const QByteArray &bytes);
    bool followPath();
    QString stamp() const;
    void write(const QString &stamp, const QString &event, const QStringList &details);

    mutable QMutex m_mutex;
    QFile m_file;
    QString m_path;
    QString m_heading;
    QElapsedTimer m_started;
    QString m_failure;
    QString m_lost; // the trace was deleted while open: what it held is gone
    int m_fileNumber = 0; // counts the files opened, so that a place in an earlier one is known
};

// Why path cannot take a log or trace, before it is opened: a directory, a FIFO or a device (which
// would hang or swallow what is written). Empty when it is a regular file or does not exist yet.
QString notARegularFileReason(const QString &path);

// What a trace says of the bytes on the line, given by the layers that know the frames.
class FrameDescriber
{
public:
    virtual ~FrameDescriber() = default;
    // One line naming a frame sent: its page and frame number.
    virtual QString title(const QByteArray &frame) const = 0;
    // One line per field of a frame sent; secret fields show no value.
    virtual QStringList fields(const QByteArray &frame) const = 0;
    // The byte ranges [first, last] of a frame sent that must not be shown (a passphrase).
    virtual std::vector<std::pair<int, int>> secretSpans(const QByteArray &frame) const = 0;
    // Further lines on bytes received after a frame (the IMEI of an identity reply).
    virtual QStringList replyNotes(const QByteArray &lastFrame, const QByteArray &received) const = 0;
};

// Hexadecimal rows of 16 bytes, each row led by its offset; bytes inside hidden spans are "**".
QStringList traceHexRows(const QByteArray &bytes, const std::vector<std::pair<int, int>> &hidden = {});

// A SerialPort that passes every operation to another one and records the traffic: opening
// (and why it failed), every frame sent with its bytes and its fields decoded by the page tables,
// every reply taken with its bytes and how long after the frame it came, a lost line, the close
// with the count of bytes left unread. Polls that find nothing new are not recorded.
// An exchange that repeats the one before it (the same frame on the same port, no answer, nothing
// left unread), as a station asks an empty line again and again, is not written again: the first
// one stands in full, and one record after it counts the repeats and says when the last one was,
// kept up to date in place. Whatever breaks the run is written as it comes.
class TracingPort : public ForwardingPort
{
public:
    TracingPort(SerialPort &inner, TraceLog &log, const FrameDescriber &describer);
    ~TracingPort() override;

    bool open(PortOpenError *error, QString *detail) override;
    void close() override;
    bool output(const QByteArray &bytes) override;
    int inBufferCount() override;
    QByteArray input(int maxBytes) override;

private:
    // The spans of received that repeat the secret bytes of the last frame sent (an echoing line).
    std::vector<std::pair<int, int>> secretEchoes(const QByteArray &received);
    // The same for a secret that is one byte value repeated, from position start of m_sinceLastFrame.
    std::vector<std::pair<int, int>> secretRuns(qsizetype start) const;

    // Records now, or holds the record while this exchange still repeats the last one.
    void note(const QString &event, const QStringList &details = {});
    // This exchange is not a repeat: the run ends and what was held is written.
    void endRun();
    void countRepeat(const QString &startStamp);

    // The last exchange, one frame that nothing answered, and how often it came again since.
    struct Run
    {
        QString port;
        QByteArray frame;
        int repeats = 0;
        TraceLog::Place place;
    };

    TraceLog &m_log;
    const FrameDescriber &m_describer;
    std::optional<Run> m_run;
    bool m_holding = false; // this exchange so far repeats the run's
    std::vector<TraceLog::Entry> m_held;
    int m_framesSinceOpen = 0;
    QByteArray m_frameSinceOpen;
    bool m_quietSinceOpen = true; // nothing received, nothing failed
    QElapsedTimer m_sinceOutput;
    QByteArray m_lastFrame;
    QByteArray m_secret;         // the hidden bytes of the last frame sent
    QByteArray m_sinceLastFrame; // every byte received since it
    int m_lastCount = 0;
    QString m_lastOpenFailure;
};

// A port that owns the port it wraps and passes everything on (the window makes a port per
// exchange and wraps it in a trace).
template<typename Wrapper>
class Owning : public Wrapper
{
public:
    template<typename... Arguments>
    explicit Owning(std::unique_ptr<SerialPort> inner, Arguments &&...arguments)
        : Wrapper(*inner, std::forward<Arguments>(arguments)...), m_owned(std::move(inner))
    {
    }

private:
    std::unique_ptr<SerialPort> m_owned;
};

} // namespace gsmalarm
