// The product window's stock-in and stock-out worksheets " 입고작업" / "출고작업" over `ECOUNTItem.BAL_QTY`, driven
// through the window against the real server: the layout and the empty list on each visit, the BOM load of the
// products selected in the list (shared items summed), typed item codes, the in/out arithmetic, set entry,
// clearing, removing ticked rows, "체크적용" writing the stock from the stored value (also with a booking made on
// another connection meanwhile) with its change-log rows, fractions written exactly, bad input, and the export
// read back.
#include "ProductFixture.h"
#include "../requests/RequestFixture.h"

#include "LibreOffice.h"
#include "grid/GridConventions.h"
#include "platform/Formats.h"
#include "requests/StockPage.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QSqlError>
#include <QSqlQuery>

using namespace tarn;
using namespace tarn::test;
using tarn::requests::Movement;

namespace {

// Columns of the product window's worksheets.
constexpr int cCode = 1, cUnit = 4, cPerSet = 5, cStock = 8, cBooked = 9, cResult = 10, cAmount = 11, cValue = 12;

// The exact statement text the change log records for each stock write. A log row's second field
// is the parameter values in order, each followed by a comma, as in "7,BOLT-01,".
const QString kUpdate = "Update ECOUNTItem Set BAL_QTY = :P1\r\n Where PROD_CD = :N1 \r\n";

// Bundles the fixture, the window, its form, the worksheet grid and the direction, as built by
// openSheet. Every helper builds object names from prefix(), so one test body covers both
// worksheets.
struct Sheet
{
    ProductFixture* f = nullptr;
    // Null when the window did not open. openSheet then returns early, leaving u and g null too,
    // which is why each test checks s.g first.
    TfProducts* w = nullptr;
    Ui::TfProducts* u = nullptr;
    StringGrid* g = nullptr;
    Movement movement = Movement::In;

    // Object-name prefix of the current worksheet's widgets. For example, the out sheet's apply
    // button is "btn" + "ChulGo" + "CheckApply".
    QString prefix() const { return movement == Movement::In ? "IpGo" : "ChulGo"; }
    // A missing button fails the test with its name as the message. QVERIFY2 then returns from
    // this helper only, without clicking.
    void press(const QString& what) const
    {
        auto* b = w->findChild<QAbstractButton*>("btn" + prefix() + what);
        QVERIFY2(b, qPrintable(what));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The set-count box of the current worksheet, looked up by name.
    QLineEdit* setEdit() const { return w->findChild<QLineEdit*>("edt" + prefix() + "SetQtn"); }
    // Row of the first grid row whose code column holds the code, by exact text.
    int row(const QString& code) const { return findRow(g, cCode, code); }
    QString cell(int col, const QString& code) const { return g->cells(col, row(code)); }
    // Types the quantity into the booked column of that item's row, as a user edit, so the sheet
    // recomputes result, amount and value and ticks the row.
    void book(const QString& code, const QString& quantity) const { typeIntoCell(g, cBooked, row(code), quantity); }
    // Products selected in the list while this page shows: their summed BOMs.
    void select(const QStringList& entries) const { selectEntries(u->lsbProductBOM, entries); }
    // An item code typed into the first empty row, then Enter.
    void type(const QString& code) const
    {
        // Row 0 is the header, so the scan starts at 1. If every row has a code, r ends at
        // rowCount().
        int r = 1;
        while (r < g->rowCount() && !g->cells(cCode, r).isEmpty())
            ++r;
        typeIntoCell(g, cCode, r, code);
    }
};

// Opens the product window through the fixture and shows the requested worksheet page before
// looking up its grid. Each visit to the page resets the list to 29 empty rows, as layout()
// checks.
Sheet openSheet(ProductFixture& f, Movement movement)
{
    Sheet s;
    s.f = &f;
    s.movement = movement;
    s.w = f.open();
    if (!s.w)
        return s;
    s.u = s.w->ui();
    // The in page is "tabIpGo" but the out page is "tabCulGo", while the out grid is "astgChulGo".
    // The names are used as they stand.
    s.u->PageControl1->setCurrentWidget(named(s.w, movement == Movement::In ? "tabIpGo" : "tabCulGo"));
    s.g = named<StringGrid>(s.w, movement == Movement::In ? "astgIpGo" : "astgChulGo");
    return s;
}

// Reads the stored BAL_QTY straight from the server. A NULL converts to 0.
double stock(const ProductFixture& f, const QString& code)
{
    return f.env.scalar("SELECT BAL_QTY FROM ECOUNTItem WHERE PROD_CD = ?", {code}).toDouble();
}

// BOLT-01 is shared: 2 per set in P-100 and 0.5 in P-200, so selecting both gives 2.5 per set. The
// backslashes in BOLT-01's texts must be gone in the grid ("볼\\트" shows "볼트"). Starting values:
// NUT-01 is 1500 × 1 = value 1,500, and BOLT-01 is 12 × 2.5 = 30.
void seed(const ProductFixture& f)
{
    f.addItem({.code = "BOLT-01", .name = "볼\\트", .size = "M3\\x10", .supplier = "대\\한", .inPrice = "2.5",
               .stock = 12.0, .location = "A-1"});
    f.addItem({.code = "NUT-01", .name = "너트", .size = "M3", .inPrice = "1", .stock = 1500.0, .location = "B-2"});
    f.addItem({.code = "CASE-01", .name = "케이스", .unit = "SET", .inPrice = "350", .stock = 7.0});
    f.addProduct("P-100", "정수기 A");
    f.addProduct("P-200", "정수기 B");
    f.addLine("P-100", "정수기 A", "BOLT-01", 2);
    f.addLine("P-100", "정수기 A", "NUT-01", 1);
    f.addLine("P-200", "정수기 B", "BOLT-01", 0.5);
    f.addLine("P-200", "정수기 B", "CASE-01", 3);
}

} // namespace

// Every slot builds its own ProductFixture and seed, so no test depends on another's stock or log
// rows.
class TestProductStock : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void bomLoadSumsSharedItems();
    void typedCode_data();
    void typedCode();
    void booking_data();
    void booking();
    void setEntry_data();
    void setEntry();
    void clearBookedQuantities();
    void checkAllWritesStoredStockOnly();
    void bookingMadeMeanwhileOnAnotherConnection();
    void wordsAreRefusedPerRow();
    void applyWithNothingTicked();
    void failingUpdateInTheMiddle();
    void removeTickedRows();
    void exportReadBack();
};

