// What the product window saves is what is stored or typed, driven through the window against the real server:
// numbers a display format rounds (0.04, 0.0625, 1.25, 1234.567, 16,777,217.5) are saved exactly from every save
// path that shows them untouched; typed numbers are saved as typed and words or non-finite texts are refused
// naming the cell; stocks are never written back from rows loaded earlier (header row, item page, stock
// worksheet); the cost roll-up only reaches the product its sums were totalled for; "임시" reports what the
// server changed; the combined load's amount and money arithmetic in double.
#include "ProductFixture.h"
#include "../requests/RequestFixture.h"

#include "product/SelectedProducts.h"

#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

using namespace tarn;
using namespace tarn::test;

namespace {

// Quantities and amounts that "#,##0.#", "#0.###" and "#,##0.##" round, and one beyond 32-bit floats.
const QList<double> kAwkward = {0.04, 0.0625, 1.25, 1234.567, 16777217.5};

// Runs QtTest cases against the product window through ProductFixture. Each case seeds rows in the
// test database, opens one or more TfProducts windows, types into grid cells or clicks buttons
// with QTest, then reads columns back with SQL and checks the dialogs the fixture recorded. Win
// and openOn bundle a window with its generated UI on a chosen page. seedValue builds one product
// whose stored amounts all equal a single value, so every save path can be compared against that
// one number. Data-driven cases pass a path string that the body branches on, and the answer to a
// question is always queued before the action that asks it.
struct Win
{
    // Null when the fixture could not open the window; every caller QVERIFYs it before touching u.
    TfProducts* w = nullptr;
    // Stays null together with w when opening fails, because openOn returns before calling ui().
    Ui::TfProducts* u = nullptr;
};

// Opens a fresh window from the fixture and switches PageControl1 to the page named by tab. On
// failure it returns a Win with both pointers null, so the caller's QVERIFY(p.w) stops the test
// before any dereference.
Win openOn(ProductFixture& f, const char* tab)
{
    Win p;
    p.w = f.open();
    if (!p.w)
        return p;
    p.u = p.w->ui();
    p.u->PageControl1->setCurrentWidget(named(p.w, tab));
    return p;
}

// The product P-V of one BOM line of `value` units of ITEM-V; its three amounts are `value` too.
void seedValue(ProductFixture& f, double value)
{
    // The price text uses the shortest round-trip form, so 1234.567 is written as "1234.567"
    // rather than the six-digit "1234.57" that QString::number gives by default. The stock of 40
    // is what emptiedStockIsRefused expects to survive.
    f.addItem({.code = "ITEM-V", .name = "부품", .inPrice = QString::number(value, 'g', QLocale::FloatingPointShortest), .stock = 40.0});
    // The two numbers reappear as header cells 5 and 6 ("10", "3") and as the proStock of 3 that
    // typedStocksAreWholeNumbers expects a refusal to keep.
    f.addProduct("P-V", "값 제품", 10, 3);
    // The three amounts are bound as parameters rather than spliced into the SQL text, so no text
    // formatting of the double stands between the seed and the later comparison.
    f.env.exec("UPDATE Products SET proJaeRyoBi = ?, proInGunBi = ?, proOutPrice = ? WHERE proCode = 'P-V'",
               {value, value, value});
    f.addLine("P-V", "값 제품", "ITEM-V", value, "비고");
}

// The result is compared with == in several places, so any rounding on the way into or out of the
// database shows up as a failure.
double storedNumber(const ProductFixture& f, const QString& sql)
{
    return f.env.scalar(sql).toDouble();
}

// Enter on a cell without typing into it.
void pressEnter(StringGrid* g, int col, int row)
{
    // Focus and the current cell are set first, so the grid's Enter handling treats this cell as
    // the one being committed. processEvents lets queued work finish before the caller reads the
    // database.
    g->setFocus();
    g->setCurrentCell(col, row);
    QTest::keyClick(g, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// The request rows taken from the requirement load of P-V (one set) onto a request page, saved by "적용".
void applyRequirement(ProductFixture& f, const Win& p, const char* addButton)
{
    // Opens the requirement search, selects P-V, ticks its ITEM-V line and applies one set. The
    // quantity written is therefore the BOM line's value times 1.
    QTest::mouseClick(named<QAbstractButton>(p.w, addButton), Qt::LeftButton);
    selectEntries(p.u->lsbProductBOM, {"[P-V] 값 제품"});
    const int r = findRow(p.u->astgSearch, 3, "ITEM-V");
    // Row 0 is the fixed header row, as elsewhere in these tests where data starts at row 1.
    QVERIFY(r > 0);
    p.u->astgSearch->setCheckBoxState(1, r, true);
    // One set means no multiplication of its own takes part, so only the formatting of the
    // untouched cells can change the value.
    p.u->edtSearchSetQtn->setText("1");
    Q_UNUSED(f);
    QTest::mouseClick(p.u->btnSearchApply, Qt::LeftButton);
}

} // namespace

// Each slot builds its own ProductFixture, so no case sees another case's rows or windows. The
// paired _data slots feed QFETCH in the slot of the same name.
class TestSavedValues : public QObject
{
    Q_OBJECT
private slots:
    void untouchedCellsAreSavedExactly_data();
    void untouchedCellsAreSavedExactly();
    void typedCellsAreSavedAsTypedOrRefused_data();
    void typedCellsAreSavedAsTypedOrRefused();
    void headerEnterNeverWritesBackLoadedStocks();
    void itemPageEnterNeverWritesBackLoadedStocks();
    void storedFractionalStocksDoNotBlockTheRow_data();
    void storedFractionalStocksDoNotBlockTheRow();
    void typedStocksAreWholeNumbers_data();
    void typedStocksAreWholeNumbers();
    void emptiedStockIsRefused();
    void stockWorksheetWritesWhatTheScreenShows();
    void costRollUpOnlyForItsOwnProduct();
    void relaxedTemporaryProductsReportWhatTheServerChanged();
    void purchaseAmountInDouble();
};

// Produces every path crossed with every value in kAwkward, 7 × 5 = 35 rows. Row names carry 17
// significant digits, so 16777217.5 shows in full.
void TestSavedValues::untouchedCellsAreSavedExactly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<double>("value");
    const QStringList paths = {"issue request from the requirement load", "purchase request from the requirement load",
                               "issue request saved again", "BOM 체크적용 after a remark edit",
                               "header Enter in 규격", "item page Enter in 비고", "BOM Enter in 단가"};
    for (const QString& path : paths)
        for (double v : kAwkward)
            QTest::newRow(qPrintable(path + " " + QString::number(v, 'g', 17))) << path << v;
}

void TestSavedValues::untouchedCellsAreSavedExactly()
{
    QFETCH(QString, path);
    QFETCH(double, value);
    ProductFixture f;
    seedValue(f, value);
    // Starts at zero, and no value in kAwkward is zero, so a path string that matches no branch
    // fails at the final check.
    double stored = 0;
    if (path == "issue request from the requirement load") {
        Win p = openOn(f, "tabBulChulRequest");
        QVERIFY(p.w);
        applyRequirement(f, p, "btnBulChulInput");
        // Exactly one request row, so the following scalar read cannot pick up some other row.
        QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemBulChul").toInt(), 1);
        stored = storedNumber(f, "SELECT bulQtn FROM ItemBulChul");
    } else if (path == "purchase request from the requirement load") {
        Win p = openOn(f, "tabGuMeaRequest");
        QVERIFY(p.w);
        applyRequirement(f, p, "btnGuMeaInput");
        QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemRequest").toInt(), 1);
        stored = storedNumber(f, "SELECT buyQtn FROM ItemRequest");
    } else if (path == "issue request saved again") {
        // bulReturnQtn is seeded with the same value, giving a second formatted number that the
        // re-save must keep; it is checked after the apply.
        f.env.exec("INSERT INTO ItemBulChul (bulCode, bulName, bulQtn, bulDate, bulAskPerson, bulReqPerson, "
                   "bulComplete, bulReturnQtn) VALUES ('ITEM-V','부품',?,CURDATE(),'김철수','박창고',0,?)",
                   {value, value});
        Win p = openOn(f, "tabBulChulRequest");
        QVERIFY(p.w);
        StringGrid* g = named<StringGrid>(p.w, "astgBulChulRequest");
        // The header row plus the single inserted request.
        QCOMPARE(g->rowCount(), 2);
        g->setCheckBoxState(0, 1, true);
        f.env.dialogs.answerQuestion(true);
        QTest::mouseClick(named<QAbstractButton>(p.w, "btnBulChulApply"), Qt::LeftButton);
        stored = storedNumber(f, "SELECT bulQtn FROM ItemBulChul");
        QCOMPARE(storedNumber(f, "SELECT bulReturnQtn FROM ItemBulChul"), value);
    } else if (path == "BOM 체크적용 after a remark edit") {
        TfProducts* w = f.open();
        QVERIFY(w);
        selectEntries(w->ui()->lsbProductBOM, {"[P-V] 값 제품"});
        StringGrid* bom = bomUi(w)->stgBOM2;
        const int row = findRow(bom, 2, "ITEM-V");
        f.env.dialogs.answerQuestion(false);   // Enter asks to store the remark at once: not now
        // Only the remark in column 11 is edited; the quantity in column 7 stays as loaded and
        // must pass through 체크적용 unchanged.
        typeIntoCell(bom, 11, row, "새 비고");
        clickCheckBox(bom, 0, row);
        // This yes answers the question that 체크적용 asks, not the remark question declined above.
        f.env.dialogs.answerQuestion(true);
        QTest::mouseClick(bomUi(w)->btnBOMApply, Qt::LeftButton);
        QCOMPARE(f.env.scalar("SELECT bomRemark FROM ProductBOM").toString(), QString("새 비고"));
        stored = storedNumber(f, "SELECT bomQtn FROM ProductBOM");
    } else if (path == "header Enter in 규격") {
        TfProducts* w = f.open();
        QVERIFY(w);
        selectEntries(w->ui()->lsbProductBOM, {"[P-V] 값 제품"});
        // An Enter in the 규격 cell of header row 1 saves the whole header row, so all three amount
        // columns shown through display formats go back to the server as well.
        typeIntoCell(bomUi(w)->astgProducts, 4, 1, "새 규격");
        QCOMPARE(f.env.scalar("SELECT proSpec FROM Products").toString(), QString("새 규격"));
        QCOMPARE(storedNumber(f, "SELECT proJaeRyoBi FROM Products"), value);
        QCOMPARE(storedNumber(f, "SELECT proInGunBi FROM Products"), value);
        stored = storedNumber(f, "SELECT proOutPrice FROM Products");
    } else if (path == "item page Enter in 비고") {
        Win p = openOn(f, "TabSheet2");
        QVERIFY(p.w);
        p.u->edtProductsSearch->setText("P-V");
        QTest::mouseClick(p.u->btnProductsSearch, Qt::LeftButton);
        // Column 14 of the product's row on the item page holds 비고; its Enter saves the row's
        // amounts too.
        typeIntoCell(p.u->astgAllItem, 14, 1, "새 비고");
        QCOMPARE(f.env.scalar("SELECT proReMark FROM Products").toString(), QString("새 비고"));
        QCOMPARE(storedNumber(f, "SELECT proJaeRyoBi FROM Products"), value);
        QCOMPARE(storedNumber(f, "SELECT proInGunBi FROM Products"), value);
        stored = storedNumber(f, "SELECT proOutPrice FROM Products");
    } else if (path == "BOM Enter in 단가") {
        TfProducts* w = f.open();
        QVERIFY(w);
        selectEntries(w->ui()->lsbProductBOM, {"[P-V] 값 제품"});
        StringGrid* bom = bomUi(w)->stgBOM2;
        f.env.dialogs.answerQuestion(true);
        // Enter on the 단가 cell of the ITEM-V line without typing anything still saves the price
        // after the confirming question.
        pressEnter(bom, 9, findRow(bom, 2, "ITEM-V"));
        // The one dialog is the confirming question; an extra dialog would mean a warning or an
        // error.
        QCOMPARE(f.env.dialogs.shown().size(), 1);
        // The item price was seeded as text, so it is read as a string and converted, rather than
        // read through the driver's own number conversion.
        stored = f.env.scalar("SELECT IN_PRICE FROM ECOUNTItem").toString().toDouble();
    }
    // No path may raise an error dialog, even when the stored number matches.
    QVERIFY(f.env.dialogs.errors().isEmpty());
    // Uses exact == instead of QCOMPARE's fuzzy double comparison, and prints both numbers with 17
    // digits so a one-unit-in-the-last-place difference is visible.
    QVERIFY2(stored == value, qPrintable(QString::number(stored, 'g', 17) + " != " + QString::number(value, 'g', 17)));
}

// Four paths × seven texts gives 28 rows. Accepted texts carry the double they must store exactly;
// the rest carry NaN.
void TestSavedValues::typedCellsAreSavedAsTypedOrRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("expected");   // NaN: refused, the stored value stays
    // NaN marks a refusal because no accepted text can produce it, and the body tests for it with
    // std::isnan.
    const double refused = std::nan("");
    const QStringList paths = {"BOM quantity 체크적용", "header price Enter", "issue quantity 체크 적용",
                               "stock-in quantity 체크적용"};
    // "1e400" overflows a double to infinity, so it is expected to be refused along with "inf" and
    // "nan". "1,234.567" checks that thousands grouping is accepted.
    const QList<QPair<QString, double>> texts = {{"1,234.567", 1234.567}, {"0.0625", 0.0625}, {"16777217.5", 16777217.5},
                                                 {"inf", refused},        {"nan", refused},    {"1e400", refused},
                                                 {"열두개", refused}};
    for (const QString& path : paths)
        for (const auto& [text, v] : texts)
            QTest::newRow(qPrintable(path + " " + text)) << path << text << v;
}

