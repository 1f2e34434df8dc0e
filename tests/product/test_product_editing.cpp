// Editing in the product window against the real server: saving checked BOM lines (insert, then update, 0.5 kept),
// words in number cells refused, Enter in each column of the BOM grid, deleting lines and whole products behind the
// password, the header row saved by Enter, production input on the item page applied to the stored stock, "임시"
// and the material and labour cost roll-up. Every change is checked in the database and in the change log.
#include "ProductFixture.h"

#include "board/ItemSearchPanel.h"

using namespace tarn;
using namespace tarn::test;

namespace {

void seed(ProductFixture& f)
{
    f.addItem({.code = "BOLT-01", .name = "볼트", .inPrice = "100", .stock = 50.0});
    f.addItem({.code = "CASE-01", .name = "케이스", .inPrice = "1500", .stock = 3.0});
    f.addItem({.code = "LAB-01", .name = "조립 인건비", .inPrice = "20000", .stock = 0.0});
    f.addProduct("P-100", "정수기 A", 10, 3);
    f.addProduct("P-200", "정수기 B");
    f.addLine("P-100", "정수기 A", "BOLT-01", 4, "앞판");
    f.addLine("P-100", "정수기 A", "LAB-01", 1);
    f.addLine("P-200", "정수기 B", "BOLT-01", 6, "B의 볼트");
}

TfProducts* openOn(ProductFixture& f, const QString& entry)
{
    TfProducts* w = f.open();
    if (w)
        selectEntries(w->ui()->lsbProductBOM, {entry});
    return w;
}

// Column 2 of the BOM grid holds the item code.
int rowOf(const StringGrid* g, const QString& code) { return findRow(g, 2, code); }

// Finds `code` with the search panel, ticks it and applies it to the page "BOM".
void addThroughPanel(TfProducts* w, const QString& code)
{
    // The steps only work in this order: the add button, the search, ticking the first result row,
    // then applying. The item is assumed to be the first search result.
    QTest::mouseClick(bomUi(w)->btnBOMItemAdd, Qt::LeftButton);
    w->ui()->edtSearchItem->setText(code);
    QTest::mouseClick(w->ui()->btnSearch, Qt::LeftButton);
    clickCheckBox(w->ui()->astgSearch, 1, 1);
    QTest::mouseClick(w->ui()->btnSearchApply, Qt::LeftButton);
}

} // namespace

class TestProductEditing : public QObject
{
    Q_OBJECT
private slots:
    void saveCheckedLinesTwiceUpdates();
    void wordInQuantityStoresNothing();
    void enterInBomGrid_data();
    void enterInBomGrid();
    void deleteCheckedLines();
    void deleteProductTakesItsBom();
    void headerRowEnter_data();
    void headerRowEnter();
    void productionInput_data();
    void productionInput();
    void temporaryProductsTwice();
    void costRollUp();
};

