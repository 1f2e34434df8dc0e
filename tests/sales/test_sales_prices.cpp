// The sales window's item list and item price row against the real server: the list and its filter, the row
// loaded for the last selected item, Enter saving the row (cost computed or typed), the bulk copy to every
// selected item, the fill from the ERP mirror, the price data deleted after the password, and the change-log
// row of every statement.
#include "SalesFixture.h"

#include <QToolButton>

using namespace tarn;
using namespace tarn::test;

namespace {

// Seeds three items. The two "QW" items have full rows, with cost equal to (material + labour) ×
// 1.1, for example (12,000 + 3,000) × 1.1 = 16,500. QW-200 leaves overseas, agent and remark
// unset, and QS-300 sets only its standard price.
void seed(SalesFixture& f)
{
    f.addItem({.code = "QW-100", .name = "도어락 본체", .material = 12000.0, .labour = 3000.0, .cost = 16500.0,
               .standard = 30000.0, .minimum = 25000.0, .overseas = 28.0, .agent = 22.0, .remark = "기존"});
    f.addItem({.code = "QW-200", .name = "도어락 커버", .material = 500.0, .labour = 100.0, .cost = 660.0,
               .standard = 1500.0, .minimum = 1200.0});
    f.addItem({.code = "QS-300", .name = "센서 모듈", .standard = 9000.0});
}

// Returns the nine columns in the same order as the `stored` data column. When a code has several
// rows, the one with the lowest No is returned. When the code has no row, the result is an empty
// list, so a size comparison fails instead of indexing past the end.
QVariantList priceRow(const SalesFixture& f, const QString& code)
{
    const auto rows = f.env.rows("SELECT ItemName, ItemJaeRyoBi, ItemInGunBi, ItemWonGa, ItemPyoJunPanGa, ItemMinPanGa, "
                                 "ItemDollarPanGa, ItemDollarAgent, ItemPriceRemark FROM ItemPrice WHERE ItemCode = ? "
                                 "ORDER BY No",
                                 {code});
    return rows.isEmpty() ? QVariantList() : rows.first();
}

// Counts every row for a code. An update keeps this at 1, while an insert with the same code
// raises it.
int itemRows(const SalesFixture& f, const QString& code)
{
    return f.env.scalar("SELECT COUNT(*) FROM ItemPrice WHERE ItemCode = ?", {code}).toInt();
}

} // namespace

class TestSalesPrices : public QObject
{
    Q_OBJECT
private slots:
    void listAndPriceRow();
    void enterSavesTheRow_data();
    void enterSavesTheRow();
    void renamedRowIsInsertedAgain();
    void bulkCopyToSelectedItems();
    void fixedRowStaysWhileClicking();
    void erpFillAppendsEachRun();
    void deletePriceDataAfterPassword_data();
    void deletePriceDataAfterPassword();
    void refreshAndSortButtons();
};

// Covers the window's opening state, the filter box and the rule for which selected item fills the
// price row.
void TestSalesPrices::listAndPriceRow()
{
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    QCOMPARE(w->windowTitle(), QString("영업 업무 관리 프로그램"));
    QCOMPARE(u->PageControl1->currentWidget(), u->tabPrice);
    // The first list holds the "QW" items only.
    QCOMPARE(listTexts(u->lsbProductBOM), (QStringList{"[QW-100] 도어락 본체", "[QW-200] 도어락 커버"}));
    // Widens the list from the "QW" items to all three.
    f.listAll(w);
    QCOMPARE(u->lsbProductBOM->count(), 3);
    u->edtBOMSearch->setText("센서");
    // Enter in the search box filters the list by name text.
    QTest::keyClick(u->edtBOMSearch, Qt::Key_Return);
    QCOMPARE(listTexts(u->lsbProductBOM), QStringList{"[QS-300] 센서 모듈"});

    f.listAll(w);
    // Several selected: the row shows the one last in list order, whatever the order of the clicks.
    f.select(w, {"[QW-200] 도어락 커버", "[QW-100] 도어락 본체"});
    // The shared lists follow list order, not the order of the clicks above.
    QCOMPARE(product::CodeList, (QStringList{"QW-100", "QW-200"}));
    QCOMPARE(product::NameList, (QStringList{"도어락 본체", "도어락 커버"}));
    // Selecting only QW-100 reloads the row from its stored values.
    f.select(w, {"[QW-100] 도어락 본체"});
    StringGrid* g = u->astgItemPrice;
    QCOMPARE(g->cells(5, 0), QString("   원가    "));
    // Columns 1 to 10 are code, name, material, labour, cost, standard, minimum, overseas, agent
    // and remark. Won amounts get thousands separators; overseas and agent do not.
    QCOMPARE(rowTexts(g, 1).mid(1), (QStringList{"QW-100", "도어락 본체", "12,000", "3,000", "16,500", "30,000",
                                                 "25,000", "28", "22", "기존"}));
    QVERIFY(!rowTexts(g, 1).first().isEmpty());
    // No dialog beyond those the fixture expects was shown during listing and selecting.
    QCOMPARE(f.env.dialogs.unexpected(), 0);
}

