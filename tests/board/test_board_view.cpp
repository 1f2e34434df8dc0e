// The board window against the real server: opening from the menu, its frame and texts, the board list (filter,
// sort, refresh), the combined and single-board BOM loads with their number formats and totals, clicks on other
// pages, the item-list page with its posting data grid, and the BOM page's spreadsheet export.
#include "BoardFixture.h"

#include "board/SelectedBoards.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "grid/DBNavigator.h"
#include "platform/SheetReader.h"
#include "requests/BuildPlanPage.h"
#include "requests/GridExport.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace tarn;
using namespace tarn::test;

namespace {

// These are the 19 header titles of the combined load. The single-board titles below differ at
// columns 2, 4 and 7, which is how the tests tell the two loads apart.
const QStringList kCombinedHeaders = {"NO",      "Type",     "Description", "Value",    "Package", "PartNumber", "제조사",
                                      "Reference", "수량",   "단가",        "소요금액", "사용빈도", "연간수량",   "보유재고",
                                      "MOQ",     "Unit",     "Status",      "대체자재", "BOMRemark"};
const QStringList kSingleHeaders = {"NO",   "Type", "De~tion",  "Value",    "Packkage", "PartNumber", "제조사",
                                    "참조", "수량", "단가",     "소요금액", "사용빈도", "연간수량",   "보유재고",
                                    "MOQ",  "Unit", "Status",   "대체자재", "BOMRemark"};

// Three boards; R1 is on A and B, C1 only on A, L1 only on B.
void seedShared(BoardFixture& f)
{
    f.addBoard("PBA-A", "메인보드");
    f.addBoard("PBA-B", "표시보드");
    f.addBoard("PBA-C", "전원보드");
    // The totals in later cases rely on these prices and stocks: R1 2.5 × 400, C1 1.25 × 10, L1
    // 100 × 3.
    f.addChip({.code = "R1", .spec = "10K", .price = 2.5, .stock = 400.0});
    f.addChip({.code = "C1", .name = "칩콘덴서", .spec = "100nF", .price = 1.25, .stock = 10.0});
    f.addChip({.code = "L1", .name = "인덕터", .spec = "10uH", .price = 100.0, .stock = 3.0});
    // PBA-C gets no lines, so selecting it adds nothing to a BOM.
    f.addLine("PBA-A", "메인보드", "R1", 3, "R1,R2,R3", "main");
    f.addLine("PBA-A", "메인보드", "C1", 2, "C1,C2");
    f.addLine("PBA-B", "표시보드", "R1", 4, "R7-R10");
    f.addLine("PBA-B", "표시보드", "L1", 1, "L1");
}

} // namespace

// Each slot builds its own BoardFixture against the server, so the boards, chips and logs seen in
// one case come only from that case.
class TestBoardView : public QObject
{
    Q_OBJECT
private slots:
    void opensFromTheMenu();
    void frameAndTexts();
    void listEntriesAndFilter_data();
    void listEntriesAndFilter();
    void sortButtonAndRefresh();
    void sharedPartIsCombined();
    void numberFormatsOfBothLoads_data();
    void numberFormatsOfBothLoads();
    void moneyIsExactBeyond32Bits();
    void missingValuesCountAsZero();
    void boardWithoutLines();
    void clicksOnOtherPagesOnlySelect();
    void keyboardSelectionLoads();
    void itemListSearch_data();
    void itemListSearch();
    void itemListEditsPostAndAreLogged();
    void itemListEditIsStoredOrRefused_data();
    void itemListEditIsStoredOrRefused();
    void longChipResultInBothGrids();
    void partlyReadItemListPagesSortsAndExportsEveryRow();
    void productsListEditsAndDeletes();
    void bomExportToWorkbook();
    void closeLetsTheWindowGo();
    void unreadableListStillPreparesTheWindow();
};

