// Build planner figures, run by hand against a running server:
//   scripts/local-db start /tmp/bench-db        (prints the socket)
//   planner_bench SOCKET [schema]
// Generates 2,000 boards, 20,000 chips, 100,000 BOM lines (plus one part on 500 boards) and 50,000 requests in a
// fresh schema (default "planner_bench"), opens the board window offscreen and times, each as the median of
// several runs:
//   plan of 50 listed boards, computed and shown ("계산")                 goal < 300 ms and <= 2 x plain client
//   the same statement through a plain QSqlQuery, every value read       (the plain client)
//   "사용처" of a part used by 500 boards, dialog shown                    goal < 100 ms
#include "Figure.h"
#include "BenchKit.h"
#include "data/Session.h"
#include "board/TfPBA.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "grid/StringGrid.h"
#include "platform/Paths.h"
#include "requests/BuildPlan.h"
#include "requests/BuildPlanPage.h"
#include "requests/WhereUsedDialog.h"

#include "ui_TfPBA.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tarn;
using namespace tarn::bench;
using namespace Qt::StringLiterals;

namespace {

// With 50 lines each, 2,000 boards give 100,000 ordinary BOM lines.
constexpr int kBoards = 2000;
constexpr int kChips = 20000;
constexpr int kLinesPerBoard = 50;   // 100,000 lines
// Fifty boards are picked, one every 2000 / 50 = 40 list rows.
constexpr int kSelected = 50;
constexpr int kRuns = 7;
constexpr int kRequests = 50000;   // half issue requests, half purchase requests
constexpr int kHotBoards = 500;    // boards that use the one part looked up by "사용처"

// Index 42 gives "CHIP-00042", "PBA-0042" and "보드 0042 메인".
QString chipCode(int i) { return u"CHIP-%1"_s.arg(i, 5, 10, QLatin1Char('0')); }
QString boardCode(int i) { return u"PBA-%1"_s.arg(i, 4, 10, QLatin1Char('0')); }
QString boardName(int i) { return u"보드 %1 메인"_s.arg(i, 4, 10, QLatin1Char('0')); }

void generate(QSqlDatabase& db)
{
    static const char* const kinds[] = {"칩저항", "칩콘덴서", "인덕터", "다이오드", "트랜지스터", "IC", "커넥터", "LED"};
    static const char* const packages[] = {"0402", "0603", "1005", "1608", "SOT-23", "SOIC-8", "QFN-32", "TQFP-44"};
    // The generator is seeded, so the random columns repeat from run to run as long as the draws
    // come in the same order.
    QRandomGenerator rng(20240501);
    run(db, u"START TRANSACTION"_s);
    insertRows(db,
               u"INSERT INTO PBAChip (pbaType,pbaName,pbaSpec,pbaPackage,pbaCode,pbaManufacture,pbaMouser1,pbaMouser2,"
               "pbaVender1,pbaVender2,pbaMOQ,pbaPacking,pbaMSL,pbaActivity,pbaSubstitutes,pbaRemark,pbaStock2,"
               "pbaYearTotalQtn2,pbaBindo2) VALUES "_s,
               kChips, [&](int i) {
                   const int k = int(rng.bounded(8));
                   // Each .arg fills the lowest placeholder that is still open. The two-argument
                   // call fills %3 and %4; %6 and %7 each appear twice and take prices from 0.00
                   // to 99.99; MOQ is 1,000 to 5,000.
                   return u"('SMD','%1','%2K','%3','%4','MAKER%5',%6,%6,%7,%7,%8,'REEL','1','Active','','',%9,%10,%11)"_s
                       .arg(QString::fromUtf8(kinds[k]))
                       .arg(rng.bounded(1000))
                       .arg(QLatin1String(packages[rng.bounded(8)]), chipCode(i))
                       .arg(rng.bounded(50))
                       .arg(rng.bounded(10000) / 100.0)
                       .arg(rng.bounded(10000) / 100.0)
                       .arg(1000 * (1 + rng.bounded(5)))
                       .arg(rng.bounded(100000))
                       .arg(rng.bounded(500000))
                       .arg(rng.bounded(300));
               });
    insertRows(db, u"INSERT INTO PBAProducts (pbaType,pbaCode,pbaName,pbaSpec,pbaBOMflg,pbaStock) VALUES "_s, kBoards,
               [&](int i) {
                   return u"('PBA','%1','%2','REV A',1,%3)"_s.arg(boardCode(i), boardName(i)).arg(rng.bounded(500));
               });
    insertRows(db,
               u"INSERT INTO PBABOM (bomCode,bomName,bomType,bomItemCode,bomQtn,bomReference,bomRemark) VALUES "_s,
               kBoards * kLinesPerBoard, [&](int n) {
                   const int board = n / kLinesPerBoard;
                   // distinct parts on one board: a random start and a stride
                   const int part = int((quint64(board) * 7919 + quint64(n % kLinesPerBoard) * 397) % kChips);
                   return u"('%1','%2','SMD','%3',%4,'R%5-R%6','')"_s.arg(boardCode(board), boardName(board),
                                                                          chipCode(part))
                       .arg(1 + rng.bounded(20))
                       .arg(n % 100)
                       .arg(n % 100 + 3);
               });
    // one part used by 500 boards, for "사용처"
    insertRows(db, u"INSERT INTO PBAChip (pbaType,pbaName,pbaSpec,pbaCode,pbaVender2,pbaMOQ,pbaStock2) VALUES "_s, 1,
               [](int) { return u"('SMD','칩저항','10K','CHIP-HOT',1.5,1000,100)"_s; });
    insertRows(db, u"INSERT INTO PBABOM (bomCode,bomName,bomType,bomItemCode,bomQtn) VALUES "_s, kHotBoards,
               [&](int n) {
                   // n × 4 gives boards 0, 4, …, 1996: 500 distinct boards, with quantities 1 to
                   // 4.
                   const int board = n * (kBoards / kHotBoards);
                   return u"('%1','%2','SMD','CHIP-HOT',%3)"_s.arg(boardCode(board), boardName(board)).arg(1 + n % 4);
               });
    // 50,000 requests over the chips, a third of them completed
    insertRows(db,
               u"INSERT INTO ChipBulChul (bulCode,bulName,bulQtn,bulDate,bulAskPerson,bulReqPerson,bulComplete) VALUES "_s,
               kRequests / 2, [&](int n) {
                   // Issue requests ask for 1 to 500; rows with n % 3 == 0 are complete, 8,334 of
                   // 25,000.
                   return u"('%1','칩',%2,'2026-01-05','김','박',%3)"_s.arg(chipCode(int(rng.bounded(kChips))))
                       .arg(1 + rng.bounded(500))
                       .arg(n % 3 == 0 ? 1 : 0);
               });
    insertRows(db,
               u"INSERT INTO ChipRequest (buyCode,buyName,buyQtn,buyDate,buyAskPerson,buyGuMeaPerson,buyComplete) VALUES "_s,
               kRequests / 2, [&](int n) {
                   // Purchase requests ask for 1,000 to 5,000 of random chips.
                   return u"('%1','칩',%2,'2026-01-05','김','이',%3)"_s.arg(chipCode(int(rng.bounded(kChips))))
                       .arg(1000 * (1 + rng.bounded(5)))
                       .arg(n % 3 == 0 ? 1 : 0);
               });
    run(db, u"COMMIT"_s);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: planner_bench SOCKET [schema]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[1]);
    const QString schemaName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"planner_bench"_s;
    QTemporaryDir home;
    paths::setProgramDir(home.path());

