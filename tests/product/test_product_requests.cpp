// The product window's request pages "자재불출요청서" (`ItemBulChul`) and "구매의뢰서" (`ItemRequest`) against the real
// server, driven through the window: the filters, the list layout, saving and deleting with the change-log rows,
// numbers kept exact (2.5 stays 2.5), saving twice inserting once, bad and empty dates, the completion tick, the
// requirement load of the selected products into the search panel, each "적용" mapping, the window's settings
// file and the exports read back.
#include "ProductFixture.h"
#include "../requests/RequestFixture.h"

#include "LibreOffice.h"
#include "board/ItemSearchPanel.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "grid/GridConventions.h"
#include "platform/IniFile.h"
#include "product/SelectedProducts.h"
#include "requests/IssueRequestPage.h"
#include "requests/PurchaseRequestPage.h"
#include "requests/StockPage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

using namespace tarn;
using namespace tarn::test;

namespace {

// Computed once when the test binary starts, in the same yyyy-MM-dd form the grids and exports
// show. A run that crosses midnight would compare against the earlier day.
const QString today = QDate::currentDate().toString("yyyy-MM-dd");

// Columns of the product window's request grids.
namespace issue {
// Issue grid columns by index: 0 is NO with the row's tick box, 3 to 5 are spec, supplier and
// unit, and 16 is an empty last column, 17 columns in all.
constexpr int code = 1, name = 2, quantity = 6, date = 7, dueDate = 8, doneDate = 9, asker = 10, person = 11,
              complete = 12, returnQuantity = 13, returnDate = 14, remark = 15;
}
namespace buy {
// Purchase grid columns: 0 is NO with the tick box, 3 to 5 are spec, supplier and unit, and 17 is
// the current stock, 18 columns in all.
constexpr int code = 1, name = 2, quantity = 6, price = 7, amount = 8, date = 9, dueDate = 10, doneDate = 11,
              asker = 12, buyer = 13, complete = 14, remark = 15, remark2 = 16, stock = 17;
}

// One ItemBulChul row for addBul. Fields left as invalid QVariants are bound as they are, and
// doneDate may hold a text such as "0000-00-00" to store a zero date.
struct Bul
{
    QString code;
    QVariant quantity = 10.0;
    QVariant date;   // default today
    QString asker = "김철수";
    QString person = "박창고";
    bool complete = false;
    QVariant doneDate;
    QVariant returnQuantity;
    QString remark;
};

// One ItemRequest row for addBuy, with the same defaults and the same zero-date text as Bul.
// dueDate stays unset unless given.
struct Buy
{
    QString code;
    QVariant quantity = 5.0;
    QVariant date;   // default today
    QVariant dueDate;
    QString asker = "김철수";
    QString buyer = "이구매";
    bool complete = false;
    QVariant doneDate;
    QString remark;
    QString remark2;
};

// Writes the row straight to the table with no change-log entry, an invalid date becoming today,
// and returns MAX(bulNo) as the new number. bulName is always "이름"; the list shows the ERP item's
// name instead, as issueListLayout checks.
qint64 addBul(const ProductFixture& f, const Bul& b)
{
    f.env.exec("INSERT INTO ItemBulChul (bulCode, bulName, bulQtn, bulDate, bulDoneDate, bulAskPerson, bulReqPerson, "
               "bulComplete, bulReturnQtn, bulRemark) VALUES (?,?,?,?,?,?,?,?,?,?)",
               {b.code, "이름", b.quantity, b.date.isValid() ? b.date : QVariant(QDate::currentDate()), b.doneDate,
                b.asker, b.person, b.complete, b.returnQuantity, b.remark});
    return f.env.scalar("SELECT MAX(bulNo) FROM ItemBulChul").toLongLong();
}

// Same as addBul, for ItemRequest. Rows inserted here leave the change log empty, which the tests
// rely on when they count log rows from zero.
qint64 addBuy(const ProductFixture& f, const Buy& b)
{
    f.env.exec("INSERT INTO ItemRequest (buyCode, buyName, buyQtn, buyDate, buyDueDate, buyDoneDate, buyAskPerson, "
               "buyGuMeaPerson, buyComplete, buyRemark, buyRemark2) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
               {b.code, "이름", b.quantity, b.date.isValid() ? b.date : QVariant(QDate::currentDate()), b.dueDate,
                b.doneDate, b.asker, b.buyer, b.complete, b.remark, b.remark2});
    return f.env.scalar("SELECT MAX(buyNo) FROM ItemRequest").toLongLong();
}

// Three ERP items and three products: P-100 needs BOLT-01 ×4 and NUT-01 ×1.25, P-200 needs NUT-01
// ×2 and CASE-01 ×1, and P-300 has no lines. The backslashes in BOLT-01's name, spec and supplier
// are expected to vanish in every grid, and CASE-01's price is the fraction 2.5.
void seed(const ProductFixture& f)
{
    f.addItem({.code = "BOLT-01", .name = "볼\\트", .size = "M3\\x10", .supplier = "대한\\상사", .inPrice = "100",
               .stock = 50.0});
    f.addItem({.code = "NUT-01", .name = "너트", .size = "M3", .inPrice = "1500", .stock = 1200.0});
    f.addItem({.code = "CASE-01", .name = "케이스", .size = "흑색", .unit = "SET", .inPrice = "2.5", .stock = 3.0});
    f.addProduct("P-100", "정수기 A");
    f.addProduct("P-200", "정수기 B");
    f.addProduct("P-300", "빈 제품");
    f.addLine("P-100", "정수기 A", "BOLT-01", 4);
    f.addLine("P-100", "정수기 A", "NUT-01", 1.25);
    f.addLine("P-200", "정수기 B", "NUT-01", 2);
    f.addLine("P-200", "정수기 B", "CASE-01", 1);
}

// What openOn found. All three pointers stay null when the window does not open, so each test
// checks g before use.
struct Win
{
    TfProducts* w = nullptr;
    Ui::TfProducts* u = nullptr;
    StringGrid* g = nullptr;
};

// The window with the page `tab` showing (which runs the page's own load).
Win openOn(ProductFixture& f, const char* tab, const char* gridName)
{
    Win p;
    p.w = f.open();
    // u and g stay null here.
    if (!p.w)
        return p;
    p.u = p.w->ui();
    p.u->PageControl1->setCurrentWidget(named(p.w, tab));
    p.g = named<StringGrid>(p.w, gridName);
    return p;
}

Win openIssues(ProductFixture& f) { return openOn(f, "tabBulChulRequest", "astgBulChulRequest"); }
Win openPurchases(ProductFixture& f) { return openOn(f, "tabGuMeaRequest", "astgGuMaeRequest"); }

// Indexes used by the tests: 2 quantity, 3 request date, 4 due date, 5 done date, 8 completion, 9
// return quantity, 10 return date, 11 remark. DATE() drops any time of day so the values compare
// with QDate, and an empty list means the row is gone.
QVariantList bulRow(const ProductFixture& f, qint64 no)
{
    const QList<QVariantList> rows =
        f.env.rows("SELECT bulCode, bulName, bulQtn, DATE(bulDate), DATE(bulDueDate), DATE(bulDoneDate), "
                   "bulAskPerson, bulReqPerson, bulComplete, bulReturnQtn, DATE(bulReturnDate), bulRemark "
                   "FROM ItemBulChul WHERE bulNo = ?",
                   {no});
    return rows.isEmpty() ? QVariantList() : rows.first();
}

// Indexes used: 0 code, 2 quantity, 3 request date, 5 done date, 8 completion, 9 remark, 10 second
// remark. The list is empty when the number is not stored.
QVariantList buyRow(const ProductFixture& f, qint64 no)
{
    const QList<QVariantList> rows =
        f.env.rows("SELECT buyCode, buyName, buyQtn, DATE(buyDate), DATE(buyDueDate), DATE(buyDoneDate), "
                   "buyAskPerson, buyGuMeaPerson, buyComplete, buyRemark, buyRemark2 FROM ItemRequest WHERE buyNo = ?",
                   {no});
    return rows.isEmpty() ? QVariantList() : rows.first();
}

int bulCount(const ProductFixture& f) { return f.env.scalar("SELECT COUNT(*) FROM ItemBulChul").toInt(); }
int buyCount(const ProductFixture& f) { return f.env.scalar("SELECT COUNT(*) FROM ItemRequest").toInt(); }

// A search in the panel for `text`, then the rows of the given codes ticked (box in column 1).
void searchAndTick(const Win& p, const QString& text, const QStringList& codes)
{
    p.u->edtSearchItem->setText(text);
    QTest::mouseClick(p.u->btnSearch, Qt::LeftButton);
    for (const QString& c : codes) {
        // Column 3 of the panel's grid holds the code. A code not found fails the test and returns
        // from this helper, leaving the remaining codes unticked.
        const int r = findRow(p.u->astgSearch, 3, c);
        QVERIFY2(r > 0, qPrintable(c));
        p.u->astgSearch->setCheckBoxState(1, r, true);
    }
}

} // namespace

