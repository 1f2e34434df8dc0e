// The board window's floating chip search panel against the real server: showing and placing it, searching the
// chip master, applying checked rows to the BOM page (and to no other page yet), closing, and dragging it.
#include "BoardFixture.h"

#include "board/BoardStatements.h"
#include "board/BomGridFill.h"
#include "data/DataModule.h"
#include "data/Query.h"

#include <QLineEdit>
#include <QToolButton>

using namespace tarn;
using namespace tarn::test;

namespace {

// Header texts for search grid columns 0 to 15, compared cell by cell against row 0. Column 16
// also exists but has an empty header.
const QStringList kSearchHeaders = {"NO", "Type", "칩종류", "Value", "Packkage", "PartNumber", "제조사", "단가",
                                    "사용빈도", "연간수량", "보유재고", "MOQ", "Unit", "Status", "대체자재", "Remark"};

// Builds one board, four chips and one BOM line for RES-0001. Four chips means an empty search
// returns exactly four rows, and the single BOM line gives the BOM grid three rows: header, line
// and totals. The UPDATE gives CAP-0100 non-zero usage, yearly quantity and a substitute, so those
// search columns can be told apart from defaults.
void seed(BoardFixture& f)
{
    f.addBoard("PBA-A", "메인보드");
    f.addChip({.code = "RES-0001", .name = "칩저항", .spec = "10K", .price = 1.5, .stock = 1000.0});
    f.addChip({.code = "CAP-0100", .name = "칩콘덴서", .spec = "100nF", .package = "1608", .price = 2.25,
               .stock = 30.0, .remark = "장기 재고"});
    f.addChip({.code = "IC-7805", .name = "레귤레이터", .spec = "5V 1A", .type = "IC", .price = 350.0});
    f.addChip({.code = "LED-R", .name = "LED", .spec = "RED 0603"});
    f.env.exec("UPDATE PBAChip SET pbaBindo2 = 12, pbaYearTotalQtn2 = 3400, pbaSubstitutes = 'CAP-0101' "
               "WHERE pbaCode = 'CAP-0100'");
    f.addLine("PBA-A", "메인보드", "RES-0001", 4, "R1-R4");
}

// Collects column 5, the part number column, from every data row. Row 0 is the header and is
// skipped, so an empty result gives an empty list.
QStringList partNumbers(const StringGrid* grid)
{
    QStringList out;
    for (int r = 1; r < grid->rowCount(); ++r)
        out << grid->cells(5, r);
    return out;
}

} // namespace

// Each slot builds its own fixture and window, so no state carries from one test into the next.
class TestBoardSearchPanel : public QObject
{
    Q_OBJECT
private slots:
    void opensOverThePages();
    void search_data();
    void search();
    void applyAppendsCheckedRowsBelowTheTotals();
    void applyWithNothingChecked();
    void applyOnOtherPagesDoesNothing();
    void closeClearsAndHides();
    void followsThePageHeight();
    void dragMovesThePanel();
    void searchGridReadsAsTheQueryReads();
};

void TestBoardSearchPanel::opensOverThePages()
{
    BoardFixture f;
    seed(f);
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    QVERIFY(!u->pnlSearch->isVisible());
    QTest::mouseClick(u->btnBOMItemAdd, Qt::LeftButton);
    QVERIFY(u->pnlSearch->isVisible());
    // The panel is hidden until the add button is clicked. It then shows at a fixed height of 150
    // inside its parent.
    QCOMPARE(u->pnlSearch->y(), 150);
    // Over the page control: a sibling above it, not inside a page.
    QCOMPARE(u->pnlSearch->parentWidget(), u->PageControl1->parentWidget());
    const QList<QObject*> siblings = u->pnlSearch->parentWidget()->children();
    // Qt keeps children() in stacking order, so a later index means the panel is painted above the
    // page control rather than under it.
    QVERIFY(siblings.indexOf(u->pnlSearch) > siblings.indexOf(u->PageControl1));
    // The title strip, left to right.
    const QList<QWidget*> strip = {u->SpeedButton4, u->edtSearchItem, u->btnSearch, u->edtSearchSetQtn,
                                   u->btnSearchApply, u->btnSearchClose};
    // Each widget's x must be strictly greater than the one before it, which checks the whole
    // strip's left-to-right order in one pass.
    for (int i = 1; i < strip.size(); ++i)
        QVERIFY(strip[i - 1]->x() < strip[i]->x());
    QVERIFY(u->pnlSearchTitle->y() < u->astgSearch->y());

    // It stays open on another page.
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    // Switching pages must not hide the panel, because it does not belong to any single page.
    QVERIFY(u->pnlSearch->isVisible());
}