// Runs layout() for both directions. The word fills the headers of the booked-quantity and amount
// columns.
void TestProductStock::layout_data()
{
    QTest::addColumn<Movement>("movement");
    QTest::addColumn<QString>("word");
    QTest::newRow("in") << Movement::In << "입고";
    QTest::newRow("out") << Movement::Out << "출고";
}

void TestProductStock::layout()
{
    QFETCH(Movement, movement);
    QFETCH(QString, word);
    ProductFixture f;
    seed(f);
    Sheet s = openSheet(f, movement);
    QVERIFY(s.g);
    QVERIFY(s.g->isVisible());
    QCOMPARE(rowTexts(s.g, 0), (QStringList{"No", "품목코드", "품목명", "규격", "단위", "소요수량", "거래처", "구매단가",
                                            "현재고량", word + "수량", "최종수량", word + "금액", "보유금액",
                                            "자재위치"}));
    // Header plus 29 numbered rows, each with a checkbox in column 0.
    QCOMPARE(s.g->rowCount(), 30);
    for (int r = 1; r < 30; ++r) {
        QCOMPARE(s.g->cells(0, r), QString::number(r));
        QVERIFY(s.g->hasCheckBox(0, r));
    }
    const QList<QPair<QString, QString>> captions = {{"CheckDel", "선택삭제"},   {"SetQtn", "세트입력"},
                                                     {"CheckApply", "체크적용"}, {"QtnClear", "입력수량삭제"},
                                                     {"ItemAdd", "아이템추가"},  {"AllClear", "전체내용삭제"},
                                                     {"ExcelSave", "엑셀저장"}};
    for (const auto& [name, caption] : captions) {
        auto* b = s.w->findChild<QAbstractButton*>("btn" + s.prefix() + name);
        QVERIFY2(b && b->isVisible(), qPrintable(name));
        QCOMPARE(b->text(), caption);
    }
    QCOMPARE(s.setEdit()->placeholderText(), QString("셋트수량"));
    // Each page has its own check-toggle button: the in page's is "btnIpGoUnCheck", the out page's
    // "btnChulGoCheck".
    QVERIFY(s.w->findChild<QAbstractButton*>(movement == Movement::In ? "btnIpGoUnCheck" : "btnChulGoCheck"));

    // Every visit starts with an empty list of 29 numbered rows.
    s.select({"[P-100] 정수기 A"});
    // P-100 has two lines, so header + 2 = 3 rows.
    QCOMPARE(s.g->rowCount(), 3);
    s.u->PageControl1->setCurrentWidget(s.u->tabBOM);
    s.u->PageControl1->setCurrentWidget(named(s.w, movement == Movement::In ? "tabIpGo" : "tabCulGo"));
    QCOMPARE(s.g->rowCount(), 30);
    QCOMPARE(s.g->cells(cCode, 1), QString());
    // "전체내용삭제" does the same.
    s.select({"[P-100] 정수기 A"});
    s.press("AllClear");
    QCOMPARE(s.g->rowCount(), 30);
    QCOMPARE(s.g->cells(cCode, 1), QString());
}