class TestProductRequests : public QObject
{
    Q_OBJECT
private slots:
    void issueSearch_data();
    void issueSearch();
    void issueListLayout();
    void issueSaveKeepsFractionsAndInsertsOnce();
    void issueBadValues_data();
    void issueBadValues();
    void issueCompletionTick();
    void issueDelete();
    void purchaseSearch_data();
    void purchaseSearch();
    void purchaseListLayoutAndOrder();
    void purchaseSaveTwiceAndComplete();
    void purchasePriceIsReadOnly();
    void purchaseBadInput_data();
    void purchaseBadInput();
    void purchaseListReadsPricesWithSeparators();
    void refreshAsksAboutUnsavedRows();
    void productRowsOutsideTheErpItems_data();
    void productRowsOutsideTheErpItems();
    void pagesAndHandlersByTheirDesignNames();
    void purchaseDelete();
    void requirementLoad_data();
    void requirementLoad();
    void searchApplyMapping_data();
    void searchApplyMapping();
    void addButtonUnticksThePanel();
    void settingsFile();
    void exportReadBack_data();
    void exportReadBack();
};

// --- issue requests --------------------------------------------------------------------------------------------

void TestProductRequests::issueSearch_data()
{
    QTest::addColumn<QString>("asker");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("completed");
    QTest::addColumn<bool>("button");   // the search button (dates widened) or the refresh after a save
    QTest::addColumn<QStringList>("found");

    // Rows: BOLT open by 김철수/박창고 today, NUT done by 이영희/박창고 today, CASE open by O'Neil 50%/최담당 today,
    // BOLT open 31 days ago (the day before the From picker), NUT 40 days ago.
    const QStringList recent = {"BOLT-01", "NUT-01", "CASE-01"};
    // The placeholder words in both fields filter nothing, and the search button's wider dates add
    // the BOLT-01 from 31 days ago. The one from 40 days ago stays out.
    QTest::newRow("hints impose nothing") << "신청인" << "불출담당" << "전체" << true << (recent + QStringList{"BOLT-01"});
    // refresh() uses the pickers as they are, which leaves out the row from 31 days ago.
    QTest::newRow("refresh keeps the picker dates") << "" << "" << "전체" << false << recent;
    QTest::newRow("open only") << "" << "" << "미완료" << false << QStringList{"BOLT-01", "CASE-01"};
    QTest::newRow("done only") << "" << "" << "완료" << false << QStringList{"NUT-01"};
    QTest::newRow("requester, Korean") << "이영희" << "" << "전체" << false << QStringList{"NUT-01"};
    // The asker field holds its placeholder, so only the issuing person filters: the two rows with
    // the default person.
    QTest::newRow("stores person") << "신청인" << "박창고" << "전체" << false << QStringList{"BOLT-01", "NUT-01"};
    // The quote and the percent sign are matched as plain characters and find only the row with
    // exactly that requester.
    QTest::newRow("quote and % as they are") << "O'Neil 50%" << "" << "전체" << false << QStringList{"CASE-01"};
    // "%" matches no requester literally, so even the widened search finds nothing.
    QTest::newRow("% is no pattern") << "%" << "" << "전체" << true << QStringList{};
    // Both people filled and open only: today's BOLT-01 and the one from 31 days ago, both with
    // the default people.
    QTest::newRow("both and open") << "김철수" << "박창고" << "미완료" << true << QStringList{"BOLT-01", "BOLT-01"};
}

void TestProductRequests::issueSearch()
{
    QFETCH(QString, asker);
    QFETCH(QString, person);
    QFETCH(QString, completed);
    QFETCH(bool, button);
    QFETCH(QStringList, found);
    ProductFixture f;
    seed(f);
    addBul(f, {.code = "BOLT-01"});
    addBul(f, {.code = "NUT-01", .asker = "이영희", .complete = true});
    addBul(f, {.code = "CASE-01", .asker = "O'Neil 50%", .person = "최담당"});
    addBul(f, {.code = "BOLT-01", .date = QDate::currentDate().addDays(-31)});
    addBul(f, {.code = "NUT-01", .date = QDate::currentDate().addDays(-40)});
    Win p = openIssues(f);
    QVERIFY(p.g);
    named<QLineEdit>(p.w, "cbbBulChulAsker")->setText(asker);
    named<QLineEdit>(p.w, "cbbBulChulRequested")->setText(person);
    named<QComboBox>(p.w, "cbbBulChulCompleted")->setCurrentText(completed);
    if (button)
        click(p.w, "btnBulChulSearch");
    else
        p.w->issuePage()->refresh();
    // Order is not under test here, so both lists are sorted. No dialog may have appeared for any
    // of the filters.
    QStringList got = codesOf(p.g, issue::code);
    got.sort();
    found.sort();
    QCOMPARE(got, found);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestProductRequests::issueListLayout()
{
    ProductFixture f;
    seed(f);
    // a is for 1200.5 with a zero done date and a return of 1.5; b is for 2.25, dated yesterday.
    const qint64 a = addBul(f, {.code = "BOLT-01", .quantity = 1200.5, .doneDate = "0000-00-00", .returnQuantity = 1.5});
    const qint64 b = addBul(f, {.code = "NUT-01", .quantity = 2.25, .date = QDate::currentDate().addDays(-1)});
    // Showing the page lists the requests at once, with the pickers' own dates.
    Win p = openIssues(f);
    QVERIFY(p.g);
    QCOMPARE(p.g->colCount(), 17);
    QCOMPARE(rowTexts(p.g, 0), (QStringList{"NO", "CODE", "품목명", "규격", "거래처", "단위", "불출수량", "요청일",
                                            "요청기한", "불출완료일", "신청인", "불출담당", "불출완료", "반납수량",
                                            "반납완료일", "비고", ""}));
    QCOMPARE(p.g->rowCount(), 3);   // no totals row in this window
    // Rows come oldest request date first: b from yesterday in row 1, then a from today in row 2.
    QCOMPARE(p.g->cells(0, 1), QString::number(b));
    // 2.25 is shown with one decimal as "2.3"; only the display is rounded.
    QCOMPARE(p.g->cells(issue::quantity, 1), QString("2.3"));
    const QStringList row = rowTexts(p.g, 2);
    // Name, spec and supplier come from the ERP item without backslashes, and 1200.5 gets a group
    // separator. The zero done date and the unset due date show as empty, and the return quantity
    // shows as 1.5.
    QCOMPARE(row, (QStringList{QString::number(a), "BOLT-01", "볼트", "M3x10", "대한상사", "EA", "1,200.5", today, "", "",
                               "김철수", "박창고", "", "1.5", "", "", ""}));
    QVERIFY(p.g->hasCheckBox(0, 2));
    QVERIFY(p.g->hasCheckBox(issue::complete, 2));
    QCOMPARE(p.g->alignment(0, 2), Qt::AlignLeft);
    // Widths of the first 16 columns; the empty last column is not checked.
    const QList<int> widths = {60, 80, 150, 200, 100, 30, 50, 80, 80, 80, 80, 80, 80, 80, 80, 200};
    for (int c = 0; c < widths.size(); ++c)
        QCOMPARE(p.g->colWidth(c), widths[c]);
    // The toolbar of this window: no check counter, no paste panel.
    QVERIFY(!named(p.w, "lbeBulChulCheckCnt"));
    QVERIFY(!named(p.w, "pnlExcelBulchul"));
    QCOMPARE(named<QAbstractButton>(p.w, "btnBulChulInput")->text(), QString("추가"));
    QCOMPARE(named<QAbstractButton>(p.w, "btnBulChul")->text(), QString("엑셀저장"));
    QVERIFY(named<QAbstractButton>(p.w, "btnBulChulCheck"));

    // Saved untouched, nothing is written: the 2.25 behind "2.3" stays 2.25, the zero done date stays as stored.
    const QVariantList storedA = bulRow(f, a);
    const int logs = f.logCount();
    // Both rows are ticked without any edit, then applied with the question answered yes.
    p.g->setCheckBoxState(0, 1, true);
    p.g->setCheckBoxState(0, 2, true);
    f.env.dialogs.answerQuestion(true);
    click(p.w, "btnBulChulApply");
    QCOMPARE(bulRow(f, b)[2].toDouble(), 2.25);
    QCOMPARE(bulRow(f, a), storedA);
    QCOMPARE(f.logCount(), logs);
}

// Edits one stored row through the grid and saves it twice. The quantity, the return quantity and
// the remark must arrive exactly, and the row must be updated, never inserted a second time.
void TestProductRequests::issueSaveKeepsFractionsAndInsertsOnce()
{
    ProductFixture f;
    seed(f);
    const qint64 no = addBul(f, {.code = "BOLT-01"});
    Win p = openIssues(f);
    QVERIFY(p.g);
    const int row = findRow(p.g, 0, QString::number(no));
    QVERIFY(row > 0);
    // A date typed beforehand, which the Enter in the quantity cell then overwrites with today.
    p.g->setCells(issue::date, row, "2024-01-01");
    // Enter in 불출수량: request date and due date become today, the row is ticked.
    typeIntoCell(p.g, issue::quantity, row, "2.5");
    QCOMPARE(p.g->cells(issue::date, row), today);
    QCOMPARE(p.g->cells(issue::dueDate, row), today);
    QVERIFY(p.g->getCheckBoxState(0, row));
    // The group separator is read as such, so 1,200.75 becomes 1200.75, and Enter here stamps the
    // return date.
    typeIntoCell(p.g, issue::returnQuantity, row, "1,200.75");
    QCOMPARE(p.g->cells(issue::returnDate, row), today);
    // The quote and the percent sign must reach the table unchanged.
    typeIntoCell(p.g, issue::remark, row, "급함 \"A\" 100%");
    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(true);
    click(p.w, "btnBulChulApply");
    // The question text is matched exactly, with its leading space and CRLF.
    QCOMPARE(f.env.dialogs.shown().first().text, QString(" 체크된 목록을 적용하겠습니까?\r\n"));
    QVariantList r = bulRow(f, no);
    QCOMPARE(r[2].toDouble(), 2.5);
    QCOMPARE(r[3].toDate(), QDate::currentDate());
    QCOMPARE(r[4].toDate(), QDate::currentDate());
    QCOMPARE(r[9].toDouble(), 1200.75);
    QCOMPARE(r[10].toDate(), QDate::currentDate());
    QCOMPARE(r[11].toString(), QString("급함 \"A\" 100%"));
    // Each log entry pairs the statement (first) with its parameter values as text (second).
    auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 1);
    // Only the columns changed here are written; the item and the people stay as stored.
    QVERIFY2(logs[0].first.startsWith("Update ItemBulChul Set bulQtn=:P3,") && !logs[0].first.contains("bulCode"),
             qPrintable(logs[0].first));
    // The first parameter value is the quantity, written as 2.5.
    QVERIFY2(logs[0].second.startsWith("2.5,"), qPrintable(logs[0].second));
    // Read again: the row shows what is stored, unticked.
    const int again = findRow(p.g, 0, QString::number(no));
    QCOMPARE(p.g->cells(issue::quantity, again), QString("2.5"));
    // The return column shows 1200.75 without a group separator, unlike the quantity column's
    // 1,200.5 in issueListLayout.
    QCOMPARE(p.g->cells(issue::returnQuantity, again), QString("1200.75"));
    QVERIFY(!p.g->getCheckBoxState(0, again));

    // A second save of the same row (as a completion click does at once) keeps 2.5, not 2 or 0.
    p.g->setCheckBoxState(0, again, true);
    f.env.dialogs.answerQuestion(true);
    click(p.w, "btnBulChulApply");
    QCOMPARE(bulRow(f, no)[2].toDouble(), 2.5);
    QCOMPARE(bulRow(f, no)[9].toDouble(), 1200.75);
    // Still one row: both saves updated it.
    QCOMPARE(bulCount(f), 1);
}

