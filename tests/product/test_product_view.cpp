// The product window against the real server: opening it from the menu, the product list (filter, order, the
// two directions), the shared selected lists, the header row, the combined BOM of the selected products with its
// totals and the labour split, the single-product reload, a click that selects nothing, the page "BOM" shown
// again, and the item page's ERP item and product searches.
#include "ProductFixture.h"

#include "product/SelectedProducts.h"

#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

using namespace tarn;
using namespace tarn::test;

namespace {

// BOLT-01 is shared: 4 in P-100 and 6 in P-200, 10 in all. CASE-01's price is typed with a
// separator, and NUT-01 has an empty price and NULL stock. P-100's 10, 3 and 5000 appear in the
// header row's columns 5, 6 and 8.
void seed(ProductFixture& f)
{
    f.addItem({.code = "BOLT-01", .name = "볼트", .inPrice = "100", .stock = 50.0});
    f.addItem({.code = "CASE-01", .name = "케이스", .size = "ABS 흑색", .inPrice = "1,500", .stock = 3.0});
    f.addItem({.code = "LAB-01", .name = "조립 인건비", .unit = "시간", .inPrice = "20000", .stock = 0.0});
    f.addItem({.code = "NUT-01", .name = "너트", .inPrice = "", .stock = QVariant()});
    f.addProduct("P-100", "정수기 A", 10, 3, 5000);
    f.addProduct("P-200", "정수기 B");
    f.addProduct("K-300", "필터 카트리지");
    f.addLine("P-100", "정수기 A", "BOLT-01", 4, "앞판");
    f.addLine("P-100", "정수기 A", "CASE-01", 1);
    f.addLine("P-100", "정수기 A", "LAB-01", 0.5);
    f.addLine("P-200", "정수기 B", "BOLT-01", 6);
    f.addLine("P-200", "정수기 B", "NUT-01", 2);
}

// The BOM and header grids keep the item code in column 2.
int rowOf(const StringGrid* g, const QString& code)
{
    return findRow(g, 2, code);
}

} // namespace

// Each slot builds its own fixture and seed.
class TestProductView : public QObject
{
    Q_OBJECT
private slots:
    void menuOpensTheWindow();
    void listFilterAndOrder_data();
    void listFilterAndOrder();
    void orderButtonSwitchesCodeAndName();
    void clickFillsTheSharedListsAndTheHeader();
    void combinedLoadSumsSharedItems();
    void singleProductTotalsAndLabourSplit();
    void clickOnNothingClearsWithoutAStatement();
    void bomPageShownAgainKeepsNineRows();
    void clickOnOtherPagesOnlySelects();
    void itemSearch_data();
    void itemSearch();
    void productSearch();
};

void TestProductView::menuOpensTheWindow()
{
    ProductFixture f;
    TfProducts* w = f.open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("제품 /  자재 관리프로그램 Ver1.8.1"));
    QTabWidget* pages = w->ui()->PageControl1;
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        captions << pages->tabText(i);
    QCOMPARE(captions, (QStringList{"BOM", " 입고작업", "출고작업", "구매의뢰서", "자재불출요청서", "자재품목리스트", "BOM삽입",
                                    "소요량 계획", "재고실사"}));
    // The window opens on the BOM page.
    QCOMPARE(pages->currentWidget(), w->ui()->tabBOM);
    // The header grid's and BOM grid's fixed headers, and an empty numbered BOM grid of 10 rows.
    const StringGrid* header = w->findChild<StringGrid*>("astgProducts");
    QVERIFY(header);
    QCOMPARE(rowTexts(header, 0), (QStringList{"NO", "Type", "Code", "제품명", "규격", "반제품재고", "재고", "제품위치",
                                               "재료비", "인건비", "판매금액", "비고"}));
    const StringGrid* bom = w->findChild<StringGrid*>("stgBOM2");
    QCOMPARE(rowTexts(bom, 0), (QStringList{"NO", "Type", "Code", "품목명", "규격", "거래처", "단위", "소요량", "현재고",
                                            "단가", "공급가액", "Remark", "자재위치"}));
    // Header plus 9 numbered, checkable rows. Descending order is selected from the start.
    QCOMPARE(bom->rowCount(), 10);
    QCOMPARE(bom->cells(0, 9), QString("9"));
    QVERIFY(bom->hasCheckBox(0, 9));
    QVERIFY(w->ui()->rdbDESC->isChecked());
}