void TestSavedValues::typedCellsAreSavedAsTypedOrRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, typed);
    QFETCH(double, expected);
    ProductFixture f;
    // With every seeded number equal to 2, a refused entry must leave exactly that stored value,
    // or 40 for the stock-in path.
    seedValue(f, 2);
    QString check;
    QString header;
    double before = 0;
    if (path == "BOM quantity 체크적용") {
        check = "SELECT bomQtn FROM ProductBOM";
        header = "[소요량]";
        TfProducts* w = f.open();
        QVERIFY(w);
        selectEntries(w->ui()->lsbProductBOM, {"[P-V] 값 제품"});
        StringGrid* bom = bomUi(w)->stgBOM2;
        const int row = findRow(bom, 2, "ITEM-V");
        typeIntoCell(bom, 7, row, typed);
        clickCheckBox(bom, 0, row);
        f.env.dialogs.answerQuestion(true);
        // Read after typing but before the apply, so whatever the edit alone stored becomes the
        // baseline that a refusal must keep.
        before = storedNumber(f, check);
        QTest::mouseClick(bomUi(w)->btnBOMApply, Qt::LeftButton);
    } else if (path == "header price Enter") {
        check = "SELECT proOutPrice FROM Products";
        header = "[판매금액]";
        TfProducts* w = f.open();
        QVERIFY(w);
        selectEntries(w->ui()->lsbProductBOM, {"[P-V] 값 제품"});
        // Read before typing, because on this path the Enter itself saves.
        before = storedNumber(f, check);
        typeIntoCell(bomUi(w)->astgProducts, 10, 1, typed);
    } else if (path == "issue quantity 체크 적용") {
        check = "SELECT bulQtn FROM ItemBulChul";
        header = "불출수량";
        f.env.exec("INSERT INTO ItemBulChul (bulCode, bulName, bulQtn, bulDate, bulAskPerson, bulReqPerson, "
                   "bulComplete) VALUES ('ITEM-V','부품',2,CURDATE(),'김철수','박창고',0)");
        Win p = openOn(f, "tabBulChulRequest");
        QVERIFY(p.w);
        StringGrid* g = named<StringGrid>(p.w, "astgBulChulRequest");
        // Typing into column 6 must tick the row by itself; the next line checks that before
        // applying.
        typeIntoCell(g, 6, 1, typed);
        QVERIFY(g->getCheckBoxState(0, 1));
        before = storedNumber(f, check);
        f.env.dialogs.answerQuestion(true);
        QTest::mouseClick(named<QAbstractButton>(p.w, "btnBulChulApply"), Qt::LeftButton);
    } else if (path == "stock-in quantity 체크적용") {
        check = "SELECT BAL_QTY FROM ECOUNTItem";
        header = "입고수량";
        // Zeroing the stock makes an accepted stock-in land as the stored stock itself, e.g. 0 +
        // 1234.567 = 1234.567.
        f.env.exec("UPDATE ECOUNTItem SET BAL_QTY = 0");
        Win p = openOn(f, "tabIpGo");
        QVERIFY(p.w);
        selectEntries(p.u->lsbProductBOM, {"[P-V] 값 제품"});
        StringGrid* g = named<StringGrid>(p.w, "astgIpGo");
        const int row = findRow(g, 1, "ITEM-V");
        typeIntoCell(g, 9, row, typed);
        g->setCheckBoxState(0, row, true);
        before = storedNumber(f, check);
        f.env.dialogs.answerQuestion(true);
        QTest::mouseClick(named<QAbstractButton>(p.w, "btnIpGoCheckApply"), Qt::LeftButton);
    }
    const double stored = storedNumber(f, check);
    // A refusal must keep the baseline, and its last dialog must name the typed text, the column
    // header and "숫자가 아닙니다".
    if (std::isnan(expected)) {
        QCOMPARE(stored, before);
        // Falls back to an empty string when nothing was shown, so the check fails with a readable
        // message instead of reading from an empty list.
        const QString said = f.env.dialogs.shown().isEmpty() ? QString() : f.env.dialogs.lastText();
        QVERIFY2(said.contains(typed) && said.contains(header) && said.contains("숫자가 아닙니다"), qPrintable(said));
    } else {
        QVERIFY2(stored == expected, qPrintable(QString::number(stored, 'g', 17)));
        QVERIFY(f.env.dialogs.errors().isEmpty());
    }
}

