#pragma once

#include "link/serialport.h"
#include "pages/page.h"

#include <QString>

namespace gsmalarm {

class SettingsStore;

// What the user sees of a write. The window implements it (marshalling to its UI thread when the
// exchange runs on a worker thread); the command line prints; tests record.
class WriteFeedback
{
public:
    virtual ~WriteFeedback() = default;
    virtual void setWriteButtonEnabled(bool enabled) = 0;
    // Empties page 1's model and IMEI fields.
    virtual void clearIdentity() = 0;
    // Opens (or brings up) the progress window at its place; start = enable its timer.
    virtual void showProgress(bool start) = 0;
    // The fixed failure message box ("写入设置失败！"); returns when the user has closed it.
    virtual void showFailure(const QString &title, const QString &text) = 0;
    // Any other error (port cannot be opened, a value cannot be packed); returns when closed.
    virtual void showError(const QString &title, const QString &text) = 0;
};

enum class WriteOutcome {
    Answered,   // every frame answered
    Unanswered, // a frame got no (complete) reply within the poll limit
    PortError,  // the port could not be opened, or vanished during the exchange
    PackError,  // a value cannot be packed; nothing was sent
    NotSent,    // not tried: the production line was stopped before this page
};

// The log's word for an outcome: ok, no-reply, port-error, pack-error, not-sent.
QString outcomeToken(WriteOutcome outcome);

struct WriteResult
{
    WriteOutcome outcome = WriteOutcome::Answered;
    int framesTotal = 0; // the page's frames
    int framesSent = 0;
    int framesAnswered = 0;
    QString message; // the text shown for a port or pack error
    bool saved = true; // false when a store file could not be written
    QString saveProblem; // then: which value, where and why, in Chinese
};

// One short line for a write's outcome, as the command line, the station and its window show it.
QString outcomeText(const WriteResult &result);

// Failure message texts: a first line, then the three possible causes; lines joined by LF then CR.
QString failureMessageText(const QString &firstLine);
QString writeFailureTitle();
QString writeFailureText();

// One page write: disable the button, clear page 1's fields (unless the page says not to), open the
// port, send each frame and wait for its reply as the page says, show progress or the failure
// message, enable the button, save the page's values whether or not the device answered, close the
// port. portName is the device chosen on page 1 (resolved through the COM map).
WriteResult runWriteTransaction(const PageSpec &page, const ValueSet &values, const QString &portName,
                                SerialPort &port, Clock &clock, WriteFeedback &feedback, SettingsStore &store);

// The same exchange for frames packed by the caller, who keeps the values (the production line packs
// each device's frames once): no save step.
WriteResult writePackedFrames(const PageSpec &page, const std::vector<CommandFrame> &frames, const QString &portName,
                              SerialPort &port, Clock &clock, WriteFeedback &feedback);

} // namespace gsmalarm
