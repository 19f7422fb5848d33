// Any bytes as a profile, the one file people edit by hand: an import that fails leaves the store
// exactly as it was, and one that is accepted brings back every value it read, through an export
// and a second import alike.
#include "fuzzcheck.h"

#include "exchange/profile.h"
#include "store/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace gsmalarm;
using namespace gsmalarm::fuzz;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the test file can be written");
    require(file.write(bytes) == bytes.size(), "the test file is written whole");
}

// The store writes nothing in place: every value, journal and bookkeeping file is made under
// another name and renamed, so a folder whose entries did not change (its modification and change
// times, to the nanosecond on a memory file system) holds the same files as before. Two stats
// instead of reading every value's file keep the target at thousands of runs a second.
struct FolderStamp
{
    timespec modified{};
    timespec changed{};

    static FolderStamp of(const QString &folder)
    {
        struct stat info {};
        require(::stat(QFile::encodeName(folder).constData(), &info) == 0, "the store folder is there");
        return {info.st_mtim, info.st_ctim};
    }
    bool operator==(const FolderStamp &other) const
    {
        return modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
            && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // On a memory file system when there is one: an import syncs every file it writes.
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/profile_parser-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/profile_parser-XXXXXX"));
    require(folder.isValid(), "a temporary folder exists");
    static SettingsStore store(folder.filePath(QStringLiteral("store")));
    // The values the store holds: its defaults, then those of the last accepted import.
    static ProfileValues stored = [] {
        require(store.prepare(), "the store can be prepared");
        return readProfileValues(store).value; // every file written once
    }();

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ProfileParse parse = parseProfile(bytes);
    if (parse.ok()) {
        // What an export writes of the values read.
        const ProfileParse again = parseProfile(formatProfile(parse.values));
        require(again.ok(), "an export parses");
        require(again.values == parse.values, "an export round-trips every value");
    }
    // An accepted import of the values the store holds already was checked when they came first.
    if (parse.ok() && parse.values == stored)
        return 0;
    // The import writes and syncs files; the parser's own checks above run for every input.
    if (!slowCheckDue(qHash(bytes)))
        return 0;
    const QString input = folder.filePath(QStringLiteral("input.txt"));
    writeFile(input, bytes);
    const FolderStamp before = FolderStamp::of(store.folder());
    const ProfileResult imported = importProfile(store, input);
    require(imported.ok == parse.ok(), "the import accepts exactly what the parser accepts");

    if (!imported.ok) {
        require(!imported.message.isEmpty(), "a refused import says why");
        require(FolderStamp::of(store.folder()) == before, "a refused import leaves the store untouched");
        return 0;
    }
    stored = readProfileValues(store).value;
    require(stored == parse.values, "an accepted import stores every value as read");
    return 0;
}