void TestSavedValues::headerEnterNeverWritesBackLoadedStocks()
{
    ProductFixture f;
    seedValue(f, 2);
    TfProducts* w = f.open();
    QVERIFY(w);
    selectEntries(w->ui()->lsbProductBOM, {"[P-V] 값 제품"});
    StringGrid* header = bomUi(w)->astgProducts;
    // The header row shows the stocks given to addProduct: 10 in column 5 and 3 in column 6.
    QCOMPARE(header->cells(5, 1), QString("10"));
    QCOMPARE(header->cells(6, 1), QString("3"));

    // A production input of 5 elsewhere (the item page of this window): stored 5 / 8.
    Ui::TfProducts* u = w->ui();
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    u->edtProductsSearch->setText("P-V");
    QTest::mouseClick(u->btnProductsSearch, Qt::LeftButton);
    // A 생산입력 of 5 on the item page moves stock: 10 − 5 = 5 and 3 + 5 = 8.
    typeIntoCell(u->astgAllItem, 9, 1, "5");
    QCOMPARE(f.env.rows("SELECT proBanStock, proStock FROM Products").at(0), (QVariantList{5.0, 8.0}));

    // Back on page "BOM": Enter in 비고 of the header row that still shows 10 / 3 keeps 5 / 8.
    u->PageControl1->setCurrentWidget(u->tabBOM);
    typeIntoCell(header, 11, 1, "메모");
    QCOMPARE(f.env.rows("SELECT proBanStock, proStock, proReMark FROM Products").at(0),
             (QVariantList{5.0, 8.0, "메모"}));
    // After its save the header row shows the server's 5 and 8, not the 10 and 3 it loaded.
    QCOMPARE(header->cells(5, 1), QString("5"));
    QCOMPARE(header->cells(6, 1), QString("8"));

    // A stock typed over one that changed since the row was shown is refused, naming the product.
    f.env.exec("UPDATE Products SET proStock = 20");
    // Typing 9 over the shown 8 is refused because the stored 20 no longer matches what the row
    // shows.
    typeIntoCell(header, 6, 1, "9");
    QCOMPARE(f.env.scalar("SELECT proStock FROM Products").toDouble(), 20.0);
    QVERIFY2(f.env.dialogs.lastText().contains("P-V") && f.env.dialogs.lastText().contains("저장하지 않았습니다"),
             qPrintable(f.env.dialogs.lastText()));
    // Typed over the stock the row shows, it is stored.
    selectEntries(w->ui()->lsbProductBOM, {"[P-V] 값 제품"});
    typeIntoCell(header, 6, 1, "9");
    QCOMPARE(f.env.scalar("SELECT proStock FROM Products").toDouble(), 9.0);
}

