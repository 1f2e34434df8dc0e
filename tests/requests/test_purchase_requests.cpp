// The purchase-request page "구매의뢰서" against the real server, in the board window: its list with completion and
// delete, bad input refused, the export, the requirement load of the selected boards into the search panel, and
// "적용" writing `ChipRequest` rows.
#include "RequestFixture.h"

#include "board/SelectedBoards.h"
#include "grid/GridConventions.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

using namespace tarn;
using namespace tarn::test;

namespace {

// Seeds the chip master and gives CAP-0100 a usage of 1234.56, a packing and a status. It builds
// three boards: CAP-0100 sits on both PBA-A and PBA-B, and PBA-C gets no lines, so the requirement
// load can be tried with one board, a shared part and an empty board.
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

// Each slot builds its own BoardFixture and seeds fresh data before opening the board window; each
// _data slot supplies the rows for the test slot after it.
class TestPurchaseRequests : public QObject
{
    Q_OBJECT
private slots:
    void boardPageShowsItsRequests();
    void badInputIsRefused_data();
    void badInputIsRefused();
    void exportIntoAFolderNamedXlsx();
    void requirementLoad_data();
    void requirementLoad();
    void applyWritesChipRequests();
};

void TestPurchaseRequests::boardPageShowsItsRequests()
{
    BoardFixture f;
    seedBoards(f);
    f.env.exec("INSERT INTO ChipRequest (buyCode, buyName, buyQtn, buyDate, buyComplete) VALUES "
               "('RES-0001', '칩저항', 3, CURDATE(), 0), ('CAP-0100', '칩콘덴서', 7, CURDATE(), 0)");
    TfPBA* w = f.open();
    QVERIFY(w);
    w->ui()->PageControl1->setCurrentWidget(w->ui()->tabGuMeaRequest);
    // The page and its toolbar are shown, and showing it lists the open requests.
    QWidget* page = named(w, "pnlGuMeaRequest");
    QVERIFY(page && page->isVisible());
    QVERIFY(named(w, "Panel18")->isVisible());
    StringGrid* g = named<StringGrid>(w, "astgGuMaeRequest");
    QVERIFY(g->isVisible());
    QCOMPARE(g->colCount(), 16);
    QCOMPARE(codesOf(g, 1), (QStringList{"RES-0001", "CAP-0100"}));
    QCOMPARE(g->cells(7, 1), QString("3"));
    // The inserted requests carry no price, so the 1.5 in column 6 for RES-0001 comes from the
    // seeded chip data.
    QCOMPARE(g->cells(6, 1), QString("1.5"));

    // Completion as in the product window: saved at once with today's date, the list read again.
    const qint64 res = f.env.scalar("SELECT buyNo FROM ChipRequest WHERE buyCode = 'RES-0001'").toLongLong();
    clickCheckBox(g, 14, findRow(g, 1, "RES-0001"));
    QCOMPARE(f.env.scalar("SELECT buyComplete FROM ChipRequest WHERE buyNo = ?", {res}).toInt(), 1);
    QCOMPARE(f.env.scalar("SELECT DATE(buyDoneDate) FROM ChipRequest WHERE buyNo = ?", {res}).toDate(),
             QDate::currentDate());
    const int done = findRow(g, 0, QString::number(res));
    QVERIFY(g->getCheckBoxState(14, done));
    QCOMPARE(g->cells(11, done), QDate::currentDate().toString("yyyy-MM-dd"));
    // With the filter set to incomplete only, the search leaves just CAP-0100 in the list.
    named<QComboBox>(w, "cbbGuMeaCompleted")->setCurrentText("미완료");
    click(w, "btnGuMeaSearch");
    QCOMPARE(codesOf(g, 1), QStringList{"CAP-0100"});

    // Delete behind the password.
    clickCheckBox(g, 0, 1);
    // The answers are queued before the click because the confirmation and the password prompt
    // both open during it; unexpected() at the end fails the test if any other dialog appeared.
    f.env.dialogs.answerQuestion(true);
    f.env.dialogs.answerInput(kPassword);
    click(w, "btnGuMaeDel");
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ChipRequest WHERE buyCode = 'CAP-0100'").toInt(), 0);
    QCOMPARE(codesOf(g, 1), QStringList{});
    QCOMPARE(f.env.dialogs.unexpected(), 0);
}

void TestPurchaseRequests::badInputIsRefused_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words");

