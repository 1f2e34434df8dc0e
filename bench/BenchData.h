// The benches' data sets, one generator each, so that every bench that says "the bench data" means the same rows.
#pragma once

#include "BenchKit.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QString>

#include <cmath>

namespace tarn::bench {

// 2,000 boards, 20,000 chips and 100,000 BOM lines (board_bench, window_memory_bench).
namespace boards {

constexpr int kBoards = 2000;
constexpr int kChips = 20000;
constexpr int kLinesPerBoard = 50;   // 100,000 lines

inline QString chipCode(int i) { return u"CHIP-%1"_s.arg(i, 5, 10, QLatin1Char('0')); }
inline QString boardCode(int i) { return u"PBA-%1"_s.arg(i, 4, 10, QLatin1Char('0')); }
inline QString boardName(int i) { return u"보드 %1 메인"_s.arg(i, 4, 10, QLatin1Char('0')); }

inline void generate(QSqlDatabase& db)
{
    static const char* const kinds[] = {"칩저항", "칩콘덴서", "인덕터", "다이오드", "트랜지스터", "IC", "커넥터", "LED"};
    static const char* const packages[] = {"0402", "0603", "1005", "1608", "SOT-23", "SOIC-8", "QFN-32", "TQFP-44"};
    // The fixed seed makes every run produce the same rows. This one generator is drawn from by
    // all three inserts in turn, so adding or reordering a draw in one table changes the values of
    // every table filled after it.
    QRandomGenerator rng(20240501);
    // All three tables are filled in one transaction, committed at the end. Any failing statement
    // stops the process through run's qFatal, so it is never committed.
    run(db, u"START TRANSACTION"_s);
    insertRows(db,
               u"INSERT INTO PBAChip (pbaType,pbaName,pbaSpec,pbaPackage,pbaCode,pbaManufacture,pbaMouser1,pbaMouser2,"
               "pbaVender1,pbaVender2,pbaMOQ,pbaPacking,pbaMSL,pbaActivity,pbaSubstitutes,pbaRemark,pbaStock2,"
               "pbaYearTotalQtn2,pbaBindo2) VALUES "_s,
               kChips, [&](int i) {
                   // The kind is drawn before the chained arg calls. Those calls then draw in the
                   // order they appear, because C++17 evaluates the object of each call before its
                   // arguments.
                   const int k = int(rng.bounded(8));
                   // Placeholders %6 and %7 each appear twice, so both Mouser columns get one
                   // value and both vendor columns get another. MOQ is 1000 to 5000 in steps of
                   // 1000, and the spec is 0K to 999K.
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
                   // A line index maps to a board and a slot. For example, n = 123 gives board 2
                   // and slot 23.
                   const int board = n / kLinesPerBoard;
                   // distinct parts on one board: a random start and a stride
                   const int part = int((quint64(board) * 7919 + quint64(n % kLinesPerBoard) * 397) % kChips);
                   // The quantity is 1 to 20. The reference spans n % 100 to n % 100 + 3; for n =
                   // 123 it is R23-R26.
                   return u"('%1','%2','SMD','%3',%4,'R%5-R%6','')"_s.arg(boardCode(board), boardName(board),
                                                                          chipCode(part))
                       .arg(1 + rng.bounded(20))
                       .arg(n % 100)
                       .arg(n % 100 + 3);
               });
    run(db, u"COMMIT"_s);
}

} // namespace boards

// 2,000 products with 50,000 BOM lines over 20,000 ERP items (product_bench, window_memory_bench).
namespace products {

constexpr int kProducts = 2000;
constexpr int kItems = 20000;
constexpr int kLinesPerProduct = 25;   // 50,000 lines

inline QString itemCode(int i) { return u"ITEM-%1"_s.arg(i, 5, 10, QLatin1Char('0')); }
inline QString productCode(int i) { return u"P-%1"_s.arg(i, 4, 10, QLatin1Char('0')); }
inline QString productName(int i) { return u"정수기 %1 모델"_s.arg(i, 4, 10, QLatin1Char('0')); }

inline void generate(QSqlDatabase& db)
{
    static const char* const names[] = {"볼트", "너트", "케이스", "필터", "호스", "밸브", "조립 인건비", "라벨"};
    // This data set uses its own seed, so its rows do not depend on the boards data set.
    QRandomGenerator rng(20261213);
    run(db, u"START TRANSACTION"_s);
    insertRows(db,
               u"INSERT INTO ECOUNTItem (PROD_CD,PROD_DES,SIZE_DES,CONT2,UNIT,PROD_TYPE,IN_PRICE,BAL_QTY,CHANGGO,"
               "REMARKS) VALUES "_s,
               kItems, [&](int i) {
                   // The description adds the item's index to a random name. The size is "M0x0" to
                   // "M9x49", and the price is written as quoted text between 0.00 and 999.99.
                   return u"('%1','%2 %3','M%4x%5','상사%6','EA','원재료','%7',%8,'창고-%9','')"_s
                       .arg(itemCode(i), QString::fromUtf8(names[rng.bounded(8)]))
                       .arg(i)
                       .arg(rng.bounded(10))
                       .arg(rng.bounded(50))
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
    insertRows(db,
               u"INSERT INTO ProductBOM (bomCode,bomName,bomType,bomItemCode,bomQtn,bomRemark) VALUES "_s,
               kProducts * kLinesPerProduct, [&](int n) {
                   const int product = n / kLinesPerProduct;
                   // This uses the same stride as the board BOM. The 25 slots span at most 24 ×
                   // 397 = 9,528, which is less than kItems, so items on one product are distinct.
                   const int item = int((quint64(product) * 7919 + quint64(n % kLinesPerProduct) * 397) % kItems);
                   return u"('%1','%2','부품','%3',%4,'')"_s.arg(productCode(product), productName(product),
                                                               itemCode(item))
                       .arg(1 + rng.bounded(40) / 4.0);
               });
    run(db, u"COMMIT"_s);
}

} // namespace products

// 5,000 priced items with 10 MOQ tiers and 3 customer prices each (sales_bench, window_memory_bench).
namespace priced {

constexpr int kItems = 5000;
constexpr int kTiers = 10;
constexpr int kCustomersPerItem = 3;

inline QString itemCode(int i) { return u"QW%1"_s.arg(i, 5, 10, QLatin1Char('0')); }
inline QString itemName(int i) { return u"판매 모델 %1"_s.arg(i, 5, 10, QLatin1Char('0')); }

inline void generate(QSqlDatabase& db)
{
    // There is one MOQ quantity per tier, indexed by t, so it must keep kTiers entries.
    static const int quantities[kTiers] = {1, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    run(db, u"START TRANSACTION"_s);
    insertRows(db,
               u"INSERT INTO ItemPrice (ItemCode, ItemName, ItemJaeRyoBi, ItemInGunBi, ItemWonGa, ItemPyoJunPanGa, "
               "ItemMinPanGa, ItemDollarPanGa, ItemDollarAgent, ItemPriceRemark) VALUES "_s,
               kItems, [](int i) {
                   // Nothing here is random; every price follows from i. For example, i = 57 gives
                   // material 17,000 and labour 3,500, so the cost is 22,550, the standard price
                   // 45,100 and the minimum price 36,080. The two dollar columns are those prices
                   // divided by 1100 and rounded up.
                   const int material = 10000 + (i % 50) * 1000, labour = 3000 + (i % 7) * 500;
                   const double cost = (material + labour) * 1.1;
                   return u"('%1','%2',%3,%4,%5,%6,%7,%8,%9,'')"_s.arg(itemCode(i), itemName(i))
                       .arg(material)
                       .arg(labour)
                       .arg(cost)
                       .arg(cost * 2)
                       .arg(cost * 1.6)
                       .arg(std::ceil(cost * 2 / 1100))
                       .arg(std::ceil(cost * 1.6 / 1100));
               });
    insertRows(db,
               u"INSERT INTO ItemMOQPrice (proCode, proName, MOQ, PriceWon, ImsiPriceWon, PriceDollar, Remark) VALUES "_s,
               kItems * kTiers, [](int k) {
                   // k walks the items tier by tier: k = 573 is item 57, tier 3.
                   const int i = k / kTiers, t = k % kTiers;
                   // Precedence gives 60000 − (i % 50) × 100 − t × 2500. For item 57, tier 3, that
                   // is 51,800. The row stores that value as ImsiPriceWon, 51,300 as PriceWon, 47
                   // as the dollar price, and 100 as the MOQ.
                   const double price = 60000 - i % 50 * 100 - t * 2500;
                   return u"('%1','%2',%3,%4,%5,%6,'%7')"_s.arg(itemCode(i), itemName(i))
                       .arg(quantities[t])
                       .arg(price - 500)
                       .arg(price)
                       .arg(std::ceil((price - 500) / 1100))
                       .arg(t >= 8 ? u"대량"_s : QString());
               });
    insertRows(db,
               u"INSERT INTO ItemCustomerPrice (proCode, proName, Customer, cusPrice1, cusPrice2, Date, Remark) VALUES "_s,
               kItems * kCustomersPerItem, [](int k) {
                   // Customer numbers wrap at 200, so an item's three customers are consecutive
                   // names. Item 57 gets customers 57, 58 and 59.
                   const int i = k / kCustomersPerItem, c = k % kCustomersPerItem;
                   // Both price texts and the date are the same on every row; only the customer
                   // and the item vary.
                   return u"('%1','%2','거래처 %3','90,000/ MOQ 1000개 이상','85,000/ MOQ 5000개','2026-10-01 09:00:00','')"_s
                       .arg(itemCode(i), itemName(i))
                       .arg((i + c) % 200);
               });
    run(db, u"COMMIT"_s);
}

} // namespace priced

} // namespace tarn::bench
