// Request page figures, run by hand against a running server (Release build):
//   scripts/local-db start /tmp/bench-db        (prints the socket)
//   requests_bench SOCKET [schema]
// Generates 20,000 chips, 20,000 ERP items, 200 boards of 50 lines, 50,000 issue requests and 50,000 purchase
// requests of each window (about 2,000 of each in the last 30 days) in a fresh schema (default
// "requests_bench"), opens the board window offscreen and times, each as the median of several runs, against a
// plain client (one QSqlQuery per statement, every value read) running the same statements:
//   issue request search returning ~2,000 rows, shown               goal < 200 ms and <= 2 x plain
//   purchase request search (product variant) returning ~2,000 rows goal < 200 ms and <= 2 x plain
//   saving 500 ticked rows with their Logging rows, and the refresh   goal < 1 s and <= 1.3 x plain
//   requirement load of 50 selected boards into the search panel     goal < 300 ms and <= 2 x plain
//   requirement load of 50 selected products (200 products of 25 BOM lines over the ERP items) into the product
//   window's search panel: the products, then their summed materials goal < 300 ms and <= 2 x plain
//   paste import of 2,000 lines into the issue page, saved           goal < 3 s; parsing alone < 20 ms
#include "Figure.h"
#include "data/Session.h"
#include "board/SelectedBoards.h"
#include "board/TfPBA.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "requests/IssueRequestPage.h"
#include "requests/PastedRequests.h"
#include "requests/PurchaseRequestPage.h"
#include "requests/RequestStatements.h"
#include "requests/RequirementLoads.h"

#include "ui_TfPBA.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tarn;
using namespace Qt::StringLiterals;

namespace {

// Chip codes in the board BOM lines and issue requests are reduced modulo this count, and chipCode
// pads them to five digits, so every code lies between CHIP-00000 and CHIP-19999.
constexpr int kChips = 20000;
constexpr int kItems = 20000;
constexpr int kBoards = 200;
constexpr int kLinesPerBoard = 50;
// The products here are separate from the boards: 200 products of 25 ProductBOM lines each, their
// items picked from the kItems ERP items.
constexpr int kProducts = 200;
constexpr int kLinesPerProduct = 25;
// Both ChipBulChul and ItemRequest receive this many rows.
constexpr int kRequests = 50000;
// requestDate gives request indexes 0 to 1,999 a date 0 to 28 days back.
constexpr int kRecent = 2000;   // within the last 30 days
// Number of timed runs per figure in medianOf; with 7 runs the median is the fourth sorted value.
constexpr int kRuns = 7;

// Every question answered Yes; nothing else is expected.
class YesDialogs final : public DialogHandler
{
public:
    // Messages are only printed to stderr, so the run carries on.
    void message(QWidget*, const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    // Every confirmation the pages ask for is accepted, so saves and imports proceed without a
    // user.
    bool question(QWidget*, const QString&, DialogIcon) override { return true; }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&, bool) override
    {
        // No input is supplied to any prompt.
        return std::nullopt;
    }
    // Save and open prompts get an empty file name.
    QString saveFileName(QWidget*, const SaveFileRequest&) override { return {}; }
    QString openFileName(QWidget*, const OpenFileRequest&) override { return {}; }
    // Any error a page reports aborts the whole run, so no figure is printed after a failed step.
    void error(QWidget*, const QString& text) override { qFatal("error: %s", qPrintable(text)); }
};

// Runs one statement and aborts on failure, printing only the first 200 characters of the SQL
// because the multi-row inserts are very long.
void run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
}

// Builds multi-row INSERTs of at most 2,000 tuples each, so 50,000 rows take 25 statements and 200
// rows one. head must end with "VALUES ". With count 0 nothing runs. row is called once per index
// in ascending order, which keeps the data set fixed because the callbacks draw from one shared
// generator.
void insertRows(QSqlDatabase& db, const QString& head, int count, const std::function<QString(int)>& row)
{
    constexpr int perStatement = 2000;
    for (int start = 0; start < count; start += perStatement) {
        QStringList values;
        for (int i = start; i < std::min(count, start + perStatement); ++i)
            values << row(i);
        run(db, head + values.join(u','));
    }
}

// Zero-padded to width 5, so chipCode(7) is "CHIP-00007".
QString chipCode(int i) { return u"CHIP-%1"_s.arg(i, 5, 10, QLatin1Char('0')); }
QString itemCode(int i) { return u"ITEM-%1"_s.arg(i, 5, 10, QLatin1Char('0')); }