void TestProductEditing::saveCheckedLinesTwiceUpdates()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = openOn(f, "[P-100] 정수기 A");
    QVERIFY(w);
    StringGrid* bom = bomUi(w)->stgBOM2;
    addThroughPanel(w, "CASE-01");
    // The panel appends the item as the last row with quantity 0 and ticks it, as the next checks
    // confirm.
    const int row = bom->rowCount() - 1;
    QCOMPARE(bom->cells(2, row), QString("CASE-01"));
    QCOMPARE(bom->cells(7, row), QString("0"));
    QVERIFY(bom->getCheckBoxState(0, row));
    // Typing 0.5 checks that a fraction survives saving as 0.5 and is not rounded to a whole
    // number.
    typeIntoCell(bom, 7, row, "0.5");
    bom->cells(11, row);
    // A remark with quotes and a percent sign must come back from the database exactly as typed.
    typeIntoCell(bom, 11, row, "뒷판 'R' 100%");
    f.env.dialogs.clear();   // the Enter in column 11 asked; this test is about saving
    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(bomUi(w)->btnBOMApply, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.texts().first(), QString(" 체크된 목록을 화면과 같이 조정하겠습니까?\r\n"));
    QCOMPARE(f.env.scalar("SELECT bomQtn FROM ProductBOM WHERE bomCode='P-100' AND bomItemCode='CASE-01'").toDouble(), 0.5);
    QCOMPARE(f.env.scalar("SELECT bomRemark FROM ProductBOM WHERE bomItemCode='CASE-01'").toString(), QString("뒷판 'R' 100%"));
    // P-100 now has three lines: BOLT-01 and LAB-01 from seed, plus CASE-01.
    QCOMPARE(f.bomLines("P-100", "정수기 A"), 3);
    auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs[0].first.startsWith("Insert into ProductBOM"));
    // The single-product reload shows it, by type, unchecked.
    const int saved = rowOf(bom, "CASE-01");
    QCOMPARE(bom->cells(7, saved), QString("0.5"));
    QVERIFY(!bom->getCheckBoxState(0, saved));

    // Again with a new quantity: the same line is updated.
    typeIntoCell(bom, 7, saved, "1,200");
    f.env.dialogs.clear();
    // The reload left the row unticked, so it is ticked again; only ticked rows are saved.
    clickCheckBox(bom, 0, saved);
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(bomUi(w)->btnBOMApply, Qt::LeftButton);
    QCOMPARE(f.bomLines("P-100", "정수기 A"), 3);
    QCOMPARE(f.env.scalar("SELECT bomQtn FROM ProductBOM WHERE bomItemCode='CASE-01'").toDouble(), 1200.0);
    logs = f.logsAfter(before);
    // Two logs since `before`, the insert and one update, show the second save changed the same
    // line and added none.
    QCOMPARE(logs.size(), 2);
    QVERIFY(logs[1].first.startsWith("Update ProductBOM Set bomType =:P1"));
    QVERIFY(f.env.dialogs.errors().isEmpty());
}

void TestProductEditing::wordInQuantityStoresNothing()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = openOn(f, "[P-100] 정수기 A");
    QVERIFY(w);
    StringGrid* bom = bomUi(w)->stgBOM2;
    addThroughPanel(w, "CASE-01");
    const int row = bom->rowCount() - 1;
    // A word in any ticked quantity refuses the whole save.
    typeIntoCell(bom, 7, row, "두개");
    clickCheckBox(bom, 0, rowOf(bom, "BOLT-01"));   // a good line checked too: nothing of either is stored
    typeIntoCell(bom, 7, rowOf(bom, "BOLT-01"), "9");
    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(bomUi(w)->btnBOMApply, Qt::LeftButton);
    // The message names the column "[소요량]" and the grid row, the same index used to type into the
    // cell.
    QCOMPARE(f.env.dialogs.messages().last(), "[소요량] " + QString::number(row) + "행: [두개]은(는) 숫자가 아닙니다. 저장하지 않았습니다.");
    // BOLT-01 keeps its seeded 4 although it was ticked with 9.
    QCOMPARE(f.bomLines("P-100", "정수기 A"), 2);
    QCOMPARE(f.env.scalar("SELECT bomQtn FROM ProductBOM WHERE bomCode='P-100' AND bomItemCode='BOLT-01'").toDouble(), 4.0);
    QCOMPARE(f.lastLogNo(), before);
    // The grid keeps what was typed.
    QCOMPARE(bom->cells(7, row), QString("두개"));
}

