// The exchanges with the device as files: every page write, the ring window, the batch and the
// identity query, each in tests/transcripts/NAME.txt, one line per step:
//   open, close           the port opened and closed
//   > 43 4F 4D ...        bytes sent (hexadecimal)
//   < 36                  bytes read
//   wait 10 ms            a wait of the exchange; "wait 10 ms x 200" for 200 waits in a row
// Lines starting with # are comments. The device's side (the < lines) is the script the scripted port
// plays back: the reply to the n-th frame is what the file reads after the n-th > line, there once
// the exchange has waited once after sending (no < line: a silent device). What the exchange does
// in answer is compared with the file, so a change of the protocol shows as a change of these files.
//
// GSMALARM_WRITE_TRANSCRIPTS=1 writes the files from today's code instead, the device answering
// as the simulated device does (a byte for a write, the frame's length for the A/D board, the
// identity for the query); the comparison then passes only on a second run without it.
#include "exchange/identityquery.h"
#include "exchange/writetransaction.h"
#include "frame/commandframe.h"
#include "pages/pages.h"
#include "sim/devicereplies.h"
#include "store/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace gsmalarm;

namespace {

// The steps of one exchange, in the files' words.
using Steps = QStringList;

// Replies from a script, recorded with everything the exchange does.
class TranscriptPort : public SerialPort
{
public:
    // replies: the n-th frame's reply; none: the simulated device's.
    TranscriptPort(Steps *steps, std::optional<std::vector<QByteArray>> replies) : m_steps(steps), m_replies(std::move(replies)) {}

    // The exchange waited: the reply to the last frame has come.
    void timePassed()
    {
        m_buffer += m_due;
        m_due.clear();
    }

    void setPortName(const QString &name) override { m_name = name; }
    QString portName() const override { return m_name; }
    bool open(PortOpenError *error, QString *detail) override
    {
        *error = PortOpenError::None;
        detail->clear();
        m_steps->append(QStringLiteral("open"));
        m_open = true;
        return true;
    }
    void close() override
    {
        m_steps->append(QStringLiteral("close"));
        m_open = false;
        m_buffer.clear();
        m_due.clear();
    }
    bool isOpen() const override { return m_open; }
    bool output(const QByteArray &bytes) override
    {
        m_steps->append(QStringLiteral("> ") + toHexPairs(bytes));
        if (!m_replies)
            m_due += normalReply(bytes);
        else if (m_sent < m_replies->size())
            m_due += m_replies->at(m_sent);
        ++m_sent;
        return true;
    }
    int inBufferCount() override { return int(m_buffer.size()); }
    QByteArray input(int maxBytes) override
    {
        const QByteArray taken = m_buffer.left(maxBytes);
        m_buffer.remove(0, taken.size());
        if (!taken.isEmpty())
            m_steps->append(QStringLiteral("< ") + toHexPairs(taken));
        return taken;
    }
    bool waitForInput(std::chrono::milliseconds) override { return false; }

private:
    Steps *m_steps;
    std::optional<std::vector<QByteArray>> m_replies;
    QString m_name;
    bool m_open = false;
    QByteArray m_due;
    QByteArray m_buffer;
    std::size_t m_sent = 0;
};

// Time that only the exchange's waits move on, each wait a step.
class TranscriptClock : public Clock
{
public:
    TranscriptClock(Steps *steps, TranscriptPort *port) : m_steps(steps), m_port(port) {}
    TimePoint now() const override { return m_now; }
    void sleepUntil(TimePoint moment) override
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(moment - m_now).count();
        m_steps->append(QStringLiteral("wait %1 ms").arg(std::max<long long>(ms, 0)));
        m_now = std::max(m_now, moment);
        m_port->timePassed();
    }

private:
    Steps *m_steps;
    TranscriptPort *m_port;
    TimePoint m_now{};
};

class NoEvents : public EventSink
{
public:
    void report(const ExchangeEvent &) override {}
};

// Waits in a row of the same length as one line.
Steps folded(const Steps &steps)
{
    Steps lines;
    for (qsizetype i = 0; i < steps.size();) {
        qsizetype run = 1;
        while (i + run < steps.size() && steps.at(i + run) == steps.at(i))
            ++run;
        if (run > 1 && steps.at(i).startsWith(QLatin1String("wait ")))
            lines << QStringLiteral("%1 x %2").arg(steps.at(i)).arg(run);
        else
            for (qsizetype k = 0; k < run; ++k)
                lines << steps.at(i);
        i += run;
    }
    return lines;
}

