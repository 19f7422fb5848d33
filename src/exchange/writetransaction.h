#pragma once

// Writing pages to the device: one page (the write transaction), and a sequence of pages (the batch
// of pages 2 to 7, several pages from the command line, one device at the station).
#include "exchange/events.h"
#include "frame/commandframe.h"
#include "pages/page.h"
#include "port/serialport.h"
#include "store/settingsstore.h"
#include "store/values.h"

#include <QString>

#include <chrono>
#include <functional>
#include <vector>

namespace gsmalarm {


// What every use case runs over: the port (already resolved to a device path), the clock it waits
// by, where it reports, and a stop that is asked between steps.
struct ExchangeContext
{
    SerialPort &port;
    Clock &clock;
    EventSink &events;
    QString portName;
    std::function<bool()> stopRequested = {};

    bool stopped() const { return stopRequested && stopRequested(); }
};

// The pause after each page of the batch, so that the device has taken one page before the next.
inline constexpr std::chrono::milliseconds BatchPause{50};

// A page and the values to send.
struct PageWrite
{
    const PageSpec *page = nullptr;
    ValueSet values;
};

// One page write: pack every frame (a value that cannot be sent stops the write before the device
// has seen any of it), open the port, send each frame and wait for its reply as the page's table
// says, then close the port.
WriteResult writePage(const PageWrite &write, ExchangeContext &context);

// Saves the values of a page written, whether or not the device answered, and reports it.
bool saveWrittenValues(const PageWrite &write, SettingsStore &store, EventSink &events, WriteResult *result);

struct SequenceOptions
{
    std::chrono::milliseconds pauseAfterEach{0};
    // Where the values are saved after each page; none: nothing is saved.
    SettingsStore *saveTo = nullptr;
};

// Writes the pages in order, pausing after each. Without a port the other pages cannot be written
// either: after a port that does not open or a line that is lost, and after a stop, the rest are
// not sent (NotSent). Ends with SequenceDone.
SequenceResult writePages(const std::vector<PageWrite> &writes, const SequenceOptions &options, ExchangeContext &context);

// The batch of pages 2 to 7 as page 1's batch button writes it.
SequenceResult writeBatch(const std::vector<PageWrite> &writes, SettingsStore *saveTo, ExchangeContext &context);

// The values of pages as the store holds them, for a sequence, with the first value file that
// could not be read.
SettingsStore::Loaded<std::vector<PageWrite>> storedPageWrites(SettingsStore &store, const std::vector<const PageSpec *> &pages);

} // namespace gsmalarm
