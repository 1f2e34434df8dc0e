// Figures at five to ten times the sizes of the other benches, run by hand against a running server:
//   scripts/local-db start /tmp/bench-db        (prints the socket)
//   scale_bench SOCKET [log] [chips] [sort]     (no part named: all three)
// log:   1,000,000 change-log rows over a year (schema "scale_bench_log"), the viewer offscreen:
//          "검색" over the whole year, first rows shown                      goal < 1 s
//          resident memory with those rows shown                            goal < 250 MB
//          closed with its close box, opened and searched again, three times  goal: memory does not grow
// chips: 200,000 chips (schema "scale_bench_chips"), the board window offscreen:
//          chip search of all chips into the item-list grid, shown          goal < 600 ms
//          chip search of all chips into the search panel, shown            goal < 600 ms
//          resident memory with both grids filled                           goal < 350 MB
// sort:  header sort of a price column with many equal values (no server)
//          100,000 rows                                                     goal < 150 ms
//          20,000 rows                                                      goal < 40 ms
// Each time is the median of several runs.
#include "Figure.h"
#include "BenchKit.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include "data/Session.h"
#include "board/TfPBA.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "grid/GridConventions.h"
#include "grid/StringGrid.h"
#include "platform/Formats.h"
#include "platform/Paths.h"
#include "tools/TfLogging.h"

#include "ui_TfLogging.h"
#include "ui_TfPBA.h"

#include <QApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace tarn;
using namespace tarn::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kLogs = 1000000;
constexpr int kChips = 200000;

DatabaseSettings settingsFor(const QString& socket, const QString& schemaName)
{
    DatabaseSettings s;
    s.socket = socket;
    s.schema = schemaName;
    s.user = u"root"_s;
    return s;
}

void logPart(const QString& socket)
{
    const QString schemaName = u"scale_bench_log"_s;
    {
        QSqlDatabase admin = connectRoot(u"bench-admin-log"_s, socket);
        recreateSchema(admin, schemaName);
        QElapsedTimer t;
        t.start();
        // a year of changes, one every 31.5 s, by twelve users, statements and values of everyday length
        run(admin, u"INSERT INTO Logging (logUserID, logQuery, logValue, logDatetime, logExtIPadd, logIntIPadd, "
                   "logRemark) SELECT CONCAT('user', seq MOD 12), "
                   "CONCAT('UPDATE PBAChip SET pbaStock2 = :P1, pbaRemark = :P2 WHERE pbaCode = :P3 AND pbaName = :P4', "
                   "CHAR(13), CHAR(10)), CONCAT(seq MOD 5000, ',재고 조정 ', seq MOD 97, ',CHIP-', LPAD(seq MOD 20000, 5, '0'), "
                   "',칩저항,'), '2025-01-01 00:00:00' + INTERVAL (seq * 63 DIV 2) SECOND, '203.0.113.5', "
                   "'10.0.0.7', '' FROM seq_0_to_"_s
                       + QString::number(kLogs - 1));
        run(admin, u"ANALYZE TABLE Logging"_s);
        std::printf("data set: %d change-log rows generated in %lld ms\n", kLogs, t.elapsed());
    }
    DataModule dm(settingsFor(socket, schemaName));
    session::DBLOGIN_OK = true;
    session::DBID = u"bench"_s;
    dm.ensureOpen();
    QCoreApplication::processEvents();
    const long rssBefore = rssKb();

    auto* w = new TfLogging();
    QCoreApplication::processEvents();
    auto search = [&] {
        w->ui()->dtpLoggingFrom->setDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        w->ui()->dtpLoggingTo->setDateTime(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)));
        return timeIt([&] { w->btnLoggingSearchClick(); });
    };
    std::vector<double> times;
    for (int i = 0; i < 3; ++i)
        times.push_back(search());
    std::printf("viewer \"검색\", a year of %d rows (%d shown):  %7.1f ms  (goal < 1000)\n",
                w->FDQLogging->recordCount(), w->model()->rowCount(), median(times));
    tarn::bench::figure("change-log viewer 검색, 1,000,000 rows, first rows shown", median(times), "ms", "<", 1000);
    std::printf("  resident memory with those rows shown:   %7ld MB  (goal < 250; %ld MB before the window)\n",
                rssKb() / 1024, rssBefore / 1024);
    tarn::bench::figure("change-log viewer memory, rows shown", rssKb() / 1024.0, "MB", "<", 250);
    const long rssFirst = rssKb();

    // closed with its close box (the window stays, hidden), opened and searched again
    for (int i = 1; i <= 3; ++i) {
        w->close();
        w->show();
        QCoreApplication::processEvents();
        const double ms = search();
        std::printf("  close box, open, search again #%d:       %7.1f ms, %4ld MB  (goal: memory does not grow)\n", i,
                    ms, rssKb() / 1024);
        tarn::bench::figure("change-log viewer memory growth after a hidden close and search", (rssKb() - rssFirst) / 1024.0, "MB", "<", 20);
    }
    // reading every row (what a sort or an export does first), for scale
    const double all = timeIt([&] { w->model()->fetchAll(); });
    std::printf("  every row read (before a sort/export):   %7.1f ms, %4ld MB  (no goal)\n", all, rssKb() / 1024);
    delete w;
    dm.closeConnection();
}

