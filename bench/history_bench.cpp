// Record history and BOM comparison figures, run by hand (Release build) against a running server:
//   scripts/local-db start /tmp/bench-db        (prints the socket)
//   history_bench SOCKET [schema]
// Generates 1,000,000 change-log rows as the windows write them (stock and BOM line statements over 20,000 parts,
// part codes that are prefixes of one another included) with their record keys, in a fresh schema (default
// "history_bench"), then times, each as the median of several runs:
//   the history of one part ("R1", not "R10"), read and shown in the 이력 dialog      goal < 300 ms
//   two BOMs of 2,000 lines compared and shown in the BOM 비교 dialog                goal < 100 ms
// and, once, the one-time fill of 100,000 rows written without keys (rows per second).
#include "Figure.h"
#include "BenchKit.h"
#include "data/Session.h"
#include "data/DataModule.h"
#include "data/HistoryIndex.h"
#include "platform/Paths.h"
#include "requests/BomCompare.h"
#include "tools/HistoryDialog.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace tarn;
using namespace tarn::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 1000000;
constexpr int kParts = 20000;
constexpr int kUnindexed = 100000;
constexpr int kRuns = 7;

QString part(int i) { return u"R"_s + QString::number(i % kParts + 1); }

QString keyRows(int i)
{
    const QString p = part(i);
    const QString n = QString::number(i + 1);
    if (i % 2 == 0)
        return u"("_s + n + u",'PBAChip','pbaCode','"_s + p + u"','W')"_s;
    const QString b = QString::number(i % 300);
    return u"("_s + n + u",'PBABOM','bomCode','PBA-"_s + b + u"','I'),("_s + n + u",'PBABOM','bomName','보드 "_s + b
           + u"','I'),("_s + n + u",'PBABOM','bomItemCode','"_s + p + u"','I')"_s;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: history_bench SOCKET [schema]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[1]);
    const QString schemaName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"history_bench"_s;
    QTemporaryDir home;
    paths::setProgramDir(home.path());
    {
        QSqlDatabase admin = connectRoot(u"admin"_s, socket);
        recreateSchema(admin, schemaName);
        std::printf("generating %d change-log rows with their keys...\n", kRows);
        std::fflush(stdout);
        run(admin, u"SET unique_checks=0"_s);
        const QString logHead = u"INSERT INTO Logging (logUserID,logQuery,logValue,logDatetime,logExtIPadd,logIntIPadd,"
                                u"logRemark) VALUES "_s;
        run(admin, u"START TRANSACTION"_s);
        insertRows(admin, logHead, kRows, [](int i) { return changeLogRow(i, part(i)); });
        insertRows(admin, u"INSERT INTO LoggingKey (logNo,keyTable,keyColumn,keyValue,keyRole) VALUES "_s,
                   kRows - kUnindexed, keyRows);
        run(admin, u"INSERT INTO LoggingKeyFill (filledTo) VALUES (0)"_s);
        run(admin, u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"admin"_s);

    DatabaseSettings settings;
    settings.socket = socket;
    settings.schema = schemaName;
    settings.user = u"root"_s;
    DataModule dm(settings);
    session::DBID = u"kim"_s;

    QElapsedTimer fillTimer;
    fillTimer.start();
    const int filled = history::fill(&dm);
    const double fillSeconds = double(fillTimer.elapsed()) / 1000.0;
    std::printf("one-time fill: %d rows in %.1f s (%.0f rows/s)\n", filled, fillSeconds, filled / fillSeconds);

    std::vector<double> times;
    int shown = 0;
    for (int r = 0; r < kRuns; ++r) {
        times.push_back(timeIt([&] {
            auto* d = new HistoryDialog(chipRecord(u"R1"_s), nullptr);
            d->show();
            QCoreApplication::processEvents();
            shown = int(d->entries().size());
            delete d;
        }));
    }
    std::printf("history of R1 among %d rows (%d rows shown): median %.1f ms (goal < 300 ms)\n", kRows, shown,
                median(times));
    tarn::bench::figure("history of one part among 1,000,000 log rows", median(times), "ms", "<", 300);

    BomSide a{u"A"_s, {}}, b{u"B"_s, {}};
    for (int i = 0; i < 2000; ++i) {
        a.lines.push_back({part(i), u"칩저항"_s, QString::number(1 + i % 4)});
        b.lines.push_back({part(i + 150), u"칩저항"_s, i % 7 == 0 ? u"2.50"_s : QString::number(1 + (i + 150) % 4)});
    }
    times.clear();
    for (int r = 0; r < kRuns; ++r) {
        times.push_back(timeIt([&] {
            auto* d = new BomCompareDialog(a, b, nullptr);
            d->show();
            QCoreApplication::processEvents();
            shown = int(d->rows().size());
            delete d;
        }));
    }
    std::printf("BOM compare of 2 x 2,000 lines (%d rows): median %.1f ms (goal < 100 ms)\n", shown, median(times));
    tarn::bench::figure("BOM compare, 2 x 2,000 lines, shown", median(times), "ms", "<", 100);
    return 0;
}