void TestSavedValues::itemPageEnterNeverWritesBackLoadedStocks()
{
    ProductFixture f;
    seedValue(f, 2);
    Win p = openOn(f, "TabSheet2");
    QVERIFY(p.w);
    p.u->edtProductsSearch->setText("P-V");
    QTest::mouseClick(p.u->btnProductsSearch, Qt::LeftButton);
    StringGrid* g = p.u->astgAllItem;
    // Column 6 shows the proBanStock of 10 loaded before the server change below.
    QCOMPARE(g->cells(6, 1), QString("10"));
    // Another user's production input meanwhile; and a text left in 생산입력 that is no number.
    f.env.exec("UPDATE Products SET proBanStock = 5, proStock = 8, proInput = '메모'");
    // setCells puts the text in without an Enter, so the 규격 save meets a non-number in 생산입력 and
    // must neither parse it as an input nor ask about it.
    g->setCells(9, 1, "메모");
    typeIntoCell(g, 4, 1, "새 규격");
    // Not even a question may appear, since only 규격 was typed.
    QVERIFY(f.env.dialogs.shown().isEmpty());
    QCOMPARE(f.env.rows("SELECT proBanStock, proStock, proSpec FROM Products").at(0),
             (QVariantList{5.0, 8.0, "새 규격"}));
    // Column 8 shows 5 + 8 = 13, the server's stocks after the row was refreshed.
    QCOMPARE(g->cells(8, 1), QString("13"));
}