// `col` is the grid column typed into and `costShown` is column 5 after the reload. `logRows` is
// how many change-log rows the edit adds.
void TestSalesPrices::enterSavesTheRow_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariantList>("stored");   // name, material, labour, cost, standard, minimum, overseas, agent, remark
    QTest::addColumn<QString>("costShown");
    QTest::addColumn<int>("logRows");
    // Material 14,000 gives a cost of (14,000 + 3,000) × 1.1 = 18,700.
    QTest::newRow("material: cost recomputed")
        << 3 << "14,000" << QVariantList{"도어락 본체", 14000.0, 3000.0, 18700.0, 30000.0, 25000.0, 28.0, 22.0, "기존"}
        << "18,700" << 1;
    // Labour 1,000 gives (12,000 + 1,000) × 1.1 = 14,300. A typed value without separators is also
    // accepted.
    QTest::newRow("labour: cost recomputed")
        << 4 << "1000" << QVariantList{"도어락 본체", 12000.0, 1000.0, 14300.0, 30000.0, 25000.0, 28.0, 22.0, "기존"}
        << "14,300" << 1;
    // Column 5 is the cost itself, so it is stored as typed and not recomputed from material and
    // labour.
    QTest::newRow("cost as typed")
        << 5 << "20,000" << QVariantList{"도어락 본체", 12000.0, 3000.0, 20000.0, 30000.0, 25000.0, 28.0, 22.0, "기존"}
        << "20,000" << 1;
    // A word is refused naming its cell (it used to be stored as 0); the row is read again as stored.
    QTest::newRow("letters refused")
        << 6 << "삼만원" << QVariantList{"도어락 본체", 12000.0, 3000.0, 16500.0, 30000.0, 25000.0, 28.0, 22.0, "기존"}
        << "16,500" << 0;
    // Quotes, percent, underscore and backslash must arrive unchanged. The logged statement uses
    // named placeholders rather than inlined text.
    QTest::newRow("remark with quotes")
        << 10 << "it's \"50%\" off_\\" << QVariantList{"도어락 본체", 12000.0, 3000.0, 16500.0, 30000.0, 25000.0, 28.0,
                                                       22.0, "it's \"50%\" off_\\"}
        << "16,500" << 1;
    // Typing into column 1 leaves the stored row unchanged and logs nothing, while the cost cell
    // then reads "0".
    QTest::newRow("code column saves nothing")
        << 1 << "QW-999" << QVariantList{"도어락 본체", 12000.0, 3000.0, 16500.0, 30000.0, 25000.0, 28.0, 22.0, "기존"}
        << "0" << 0;
}

