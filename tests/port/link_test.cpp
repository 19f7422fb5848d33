// The write transaction and the identity query against a scripted port and a counting clock,
// the COM port map, the real port code against a pseudo-terminal, and the traffic trace.
#include "port/comportmap.h"
#include "exchange/identityquery.h"
#include "port/qtserialport.h"
#include "port/replywait.h"
#include "port/stoppable.h"
#include "port/tracingport.h"
#include "exchange/messages.h"
#include "exchange/writetransaction.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

using namespace gsmalarm;
using namespace std::chrono_literals;

namespace {

// Everything the transaction does, in order, as short words: "open", "send 36", "count",
// "sleep 10", "input 1", "close", and what the user sees ("failure ...").
using Events = QStringList;

// Plays the device from a script. Arrivals are filed under the number of the frame last sent and
// the number of counts since then, both from 0, so a test says "at the third count after the first
// frame" without any real time. Calls are noted in the same list that the clock and the sink write
// to, which is how the tests can check the order between them.
class ScriptedPort : public SerialPort
{
public:
    // The list belongs to the test and must outlive the port.
    explicit ScriptedPort(Events *events) : m_events(events) {}

    // Bytes that join the buffer at the given count read after the given frame was sent
    // (0 = the first read after sending).
    void arrive(int frame, int atRead, const QByteArray &bytes) { m_arrivals[{frame, atRead}] += bytes; }
    // Bytes that arrive after the count was read, just before the read of the reply.
    void arriveBeforeInput(int frame, const QByteArray &bytes) { m_lateArrivals[frame] += bytes; }
    // Stays in force for later opens, until the port object is replaced.
    void failOpen(PortOpenError error) { m_openError = error; }
    // From this count read on (counting all reads), the line is gone.
    void loseLineAtRead(int read) { m_lostAtRead = read; }

    void setPortName(const QString &name) override { m_name = name; }
    QString portName() const override { return m_name; }
    bool open(PortOpenError *error, QString *detail) override
    {
        // The error is set on success as well, to None, and the return value follows from it.
        detail->clear();
        *error = m_openError;
        m_events->append(m_openError == PortOpenError::None ? QStringLiteral("open") : QStringLiteral("open failed"));
        m_open = m_openError == PortOpenError::None;
        return m_open;
    }
    void close() override
    {
        // Noted even when the port was never opened. The tests rely on this to see that a failed
        // open is followed by a close too.
        m_events->append(QStringLiteral("close"));
        m_open = false;
    }
    bool isOpen() const override { return m_open; }
    bool output(const QByteArray &bytes) override
    {
        EXPECT_TRUE(m_open);
        sent.push_back(bytes);
        // Counts start again at 0 with each frame, which gives arrive() its meaning of "first read
        // after sending".
        m_readsSinceOutput = 0;
        // Byte 7 is the command code, written as two hex digits: 0x36 becomes "send 36". A frame
        // passed in here needs at least eight bytes.
        m_events->append(QStringLiteral("send %1").arg(quint8(bytes.at(7)), 2, 16, QLatin1Char('0')));
        return true;
    }
    int inBufferCount() override
    {
        m_events->append(QStringLiteral("count"));
        // The running total moves only when a loss is scripted. It starts at 0, so
        // loseLineAtRead(3) lets three counts through and answers -1 from the fourth on, the value
        // that stands for a lost line.
        if (m_lostAtRead >= 0 && m_reads++ >= m_lostAtRead)
            return -1;
        // A read with nothing scripted finds an empty entry and adds no bytes. What is already in
        // the buffer stays there and is counted again, also after the next frame is sent.
        m_buffer += m_arrivals[{int(sent.size()) - 1, m_readsSinceOutput++}];
        return int(m_buffer.size());
    }
    QByteArray input(int maxBytes) override
    {
        // The late bytes join before the cut is made. A caller that asks for the number it counted
        // earlier therefore leaves them in the buffer.
        m_buffer += m_lateArrivals[int(sent.size()) - 1];
        m_events->append(QStringLiteral("input %1").arg(maxBytes));
        const QByteArray taken = m_buffer.left(maxBytes);
        m_buffer.remove(0, taken.size());
        return taken;
    }

    // Bytes come only when counted: nothing arrives while the transaction waits.
    bool waitForInput(std::chrono::milliseconds) override { return false; }

    // Shows a test what was left unread.
    int waiting() const { return int(m_buffer.size()); }
    // The frames in the order sent; its size less one is the number of the current frame, under
    // which arrivals are looked up.
    std::vector<QByteArray> sent;

private:
    Events *m_events;
    QString m_name;
    bool m_open = false;
    PortOpenError m_openError = PortOpenError::None;
    // The key is the frame number, then the count since that frame.
    std::map<std::pair<int, int>, QByteArray> m_arrivals;
    std::map<int, QByteArray> m_lateArrivals;
    QByteArray m_buffer;
    int m_readsSinceOutput = 0;
    // This total runs on across frames, unlike m_readsSinceOutput, because a line is lost once and
    // not per frame.
    int m_reads = 0;
    int m_lostAtRead = -1;
};

// Its own time, which only its waits move on; each wait is recorded with its length.
class CountingClock : public Clock
{
public:
    explicit CountingClock(Events *events) : m_events(events) {}
    TimePoint now() const override { return m_now; }
    // The length is noted before the time moves, as the distance from now to the wanted moment.
    // The poll loop's waits end up here too, which is why the tests see them as "sleep 10" between
    // two counts.
    void sleepUntil(TimePoint moment) override
    {
        m_events->append(QStringLiteral("sleep %1").arg(std::chrono::duration_cast<std::chrono::milliseconds>(moment - m_now).count()));
        // Time never runs backwards: a moment already past leaves it as it is.
        m_now = std::max(m_now, moment);
    }

private:
    Events *m_events;
    TimePoint m_now{};
};

// The events a use case reports, as the same short words as the port's and the clock's.
class RecordingSink : public EventSink
{
public:
    explicit RecordingSink(Events *events) : m_events(events) {}
    void report(const ExchangeEvent &event) override
    {
        // The lambda picked is the one whose parameter is the event's own type. The generic one at
        // the end takes the kinds that these tests do not follow, so a new kind of event compiles
        // without a change here.
        std::visit(Overloaded{
            [&](const event::PageStarted &e) {
                if (e.page->clearsIdentity)
                    m_events->append(QStringLiteral("clear identity"));
            },
            [&](const event::ProgressAsked &e) {
                m_events->append(e.start ? QStringLiteral("progress start") : QStringLiteral("progress"));
            },
            [&](const event::FrameUnanswered &e) {
                // An unanswered frame of a page write carries its page; without one it belongs to
                // the identity query. That decides which title is noted.
                m_events->append(QStringLiteral("failure ") + (e.page ? writeFailureTitle() : identityFailureTitle()));
            },
            [&](const event::PortFailed &) { m_events->append(QStringLiteral("error ") + portOpenFailureTitle()); },
            [&](const event::LineLost &) { m_events->append(QStringLiteral("error ") + lineLostTitle()); },
            [&](const event::PackFailed &e) {
                // The text of the refusals goes into errorText and not into the list, so a test
                // can search it without spelling out the whole message.
                m_events->append(QStringLiteral("error ") + packFailureTitle());
                errorText = refusalsMessage(e.refusals);
            },
            [&](const event::PageDone &) { m_events->append(QStringLiteral("done")); },
            [&](const event::ValuesSaved &) { m_events->append(QStringLiteral("saved")); },
            [&](const event::IdentityStep &e) {
                m_events->append(QStringLiteral("bar %1").arg(e.value));
                values.push_back(e.value);
            },
            [&](const event::IdentityDone &e) {
                m_events->append(e.result.answered() ? QStringLiteral("identity ") + e.result.imei : QStringLiteral("identity none"));
            },
            [](const auto &) {},
        }, event);
    }