void TestProductRequests::issueBadValues_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words");   // what the message says; empty: saved, the date stored as NULL

    QTest::newRow("word in the quantity") << issue::quantity << "열개" << "숫자가 아닙니다";
    QTest::newRow("word in the return quantity") << issue::returnQuantity << "x" << "숫자가 아닙니다";
    // February has no 30th day, so the date is refused even though its form is right.
    QTest::newRow("no such day") << issue::date << "2024-02-30" << "날짜가 아닙니다";
    // Dots in place of dashes are refused.
    QTest::newRow("mistyped due date") << issue::dueDate << "2024.03.01" << "날짜가 아닙니다";
    QTest::newRow("word as done date") << issue::doneDate << "어제" << "날짜가 아닙니다";
    // An empty date is accepted and stored as NULL.
    QTest::newRow("empty request date") << issue::date << "" << "";
    QTest::newRow("empty return date") << issue::returnDate << "" << "";
}

void TestProductRequests::issueBadValues()
{
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, words);
    ProductFixture f;
    seed(f);
    // One row gets the bad value, the other a clean edit. Both are ticked and applied together, so
    // the good row must be saved whatever happens to the bad one.
    const qint64 bad = addBul(f, {.code = "BOLT-01", .remark = "전"});
    const qint64 good = addBul(f, {.code = "NUT-01", .remark = "전"});
    Win p = openIssues(f);
    QVERIFY(p.g);
    const int badRow = findRow(p.g, 0, QString::number(bad)), goodRow = findRow(p.g, 0, QString::number(good));
    p.g->setCells(col, badRow, text);
    p.g->setCells(issue::remark, badRow, "후");
    p.g->setCells(issue::remark, goodRow, "후");
    p.g->setCheckBoxState(0, badRow, true);
    p.g->setCheckBoxState(0, goodRow, true);
    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(true);
    click(p.w, "btnBulChulApply");
    QCOMPARE(bulRow(f, good)[11].toString(), QString("후"));
    if (words.isEmpty()) {
        // An empty date is no date: NULL, not a zero date that hides the request from every date search.
        QVERIFY(f.env.dialogs.messages().isEmpty());
        QCOMPARE(bulRow(f, bad)[11].toString(), QString("후"));
        // Maps grid column to table column for the two empty-date cases: index 7 is bulDate and 14
        // is bulReturnDate. The other entries are never reached.
        const QStringList columns = {"", "", "", "", "", "", "", "bulDate", "", "", "", "", "", "", "bulReturnDate"};
        QVERIFY(f.env.scalar("SELECT " + columns[col] + " IS NULL FROM ItemBulChul WHERE bulNo = ?", {bad}).toBool());
        // No row anywhere may hold a zero date.
        QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM ItemBulChul WHERE bulDate = 0").toInt(), 0);
        // Both rows were saved: two change-log entries.
        QCOMPARE(f.logsAfter(before).size(), 2);
        return;
    }
    // For a bad value there is one message naming the row's NO, the kind of fault and the text
    // typed. The bad row keeps its old remark, only the good row is logged, and the grid keeps the
    // text so it can be corrected.
    const QStringList messages = f.env.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(words), qPrintable(messages[0]));
    QVERIFY(messages[0].contains("NO " + QString::number(bad)));
    QVERIFY(messages[0].contains(text));
    QCOMPARE(bulRow(f, bad)[11].toString(), QString("전"));
    QCOMPARE(f.logsAfter(before).size(), 1);
    QCOMPARE(p.g->cells(col, badRow), text);
}

void TestProductRequests::issueCompletionTick()
{
    ProductFixture f;
    seed(f);
    const qint64 no = addBul(f, {.code = "NUT-01", .quantity = 2.5});
    Win p = openIssues(f);
    QVERIFY(p.g);
    // Set to all so that the row stays listed once the tick has read the list again.
    named<QComboBox>(p.w, "cbbBulChulCompleted")->setCurrentText("전체");
    int row = findRow(p.g, 0, QString::number(no));
    QVERIFY(!p.g->getCheckBoxState(0, row));
    // The click saves at once, unticked row or not: completion and today's done date, the quantity kept.
    clickCheckBox(p.g, issue::complete, row);
    QVariantList r = bulRow(f, no);
    // r[8] is the completion flag and r[5] the done date; the click leaves exactly one change-log
    // row.
    QCOMPARE(r[8].toInt(), 1);
    QCOMPARE(r[5].toDate(), QDate::currentDate());
    QCOMPARE(r[2].toDouble(), 2.5);
    QCOMPARE(f.logCount(), 1);
    // The list was read again, so the row is looked up afresh.
    row = findRow(p.g, 0, QString::number(no));
    QCOMPARE(p.g->cells(issue::doneDate, row), today);
    QVERIFY(p.g->getCheckBoxState(issue::complete, row));

    // Taken off: open again, the done date cleared.
    clickCheckBox(p.g, issue::complete, row);
    r = bulRow(f, no);
    QCOMPARE(r[8].toInt(), 0);
    QVERIFY(r[5].isNull());
    QCOMPARE(r[2].toDouble(), 2.5);
    QCOMPARE(f.logCount(), 2);
    // Both clicks updated the one row.
    QCOMPARE(bulCount(f), 1);
}

