#pragma once

#include "store/settingsstore.h"
#include "store/values.h"
#include "work/worker.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace gsmalarm {

struct PageSpec;

// A page's stored values, read on a thread of their own before the page is shown and kept for as
// long as nothing in the store's folder changes (no file added, removed, resized or touched): the
// page then shows them instead of reading and decoding every file on the window's thread. Any
// change in the folder, or a file that could not be read, sends the page back to reading the store
// itself, as it always did.
class ValuesAhead
{
public:
    explicit ValuesAhead(const PageSpec &page) : m_page(page) {}
    ValuesAhead(const ValuesAhead &) = delete;
    ValuesAhead &operator=(const ValuesAhead &) = delete;

    // Starts a read on its own thread, unless one is under way or the values kept are still good.
    void readAhead(const QString &folder);
    // The page's values as a load from the store would give them now, when what was read ahead
    // still holds (a read under way is waited for); nothing otherwise.
    std::optional<ValueSet> take(const QString &folder);
    // Values just loaded on the window's thread, between two looks at the folder: kept when the
    // folder did not change in between and every file could be read.
    void keep(const QByteArray &stampBefore, const ValueSet &values, bool readFailed, const QString &folder);

    // Every file of the folder (but the lock) by name, size, modification and change times.
    static QByteArray folderStamp(const QString &folder);

private:
    struct Kept
    {
        QByteArray stamp;
        ValueSet values;
    };
    static std::optional<Kept> read(const PageSpec &page, const QString &folder);
    void settle();

    const PageSpec &m_page;
    ResultWorker<std::optional<Kept>> m_reading{QStringLiteral("values ahead")};
    std::optional<Kept> m_kept;
};

} // namespace gsmalarm