// The enter column lets each search be triggered either by Return in the edit box or by the search
// button, so both paths are covered. In the "0" row, every chip matches through a different field:
// RES-0001 and CAP-0100 through the code, IC-7805 through the code, and LED-R only through its
// spec "RED 0603". "장기" appears only in CAP-0100's remark, so an empty result shows the remark is
// left out of the match.
void TestBoardSearchPanel::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QStringList>("found");

    const QStringList all = {"RES-0001", "CAP-0100", "IC-7805", "LED-R"};
    QTest::newRow("empty: the whole chip master") << "" << false << all;
    QTest::newRow("spec, inside") << "0nF" << true << QStringList{"CAP-0100"};
    QTest::newRow("spec with a blank") << "5V 1" << false << QStringList{"IC-7805"};
    QTest::newRow("kind of part") << "콘덴" << true << QStringList{"CAP-0100"};
    QTest::newRow("part number, inside") << "-78" << false << QStringList{"IC-7805"};
    QTest::newRow("one text in several fields") << "0" << true << QStringList{"RES-0001", "CAP-0100", "IC-7805", "LED-R"};
    QTest::newRow("remark is not searched") << "장기" << false << QStringList{};
    QTest::newRow("nothing") << "ZZZ" << false << QStringList{};
}

void TestBoardSearchPanel::search()
{
    QFETCH(QString, text);
    QFETCH(bool, enter);
    QFETCH(QStringList, found);
    BoardFixture f;
    seed(f);
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    QTest::mouseClick(u->btnBOMItemAdd, Qt::LeftButton);
    u->edtSearchItem->setText(text);
    if (enter)
        QTest::keyClick(u->edtSearchItem, Qt::Key_Return);
    else
        QTest::mouseClick(u->btnSearch, Qt::LeftButton);

    StringGrid* grid = u->astgSearch;
    QCOMPARE(grid->colCount(), 17);
    // One header row plus one row per found chip. Both lists are sorted before comparing because
    // the test does not fix the result order.
    QCOMPARE(grid->rowCount(), found.size() + 1);
    QStringList got = partNumbers(grid);
    QStringList want = found;
    got.sort();
    want.sort();
    QCOMPARE(got, want);
    for (int c = 0; c < kSearchHeaders.size(); ++c)
        QCOMPARE(grid->cells(c, 0), kSearchHeaders[c]);
    // Column 16 is present (17 columns) but has no header text.
    QCOMPARE(grid->cells(16, 0), QString());
    for (int r = 1; r < grid->rowCount(); ++r) {
        // Every data row gets an unchecked check box in column 0, so no row arrives ticked.
        QCOMPARE(grid->cells(0, r), QString::number(r));   // the row number replaces pbaNo
        QVERIFY(grid->hasCheckBox(0, r));
        QVERIFY(!grid->getCheckBoxState(0, r));
    }
    // CAP-0100 only appears for some data rows, and findRow returns a positive row when it is
    // found. Type, maker, MOQ, unit and status are not set by seed, so the expected texts there
    // come from the fixture's chip values. Stock 30 and MOQ 1000 sit in the two columns after the
    // yearly quantity.
    const int cap = findRow(grid, 5, "CAP-0100");
    if (cap > 0)
        QCOMPARE(rowTexts(grid, cap).mid(1),
                 (QStringList{"SMD", "칩콘덴서", "100nF", "1608", "CAP-0100", "YAGEO", "2.25", "12", "3400", "30",
                              "1000", "REEL", "Active", "CAP-0101", "장기 재고", ""}));
    // Even an empty result must not raise a dialog.
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestBoardSearchPanel::applyAppendsCheckedRowsBelowTheTotals()
{
    BoardFixture f;
    seed(f);
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    // Selects the first product so the BOM page holds its line before anything is applied.
    clickEntry(u->lsbProductBOM, 0);
    StringGrid* bom = u->stgBOM2;
    QCOMPARE(bom->rowCount(), 3);   // one line and the totals row
    const QStringList before = rowTexts(bom, 1);

    QTest::mouseClick(u->btnBOMItemAdd, Qt::LeftButton);
    QTest::mouseClick(u->btnSearch, Qt::LeftButton);
    StringGrid* search = u->astgSearch;
    const int cap = findRow(search, 5, "CAP-0100"), ic = findRow(search, 5, "IC-7805");
    clickCheckBox(search, 0, cap);
    QVERIFY(search->getCheckBoxState(0, cap));
    // One row is ticked by a real click and one by setting the state directly; both must count as
    // checked.
    search->setCheckBoxState(0, ic, true);
    u->edtSearchSetQtn->setText("5");   // read only by the request pages
    QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);

    // 3 rows plus 2 checked rows gives 5. The old line stays at row 1 and the totals row stays at
    // row 2, so the new rows are appended at 3 and 4 rather than inserted above the totals.
    QCOMPARE(bom->rowCount(), 5);
    QCOMPARE(rowTexts(bom, 1), before);
    QCOMPARE(bom->cells(9, 2), QString("재료비"));
    // New rows keep the search grid's order. For example, if CAP-0100 is search row 2 and IC-7805
    // is row 3, then ic<cap is false, so IC lands at BOM row 4 and CAP at row 3.
    const int first = ic < cap ? 3 : 4, second = ic < cap ? 4 : 3;
    for (int r : {3, 4}) {
        // The row number cell equals the grid row index, and appended rows arrive already checked.
        QCOMPARE(bom->cells(0, r), QString::number(r));
        QVERIFY(bom->hasCheckBox(0, r));
        QVERIFY(bom->getCheckBoxState(0, r));
    }
    // Search columns 1–6 to BOM 1–6, price to 9, usage … substitutes to 11 … 17; no quantity, reference,
    // amount or remark.
    QCOMPARE(rowTexts(bom, second).mid(1),
             (QStringList{"SMD", "칩콘덴서", "100nF", "1608", "CAP-0100", "YAGEO", "", "", "2.25", "", "12", "3400",
                          "30", "1000", "REEL", "Active", "CAP-0101", ""}));
    QCOMPARE(bom->cells(5, first), QString("IC-7805"));
    QCOMPARE(bom->cells(1, first), QString("IC"));
    // Nothing is stored until "체크적용".
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBABOM").toInt(), 1);
    QCOMPARE(f.logCount(), 0);
    // The panel stays open with its rows.
    QVERIFY(u->pnlSearch->isVisible());
    // The check state in the search grid survives the apply.
    QVERIFY(search->getCheckBoxState(0, cap));
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestBoardSearchPanel::applyWithNothingChecked()
{
    BoardFixture f;
    seed(f);
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    clickEntry(u->lsbProductBOM, 0);
    QTest::mouseClick(u->btnBOMItemAdd, Qt::LeftButton);
    QTest::mouseClick(u->btnSearch, Qt::LeftButton);
    // With no row checked, applying must leave the BOM at its three rows.
    QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);
    QCOMPARE(u->stgBOM2->rowCount(), 3);

    // The check-all toggle ticks every search row.
    QTest::mouseClick(u->SpeedButton4, Qt::LeftButton);
    // The check-all toggle ticks all four search rows, and the request page's counter label
    // follows the same count.
    QCOMPARE(u->astgSearch->checkedCount(), 4);
    QCOMPARE(RequestControls(w).lbeBulChulCheckCnt->text(), QString("체크수:4"));
    QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);
    // 3 + 4 = 7, and all four new rows arrive checked.
    QCOMPARE(u->stgBOM2->rowCount(), 7);
    QCOMPARE(u->stgBOM2->checkedCount(), 4);
}

