// What the sales window saves is what is stored or typed, against the real server: the item price row keeps the
// exact amounts behind its rounded texts through Enter and "↑↑제품가격 to DB↑↑"; the bulk saves write to the items
// highlighted in this window, whatever the product window clicked since; the calculator's profit in double.
#include "SalesFixture.h"

#include "product/TfProducts.h"
#include "sales/PriceGrids.h"
#include "ui_TfProducts.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// 0.04 and 1234.567 have no exact binary form, while 0.0625 and 1.25 do. 16777217.5 is above 2^24
// and does not fit a float, so any float round trip or rounded text would change these values.
const QList<double> kAwkward = {0.04, 0.0625, 1.25, 1234.567, 16777217.5};

// A product window opened through the main menu, with `entry` clicked in its list.
void clickInProductWindow(SalesFixture& f, const QString& entry)
{
    // processEvents lets the menu action create the window before it is looked up as the last work
    // window.
    TfDBMasterMain* main = f.env.mainWindow();
    main->ui()->BOM1->trigger();
    QCoreApplication::processEvents();
    auto* w = qobject_cast<TfProducts*>(main->workWindows().last());
    QVERIFY(w);
    QListWidget* list = w->ui()->lsbProductBOM;
    clickEntry(list, entryRow(list, entry));
    // The product window's click replaces the shared selection lists.
    QCOMPARE(product::CodeList, QStringList{"P-9"});
}

} // namespace

class TestSalesSavedValues : public QObject
{
    Q_OBJECT
private slots:
    void itemPriceRowKeepsExactAmounts_data();
    void itemPriceRowKeepsExactAmounts();
    void tierPricesKeepExactValues_data();
    void tierPricesKeepExactValues();
    void bulkSavesWriteTheRowsHighlightedHere();
    void calculatorProfitInDouble();
    void bomPageCostsOnlyForTheirOwnProduct();
};

void TestSalesSavedValues::itemPriceRowKeepsExactAmounts_data()
{
    QTest::addColumn<double>("value");
    // Each row is named by its value printed to 17 significant digits.
    for (double v : kAwkward)
        QTest::newRow(qPrintable(QString::number(v, 'g', 17))) << v;
}

void TestSalesSavedValues::itemPriceRowKeepsExactAmounts()
{
    QFETCH(double, value);
    SalesFixture f;
    f.addItem({.code = "QW-100", .name = "도어락 본체", .material = value, .labour = value, .cost = value,
               .standard = value, .minimum = value, .overseas = value, .agent = value});
    f.addItem({.code = "QW-200", .name = "도어락 커버"});
    TfSales* w = f.openSales();
    QVERIFY(w);
    f.select(w, {"[QW-100] 도어락 본체"});
    StringGrid* g = w->ui()->astgItemPrice;
    // Only the remark is edited, so any change to the amounts would come from the grid's displayed
    // text.
    typeIntoCell(g, sales::ipRemark, 1, "메모");
    QVERIFY(f.env.dialogs.errors().isEmpty());
    const auto amounts = [&](const QString& code) {
        return f.env.rows("SELECT ItemJaeRyoBi, ItemInGunBi, ItemWonGa, ItemPyoJunPanGa, ItemMinPanGa, ItemDollarPanGa, "
                          "ItemDollarAgent FROM ItemPrice WHERE ItemCode = ?",
                          {code})
            .value(0);
    };
    // The comparison is exact with no fuzziness, because the stored amounts must be bit-identical.
    const QVariantList exact(7, value);
    QCOMPARE(amounts("QW-100"), exact);
    QCOMPARE(f.env.scalar("SELECT ItemPriceRemark FROM ItemPrice WHERE ItemCode = 'QW-100'").toString(),
             QString("메모"));
    // Copied to the other item from the row as loaded again after the save.
    w->ui()->ckbFixItemPrice->setChecked(true);
    // The fixed row stays on QW-100 while QW-200 becomes the selection that Button12 writes to.
    f.select(w, {"[QW-200] 도어락 커버"});
    QTest::mouseClick(w->ui()->Button12, Qt::LeftButton);
    QCOMPARE(amounts("QW-200"), exact);
}

void TestSalesSavedValues::tierPricesKeepExactValues_data()
{
    // Uses the same awkward values as the price row test.
    itemPriceRowKeepsExactAmounts_data();
}