void TestBoardView::opensFromTheMenu()
{
    BoardFixture f;
    // The fixture's login must have succeeded before a window is opened.
    QVERIFY(session::DBLOGIN_OK);
    TfPBA* w = f.open();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(w->isWindow());
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    QCOMPARE(w->windowTitle(), QString("PBA 관리 프로그램 V1.8.0"));
    // Every click makes a new window.
    TfPBA* second = f.open();
    QVERIFY(second && second != w);
    // The main window keeps a list of its open work windows, and both windows are in it.
    QCOMPARE(f.env.mainWindow()->workWindows().size(), 2);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestBoardView::frameAndTexts()
{
    BoardFixture f;
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();

    QCOMPARE(u->lblFontSize->text(), QString("폰트"));
    QCOMPARE(u->lblRowHeight->text(), QString("행높이"));
    QCOMPARE(u->aseFontSize->value(), 7);
    QCOMPARE(u->aseRowHeight->value(), 19);
    QVERIFY(u->advProgressBar->isVisible());

    QCOMPARE(u->btnProductsOrderBy->toolTip(), QString("Code정렬"));
    QCOMPARE(u->btnBOMRefresh->toolTip(), QString("갱신"));
    QCOMPARE(u->btnBOMDel->toolTip(), QString("1개씩 삭제"));
    QCOMPARE(u->edtBOMSearch->placeholderText(), QString("품목코드 or 품목명"));
    QCOMPARE(u->lsbProductBOM->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Sort on the left, refresh and delete at the right of the strip, above the filter box and the list.
    QVERIFY(u->btnProductsOrderBy->x() < u->btnBOMRefresh->x());
    QVERIFY(u->btnBOMRefresh->x() < u->btnBOMDel->x());
    QVERIFY(u->edtBOMSearch->y() < u->lsbProductBOM->y());
    // Panel23, whose width the settings file keeps, is the splitter's first pane.
    QCOMPARE(u->Splitter1->widget(0), static_cast<QWidget*>(u->Panel23));

    const QStringList pages = {"BOM", "자재불출요청서", "자재품목리스트", "엑셀복사입력", "Excel자료입력",
                               " 입고작업", "출고작업", "구매의뢰서", "소요량 계획", "재고실사", "재고 스캔"};
    // The plan page comes from the window itself, and the stocktake and scan pages are found by
    // object name; the rest come from ui().
    const QList<QWidget*> pageWidgets = {u->tabBOM,   u->tabBulChulRequest, u->TabSheet2,        u->TabSheet3,
                                         u->TabSheet1, u->tabIpGo,           u->tabCulGo,         u->tabGuMeaRequest,
                                         w->planPage(), w->findChild<QWidget*>("tabStocktake"),
                                         w->findChild<QWidget*>("tabScan")};
    // There are eleven pages in this order, so a page added or moved changes both lists.
    QCOMPARE(u->PageControl1->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(u->PageControl1->tabText(i), pages[i]);
        QCOMPARE(u->PageControl1->widget(i), pageWidgets[i]);
    }
    QCOMPARE(u->PageControl1->currentWidget(), static_cast<QWidget*>(u->tabBOM));

    const QList<QPair<QAbstractButton*, QString>> captions = {
        {u->btnBOMUnCheck, "체크해제"}, {u->btnBOMItemDel, "선택삭제"}, {u->btnBOMItemAdd, "아이템추가"},
        {u->btnBOMApply, "체크적용"},   {u->btnBOMtoExcel, "엑셀저장"}, {u->btnSearchItem, "자재검색"},
        {u->btnProductsSearch, "PBA 검색"}, {u->btnSearch, "검색"}, {u->btnSearchApply, "적용"},
        {u->btnSearchClose, "닫기"}};
    for (const auto& [button, text] : captions)
        QCOMPARE(button->text(), text);
    // Left to right on the BOM strip.
    QList<QWidget*> strip = {u->btnBOMCheck, u->btnBOMUnCheck, u->btnBOMItemDel, u->btnBOMItemAdd,
                             u->btnBOMApply, u->btnBOMtoExcel, u->lbeBOMNotice};
    for (int i = 1; i < strip.size(); ++i)
        QVERIFY(strip[i - 1]->x() < strip[i]->x());
    QCOMPARE(u->btnBOMCheck->toolTip(), QString("Check Or Uncheck"));
    QCOMPARE(u->btnBOMCheck->property("iconName").toString(), QString("check3"));
    QCOMPARE(u->lbeBOMNotice->text(), QString("여러개의 PBA를 선택할 경우 수량은 합계 임; 현재고, 창고위치를 입력 후 "
                                              "엔터키를 입력하면 적용됩니다.  타 항목은 수정 안됨"));
    QCOMPARE(u->edtSearchCode->placeholderText(), QString("품목코드 or 품목명"));
    QCOMPARE(u->edtSearchSpec->placeholderText(), QString("규 격"));
    QCOMPARE(u->edtProductsSearch->placeholderText(), QString("PBA 명"));
    QCOMPARE(u->edtSearchItem->placeholderText(), QString("품목코드 or 품목명 or Spec"));
    QCOMPARE(u->edtSearchSetQtn->placeholderText(), QString("수량"));
    QCOMPARE(u->SpeedButton4->toolTip(), QString("Check Or Uncheck"));
    QVERIFY(!u->pnlSearch->isVisible());
    // The hidden search panel already has its place: 150 from the top, 200 shorter than the BOM
    // page, and 1500 wide.
    QCOMPARE(u->pnlSearch->y(), 150);
    QCOMPARE(u->pnlSearch->height(), u->tabBOM->height() - 200);
    QCOMPARE(u->pnlSearch->width(), 1500);

    // An empty numbered BOM grid of 10 rows.
    QCOMPARE(u->stgBOM2->rowCount(), 10);
    // Row 0 is the header, so the numbered rows run from 1 to 9.
    for (int r = 1; r < 10; ++r) {
        QCOMPARE(u->stgBOM2->cells(0, r), QString::number(r));
        QVERIFY(u->stgBOM2->hasCheckBox(0, r));
        QVERIFY(!u->stgBOM2->getCheckBoxState(0, r));
    }
    // The later pages are there with their captions; the stock pages keep their contents hidden, the purchase
    // page (where the planner and the search panel write chip purchase requests) shows its list.
    QVERIFY(!w->findChild<QWidget*>("pnlIpGo")->isVisibleTo(u->tabIpGo));
    QVERIFY(!w->findChild<QWidget*>("pnlCulGo")->isVisibleTo(u->tabCulGo));
    QVERIFY(w->findChild<QWidget*>("pnlGuMeaRequest")->isVisibleTo(u->tabGuMeaRequest));
    QCOMPARE(RequestControls(w).lbeBulChulCheckCnt->text(), QString("체크수"));

    // "중지" on the spreadsheet page sets the window's stop flag.
    QCOMPARE(u->btnStop->text(), QString("중지"));
    QVERIFY(!w->Stop_flg);
    // The spreadsheet page is made current before the click. The flag starts false and one click
    // sets it.
    u->PageControl1->setCurrentWidget(u->TabSheet1);
    QTest::mouseClick(u->btnStop, Qt::LeftButton);
    QVERIFY(w->Stop_flg);

    // The digits-only quantity box.
    QTest::keyClicks(u->edtSearchSetQtn, "12a-3");
    QCOMPARE(u->edtSearchSetQtn->text(), QString("123"));
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

// Boards match anywhere in the code or the name, and the result keeps code order; "보드" finds the
// three boards whose names hold it.
void TestBoardView::listEntriesAndFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("entries");

    const QString a = "[PBA-001] 온도조절기 메인보드", b = "[PBA-002] 전원보드 12V", c = "[QA-7] 표시 모듈",
                  d = "[X_9] 100% 보드";
    QTest::newRow("empty: every board, by code") << "" << QStringList{a, b, c, d};
    QTest::newRow("inside the code") << "A-00" << QStringList{a, b};
    // "-7" is found only at the end of QA-7's code.
    QTest::newRow("end of the code") << "-7" << QStringList{c};
    QTest::newRow("inside the name") << "조절" << QStringList{a};
    QTest::newRow("name or code") << "보드" << QStringList{a, b, d};
    QTest::newRow("digits in the name") << "12V" << QStringList{b};
    QTest::newRow("nothing matches") << "없음" << QStringList{};
    QTest::newRow("% is a pattern character") << "100%" << QStringList{d};
}

void TestBoardView::listEntriesAndFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, entries);
    BoardFixture f;
    // Boards are added against code order, and the list still comes out by code.
    f.addBoard("X_9", "100% 보드");
    f.addBoard("QA-7", "표시 모듈");
    f.addBoard("PBA-002", "전원보드 12V");
    f.addBoard("PBA-001", "온도조절기 메인보드");
    TfPBA* w = f.open();
    QVERIFY(w);
    QListWidget* list = w->ui()->lsbProductBOM;
    QCOMPARE(list->count(), 4);

    w->ui()->edtBOMSearch->setText(filter);
    // Enter in the filter box reloads the list and leaves the typed text in the box.
    QTest::keyClick(w->ui()->edtBOMSearch, Qt::Key_Return);
    QCOMPARE(listTexts(list), entries);
    QCOMPARE(w->ui()->edtBOMSearch->text(), filter);

    // Code and name read back from the entries.
    if (!entries.isEmpty()) {
        clickEntry(list, 0);
        // A click sets board::CodeList and board::NameList from the entry: the code lies between
        // "[" and the first "]", and the name starts two characters after it.
        QCOMPARE(board::CodeList, QStringList{entries[0].mid(1, entries[0].indexOf(']') - 1)});
        QCOMPARE(board::NameList, QStringList{entries[0].mid(entries[0].indexOf(']') + 2)});
    }
}

