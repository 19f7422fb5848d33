#pragma once

#include "store/values.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace gsmalarm {

// The folder of one-value files. Each value lives in "<key>.cck": its line in GBK (written as
// GB18030, a superset, so that no character is lost), ended by CR LF. Keys are matched without
// regard to letter case. Every load reads from disk afresh; the store keeps nothing in memory
// between calls. Use one store object from one thread at a time (each thread makes its own).
//
// The store writes only regular files inside its folder: a value's file that is a symbolic link,
// a pipe or a device is read as unusable (the default), and replaced by a regular file, never
// written through. Its own bookkeeping files all start with ".gsmalarm-": the lock that keeps two
// writers (this program's threads or other programs) apart, the generation that tells a window
// another program changed the values, and the journal of a set of values saved together.
class SettingsStore
{
public:
    explicit SettingsStore(QString folder = defaultFolder());

    // GSMALARM_STORE_DIR when set; on Windows "\woclc8g66"; elsewhere the per-user data folder.
    static QString defaultFolder();

    QString folder() const { return m_folder; }

    // A store for a command that only reads: prepare() creates no folder and settles no journal,
    // and loads never write (a missing value gives its default in memory only).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // Creates the folder when nothing of that name exists, finishes or undoes a set of values
    // saved together that was cut short (saveTogether), and removes the tool's own temporary
    // files left by a killed save. False when the folder cannot be used (a file holds its name,
    // or it cannot be created); loads then give the defaults.
    bool prepare();

    // Holds the folder's lock while it lives; loads and saves inside take it once. Every load and
    // save takes it on its own otherwise. Waits up to waitMs for another holder; when the wait is
    // in vain, loads go on unlocked and saves fail with busyMessage(). A lock file that cannot be
    // opened (a symbolic link, a folder, another user's file) is no lock: loads go on without
    // writing anything, and saves fail naming it.
    class Session
    {
    public:
        explicit Session(SettingsStore &store, int waitMs = DefaultLockWaitMs);
        ~Session();
        Session(const Session &) = delete;
        Session &operator=(const Session &) = delete;
        bool busy() const { return m_store.m_lockBusy; }
        QString busyMessage() const { return m_store.m_lockProblem; }

    private:
        SettingsStore &m_store;
    };
    static constexpr int DefaultLockWaitMs = 10000;

    // A value that could not be saved, or a value file that could not be read: which, and why.
    struct Failure
    {
        // What stood in the way: the machine (disk, permissions, a file in the way) or the value itself.
        enum class Cause { System, TooLong, Unsavable };
        QString key;
        QString path;
        QString reason; // in Chinese, e.g. "磁盘已满"
        Cause cause = Cause::System;
        // "设置 Text47 未能保存（…/Text47.cck：磁盘已满），文件保持原来的内容。" and what to do about
        // it, by its cause; label names the value as the user knows it, when the caller knows it.
        QString message(const QString &label = {}) const;
    };
    // Keeps the first of several failures: the one a caller names.
    static void keepFirst(std::optional<Failure> &first, const std::optional<Failure> &next)
    {
        if (!first && next)
            first = next;
    }

    // What a save came to: nothing to say, or the first value that could not be saved and why.
    // Each call says only its own failure: none is kept on the store for a later call to find.
    struct SaveResult
    {
        std::optional<Failure> failure;
        bool ok() const { return !failure; }
        explicit operator bool() const { return ok(); }
    };
    // What a load came to: the value (a default where a file could not be read) and the first
    // value file that could not be read. Values read past such a file are not what the user
    // stored: a command must not go on with them as if they were.
    template <typename T>
    struct Loaded
    {
        T value;
        std::optional<Failure> unreadable;
    };

    // A token that changes whenever any program changes a value's file, naming the process that
    // did it last; empty before the first such change.
    QString generation() const;
    // True when the token was written by another process than this one.
    static bool isForeignGeneration(const QString &generation);
    // From now on saves of this object refuse (their failure says why) when another program has
    // changed the values since the given token: values read before then are out of date.
    void guardAgainstChangesSince(const QString &generation) { m_guardGeneration = generation; }

    // Saves several values so that they all change or none does, even when the program is killed
    // part-way: the new files are first written whole into a journal folder inside the store,
    // then a commit record makes them take effect, one rename each. A journal found by the next
    // user of the folder is completed when it was committed and removed when it was not.
    struct Entry
    {
        QString key;
        ValueKind kind;
        QString value;
    };
    enum class TogetherResult {
        Saved,
        NothingChanged, // failure says why; every old value is as it was
        Pending, // committed but not every file could be replaced yet: the next start finishes it
    };
    struct TogetherSave
    {
        TogetherResult result = TogetherResult::Saved;
        std::optional<Failure> failure;
    };
    TogetherSave saveTogether(const std::vector<Entry> &entries);