void TestProductView::listFilterAndOrder_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("all, descending by code") << "" << false
        << QStringList{"[P-200] 정수기 B", "[P-100] 정수기 A", "[K-300] 필터 카트리지"};
    QTest::newRow("all, ascending by code") << "" << true
        << QStringList{"[K-300] 필터 카트리지", "[P-100] 정수기 A", "[P-200] 정수기 B"};
    // The filter matches anywhere inside the name or the code: "수기" hits both names, and "-3" only
    // K-300.
    QTest::newRow("name inside") << "수기" << true << QStringList{"[P-100] 정수기 A", "[P-200] 정수기 B"};
    QTest::newRow("code inside") << "-3" << true << QStringList{"[K-300] 필터 카트리지"};
    QTest::newRow("nothing") << "없음" << true << QStringList{};
}

void TestProductView::listFilterAndOrder()
{
    QFETCH(QString, filter);
    QFETCH(bool, ascending);
    QFETCH(QStringList, entries);
    ProductFixture f;
    seed(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    (ascending ? u->rdbIncrease : u->rdbDESC)->setChecked(true);
    u->edtBOMSearch->setText(filter);
    QTest::keyClick(u->edtBOMSearch, Qt::Key_Return);
    QCOMPARE(listTexts(u->lsbProductBOM), entries);
}

void TestProductView::orderButtonSwitchesCodeAndName()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    u->rdbIncrease->setChecked(true);
    u->edtBOMSearch->setText("수기");
    // Each click switches between name and code order and changes the tooltip.
    QTest::mouseClick(u->btnProductsOrderBy, Qt::LeftButton);
    QCOMPARE(u->btnProductsOrderBy->toolTip(), QString("제품정렬"));
    // By name, and the filter box is not applied.
    QCOMPARE(listTexts(u->lsbProductBOM), (QStringList{"[P-100] 정수기 A", "[P-200] 정수기 B", "[K-300] 필터 카트리지"}));
    QTest::mouseClick(u->btnProductsOrderBy, Qt::LeftButton);
    QCOMPARE(u->btnProductsOrderBy->toolTip(), QString("Code정렬"));
    // The second click orders by code ascending, so K-300 comes first.
    QCOMPARE(listTexts(u->lsbProductBOM).first(), QString("[K-300] 필터 카트리지"));
    // The refresh button loads by code with an empty filter.
    u->rdbDESC->setChecked(true);
    QTest::mouseClick(u->btnBOMRefresh, Qt::LeftButton);
    QCOMPARE(listTexts(u->lsbProductBOM).first(), QString("[P-200] 정수기 B"));
}

void TestProductView::clickFillsTheSharedListsAndTheHeader()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    QListWidget* list = w->ui()->lsbProductBOM;
    // Selected from the bottom up: the list's lower entry, not the last clicked, goes into the header row.
    selectEntries(list, {"[P-100] 정수기 A", "[P-200] 정수기 B"});
    // The shared lists follow the list's order, P-200 first, whatever order the entries were
    // clicked in.
    QCOMPARE(product::CodeList, (QStringList{"P-200", "P-100"}));
    QCOMPARE(product::NameList, (QStringList{"정수기 B", "정수기 A"}));
    const StringGrid* header = bomUi(w)->astgProducts;
    QCOMPARE(header->cells(2, 1), QString("P-100"));
    QCOMPARE(header->cells(3, 1), QString("정수기 A"));
    QCOMPARE(header->cells(5, 1), QString("10"));
    QCOMPARE(header->cells(6, 1), QString("3"));
    QCOMPARE(header->cells(7, 1), QString("B-2"));
    QCOMPARE(header->cells(8, 1), QString("5,000"));

    // Another window's click replaces the lists this window's reloads use: the shared pair outlives the click.
    TfProducts* second = f.open();
    QVERIFY(second);
    // A selection in a second window overwrites the same shared lists.
    selectEntries(second->ui()->lsbProductBOM, {"[K-300] 필터 카트리지"});
    QCOMPARE(product::CodeList, QStringList{"K-300"});
}