void TestSalesPrices::enterSavesTheRow()
{
    QFETCH(QString, costShown);
    QFETCH(int, logRows);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QVariantList, stored);
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    f.select(w, {"[QW-100] 도어락 본체"});
    StringGrid* g = w->ui()->astgItemPrice;
    // Only log rows numbered above this mark belong to the edit under test.
    const int before = f.lastLogNo();
    typeIntoCell(g, col, 1, typed);

    const QVariantList row = priceRow(f, "QW-100");
    QCOMPARE(row.size(), stored.size());
    for (int i = 0; i < row.size(); ++i) {
        // Adding 1 to both sides lets qFuzzyCompare handle stored zeros, which it cannot compare
        // against 0 directly.
        if (stored[i].typeId() == QMetaType::Double)
            QVERIFY2(qFuzzyCompare(row[i].toDouble() + 1, stored[i].toDouble() + 1),
                     qPrintable(QString("field %1: %2").arg(i).arg(row[i].toString())));
        else
            QCOMPARE(row[i].toString(), stored[i].toString());
    }
    // Still exactly one row, so saving an existing code and name is an update.
    QCOMPARE(itemRows(f, "QW-100"), 1);
    // The row is reloaded from the table with the code and name now in their cells.
    QCOMPARE(g->cells(5, 1), costShown);
    const auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), logRows);
    // The update writes the name along with the amounts.
    if (!logs.isEmpty())
        QVERIFY(logs[0].first.startsWith("UPDATE ItemPrice SET ItemName = :ItemName, ItemJaeRyoBi"));
    // Holds for every data row, the refused word included.
    QVERIFY(f.env.dialogs.errors().isEmpty());
}

// Shows that a changed name in the row makes the save insert instead of update.
void TestSalesPrices::renamedRowIsInsertedAgain()
{
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    f.select(w, {"[QW-200] 도어락 커버"});
    StringGrid* g = w->ui()->astgItemPrice;
    // Set without Enter, so only the grid's name cell changes and nothing is saved yet.
    g->setCells(2, 1, "도어락 커버 V2");
    const int before = f.lastLogNo();
    // Column 6 is the standard price; this Enter saves the whole row, name included.
    typeIntoCell(g, 6, 1, "1,800");
    // The existence test uses code and name, so the renamed row is a new one with the same code.
    QCOMPARE(itemRows(f, "QW-200"), 2);
    // The original row is untouched. The new row has standard 1,800 and cost 660, which is (500 +
    // 100) × 1.1.
    QCOMPARE(f.env.rows("SELECT ItemName, ItemPyoJunPanGa, ItemWonGa FROM ItemPrice WHERE ItemCode = 'QW-200' ORDER "
                        "BY No"),
             (QList<QVariantList>{{"도어락 커버", 1500.0, 660.0}, {"도어락 커버 V2", 1800.0, 660.0}}));
    const auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs[0].first, QString("INSERT INTO ItemPrice (ItemCode, ItemName, ItemJaeRyoBi, ItemInGunBi, ItemWonGa, "
                                     "ItemPyoJunPanGa, ItemMinPanGa, ItemDollarPanGa, ItemDollarAgent, ItemPriceRemark) "
                                     "VALUES (:ItemCode, :ItemName, :ItemJaeRyoBi, :ItemInGunBi, :ItemWonGa, "
                                     ":ItemPyoJunPanGa, :ItemMinPanGa, :ItemDollarPanGa, :ItemDollarAgent, "
                                     ":ItemPriceRemark)\r\n"));
    // Values are joined by commas, each followed by one, in column order. The unset overseas and
    // agent log as 0 and the unset remark as empty.
    QCOMPARE(logs[0].second, QString("QW-200,도어락 커버 V2,500,100,660,1800,1200,0,0,,"));
}

