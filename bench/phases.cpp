// gsmalarm-bench phases: where start-up, a page switch and a write's bookkeeping spend their time,
// one step at a time (medians of several runs). For finding what to make faster; not in the table.
#include "bench.h"

#include "app/mainwindow.h"
#include "app/pageview.h"
#include "port/comportmap.h"
#include "port/qtserialport.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <stdlib.h>
#include <unistd.h>

namespace gsmalarm::bench {

namespace {

// Flushed after each line, so that results show up step by step even when the output goes to a
// pipe or a file, where it would otherwise be held back in a buffer.
void report(const char *what, const Sample &sample)
{
    std::printf("%-70s %9.3f ms  (%.3f-%.3f)\n", what, sample.median(), sample.min(), sample.max());
    std::fflush(stdout);
}

// For each run, calls prepare outside the clock and step inside it, both with the same run number,
// so a step can find what was prepared for it. Whatever step creates and destroys within its own
// body is part of the time.
Sample timeRuns(int runs, const std::function<void(int)> &prepare, const std::function<void(int)> &step)
{
    Sample sample;
    for (int run = 0; run < runs; ++run) {
        // An empty function, passed as {} by the callers, means that there is nothing to prepare;
        // calling it would throw.
        if (prepare)
            prepare(run);
        const SteadyClock::time_point start = SteadyClock::now();
        step(run);
        sample.add(millisecondsSince(start));
    }
    return sample;
}

// A window from its construction to its first paint (offscreen, the paint done in the show's
// events), and closed.
void showAndPaint()
{
    // A local object, so its destruction at the end of the function falls within the time that
    // runPhases reports for this step.
    MainWindow window;
    window.show();
    QApplication::processEvents();
    window.close();
}

// What the window does with pages 2-7 after its first paint, timed on its own: each panel built
// and given its values (the window does one an event).
Sample buildPanelsAfterPaint(int runs)
{
    // Declared outside the two lambdas because prepare builds the window and step uses it. The
    // time therefore holds the panels alone, without the window's construction and first paint.
    std::unique_ptr<MainWindow> window;
    const Sample sample = timeRuns(
        runs,
        [&](int) {
            // The new window is constructed before the assignment destroys the one from the run
            // before, so for a moment two exist. This is outside the clock.
            window = std::make_unique<MainWindow>();
            window->show();
            QApplication::processEvents();
        },
        [&](int) {
            for (int page = 2; page <= 7; ++page)
                window->panel(page);
        });
    window.reset();
    return sample;
}

} // namespace

// Times the store first, then the port, the window and its pages. MainWindow is given no folder,
// so GSMALARM_STORE_DIR must point at the wanted store before a window is constructed: the full
// one, then the largest, then the full one again. All of the folders lie in the temporary one and
// go with it.
int runPhases(int runs)
{
    QTemporaryDir temporary;
    const QString root = temporary.path();
    // A folder for each run number, /fresh-0, /fresh-1 and so on. A shared one would be empty for
    // the first run only, and the later runs would time reading instead of writing defaults.
    const auto fresh = [&](int run) { return root + QStringLiteral("/fresh-%1").arg(run); };
    const QString full = root + QStringLiteral("/full");
    qputenv("GSMALARM_STORE_DIR", QFile::encodeName(full));

    // A full store: every page's values written once.
    {
        SettingsStore store(full);
        store.prepare();
        for (const PageSpec *page : writablePages())
            loadPageValues(store, *page);
        loadPageValues(store, portPage());
        ComPortMap map;
        map.load(store);
    }

    report("presentSerialPorts() (the COM map panel's list)", timeRuns(runs, {}, [](int) { presentSerialPorts(); }));
    // Preparing the folder is done by a separate store object outside the clock, so the timed step
    // holds the construction of its own store and the loading.
    report("store: start-up load list into an empty folder (98 files written)",
           timeRuns(runs, [&](int run) { SettingsStore(fresh(run)).prepare(); },
                    [&](int run) {
                        SettingsStore store(fresh(run));
                        store.loadAll(mainWindowLoadList());
                    }));
    report("store: start-up load list from a full folder",
           timeRuns(runs, {}, [&](int) {
               // A new store object for each run, so nothing that an earlier object may have kept
               // in memory can shorten a later run.
               SettingsStore store(full);
               store.loadAll(mainWindowLoadList());
           }));
    report("store: page 9's load list (111 values, spelled Form6textN)",
           timeRuns(runs, {}, [&](int) {
               SettingsStore store(full);
               loadPageValues(store, adBoardPage());
           }));
    {
        SettingsStore store(full);
        // Loaded once beforehand, so that the step below times the saving alone.
        const ValueSet values = loadPageValues(store, adBoardPage()).value;
        report("store: page 9's save list (111 files, spelled form6textN)",
               timeRuns(runs, {}, [&](int) { savePageValues(store, adBoardPage(), values); }));
    }
    {
        SettingsStore store(full);
        // Entry i holds the values of batchPages()[i]; the timed loop pairs them again by index,
        // so both loops must go through the same list in the same order.
        std::vector<ValueSet> values;
        for (const PageSpec *page : batchPages())
            values.push_back(loadPageValues(store, *page).value);
        report("store: pages 2-7 save lists (the batch's saves)", timeRuns(runs, {}, [&](int) {
                   for (std::size_t index = 0; index < values.size(); ++index)
                       savePageValues(store, *batchPages()[index], values[index]);
               }));
    }

    // Opening and closing a port: a pseudo-terminal held open at the far end.
    {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master);
        ::unlockpt(master);
        const QString slave = QString::fromLocal8Bit(::ptsname(master));
        // With this descriptor open, the close in each run is not the last one on the slave side,
        // so the pseudo-terminal doesn't hang up between runs.
        const int held = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        QtSerialPort port;
        port.setPortName(slave);
        report("QtSerialPort open + close (pseudo-terminal)", timeRuns(runs, {}, [&](int) {
                   // The outcome is not looked at: a failed open would show only as an odd time.
                   PortOpenError error = PortOpenError::None;
                   QString detail;
                   port.open(&error, &detail);
                   port.close();
               }));
        ::close(held);
        ::close(master);
    }

