// Any bytes as a profile, the one file people edit by hand: an import that fails leaves the store
// exactly as it was, and one that is accepted brings back every value it read, through an export
// and a second import alike.
#include "fuzzcheck.h"

#include "exchange/profile.h"
#include "store/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

using namespace gsmalarm;
using namespace gsmalarm::fuzz;

namespace {

// The values' files by name (the store's own bookkeeping aside).
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(QLatin1String(".gsmalarm-")) && name != QLatin1String(".gsmalarm-journal"))
            continue;
        QFile file(QDir(folder).filePath(name));
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the test file can be written");
    require(file.write(bytes) == bytes.size(), "the test file is written whole");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // On a memory file system when there is one: an import syncs every file it writes.
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/profile_parser-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/profile_parser-XXXXXX"));
    require(folder.isValid(), "a temporary folder exists");
    static SettingsStore store(folder.filePath(QStringLiteral("store")));
    static const bool prepared = [] {
        require(store.prepare(), "the store can be prepared");
        readProfileValues(store); // every file written once
        return true;
    }();
    Q_UNUSED(prepared);

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString input = folder.filePath(QStringLiteral("input.txt"));
    writeFile(input, bytes);
    const ProfileParse parse = parseProfile(bytes);
    const QMap<QString, QByteArray> before = snapshot(store.folder());
    const ProfileResult imported = importProfile(store, input);
    require(imported.ok == parse.ok(), "the import accepts exactly what the parser accepts");

    if (!imported.ok) {
        require(!imported.message.isEmpty(), "a refused import says why");
        require(snapshot(store.folder()) == before, "a refused import leaves the store untouched");
        return 0;
    }
    require(readProfileValues(store) == parse.values, "an accepted import stores every value as read");
    const QString exported = folder.filePath(QStringLiteral("exported.txt"));
    require(exportProfile(store, exported).ok, "the store exports");
    QFile file(exported);
    require(file.open(QIODevice::ReadOnly), "the export can be read");
    const ProfileParse again = parseProfile(file.readAll());
    require(again.ok(), "an export parses");
    require(again.values == parse.values, "an export round-trips every value");
    return 0;
}
