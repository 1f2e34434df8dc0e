// The page "소요량 계획" of the board window against the real server: the plan of the listed boards against stock
// and open requests, the sets cells, the purchase requests it makes, its export, and the "사용처" of a part.
#include "RequestFixture.h"

#include "LibreOffice.h"
#include "data/QueryModel.h"
#include "platform/Formats.h"
#include "requests/BuildPlanPage.h"
#include "requests/WhereUsedDialog.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::requests;

namespace {

// Parts, boards and requests whose plans are worked out by hand in the cases below.
void seedPlan(BoardFixture& f)
{
    // The stock, MOQ and price of each chip feed the figures worked out by hand in planFigures.
    // For example, RES-0001 has 100 in stock and an MOQ of 1000, so a shortage of 4730 is ordered
    // as 5000.
    f.addChip({.code = "RES-0001", .name = "칩저항", .price = 1.5, .stock = 100.0, .moq = 1000.0});
    f.addChip({.code = "CAP-0100", .name = "칩콘덴서", .spec = "100nF", .price = 2.25, .stock = 20.0, .moq = 1000.0});
    // An empty MOQ counts as none, so the order equals the shortage. With 10 short, 10 are ordered
    // at 350 each, an amount of 3500.
    f.addChip({.code = "IC-7805", .name = "레귤레이터", .price = 350.0, .stock = 0.0, .moq = QVariant()});
    // An MOQ of 0 is also treated as none. The stock of 5 is lowered by the open issue request of
    // 4 below.
    f.addChip({.code = "LED-R", .name = "LED", .price = 10.0, .stock = 5.0, .moq = 0.0});
    // PBA-B at 16 sets needs 80 crystals against 30 on order. That leaves 50 short, exactly one
    // MOQ, so 50 are ordered.
    f.addChip({.code = "XTAL-16", .name = "크리스탈", .price = 100.0, .stock = 0.0, .moq = 50.0});
    // The activity word is what flags() and discontinuedWords() look for in the remark column.
    // This also makes the remark of the first exported row contain "단종".
    f.env.exec("UPDATE PBAChip SET pbaActivity = '단종' WHERE pbaCode = 'CAP-0100'");
    // The substitutes show in the plan remark as "대체자재: LED-R2".
    f.env.exec("UPDATE PBAChip SET pbaSubstitutes = 'LED-R2' WHERE pbaCode = 'LED-R'");
    f.addBoard("PBA-A", "메인보드");
    f.addBoard("PBA-B", "표시보드");
    // PBA-C gets no BOM lines. It is used for the board that plans to an empty grid and for the
    // board named in the summary as adding nothing.
    f.addBoard("PBA-C", "빈보드");
    f.addBoard("PBA-D", "시제품보드");
    f.addLine("PBA-A", "메인보드", "RES-0001", 4);
    f.addLine("PBA-A", "메인보드", "CAP-0100", 2);
    f.addLine("PBA-A", "메인보드", "IC-7805", 1);
    f.addLine("PBA-B", "표시보드", "RES-0001", 2);
    f.addLine("PBA-B", "표시보드", "CAP-0100", 8);
    f.addLine("PBA-B", "표시보드", "LED-R", 3);
    f.addLine("PBA-B", "표시보드", "XTAL-16", 5);
    // GHOST-1 is never added as a chip, so it is a BOM line whose part the master lacks: no stock,
    // no price, all of it short.
    f.addLine("PBA-D", "시제품보드", "GHOST-1", 2);
    // Open issue requests count against the stock, completed ones do not.
    addIssue(f, {.code = "RES-0001", .quantity = 30.0});
    // Were this completed request counted, RES-0001 would show 129 open issues instead of the 30
    // the cases expect.
    addIssue(f, {.code = "RES-0001", .quantity = 99.0, .complete = true});
    // With 4 issued out of a stock of 5, LED-R has an available stock of 1.
    addIssue(f, {.code = "LED-R", .quantity = 4.0});
    // Open purchase requests count as coming in, completed ones do not (they are in the stock already).
    f.env.exec("INSERT INTO ChipRequest (buyCode, buyQtn, buyDate, buyComplete) VALUES "
               "('CAP-0100', 15, CURDATE(), 0), ('CAP-0100', 500, CURDATE(), 1), ('XTAL-16', 30, CURDATE(), NULL)");
}

// Handles to the opened board window, the plan page and its two grids: the board listings and the
// computed plan. openPlan leaves later fields null when an earlier lookup fails, so each case
// checks p.page before use.
struct PlanPage
{
    TfPBA* w = nullptr;
    BuildPlanPage* page = nullptr;
    StringGrid* boards = nullptr;
    StringGrid* plan = nullptr;