// LAB-01 has no stored stock (NULL) and joins P-200 only. Selecting both products must show one
// row per distinct item.
void TestProductStock::bomLoadSumsSharedItems()
{
    ProductFixture f;
    seed(f);
    f.addItem({.code = "LAB-01", .name = "인건비", .inPrice = "1000", .stock = QVariant()});
    f.addLine("P-200", "정수기 B", "LAB-01", 1);
    Sheet s = openSheet(f, Movement::Out);
    QVERIFY(s.g);
    s.select({"[P-100] 정수기 A", "[P-200] 정수기 B"});

    // Header + BOLT-01, NUT-01, CASE-01 and LAB-01 = 5 rows.
    QCOMPARE(s.g->rowCount(), 5);
    const int bolt = s.row("BOLT-01");
    // BOLT-01: per set 2 + 0.5 = 2.5, price 2.5, stock 12, booked 0, result 12, amount 0, value 12
    // × 2.5 = 30. The location column stays empty on a BOM load, while a typed code (typedCode)
    // fills it.
    QCOMPARE(rowTexts(s.g, bolt), (QStringList{QString::number(bolt), "BOLT-01", "볼트", "M3x10", "EA", "2.5", "대한",
                                               "2.5", "12", "0", "12", "0", "30", ""}));
    QCOMPARE(s.cell(cPerSet, "CASE-01"), QString("3"));
    QCOMPARE(s.cell(cValue, "NUT-01"), QString("1,500"));
    QCOMPARE(s.cell(cUnit, "CASE-01"), QString("SET"));
    // No stock recorded: empty texts, computed as 0.
    QCOMPARE(s.cell(cStock, "LAB-01"), QString());
    QCOMPARE(s.cell(cValue, "LAB-01"), QString("0"));
    QVERIFY(!s.g->getCheckBoxState(0, bolt));
    auto* bar = s.w->findChild<QProgressBar*>("advProgressBar");
    // The progress bar ends full: its value equals its maximum.
    QCOMPARE(bar->maximum(), 3);
    QCOMPARE(bar->value(), 3);
    // Deselecting everything leaves an empty list, without a statement.
    clickEntry(s.u->lsbProductBOM, entryRow(s.u->lsbProductBOM, "[P-100] 정수기 A"), Qt::ControlModifier);
    clickEntry(s.u->lsbProductBOM, entryRow(s.u->lsbProductBOM, "[P-200] 정수기 B"), Qt::ControlModifier);
    QCOMPARE(s.g->rowCount(), 1);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestProductStock::typedCode_data()
{
    QTest::addColumn<QString>("code");
    // Each expected row lists columns 1 to 13: code, name, size, unit, per set, supplier, price,
    // stock, booked, result, amount, value, location.
    QTest::addColumn<QStringList>("texts");   // columns 1 … 13; empty: not found, the message shown

    QTest::newRow("found once") << "NUT-01"
                                << QStringList{"NUT-01", "너트", "M3", "EA", "0", "대한상사", "1", "1500", "0", "1500",
                                               "0", "1,500", "B-2"};
    QTest::newRow("backslashes removed") << "BOLT-01"
                                         << QStringList{"BOLT-01", "볼트", "M3x10", "EA", "0", "대한", "2.5", "12", "0",
                                                        "12", "0", "30", "A-1"};
    QTest::newRow("not found") << "NONE-9" << QStringList{};
    QTest::newRow("found twice") << "TWIN-01" << QStringList{};
    // A partial code is refused like an unknown one, so the lookup needs the whole code to match
    // exactly one item.
    QTest::newRow("only part of a code") << "NUT" << QStringList{};
}

void TestProductStock::typedCode()
{
    QFETCH(QString, code);
    QFETCH(QStringList, texts);
    ProductFixture f;
    seed(f);
    // Two items with the same code, for the "found twice" row.
    f.addItem({.code = "TWIN-01", .name = "하나"});
    f.addItem({.code = "TWIN-01", .name = "둘"});
    Sheet s = openSheet(f, Movement::In);
    QVERIFY(s.g);
    s.type(code);
    if (texts.isEmpty()) {
        QCOMPARE(f.env.dialogs.texts(),
                 QStringList{"검색이 안되거나 1개 이상이 검색되었습니다. 코드를 정확히 입력하세요"});
        // On refusal the columns from the name onward stay empty and the row is not ticked.
        QCOMPARE(rowTexts(s.g, 1).mid(2), QStringList(12, QString()));
        QVERIFY(!s.g->getCheckBoxState(0, 1));
        return;
    }
    QVERIFY(f.env.dialogs.shown().isEmpty());
    QCOMPARE(rowTexts(s.g, 1).mid(1), texts);
    QVERIFY(s.g->getCheckBoxState(0, 1));
    // The looked-up row books from its stock at once.
    s.book(code, "3");
    // The in sheet adds the booking to the stock: NUT-01 1500 + 3 shows "1,503".
    QCOMPARE(s.cell(cResult, code), formatFloat("#,##0.#", stock(f, code) + 3));
}

// Result and amount are the shown texts in one-decimal format. stored is what the server must hold
// after "체크적용", and logValue is the logged parameters.
void TestProductStock::booking_data()
{
    QTest::addColumn<Movement>("movement");
    QTest::addColumn<double>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("logValue");
    // BOLT-01 at price 2.5.
    QTest::newRow("out 5 of 12") << Movement::Out << 12.0 << "5" << "7" << "12.5" << 7.0 << "7,BOLT-01,";
    QTest::newRow("in 5 on 12") << Movement::In << 12.0 << "5" << "17" << "12.5" << 17.0 << "17,BOLT-01,";
    // 12 − 0.75 = 11.25 shows "11.3", but 11.25 is stored. The amount 0.75 × 2.5 = 1.875 shows
    // "1.9".
    QTest::newRow("out 0.75 of 12 is written, not the 11.3 shown")
        << Movement::Out << 12.0 << "0.75" << "11.3" << "1.9" << 11.25 << "11.25,BOLT-01,";
    // 0.1 + 2.5 = 2.6 is stored exactly. The amount 2.5 × 2.5 = 6.25 shows "6.3".
    QTest::newRow("in 2.5 keeps the fraction") << Movement::In << 0.1 << "2.5" << "2.6" << "6.3" << 2.6 << "2.6,BOLT-01,";
    // A typed "1,000" is read as 1000: 1200 + 1000 = 2200, and the amount is 1000 × 2.5 = 2,500.
    QTest::newRow("in with separators") << Movement::In << 1200.0 << "1,000" << "2,200" << "2,500" << 2200.0
                                        << "2200,BOLT-01,";
    // Going below zero is not refused: 3 − 5 = −2 is stored.
    QTest::newRow("out below zero") << Movement::Out << 3.0 << "5" << "-2" << "12.5" << -2.0 << "-2,BOLT-01,";
}

void TestProductStock::booking()
{
    QFETCH(Movement, movement);
    QFETCH(double, before);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(QString, amount);
    QFETCH(double, stored);
    QFETCH(QString, logValue);
    ProductFixture f;
    seed(f);
    // The stock is set before the window opens, so the sheet loads this value.
    f.env.exec("UPDATE ECOUNTItem SET BAL_QTY = ? WHERE PROD_CD = 'BOLT-01'", {before});
    Sheet s = openSheet(f, movement);
    QVERIFY(s.g);
    s.select({"[P-100] 정수기 A"});
    s.book("BOLT-01", typed);
    QCOMPARE(s.cell(cResult, "BOLT-01"), result);
    QCOMPARE(s.cell(cAmount, "BOLT-01"), amount);
    QVERIFY(s.g->getCheckBoxState(0, s.row("BOLT-01")));
    QVERIFY(!s.g->getCheckBoxState(0, s.row("NUT-01")));

    // The dialog stub answers the confirmation with yes before the press that asks it.
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    QCOMPARE(f.env.dialogs.texts(), QStringList{" 체크된 목록을 화면과 같이 조정하겠습니까?\r\n"});
    QCOMPARE(stock(f, "BOLT-01"), stored);
    // NUT-01 is listed but untouched, so it stays unticked.
    QCOMPARE(stock(f, "NUT-01"), 1500.0);   // not ticked, never written
    const auto logs = f.logsAfter(0);
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs[0].first, kUpdate);
    QCOMPARE(logs[0].second, logValue);
    // The row shows the stored stock with nothing left to book; saving it again writes the same value.
    const QString shown = formatFloat("#,##0.###", stored);
    QCOMPARE(s.cell(cStock, "BOLT-01"), shown);
    QCOMPARE(s.cell(cResult, "BOLT-01"), shown);
    QCOMPARE(s.cell(cBooked, "BOLT-01"), QString("0"));
    QCOMPARE(s.cell(cAmount, "BOLT-01"), QString("0"));
    // With nothing booked, a second apply still writes the stored value and adds a log row.
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    QCOMPARE(stock(f, "BOLT-01"), stored);

    // Booking again reads the shown stock back in full, separators and all.
    s.book("BOLT-01", "1");
    // For example, stored 2200 shows "2,200" and must be read back as 2200, so in gives 2201 and
    // out 2199.
    const double again = stored + (movement == Movement::In ? 1 : -1);
    QCOMPARE(s.cell(cResult, "BOLT-01"), formatFloat("#,##0.#", again));
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    QCOMPARE(stock(f, "BOLT-01"), again);
    // One log row for each of the three applies.
    QCOMPARE(f.logCount(), 3);
}

