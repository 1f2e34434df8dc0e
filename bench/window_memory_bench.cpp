// Memory of a working day, run by hand against a running server:
//   scripts/local-db start /tmp/bench-db        (prints the socket)
//   window_memory_bench SOCKET [schema] [rounds] [keep]
// Generates the bench data in a fresh schema (default "window_memory_bench"): 2,000 boards, 20,000 chips and
// 100,000 BOM lines; 2,000 products with 50,000 BOM lines over 20,000 ERP items; 5,000 priced items with 10 tiers
// and 3 customer prices each. Then, for each work window in turn, 50 rounds (default) of what a user does:
//   board window:   open from the menu, 50 boards selected (their combined BOM), the chip list of all 20,000
//                   chips on the item-list page, close
//   product window: open from the menu, 50 products selected (header row and combined BOM), close
//   sales window:   open from the menu, the item list of all 5,000 items, one item clicked (price row, customer
//                   prices, tiers, chart), close
// After each close the program's event loop runs briefly (closed windows go when it waits for input) and freed
// memory is handed back to the system (malloc_trim), then the resident memory is read. Goal per window: the
// growth from the 5th to the last round < 20 MB. With "keep", closed windows are only hidden, as they once were (for
// comparison; the figures are then not expected to be met).
#include "Figure.h"
#include "BenchKit.h"
#include "app/TfDBMasterMain.h"
#include "board/TfPBA.h"
#include "data/DataModule.h"
#include "data/Session.h"
#include "platform/Paths.h"
#include "platform/WorkWindow.h"
#include "product/TfProducts.h"
#include "sales/SalesStatements.h"
#include "sales/TfSales.h"

#include "ui_TfDBMasterMain.h"
#include "ui_TfPBA.h"
#include "ui_TfProducts.h"
#include "ui_TfSales.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace tarn;
using namespace tarn::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kBoards = 2000;
constexpr int kChips = 20000;
constexpr int kLinesPerBoard = 50;
constexpr int kProducts = 2000;
constexpr int kLinesPerProduct = 25;
constexpr int kItems = 20000;
constexpr int kPriced = 5000;
constexpr int kTiers = 10;
constexpr int kCustomers = 3;
constexpr int kSelected = 50;

QString chipCode(int i) { return u"CHIP-%1"_s.arg(i, 5, 10, QLatin1Char('0')); }
QString boardCode(int i) { return u"PBA-%1"_s.arg(i, 4, 10, QLatin1Char('0')); }
QString boardName(int i) { return u"보드 %1 메인"_s.arg(i, 4, 10, QLatin1Char('0')); }
QString itemCode(int i) { return u"ITEM-%1"_s.arg(i, 5, 10, QLatin1Char('0')); }
QString productCode(int i) { return u"P-%1"_s.arg(i, 4, 10, QLatin1Char('0')); }
QString productName(int i) { return u"정수기 %1 모델"_s.arg(i, 4, 10, QLatin1Char('0')); }
QString pricedCode(int i) { return u"QW%1"_s.arg(i, 5, 10, QLatin1Char('0')); }
QString pricedName(int i) { return u"판매 모델 %1"_s.arg(i, 5, 10, QLatin1Char('0')); }