// The sort button flips between code and name order, and its tooltip names the order in force. The
// refresh button and the filter box always load by code.
void TestBoardView::sortButtonAndRefresh()
{
    BoardFixture f;
    f.addBoard("B-2", "가나다");
    f.addBoard("A-3", "하하");
    f.addBoard("C-1", "나비");
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    // Name order follows the Korean names, so "가나다" comes first even though its code is B-2.
    const QStringList byCode = {"[A-3] 하하", "[B-2] 가나다", "[C-1] 나비"};
    const QStringList byName = {"[B-2] 가나다", "[C-1] 나비", "[A-3] 하하"};
    QCOMPARE(listTexts(u->lsbProductBOM), byCode);

    QTest::mouseClick(u->btnProductsOrderBy, Qt::LeftButton);
    QCOMPARE(listTexts(u->lsbProductBOM), byName);
    QCOMPARE(u->btnProductsOrderBy->toolTip(), QString("제품정렬"));

    // Refresh loads by code, without filter, and leaves both the hint and the filter box as they are.
    u->edtBOMSearch->setText("하");
    // This board is added after the window opened, so only a reload from the server can show it;
    // its code "0-0" sorts first.
    f.addBoard("0-0", "새보드");
    QTest::mouseClick(u->btnBOMRefresh, Qt::LeftButton);
    QCOMPARE(listTexts(u->lsbProductBOM), QStringList{"[0-0] 새보드"} + byCode);
    QCOMPARE(u->btnProductsOrderBy->toolTip(), QString("제품정렬"));
    QCOMPARE(u->edtBOMSearch->text(), QString("하"));

    // The filter box also loads by code while the hint says name order.
    QTest::keyClick(u->edtBOMSearch, Qt::Key_Return);
    // "하" matches only the name "하하".
    QCOMPARE(listTexts(u->lsbProductBOM), (QStringList{"[A-3] 하하"}));

    // The sort button ignores the filter box and goes back to code order.
    QTest::mouseClick(u->btnProductsOrderBy, Qt::LeftButton);
    QCOMPARE(listTexts(u->lsbProductBOM), QStringList{"[0-0] 새보드"} + byCode);
    QCOMPARE(u->btnProductsOrderBy->toolTip(), QString("Code정렬"));
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

// Ctrl-clicking a second board adds it to the selection, and the combined load merges the lines by
// part, so R1 from both boards becomes one row.
void TestBoardView::sharedPartIsCombined()
{
    BoardFixture f;
    seedShared(f);
    TfPBA* w = f.open();
    QVERIFY(w);
    QListWidget* list = w->ui()->lsbProductBOM;
    StringGrid* grid = w->ui()->stgBOM2;

    clickEntry(list, entryRow(list, "[PBA-A] 메인보드"));
    clickEntry(list, entryRow(list, "[PBA-B] 표시보드"), Qt::ControlModifier);
    QCOMPARE(board::CodeList, (QStringList{"PBA-A", "PBA-B"}));
    QCOMPARE(board::NameList, (QStringList{"메인보드", "표시보드"}));

    // Three parts, one totals row.
    QCOMPARE(grid->colCount(), 19);
    // The header, three parts and the totals row make five rows.
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(rowTexts(grid, 0), kCombinedHeaders);
    const int r1 = findRow(grid, 5, "R1");
    QVERIFY(r1 > 0);
    QCOMPARE(grid->cells(8, r1), QString("7"));        // 3 + 4
    QCOMPARE(grid->cells(9, r1), QString("2.5"));
    QCOMPARE(grid->cells(10, r1), QString("17.5"));    // 7 × 2.5
    QCOMPARE(grid->cells(13, r1), QString("400"));
    QCOMPARE(grid->cells(14, r1), QString("1,000"));
    QCOMPARE(grid->cells(2, r1), QString("칩저항"));
    QCOMPARE(grid->cells(3, r1), QString("10K"));
    QCOMPARE(grid->cells(6, r1), QString("YAGEO"));
    QCOMPARE(grid->cells(16, r1), QString("Active"));
    // A merged part shows only one reference, and either board's may be the one shown.
    QVERIFY(grid->cells(7, r1) == "R1,R2,R3" || grid->cells(7, r1) == "R7-R10");
    QCOMPARE(grid->cells(8, findRow(grid, 5, "C1")), QString("2"));
    QCOMPARE(grid->cells(10, findRow(grid, 5, "L1")), QString("100"));
    // Numbered rows with unchecked boxes.
    for (int r = 1; r <= 3; ++r) {
        QCOMPARE(grid->cells(0, r), QString::number(r));
        QVERIFY(grid->hasCheckBox(0, r));
        QVERIFY(!grid->getCheckBoxState(0, r));
    }
    // The totals row: material cost 17.5 + 2.5 + 100, stock value 2.5×400 + 1.25×10 + 100×3.
    const QStringList totals = rowTexts(grid, 4);
    QCOMPARE(totals[9], QString("재료비"));
    QCOMPARE(totals[10], QString("120"));
    QCOMPARE(totals[11], QString("재고금액"));
    QCOMPARE(totals[12], QString("현재고*단가 합계"));
    QCOMPARE(totals[13], QString("1,312.5"));
    // The totals row has no check box and no number in column 0, and the grid marks it as the
    // totals row.
    QVERIFY(!grid->hasCheckBox(0, 4));
    QVERIFY(grid->isTotalsRow(4));
    QCOMPARE(totals[0], QString());

    // One board alone gives its own BOM in the same form.
    clickEntry(list, entryRow(list, "[PBA-B] 표시보드"));
    QCOMPARE(board::CodeList, QStringList{"PBA-B"});
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->cells(8, findRow(grid, 5, "R1")), QString("4"));
    // Row 3 is the totals row. R1's 4 × 2.5 = 10 plus L1's 100 gives 110, and the stock value is
    // 2.5 × 400 + 100 × 3 = 1,300.
    QCOMPARE(grid->cells(10, 3), QString("110"));
    QCOMPARE(grid->cells(13, 3), QString("1,300"));
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

// One value runs through both loads. The combined picture keeps up to three decimals and the
// single picture one, a negative keeps its sign, and a missing value shows as 0.
void TestBoardView::numberFormatsOfBothLoads_data()
{
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QString>("combined");
    QTest::addColumn<QString>("single");

    QTest::newRow("1234.5") << QVariant(1234.5) << "1,234.5" << "1,234.5";
    QTest::newRow("0.1234") << QVariant(0.1234) << "0.123" << "0.1";
    QTest::newRow("millions") << QVariant(2500000.0) << "2,500,000" << "2,500,000";
    QTest::newRow("whole") << QVariant(7.0) << "7" << "7";
    QTest::newRow("negative") << QVariant(-1234.5) << "-1,234.5" << "-1,234.5";
    QTest::newRow("missing") << QVariant() << "0" << "0";
}

void TestBoardView::numberFormatsOfBothLoads()
{
    QFETCH(QVariant, price);
    QFETCH(QString, combined);
    QFETCH(QString, single);
    BoardFixture f;
    f.addBoard("PBA-A", "메인보드");
    // The same value as unit price, stock and MOQ; the quantity is 1, so the amount shows it too.
    f.addChip({.code = "X1", .price = price, .stock = price, .moq = price});
    f.addLine("PBA-A", "메인보드", "X1", 1);
    TfPBA* w = f.open();
    QVERIFY(w);
    StringGrid* grid = w->ui()->stgBOM2;

    clickEntry(w->ui()->lsbProductBOM, 0);
    // Columns 9, 10, 13 and 14 are unit price, amount, stock and MOQ, matching the headers.
    for (int col : {9, 10, 13, 14})
        QCOMPARE(grid->cells(col, 1), combined);
    QCOMPARE(grid->cells(8, 1), QString("1"));

    // PBABOMOpen loads the single-board form into the same grid, picking the board by name.
    w->PBABOMOpen("메인보드");
    QCOMPARE(rowTexts(grid, 0), kSingleHeaders);
    QCOMPARE(grid->rowCount(), 2);   // no totals row
    for (int col : {9, 10, 13, 14})
        QCOMPARE(grid->cells(col, 1), single);
    QCOMPARE(grid->cells(0, 1), QString("1"));
    QVERIFY(grid->hasCheckBox(0, 1));
}

// X1 carries a price too large for 32 bits and X2 a stock too large for them; both values meet in
// the totals row.
void TestBoardView::moneyIsExactBeyond32Bits()
{
    BoardFixture f;
    f.addBoard("PBA-A", "메인보드");
    // 2^24 + 1 won: a 32-bit value cannot hold it.
    f.addChip({.code = "X1", .price = 16777217.0, .stock = 1.0});
    f.addChip({.code = "X2", .price = 1.0, .stock = 16777217.0});
    f.addLine("PBA-A", "메인보드", "X1", 1);
    f.addLine("PBA-A", "메인보드", "X2", 2);
    TfPBA* w = f.open();
    QVERIFY(w);
    StringGrid* grid = w->ui()->stgBOM2;
    clickEntry(w->ui()->lsbProductBOM, 0);
    const int x1 = findRow(grid, 5, "X1"), x2 = findRow(grid, 5, "X2");
    // Money (unit price, amount) is exact; quantities stay 32-bit values as shown before.
    QCOMPARE(grid->cells(9, x1), QString("16,777,217"));
    QCOMPARE(grid->cells(10, x1), QString("16,777,217"));
    QCOMPARE(grid->cells(13, x2), QString("16,777,216"));
    // The totals row is always the last row.
    const int totals = grid->rowCount() - 1;
    QCOMPARE(grid->cells(9, totals), QString("재료비"));
    QCOMPARE(grid->cells(10, totals), QString("16,777,219"));    // 16,777,217 + 2 × 1
    QCOMPARE(grid->cells(13, totals), QString("33,554,434"));    // 16,777,217 × 1 + 1 × 16,777,217
    // number() reads the cell's stored value, which must be exact too, not only its text.
    QCOMPARE(grid->number(13, totals), 33554434.0);
}

// A NULL price, stock or quantity counts as 0 and makes that row's amount and stock value 0, with
// no message; the row itself stays.
void TestBoardView::missingValuesCountAsZero()
{
    BoardFixture f;
    f.addBoard("PBA-A", "메인보드");
    f.addChip({.code = "NP", .price = QVariant(), .stock = 50.0, .moq = QVariant()});   // no price
    f.addChip({.code = "NQ", .price = 3.0, .stock = QVariant()});                        // no stock
    f.addChip({.code = "OK", .price = 2.0, .stock = 10.0});
    f.addLine("PBA-A", "메인보드", "NP", 5);
    f.addLine("PBA-A", "메인보드", "NQ", QVariant());   // no quantity
    f.addLine("PBA-A", "메인보드", "OK", 4);
    TfPBA* w = f.open();
    QVERIFY(w);
    StringGrid* grid = w->ui()->stgBOM2;
    clickEntry(w->ui()->lsbProductBOM, 0);
    QVERIFY(f.env.dialogs.shown().isEmpty());

    // The header, three parts and the totals make five rows, so no line is dropped for a missing
    // value.
    QCOMPARE(grid->rowCount(), 5);
    const int np = findRow(grid, 5, "NP"), nq = findRow(grid, 5, "NQ");
    QCOMPARE(grid->cells(9, np), QString("0"));
    QCOMPARE(grid->cells(10, np), QString("0"));
    QCOMPARE(grid->cells(14, np), QString("0"));
    QCOMPARE(grid->cells(8, nq), QString("0"));
    QCOMPARE(grid->cells(10, nq), QString("0"));
    QCOMPARE(grid->cells(13, nq), QString("0"));
    // Only the complete line counts: 4 × 2 and 2 × 10.
    QCOMPARE(grid->cells(10, 4), QString("8"));
    QCOMPARE(grid->cells(13, 4), QString("20"));
}

// A board with no lines still gives a header. The combined form adds a totals row of zeros, while
// the single form has the header alone.
void TestBoardView::boardWithoutLines()
{
    BoardFixture f;
    f.addBoard("PBA-E", "빈보드");
    TfPBA* w = f.open();
    QVERIFY(w);
    StringGrid* grid = w->ui()->stgBOM2;
    clickEntry(w->ui()->lsbProductBOM, 0);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(rowTexts(grid, 0), kCombinedHeaders);
    QCOMPARE(grid->cells(9, 1), QString("재료비"));
    QCOMPARE(grid->cells(10, 1), QString("0"));
    QCOMPARE(grid->cells(13, 1), QString("0"));

    w->PBABOMOpen("빈보드");
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(rowTexts(grid, 0), kSingleHeaders);

    // Deselecting the only entry leaves an empty grid, not an error.
    clickEntry(w->ui()->lsbProductBOM, 0);
    clickEntry(w->ui()->lsbProductBOM, 0, Qt::ControlModifier);
    QVERIFY(board::CodeList.isEmpty());
    QCOMPARE(grid->rowCount(), 10);
    QCOMPARE(grid->cells(5, 1), QString());
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

// Away from the BOM page, a click only records the selection in CodeList and NameList, and the BOM
// grid keeps board A's lines.
void TestBoardView::clicksOnOtherPagesOnlySelect()
{
    BoardFixture f;
    seedShared(f);
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    QListWidget* list = u->lsbProductBOM;
    clickEntry(list, entryRow(list, "[PBA-A] 메인보드"));
    const QStringList before = rowTexts(u->stgBOM2, 1);
    const int rows = u->stgBOM2->rowCount();

    // The purchase page loads the selected boards' parts into an open search panel (a test of the request pages).
    for (QWidget* page : {u->TabSheet2, u->tabBulChulRequest, u->TabSheet3, u->tabGuMeaRequest}) {
        u->PageControl1->setCurrentWidget(page);
        // Every page is tried with the search panel both hidden and shown. The one exception is
        // the purchase page with the panel shown, which the loop skips.
        for (bool panelOpen : {false, true}) {
            if (panelOpen && page == u->tabGuMeaRequest)
                continue;
            u->pnlSearch->setVisible(panelOpen);
            clickEntry(list, entryRow(list, "[PBA-B] 표시보드"));
            QCOMPARE(board::CodeList, QStringList{"PBA-B"});
            clickEntry(list, entryRow(list, "[PBA-C] 전원보드"), Qt::ControlModifier);
            QCOMPARE(board::CodeList, (QStringList{"PBA-B", "PBA-C"}));
            QCOMPARE(board::NameList, (QStringList{"표시보드", "전원보드"}));
            QCOMPARE(u->stgBOM2->rowCount(), rows);
            QCOMPARE(rowTexts(u->stgBOM2, 1), before);
        }
    }
    // The search grid holds only its header row, so none of these clicks filled it.
    QCOMPARE(u->astgSearch->rowCount(), 1);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

// The arrow key and Ctrl+A change the selection as clicks do, and each change loads the BOM;
// Ctrl+A gives the codes in list order.
void TestBoardView::keyboardSelectionLoads()
{
    BoardFixture f;
    seedShared(f);
    TfPBA* w = f.open();
    QVERIFY(w);
    QListWidget* list = w->ui()->lsbProductBOM;
    clickEntry(list, 0);
    QCOMPARE(board::CodeList, QStringList{"PBA-A"});
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(board::CodeList, QStringList{"PBA-B"});
    QCOMPARE(w->ui()->stgBOM2->cells(5, findRow(w->ui()->stgBOM2, 5, "L1")), QString("L1"));
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(board::CodeList, (QStringList{"PBA-A", "PBA-B", "PBA-C"}));
}

// The code box matches the part number or the kind, the spec box matches the spec, and with both
// filled a chip must match both. Results come in part-number order.
void TestBoardView::itemListSearch_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("spec");
    QTest::addColumn<bool>("pressButton");
    QTest::addColumn<QStringList>("partNumbers");

    QTest::newRow("nothing: every chip by part number") << "" << "" << true << QStringList{"C-10", "L-22", "R-01", "R-02"};
    QTest::newRow("code inside") << "-0" << "" << false << QStringList{"R-01", "R-02"};
    QTest::newRow("kind of part") << "콘덴" << "" << false << QStringList{"C-10"};
    // "0K" is found in "10K" and "100K" but not in "10nF" or "22uH".
    QTest::newRow("spec only") << "" << "0K" << false << QStringList{"R-01", "R-02"};
    QTest::newRow("both") << "R-" << "100K" << true << QStringList{"R-02"};
    QTest::newRow("both, no match") << "C-" << "100K" << true << QStringList{};
}

void TestBoardView::itemListSearch()
{
    QFETCH(QString, code);
    QFETCH(QString, spec);
    QFETCH(bool, pressButton);
    QFETCH(QStringList, partNumbers);
    BoardFixture f;
    f.addChip({.code = "R-02", .spec = "100K"});
    f.addChip({.code = "C-10", .name = "칩콘덴서", .spec = "10nF"});
    f.addChip({.code = "R-01", .spec = "10K"});
    f.addChip({.code = "L-22", .name = "인덕터", .spec = "22uH"});
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    u->edtSearchCode->setText(code);
    u->edtSearchSpec->setText(spec);
    // The button uses both boxes; otherwise Enter goes to whichever box holds the text.
    if (pressButton)
        QTest::mouseClick(u->btnSearchItem, Qt::LeftButton);
    else if (!code.isEmpty())
        QTest::keyClick(u->edtSearchCode, Qt::Key_Return);   // the code box alone
    else
        QTest::keyClick(u->edtSearchSpec, Qt::Key_Return);   // the part-value box alone

    // Column 3 of the item model is PartNumber, the order the expected lists follow.
    QueryModel* m = w->itemModel();
    QCOMPARE(m->rowCount(), partNumbers.size());
    QCOMPARE(m->columnCount(), 27);
    QStringList got;
    for (int r = 0; r < m->rowCount(); ++r)
        got << m->index(r, 3).data().toString();
    QCOMPARE(got, partNumbers);
    const QStringList titles = {"No▼", "Type▼", "종류▼", "PartNumber▼", "규격▼", "package▼", "제조사▼"};
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), titles[c]);
    QCOMPARE(m->headerData(26, Qt::Horizontal).toString(), QString("BOM소요량(수식정리)▼"));
    QHeaderView* h = u->dbgAllItem->horizontalHeader();
    // These are fixed widths for all 27 columns.
    const QList<int> widths = {25, 50, 70, 150, 200, 80, 100, 60, 60, 40, 60, 60, 40, 30,
                               40, 30, 40, 100, 40, 40, 40, 40, 30, 50, 50, 50, 50};
    for (int c = 0; c < widths.size(); ++c)
        QCOMPARE(h->sectionSize(c), widths[c]);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

// Each cell edit posts one UPDATE to its own column and row and writes one log entry. The entry's
// first part is the statement, and its second part starts with the new value.
void TestBoardView::itemListEditsPostAndAreLogged()
{
    BoardFixture f;
    f.addChip({.code = "R-01", .spec = "10K", .price = 2.0});
    f.addChip({.code = "R-02", .spec = "22K", .price = 3.0});
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    QTest::mouseClick(u->btnSearchItem, Qt::LeftButton);
    QueryModel* m = w->itemModel();
    QCOMPARE(m->rowCount(), 2);
    const int before = f.lastLogNo();

    // The renamed fields go back to their own columns: "종류" is pbaName, "Vender12" is pbaVender2.
    QTableView* grid = u->dbgAllItem;
    // The current index is set first so the editor opens on that cell; openEditor gives the line
    // edit, and the test fails if none opened.
    grid->setCurrentIndex(m->index(1, 2));
    grid->edit(m->index(1, 2));
    auto* editor = openEditor(grid);
    QVERIFY(editor);
    editor->setText("칩저항(정밀)");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the view commits an editor's Enter on its next turn
    // setData on the model stores a value just as an edit through the view does.
    QVERIFY(m->setData(m->index(1, 11), "4.75"));
    QCOMPARE(f.env.rows("SELECT pbaName, pbaVender2 FROM PBAChip WHERE pbaCode = 'R-02'").first(),
             (QVariantList{"칩저항(정밀)", 4.75}));
    // The other chip keeps its values.
    QCOMPARE(f.env.rows("SELECT pbaName, pbaVender2 FROM PBAChip WHERE pbaCode = 'R-01'").first(),
             (QVariantList{"칩저항", 2.0}));
    const auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 2);
    QVERIFY(logs[0].first.startsWith("UPDATE `PBAChip` SET `pbaName` = :V"));
    QVERIFY(logs[0].second.startsWith("칩저항(정밀),"));
    QVERIFY(logs[1].first.startsWith("UPDATE `PBAChip` SET `pbaVender2` = :V"));
    QVERIFY(logs[1].second.startsWith("4.75,"));

    // A word in a number column is refused with a message; nothing is stored or logged.
    grid->setCurrentIndex(m->index(0, 11));
    grid->edit(m->index(0, 11));
    editor = openEditor(grid);
    QVERIFY(editor);
    editor->setText("abc");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(f.env.dialogs.errors(), QStringList{"'abc'은(는) 숫자가 아닙니다."});
    QCOMPARE(m->data(m->index(0, 11)).toString(), QString("2"));   // the cell shows the stored value again
    QCOMPARE(f.env.scalar("SELECT pbaVender2 FROM PBAChip WHERE pbaCode = 'R-01'").toDouble(), 2.0);
    QCOMPARE(f.logsAfter(before).size(), 2);
}