void TestBoardSearchPanel::applyOnOtherPagesDoesNothing()
{
    BoardFixture f;
    seed(f);
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    clickEntry(u->lsbProductBOM, 0);
    QTest::mouseClick(u->btnBOMItemAdd, Qt::LeftButton);
    QTest::mouseClick(u->btnSearch, Qt::LeftButton);
    // Row 1 is checked, so an apply on any page other than the BOM page would have something to
    // append.
    u->astgSearch->setCheckBoxState(0, 1, true);
    for (QWidget* page : {u->TabSheet2, u->TabSheet3, u->TabSheet1}) {
        u->PageControl1->setCurrentWidget(page);
        QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);
        // The BOM grid must stay at three rows after each page's apply, with TabSheet1 tried last.
        QCOMPARE(u->stgBOM2->rowCount(), 3);
    }
    QCOMPARE(f.logCount(), 0);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestBoardSearchPanel::closeClearsAndHides()
{
    BoardFixture f;
    seed(f);
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    QTest::mouseClick(u->btnBOMItemAdd, Qt::LeftButton);
    QTest::mouseClick(u->btnSearch, Qt::LeftButton);
    u->astgSearch->setCheckBoxState(0, 2, true);
    QTest::mouseClick(u->btnSearchClose, Qt::LeftButton);
    // Closing hides the panel and empties every cell, headers included, and clears every check.
    QVERIFY(!u->pnlSearch->isVisible());
    for (int r = 0; r < u->astgSearch->rowCount(); ++r)
        for (int c = 0; c < u->astgSearch->colCount(); ++c)
            QCOMPARE(u->astgSearch->cells(c, r), QString());
    QCOMPARE(u->astgSearch->checkedCount(), 0);

    // Reopened and applied without a new search: nothing arrives.
    clickEntry(u->lsbProductBOM, 0);
    QTest::mouseClick(u->btnBOMItemAdd, Qt::LeftButton);
    QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);
    QCOMPARE(u->stgBOM2->rowCount(), 3);
}