void generate(QSqlDatabase& db)
{
    static const char* const kinds[] = {"칩저항", "칩콘덴서", "인덕터", "다이오드", "트랜지스터", "IC", "커넥터", "LED"};
    static const char* const names[] = {"볼트", "너트", "케이스", "필터", "호스", "밸브", "조립 인건비", "라벨"};
    QRandomGenerator rng(20261213);
    run(db, u"START TRANSACTION"_s);
    insertRows(db,
               u"INSERT INTO PBAChip (pbaType,pbaName,pbaSpec,pbaPackage,pbaCode,pbaManufacture,pbaMouser1,pbaMouser2,"
               "pbaVender1,pbaVender2,pbaMOQ,pbaPacking,pbaMSL,pbaActivity,pbaSubstitutes,pbaRemark,pbaStock2,"
               "pbaYearTotalQtn2,pbaBindo2) VALUES "_s,
               kChips, [&](int i) {
                   return u"('SMD','%1','%2K','0603','%3','MAKER%4',1.5,1.5,%5,%5,4000,'REEL','1','Active','','',%6,%7,%8)"_s
                       .arg(QString::fromUtf8(kinds[rng.bounded(8)]))
                       .arg(rng.bounded(1000))
                       .arg(chipCode(i))
                       .arg(rng.bounded(50))
                       .arg(rng.bounded(10000) / 100.0)
                       .arg(rng.bounded(100000))
                       .arg(rng.bounded(500000))
                       .arg(rng.bounded(300));
               });
    insertRows(db, u"INSERT INTO PBAProducts (pbaType,pbaCode,pbaName,pbaSpec,pbaBOMflg,pbaStock) VALUES "_s, kBoards,
               [&](int i) { return u"('PBA','%1','%2','REV A',1,%3)"_s.arg(boardCode(i), boardName(i)).arg(rng.bounded(500)); });
    insertRows(db, u"INSERT INTO PBABOM (bomCode,bomName,bomType,bomItemCode,bomQtn,bomReference,bomRemark) VALUES "_s,
               kBoards * kLinesPerBoard, [&](int n) {
                   const int board = n / kLinesPerBoard;
                   const int part = int((quint64(board) * 7919 + quint64(n % kLinesPerBoard) * 397) % kChips);
                   return u"('%1','%2','SMD','%3',%4,'R%5','')"_s.arg(boardCode(board), boardName(board), chipCode(part))
                       .arg(1 + rng.bounded(20))
                       .arg(n % 100);
               });
    insertRows(db,
               u"INSERT INTO ECOUNTItem (PROD_CD,PROD_DES,SIZE_DES,CONT2,UNIT,PROD_TYPE,IN_PRICE,BAL_QTY,CHANGGO,"
               "REMARKS) VALUES "_s,
               kItems, [&](int i) {
                   return u"('%1','%2 %3','M%4','상사%5','EA','0','%6',%7,'창고-%8','')"_s
                       .arg(itemCode(i), QString::fromUtf8(names[rng.bounded(8)]))
                       .arg(i)
                       .arg(rng.bounded(10))
                       .arg(rng.bounded(100))
                       .arg(rng.bounded(100000) / 100.0)
                       .arg(rng.bounded(5000))
                       .arg(rng.bounded(30));
               });
    insertRows(db,
               u"INSERT INTO Products (proType,proCode,proName,proSpec,proBOMflg,proBanStock,proStock,proChangGo,"
               "proJaeRyoBi,proInGunBi,proOutPrice,proReMark) VALUES "_s,
               kProducts, [&](int i) {
                   return u"('완제품','%1','%2','SPEC',1,%3,%4,'B-1',0,0,%5,'')"_s.arg(productCode(i), productName(i))
                       .arg(rng.bounded(100))
                       .arg(rng.bounded(100))
                       .arg(rng.bounded(1000000));
               });
    insertRows(db, u"INSERT INTO ProductBOM (bomCode,bomName,bomType,bomItemCode,bomQtn,bomRemark) VALUES "_s,
               kProducts * kLinesPerProduct, [&](int n) {
                   const int product = n / kLinesPerProduct;
                   const int item = int((quint64(product) * 7919 + quint64(n % kLinesPerProduct) * 397) % kItems);
                   return u"('%1','%2','부품','%3',%4,'')"_s.arg(productCode(product), productName(product), itemCode(item))
                       .arg(1 + rng.bounded(40) / 4.0);
               });
    insertRows(db,
               u"INSERT INTO ItemPrice (ItemCode, ItemName, ItemJaeRyoBi, ItemInGunBi, ItemWonGa, ItemPyoJunPanGa, "
               "ItemMinPanGa, ItemDollarPanGa, ItemDollarAgent, ItemPriceRemark) VALUES "_s,
               kPriced, [](int i) {
                   const int material = 10000 + (i % 50) * 1000, labour = 3000 + (i % 7) * 500;
                   const double cost = (material + labour) * 1.1;
                   return u"('%1','%2',%3,%4,%5,%6,%7,100,80,'')"_s.arg(pricedCode(i), pricedName(i))
                       .arg(material)
                       .arg(labour)
                       .arg(cost)
                       .arg(cost * 2)
                       .arg(cost * 1.6);
               });
    static const int quantities[kTiers] = {1, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    insertRows(db, u"INSERT INTO ItemMOQPrice (proCode, proName, MOQ, PriceWon, ImsiPriceWon, PriceDollar, Remark) VALUES "_s,
               kPriced * kTiers, [](int k) {
                   const int i = k / kTiers, t = k % kTiers;
                   const double price = 60000 - i % 50 * 100 - t * 2500;
                   return u"('%1','%2',%3,%4,%5,%6,'')"_s.arg(pricedCode(i), pricedName(i))
                       .arg(quantities[t])
                       .arg(price - 500)
                       .arg(price)
                       .arg(std::ceil((price - 500) / 1100));
               });
    insertRows(db,
               u"INSERT INTO ItemCustomerPrice (proCode, proName, Customer, cusPrice1, cusPrice2, Date, Remark) VALUES "_s,
               kPriced * kCustomers, [](int k) {
                   const int i = k / kCustomers, c = k % kCustomers;
                   return u"('%1','%2','거래처 %3','90,000/ MOQ 1000개 이상','85,000/ MOQ 5000개','2026-10-01 09:00:00','')"_s
                       .arg(pricedCode(i), pricedName(i))
                       .arg((i + c) % 200);
               });
    run(db, u"COMMIT"_s);
}

// The program's event loop for a moment: closed windows go when it waits for input.
void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

long settledRssKb()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return rssKb();
}