// A stored tier price shown as "#,##0.##" is saved again as stored when only another cell of the row was edited.
void TestSalesSavedValues::tierPricesKeepExactValues()
{
    QFETCH(double, value);
    SalesFixture f;
    f.addItem({.code = "QW-100", .name = "도어락 본체", .cost = 1000.0});
    // One tier at quantity 10, with PriceWon and ImsiPriceWon both set to the value.
    f.addTier("QW-100", "도어락 본체", 10, value, value);
    TfSales* w = f.openSales();
    QVERIFY(w);
    f.select(w, {"[QW-100] 도어락 본체"});
    StringGrid* tiers = w->ui()->asgPoly;
    QCOMPARE(tiers->cells(sales::tierQuantity, 1), QString("10"));
    // Only the tier remark changes; the prices stay as loaded.
    tiers->setCells(sales::tierRemark, 1, "확인");
    QTest::mouseClick(w->ui()->btnMOQPriceSave, Qt::LeftButton);
    QVERIFY(f.env.dialogs.errors().isEmpty());
    const QVariantList stored =
        f.env.rows("SELECT PriceWon, ImsiPriceWon, Remark FROM ItemMOQPrice WHERE proCode = 'QW-100'").value(0);
    QCOMPARE(stored, (QVariantList{value, value, QString("확인")}));
}

void TestSalesSavedValues::bulkSavesWriteTheRowsHighlightedHere()
{
    SalesFixture f;
    f.addItem({.code = "QW-100", .name = "도어락 본체", .cost = 1000.0});
    f.addItem({.code = "QW-200", .name = "도어락 커버", .cost = 500.0});
    // P-9 exists only in Products and has no price row of its own.
    f.env.exec("INSERT INTO Products (proCode, proName) VALUES ('P-9', '다른 제품')");
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    f.select(w, {"[QW-100] 도어락 본체", "[QW-200] 도어락 커버"});
    // Fixing the row keeps the grids on QW-100 after the other window's click.
    u->ckbFixItemPrice->setChecked(true);
    // The product window's click replaces the shared selected lists with P-9.
    clickInProductWindow(f, "[P-9] 다른 제품");

    // Standard 2,000 is copied by Button12 to the items highlighted here.
    u->astgItemPrice->setCells(sales::ipStandard, 1, "2,000");
    QTest::mouseClick(u->Button12, Qt::LeftButton);
    StringGrid* tiers = u->asgPoly;
    // The tier row and the customer row below go through their own save buttons with the same
    // selection rule.
    tiers->setCells(sales::tierQuantity, 1, "10");
    tiers->setCells(sales::tierTarget, 1, "1,500");
    QTest::mouseClick(u->btnMOQPriceSave, Qt::LeftButton);
    StringGrid* customers = u->astgCompanyPrice;
    // At least one data row must exist below the header to be edited.
    QVERIFY(customers->rowCount() > 1);
    customers->setCells(sales::cusCustomer, 1, "한빛상사");
    customers->setCells(sales::cusFirstPrice, 1, "1:1200");
    QTest::mouseClick(u->btnCustomerPriceSave, Qt::LeftButton);
    QVERIFY(f.env.dialogs.errors().isEmpty());

    const QStringList highlighted = {"QW-100", "QW-200"};
    auto codes = [&](const QString& sql) {
        QStringList out;
        for (const QVariantList& r : f.env.rows(sql))
            out << r[0].toString();
        return out;
    };
    QCOMPARE(codes("SELECT ItemCode FROM ItemPrice WHERE ItemPyoJunPanGa = 2000 ORDER BY ItemCode"), highlighted);
    // None of the three saves reached P-9, even though the shared lists name it.
    QCOMPARE(codes("SELECT ItemCode FROM ItemPrice WHERE ItemCode = 'P-9'"), QStringList{});
    QCOMPARE(codes("SELECT DISTINCT proCode FROM ItemMOQPrice ORDER BY proCode"), highlighted);
    QCOMPARE(codes("SELECT DISTINCT proCode FROM ItemCustomerPrice ORDER BY proCode"), highlighted);
}