    // click() records a failure naming the button when no such child exists under the page.
    void press(const char* name) const { click(page, name); }
    // Selects one entry of the board list and adds it to the plan with `sets` typed into its cell.
    void list(const QString& entry, const QString& sets) const
    {
        // Row 0 of the listings grid is its header, so rowCount() - 1 is the row btnPlanAdd has
        // just appended. Column 3 is the sets cell that setsCells reads back.
        QListWidget* l = w->ui()->lsbProductBOM;
        clickEntry(l, entryRow(l, entry));
        press("btnPlanAdd");
        typeIntoCell(boards, 3, boards->rowCount() - 1, sets);
    }
};

// Returns as soon as the window or the page is missing, leaving the remaining pointers null for
// the caller's QVERIFY to catch.
PlanPage openPlan(BoardFixture& f)
{
    PlanPage p;
    p.w = f.open();
    if (!p.w)
        return p;
    p.page = named<BuildPlanPage>(p.w, "tabBuildPlan");
    if (!p.page)
        return p;
    // The plan page is made the current tab before its grids are used, so the clicks and typing
    // below reach visible widgets.
    QTabWidget* pages = p.w->ui()->PageControl1;
    pages->setCurrentWidget(p.page);
    p.boards = named<StringGrid>(p.page, "stgPlanBoards");
    p.plan = named<StringGrid>(p.page, "stgPlan");
    return p;
}

// "code needed stock issues purchases available shortage order amount", as worked out by hand.
QString figures(const StringGrid* g, int row)
{
    // number() reads the exact value behind each cell. Formatting it with 'g' and 12 digits gives
    // "1000" rather than the shown "1,000" and drops trailing zeros, e.g. 2250 or 1.5.
    QStringList out{g->cells(plan::Code, row)};
    for (int c : {plan::Needed, plan::Stock, plan::OpenIssues, plan::OpenPurchases, plan::Available, plan::Shortage,
                  plan::Order, plan::Amount})
        out << QString::number(g->number(c, row), 'g', 12);
    return out.join(' ');
}

// Cases compare this count before and after an action to prove it wrote no change-log rows, or
// exactly one per request.
int logCount(const BoardFixture& f)
{
    return f.env.scalar("SELECT COUNT(*) FROM Logging").toInt();
}

} // namespace

// Every case that touches the database builds its own BoardFixture and seeds it, so no case
// depends on rows another case left behind. Each *_data slot supplies the rows its namesake reads
// with QFETCH.
class TestBuildPlan : public QObject
{
    Q_OBJECT
private slots:
    void pageAndHelpLine();
    void planFigures_data();
    void planFigures();
    void flags();
    void setsCells_data();
    void setsCells();
    void emptyPlanSaysSo();
    void removeListings();
    void purchaseRequests();
    void purchaseRequestsDeclined();
    void exportReadBack();
    void whereUsed_data();
    void whereUsed();
    void whereUsedFromSearchPanel();
    void moqRounding_data();
    void moqRounding();
    void orderingTwiceOrdersOnce();
    void changedListingsClearThePlan_data();
    void changedListingsClearThePlan();
    void partsOutsideTheMasterAreNotOrdered();
    void boardsThatAddNothingAreNamed();
    void partlyIssuedRequests();
    void discontinuedWords_data();
    void discontinuedWords();
};

// Checks the tab title, the help line and the 17 header cells of the plan grid, then pressing add
// with no board selected.
void TestBuildPlan::pageAndHelpLine()
{
    BoardFixture f;
    seedPlan(f);
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    QTabWidget* pages = p.w->ui()->PageControl1;
    QCOMPARE(pages->tabText(pages->indexOf(p.page)), QString("소요량 계획"));
    const QString help = named<QLabel>(p.page, "lbePlanHelp")->text();
    QVERIFY2(help.contains("같은 PBA를 두 번 넣으면 넣은 만큼 각각 합산"), qPrintable(help));
    QCOMPARE(rowTexts(p.plan, 0),
             (QStringList{"NO", "Part Number", "품목명", "규격", "제조사", "단위", "소요량", "재고", "불출요청",
                          "구매요청", "가용재고", "부족수량", "MOQ", "발주수량", "단가", "금액", "비고"}));
    // Adding with nothing selected says so.
    p.press("btnPlanAdd");
    QCOMPARE(f.env.dialogs.lastText(), QString("왼쪽 목록에서 선택된 PBA가 없습니다."));
    // Only the header row is left, so nothing was appended to the listings.
    QCOMPARE(p.boards->rowCount(), 1);
}

void TestBuildPlan::planFigures_data()
{
    // Each entry is split at the first '=' in planFigures: the list entry text "[code] name"
    // before it, the typed sets after it.
    QTest::addColumn<QStringList>("listings");   // "entry=sets", in the order listed
    QTest::addColumn<QStringList>("rows");       // figures(), top to bottom
    QTest::addColumn<double>("total");

    // Available is stock minus open issues plus open purchases, e.g. CAP 20 − 0 + 15 = 35. The
    // short rows come first, each group in code order. The total is 2250 + 3500 + 140 = 5890.
    QTest::newRow("two boards sharing parts")
        << QStringList{"[PBA-A] 메인보드=10", "[PBA-B] 표시보드=5"}
        << QStringList{// short rows first: CAP 2×10 + 8×5 = 60 against 20 + 15 open purchase → 25 short, MOQ 1000
                       "CAP-0100 60 20 0 15 35 25 1000 2250",
                       // no MOQ: the shortage itself
                       "IC-7805 10 0 0 0 0 10 10 3500",
                       // MOQ 0 counts as none; 4 open issue requests lower the stock of 5 to 1
                       "LED-R 15 5 4 0 1 14 14 140",
                       // 4×10 + 2×5 = 50 against 100 − 30 open issues (the completed 99 not counted)
                       "RES-0001 50 100 30 0 70 0 0 0",
                       // 25 against 30 on order (an open request with no completion stored)
                       "XTAL-16 25 0 0 30 30 0 0 0"}
        << 5890.0;
    // A at 2 and 3 sets makes 5. IC needs 5 with nothing in stock, so 5 × 350 = 1750. B at 0 sets
    // adds no LED-R or XTAL-16 row at all.
    QTest::newRow("a board listed twice counts per listing, zero sets leave a board out")
        << QStringList{"[PBA-A] 메인보드=2", "[PBA-B] 표시보드=0", "[PBA-A] 메인보드=3"}
        << QStringList{"IC-7805 5 0 0 0 0 5 5 1750", "CAP-0100 10 20 0 15 35 0 0 0", "RES-0001 20 100 30 0 70 0 0 0"}
        << 1750.0;
    // B at 16 sets gives CAP 128 − 35 = 93, rounded up to its MOQ of 1000, and LED 48 − 1 = 47.
    // The total is 2250 + 470 + 5000 = 7720.
    QTest::newRow("a shortage of exactly one MOQ is not rounded further")
        << QStringList{"[PBA-B] 표시보드=16"}
        << QStringList{"CAP-0100 128 20 0 15 35 93 1000 2250", "LED-R 48 5 4 0 1 47 47 470",
                       "XTAL-16 80 0 0 30 30 50 50 5000", "RES-0001 32 100 30 0 70 0 0 0"}
        << 7720.0;
    // "1,200" is read as 1200. CAP 2400 − 35 = 2365 rounds up to 3 MOQs, 3000 × 2.25 = 6750. RES
    // 4800 − 70 = 4730 rounds up to 5000 × 1.5 = 7500. Add 420000 for IC to get 434250.
    QTest::newRow("thousands in a sets cell") << QStringList{"[PBA-A] 메인보드=1,200"}
                                              << QStringList{"CAP-0100 2400 20 0 15 35 2365 3000 6750",
                                                             "IC-7805 1200 0 0 0 0 1200 1200 420000",
                                                             "RES-0001 4800 100 30 0 70 4730 5000 7500"}
                                              << 434250.0;
    // No data rows and no dialog, yet planFigures still expects a totals row, here in row 1, with
    // an amount of 0.
    QTest::newRow("a board without lines") << QStringList{"[PBA-C] 빈보드=5"} << QStringList{} << 0.0;
}