// Text too long for the column is refused by the server with a message. Once another statement has
// taken the shared query, the list cannot be edited at all.
void TestBoardView::itemListEditIsStoredOrRefused_data()
{
    QTest::addColumn<int>("window");     // 0 the window that searched, 1 a window opened after it was closed,
                                         // 2 the list after another statement took the shared query
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("stored");

    // The 300 characters are more than the spec column holds, so the server answers "Data too
    // long".
    const QString tooLong = QString(300, QChar(u'가'));
    QTest::newRow("searching window") << 0 << "SOT-23" << true;
    QTest::newRow("searching window, text too long") << 0 << tooLong << false;
    QTest::newRow("reopened window") << 1 << "SOT-23" << true;
    QTest::newRow("reopened window, text too long") << 1 << tooLong << false;
    QTest::newRow("another statement") << 2 << "SOT-23" << false;
}

void TestBoardView::itemListEditIsStoredOrRefused()
{
    QFETCH(int, window);
    QFETCH(QString, typed);
    QFETCH(bool, stored);
    BoardFixture f;
    f.addBoard("PBA-001", "메인보드");
    // The only product gets a known spec to compare against.
    f.env.exec("UPDATE PBAProducts SET pbaSpec = '100x80'");
    TfPBA* w = f.open();
    QVERIFY(w);
    w->ui()->PageControl1->setCurrentWidget(w->ui()->TabSheet2);
    // The products search fills the item list from the shared query.
    QTest::mouseClick(w->ui()->btnProductsSearch, Qt::LeftButton);
    if (window == 1) {
        // Closed and opened again from the menu: the list still shows the last search.
        w->close();
        w = f.open();
        QVERIFY(w);
        w->ui()->PageControl1->setCurrentWidget(w->ui()->TabSheet2);
    } else if (window == 2) {
        // FDQuery2 is the query the item list shares. Reopening it with another statement leaves
        // the model showing its row but no longer editable.
        Query& q = *f.env.dm()->FDQuery2;
        q.close();
        q.clear();
        q.add("SELECT pbaNo, pbaCode, pbaName, pbaType, pbaSpec FROM PBAProducts");
        q.open();
    }
    QueryModel* m = w->itemModel();
    QCOMPARE(m->rowCount(), 1);
    QTableView* grid = w->ui()->dbgAllItem;
    const QModelIndex spec = m->index(0, 4);   // 규격
    const int before = f.lastLogNo();

    grid->setFocus();
    grid->setCurrentIndex(spec);
    grid->edit(spec);
    // When the cell is not editable, no editor opens and nothing is typed.
    if (QLineEdit* editor = openEditor(grid)) {
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    const QString inTable = f.env.scalar("SELECT pbaSpec FROM PBAProducts").toString();
    if (stored) {
        QCOMPARE(inTable, typed);
        QCOMPARE(m->data(spec).toString(), typed);
        const auto logs = f.logsAfter(before);
        QCOMPARE(logs.size(), 1);
        QVERIFY(logs[0].first.startsWith("UPDATE `PBAProducts` SET `pbaSpec` = :V"));
        QVERIFY(f.env.dialogs.errors().isEmpty());
    } else {
        // Refused: the table, the cell and the log are as they were, and the user is told why.
        QCOMPARE(inTable, QString("100x80"));
        QCOMPARE(m->data(spec).toString(), QString("100x80"));
        QCOMPARE(f.logsAfter(before).size(), 0);
        if (window == 2) {
            // Neither the view nor a direct setData can change a cell once its query was taken by
            // another statement.
            QVERIFY(!(m->flags(spec) & Qt::ItemIsEditable));
            QVERIFY(!m->setData(spec, typed));
            QCOMPARE(f.env.scalar("SELECT pbaSpec FROM PBAProducts").toString(), QString("100x80"));
        } else {
            const QStringList errors = f.env.dialogs.errors();
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors[0].startsWith("데이터베이스 명령을 실행하지 못했습니다.\n"), qPrintable(errors[0]));
            QVERIFY2(errors[0].contains("Data too long"), qPrintable(errors[0]));
        }
    }
}