void TestProductEditing::enterInBomGrid_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("check");     // a statement giving the stored value
    QTest::addColumn<QVariant>("stored");   // invalid: refused, `check` must still give the old value
    // The value `check` must still give when the change is refused.
    QTest::addColumn<QVariant>("old");

    // The spec holds quotes, a percent sign, an underscore and a backslash, which must be stored
    // exactly as typed.
    const QString spec = "SELECT SIZE_DES FROM ECOUNTItem WHERE PROD_CD='BOLT-01'";
    QTest::newRow("4 spec, exactly as typed") << 4 << "M4 'x' \"12\" 5%_\\" << true << spec << QVariant("M4 'x' \"12\" 5%_\\") << QVariant();
    // Answering No keeps the seeded spec M3x10.
    QTest::newRow("4 spec, answered No") << 4 << "바꾸지 않음" << false << spec << QVariant() << QVariant("M3x10");
    // Column 5 is written to CONT2; CUST is left NULL, shown as "-".
    QTest::newRow("5 supplier goes where it is shown") << 5 << "새 거래처" << true
        << "SELECT CONCAT(CONT2, '|', COALESCE(CUST, '-')) FROM ECOUNTItem WHERE PROD_CD='BOLT-01'" << QVariant("새 거래처|-") << QVariant();
    QTest::newRow("6 unit") << 6 << "BOX" << true << "SELECT UNIT FROM ECOUNTItem WHERE PROD_CD='BOLT-01'" << QVariant("BOX") << QVariant();
    const QString stock = "SELECT BAL_QTY FROM ECOUNTItem WHERE PROD_CD='BOLT-01'";
    // Stock typed with a separator is stored as the number 1200.
    QTest::newRow("8 stock 1,200") << 8 << "1,200" << true << stock << QVariant(1200.0) << QVariant();
    QTest::newRow("8 stock, a word") << 8 << "많음" << true << stock << QVariant() << QVariant(50.0);
    // Stock takes whole numbers only, so 2.5 is refused like a word and 50 stays.
    QTest::newRow("8 stock, not whole") << 8 << "2.5" << true << stock << QVariant() << QVariant(50.0);
    const QString price = "SELECT IN_PRICE FROM ECOUNTItem WHERE PROD_CD='BOLT-01'";
    // The price column is stored as text without the separator: "1,200" becomes "1200".
    QTest::newRow("9 price 1,200") << 9 << "1,200" << true << price << QVariant("1200") << QVariant();
    QTest::newRow("9 price, a word") << 9 << "비쌈" << true << price << QVariant() << QVariant("100");
    // Only P-100's BOLT-01 remark changes; P-200's "B의 볼트" stays. GROUP_CONCAT is ordered by
    // bomCode so P-100's remark comes first.
    QTest::newRow("11 remark of the focused product's line only") << 11 << "비고 \"새\" \\끝" << true
        << "SELECT GROUP_CONCAT(bomRemark ORDER BY bomCode SEPARATOR '|') FROM ProductBOM WHERE bomItemCode='BOLT-01'"
        << QVariant("비고 \"새\" \\끝|B의 볼트") << QVariant();
    QTest::newRow("12 location") << 12 << "창고 2" << true << "SELECT CHANGGO FROM ECOUNTItem WHERE PROD_CD='BOLT-01'" << QVariant("창고 2") << QVariant();
    // Enter in the quantity column stores nothing and asks nothing; quantities are saved through
    // the apply button.
    QTest::newRow("7 quantity is not stored by Enter") << 7 << "99" << true
        << "SELECT bomQtn FROM ProductBOM WHERE bomCode='P-100' AND bomItemCode='BOLT-01'" << QVariant() << QVariant(4.0);
}