void TestProductStock::setEntry_data()
{
    QTest::addColumn<Movement>("movement");
    QTest::addColumn<QString>("sets");
    // Each booked value is per set × sets. Out 2 sets: BOLT 2.5 × 2 = 5 → 12 − 5 = 7; NUT 2 →
    // 1,498; CASE 6 → 7 − 6 = 1.
    QTest::addColumn<QStringList>("booked");    // BOLT-01 (2.5 per set, stock 12), NUT-01 (1, 1,500), CASE-01 (3, 7)
    QTest::addColumn<QStringList>("results");
    QTest::newRow("out 2 sets") << Movement::Out << "2" << QStringList{"5", "2", "6"}
                                << QStringList{"7", "1,498", "1"};
    // In 3 sets: BOLT 7.5 → 19.5; NUT 3 → 1,503; CASE 9 → 16.
    QTest::newRow("in 3 sets") << Movement::In << "3" << QStringList{"7.5", "3", "9"}
                               << QStringList{"19.5", "1,503", "16"};
    QTest::newRow("empty box books nothing") << Movement::Out << "" << QStringList{"0", "0", "0"}
                                             << QStringList{"12", "1,500", "7"};
}

void TestProductStock::setEntry()
{
    QFETCH(Movement, movement);
    QFETCH(QString, sets);
    QFETCH(QStringList, booked);
    QFETCH(QStringList, results);
    ProductFixture f;
    seed(f);
    Sheet s = openSheet(f, movement);
    QVERIFY(s.g);
    s.select({"[P-100] 정수기 A", "[P-200] 정수기 B"});
    // A blank row in the middle: this window's set entry skips it and goes on below.
    s.g->insertRow(2);
    numberRow(*s.g, 2);
    QCOMPARE(s.row("NUT-01"), 4);

    s.setEdit()->setText(sets);
    s.press("SetQtn");
    const QStringList codes = {"BOLT-01", "NUT-01", "CASE-01"};
    for (int i = 0; i < codes.size(); ++i) {
        QCOMPARE(s.cell(cBooked, codes[i]), booked[i]);
        QCOMPARE(s.cell(cResult, codes[i]), results[i]);
        QVERIFY(s.g->getCheckBoxState(0, s.row(codes[i])));
    }
    // The blank row gets neither a tick nor a booked value.
    QVERIFY(!s.g->getCheckBoxState(0, 2));
    QCOMPARE(s.g->cells(cBooked, 2), QString());

    // Enter in the booked-quantity cell afterwards keeps the result: the column holds the magnitude.
    typeIntoCell(s.g, cBooked, s.row("CASE-01"), s.cell(cBooked, "CASE-01"));
    // For example, out 2 sets: CASE-01 booked "6" entered again still shows result "1", not 7 −
    // (−6).
    QCOMPARE(s.cell(cResult, "CASE-01"), results[2]);

    // Enter in the set box applies it as the button does; the fraction per set is written exactly.
    s.setEdit()->setText("1");
    QTest::keyClick(s.setEdit(), Qt::Key_Return);
    // The one-set entry replaces the earlier booked values rather than adding to them: BOLT-01 is
    // back to 2.5.
    QCOMPARE(s.cell(cBooked, "BOLT-01"), QString("2.5"));
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    const double sign = movement == Movement::In ? 1 : -1;
    QCOMPARE(stock(f, "BOLT-01"), 12 + sign * 2.5);
    QCOMPARE(stock(f, "NUT-01"), 1500 + sign * 1);
    QCOMPARE(stock(f, "CASE-01"), 7 + sign * 3);
    // All three rows are still ticked, so the apply writes three rows and three log rows.
    QCOMPARE(f.logCount(), 3);
}

