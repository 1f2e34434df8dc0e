/*
 * Keeps a folder of automatic backups: one file per day and one per ISO week, named by schema and
 * date so that sorting the names also sorts them by time. runDaily checks that the folder exists,
 * can be written and has room, then writes the day's backup. If the week has no copy yet, it
 * copies that file as the week's copy, and finally it prunes both kinds down to the Keep counts.
 * copies() lists each kind by a name pattern and reverses the name order to put the newest first,
 * and prune and newest build on that order.
 */
#include "data/BackupFolder.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace tarn::backup {

BackupFolder::BackupFolder(QString dir, QString schemaName) : m_dir(std::move(dir)), m_schema(std::move(schemaName)) {}

QString BackupFolder::dailyFile(const QDate& day) const
{
    return m_dir + u"/%1-daily-%2.sql.gz"_s.arg(m_schema, day.toString(u"yyyy-MM-dd"_s));
}

QString BackupFolder::weeklyFile(const QDate& day) const
{
    int year = 0;
    // weekNumber returns the ISO week and writes that week's own year into year. In the last days
    // of December this can be the next year, so the name takes that year rather than day.year().
    // The week is padded to two digits so that W09 sorts before W10.
    const int week = day.weekNumber(&year);
    return m_dir + u"/%1-weekly-%2-W%3.sql.gz"_s.arg(m_schema).arg(year).arg(week, 2, 10, QLatin1Char('0'));
}

bool BackupFolder::hasDaily(const QDate& day) const { return QFileInfo::exists(dailyFile(day)); }

QStringList BackupFolder::copies(const QString& kind) const
{
    // The names sort by date; newest first.
    QStringList names = QDir(m_dir).entryList({m_schema + u'-' + kind + u"-*.sql.gz"_s}, QDir::Files, QDir::Name);
    // entryList sorts by name, oldest first, because the dates in the names sort the same way;
    // reversing puts the newest at index 0.
    std::reverse(names.begin(), names.end());
    for (QString& n : names)
        n = m_dir + u'/' + n;
    return names;
}

QStringList BackupFolder::dailyCopies() const { return copies(u"daily"_s); }
QStringList BackupFolder::weeklyCopies() const { return copies(u"weekly"_s); }

QDateTime BackupFolder::newest() const
{
    QDateTime out;
    for (const QString& f : dailyCopies() + weeklyCopies()) {
        const QDateTime t = QFileInfo(f).lastModified();
        // Goes by each file's modification time, not by the date in its name, so it reports when a
        // copy was last written.
        if (!out.isValid() || t > out)
            out = t;
    }
    return out;
}

void BackupFolder::checkRoom() const
{
    if (!QDir(m_dir).exists()) {
        if (!QDir().mkpath(m_dir))
            throw Error(u"백업 폴더를 만들 수 없습니다: %1"_s.arg(m_dir));
        // Only a folder made here is restricted to its owner; an existing folder keeps its
        // permissions.
        QFile::setPermissions(m_dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    {
        // Actually creating a file is the test of writing. The probe is deleted when it leaves
        // this block.
        QTemporaryFile probe(m_dir + u"/.write-probe-XXXXXX"_s);
        if (!probe.open())
            throw Error(u"백업 폴더에 쓸 수 없습니다: %1"_s.arg(m_dir));
    }
    // Room for a copy as large as the largest one so far, with some to spare.
    qint64 largest = 0;
    for (const QString& f : dailyCopies() + weeklyCopies())
        largest = qMax(largest, QFileInfo(f).size());
    const QStorageInfo disk(m_dir);
    // The room needed is the largest copy plus a quarter plus 1 MB. For example, a largest copy of
    // 40 MB needs 51 MB free, while an empty folder needs only 1 MB. If the disk cannot be queried
    // or reports a negative size, the check is skipped.
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < largest + largest / 4 + 1024 * 1024)
        throw Error(u"백업 폴더의 디스크 공간이 부족합니다: %1 (남은 공간 %2 MB)"_s.arg(m_dir).arg(
            disk.bytesAvailable() / (1024 * 1024)));
}

QString BackupFolder::runDaily(const DatabaseSettings& settings, const QDate& day, const Keep& keep,
                               const ProgressFn& progress)
{
    const QString daily = dailyFile(day);
    // When the day's copy exists, the function returns at once, so neither the room check nor
    // pruning runs.
    if (QFileInfo::exists(daily))
        return {};
    checkRoom();
    writeBackup(settings, daily, progress);
    const QString weekly = weeklyFile(day);
    // A weekly keep of 0 or less never makes weekly copies.
    if (keep.weekly > 0 && !QFileInfo::exists(weekly)) {
        // A copy through a temporary name: a full disk leaves no half-written weekly copy behind.
        const QString part = weekly + u".part"_s;
        // Clears a .part file left by an earlier failed run, since QFile::copy refuses to
        // overwrite an existing target.
        QFile::remove(part);
        if (!QFile::copy(daily, part) || !QFile::rename(part, weekly)) {
            QFile::remove(part);
            throw Error(u"주간 백업을 만들지 못했습니다 (디스크가 가득 찼거나 쓸 수 없는 폴더입니다): %1"_s.arg(weekly));
        }
    }
    // Pruning runs only after the new copies exist; any throw above leaves the older copies in
    // place.
    prune(keep);
    return daily;
}

void BackupFolder::prune(const Keep& keep) const
{
    const QStringList daily = dailyCopies();
    // At least one daily copy always stays, even with keep.daily at 0. For example, keep.daily 7
    // with 9 copies removes indexes 7 and 8, the two oldest. Weekly copies can be pruned down to
    // none.
    for (qsizetype i = qMax(1, keep.daily); i < daily.size(); ++i)
        QFile::remove(daily[i]);
    const QStringList weekly = weeklyCopies();
    for (qsizetype i = qMax(0, keep.weekly); i < weekly.size(); ++i)
        QFile::remove(weekly[i]);
}

} // namespace tarn::backup
