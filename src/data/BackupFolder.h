#pragma once

#include "data/Backup.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tarn::backup {

// How many automatic copies stay: the newest `daily` of the daily ones, the newest `weekly` of the weekly ones
// (the first copy of each week is kept as that week's). 0 daily copies: no automatic backups.
struct Keep
{
    int daily = 7;
    int weekly = 4;
};

// The folder of the automatic backups: "<schema>-daily-yyyy-MM-dd.sql.gz" and "<schema>-weekly-yyyy-Www.sql.gz".
// Copies are only removed after a new one is complete, so a folder that is full or not writable keeps what it has.
class BackupFolder
{
public:
    BackupFolder(QString dir, QString schemaName);

    const QString& dir() const { return m_dir; }
    QString dailyFile(const QDate& day) const;
    QString weeklyFile(const QDate& day) const;
    // Whether the day's copy exists (one look at the disk).
    bool hasDaily(const QDate& day) const;
    // The copies in the folder, newest first.
    QStringList dailyCopies() const;
    QStringList weeklyCopies() const;
    // When the newest copy in the folder was written; invalid when there is none.
    QDateTime newest() const;

    // Makes the day's copy when it is missing (and the week's when the week has none), then removes the copies
    // beyond `keep`. Returns the file written, empty when the day's copy existed. Throws Error in Korean when the
    // folder cannot be made or written or has too little room; the existing copies stay then.
    QString runDaily(const DatabaseSettings& settings, const QDate& day, const Keep& keep,
                     const ProgressFn& progress = {});

    // Removes the copies beyond `keep`.
    void prune(const Keep& keep) const;

private:
    void checkRoom() const;
    QStringList copies(const QString& kind) const;

    QString m_dir;
    QString m_schema;
};

} // namespace tarn::backup