void TestProductRequests::issueDelete()
{
    ProductFixture f;
    seed(f);
    const qint64 a = addBul(f, {.code = "BOLT-01"});
    const qint64 b = addBul(f, {.code = "NUT-01"});
    Win p = openIssues(f);
    QVERIFY(p.g);
    // A new row never saved (the panel's "적용" refused it: no such item code) and a stored row, both ticked.
    const int fresh = p.g->addRow();
    p.g->setCells(issue::quantity, fresh, "3");
    p.g->addCheckBox(0, fresh, true);
    p.g->setCheckBoxState(0, findRow(p.g, 0, QString::number(a)), true);

    f.env.dialogs.answerQuestion(true);
    // Answers are taken in the order asked: the delete question first, then the password prompt.
    f.env.dialogs.answerInput(QString("wrong"));
    click(p.w, "btnBulChulDel");
    QCOMPARE(f.env.dialogs.shown().at(0).text, QString(" 체크된 목록을 삭제하겠습니까?\r\n"));
    const ShownDialog prompt = f.env.dialogs.shown().at(1);
    QCOMPARE(prompt.caption, QString("로그인 패스워드입력"));
    QCOMPARE(prompt.text, QString("로그인 PW"));
    // The prompt hides what is typed.
    QVERIFY(prompt.masked);
    // A wrong password deletes nothing, the ticked new row included.
    QCOMPARE(f.env.dialogs.lastText(), QString("패스워드가 맞지 않습니다."));
    QCOMPARE(bulCount(f), 2);

    f.env.dialogs.answerQuestion(true);
    f.env.dialogs.answerInput(kPassword);
    click(p.w, "btnBulChulDel");
    QCOMPARE(bulCount(f), 1);
    QVERIFY(bulRow(f, a).isEmpty());
    QVERIFY(!bulRow(f, b).isEmpty());
    const auto logs = f.logsAfter(0);
    QCOMPARE(logs.size(), 1);
    // Only a is stored among the ticked rows, so there is one delete with its number bound to N1;
    // the new row leaves no statement.
    QCOMPARE(logs[0].first, QString("Delete From ItemBulChul where bulNo = :N1\r\n"));
    // Read again: the new row is gone with the refresh.
    QCOMPARE(codesOf(p.g, issue::code), QStringList{"NUT-01"});
}

// --- purchase requests -----------------------------------------------------------------------------------------

void TestProductRequests::purchaseSearch_data()
{
    QTest::addColumn<QString>("asker");
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("completed");
    QTest::addColumn<bool>("button");
    QTest::addColumn<QStringList>("found");

    // BOLT open 김철수/이구매 today, NUT done 박과장/이구매 today, CASE open "O'Neil 50%"/최구매 today, NUT 31 days ago.
    QTest::newRow("hints impose nothing") << "요청인" << "구매담당" << "전체" << true
                                          << QStringList{"BOLT-01", "NUT-01", "CASE-01", "NUT-01"};
    // refresh() keeps the pickers' dates, which leaves that row out.
    QTest::newRow("refresh keeps the picker dates") << "" << "" << "전체" << false
                                                    << QStringList{"BOLT-01", "NUT-01", "CASE-01"};
    QTest::newRow("open only") << "" << "" << "미완료" << false << QStringList{"BOLT-01", "CASE-01"};
    // Done only, with the button: only today's completed NUT-01, since the older NUT-01 is open.
    QTest::newRow("done only") << "" << "" << "완료" << true << QStringList{"NUT-01"};
    QTest::newRow("requester, Korean") << "박과장" << "" << "전체" << false << QStringList{"NUT-01"};
    // Only the buyer filters: BOLT-01 and NUT-01 carry the default buyer.
    QTest::newRow("buyer") << "" << "이구매" << "전체" << false << QStringList{"BOLT-01", "NUT-01"};
    QTest::newRow("quote and % as they are") << "O'Neil 50%" << "" << "전체" << false << QStringList{"CASE-01"};
    // "%" is taken as a literal requester and matches nothing.
    QTest::newRow("% is no pattern") << "%" << "구매담당" << "전체" << true << QStringList{};
}

void TestProductRequests::purchaseSearch()
{
    QFETCH(QString, asker);
    QFETCH(QString, buyer);
    QFETCH(QString, completed);
    QFETCH(bool, button);
    QFETCH(QStringList, found);
    ProductFixture f;
    seed(f);
    addBuy(f, {.code = "BOLT-01"});
    addBuy(f, {.code = "NUT-01", .asker = "박과장", .complete = true});
    addBuy(f, {.code = "CASE-01", .asker = "O'Neil 50%", .buyer = "최구매"});
    addBuy(f, {.code = "NUT-01", .date = QDate::currentDate().addDays(-31)});
    Win p = openPurchases(f);
    QVERIFY(p.g);
    named<QLineEdit>(p.w, "cbbGuMeaAsker")->setText(asker);
    named<QLineEdit>(p.w, "cbbGuMeaRequested")->setText(buyer);
    named<QComboBox>(p.w, "cbbGuMeaCompleted")->setCurrentText(completed);
    if (button)
        click(p.w, "btnGuMeaSearch");
    else
        p.w->purchasePage()->refresh();
    QStringList got = codesOf(p.g, buy::code);
    got.sort();
    found.sort();
    QCOMPARE(got, found);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestProductRequests::purchaseListLayoutAndOrder()
{
    ProductFixture f;
    seed(f);
    const QDate d = QDate::currentDate();
    // a is NUT-01 for 1200.5, requested two days ago and due in 9 days, with a zero done date and
    // both remarks. b is BOLT-01 for 3, requested yesterday and due in 5 days.
    const qint64 a = addBuy(f, {.code = "NUT-01", .quantity = 1200.5, .date = d.addDays(-2), .dueDate = d.addDays(9),
                                .doneDate = "0000-00-00", .remark = "비고", .remark2 = "둘째"});
    const qint64 b = addBuy(f, {.code = "BOLT-01", .quantity = 3, .date = d.addDays(-1), .dueDate = d.addDays(5)});
    Win p = openPurchases(f);
    QVERIFY(p.g);
    QCOMPARE(p.g->colCount(), 18);
    QCOMPARE(rowTexts(p.g, 0), (QStringList{"NO", "CODE", "품목명", "규격", "거래처", "단위", "발주수량", "단가",
                                            "발주금액", "신청일", "입고요청일", "입고완료일", "신청인", "구매담당",
                                            "불출완료", "비고", "비고2", "현재고"}));
    // "신청일기준": by request date.
    QCOMPARE(codesOf(p.g, buy::code), (QStringList{"NUT-01", "BOLT-01"}));
    // Price 1,500 and stock 1200 come from the ERP item. The amount is 1200.5 × 1500 = 1,800,750,
    // and the zero done date shows empty.
    QCOMPARE(rowTexts(p.g, 1),
             (QStringList{QString::number(a), "NUT-01", "너트", "M3", "대한상사", "EA", "1,200.5", "1,500",
                          "1,800,750", d.addDays(-2).toString("yyyy-MM-dd"), d.addDays(9).toString("yyyy-MM-dd"), "",
                          "김철수", "이구매", "", "비고", "둘째", "1200"}));
    // BOLT-01: 3 × 100 = 300.
    QCOMPARE(rowTexts(p.g, 2).mid(1, 8),
             (QStringList{"BOLT-01", "볼트", "M3x10", "대한상사", "EA", "3", "100", "300"}));
    QCOMPARE(p.g->cells(0, 2), QString::number(b));
    const QList<int> widths = {40, 80, 150, 200, 100, 30, 60, 60, 80, 80, 80, 80, 80, 80, 50, 200, 100, 60};
    for (int c = 0; c < widths.size(); ++c)
        QCOMPARE(p.g->colWidth(c), widths[c]);
    // "요청일기준": by wanted stock-in date, still filtered by request date.
    named<QRadioButton>(p.w, "rdbDueDate")->setChecked(true);
    click(p.w, "btnGuMeaSearch");
    // Due dates in 5 and 9 days now put BOLT-01 first.
    QCOMPARE(codesOf(p.g, buy::code), (QStringList{"BOLT-01", "NUT-01"}));
    QCOMPARE(named<QAbstractButton>(p.w, "btnGuMeaInput")->text(), QString("추가"));
    QVERIFY(named<QAbstractButton>(p.w, "btnGuMeaCheck"));
}

void TestProductRequests::purchaseSaveTwiceAndComplete()
{
    ProductFixture f;
    seed(f);
    const qint64 no = addBuy(f, {.code = "BOLT-01"});
    Win p = openPurchases(f);
    QVERIFY(p.g);
    const int row = findRow(p.g, 0, QString::number(no));
    // Any edit ticks the row; Enter on the price (the ERP item's, not typed over) computes the amount and stamps
    // today.
    p.g->setCells(buy::date, row, "2024-01-01");
    typeIntoCell(p.g, buy::quantity, row, "2.5");
    QVERIFY(p.g->getCheckBoxState(0, row));
    p.g->setCurrentCell(buy::price, row);
    QTest::keyClick(p.g, Qt::Key_Return);
    // 2.5 × 100, BOLT-01's price, gives 250.
    QCOMPARE(p.g->cells(buy::amount, row), QString("250"));
    QCOMPARE(p.g->cells(buy::date, row), today);
    typeIntoCell(p.g, buy::remark2, row, "둘째 '비고'");

    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(true);
    click(p.w, "btnGuMeaApply");
    // Exact text with its trailing space, shown with a warning icon.
    QCOMPARE(f.env.dialogs.shown().first().text, QString("체크된 항목을 적용 하겠습니까? "));
    QCOMPARE(f.env.dialogs.shown().first().icon, DialogIcon::Warning);
    QVariantList r = buyRow(f, no);
    QCOMPARE(r[2].toDouble(), 2.5);
    QCOMPARE(r[3].toDate(), QDate::currentDate());
    QCOMPARE(r[10].toString(), QString("둘째 '비고'"));
    QCOMPARE(f.logsAfter(before).size(), 1);
    // An update that starts with the quantity and leaves the item code alone.
    QVERIFY(f.logsAfter(before)[0].first.startsWith("Update ItemRequest Set buyQtn=:P3,"));
    QVERIFY(!f.logsAfter(before)[0].first.contains("buyCode"));
    // The list is not read again: the row stays ticked, and pressing again updates the same record.
    QVERIFY(p.g->getCheckBoxState(0, row));

    // A row typed in by hand is inserted once, however often "체크 적용" is pressed.
    const int fresh = p.g->addRow();
    numberRow(*p.g, fresh, true);
    p.g->addCheckBox(buy::complete, fresh, false);
    // A new row with no NO, holding only code and quantity.
    p.g->setCells(buy::code, fresh, "CASE-01");
    p.g->setCells(buy::quantity, fresh, "0.5");
    for (int i = 0; i < 2; ++i) {
        f.env.dialogs.answerQuestion(true);
        click(p.w, "btnGuMeaApply");
    }
    // The stored row plus one new row: the second press inserted nothing more.
    QCOMPARE(buyCount(f), 2);
    QCOMPARE(f.env.scalar("SELECT buyQtn FROM ItemRequest WHERE buyCode = 'CASE-01'").toDouble(), 0.5);
    const auto logs = f.logsAfter(before);
    // One update, then the insert; pressed again, the rows hold nothing new and nothing more is written.
    QCOMPARE(logs.size(), 2);
    int inserts = 0;
    // Counts the insert statements among the logs by their opening text.
    for (const auto& l : logs)
        inserts += l.first.startsWith("insert into ItemRequest (buyCode,buyName,buyQtn") ? 1 : 0;
    QCOMPARE(inserts, 1);

    // The completion click saves at once and reads the list again; taking it off clears the done date.
    int at = findRow(p.g, 0, QString::number(no));
    clickCheckBox(p.g, buy::complete, at);
    r = buyRow(f, no);
    QCOMPARE(r[8].toInt(), 1);
    QCOMPARE(r[5].toDate(), QDate::currentDate());
    QCOMPARE(r[2].toDouble(), 2.5);
    at = findRow(p.g, 0, QString::number(no));
    QCOMPARE(p.g->cells(buy::doneDate, at), today);
    // After the reread the row's own tick is off.
    QVERIFY(!p.g->getCheckBoxState(0, at));
    clickCheckBox(p.g, buy::complete, at);
    r = buyRow(f, no);
    QCOMPARE(r[8].toInt(), 0);
    QVERIFY(r[5].isNull());
    QCOMPARE(buyCount(f), 2);
}

void TestProductRequests::purchasePriceIsReadOnly()
{
    ProductFixture f;
    seed(f);
    const qint64 no = addBuy(f, {.code = "BOLT-01", .quantity = 4});
    Win p = openPurchases(f);
    QVERIFY(p.g);
    const int row = findRow(p.g, 0, QString::number(no));
    // 4 × 100 = 400, from the ERP price.
    QCOMPARE(p.g->cells(buy::amount, row), QString("400"));
    // The price, the amount, name, spec, supplier, unit and stock come from the ERP item or are computed: an edit
    // there would look saved and be gone at the next search, so none can be typed.
    for (int col : {buy::name, 3, 4, 5, buy::price, buy::amount, buy::stock}) {
        typeIntoCell(p.g, col, row, "백원");
        // The typed text must not reach the cell, whatever the column.
        QVERIFY2(p.g->cells(col, row) != "백원", qPrintable(QString::number(col)));
    }
    QCOMPARE(p.g->cells(buy::price, row), QString("100"));
    // The refused edits do not tick the row, and nothing is logged.
    QVERIFY(!p.g->getCheckBoxState(0, row));
    // The saved columns stay editable.
    typeIntoCell(p.g, buy::remark2, row, "둘째");
    QCOMPARE(p.g->cells(buy::remark2, row), QString("둘째"));
    QCOMPARE(f.logCount(), 0);
}

void TestProductRequests::purchaseBadInput_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words");

    QTest::newRow("word in the quantity") << buy::quantity << "열개" << "숫자가 아닙니다";
    // A number followed by a word is refused whole, not read as 3.
    QTest::newRow("number and word") << buy::quantity << "3박스" << "숫자가 아닙니다";
    QTest::newRow("no such day") << buy::date << "2024-02-30" << "날짜가 아닙니다";
    QTest::newRow("mistyped due date") << buy::dueDate << "2024.03.01" << "날짜가 아닙니다";
    QTest::newRow("word as done date") << buy::doneDate << "어제" << "날짜가 아닙니다";
    // BOLT-1 differs from BOLT-01 and is no ERP item; the stored code stays BOLT-01.
    QTest::newRow("a code outside the ERP items") << buy::code << "BOLT-1" << "ERP 품목에 없습니다";
}

