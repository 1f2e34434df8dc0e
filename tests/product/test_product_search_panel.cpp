// The product window's floating ERP item search panel against the real server: its place and title strip, the
// search into fifteen columns with the box in column 1, "적용" on the page "BOM" (and on no page without a
// target), "닫기" keeping the rows, the size that follows the window, and the header-click sort.
#include "ProductFixture.h"

#include "board/ItemSearchPanel.h"

#include <QTabWidget>
#include <QToolButton>

using namespace tarn;
using namespace tarn::test;

namespace {

// Three items with different amounts of data: BOLT-01 fills every field, CASE-01 has a price
// written with a thousands separator, and NUT-01 has only a code and a name. P-100's BOM holds one
// line, NUT-01 × 2, so a loaded BOM has a header row, that line and a totals row.
void seed(ProductFixture& f)
{
    f.addItem({.code = "BOLT-01", .name = "볼트", .size = "M3x10", .supplier = "대한", .type = "원재료",
               .inPrice = "100", .stock = 50.0, .location = "A-1", .remark = "자주 씀"});
    f.addItem({.code = "CASE-01", .name = "케이스", .inPrice = "1,500", .stock = 3.0});
    f.addItem({.code = "NUT-01", .name = "너트"});
    f.addProduct("P-100", "정수기 A");
    f.addLine("P-100", "정수기 A", "NUT-01", 2);
}

// Reads column 3 ("Code") from row 1 down, skipping header row 0, so comparisons check row order
// as well as content.
QStringList codes(const StringGrid* g)
{
    QStringList out;
    for (int r = 1; r < g->rowCount(); ++r)
        out << g->cells(3, r);
    return out;
}

// Clicking the BOM page's add button is what shows the search panel. The click is skipped when
// opening fails, so the caller's QVERIFY reports the null window.
TfProducts* openWithPanel(ProductFixture& f)
{
    TfProducts* w = f.open();
    if (w)
        QTest::mouseClick(bomUi(w)->btnBOMItemAdd, Qt::LeftButton);
    return w;
}

} // namespace

class TestProductSearchPanel : public QObject
{
    Q_OBJECT
private slots:
    void opensOverThePages();
    void search_data();
    void search();
    void applyAppendsBelowTheTotals();
    void applyWithNothingCheckedOrOnTheItemPage();
    void closeKeepsTheRows();
    void followsTheWindowSize();
    void headerClickSorts();
};

void TestProductSearchPanel::opensOverThePages()
{
    ProductFixture f;
    TfProducts* w = f.open();
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    QVERIFY(!u->pnlSearch->isVisible());
    QTest::mouseClick(bomUi(w)->btnBOMItemAdd, Qt::LeftButton);
    QVERIFY(u->pnlSearch->isVisible());
    QCOMPARE(u->pnlSearch->y(), 150);
    // The panel shares its parent with the page control rather than sitting inside a tab, which is
    // why it stays visible after the page change below.
    QCOMPARE(u->pnlSearch->parentWidget(), u->PageControl1->parentWidget());
    const QList<QWidget*> strip = {u->btnSearchCheck, u->edtSearchItem, u->btnSearch, u->edtSearchSetQtn,
                                   u->btnSearchApply, u->btnSearchClose};
    // Each control must sit strictly right of the one before it; starting at 1 compares
    // neighbouring pairs.
    for (int i = 1; i < strip.size(); ++i)
        QVERIFY(strip[i - 1]->x() < strip[i]->x());
    QCOMPARE(u->btnSearchCheck->toolTip(), QString("Check Or Uncheck"));
    QCOMPARE(u->edtSearchItem->placeholderText(), QString("품목코드 or 품목명"));
    QCOMPARE(u->edtSearchSetQtn->placeholderText(), QString("셋트수량"));
    // Digits only in the quantity box.
    QTest::keyClicks(u->edtSearchSetQtn, "1a2");
    QCOMPARE(u->edtSearchSetQtn->text(), QString("12"));
    // It stays open when another page shows.
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    QVERIFY(u->pnlSearch->isVisible());
}