void TestProductView::combinedLoadSumsSharedItems()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    selectEntries(w->ui()->lsbProductBOM, {"[P-200] 정수기 B", "[P-100] 정수기 A"});
    const StringGrid* bom = bomUi(w)->stgBOM2;
    // Four items, one shared, plus the totals row.
    QCOMPARE(bom->rowCount(), 6);
    const int bolt = rowOf(bom, "BOLT-01");
    QVERIFY(bolt > 0);
    // 4 + 6 = 10 bolts at 100 give 1,000.
    QCOMPARE(bom->cells(7, bolt), QString("10"));
    QCOMPARE(bom->cells(9, bolt), QString("100"));
    QCOMPARE(bom->cells(10, bolt), QString("1,000"));
    // A price typed with a thousands separator and an empty one.
    QCOMPARE(bom->cells(9, rowOf(bom, "CASE-01")), QString("1,500"));
    const int nut = rowOf(bom, "NUT-01");
    // NUT-01's NULL stock and empty price both show 0.
    QCOMPARE(bom->cells(8, nut), QString("0"));
    QCOMPARE(bom->cells(9, nut), QString("0"));
    const int totals = bom->rowCount() - 1;
    QVERIFY(bom->isTotalsRow(totals));
    QCOMPARE(bom->cells(2, totals), QString("재고금액"));
    QCOMPARE(bom->cells(4, totals), QString("현재고*입고금액 합계"));
    // 50 × 100 + 3 × 1,500
    QCOMPARE(bom->cells(9, totals), QString("9,500"));
    // The totals row carries no checkbox.
    QVERIFY(!bom->hasCheckBox(0, totals));
}

void TestProductView::singleProductTotalsAndLabourSplit()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    selectEntries(w->ui()->lsbProductBOM, {"[P-100] 정수기 A"});
    Ui::ProductBomPage* b = bomUi(w);
    const StringGrid* bom = b->stgBOM2;
    // 0.5 hours of labour at 20,000; bolts 4 × 100 and a case at "1,500": the amount uses the price as its cell
    // shows it (the server's own product would read the text as 1).
    QCOMPARE(bom->cells(7, rowOf(bom, "LAB-01")), QString("0.5"));
    QCOMPARE(bom->cells(10, rowOf(bom, "LAB-01")), QString("10,000"));
    QCOMPARE(b->edtInGunBi->text(), QString("10,000"));
    const QString material = b->edtJeaRyoBi->text();
    QCOMPARE(bom->cells(11, bom->rowCount() - 1), "재료비:" + material + ", 인건비: 10,000");
    // Material: 4 × 100 + 1 × "1,500" = 1,900. Labour is kept out of it and named separately in
    // the totals row.
    QCOMPARE(material, QString("1,900"));
    QCOMPARE(bom->cells(10, rowOf(bom, "CASE-01")), QString("1,500"));
    QCOMPARE(bom->cells(11, rowOf(bom, "BOLT-01")), QString("앞판"));
    QCOMPARE(bom->cells(12, rowOf(bom, "BOLT-01")), QString("A-1"));
    // One stock entry for each of P-100's three lines.
    QCOMPARE(product::NowStockArray.size(), std::size_t(3));

    // The single-product reload after a save: no totals row, lines by type, the BOM total as material cost.
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(b->btnBOMApply, Qt::LeftButton);
    // Header + 3 lines, with no totals row.
    QCOMPARE(bom->rowCount(), 4);
    QVERIFY(!bom->isTotalsRow(3));
    // The header's material cost becomes the whole BOM total: 1,900 + 10,000 = 11,900.
    QCOMPARE(b->astgProducts->cells(8, 1), QString("11,900"));
}

