// The simulated device's framing and replies, without a pseudo-terminal; and its options.
#include "sim/simdevice.h"
#include "sim/simoptions.h"

#include "frame/commandframe.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace gsmalarm;
using namespace gsmalarm::sim;

namespace {

// The length must be at least 8: seven header bytes at 0 to 6 and the code at 7. Byte 8 is set
// only if the frame has one, as an 8-byte frame ends with its code. What isn't set stays 0xFF.
QByteArray frameOf(std::uint8_t code, int length, std::uint8_t byte8 = 0xFF)
{
    QByteArray frame(length, char(0xFF));
    // Seven bytes replace seven, so the frame keeps its length.
    frame.replace(0, 7, QByteArray("COMSMSA"));
    frame[7] = char(code);
    if (length > 8)
        frame[8] = char(byte8);
    return frame;
}

// A device whose replies are collected as they are due.
struct Bench
{
    // The given options are copied into the member, so a temporary will do as argument. The
    // device's output function captures this, so a Bench must stay where it was built. It reports
    // every byte as written, which means the device never meets a short write here.
    explicit Bench(const Options &given)
        : options(given), log(nullptr, nullptr), device(options, log, [this](const QByteArray &bytes) {
              sent += bytes;
              return bytes.size();
          })
    {
        log.keepLines(&lines);
    }
    QByteArray feed(const std::vector<QByteArray> &chunks)
    {
        for (const QByteArray &chunk : chunks)
            device.receive(chunk);
        // Receiving only queues the replies; they go out in this call. It comes once, after the
        // last chunk, and does not wait for replies that fall due later.
        device.sendDue();
        return sent;
    }

