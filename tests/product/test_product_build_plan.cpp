// The product window's page "소요량 계획" against the real server: the plan of listed products over the ERP items
// (stock and prices stored as the ERP gives them), the item requests it counts, and "사용처" of an item.
#include "ProductFixture.h"

#include "board/ItemSearchPanel.h"
#include "platform/Formats.h"
#include "requests/BuildPlanPage.h"
#include "requests/WhereUsedDialog.h"

#include <QAbstractButton>
#include <QLabel>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::requests;

namespace {

void seedPlan(ProductFixture& f)
{
    f.addItem({.code = "BOLT-M3", .name = "볼트", .inPrice = "12.5", .stock = 100.0});
    f.addItem({.code = "NUT-M3", .name = "너트", .inPrice = "1,200", .stock = 1.0});
    f.addItem({.code = "CASE-01", .name = "케이스", .inPrice = "5000", .stock = 0.0});
    f.addItem({.code = "LABEL", .name = "라벨", .inPrice = "견적", .stock = 3.5});
    f.addItem({.code = "P-A", .name = "제어기", .inPrice = "30000", .stock = 2.0});
    f.addProduct("P-A", "제어기");
    f.addProduct("P-B", "표시기");
    f.addLine("P-A", "제어기", "BOLT-M3", 4);
    f.addLine("P-A", "제어기", "NUT-M3", 0.5);
    f.addLine("P-A", "제어기", "CASE-01", 1);
    f.addLine("P-B", "표시기", "BOLT-M3", 2);
    f.addLine("P-B", "표시기", "LABEL", 1.5);
    // A product built into another: listed both ways, it is needed once per listing, never exploded.
    f.addLine("P-B", "표시기", "P-A", 1);
    f.env.exec("INSERT INTO ItemBulChul (bulCode, bulName, bulQtn, bulDate, bulComplete) VALUES "
               "('BOLT-M3', '볼트', 30, CURDATE(), 0), ('BOLT-M3', '볼트', 99, CURDATE(), 1)");
    f.env.exec("INSERT INTO ItemRequest (buyCode, buyName, buyQtn, buyDate, buyComplete) VALUES "
               "('NUT-M3', '너트', 2.5, CURDATE(), 0), ('NUT-M3', '너트', 100, CURDATE(), 1), "
               "('LABEL', '라벨', 1, CURDATE(), NULL)");
}

QString figures(const StringGrid* g, int row)
{
    QStringList out{g->cells(plan::Code, row)};
    for (int c : {plan::Needed, plan::Stock, plan::OpenIssues, plan::OpenPurchases, plan::Available, plan::Shortage,
                  plan::Order, plan::Amount})
        out << QString::number(g->number(c, row), 'g', 12);
    return out.join(' ');
}

template <class T = QWidget>
T* named(const QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

void press(const QWidget* w, const char* name)
{
    auto* b = named<QAbstractButton>(w, name);
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

QStringList whereRows(const QWidget* w)
{
    auto* dialog = w->findChild<WhereUsedDialog*>("dlgWhereUsed");
    if (!dialog)
        return {"(no dialog)"};
    StringGrid* g = named<StringGrid>(dialog, "stgWhereUsed");
    QStringList got;
    for (int r = 1; r < g->rowCount(); ++r)
        got << QStringList{g->cells(1, r), g->cells(2, r), g->cells(3, r), g->cells(4, r), g->cells(5, r)}.join('|');
    delete dialog;
    return got;
}

} // namespace

class TestProductBuildPlan : public QObject
{
    Q_OBJECT
private slots:
    void plan_data();
    void plan();
    void whereUsed();
    void purchaseRequests();
    void roundingNoiseIsNoShortage();
    void orderIsStoredAsShown_data();
    void orderIsStoredAsShown();
    void erpMasterNumbers();
};

void TestProductBuildPlan::plan_data()
{
    QTest::addColumn<QStringList>("listings");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<double>("total");

    QTest::newRow("two products, one built into the other")
        << QStringList{"[P-A] 제어기=10", "[P-B] 표시기=3"}
        << QStringList{// no stock: all of it; price "5000"
                       "CASE-01 10 0 0 0 0 10 10 50000",
                       // 0.5 × 10 against 1 + 2.5 on order (the completed 100 not counted): 1.5 ordered as it is,
                       // the price stored as "1,200"
                       "NUT-M3 5 1 0 2.5 3.5 1.5 1.5 1800",
                       // P-B holds P-A once: 3, against a stock of 2
                       "P-A 3 2 0 0 2 1 1 30000",
                       // 4 × 10 + 2 × 3 against 100 − 30 open issues
                       "BOLT-M3 46 100 30 0 70 0 0 0",
                       // 1.5 × 3 = 4.5 against 3.5 + 1 on order: exactly enough; a price that is a word counts 0
                       "LABEL 4.5 3.5 0 1 4.5 0 0 0"}
        << 81800.0;
    QTest::newRow("a product listed twice")
        << QStringList{"[P-B] 표시기=1", "[P-B] 표시기=1"}
        << QStringList{"BOLT-M3 4 100 30 0 70 0 0 0", "LABEL 3 3.5 0 1 4.5 0 0 0", "P-A 2 2 0 0 2 0 0 0"} << 0.0;
}

void TestProductBuildPlan::plan()
{
    QFETCH(QStringList, listings);
    QFETCH(QStringList, rows);
    QFETCH(double, total);
    ProductFixture f;
    seedPlan(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    auto* page = named<BuildPlanPage>(w, "tabBuildPlan");
    QVERIFY(page);
    QCOMPARE(page, w->planPage());
    w->ui()->PageControl1->setCurrentWidget(page);
    QCOMPARE(w->ui()->PageControl1->tabText(w->ui()->PageControl1->indexOf(page)), QString("소요량 계획"));
    QVERIFY(named<QLabel>(page, "lbePlanHelp")->text().contains("목록마다 한 번씩 합산"));
    StringGrid* boards = named<StringGrid>(page, "stgPlanBoards");
    StringGrid* g = named<StringGrid>(page, "stgPlan");
    QCOMPARE(g->cells(plan::Code, 0), QString("Code"));
    QCOMPARE(g->cells(plan::Maker, 0), QString("거래처"));
    QCOMPARE(boards->cells(2, 0), QString("제품명"));

    QListWidget* list = w->ui()->lsbProductBOM;
    for (const QString& l : listings) {
        clickEntry(list, entryRow(list, l.section('=', 0, 0)));
        press(page, "btnPlanAdd");
        typeIntoCell(boards, 3, boards->rowCount() - 1, l.section('=', 1));
    }
    const int logs = f.env.scalar("SELECT COUNT(*) FROM Logging").toInt();
    press(page, "btnPlanCalc");
    QVERIFY2(f.env.dialogs.shown().isEmpty(), qPrintable(f.env.dialogs.texts().join('|')));
    QStringList got;
    for (int r = 1; r < g->rowCount(); ++r)
        if (!g->isTotalsRow(r))
            got << figures(g, r);
    QCOMPARE(got, rows);
    QCOMPARE(g->number(plan::Amount, g->rowCount() - 1), total);
    // ERP items have no MOQ.
    QCOMPARE(g->cells(plan::Moq, 1), QString());
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM Logging").toInt(), logs);
}

void TestProductBuildPlan::whereUsed()
{
    ProductFixture f;
    seedPlan(f);
    // A chip part number that is also an ERP item code: the boards show too.
    f.env.exec("INSERT INTO PBABOM (bomCode, bomName, bomItemCode, bomQtn) VALUES ('PBA-X', '구동보드', 'BOLT-M3', 6)");
    TfProducts* w = f.open();
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    u->PageControl1->setCurrentWidget(u->TabSheet2);

    // ERP items on the item page.
    u->edtSearchCode->setText("BOLT-M3");
    QTest::mouseClick(u->btnSearchItem, Qt::LeftButton);
    u->astgAllItem->setCurrentCell(1, 1);
    press(w, "btnWhereUsed");
    QCOMPARE(whereRows(w), (QStringList{"PBA|PBA-X|구동보드|6|", "제품|P-A|제어기|4|", "제품|P-B|표시기|2|"}));

    // Products on the item page: a product built into another.
    u->edtProductsSearch->setText("P-A");
    QTest::mouseClick(u->btnProductsSearch, Qt::LeftButton);
    u->astgAllItem->setCurrentCell(3, findRow(u->astgAllItem, 2, "P-A"));
    press(w, "btnWhereUsed");
    QCOMPARE(whereRows(w), (QStringList{"제품|P-B|표시기|1|"}));

    // The search panel.
    w->searchPanel()->showPanel();
    w->Search2("NUT");
    const int row = findRow(u->astgSearch, 3, "NUT-M3");
    QVERIFY(row > 0);
    u->astgSearch->setCurrentCell(4, row);
    press(w, "btnSearchWhereUsed");
    QCOMPARE(whereRows(w), (QStringList{"제품|P-A|제어기|0.5|"}));

    // Nothing chosen: said, no dialog.
    u->astgSearch->setCurrentCell(-1, -1);
    w->searchPanel()->close();
    w->Search2("없는품목");
    press(w, "btnSearchWhereUsed");
    QCOMPARE(f.env.dialogs.lastText(), QString("사용처를 볼 품목을 먼저 선택하세요."));
    QVERIFY(!w->findChild<WhereUsedDialog*>("dlgWhereUsed"));
}

void TestProductBuildPlan::purchaseRequests()
{
    ProductFixture f;
    seedPlan(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    auto* page = w->planPage();
    w->ui()->PageControl1->setCurrentWidget(page);
    StringGrid* boards = named<StringGrid>(page, "stgPlanBoards");
    StringGrid* g = named<StringGrid>(page, "stgPlan");
    QListWidget* list = w->ui()->lsbProductBOM;
    clickEntry(list, entryRow(list, "[P-A] 제어기"));
    press(page, "btnPlanAdd");
    typeIntoCell(boards, 3, 1, "10");
    clickEntry(list, entryRow(list, "[P-B] 표시기"));
    press(page, "btnPlanAdd");
    typeIntoCell(boards, 3, 2, "3");
    press(page, "btnPlanCalc");
    // CASE-01, NUT-M3 and P-A are short and ticked; P-A is left out.
    clickCheckBox(g, 0, findRow(g, plan::Code, "P-A"));
    const int logs = f.env.scalar("SELECT COUNT(*) FROM Logging").toInt();
    f.env.dialogs.answerQuestion(true);
    press(page, "btnPlanOrder");
    QCOMPARE(f.env.dialogs.lastText(), QString("구매의뢰 2건을 생성했습니다."));

    const QList<QVariantList> rows = f.env.rows(
        "SELECT buyCode, buyName, buyQtn, buyComplete, buyRemark FROM ItemRequest WHERE buyRemark = '소요량 계획' "
        "ORDER BY buyCode");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], (QVariantList{"CASE-01", "케이스", 10.0, 0, "소요량 계획"}));
    // The fractional shortage is ordered as it is.
    QCOMPARE(rows[1], (QVariantList{"NUT-M3", "너트", 1.5, 0, "소요량 계획"}));
    const QList<QVariantList> logRows =
        f.env.rows("SELECT logQuery FROM Logging ORDER BY logNo");
    QCOMPARE(logRows.size() - logs, 2);
    for (int i = logs; i < logRows.size(); ++i)
        QVERIFY(logRows[i][0].toString().startsWith("insert into ItemRequest"));
    // The window turns to its purchase page, which lists them.
    QCOMPARE(w->ui()->PageControl1->currentWidget(), w->ui()->tabGuMeaRequest);
    StringGrid* requests = named<StringGrid>(w->ui()->tabGuMeaRequest, "astgGuMaeRequest");
    QVERIFY(requests);
    QVERIFY(findRow(requests, 1, "CASE-01") > 0);
    QVERIFY(findRow(requests, 1, "NUT-M3") > 0);

    // Back on the plan, computed again: only P-A, left out before, is still short; a second order makes its one
    // request and nothing twice.
    w->ui()->PageControl1->setCurrentWidget(page);
    QCOMPARE(figures(g, 1), QString("P-A 3 2 0 0 2 1 1 30000"));
    QCOMPARE(figures(g, findRow(g, plan::Code, "NUT-M3")), QString("NUT-M3 5 1 0 4 5 0 0 0"));
    f.env.dialogs.answerQuestion(true);
    press(page, "btnPlanOrder");
    QCOMPARE(f.env.dialogs.lastText(), QString("구매의뢰 1건을 생성했습니다."));
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemRequest WHERE buyRemark = '소요량 계획'").toInt(), 3);
    w->ui()->PageControl1->setCurrentWidget(page);
    press(page, "btnPlanOrder");
    QCOMPARE(f.env.dialogs.lastText(), QString("구매의뢰할 품목이 없습니다. 발주수량이 있는 행을 체크하세요."));
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemRequest WHERE buyRemark = '소요량 계획'").toInt(), 3);
}

// Lists `entry` with `sets` on the plan page and computes the plan.
static void planFor(TfProducts* w, const QString& entry, const QString& sets)
{
    auto* page = w->planPage();
    w->ui()->PageControl1->setCurrentWidget(page);
    StringGrid* boards = named<StringGrid>(page, "stgPlanBoards");
    QListWidget* list = w->ui()->lsbProductBOM;
    clickEntry(list, entryRow(list, entry));
    press(page, "btnPlanAdd");
    typeIntoCell(boards, 3, boards->rowCount() - 1, sets);
    press(page, "btnPlanCalc");
}

void TestProductBuildPlan::roundingNoiseIsNoShortage()
{
    ProductFixture f;
    // 0.2 per set × 3 sets summed in binary is 0.6000000000000001: against a stock of 0.6 nothing is missing.
    f.addItem({.code = "WIRE", .name = "전선", .inPrice = "10", .stock = 0.6});
    f.addProduct("P-W", "배선품");
    f.addLine("P-W", "배선품", "WIRE", 0.2);
    TfProducts* w = f.open();
    QVERIFY(w);
    planFor(w, "[P-W] 배선품", "3");
    StringGrid* g = named<StringGrid>(w->planPage(), "stgPlan");
    QCOMPARE(g->cells(plan::Shortage, 1), QString("0"));
    QCOMPARE(g->number(plan::Order, 1), 0.0);
    QVERIFY(!g->getCheckBoxState(0, 1));
    // Even ticked by hand there is nothing to order.
    clickCheckBox(g, 0, 1);
    press(w->planPage(), "btnPlanOrder");
    QCOMPARE(f.env.dialogs.lastText(), QString("구매의뢰할 품목이 없습니다. 발주수량이 있는 행을 체크하세요."));
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemRequest").toInt(), 0);
}

void TestProductBuildPlan::orderIsStoredAsShown_data()
{
    QTest::addColumn<double>("perSet");
    QTest::addColumn<QString>("sets");
    QTest::addColumn<QString>("moq");      // MIN_QTY as the ERP keeps it
    QTest::addColumn<QString>("shown");    // 발주수량 on the plan
    QTest::addColumn<double>("stored");    // ItemRequest.buyQtn

    // 0.1 × 3 sums to 0.30000000000000004: ordered and stored as the 0.3 shown, 3 steps of 0.1, not 4.
    QTest::newRow("0.1 × 3, MOQ 0.1") << 0.1 << "3" << "0.1" << "0.3" << 0.3;
    QTest::newRow("0.1 × 3, no MOQ") << 0.1 << "3" << "" << "0.3" << 0.3;
    QTest::newRow("0.0625 × 3, MOQ 0.04") << 0.0625 << "3" << "0.04" << "0.2" << 0.2;
    QTest::newRow("1234.567 × 1") << 1234.567 << "1" << "" << "1,234.567" << 1234.567;
    // Below the decimals shown: one step of the last one, never an order of 0.
    QTest::newRow("1e-7 × 3") << 1e-7 << "3" << "" << "0.001" << 0.001;
}

void TestProductBuildPlan::orderIsStoredAsShown()
{
    QFETCH(double, perSet);
    QFETCH(QString, sets);
    QFETCH(QString, moq);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    ProductFixture f;
    f.addItem({.code = "WIRE", .name = "전선", .inPrice = "10", .stock = 0.0});
    if (!moq.isEmpty())
        f.env.exec("UPDATE ECOUNTItem SET MIN_QTY = ? WHERE PROD_CD = 'WIRE'", {moq});
    f.addProduct("P-W", "배선품");
    f.addLine("P-W", "배선품", "WIRE", perSet);
    TfProducts* w = f.open();
    QVERIFY(w);
    planFor(w, "[P-W] 배선품", sets);
    StringGrid* g = named<StringGrid>(w->planPage(), "stgPlan");
    QCOMPARE(g->cells(plan::Order, 1), shown);
    QCOMPARE(g->number(plan::Order, 1), stored);
    QVERIFY(g->getCheckBoxState(0, 1));
    f.env.dialogs.answerQuestion(true);
    press(w->planPage(), "btnPlanOrder");
    QCOMPARE(f.env.rows("SELECT buyQtn FROM ItemRequest"), (QList<QVariantList>{{stored}}));
}

void TestProductBuildPlan::erpMasterNumbers()
{
    ProductFixture f;
    // The ERP's minimum order quantity is the MOQ when it is a positive number; a word or 0 is none.
    f.addItem({.code = "BOLT", .name = "볼트", .inPrice = "900", .stock = 0.0});
    f.env.exec("UPDATE ECOUNTItem SET MIN_QTY = '1,000' WHERE PROD_CD = 'BOLT'");
    // Two copies of one item: the larger price as a number ("1,200" over "900"), not as a text.
    f.addItem({.code = "BOLT", .name = "볼트", .inPrice = "1,200", .stock = 0.0});
    f.addItem({.code = "NUT", .name = "너트", .inPrice = "5", .stock = 0.0});
    f.env.exec("UPDATE ECOUNTItem SET MIN_QTY = '협의' WHERE PROD_CD = 'NUT'");
    f.addItem({.code = "WASHER", .name = "와셔", .inPrice = "1", .stock = 0.0});
    f.env.exec("UPDATE ECOUNTItem SET MIN_QTY = '0' WHERE PROD_CD = 'WASHER'");
    f.addProduct("P-1", "조립품");
    f.addLine("P-1", "조립품", "BOLT", 2);
    f.addLine("P-1", "조립품", "NUT", 3);
    f.addLine("P-1", "조립품", "WASHER", 1);
    TfProducts* w = f.open();
    QVERIFY(w);
    planFor(w, "[P-1] 조립품", "5");
    StringGrid* g = named<StringGrid>(w->planPage(), "stgPlan");
    const int bolt = findRow(g, plan::Code, "BOLT"), nut = findRow(g, plan::Code, "NUT"),
              washer = findRow(g, plan::Code, "WASHER");
    QVERIFY(bolt > 0 && nut > 0 && washer > 0);
    QCOMPARE(figures(g, bolt), QString("BOLT 10 0 0 0 0 10 1000 1200000"));
    QCOMPARE(g->cells(plan::Moq, bolt), QString("1,000"));
    QCOMPARE(g->number(plan::Price, bolt), 1200.0);
    QCOMPARE(figures(g, nut), QString("NUT 15 0 0 0 0 15 15 75"));
    QCOMPARE(figures(g, washer), QString("WASHER 5 0 0 0 0 5 5 5"));
    QCOMPARE(g->cells(plan::Unit, bolt), QString("EA"));
}

QTEST_MAIN(TestProductBuildPlan)
#include "test_product_build_plan.moc"