// Request dates: kRecent of them within the last 30 days, the rest spread over the three years before.
QString requestDate(int i, QRandomGenerator& rng)
{
    const QDate today = QDate::currentDate();
    // Older requests go 40 to 1,039 days back. The gap from 29 to 39 days keeps them well outside
    // a 30-day window, so only the kRecent ones fall into the pages' default date range.
    const int back = i < kRecent ? int(rng.bounded(29)) : 40 + int(rng.bounded(1000));
    return today.addDays(-back).toString(u"yyyy-MM-dd"_s);
}

// All tables are filled inside one transaction that is committed at the end. A failing insert
// aborts through run before COMMIT.
void generate(QSqlDatabase& db)
{
    // A fixed seed gives the same rows on every run. Only the dates move, because they are counted
    // back from today.
    QRandomGenerator rng(20240601);
    run(db, u"START TRANSACTION"_s);
    insertRows(db,
               u"INSERT INTO PBAChip (pbaType,pbaName,pbaSpec,pbaPackage,pbaCode,pbaManufacture,pbaVender2,pbaMOQ,"
               "pbaPacking,pbaActivity,pbaStock2,pbaYearTotalQtn2,pbaBindo2) VALUES "_s,
               kChips, [&](int i) {
                   // Chained arg calls fill the lowest remaining placeholder: %1 the spec number,
                   // %2 the code, %3 a price from 0 to 99.99, then stock, yearly total and %6 from
                   // 0 to 299.
                   return u"('SMD','칩저항','%1K','0603','%2','MAKER',%3,1000,'REEL','Active',%4,%5,%6)"_s
                       .arg(rng.bounded(1000))
                       .arg(chipCode(i))
                       .arg(rng.bounded(10000) / 100.0)
                       .arg(rng.bounded(100000))
                       .arg(rng.bounded(500000))
                       .arg(rng.bounded(300));
               });
    insertRows(db, u"INSERT INTO ECOUNTItem (PROD_CD,PROD_DES,SIZE_DES,UNIT,CONT2,IN_PRICE,BAL_QTY,PROD_TYPE) VALUES "_s,
               kItems, [&](int i) {
                   // Item codes are sequential. The spec cycles through 97 values and the supplier
                   // name through 50. Price and balance are random and written as quoted strings.
                   return u"('%1','부품 %2','규격 %3','EA','거래처%4','%5','%6','3')"_s.arg(itemCode(i))
                       .arg(i)
                       .arg(i % 97)
                       .arg(i % 50)
                       .arg(rng.bounded(100000) / 10.0)
                       .arg(rng.bounded(1000));
               });
    insertRows(db,
               u"INSERT INTO PBABOM (bomCode,bomName,bomType,bomItemCode,bomQtn,bomReference,bomRemark) VALUES "_s,
               kBoards * kLinesPerBoard, [&](int n) {
                   const int board = n / kLinesPerBoard;
                   const int part = int((quint64(board) * 7919 + quint64(n % kLinesPerBoard) * 397) % kChips);
                   // %1 appears twice, so one arg(board) fills both the code and the name.
                   // Quantities run from 1 to 20.
                   return u"('PBA-%1','보드 %1','SMD','%2',%3,'R1','')"_s.arg(board).arg(chipCode(part)).arg(1 + rng.bounded(20));
               });
    insertRows(db, u"INSERT INTO Products (proType,proCode,proName,proSpec,proBOMflg) VALUES "_s, kProducts,
               [&](int i) { return u"('완제품','PRD-%1','제품 %1','SPEC',1)"_s.arg(i); });
    insertRows(db, u"INSERT INTO ProductBOM (bomCode,bomName,bomType,bomItemCode,bomQtn,bomRemark) VALUES "_s,
               kProducts * kLinesPerProduct, [&](int n) {
                   const int product = n / kLinesPerProduct;
                   const int item = int((quint64(product) * 6007 + quint64(n % kLinesPerProduct) * 211) % kItems);
                   return u"('PRD-%1','제품 %1','부품','%2',%3,'')"_s.arg(product).arg(itemCode(item)).arg(
                       0.5 + rng.bounded(8));
               });
    // One PBAProducts row per board, with codes PBA-0 to PBA-199 matching the bomCode values
    // written to PBABOM.
    insertRows(db, u"INSERT INTO PBAProducts (pbaType,pbaCode,pbaName) VALUES "_s, kBoards,
               [&](int i) { return u"('PBA','PBA-%1','보드 %1')"_s.arg(i); });
    insertRows(db,
               u"INSERT INTO ChipBulChul (bulCode,bulName,bulQtn,bulBulChulQtn,bulDate,bulDueDate,bulAskPerson,"
               "bulReqPerson,bulComplete,bulReturnQtn,bulRemark) VALUES "_s,
               kRequests, [&](int i) {
                   // The request date and due date are the same day (%3 twice). Every third
                   // request (i % 3 == 0) is marked complete, so about a third count as done.
                   const QString d = requestDate(i, rng);
                   return u"('%1','칩저항',%2,NULL,'%3','%3','김철수','박창고',%4,0,'')"_s.arg(chipCode(int(rng.bounded(kChips))))
                       .arg(1 + rng.bounded(500))
                       .arg(d)
                       .arg(i % 3 == 0 ? 1 : 0);
               });
    insertRows(db,
               u"INSERT INTO ItemRequest (buyCode,buyName,buyQtn,buyDate,buyDueDate,buyAskPerson,buyGuMeaPerson,"
               "buyComplete,buyRemark,buyRemark2) VALUES "_s,
               kRequests, [&](int i) {
                   // Purchase requests follow the same pattern over random ERP item codes.
                   const QString d = requestDate(i, rng);
                   return u"('%1','부품',%2,'%3','%3','김철수','이구매',%4,'','')"_s.arg(itemCode(int(rng.bounded(kItems))))
                       .arg(1 + rng.bounded(500))
                       .arg(d)
                       .arg(i % 3 == 0 ? 1 : 0);
               });
    run(db, u"COMMIT"_s);
}