void TestBuildPlan::planFigures()
{
    QFETCH(QStringList, listings);
    QFETCH(QStringList, rows);
    QFETCH(double, total);
    BoardFixture f;
    seedPlan(f);
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    for (const QString& l : listings)
        p.list(l.section('=', 0, 0), l.section('=', 1));
    // Taken after the listings are made, so only the calculation is measured.
    const int logsBefore = logCount(f);
    p.press("btnPlanCalc");
    // The joined dialog texts are printed only to say which dialog appeared.
    QVERIFY2(f.env.dialogs.shown().isEmpty(), qPrintable(f.env.dialogs.texts().join('|')));

    QStringList got;
    for (int r = 1; r < p.plan->rowCount(); ++r)
        if (!p.plan->isTotalsRow(r))
            got << figures(p.plan, r);
    QCOMPARE(got, rows);
    // Short rows are ticked for ordering, the others not; the totals row has no tick.
    for (int r = 1; r <= rows.size(); ++r)
        QCOMPARE(p.plan->getCheckBoxState(0, r), p.plan->number(plan::Order, r) > 0);
    const int last = p.plan->rowCount() - 1;
    QVERIFY(p.plan->isTotalsRow(last));
    QVERIFY(!p.plan->hasCheckBox(0, last));
    QCOMPARE(p.plan->number(plan::Amount, last), total);
    // Shown with thousands separators, exact behind the text.
    if (!rows.isEmpty() && rows.first().startsWith("CAP-0100 60"))
        QCOMPARE(p.plan->cells(plan::Order, 1), QString("1,000"));
    // Nothing written by the plan.
    QCOMPARE(logCount(f), logsBefore);
    // Still just the three purchase requests seedPlan inserted.
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ChipRequest").toInt(), 3);
}

void TestBuildPlan::flags()
{
    BoardFixture f;
    seedPlan(f);
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    // B at 1 set plus D at 3 sets, which brings in GHOST-1 at 2 × 3 = 6.
    p.list("[PBA-B] 표시보드", "1");
    p.list("[PBA-D] 시제품보드", "3");
    p.press("btnPlanCalc");
    const int cap = findRow(p.plan, plan::Code, "CAP-0100");
    const int led = findRow(p.plan, plan::Code, "LED-R");
    const int res = findRow(p.plan, plan::Code, "RES-0001");
    const int ghost = findRow(p.plan, plan::Code, "GHOST-1");
    QVERIFY(cap > 0 && led > 0 && res > 0 && ghost > 0);
    QVERIFY2(p.plan->cells(plan::Remark, cap).contains("단종"), qPrintable(p.plan->cells(plan::Remark, cap)));
    QVERIFY(p.plan->cells(plan::Remark, led).contains("대체자재: LED-R2"));
    // RES-0001 is neither discontinued nor given substitutes, so its remark stays empty.
    QCOMPARE(p.plan->cells(plan::Remark, res), QString());
    // A BOM line whose part the master does not hold is still planned: no stock, all of it short.
    QVERIFY(p.plan->cells(plan::Remark, ghost).contains("칩 마스터에 없음"));
    QCOMPARE(figures(p.plan, ghost), QString("GHOST-1 6 0 0 0 0 6 6 0"));
}

void TestBuildPlan::setsCells_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("shown");

    // A refused entry leaves the cell at the 7 typed by list(), which is what "shown" holds.
    QTest::newRow("a word") << "세트" << true << "7";
    QTest::newRow("negative") << "-3" << true << "7";
    QTest::newRow("number and word") << "12개" << true << "7";
    QTest::newRow("thousands") << "1,200" << false << "1,200";
    QTest::newRow("fraction") << "2.5" << false << "2.5";
    QTest::newRow("zero") << "0" << false << "0";
    // An emptied cell is accepted and displayed as 0, not kept blank.
    QTest::newRow("empty is zero") << "" << false << "0";
}