void TestProductStock::clearBookedQuantities()
{
    ProductFixture f;
    seed(f);
    Sheet s = openSheet(f, Movement::In);
    QVERIFY(s.g);
    s.select({"[P-100] 정수기 A"});
    // In 300 on NUT-01 raises its value to 1800 × 1 = "1,800".
    s.book("NUT-01", "300");
    s.book("BOLT-01", "0.5");
    QCOMPARE(s.cell(cValue, "NUT-01"), QString("1,800"));
    s.press("QtnClear");
    for (const QString& code : {QString("BOLT-01"), QString("NUT-01")}) {
        QCOMPARE(s.cell(cBooked, code), QString("0"));
        QCOMPARE(s.cell(cAmount, code), QString("0"));
        QCOMPARE(s.cell(cResult, code), formatFloat("#,##0.#", stock(f, code)));
        QVERIFY(!s.g->getCheckBoxState(0, s.row(code)));
    }
    // Clearing restores each value from the stock: NUT 1500 × 1 and BOLT 12 × 2.5 = 30.
    QCOMPARE(s.cell(cValue, "NUT-01"), QString("1,500"));
    QCOMPARE(s.cell(cValue, "BOLT-01"), QString("30"));
    // Cleared rows are never written.
    s.press("CheckApply");
    QCOMPARE(f.logCount(), 0);
}