    // Column 7 is the quantity, columns 9 to 11 take dates and column 1 the code; each row pairs
    // the typed text with words the refusal message must contain.
    QTest::newRow("word in the quantity") << 7 << "열개" << "숫자가 아닙니다";
    QTest::newRow("number and word") << 7 << "12개" << "숫자가 아닙니다";
    // A well-formed date that does not exist must still be refused.
    QTest::newRow("no such day") << 9 << "2024-02-30" << "날짜가 아닙니다";
    QTest::newRow("mistyped due date") << 10 << "2024.03.01" << "날짜가 아닙니다";
    QTest::newRow("word as done date") << 11 << "어제" << "날짜가 아닙니다";
    QTest::newRow("a code outside the chip master") << 1 << "RES-001" << "칩 마스터에 없습니다";
}

void TestPurchaseRequests::badInputIsRefused()
{
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, words);
    BoardFixture f;
    seedBoards(f);
    f.env.exec("INSERT INTO ChipRequest (buyCode, buyName, buyQtn, buyDate, buyComplete, buyRemark) VALUES "
               "('RES-0001', '칩저항', 3, CURDATE(), 0, '전'), ('CAP-0100', '칩콘덴서', 7, CURDATE(), 0, '전')");
    TfPBA* w = f.open();
    QVERIFY(w);
    w->ui()->PageControl1->setCurrentWidget(w->ui()->tabGuMeaRequest);
    StringGrid* g = named<StringGrid>(w, "astgGuMaeRequest");
    const int bad = findRow(g, 1, "RES-0001"), good = findRow(g, 1, "CAP-0100");
    // Typing into a row ticks it in column 0, as the check below confirms; both rows also get the
    // remark 후, so the good row has a change to save.
    typeIntoCell(g, col, bad, text);
    typeIntoCell(g, 15, bad, "후");
    typeIntoCell(g, 15, good, "후");
    QVERIFY(g->getCheckBoxState(0, bad) && g->getCheckBoxState(0, good));
    // The log number taken before the apply lets the test count only the statements this apply
    // ran.
    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(true);
    click(w, "btnGuMeaApply");
    const QStringList messages = f.env.dialogs.messages();
    // Exactly one message: the bad row is reported once, quoting the typed text, and the apply
    // still goes on with the other row.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(words) && messages[0].contains(text), qPrintable(messages[0]));
    // The bad row is not written; the good one is, alone.
    QCOMPARE(f.env.rows("SELECT buyCode, buyQtn, buyRemark FROM ChipRequest ORDER BY buyNo"),
             (QList<QVariantList>{{"RES-0001", 3.0, "전"}, {"CAP-0100", 7.0, "후"}}));
    // A single logged statement means only the good row was written.
    QCOMPARE(f.logsAfter(before).size(), 1);
    // The refused text stays in the cell, so it can be corrected in place.
    QCOMPARE(g->cells(col, bad), text);
}

void TestPurchaseRequests::exportIntoAFolderNamedXlsx()
{
    BoardFixture f;
    seedBoards(f);
    f.env.exec("INSERT INTO ChipRequest (buyCode, buyName, buyQtn, buyDate, buyComplete) VALUES "
               "('RES-0001', '칩저항', 3, CURDATE(), 0)");
    TfPBA* w = f.open();
    QVERIFY(w);
    w->ui()->PageControl1->setCurrentWidget(w->ui()->tabGuMeaRequest);
    // The folder's name ends in xlsx, while the file name given to the save dialog has no
    // extension; the export must still add .xlsx.
    const QString folder = f.env.programDir() + "/xlsx자료";
    QVERIFY(QDir().mkpath(folder));
    f.env.dialogs.answerSaveFile(folder + "/출고");
    click(w, "btnGuMeaExcelSave");
    // The folder's name does not count: the workbook gets its extension.
    QVERIFY(QFileInfo::exists(folder + "/출고.xlsx"));
    QVERIFY(!QFileInfo::exists(folder + "/출고"));
    // errors() must be empty; on failure, every dialog text is printed, joined by |.
    QVERIFY2(f.env.dialogs.errors().isEmpty(), qPrintable(f.env.dialogs.texts().join('|')));
}