// Each pair runs on both rows, 2 × 4 = 8 cases. The pairs include a negative stock, a zero and a
// stock as small as 1e-7.
void TestSavedValues::storedFractionalStocksDoNotBlockTheRow_data()
{
    QTest::addColumn<bool>("itemPage");   // the item page's product row, else the BOM page's header row
    QTest::addColumn<double>("semi");
    QTest::addColumn<double>("stock");
    const QList<QPair<double, double>> stocks = {{1.5, 2.5}, {0.0625, 0.04}, {1234.567, 1e-7}, {-2.5, 0.0}};
    for (bool itemPage : {true, false})
        for (const auto& [semi, stock] : stocks)
            QTest::newRow(qPrintable(QString(itemPage ? "item page " : "header ") + QString::number(semi) + " / "
                                     + QString::number(stock)))
                << itemPage << semi << stock;
}

// Stocks stored with fractions (older data, another client) are whole-number columns on screen; untouched they are
// never read as typed, so an Enter in 비고 saves the row and keeps them exactly.
void TestSavedValues::storedFractionalStocksDoNotBlockTheRow()
{
    QFETCH(bool, itemPage);
    QFETCH(double, semi);
    QFETCH(double, stock);
    ProductFixture f;
    seedValue(f, 2);
    // Overwrites the whole-number stocks from seedValue with the fractional pair of this row.
    f.env.exec("UPDATE Products SET proBanStock = ?, proStock = ?", {semi, stock});
    TfProducts* w = f.open();
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    if (itemPage) {
        u->PageControl1->setCurrentWidget(u->TabSheet2);
        u->edtProductsSearch->setText("P-V");
        QTest::mouseClick(u->btnProductsSearch, Qt::LeftButton);
        typeIntoCell(u->astgAllItem, 14, 1, "메모");
        // Column 8 shows the sum of both stocks, e.g. 1.5 + 2.5 = 4.
        QCOMPARE(u->astgAllItem->number(8, 1), semi + stock);
    } else {
        selectEntries(u->lsbProductBOM, {"[P-V] 값 제품"});
        typeIntoCell(bomUi(w)->astgProducts, 11, 1, "메모");
    }
    // The joined dialog texts become the failure message, so an unexpected dialog shows what it
    // said.
    QVERIFY2(f.env.dialogs.shown().isEmpty(), qPrintable(f.env.dialogs.texts().join('|')));
    QCOMPARE(f.env.rows("SELECT proBanStock, proStock, proReMark FROM Products").at(0),
             (QVariantList{semi, stock, "메모"}));
}