// The item list reads 1000 rows at first and more as the grid scrolls, while recordCount knows all
// 2600 at once. The search panel instead writes every row into its grid and then closes its query.
void TestBoardView::longChipResultInBothGrids()
{
    BoardFixture f;
    // Chip n, for n from 1 to 2600, gets code "R-" plus n in five digits, spec n mod 97 followed
    // by "K", price n / 4 and stock n. For n = 100 that gives R-00100, "3K" and stock 100.
    f.env.exec("INSERT INTO PBAChip (pbaType, pbaName, pbaSpec, pbaCode, pbaVender2, pbaStock2) "
               "SELECT 'SMD', '칩저항', CONCAT(seq MOD 97, 'K'), CONCAT('R-', LPAD(seq, 5, '0')), seq / 4, seq "
               "FROM seq_1_to_2600");
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();

    // The item list: the total at once, the rows as the grid scrolls, in part-number order.
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    QTest::mouseClick(u->btnSearchItem, Qt::LeftButton);
    QueryModel* m = w->itemModel();
    QCOMPARE(DataModule::instance()->FDQuery2->recordCount(), 2600);
    QCOMPARE(m->rowCount(), 1000);
    // The guard ends the loop after 50 rounds if fetching stops making progress.
    for (int guard = 0; guard < 50 && m->canFetchMore({}); ++guard) {
        u->dbgAllItem->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QCOMPARE(m->rowCount(), 2600);
    // Row r holds chip r + 1, so rows 999 and 1000 sit on either side of the first page's end.
    for (int r : {0, 999, 1000, 2599})
        QCOMPARE(m->index(r, 3).data().toString(), QString("R-%1").arg(r + 1, 5, 10, QChar('0')));
    // A row read late posts to its own chip.
    QVERIFY(m->setData(m->index(2400, 11), "1234.567"));
    QCOMPARE(f.env.scalar("SELECT pbaVender2 FROM PBAChip WHERE pbaCode = 'R-02401'").toDouble(), 1234.567);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBAChip WHERE pbaVender2 = 1234.567").toInt(), 1);

    // The search panel: every chip written into its grid, straight from the result; the query keeps none.
    u->PageControl1->setCurrentWidget(u->tabBOM);
    // The add button opens the search panel, and the search button fills astgSearch.
    QTest::mouseClick(u->btnBOMItemAdd, Qt::LeftButton);
    QTest::mouseClick(u->btnSearch, Qt::LeftButton);
    StringGrid* grid = u->astgSearch;
    QCOMPARE(grid->rowCount(), 2601);
    QSet<QString> codes;
    for (int r = 1; r < grid->rowCount(); ++r) {
        QCOMPARE(grid->cells(0, r), QString::number(r));
        codes << grid->cells(5, r);
        // Dropping "R-" gives the chip's number, from which its spec and stock are checked.
        const int n = grid->cells(5, r).mid(2).toInt();
        QCOMPARE(grid->cells(3, r), QString("%1K").arg(n % 97));
        QCOMPARE(grid->cells(10, r), QString::number(n));
    }
    QCOMPARE(codes.size(), 2600);
    // The search query is closed afterwards and keeps no rows.
    QVERIFY(!DataModule::instance()->fdqSearch->isActive());
    QCOMPARE(DataModule::instance()->fdqSearch->fetchedCount(), 0);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

// The products list shares the item grid: it is filtered by Enter or the button, a cell can be
// edited, and a row can be deleted through the navigator after a question.
void TestBoardView::productsListEditsAndDeletes()
{
    BoardFixture f;
    f.addBoard("PBA-001", "메인보드");
    f.addBoard("PBA-002", "표시보드");
    f.addBoard("QA-1", "시험보드");
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    u->PageControl1->setCurrentWidget(u->TabSheet2);

    u->edtProductsSearch->setText("PBA");
    // "PBA" matches the two PBA codes and not QA-1.
    QTest::keyClick(u->edtProductsSearch, Qt::Key_Return);
    QueryModel* m = w->itemModel();
    QCOMPARE(m->rowCount(), 2);
    const QStringList titles = {"No▼", "Type▼", "Code▼", "제품명▼", "규격▼", "BOM▼", "재고▼", "제품위치▼", "판매가▼", "비고▼"};
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), titles[c]);
    const QList<int> widths = {30, 60, 80, 150, 300, 40, 80, 80, 80, 300};
    for (int c = 0; c < widths.size(); ++c)
        QCOMPARE(u->dbgAllItem->horizontalHeader()->sectionSize(c), widths[c]);

    u->edtProductsSearch->setText("시험");
    QTest::mouseClick(u->btnProductsSearch, Qt::LeftButton);
    QCOMPARE(m->rowCount(), 1);
    u->edtProductsSearch->clear();
    QTest::mouseClick(u->btnProductsSearch, Qt::LeftButton);
    QCOMPARE(m->rowCount(), 3);

    const int before = f.lastLogNo();
    QVERIFY(m->setData(m->index(0, 7), "A동 3층"));   // 제품위치 → pbaChangGo
    QCOMPARE(f.env.scalar("SELECT pbaChangGo FROM PBAProducts WHERE pbaCode = 'PBA-001'").toString(), QString("A동 3층"));

    // The navigator's delete asks first and deletes only on Yes; both outcomes leave the log as they should.
    u->dbgAllItem->setCurrentIndex(m->index(2, 1));
    // The first question is answered No, so nothing is deleted; the second is answered Yes.
    f.env.dialogs.answerQuestion(false);
    u->DBNavigator2->click(DBNavigator::nbDelete);
    QCOMPARE(f.env.dialogs.lastText(), QString("선택한 행을 삭제하겠습니까?"));
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBAProducts").toInt(), 3);
    f.env.dialogs.answerQuestion(true);
    u->DBNavigator2->click(DBNavigator::nbDelete);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBAProducts WHERE pbaCode = 'QA-1'").toInt(), 0);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBAProducts").toInt(), 2);
    const auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 2);
    QVERIFY(logs[0].first.startsWith("UPDATE `PBAProducts` SET `pbaChangGo` = :V"));
    QVERIFY(logs[1].first.startsWith("DELETE FROM `PBAProducts`"));
    // The last log entry carries the logged-in user.
    QCOMPARE(f.env.scalar("SELECT logUserID FROM Logging ORDER BY logNo DESC LIMIT 1").toString(), kUser);
}

