#pragma once

#include "store/settingsstore.h"
#include "store/values.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace gsmalarm {


// A settings profile: every stored value of pages 1 to 9 and the ring-control window in one
// human-readable UTF-8 file, to move a set-up from one PC to another or to keep it with a batch of
// devices. One value a line, `key = "value"`, keys as the store spells them, values quoted with
// C-like escapes so that line breaks, edge spaces and any character survive; `#` starts a comment.
//
// Not carried: the COM port map (it names this machine's devices) and the passphrase the tool
// starts page 7 with (a secret that should not travel in a readable file).

inline constexpr int ProfileFormatVersion = 1;

struct ProfileSection
{
    QString title; // a comment line above the section
    SettingList settings;
};

// The values a profile carries, page by page in load order: the device's settings (pages 2-9 and
// the ring window), not where this PC's COM ports lead.
const std::vector<ProfileSection> &profileSections();

// Store key (as the tables spell it) -> value in its in-memory form ("True", "1", a text).
using ProfileValues = QHash<QString, QString>;

// The values the store holds now (a missing file gives its default, as every load does), with the
// first value file that could not be read.
SettingsStore::Loaded<ProfileValues> readProfileValues(SettingsStore &store);

// The file for a complete set of values; toolVersion is recorded for the reader's information.
QByteArray formatProfile(const ProfileValues &values, const QString &toolVersion = QStringLiteral(GSMALARM_VERSION));

// A value as the file writes it, in double quotes, and back. unquoteProfileValue reads from the
// opening quote at position and leaves position after the closing one; false with a message when
// the text is not a well-formed quoted value.
QString quoteProfileValue(const QString &value);
bool unquoteProfileValue(const QString &line, qsizetype *position, QString *value, QString *error);

struct ProfileParse
{
    ProfileValues values;
    int formatVersion = 0;
    QString toolVersion;
    QStringList errors; // "第N行：..." each; empty when the whole file is valid
    // Keys of this PC's own settings (page 1's COM choice, the COM map) that the file holds, as
    // written: an older export carries them; they are read past and never imported.
    QStringList leftAlone;

    bool ok() const { return errors.isEmpty(); }
};

// Checks the whole file: format version first (a newer one is refused without reading further),
// then every line; every key of profileSections() exactly once, no other key, option and check
// values of their kind, texts that the store can keep.
ProfileParse parseProfile(const QByteArray &bytes);

struct ProfileResult
{
    bool ok = false;
    QString message; // Chinese, one or more lines
    int valueCount = 0;
};

// Writes the store's values to path (atomically).
ProfileResult exportProfile(SettingsStore &store, const QString &path);
// Reads path (a regular file, at most a few megabytes) and, only when all of it is valid, writes
// every value into the store together: a failure or a kill at any moment leaves every old value
// or, once committed, every new one.
ProfileResult importProfile(SettingsStore &store, const QString &path);

} // namespace gsmalarm