void selectSpread(QListWidget* list, int count)
{
    list->clearSelection();
    const int step = std::max(1, list->count() / count);
    for (int k = 0; k < count && k * step < list->count(); ++k)
        list->item(k * step)->setSelected(true);
    list->setCurrentRow(std::min(list->count() - 1, (count - 1) * step), QItemSelectionModel::NoUpdate);
}

struct Kind
{
    const char* label;
    QAction* action;
    std::function<void(QWidget*)> use;
};

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each round's line as it comes, also into a log file
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_memory_bench SOCKET [schema] [rounds]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[1]);
    const QString schemaName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"window_memory_bench"_s;
    const int rounds = argc > 3 ? std::max(6, QString::fromLocal8Bit(argv[3]).toInt()) : 50;
    const bool keep = argc > 4 && QByteArray(argv[4]) == "keep";
    QTemporaryDir home;
    paths::setProgramDir(home.path());

    {
        QSqlDatabase admin = connectRoot(u"bench-admin"_s, socket);
        recreateSchema(admin, schemaName);
        QElapsedTimer t;
        t.start();
        generate(admin);
        std::printf("data set generated in %lld ms\n", t.elapsed());
        run(admin, u"ANALYZE TABLE PBABOM, PBAChip, PBAProducts, ProductBOM, ECOUNTItem, Products, ItemPrice, "
                   "ItemMOQPrice, ItemCustomerPrice"_s);
    }

    DatabaseSettings settings;
    settings.socket = socket;
    settings.schema = schemaName;
    settings.user = u"root"_s;
    DataModule dm(settings);
    session::DBLOGIN_OK = true;
    session::DBID = u"bench"_s;
    auto* main = new TfDBMasterMain();

    const std::vector<Kind> kinds = {
        {"board window (50 boards combined, chip list of 20,000)", main->ui()->PBAMaster1,
         [](QWidget* w) {
             auto* board = qobject_cast<TfPBA*>(w);
             selectSpread(board->ui()->lsbProductBOM, kSelected);
             board->lsbProductBOMClick();
             board->ui()->PageControl1->setCurrentWidget(board->ui()->TabSheet2);
             board->SearchItem(QString(), QString());
         }},
        {"product window (50 products combined)", main->ui()->BOM1,
         [](QWidget* w) {
             auto* products = qobject_cast<TfProducts*>(w);
             selectSpread(products->ui()->lsbProductBOM, kSelected);
             products->lsbProductBOMClick();
         }},
        {"sales window (item list of 5,000, one item)", main->ui()->SalesWork,
         [](QWidget* w) {
             auto* sales = qobject_cast<TfSales*>(w);
             sales->ItemPriceListOpen(QString(), sales::kOrderByCode);
             QListWidget* list = sales->ui()->lsbProductBOM;
             list->clearSelection();
             list->setCurrentRow(list->count() / 2);
             sales->lsbProductBOMClick();
         }},
    };

    for (const Kind& kind : kinds) {
        long fifth = 0, last = 0, first = 0;
        QElapsedTimer t;
        t.start();
        for (int round = 1; round <= rounds; ++round) {
            kind.action->trigger();
            QCoreApplication::processEvents();
            QWidget* w = main->workWindows().isEmpty() ? nullptr : main->workWindows().last();
            if (!w)
                qFatal("the menu opened no window");
            if (keep)
                qobject_cast<WorkWindow*>(w)->setReleasedOnClose(false);
            kind.use(w);
            QCoreApplication::processEvents();
            w->close();
            runEventLoop(20);
            if (!keep && !main->workWindows().isEmpty())
                std::printf("  round %d: %d closed window(s) still alive\n", round, int(main->workWindows().size()));
            const long rss = settledRssKb();
            if (round == 1)
                first = rss;
            if (round == 5)
                fifth = rss;
            last = rss;
            if (round == 1 || round % 10 == 0)
                std::printf("  %s, round %2d: %7.1f MB resident\n", kind.label, round, rss / 1024.0);
        }
        const double growth = (last - fifth) / 1024.0;
        std::printf("%s: after round 1 %.1f MB, 5 %.1f MB, %d %.1f MB; growth 5 -> %d: %.1f MB (goal < 20); "
                    "%.1f s per round\n",
                    kind.label, first / 1024.0, fifth / 1024.0, rounds, last / 1024.0, rounds, growth,
                    t.elapsed() / 1000.0 / rounds);
        const QByteArray what = QByteArray(kind.label).split('(').first().trimmed() + ", growth rounds 5 to "
                                + QByteArray::number(rounds);
        figure(what.constData(), growth, "MB", "<", 20);
    }
    delete main;
    return 0;
}