    QString errorText;
    // The steps of the progress bar once more, as numbers and without the other events between
    // them.
    std::vector<int> values;

private:
    Events *m_events;
};

qsizetype countOf(const Events &events, const QString &event)
{
    // Whole entries are compared, so "progress" does not count "progress start".
    return events.count(event);
}

QByteArray bytesOf(int count)
{
    // Content plays no part in these tests; an answer is judged by its number of bytes.
    return QByteArray(count, 'x');
}

// A page of the shape the pages use, small enough to read: one phone value, saved under its name.
PageSpec smallPage(std::vector<ProgressAfterReply> progress, std::chrono::milliseconds poll = 10ms, int limit = 100)
{
    PageSpec page;
    page.id = QStringLiteral("test");
    page.settings = {textSetting(QStringLiteral("Text47"), {}, QStringLiteral("号码"))};
    page.saveKeys = {QStringLiteral("Text47")};
    // Codes go up by 0x10 from frame to frame, so a page with two frames shows up as "send 36" and
    // "send 46".
    std::uint8_t code = 0x36;
    for (ProgressAfterReply after : progress) {
        // The number takes bytes 8 to 15 of the 19. The last three belong to no field and are sent
        // as FF.
        FrameSpec frame{code, 19, {phoneField(8, QStringLiteral("Text47"))}};
        frame.progress = after;
        page.frames.push_back(frame);
        code += 0x10;
    }
    // The two defaults together give a frame one second: 100 steps of 10 ms.
    page.pollInterval = poll;
    page.pollLimit = limit;
    return page;
}

// Ties the scripted port, the counting clock, the recording sink and a real store in a temporary
// folder into one write, so a test needs to state only what the device does and which events
// should follow.
class WriteTransactionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(store.prepare());
        values.setText(QStringLiteral("Text47"), QStringLiteral("13800138000"));
    }

    // Writing and saving are two calls, and the second is made whatever the first returned.
    // saveWrittenValues adds to the same result whether the values were saved.
    WriteResult run(const PageSpec &page)
    {
        ExchangeContext context{port, clock, sink, QStringLiteral("/dev/test")};
        const PageWrite write{&page, values};
        WriteResult result = writePage(write, context);
        saveWrittenValues(write, store, sink, &result);
        return result;
    }

    // The order of these members matters: the three below it take the address of events, and store
    // takes the path of m_folder, so each has to be constructed after what it uses.
    Events events;
    ScriptedPort port{&events};
    CountingClock clock{&events};
    RecordingSink sink{&events};
    QTemporaryDir m_folder;
    SettingsStore store{m_folder.path()};
    ValueSet values;
};

TEST_F(WriteTransactionTest, AnsweredWriteRunsTheStepsInOrder)
{
    // The byte comes at the third count, number 2. The wait takes one count before its loop; each
    // round then tests the last count, takes a new one and sleeps. So count 2 is followed by one
    // more sleep of 10 ms before it is tested and the byte is read.
    port.arrive(0, 2, bytesOf(1));
    const WriteResult result = run(smallPage({ProgressAfterReply::ShowAndStart}));
    EXPECT_EQ(result.outcome, WriteOutcome::Answered);
    EXPECT_EQ(result.framesAnswered, 1);
    // The port closes before the page is reported done, and the values are saved after that.
    const Events expected = {"clear identity", "open", "send 36", "count", "count", "sleep 10", "count",
                             "sleep 10", "input 1", "progress start", "close", "done", "saved"};
    EXPECT_EQ(events, expected);
    // Read back from the store itself, so the "saved" event is not taken on its word.
    EXPECT_EQ(store.load(QStringLiteral("Text47"), ValueKind::Text, {}).value, QStringLiteral("13800138000"));
    EXPECT_EQ(port.sent.at(0).toHex(' ').toUpper(),
              QByteArray("43 4F 4D 53 4D 53 41 36 13 80 01 38 00 0F FF FF FF FF FF"));
}

// Total events are counted as well as the single kinds, so that nothing unexpected hides between
// the polls. Three come before the poll (clear identity, open, send) and four after it (failure,
// close, done, saved). With limit + 1 counts and limit sleeps that is 2 * limit + 8, or 208 for a
// limit of 100.
TEST_F(WriteTransactionTest, SilentDeviceGetsCountReadsAndSleepsOfThePollLoop)
{
    struct Case { std::chrono::milliseconds poll; int limit; };
    for (const Case c : {Case{10ms, 100}, Case{14ms, 100}, Case{12ms, 200}}) {
        SCOPED_TRACE(c.limit);
        // The port is not replaced between the cases. Its frame numbers run on, which does no harm
        // here because nothing is scripted to arrive.
        events.clear();
        const WriteResult result = run(smallPage({ProgressAfterReply::ShowAndStart}, c.poll, c.limit));
        EXPECT_EQ(result.outcome, WriteOutcome::Unanswered);
        EXPECT_EQ(countOf(events, "count"), c.limit + 1);
        EXPECT_EQ(countOf(events, QStringLiteral("sleep %1").arg(c.poll.count())), c.limit);
        EXPECT_EQ(events.size(), 7 + 2 * c.limit + 1);
        // The failure is declared right after the last sleep, before the port closes.
        const qsizetype failure = events.indexOf("failure 写入设置失败！");
        EXPECT_EQ(events.at(failure - 1), QStringLiteral("sleep %1").arg(c.poll.count()));
        // After a failure the end is the same as after an answer: close, done, saved. The progress
        // window is not started.
        EXPECT_EQ(events.mid(failure + 1), (Events{"close", "done", "saved"}));
        EXPECT_EQ(countOf(events, "progress start"), 0);
    }
}

TEST_F(WriteTransactionTest, OnlyCountsReadBeforeTheLastSleepAreTested)
{
    // Read 99 (the 100th) is the last one tested; read 100 is taken just before the 100th sleep.
    for (const auto &[atRead, answered] : std::vector<std::pair<int, bool>>{{99, true}, {100, false}}) {
        SCOPED_TRACE(atRead);
        events.clear();
        // A new port starts again with frame 0 and an empty script. With the old one the second
        // write would send frame 1, and an arrival scripted for frame 0 would not be found.
        port = ScriptedPort(&events);
        port.arrive(0, atRead, bytesOf(1));
        const WriteResult result = run(smallPage({ProgressAfterReply::ShowAndStart}));
        EXPECT_EQ(result.outcome, answered ? WriteOutcome::Answered : WriteOutcome::Unanswered);
        // An answer seen by count 99 costs 99 sleeps, since the test comes before the sleep of its
        // round. Otherwise the loop runs its full 100.
        EXPECT_EQ(countOf(events, "sleep 10"), answered ? 99 : 100);
    }
}

TEST_F(WriteTransactionTest, ReadsExactlyTheBytesCounted)
{
    // Page 7's case: 30 bytes in two bursts, the second after the count that passed the test.
    port.arrive(0, 1, bytesOf(12));
    // At the read 12 + 18 = 30 bytes are in the buffer, but the count said 12. Twelve are taken
    // and 18 stay behind.
    port.arriveBeforeInput(0, bytesOf(18));
    const WriteResult result = run(smallPage({ProgressAfterReply::ShowAndStart}, 14ms));
    EXPECT_EQ(result.outcome, WriteOutcome::Answered);
    EXPECT_TRUE(events.contains("input 12"));
    EXPECT_EQ(port.waiting(), 18); // dropped when the port closes
}

TEST_F(WriteTransactionTest, LeftoverReplyBytesCountForTheNextFrame)
{
    // The first byte answers frame 0. The second arrives after that count, is left in the buffer
    // and meets the first count of the next frame, which is thereby answered although nothing was
    // scripted for it. The buffer is not emptied between two frames of a page.
    port.arrive(0, 0, bytesOf(1));
    port.arriveBeforeInput(0, bytesOf(1));
    // With None the first reply causes no progress event; the expected list goes straight from
    // "input 1" to "send 46".
    const WriteResult result = run(smallPage({ProgressAfterReply::None, ProgressAfterReply::ShowAndStart}));
    EXPECT_EQ(result.outcome, WriteOutcome::Answered);
    const Events expected = {"clear identity", "open", "send 36", "count", "input 1",
                             "send 46", "count", "input 1", "progress start", "close", "done", "saved"};
    EXPECT_EQ(events, expected);
}

