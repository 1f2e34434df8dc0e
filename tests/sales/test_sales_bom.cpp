// The sales window's page "BOM" against the real server: the product window's page in its sales variant (header
// grid astgProducts2, only the cost roll-up acting), what a list click loads on each page, Enter in the header
// row saving nothing while Enter in the BOM grid stores as in the product window, and the material and labour
// cost roll-up with its sums written to one product only.
#include "SalesFixture.h"

#include "grid/StringGridModel.h"

using namespace tarn;
using namespace tarn::test;

namespace {

const QString kDoor = "[QW-100] 도어락 본체";
const QString kCover = "[QW-200] 도어락 커버";
const QString kLoose = "[QW-300] 제품 없는 품목";

void addErpItem(const SalesFixture& f, const QString& code, const QString& name, const QVariant& inPrice,
                double stock = 10)
{
    f.env.exec("INSERT INTO ECOUNTItem (PROD_CD, PROD_DES, SIZE_DES, CONT2, UNIT, IN_PRICE, BAL_QTY, CHANGGO) "
               "VALUES (?,?,'S','대한상사','EA',?,?,'A-1')",
               {code, name, inPrice, stock});
}

void addProduct(const SalesFixture& f, const QString& code, const QString& name)
{
    f.env.exec("INSERT INTO Products (proType, proCode, proName, proSpec, proBOMflg, proBanStock, proStock, proChangGo, "
               "proJaeRyoBi, proInGunBi, proOutPrice, proReMark) VALUES ('완제품',?,?,'SPEC',1,2,3,'B-2',1,2,3,'')",
               {code, name});
}

void addLine(const SalesFixture& f, const QString& code, const QString& name, const QString& item, double qty)
{
    f.env.exec("INSERT INTO ProductBOM (bomCode, bomName, bomType, bomItemCode, bomQtn, bomRemark) "
               "VALUES (?,?,'부품',?,?,'')",
               {code, name, item, qty});
}

// Priced items, two of them products: the door lock's BOM costs 300,000 in material (250,000 and 50,000) and
// 100,000 in labour; the cover shares the case.
void seed(SalesFixture& f)
{
    f.addItem({.code = "QW-100", .name = "도어락 본체", .cost = 1000.0});
    f.addItem({.code = "QW-200", .name = "도어락 커버", .cost = 500.0});
    f.addItem({.code = "QW-300", .name = "제품 없는 품목"});
    addErpItem(f, "PCB-01", "메인 기판", "125000");
    addErpItem(f, "CASE-01", "케이스", "50000");
    addErpItem(f, "LAB-01", "조립 인건비", "100000", 0);
    addErpItem(f, "NUT-01", "너트", QVariant());
    addProduct(f, "QW-100", "도어락 본체");
    addProduct(f, "QW-200", "도어락 커버");
    addLine(f, "QW-100", "도어락 본체", "PCB-01", 2);
    addLine(f, "QW-100", "도어락 본체", "CASE-01", 1);
    addLine(f, "QW-100", "도어락 본체", "LAB-01", 1);
    addLine(f, "QW-100", "도어락 본체", "NUT-01", 8);
    addLine(f, "QW-200", "도어락 커버", "CASE-01", 2);
}

TfSales* openOnBom(SalesFixture& f)
{
    TfSales* w = f.openSales();
    if (!w)
        return nullptr;
    f.listAll(w);
    w->ui()->PageControl1->setCurrentWidget(w->ui()->tabBOM);
    return w;
}

Ui::ProductBomPage* bomUi(TfSales* w) { return w->bomPage()->ui(); }

QList<QVariantList> productCosts(const SalesFixture& f)
{
    return f.env.rows("SELECT proCode, proJaeRyoBi, proInGunBi FROM Products ORDER BY proCode");
}

} // namespace

class TestSalesBom : public QObject
{
    Q_OBJECT
private slots:
    void salesVariantOfTheProductPage();
    void clickLoadsByPage();
    void enterInHeaderSavesNothing();
    void enterInBomGridStoresTheItem();
    void costRollUpOfOneProduct();
    void costRollUpRefused_data();
    void costRollUpRefused();
};