void TestProductRequests::purchaseBadInput()
{
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, words);
    ProductFixture f;
    seed(f);
    const qint64 bad = addBuy(f, {.code = "BOLT-01", .remark = "전"});
    const qint64 good = addBuy(f, {.code = "NUT-01", .remark = "전"});
    Win p = openPurchases(f);
    QVERIFY(p.g);
    const int badRow = findRow(p.g, 0, QString::number(bad)), goodRow = findRow(p.g, 0, QString::number(good));
    p.g->setCells(col, badRow, text);
    p.g->setCells(buy::remark, badRow, "후");
    p.g->setCells(buy::remark, goodRow, "후");
    p.g->setCheckBoxState(0, badRow, true);
    p.g->setCheckBoxState(0, goodRow, true);
    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(true);
    click(p.w, "btnGuMeaApply");
    // There is one message for the bad row, naming its NO, the fault and the text. The bad row
    // keeps its code and remark, the good row alone is saved and logged, and the grid keeps the
    // text.
    const QStringList messages = f.env.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(words) && messages[0].contains(text), qPrintable(messages[0]));
    QVERIFY(messages[0].contains("NO " + QString::number(bad)));
    QCOMPARE(buyRow(f, bad)[0].toString(), QString("BOLT-01"));
    QCOMPARE(buyRow(f, bad)[9].toString(), QString("전"));
    QCOMPARE(buyRow(f, good)[9].toString(), QString("후"));
    QCOMPARE(f.logsAfter(before).size(), 1);
    QCOMPARE(p.g->cells(col, badRow), text);
}

void TestProductRequests::purchaseListReadsPricesWithSeparators()
{
    ProductFixture f;
    seed(f);
    // The ERP price is stored as the text "1,500".
    f.addItem({.code = "GEAR-01", .name = "기어", .inPrice = "1,500"});
    addBuy(f, {.code = "GEAR-01", .quantity = 2});
    Win p = openPurchases(f);
    QVERIFY(p.g);
    const int row = findRow(p.g, 1, "GEAR-01");
    // As the search panel reads it: 1,500, not 0.
    QCOMPARE(p.g->cells(buy::price, row), QString("1,500"));
    // 2 × 1500 = 3,000.
    QCOMPARE(p.g->cells(buy::amount, row), QString("3,000"));
    p.w->searchPanel()->showPanel();
    p.w->Search2("GEAR");
    // Column 9 of the panel's grid shows the same price for the same item.
    QCOMPARE(p.u->astgSearch->cells(9, findRow(p.u->astgSearch, 3, "GEAR-01")), QString("1,500"));
}

void TestProductRequests::refreshAsksAboutUnsavedRows()
{
    ProductFixture f;
    seed(f);
    // Stored with a time of day: an edit of another column keeps it, and today's requests stay listed.
    const QDateTime at(QDate::currentDate(), QTime(14, 30));
    // Request a carries a time of day, 14:30, on today's date.
    const qint64 a = addBuy(f, {.code = "BOLT-01", .date = at, .remark2 = "전"});
    const qint64 b = addBuy(f, {.code = "NUT-01"});
    Win p = openPurchases(f);
    QVERIFY(p.g);
    QVERIFY2(findRow(p.g, 0, QString::number(a)) > 0, "today's request with a time of day is listed");
    // Editing the second remark ticks row a without saving it.
    typeIntoCell(p.g, buy::remark2, findRow(p.g, 0, QString::number(a)), "오후");
    QVERIFY(p.g->getCheckBoxState(0, findRow(p.g, 0, QString::number(a))));
    f.env.dialogs.answerQuestion(true);
    // The completion click on b asks one question, naming the unsaved BOLT-01 row. Answered yes,
    // a's edit is saved as well.
    clickCheckBox(p.g, buy::complete, findRow(p.g, 0, QString::number(b)));
    QCOMPARE(f.env.dialogs.texts().size(), 1);
    QVERIFY2(f.env.dialogs.texts()[0].contains("저장하지 않은 변경") && f.env.dialogs.texts()[0].contains("BOLT-01"),
             qPrintable(f.env.dialogs.texts()[0]));
    QCOMPARE(buyRow(f, a)[10].toString(), QString("오후"));
    // The time 14:30 survives an update of another column.
    QCOMPARE(f.env.scalar("SELECT buyDate FROM ItemRequest WHERE buyNo = ?", {a}).toDateTime(), at);
    QCOMPARE(buyRow(f, b)[8].toInt(), 1);
    // Row a is still listed after the reload.
    QVERIFY(findRow(p.g, 0, QString::number(a)) > 0);
}

