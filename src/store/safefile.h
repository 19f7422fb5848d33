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

// Replaces the file at path with bytes, atomically: a temporary file beside it gets every byte,
// is synced to disk, and only then renamed over the old one. On any failure the old file stays
// as it was and reason (when given) says why, in Chinese.
bool replaceFileContent(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

} // namespace gsmalarm
