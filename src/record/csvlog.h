#pragma once

#include "exchange/station.h"

#include <QString>

namespace gsmalarm {

// The station's CSV log, one of its recorders: a header line, then one row per device
// (StationRecord::csvRow), each on disk before the device's verdict is shown. Its numbers go on
// from the log's highest, so a log kept across runs and stations stays numbered upwards.
class CsvLog : public DeviceRecorder
{
public:
    explicit CsvLog(QString path);

    const QString &path() const { return m_path; }

    // A regular file or none; an existing one must start with this version's header (or that of
    // a log begun before the port column, whose rows then go on without it) and gives the next
    // number; a new one gets the header.
    bool prepare(QString *error) override;
    qint64 nextSequence() override { return m_nextSequence; }
    bool keep(const StationRecord &record, QString *error) override;
    QString deliver(bool) override { return {}; }
    QString notKeptMessage(const StationRecord &record, const QString &error) const override;
    QString takeNotice() override;

private:
    // Appends record's row (none: the header of a new or emptied log only). The file is opened for each
    // row and closed again, and synced to disk before it is.
    bool append(const StationRecord *record, QString *error);

    QString m_path;
    qint64 m_nextSequence = 1;
    bool m_withPort = true; // false: the log's header has no port column
    QString m_notice;
};

} // namespace gsmalarm
