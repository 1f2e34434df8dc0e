// The page "재고실사" of the board window (chips) and the product window (ERP items), driven through the windows
// against the real server: the count example with another user's stock-out booked between the count and its
// confirmation, rows not counted left untouched, a count of 0 booked, every problem listed at once with nothing
// booked, typed words refused with the cell restored, exact fractions, pasted counts, counts that survive closing
// the window, a count added for a part code from elsewhere, and the ERP items' difference workbook read back with
// LibreOffice.
#include "StockFixture.h"

#include "LibreOffice.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QTemporaryDir>

using namespace tarn;
using namespace tarn::test;

namespace {

constexpr int cBooked = stock::StocktakePage::colBooked;
constexpr int cCounted = stock::StocktakePage::colCounted;
constexpr int cDiff = stock::StocktakePage::colDiff;
constexpr int cLast = stock::StocktakePage::colLastCounted;

void addSides()
{
    QTest::addColumn<Side>("side");
    QTest::newRow("chips") << Side::Chips;
    QTest::newRow("items") << Side::Items;
}

// "실사 확정" with its Yes, and for ERP items the difference workbook's file.
void confirm(StockSetup& s, const QString& differenceFile = {})
{
    s.env().dialogs.answerQuestion(true);
    if (s.side() == Side::Items && !differenceFile.isEmpty())
        s.env().dialogs.answerSaveFile(differenceFile);
    s.press("btnCountConfirm");
}

} // namespace

class TestStocktake : public QObject
{
    Q_OBJECT
private slots:
    void countExampleWithStockOutMeanwhile_data() { addSides(); }
    void countExampleWithStockOutMeanwhile();
    void zeroCountBookedEmptyRowsUntouched_data() { addSides(); }
    void zeroCountBookedEmptyRowsUntouched();
    void everyProblemListedAtOnce();
    void typedCounts_data();
    void typedCounts();
    void pastedCounts();
    void countsSurviveClosingTheWindow();
    void countForAPartCode();
    void scopeOfSelectedBoards();
};

void TestStocktake::countExampleWithStockOutMeanwhile()
{
    QFETCH(Side, side);
    StockSetup s(side);
    s.addPart("R-100", 100.0, 20);
    s.addPart("R-200", 50.0);
    QVERIFY(s.open());
    s.buildSheet();
    QCOMPARE(s.grid()->rowCount(), 3);
    QCOMPARE(rowTexts(s.grid(), 0),
             (QStringList{"No", "품목코드", "품명", "규격", "위치", "장부수량", "실사수량", "차이", "차이금액", "최종실사일"}));

    s.count("R-100", "97");
    QCOMPARE(s.grid()->cells(cDiff, s.row("R-100")), "-3");
    QCOMPARE(s.grid()->cells(stock::StocktakePage::colDiffAmount, s.row("R-100")), "-60");
    // After the count was typed, someone books a stock-out of 5.
    s.otherUserMoves("R-100", -5, "출고");
    QCOMPARE(s.stockOf("R-100"), 95.0);

    QTemporaryDir dir;
    const QString file = dir.filePath("차이.xlsx");
    confirm(s, file);
    QVERIFY2(s.env().dialogs.errors().isEmpty(), qPrintable(s.env().dialogs.errors().join(" | ")));
    QCOMPARE(s.stockOf("R-100"), 92.0);
    const QList<Movement> moves = s.moves("R-100");
    QCOMPARE(moves.size(), 2);
    QCOMPARE(moves[1].change, -3.0);
    QCOMPARE(moves[1].balance, 92.0);
    QCOMPARE(moves[1].reason, "실사");
    QVERIFY(moves[1].reference.startsWith("실사 "));
    // The count is done: the row shows the new book, no count, and today as its last count.
    const int r = s.row("R-100");
    QCOMPARE(s.grid()->cells(cBooked, r), "92");
    QCOMPARE(s.grid()->cells(cCounted, r), "");
    QCOMPARE(s.grid()->cells(cLast, r), QDate::currentDate().toString("yyyy-MM-dd"));
    QCOMPARE(s.env().scalar("SELECT COUNT(*) FROM StockCount WHERE cntQty IS NOT NULL").toInt(), 0);
    // The part not counted is untouched.
    QCOMPARE(s.stockOf("R-200"), 50.0);
    QVERIFY(s.moves("R-200").isEmpty());
    // One change-log row for the one stock that moved.
    QCOMPARE(s.env()
                 .scalar("SELECT COUNT(*) FROM Logging WHERE logQuery LIKE ?", {"%Set " + s.stockColumn() + " = :P1%"})
                 .toInt(),
             1);
    if (side == Side::Items) {
        // The ERP items' differences, for entering into the ERP, as another spreadsheet program reads them.
        QVERIFY(QFileInfo::exists(file));
        QString error;
        const QString csv = convertWithLibreOffice(file, csvAsShownFilter(), dir.path(), &error);
        QVERIFY2(!csv.isEmpty(), qPrintable(error));
        const QList<QStringList> rows = readCsv(csv);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].mid(0, 7), (QStringList{"품목코드", "품명", "규격", "장부수량", "실사수량", "차이", "실사 후 재고"}));
        QCOMPARE(rows[1][0], "R-100");
        QCOMPARE(rows[1].mid(3, 4), (QStringList{"100", "97", "-3", "92"}));
        QVERIFY(s.env().dialogs.messages().last().contains(file));
    }
}