void TestBuildPlan::setsCells()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, shown);
    BoardFixture f;
    seedPlan(f);
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    p.list("[PBA-A] 메인보드", "7");
    QCOMPARE(p.boards->cells(3, 1), QString("7"));
    typeIntoCell(p.boards, 3, 1, typed);
    QCOMPARE(p.boards->cells(3, 1), shown);
    if (refused) {
        // Exactly one message, and it quotes the refused text back.
        QCOMPARE(f.env.dialogs.messages().size(), 1);
        QVERIFY2(f.env.dialogs.lastText().startsWith("세트 수는 0 이상의 숫자로 입력하세요"),
                 qPrintable(f.env.dialogs.lastText()));
        QVERIFY(f.env.dialogs.lastText().contains(typed));
    } else {
        QVERIFY(f.env.dialogs.shown().isEmpty());
    }
    // The plan uses what the cell shows.
    const std::vector<PlanListing> l = p.page->listings();
    QCOMPARE(int(l.size()), 1);
    QCOMPARE(l[0].sets, refused ? 7.0 : cellToFloat(shown));
    // The board's code and name are not typed over.
    typeIntoCell(p.boards, 1, 1, "PBA-X");
    QCOMPARE(p.boards->cells(1, 1), QString("PBA-A"));
}

void TestBuildPlan::emptyPlanSaysSo()
{
    BoardFixture f;
    seedPlan(f);
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    // First with no listings at all, then with one listing of 0 sets: zero sets count as nothing
    // to compute.
    p.press("btnPlanCalc");
    QVERIFY(f.env.dialogs.lastText().startsWith("계산할 PBA가 없습니다."));
    p.list("[PBA-A] 메인보드", "0");
    // Cleared so the second check sees a message raised by the second press.
    f.env.dialogs.clear();
    p.press("btnPlanCalc");
    QVERIFY(f.env.dialogs.lastText().startsWith("계산할 PBA가 없습니다."));
    // Ordering with no plan says so and writes nothing.
    p.press("btnPlanOrder");
    QCOMPARE(f.env.dialogs.lastText(), QString("구매의뢰할 품목이 없습니다. 발주수량이 있는 행을 체크하세요."));
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ChipRequest").toInt(), 3);
}

void TestBuildPlan::removeListings()
{
    BoardFixture f;
    seedPlan(f);
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    p.list("[PBA-A] 메인보드", "10");
    p.list("[PBA-B] 표시보드", "5");
    p.list("[PBA-D] 시제품보드", "3");
    // Row 2 is PBA-B. After the delete, PBA-D moves up to row 2, is numbered 2 in column 0 and
    // keeps its 3 sets.
    clickCheckBox(p.boards, 0, 2);
    p.press("btnPlanDel");
    QCOMPARE(codesOf(p.boards, 1), (QStringList{"PBA-A", "PBA-D"}));
    QCOMPARE(p.boards->cells(0, 2), QString("2"));
    QCOMPARE(p.boards->cells(3, 2), QString("3"));
    p.press("btnPlanCalc");
    // Only A's and D's parts: B's LED and crystal are gone.
    QCOMPARE(findRow(p.plan, plan::Code, "LED-R"), -1);
    QVERIFY(findRow(p.plan, plan::Code, "GHOST-1") > 0);
    // A at 10 sets needs 4 × 10 = 40; B's 2 × 5 is gone.
    QCOMPARE(p.plan->number(plan::Needed, findRow(p.plan, plan::Code, "RES-0001")), 40.0);
}

void TestBuildPlan::purchaseRequests()
{
    BoardFixture f;
    seedPlan(f);
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    p.list("[PBA-A] 메인보드", "10");
    p.list("[PBA-B] 표시보드", "5");
    p.press("btnPlanCalc");
    // The user sorts by amount (ticks travel with their rows), unticks LED-R and ticks a row with nothing short.
    QTest::mouseClick(p.plan->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(p.plan->horizontalHeader()->sectionViewportPosition(plan::Amount) + 5, 5));
    // LED-R was ticked as short and is unticked here. RES-0001 has an order of 0, and although
    // ticked it is not counted: the question names 2 items, CAP-0100 and IC-7805.
    clickCheckBox(p.plan, 0, findRow(p.plan, plan::Code, "LED-R"));
    clickCheckBox(p.plan, 0, findRow(p.plan, plan::Code, "RES-0001"));
    const int logsBefore = logCount(f);
    // The answer is queued before the press so the confirmation gets "yes".
    f.env.dialogs.answerQuestion(true);
    p.press("btnPlanOrder");
    QVERIFY2(f.env.dialogs.texts().contains("체크된 2개 품목을 발주수량으로 구매의뢰 하겠습니까? "),
             qPrintable(f.env.dialogs.texts().join('|')));
    QCOMPARE(f.env.dialogs.lastText(), QString("구매의뢰 2건을 생성했습니다."));

    // Only the rows the plan made carry this remark. DATE(buyDate) = CURDATE() comes back as 1
    // when the request is dated today.
    const QList<QVariantList> rows = f.env.rows(
        "SELECT buyCode, buyName, buyQtn, DATE(buyDate) = CURDATE(), buyComplete, buyAskPerson, buyRemark "
        "FROM ChipRequest WHERE buyRemark = '소요량 계획' ORDER BY buyCode");
    QCOMPARE(rows.size(), 2);
    // The stored quantity is the order after MOQ rounding, 1000, not the shortage of 25. The
    // request is stored as open (0) and asked by the logged-in user.
    QCOMPARE(rows[0], (QVariantList{"CAP-0100", "칩콘덴서", 1000, 1, 0, kUser, "소요량 계획"}));
    QCOMPARE(rows[1], (QVariantList{"IC-7805", "레귤레이터", 10, 1, 0, kUser, "소요량 계획"}));
    // One change-log row per request, with the insert and its values.
    const QList<QVariantList> logs = f.env.rows(
        "SELECT logUserID, logQuery, logValue FROM Logging ORDER BY logNo");
    // New log rows are taken to follow the earlier ones in logNo order.
    QCOMPARE(logs.size() - logsBefore, 2);
    for (int i = logsBefore; i < logs.size(); ++i) {
        QCOMPARE(logs[i][0].toString(), kUser);
        QVERIFY(logs[i][1].toString().startsWith("insert into ChipRequest"));
    }
    // The logged values start with code, name and quantity in insert order.
    QVERIFY(logs[logsBefore][2].toString().startsWith("CAP-0100,칩콘덴서,1000,"));
    // The purchase page, now shown, holds them as stored rows beside the open request made before.
    StringGrid* g = named<StringGrid>(p.w, "astgGuMaeRequest");
    int cap = -1;
    for (int r = 1; r < g->rowCount(); ++r)
        if (g->cells(1, r) == "CAP-0100" && g->cells(15, r) == "소요량 계획")
            cap = r;
    QVERIFY(cap > 0);
    QVERIFY(g->isStoredRow(cap));
    QCOMPARE(g->cells(7, cap), QString("1,000"));
}

