// Stock worksheet figures, run by hand (Release build) against a running server:
//   scripts/local-db start /tmp/bench-db        (prints the socket)
//   stock_bench SOCKET [schema]
// Generates 5,000 ERP items and 20 products of 25 BOM lines each (500 distinct items) in a fresh schema (default
// "stock_bench") and times on the product window's stock-out worksheet, each as the median of several runs:
//   worksheet of the 20 products' BOMs, 500 rows, shown                       goal < 100 ms
//   set entry on the 500 rows, shown                                          goal < 30 ms
//   "체크적용" of all 500 rows (locked read, update, change-log row and stock movement each)   goal < 1 s
//   the same statements through a plain QSqlQuery client on its own connection, one transaction per row
//                                                                             goal: worksheet ≤ 1.3 × plain
#include "BenchKit.h"
#include "Figure.h"
#include "data/Session.h"
#include "data/DataModule.h"
#include "data/Schema.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "requests/StockPage.h"
#include "requests/StockStatements.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tarn;
using namespace Qt::StringLiterals;

namespace {

// Only 500 of these items are used by the BOM lines below. The other 4,500 make the item table
// larger than the worksheet needs.
constexpr int kItems = 5000;
constexpr int kProducts = 20;
constexpr int kLinesPerProduct = 25;
// Each figure is the median of 7 timings, so the median function returns the 4th smallest after
// sorting.
constexpr int kRuns = 7;

// Runs one unprepared statement on the given connection. Any error stops the process and prints
// the first 200 characters of the statement with the driver's message, so the setup never goes on
// with half-built data.
void run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
}

// The code is zero-padded to five digits, so text order matches number order: itemCode(42) gives
// "ITEM-00042". productCode below pads to three digits, as in "PRD-007".
QString itemCode(int i)
{
    return u"ITEM-%1"_s.arg(i, 5, 10, QLatin1Char('0'));
}
QString productCode(int i)
{
    return u"PRD-%1"_s.arg(i, 3, 10, QLatin1Char('0'));
}
QString productName(int i)
{
    return u"완제품 %1"_s.arg(i, 3, 10, QLatin1Char('0'));
}

// Builds the whole data set as three multi-row INSERTs with the values written into the text. Item
// i gets price 100 + i % 900 and stock 1000 + i % 5000. For example, i = 1234 gives price 434 and
// stock 2234, so every item starts with at least 1,000 in stock.
void generate(QSqlDatabase& db)
{
    // Nothing is visible to other connections until the COMMIT at the end, and the three inserts
    // land together.
    run(db, u"START TRANSACTION"_s);
    QStringList values;
    for (int i = 0; i < kItems; ++i)
        values << u"('%1','부품 %2','규격 %3','거래처%4','EA','%5',%6,'A-%7')"_s.arg(itemCode(i))
                      .arg(i)
                      .arg(i % 97)
                      .arg(i % 13)
                      .arg(100 + i % 900)
                      .arg(1000 + i % 5000)
                      .arg(i % 40);
    run(db, u"INSERT INTO ECOUNTItem (PROD_CD,PROD_DES,SIZE_DES,CONT2,UNIT,IN_PRICE,BAL_QTY,CHANGGO) VALUES "_s +
                values.join(u','));
    values.clear();
    for (int p = 0; p < kProducts; ++p)
        values << u"('완제품','%1','%2')"_s.arg(productCode(p), productName(p));
    run(db, u"INSERT INTO Products (proType,proCode,proName) VALUES "_s + values.join(u','));
    values.clear();
    // Line k of product p uses item 175p + 7k. Because 7k is at most 168, which is below 175, no
    // two lines share an item, giving 500 distinct items. For example, p = 2 and k = 3 give
    // ITEM-00371 with quantity 1 + 5 % 4 = 2, and quantities range from 1 to 4.
    for (int p = 0; p < kProducts; ++p)
        for (int k = 0; k < kLinesPerProduct; ++k)
            values << u"('%1','%2','부품','%3',%4)"_s
                          .arg(productCode(p), productName(p), itemCode(p * kLinesPerProduct * 7 + k * 7))
                          .arg(1 + (p + k) % 4);
    run(db, u"INSERT INTO ProductBOM (bomCode,bomName,bomType,bomItemCode,bomQtn) VALUES "_s + values.join(u','));
    run(db, u"COMMIT"_s);
}

// Takes the vector by value, so sorting leaves the caller's timings in run order. It needs a
// non-empty vector. For an even count it returns the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Returns wall time in milliseconds, converted from nanoseconds. Because the event processing is
// inside the timed span, repaints and grid updates queued by f are counted.
double timeIt(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    QCoreApplication::processEvents(); // shown: pending grid updates sent before the clock stops
    return double(t.nsecsElapsed()) / 1e6;
}


} // namespace