// The export asks for a file name, writes the workbook, and then asks the desktop to show it once.
void TestBoardView::bomExportToWorkbook()
{
    BoardFixture f;
    seedShared(f);
    TfPBA* w = f.open();
    QVERIFY(w);
    clickEntry(w->ui()->lsbProductBOM, entryRow(w->ui()->lsbProductBOM, "[PBA-A] 메인보드"));
    QTemporaryDir dir;
    const QString file = dir.filePath("bom.xlsx");
    f.env.dialogs.answerSaveFile(file);
    QTest::mouseClick(w->ui()->btnBOMtoExcel, Qt::LeftButton);
    QVERIFY(f.env.dialogs.errors().isEmpty());
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(f.env.desktop.calls.size(), 1);
    QCOMPARE(f.env.desktop.calls.first().what, QString("show"));

    SheetReader xl;
    xl.open(file);
    xl.openSheet(xl.plainSheetNames().first());
    // The grid's header row becomes the sheet's field names.
    QCOMPARE(xl.fieldNames().mid(0, 3), (QStringList{"NO", "Type", "Description"}));
    QCOMPARE(xl.recordCount(), 3);   // two parts and the totals row
    // Row 2, column 9 is the totals row's label.
    QCOMPARE(xl.cell(2, 9).toText(), QString("재료비"));

    // Cancelling the dialog writes nothing.
    f.env.dialogs.answerSaveFile(QString());
    QTest::mouseClick(w->ui()->btnBOMtoExcel, Qt::LeftButton);
    QCOMPARE(f.env.desktop.calls.size(), 1);
}

