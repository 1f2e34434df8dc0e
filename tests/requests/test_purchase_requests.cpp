// The purchase-request page "구매의뢰서" against the real server, in the board window: its hidden list, the
// requirement load of the selected boards into the search panel, and "적용" writing `ChipRequest` rows.
#include "RequestFixture.h"

#include "board/SelectedBoards.h"
#include "grid/GridConventions.h"

#include <QLineEdit>

using namespace tarn;
using namespace tarn::test;

namespace {

void seedBoards(BoardFixture& f)
{
    seedChips(f);
    f.addChip({.code = "LED-R", .name = "LED", .spec = "RED 0603"});
    f.env.exec("UPDATE PBAChip SET pbaBindo2 = 1234.56, pbaPacking = 'REEL', "
               "pbaActivity = '단종' WHERE pbaCode = 'CAP-0100'");
    f.addBoard("PBA-A", "메인보드");
    f.addBoard("PBA-B", "표시보드");
    f.addBoard("PBA-C", "빈보드");
    f.addLine("PBA-A", "메인보드", "RES-0001", 4);
    f.addLine("PBA-A", "메인보드", "CAP-0100", 2);
    f.addLine("PBA-B", "표시보드", "CAP-0100", 8);
    f.addLine("PBA-B", "표시보드", "LED-R", 1);
}

} // namespace

class TestPurchaseRequests : public QObject
{
    Q_OBJECT
private slots:
    void boardPageStaysHidden();
    void requirementLoad_data();
    void requirementLoad();
    void applyWritesChipRequests();
};

