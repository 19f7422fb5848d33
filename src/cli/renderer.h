#pragma once

#include "exchange/events.h"

namespace gsmalarm {

// What gsmalarmctl shows of a use case's events: each message box as its title and its lines on
// standard error, one line per page on standard output, the identity found, the station's devices
// and the port finder's ports. It decides nothing: the exit status comes from the results.
class TerminalRenderer : public EventSink
{
public:
    // The station prints one line per page and device; a page's message boxes would repeat for
    // every device, so it leaves them out.
    enum class Boxes { Shown, LeftOut };
    // A lost line's advice names what to write again: the page, or pages 2-7 for the batch.
    enum class Job { Pages, Batch };

    explicit TerminalRenderer(Boxes boxes = Boxes::Shown, Job job = Job::Pages) : m_boxes(boxes), m_job(job) {}

    void report(const ExchangeEvent &event) override;
    // Each line of a lane's event starts with its port: "[COM2] PASS  第 18 台 …".
    void reportOnLane(const QString &lane, const ExchangeEvent &event) override;

private:
    void box(const QString &title, const QString &text) const;
    void line(const QString &text) const;
    void error(const QString &text) const;

    Boxes m_boxes;
    Job m_job;
    QString m_lane; // "[COM2] " while a lane's event is shown
};

} // namespace gsmalarm