    Options options; // the device keeps a reference
    QStringList lines;
    Log log;
    QByteArray sent;
    // Last on purpose: members are built in the order of declaration, and the device needs
    // options, log and sent to exist before it and to outlive it.
    Device device;
};

TEST(SimulatedDevice, FramesWhatArrivesAndAnswersEachFrame)
{
    const QByteArray page6 = frameOf(0x36, 19);
    // Both frames carry code 0x99 and differ in length, so the device can find the end of the
    // first only from byte 8: number 1 means 250 bytes, number 2 means 249. Sent as one chunk, a
    // wrong cut would spoil both.
    const QByteArray page9a = frameOf(0x99, 250, 0x01);
    const QByteArray page9b = frameOf(0x99, 249, 0x02);
    struct Case
    {
        const char *name;
        std::vector<QByteArray> chunks;
        QByteArray reply;
        const char *logged; // a line the log must hold
    };
    // The three pieces hold bytes 0 to 2, 3 to 11 and 12 to 18, so the first cut falls inside the
    // header and the second after the code. The noise is given with its size because a C string
    // would end at its leading zero byte. Half a frame gets no reply and names no log line.
    const std::vector<Case> cases = {
        {"identity query", {identityQueryFrame().bytes()}, QByteArray::fromHex("123456789055559999") + "SIM-1.0", "RX 0x31 8 bytes"},
        {"a frame in three pieces", {page6.left(3), page6.mid(3, 9), page6.mid(12)}, QByteArray(1, 0x36), "RX 0x36 19 bytes"},
        {"noise before the header", {QByteArray("\x00\x7F", 2) + page6}, QByteArray(1, 0x36), "SKIP 2 bytes before a header"},
        {"an unknown code, then a frame", {frameOf(0x77, 8) + page6}, QByteArray(1, 0x36), "UNKNOWN command code 0x77"},
        {"page 9's two frames, told apart by number", {page9a + page9b}, page9a + page9b, "RX 0x99 249 bytes"},
        {"half a frame", {page6.left(12)}, {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each case, so bytes left waiting by one can't join the next one's
        // frame.
        Bench bench{Options{}};
        EXPECT_EQ(bench.feed(c.chunks).toHex(), c.reply.toHex());
        if (c.logged) {
            EXPECT_TRUE(bench.lines.join(QLatin1Char('\n')).contains(QLatin1String(c.logged))) << qPrintable(bench.lines.join('\n'));
        }
    }
}

TEST(SimulatedDevice, MisbehavesAsItsOptionsSay)
{
    const QByteArray page6 = frameOf(0x36, 19);
    struct Case
    {
        const char *name;
        QStringList arguments;
        QByteArray frame;
        QByteArray reply;
    };
    // Page 6's reply is the single byte 0x36, so short by one leaves nothing, and garbage puts
    // three bytes before it and two after. An identity replaces the whole reply, while an IMEI
    // replaces only the nine bytes before the "SIM-1.0" text. Echo returns the frame alone,
    // without the usual reply.
    const std::vector<Case> cases = {
        {"silent for one code", {"--silent", "0x36"}, page6, {}},
        {"silent for all", {"--silent=all"}, identityQueryFrame().bytes(), {}},
        {"short by one", {"--short", "0x36:1"}, page6, {}},
        {"another identity", {"--identity", "0102"}, identityQueryFrame().bytes(), QByteArray::fromHex("0102")},
        {"another IMEI", {"--imei=860000000000000011"}, identityQueryFrame().bytes(), QByteArray::fromHex("860000000000000011") + "SIM-1.0"},
        {"garbage around", {"--garbage"}, page6, QByteArray::fromHex("A55A0036FE01")},
        {"echo", {"--echo"}, page6, page6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        // No value means the options were read and the program should go on; a value is an exit
        // code.
        ASSERT_FALSE(parseOptions(c.arguments, &options).has_value());
        Bench bench(options);
        EXPECT_EQ(bench.feed({c.frame}).toHex(), c.reply.toHex());
    }
}

TEST(SimulatedDeviceOptions, BothSpellingsRepeatsAndBadValues)
{
    Options spaced;
    ASSERT_FALSE(parseOptions({"--late", "0x33:400", "--silent", "0x36", "--silent", "0x37", "--link", "/tmp/x"}, &spaced).has_value());
    Options joined;
    ASSERT_FALSE(parseOptions({"--late=0x33:400", "--silent=0x36", "--silent=0x37", "--link=/tmp/x"}, &joined).has_value());
    for (const Options *options : {&spaced, &joined}) {
        EXPECT_EQ(options->link, QStringLiteral("/tmp/x"));
        EXPECT_EQ(options->behaviourFor(0x33).lateMs, 400);
        EXPECT_TRUE(options->behaviourFor(0x36).silent);
        // A repeated option adds to the earlier one: 0x37 joins 0x36 and doesn't replace it.
        EXPECT_TRUE(options->behaviourFor(0x37).silent);
        EXPECT_FALSE(options->behaviourFor(0x35).silent);
    }
    // Several devices: one log per link, or none.
    Options lanes;
    ASSERT_FALSE(parseOptions({"--link", "/tmp/a", "--log", "/tmp/a.log", "--link", "/tmp/b", "--log", "/tmp/b.log"}, &lanes).has_value());
    EXPECT_EQ(lanes.links, (QStringList{"/tmp/a", "/tmp/b"}));
    EXPECT_EQ(lanes.logPaths, (QStringList{"/tmp/a.log", "/tmp/b.log"}));
    ASSERT_FALSE(parseOptions({"--link", "/tmp/a", "--link", "/tmp/b"}, &lanes).has_value());
    for (const char *done : {"--help", "-h", "--version"}) {
        Options options;
        EXPECT_EQ(parseOptions({QString::fromLatin1(done)}, &options), std::optional<int>(0)) << done;
    }
    // Among these, 0x100 is one more than a command byte can hold. The last two rows break the
    // rule on logs from either side: two links with one log, and two logs without two links.
    for (const QStringList &bad : {QStringList{"--late", "0x33"}, QStringList{"--imei", "123"}, QStringList{"--silent", "0x100"},
                                   QStringList{"--chatter", "0"}, QStringList{"--nonsense"}, QStringList{"stray"},
                                   QStringList{"--link", "/tmp/a", "--link", "/tmp/b", "--log", "/tmp/a.log"},
                                   QStringList{"--log", "/tmp/a.log", "--log", "/tmp/b.log"}}) {
        SCOPED_TRACE(qPrintable(bad.join(' ')));
        Options options;
        EXPECT_EQ(parseOptions(bad, &options), std::optional<int>(2));
    }
}

} // namespace

// Its own main, so that a QCoreApplication exists for the whole run.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gsmalarm-sim"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