void TestSalesSavedValues::calculatorProfitInDouble()
{
    SalesFixture f;
    f.addItem({.code = "QW-1", .name = "계산기"});
    TfSales* w = f.openSales();
    QVERIFY(w);
    f.select(w, {"[QW-1] 계산기"});
    Ui::TfSales* u = w->ui();
    StringGrid* tiers = u->asgPoly;
    // Every tier row below the header is cleared, so only the two rows set next take part.
    for (int r = 1; r < tiers->rowCount(); ++r)
        for (int c = 0; c < tiers->colCount(); ++c)
            tiers->setCells(c, r, QString());
    tiers->setCells(sales::tierQuantity, 1, "1");
    tiers->setCells(sales::tierTarget, 1, "900,000");
    // 9,999 is below the second tier's 100,000, so the first tier's 900,000 applies, as the next
    // check confirms.
    tiers->setCells(sales::tierQuantity, 2, "100,000");
    tiers->setCells(sales::tierTarget, 2, "900,000");
    u->edtQtn->setText("9999");
    QTest::keyClick(u->edtQtn, Qt::Key_Return);
    QCOMPARE(u->edtPriceResult->text(), QString("900,000"));
    // 900,000 × 9,999 in 32 bits would be 8,999,100,416, shown as 8,999,100,400.
    QCOMPARE(u->edtSuEic->text(), QString("8,999,100,000"));
}

void TestSalesSavedValues::bomPageCostsOnlyForTheirOwnProduct()
{
    SalesFixture f;
    f.addItem({.code = "QW-100", .name = "도어락 본체"});
    // A single part, PCB-01, with an in-price of 1,000.
    f.env.exec("INSERT INTO ECOUNTItem (PROD_CD, PROD_DES, IN_PRICE, BAL_QTY) VALUES ('PCB-01', '기판', '1000', 1)");
    // Stored material costs of 5 and 6 show whether a roll-up overwrote them.
    f.env.exec("INSERT INTO Products (proCode, proName, proJaeRyoBi) VALUES ('QW-100', '도어락 본체', 5), "
               "('P-9', '다른 제품', 6)");
    // QW-100 uses 2 of the part and P-9 uses 7.
    f.env.exec("INSERT INTO ProductBOM (bomCode, bomName, bomItemCode, bomQtn) VALUES "
               "('QW-100', '도어락 본체', 'PCB-01', 2), ('P-9', '다른 제품', 'PCB-01', 7)");
    TfSales* w = f.openSales();
    QVERIFY(w);
    w->ui()->PageControl1->setCurrentWidget(w->ui()->tabBOM);
    f.select(w, {"[QW-100] 도어락 본체"});
    Ui::ProductBomPage* b = w->bomPage()->ui();
    // 1,000 × 2 = 2,000 for QW-100.
    QCOMPARE(b->edtJeaRyoBi->text(), QString("2,000"));

    // The product window clicks P-9; an Enter edit in this window's BOM grid reloads the shared selection.
    clickInProductWindow(f, "[P-9] 다른 제품");
    // The Enter edit below asks a question, which is answered yes.
    f.env.dialogs.answerQuestion(true);
    typeIntoCell(b->stgBOM2, 11, 1, "메모");
    // The reload now sums P-9's BOM (1,000 × 7), while the products grid still names QW-100.
    QCOMPARE(b->edtJeaRyoBi->text(), QString("7,000"));
    QCOMPARE(b->astgProducts->cells(2, 1), QString("QW-100"));
    // The roll-up refuses because the sums belong to another product, so QW-100 keeps 5.
    QTest::mouseClick(b->btnJeaRyoInGunBi, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.lastText(), ProductBomPage::costRollUpOtherProduct("P-9", "QW-100"));
    QCOMPARE(f.env.scalar("SELECT proJaeRyoBi FROM Products WHERE proCode = 'QW-100'").toDouble(), 5.0);

    // Clicked again here, the sums are its own and are applied.
    f.select(w, {"[QW-100] 도어락 본체"});
    QTest::mouseClick(b->btnJeaRyoInGunBi, Qt::LeftButton);
    // 2,000 is applied to QW-100 only, and P-9 keeps its 6.
    QCOMPARE(f.env.scalar("SELECT proJaeRyoBi FROM Products WHERE proCode = 'QW-100'").toDouble(), 2000.0);
    QCOMPARE(f.env.scalar("SELECT proJaeRyoBi FROM Products WHERE proCode = 'P-9'").toDouble(), 6.0);
}

QTEST_MAIN(TestSalesSavedValues)
#include "test_sales_saved_values.moc"