TEST_F(WriteTransactionTest, SmsCommandsPageSkipsItsSecondFrameAfterAnUnansweredFirst)
{
    const PageSpec &page = smsCommandsPage();
    ASSERT_EQ(page.frames.size(), 2u);
    // The page has settings of its own, so the number set up by the fixture is replaced with the
    // page's defaults.
    values = ValueSet::defaults(page.settings);
    // The frame sent and the polls stand in tests/transcripts/page2-silent.txt.
    const WriteResult result = run(page);
    EXPECT_EQ(result.outcome, WriteOutcome::Unanswered);
    EXPECT_EQ(countOf(events, "failure 写入设置失败！"), 1);
    // The two kinds of progress entry are separate words in the list, so both have to be counted
    // to show that neither came.
    EXPECT_EQ(countOf(events, "progress") + countOf(events, "progress start"), 0);

    // Answered: the second frame follows the first reply at once; progress only after it.
    events.clear();
    port = ScriptedPort(&events);
    port.arrive(0, 0, bytesOf(1));
    port.arrive(1, 0, bytesOf(1));
    EXPECT_EQ(run(page).outcome, WriteOutcome::Answered);
    // Each reply is there at the first count, so there is no sleep in the list. The second frame
    // has the first one's code plus 0x10.
    const Events expected = {"clear identity", "open", "send 32", "count", "input 1",
                             "send 42", "count", "input 1", "progress start", "close", "done", "saved"};
    EXPECT_EQ(events, expected);
}

// Four frames in one write, each answered at its first count. Only sends and progress entries are
// compared, which shows where the progress events fall between the frames.
TEST_F(WriteTransactionTest, Alarm2PageShowsProgressAfterItsFirstAndLastReplies)
{
    const PageSpec &page = alarm2Page();
    ASSERT_EQ(page.frames.size(), 4u);
    values = ValueSet::defaults(page.settings);
    for (int frame = 0; frame < 4; ++frame)
        port.arrive(frame, 0, bytesOf(1));
    EXPECT_EQ(run(page).outcome, WriteOutcome::Answered);
    Events shown;
    for (const QString &event : events) {
        if (event.startsWith("send") || event.startsWith("progress"))
            shown << event;
    }
    EXPECT_EQ(shown, (Events{"send 38", "progress", "send 48", "send 58", "send 68", "progress start"}));

    // Frame 2 unanswered: the progress window is up, then the failure; frames 3 and 4 stay unsent.
    events.clear();
    port = ScriptedPort(&events);
    port.arrive(0, 0, bytesOf(1));
    EXPECT_EQ(run(page).outcome, WriteOutcome::Unanswered);
    // The second frame did go out and was waited for; the failure stopped the sequence there, so
    // two frames were sent and not four.
    EXPECT_EQ(port.sent.size(), 2u);
    EXPECT_LT(events.indexOf("progress"), events.indexOf("failure 写入设置失败！"));
}

TEST_F(WriteTransactionTest, AdBoardPageWaitsForFullRepliesAndPausesBetweenFrames)
{
    const PageSpec &page = adBoardPage();
    ASSERT_EQ(page.frames.size(), 2u);
    values = ValueSet::defaults(page.settings);
    // This page's answer is as long as the frame it answers: 250 bytes for the first and 249 for
    // the second. The other pages in these tests are content with one byte.
    port.arrive(0, 0, bytesOf(250));
    port.arrive(1, 0, bytesOf(249));
    EXPECT_EQ(run(page).outcome, WriteOutcome::Answered);
    const qsizetype firstInput = events.indexOf("input 250");
    EXPECT_EQ(events.at(firstInput + 1), "progress start");
    // Between the frames lies a pause of 200 sleeps of 10 ms, two seconds in all, in slices
    // instead of one long sleep. It starts after the progress event, at firstInput + 2, and so
    // ends at firstInput + 201, right before the next send.
    EXPECT_EQ(events.mid(firstInput + 2, 200), Events(200, "sleep 10"));
    EXPECT_EQ(events.at(firstInput + 202), "send 99");
    EXPECT_EQ(events.mid(firstInput + 203, 3), (Events{"count", "input 249", "progress start"}));

    // One byte short of the frame's length is no answer: 200 sleeps of 12 ms, frame 2 not sent.
    events.clear();
    port = ScriptedPort(&events);
    port.arrive(0, 0, bytesOf(249));
    EXPECT_EQ(run(page).outcome, WriteOutcome::Unanswered);
    EXPECT_EQ(port.sent.size(), 1u);
    // The poll here runs 200 steps of 12 ms. That length differs from the 10 ms of the pause, so
    // the absence of "sleep 10" shows that the pause between the frames was never reached.
    EXPECT_EQ(countOf(events, "count"), 201);
    EXPECT_EQ(countOf(events, "sleep 12"), 200);
    EXPECT_EQ(countOf(events, "sleep 10"), 0);
}

// The page's own clearsIdentity flag decides whether a write clears the identity fields. With it
// off, "open" is the first thing noted.
TEST_F(WriteTransactionTest, RingWindowLeavesPageOneFieldsAlone)
{
    const PageSpec &page = ringRelays1To7Window();
    ASSERT_FALSE(page.clearsIdentity);
    values = ValueSet::defaults(page.settings);
    port.arrive(0, 0, bytesOf(1));
    EXPECT_EQ(run(page).outcome, WriteOutcome::Answered);
    EXPECT_FALSE(events.contains("clear identity"));
    EXPECT_EQ(events.first(), "open");
}