void TestPurchaseRequests::boardPageStaysHidden()
{
    BoardFixture f;
    seedBoards(f);
    f.env.exec("INSERT INTO ChipRequest (buyCode, buyQtn, buyDate) VALUES ('RES-0001', 3, CURDATE())");
    TfPBA* w = f.open();
    QVERIFY(w);
    w->ui()->PageControl1->setCurrentWidget(w->ui()->tabGuMeaRequest);
    QWidget* page = named(w, "pnlGuMeaRequest");
    QVERIFY(page);
    QVERIFY(!page->isVisible());
    // Showing the page runs no search.
    QCOMPARE(named<StringGrid>(w, "astgGuMaeRequest")->rowCount(), 1);
    QCOMPARE(named<StringGrid>(w, "astgGuMaeRequest")->colCount(), 16);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestPurchaseRequests::requirementLoad_data()
{
    QTest::addColumn<QStringList>("boards");
    QTest::addColumn<QStringList>("parts");

    QTest::newRow("one board") << QStringList{"[PBA-A] 메인보드"} << QStringList{"CAP-0100", "RES-0001"};
    QTest::newRow("a shared part once") << QStringList{"[PBA-A] 메인보드", "[PBA-B] 표시보드"}
                                        << QStringList{"CAP-0100", "LED-R", "RES-0001"};
    QTest::newRow("a board without lines") << QStringList{"[PBA-C] 빈보드"} << QStringList{};
}

void TestPurchaseRequests::requirementLoad()
{
    QFETCH(QStringList, boards);
    QFETCH(QStringList, parts);
    BoardFixture f;
    seedBoards(f);
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    u->PageControl1->setCurrentWidget(u->tabGuMeaRequest);
    QTest::mouseClick(u->btnBOMItemAdd, Qt::LeftButton);   // any button that opens the panel
    QVERIFY(u->pnlSearch->isVisible());
    QListWidget* list = u->lsbProductBOM;
    for (int i = 0; i < boards.size(); ++i)
        clickEntry(list, entryRow(list, boards[i]), i == 0 ? Qt::NoModifier : Qt::ControlModifier);

    StringGrid* s = u->astgSearch;
    QCOMPARE(s->colCount(), 17);
    QCOMPARE(rowTexts(s, 0).mid(0, 16),
             (QStringList{"NO", "Type", "칩종류", "Value", "Packkage", "PartNumber", "제조사", "단가", "사용빈도",
                          "연간수량", "보유재고", "MOQ", "Unit", "Status", "대체자재", "Remark"}));
    QStringList got;
    for (int r = 1; r < s->rowCount(); ++r) {
        got << s->cells(5, r);
        QCOMPARE(s->cells(0, r), QString::number(r));
        QVERIFY(s->hasCheckBox(0, r));
    }
    got.sort();
    QCOMPARE(got, parts);
    const int cap = findRow(s, 5, "CAP-0100");
    if (cap > 0) {
        // Usage to MOQ as numbers "#,##0.#" (nothing stored shows as 0); unit and status as stored.
        QCOMPARE(s->cells(8, cap), QString("1,234.6"));
        QCOMPARE(s->cells(9, cap), QString("0"));
        QCOMPARE(s->cells(11, cap), QString("1,000"));
        QCOMPARE(s->cells(12, cap), QString("REEL"));
        QCOMPARE(s->cells(13, cap), QString("단종"));
    }
    // The BOM page was not touched.
    QCOMPARE(u->stgBOM2->cells(5, 1), QString());

    // Every entry deselected: the panel's grid is emptied and no statement runs.
    for (const QString& b : boards)
        clickEntry(list, entryRow(list, b), Qt::ControlModifier);
    QCOMPARE(board::CodeList, QStringList{});
    QCOMPARE(s->rowCount(), 1);
    QCOMPARE(s->cells(5, 0), QString());
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestPurchaseRequests::applyWritesChipRequests()
{
    BoardFixture f;
    seedBoards(f);
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    u->PageControl1->setCurrentWidget(u->tabGuMeaRequest);
    QTest::mouseClick(u->btnBOMItemAdd, Qt::LeftButton);
    QListWidget* list = u->lsbProductBOM;
    clickEntry(list, entryRow(list, "[PBA-A] 메인보드"));
    StringGrid* s = u->astgSearch;
    s->setCheckBoxState(0, findRow(s, 5, "RES-0001"), true);
    s->setCheckBoxState(0, findRow(s, 5, "CAP-0100"), true);
    u->edtSearchSetQtn->setText("5");
    QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);

    const QList<QVariantList> rows = f.env.rows(
        "SELECT buyCode, buyName, buyQtn, DATE(buyDate), DATE(buyDueDate), buyDoneDate, buyComplete FROM ChipRequest "
        "ORDER BY buyCode");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0][0].toString(), QString("CAP-0100"));
    QCOMPARE(rows[0][1].toString(), QString("칩콘덴서"));
    QCOMPARE(rows[0][2].toInt(), 5);
    QCOMPARE(rows[0][3].toDate(), QDate::currentDate());
    QCOMPARE(rows[0][4].toDate(), QDate::currentDate());
    QVERIFY(rows[0][5].isNull());
    QCOMPARE(rows[0][6].toInt(), 0);
    const auto logs = f.logsAfter(0);
    QCOMPARE(logs.size(), 2);
    for (const auto& l : logs)
        QVERIFY(l.first.startsWith("insert into ChipRequest (buyCode,buyName,buyQtn"));

    // The hidden list was read again with the page's filters: both rows, price and amount filled.
    StringGrid* g = named<StringGrid>(w, "astgGuMaeRequest");
    QCOMPARE(codesOf(g, 1).size(), 2);
    const int res = findRow(g, 1, "RES-0001");
    QCOMPARE(g->cells(6, res), QString("1.5"));
    QCOMPARE(g->cells(7, res), QString("5"));
    QCOMPARE(g->cells(8, res), QString("7.5"));

    // Applying again without new ticks writes nothing more.
    GridChcekChange(*s, 0, false);
    QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ChipRequest").toInt(), 2);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

QTEST_MAIN(TestPurchaseRequests)
#include "test_purchase_requests.moc"