void TestBuildPlan::purchaseRequestsDeclined()
{
    BoardFixture f;
    seedPlan(f);
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    p.list("[PBA-A] 메인보드", "10");
    p.press("btnPlanCalc");
    const int logsBefore = logCount(f);
    f.env.dialogs.answerQuestion(false);
    p.press("btnPlanOrder");
    QCOMPARE(logCount(f), logsBefore);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ChipRequest").toInt(), 3);
    // One row means only the header: the purchase page got no new rows.
    QCOMPARE(named<StringGrid>(p.w, "astgGuMaeRequest")->rowCount(), 1);

    // A failing insert leaves nothing behind, neither in the tables nor in the purchase page.
    f.env.exec("ALTER TABLE ChipRequest ADD CONSTRAINT ck_plan_test CHECK (buyCode <> 'IC-7805')");
    f.env.dialogs.answerQuestion(true);
    p.press("btnPlanOrder");
    QCOMPARE(f.env.dialogs.errors().size(), 1);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ChipRequest").toInt(), 3);
    QCOMPARE(logCount(f), logsBefore);
    QCOMPARE(codesOf(named<StringGrid>(p.w, "astgGuMaeRequest"), 1), QStringList{});
}

void TestBuildPlan::exportReadBack()
{
    // The export is read back by converting it with LibreOffice, so the case cannot run without
    // it.
    if (sofficePath().isEmpty())
        QSKIP("LibreOffice is not installed");
    BoardFixture f;
    seedPlan(f);
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    p.list("[PBA-A] 메인보드", "10");
    p.list("[PBA-B] 표시보드", "5");
    p.press("btnPlanCalc");
    const QString file = f.env.programDir() + "/소요량.xlsx";
    // The queued answer becomes the path chosen in the save dialog.
    f.env.dialogs.answerSaveFile(file);
    p.press("btnPlanExcel");
    QVERIFY(QFile::exists(file));
    QString error;
    // Converting to CSV as shown keeps the display text, so numbers read back as "1,000" and
    // "2,250".
    const QString csv = convertWithLibreOffice(file, csvAsShownFilter(), f.env.programDir() + "/csv", &error);
    QVERIFY2(!csv.isEmpty(), qPrintable(error));
    const QList<QStringList> lines = readCsv(csv);
    // One CSV line per grid row: header, data rows and the totals row last.
    QCOMPARE(lines.size(), p.plan->rowCount());
    QCOMPARE(lines[0], rowTexts(p.plan, 0));
    // The maker and unit are not given in seedPlan; these are what the fixture stores for the
    // chip. The remark in column 16 is checked separately, by contains.
    QCOMPARE(lines[1].mid(0, 16), (QStringList{"1", "CAP-0100", "칩콘덴서", "100nF", "YAGEO", "REEL", "60", "20", "0",
                                               "15", "35", "25", "1,000", "1,000", "2.25", "2,250"}));
    QVERIFY(lines[1][16].contains("단종"));
    QCOMPARE(lines.last().value(1), QString("합계"));
    // Matches the 5890 total of the same listings in planFigures.
    QCOMPARE(lines.last().value(15), QString("5,890"));
}

void TestBuildPlan::whereUsed_data()
{
    QTest::addColumn<QString>("part");
    // The five cells are grid columns 1 to 5 of each where-used row.
    QTest::addColumn<QStringList>("rows");   // 구분|Code|이름|세트당 수량|경유 PBA

    // P-100 uses CAP-0100 directly 3 times. P-200 uses PBA-A twice, and A holds 2 CAPs, so 4 per
    // set through A. P-300 holds only RES-0001 and is left out.
    QTest::newRow("boards and products, directly and through a board")
        << "CAP-0100"
        << QStringList{"PBA|PBA-A|메인보드|2|", "PBA|PBA-B|표시보드|8|", "제품|P-100|완제품|3|",
                       "제품|P-200|세트제품|4|[PBA-A] 메인보드"};
    QTest::newRow("one board") << "LED-R" << QStringList{"PBA|PBA-B|표시보드|3|"};
    // XTAL-99 is a chip on no board or product, so the grid is empty and the label says there are
    // none.
    QTest::newRow("unused") << "XTAL-99" << QStringList{};
}