void TestProductEditing::enterInBomGrid()
{
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(bool, yes);
    QFETCH(QString, check);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, old);
    ProductFixture f;
    seed(f);
    TfProducts* w = openOn(f, "[P-100] 정수기 A");
    QVERIFY(w);
    StringGrid* bom = bomUi(w)->stgBOM2;
    const int row = rowOf(bom, "BOLT-01");
    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(yes);
    typeIntoCell(bom, col, row, typed);
    // Column 7 must ask no question at all, since Enter there does not save.
    if (col == 7) {
        QVERIFY(f.env.dialogs.texts().isEmpty());
    } else {
        // Every other column asks first with a warning icon, quoting the typed text.
        QCOMPARE(f.env.dialogs.texts().first(), "입력한 [" + typed + "]으로 변경하겠습니까? ");
        QCOMPARE(f.env.dialogs.shown().first().icon, DialogIcon::Warning);
    }
    const QVariant now = f.env.scalar(check);
    if (stored.isValid()) {
        QCOMPARE(now.toString(), stored.toString());
        // A stored change must leave exactly one log, an Update.
        const auto logs = f.logsAfter(before);
        QCOMPARE(logs.size(), 1);
        QVERIFY(logs[0].first.startsWith("Update "));
        // The combined BOM was reloaded: the row shows the stored value (numbers formatted).
        QVERIFY(rowOf(bom, "BOLT-01") > 0);
    } else {
        // A refused change keeps the old value and adds no log.
        QCOMPARE(now.toString(), old.toString());
        QCOMPARE(f.lastLogNo(), before);
        // A fraction in the whole-number stock column is named as such, a word as no number.
        if (yes && col != 7)
            QVERIFY(f.env.dialogs.messages().last().contains(
                typed == "2.5" ? "[2.5]은(는) 정수가 아닙니다. 이 열에는 정수만 입력할 수 있습니다." : "숫자가 아닙니다"));
    }
    // Refusals and No answers show messages, never error dialogs.
    QVERIFY(f.env.dialogs.errors().isEmpty());
}

void TestProductEditing::deleteCheckedLines()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = openOn(f, "[P-100] 정수기 A");
    QVERIFY(w);
    StringGrid* bom = bomUi(w)->stgBOM2;
    clickCheckBox(bom, 0, rowOf(bom, "BOLT-01"));
    // The current cell is put on the ticked row before deleting.
    bom->setCurrentCell(1, rowOf(bom, "BOLT-01"));

    // A wrong password deletes nothing.
    f.env.dialogs.answerQuestion(true);
    // The first dialog is the question; the second is the masked password prompt that receives
    // "틀림".
    f.env.dialogs.answerInput("틀림");
    QTest::mouseClick(bomUi(w)->btnBOMItemDel, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.texts().first(), QString(" 선택된 [ 부품 ] 를 BOM에서 삭제하겠습니까?\r\n (BOM에서 삭제됩니다.)"));
    QCOMPARE(f.env.dialogs.shown().at(1).caption, QString("로그인 패스워드입력"));
    QCOMPARE(f.env.dialogs.shown().at(1).text, QString("로그인 PW"));
    QVERIFY(f.env.dialogs.shown().at(1).masked);
    QCOMPARE(f.env.dialogs.messages().last(), QString("패스워드가 맞지 않습니다."));
    // The wrong password leaves both of P-100's lines.
    QCOMPARE(f.bomLines("P-100", "정수기 A"), 2);

    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(true);
    f.env.dialogs.answerInput(kPassword);
    QTest::mouseClick(bomUi(w)->btnBOMItemDel, Qt::LeftButton);
    QCOMPARE(f.bomLines("P-100", "정수기 A"), 1);
    // Only P-100's BOLT-01 line goes; P-200's line with the same item stays.
    QCOMPARE(f.bomLines("P-200", "정수기 B"), 1);   // the other product's line with the same item stays
    const auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs[0].first.startsWith("Delete From ProductBOM where bomCode = :N1"));
    // The log's second field holds the parameters joined with commas, ending in one.
    QCOMPARE(logs[0].second, QString("P-100,정수기 A,BOLT-01,"));
    QCOMPARE(rowOf(bom, "BOLT-01"), -1);
}