// why is a phrase the refusal message must contain; stored is NaN for refusals.
void TestSavedValues::typedStocksAreWholeNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");     // NaN: refused
    QTest::addColumn<QString>("why");
    const double refused = std::nan("");
    QTest::newRow("whole") << "12" << 12.0 << "";
    // "1,234" is accepted as thousands grouping, while "0,5" and "1,5" are refused with 쉼표 in the
    // message.
    QTest::newRow("thousands") << "1,234" << 1234.0 << "";
    QTest::newRow("2.5") << "2.5" << refused << "정수가 아닙니다. 이 열에는 정수만 입력할 수 있습니다.";
    QTest::newRow("0.0625") << "0.0625" << refused << "정수만";
    QTest::newRow("1e-7") << "1e-7" << refused << "정수만";
    QTest::newRow("decimal comma") << "0,5" << refused << "쉼표";
    QTest::newRow("1,5") << "1,5" << refused << "쉼표";
    QTest::newRow("10개") << "10개" << refused << "숫자가 아닙니다";
    QTest::newRow("nan") << "nan" << refused << "숫자가 아닙니다";
}

void TestSavedValues::typedStocksAreWholeNumbers()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, why);
    ProductFixture f;
    seedValue(f, 2);
    Win p = openOn(f, "TabSheet2");
    QVERIFY(p.w);
    p.u->edtProductsSearch->setText("P-V");
    QTest::mouseClick(p.u->btnProductsSearch, Qt::LeftButton);
    // Column 7 of the item page's product row is the stock whose message starts with "[완제품재고] 1행:
    // [".
    typeIntoCell(p.u->astgAllItem, 7, 1, typed);
    if (std::isnan(stored)) {
        // Exactly one message, so one refusal never stacks a second warning on top.
        QCOMPARE(f.env.dialogs.messages().size(), 1);
        QVERIFY2(f.env.dialogs.lastText().startsWith("[완제품재고] 1행: [" + typed + "]"), qPrintable(f.env.dialogs.lastText()));
        QVERIFY2(f.env.dialogs.lastText().contains(why), qPrintable(f.env.dialogs.lastText()));
        // proStock keeps the 3 given to addProduct.
        QCOMPARE(storedNumber(f, "SELECT proStock FROM Products"), 3.0);
    } else {
        QVERIFY(f.env.dialogs.shown().isEmpty());
        QCOMPARE(storedNumber(f, "SELECT proStock FROM Products"), stored);
    }
}

void TestSavedValues::emptiedStockIsRefused()
{
    ProductFixture f;
    seedValue(f, 2);
    TfProducts* w = f.open();
    QVERIFY(w);
    selectEntries(w->ui()->lsbProductBOM, {"[P-V] 값 제품"});
    StringGrid* bom = bomUi(w)->stgBOM2;
    const int row = findRow(bom, 2, "ITEM-V");
    // An empty cell, infinity and a fraction are each refused in turn in column 8, the item's 현재고,
    // leaving BAL_QTY at the 40 from seedValue.
    for (const QString& typed : {QString(""), QString("inf"), QString("2.5")}) {
        // A yes is queued before each attempt, so a refusal cannot come from a declined question.
        f.env.dialogs.answerQuestion(true);
        typeIntoCell(bom, 8, row, typed);
        QCOMPARE(f.env.scalar("SELECT BAL_QTY FROM ECOUNTItem").toDouble(), 40.0);
        QVERIFY2(f.env.dialogs.lastText().contains("[현재고]"), qPrintable(f.env.dialogs.lastText()));
    }
    f.env.dialogs.answerQuestion(true);
    // The row is looked up again in case the grid was reloaded, and "1,200" is read with its
    // grouping as 1200.
    typeIntoCell(bom, 8, findRow(bom, 2, "ITEM-V"), "1,200");
    QCOMPARE(f.env.scalar("SELECT BAL_QTY FROM ECOUNTItem").toDouble(), 1200.0);
}