void TestStocktake::zeroCountBookedEmptyRowsUntouched()
{
    QFETCH(Side, side);
    StockSetup s(side);
    s.addPart("A-1", 10.0);
    s.addPart("B-2", 20.0);
    s.addPart("C-3", 30.0);
    s.addPart("D-4", QVariant()); // a stock never entered
    QVERIFY(s.open());
    s.buildSheet();
    s.count("A-1", "0");
    s.count("C-3", "30");
    s.count("D-4", "4");
    QTemporaryDir dir;
    confirm(s, dir.filePath("d.xlsx"));
    QVERIFY2(s.env().dialogs.errors().isEmpty(), qPrintable(s.env().dialogs.errors().join(" | ")));
    // A typed 0 is a count: the stock goes to 0.
    QCOMPARE(s.stockOf("A-1"), 0.0);
    QCOMPARE(s.moves("A-1").size(), 1);
    QCOMPARE(s.moves("A-1")[0].change, -10.0);
    // An empty row was not counted: no movement, no last-counted date.
    QCOMPARE(s.stockOf("B-2"), 20.0);
    QVERIFY(s.moves("B-2").isEmpty());
    // A count that matched the book moves nothing, but it was counted.
    QVERIFY(s.moves("C-3").isEmpty());
    QCOMPARE(s.moves("D-4").size(), 1);
    QCOMPARE(s.stockOf("D-4"), 4.0);
    QCOMPARE(s.env().rows("SELECT cntCode FROM StockCounted WHERE cntKind = ? ORDER BY cntCode", {s.kind()}),
             (QList<QVariantList>{{"A-1"}, {"C-3"}, {"D-4"}}));
    QCOMPARE(s.grid()->cells(cLast, s.row("B-2")), "");
}

void TestStocktake::everyProblemListedAtOnce()
{
    StockSetup s(Side::Chips);
    s.addPart("OK-1", 10.0);
    s.addPart("GONE-1", 10.0);
    s.addPart("GONE-2", 10.0);
    QVERIFY(s.open());
    s.buildSheet();
    for (const QString& code : {"OK-1", "GONE-1", "GONE-2"})
        s.count(code, "7");
    // Another user deletes two of the counted parts.
    s.env().exec("DELETE FROM PBAChip WHERE pbaCode LIKE 'GONE-%'");
    s.press("btnCountConfirm");
    const QString said = s.env().dialogs.messages().last();
    QVERIFY2(said.contains("[GONE-1]") && said.contains("[GONE-2]"), qPrintable(said));
    // Nothing was booked, the counts stay for another try.
    QCOMPARE(s.stockOf("OK-1"), 10.0);
    QCOMPARE(s.env().scalar("SELECT COUNT(*) FROM StockMove").toInt(), 0);
    QCOMPARE(s.env().scalar("SELECT COUNT(*) FROM StockCount WHERE cntQty IS NOT NULL").toInt(), 3);
}

void TestStocktake::typedCounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored"); // invalid: not counted
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");
    QTest::newRow("sixteenth") << "0.0625" << QVariant(0.0625) << "0.063" << false;
    QTest::newRow("hundredths") << "0.04" << QVariant(0.04) << "0.04" << false;
    QTest::newRow("separators") << "1,234.567" << QVariant(1234.567) << "1,234.567" << false;
    QTest::newRow("word") << "abc" << QVariant() << "" << true;
    QTest::newRow("empty") << "" << QVariant() << "" << false;
    QTest::newRow("negative") << "-3" << QVariant() << "" << true;
}

void TestStocktake::typedCounts()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    StockSetup s(Side::Chips);
    s.addPart("R-1", 5.0);
    QVERIFY(s.open());
    s.buildSheet();
    s.count("R-1", typed);
    QCOMPARE(s.env().dialogs.messages().size(), refused ? 1 : 0);
    QCOMPARE(s.grid()->cells(cCounted, s.row("R-1")), shown);
    const QVariant qty = s.env().scalar("SELECT cntQty FROM StockCount WHERE cntCode = 'R-1'");
    QCOMPARE(qty.isNull(), !stored.isValid());
    if (stored.isValid())
        QCOMPARE(qty.toDouble(), stored.toDouble());
    // Enter moved nowhere past the last row, and the grid stays on the count column.
    QCOMPARE(s.grid()->currentCol(), cCounted);
}