void TestBuildPlan::whereUsed()
{
    QFETCH(QString, part);
    QFETCH(QStringList, rows);
    BoardFixture f;
    seedPlan(f);
    f.addChip({.code = "XTAL-99"});
    f.env.exec("INSERT INTO ProductBOM (bomCode, bomName, bomItemCode, bomQtn) VALUES "
               "('P-100', '완제품', 'CAP-0100', 3), ('P-200', '세트제품', 'PBA-A', 2), ('P-300', '다른제품', 'RES-0001', 1)");
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    // The item search controls used below sit on this tab.
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    // Nothing listed yet: the action says what to do first.
    click(w, "btnWhereUsed");
    QCOMPARE(f.env.dialogs.lastText(), QString("사용처를 볼 품목을 먼저 선택하세요."));

    u->edtSearchCode->setText(part);
    QTest::mouseClick(u->btnSearchItem, Qt::LeftButton);
    // The code search must find exactly the one part before it is selected.
    QCOMPARE(w->itemModel()->rowCount(), 1);
    u->dbgAllItem->setCurrentIndex(w->itemModel()->index(0, 0));
    click(w, "btnWhereUsed");
    auto* dialog = w->findChild<WhereUsedDialog*>("dlgWhereUsed");
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->windowTitle().contains(part));
    StringGrid* g = named<StringGrid>(dialog, "stgWhereUsed");
    QStringList got;
    for (int r = 1; r < g->rowCount(); ++r)
        got << QStringList{g->cells(1, r), g->cells(2, r), g->cells(3, r), g->cells(4, r), g->cells(5, r)}.join('|');
    QCOMPARE(got, rows);
    QCOMPARE(named<QLabel>(dialog, "lbeWhereUsed")->text().contains("없습니다"), rows.isEmpty());
    click(dialog, "btnWhereUsedClose");
    // Runs pending deferred deletions, so the check below sees whether closing the dialog disposed
    // of it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w->findChild<WhereUsedDialog*>("dlgWhereUsed"));

    // The board products search lists boards, not parts: nothing to look up.
    f.env.dialogs.clear();
    // After a product search the item list holds boards, so selecting its first row gives the same
    // "select first" message.
    u->edtProductsSearch->setText("PBA-A");
    QTest::mouseClick(u->btnProductsSearch, Qt::LeftButton);
    u->dbgAllItem->setCurrentIndex(w->itemModel()->index(0, 0));
    click(w, "btnWhereUsed");
    QCOMPARE(f.env.dialogs.lastText(), QString("사용처를 볼 품목을 먼저 선택하세요."));
}

void TestBuildPlan::whereUsedFromSearchPanel()
{
    BoardFixture f;
    seedPlan(f);
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    QTest::mouseClick(u->btnBOMItemAdd, Qt::LeftButton);
    u->edtSearchItem->setText("LED");
    QTest::mouseClick(u->btnSearch, Qt::LeftButton);
    // Column 5 of the search grid holds the part code. The cell selected below is column 3 of that
    // row, not the code cell.
    const int row = findRow(u->astgSearch, 5, "LED-R");
    QVERIFY(row > 0);
    u->astgSearch->setCurrentCell(3, row);
    click(w, "btnSearchWhereUsed");
    auto* dialog = w->findChild<WhereUsedDialog*>("dlgWhereUsed");
    QVERIFY(dialog);
    StringGrid* g = named<StringGrid>(dialog, "stgWhereUsed");
    // Header plus one row: LED-R is on PBA-B only, 3 per set. Column 2 holds the board code,
    // column 4 the quantity.
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(g->cells(2, 1), QString("PBA-B"));
    QCOMPARE(g->cells(4, 1), QString("3"));
}

void TestBuildPlan::moqRounding_data()
{
    QTest::addColumn<double>("shortage");
    QTest::addColumn<double>("moq");
    QTest::addColumn<double>("order");

    QTest::newRow("no shortage") << 0.0 << 100.0 << 0.0;
    QTest::newRow("below one MOQ") << 1.0 << 100.0 << 100.0;
    QTest::newRow("exactly two MOQ") << 200.0 << 100.0 << 200.0;
    // 200.5 / 100 = 2.005 steps, rounded up to 3 steps, so 300.
    QTest::newRow("just over") << 200.5 << 100.0 << 300.0;
    QTest::newRow("no MOQ") << 37.0 << 0.0 << 37.0;
    QTest::newRow("negative MOQ is none") << 37.0 << -5.0 << 37.0;
    // 0.1 + 0.2 is a hair above 0.3. That noise must not add a fourth step of 0.1.
    QTest::newRow("fractional MOQ, sums with noise") << 0.1 + 0.2 << 0.1 << 0.3;
    // 0.31 / 0.1 = 3.1 steps, rounded up to 4, so 0.4.
    QTest::newRow("fractional MOQ") << 0.31 << 0.1 << 0.4;
    QTest::newRow("0.3 of MOQ 0.1 is 3 steps") << 0.3 << 0.1 << 0.3;
    QTest::newRow("7 steps of 0.1") << 0.7 << 0.1 << 0.7;
    QTest::newRow("no MOQ, as shown") << 0.1 + 0.2 << 0.0 << 0.3;
    // With no MOQ, a tiny shortage is rounded up to three decimals rather than shown as 0.
    QTest::newRow("below the shown decimals is ordered, not 0") << 0.0004 << 0.0 << 0.001;
    QTest::newRow("1234.567") << 1234.567 << 0.0 << 1234.567;
    // 0.0625 / 0.04 = 1.5625 steps, rounded up to 2, so 0.08.
    QTest::newRow("0.0625 of MOQ 0.04") << 0.0625 << 0.04 << 0.08;
}