// Whatever happens, the last entries are close, done and saved, in this order, with the message
// before them. A value that cannot be packed is refused before the port is touched, yet the close
// and the save still follow.
TEST_F(WriteTransactionTest, EveryPathClosesThePortAndSaves)
{
    struct Case
    {
        const char *name;
        std::function<void(ScriptedPort &, ValueSet &)> arrange;
        WriteOutcome outcome;
        bool opened;
        const char *shown; // the message box, if any
    };
    const std::vector<Case> cases = {
        {"answered", [](ScriptedPort &p, ValueSet &) { p.arrive(0, 0, bytesOf(1)); }, WriteOutcome::Answered, true, nullptr},
        {"silent", [](ScriptedPort &, ValueSet &) {}, WriteOutcome::Unanswered, true, "failure 写入设置失败！"},
        {"port cannot open", [](ScriptedPort &p, ValueSet &) { p.failOpen(PortOpenError::Busy); }, WriteOutcome::PortError,
         false, "error 串口打开失败！"},
        {"line lost", [](ScriptedPort &p, ValueSet &) { p.loseLineAtRead(3); }, WriteOutcome::PortError, true,
         "error 串口连接中断！"},
        {"value cannot be packed", [](ScriptedPort &, ValueSet &v) { v.setText(QStringLiteral("Text47"), QStringLiteral("138-0013")); },
         WriteOutcome::PackError, false, "error 设置内容有误！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        port = ScriptedPort(&events);
        // The number is built from the expected outcome, so what the store holds afterwards can be
        // told from what most other cases left there. It is set before arrange, which may replace
        // it.
        values.setText(QStringLiteral("Text47"), QStringLiteral("139%1").arg(int(c.outcome)));
        c.arrange(port, values);
        const WriteResult result = run(smallPage({ProgressAfterReply::ShowAndStart}));
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(result.saved);
        // Saved as typed, even "138-0013", which could not be packed: the user finds the entry
        // again and can correct it.
        EXPECT_EQ(store.load(QStringLiteral("Text47"), ValueKind::Text, {}).value, values.text(QStringLiteral("Text47")));
        EXPECT_EQ(events.contains("open"), c.opened);
        // takeLast strips the list from its end, so these lines read in reverse order of events.
        EXPECT_EQ(events.takeLast(), "saved");
        EXPECT_EQ(events.takeLast(), "done");
        EXPECT_EQ(events.takeLast(), "close");
        EXPECT_FALSE(port.isOpen());
        if (c.shown) {
            EXPECT_EQ(events.takeLast(), c.shown);
        }
        if (c.outcome == WriteOutcome::PackError) {
            EXPECT_TRUE(port.sent.empty());
            // contains() compares whole entries, so the earlier look for "open" would not have
            // noticed a failed attempt.
            EXPECT_FALSE(events.contains("open failed"));
            EXPECT_TRUE(sink.errorText.contains(QStringLiteral("Text47")));
        }
    }
}

// ---- the reply wait on a line whose bytes arrive on their own ----

// Bytes arrive at given moments of the line's own time; a wait for input wakes at the next arrival
// when it comes before the wait's end. Records "woke T" and "looked T" (milliseconds from the start).
class TimedLine : public Clock, public SerialPort
{
public:
    // Arrivals have to be added in order of time, because the wait takes the first match in the
    // list.
    void arriveAt(std::chrono::milliseconds at, int bytes) { m_arrivals.emplace_back(at, bytes); }

    TimePoint now() const override { return m_now; }
    void sleepUntil(TimePoint moment) override { m_now = std::max(m_now, moment); }
    bool waitForInput(SerialPort &, TimePoint moment) override
    {
        for (const auto &[at, bytes] : m_arrivals) {
            // An arrival at the present moment has already been counted and does not wake; one
            // exactly at the wait's end still does.
            if (TimePoint(at) > m_now && TimePoint(at) <= moment) {
                m_now = TimePoint(at);
                events << QStringLiteral("woke %1").arg(elapsed());
                return true;
            }
        }
        // No arrival before the end: time moves to the end of the step and the caller takes a
        // regular look.
        m_now = std::max(m_now, moment);
        events << QStringLiteral("looked %1").arg(elapsed());
        return false;
    }

    void setPortName(const QString &) override {}
    QString portName() const override { return {}; }
    bool open(PortOpenError *, QString *) override { return true; }
    void close() override {}
    bool isOpen() const override { return true; }
    bool output(const QByteArray &) override { return true; }
    int inBufferCount() override
    {
        // The count is worked out anew from the time. It includes all bytes that have arrived so
        // far, since input() takes nothing away.
        int count = 0;
        for (const auto &[at, bytes] : m_arrivals)
            count += TimePoint(at) <= m_now ? bytes : 0;
        return count;
    }
    QByteArray input(int) override { return {}; }
    bool waitForInput(std::chrono::milliseconds) override { return false; }

    // The line's time starts at the clock's zero, so the time since the epoch is the time since
    // the start.
    long long elapsed() const { return std::chrono::duration_cast<std::chrono::milliseconds>(m_now.time_since_epoch()).count(); }
    QStringList events;

private:
    TimePoint m_now{};
    std::vector<std::pair<std::chrono::milliseconds, int>> m_arrivals;
};

// The limit is a deadline and not a number of looks: poll times limit gives 1000 ms for 10 ms and
// 100 steps, and 2400 ms for 12 ms and 200. Bytes end the wait at the moment they complete the
// reply, so 100 bytes at 5 ms and 150 at 27 ms end it at 27. The count comes back in both
// outcomes.
TEST(ReplyWait, WakesAsBytesArriveAndEndsAtTheDeadline)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<std::chrono::milliseconds, int>> arrivals;
        int replyBytes;
        std::chrono::milliseconds poll;
        int limit;
        ReplyWait expected;
        long long endsAt; // milliseconds
        int count;
    };
    const std::vector<Case> cases = {
        {"a byte between two looks", {{3ms, 1}}, 1, 10ms, 100, ReplyWait::Answered, 3, 1},
        {"a reply in two parts", {{5ms, 100}, {27ms, 150}}, 250, 12ms, 200, ReplyWait::Answered, 27, 250},
        {"one byte short", {{5ms, 249}}, 250, 12ms, 200, ReplyWait::Unanswered, 2400, 249},
        {"silent", {}, 1, 10ms, 100, ReplyWait::Unanswered, 1000, 0},
        {"just before the deadline", {{999ms, 1}}, 1, 10ms, 100, ReplyWait::Answered, 999, 1},
        {"after the deadline", {{1001ms, 1}}, 1, 10ms, 100, ReplyWait::Unanswered, 1000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TimedLine line;
        for (const auto &[at, bytes] : c.arrivals)
            line.arriveAt(at, bytes);
        int count = -1;
        // The same object is passed as port and as clock, so the bytes and the time cannot drift
        // apart.
        EXPECT_EQ(waitForReply(line, line, c.replyBytes, c.poll, c.limit, &count), c.expected);
        EXPECT_EQ(line.elapsed(), c.endsAt);
        EXPECT_EQ(count, c.count);
    }

    // Between arrivals the looks keep to their steps from the start.
    TimedLine line;
    line.arriveAt(13ms, 1);
    line.arriveAt(25ms, 1);
    int count = 0;
    EXPECT_EQ(waitForReply(line, line, 2, 10ms, 100, &count), ReplyWait::Answered);
    // After the wake at 13 the next look is at 20 and not at 23. Steps measured from each wake
    // would push the deadline back with every byte that trickles in.
    EXPECT_EQ(line.events, QStringList({"looked 10", "woke 13", "looked 20", "woke 25"}));
}

TEST(ReplyWait, AStopEndsTheWaitAtTheNextSlice)
{
    // A silent line: the stop comes 25 ms into the wait, which ends as a lost line within a slice.
    TimedLine line;
    std::atomic<bool> stop{false};
    // Passes calls on to the line and raises the flag after the first wait that ends at 25 ms or
    // later. The stop thus comes in the middle of a wait, at the same moment on each run and
    // without a second thread.
    struct StopAt : Clock
    {
        TimedLine &line;
        std::atomic<bool> &stop;
        StopAt(TimedLine &l, std::atomic<bool> &s) : line(l), stop(s) {}
        TimePoint now() const override { return line.now(); }
        void sleepUntil(TimePoint moment) override { line.sleepUntil(moment); }
        bool waitForInput(SerialPort &port, TimePoint moment) override
        {
            const bool woke = line.waitForInput(port, moment);
            if (line.elapsed() >= 25)
                stop = true;
            return woke;
        }
    } clock(line, stop);
    // The port and the clock each get a wrapper, and both watch the same flag. The wait itself
    // knows nothing of stopping; it sees a line that is gone and gives LineLost.
    StoppablePort port(line, stop);
    StoppableClock stoppable(clock, stop);
    int count = 0;
    EXPECT_EQ(waitForReply(port, stoppable, 1, 10ms, 100, &count), ReplyWait::LineLost);
    // With steps of 10 ms the flag is up by 30 at the latest, so 40 allows one more step.
    EXPECT_LE(line.elapsed(), 40);

    // A pause that is stopped ends at once.
    const Clock::TimePoint before = line.now();
    // The flag is still up, so even a sleep of two seconds leaves the line's time where it was.
    stoppable.sleep(2000ms);
    EXPECT_EQ(line.now(), before);
}

TEST(WriteFailureMessage, LinesAreJoinedByLineFeedThenCarriageReturn)
{
    // The separator is a line feed and then a carriage return. This check also rules out empty
    // lines, since two separators in a row contain "\r\n". Four lines remain: the heading and
    // three numbered causes.
    for (const QString &text : {writeFailureText(PortAdvice::Window), identityFailureText(PortAdvice::Window)}) {
        EXPECT_FALSE(text.contains(QStringLiteral("\r\n")));
        EXPECT_FALSE(text.endsWith(QLatin1Char('\r')) || text.startsWith(QLatin1Char('\n')));
        const QStringList lines = text.split(QStringLiteral("\n\r"));
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines.at(3), QStringLiteral("3：串口设置错误，请在“版本查询”中重新设置COM口。"));
    }
    EXPECT_EQ(writeFailureText(PortAdvice::Window).split(QStringLiteral("\n\r")).first(), QStringLiteral("设置写入失败。你可能存在以下之一的错误："));
}

// ---- identity query ----

TEST(IdentityQuery, DigitsAreEveryByteButTheLastSeven)
{
    // The bytes are written as hex and not read as a number: a leading zero stays and letters may
    // occur, as in "05A0". Sixteen bytes less seven leave nine, so 18 digits. A reply of seven
    // bytes or fewer leaves an empty text.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {QByteArray::fromHex("12345678905555999901020304050607"), "123456789055559999"},
        {QByteArray::fromHex("05A001020304050607"), "05A0"},
        {QByteArray::fromHex("01020304050607"), ""},
        {QByteArray::fromHex("AB01020304050607"), "AB"},
        {QByteArray(), ""},
    };
    for (const auto &[reply, digits] : cases)
        EXPECT_EQ(identityDigits(reply), digits) << reply.toHex().constData();
}