void TestStocktake::pastedCounts()
{
    StockSetup s(Side::Items);
    for (const QString& code : {"P-1", "P-2", "P-3", "P-4"})
        s.addPart(code, 10.0);
    QVERIFY(s.open());
    s.buildSheet();
    // A column of counts from the current row down; an empty line leaves its row not counted.
    s.grid()->setCurrentCell(cCounted, s.row("P-2"));
    s.page()->pasteCounts("8\r\n\r\n0\r\n");
    QCOMPARE(s.env().rows("SELECT cntCode, cntQty, cntBooked FROM StockCount WHERE cntQty IS NOT NULL ORDER BY cntSeq"),
             (QList<QVariantList>{{"P-2", 8.0, 10.0}, {"P-4", 0.0, 10.0}}));
    // Code and count pairs find their rows; a word anywhere stores nothing of the block.
    s.page()->pasteCounts("P-1\t3\nP-3\tx\n");
    QVERIFY(s.env().dialogs.messages().last().contains("2번째 줄"));
    QVERIFY(s.env().scalar("SELECT cntQty FROM StockCount WHERE cntCode = 'P-1'").isNull());
    // A comma only separates thousands: "1,5" is refused with the block, "1,500" is fifteen hundred.
    QApplication::clipboard()->setText("P-1\t3\nP-3\t1,5\n");
    s.grid()->setFocus();
    QTest::keyClick(s.grid(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(s.env().scalar("SELECT cntQty FROM StockCount WHERE cntCode = 'P-1'").isNull());
    QApplication::clipboard()->setText("P-1\t3\nP-3\t1,500\n");
    QTest::keyClick(s.grid(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(s.env().scalar("SELECT cntQty FROM StockCount WHERE cntCode = 'P-1'").toDouble(), 3.0);
    QCOMPARE(s.env().scalar("SELECT cntQty FROM StockCount WHERE cntCode = 'P-3'").toDouble(), 1500.0);
    QCOMPARE(s.grid()->cells(cCounted, s.row("P-3")), "1,500");
}

void TestStocktake::countsSurviveClosingTheWindow()
{
    StockSetup s(Side::Chips);
    s.addPart("K-1", 40.0);
    s.addPart("K-2", 40.0);
    QVERIFY(s.open());
    s.buildSheet();
    s.count("K-2", "41");
    s.window()->close();
    QCoreApplication::processEvents();
    QVERIFY(s.open());
    QCOMPARE(s.grid()->rowCount(), 3);
    QCOMPARE(s.grid()->cells(cCounted, s.row("K-2")), "41");
    QCOMPARE(s.grid()->cells(cCounted, s.row("K-1")), "");
    // A new sheet over counts not booked asks first; No keeps them.
    s.env().dialogs.answerQuestion(false);
    s.buildSheet();
    QCOMPARE(s.env().scalar("SELECT cntQty FROM StockCount WHERE cntCode = 'K-2'").toDouble(), 41.0);
}

void TestStocktake::countForAPartCode()
{
    StockSetup s(Side::Items);
    s.addPart("S-1", 3.0);
    s.addPart("S-2", 9.0);
    QVERIFY(s.open());
    // Not in the (empty) sheet yet: the part is appended with its count; pieces add up.
    QVERIFY(s.page()->addToCount("S-2", 1));
    QVERIFY(s.page()->addToCount("S-2", 2));
    QCOMPARE(s.grid()->cells(cCounted, s.row("S-2")), "3");
    QCOMPARE(s.grid()->cells(cBooked, s.row("S-2")), "9");
    QVERIFY(s.page()->setCount("S-1", 0.0));
    QCOMPARE(s.grid()->cells(cCounted, s.row("S-1")), "0");
    QVERIFY(!s.page()->setCount("NOPE", 1.0));
    QVERIFY(s.env().dialogs.messages().last().contains("[NOPE]"));
    QCOMPARE(s.env().scalar("SELECT COUNT(*) FROM StockCount").toInt(), 2);
}

void TestStocktake::scopeOfSelectedBoards()
{
    BoardFixture f;
    f.addChip({.code = "U-1"});
    f.addChip({.code = "U-2"});
    f.addChip({.code = "U-3"});
    f.addBoard("QA0001", "보드A");
    f.addLine("QA0001", "보드A", "U-2", 1);
    f.addLine("QA0001", "보드A", "U-3", 2);
    f.env.exec("INSERT INTO StockCounted (cntKind, cntCode, cntDate) VALUES ('PBAChip', 'U-3', NOW())");
    TfPBA* w = f.open();
    QVERIFY(w);
    clickEntry(w->ui()->lsbProductBOM, entryRow(w->ui()->lsbProductBOM, "[QA0001] 보드A"));
    auto* tabs = w->findChild<QTabWidget*>("PageControl1");
    tabs->setCurrentWidget(w->findChild<QWidget*>("tabStocktake"));
    auto* scope = w->findChild<QComboBox*>("cbbCountScope");
    auto* grid = w->findChild<StringGrid*>("astgCount");
    scope->setCurrentIndex(1);
    QTest::mouseClick(w->findChild<QPushButton*>("btnCountSheet"), Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->cells(1, 1), "U-2");
    QCOMPARE(grid->cells(1, 2), "U-3");
    // Not counted for 90 days: U-3 was counted today.
    scope->setCurrentIndex(2);
    QTest::mouseClick(w->findChild<QPushButton*>("btnCountSheet"), Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->cells(1, 1), "U-1");
    QCOMPARE(grid->cells(1, 2), "U-2");
}

QTEST_MAIN(TestStocktake)
#include "test_stocktake.moc"