void TestProductStock::checkAllWritesStoredStockOnly()
{
    ProductFixture f;
    seed(f);
    Sheet s = openSheet(f, Movement::Out);
    QVERIFY(s.g);
    // Rows from the search panel carry their computed columns, so check-all plus "체크적용" writes no zero stock.
    s.press("ItemAdd");
    QVERIFY(s.u->pnlSearch->isVisible());
    QTest::mouseClick(s.u->btnSearch, Qt::LeftButton);
    for (const QString& code : {QString("NUT-01"), QString("CASE-01")})
        s.u->astgSearch->setCheckBoxState(1, findRow(s.u->astgSearch, 3, code), true);
    QTest::mouseClick(s.u->btnSearchApply, Qt::LeftButton);
    // A row added from the search panel shows its result without a thousands separator.
    QCOMPARE(s.cell(cResult, "NUT-01"), QString("1500"));
    QTest::mouseClick(s.w->findChild<QAbstractButton*>("btnChulGoCheck"), Qt::LeftButton);
    // Check-all ticks every row except the header.
    QCOMPARE(s.g->checkedCount(0), s.g->rowCount() - 1);
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    // Nothing was booked, so each ticked row is written with its stored stock. BOLT-01 was never
    // added, so it is neither written nor logged.
    QCOMPARE(stock(f, "NUT-01"), 1500.0);
    QCOMPARE(stock(f, "CASE-01"), 7.0);
    QCOMPARE(stock(f, "BOLT-01"), 12.0);
    const auto logs = f.logsAfter(0);
    QCOMPARE(logs.size(), 2);
    QCOMPARE(logs[0].second, QString("7,CASE-01,"));
    QCOMPARE(logs[1].second, QString("1500,NUT-01,"));
    // After the apply the stock column is reformatted with separators.
    QCOMPARE(s.cell(cStock, "NUT-01"), QString("1,500"));
}

void TestProductStock::bookingMadeMeanwhileOnAnotherConnection()
{
    ProductFixture f;
    seed(f);
    Sheet s = openSheet(f, Movement::Out);
    QVERIFY(s.g);
    s.select({"[P-100] 정수기 A"});
    s.book("BOLT-01", "10");
    s.book("NUT-01", "0.25");
    // 12 − 10 = 2 on the sheet.
    QCOMPARE(s.cell(cResult, "BOLT-01"), QString("2"));

    // Another user books 30 in on the item meanwhile, on a connection of its own.
    QSqlQuery other(f.env.db());
    QVERIFY2(other.exec("UPDATE ECOUNTItem SET BAL_QTY = BAL_QTY + 30.5 WHERE PROD_CD = 'BOLT-01'"),
             qPrintable(other.lastError().text()));

    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    // The apply subtracts the booked 10 from the value stored now (42.5), not from the shown 2.
    QCOMPARE(stock(f, "BOLT-01"), 32.5);   // 12 + 30.5 − 10: the other booking is kept
    QCOMPARE(stock(f, "NUT-01"), 1499.75);
    QCOMPARE(s.cell(cStock, "BOLT-01"), QString("32.5"));
    QCOMPARE(s.cell(cResult, "BOLT-01"), QString("32.5"));
    // One message lists only the rows whose stored stock changed since loading, with the stored
    // and new values. NUT-01 was unchanged, so it is written without a mention.
    const QStringList messages = f.env.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains("BOLT-01") && messages[0].contains("42.5") && messages[0].contains("32.5"),
             qPrintable(messages[0]));
    QVERIFY(!messages[0].contains("NUT-01"));
    QCOMPARE(f.logsAfter(0).at(0).second, QString("32.5,BOLT-01,"));
}