    {
        QSqlDatabase admin = connectRoot(u"bench-admin"_s, socket);
        recreateSchema(admin, schemaName);
        QElapsedTimer t;
        t.start();
        generate(admin);
        std::printf("data set: %d boards, %d chips, %d BOM lines, %d requests generated in %lld ms\n", kBoards, kChips,
                    kBoards * kLinesPerBoard + kHotBoards, kRequests, t.elapsed());
        // Refreshes the table statistics, so the server plans the timed statements with the
        // generated data.
        run(admin, u"ANALYZE TABLE PBABOM, PBAChip, PBAProducts, ChipBulChul, ChipRequest"_s);
    }

    DatabaseSettings settings;
    settings.socket = socket;
    settings.schema = schemaName;
    settings.user = u"root"_s;
    DataModule dm(settings);
    session::DBLOGIN_OK = true;
    session::DBID = u"bench"_s;

    auto* w = new TfPBA();
    QCoreApplication::processEvents();
    Ui::TfPBA* u = w->ui();
    // The plan page is brought forward before its buttons are driven.
    requests::BuildPlanPage* page = w->planPage();
    u->PageControl1->setCurrentWidget(page);

    // 1. plan of 50 boards spread over the list, listed with 1 … 50 sets
    QListWidget* lsb = u->lsbProductBOM;
    // Selects list rows 0, 40, …, 1960; the list must already hold the 2,000 boards.
    for (int k = 0; k < kSelected; ++k)
        lsb->item(k * (kBoards / kSelected))->setSelected(true);
    page->btnPlanAddClick();
    StringGrid* boards = page->listingGrid();
    std::vector<requests::PlanListing> listings;
    // Row 0 is skipped. Row r gets r sets, both in column 3 and in the third element of its row
    // key, and the same code, name and sets are copied for the plain client.
    for (int r = 1; r < boards->rowCount(); ++r) {
        boards->setCells(3, r, QString::number(r));
        QVariantList key = boards->rowKey(r).toList();
        key[2] = double(r);
        boards->setRowKey(r, key);
        listings.push_back({key[0].toString(), key[1].toString(), double(r)});
    }
    std::vector<double> plan;
    for (int i = 0; i < kRuns; ++i)
        plan.push_back(timeIt([&] { page->btnPlanCalcClick(); }));
    const int planRows = page->planGrid()->rowCount() - 2;
    // Counts the plan lines with a positive order quantity.
    int shortRows = 0;
    for (const requests::PlanLine& l : page->lines())
        shortRows += l.orderQuantity() > 0 ? 1 : 0;

