// gsmalarmctl ports --find [--use]: which port leads to the device.
#include "cli/findports.h"
#include "text/text.h"

#include "cli/commands.h"
#include "cli/renderer.h"
#include "port/comportmap.h"
#include "port/qtserialport.h"
#include "pages/pages.h"
#include "exchange/portfinder.h"
#include "store/settingsstore.h"

#include <csignal>

namespace gsmalarm {

namespace {

// The shell convention for a program ended by a signal: 128 plus the signal's number, and SIGINT
// is 2.
constexpr int ExitInterrupted = 130;

// Set by the signal handler and polled by the finder's stop check; volatile sig_atomic_t is a type
// that a handler may write.
volatile std::sig_atomic_t interrupted = 0;

// Ctrl-C ends the search at once, every port asked closed as always; a second one ends the program
// at once.
void interruptSearch(int signal)
{
    // The handler only sets the flag, as little else is allowed in one. Restoring the default
    // action is what lets the next Ctrl-C end the program.
    interrupted = 1;
    std::signal(signal, SIG_DFL);
}

} // namespace

int findPorts(SettingsStore &store, bool use, bool comOnly)
{
    ComPortMap map;
    map.load(store);
    // With comOnly the list of present ports is left empty, so the candidates come from the map
    // alone.
    const std::vector<PortCandidate> candidates =
        portCandidates(map, comOnly ? std::vector<SerialPortDescription>{} : presentSerialPorts());
    SystemClock clock;
    PortFinder finder([] { return std::make_unique<QtSerialPort>(); }, clock);
    TerminalRenderer renderer;
    // Cleared before the handler is installed: the other way round, a Ctrl-C arriving in between
    // would be lost.
    interrupted = 0;
    finder.setStopCheck([] { return interrupted != 0; });
    std::signal(SIGINT, interruptSearch);
    const std::vector<ProbeResult> results = finder.run(candidates, renderer);
    std::signal(SIGINT, SIG_DFL);
    // Tested before the devices are counted, because a search cut short may show one device while
    // a port not yet asked leads to another.
    if (finder.stopRequested()) {
        printLine(Text::tr("已停止：问了 %1 个串口（共 %2 个），没有选用任何串口。")
                      .arg(results.size())
                      .arg(candidates.size()));
        return ExitInterrupted;
    }
    // These pointers lead into results, which must stay alive and unchanged while they are used.
    const std::vector<const ProbeResult *> devices = devicesFound(results);

    if (devices.empty()) {
        printLine(Text::tr("没有找到报警器。请检查报警器已起动（LED0亮）、串口电缆已接好，"
                                 "USB转串口线插上后再试。"));
        return ExitFailed;
    }
    if (devices.size() > 1) {
        QStringList where;
        for (const ProbeResult *device : devices)
            where << device->port.path;
        printLine(Text::tr("找到 %1 台报警器（%2），没有选用任何串口：只接一台再查找，"
                                 "或用 gsmalarmctl ports --set COMn PATH 自己选。")
                      .arg(devices.size())
                      .arg(where.join(Text::tr("、"))));
        return ExitSeveralDevices;
    }
    const ProbeResult &device = *devices.front();
    const int current = choosePortNumber(loadPageValues(store, portPage()).value, 1);
    const PortChoice choice = choosePortFor(device, results, map, current);
    const QString target = choice.mapChanged
        ? Text::tr("%1（并把 %1 对应到 %2）").arg(ComPortMap::comName(choice.comNumber), choice.path)
        : Text::tr("%1（%2）").arg(ComPortMap::comName(choice.comNumber), choice.path);
    // Without --use runPorts opened the store read-only, so the function must return before
    // savePortChoice.
    if (!use) {
        printLine(Text::tr("找到 1 台报警器：%1。用 gsmalarmctl ports --find --use 选用 %2。")
                      .arg(device.port.path, target));
        return ExitOk;
    }
    QString failure;
    if (!savePortChoice(store, choice, &failure)) {
        printError(Text::tr("无法保存串口选择：%1").arg(failure));
        return ExitFailed;
    }
    printLine(Text::tr("找到 1 台报警器：%1，已选用 %2。").arg(device.port.path, target));
    return ExitOk;
}

} // namespace gsmalarm
