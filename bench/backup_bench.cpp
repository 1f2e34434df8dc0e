// Backup and restore figures, run by hand (Release build) against a running server:
//   scripts/local-db start /tmp/bench-db        (prints the socket)
//   backup_bench SOCKET [schema [copy.sql.gz]]     (a copy of the backup file is kept when a path is given)
// Fills a fresh schema (default "backup_bench") with 2,000 boards, 100,000 BOM lines, 20,000 chips and
// 1,000,000 change-log rows as the windows write them, then times, once each:
//   a backup (mariadb-dump in one snapshot, compressed)                              goal < 30 s
//   a restore of it, as the menu and --restore run it: the file checked whole, a copy of
//   the current data written first, the backup loaded beside it and swapped in         goal < 60 s
//   the automatic backup at program end on a day that already has its copy             goal < 5 ms
#include "Figure.h"
#include "BenchKit.h"
#include "data/Backup.h"
#include "data/BackupFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace tarn;
using namespace tarn::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kBoards = 2000;
constexpr int kLinesPerBoard = 50;
constexpr int kChips = 20000;
constexpr int kLogRows = 1000000;

QString chipCode(int i) { return u"CHIP-%1"_s.arg(i, 6, 10, QLatin1Char('0')); }
QString boardCode(int i) { return u"PBA-%1"_s.arg(i, 5, 10, QLatin1Char('0')); }

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: backup_bench SOCKET [schema]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[1]);
    const QString schemaName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"backup_bench"_s;
    {
        QSqlDatabase admin = connectRoot(u"admin"_s, socket);
        recreateSchema(admin, schemaName);
        std::printf("generating %d chips, %d boards, %d BOM lines, %d change-log rows...\n", kChips, kBoards,
                    kBoards * kLinesPerBoard, kLogRows);
        std::fflush(stdout);
        run(admin, u"START TRANSACTION"_s);
        insertRows(admin,
                   u"INSERT INTO PBAChip (pbaType,pbaName,pbaSpec,pbaPackage,pbaCode,pbaManufacture,pbaVender2,"
                   "pbaMOQ,pbaStock2,pbaRemark) VALUES "_s,
                   kChips, [](int i) {
                       return u"('SMD','칩저항','%1K','0603','%2','MAKER%3',%4,4000,%5,'')"_s.arg(i % 1000)
                           .arg(chipCode(i))
                           .arg(i % 40)
                           .arg(0.0625 * (i % 97))
                           .arg(i % 5000);
                   });
        insertRows(admin, u"INSERT INTO PBAProducts (pbaType,pbaCode,pbaName,pbaSpec,pbaBOMflg,pbaStock) VALUES "_s,
                   kBoards, [](int i) {
                       return u"('PBA','%1','보드 %1','REV A',1,%2)"_s.arg(boardCode(i)).arg(i % 500);
                   });
        insertRows(admin,
                   u"INSERT INTO PBABOM (bomCode,bomName,bomType,bomItemCode,bomQtn,bomReference,bomRemark) VALUES "_s,
                   kBoards * kLinesPerBoard, [](int n) {
                       const int board = n / kLinesPerBoard;
                       const int part = int((quint64(board) * 7919 + quint64(n % kLinesPerBoard) * 397) % kChips);
                       return u"('%1','보드 %1','SMD','%2',%3,'R%4-R%5','')"_s.arg(boardCode(board), chipCode(part))
                           .arg(1 + n % 20)
                           .arg(n % 100)
                           .arg(n % 100 + 3);
                   });
        insertRows(admin,
                   u"INSERT INTO Logging (logUserID,logQuery,logValue,logDatetime,logExtIPadd,logIntIPadd,logRemark) "
                   "VALUES "_s,
                   kLogRows, [](int i) { return changeLogRow(i, chipCode(i % kChips)); });
        run(admin, u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"admin"_s);

    DatabaseSettings settings;
    settings.socket = socket;
    settings.schema = schemaName;
    settings.user = u"root"_s;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"bench.sql.gz"_s);

    QElapsedTimer t;
    t.start();
    const backup::FileInfo info = backup::writeBackup(settings, file);
    const double backupSeconds = double(t.elapsed()) / 1000.0;
    std::printf("backup: %.1f s, %.0f MB of statements, %.0f MB compressed (goal < 30 s)\n", backupSeconds,
                double(info.sqlBytes) / (1 << 20), double(QFileInfo(file).size()) / (1 << 20));
    figure("backup of the bench data (1,000,000 log rows)", backupSeconds, "s", "<", 30);
    if (argc > 3)
        QFile::copy(file, QString::fromLocal8Bit(argv[3]));

    t.restart();
    // the time of each step, for the report
    QString step;
    qint64 stepStart = 0;
    auto endStep = [&](const QString& next) {
        if (!step.isEmpty())
            std::printf("  %s: %.1f s\n", step.toUtf8().constData(), double(t.elapsed() - stepStart) / 1000.0);
        step = next;
        stepStart = t.elapsed();
    };
    backup::restore(settings, file, {dir.filePath(u"before-restore.sql.gz"_s), 60}, [&](const backup::Progress& p) {
        if (p.step != step)
            endStep(p.step);
        return true;
    });
    endStep({});
    const double restoreSeconds = double(t.elapsed()) / 1000.0;
    std::printf("restore (check, copy of the current data, load, swap): %.1f s (goal < 60 s)\n", restoreSeconds);
    figure("restore of the bench data, copy of the current data included", restoreSeconds, "s", "<", 60);

    backup::BackupFolder folder(dir.path(), schemaName);
    const QDate today = QDate::currentDate();
    QFile::copy(file, folder.dailyFile(today));
    std::vector<double> times;
    for (int i = 0; i < 20; ++i)
        times.push_back(timeIt([&] { folder.runDaily(settings, today, {7, 4}); }));
    std::printf("automatic backup on a day that has its copy: median %.3f ms (goal < 5 ms)\n", median(times));
    figure("automatic backup at program end, day already copied", median(times), "ms", "<", 5);

    QSqlDatabase admin = connectRoot(u"drop"_s, socket);
    run(admin, u"DROP DATABASE IF EXISTS "_s + schema::quotedName(schemaName));
    return 0;
}
