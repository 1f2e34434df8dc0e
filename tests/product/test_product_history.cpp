// "이력" and "BOM 비교" of the product window against the real server: a product BOM line's history by its keys
// (an item code that is a prefix of another's never matches it), and two stored BOMs compared as numbers.
#include "ProductFixture.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "product/ProductGridFill.h"
#include "product/ProductStatements.h"
#include "requests/BomCompare.h"
#include "tools/HistoryDialog.h"

#include <QLabel>

using namespace tarn;
using namespace tarn::test;

namespace {

void runLogged(const QString& sql, const QStringList& names, const QVariantList& values)
{
    Query q(nullptr, DataModule::instance());
    q.add(sql);
    for (qsizetype i = 0; i < names.size(); ++i)
        q.paramByName(names[i]).setValue(values[i]);
    q.execSql();
    Logging(q, QString());
}

void clickNamed(const QWidget* w, const char* name)
{
    auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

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

class TestProductHistory : public QObject
{
    Q_OBJECT

private slots:
    void bomLineHistoryAndCompare();
};

void TestProductHistory::bomLineHistoryAndCompare()
{
    ProductFixture f;
    f.addItem({.code = "Q1", .name = "볼트"});
    f.addItem({.code = "Q10", .name = "너트"});
    f.addProduct("P-1", "제품일");
    f.addProduct("P-2", "제품이");
    const QStringList insertNames{"P1", "P2", "P3", "P4", "P5", "P6"};
    runLogged(product::kBomLineInsert, insertNames, {"P-1", "제품일", "부품", "Q1", 0.25, ""});
    runLogged(product::kBomLineInsert, insertNames, {"P-1", "제품일", "부품", "Q10", 1.0, ""});
    runLogged(product::kBomLineInsert, insertNames, {"P-2", "제품이", "부품", "Q1", 0.25, ""});
    runLogged(product::kBomLineInsert, insertNames, {"P-2", "제품이", "부품", "Q10", 2.0, ""});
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
    QCOMPARE(gridLines(d->grid(), {3, 4}),
             QStringList({"수정 ProductBOM|bomType=부품, bomQtn=0.25, bomRemark=변경 / 조건: bomCode=P-1, bomName=제품일, bomItemCode=Q1",
                          "수정 ProductBOM|bomType=부품, bomQtn=0.0625, bomRemark= / 조건: bomCode=P-1, bomName=제품일, bomItemCode=Q1",
                          "추가 ProductBOM|bomCode=P-1, bomName=제품일, bomType=부품, bomItemCode=Q1, bomQtn=0.25, bomRemark="}));
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    selectEntries(u->lsbProductBOM, {"[P-1] 제품일", "[P-2] 제품이"});
    clickNamed(w, "btnBOMCompare");
    auto* c = w->findChild<BomCompareDialog*>("dlgBomCompare");
    QVERIFY(c);
    // A and B follow the list's order, which is by name here: "제품이" before "제품일".
    QCOMPARE(c->windowTitle(), QString("BOM 비교 - A: [P-2] 제품이 / B: [P-1] 제품일"));
    QCOMPARE(gridLines(c->grid(), {1, 2, 3, 4, 5, 6}), QStringList({"Q10|너트|2|1|-1|수량 변경", "Q1|볼트|0.25|0.25|0|같음"}));
    QCOMPARE(c->counts()->text(), QString("추가 0  /  삭제 0  /  수량 변경 1  /  같음 1  (표시 2건)"));
}

QTEST_MAIN(TestProductHistory)
#include "test_product_history.moc"