void TestProductRequests::productRowsOutsideTheErpItems_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("gridName");
    QTest::newRow("issue") << "tabBulChulRequest" << "astgBulChulRequest";
    QTest::newRow("purchase") << "tabGuMeaRequest" << "astgGuMaeRequest";
}

void TestProductRequests::productRowsOutsideTheErpItems()
{
    QFETCH(QString, tab);
    QFETCH(QString, gridName);
    ProductFixture f;
    seed(f);
    Win p = openOn(f, qPrintable(tab), qPrintable(gridName));
    QVERIFY(p.g);
    p.w->searchPanel()->showPanel();
    // On both request pages the panel's product row is refused by name, while its ticked item is
    // saved.
    selectEntries(p.u->lsbProductBOM, {"[P-100] 정수기 A"});
    // The product's own row (not an ERP item) and one of its items.
    StringGrid* s = p.u->astgSearch;
    // Row 1 of the panel holds the selected product itself.
    QCOMPARE(s->cells(3, 1), QString("P-100"));
    s->setCheckBoxState(1, 1, true);
    s->setCheckBoxState(1, findRow(s, 3, "BOLT-01"), true);
    p.u->edtSearchSetQtn->setText("1");
    QTest::mouseClick(p.u->btnSearchApply, Qt::LeftButton);
    const QStringList messages = f.env.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains("P-100") && messages[0].contains("ERP 품목에 없습니다"), qPrintable(messages[0]));
    const QString table = tab == "tabBulChulRequest" ? "ItemBulChul" : "ItemRequest";
    const QString codeCol = tab == "tabBulChulRequest" ? "bulCode" : "buyCode";
    // Only BOLT-01 reached the table.
    QCOMPARE(f.env.rows("SELECT " + codeCol + " FROM " + table), (QList<QVariantList>{{"BOLT-01"}}));
    if (tab == "tabGuMeaRequest") {
        // The refused row leaves the grid, so the next "적용" does not refuse it again.
        QCOMPARE(findRow(p.g, 1, "P-100"), -1);
        p.w->searchPanel()->uncheckAll();
        f.env.dialogs.clear();
        QTest::mouseClick(p.u->btnSearchApply, Qt::LeftButton);
        QVERIFY2(f.env.dialogs.shown().isEmpty(), qPrintable(f.env.dialogs.texts().join('|')));
    }
}

void TestProductRequests::pagesAndHandlersByTheirDesignNames()
{
    ProductFixture f;
    seed(f);
    const qint64 no = addBuy(f, {.code = "BOLT-01"});
    Win p = openPurchases(f);
    QVERIFY(p.g);
    // The BOM paste page.
    QWidget* paste = named(p.w, "TabSheet8");
    QVERIFY(paste);
    QCOMPARE(p.u->PageControl1->tabText(p.u->PageControl1->indexOf(paste)), QString("BOM삽입"));
    // No page carries that name.
    QVERIFY(!named(p.w, "TabSheet3"));
    // The purchase page's save of one row and its grid set-up.
    requests::PurchaseRequestPage* page = p.w->purchasePage();
    const int row = findRow(p.g, 0, QString::number(no));
    p.g->setCells(buy::remark, row, "직접 저장");
    Query q(nullptr, DataModule::instance());
    // Saves one stored row with the caller's Query and returns 0 for it; the remark reaches the
    // table.
    QCOMPARE(page->astgGuMaeRequestApply(row, q), qint64(0));
    QCOMPARE(buyRow(f, no)[9].toString(), QString("직접 저장"));
    // Set-up with 3 rows, header included: 18 columns, with the completion tick box at column 14
    // on row 2.
    page->astgGuMaeRequestSetting(3);
    QCOMPARE(p.g->rowCount(), 3);
    QCOMPARE(p.g->colCount(), 18);
    QVERIFY(p.g->hasCheckBox(14, 2));
}

void TestProductRequests::purchaseDelete()
{
    ProductFixture f;
    seed(f);
    const qint64 a = addBuy(f, {.code = "BOLT-01"});
    addBuy(f, {.code = "NUT-01"});
    Win p = openPurchases(f);
    QVERIFY(p.g);
    // A new row with CASE-01, never stored.
    const int fresh = p.g->addRow();
    numberRow(*p.g, fresh, true);
    p.g->setCells(buy::code, fresh, "CASE-01");
    p.g->setCheckBoxState(0, findRow(p.g, 0, QString::number(a)), true);

    f.env.dialogs.answerQuestion(true);
    f.env.dialogs.answerInput(QString("wrong"));
    click(p.w, "btnGuMaeDel");
    QCOMPARE(f.env.dialogs.shown().at(0).text, QString("체크된 항목을 삭제 하겠습니까? "));
    QCOMPARE(f.env.dialogs.shown().at(1).caption, QString("로그인 패스워드입력"));
    QCOMPARE(f.env.dialogs.lastText(), QString("패스워드가 맞지 않습니다."));
    // A wrong password leaves both the table and the grid as they were.
    QCOMPARE(codesOf(p.g, buy::code), (QStringList{"BOLT-01", "NUT-01", "CASE-01"}));

    f.env.dialogs.answerQuestion(true);
    f.env.dialogs.answerInput(kPassword);
    click(p.w, "btnGuMaeDel");
    QCOMPARE(buyCount(f), 1);
    QVERIFY(buyRow(f, a).isEmpty());
    // One delete for the stored row; the new row writes nothing.
    QCOMPARE(f.logCount(), 1);
    QCOMPARE(f.logsAfter(0)[0].first, QString("Delete From ItemRequest where buyNo = :N1\r\n"));
    // No search follows: the ticked rows, stored or new, leave the grid.
    QCOMPARE(codesOf(p.g, buy::code), QStringList{"NUT-01"});
}

// --- requirement loads and the panel's "적용" -------------------------------------------------------------------

void TestProductRequests::requirementLoad_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QStringList>("products");
    QTest::addColumn<QStringList>("rows");   // column 3 of each row: the products, then the items
    QTest::addColumn<QStringList>("quantities");   // column 8 of the item rows as numbers
    QTest::addColumn<QStringList>("amounts");      // column 10

    // P-100 alone: BOLT 4 × 100 = 400 and NUT 1.25 × 1500 = 1875.
    QTest::newRow("issue page, one product")
        << "tabBulChulRequest" << QStringList{"[P-100] 정수기 A"} << QStringList{"P-100", "BOLT-01", "NUT-01"}
        << QStringList{"4", "1.25"} << QStringList{"400", "1875"};
    // NUT comes from both products, 1.25 + 2 = 3.25, and 3.25 × 1500 = 4875. CASE gives 1 × 2.5 =
    // 2.5 and BOLT 4 × 100 = 400.
    QTest::newRow("purchase page, a shared item summed")
        << "tabGuMeaRequest" << QStringList{"[P-100] 정수기 A", "[P-200] 정수기 B"}
        << QStringList{"P-100", "P-200", "BOLT-01", "CASE-01", "NUT-01"} << QStringList{"4", "1", "3.25"}
        << QStringList{"400", "2.5", "4875"};
    // Only the product's own row, with no item rows.
    QTest::newRow("a product without lines") << "tabGuMeaRequest" << QStringList{"[P-300] 빈 제품"}
                                             << QStringList{"P-300"} << QStringList{} << QStringList{};
}