TEST(IdentityQuery, AnsweredQuerySetsFieldsAndStepsTheBar)
{
    Events events;
    ScriptedPort port(&events);
    CountingClock clock(&events);
    RecordingSink sink(&events);
    // The first two bytes are enough to end the wait. The query then pauses 100 ms and counts
    // again, which finds 2 + 15 = 17 bytes. Without the pause and the second count it would read
    // the first part alone.
    port.arrive(0, 1, QByteArray::fromHex("1234"));
    port.arrive(0, 2, QByteArray::fromHex("567890555599990102030405060708"));
    // Bytes that come after the count of step 7 are not read.
    port.arriveBeforeInput(0, QByteArray::fromHex("EEEE"));
    ExchangeContext context{port, clock, sink, QStringLiteral("/dev/test")};
    const IdentityResult result = queryIdentity(context);
    // answered() says that something came, and the verdict says whether it has the right form.
    // Seventeen bytes less seven give the twenty digits checked below.
    EXPECT_TRUE(result.answered());
    // 17 bytes are not the identity of a correct link, though the fields show them.
    EXPECT_EQ(result.verdict, IdentityVerdict::OtherReply);
    EXPECT_EQ(result.imei, QStringLiteral("12345678905555999901"));
    EXPECT_EQ(result.model, QStringLiteral("GSM报警器"));
    EXPECT_EQ(sink.values, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // After the read the bar walks from 5 to 13 with 30 ms before each further step, eight pauses
    // or 240 ms in all. The port stays open until the bar is full.
    const Events expected = {"open", "bar 1", "send 31", "bar 2", "count", "count", "sleep 10",
                             "bar 3", "sleep 100", "count", "input 17", "bar 4",
                             "bar 5", "sleep 30", "bar 6", "sleep 30", "bar 7", "sleep 30", "bar 8", "sleep 30",
                             "bar 9", "sleep 30", "bar 10", "sleep 30", "bar 11", "sleep 30", "bar 12", "sleep 30",
                             "bar 13", "close", "identity 12345678905555999901"};
    EXPECT_EQ(events, expected);
}

TEST(IdentityQuery, SilentDeviceLeavesTheFieldsAndFailsOverTheBar)
{
    Events events;
    ScriptedPort port(&events);
    CountingClock clock(&events);
    RecordingSink sink(&events);
    ExchangeContext context{port, clock, sink, QStringLiteral("/dev/test")};
    const IdentityResult result = queryIdentity(context);
    EXPECT_EQ(result.verdict, IdentityVerdict::NoAnswer);
    // The same poll as for a page with the usual limit: one count before the loop and one in each
    // of its 100 rounds.
    EXPECT_EQ(countOf(events, "count"), 101);
    EXPECT_EQ(countOf(events, "sleep 10"), 100);
    // The bar stays at the step reached when the query was sent. The steps from 3 on need an
    // answer.
    EXPECT_EQ(sink.values.back(), 2);
    EXPECT_EQ(events.mid(events.size() - 3), (Events{"failure 读出版本失败！", "close", "identity none"}));
    EXPECT_FALSE(events.join(' ').contains("imei") || events.join(' ').contains("model"));

    // A port that cannot be opened: a message, no progress steps.
    events.clear();
    // The same port now refuses to open. The close is still noted, and the query still reports a
    // result at its end.
    port.failOpen(PortOpenError::NotFound);
    const IdentityResult failed = queryIdentity(context);
    EXPECT_EQ(failed.verdict, IdentityVerdict::PortFailure);
    EXPECT_TRUE(identityVerdictText(failed, PortAdvice::Window).contains(QStringLiteral("/dev/test")));
    EXPECT_EQ(events, (Events{"open failed", "error 串口打开失败！", "close", "identity none"}));
}

// ---- COM port map ----

TEST(ComPortMap, ResolvesComNamesThroughTheMapAndKeepsPaths)
{
    // Without an entry of its own, COM n stands for /dev/ttyS(n - 1), so COM6 is /dev/ttyS5.
    ComPortMap map;
    EXPECT_EQ(map.path(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(map.path(6), QStringLiteral("/dev/ttyS5"));
    map.setPath(3, QStringLiteral("/dev/ttyUSB0"));
    // Names are matched without regard to case. COM0 and COM7 lie outside the map and come back
    // unchanged, as a path does, so the caller gets the text it passed in.
    const std::vector<std::pair<QString, QString>> cases = {
        {"COM3", "/dev/ttyUSB0"}, {"com3", "/dev/ttyUSB0"}, {"Com1", "/dev/ttyS0"},
        {"COM7", "COM7"},         {"COM0", "COM0"},         {"/dev/pts/4", "/dev/pts/4"},
    };
    for (const auto &[argument, path] : cases)
        EXPECT_EQ(map.resolve(argument), path) << qPrintable(argument);
}

TEST(ComPortMap, PersistsInTheStoreFolder)
{
    QTemporaryDir folder;
    SettingsStore store(folder.path());
    ASSERT_TRUE(store.prepare());
    // Two maps are used, so what the second one returns can only have come from the folder. COM1
    // was never set and keeps its default after loading.
    ComPortMap map;
    map.setPath(2, QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"));
    ASSERT_TRUE(map.save(store));
    ComPortMap loaded;
    loaded.load(store);
    EXPECT_EQ(loaded.path(2), QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"));
    EXPECT_EQ(loaded.path(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("ComPort2.cck"))));
}

// Option30 stands for port 1 and each next option for the next port, up to Option35 for port 6.
// The previous number is the fallback when none is chosen.
TEST(ComPortMap, ChosenOptionsSetThePortNumberInOrder)
{
    const SettingList &settings = portPage().settings;
    struct Case { std::vector<int> chosen; int previous; int expected; };
    // With options 31 and 34 both chosen, 31 gives port 2 and 34 then replaces it with 5.
    const std::vector<Case> cases = {
        {{30}, 4, 1}, {{33}, 1, 4}, {{35}, 1, 6},
        {{}, 1, 1},   {{}, 5, 5}, // none chosen: the number stays
        {{31, 34}, 1, 5},         // both looked at in order: the last one wins
    };
    for (const Case &c : cases) {
        ValueSet values;
        // All six options are first set to not chosen, so each case depends on its own list alone.
        for (int n = 30; n <= 35; ++n)
            values.setChosen(QStringLiteral("Option%1").arg(n), false, {});
        for (int n : c.chosen)
            values.setChosen(QStringLiteral("Option%1").arg(n), true, {});
        EXPECT_EQ(choosePortNumber(values, c.previous), c.expected);
    }
    // The defaults do choose an option, so the previous number 3 gives way to 1.
    EXPECT_EQ(choosePortNumber(ValueSet::defaults(settings), 3), 1);
}

// ---- the real port on a pseudo-terminal ----

class PtyPortTest : public ::testing::Test
{
protected:
    // Opens the two ends of a pseudo-terminal: the test holds the master and plays the device,
    // while the port under test opens the slave by its path. grantpt and unlockpt have to come
    // before the slave is opened. O_NOCTTY keeps the terminal from becoming the controlling
    // terminal of the test process.
    void SetUp() override
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(m_master, 0);
        ASSERT_EQ(::grantpt(m_master), 0);
        ASSERT_EQ(::unlockpt(m_master), 0);
        path = QString::fromLocal8Bit(::ptsname(m_master));
        // Raw, so that bytes cross unchanged before the port sets its own mode.
        const int slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        termios settings {};
        ::tcgetattr(slave, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(slave, TCSANOW, &settings);
        // This slave descriptor stays open for the whole test. On Linux the master reads an error
        // once no slave is open, so without it the test's end would break whenever the port
        // closes.
        m_holder = slave;
    }
    void TearDown() override
    {
        // hangUp() has already closed the master in some tests and left -1 behind.
        if (m_master >= 0)
            ::close(m_master);
        ::close(m_holder);
    }

    // Collects what the port sent, in as many pieces as it comes. A second without data ends the
    // loop, and the short result then fails the caller's comparison instead of hanging the test.
    QByteArray readMaster(int count)
    {
        QByteArray bytes;
        while (bytes.size() < count) {
            pollfd descriptor {m_master, POLLIN, 0};
            if (::poll(&descriptor, 1, 1000) <= 0)
                break;
            char buffer[512];
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got <= 0)
                break;
            bytes.append(buffer, got);
        }
        return bytes;
    }
    void writeMaster(const QByteArray &bytes) { ASSERT_EQ(::write(m_master, bytes.constData(), bytes.size()), bytes.size()); }
    void hangUp()
    {
        ::close(m_master);
        // Closing the master is what the slave sees as a hang-up. The -1 keeps TearDown from
        // closing the same number twice.
        m_master = -1;
    }

    // Counts as the transaction does until wanted bytes wait, the line is gone or 10 s have passed.
    static int countAtLeast(SerialPort &port, int wanted)
    {
        int count = 0;
        for (int i = 0; i < 1000 && count >= 0 && count < wanted; ++i) {
            // The count comes first and the wait follows only if more is needed, so bytes that are
            // already there cost no time. A lost line comes back as -1.
            count = port.inBufferCount();
            if (count >= 0 && count < wanted)
                port.waitForInput(10ms);
        }
        return count;
    }

    QString path;

private:
    int m_master = -1;
    int m_holder = -1;
};

TEST_F(PtyPortTest, CarriesRawBytesBothWaysAndCountsWhatWaits)
{
    QtSerialPort port;
    port.setPortName(path);
    PortOpenError error = PortOpenError::Other;
    QString detail;
    // Opening has to discard what waits in the line. If it did not, these bytes would be taken as
    // the answer to the first frame.
    writeMaster(QByteArray("stale")); // before the open: must not count as a reply
    ASSERT_TRUE(port.open(&error, &detail)) << qPrintable(detail);
    EXPECT_EQ(error, PortOpenError::None);
    EXPECT_EQ(port.inBufferCount(), 0);

    // These are bytes that a terminal in its normal mode would treat specially: zero, line ends
    // and Ctrl-Z. Arriving unchanged, they show that the port has set the line to raw.
    const QByteArray frame = QByteArray("COMSMSA") + QByteArray::fromHex("36000D0A0DFF1A");
    ASSERT_TRUE(port.output(frame));
    EXPECT_EQ(readMaster(frame.size()), frame);

    // 11 and 13 are the XON and XOFF characters, which would vanish if software flow control were
    // on. 0D and 0A must not be turned into each other.
    writeMaster(QByteArray::fromHex("000A0D11130A"));
    EXPECT_EQ(countAtLeast(port, 6), 6);
    // Four of the six bytes are taken and two must stay for the next read.
    EXPECT_EQ(port.input(4), QByteArray::fromHex("000A0D11"));
    EXPECT_EQ(port.inBufferCount(), 2);
    port.close();
    EXPECT_FALSE(port.isOpen());
}

TEST_F(PtyPortTest, AWaitForInputEndsOnNewBytesOrALostLine)
{
    QtSerialPort port;
    port.setPortName(path);
    PortOpenError error = PortOpenError::Other;
    QString detail;
    ASSERT_TRUE(port.open(&error, &detail)) << qPrintable(detail);
    EXPECT_FALSE(port.waitForInput(20ms)); // nothing came
    EXPECT_EQ(port.inBufferCount(), 0);

    writeMaster(QByteArray("ab"));
    // The wait may end with the first byte, before the second has come, so the full number is left
    // to countAtLeast.
    EXPECT_TRUE(port.waitForInput(10000ms));
    EXPECT_EQ(countAtLeast(port, 2), 2);
    EXPECT_FALSE(port.waitForInput(20ms)) << "bytes already counted do not end a wait";

    hangUp();
    // A lost line ends the wait with true, as new bytes do. The count taken afterwards tells them
    // apart: -1 means that the line is gone.
    EXPECT_TRUE(port.waitForInput(10000ms));
    EXPECT_EQ(port.inBufferCount(), -1);
    port.close();
    EXPECT_TRUE(port.waitForInput(10000ms)) << "a closed port has nothing to wait for";
}

TEST_F(PtyPortTest, WorksOnAWorkerThreadWithoutAnEventLoop)
{
    // The window runs its exchanges on a worker QThread that never enters its event loop.
    QByteArray received;
    // Neither a possible count nor the -1 of a lost line, so a port that failed to open in the
    // worker can be recognised.
    int count = -2;
    // The port is created, used and destroyed within this function, so it belongs to the worker
    // thread from beginning to end, as Qt asks of objects with notifiers.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        QtSerialPort port;
        port.setPortName(path);
        PortOpenError error = PortOpenError::None;
        QString detail;
        if (!port.open(&error, &detail))
            return;
        port.output(QByteArray("COMSMSA1"));
        count = countAtLeast(port, 3);
        received = port.input(count);
        port.close();
    }));
    worker->start();
    // The frame is read before the answer is written. Opening discards bytes that are already
    // waiting, so an answer sent too early could be lost.
    EXPECT_EQ(readMaster(8), QByteArray("COMSMSA1"));
    writeMaster(QByteArray("abc"));
    // The two locals are written by the worker and may be read only after it has ended.
    ASSERT_TRUE(worker->wait(5000));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(received, QByteArray("abc"));
}