void TestProductSearchPanel::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QStringList>("found");
    // "T-0" is inside BOLT-01 and NUT-01 but not CASE-01. "M3" appears only in BOLT-01's size, so
    // an empty result shows that the spec column is not searched. No item holds "_", so an empty
    // result shows it does not match any character.
    QTest::newRow("empty: every item, by code") << "" << false << QStringList{"BOLT-01", "CASE-01", "NUT-01"};
    QTest::newRow("name") << "케이" << true << QStringList{"CASE-01"};
    QTest::newRow("code inside") << "T-0" << false << QStringList{"BOLT-01", "NUT-01"};
    QTest::newRow("spec is not searched") << "M3" << true << QStringList{};
    QTest::newRow("underscore is a plain character") << "_" << true << QStringList{};
}

void TestProductSearchPanel::search()
{
    QFETCH(QString, text);
    QFETCH(bool, enter);
    QFETCH(QStringList, found);
    ProductFixture f;
    seed(f);
    TfProducts* w = openWithPanel(f);
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    u->edtSearchItem->setText(text);
    // The "enter" column switches between Return in the box and the button, so both ways of
    // starting a search are covered.
    if (enter)
        QTest::keyClick(u->edtSearchItem, Qt::Key_Return);
    else
        QTest::mouseClick(u->btnSearch, Qt::LeftButton);
    const StringGrid* g = u->astgSearch;
    QCOMPARE(g->colCount(), 15);
    // Columns 0 and 14 carry empty headers; the code is in column 3, which is what codes() reads.
    QCOMPARE(rowTexts(g, 0), (QStringList{"", "No", "Type", "Code", "품목명", "규격", "거래처", "단위", "소요수량",
                                          "입고금액", "공급가액", "재고", "Remark", "자재위치", ""}));
    QCOMPARE(codes(g), found);
    // The tick box sits in column 1, which also holds the running number 1..n, never in column 0.
    for (int r = 1; r < g->rowCount(); ++r) {
        QVERIFY(g->hasCheckBox(1, r));
        QVERIFY(!g->hasCheckBox(0, r));
        QCOMPARE(g->cells(1, r), QString::number(r));   // the statement's running number
    }
    if (found.contains("BOLT-01")) {
        // Row 0 is the header, so the index in the expected list is shifted by one; in the empty
        // search BOLT-01 is at index 0 and lands in row 1. The unit shows "EA" although the seed
        // gives none, and stock 50.0 is shown as "50".
        const int r = int(found.indexOf("BOLT-01")) + 1;
        QCOMPARE(rowTexts(g, r), (QStringList{"", QString::number(r), "원재료", "BOLT-01", "볼트", "M3x10", "대한", "EA", "",
                                              "100", "", "50", "자주 씀", "A-1", ""}));
    }
}

void TestProductSearchPanel::applyAppendsBelowTheTotals()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    // Loading P-100 gives row 0 header, row 1 the NUT-01 line, row 2 totals.
    selectEntries(w->ui()->lsbProductBOM, {"[P-100] 정수기 A"});
    StringGrid* bom = bomUi(w)->stgBOM2;
    QCOMPARE(bom->rowCount(), 3);   // one line and the totals row
    QVERIFY(bom->isTotalsRow(2));
    QTest::mouseClick(bomUi(w)->btnBOMItemAdd, Qt::LeftButton);
    Ui::TfProducts* u = w->ui();
    // The empty search lists BOLT-01 and CASE-01 in rows 1 and 2, and those are the rows ticked.
    QTest::mouseClick(u->btnSearch, Qt::LeftButton);
    clickCheckBox(u->astgSearch, 1, 1);
    clickCheckBox(u->astgSearch, 1, 2);
    QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);
    // The two picked items go below the totals row, which stays at row 2, so they fill rows 3 and
    // 4. In this grid the code is in column 2, and the quantity starts at "0".
    QCOMPARE(bom->rowCount(), 5);
    QVERIFY(bom->isTotalsRow(2));
    QCOMPARE(rowTexts(bom, 3), (QStringList{"3", "원재료", "BOLT-01", "볼트", "M3x10", "대한", "EA", "0", "50", "100", "", "", ""}));
    QCOMPARE(bom->cells(2, 4), QString("CASE-01"));
    QCOMPARE(bom->cells(9, 4), QString("1,500"));
    // Appended rows arrive ticked in column 0.
    QVERIFY(bom->getCheckBoxState(0, 3));
    QVERIFY(bom->getCheckBoxState(0, 4));
    // Nothing is stored until "체크적용".
    QCOMPARE(f.bomLines("P-100", "정수기 A"), 1);
}