    QSqlDatabase plain = connectRoot(u"bench-plain"_s, socket, schemaName);
    // Builds the same statement the page runs for 50 listed boards, and parses it once outside the
    // timing.
    const Query::Parsed parsed = Query::parse(requests::buildPlanStatement(requests::Host::Board, kSelected));
    std::vector<double> plainTimes;
    int plainRows = 0;
    for (int i = 0; i < kRuns; ++i) {
        plainTimes.push_back(timeIt([&] {
            QSqlQuery q(plain);
            q.setForwardOnly(true);
            q.prepare(parsed.positional);
            for (int index : parsed.bindOrder) {
                const QString& name = parsed.names.at(index);
                // A placeholder such as "N12" selects listing 12 (index 11): N binds the code, P
                // binds the name, and any other prefix binds the sets.
                const requests::PlanListing& l = listings.at(size_t(name.mid(1).toInt() - 1));
                if (name.startsWith(u'N'))
                    q.addBindValue(l.code);
                else if (name.startsWith(u'P'))
                    q.addBindValue(l.name);
                else
                    q.addBindValue(l.sets);
            }
            if (!q.exec())
                qFatal("%s", qPrintable(q.lastError().text()));
            plainRows = 0;
            QString sink;
            while (q.next()) {
                // Reads all 14 columns of every row as text, so fetching and conversion count in
                // the plain time as they do for the window.
                for (int c = 0; c < 14; ++c)
                    sink = q.value(c).toString();
                ++plainRows;
            }
        }));
    }
    std::printf("plan of %d boards, %d parts (%d short): %7.1f ms  (goal < 300)\n", kSelected, planRows, shortRows,
                median(plan));
    std::printf("  same statement, plain QSqlQuery (%d rows): %7.1f ms  -> ratio %.2f  (goal <= 2)\n", plainRows,
                median(plainTimes), median(plan) / median(plainTimes));
    tarn::bench::figure("build plan, 50 boards", median(plan), "ms", "<", 300);
    // The ratio meets the goal up to twice the plain client's median.
    tarn::bench::figure("build plan, 50 boards, x plain client", median(plan) / median(plainTimes), "x", "<=", 2);

    // 2. where-used of the part on 500 boards
    std::vector<double> used;
    int usedRows = 0;
    for (int i = 0; i < kRuns; ++i) {
        requests::WhereUsedDialog* d = nullptr;
        // Only the call that builds and shows the dialog is timed; its row count is read after the
        // timing, and each dialog is deleted before the next run.
        used.push_back(timeIt([&] { d = requests::showWhereUsed(w, u"CHIP-HOT"_s); }));
        usedRows = d->grid()->rowCount() - 1;
        delete d;
    }
    std::printf("where-used of a part, %d boards:       %7.1f ms  (goal < 100)\n", usedRows, median(used));
    tarn::bench::figure("where-used of a part on 500 boards", median(used), "ms", "<", 100);

    // The window is deleted before both connections close.
    delete w;
    plain.close();
    dm.closeConnection();
    return 0;
}