    // The stored value in its in-memory form. A missing file is first written with the default;
    // a file that is empty or does not convert is reset to the default and rewritten. A file that
    // cannot be read (no permission, an I/O error, no descriptors left) gives the default and is
    // left as it is: unreadable then names it.
    // multiLine false keeps a text's first line only (a line break in a one-line box's file is
    // not part of its value); the file itself is left as it is.
    // A secret's missing file is made readable by its owner only.
    // keepAtMost, when not negative, keeps a text's first keepAtMost UTF-16 units only: for a box that
    // shows no more. The file is still checked whole (one that does not decode is reset all the same)
    // but a 64 KB value costs no more memory than the box shows. The file is left as it is.
    Loaded<QString> load(const QString &key, ValueKind kind, const QString &defaultValue, bool multiLine = true, bool secret = false,
                         qsizetype keepAtMost = -1);
    Loaded<QString> load(const Setting &setting, qsizetype keepAtMost = -1)
    {
        return load(setting.storeKey, setting.kind, setting.defaultValue, setting.multiLine, setting.secret, keepAtMost);
    }

    // Replaces the file's content atomically (temporary file, then rename). On failure the old
    // file is untouched and the result says which value and why.
    SaveResult save(const QString &key, ValueKind kind, const QString &value);

    // "设置文件 …/Text47.cck 无法读取（权限不够），文件保持原样。…"
    static QString readFailureMessage(const Failure &failure);

    // Loads a list in its order into values; an option loaded as chosen clears the others of its
    // group, so the one loaded last wins and all "False" leaves none chosen. keep names, by
    // control, the texts to keep only the start of (keepAtMost of load()). loadInto gives the
    // first value file that could not be read.
    using TextLimits = QHash<QString, qsizetype>;
    std::optional<Failure> loadInto(ValueSet &values, const SettingList &settings, const TextLimits &keep = {});
    Loaded<ValueSet> loadAll(const SettingList &settings, const TextLimits &keep = {});

    // Saves the values of the given keys, in that order (the keys may differ in case from the
    // table's). When any file could not be written the result names the first; the others are
    // still written.
    SaveResult saveList(const ValueSet &values, const SettingList &settings, const QStringList &keysInOrder);
    SaveResult saveAll(const ValueSet &values, const SettingList &settings);

    // The path of a key's file: an existing file whatever the case of its name, else "<key>.cck".
    QString pathFor(const QString &key) const;

    // The line a save writes for a value, and the line a missing file gets as its default.
    static QString savedLine(ValueKind kind, const QString &value);
    static QString defaultLine(const QString &defaultValue);
    // Converts a file's content to the in-memory form; false when it does not convert.
    static bool parse(ValueKind kind, const QString &content, QString *value);
    // The same as load() takes it: a one-line text's first line, and keepAtMost as there.
    static bool parse(ValueKind kind, QStringView content, QString *value, bool multiLine, qsizetype keepAtMost);

    // Files longer than this are not values of ours; a save of a longer value is refused.
    static constexpr qint64 MaximumFileSize = 64 * 1024;

    // How a file's bytes decode: GBK as Windows reads it (byte 0x80 is the euro sign) and GB18030
    // beyond it, or UTF-8 / UTF-16 after a byte-order mark. Ambiguous when a byte-order mark is
    // there but what follows does not decode (a lone UTF-16 surrogate included): such a file is
    // someone else's and is left alone.
    enum class Decoding { Decoded, Damaged, Ambiguous };
    static Decoding decode(const QByteArray &bytes, QString *text);
    // The same into buffer's first *length characters; the buffer grows as needed and never shrinks.
    static Decoding decodeInto(QByteArrayView bytes, QString &buffer, qsizetype *length);
    // The bytes a line is saved as; false when a character cannot be encoded.
    static bool encode(const QString &line, QByteArray *bytes);

private:
    struct ListScope;
    friend class Session;
    enum class ReadResult { Value, Missing, Unusable, Unreadable, LeaveAlone };

    bool writeLine(const QString &path, const QString &line, QString *reason = nullptr, Failure::Cause *cause = nullptr);
    bool createLine(const QString &path, const QString &line, bool secret);
    void rememberName(const QString &path);
    // The file's text without its final line end, in m_decodeBuffer until the next read.
    ReadResult readContent(const QString &path, QStringView *content, QString *reason = nullptr);
    void releaseReadBuffers();
    bool acquireLock(int waitMs);
    void releaseLock();
    void recoverJournal();
    bool refuseForeignChanges(QString *reason);
    void noteChanged() { m_changed = true; }
    void bumpGeneration();

    QString m_folder;
    // While a list is loaded or saved: the folder's file names by their case-folded form, read on
    // the first key not spelled as its file rather than once for every such key.
    int m_listDepth = 0;
    mutable std::optional<QHash<QString, QString>> m_namesByFoldedName;
    bool m_readOnly = false;
    // The folder's lock: held from the outermost session's start to its end.
    int m_lockDepth = 0;
    int m_lockFd = -1;
    bool m_lockBusy = false;
    bool m_lockUnusable = false; // the lock file cannot be opened (a link, a folder, not ours)
    QString m_lockProblem;
    bool m_changed = false;
    std::optional<QString> m_guardGeneration;
    // What a file is read and decoded into: one allocation for the files of a list, not two each.
    QByteArray m_readBuffer;
    QString m_decodeBuffer;
};

} // namespace gsmalarm
