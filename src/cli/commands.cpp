#include "cli/commands.h"
#include "cli/linkcommands.h"
#include "cli/productioncommands.h"

#include "frame/commandframe.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <cstdio>

namespace gsmalarm {

void printLine(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void printError(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

bool takeOption(QStringList &arguments, const QString &name, std::optional<QString> *value)
{
    const qsizetype index = arguments.indexOf(name);
    if (index < 0)
        return true;
    if (index + 1 >= arguments.size()) {
        printError(QStringLiteral("gsmalarmctl: %1 needs a value").arg(name));
        return false;
    }
    *value = arguments.at(index + 1);
    arguments.remove(index, 2);
    return true;
}

SettingsStore openStore(const std::optional<QString> &folder)
{
    SettingsStore store(folder.value_or(SettingsStore::defaultFolder()));
    if (!store.prepare())
        printError(QStringLiteral("警告：设置文件夹 %1 无法使用，以下使用出厂默认值，设置不能保存。").arg(store.folder()));
    return store;
}

int runFrames(QStringList arguments)
{
    std::optional<QString> storeFolder;
    if (!takeOption(arguments, QStringLiteral("--store"), &storeFolder))
        return ExitUsage;
    if (arguments.size() != 1) {
        printError(QStringLiteral("usage: gsmalarmctl frames PAGE [--store DIR]   (PAGE: 1-9 or ring)"));
        return ExitUsage;
    }
    const QString id = arguments.first();
    if (id == QLatin1String("1")) {
        printLine(identityQueryFrame().toHex());
        return ExitOk;
    }
    const PageSpec *page = pageById(id);
    if (!page) {
        printError(QStringLiteral("gsmalarmctl: unknown page '%1' (PAGE: 1-9 or ring)").arg(id));
        return ExitUsage;
    }
    SettingsStore store = openStore(storeFolder);
    const ValueSet values = loadPageValues(store, *page);
    std::vector<CommandFrame> frames;
    if (const PackResult error = packPage(*page, values, &frames)) {
        printError(error->message());
        return ExitUsage;
    }
    for (const CommandFrame &frame : frames)
        printLine(frame.toHex());
    return ExitOk;
}

const std::vector<CliCommand> &cliCommands()
{
    static const std::vector<CliCommand> commands = {
        {"frames", runFrames},
        {"query", runQuery},
        {"write", runWrite},
        {"batch", runBatch},
        {"ports", runPorts},
        {"export", runExport},
        {"import", runImport},
        {"station", runStation},
    };
    return commands;
}

} // namespace gsmalarm