void TestProductSearchPanel::applyWithNothingCheckedOrOnTheItemPage()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = openWithPanel(f);
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    StringGrid* bom = bomUi(w)->stgBOM2;
    QTest::mouseClick(u->btnSearch, Qt::LeftButton);
    // No product is loaded, yet the BOM grid has 10 rows; row 9 is kept so the later compare can
    // show that nothing was written into it.
    const QStringList before = rowTexts(bom, 9);
    QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);
    QCOMPARE(bom->rowCount(), 10);

    clickCheckBox(u->astgSearch, 1, 1);
    // With BOLT-01 ticked but the item page current, apply has no target. The BOM grid stays
    // unchanged, and the item grid keeps its single row.
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);
    u->PageControl1->setCurrentWidget(u->tabBOM);
    QCOMPARE(bom->rowCount(), 10);
    QCOMPARE(rowTexts(bom, 9), before);
    QCOMPARE(u->astgAllItem->rowCount(), 1);
}

void TestProductSearchPanel::closeKeepsTheRows()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = openWithPanel(f);
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    QTest::mouseClick(u->btnSearch, Qt::LeftButton);
    clickCheckBox(u->astgSearch, 1, 2);
    QTest::mouseClick(u->btnSearchClose, Qt::LeftButton);
    QVERIFY(!u->pnlSearch->isVisible());
    // Closing only hides the panel; the results and the tick on row 2 survive.
    QCOMPARE(codes(u->astgSearch), (QStringList{"BOLT-01", "CASE-01", "NUT-01"}));
    QVERIFY(u->astgSearch->getCheckBoxState(1, 2));
    // Check all, then uncheck all, with the toggle of column 1.
    QTest::mouseClick(bomUi(w)->btnBOMItemAdd, Qt::LeftButton);
    // Although row 2 is already ticked, the first toggle checks all three rows and the second
    // clears them.
    QTest::mouseClick(u->btnSearchCheck, Qt::LeftButton);
    QCOMPARE(u->astgSearch->checkedCount(1), 3);
    QTest::mouseClick(u->btnSearchCheck, Qt::LeftButton);
    QCOMPARE(u->astgSearch->checkedCount(1), 0);
}

void TestProductSearchPanel::followsTheWindowSize()
{
    ProductFixture f;
    TfProducts* w = f.open();
    QVERIFY(w);
    // Un-maximising allows the resize to take effect. processEvents lets the window's resize
    // handling run before the sizes are read. With pages 1400 × 800, the panel would be 1000 ×
    // 500.
    w->setWindowState(Qt::WindowNoState);
    w->resize(1500, 900);
    QCoreApplication::processEvents();
    const QWidget* pages = w->ui()->PageControl1;
    QCOMPARE(w->ui()->pnlSearch->width(), pages->width() - 400);
    QCOMPARE(w->ui()->pnlSearch->height(), pages->height() - 300);
}

void TestProductSearchPanel::headerClickSorts()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = openWithPanel(f);
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    QTest::mouseClick(u->btnSearch, Qt::LeftButton);
    clickCheckBox(u->astgSearch, 1, 1);   // BOLT-01
    // The signal is emitted directly, not clicked. Ascending leaves BOLT, CASE, NUT as they are,
    // and the second emit reverses them.
    emit u->astgSearch->headerClicked(3);  // first click of the window: ascending
    emit u->astgSearch->headerClicked(3);  // then descending
    QCOMPARE(codes(u->astgSearch), (QStringList{"NUT-01", "CASE-01", "BOLT-01"}));
    // The tick went with its row.
    QVERIFY(u->astgSearch->getCheckBoxState(1, 3));
    QVERIFY(!u->astgSearch->getCheckBoxState(1, 1));
}

QTEST_MAIN(TestProductSearchPanel)
#include "test_product_search_panel.moc"