void TestProductView::clickOnNothingClearsWithoutAStatement()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    QListWidget* list = w->ui()->lsbProductBOM;
    selectEntries(list, {"[P-100] 정수기 A"});
    QVERIFY(bomUi(w)->stgBOM2->rowCount() > 1);
    // Below the last entry: nothing is selected any more.
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    // A click 20 pixels below the last entry hits no entry and clears the selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 20));
    QVERIFY(list->selectedItems().isEmpty());
    QVERIFY(product::CodeList.isEmpty());
    QVERIFY(f.env.dialogs.errors().isEmpty());
    // The BOM grid goes back to 10 empty rows and the header row is emptied, with no error shown.
    QCOMPARE(bomUi(w)->stgBOM2->rowCount(), 10);
    QCOMPARE(bomUi(w)->stgBOM2->cells(2, 1), QString());
    QCOMPARE(bomUi(w)->astgProducts->cells(2, 1), QString());
}

void TestProductView::bomPageShownAgainKeepsNineRows()
{
    ProductFixture f;
    // Items IT-00 to IT-11, each written straight into ProductBOM as one line of product "P".
    for (int i = 0; i < 12; ++i) {
        const QString code = QString("IT-%1").arg(i, 2, 10, QChar('0'));
        f.addItem({.code = code});
        f.env.exec("INSERT INTO ProductBOM (bomCode, bomName, bomType, bomItemCode, bomQtn) VALUES ('P','제품','부품',?,1)",
                   {code});
    }
    f.addProduct("P", "제품");
    TfProducts* w = f.open();
    QVERIFY(w);
    selectEntries(w->ui()->lsbProductBOM, {"[P] 제품"});
    const StringGrid* bom = bomUi(w)->stgBOM2;
    // Header + 12 lines + totals row = 14.
    QCOMPARE(bom->rowCount(), 14);
    const QStringList ninth = rowTexts(bom, 9);
    w->ui()->PageControl1->setCurrentWidget(w->ui()->TabSheet2);
    w->ui()->PageControl1->setCurrentWidget(w->ui()->tabBOM);
    // Leaving the BOM page and returning cuts the grid to header + 9 rows and keeps the contents
    // of those rows. Row 9 still holds IT-08, the ninth item.
    QCOMPARE(bom->rowCount(), 10);
    QCOMPARE(rowTexts(bom, 9), ninth);
    QCOMPARE(bom->cells(2, 9), QString("IT-08"));
}

void TestProductView::clickOnOtherPagesOnlySelects()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    w->ui()->PageControl1->setCurrentWidget(w->ui()->TabSheet2);
    QList<QWidget*> seen;
    // Records each page passed with listClicked.
    connect(w, &TfProducts::listClicked, this, [&](QWidget* page) { seen << page; });
    selectEntries(w->ui()->lsbProductBOM, {"[P-100] 정수기 A"});
    QCOMPARE(product::CodeList, QStringList{"P-100"});
    QCOMPARE(bomUi(w)->astgProducts->cells(2, 1), QString());
    QCOMPARE(bomUi(w)->stgBOM2->cells(2, 1), QString());
    // On another page a click only fills the shared lists. The header and BOM stay empty, and
    // listClicked fires once with that page.
    QCOMPARE(seen, QList<QWidget*>{w->ui()->TabSheet2});
}

