#pragma once

// What the use cases find out, as values: a page write's outcome, the identity verdict, a station's
// row, a port finder's answer. The events carry these; the front ends render them.
#include "pages/page.h"
#include "port/serialport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <vector>

namespace gsmalarm {

enum class WriteOutcome {
    Answered,   // every frame answered
    Unanswered, // a frame got no (complete) reply within the poll limit
    PortError,  // the port could not be opened, or vanished during the exchange
    PackError,  // a value cannot be packed; nothing was sent
    NotSent,    // not tried: stopped, or the port failed on an earlier page
};

struct WriteResult
{
    WriteOutcome outcome = WriteOutcome::Answered;
    int framesTotal = 0; // the page's frames
    int framesSent = 0;
    int framesAnswered = 0;
    QString message;     // the pack error (PackError), as the command line words it; why it was not sent (NotSent)
    PackRefusals refusals; // PackError: every value of the page that cannot be sent
    PortOpenError openError = PortOpenError::None; // why the port did not open (None: the line was lost)
    QString openDetail;  // who holds it, the group that may use it, the system's text
    bool saved = true;   // false when a store file could not be written
    QString saveProblem; // then: which value, where and why, in Chinese
};

// One page of a sequence and how it went.
struct PageOutcome
{
    const PageSpec *page = nullptr;
    WriteResult result;
};

struct SequenceResult
{
    std::vector<PageOutcome> pages; // every page asked for, in order; NotSent for those not tried
    std::chrono::milliseconds elapsed{0};

    bool allAnswered() const;
    bool anyPortError() const;
    bool anyUnpackable() const;
    bool anyUnanswered() const;
    bool allSaved() const;
    QString firstSaveProblem() const;
};

// What an identity query found on the line. Every correctly connected device shows the same IMEI,
// so the verdict tells a good link, not which device it is.
enum class IdentityVerdict {
    Correct,     // the identity reply of a correctly connected device
    Echo,        // our own query came back: a loop-back plug or an echoing line
    OtherNumber, // an identity reply with another number: another device, a wrong port or cable
    OtherReply,  // an answer of another shape, or junk
    NoAnswer,    // nothing came back within the wait
    PortFailure, // the port could not be opened, or was lost while asking
};

// The verdict on the bytes an identity query received (NoAnswer for none).
IdentityVerdict identityVerdict(const QByteArray &reply);

struct IdentityResult
{
    IdentityVerdict verdict = IdentityVerdict::NoAnswer;
    QString port;
    QString model;    // what page 1's model field shows, when something answered
    QString imei;     // what page 1's IMEI field shows, when something answered
    QByteArray reply; // the bytes read
    PortOpenError openError = PortOpenError::None; // PortFailure: why it did not open (None: lost)
    QString openDetail;

    bool answered() const { return verdict != IdentityVerdict::NoAnswer && verdict != IdentityVerdict::PortFailure; }
    bool correct() const { return verdict == IdentityVerdict::Correct; }
};

// The production line's row for one device.
struct StationRecord
{
    qint64 sequence = 0;     // the device's number in the log (continued across runs)
    QDateTime time;          // when the device was found
    QString imei;            // the identity it answered with
    std::vector<const PageSpec *> pages;
    std::vector<WriteOutcome> outcomes; // one per page
    QString valuesHash;      // SHA-256 of the frames sent to the device, passphrase masked, hex
    std::chrono::milliseconds duration{0}; // from the identity reply to the last page's end
    QDateTime finished;      // when its last page ended
    QString failure;         // why it failed: the first page not answered and what happened; empty for PASS
    QString port;            // the port it was written on, as the operator named it ("COM2" or the path)

    bool passed() const;
    // device,time,imei,result,pages,page_results,values_sha256,port
    // withPort false: without the last column, for a log begun before lanes had ports.
    QString csvRow(bool withPort = true) const;
    static QString csvHeader();
    // The header of logs begun before that: without the port column.
    static QString csvHeaderWithoutPort();
};

// A port worth asking: a serial port present on this machine, or a path a COM option leads to.
struct PortCandidate
{
    QString path;
    QList<int> comNumbers; // the COM options (1..6) whose map entry leads here
    QString adapter;       // what is known of the adapter (maker, serial number); empty for a plain path

    // "COM2 -> /dev/ttyUSB0（FT232R USB UART，FTDI，序列号 A50285BI）"
    QString label() const;
};

enum class ProbeOutcome {
    Device,       // a well-formed identity reply showing the IMEI of a correctly connected device
    OtherNumber,  // a well-formed identity reply with another number: a wrong port or cable
    Echo,         // our own query came back: a loop-back plug, or a modem echoing, not the device
    OtherReply,   // an answer of another shape: another device or a wrong cable
    Silent,       // opened, asked, no answer within the identity query's wait
    Busy,         // another program holds the port; not touched
    Missing,      // nothing at that path
    NotPermitted, // we may not open it
    NotOpened,    // could not be opened for another reason (not a serial port, ...)
    LineLost,     // opened, then lost while asking (an adapter pulled out)
};

struct ProbeResult
{
    PortCandidate port;
    ProbeOutcome outcome = ProbeOutcome::Silent;
    QString model;     // what page 1's model field would show (answered ports)
    QString imei;      // what page 1's IMEI field would show (answered ports)
    QByteArray reply;  // the bytes read
    QString detail;    // who holds a busy port, the group that may use it, the open error

    bool answered() const
    {
        return outcome == ProbeOutcome::Device || outcome == ProbeOutcome::OtherNumber || outcome == ProbeOutcome::Echo
            || outcome == ProbeOutcome::OtherReply;
    }
    // One line for a list: what happened at this port, in Chinese.
    QString summary() const;
};

// The finder's answer for one port, from the identity query's result.
ProbeOutcome probeOutcome(const IdentityResult &identity);

} // namespace gsmalarm
