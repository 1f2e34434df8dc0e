// Stocktake and stock history figures, run by hand (Release build) against a running server:
//   scripts/local-db start /tmp/bench-db        (prints the socket)
//   stocktake_bench SOCKET [schema]
// Generates 20,000 chips in a fresh schema (default "stocktake_bench") and one chip with 10,000 movements, then
// times, each as the median of several runs:
//   "실사표 작성" over all 20,000 chips, the count sheet shown                     goal < 300 ms
//   "실사 확정" of 2,000 counted rows (one transaction: locked reads, 2,000 stock updates with their change-log
//   rows, the movements, the last-counted dates)                                 goal < 2 s
//   the same statements through a plain QSqlQuery client on its own connection   goal: ≤ 1.3 × plain
//   "재고 이력" of the chip with 10,000 movements, table and chart shown          goal < 300 ms
#include "BenchKit.h"
#include "Figure.h"
#include "data/DataModule.h"
#include "data/Session.h"
#include "data/StockMoves.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "stock/StockHistoryDialog.h"
#include "stock/StocktakePage.h"
#include "stock/StocktakeSheet.h"

#include <QApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace tarn;
using namespace Qt::StringLiterals;

namespace {

// 20,000 chips go on the count sheet, 2,000 of them are counted and confirmed, and 10,000
// movements belong to chip 0. Each figure is taken over 5 runs.
constexpr int kChips = 20000;
constexpr int kCounted = 2000;
constexpr int kMoves = 10000;
constexpr int kRuns = 5;

// chipCode(42) gives "CHIP-000042". The six-digit padding keeps text order equal to number order.
QString chipCode(int i) { return u"CHIP-%1"_s.arg(i, 6, 10, QLatin1Char('0')); }


// Aborts with the query's driver error when a prepare or exec reported false.
void check(QSqlQuery& q, bool ok)
{
    if (!ok)
        qFatal("plain client: %s", qPrintable(q.lastError().text()));
}

// The counts of the first kCounted chips, each one less than its book, entered against the stock stored now.
void enterCounts(QSqlDatabase& db)
{
    // Fills the first 2,000 count-sheet rows by sheet order. Each counted quantity is one below
    // the stock stored now, and the booked quantity equals that stock, so confirming gives each
    // chip a difference of -1. Only existing StockCount rows are changed: with none, nothing is
    // counted.
    bench::run(db, u"UPDATE StockCount c JOIN PBAChip p ON p.pbaCode = c.cntCode SET c.cntQty = p.pbaStock2 - 1, "
                   u"c.cntBooked = p.pbaStock2 WHERE c.cntKind = 'PBAChip' AND c.cntSeq <= "_s
                       + QString::number(kCounted));
}

// placeholders(3) gives "?,?,?", and n = 0 gives an empty string.
QString placeholders(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += i ? u",?"_s : u"?"_s;
    return s;
}

// What "실사 확정" sends, through a plain client: the same statements in one transaction.
double plainConfirm(QSqlDatabase& db)
{
    // The whole confirmation is one transaction: locked reads, 2,000 updates each with its log
    // row, batched movement inserts, counted dates, and the cleared count rows. The first failure
    // aborts.
    return bench::timeIt([&] {
        if (!db.transaction())
            qFatal("begin");
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        // Rows are locked and read in sheet order. The difference is counted minus booked, which
        // is -1 after the counts are entered.
        check(rows, rows.prepare(u"SELECT cntCode, cntQty, cntBooked FROM StockCount WHERE cntKind = ? AND cntQty IS "
                                 u"NOT NULL ORDER BY cntSeq FOR UPDATE"_s));
        rows.addBindValue(u"PBAChip"_s);
        check(rows, rows.exec());
        QStringList codes;
        std::vector<double> diff;
        while (rows.next()) {
            codes << rows.value(0).toString();
            diff.push_back(rows.value(1).toDouble() - rows.value(2).toDouble());
        }
        QHash<QString, double> stored;
        // Locks the chip rows in IN lists of up to 500 codes. The 2,000 codes take four
        // statements. An odd size such as 1,234 would take 500, 500 and 234.
        for (int at = 0; at < codes.size(); at += 500) {
            const int n = std::min<int>(500, int(codes.size()) - at);
            QSqlQuery lock(db);
            lock.setForwardOnly(true);
            check(lock, lock.prepare(u"SELECT pbaCode, pbaStock2, pbaName, pbaSpec FROM PBAChip WHERE pbaCode IN ("_s
                                     + placeholders(n) + u") FOR UPDATE"_s));
            for (int i = 0; i < n; ++i)
                lock.addBindValue(codes[at + i]);
            check(lock, lock.exec());
            // A code missing from the chip table maps to 0.0 when looked up below.
            while (lock.next())
                stored.insert(lock.value(0).toString(), lock.value(1).toDouble());
        }
        QSqlQuery update(db), log(db), move(db);
        check(update, update.prepare(u"Update PBAChip Set pbaStock2 = ?\r\n Where pbaCode = ? \r\n"_s));
        check(log, log.prepare(u"Insert into Logging (logUserID,logQuery,logValue, logDatetime,logExtIPadd,logIntIPadd, "
                               u"logRemark) values(?,?,?,?,?,?,?) "_s));
        std::vector<QVariantList> moves;
        for (int k = 0; k < codes.size(); ++k) {
            // The counted difference is added to the stock as stored now, not used to overwrite
            // it. With a stock of 620 and a count of 619 booked at 620, the result is 619. Had
            // stock moved to 630 meanwhile, it would become 629.
            const double after = stored.value(codes[k]) + diff[size_t(k)];
            update.addBindValue(after);
            update.addBindValue(codes[k]);
            check(update, update.exec());
            for (const QVariant& v :
                 {QVariant(u"bench"_s), QVariant(u"Update PBAChip Set pbaStock2 = :P1\r\n Where pbaCode = :N1 \r\n"_s),
                  QVariant(QString::number(after, 'g', 15) + u","_s + codes[k] + u","_s),
                  QVariant(QDateTime::currentDateTime()), QVariant(u"198.51.100.7"_s), QVariant(u"10.0.0.7"_s),
                  QVariant(QString())})
                log.addBindValue(v);
            check(log, log.exec());
            // Movements are only collected here and inserted after all updates. Each is eight
            // values in the column order of the insert below.
            moves.push_back({u"PBAChip"_s, codes[k], QString(), diff[size_t(k)], after, u"실사"_s, u"실사"_s, u"bench"_s});
        }
        // Each statement inserts up to 256 movements, or 2,048 bound values. The 2,000 movements
        // take 7 × 256 = 1,792 rows plus a last batch of 208.
        for (size_t at = 0; at < moves.size(); at += 256) {
            const size_t n = std::min<size_t>(256, moves.size() - at);
            QString sql = u"INSERT INTO StockMove (moveKind, moveCode, moveName, moveQty, moveBalance, moveReason, "
                          u"moveRef, moveUser) VALUES "_s;
            for (size_t i = 0; i < n; ++i)
                sql += i ? u",(?,?,?,?,?,?,?,?)"_s : u"(?,?,?,?,?,?,?,?)"_s;
            QSqlQuery m(db);
            check(m, m.prepare(sql));
            for (size_t i = 0; i < n; ++i)
                for (const QVariant& v : moves[at + i])
                    m.addBindValue(v);
            check(m, m.exec());
        }
        // One timestamp serves every counted date in the confirmation.
        const QDateTime now = QDateTime::currentDateTime();
        for (int at = 0; at < codes.size(); at += 500) {
            const int n = std::min<int>(500, int(codes.size()) - at);
            QString sql = u"INSERT INTO StockCounted (cntKind, cntCode, cntDate) VALUES "_s;
            for (int i = 0; i < n; ++i)
                sql += i ? u",(?,?,?)"_s : u"(?,?,?)"_s;
            QSqlQuery d(db);
            // A chip that already has a counted-date row keeps that row, and only its date is
            // replaced.
            check(d, d.prepare(sql + u" ON DUPLICATE KEY UPDATE cntDate = VALUES(cntDate)"_s));
            for (int i = 0; i < n; ++i) {
                d.addBindValue(u"PBAChip"_s);
                d.addBindValue(codes[at + i]);
                d.addBindValue(now);
            }
            check(d, d.exec());
            // Clears the counted and booked quantities, user and time on the same batch of codes,
            // which is why enterCounts must run again before the next confirmation.
            QSqlQuery c(db);
            check(c, c.prepare(u"UPDATE StockCount SET cntQty = NULL, cntBooked = NULL, cntUser = '', cntTime = NULL "
                               u"WHERE cntKind = ? AND cntCode IN ("_s
                               + placeholders(n) + u")"_s));
            c.addBindValue(u"PBAChip"_s);
            for (int i = 0; i < n; ++i)
                c.addBindValue(codes[at + i]);
            check(c, c.exec());
        }
        if (!db.commit())
            qFatal("commit");
    });
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: stocktake_bench SOCKET [schema]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[1]);
    const QString schemaName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"stocktake_bench"_s;
    QTemporaryDir home;
    paths::setProgramDir(home.path());
    bench::YesDialogs dialogs;
    Dialogs::setHandler(&dialogs);