TEST_F(PtyPortTest, TellsWhyAPortCannotBeOpened)
{
    QtSerialPort first;
    first.setPortName(path);
    PortOpenError error = PortOpenError::None;
    QString detail;
    // The fixture's own open descriptor does not make the port busy: this open succeeds in spite
    // of it. It is the first QtSerialPort that keeps the second one out.
    ASSERT_TRUE(first.open(&error, &detail));

    const QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(path, link));
    struct Case { QString name; PortOpenError expected; };
    // A busy port is recognised by the device and not by its name, so the link gives the same
    // answer. /dev/null and a folder do exist, which is why they are told apart from a missing
    // path.
    const std::vector<Case> cases = {
        {path, PortOpenError::Busy},
        {link, PortOpenError::Busy}, // another name of the same port
        {folder.filePath(QStringLiteral("missing")), PortOpenError::NotFound},
        {QStringLiteral("/dev/null"), PortOpenError::NotASerialPort},
        {folder.path(), PortOpenError::NotASerialPort},
    };
    for (const Case &c : cases) {
        QtSerialPort second;
        second.setPortName(c.name);
        EXPECT_FALSE(second.open(&error, &detail)) << qPrintable(c.name);
        EXPECT_EQ(error, c.expected) << qPrintable(c.name) << " " << qPrintable(detail);
        EXPECT_FALSE(second.isOpen());
    }
    first.close();
    QtSerialPort again;
    again.setPortName(link);
    // After the close the port is free again, also under its other name.
    EXPECT_TRUE(again.open(&error, &detail)) << qPrintable(detail);
}

TEST_F(PtyPortTest, AVanishedLineEndsTheWriteWithAMessage)
{
    QtSerialPort port;
    Events events;
    RecordingSink sink(&events);
    QTemporaryDir folder;
    SettingsStore store(folder.path());
    store.prepare();
    ValueSet values;
    values.setText(QStringLiteral("Text47"), QStringLiteral("1"));

    // The line goes away while the count is polled: the write fails as a port error, saved, closed.
    struct HangUpClock : Clock
    {
        // Runs once, at the first sleep of the exchange. The time is counted and not waited for,
        // so the test does not spend the poll's second.
        std::function<void()> onFirstSleep;
        TimePoint time{};
        TimePoint now() const override { return time; }
        void sleepUntil(TimePoint moment) override
        {
            time = std::max(time, moment);
            if (onFirstSleep)
                std::exchange(onFirstSleep, nullptr)();
        }
    } hangUpClock;
    hangUpClock.onFirstSleep = [this] { hangUp(); };
    const PageSpec page = smallPage({ProgressAfterReply::ShowAndStart});
    ExchangeContext context{port, hangUpClock, sink, path};
    // Here the write goes through writePages, which is given the store and saves by itself. The
    // single page makes the pause of 0 ms irrelevant.
    const SequenceResult sequence = writePages({PageWrite{&page, values}}, SequenceOptions{0ms, &store}, context);
    const WriteResult &result = sequence.pages.at(0).result;
    EXPECT_EQ(result.outcome, WriteOutcome::PortError);
    EXPECT_EQ(result.openError, PortOpenError::None); // it opened, then went
    EXPECT_TRUE(events.contains(QStringLiteral("error 串口连接中断！")));
    EXPECT_FALSE(port.isOpen());
    // The value is in the store although the write failed halfway.
    EXPECT_EQ(store.load(QStringLiteral("Text47"), ValueKind::Text, {}).value, QStringLiteral("1"));
}