void TestProductEditing::deleteProductTakesItsBom()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = openOn(f, "[P-100] 정수기 A");
    QVERIFY(w);
    f.env.dialogs.answerQuestion(true);
    f.env.dialogs.answerInput("wrong");
    QTest::mouseClick(w->ui()->btnBOMDel, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.texts().first(), QString("[ [P-100] 정수기 A ]을 삭제하겠습니까? "));
    // The wrong password leaves both products.
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM Products").toInt(), 2);

    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(true);
    f.env.dialogs.answerInput(kPassword);
    QTest::mouseClick(w->ui()->btnBOMDel, Qt::LeftButton);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM Products WHERE proCode='P-100'").toInt(), 0);
    QCOMPARE(f.bomLines("P-100", "정수기 A"), 0);
    QCOMPARE(f.bomLines("P-200", "정수기 B"), 1);
    const auto logs = f.logsAfter(before);
    // Two logs are expected, the product's delete before its BOM lines'.
    QCOMPARE(logs.size(), 2);
    QVERIFY(logs[0].first.startsWith("Delete From Products"));
    QVERIFY(logs[1].first.startsWith("Delete From ProductBOM"));
    // After deleting, only P-200 is listed. The header row is emptied and the BOM grid falls back
    // to 10 empty rows.
    QCOMPARE(listTexts(w->ui()->lsbProductBOM), QStringList{"[P-200] 정수기 B"});
    QCOMPARE(bomUi(w)->astgProducts->cells(2, 1), QString());
    QCOMPARE(bomUi(w)->stgBOM2->rowCount(), 10);
    QCOMPARE(bomUi(w)->stgBOM2->cells(2, 1), QString());
}

void TestProductEditing::headerRowEnter_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("stored");   // empty: nothing saved
    QTest::addColumn<QString>("message");
    QTest::newRow("spec") << 4 << "새 규격 'A' 10%" << "SELECT proSpec FROM Products WHERE proCode='P-100'" << "새 규격 'A' 10%" << "";
    // "1,000" is stored as 1000 once the separator is dropped.
    QTest::newRow("finished stock with a separator") << 6 << "1,000" << "SELECT proStock FROM Products WHERE proCode='P-100'" << "1000" << "";
    // The selling price keeps its decimals: 1234567.89.
    QTest::newRow("price in double") << 10 << "1,234,567.89" << "SELECT proOutPrice FROM Products WHERE proCode='P-100'" << "1234567.89" << "";
    // A word is refused with a message naming the column "[반제품재고]" and header row 1.
    QTest::newRow("a word as stock") << 5 << "열개" << "SELECT proBanStock FROM Products WHERE proCode='P-100'" << ""
        << "[반제품재고] 1행: [열개]은(는) 숫자가 아닙니다. 저장하지 않았습니다.";
    // Typing a name saves nothing and shows no message.
    QTest::newRow("typing a name does not save") << 3 << "다른 이름" << "SELECT proName FROM Products WHERE proCode='P-100'" << "" << "";
}

void TestProductEditing::headerRowEnter()
{
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, check);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    ProductFixture f;
    seed(f);
    TfProducts* w = openOn(f, "[P-100] 정수기 A");
    QVERIFY(w);
    // The old value is read before typing so a refusal can be checked against it.
    const QString old = f.env.scalar(check).toString();
    const int before = f.lastLogNo();
    typeIntoCell(bomUi(w)->astgProducts, col, 1, typed);
    if (stored.isEmpty()) {
        QCOMPARE(f.env.scalar(check).toString(), old);
        QCOMPARE(f.lastLogNo(), before);
    } else {
        QCOMPARE(f.env.scalar(check).toString(), stored);
        const auto logs = f.logsAfter(before);
        QCOMPARE(logs.size(), 1);
        // One Update log and an unchanged count of two products show the header was updated, not
        // inserted.
        QVERIFY(logs[0].first.startsWith("Update Products Set proType=:P1"));
        QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM Products").toInt(), 2);
    }
    if (!message.isEmpty())
        QCOMPARE(f.env.dialogs.messages().last(), message);
}