    report("MainWindow constructed (full store)", timeRuns(runs, {}, [&](int) { MainWindow window; }));
    report("MainWindow constructed, shown and painted (full store)", timeRuns(runs, {}, [&](int) { showAndPaint(); }));
    report("pages 2-7's panels built after the first paint (full store)", buildPanelsAfterPaint(runs));
    {
        // The same with every text value at its largest (64 KB a file).
        const QString largest = root + QStringLiteral("/largest");
        // QFile::copy does not create folders, so the target must exist before the loop.
        QDir().mkpath(largest);
        for (const QString &name : QDir(full).entryList(QDir::Files))
            QFile::copy(full + QLatin1Char('/') + name, largest + QLatin1Char('/') + name);
        // Works on the copy, so the full store keeps its ordinary values for the tab and Form6
        // steps further down.
        fillToTheLargest(largest);
        qputenv("GSMALARM_STORE_DIR", QFile::encodeName(largest));
        report("store: pages 1-7's load lists, every text value at its largest", timeRuns(runs, {}, [&](int) {
                   SettingsStore store(largest);
                   for (const PageSpec *page : {&portPage(), &smsCommandsPage(), &dtmfPage(), &ringRelay8Page(), &relayOutputsPage(),
                                                &smsDataTransferPage(), &alarm1Page()})
                       loadPageValues(store, *page);
               }));
        report("MainWindow constructed (every text value at its largest)", timeRuns(runs, {}, [&](int) { MainWindow window; }));
        report("MainWindow constructed, shown and painted (largest)", timeRuns(runs, {}, [&](int) { showAndPaint(); }));
        report("pages 2-7's panels built after the first paint (largest)", buildPanelsAfterPaint(runs));
        // Set back before the next window is constructed, as the steps below are meant to run on
        // the ordinary values.
        qputenv("GSMALARM_STORE_DIR", QFile::encodeName(full));
    }
    {
        // One window serves all the tab steps, so its construction is in none of them, and a later
        // run meets whatever the earlier ones left in it.
        MainWindow window;
        window.show();
        QApplication::processEvents();
        // Tab indices start at 0, so tab 9 is index 8. Going back to index 0 outside the clock
        // makes each timed call a real change; setting the index that is already current would
        // signal nothing.
        report("tab 9: Form6 built and loaded", timeRuns(runs, [&](int) { window.tabBar()->setCurrentIndex(0); },
                                                          [&](int) { window.tabBar()->setCurrentIndex(8); }));
        report("tab 8: Form2 built and loaded", timeRuns(runs, [&](int) { window.tabBar()->setCurrentIndex(0); },
                                                          [&](int) { window.tabBar()->setCurrentIndex(7); }));
        report("tab 2 (a panel)", timeRuns(runs, [&](int) { window.tabBar()->setCurrentIndex(0); },
                                           [&](int) { window.tabBar()->setCurrentIndex(1); }));
        const PageSpec &page9 = adBoardPage();
        // Construction and destruction of the widget are both timed; its values are left out, as
        // they have a step of their own below.
        report("Form6 PageWidget alone (built, no values)", timeRuns(runs, {}, [&](int) {
                   PageWidget widget(page9.view, page9.settings);
               }));
        {
            // One widget for both steps: the first fills it in, so the second reads back a form
            // that holds the page's values.
            PageWidget widget(page9.view, page9.settings);
            SettingsStore store(full);
            const ValueSet values = loadPageValues(store, page9).value;
            report("Form6 setValues (111 values)", timeRuns(runs, {}, [&](int) { widget.setValues(values); }));
            report("Form6 values() (what a write reads)", timeRuns(runs, {}, [&](int) { widget.values(); }));
        }
        window.close();
    }
    qunsetenv("GSMALARM_STORE_DIR");
    return 0;
}

} // namespace gsmalarm::bench
