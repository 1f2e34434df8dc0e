// Two users on one server, the second one a connection of its own: Enter in 현재고 of the product window's BOM
// page never writes back a stock loaded earlier. Untouched, the stored stock stays (another user's booking
// survives); typed over a stock that changed since the row was shown, the save is refused naming the row; typed
// while nothing changed, it is stored; and an item the other user is still saving is met with a short wait and
// one Korean message.
#include "ProductFixture.h"

#include "data/SaveConflicts.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

using namespace tarn;
using namespace tarn::test;

namespace {

constexpr int kStockCol = 8;

struct Bom
{
    TfProducts* w = nullptr;
    StringGrid* g = nullptr;
    int row = -1;
};

Bom openBom(ProductFixture& f)
{
    f.addItem({.code = "ITEM-S", .name = "부품", .inPrice = "100", .stock = 40.0});
    f.addItem({.code = "ITEM-T", .name = "다른 부품", .inPrice = "10", .stock = 5.0});
    f.addProduct("P-S", "재고 제품");
    f.addLine("P-S", "재고 제품", "ITEM-S", 2);
    f.addLine("P-S", "재고 제품", "ITEM-T", 1);
    Bom b;
    b.w = f.open();
    if (!b.w)
        return b;
    selectEntries(b.w->ui()->lsbProductBOM, {"[P-S] 재고 제품"});
    b.g = bomUi(b.w)->stgBOM2;
    b.row = findRow(b.g, 2, "ITEM-S");
    return b;
}

double stock(const ProductFixture& f, const QString& code = "ITEM-S")
{
    return f.env.scalar("SELECT BAL_QTY FROM ECOUNTItem WHERE PROD_CD = ?", {code}).toDouble();
}

void otherUser(const ProductFixture& f, const QString& sql)
{
    QSqlQuery q(f.env.db());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
}

} // namespace

class TestConcurrentStock : public QObject
{
    Q_OBJECT
private slots:
    void enterInTheStock_data();
    void enterInTheStock();
    void itemHeldByTheOtherUser();
};

void TestConcurrentStock::enterInTheStock_data()
{
    QTest::addColumn<bool>("otherBooks");   // the other user books 10 out after the row was shown
    QTest::addColumn<QString>("typed");     // empty: Enter on the untouched cell
    QTest::addColumn<double>("stored");
    QTest::addColumn<bool>("refused");

    QTest::newRow("untouched keeps the other user's booking") << true << "" << 30.0 << false;
    QTest::newRow("untouched, nothing changed") << false << "" << 40.0 << false;
    QTest::newRow("typed over a changed stock is refused") << true << "45" << 30.0 << true;
    QTest::newRow("typed over the stock shown is stored") << false << "1,234" << 1234.0 << false;
    QTest::newRow("typed negative over the stock shown") << false << "-3" << -3.0 << false;
}

void TestConcurrentStock::enterInTheStock()
{
    QFETCH(bool, otherBooks);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(bool, refused);
    ProductFixture f;
    Bom b = openBom(f);
    QVERIFY(b.row > 0);
    QCOMPARE(b.g->cells(kStockCol, b.row), QString("40"));
    if (otherBooks)
        otherUser(f, "UPDATE ECOUNTItem SET BAL_QTY = BAL_QTY - 10 WHERE PROD_CD = 'ITEM-S'");
    const int logs = f.logCount();
    f.env.dialogs.answerQuestion(true);
    typeIntoCell(b.g, kStockCol, b.row, typed.isEmpty() ? b.g->cells(kStockCol, b.row) : typed);

    QCOMPARE(stock(f), stored);
    QCOMPARE(stock(f, "ITEM-T"), 5.0);
    QCOMPARE(f.env.dialogs.errors(), QStringList{});
    const QStringList messages = f.env.dialogs.messages();
    if (refused) {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains("ITEM-S") && messages[0].contains("행 " + QString::number(b.row)) &&
                     messages[0].contains("40") && messages[0].contains("30") &&
                     messages[0].contains("저장하지 않았습니다"),
                 qPrintable(messages[0]));
        QCOMPARE(f.logCount(), logs);
    } else {
        QCOMPARE(messages, QStringList{});
        QCOMPARE(f.logCount(), logs + (typed.isEmpty() ? 0 : 1));
        // The page shows what is stored now.
        const int row = findRow(b.g, 2, "ITEM-S");
        QCOMPARE(b.g->number(kStockCol, row), stored);
    }
}

// The other user's save of the item has not ended: a few seconds, one Korean message, nothing stored, the
// session's own lock wait back; once the other user is done, the same Enter stores the stock.
void TestConcurrentStock::itemHeldByTheOtherUser()
{
    ProductFixture f;
    Bom b = openBom(f);
    QVERIFY(b.row > 0);
    const int lockWait = f.env.programLockWait();
    QSqlDatabase db = f.env.db();
    QVERIFY(db.transaction());
    otherUser(f, "UPDATE ECOUNTItem SET REMARKS = '저장 중' WHERE PROD_CD = 'ITEM-S'");
    QElapsedTimer clock;
    clock.start();
    f.env.dialogs.answerQuestion(true);
    typeIntoCell(b.g, kStockCol, b.row, "45");
    const qint64 waited = clock.elapsed();
    QVERIFY(db.rollback());

    QVERIFY2(waited < 10000, qPrintable(QString::number(waited)));
    QCOMPARE(f.env.dialogs.errors(), QStringList{lockConflictMessage()});
    QCOMPARE(stock(f), 40.0);
    QCOMPARE(f.env.programLockWait(), lockWait);

    f.env.dialogs.clear();
    f.env.dialogs.answerQuestion(true);
    typeIntoCell(b.g, kStockCol, b.row, "46");
    QCOMPARE(f.env.dialogs.errors(), QStringList{});
    QCOMPARE(stock(f), 46.0);
}

QTEST_MAIN(TestConcurrentStock)
#include "test_concurrent_stock.moc"