void TestProductRequests::requirementLoad()
{
    QFETCH(QString, tab);
    QFETCH(QStringList, products);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, quantities);
    QFETCH(QStringList, amounts);
    ProductFixture f;
    seed(f);
    TfProducts* w = f.open();
    QVERIFY(w);
    Ui::TfProducts* u = w->ui();
    u->PageControl1->setCurrentWidget(named(w, qPrintable(tab)));
    // Without the panel a click only selects.
    selectEntries(u->lsbProductBOM, {"[P-100] 정수기 A"});
    // Empty: the panel's grid is not filled while the panel is hidden.
    QCOMPARE(u->astgSearch->cells(3, 1), QString());
    // The page's add button shows the panel, and the next selection then loads the requirements.
    QTest::mouseClick(named<QAbstractButton>(w, tab == "tabGuMeaRequest" ? "btnGuMeaInput" : "btnBulChulInput"),
                      Qt::LeftButton);
    QVERIFY(u->pnlSearch->isVisible());
    selectEntries(u->lsbProductBOM, products);

    StringGrid* s = u->astgSearch;
    QCOMPARE(s->colCount(), 15);
    // Columns 1 to 13 of the 15; column 1 also holds each row's tick box.
    QCOMPARE(rowTexts(s, 0).mid(1, 13), (QStringList{"No", "Type", "Code", "품목명", "규격", "거래처", "단위",
                                                     "소요수량", "입고금액", "공급가액", "재고", "Remark", "자재위치"}));
    QStringList got;
    for (int r = 1; r < s->rowCount(); ++r) {
        got << s->cells(3, r);
        QVERIFY(s->hasCheckBox(1, r));
        QVERIFY(!s->getCheckBoxState(1, r));
    }
    const int nProducts = int(products.size());
    // Product rows come first in the list's order. The item rows follow in an order not under
    // test, hence the sort.
    QCOMPARE(got.mid(0, nProducts), rows.mid(0, nProducts));
    QStringList items = got.mid(nProducts);
    items.sort();
    QCOMPARE(items, rows.mid(nProducts));
    for (int i = 0; i < quantities.size(); ++i) {
        const int r = findRow(s, 3, rows[nProducts + i]);
        QCOMPARE(s->cells(8, r).toDouble(), quantities[i].toDouble());
        QCOMPARE(s->cells(10, r).toDouble(), amounts[i].toDouble());
    }
    if (const int r = findRow(s, 3, "BOLT-01"); r > 0) {
        // Backslashes go from name, spec and supplier; stock and location as stored.
        QCOMPARE(s->cells(4, r), QString("볼트"));
        QCOMPARE(s->cells(5, r), QString("M3x10"));
        QCOMPARE(s->cells(6, r), QString("대한상사"));
        QCOMPARE(s->cells(11, r).toDouble(), 50.0);
        QCOMPARE(s->cells(13, r), QString("A-1"));
    }
    // The product rows: number, type, code, name, spec.
    QCOMPARE(s->cells(4, 1), products[0].mid(products[0].indexOf("] ") + 2));
    QCOMPARE(s->cells(2, 1), QString("완제품"));

    // Every entry deselected: no statement, the panel's grid emptied.
    for (const QString& e : products)
        clickEntry(u->lsbProductBOM, entryRow(u->lsbProductBOM, e), Qt::ControlModifier);
    QCOMPARE(product::CodeList, QStringList{});
    QCOMPARE(s->rowCount(), 1);
    QVERIFY(f.env.dialogs.shown().isEmpty());
    QCOMPARE(f.logCount(), 0);
}

void TestProductRequests::searchApplyMapping_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("gridName");
    QTest::addColumn<QString>("sets");
    QTest::addColumn<QStringList>("bolt");   // the new row's texts from column 1 on (dates: today)
    QTest::addColumn<QStringList>("nut");

    // From the requirement load of P-100 and P-200: BOLT 4 per set, NUT 3.25 per set.
    QTest::newRow("issue") << "tabBulChulRequest" << "astgBulChulRequest" << "2"
                           << QStringList{"BOLT-01", "볼트", "M3x10", "대한상사", "EA", "8", today, today}
                           << QStringList{"NUT-01", "너트", "M3", "대한상사", "EA", "6.5", today, today};
    // The purchase page adds price and amount: 8 × 100 = 800 and 6.5 × 1500 = 9,750.
    QTest::newRow("purchase") << "tabGuMeaRequest" << "astgGuMaeRequest" << "2"
                              << QStringList{"BOLT-01", "볼트", "M3x10", "대한상사", "EA", "8", "100", "800", today, today}
                              << QStringList{"NUT-01", "너트", "M3", "대한상사", "EA", "6.5", "1,500", "9,750", today,
                                             today};
    // The stock worksheets take plain search rows, so the set count does not show. The amounts are
    // the price times the stock figure: 100 × 50 = 5,000 and 1500 × 1200 = 1,800,000.
    QTest::newRow("stock in") << "tabIpGo" << "astgIpGo" << "2"
                              << QStringList{"BOLT-01", "볼트", "M3x10", "EA", "", "대한상사", "100", "50", "0", "50",
                                             "0", "5,000", ""}
                              << QStringList{"NUT-01", "너트", "M3", "EA", "", "대한상사", "1500", "1200", "0",
                                             "1200", "0", "1,800,000", ""};
    QTest::newRow("stock out") << "tabCulGo" << "astgChulGo" << "2"
                               << QStringList{"BOLT-01", "볼트", "M3x10", "EA", "", "대한상사", "100", "50", "0", "50",
                                              "0", "5,000", ""}
                               << QStringList{"NUT-01", "너트", "M3", "EA", "", "대한상사", "1500", "1200", "0",
                                              "1200", "0", "1,800,000", ""};
}

void TestProductRequests::searchApplyMapping()
{
    QFETCH(QString, tab);
    QFETCH(QString, gridName);
    QFETCH(QString, sets);
    QFETCH(QStringList, bolt);
    QFETCH(QStringList, nut);
    ProductFixture f;
    seed(f);
    Win p = openOn(f, qPrintable(tab), qPrintable(gridName));
    QVERIFY(p.g);
    const bool stock = tab == "tabIpGo" || tab == "tabCulGo";
    const bool issuePage = tab == "tabBulChulRequest";
    if (stock) {
        // The worksheets take plain search rows (no requirement load there: a click loads the BOMs instead).
        QTest::mouseClick(named<QAbstractButton>(p.w, tab == "tabIpGo" ? "btnIpGoItemAdd" : "btnChulGoItemAdd"),
                          Qt::LeftButton);
        // After the add button the panel's grid holds only its header; the search below fills it.
        QCOMPARE(p.u->astgSearch->rowCount(), 1);
        searchAndTick(p, "", {"BOLT-01", "NUT-01"});
    } else {
        p.w->searchPanel()->showPanel();
        selectEntries(p.u->lsbProductBOM, {"[P-100] 정수기 A", "[P-200] 정수기 B"});
        for (const QString& c : {QString("BOLT-01"), QString("NUT-01")})
            p.u->astgSearch->setCheckBoxState(1, findRow(p.u->astgSearch, 3, c), true);
    }
    p.u->edtSearchSetQtn->setText(sets);
    const int before = f.lastLogNo();
    QTest::mouseClick(p.u->btnSearchApply, Qt::LeftButton);
    // No dialog may appear; lastText names it if one did.
    QVERIFY2(f.env.dialogs.shown().isEmpty(), qPrintable(f.env.dialogs.lastText()));

    const QList<QPair<QString, QStringList>> expected = {{"BOLT-01", bolt}, {"NUT-01", nut}};
    for (const auto& [code, texts] : expected) {
        const int r = findRow(p.g, 1, code);
        QVERIFY2(r > 0, qPrintable(code));
        // Compares the columns from 1 on, as many as the expected list holds.
        QCOMPARE(rowTexts(p.g, r).mid(1, texts.size()), texts);
    }
    if (stock) {
        // Nothing written, the rows unticked until the user books on them.
        QCOMPARE(f.logCount(), 0);
        QVERIFY(!p.g->getCheckBoxState(0, findRow(p.g, 1, "BOLT-01")));
        QCOMPARE(p.g->rowCount(), 30);   // the first empty rows were filled, none appended
        return;
    }
    // The request pages save the new rows at once and read the list again: stored rows with their numbers.
    const QString table = issuePage ? "ItemBulChul" : "ItemRequest";
    const QString qty = issuePage ? "bulQtn" : "buyQtn";
    const QString codeCol = issuePage ? "bulCode" : "buyCode";
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM " + table).toInt(), 2);
    // 3.25 per set × 2 = 6.5, stored exactly.
    QCOMPARE(f.env.scalar("SELECT " + qty + " FROM " + table + " WHERE " + codeCol + " = 'NUT-01'").toDouble(), 6.5);
    const auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 2);
    for (const auto& l : logs)
        QVERIFY(l.first.startsWith("insert into " + table));
    const int r = findRow(p.g, 1, "NUT-01");
    // The new row is now a stored row, unticked.
    QVERIFY(p.g->isStoredRow(r));
    QVERIFY(!p.g->getCheckBoxState(0, r));
    // "적용" again with nothing ticked in the panel saves only what is ticked in the list: nothing, no second copy.
    p.w->searchPanel()->uncheckAll();
    QTest::mouseClick(p.u->btnSearchApply, Qt::LeftButton);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM " + table).toInt(), 2);
}

