// "이력" and "BOM 비교" of the product window against the real server: a product BOM line's history by its keys
// (an item code that is a prefix of another's never matches it), and two stored BOMs compared as numbers.
#include "ProductFixture.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "product/ProductBomPaste.h"
#include "product/ProductGridFill.h"
#include "product/ProductStatements.h"
#include "requests/BomCompare.h"
#include "tools/HistoryDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace tarn;
using namespace tarn::test;

namespace {

// Runs `sql` through the application's own Query on the shared DataModule, binding each name in
// `names` to the value at the same index, then records it with Logging, so the history dialog
// later finds the statement as if the window had written it. `values` needs at least as many
// entries as `names`; extra values are ignored.
void runLogged(const QString& sql, const QStringList& names, const QVariantList& values)
{
    Query q(nullptr, DataModule::instance());
    q.add(sql);
    for (qsizetype i = 0; i < names.size(); ++i)
        q.paramByName(names[i]).setValue(values[i]);
    q.execSql();
    Logging(q, QString());
}

// Finds the button by object name anywhere below `w` and clicks it. A missing button fails the
// test through QVERIFY2 with the name as message, which returns only from this helper, so the
// caller goes on and fails at its own next check.
void clickNamed(const QWidget* w, const char* name)
{
    auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Reads every data row of `g` as the chosen columns joined by '|', in the order given. Row 0 is
// the header, so r starts at 1, and cells takes the column first. With cols {3, 4} a history row
// becomes "수정 ProductBOM|bomType=...".
QStringList gridLines(const StringGrid* g, const QList<int>& cols)
{
    QStringList out;
    for (int r = 1; r < g->rowCount(); ++r) {
        QStringList cells;
        for (int c : cols)
            cells << g->cells(c, r);
        out << cells.join('|');
    }
    return out;
}

} // namespace

// Each slot builds its own ProductFixture, so no test sees rows written by another.
class TestProductHistory : public QObject
{
    Q_OBJECT

private slots:
    void bomLineHistoryAndCompare();
    void pastedBomComparedBeforeTheImport();
    void purchaseRequestRowHistory();
};

// Q1 is a prefix of Q10 and both products hold both items. The Q1 history of P-1 must therefore
// leave out the P-1/Q10 insert and every P-2 row, even though their text contains "Q1".
void TestProductHistory::bomLineHistoryAndCompare()
{
    ProductFixture f;
    f.addItem({.code = "Q1", .name = "볼트"});
    f.addItem({.code = "Q10", .name = "너트"});
    f.addProduct("P-1", "제품일");
    f.addProduct("P-2", "제품이");
    // Insert parameters P1..P6 are product code, product name, type, item code, quantity and
    // remark, in the order the "추가" history line lists them.
    const QStringList insertNames{"P1", "P2", "P3", "P4", "P5", "P6"};
    runLogged(product::kBomLineInsert, insertNames, {"P-1", "제품일", "부품", "Q1", 0.25, ""});
    runLogged(product::kBomLineInsert, insertNames, {"P-1", "제품일", "부품", "Q10", 1.0, ""});
    runLogged(product::kBomLineInsert, insertNames, {"P-2", "제품이", "부품", "Q1", 0.25, ""});
    runLogged(product::kBomLineInsert, insertNames, {"P-2", "제품이", "부품", "Q10", 2.0, ""});
    // Update parameters P1..P3 are the new type, quantity and remark, and N1..N3 are the product
    // code, name and item code that pick the row. Both updates touch only P-1/Q1.
    const QStringList updateNames{"P1", "P2", "P3", "N1", "N2", "N3"};
    runLogged(product::kBomLineUpdate, updateNames, {"부품", 0.0625, "", "P-1", "제품일", "Q1"});
    runLogged(product::kBomLineUpdate, updateNames, {"부품", 0.25, "변경", "P-1", "제품일", "Q1"});

    TfProducts* w = f.open();
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    selectEntries(u->lsbProductBOM, {"[P-1] 제품일"});
    StringGrid* bom = w->bomPage()->bomGrid();
    const int row = findRow(bom, product::bomCode, "Q1");
    QVERIFY(row > 0);
    bom->setCurrentCell(product::bomCode, row);
    clickNamed(w, "btnBOMHistory");
    auto* d = w->findChild<HistoryDialog*>("dlgHistory");
    QVERIFY(d);
    // Newest first: the second update (0.25, 변경), then the first (0.0625), then the insert. 0.0625
    // keeps all its digits in the logged text.
    QCOMPARE(gridLines(d->grid(), {3, 4}),
             QStringList({"수정 ProductBOM|bomType=부품, bomQtn=0.25, bomRemark=변경 / 조건: bomCode=P-1, bomName=제품일, bomItemCode=Q1",
                          "수정 ProductBOM|bomType=부품, bomQtn=0.0625, bomRemark= / 조건: bomCode=P-1, bomName=제품일, bomItemCode=Q1",
                          "추가 ProductBOM|bomCode=P-1, bomName=제품일, bomType=부품, bomItemCode=Q1, bomQtn=0.25, bomRemark="}));
    d->close();
    // Processes the deferred deletions queued so far before the second part looks dialogs up by
    // name again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    selectEntries(u->lsbProductBOM, {"[P-1] 제품일", "[P-2] 제품이"});
    clickNamed(w, "btnBOMCompare");
    auto* c = w->findChild<BomCompareDialog*>("dlgBomCompare");
    QVERIFY(c);
    // A and B follow the list's order, which is by name here: "제품이" before "제품일".
    QCOMPARE(c->windowTitle(), QString("BOM 비교 - A: [P-2] 제품이 / B: [P-1] 제품일"));
    // Columns 1..6 are code, name, A quantity, B quantity, difference and state. The difference is
    // B minus A, so Q10 gives 1 − 2 = -1 and counts as a quantity change, while Q1 gives 0.25 −
    // 0.25 = 0 and counts as the same.
    QCOMPARE(gridLines(c->grid(), {1, 2, 3, 4, 5, 6}), QStringList({"Q10|너트|2|1|-1|수량 변경", "Q1|볼트|0.25|0.25|0|같음"}));
    QCOMPARE(c->counts()->text(), QString("추가 0  /  삭제 0  /  수량 변경 1  /  같음 1  (표시 2건)"));
}

// TP-100 is stored with OLD-ITEM 9 and ERP-002 0.25. The pasted sheet is compared product by
// product and the import is then declined, so the BOM lines, the product list and the change log
// must all be as before.
void TestProductHistory::pastedBomComparedBeforeTheImport()
{
    ProductFixture f;
    f.addItem({.code = "ERP-002", .name = "캡"});
    f.addProduct("TP-100", "온도조절기 A");
    f.addLine("TP-100", "온도조절기 A", "OLD-ITEM", 9);
    f.addLine("TP-100", "온도조절기 A", "ERP-002", 0.25);
    const QString storedSql = "SELECT bomCode, bomItemCode, bomQtn FROM ProductBOM ORDER BY bomCode, bomItemCode";
    // Snapshot of every stored BOM line, compared again after the declined import.
    const QList<QVariantList> stored = f.env.rows(storedSql);
    const int logsBefore = f.logCount();
    TfProducts* w = f.open();
    QVERIFY(w);
    auto* page = w->findChild<ProductBomPaste*>("ProductBomPaste");
    QFile file(QStringLiteral(TARN_TEST_DATA_DIR "/paste-product-bom.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    page->mmoCopyPaste->setPlainText(QString::fromUtf8(file.readAll()));

    // The sheet names two products; each is compared with what it has. "1,200" is 1200, "약간" is stored as 0.
    QList<QStringList> seen;
    QStringList choices;
    // Waits for the compare dialog to become the active modal widget. It then selects each chooser
    // entry in turn, records the label and the grid lines, and closes the dialog; fired() is
    // checked after the click below.
    WhenReady closer(
        [] {
            QWidget* m = QApplication::activeModalWidget();
            return m && m->objectName() == "dlgBomCompare";
        },
        [&] {
            auto* d = qobject_cast<BomCompareDialog*>(QApplication::activeModalWidget());
            for (int i = 0; i < d->chooser()->count(); ++i) {
                choices << d->chooser()->itemText(i);
                d->chooser()->setCurrentIndex(i);
                seen << gridLines(d->grid(), {1, 2, 3, 4, 5, 6});
            }
            d->close();
        });
    // Two queued answers, one for each of the two "해당 BOM을 삽입할까요?" questions the import asks, as
    // the texts check below shows. Together they leave nothing imported.
    f.env.dialogs.answerChoice(2);
    f.env.dialogs.answerChoice(1);
    QTest::mouseClick(page->btnEachBOMInput, Qt::LeftButton);
    QVERIFY(closer.fired());
    // TP-100 has ERP-001 and ERP-003 added, OLD-ITEM removed and ERP-002 changed. TP-200 has no
    // stored lines, so all three of its pasted lines are additions.
    QCOMPARE(choices, QStringList({"붙여넣은 BOM [TP-100] 온도조절기 A  (추가 2, 삭제 1, 수량 변경 1)",
                                   "붙여넣은 BOM [TP-200] 온도조절기 B  (추가 3, 삭제 0, 수량 변경 0)"}));
    // A is the stored quantity, B the pasted one, and the difference is B − A. So OLD-ITEM gives 0
    // − 9 = -9, ERP-002 gives 0.5 − 0.25 = 0.25, and ERP-001 gives 1,200 − 0, shown with its group
    // separator.
    QCOMPARE(seen.value(0), QStringList({"ERP-001|||1,200|1,200|추가", "ERP-003|||0|0|추가", "OLD-ITEM||9||-9|삭제",
                                         "ERP-002|캡|0.25|0.5|0.25|수량 변경"}));
    QCOMPARE(seen.value(1),
             QStringList({"ERP-001|||1,200|1,200|추가", "ERP-002|||0.5|0.5|추가", "ERP-003|||0|0|추가"}));
    QCOMPARE(f.env.dialogs.texts(), QStringList({"해당 BOM을 삽입할까요?\r\n", "해당 BOM을 삽입할까요?\r\n"}));
    // Cancelled after looking: nothing written, no product added, no change-log row.
    QCOMPARE(f.env.rows(storedSql), stored);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM Products").toInt(), 1);
    QCOMPARE(f.logCount(), logsBefore);

    // One product chosen in the list, compared with the same block without importing.
    selectEntries(w->ui()->lsbProductBOM, {"[TP-100] 온도조절기 A"});
    // Queued for the choice the compare button asks for. With 0 the grid matches the first pasted
    // block, and still no change-log row is added.
    f.env.dialogs.answerChoice(0);
    clickNamed(w, "btnBOMCompare");
    auto* c = w->findChild<BomCompareDialog*>("dlgBomCompare");
    QVERIFY(c);
    QCOMPARE(gridLines(c->grid(), {1, 2, 3, 4, 5, 6}), seen.value(0));
    QCOMPARE(f.logCount(), logsBefore);
}

// Two purchase requests, one for Q1 and one for Q10. The history of request a must show only
// statements whose condition names its own buyNo, never the update of b.
void TestProductHistory::purchaseRequestRowHistory()
{
    ProductFixture f;
    f.addItem({.code = "Q1", .name = "볼트"});
    f.addItem({.code = "Q10", .name = "너트"});
    // Inserts an open request dated today and returns the largest buyNo. That is the new row's
    // number as long as numbers only grow.
    auto add = [&](const QString& code) {
        f.env.exec("INSERT INTO ItemRequest (buyCode, buyName, buyQtn, buyDate, buyComplete) VALUES (?,'이름',1,?,0)",
                   {code, QDate::currentDate()});
        return f.env.scalar("SELECT MAX(buyNo) FROM ItemRequest").toLongLong();
    };
    const qint64 a = add("Q1");
    const qint64 b = add("Q10");
    const QStringList names{"P1", "N1"};
    runLogged("Update ItemRequest Set buyQtn=:P1 Where buyNo = :N1 ", names, {0.0625, a});
    runLogged("Update ItemRequest Set buyQtn=:P1 Where buyNo = :N1 ", names, {1234.567, b});
    runLogged("Update ItemRequest Set buyRemark=:P1 Where buyNo = :N1 ", names, {"급함", a});

    TfProducts* w = f.open();
    QVERIFY(w);
    w->ui()->PageControl1->setCurrentWidget(w->findChild<QWidget*>("tabGuMeaRequest"));
    auto* g = w->findChild<StringGrid*>("astgGuMaeRequest");
    clickNamed(w, "btnGuMeaSearch");
    // Column 0 of the purchase grid holds the request number.
    const int row = findRow(g, 0, QString::number(a));
    QVERIFY(row > 0);
    g->setCurrentCell(1, row);
    clickNamed(w, "btnGuMeaHistory");
    auto* d = w->findChild<HistoryDialog*>("dlgHistory");
    QVERIFY(d);
    const QString n = QString::number(a);
    // Newest first: the remark, then the quantity. b's 1234.567 update is left out, and the title
    // carries the number and the item code.
    QCOMPARE(gridLines(d->grid(), {3, 4}), QStringList({"수정 ItemRequest|buyRemark=급함 / 조건: buyNo=" + n,
                                                        "수정 ItemRequest|buyQtn=0.0625 / 조건: buyNo=" + n}));
    QCOMPARE(d->windowTitle(), "이력 - 구매요청 NO " + n + " (Q1)");
}

QTEST_MAIN(TestProductHistory)
#include "test_product_history.moc"
