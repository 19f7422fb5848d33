#pragma once

// The one stream of events every use case reports through. A front end renders them: the window
// into the progress window, message boxes and its result line; gsmalarmctl into lines and an exit
// status; the station window into its verdict and counts. None of them decides what happens next.
#include "exchange/results.h"

#include <QString>

#include <variant>

namespace gsmalarm {

namespace event {

// A page write begins. A page whose table says so empties page 1's model and IMEI fields.
struct PageStarted { const PageSpec *page; };
// Values cannot be packed: nothing of the page is sent. Every refusal of the page at once, each
// with its control and rule; the front ends word them (refusalsMessage).
struct PackFailed { const PageSpec *page; PackRefusals refusals; };
// The port could not be opened; page is null for an identity query.
struct PortFailed { const PageSpec *page; QString port; PortOpenError error; QString detail; };
// The line went away in the middle of an exchange (a pulled adapter).
struct LineLost { const PageSpec *page; QString port; };
// Frame index (from 0) of count has gone out; page is null for the identity query.
struct FrameSent { const PageSpec *page; int index; int count; };
struct FrameAnswered { const PageSpec *page; int index; int count; };
// No (complete) reply within the wait: the write's failure message; the rest is not sent.
struct FrameUnanswered { const PageSpec *page; int index; int count; };
// The page's table shows the progress window after this reply (start: with its timer).
struct ProgressAsked { const PageSpec *page; bool start; };
// A page write has ended (before its values are saved).
struct PageDone { const PageSpec *page; WriteResult result; };
struct ValuesSaved { const PageSpec *page; };
struct SaveFailed { const PageSpec *page; QString problem; };
// A sequence of pages (the batch, several pages of the command line, one device at the station).
struct SequenceDone { SequenceResult result; };

// The identity query's progress bar, stepped by hand (1 to 13).
struct IdentityStep { int value; };
struct IdentityDone { IdentityResult result; };

// The production line.
struct WaitingForDevice { QString port; };
struct DeviceFound { qint64 sequence; QString imei; };
struct DeviceDone { StationRecord record; };
struct WaitingForRemoval { qint64 sequence; };
// What is on the line when it is not a device, or what the operator must fix; said once until
// something else happens.
struct LineNotice { QString message; };

// The port finder.
struct PortProbing { int index; int count; PortCandidate port; };
struct PortProbed { int index; int count; ProbeResult result; };

} // namespace event

using ExchangeEvent = std::variant<event::PageStarted, event::PackFailed, event::PortFailed, event::LineLost,
                                   event::FrameSent, event::FrameAnswered, event::FrameUnanswered,
                                   event::ProgressAsked, event::PageDone, event::ValuesSaved, event::SaveFailed,
                                   event::SequenceDone, event::IdentityStep, event::IdentityDone,
                                   event::WaitingForDevice, event::DeviceFound, event::DeviceDone,
                                   event::WaitingForRemoval, event::LineNotice, event::PortProbing,
                                   event::PortProbed>;

// Where a use case reports. Called on the thread that runs the use case, in order.
class EventSink
{
public:
    virtual ~EventSink() = default;
    virtual void report(const ExchangeEvent &event) = 0;
    // An event of one lane of a station that writes several devices at once; lane is the name the
    // operator gave the lane's port ("COM2", "/dev/ttyUSB1"). As report by default.
    virtual void reportOnLane(const QString &lane, const ExchangeEvent &event)
    {
        (void)lane;
        report(event);
    }
};

// Hears nothing: for a use case run inside another one that reports for itself.
class SilentSink : public EventSink
{
public:
    void report(const ExchangeEvent &) override {}
};

// For std::visit over an event with one lambda per kind of interest and a catch-all.
template<typename... Handlers>
struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};
template<typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace gsmalarm