void TestProductRequests::addButtonUnticksThePanel()
{
    ProductFixture f;
    seed(f);
    Win p = openIssues(f);
    QVERIFY(p.g);
    p.w->searchPanel()->showPanel();
    searchAndTick(p, "", {"BOLT-01"});
    // Ticks all three item rows.
    QTest::mouseClick(p.u->btnSearchCheck, Qt::LeftButton);   // check all
    QCOMPARE(p.u->astgSearch->checkedCount(1), 3);
    p.u->pnlSearch->hide();
    for (const char* button : {"btnBulChulInput", "btnGuMeaInput"}) {
        // Each request page's add button is tried, with every panel row ticked again first.
        p.u->PageControl1->setCurrentWidget(named(p.w, button == QString("btnBulChulInput") ? "tabBulChulRequest"
                                                                                           : "tabGuMeaRequest"));
        GridChcekChange(*p.u->astgSearch, 1, true);
        QTest::mouseClick(named<QAbstractButton>(p.w, button), Qt::LeftButton);
        QVERIFY(p.u->pnlSearch->isVisible());
        QCOMPARE(p.u->astgSearch->checkedCount(1), 0);
        // The header plus the three items.
        QCOMPARE(p.u->astgSearch->rowCount(), 4);   // the rows stay, only unticked
        p.u->pnlSearch->hide();
    }
    // Enter on a code cell opens the panel with the text in its search box.
    const qint64 no = addBul(f, {.code = "NUT-01"});
    p.u->PageControl1->setCurrentWidget(named(p.w, "tabBulChulRequest"));
    typeIntoCell(p.g, issue::code, findRow(p.g, 0, QString::number(no)), "NUT");
    QVERIFY(p.u->pnlSearch->isVisible());
    QCOMPARE(p.u->edtSearchItem->text(), QString("NUT"));
}

// --- settings and exports --------------------------------------------------------------------------------------

void TestProductRequests::settingsFile()
{
    ProductFixture f;
    // The settings file in the program directory, read after the window has closed.
    const QString path = f.env.programDir() + "/Usersetting.ini";
    TfProducts* w = f.open();
    QVERIFY(w);
    // First start: the placeholder words and "전체".
    QCOMPARE(named<QLineEdit>(w, "cbbGuMeaAsker")->text(), QString("요청인"));
    QCOMPARE(named<QLineEdit>(w, "cbbGuMeaRequested")->text(), QString("구매담당"));
    QCOMPARE(named<QLineEdit>(w, "cbbBulChulAsker")->text(), QString("신청인"));
    QCOMPARE(named<QLineEdit>(w, "cbbBulChulRequested")->text(), QString("불출담당"));
    QCOMPARE(named<QComboBox>(w, "cbbGuMeaCompleted")->currentText(), QString("전체"));
    QCOMPARE(named<QComboBox>(w, "cbbBulChulCompleted")->currentText(), QString("전체"));

    named<QLineEdit>(w, "cbbGuMeaAsker")->setText("박과장");
    named<QComboBox>(w, "cbbGuMeaCompleted")->setCurrentText("미완료");
    // Cleared on purpose: an empty field must come back empty, not as its placeholder.
    named<QLineEdit>(w, "cbbBulChulRequested")->setText("");
    named<QComboBox>(w, "cbbBulChulCompleted")->setCurrentText("완료");
    named<QDateEdit>(w, "dtpFrom")->setDate(QDate(2020, 1, 2));
    named<QDateEdit>(w, "dtpBulChulTo")->setDate(QDate(2021, 3, 4));
    // Widths changed on two grids and the font size set to 9, all before the close writes the
    // file.
    w->stockInPage()->grid()->setColWidth(2, 41);
    w->purchasePage()->grid()->setColWidth(17, 42);
    w->ui()->aseFontSize->setValue(9);
    w->close();
    {
        const IniFile ini(path);
        QCOMPARE(ini.readString("GuMaeRequest", "cbbGuMeaAsker"), QString("박과장"));
        // An untouched field is written with its placeholder.
        QCOMPARE(ini.readString("GuMaeRequest", "cbbGuMeaRequested"), QString("구매담당"));
        QCOMPARE(ini.readString("GuMaeRequest", "cbbGuMeaCompleted"), QString("미완료"));
        // The From picker is stored under dtpDataFrom, and the issue page's To picker under
        // dtpDataTo.
        QCOMPARE(ini.readString("GuMaeRequest", "dtpDataFrom"), QString("2020-01-02"));
        QCOMPARE(ini.readString("BulChulRequest", "cbbBulChulAsker"), QString("신청인"));
        // The default "x" is not returned, so the key exists with an empty value.
        QCOMPARE(ini.readString("BulChulRequest", "cbbBulChulRequested", "x"), QString());
        QCOMPARE(ini.readString("BulChulRequest", "cbbBulChulCompleted"), QString("완료"));
        QCOMPARE(ini.readString("BulChulRequest", "dtpDataTo"), QString("2021-03-04"));
        // One width key per column: 14 for each stock worksheet, 18 for purchases and 17 for
        // issues, each keyed by column index.
        QCOMPARE(ini.keys("astgIpGo").size(), 14);
        QCOMPARE(ini.keys("astgChulGo").size(), 14);
        QCOMPARE(ini.keys("astgGuMaeRequest").size(), 18);
        QCOMPARE(ini.keys("astgBulChulRequest").size(), 17);
        QCOMPARE(ini.readString("astgIpGo", "2"), QString("41"));
        QCOMPARE(ini.readString("astgGuMaeRequest", "17"), QString("42"));
    }
    TfProducts* next = f.open();
    // A new window reads the file back.
    QVERIFY(next && next != w);
    QCOMPARE(named<QLineEdit>(next, "cbbGuMeaAsker")->text(), QString("박과장"));
    QCOMPARE(named<QComboBox>(next, "cbbGuMeaCompleted")->currentText(), QString("미완료"));
    QCOMPARE(named<QLineEdit>(next, "cbbBulChulRequested")->text(), QString());
    QCOMPARE(named<QComboBox>(next, "cbbBulChulCompleted")->currentText(), QString("완료"));
    QCOMPARE(next->stockInPage()->grid()->colWidth(2), 41);
    // The request grids follow the font size like the BOM grids.
    QCOMPARE(next->issuePage()->grid()->fontSize(), 9);
    QCOMPARE(next->stockOutPage()->grid()->fontSize(), 9);
    // The periods written on close do not come back: the last 30 days.
    const QDate d = QDate::currentDate();
    for (const char* from : {"dtpFrom", "dtpBulChulFrom"})
        QCOMPARE(named<QDateEdit>(next, from)->date(), d.addDays(-30));
    for (const char* to : {"dtpTo", "dtpBulChulTo"})
        QCOMPARE(named<QDateEdit>(next, to)->date(), d);
}

void TestProductRequests::exportReadBack_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("line");

    // %1 takes the request number. 1,200.5 is quoted because it holds a comma, and empty cells
    // leave empty fields.
    QTest::newRow("issue") << "tabBulChulRequest" << "btnBulChul"
                           << "NO,CODE,품목명,규격,거래처,단위,불출수량,요청일,요청기한,불출완료일,신청인,불출담당,"
                              "불출완료,반납수량,반납완료일,비고"   // the empty last column is no column to the reader
                           << "%1,NUT-01,너트,M3,대한상사,EA,\"1,200.5\"," + today + ",,,김철수,박창고,,,,";
    // Price and amount are quoted for their commas, while stock 1200 has no separator.
    QTest::newRow("purchase") << "tabGuMeaRequest" << "btnGuMeaExcelSave"
                              << "NO,CODE,품목명,규격,거래처,단위,발주수량,단가,발주금액,신청일,입고요청일,입고완료일,"
                                 "신청인,구매담당,불출완료,비고,비고2,현재고"
                              << "%1,NUT-01,너트,M3,대한상사,EA,\"1,200.5\",\"1,500\",\"1,800,750\"," + today
                                     + ",,,김철수,이구매,,,,1200";
}

void TestProductRequests::exportReadBack()
{
    QFETCH(QString, tab);
    QFETCH(QString, button);
    QFETCH(QString, header);
    QFETCH(QString, line);
    // The export is checked by converting it to CSV with LibreOffice, so without it the test is
    // skipped.
    if (sofficePath().isEmpty())
        QSKIP("LibreOffice is not installed");
    ProductFixture f;
    seed(f);
    const qint64 no = tab == "tabBulChulRequest" ? addBul(f, {.code = "NUT-01", .quantity = 1200.5})
                                                 : addBuy(f, {.code = "NUT-01", .quantity = 1200.5});
    TfProducts* w = f.open();
    QVERIFY(w);
    w->ui()->PageControl1->setCurrentWidget(named(w, qPrintable(tab)));
    const QString file = f.env.programDir() + "/요청서.xlsx";
    // The save-file dialog is answered with this path.
    f.env.dialogs.answerSaveFile(file);
    click(w, qPrintable(button));
    QVERIFY(QFile::exists(file));
    QString error;
    const QString csv = convertWithLibreOffice(file, csvAsShownFilter(), f.env.programDir(), &error);
    QVERIFY2(!csv.isEmpty(), qPrintable(error));
    QFile in(csv);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // Empty lines are dropped, leaving a header and one data row; trimmed() removes any carriage
    // return.
    const QStringList lines = QString::fromUtf8(in.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.value(0).trimmed(), header);
    QCOMPARE(lines.value(1).trimmed(), line.arg(no));
}

QTEST_MAIN(TestProductRequests)
#include "test_product_requests.moc"
