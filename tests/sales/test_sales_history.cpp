// "이력" of the sales window's price records against the real server: prices edited through the window, then
// the history of the item price row, of the item's tiers and of its customer prices opened by button and by
// context menu, newest first, each found by the item's code and name as the statements bound them (never by
// text: "P1" is not "P10").
#include "SalesFixture.h"
#include "sales/PriceGrids.h"
#include "sales/SalesPricePage.h"
#include "tools/HistoryDialog.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace tarn;
using namespace tarn::test;

namespace {

void click(const QWidget* w, const char* name)
{
    auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QVERIFY2(b->text() == QString("이력"), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The open history dialog, its rows as "작업|내용"; the dialog is closed and deleted afterwards.
QStringList historyLines(TfSales* w, QString* title = nullptr)
{
    auto* d = w->findChild<HistoryDialog*>("dlgHistory");
    if (!d)
        return {"(no dialog)"};
    QStringList out;
    for (int r = 1; r < d->grid()->rowCount(); ++r)
        out << d->grid()->cells(3, r) + "|" + d->grid()->cells(4, r);
    if (title)
        *title = d->windowTitle();
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

// Right-click in a grid and choose "이력" in the menu that opens.
void historyFromMenu(StringGrid* grid)
{
    bool chosen = false;
    WhenReady pick([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
                   [&chosen] {
                       auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                       const QList<QAction*> actions = menu->actions();
                       if (actions.size() == 1 && actions.first()->text() == QString("이력")) {
                           chosen = true;
                           menu->setActiveAction(actions.first());
                       }
                       QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
                   });
    emit grid->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(chosen);
}

QString priceUpdate(const QString& code, const QString& name, const QString& standard, const QString& minimum,
                    const QString& overseas)
{
    return "수정 ItemPrice|ItemName=" + name + ", ItemJaeRyoBi=0, ItemInGunBi=0, ItemWonGa=0, ItemPyoJunPanGa="
           + standard + ", ItemMinPanGa=" + minimum + ", ItemDollarPanGa=" + overseas
           + ", ItemDollarAgent=0, ItemPriceRemark= / 조건: ItemCode=" + code;
}

} // namespace

class TestSalesHistory : public QObject
{
    Q_OBJECT
private slots:
    void itemPriceRowHistory();
    void tierAndCustomerHistory();
};

void TestSalesHistory::itemPriceRowHistory()
{
    SalesFixture f;
    f.addItem({.code = "P1", .name = "제품일"});
    f.addItem({.code = "P10", .name = "제품십"});
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    f.listAll(w);
    StringGrid* g = u->astgItemPrice;

    // Two edits of P1 and one of P10, each saved by Enter in the row.
    f.select(w, {"[P1] 제품일"});
    typeIntoCell(g, sales::ipStandard, 1, "0.0625");
    typeIntoCell(g, sales::ipMinimum, 1, "1234.567");
    f.select(w, {"[P10] 제품십"});
    typeIntoCell(g, sales::ipOverseas, 1, "0.04");
    QCOMPARE(f.env.scalar("SELECT ItemMinPanGa FROM ItemPrice WHERE ItemCode = 'P1'").toDouble(), 1234.567);

    f.select(w, {"[P1] 제품일"});
    click(w, "btnItemPriceHistory");
    QString title;
    QCOMPARE(historyLines(w, &title), (QStringList{priceUpdate("P1", "제품일", "0.0625", "1234.567", "0"),
                                                   priceUpdate("P1", "제품일", "0.0625", "0", "0")}));
    QCOMPARE(title, QString("이력 - 가격 [P1] 제품일"));

    // The context menu of the row asks about the same record; P10 has only its own edit.
    f.select(w, {"[P10] 제품십"});
    historyFromMenu(g);
    QCOMPARE(historyLines(w), QStringList{priceUpdate("P10", "제품십", "0", "0", "0.04")});

    // Deleted through "1개씩 삭제": the deletion is the newest row of its history.
    f.env.dialogs.answerQuestion(true);
    f.env.dialogs.answerInput(kPassword);
    QTest::mouseClick(u->btnBOMDel, Qt::LeftButton);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemPrice WHERE ItemCode = 'P10'").toInt(), 0);
    // The row still shows the deleted item.
    QCOMPARE(g->cells(sales::ipCode, 1), QString("P10"));
    click(w, "btnItemPriceHistory");
    QCOMPARE(historyLines(w), (QStringList{"삭제 ItemPrice|조건: ItemCode=P10, ItemName=제품십",
                                           priceUpdate("P10", "제품십", "0", "0", "0.04")}));
    QCOMPARE(f.env.dialogs.unexpected(), 0);
    QVERIFY(f.env.dialogs.errors().isEmpty());
}

void TestSalesHistory::tierAndCustomerHistory()
{
    SalesFixture f;
    f.addItem({.code = "P1", .name = "제품일"});
    f.addItem({.code = "P10", .name = "제품십"});
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    f.listAll(w);

    // Nothing chosen yet: the tier history says what to choose first.
    click(w, "btnMOQPriceHistory");
    QCOMPARE(f.env.dialogs.lastText(), QString("이력을 볼 항목을 먼저 선택하세요."));
    QVERIFY(!w->findChild<HistoryDialog*>("dlgHistory"));

    StringGrid* tiers = u->asgPoly;
    StringGrid* customers = u->astgCompanyPrice;
    // Each item gets a tier and a customer price; P1's tier is edited twice.
    f.select(w, {"[P10] 제품십"});
    typeIntoCell(tiers, sales::tierQuantity, 1, "100");
    typeIntoCell(tiers, sales::tierTarget, 1, "7");
    QTest::mouseClick(u->btnMOQPriceSave, Qt::LeftButton);
    customers->setCells(sales::cusCustomer, 1, "가나상사");
    customers->setCells(sales::cusFirstPrice, 1, "80,000");
    QTest::mouseClick(u->btnCustomerPriceSave, Qt::LeftButton);
    f.select(w, {"[P1] 제품일"});
    typeIntoCell(tiers, sales::tierQuantity, 1, "100");
    typeIntoCell(tiers, sales::tierTarget, 1, "0.04");
    QTest::mouseClick(u->btnMOQPriceSave, Qt::LeftButton);
    typeIntoCell(tiers, sales::tierTarget, 1, "1234.567");
    QTest::mouseClick(u->btnMOQPriceSave, Qt::LeftButton);
    customers->setCells(sales::cusCustomer, 1, "가나상사");
    customers->setCells(sales::cusFirstPrice, 1, "90,000/ MOQ 1000개 이상");
    QTest::mouseClick(u->btnCustomerPriceSave, Qt::LeftButton);
    f.select(w, {"[P10] 제품십"});
    f.select(w, {"[P1] 제품일"});
    QCOMPARE(tiers->cells(sales::tierTarget, 1), QString("1,234.57"));

    historyFromMenu(tiers);
    QString title;
    QCOMPARE(historyLines(w, &title),
             (QStringList{"수정 ItemMOQPrice|PriceWon=0, ImsiPriceWon=1234.567, PriceDollar=0, Remark= / 조건: "
                          "proCode=P1, MOQ=100",
                          "추가 ItemMOQPrice|proCode=P1, proName=제품일, MOQ=100, PriceWon=0, ImsiPriceWon=0.04, "
                          "PriceDollar=0, Remark="}));
    QCOMPARE(title, QString("이력 - MOQ가격 [P1] 제품일"));
    click(w, "btnMOQPriceHistory");
    QCOMPARE(historyLines(w).size(), 2);

    click(w, "btnCustomerPriceHistory");
    const QStringList rows = historyLines(w, &title);
    QCOMPARE(title, QString("이력 - 업체별가격 [P1] 제품일"));
    QCOMPARE(rows.size(), 1);
    // A price holding a comma makes the logged value list ambiguous: the row shows it as logged.
    QVERIFY2(rows[0].startsWith("추가 ItemCustomerPrice|P1,제품일,가나상사,90,000/ MOQ 1000개 이상,,,,,,,,,,"),
             qPrintable(rows[0]));
    historyFromMenu(customers);
    QCOMPARE(historyLines(w), rows);
    QCOMPARE(f.env.dialogs.unexpected(), 0);
    QVERIFY(f.env.dialogs.errors().isEmpty());
}

QTEST_MAIN(TestSalesHistory)
#include "test_sales_history.moc"