    // Each run starts from a dropped and recreated schema.
    QSqlDatabase admin = bench::connectRoot(u"bench-admin"_s, socket);
    bench::run(admin, u"DROP DATABASE IF EXISTS "_s + schema::quotedName(schemaName));
    schema::ensureDatabase(admin, schemaName);
    bench::run(admin, u"USE "_s + schema::quotedName(schemaName));
    bench::insertRows(admin, u"INSERT INTO PBAChip (pbaCode, pbaName, pbaSpec, pbaVender2, pbaStock2) VALUES "_s, kChips,
                      [](int i) {
                          // Chip i has stock 100 + i % 5000. For example, chip 7 has 107, so every
                          // chip starts with at least 100.
                          return u"('%1','칩 %2','규격 %3',%4,%5)"_s.arg(chipCode(i)).arg(i % 50).arg(i % 97)
                              .arg(1 + i % 30)
                              .arg(100 + i % 5000);
                      });
    // One chip with a long ledger ending at its stock.
    bench::insertRows(admin, u"INSERT INTO StockMove (moveKind, moveCode, moveQty, moveBalance, moveReason, moveRef, "
                             u"moveUser, moveTime) VALUES "_s,
                      kMoves, [](int i) {
                          // The movements repeat in threes: +50, -20, -20. The balance column is
                          // 1000 + 10 × (i / 3) plus 150, 130 or 110. For example, i = 3 gives
                          // 1160 after 1110, matching its +50. The moves are one hour apart in
                          // order of i.
                          const int change = i % 3 == 0 ? 50 : -20;
                          int balance = 100;
                          for (int k = 0; k <= i % 3; ++k)
                              balance += k == 0 ? 50 : -20;
                          return u"('PBAChip','%1',%2,%3,'%4','작업 %5','kim','%6')"_s.arg(chipCode(0)).arg(change)
                              .arg(1000 + (i / 3) * 10 + balance)
                              .arg(change > 0 ? u"입고"_s : u"출고"_s)
                              .arg(i)
                              .arg(QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 3600)
                                       .toString(u"yyyy-MM-dd hh:mm:ss"_s));
                      });
    bench::run(admin, u"ANALYZE TABLE PBAChip, StockMove"_s);

    DatabaseSettings settings;
    settings.socket = socket;
    settings.schema = schemaName;
    settings.user = u"root"_s;
    DataModule dm(settings);
    session::DBLOGIN_OK = true;
    session::DBID = u"bench"_s;

    QWidget window;
    window.resize(1400, 800);
    auto* page = new stock::StocktakePage(stock::StockKind::Chip, {}, &window);
    page->resize(1400, 800);
    window.show();
    QCoreApplication::processEvents();

    // 1. the count sheet of every chip
    std::vector<double> build;
    for (int i = 0; i < kRuns; ++i)
        build.push_back(bench::timeIt([&] { page->btnCountSheetClick(); }));
    // Row 0 is left out of the count, and the sheet must hold every chip, or the bench stops.
    const int rows = page->grid()->rowCount() - 1;
    if (rows != kChips)
        qFatal("count sheet of %d rows", rows);
    std::printf("실사표 작성, %d chips, shown:            %7.1f ms  (goal < 300)\n", rows, bench::median(build));
    bench::figure("stocktake count sheet, 20,000 chips", bench::median(build), "ms", "<", 300);

    // 2. "실사 확정" of 2,000 counted rows, taken in turns with the plain client
    QSqlDatabase plain = bench::connectRoot(u"bench-plain"_s, socket, schemaName);
    std::vector<double> confirm, plainTimes;
    // Before each side runs, the counts are entered again against the current stock, so the page
    // and the plain client confirm the same 2,000 differences of -1. The page is reloaded so that
    // it shows them.
    for (int i = 0; i < kRuns; ++i) {
        enterCounts(admin);
        page->reload();
        dialogs.shown.clear();
        confirm.push_back(bench::timeIt([&] { page->btnCountConfirmClick(); }));
        // The confirmation must produce exactly one message, and that message must be the success
        // text. Anything else stops the bench and prints the messages joined.
        if (dialogs.shown.size() != 1 || !dialogs.shown.first().startsWith(u"실사를 확정했습니다"_s))
            qFatal("unexpected message: %s", qPrintable(dialogs.shown.join(u" / "_s).left(300)));
        enterCounts(admin);
        plainTimes.push_back(plainConfirm(plain));
    }
    std::printf("실사 확정, %d rows:                       %7.1f ms  (goal < 2000)\n", kCounted, bench::median(confirm));
    std::printf("  same statements, plain QSqlQuery:      %7.1f ms  -> ratio %.2f  (goal <= 1.3)\n",
                bench::median(plainTimes), bench::median(confirm) / bench::median(plainTimes));
    bench::figure("stocktake 실사 확정, 2,000 rows", bench::median(confirm), "ms", "<", 2000);
    bench::figure("stocktake 실사 확정, x plain client", bench::median(confirm) / bench::median(plainTimes), "x", "<=",
                  1.3);

    // 3. the stock history of the chip with 10,000 movements
    std::vector<double> history;
    for (int i = 0; i < kRuns; ++i) {
        stock::StockHistoryDialog* dialog = nullptr;
        // The timing covers building and showing the dialog. The dialog is checked and deleted
        // outside the timing, so no dialogs pile up across runs.
        history.push_back(bench::timeIt([&] {
            dialog = stock::showStockHistory(&window, stock::StockKind::Chip, chipCode(0), {}, u"칩"_s);
        }));
        // Needs at least one grid row per movement, or the bench stops and prints the row count,
        // or -1 when no dialog was returned.
        if (!dialog || dialog->grid()->rowCount() < kMoves)
            qFatal("history of %d rows", dialog ? dialog->grid()->rowCount() : -1);
        delete dialog;
    }
    std::printf("재고 이력, %d movements, shown:          %7.1f ms  (goal < 300)\n", kMoves, bench::median(history));
    bench::figure("재고 이력, 10,000 movements", bench::median(history), "ms", "<", 300);

    // The handler is cleared before dialogs goes out of scope at the return.
    Dialogs::setHandler(nullptr);
    return 0;
}