void TestSalesBom::salesVariantOfTheProductPage()
{
    SalesFixture f;
    seed(f);
    TfSales* w = openOnBom(f);
    QVERIFY(w);
    // The controls keep the names the settings file and the product window use for them.
    QCOMPARE(w->findChild<StringGrid*>("astgProducts2"), w->bomPage()->headerGrid());
    QVERIFY(!w->findChild<StringGrid*>("astgProducts"));
    QCOMPARE(w->findChildren<StringGrid*>("stgBOM2"), QList<StringGrid*>{w->bomPage()->bomGrid()});
    QCOMPARE(w->findChildren<QPushButton*>("btnJeaRyoInGunBi").size(), 1);
    QCOMPARE(w->bomPage()->parentWidget(), w->ui()->tabBOM);

    Ui::ProductBomPage* b = bomUi(w);
    for (QWidget* absent : std::initializer_list<QWidget*>{b->btnBOMCheck, b->btnBOMItemDel, b->btnBOMItemAdd,
                                                           b->btnBOMApply, b->btnStockExcelFile, b->edtStockExcelPath})
        QVERIFY2(!absent->isVisible(), qPrintable(absent->objectName()));
    for (QPushButton* idle : {b->btnBOMtoExcel, b->btnExcelStockOpen}) {
        QVERIFY(idle->isVisible());
        QVERIFY(!idle->isEnabled());
    }
    QVERIFY(b->btnJeaRyoInGunBi->isEnabled());
    QCOMPARE(rowTexts(b->astgProducts, 0), (QStringList{"NO", "Type", "Code", "제품명", "규격", "반제품재고", "재고",
                                                       "제품위치", "재료비", "인건비", "판매금액", "비고"}));
    QCOMPARE(b->stgBOM2->rowCount(), 10);
    QCOMPARE(b->stgBOM2->cells(12, 0), QString("자재위치"));
}