void TestSavedValues::stockWorksheetWritesWhatTheScreenShows()
{
    ProductFixture f;
    f.addItem({.code = "BOLT-01", .inPrice = "100", .stock = 12.0});
    // Runs the same script on the stock-in and stock-out pages, resetting BAL_QTY to 12 and
    // clearing the dialogs before each round.
    for (const char* tab : {"tabIpGo", "tabCulGo"}) {
        const bool in = QByteArray(tab) == "tabIpGo";
        f.env.exec("UPDATE ECOUNTItem SET BAL_QTY = 12");
        f.env.dialogs.clear();
        Win p = openOn(f, tab);
        QVERIFY(p.w);
        StringGrid* g = named<StringGrid>(p.w, in ? "astgIpGo" : "astgChulGo");
        auto* apply = named<QAbstractButton>(p.w, in ? "btnIpGoCheckApply" : "btnChulGoCheckApply");
        // The same item on two rows, by its code.
        typeIntoCell(g, 1, 1, "BOLT-01");
        typeIntoCell(g, 1, 2, "BOLT-01");
        // Only row 1 stays ticked, so the first apply writes one row.
        g->setCheckBoxState(0, 2, false);
        // The stock shown and the computed columns take no typing.
        for (int col : {8, 10, 11, 12}) {
            // Model row 0 is grid row 1, the same offset that setData uses below.
            QVERIFY(!(g->model()->flags(g->model()->index(0, col)) & Qt::ItemIsEditable));
            typeIntoCell(g, col, 1, "9");
            QVERIFY(g->cells(col, 1) != "9");
        }
        // 5 booked with Enter, then 50 typed without Enter: the question is asked over the row showing 50.
        typeIntoCell(g, 9, 1, "5");
        // Column 10 shows the stock after the booking: 12 + 5 = 17 in, 12 − 5 = 7 out.
        QCOMPARE(g->cells(10, 1), QString(in ? "17" : "7"));
        // setData bypasses the Enter handling, so the cell holds 50 while 5 is the last value
        // booked with Enter.
        QVERIFY(g->model()->setData(g->model()->index(0, 9), "50"));
        f.env.dialogs.answerQuestion(false);
        QTest::mouseClick(apply, Qt::LeftButton);
        // The apply recomputes from the 50 on screen: 12 + 50 = 62 or 12 − 50 = −38. Declining the
        // question leaves BAL_QTY at 12.
        QCOMPARE(g->cells(10, 1), QString(in ? "62" : "-38"));
        QCOMPARE(f.env.scalar("SELECT BAL_QTY FROM ECOUNTItem").toDouble(), 12.0);

        // Both rows of the item written: the second meets the first one's result, which is no change elsewhere.
        typeIntoCell(g, 9, 2, "1");
        f.env.dialogs.answerQuestion(true);
        QTest::mouseClick(apply, Qt::LeftButton);
        // Both rows are written in order: 12 + 50 + 1 = 63, or 12 − 50 − 1 = −39.
        QCOMPARE(f.env.scalar("SELECT BAL_QTY FROM ECOUNTItem").toDouble(), in ? 63.0 : -39.0);
        QCOMPARE(f.env.dialogs.messages(), QStringList{});

        // A booking from another connection is a change elsewhere; the message says which way this one went.
        QSqlQuery q(f.env.db());
        // Adds 100 through a query of its own, outside the window's bookkeeping.
        QVERIFY2(q.exec("UPDATE ECOUNTItem SET BAL_QTY = BAL_QTY + 100"), qPrintable(q.lastError().text()));
        typeIntoCell(g, 9, 1, "2");
        f.env.dialogs.answerQuestion(true);
        QTest::mouseClick(apply, Qt::LeftButton);
        // 63 + 100 + 2 = 165 in, −39 + 100 − 2 = 59 out.
        QCOMPARE(f.env.scalar("SELECT BAL_QTY FROM ECOUNTItem").toDouble(), in ? 165.0 : 59.0);
        const QStringList messages = f.env.dialogs.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(in ? "더해" : "빼") && messages[0].contains("행 1 ("), qPrintable(messages[0]));
        QVERIFY2(!messages[0].contains("행 2 ("), qPrintable(messages[0]));
        // Closed before the next round opens its own window on the other page.
        p.w->close();
    }
}