// Takes the vector by value so the caller's order is kept. It needs at least one value, and for an
// even count it returns the upper middle value.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeIt(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    // Events are processed before the timer is read, so the figure includes delivering and
    // painting what f queued.
    QCoreApplication::processEvents();   // shown: pending grid updates sent and painted
    // Nanoseconds converted to milliseconds as a double.
    return double(t.nsecsElapsed()) / 1e6;
}

double medianOf(const std::function<void()>& f)
{
    std::vector<double> v;
    for (int i = 0; i < kRuns; ++i)
        v.push_back(timeIt(f));
    return median(v);
}

// The plain client: one prepared statement, `values` bound in order, every value of every row read.
int plainRead(QSqlDatabase& db, const QString& statement, const std::function<QVariant(const QString&)>& value)
{
    const Query::Parsed parsed = Query::parse(statement);
    QSqlQuery q(db);
    // Forward-only mode reads each row once, in order.
    q.setForwardOnly(true);
    q.prepare(parsed.positional);
    for (int index : parsed.bindOrder)
        q.addBindValue(value(parsed.names.at(index)));
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    int rows = 0;
    QString sink;
    // The column count is taken from the result after exec, so the same loop works for any
    // statement.
    const int cols = q.record().count();
    while (q.next()) {
        for (int c = 0; c < cols; ++c)
            sink = q.value(c).toString();
        ++rows;
    }
    return rows;
}

// Expects a single-value result such as COUNT(*). It aborts if the statement fails or returns no
// row.
qint64 plainCount(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.value(0).toLongLong();
}

// Binds values by position starting at 0, so the list must follow the prepared statement's
// placeholder order. The query stays prepared and is rebound on each call.
void exec(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
}

} // namespace