int main(int argc, char* argv[])
{
    // Must be set before QApplication is built, since the platform plugin is chosen then. It lets
    // the windows be created and shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: stock_bench SOCKET [schema]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[1]);
    const QString schemaName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"stock_bench"_s;
    // The program directory points at a temporary directory that is removed when home goes out of
    // scope at the end of main.
    QTemporaryDir home;
    paths::setProgramDir(home.path());
    // The page's message boxes go to this handler. Its shown list is cleared and checked around
    // each apply below.
    bench::YesDialogs dialogs;
    Dialogs::setHandler(&dialogs);

    {
        // The admin handle lives only in this block. Each run drops the schema and recreates it,
        // so the timings never see rows from an earlier run.
        QSqlDatabase admin = QSqlDatabase::addDatabase(u"QMYSQL"_s, u"bench-admin"_s);
        admin.setUserName(u"root"_s);
        admin.setConnectOptions(u"UNIX_SOCKET="_s + socket);
        if (!admin.open())
            qFatal("cannot connect: %s", qPrintable(admin.lastError().text()));
        run(admin, u"DROP DATABASE IF EXISTS "_s + schema::quotedName(schemaName));
        schema::ensureDatabase(admin, schemaName);
        run(admin, u"USE "_s + schema::quotedName(schemaName));
        generate(admin);
        // Refreshes the optimizer statistics after the bulk insert, so that the first timed query
        // is not planned against empty-table statistics.
        run(admin, u"ANALYZE TABLE ECOUNTItem, ProductBOM"_s);
    }

    DatabaseSettings settings;
    settings.socket = socket;
    settings.schema = schemaName;
    settings.user = u"root"_s;
    DataModule dm(settings);
    // The plain client below writes the same user id and addresses into its change-log rows.
    session::DBLOGIN_OK = true;
    session::DBID = u"bench"_s;
    session::ExtenalIP = u"198.51.100.7"_s;
    session::InternalIP = u"10.0.0.7"_s;

    QWidget window;
    window.resize(1400, 800);
    // The page keeps a pointer to sortFlag, which lives until main returns, as long as the window
    // that owns the page.
    bool sortFlag = false;
    auto* page = new requests::StockPage(requests::Host::Product, requests::Movement::Out, &sortFlag, {}, &window);
    page->resize(1400, 800);
    window.show();
    QCoreApplication::processEvents();

    QStringList codes, names;
    for (int p = 0; p < kProducts; ++p) {
        codes << productCode(p);
        names << productName(p);
    }

    // 1. the worksheet of the 20 products
    std::vector<double> load;
    // Every run reloads the same 20 products from scratch, so each timing covers the full load and
    // display.
    for (int i = 0; i < kRuns; ++i)
        load.push_back(timeIt([&] { page->IpChulGoMultiBOMOpen(codes, names); }));
    // Data rows start at 1, and the loop below reads rows 1 through rows. Row 0 is therefore left
    // out of the count.
    const int rows = page->grid()->rowCount() - 1;
    std::printf("worksheet of %d products, %d rows:      %7.1f ms  (goal < 100)\n", kProducts, rows, median(load));
    tarn::bench::figure("stock worksheet load, 500 rows", median(load), "ms", "<", 100);

    // 2. set entry
    page->setQuantityEdit()->setText(u"2"_s);
    std::vector<double> sets;
    for (int i = 0; i < kRuns; ++i)
        sets.push_back(timeIt([&] { page->btnSetQtnClick(); }));
    std::printf("set entry on %d rows:                   %7.1f ms  (goal < 30)\n", rows, median(sets));
    tarn::bench::figure("stock worksheet set entry", median(sets), "ms", "<", 30);

    // 3. "체크적용" of every row, and the same statements through a plain client (one transaction per row with the
    //    locked read, the update and the change-log insert), taken in turns so that a busy machine weighs on both
    //    alike
    QSqlDatabase plain = QSqlDatabase::addDatabase(u"QMYSQL"_s, u"bench-plain"_s);
    plain.setUserName(u"root"_s);
    plain.setDatabaseName(schemaName);
    plain.setConnectOptions(u"UNIX_SOCKET="_s + socket);
    if (!plain.open())
        qFatal("cannot connect: %s", qPrintable(plain.lastError().text()));
    // updateText joins the two statement lines with CRLF, as the worksheet's statement text is
    // laid out. It is only stored as the log text, so both sides write log rows of similar size.
    const requests::StockStatements sql = requests::stockStatements(requests::Host::Product);
    const QString updateText = sql.updateLine1 + u"\r\n"_s + sql.updateLine2 + u"\r\n"_s;
    QStringList rowCodes;
    std::vector<double> movements;
    // Reads each row's code and its booked movement after set entry: minus twice the per-set
    // figure. For example, a per-set of 3 gives -6, a stock-out of two sets.
    for (int r = 1; r <= rows; ++r) {
        rowCodes << page->grid()->cells(page->columns().code, r);
        movements.push_back(-2.0 * page->grid()->number(page->columns().perSet, r));
    }
    // All four statements are prepared once, outside the timing. Positional binds are added fresh
    // for every exec.
    QSqlQuery lock(plain), update(plain), log(plain), move(plain);
    move.prepare(u"INSERT INTO StockMove (moveKind, moveCode, moveName, moveQty, moveBalance, moveReason, moveRef, "
                 u"moveUser) VALUES (?,?,?,?,?,?,?,?)"_s);
    lock.prepare(u"SELECT BAL_QTY FROM ECOUNTItem WHERE PROD_CD = ? FOR UPDATE"_s);
    update.prepare(u"Update ECOUNTItem Set BAL_QTY = ?\r\n Where PROD_CD = ? \r\n"_s);
    log.prepare(u"Insert into Logging (logUserID,logQuery,logValue, logDatetime,logExtIPadd,logIntIPadd, logRemark) "
                "values(?,?,?,?,?,?,?) "_s);
    // For each row, one transaction reads the balance with a row lock, writes the new balance,
    // then inserts the change-log row and the stock movement, and commits. Any failure stops the
    // process, so a timing never includes a skipped row.
    auto plainRun = [&] {
        return timeIt([&] {
            for (int k = 0; k < rows; ++k) {
                if (!plain.transaction())
                    qFatal("begin: %s", qPrintable(plain.lastError().text()));
                lock.addBindValue(rowCodes[k]);
                if (!lock.exec() || !lock.next())
                    qFatal("lock: %s", qPrintable(lock.lastError().text()));
                // The new balance comes from the value just locked, not from the grid, so it
                // builds on the changes made by the worksheet's apply earlier in the same round.
                // For example, 1371 plus -4 is written as 1367.
                const double written = lock.value(0).toDouble() + movements[std::size_t(k)];
                update.addBindValue(written);
                update.addBindValue(rowCodes[k]);
                if (!update.exec())
                    qFatal("update: %s", qPrintable(update.lastError().text()));
                // The log value is the balance with up to 15 significant digits, a comma, the code
                // and a comma. For example, "1367,ITEM-00371,".
                for (const QVariant& v : {QVariant(u"bench"_s), QVariant(updateText),
                                          QVariant(QString::number(written, 'g', 15) + u","_s + rowCodes[k] + u","_s),
                                          QVariant(QDateTime::currentDateTime()), QVariant(u"198.51.100.7"_s),
                                          QVariant(u"10.0.0.7"_s), QVariant(QString())})
                    log.addBindValue(v);
                if (!log.exec())
                    qFatal("log: %s", qPrintable(log.lastError().text()));
                for (const QVariant& v : {QVariant(u"ECOUNTItem"_s), QVariant(rowCodes[k]), QVariant(QString()),
                                          QVariant(movements[std::size_t(k)]), QVariant(written), QVariant(u"출고"_s),
                                          QVariant(u"출고작업"_s), QVariant(u"bench"_s)})
                    move.addBindValue(v);
                if (!move.exec())
                    qFatal("move: %s", qPrintable(move.lastError().text()));
                if (!plain.commit())
                    qFatal("commit: %s", qPrintable(plain.lastError().text()));
            }
        });
    };
    std::vector<double> apply, plainTimes;
    // The worksheet and the plain client take turns within each round, so a slowdown of the
    // machine falls on both series alike.
    for (int i = 0; i < kRuns; ++i) {
        // the plain client has moved the stock since: the worksheet is loaded and booked afresh
        page->IpChulGoMultiBOMOpen(codes, names);
        page->btnSetQtnClick();
        dialogs.shown.clear();
        apply.push_back(timeIt([&] { page->btnCheckApplyClick(); }));
        // Any message box recorded during the apply stops the bench and prints the first 300
        // characters of the first message.
        if (!dialogs.shown.isEmpty())
            qFatal("unexpected message: %s", qPrintable(dialogs.shown.first().left(300)));
        plainTimes.push_back(plainRun());
    }
    std::printf("체크적용 of %d rows:                     %7.1f ms  (goal < 1000)\n", rows, median(apply));
    // The ratio divides the two medians, not the per-round pairs.
    std::printf("  same statements, plain QSqlQuery:      %7.1f ms  -> ratio %.2f  (goal <= 1.3)\n", median(plainTimes),
                median(apply) / median(plainTimes));
    tarn::bench::figure("stock 체크적용, 500 rows", median(apply), "ms", "<", 1000);
    tarn::bench::figure("stock 체크적용, x plain client", median(apply) / median(plainTimes), "x", "<=", 1.3);

    // The handler is cleared before dialogs goes out of scope at the return.
    Dialogs::setHandler(nullptr);
    return 0;
}