TEST(PortOpenErrorMessage, SaysWhatToDoWhereTheUserIs)
{
    const QString port = QStringLiteral("/dev/ttyUSB0");
    for (const PortAdvice advice : {PortAdvice::Window, PortAdvice::CommandLine}) {
        // The detail is left empty, so the port name and the advice have to come from the message
        // itself.
        const auto message = [&](PortOpenError error) { return portOpenErrorMessage(error, port, {}, advice); };
        EXPECT_TRUE(message(PortOpenError::PermissionDenied).contains(QStringLiteral("sudo usermod -aG dialout $USER")));
        EXPECT_TRUE(message(PortOpenError::Busy).contains(QStringLiteral("占用")));
        EXPECT_TRUE(message(PortOpenError::NotFound).contains(QStringLiteral("电缆")));
        for (PortOpenError error : {PortOpenError::NotFound, PortOpenError::Busy, PortOpenError::PermissionDenied,
                                    PortOpenError::NotASerialPort, PortOpenError::Other})
            EXPECT_TRUE(message(error).contains(port));
    }
    // Each front end sends the user to its own place to choose a port.
    EXPECT_TRUE(portOpenErrorMessage(PortOpenError::NotFound, port, {}, PortAdvice::Window).contains(QStringLiteral("“版本查询”页")));
    EXPECT_TRUE(portOpenErrorMessage(PortOpenError::NotFound, port, {}, PortAdvice::CommandLine).contains(QStringLiteral("--port")));
}

// The traffic trace's file, changed under it while it records.
class TraceLogTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    static QString text(const QString &file)
    {
        QFile f(file);
        // A file that cannot be opened gives a text of its own, so it is not mistaken for an empty
        // trace.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }

    static int modeOf(const QString &file)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }

private:
    QTemporaryDir m_folder;
};

TEST_F(TraceLogTest, AFileGoneFromItsPathIsMadeAgainAndADeletedOneCountsAsLost)
{
    struct Case
    {
        const char *name;
        std::function<bool(const QString &)> change;
        bool lost;         // the records before the change are gone
        QString notice;    // what the file at the path says first; empty: the trace stops
        QString failure;   // part of failure(); empty: none
    };
    // A deleted or renamed file stays open for the log, and writing to it would still succeed. The
    // change can therefore be seen only at the path. After a rename the old records live on in the
    // moved file, so nothing counts as lost. A folder at the path leaves no place for a new file,
    // and the trace ends.
    const std::vector<Case> cases = {
        {"deleted", [](const QString &file) { return QFile::remove(file); }, true,
         QStringLiteral("通信记录文件在记录过程中被删除，已重新建立；之前的记录已随原文件丢失"), QStringLiteral("在记录过程中被删除，删除前的记录已丢失")},
        {"moved away", [](const QString &file) { return QFile::rename(file, file + QStringLiteral(".old")); }, false,
         QStringLiteral("通信记录文件在记录过程中被移走或替换，以下接着记录"), {}},
        {"replaced by a folder", [](const QString &file) { return QFile::remove(file) && QDir().mkdir(file); }, true, {},
         QStringLiteral("这是一个文件夹。记录到此为止")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".txt"));
        TraceLog log;
        QString error;
        ASSERT_TRUE(log.open(file, QStringLiteral("测试"), &error)) << qPrintable(error);
        // One record goes before the change and two after it. The second one meets the change and
        // brings the notice; the third shows that the notice is not repeated.
        log.record(QStringLiteral("第一条"));
        ASSERT_TRUE(c.change(file));
        log.record(QStringLiteral("第二条"));
        log.record(QStringLiteral("第三条"));

        EXPECT_EQ(log.isOpen(), !c.notice.isEmpty());
        if (!c.notice.isEmpty()) {
            const QStringList lines = text(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // The heading, the notice and the two records that followed the change.
            ASSERT_EQ(lines.size(), 4) << qPrintable(text(file));
            EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("==== ")) && lines.at(0).contains(QStringLiteral("测试"))) << qPrintable(lines.at(0));
            EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("  ") + c.notice)) << qPrintable(lines.at(1));
            EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("第二条")) && lines.at(3).endsWith(QStringLiteral("第三条")));
        }
        if (c.failure.isEmpty()) {
            EXPECT_EQ(log.failure(), QString());
        } else {
            EXPECT_TRUE(log.failure().contains(file)) << qPrintable(log.failure());
            EXPECT_TRUE(log.failure().contains(c.failure)) << qPrintable(log.failure());
        }
    }

    // Deleted after its last record: nothing is written again, but the loss is still told.
    TraceLog log;
    QString error;
    const QString file = path(QStringLiteral("last.txt"));
    ASSERT_TRUE(log.open(file, QStringLiteral("测试"), &error));
    log.record(QStringLiteral("最后一条"));
    ASSERT_TRUE(QFile::remove(file));
    // No record follows the deletion, so failure() has to look at the path itself when it is
    // asked.
    EXPECT_TRUE(log.failure().contains(QStringLiteral("%1 在记录过程中被删除").arg(file))) << qPrintable(log.failure());
}

// A trace shows every byte on the line: a new one is its owner's alone; an existing one keeps
// the permissions its owner gave it.
TEST_F(TraceLogTest, ANewTraceIsReadableByItsOwnerOnly)
{
    // This umask alone would give a new file 0644, so the 0600 expected below has to come from the
    // log.
    const mode_t mask = ::umask(022);
    const QString existing = path(QStringLiteral("shared.txt"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // chmod is not subject to the umask, so the file has exactly 0640 before the log opens it.
    ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0640), 0);
    for (const QString &file : {path(QStringLiteral("new.txt")), existing}) {
        TraceLog log;
        QString error;
        ASSERT_TRUE(log.open(file, QStringLiteral("测试"), &error)) << qPrintable(error);
    }
    ::umask(mask);
    EXPECT_EQ(modeOf(path(QStringLiteral("new.txt"))), 0600);
    EXPECT_EQ(modeOf(existing), 0640);
}

// Bytes come in the chunks given, one chunk a read.
class ChunkPort : public SerialPort
{
public:
    void setPortName(const QString &) override {}
    QString portName() const override { return QStringLiteral("/dev/test"); }
    bool open(PortOpenError *error, QString *) override
    {
        *error = PortOpenError::None;
        return m_open = true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    bool output(const QByteArray &) override { return true; }
    int inBufferCount() override { return int(next.size()); }
    // The limit is ignored and the whole chunk is handed over. The exchange leaves next empty, so
    // the same bytes are not delivered twice.
    QByteArray input(int) override { return std::exchange(next, {}); }
    bool waitForInput(std::chrono::milliseconds) override { return false; }

    QByteArray next;

private:
    bool m_open = false;
};

// Frames that start with 'S' carry a secret at bytes 4 to 7.
class SecretAtFourDescriber : public FrameDescriber
{
public:
    QString title(const QByteArray &) const override { return QStringLiteral("测试帧"); }
    QStringList fields(const QByteArray &) const override { return {}; }
    std::vector<std::pair<int, int>> secretSpans(const QByteArray &frame) const override
    {
        // Both ends of a span count: 4 to 7 are four bytes.
        return frame.startsWith('S') ? std::vector<std::pair<int, int>>{{4, 7}} : std::vector<std::pair<int, int>>{};
    }
    QStringList replyNotes(const QByteArray &, const QByteArray &) const override { return {}; }
};

// The bytes of each read as the trace shows them, offsets left out.
QStringList tracedReads(const QString &trace)
{
    // A line that reports a read starts a new entry, and the hex lines after it are joined to that
    // entry without their offsets. Hex lines before the first read belong to what was sent and are
    // skipped.
    QStringList reads;
    for (const QString &line : trace.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("  收到 ")))
            reads << QString();
        else if (!reads.isEmpty() && line.startsWith(QStringLiteral("    0")))
            reads.last() = (reads.last() + line.section(QLatin1Char(':'), 1)).trimmed();
    }
    return reads;
}