int main(int argc, char* argv[])
{
    // Set before QApplication is built so that no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Unbuffered stdout makes each figure appear at once, even if a later qFatal ends the process.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: requests_bench SOCKET [schema]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[1]);
    const QString schemaName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"requests_bench"_s;
    QTemporaryDir home;
    paths::setProgramDir(home.path());
    YesDialogs dialogs;
    // Installed before any page is created, and cleared at the end while dialogs still exists.
    Dialogs::setHandler(&dialogs);

    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(u"QMYSQL"_s, u"bench-admin"_s);
        admin.setUserName(u"root"_s);
        admin.setConnectOptions(u"UNIX_SOCKET="_s + socket);
        if (!admin.open())
            qFatal("cannot connect: %s", qPrintable(admin.lastError().text()));
        // The schema is dropped and created again, then made current so generate's unqualified
        // table names land in it.
        run(admin, u"DROP DATABASE IF EXISTS "_s + schema::quotedName(schemaName));
        schema::ensureDatabase(admin, schemaName);
        run(admin, u"USE "_s + schema::quotedName(schemaName));
        QElapsedTimer t;
        t.start();
        generate(admin);
        std::printf("data set: %d chips, %d ERP items, %d requests of each kind generated in %lld ms\n", kChips,
                    kItems, kRequests, t.elapsed());
        // Fresh statistics for every generated table before any statement is timed.
        run(admin, u"ANALYZE TABLE ChipBulChul, ItemRequest, PBAChip, ECOUNTItem, PBABOM, Products, ProductBOM"_s);
    }

    DatabaseSettings settings;
    settings.socket = socket;
    settings.schema = schemaName;
    settings.user = u"root"_s;
    DataModule dm(settings);
    // The window code reads these session values. DBID also serves as the user written into
    // Logging by the plain client below.
    session::DBLOGIN_OK = true;
    session::DBID = u"bench"_s;

    // A separate connection keeps the plain client's statements off the application's own
    // connection.
    QSqlDatabase plain = QSqlDatabase::addDatabase(u"QMYSQL"_s, u"bench-plain"_s);
    plain.setUserName(u"root"_s);
    plain.setDatabaseName(schemaName);
    plain.setConnectOptions(u"UNIX_SOCKET="_s + socket);
    if (!plain.open())
        qFatal("cannot connect: %s", qPrintable(plain.lastError().text()));

    auto* w = new TfPBA();
    QCoreApplication::processEvents();
    Ui::TfPBA* u = w->ui();
    u->PageControl1->setCurrentWidget(u->tabBulChulRequest);
    requests::IssueRequestPage* issue = w->issuePage();
    // The same completion choice as in the filter used below, so the page and the plain statement
    // select the same rows.
    issue->completedCombo()->setCurrentText(u"전체"_s);
    StringGrid* g = issue->grid();
    // The pickers' current dates at midnight become the bound date values for the plain
    // statements.
    const QDateTime from = issue->fromPicker()->date().startOfDay(), to = issue->toPicker()->date().startOfDay();

    // 1. issue request search
    const double issueMs = medianOf([&] { issue->refresh(); });
    // The two grid rows that are not request rows are left out of the printed count.
    const int issueRows = g->rowCount() - 2;
    const requests::RequestStatements is = requests::issueStatements(requests::Host::Board);
    const requests::RequestFilter all{QString(), u"신청인"_s, QString(), u"불출담당"_s, u"전체"_s};
    // Assembled from the same statement set and filter builder the issue page is given, ordered by
    // its date column.
    const QString issueSql = is.select + requests::requestWhere(is, all) + u" Order BY "_s + is.dateColumn;
    // P3 is bound to the start date and every other name to the end date, so this only fits
    // statements whose parameters are the two dates.
    auto dateParams = [&](const QString& name) { return QVariant(name == u"P3"_s ? from : to); };
    int plainRows = 0;
    // plainRows keeps the last run's count for the printout.
    const double issuePlain = medianOf([&] { plainRows = plainRead(plain, issueSql, dateParams); });
    std::printf("issue search, %d rows:                %7.1f ms  plain %6.1f ms (%d rows) ratio %.2f  (goal < 200, <= 2)\n",
                issueRows, issueMs, issuePlain, plainRows, issueMs / issuePlain);
    tarn::bench::figure("issue request search, 50,000 requests", issueMs, "ms", "<", 200);
    tarn::bench::figure("issue request search, x plain client", issueMs / issuePlain, "x", "<=", 2);

    // 2. purchase request search, product variant (the page class on its own)
    bool sortFlag = false;
    // Built on its own without a window. sortFlag is declared first, so it outlives the page that
    // is given its address.
    requests::PurchaseRequestPage purchase(requests::Host::Product, &sortFlag, {});
    purchase.completedCombo()->setCurrentText(u"전체"_s);
    const double buyMs = medianOf([&] { purchase.refresh(); });
    const requests::RequestStatements ps = requests::purchaseStatements(requests::Host::Product);
    const requests::RequestFilter allBuy{QString(), u"요청인"_s, QString(), u"구매담당"_s, u"전체"_s};
    const QString buySql = ps.select + requests::requestWhere(ps, allBuy) + u" Order BY "_s + ps.dateColumn;
    const double buyPlain = medianOf([&] { plainRows = plainRead(plain, buySql, dateParams); });
    std::printf("purchase search (product), %d rows:   %7.1f ms  plain %6.1f ms (%d rows) ratio %.2f  (goal < 200, <= 2)\n",
                purchase.grid()->rowCount() - 1, buyMs, buyPlain, plainRows, buyMs / buyPlain);
    tarn::bench::figure("purchase request search", buyMs, "ms", "<", 200);
    tarn::bench::figure("purchase request search, x plain client", buyMs / buyPlain, "x", "<=", 2);

    // 3. saving 500 ticked rows and the refresh after it
    issue->refresh();
    std::vector<double> saves, plainSaves;
    for (int run = 0; run < 3; ++run) {
        issue->refresh();
        // Ticks up to 500 data rows from row 1, stopping before the grid's last row. Column 17
        // gets text with the run number, so each run writes a changed value.
        for (int r = 1; r <= 500 && r < g->rowCount() - 1; ++r) {
            g->setCells(17, r, u"비고 %1"_s.arg(run));
            g->setCheckBoxState(0, r, true);
        }
        // Counted before the save so the first run can print how many Logging rows the save added.
        const qint64 logsBefore = plainCount(plain, u"SELECT COUNT(*) FROM Logging"_s);
        saves.push_back(timeIt([&] { issue->btnBulChulApplyClick(); }));
        if (run == 0)
            std::printf("  (the save wrote %lld change-log rows)\n",
                        plainCount(plain, u"SELECT COUNT(*) FROM Logging"_s) - logsBefore);

        // the plain client: per row the existence check, the update and its Logging row, in one transaction,
        // then the list read again
        std::vector<qint64> keys;
        // Keys are read from column 0 of the same rows after the save, so the plain client touches
        // the same requests.
        for (int r = 1; r <= 500 && r < g->rowCount() - 1; ++r)
            keys.push_back(g->cells(0, r).toLongLong());
        plainSaves.push_back(timeIt([&] {
            // The per-row check, update and log insert all run in one transaction, followed by a
            // full reread of the list like the page's refresh.
            plain.transaction();
            QSqlQuery sel(plain), upd(plain), log(plain);
            sel.prepare(Query::parse(is.selectOne).positional);
            upd.prepare(Query::parse(is.update).positional);
            log.prepare(u"Insert into Logging (logUserID,logQuery,logValue, logDatetime,logExtIPadd,logIntIPadd, "
                        "logRemark) values(?,?,?,?,?,?,?)"_s);
            for (qint64 key : keys) {
                exec(sel, {key});
                while (sel.next())
                    (void)sel.value(0);
                // Fixed values in the update's placeholder order, with typed nulls for the empty
                // date and number columns and the request key bound last.
                exec(upd, {u"CHIP-00001"_s, u"칩저항"_s, 10.0, QDate::currentDate().startOfDay(),
                           QDate::currentDate().startOfDay(), QVariant(QMetaType::fromType<QDateTime>()),
                           u"김철수"_s, u"박창고"_s, false, 0.0, QVariant(QMetaType::fromType<QDateTime>()),
                           u"비고"_s, QVariant(QMetaType::fromType<double>()), key});
                // The user id matches session::DBID.
                exec(log, {u"bench"_s, is.update, u"CHIP-00001,칩저항,10,..."_s, QDateTime::currentDateTime(),
                           QString(), QString(), QString()});
            }
            plain.commit();
            plainRead(plain, issueSql, dateParams);
        }));
    }
    std::printf("save 500 ticked rows + refresh:       %7.1f ms  plain %6.1f ms ratio %.2f  (goal < 1000, <= 1.3)\n",
                median(saves), median(plainSaves), median(saves) / median(plainSaves));
    tarn::bench::figure("save 500 requests + refresh", median(saves), "ms", "<", 1000);
    tarn::bench::figure("save 500 requests + refresh, x plain client", median(saves) / median(plainSaves), "x", "<=", 1.3);

    // 4. requirement load of 50 boards into the search panel
    board::CodeList.clear();
    board::NameList.clear();
    for (int k = 0; k < 50; ++k) {
        // Every fourth board, PBA-0 to PBA-196, with names matching the generated '보드 %1' names.
        board::CodeList << u"PBA-%1"_s.arg(k * 4);
        board::NameList << u"보드 %1"_s.arg(k * 4);
    }
    const double loadMs =
        medianOf([&] { requests::PBAMultiBOM_Search(*u->astgSearch, board::CodeList, board::NameList); });
    const double loadPlain = medianOf([&] {
        plainRows = plainRead(plain, requests::multiBomSearchStatement(50), [&](const QString& name) {
            // Names such as N3 are read as 1-based indexes, so N3 binds CodeList[2] = PBA-8. Names
            // starting with any other letter bind the board name at that index.
            const int k = name.mid(1).toInt() - 1;
            return QVariant(name.startsWith(u'N') ? board::CodeList.at(k) : board::NameList.at(k));
        });
    });
    std::printf("requirement load, 50 boards, %d parts: %7.1f ms  plain %6.1f ms ratio %.2f  (goal < 300, <= 2)\n",
                u->astgSearch->rowCount() - 1, loadMs, loadPlain, loadMs / loadPlain);
    tarn::bench::figure("requirement load, 50 boards", loadMs, "ms", "<", 300);
    tarn::bench::figure("requirement load, 50 boards, x plain client", loadMs / loadPlain, "x", "<=", 2);

    // 4b. requirement load of 50 products into the product window's search panel (what its list click runs)
    {
        QStringList codes, names;
        for (int k = 0; k < 50; ++k) {
            codes << u"PRD-%1"_s.arg(k * 4);
            names << u"제품 %1"_s.arg(k * 4);
        }
        // A standalone grid stands in for the product window's search panel.
        StringGrid productSearch;
        const double productMs = medianOf([&] { requests::BOMMultiOpen_Search(productSearch, codes, names); });
        auto lists = [&](const QString& name) {
            const int k = name.mid(1).toInt() - 1;
            return QVariant(name.startsWith(u'N') ? codes.at(k) : names.at(k));
        };
        int plainItems = 0;
        // The product load is two reads, so both plain statements are timed together. plainRows
        // and plainItems keep the last run's counts.
        const double productPlain = medianOf([&] {
            plainRows = plainRead(plain, requests::productsOfListStatement(50), lists);
            plainItems = plainRead(plain, requests::productMaterialsStatement(50), lists);
        });
        std::printf("requirement load, 50 products, %d rows (%d + %d plain): %7.1f ms  plain %6.1f ms ratio %.2f  "
                    "(goal < 300, <= 2)\n",
                    productSearch.rowCount() - 1, plainRows, plainItems, productMs, productPlain,
                    productMs / productPlain);
        tarn::bench::figure("requirement load, 50 products", productMs, "ms", "<", 300);
        tarn::bench::figure("requirement load, 50 products, x plain client", productMs / productPlain, "x", "<=", 2);
    }

    // 5. paste import of 2,000 lines
    QString block = u"No\tPart Number\tQTY\n"_s;
    for (int i = 0; i < 2000; ++i)
        block += QString::number(i + 1) + u"\t"_s + chipCode(i * 7 % kChips) + u"\t"_s + QString::number(i % 9 + 1) + u"\n"_s;
    std::vector<double> parse;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        // Only parsing is timed here, without event processing. Anything other than exactly 2,000
        // parsed lines aborts the run.
        const requests::PastedRequests p = requests::readPastedRequests(block);
        parse.push_back(double(t.nsecsElapsed()) / 1e6);
        if (p.lines.size() != 2000)
            qFatal("parsed %lld lines", qlonglong(p.lines.size()));
    }
    std::vector<double> pastes;
    for (int i = 0; i < 3; ++i) {
        issue->refresh();
        // The page is refreshed, the paste text and set quantity are filled in by object name, and
        // only Button3Click is timed.
        issue->Button1Click();
        w->findChild<QPlainTextEdit*>(u"mmoExcelBulChul"_s)->setPlainText(block);
        w->findChild<QLineEdit*>(u"edtExcelSearchSetQtn"_s)->setText(u"2"_s);
        pastes.push_back(timeIt([&] { issue->Button3Click(); }));
    }
    std::printf("paste import, 2,000 lines, saved:     %7.1f ms  (goal < 3000); parsing alone %.2f ms (goal < 20)\n",
                median(pastes), median(parse));
    tarn::bench::figure("request paste, 2,000 lines, saved", median(pastes), "ms", "<", 3000);
    tarn::bench::figure("request paste, 2,000 lines, parsing", median(parse), "ms", "<", 20);

    // The window is deleted before the connections it uses are closed.
    delete w;
    plain.close();
    dm.closeConnection();
    Dialogs::setHandler(nullptr);
    return 0;
}