// Button12 copies the shown amounts to each selected item but leaves each item's own name and
// remark.
void TestSalesPrices::bulkCopyToSelectedItems()
{
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    // Nothing selected yet.
    QTest::mouseClick(u->Button12, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.lastText(), QString("선택된 제품item이 없습니다."));
    QCOMPARE(f.logCount(), 0);

    f.listAll(w);
    // After listAll, QS-300 comes before QW-100 in list order, so the row shows QW-100.
    f.select(w, {"[QS-300] 센서 모듈", "[QW-100] 도어락 본체"});
    StringGrid* g = u->astgItemPrice;
    QCOMPARE(g->cells(1, 1), QString("QW-100"));
    // Typed without Enter: the shown cost is copied as it is, not recomputed.
    g->setCells(3, 1, "1,000");
    g->setCells(6, 1, "45,000");
    // The remark is not among the copied columns, so this text reaches no item.
    g->setCells(10, 1, "복사되지 않음");
    const int before = f.lastLogNo();
    QTest::mouseClick(u->Button12, Qt::LeftButton);
    // The bar advances one step per selected item and ends at 2 of 2.
    QCOMPARE(u->advProgressBar->value(), 2);
    QCOMPARE(u->advProgressBar->maximum(), 2);

    // Material, labour, cost, standard, minimum, overseas and agent, in priceRow order after the
    // name.
    const QVariantList copied = {1000.0, 3000.0, 16500.0, 45000.0, 25000.0, 28.0, 22.0};
    QCOMPARE(priceRow(f, "QS-300"), QVariantList{"센서 모듈"} + copied + QVariantList{""});
    QCOMPARE(priceRow(f, "QW-100"), QVariantList{"도어락 본체"} + copied + QVariantList{"기존"});
    // QW-200 was not selected, so its standard price stays 1,500.
    QCOMPARE(priceRow(f, "QW-200")[4].toDouble(), 1500.0);
    const auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 2);
    QVERIFY(logs[0].first.startsWith("UPDATE ItemPrice SET ItemJaeRyoBi = :ItemJaeRyoBi"));
    // Values in the order the statement first names them.
    QCOMPARE(logs[0].second, QString("1000,3000,16500,45000,25000,28,22,QS-300,"));
    QCOMPARE(logs[1].second, QString("1000,3000,16500,45000,25000,28,22,QW-100,"));
}

// While the fix box is checked, clicking another item changes the selection lists but not the
// price or tier grids.
void TestSalesPrices::fixedRowStaysWhileClicking()
{
    SalesFixture f;
    seed(f);
    // One tier row for QW-100, at quantity 1 with both prices 30,000.
    f.addTier("QW-100", "도어락 본체", 1, 30000, 30000);
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    f.select(w, {"[QW-100] 도어락 본체"});
    QTest::mouseClick(u->ckbFixItemPrice, Qt::LeftButton);
    QVERIFY(u->ckbFixItemPrice->isChecked());
    f.select(w, {"[QW-200] 도어락 커버"});
    // Both grids still show QW-100, even though the shared code list now holds only QW-200.
    QCOMPARE(u->astgItemPrice->cells(1, 1), QString("QW-100"));
    QCOMPARE(u->asgPoly->cells(1, 1), QString("1"));
    QCOMPARE(product::CodeList, QStringList{"QW-200"});
}

// Five mirror rows are inserted, and only E0-001, QW-500 and TR-9 are copied. Both clicks append,
// because no check skips codes already present, so each copied code ends with two rows.
void TestSalesPrices::erpFillAppendsEachRun()
{
    SalesFixture f;
    for (const auto& [code, name] : QList<QPair<QString, QString>>{
             {"QW-500", "스마트 도어락"}, {"E0-001", "전원부"}, {"TR-9", "트랜스"}, {"ZZ-1", "기타"}, {"QB-1", "제외"}})
        f.env.exec("INSERT INTO ECOUNTItem (PROD_CD, PROD_DES) VALUES (?, ?)", {code, name});
    TfSales* w = f.openSales();
    QVERIFY(w);
    w->ui()->SpeedButton1->click();
    w->ui()->SpeedButton1->click();
    QCOMPARE(f.env.rows("SELECT ItemCode, COUNT(*) FROM ItemPrice GROUP BY ItemCode ORDER BY ItemCode"),
             (QList<QVariantList>{{"E0-001", 2}, {"QW-500", 2}, {"TR-9", 2}}));
    const auto logs = f.logsAfter(0);
    // Each run logs its single INSERT … SELECT, not one row per item.
    QCOMPARE(logs.size(), 2);
    QVERIFY(logs[0].first.startsWith("INSERT INTO ItemPrice (ItemCode, ItemName) SELECT PROD_CD"));
}

void TestSalesPrices::deletePriceDataAfterPassword_data()
{
    // `confirm` answers the yes/no question, `password` answers the input dialog, and `deleted` is
    // the expected outcome.
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("confirmed") << true << kPassword << true;
    QTest::newRow("wrong password") << true << "nope" << false;
    // When declined, no input answer is set, because the password prompt is never reached.
    QTest::newRow("declined") << false << QString() << false;
}