// A line that echoes what it is sent: the passphrase it sends back is hidden as the frame's is,
// also when the passphrase is one byte value repeated (the runs of that byte that could be it).
TEST(TracingPortTest, HidesThePassphraseEchoedBack)
{
    // 0x53 is the letter S, so the describer marks bytes 4 to 7 of the first three frames as
    // secret. The fourth starts with 0x50 and has no secret, although it holds the same run of 4E.
    const QByteArray distinct = QByteArray::fromHex("530102031122334405");
    const QByteArray repeated = QByteArray::fromHex("53010203" "4E4E4E4E" "05");
    const QByteArray unset = QByteArray::fromHex("53010203" "FFFFFFFF" "05");
    const QByteArray open = QByteArray::fromHex("500102034E4E4E4E05"); // no secret in it
    struct Case
    {
        const char *name;
        std::vector<QByteArray> sent;  // before the reads, in order
        std::vector<QByteArray> reads;
        QStringList shown;
    };
    // With distinct bytes the echo is recognised by its content, even when it is split between two
    // reads. With a repeated byte the length decides: three times 4E is shown, four are hidden,
    // and of six all are hidden, because the secret could be any four of them. Once a frame
    // without a secret has been sent, the run is shown. FF is the filler of an unset passphrase
    // and stays visible.
    const std::vector<Case> cases = {
        {"distinct bytes echoed", {distinct}, {distinct}, {QStringLiteral("53 01 02 03 ** ** ** ** 05")}},
        {"distinct bytes across two reads", {distinct}, {QByteArray::fromHex("531122"), QByteArray::fromHex("334405")},
         {QStringLiteral("53 ** **"), QStringLiteral("** ** 05")}},
        {"one repeated byte echoed", {repeated}, {repeated}, {QStringLiteral("53 01 02 03 ** ** ** ** 05")}},
        {"a longer run hidden whole", {repeated}, {QByteArray::fromHex("4E4E4E4E4E4E07")}, {QStringLiteral("** ** ** ** ** ** 07")}},
        {"a run across two reads", {repeated}, {QByteArray::fromHex("074E4E"), QByteArray::fromHex("4E4E07")},
         {QStringLiteral("07 ** **"), QStringLiteral("** ** 07")}},
        {"a shorter run is no passphrase", {repeated}, {QByteArray::fromHex("4E4E4E074E07")}, {QStringLiteral("4E 4E 4E 07 4E 07")}},
        {"runs after a frame without a secret", {repeated, open}, {QByteArray::fromHex("4E4E4E4E")}, {QStringLiteral("4E 4E 4E 4E")}},
        {"no passphrase set (filler)", {unset}, {unset}, {QStringLiteral("53 01 02 03 FF FF FF FF 05")}},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.filePath(QString::fromLatin1(c.name));
        TraceLog log;
        QString error;
        ASSERT_TRUE(log.open(file, QStringLiteral("测试"), &error)) << qPrintable(error);
        ChunkPort port;
        const SecretAtFourDescriber describer;
        TracingPort traced(port, log, describer);
        PortOpenError openError;
        QString detail;
        ASSERT_TRUE(traced.open(&openError, &detail));
        for (const QByteArray &frame : c.sent)
            traced.output(frame);
        for (const QByteArray &bytes : c.reads) {
            port.next = bytes;
            // Hiding concerns the trace alone; the caller must get the real bytes.
            EXPECT_EQ(traced.input(int(bytes.size())), bytes) << "the bytes themselves pass unchanged";
        }
        log.close();
        QFile trace(file);
        ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
        EXPECT_EQ(tracedReads(QString::fromUtf8(trace.readAll())), c.shown);
    }
}

// A station asking an empty line: the first exchange in full, then one record that counts the
// repeats in place, so the trace stops growing; whatever breaks the run is written whole, the held
// beginning of an exchange included.
TEST(TracingPortTest, ARunOfUnansweredRepeatsIsOneRecordKeptUpToDate)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("trace.txt"));
    TraceLog log;
    QString error;
    ASSERT_TRUE(log.open(file, QStringLiteral("测试"), &error)) << qPrintable(error);
    ChunkPort port;
    const SecretAtFourDescriber describer;
    // Both frames start with 0x50, so the describer hides nothing in them. They differ in the last
    // byte, which is enough to make them different frames for the trace.
    const QByteArray query = QByteArray::fromHex("5001020304050607");
    const QByteArray other = QByteArray::fromHex("5001020304050608");
    const auto trace = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    {
        // The inner block ends the life of the tracing port before the trace is examined. Its end
        // is what writes out the exchange that is still held.
        TracingPort traced(port, log, describer);
        PortOpenError openError;
        QString detail;
        // One exchange; reply: what the device answers (nothing: silent); close: whether it ends.
        const auto exchange = [&](const QByteArray &frame, const QByteArray &reply = {}, bool close = true) {
            ASSERT_TRUE(traced.open(&openError, &detail));
            traced.output(frame);
            port.next = reply;
            // A silent exchange is open, send, count and close, with no read at all.
            if (traced.inBufferCount() > 0)
                traced.input(int(reply.size()));
            if (close)
                traced.close();
        };
        exchange(query);
        exchange(query);
        // The first exchange is written in full and the second creates the record of repeats. From
        // here on the file must not grow: 998 more raise the number from 1 to 999, and the size
        // stays the same although the number has more digits.
        const qint64 afterOneRepeat = QFileInfo(file).size();
        for (int n = 0; n < 998; ++n)
            exchange(query);
        EXPECT_EQ(QFileInfo(file).size(), afterOneRepeat) << "the repeats' record is written over in place";
        EXPECT_TRUE(trace().contains(QStringLiteral("同样的发送又重复了 999 次，都没有应答"))) << qPrintable(trace());

        exchange(query, QByteArray::fromHex("01")); // answered: written whole
        exchange(query);
        exchange(other);                            // another frame: written whole
        exchange(other);
        // This one repeats the frame before it but is never closed, so it cannot be counted as a
        // finished repeat and has to appear in full.
        exchange(other, {}, false);                 // held while it repeats, then the program ends
    }
    const QString text = trace();
    // Written in full are the first query, the answered one, the one after it, the first of the
    // other frame and the last, unfinished one: five sends and five opens. The last has no close,
    // so there are four of those. The runs of 999 and of 1 give the two records of repeats.
    EXPECT_EQ(text.count(QStringLiteral("  发送 8 字节")), 5) << qPrintable(text);
    EXPECT_EQ(text.count(QStringLiteral("  打开串口")), 5);
    EXPECT_EQ(text.count(QStringLiteral("  关闭串口")), 4);
    EXPECT_EQ(text.count(QStringLiteral("同样的发送又重复了")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("同样的发送又重复了 1 次")));
    EXPECT_TRUE(text.contains(QStringLiteral("  收到 1 字节")));
    // In order: the first run's count before the answered exchange, the last exchange at the end.
    EXPECT_LT(text.indexOf(QStringLiteral("999 次")), text.indexOf(QStringLiteral("  收到 1 字节")));
    EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("测试帧\n    0000: 50 01 02 03 04 05 06 08"))) << qPrintable(text.right(300));
}

} // namespace

int main(int argc, char *argv[])
{
    // The port's notifiers need the thread's event dispatcher, as in the programs.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // app is still alive here, so the tests run with an event dispatcher in the main thread.
    return RUN_ALL_TESTS();
}