void TestProductView::itemSearch_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("location");
    // Enter searches with its own box's text only. The button uses all three boxes.
    QTest::addColumn<int>("enterIn");   // 0 the button, 1 … 3 Enter in that box (only its text counts)
    QTest::addColumn<QStringList>("found");
    // Every seeded item plus the odd-character item the test adds.
    const QStringList all = {"BOLT-01", "CASE-01", "LAB-01", "NUT-01", "W%_\\'1"};
    QTest::newRow("all boxes empty") << "" << "" << "" << 0 << all;
    // The first box matches names too: "케이" finds 케이스.
    QTest::newRow("name") << "케이" << "" << "" << 1 << QStringList{"CASE-01"};
    QTest::newRow("code") << "01" << "" << "" << 1 << QStringList{"BOLT-01", "CASE-01", "LAB-01", "NUT-01"};
    QTest::newRow("spec") << "" << "흑색" << "" << 2 << QStringList{"CASE-01"};
    QTest::newRow("location") << "" << "" << "C-" << 3 << QStringList{"W%_\\'1"};
    QTest::newRow("all three") << "0" << "M3" << "A-" << 0 << QStringList{"BOLT-01", "LAB-01", "NUT-01"};
    QTest::newRow("Enter uses its own box only") << "케이" << "" << "C-" << 3 << QStringList{"W%_\\'1"};
    // "%", the quote and the backslash are matched as literal characters.
    QTest::newRow("percent is a plain character") << "%" << "" << "" << 1 << QStringList{"W%_\\'1"};
    QTest::newRow("quote and backslash") << "\\'" << "" << "" << 0 << QStringList{"W%_\\'1"};
}

void TestProductView::itemSearch()
{
    QFETCH(QString, code);
    QFETCH(QString, spec);
    QFETCH(QString, location);
    QFETCH(int, enterIn);
    QFETCH(QStringList, found);
    ProductFixture f;
    seed(f);
    f.addItem({.code = "W%_\\'1", .name = "와셔 \"특\"", .size = "5%", .location = "C-9"});
    TfProducts* w = f.open();
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    u->edtSearchCode->setText(code);
    u->edtSearchSpec->setText(spec);
    u->edtSearchChangGo->setText(location);
    // Index 0 is unused, since enterIn 0 presses the button.
    QLineEdit* boxes[] = {nullptr, u->edtSearchCode, u->edtSearchSpec, u->edtSearchChangGo};
    if (enterIn == 0)
        QTest::mouseClick(u->btnSearchItem, Qt::LeftButton);
    else
        QTest::keyClick(boxes[enterIn], Qt::Key_Return);
    const StringGrid* g = u->astgAllItem;
    // The item search lays out 11 columns; the headers of the first 9 are checked, and column
    // widths are fixed at 250 and 20.
    QCOMPARE(g->colCount(), 11);
    QCOMPARE(rowTexts(g, 0).mid(0, 9),
             (QStringList{"Code", "품목명", "규격", "거래처", "단위", "입고가", "재고", "창고", "비고"}));
    QStringList codes;
    for (int r = 1; r < g->rowCount(); ++r)
        codes << g->cells(0, r);
    QCOMPARE(codes, found);
    QCOMPARE(g->colWidth(1), 250);
    QCOMPARE(g->colWidth(10), 20);
    if (found.contains("W%_\\'1"))
        QCOMPARE(g->cells(1, codes.indexOf("W%_\\'1") + 1), QString("와셔 \"특\""));
}

void TestProductView::productSearch()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    QTest::mouseClick(u->btnProductsSearch, Qt::LeftButton);
    const StringGrid* g = u->astgAllItem;
    // The product search switches the same grid to 15 columns. Header + 3 products = 4 rows.
    QCOMPARE(g->colCount(), 15);
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(rowTexts(g, 0), (QStringList{"No", "Type", "Code", "제품명", "규격", "BOM", "반제품재고", "완제품재고", "재고합",
                                          "생산입력", "제품위치", "재료비", "인건비", "판매가", "비고"}));
    const int p100 = findRow(g, 2, "P-100");
    // Stock sum for P-100: 10 + 3 = 13.
    QCOMPARE(g->cells(8, p100), QString("13"));
    QCOMPARE(g->cells(9, p100), QString());   // a database null shows empty
    QCOMPARE(g->colWidth(3), 150);
    QCOMPARE(g->colWidth(14), 300);

    u->edtProductsSearch->setText("카트");
    QTest::keyClick(u->edtProductsSearch, Qt::Key_Return);
    // "카트" matches only K-300's name, so the grid holds header + 1.
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(g->cells(2, 1), QString("K-300"));
}

QTEST_MAIN(TestProductView)
#include "test_product_view.moc"