void TestSalesPrices::deletePriceDataAfterPassword()
{
    QFETCH(QString, password);
    QFETCH(bool, confirm);
    QFETCH(bool, deleted);
    SalesFixture f;
    seed(f);
    f.addTier("QW-200", "도어락 커버", 1, 1500, 1500);
    // QW-200 gets one row each in customer prices, Products and ProductBOM. Only the first of
    // these may be deleted.
    f.env.exec("INSERT INTO ItemCustomerPrice (proCode, proName, Customer) VALUES ('QW-200', '도어락 커버', '가나상사')");
    f.env.exec("INSERT INTO Products (proCode, proName) VALUES ('QW-200', '도어락 커버')");
    f.env.exec("INSERT INTO ProductBOM (bomCode, bomName, bomItemCode, bomQtn) VALUES ('QW-200', '도어락 커버', 'X', 1)");
    TfSales* w = f.openSales();
    QVERIFY(w);
    f.select(w, {"[QW-200] 도어락 커버"});
    // Answers are set before the click that raises the dialogs.
    f.env.dialogs.answerQuestion(confirm);
    if (confirm)
        f.env.dialogs.answerInput(password);
    QTest::mouseClick(w->ui()->btnBOMDel, Qt::LeftButton);
    // The question quotes the list entry as it is shown.
    QCOMPARE(f.env.dialogs.shown().first().text, QString("[ [QW-200] 도어락 커버 ]을 삭제하겠습니까? "));

    // Each of the three price tables holds exactly one QW-200 row, so one expected count serves
    // all of them.
    const int left = deleted ? 0 : 1;
    QCOMPARE(itemRows(f, "QW-200"), left);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemMOQPrice").toInt(), left);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemCustomerPrice").toInt(), left);
    // Product and BOM are not the price data's.
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM Products").toInt(), 1);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ProductBOM").toInt(), 1);
    // A deletion logs one statement for each of the three price tables.
    QCOMPARE(f.logCount(), deleted ? 3 : 0);
    if (deleted) {
        // The list is reloaded with the filter box's text (empty here).
        QCOMPARE(listTexts(w->ui()->lsbProductBOM), (QStringList{"[QS-300] 센서 모듈", "[QW-100] 도어락 본체"}));
        // The ItemPrice delete is keyed by both code and name, and its logged text ends with CRLF.
        QCOMPARE(f.logsAfter(0)[0].first, QString("Delete From ItemPrice where ItemCode = :P1 AND ItemName =:P2\r\n"));
    } else if (confirm) {
        // A wrong password shows this message and writes nothing.
        QCOMPARE(f.env.dialogs.lastText(), QString("패스워드가 맞지 않습니다."));
    }
}

void TestSalesPrices::refreshAndSortButtons()
{
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    // Cleared first so that the assertion below can only pass if the click set it.
    session::Stop_flg = false;
    QTest::mouseClick(u->btnProductsRefrash, Qt::LeftButton);
    QVERIFY(session::Stop_flg);
    // The refresh keeps the default "QW" list of two entries.
    QCOMPARE(u->lsbProductBOM->count(), 2);   // still the "QW" list

    QCOMPARE(u->btnProductsOrderBy->toolTip(), QString("Code정렬"));
    // The tooltip names the sort the next click applies, and each click toggles it. After the
    // first click, the list holds all three items.
    QTest::mouseClick(u->btnProductsOrderBy, Qt::LeftButton);
    QCOMPARE(u->btnProductsOrderBy->toolTip(), QString("제품정렬"));
    const QStringList byCode = listTexts(u->lsbProductBOM);
    QCOMPARE(byCode.size(), 3);
    QTest::mouseClick(u->btnProductsOrderBy, Qt::LeftButton);
    QCOMPARE(u->btnProductsOrderBy->toolTip(), QString("Code정렬"));
    // The second click returns the same three entries in the same order.
    QCOMPARE(listTexts(u->lsbProductBOM), byCode);
}

QTEST_MAIN(TestSalesPrices)
#include "test_sales_prices.moc"
