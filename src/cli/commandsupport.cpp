// What every command of gsmalarmctl shares with the owner's card, which runs in a program of its
// own (cli/cardprinting.cpp): the output, the settings folder and its option.
#include "cli/commands.h"
#include "text/text.h"

#include "store/settingsstore.h"

#include <QFileInfo>

#include <atomic>
#include <cstdio>

namespace gsmalarm {

namespace {

std::atomic<bool> outputLost{false};

} // namespace

void printLine(const QString &line)
{
    // A closed pipe (the terminal of `| tee` gone) must not end a command before its work is
    // safe: SIGPIPE is ignored, and a failed write only means that nobody is reading.
    if (std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout) < 0 || std::fflush(stdout) != 0)
        outputLost = true;
}

bool standardOutputLost()
{
    return outputLost;
}

void printError(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

SettingsStore openStore(const std::optional<QString> &folder, StoreAccess access)
{
    SettingsStore store(folder.value_or(SettingsStore::defaultFolder()));
    store.setReadOnly(access == StoreAccess::ReadOnly);
    if (!store.prepare()) {
        if (store.isReadOnly() && !QFileInfo::exists(store.folder()))
            printError(Text::tr("警告：设置文件夹 %1 不存在，以下使用出厂默认值。").arg(store.folder()));
        else
            printError(Text::tr("警告：设置文件夹 %1 无法使用，以下使用出厂默认值，设置不能保存。").arg(store.folder()));
    }
    return store;
}

bool storedValuesRead(const std::optional<SettingsStore::Failure> &unreadable)
{
    if (!unreadable)
        return true;
    printError(Text::tr("错误：") + SettingsStore::readFailureMessage(*unreadable));
    return false;
}

OptionSpec storeOption()
{
    return {QStringLiteral("store"), QStringLiteral("DIR"),
            Help::english("the settings folder (default: $GSMALARM_STORE_DIR, else\n"
                          "$XDG_DATA_HOME/woclc8g66, usually ~/.local/share/woclc8g66)")};
}

} // namespace gsmalarm
