// A helper for the store's fault tests, run as its own process so that it can be killed or run as
// another user.
//   store_saver loop DIR       saves every value of a small page round after round, forever; prints
//                              "saving" once the first round has begun
//   store_saver readonly DIR   loads and saves in a folder it may not write; prints what happened
#include "store/settingsstore.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>

using namespace gsmalarm;

namespace {

// Large enough that a write in place would be seen half done.
QString textOf(int key, qint64 round)
{
    return QStringLiteral("K%1 第%2轮 ").arg(key).arg(round) + QString(6000, QLatin1Char('x')) + QStringLiteral(" 完");
}

int loop(const QString &folder)
{
    SettingsStore store(folder);
    if (!store.prepare())
        return 1;
    for (qint64 round = 1;; ++round) {
        for (int key = 0; key < 8; ++key)
            store.save(QStringLiteral("K%1").arg(key), ValueKind::Text, textOf(key, round));
        store.save(QStringLiteral("Option1"), ValueKind::Option, round % 2 ? QStringLiteral("True") : QStringLiteral("False"));
        store.save(QStringLiteral("Check1"), ValueKind::Check, round % 2 ? QStringLiteral("1") : QStringLiteral("0"));
        if (round == 1) {
            std::puts("saving");
            std::fflush(stdout);
        }
    }
}

int readOnly(const QString &folder)
{
    SettingsStore store(folder);
    std::printf("prepare %d\n", store.prepare());
    std::printf("writable %d\n", QFileInfo(folder).isWritable());
    std::printf("load %s\n", qPrintable(store.load(QStringLiteral("Stored"), ValueKind::Text, QStringLiteral("default")).value));
    std::printf("load-missing %s\n", qPrintable(store.load(QStringLiteral("Missing"), ValueKind::Text, QStringLiteral("default")).value));
    std::printf("save %d\n", store.save(QStringLiteral("Stored"), ValueKind::Text, QStringLiteral("new")).ok());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "loop") == 0)
        return loop(QFile::decodeName(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "readonly") == 0)
        return readOnly(QFile::decodeName(argv[2]));
    std::fputs("usage: store_saver loop|readonly DIR\n", stderr);
    return 2;
}