void TestSavedValues::costRollUpOnlyForItsOwnProduct()
{
    ProductFixture f;
    f.addItem({.code = "BOLT-01", .inPrice = "100", .stock = 1.0});
    f.addItem({.code = "CASE-01", .inPrice = "3,000", .stock = 1.0});
    f.addProduct("P-100", "정수기 A");
    f.addProduct("P-200", "정수기 B");
    f.addLine("P-100", "정수기 A", "BOLT-01", 4);
    f.addLine("P-200", "정수기 B", "BOLT-01", 7);
    TfProducts* w = f.open();
    QVERIFY(w);
    Ui::ProductBomPage* b = bomUi(w);
    selectEntries(w->ui()->lsbProductBOM, {"[P-100] 정수기 A"});
    // 4 BOLT-01 at a price of 100 gives 400.
    QCOMPARE(b->edtJeaRyoBi->text(), QString("400"));

    // Another window clicks P-200; an Enter edit here reloads the shared selection.
    TfProducts* other = f.open();
    QVERIFY(other);
    selectEntries(other->ui()->lsbProductBOM, {"[P-200] 정수기 B"});
    f.env.dialogs.answerQuestion(true);
    typeIntoCell(b->stgBOM2, 11, findRow(b->stgBOM2, 2, "BOLT-01"), "메모");
    // The sums now come from P-200 (7 × 100 = 700), while the header row still shows P-100.
    QCOMPARE(b->edtJeaRyoBi->text(), QString("700"));
    QCOMPARE(b->astgProducts->cells(2, 1), QString("P-100"));
    QTest::mouseClick(b->btnJeaRyoInGunBi, Qt::LeftButton);
    // Exact comparison: the refused roll-up must leave P-100's material cost at exactly zero.
    QVERIFY(f.env.scalar("SELECT proJaeRyoBi FROM Products WHERE proCode = 'P-100'").toDouble() == 0.0);
    // The refusal message names both the product the sums came from and the product shown.
    QCOMPARE(f.env.dialogs.lastText(), ProductBomPage::costRollUpOtherProduct("P-200", "P-100"));

    // Back on P-100: a line added by "체크적용" counts in the sums applied (3,000 + 400, not the 400 of before).
    selectEntries(w->ui()->lsbProductBOM, {"[P-100] 정수기 A"});
    StringGrid* bom = b->stgBOM2;
    const int row = bom->rowCount() - 1;   // the totals row is replaced by the new line's row
    bom->setRowCount(bom->rowCount() + 1);
    // Column 2 takes the item code, column 7 the quantity and column 0 the tick, as 체크적용 reads
    // them.
    bom->setCells(2, row + 1, "CASE-01");
    bom->setCells(7, row + 1, "1");
    bom->addCheckBox(0, row + 1, true);
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(b->btnBOMApply, Qt::LeftButton);
    // 3,000 × 1 + 4 × 100 = 3,400.
    QCOMPARE(b->edtJeaRyoBi->text(), QString("3,400"));
    QTest::mouseClick(b->btnJeaRyoInGunBi, Qt::LeftButton);
    QCOMPARE(f.env.scalar("SELECT proJaeRyoBi FROM Products WHERE proCode = 'P-100'").toDouble(), 3400.0);
    QCOMPARE(f.env.scalar("SELECT proJaeRyoBi FROM Products WHERE proCode = 'P-200'").toDouble(), 0.0);
}

void TestSavedValues::relaxedTemporaryProductsReportWhatTheServerChanged()
{
    ProductFixture f;
    f.addItem({.code = "Q-EMPTY", .name = "가격 없음", .inPrice = "", .outPrice = ""});
    f.addItem({.code = "Q-OK", .name = "정상", .inPrice = "1200", .outPrice = "1500.5"});
    Win p = openOn(f, "TabSheet2");
    QVERIFY(p.w);
    // Both items become products, the one with empty prices included, without any dialog.
    QTest::mouseClick(p.u->btnInsertNewQProducts, Qt::LeftButton);
    QVERIFY(f.env.dialogs.shown().isEmpty());
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM Products").toInt(), 2);

    struct Bad
    {
        QString name;
        QString price;
        QString said;
    };
    // Each bad item must be refused with a message naming the cause: a name of 300 characters
    // names proName, a grouped price names proJaeRyoBi, and a word price repeats the word.
    const QList<Bad> bads = {{QString(300, QChar(u'가')), "10", "proName"},
                             {"쉼표 가격", "1,200", "proJaeRyoBi"},
                             {"글자 가격", "abc", "abc"}};
    int n = 0;
    for (const Bad& bad : bads) {
        // Numbered codes Q-BAD1 to Q-BAD3 keep each round's item distinct.
        const QString code = "Q-BAD" + QString::number(++n);
        f.addItem({.code = code, .name = bad.name, .inPrice = bad.price});
        f.env.dialogs.clear();
        QTest::mouseClick(p.u->btnInsertNewQProducts, Qt::LeftButton);
        // The count stays at the two products from the good round, so a refused item adds no
        // product.
        QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM Products").toInt(), 2);
        QVERIFY2(f.env.dialogs.lastText().contains(bad.said), qPrintable(f.env.dialogs.lastText()));
        // Removed so the next round's insert meets only its own bad item.
        f.env.exec("DELETE FROM ECOUNTItem WHERE PROD_CD = ?", {code});
    }
}

void TestSavedValues::purchaseAmountInDouble()
{
    ProductFixture f;
    f.addItem({.code = "BOLT-01", .inPrice = "1234.56", .stock = 1.0});
    f.env.exec("INSERT INTO ItemRequest (buyCode, buyName, buyQtn, buyDate, buyAskPerson, buyGuMeaPerson, "
               "buyComplete) VALUES ('BOLT-01','볼트',10000,CURDATE(),'김철수','이구매',0)");
    Win p = openOn(f, "tabGuMeaRequest");
    QVERIFY(p.w);
    StringGrid* g = named<StringGrid>(p.w, "astgGuMaeRequest");
    // The header row plus the one seeded request.
    QCOMPARE(g->rowCount(), 2);
    // 10,000 × 1,234.56: a 32-bit product shows 12,345,600.6.
    pressEnter(g, 7, 1);
    QCOMPARE(g->cells(8, 1), QString("12,345,600"));
}

// QTEST_MAIN supplies main and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSavedValues)
#include "test_saved_values.moc"