void TestBoardSearchPanel::followsThePageHeight()
{
    BoardFixture f;
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    // Clears any maximized state so the resizes below take effect. processEvents delivers the
    // resize and layout events before the heights are read.
    w->setWindowState(Qt::WindowNoState);
    w->resize(1200, 900);
    QCoreApplication::processEvents();
    // The panel's height tracks the BOM tab's height minus 200 at both window sizes.
    QCOMPARE(u->pnlSearch->height(), u->tabBOM->height() - 200);
    w->resize(1200, 700);
    QCoreApplication::processEvents();
    QCOMPARE(u->pnlSearch->height(), u->tabBOM->height() - 200);
}

void TestBoardSearchPanel::dragMovesThePanel()
{
    BoardFixture f;
    seed(f);
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    // A window wide enough for the whole panel (it is never wider than its window), so its title strip has room.
    w->showNormal();
    w->resize(1800, 900);
    QCoreApplication::processEvents();
    QTest::mouseClick(u->btnBOMItemAdd, Qt::LeftButton);
    QTest::mouseClick(u->btnSearch, Qt::LeftButton);
    QWidget* title = u->pnlSearchTitle;
    const QPoint start = u->pnlSearch->pos();

    // A drag on an empty spot of the title strip moves the panel by the same distance.
    const QPoint grip(title->width() - 20, title->height() / 2);
    // The grip is 20 px left of the strip's right edge at mid-height, and it is checked to be
    // empty. This makes the press land on the strip itself rather than on a button.
    QVERIFY(!title->childAt(grip));
    QTest::mousePress(title, Qt::LeftButton, {}, grip);
    QTest::mouseMove(title, grip + QPoint(-30, 40));
    QTest::mouseRelease(title, Qt::LeftButton, {}, grip + QPoint(-30, 40));
    QCOMPARE(u->pnlSearch->pos(), start + QPoint(-30, 40));

    // Never above the top edge.
    QTest::mousePress(title, Qt::LeftButton, {}, grip);
    QTest::mouseMove(title, grip + QPoint(0, -1000));
    QTest::mouseRelease(title, Qt::LeftButton, {}, grip + QPoint(0, -1000));
    // A 1000 px upward drag is clamped, so the panel's top stops at y 0.
    QCOMPARE(u->pnlSearch->y(), 0);

    // Across the grid: a drag moves the panel, a plain click still reaches the grid.
    StringGrid* grid = u->astgSearch;
    const QPoint before = u->pnlSearch->pos();
    const QPoint cell = grid->visualRect(grid->model()->index(1, 3)).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseMove(grid->viewport(), cell + QPoint(60, 50));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell + QPoint(60, 50));
    // A press, move and release over a grid cell drags the panel by the same (60, 50) offset.
    QCOMPARE(u->pnlSearch->pos(), before + QPoint(60, 50));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 4)).center());
    // A click without movement selects a cell instead of moving the panel. Model row 2 reads back
    // as grid row 3, while column 4 stays 4.
    QCOMPARE(grid->currentRow(), 3);
    QCOMPARE(grid->currentCol(), 4);
    QCOMPARE(u->pnlSearch->pos(), before + QPoint(60, 50));
}