void chipsPart(const QString& socket)
{
    // The viewer part's million rows are freed, but the allocator keeps the pages until asked: hand them back, so
    // that the figure below is what the board window holds and not what the process held before it.
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    const QString schemaName = u"scale_bench_chips"_s;
    {
        QSqlDatabase admin = connectRoot(u"bench-admin-chips"_s, socket);
        recreateSchema(admin, schemaName);
        QElapsedTimer t;
        t.start();
        run(admin, u"INSERT INTO PBAChip (pbaType,pbaName,pbaSpec,pbaPackage,pbaCode,pbaManufacture,pbaMouser1,"
                   "pbaMouser2,pbaVender1,pbaVender2,pbaMOQ,pbaPacking,pbaMSL,pbaActivity,pbaSubstitutes,pbaRemark,"
                   "pbaStock2,pbaYearTotalQtn2,pbaBindo2) SELECT 'SMD', ELT(1 + seq MOD 8, '칩저항', '칩콘덴서', "
                   "'인덕터', '다이오드', '트랜지스터', 'IC', '커넥터', 'LED'), CONCAT(seq MOD 1000, 'K'), "
                   "ELT(1 + seq MOD 7, '0402', '0603', '1005', '1608', 'SOT-23', 'SOIC-8', 'QFN-32'), "
                   "CONCAT('CHIP-', LPAD(seq, 6, '0')), CONCAT('MAKER', seq MOD 50), (seq MOD 10000) / 100, "
                   "(seq MOD 9973) / 100, (seq MOD 7919) / 100, (seq MOD 7907) / 100, 1000 * (1 + seq MOD 5), 'REEL', "
                   "'1', 'Active', '', '', seq MOD 100000, seq MOD 500000, seq MOD 300 FROM seq_1_to_"_s
                       + QString::number(kChips));
        run(admin, u"ANALYZE TABLE PBAChip"_s);
        std::printf("data set: %d chips generated in %lld ms\n", kChips, t.elapsed());
    }
    DataModule dm(settingsFor(socket, schemaName));
    session::DBLOGIN_OK = true;
    session::DBID = u"bench"_s;
    const long rssBefore = rssKb();
    auto* w = new TfPBA();
    QCoreApplication::processEvents();
    Ui::TfPBA* u = w->ui();

    u->PageControl1->setCurrentWidget(u->TabSheet2);
    std::vector<double> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(timeIt([&] { w->SearchItem(QString(), QString()); }));
    std::printf("chip search, item-list grid, %d chips (%d read): %7.1f ms  (goal < 600)\n",
                DataModule::instance()->FDQuery2->recordCount(), w->itemModel()->rowCount(), median(items));
    tarn::bench::figure("chip search, 200,000 chips, item-list grid", median(items), "ms", "<", 600);

    u->PageControl1->setCurrentWidget(u->tabBOM);
    u->pnlSearch->show();
    std::vector<double> panel;
    for (int i = 0; i < 3; ++i)
        panel.push_back(timeIt([&] { w->Search(QString()); }));
    std::printf("chip search, search panel, %d rows:         %7.1f ms  (goal < 600)\n", u->astgSearch->rowCount() - 1,
                median(panel));
    tarn::bench::figure("chip search, 200,000 chips, search panel", median(panel), "ms", "<", 600);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    std::printf("  resident memory, both grids filled:      %7ld MB  (goal < 350; %ld MB before the window)\n",
                rssKb() / 1024, rssBefore / 1024);
    tarn::bench::figure("board window memory, 200,000 chips in both grids", rssKb() / 1024.0, "MB", "<", 350);
    delete w;
    dm.closeConnection();
}

void sortPart()
{
    for (int rows : {100000, 20000}) {
        StringGrid grid;
        grid.setColCount(19);
        BOMGridWidth(grid, rows + 1);
        QRandomGenerator rng(20240601);
        for (int r = 1; r <= rows; ++r) {
            // prices from a few hundred values: many equal ones, as a real price column has
            grid.setCells(9, r, formatFloat(u"#,##0.###"_s, double(rng.bounded(400)) * 12.5));
            grid.setCells(5, r, u"CHIP-%1"_s.arg(r, 6, 10, QLatin1Char('0')));
            grid.setCells(2, r, u"칩저항"_s);
        }
        std::vector<double> times;
        bool ascending = true;
        for (int i = 0; i < 5; ++i) {
            times.push_back(timeIt([&] { SortColumn(9, ascending, grid); }));
            ascending = !ascending;
        }
        std::printf("header sort of a price column, %6d rows: %7.1f ms  (goal < %d)\n", rows, median(times),
                    rows == 100000 ? 150 : 40);
        tarn::bench::figure(rows == 100000 ? "header sort, 100,000 rows" : "header sort, 20,000 rows", median(times), "ms",
                            "<", rows == 100000 ? 150 : 40);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: scale_bench SOCKET [log] [chips] [sort]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[1]);
    QStringList parts;
    for (int i = 2; i < argc; ++i)
        parts << QString::fromLocal8Bit(argv[i]);
    if (parts.isEmpty())
        parts = {u"log"_s, u"chips"_s, u"sort"_s};
    QTemporaryDir home;
    paths::setProgramDir(home.path());
    if (parts.contains(u"sort"_s))
        sortPart();
    if (parts.contains(u"log"_s))
        logPart(socket);
    if (parts.contains(u"chips"_s))
        chipsPart(socket);
    return 0;
}