// Closing hides the window at once but deletes it only later, and the QPointer turns null once the
// window is gone.
void TestBoardView::closeLetsTheWindowGo()
{
    BoardFixture f;
    TfPBA* w = f.open();
    QVERIFY(w);
    QPointer<TfPBA> guardPtr(w);
    w->close();
    // The events processed here do not yet delete it.
    QCoreApplication::processEvents();
    // Hidden at once; destroyed when the program next waits for input in its event loop.
    QVERIFY(guardPtr);
    QVERIFY(!w->isVisible());
    // A nested event loop of 30 ms gives the deferred deletion its turn.
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY(guardPtr.isNull());
    // The deleted window also leaves the main window's list.
    QVERIFY(f.env.mainWindow()->workWindows().isEmpty());
}

// With the products table dropped, the list cannot be read. The server's error is shown once, and
// the window is built as usual.
void TestBoardView::unreadableListStillPreparesTheWindow()
{
    BoardFixture f;
    f.env.exec("DROP TABLE PBAProducts");
    TfPBA* w = f.open();
    QVERIFY(w);
    // The server's refusal is shown once; the window is ready anyway.
    QCOMPARE(f.env.dialogs.errors().size(), 1);
    QVERIFY(f.env.dialogs.errors().first().contains("PBAProducts"));
    QCOMPARE(w->ui()->lsbProductBOM->count(), 0);
    QCOMPARE(w->ui()->stgBOM2->rowCount(), 10);
    QCOMPARE(w->ui()->PageControl1->currentWidget(), static_cast<QWidget*>(w->ui()->tabBOM));
    QCOMPARE(w->ui()->pnlSearch->y(), 150);
    // No busy cursor is left behind after the failure.
    QVERIFY(!QApplication::overrideCursor());
}