void TestProductStock::wordsAreRefusedPerRow()
{
    ProductFixture f;
    seed(f);
    Sheet s = openSheet(f, Movement::Out);
    QVERIFY(s.g);
    s.select({"[P-100] 정수기 A"});
    // A word as the booked quantity gives one message naming the column and the text. The result
    // stays at the stock and the row stays unticked.
    s.book("BOLT-01", "다섯");
    QCOMPARE(f.env.dialogs.messages().size(), 1);
    QVERIFY(f.env.dialogs.lastText().contains("출고수량"));
    QVERIFY(f.env.dialogs.lastText().contains("다섯"));
    QCOMPARE(s.cell(cResult, "BOLT-01"), QString("12"));
    QVERIFY(!s.g->getCheckBoxState(0, s.row("BOLT-01")));

    // Ticked anyway with the word still there, the row is refused on "체크적용"; the other row is written.
    s.g->setCheckBoxState(0, s.row("BOLT-01"), true);
    s.book("NUT-01", "4");
    // Cleared so the counts below cover only this apply.
    f.env.dialogs.clear();
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    QCOMPARE(stock(f, "BOLT-01"), 12.0);
    // Out 4 on NUT-01: 1500 − 4 = 1496, one log row. BOLT-01 is kept at 12 and named in one
    // message.
    QCOMPARE(stock(f, "NUT-01"), 1496.0);
    QCOMPARE(f.logCount(), 1);
    QCOMPARE(f.env.dialogs.messages().size(), 1);
    QVERIFY(f.env.dialogs.messages()[0].contains("BOLT-01"));

    // A word in the set box or in a quantity per set: said so, nothing booked there.
    f.env.dialogs.clear();
    typeIntoCell(s.g, cPerSet, s.row("NUT-01"), "한개");
    // BOLT-01's booked cell still held the word, so it is reset before the set entry.
    s.g->setCells(cBooked, s.row("BOLT-01"), "0");
    s.setEdit()->setText("2");
    s.press("SetQtn");
    // P-100 alone has 2 bolts per set, so 2 sets book 4. NUT-01's per-set word leaves it at 0 and
    // raises one message naming the word.
    QCOMPARE(s.cell(cBooked, "BOLT-01"), QString("4"));
    QCOMPARE(s.cell(cBooked, "NUT-01"), QString("0"));
    QCOMPARE(f.env.dialogs.messages().size(), 1);
    QVERIFY(f.env.dialogs.messages()[0].contains("한개"));
}

void TestProductStock::applyWithNothingTicked()
{
    ProductFixture f;
    seed(f);
    Sheet s = openSheet(f, Movement::In);
    QVERIFY(s.g);
    s.select({"[P-100] 정수기 A"});
    s.press("CheckApply");
    // With nothing ticked the only dialog is this message, so no question is asked and nothing is
    // written.
    QCOMPARE(f.env.dialogs.texts(), QStringList{"체크된 항목이 없습니다."});
    QCOMPARE(f.logCount(), 0);
    // "No" to the question writes nothing.
    s.book("BOLT-01", "3");
    // Booking ticks BOLT-01, and "no" to the confirmation leaves both stock and log untouched.
    f.env.dialogs.answerQuestion(false);
    s.press("CheckApply");
    QCOMPARE(stock(f, "BOLT-01"), 12.0);
    QCOMPARE(f.logCount(), 0);
}