void TestBoardSearchPanel::searchGridReadsAsTheQueryReads()
{
    // The panel's grid is written straight from the client library's result; every cell must read as the
    // query's own reading writes it: numbers of every size, ties at the 15th digit, NULLs, empty and Korean texts.
    BoardFixture f;
    // Twelve price values covering small fractions, large and tiny magnitudes, ties near the 15th
    // significant digit, zero and a null QVariant.
    const QList<QVariant> numbers{0.0625, 0.04, 1234.567, -3.5, 0.0, 1e16, 123456789012344.5, 0.30000000000000004,
                                  1e-7, 99999999999999.99, 5e-324, QVariant()};
    int n = 0;
    for (const QVariant& v : numbers) {
        ++n;
        // Names alternate between Korean text and empty, stock is null when n is a multiple of 3,
        // and remarks grow 40 characters per chip.
        f.addChip({.code = QString("NUM-%1").arg(n), .name = n % 2 ? "칩저항" : "", .spec = "😀 규격 %1",
                   .price = v, .stock = n % 3 ? QVariant(v) : QVariant(), .moq = n, .remark = QString(n * 40, 'x')});
    }
    // Usage and yearly quantity are derived from pbaVender2, substitutes are set to NULL, and
    // pbaType is NULL for odd pbaNo and empty text for even pbaNo. This way each NULL and empty
    // case reaches the grid.
    f.env.exec("UPDATE PBAChip SET pbaBindo2 = -pbaVender2 * 7, pbaYearTotalQtn2 = pbaVender2 / 3, "
               "pbaSubstitutes = NULL, pbaType = IF(pbaNo MOD 2, NULL, '')");
    // With direct set, the grid is filled straight from the client result, and readSearchGrid's
    // return value reports whether it did so. Otherwise the same statement is opened with fetch on
    // demand and streamed. Text searches bind P1 to P3 to "%NUM%", which matches every NUM- code.
    auto run = [&](bool byText, bool direct, StringGrid& grid) {
        Query q(nullptr, DataModule::instance());
        q.add(board::chipSearchStatement(byText));
        if (byText)
            for (const char* p : {"P1", "P2", "P3"})
                q.paramByName(p).setText("%NUM%");
        if (direct)
            return board::readSearchGrid(grid, q);
        q.setFetchOnDemand(true);
        q.open();
        board::streamSearchGrid(grid, q);
        return true;
    };
    for (bool byText : {false, true}) {
        StringGrid direct, viaQuery;
        QVERIFY(run(byText, true, direct));
        QVERIFY(run(byText, false, viaQuery));
        // Twelve chips plus the header gives 13 rows. Both readings must then agree cell by cell,
        // and any mismatch reports its column, row and both texts.
        QCOMPARE(direct.rowCount(), numbers.size() + 1);
        QCOMPARE(direct.colCount(), viaQuery.colCount());
        QCOMPARE(direct.rowCount(), viaQuery.rowCount());
        for (int r = 0; r < direct.rowCount(); ++r)
            for (int c = 0; c < direct.colCount(); ++c)
                QVERIFY2(direct.cells(c, r) == viaQuery.cells(c, r),
                         qPrintable(QString("(%1,%2): %3 / %4").arg(c).arg(r).arg(direct.cells(c, r), viaQuery.cells(c, r))));
        // Column 7 is the price column. Rows 1 and 3 hold the first and third numbers, which must
        // read without trailing digits.
        QCOMPARE(direct.cells(7, 1), "0.0625");
        QCOMPARE(direct.cells(7, 3), "1234.567");
    }

    // A result with a field this reading does not cover (a date) is left to the query: nothing read.
    Query dated(nullptr, DataModule::instance());
    dated.add("SELECT pbaNo, NOW() AS t FROM PBAChip");
    StringGrid untouched;
    // A NOW() column is a type this reading does not handle, so it returns false and leaves the
    // grid at its single starting row.
    QVERIFY(!board::readSearchGrid(untouched, dated));
    QCOMPARE(untouched.rowCount(), 1);
}

// QTEST_MAIN supplies main and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestBoardSearchPanel)
#include "test_board_search_panel.moc"