// Paging the item list must go on past runs of equal part numbers and of missing ones. Sorting or
// exporting a partly read list must also take in every row, not only the first page.
void TestBoardView::partlyReadItemListPagesSortsAndExportsEveryRow()
{
    BoardFixture f;
    // Codes three by three, two chips in five without one (more than a page of them, listed first): the pages
    // must go on past equal and missing codes.
    f.env.exec("INSERT INTO PBAChip (pbaType, pbaName, pbaSpec, pbaCode, pbaVender2, pbaStock2) "
               "SELECT 'SMD', '칩저항', '10K', IF(seq MOD 5 < 2, NULL, CONCAT('C-', LPAD(seq DIV 3, 4, '0'))), "
               "seq MOD 7, seq FROM seq_1_to_2600");
    // The expected order is read from the server with the same sort, code then chip number, so
    // ties and missing codes fall where the list should show them.
    QList<int> listed;   // the part-number order, equal codes by their number
    // Seq 1 has no code (1 mod 5 < 2), seq 2 gets C-0000, seq 3 and 4 share C-0001, seq 5 and 6
    // have none, and seq 7 gets C-0002.
    QList<int> coded;
    // Prices are seq mod 7, so many chips share a price.
    QHash<int, double> price;
    for (const QVariantList& r : f.env.rows("SELECT pbaNo, pbaCode, pbaVender2 FROM PBAChip ORDER BY pbaCode, pbaNo")) {
        listed << r[0].toInt();
        if (!r[1].isNull())
            coded << r[0].toInt();
        price[r[0].toInt()] = r[2].toDouble();
    }
    QCOMPARE(listed.size(), 2600);
    // More than 1000 chips lack a code, so the first page ends among them.
    QVERIFY(listed.size() - coded.size() > 1000);
    QVERIFY(coded.size() > 1000);
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    QueryModel* m = w->itemModel();
    // Column 0 holds the chip number.
    auto numbers = [&] {
        QList<int> out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toInt();
        return out;
    };
    auto scrollToTheEnd = [&] {
        for (int guard = 0; guard < 50 && m->canFetchMore({}); ++guard) {
            u->dbgAllItem->scrollToBottom();
            QCoreApplication::processEvents();
        }
    };

    // Every chip, once, in part-number order; and the same with a condition (the chips with a code).
    QTest::mouseClick(u->btnSearchItem, Qt::LeftButton);
    QCOMPARE(DataModule::instance()->FDQuery2->recordCount(), 2600);
    QCOMPARE(m->rowCount(), 1000);
    scrollToTheEnd();
    QCOMPARE(numbers(), listed);
    u->edtSearchCode->setText("C-");
    QTest::mouseClick(u->btnSearchItem, Qt::LeftButton);
    QCOMPARE(DataModule::instance()->FDQuery2->recordCount(), coded.size());
    QCOMPARE(m->rowCount(), 1000);
    scrollToTheEnd();
    QCOMPARE(numbers(), coded);
    u->edtSearchCode->clear();

    // A sort of a search read in part: every row, by price, equal prices in part-number order.
    QTest::mouseClick(u->btnSearchItem, Qt::LeftButton);
    QCOMPARE(m->rowCount(), 1000);
    const int priceColumn = DataModule::instance()->FDQuery2->fieldIndex("Vender12");
    QVERIFY(priceColumn > 0);
    // Sorting a list read only in part first reads every row: 1000 rows before, 2600 after. Equal
    // prices keep part-number order, which a stable sort of the expected list reproduces.
    m->sort(priceColumn, Qt::AscendingOrder);
    QList<int> byPrice = listed;
    std::stable_sort(byPrice.begin(), byPrice.end(), [&](int a, int b) { return price[a] < price[b]; });
    QCOMPARE(m->rowCount(), 2600);
    QCOMPARE(numbers(), byPrice);

    // An export of a search read in part: the workbook holds every row.
    QTest::mouseClick(u->btnSearchItem, Qt::LeftButton);
    QCOMPARE(m->rowCount(), 1000);
    QTemporaryDir dir;
    const QString file = dir.filePath("items.xlsx");
    // GridToExcelThread is called directly and writes all 2600 rows, though the model had read
    // only 1000.
    GridToExcelThread(file, *u->dbgAllItem, *m);
    SheetReader xl;
    xl.open(file);
    xl.openSheet(xl.sheetNames().first());
    QCOMPARE(xl.recordCount(), 2600);
    QList<int> exported;
    // Column 0 of the sheet is the chip number, so the export follows part-number order.
    for (xl.first(); !xl.eof(); xl.next())
        exported << int(xl.number(0));
    QCOMPARE(exported, listed);
    QCOMPARE(f.env.dialogs.errors(), QStringList());
}

QTEST_MAIN(TestBoardView)
#include "test_board_view.moc"