void TestPurchaseRequests::requirementLoad_data()
{
    QTest::addColumn<QStringList>("boards");
    QTest::addColumn<QStringList>("parts");

    // The expected parts are sorted because the test sorts what it reads. CAP-0100 appears once
    // although PBA-A and PBA-B both use it, and PBA-C yields no rows.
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
    // The first entry is clicked plainly and the rest with Ctrl, so the list holds them all as one
    // multi-selection.
    for (int i = 0; i < boards.size(); ++i)
        clickEntry(list, entryRow(list, boards[i]), i == 0 ? Qt::NoModifier : Qt::ControlModifier);

    StringGrid* s = u->astgSearch;
    QCOMPARE(s->colCount(), 17);
    // Only the first 16 of the 17 header cells are compared; row 0 is the header, so part rows
    // start at 1.
    QCOMPARE(rowTexts(s, 0).mid(0, 16),
             (QStringList{"NO", "Type", "칩종류", "Value", "Packkage", "PartNumber", "제조사", "단가", "사용빈도",
                          "연간수량", "보유재고", "MOQ", "Unit", "Status", "대체자재", "Remark"}));
    QStringList got;
    for (int r = 1; r < s->rowCount(); ++r) {
        got << s->cells(5, r);
        // Each part row is numbered from 1 in column 0 and carries a check box there, which the
        // apply later reads.
        QCOMPARE(s->cells(0, r), QString::number(r));
        QVERIFY(s->hasCheckBox(0, r));
    }
    got.sort();
    QCOMPARE(got, parts);
    const int cap = findRow(s, 5, "CAP-0100");
    // This check runs only when CAP-0100 is among the loaded parts, as in the first two data rows.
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
    // Ctrl-clicking each selected entry again empties the selection, so board::CodeList is empty
    // as well.
    QCOMPARE(board::CodeList, QStringList{});
    // Only the header row remains, and its code column is blank.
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
    // RES-0001 and CAP-0100 are the two lines of PBA-A; the quantity field gives 5 to each request
    // written.
    s->setCheckBoxState(0, findRow(s, 5, "RES-0001"), true);
    s->setCheckBoxState(0, findRow(s, 5, "CAP-0100"), true);
    u->edtSearchSetQtn->setText("5");
    QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);

    const QList<QVariantList> rows = f.env.rows(
        "SELECT buyCode, buyName, buyQtn, DATE(buyDate), DATE(buyDueDate), buyDoneDate, buyComplete FROM ChipRequest "
        "ORDER BY buyCode");
    // Ordered by code, CAP-0100 comes first: it has today's request and due dates, no done date
    // and is not complete.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0][0].toString(), QString("CAP-0100"));
    QCOMPARE(rows[0][1].toString(), QString("칩콘덴서"));
    QCOMPARE(rows[0][2].toInt(), 5);
    QCOMPARE(rows[0][3].toDate(), QDate::currentDate());
    QCOMPARE(rows[0][4].toDate(), QDate::currentDate());
    QVERIFY(rows[0][5].isNull());
    QCOMPARE(rows[0][6].toInt(), 0);
    // One logged insert for each ticked part.
    const auto logs = f.logsAfter(0);
    QCOMPARE(logs.size(), 2);
    for (const auto& l : logs)
        QVERIFY(l.first.startsWith("insert into ChipRequest (buyCode,buyName,buyQtn"));

    // The list was read again with the page's filters: both rows, price and amount filled.
    StringGrid* g = named<StringGrid>(w, "astgGuMaeRequest");
    QCOMPARE(codesOf(g, 1).size(), 2);
    const int res = findRow(g, 1, "RES-0001");
    // The amount is price times quantity: 1.5 × 5 = 7.5.
    QCOMPARE(g->cells(6, res), QString("1.5"));
    QCOMPARE(g->cells(7, res), QString("5"));
    QCOMPARE(g->cells(8, res), QString("7.5"));

    // Applying again without new ticks writes nothing more.
    GridChcekChange(*s, 0, false);
    QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ChipRequest").toInt(), 2);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

// QTEST_MAIN supplies main() for this test object, and the .moc include compiles its Q_OBJECT meta
// code within this file.
QTEST_MAIN(TestPurchaseRequests)
#include "test_purchase_requests.moc"