void TestBuildPlan::moqRounding()
{
    QFETCH(double, shortage);
    QFETCH(double, moq);
    QFETCH(double, order);
    // Exactly the number the plan shows, so that the request stores no floating-point noise.
    QCOMPARE(roundUpToMoq(shortage, moq), order);
}

// Counts only the requests the plan made, told apart by their remark.
static int planRequests(const BoardFixture& f)
{
    return f.env.scalar("SELECT COUNT(*) FROM ChipRequest WHERE buyRemark = '소요량 계획'").toInt();
}

void TestBuildPlan::orderingTwiceOrdersOnce()
{
    BoardFixture f;
    seedPlan(f);
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    p.list("[PBA-A] 메인보드", "10");
    p.list("[PBA-B] 표시보드", "5");
    p.press("btnPlanCalc");
    f.env.dialogs.answerQuestion(true);
    // A at 10 and B at 5 leave CAP, IC and LED short. RES and XTAL are covered, so 3 requests are
    // made.
    p.press("btnPlanOrder");
    QCOMPARE(f.env.dialogs.lastText(), QString("구매의뢰 3건을 생성했습니다."));
    QCOMPARE(planRequests(f), 3);
    // The board window turns to its purchase page, which shows them.
    QCOMPARE(p.w->ui()->PageControl1->currentWidget(), p.w->ui()->tabGuMeaRequest);
    StringGrid* requests = named<StringGrid>(p.w, "astgGuMaeRequest");
    QVERIFY(requests->isVisible());
    QVERIFY(findRow(requests, 1, "LED-R") > 0);

    // The plan was computed again: the new requests cover what they were made for, nothing is ticked.
    QCOMPARE(figures(p.plan, findRow(p.plan, plan::Code, "CAP-0100")), QString("CAP-0100 60 20 0 1015 1035 0 0 0"));
    QCOMPARE(figures(p.plan, findRow(p.plan, plan::Code, "LED-R")), QString("LED-R 15 5 4 14 15 0 0 0"));
    for (int r = 1; r < p.plan->rowCount(); ++r)
        QVERIFY(!p.plan->getCheckBoxState(0, r));
    // A second press orders nothing more.
    p.w->ui()->PageControl1->setCurrentWidget(p.page);
    p.press("btnPlanOrder");
    QCOMPARE(f.env.dialogs.lastText(), QString("구매의뢰할 품목이 없습니다. 발주수량이 있는 행을 체크하세요."));
    QCOMPARE(planRequests(f), 3);
    // No dialog came up beyond the ones the case prepared for.
    QCOMPARE(f.env.dialogs.unexpected(), 0);
}

void TestBuildPlan::changedListingsClearThePlan_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("sets edited") << "sets";
    QTest::newRow("a board added") << "add";
    QTest::newRow("a board removed") << "remove";
}

void TestBuildPlan::changedListingsClearThePlan()
{
    QFETCH(QString, change);
    BoardFixture f;
    seedPlan(f);
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    p.list("[PBA-A] 메인보드", "10");
    // D at 1 set adds only GHOST-1. The "remove" branch ticks row 2, which is PBA-D.
    p.list("[PBA-D] 시제품보드", "1");
    p.press("btnPlanCalc");
    QVERIFY(findRow(p.plan, plan::Code, "IC-7805") > 0);
    if (change == "sets") {
        typeIntoCell(p.boards, 3, 1, "30");
    } else if (change == "add") {
        p.list("[PBA-B] 표시보드", "5");
    } else {
        clickCheckBox(p.boards, 0, 2);
        p.press("btnPlanDel");
    }
    // The plan computed for other listings is gone until "계산": nothing can be ordered from it.
    QCOMPARE(p.plan->rowCount(), 1);
    QVERIFY(p.page->lines().empty());
    QVERIFY(named<QLabel>(p.page, "lbePlanSummary")->text().contains("계산"));
    p.press("btnPlanOrder");
    QCOMPARE(f.env.dialogs.lastText(), QString("구매의뢰할 품목이 없습니다. 발주수량이 있는 행을 체크하세요."));
    QCOMPARE(planRequests(f), 0);
    if (change == "sets") {
        // Computed again, the order is for the 30 sets.
        p.press("btnPlanCalc");
        // IC-7805 has no stock and no MOQ, so 30 sets × 1 = 30 are ordered.
        QCOMPARE(p.plan->number(plan::Order, findRow(p.plan, plan::Code, "IC-7805")), 30.0);
    }
}

