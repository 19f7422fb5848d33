#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace gsmalarm {

// What went wrong with a file, in Chinese, from the system's error number ("磁盘已满"). The
// system's own texts are English and do not belong inside the tool's Chinese messages.
QString systemErrorText(int errorNumber);

// The same for a file that Qt reports as failed: the last system error when there was one,
// else Qt's error kind.
QString fileErrorText(const QFileDevice &file, int errorNumber);

// Every temporary or bookkeeping file the tool makes starts with this prefix, and nothing else
// it makes does: the start-up clean-up removes only such names.
inline constexpr char OwnFilePrefix[] = ".gsmalarm-";
bool isOwnFileName(const QString &fileName);

// Replaces the file at path with bytes, atomically: a temporary file beside it (".gsmalarm-tmp-…")
// gets every byte, is synced to disk, and only then renamed over the old one. A symbolic link at
// path is replaced, never written through, and so is a pipe or a device node (check first with
// isRegularFileOrAbsent where that must not happen); a folder is refused. On any failure the old
// file stays as it was and reason (when given) says why, in Chinese.
// sync false leaves the writing out to the system (a default that can be written again). A file
// that is replaced keeps its permissions; a new one gets the usual ones, or with NewFile::OwnerOnly
// only its owner's (0600), for a file that holds a secret. NewFile::OwnerAlone also takes from a file
// it replaces every permission but its owner's: for a file that is always a secret (a card holding
// the passphrase), whatever the file it replaces allowed others.
enum class NewFile { Usual, OwnerOnly, OwnerAlone };
bool replaceFileContent(const QString &path, const QByteArray &bytes, QString *reason = nullptr, bool sync = true,
                        NewFile newFile = NewFile::Usual);
// The same for a file that is not there yet: when one is there by the time the new one is complete
// (another program saved it meanwhile), that one stays as it is and this fails.
bool createFileContent(const QString &path, const QByteArray &bytes, QString *reason = nullptr, bool sync = true,
                       NewFile newFile = NewFile::Usual);

// How readRegularFile ended.
enum class ReadOutcome { Read, Missing, NotRegular, TooLarge, Failed };

// Reads a whole regular file of at most maximumSize bytes. A symbolic link is followed only when
// followLinks; a pipe, device or folder is refused at once (never waited on), and no more than
// maximumSize + 1 bytes are ever read. reason (when given) says why in Chinese on failure, and
// bytes is then empty. The file is read into bytes' own memory when it has room: a caller reading
// many files one after another can pass the same array and allocate once.
ReadOutcome readRegularFile(const QString &path, qint64 maximumSize, QByteArray *bytes, bool followLinks,
                            QString *reason = nullptr);

// True when path names nothing, or a regular file (through links): what a file the user names
// for writing may be.
bool isRegularFileOrAbsent(const QString &path, QString *reason = nullptr);

} // namespace gsmalarm