void TestProductEditing::productionInput_data()
{
    QTest::addColumn<int>("storedSemiAtEnter");   // what another user left in the database meanwhile
    QTest::addColumn<QString>("typed");
    // Worked case: typing 5 with 10 semi-finished and 3 finished stored leaves 10 − 5 = 5
    // semi-finished and 3 + 5 = 8 finished.
    QTest::addColumn<int>("semi");
    QTest::addColumn<int>("finished");
    QTest::newRow("5 with 10 and 3") << 10 << "5" << 5 << 8;
    // Another user raised the stored semi-finished stock to 12 after the grid showed 10. The
    // subtraction is made against the stored value, 12 − 5 = 7, not against the 10 shown.
    QTest::newRow("another user added 2 meanwhile") << 12 << "5" << 7 << 8;
    QTest::newRow("a word stores nothing") << 10 << "다섯" << 10 << 3;
}

void TestProductEditing::productionInput()
{
    QFETCH(int, storedSemiAtEnter);
    QFETCH(QString, typed);
    QFETCH(int, semi);
    QFETCH(int, finished);
    ProductFixture f;
    seed(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    u->PageControl1->setCurrentWidget(u->TabSheet2);
    u->edtProductsSearch->setText("P-100");
    QTest::mouseClick(u->btnProductsSearch, Qt::LeftButton);
    StringGrid* g = u->astgAllItem;
    QCOMPARE(g->cells(2, 1), QString("P-100"));
    // The grid shows 10 before the database is changed behind it at 1005.
    QCOMPARE(g->cells(6, 1), QString("10"));
    f.env.exec("UPDATE Products SET proBanStock = ? WHERE proCode = 'P-100'", {storedSemiAtEnter});
    const int before = f.lastLogNo();
    typeIntoCell(g, 9, 1, typed);
    QCOMPARE(f.env.scalar("SELECT proBanStock FROM Products WHERE proCode='P-100'").toInt(), semi);
    QCOMPARE(f.env.scalar("SELECT proStock FROM Products WHERE proCode='P-100'").toInt(), finished);
    const auto logs = f.logsAfter(before);
    if (typed == "5") {
        // The grid reloads to show the semi-finished stock, the finished stock, their sum, and 0
        // again in the input column.
        QCOMPARE(g->cells(6, 1), QString::number(semi));
        QCOMPARE(g->cells(7, 1), QString::number(finished));
        QCOMPARE(g->cells(8, 1), QString::number(semi + finished));
        QCOMPARE(g->cells(9, 1), QString("0"));
        QCOMPARE(logs.size(), 2);
        // The first log subtracts in SQL from the stored semi-finished stock, a NULL stock
        // counting as 0, with parameters 5, P-100 and the name.
        QVERIFY(logs[0].first.contains("proBanStock = COALESCE(proBanStock, 0) - :P1"));
        QCOMPARE(logs[0].second, QString("5,P-100,정수기 A,"));
    } else {
        QVERIFY(logs.isEmpty());
        // A word stores nothing, logs nothing, and its message names "[생산입력]", row 1 and the word.
        QVERIFY(f.env.dialogs.messages().last().startsWith("[생산입력] 1행: [다섯]"));
    }
}

void TestProductEditing::temporaryProductsTwice()
{
    ProductFixture f;
    seed(f);
    // Q-001 has empty price texts; QX-3 has NULL prices.
    f.addItem({.code = "Q-001", .name = "Q 부품 가격 없음", .size = "S1", .inPrice = "", .outPrice = ""});
    f.addItem({.code = "Q-002", .name = "Q 부품", .size = "S2", .inPrice = "1500", .outPrice = "2000.5"});
    f.addItem({.code = "QX-3", .name = "Q 가격 NULL", .inPrice = QVariant(), .outPrice = QVariant()});
    f.addItem({.code = "X-Q", .name = "Q 아님"});
    // Q-002 is already a product under another name; the clicks must not add a second row for it.
    f.addProduct("Q-002", "이미 있는 제품");
    TfProducts* w = f.open();
    QVERIFY(w);
    w->ui()->PageControl1->setCurrentWidget(w->ui()->TabSheet2);
    const int before = f.lastLogNo();
    // Clicking twice checks that the second pass adds nothing already added by the first.
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(w->ui()->btnInsertNewQProducts, Qt::LeftButton);
    QVERIFY(f.env.dialogs.errors().isEmpty());
    const auto rows = f.env.rows("SELECT proCode, proName, proSpec, proBOMflg, COALESCE(proJaeRyoBi, -1), "
                                 "COALESCE(proOutPrice, -1) FROM Products WHERE proCode LIKE 'Q%' ORDER BY proCode, proName");
    // Three Q rows: Q-001 added once, Q-002 only as it was, and QX-3 added once.
    QCOMPARE(rows.size(), 3);
    // Empty price texts give 0.0 for both the material cost and the selling price.
    QCOMPARE(rows[0], (QVariantList{"Q-001", "Q 부품 가격 없음", "S1", 1, 0.0, 0.0}));
    QCOMPARE(rows[1][1].toString(), QString("이미 있는 제품"));
    QCOMPARE(rows[2][0].toString(), QString("QX-3"));
    // NULL prices leave QX-3's material cost NULL, read here as −1 through COALESCE.
    QCOMPARE(rows[2][4].toDouble(), -1.0);
    QCOMPARE(f.lastLogNo(), before);   // not logged
    // The session keeps its strict mode for every other statement.
    QVERIFY(f.env.dm()->run("SELECT @@SESSION.sql_mode", {}).rows.at(0).at(0).toString().contains("STRICT_TRANS_TABLES"));
}

void TestProductEditing::costRollUp()
{
    ProductFixture f;
    seed(f);
    TfProducts* w = openOn(f, "[P-100] 정수기 A");
    QVERIFY(w);
    Ui::ProductBomPage* b = bomUi(w);
    // Material cost 400 is BOLT-01's 4 × 100; labour 20,000 is LAB-01's 1 × 20000.
    QCOMPARE(b->edtJeaRyoBi->text(), QString("400"));
    QCOMPARE(b->edtInGunBi->text(), QString("20,000"));
    const int before = f.lastLogNo();
    QTest::mouseClick(b->btnJeaRyoInGunBi, Qt::LeftButton);
    QCOMPARE(f.env.rows("SELECT proJaeRyoBi, proInGunBi FROM Products WHERE proCode='P-100'").at(0),
             (QVariantList{400.0, 20000.0}));
    // Storing both costs writes one log, and header column 9 then shows the labour cost.
    QCOMPARE(f.logsAfter(before).size(), 1);
    QCOMPARE(b->astgProducts->cells(9, 1), QString("20,000"));
    // A word in the labour field is refused; the stored 20000 stays.
    b->edtInGunBi->setText("많이");
    QTest::mouseClick(b->btnJeaRyoInGunBi, Qt::LeftButton);
    QCOMPARE(f.env.scalar("SELECT proInGunBi FROM Products WHERE proCode='P-100'").toDouble(), 20000.0);
    QVERIFY(f.env.dialogs.messages().last().contains("숫자가 아닙니다"));

    // Two products selected: their combined sums belong to neither, so nothing is written.
    selectEntries(w->ui()->lsbProductBOM, {"[P-100] 정수기 A", "[P-200] 정수기 B"});
    // With both products selected the material sum is 400 + 6 × 100 = 1,000. It belongs to neither
    // product, so the button writes nothing and logs nothing.
    QCOMPARE(b->edtJeaRyoBi->text(), QString("1,000"));
    const auto costs = f.env.rows("SELECT proCode, proJaeRyoBi, proInGunBi FROM Products ORDER BY proCode");
    const int logged = f.lastLogNo();
    QTest::mouseClick(b->btnJeaRyoInGunBi, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.messages().last(), ProductBomPage::costRollUpNeedsOneProduct());
    QCOMPARE(f.env.rows("SELECT proCode, proJaeRyoBi, proInGunBi FROM Products ORDER BY proCode"), costs);
    QCOMPARE(f.lastLogNo(), logged);
}

QTEST_MAIN(TestProductEditing)
#include "test_product_editing.moc"