void TestBuildPlan::partsOutsideTheMasterAreNotOrdered()
{
    BoardFixture f;
    seedPlan(f);
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    p.list("[PBA-A] 메인보드", "10");
    p.list("[PBA-D] 시제품보드", "3");
    p.press("btnPlanCalc");
    const int ghost = findRow(p.plan, plan::Code, "GHOST-1");
    QVERIFY(ghost > 0);
    // Short, but not ticked.
    QCOMPARE(p.plan->number(plan::Order, ghost), 6.0);
    QVERIFY(!p.plan->getCheckBoxState(0, ghost));
    QVERIFY(p.plan->getCheckBoxState(0, findRow(p.plan, plan::Code, "IC-7805")));
    // Ticked by the user, it is refused by name; the other ticked part is ordered.
    clickCheckBox(p.plan, 0, ghost);
    f.env.dialogs.answerQuestion(true);
    p.press("btnPlanOrder");
    // The refusal naming GHOST-1 comes first, then the count of requests made for the rest.
    QVERIFY2(f.env.dialogs.messages().size() == 2, qPrintable(f.env.dialogs.texts().join('|')));
    QVERIFY(f.env.dialogs.messages()[0].contains("칩 마스터에 없는 품목은 구매의뢰할 수 없습니다"));
    QVERIFY(f.env.dialogs.messages()[0].contains("GHOST-1"));
    QCOMPARE(f.env.dialogs.lastText(), QString("구매의뢰 1건을 생성했습니다."));
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ChipRequest WHERE buyCode = 'GHOST-1'").toInt(), 0);
    QCOMPARE(f.env.scalar("SELECT buyQtn FROM ChipRequest WHERE buyCode = 'IC-7805'").toInt(), 10);
}

void TestBuildPlan::boardsThatAddNothingAreNamed()
{
    BoardFixture f;
    seedPlan(f);
    // A board whose only line lost its part number, and a line without one on a board with parts.
    f.addBoard("PBA-E", "빈줄보드");
    // An empty code and a blank " " code must both yield no plan row. On PBA-A, that leaves its
    // three real parts.
    f.addLine("PBA-E", "빈줄보드", "", 2);
    f.addLine("PBA-A", "메인보드", " ", 7);
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    p.list("[PBA-A] 메인보드", "1");
    p.list("[PBA-C] 빈보드", "5");
    p.list("[PBA-E] 빈줄보드", "5");
    p.press("btnPlanCalc");
    QVERIFY2(f.env.dialogs.shown().isEmpty(), qPrintable(f.env.dialogs.texts().join('|')));
    // No blank row: A's three parts only.
    QCOMPARE(codesOf(p.plan, plan::Code), (QStringList{"IC-7805", "CAP-0100", "RES-0001"}));
    const QString summary = named<QLabel>(p.page, "lbePlanSummary")->text();
    // The summary names the boards that added no part. A adds three and is not named.
    QVERIFY2(summary.contains("[PBA-C] 빈보드") && summary.contains("[PBA-E] 빈줄보드"), qPrintable(summary));
    QVERIFY(!summary.contains("PBA-A"));
    // The unit of each part is shown.
    QCOMPARE(p.plan->cells(plan::Unit, 1), QString("REEL"));
}

void TestBuildPlan::partlyIssuedRequests()
{
    BoardFixture f;
    // A single part with no MOQ, so the order equals the shortage.
    f.addChip({.code = "RES-0001", .stock = 100.0, .moq = 0.0});
    f.addBoard("PBA-A", "메인보드");
    f.addLine("PBA-A", "메인보드", "RES-0001", 10);
    // 20 requested, 15 of them issued already (the stock shows them gone): 5 still to come out of the stock.
    addIssue(f, {.code = "RES-0001", .quantity = 20.0, .issued = 15.0});
    // Issued more than asked: nothing more to come.
    addIssue(f, {.code = "RES-0001", .quantity = 4.0, .issued = 6.0});
    // What is left to issue is requested minus issued, but not below 0: 5 + 0 + 30 = 35. Needed is
    // 10 × 10 = 100, available 100 − 35 = 65, so 35 are short. The expected 350 is that order at a
    // price of 10.
    addIssue(f, {.code = "RES-0001", .quantity = 30.0});
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    p.list("[PBA-A] 메인보드", "10");
    p.press("btnPlanCalc");
    QCOMPARE(figures(p.plan, 1), QString("RES-0001 100 100 35 0 65 35 35 350"));
}

void TestBuildPlan::discontinuedWords_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("flagged");
    QTest::newRow("단종") << "단종" << true;
    QTest::newRow("Last Time Buy") << "Last Time Buy" << true;
    QTest::newRow("NRND") << "NRND" << true;
    QTest::newRow("Not Recommended for New Designs") << "Not Recommended for New Designs" << true;
    QTest::newRow("End of Life") << "End of Life" << true;
    // "Y" is flagged as a whole word, while "Yellow", which only starts with Y, is not.
    QTest::newRow("단종여부 Y") << "Y" << true;
    QTest::newRow("Active") << "Active" << false;
    QTest::newRow("Yes-like word") << "Yellow" << false;
    QTest::newRow("N") << "N" << false;
}

void TestBuildPlan::discontinuedWords()
{
    QFETCH(QString, status);
    QFETCH(bool, flagged);
    BoardFixture f;
    // With no stock, the one part is short and lands in row 1.
    f.addChip({.code = "IC-1", .stock = 0.0});
    f.env.exec("UPDATE PBAChip SET pbaActivity = ? WHERE pbaCode = 'IC-1'", {status});
    f.addBoard("PBA-A", "메인보드");
    f.addLine("PBA-A", "메인보드", "IC-1", 1);
    PlanPage p = openPlan(f);
    QVERIFY(p.page);
    p.list("[PBA-A] 메인보드", "1");
    p.press("btnPlanCalc");
    QCOMPARE(p.plan->cells(plan::Remark, 1).contains("단종"), flagged);
}

// QTEST_MAIN makes the application and runs every private slot. The .moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestBuildPlan)
#include "test_build_plan.moc"