void TestProductStock::failingUpdateInTheMiddle()
{
    ProductFixture f;
    seed(f);
    // A server trigger rejects any update of CASE-01 with the error text "locked item", so the
    // second of three writes fails.
    f.env.exec("CREATE TRIGGER refuse_case BEFORE UPDATE ON ECOUNTItem FOR EACH ROW "
               "BEGIN IF NEW.PROD_CD = 'CASE-01' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'locked item'; END "
               "IF; END");
    Sheet s = openSheet(f, Movement::In);
    QVERIFY(s.g);
    s.select({"[P-100] 정수기 A", "[P-200] 정수기 B"});
    // Rows come in code order, so CASE-01 is written second.
    QCOMPARE(codesOf(s.g, cCode), (QStringList{"BOLT-01", "CASE-01", "NUT-01"}));
    for (const QString code : {"BOLT-01", "CASE-01", "NUT-01"})
        s.book(code, "1");
    f.env.dialogs.answerQuestion(true);
    s.press("CheckApply");
    // The row before the failing one is saved with its log row; the failing one and the rest are not.
    const QStringList errors = f.env.dialogs.errors();
    QCOMPARE(errors.size(), 1);
    // One error that names the failing code, carries the server's text and tells how many earlier
    // rows were saved.
    QVERIFY2(errors[0].contains("CASE-01") && errors[0].contains("locked item") &&
                 errors[0].contains("앞의 1개 행은 저장"),
             qPrintable(errors[0]));
    // BOLT-01 12 + 1 = 13 is saved and logged. CASE-01 and NUT-01, which comes after the failure,
    // keep their stock.
    QCOMPARE(stock(f, "BOLT-01"), 13.0);
    QCOMPARE(stock(f, "CASE-01"), 7.0);
    QCOMPARE(stock(f, "NUT-01"), 1500.0);
    QCOMPARE(f.logCount(), 1);
    // The saved row is reset to nothing booked. NUT-01 still shows its unsaved 1500 + 1.
    QCOMPARE(s.cell(cBooked, "BOLT-01"), QString("0"));
    QCOMPARE(s.cell(cResult, "NUT-01"), QString("1,501"));
}

void TestProductStock::removeTickedRows()
{
    ProductFixture f;
    seed(f);
    Sheet s = openSheet(f, Movement::In);
    QVERIFY(s.g);
    s.select({"[P-100] 정수기 A", "[P-200] 정수기 B"});
    // Only NUT-01 is ticked for removal.
    s.g->setCheckBoxState(0, s.row("NUT-01"), true);

    f.env.dialogs.answerQuestion(true);
    // The first attempt answers the confirmation with yes and then enters a wrong password.
    f.env.dialogs.answerInput(QString("wrong"));
    s.press("CheckDel");
    QCOMPARE(f.env.dialogs.shown().at(0).text, QString("체크된 항목을 삭제 하겠습니까? "));
    const ShownDialog prompt = f.env.dialogs.shown().at(1);
    QCOMPARE(prompt.caption, QString("로그인 패스워드입력"));
    QCOMPARE(prompt.text, QString("로그인 PW"));
    QVERIFY(prompt.masked);
    // The masked password prompt followed the confirmation, and a wrong password removes nothing.
    QCOMPARE(f.env.dialogs.lastText(), QString("패스워드가 맞지 않습니다."));
    QCOMPARE(codesOf(s.g, cCode).size(), 3);

    f.env.dialogs.answerQuestion(true);
    f.env.dialogs.answerInput(kPassword);
    s.press("CheckDel");
    // With the right password only the ticked row leaves the grid. No server write or log row
    // follows, and the stock stays 1500.
    QCOMPARE(codesOf(s.g, cCode), (QStringList{"BOLT-01", "CASE-01"}));
    QCOMPARE(f.logCount(), 0);
    QCOMPARE(stock(f, "NUT-01"), 1500.0);
}

void TestProductStock::exportReadBack()
{
    // The read-back needs LibreOffice to convert the saved workbook to CSV.
    if (sofficePath().isEmpty())
        QSKIP("LibreOffice is not installed");
    ProductFixture f;
    seed(f);
    Sheet s = openSheet(f, Movement::Out);
    QVERIFY(s.g);
    s.select({"[P-100] 정수기 A"});
    s.book("BOLT-01", "0.75");
    // The save dialog returns a name without an extension, and ".xlsx" is added on save.
    const QString file = f.env.programDir() + "/출고";
    f.env.dialogs.answerSaveFile(file);
    s.press("ExcelSave");
    QVERIFY(QFile::exists(file + ".xlsx"));
    QString error;
    const QString csv = convertWithLibreOffice(file + ".xlsx", csvAsShownFilter(), f.env.programDir(), &error);
    QVERIFY2(!csv.isEmpty(), qPrintable(error));
    QFile in(csv);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(in.readAll()).split('\n', Qt::SkipEmptyParts);
    // The header, BOLT-01 and NUT-01.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.value(0).trimmed(), QString("No,품목코드,품목명,규격,단위,소요수량,거래처,구매단가,현재고량,출고수량,"
                                               "최종수량,출고금액,보유금액,자재위치"));
    // The texts as shown: result 11.25 as "11.3", amount 1.875 as "1.9", value 11.25 × 2.5 =
    // 28.125 as "28.1", and an empty location.
    QCOMPARE(lines.value(1).trimmed(), QString("1,BOLT-01,볼트,M3x10,EA,2,대한,2.5,12,0.75,11.3,1.9,28.1,"));
}

QTEST_MAIN(TestProductStock)
#include "test_product_stock.moc"