// The device's replies in a transcript: what follows each > line up to the next.
std::vector<QByteArray> repliesIn(const Steps &lines)
{
    std::vector<QByteArray> replies;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("> ")))
            replies.emplace_back();
        else if (line.startsWith(QLatin1String("< ")) && !replies.empty())
            replies.back() += QByteArray::fromHex(line.mid(2).toLatin1());
    }
    return replies;
}

struct Exchange
{
    const char *file;
    const char *about; // the file's first line
    std::function<void(ExchangeContext &, SettingsStore &)> run;
    bool silent = false; // the device answers nothing
};

void writeOne(const PageSpec &page, ExchangeContext &context, SettingsStore &store)
{
    const std::vector<PageWrite> writes = storedPageWrites(store, {&page}).value;
    ASSERT_EQ(writes.size(), 1u);
    writePage(writes.front(), context);
}

Exchange pageWrite(const char *file, const char *about, const PageSpec &(*page)(), bool silent = false)
{
    return {file, about, [page](ExchangeContext &context, SettingsStore &store) { writeOne(page(), context, store); }, silent};
}

const Exchange exchanges[] = {
    pageWrite("page2", "Page 2, SMS commands", smsCommandsPage),
    pageWrite("page3", "Page 3, DTMF remote control", dtmfPage),
    pageWrite("page4", "Page 4, ring control of relay 8", ringRelay8Page),
    pageWrite("ring-window", "The ring control window of relays 1 to 7 (from page 4)", ringRelays1To7Window),
    pageWrite("page5", "Page 5, relay outputs", relayOutputsPage),
    pageWrite("page6", "Page 6, SMS data transfer", smsDataTransferPage),
    pageWrite("page7", "Page 7, alarms 1", alarm1Page),
    pageWrite("page8", "Page 8, alarms 2", alarm2Page),
    pageWrite("page9", "Page 9, the A/D converter board", adBoardPage),
    {"batch", "The batch of pages 2 to 7",
     [](ExchangeContext &context, SettingsStore &store) { writeBatch(storedPageWrites(store, batchPages()).value, nullptr, context); }},
    {"identity", "The identity query", [](ExchangeContext &context, SettingsStore &) { queryIdentity(context); }},
    // The polls run out: page 2 leaves its second frame unsent; page 9 waits longest.
    pageWrite("page2-silent", "Page 2, SMS commands", smsCommandsPage, true),
    pageWrite("page9-silent", "Page 9, the A/D converter board", adBoardPage, true),
};

QString transcriptPath(const char *name)
{
    return QStringLiteral(GSMALARM_TRANSCRIPTS_DIR "/%1.txt").arg(QLatin1String(name));
}

// Every exchange against its file: the values of a first run (an empty store), the device answering
// every frame, or silent.
TEST(Transcripts, EveryExchangeIsItsFile)
{
    const bool writing = qEnvironmentVariableIntValue("GSMALARM_WRITE_TRANSCRIPTS") != 0;
    for (const Exchange &exchange : exchanges) {
        SCOPED_TRACE(exchange.file);
        QFile file(transcriptPath(exchange.file));
        Steps expected;
        if (!writing) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << qPrintable(file.fileName());
            for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (!line.startsWith(QLatin1Char('#')))
                    expected << line;
            }
            file.close();
        }

        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        SettingsStore store(folder.path());
        ASSERT_TRUE(store.prepare());
        Steps steps;
        std::optional<std::vector<QByteArray>> replies;
        if (!writing)
            replies = repliesIn(expected);
        else if (exchange.silent)
            replies.emplace();
        TranscriptPort port(&steps, replies);
        TranscriptClock clock(&steps, &port);
        NoEvents events;
        ExchangeContext context{port, clock, events, QStringLiteral("/dev/ttyS0")};
        exchange.run(context, store);
        const Steps actual = folded(steps);

        if (writing) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) << qPrintable(file.fileName());
            file.write(QStringLiteral("# %1: the values of a first run, %2.\n")
                           .arg(QLatin1String(exchange.about),
                                exchange.silent ? QStringLiteral("the device silent") : QStringLiteral("the device answering every frame"))
                           .toUtf8());
            file.write(actual.join(QLatin1Char('\n')).toUtf8() + '\n');
            continue;
        }
        // Step by step, so that a difference names its line.
        for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i) {
            const std::string done = i < actual.size() ? actual.at(i).toStdString() : "(the end)";
            const std::string inFile = i < expected.size() ? expected.at(i).toStdString() : "(the end)";
            ASSERT_EQ(done, inFile) << "step " << i + 1 << " of " << qPrintable(file.fileName());
        }
    }
}

} // namespace