void TestSalesBom::clickLoadsByPage()
{
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    f.listAll(w);
    Ui::TfSales* u = w->ui();
    Ui::ProductBomPage* b = bomUi(w);
    // On the price page a click loads prices, not the BOM.
    f.select(w, {kDoor});
    QCOMPARE(u->astgItemPrice->cells(1, 1), QString("QW-100"));
    QCOMPARE(b->astgProducts->cells(2, 1), QString());
    QCOMPARE(b->stgBOM2->cells(2, 1), QString());

    u->PageControl1->setCurrentWidget(u->tabBOM);
    f.select(w, {kCover});
    QCOMPARE(u->astgItemPrice->cells(1, 1), QString("QW-100"));   // the price row stays
    QCOMPARE(rowTexts(b->astgProducts, 1).mid(1),
             (QStringList{"완제품", "QW-200", "도어락 커버", "SPEC", "2", "3", "B-2", "1", "2", "3", ""}));
    QCOMPARE(b->stgBOM2->rowCount(), 3);
    QCOMPARE(b->stgBOM2->cells(2, 1), QString("CASE-01"));

    // Both selected: one line per item with the summed quantity; the header shows the last in list order.
    f.select(w, {kCover, kDoor});
    QCOMPARE(product::CodeList, (QStringList{"QW-100", "QW-200"}));
    QCOMPARE(b->astgProducts->cells(2, 1), QString("QW-200"));
    StringGrid* bom = b->stgBOM2;
    const int caseRow = findRow(bom, 2, "CASE-01");
    QVERIFY(caseRow > 0);
    QCOMPARE(bom->cells(7, caseRow), QString("3"));
    QCOMPARE(bom->cells(10, caseRow), QString("150,000"));
    const int totals = bom->rowCount() - 1;
    QCOMPARE(bom->rowCount(), 6);
    QVERIFY(bom->isTotalsRow(totals));
    QCOMPARE(bom->cells(2, totals), QString("재고금액"));
    // No bold totals row and no header-click sort on this page.
    QVERIFY(!bom->model()->index(totals - 1, 2).data(StringGridModel::BoldRole).toBool());
    const QStringList codes = [&] {
        QStringList out;
        for (int r = 1; r < totals; ++r)
            out << bom->cells(2, r);
        return out;
    }();
    emit bom->headerClicked(2);
    emit bom->headerClicked(10);
    for (int r = 1; r < totals; ++r)
        QCOMPARE(bom->cells(2, r), codes.at(r - 1));

    // An item that is no product: an empty header row with zero amounts.
    f.select(w, {kLoose});
    QCOMPARE(rowTexts(b->astgProducts, 1),
             (QStringList{"", "", "", "", "", "", "", "", "0", "0", "0", ""}));
    // The other pages load nothing.
    u->PageControl1->setCurrentWidget(u->TabSheet1);
    f.select(w, {kDoor});
    QCOMPARE(b->astgProducts->cells(2, 1), QString());
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestSalesBom::enterInHeaderSavesNothing()
{
    SalesFixture f;
    seed(f);
    TfSales* w = openOnBom(f);
    QVERIFY(w);
    f.select(w, {kDoor});
    StringGrid* header = bomUi(w)->astgProducts;
    const auto productsBefore = f.env.rows("SELECT * FROM Products ORDER BY proCode");
    const auto pricesBefore = f.env.rows("SELECT * FROM ItemPrice ORDER BY ItemCode");
    const int before = f.lastLogNo();
    for (int col : {1, 4, 8, 9, 10, 11})
        typeIntoCell(header, col, 1, "5,000");
    QCOMPARE(f.lastLogNo(), before);
    QCOMPARE(f.env.rows("SELECT * FROM Products ORDER BY proCode"), productsBefore);
    QCOMPARE(f.env.rows("SELECT * FROM ItemPrice ORDER BY ItemCode"), pricesBefore);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestSalesBom::enterInBomGridStoresTheItem()
{
    SalesFixture f;
    seed(f);
    TfSales* w = openOnBom(f);
    QVERIFY(w);
    f.select(w, {kDoor});
    StringGrid* bom = bomUi(w)->stgBOM2;
    const int nut = findRow(bom, 2, "NUT-01");
    QVERIFY(nut > 0);
    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(true);
    typeIntoCell(bom, 9, nut, "1,200");
    QCOMPARE(f.env.dialogs.texts().first(), QString("입력한 [1,200]으로 변경하겠습니까? "));
    QCOMPARE(f.env.scalar("SELECT IN_PRICE FROM ECOUNTItem WHERE PROD_CD = 'NUT-01'").toString(), QString("1200"));
    const auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs[0].first.startsWith("Update ECOUNTItem Set IN_PRICE =:P1"));
    // The combined BOM is loaded again: 8 nuts at 1,200 now count into the material.
    const int again = findRow(bom, 2, "NUT-01");
    QCOMPARE(bom->cells(10, again), QString("9,600"));
    QCOMPARE(bomUi(w)->edtJeaRyoBi->text(), QString("309,600"));

    // Remark: the line of the list's focused entry.
    f.env.dialogs.answerQuestion(true);
    typeIntoCell(bom, 11, findRow(bom, 2, "CASE-01"), "앞판");
    QCOMPARE(f.env.scalar("SELECT GROUP_CONCAT(bomRemark ORDER BY bomCode SEPARATOR '|') FROM ProductBOM "
                          "WHERE bomItemCode = 'CASE-01'")
                 .toString(),
             QString("앞판|"));
    QVERIFY(f.env.dialogs.errors().isEmpty());
}

void TestSalesBom::costRollUpOfOneProduct()
{
    SalesFixture f;
    seed(f);
    TfSales* w = openOnBom(f);
    QVERIFY(w);
    f.select(w, {kDoor});
    Ui::ProductBomPage* b = bomUi(w);
    // 2 × 125,000 and 50,000 of material, 100,000 of labour, and an item without a price counting 0.
    QCOMPARE(b->edtJeaRyoBi->text(), QString("300,000"));
    QCOMPARE(b->edtInGunBi->text(), QString("100,000"));
    const StringGrid* bom = b->stgBOM2;
    QCOMPARE(bom->cells(11, bom->rowCount() - 1), QString("재료비:300,000, 인건비: 100,000"));
    QCOMPARE(bom->cells(10, findRow(bom, 2, "NUT-01")), QString("0"));

    const int before = f.lastLogNo();
    QTest::mouseClick(b->btnJeaRyoInGunBi, Qt::LeftButton);
    QCOMPARE(productCosts(f), (QList<QVariantList>{{"QW-100", 300000.0, 100000.0}, {"QW-200", 1.0, 2.0}}));
    const auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs[0].first.startsWith("UPDATE Products SET proJaeRyoBi = :proJaeRyoBi"));
    QCOMPARE(logs[0].second, QString("300000,100000,QW-100,"));
    // The header row is read again from the record.
    QCOMPARE(b->astgProducts->cells(8, 1), QString("300,000"));
    QCOMPARE(b->astgProducts->cells(9, 1), QString("100,000"));

    // An item that is no product: nothing written, the header row reloaded.
    f.select(w, {kLoose});
    QTest::mouseClick(b->btnJeaRyoInGunBi, Qt::LeftButton);
    QCOMPARE(f.lastLogNo(), before + 1);
    QCOMPARE(b->astgProducts->cells(2, 1), QString());
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestSalesBom::costRollUpRefused_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("otherPageSelection");
    QTest::newRow("two products") << QStringList{kDoor, kCover} << false;
    QTest::newRow("none") << QStringList{} << false;
    // One item chosen on another page: the sums shown are still those of the two loaded on page "BOM".
    QTest::newRow("one chosen elsewhere") << QStringList{kDoor, kCover} << true;
}

void TestSalesBom::costRollUpRefused()
{
    QFETCH(QStringList, selected);
    QFETCH(bool, otherPageSelection);
    SalesFixture f;
    seed(f);
    TfSales* w = openOnBom(f);
    QVERIFY(w);
    f.select(w, selected);
    if (otherPageSelection) {
        w->ui()->PageControl1->setCurrentWidget(w->ui()->tabPrice);
        f.select(w, {kDoor});
        w->ui()->PageControl1->setCurrentWidget(w->ui()->tabBOM);
    }
    Ui::ProductBomPage* b = bomUi(w);
    if (selected.size() == 2)
        QCOMPARE(b->edtJeaRyoBi->text(), QString("400,000"));   // both BOMs: 300,000 + 2 × 50,000
    const auto costsBefore = productCosts(f);
    const int before = f.lastLogNo();
    QTest::mouseClick(b->btnJeaRyoInGunBi, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.messages(), QStringList{ProductBomPage::costRollUpNeedsOneProduct()});
    QVERIFY(f.env.dialogs.lastText().contains("하나만"));
    QCOMPARE(productCosts(f), costsBefore);
    QCOMPARE(f.lastLogNo(), before);
}

QTEST_MAIN(TestSalesBom)
#include "test_sales_bom.moc"
