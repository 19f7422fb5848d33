#pragma once

#include "store/values.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace gsmalarm {

// The folder of one-value files. Each value lives in "<key>.cck": its line in GBK (written as
// GB18030, a superset, so that no character is lost), ended by CR LF. Keys are matched without
// regard to letter case. Every load reads from disk afresh; the store keeps nothing in memory
// between calls. Use one store object from one thread at a time (each thread makes its own).
class SettingsStore
{
public:
    explicit SettingsStore(QString folder = defaultFolder());

    // GSMALARM_STORE_DIR when set; on Windows "\woclc8g66"; elsewhere the per-user data folder.
    static QString defaultFolder();

    QString folder() const { return m_folder; }

    // Creates the folder when nothing of that name exists. False when the folder cannot be used
    // (a file holds its name, or it cannot be created); loads then give the defaults.
    bool prepare();

    // The stored value in its in-memory form. A missing file is first written with the default;
    // a file that is empty, unreadable or does not convert is reset to the default and rewritten.
    QString load(const QString &key, ValueKind kind, const QString &defaultValue);

    // Replaces the file's content atomically (temporary file, then rename). False on failure,
    // with the old file untouched and lastFailure() saying which value and why.
    bool save(const QString &key, ValueKind kind, const QString &value);

    struct Failure
    {
        QString key;
        QString path;
        QString reason; // in Chinese, e.g. "磁盘已满"
        // "设置 Text47 未能保存（…/Text47.cck：磁盘已满），文件保持原来的内容。"; label names the value
        // as the user knows it, when the caller knows it.
        QString message(const QString &label = {}) const;
    };
    // The first save that failed since the last clearFailure(); nothing when all went well.
    const std::optional<Failure> &lastFailure() const { return m_failure; }
    void clearFailure() { m_failure.reset(); }

    // Loads a list in its order into values; an option loaded as chosen clears the others of its
    // group, so the one loaded last wins and all "False" leaves none chosen.
    void loadInto(ValueSet &values, const SettingList &settings);
    ValueSet loadAll(const SettingList &settings);

    // Saves the values of the given keys, in that order (the keys may differ in case from the
    // table's). False when any file could not be written; the others are still written.
    bool saveList(const ValueSet &values, const SettingList &settings, const QStringList &keysInOrder);
    bool saveAll(const ValueSet &values, const SettingList &settings);

    // The path of a key's file: an existing file whatever the case of its name, else "<key>.cck".
    QString pathFor(const QString &key) const;

    // The line a save writes for a value, and the line a missing file gets as its default.
    static QString savedLine(ValueKind kind, const QString &value);
    static QString defaultLine(ValueKind kind, const QString &defaultValue);
    // Converts a file's content to the in-memory form; false when it does not convert.
    static bool parse(ValueKind kind, const QString &content, QString *value);

    // Files longer than this are not values of ours.
    static constexpr qint64 MaximumFileSize = 64 * 1024;

private:
    struct ListScope;

    bool writeLine(const QString &path, const QString &line, QString *reason = nullptr);
    bool createLine(const QString &path, const QString &line);
    void rememberName(const QString &path);
    bool readContent(const QString &path, QString *content) const;

    QString m_folder;
    // While a list is loaded or saved: the folder's file names by their case-folded form, read on
    // the first key not spelled as its file rather than once for every such key.
    int m_listDepth = 0;
    mutable std::optional<QHash<QString, QString>> m_namesByFoldedName;
    std::optional<Failure> m_failure;
};

} // namespace gsmalarm
