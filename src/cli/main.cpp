// gsmalarmctl: the settings tool's command line, for the production line and for scripts.
#include "cli/commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace gsmalarm;

namespace {

const char Usage[] =
    "用法 / usage:\n"
    "  gsmalarmctl frames PAGE [--store DIR]\n"
    "      print the frames a page's write would send, one line per frame, in hexadecimal\n"
    "      PAGE: 1 (identity query), 2-9, ring (ring control of relays 1-7)\n"
    "  gsmalarmctl query [--port PORT] [--store DIR] [--trace FILE]\n"
    "      ask the device for its model and IMEI (exit 0 answered, 1 not)\n"
    "  gsmalarmctl write PAGE... [--port PORT] [--store DIR] [--trace FILE]\n"
    "      write pages (2-9, ring) in the order given, with the stored values; one line per page\n"
    "      (exit 0 all answered, 1 any failed, 2 bad usage or a value that cannot be sent)\n"
    "  gsmalarmctl batch [--port PORT] [--store DIR] [--trace FILE]\n"
    "      write pages 2 to 7 one after another, as page 1's batch button does\n"
    "  gsmalarmctl ports [--store DIR] [--set COMn PATH]\n"
    "      show where COM1-COM6 lead and the serial ports present; --set changes the map\n"
    "  gsmalarmctl station [--pages LIST] [--port PORT] [--log FILE] [--store DIR] [--trace FILE] [--count N]\n"
    "      production line: wait for a device, write the pages (LIST, default 2-7) with the stored values,\n"
    "      print PASS or FAIL with its IMEI, append a CSV row to FILE, wait for the next device; Ctrl-C ends\n"
    "      (--count N: end after N devices; exit 0 all passed, 1 any failed)\n"
    "  gsmalarmctl export FILE [--store DIR]\n"
    "      write every stored value of pages 1-9 and the ring window to a settings profile (UTF-8 text)\n"
    "  gsmalarmctl import FILE [--store DIR]\n"
    "      read a settings profile into the store; nothing changes unless the whole file is valid\n"
    "  PORT: COM1-COM6 (through the map) or a device path; default: the COM port chosen on page 1\n"
    "  --trace FILE: append every frame sent and reply received, decoded, to FILE\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gsmalarmctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(GSMALARM_VERSION));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h")) {
        std::fputs(Usage, arguments.isEmpty() ? stderr : stdout);
        return arguments.isEmpty() ? ExitUsage : ExitOk;
    }
    const QString command = arguments.takeFirst();
    for (const CliCommand &entry : cliCommands()) {
        if (command == entry.name)
            return entry.run(arguments);
    }
    std::fprintf(stderr, "gsmalarmctl: unknown command '%s'\n%s", qPrintable(command), Usage);
    return ExitUsage;
}
