// The issue-request page "자재불출요청서" of the board window against the real server: the filtered list and its totals
// row, saving and deleting ticked rows with their change-log rows, the completion tick, Enter per column, bad
// values, ticks after a header sort, rows from the search panel and the paste import.
#include "LibreOffice.h"
#include "RequestFixture.h"

#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/HistoryIndex.h"
#include "data/Query.h"
#include "tools/HistoryDialog.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>

using namespace tarn;
using namespace tarn::test;

namespace {

// Today's date in the text form the grid shows, so the request-date and done-date cells can be
// compared as strings.
const QString today = QDate::currentDate().toString("yyyy-MM-dd");

// Handles that each test needs after opening the board window: the window, its generated UI and
// the issue-request grid.
struct Page
{
    TfPBA* w = nullptr;
    Ui::TfPBA* u = nullptr;
    // The astgBulChulRequest grid. It stays null when the window did not open, which each test
    // catches with QVERIFY(p.g) before touching anything else.
    StringGrid* g = nullptr;
};

// Opens the board window and switches PageControl1 to the issue-request tab before looking up the
// grid, so every test starts on that page as a user would.
Page openIssuePage(BoardFixture& f)
{
    Page p;
    p.w = f.open();
    // A failed open returns early with u and g still null, so the caller's QVERIFY fails instead
    // of dereferencing a null window.
    if (!p.w)
        return p;
    p.u = p.w->ui();
    p.u->PageControl1->setCurrentWidget(p.u->tabBulChulRequest);
    p.g = named<StringGrid>(p.w, "astgBulChulRequest");
    return p;
}

// Reads one stored request as eleven values in SELECT order. The tests index it as 1 bulQtn, 2
// bulBulChulQtn, 4 due date, 5 done date, 8 bulComplete and 10 bulRemark. DATE() strips the time
// so the date fields compare with a QDate.
QVariantList issueRow(const BoardFixture& f, qint64 no)
{
    const QList<QVariantList> rows =
        f.env.rows("SELECT bulCode, bulQtn, bulBulChulQtn, DATE(bulDate), DATE(bulDueDate), DATE(bulDoneDate), "
                   "bulAskPerson, bulReqPerson, bulComplete, bulReturnQtn, bulRemark FROM ChipBulChul WHERE bulNo = ?",
                   {no});
    // An unknown number gives an empty list, so callers only index rows they created themselves.
    return rows.isEmpty() ? QVariantList() : rows.first();
}

// Counts every stored request whatever the page's filters are. This is how the tests prove that
// nothing was inserted twice and nothing was deleted.
int issueCount(const BoardFixture& f) { return f.env.scalar("SELECT COUNT(*) FROM ChipBulChul").toInt(); }

} // namespace

class TestIssueRequests : public QObject
{
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void listLayoutAndTotals();
    void searchWidensOnlyOnTheButton();
    void saveEditedRowsWithTheLog();
    void badValuesRefuseOnlyTheirRow_data();
    void badValuesRefuseOnlyTheirRow();
    void retryAfterAFailureInsertsOnce();
    void deleteTickedRows();
    void completionTick();
    void enterInTheIssuedQuantity_data();
    void enterInTheIssuedQuantity();
    void ticksTravelWithSortedRows();
    void rowsFromTheSearchPanel();
    void pasteImport_data();
    void pasteImport();
    void pasteOfTwoThousandLines();
    void pasteOnlyOnThisPage();
    void exportReadBack();
    void refreshAsksAboutUnsavedRows_data();
    void refreshAsksAboutUnsavedRows();
    void storedTimeOfDayIsKept();
    void columnsNeverSavedAreReadOnly();
    void handlersByTheirDesignNames();
    void historyOfARequestRow();
};

void TestIssueRequests::search_data()
{
    // asker and person are typed into the two line edits as they stand, and completed picks the
    // combo entry. found is compared after sorting, so list order does not matter.
    QTest::addColumn<QString>("asker");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("completed");
    QTest::addColumn<QStringList>("found");

    // Rows: RES open by 김철수/박창고 today, CAP done by 이영희/박창고 today, IC open by O'Neil 50%/최담당 today,
    // RES open 40 days ago.
    QTest::newRow("all, hints impose nothing") << "신청인" << "불출담당" << "전체" << QStringList{"RES-0001", "CAP-0100", "IC-7805"};
    // Empty edits must behave like the hint texts in the row above: no restriction on people.
    QTest::newRow("empty filters") << "" << "" << "전체" << QStringList{"RES-0001", "CAP-0100", "IC-7805"};
    QTest::newRow("open only") << "" << "" << "미완료" << QStringList{"RES-0001", "IC-7805"};
    QTest::newRow("done only") << "" << "" << "완료" << QStringList{"CAP-0100"};
    QTest::newRow("requester, Korean") << "이영희" << "" << "전체" << QStringList{"CAP-0100"};
    // Only 박창고 is filtered. The 40-day-old RES request has the same person but is not expected, so
    // the date range excludes it.
    QTest::newRow("stores person") << "신청인" << "박창고" << "전체" << QStringList{"RES-0001", "CAP-0100"};
    // The quote and the percent sign are matched literally. The row that contains both is found,
    // and no statement breaks on the quote.
    QTest::newRow("quote and % taken as they are") << "O'Neil 50%" << "" << "전체" << QStringList{"IC-7805"};
    // A bare % matches no row, which shows the filter is an exact match and not a LIKE pattern.
    QTest::newRow("% is no pattern") << "%" << "" << "전체" << QStringList{};
    // Both names match the two RES requests, and both are open. Only one RES-0001 is expected, so
    // the old copy stays out by date.
    QTest::newRow("both and open") << "김철수" << "박창고" << "미완료" << QStringList{"RES-0001"};
}

void TestIssueRequests::search()
{
    QFETCH(QString, asker);
    QFETCH(QString, person);
    QFETCH(QString, completed);
    QFETCH(QStringList, found);
    BoardFixture f;
    seedChips(f);
    addIssue(f, {.code = "RES-0001"});
    addIssue(f, {.code = "CAP-0100", .asker = "이영희", .complete = true});
    addIssue(f, {.code = "IC-7805", .asker = "O'Neil 50%", .person = "최담당"});
    // The forty-day-old copy of RES-0001 appears in no expected list. Every list holding RES-0001
    // holds it once.
    addIssue(f, {.code = "RES-0001", .date = QDate::currentDate().addDays(-40)});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    named<QLineEdit>(p.w, "cbbBulChulAsker")->setText(asker);
    named<QLineEdit>(p.w, "cbbBulChulRequested")->setText(person);
    named<QComboBox>(p.w, "cbbBulChulCompleted")->setCurrentText(completed);
    click(p.w, "btnBulChulSearch");
    // Column 5 is Part Number. The codes are sorted before comparing, because the page orders rows
    // by request date.
    QStringList got = codesOf(p.g, 5);
    got.sort();
    found.sort();
    QCOMPARE(got, found);
    // No dialog of any kind may appear, including for the quote, percent and hint-text inputs.
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestIssueRequests::listLayoutAndTotals()
{
    BoardFixture f;
    seedChips(f);
    // Request a has 1200.5 requested and 3.25 issued. The CAP request is dated yesterday, so it
    // lists first.
    const qint64 a = addIssue(f, {.code = "RES-0001", .quantity = 1200.5, .issued = 3.25});
    addIssue(f, {.code = "CAP-0100", .quantity = 2.25, .date = QDate::currentDate().addDays(-1)});
    // A negative return quantity and a NULL done date check that a minus sign and an empty date
    // cell are shown as they are.
    f.env.exec("UPDATE ChipBulChul SET bulReturnQtn = -1.5, bulDoneDate = NULL WHERE bulNo = ?", {a});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    named<QComboBox>(p.w, "cbbBulChulCompleted")->setCurrentText("전체");
    click(p.w, "btnBulChulSearch");

    // Eighteen columns. Index 0 is NO, 14 is the completion box and 17 is the remark; the other
    // tests rely on these indices.
    QCOMPARE(p.g->colCount(), 18);
    QCOMPARE(rowTexts(p.g, 0), (QStringList{"NO", "Type", "Description", "Value", "Package", "Part Number", "Maker",
                                            "요청수량", "불출수량", "요청일", "요청기한", "불출완료일", "신청인",
                                            "불출담당", "불출완료", "반납수량", "반납완료일", "비고"}));
    QCOMPARE(p.g->rowCount(), 4);   // ordered by request date, then the totals row
    // Row 1 is CAP because it was requested a day earlier; RES follows in row 2.
    QCOMPARE(p.g->cells(5, 1), QString("CAP-0100"));
    const QStringList res = rowTexts(p.g, 2);
    QCOMPARE(res[0], QString::number(a));
    QCOMPARE(res.mid(1, 6), (QStringList{"SMD", "칩저항", "10K", "0603", "RES-0001", "YAGEO"}));
    // 1200.5 is shown with a thousands separator and without trailing zeros.
    QCOMPARE(res[7], QString("1,200.5"));
    QCOMPARE(res[8], QString("3.25"));
    QCOMPARE(res[9], today);
    QCOMPARE(res[11], QString());
    QCOMPARE(res[15], QString("-1.5"));
    // Data rows carry two boxes: column 0 is the save tick and column 14 is completion.
    QVERIFY(p.g->hasCheckBox(0, 2));
    QVERIFY(p.g->hasCheckBox(14, 2));

    // The totals row: marker, sums in double, no boxes, bold.
    QVERIFY(p.g->isTotalsRow(3));
    QCOMPARE(p.g->cells(2, 3), QString("합  계"));
    // 1200.5 + 2.25 = 1202.75, summed in double so the fractions survive.
    QCOMPARE(p.g->cells(7, 3), QString("1,202.75"));
    // The issued total equals a's 3.25 alone.
    QCOMPARE(p.g->cells(8, 3), QString("3.25"));
    QCOMPARE(p.g->cells(15, 3), QString("-1.5"));
    QVERIFY(!p.g->hasCheckBox(0, 3));
    QVERIFY(!p.g->hasCheckBox(14, 3));

    // Check-all never ticks the totals row, and saving with it ticked everywhere writes only the data rows (each
    // with its changed remark).
    click(p.w, "SpeedButton8");
    // Check-all counts two ticks, not three, because the totals row is skipped.
    QCOMPARE(named<QLabel>(p.w, "lbeBulChulCheckCnt")->text(), QString("체크수:2"));
    // setCells changes the remarks without Enter, so the ticks here come only from check-all.
    p.g->setCells(17, 1, "첫째");
    p.g->setCells(17, 2, "둘째");
    const int logs = f.logCount();
    f.env.dialogs.answerQuestion(true);
    click(p.w, "btnBulChulApply");
    // Still two requests, so the totals row was not inserted as a new one, and there is exactly
    // one log row per data row saved.
    QCOMPARE(issueCount(f), 2);
    QCOMPARE(f.logCount(), logs + 2);

    // Nothing found: only the header row.
    named<QLineEdit>(p.w, "cbbBulChulAsker")->setText("없는사람");
    click(p.w, "btnBulChulSearch");
    // A row count of 1 is the header alone; with no data there is no totals row either.
    QCOMPARE(p.g->rowCount(), 1);
}

void TestIssueRequests::searchWidensOnlyOnTheButton()
{
    BoardFixture f;
    seedChips(f);
    const QDate from = QDate::currentDate().addDays(-30);
    // This request is dated one day before from, just outside the range that the refresh after a
    // save uses.
    const qint64 early = addIssue(f, {.code = "RES-0001", .date = from.addDays(-1)});
    addIssue(f, {.code = "CAP-0100"});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    named<QComboBox>(p.w, "cbbBulChulCompleted")->setCurrentText("전체");
    click(p.w, "btnBulChulSearch");
    // The search button does list the early request.
    QVERIFY(codesOf(p.g, 5).contains("RES-0001"));
    // The refresh after a save uses the pickers as they are: the day before "from" drops out.
    const int row = findRow(p.g, 0, QString::number(early));
    // The tick is set without an edit, which is enough for the save and the refresh that follows
    // it.
    p.g->setCheckBoxState(0, row, true);
    f.env.dialogs.answerQuestion(true);
    click(p.w, "btnBulChulApply");
    QCOMPARE(codesOf(p.g, 5), QStringList{"CAP-0100"});
}

void TestIssueRequests::saveEditedRowsWithTheLog()
{
    BoardFixture f;
    seedChips(f);
    const qint64 no = addIssue(f, {.code = "RES-0001"});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    const int row = findRow(p.g, 0, QString::number(no));
    QVERIFY(row > 0);
    // Column 7 is 요청수량, typed with a separator and ended with Enter.
    typeIntoCell(p.g, 7, row, "1,200");     // Enter in 요청수량: today as request date, row ticked
    QVERIFY(p.g->getCheckBoxState(0, row));
    // Quotes and a percent sign in the remark must reach the server unchanged, as r[10] checks
    // below.
    typeIntoCell(p.g, 17, row, "급함 \"A\" 100%");
    // Column 10 is the due date and column 8 is the issued quantity.
    typeIntoCell(p.g, 10, row, "2030-01-31");
    typeIntoCell(p.g, 8, row, "2.5");
    // The newest log number before the save, so logsAfter returns only this save's rows.
    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(true);
    click(p.w, "btnBulChulApply");
    // The first dialog is the confirmation question, compared with its leading space and CR LF
    // exactly.
    QCOMPARE(f.env.dialogs.shown().first().text, QString(" 체크된 목록을 적용하겠습니까?\r\n"));

    const QVariantList r = issueRow(f, no);
    // "1,200" is stored as 1200, and the separator is not written.
    QCOMPARE(r[1].toDouble(), 1200.0);
    QCOMPARE(r[2].toDouble(), 2.5);
    QCOMPARE(r[4].toDate(), QDate(2030, 1, 31));
    QCOMPARE(r[10].toString(), QString("급함 \"A\" 100%"));
    // Still one request: the edited row was updated in place, not inserted again.
    QCOMPARE(issueCount(f), 1);
    const auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 1);
    // Only the columns changed here are written: the quantity, due date, issue (with its done date and return)
    // and remark; the part, request date and people stay as stored.
    QVERIFY2(logs[0].first.startsWith("Update ChipBulChul Set bulQtn=:P3,bulDueDate=:P5,bulDoneDate=:P6,"
                                      "bulReturnQtn=:P10, bulRemark =:P12,bulBulChulQtn =:P13 Where bulNo = :N1"),
             qPrintable(logs[0].first));
    // The log's second part holds the parameter values in order, starting with the quantity 1200.
    QVERIFY2(logs[0].second.startsWith("1200,"), qPrintable(logs[0].second));
    // The list was read again: the row shows what is stored, unticked.
    const int again = findRow(p.g, 0, QString::number(no));
    // The reloaded row shows the stored quantity with its separator again.
    QCOMPARE(p.g->cells(7, again), QString("1,200"));
    QVERIFY(!p.g->getCheckBoxState(0, again));
}

void TestIssueRequests::badValuesRefuseOnlyTheirRow_data()
{
    // col is the grid column that gets the bad text. words is a part of the one message expected,
    // and the row's number and the text itself must also appear in it.
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words");   // what the message says

    QTest::newRow("word in the quantity") << 7 << "열개" << "숫자가 아닙니다";
    QTest::newRow("word in the issued quantity") << 8 << "3개" << "숫자가 아닙니다";
    QTest::newRow("word in the return quantity") << 15 << "x" << "숫자가 아닙니다";
    // The shape is right but February has no 30th, so the check must validate the day and not only
    // the pattern.
    QTest::newRow("no such day") << 9 << "2024-02-30" << "날짜가 아닙니다";
    // Dots instead of hyphens must be refused, not read as some other date.
    QTest::newRow("mistyped date") << 10 << "2024.03.01" << "날짜가 아닙니다";
    QTest::newRow("word as done date") << 11 << "어제" << "날짜가 아닙니다";
    // One digit short of the seeded RES-0001, so the part is absent from the chip master.
    QTest::newRow("a part number outside the chip master") << 5 << "RES-001" << "칩 마스터에 없습니다";
}

void TestIssueRequests::badValuesRefuseOnlyTheirRow()
{
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, words);
    BoardFixture f;
    seedChips(f);
    const qint64 bad = addIssue(f, {.code = "RES-0001", .remark = "전"});
    const qint64 good = addIssue(f, {.code = "CAP-0100", .remark = "전"});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    const int badRow = findRow(p.g, 0, QString::number(bad)), goodRow = findRow(p.g, 0, QString::number(good));
    // setCells puts the bad text in without Enter, so both rows are ticked by hand below.
    p.g->setCells(col, badRow, text);
    p.g->setCells(17, badRow, "후");
    p.g->setCells(17, goodRow, "후");
    p.g->setCheckBoxState(0, badRow, true);
    p.g->setCheckBoxState(0, goodRow, true);
    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(true);
    click(p.w, "btnBulChulApply");

    // One message for the one refused row, with its number and the refused text so the user can
    // find it.
    const QStringList messages = f.env.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(words), qPrintable(messages[0]));
    QVERIFY(messages[0].contains("NO " + QString::number(bad)));
    QVERIFY(messages[0].contains(text));
    // The refused row keeps its old remark. Its valid remark is not written either: the whole row
    // is refused.
    QCOMPARE(issueRow(f, bad)[10].toString(), QString("전"));
    // The good row in the same press is still saved, and only its update is logged.
    QCOMPARE(issueRow(f, good)[10].toString(), QString("후"));
    QCOMPARE(f.logsAfter(before).size(), 1);
    // The refused text stays on screen to be mended.
    QCOMPARE(p.g->cells(col, badRow), text);
}

void TestIssueRequests::retryAfterAFailureInsertsOnce()
{
    BoardFixture f;
    seedChips(f);
    // The server refuses one of the rows, as a broken link or a locked table would.
    f.env.exec("CREATE TRIGGER refuse_cap BEFORE INSERT ON ChipBulChul FOR EACH ROW "
               "IF NEW.bulCode = 'CAP-0100' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF");
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    // Opens the search panel, lists the chips, sets the quantity to 4, ticks both parts and
    // applies. The search panel stores its rows at once.
    QTest::mouseClick(named<QAbstractButton>(p.w, "btnBulChulInput"), Qt::LeftButton);
    QTest::mouseClick(p.u->btnSearch, Qt::LeftButton);
    p.u->edtSearchSetQtn->setText("4");
    p.u->astgSearch->setCheckBoxState(0, findRow(p.u->astgSearch, 5, "RES-0001"), true);
    p.u->astgSearch->setCheckBoxState(0, findRow(p.u->astgSearch, 5, "CAP-0100"), true);
    QTest::mouseClick(p.u->btnSearchApply, Qt::LeftButton);
    // Nothing of the block is kept, and the user is told.
    QCOMPARE(f.env.dialogs.errors().size(), 1);
    QVERIFY(f.env.dialogs.errors().first().contains("refused"));
    QCOMPARE(issueCount(f), 0);
    QCOMPARE(f.logCount(), 0);
    // Both rows stay in the grid unsaved and still ticked, ready for a second press.
    QCOMPARE(codesOf(p.g, 5), (QStringList{"RES-0001", "CAP-0100"}));
    QCOMPARE(p.w->issuePage()->tickedRows().size(), std::size_t(2));

    // Once the server accepts, pressing again stores each row once.
    f.env.exec("DROP TRIGGER refuse_cap");
    f.env.dialogs.answerQuestion(true);
    // The page's own apply button stores the rows left from the panel.
    click(p.w, "btnBulChulApply");
    QCOMPARE(issueCount(f), 2);
    // Two distinct part numbers in two rows, so no row was inserted twice by the retry.
    QCOMPARE(f.env.scalar("SELECT COUNT(DISTINCT bulCode) FROM ChipBulChul").toInt(), 2);
    QCOMPARE(f.logCount(), 2);
}

void TestIssueRequests::deleteTickedRows()
{
    BoardFixture f;
    seedChips(f);
    const qint64 a = addIssue(f, {.code = "RES-0001"});
    const qint64 b = addIssue(f, {.code = "CAP-0100"});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    // A new row, never saved (a paste that stopped at an empty line), and a stored one, both ticked.
    QTest::mouseClick(p.u->Button1, Qt::LeftButton);
    // The blank line ends the paste, so IC-7805 reaches the grid but is not stored, as the count
    // of two confirms.
    named<QPlainTextEdit>(p.w, "mmoExcelBulChul")->setPlainText("Part Number\tQTY\nIC-7805\t1\n\n");
    click(p.w, "Button3");
    QCOMPARE(codesOf(p.g, 5), (QStringList{"RES-0001", "CAP-0100", "IC-7805"}));
    QCOMPARE(issueCount(f), 2);
    // Only the stored request a is ticked by hand.
    p.g->setCheckBoxState(0, findRow(p.g, 0, QString::number(a)), true);

    // A wrong password deletes nothing.
    f.env.dialogs.answerQuestion(true);
    // The question is answered yes, then the password prompt gets a wrong password.
    f.env.dialogs.answerInput(QString("wrong"));
    click(p.w, "btnBulChulDel");
    QCOMPARE(f.env.dialogs.lastText(), QString("패스워드가 맞지 않습니다."));
    QCOMPARE(issueCount(f), 2);
    QCOMPARE(f.logCount(), 0);
    // Index 1 is the password prompt, after the yes/no question at index 0. Its input must be
    // masked.
    const ShownDialog prompt = f.env.dialogs.shown().at(1);
    QCOMPARE(prompt.caption, QString(" 패스워드입력"));
    QCOMPARE(prompt.text, QString("password"));
    QVERIFY(prompt.masked);

    // "No" deletes nothing either.
    f.env.dialogs.answerQuestion(false);
    click(p.w, "btnBulChulDel");
    QCOMPARE(issueCount(f), 2);

    f.env.dialogs.answerQuestion(true);
    f.env.dialogs.answerInput(kPassword);
    click(p.w, "btnBulChulDel");
    // GROUP_CONCAT over what is left gives b alone: a is gone, and the unsaved row caused no
    // delete.
    QCOMPARE(f.env.scalar("SELECT GROUP_CONCAT(bulNo) FROM ChipBulChul").toLongLong(), b);
    const auto logs = f.logsAfter(0);
    QCOMPARE(logs.size(), 1);
    // One log row, the delete of a with its number as the only parameter. The unsaved IC row
    // leaves no log.
    QCOMPARE(logs[0].first.trimmed(), QString("Delete From ChipBulChul where bulNo = :N1"));
    QCOMPARE(logs[0].second, QString::number(a) + ",");
    // The list is read again, so the unsaved IC row disappears and only CAP remains.
    QCOMPARE(codesOf(p.g, 5), QStringList{"CAP-0100"});
}

void TestIssueRequests::completionTick()
{
    BoardFixture f;
    seedChips(f);
    const qint64 no = addIssue(f, {.code = "RES-0001"});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    named<QComboBox>(p.w, "cbbBulChulCompleted")->setCurrentText("전체");
    click(p.w, "btnBulChulSearch");
    // The row is not ticked: a completion click saves it anyway.
    clickCheckBox(p.g, 14, findRow(p.g, 0, QString::number(no)));
    QVariantList r = issueRow(f, no);
    // bulComplete becomes 1 and the done date becomes today, stored by that single click.
    QCOMPARE(r[8].toInt(), 1);
    QCOMPARE(r[5].toDate(), QDate::currentDate());
    QCOMPARE(f.logCount(), 1);
    int row = findRow(p.g, 0, QString::number(no));
    // The reloaded row shows today's done date and a ticked completion box.
    QCOMPARE(p.g->cells(11, row), today);
    QVERIFY(p.g->getCheckBoxState(14, row));

    // A second click undoes completion: the flag returns to 0 and the done date to NULL, and the
    // cell is empty again.
    clickCheckBox(p.g, 14, row);
    r = issueRow(f, no);
    QCOMPARE(r[8].toInt(), 0);
    QVERIFY(r[5].isNull());
    // The row is found again by its number, because each completion click reloads the list.
    row = findRow(p.g, 0, QString::number(no));
    QCOMPARE(p.g->cells(11, row), QString());
}

void TestIssueRequests::enterInTheIssuedQuantity_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("issued");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("returned");

    // returned is issued minus requested, here 5 - 5 = 0. complete is expected when that is not
    // negative; see 1,500 against 1,200.
    QTest::newRow("all issued") << "5" << "5" << true << "0";
    // 3 - 5 = -2, so the row is not complete.
    QTest::newRow("short") << "5" << "3" << false << "-2";
    // An empty issued cell is taken as -1, so 5 requested gives -1 - 5 = -6 and no completion.
    QTest::newRow("empty issued counts as -1") << "5" << "" << false << "-6";
    // The separators are dropped before subtracting: 1500 - 1200 = 300.
    QTest::newRow("thousands") << "1,200" << "1,500" << true << "300";
    QTest::newRow("fractions all issued") << "2.5" << "2.5" << true << "0";
    // 1.25 - 2.5 = -1.25; fractions are kept exactly.
    QTest::newRow("fractions short") << "2.5" << "1.25" << false << "-1.25";
}

void TestIssueRequests::enterInTheIssuedQuantity()
{
    QFETCH(QString, requested);
    QFETCH(QString, issued);
    QFETCH(bool, complete);
    QFETCH(QString, returned);
    BoardFixture f;
    seedChips(f);
    const qint64 no = addIssue(f, {.code = "RES-0001"});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    const int row = findRow(p.g, 0, QString::number(no));
    // The requested quantity is set without Enter, so the Enter in column 8 is the only thing that
    // ticks the row.
    p.g->setCells(7, row, requested);
    // Enter in column 8 ticks the row, sets completion and the return quantity, and writes today's
    // done date even when the issue is short.
    typeIntoCell(p.g, 8, row, issued);
    QVERIFY(p.g->getCheckBoxState(0, row));
    QCOMPARE(p.g->getCheckBoxState(14, row), complete);
    QCOMPARE(p.g->cells(15, row), returned);
    QCOMPARE(p.g->cells(11, row), today);
    // Enter moved the cursor one row down (the totals row is below).
    QCOMPARE(p.g->currentRow(), row + 1);
    // The check-count label follows the tick set by Enter.
    QCOMPARE(RequestControls(p.w).lbeBulChulCheckCnt->text(), QString("체크수:1"));
}

void TestIssueRequests::ticksTravelWithSortedRows()
{
    BoardFixture f;
    seedChips(f);
    // A quantity with three decimals, shown rounded, is used to see which value a save writes.
    const qint64 a = addIssue(f, {.code = "RES-0001", .quantity = 30.125});
    const qint64 b = addIssue(f, {.code = "CAP-0100", .quantity = 10.0});
    const qint64 c = addIssue(f, {.code = "IC-7805", .quantity = 20.0});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    named<QComboBox>(p.w, "cbbBulChulCompleted")->setCurrentText("전체");
    click(p.w, "btnBulChulSearch");
    clickCheckBox(p.g, 0, findRow(p.g, 0, QString::number(a)));
    clickCheckBox(p.g, 14, findRow(p.g, 0, QString::number(b)));   // saves b as complete at once
    QCOMPARE(issueRow(f, b)[8].toInt(), 1);
    // The completion save reloaded the list and dropped a's first tick, so a is ticked again here.
    clickCheckBox(p.g, 0, findRow(p.g, 0, QString::number(a)));

    // Ascending by 요청수량: 10 (b), 20 (c), 30 (a); the totals row stays last.
    QHeaderView* h = p.g->horizontalHeader();
    // Scrolls column 7 into view so its header section has a visible position; the click below
    // hits the middle of that section.
    p.g->scrollTo(p.g->model()->index(0, 7));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(7) + h->sectionSize(7) / 2, h->height() / 2));
    QCOMPARE(codesOf(p.g, 5), (QStringList{"CAP-0100", "IC-7805", "RES-0001"}));
    QVERIFY(p.g->isTotalsRow(4));
    // Row 3 is now a, and its save tick moved with it. b's completion box moved to row 1.
    QVERIFY(p.g->getCheckBoxState(0, 3));     // a's tick went with it
    QVERIFY(!p.g->getCheckBoxState(0, 1));
    QVERIFY(p.g->getCheckBoxState(14, 1));    // b's completion box too
    QVERIFY(!p.g->getCheckBoxState(14, 3));

    // Saving writes the ticked row (a) and no other.
    p.g->setCells(17, 3, "정렬 후");
    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(true);
    click(p.w, "btnBulChulApply");
    const auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 1);
    // The parameters are the remark and then a's number, so only a was written.
    QCOMPARE(logs[0].second, "정렬 후," + QString::number(a) + ",");
    QCOMPARE(issueRow(f, a)[10].toString(), QString("정렬 후"));
    // The quantity shown as "30.13" is saved as it is stored, not as shown.
    QCOMPARE(issueRow(f, a)[1].toDouble(), 30.125);
    // c was neither ticked nor edited and keeps its empty remark.
    QCOMPARE(issueRow(f, c)[10].toString(), QString());
}

void TestIssueRequests::rowsFromTheSearchPanel()
{
    BoardFixture f;
    seedChips(f);
    addIssue(f, {.code = "IC-7805"});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    QCOMPARE(p.g->rowCount(), 3);   // one row and the totals row
    QTest::mouseClick(named<QAbstractButton>(p.w, "btnBulChulInput"), Qt::LeftButton);
    QTest::mouseClick(p.u->btnSearch, Qt::LeftButton);
    p.u->edtSearchSetQtn->setText("7");
    p.u->edtExcelBulChulAsker->setText("신입");
    p.u->edtExcelBulChulRequested->setText("창고장");
    // The From and To pickers give the new rows their request date and due date.
    p.u->dtpExcelBulChulFrom->setDate(QDate::currentDate());
    p.u->dtpExcelBulChulTo->setDate(QDate::currentDate().addDays(3));
    p.u->astgSearch->setCheckBoxState(0, findRow(p.u->astgSearch, 5, "RES-0001"), true);
    p.u->astgSearch->setCheckBoxState(0, findRow(p.u->astgSearch, 5, "CAP-0100"), true);
    const int before = f.lastLogNo();
    QTest::mouseClick(p.u->btnSearchApply, Qt::LeftButton);

    // Three requests: the stored IC one plus the two added from the panel.
    QCOMPARE(issueCount(f), 3);
    const QList<QVariantList> rows =
        f.env.rows("SELECT bulCode, bulName, bulQtn, DATE(bulDate), DATE(bulDueDate), bulAskPerson, bulReqPerson, "
                   "bulReturnQtn, bulBulChulQtn FROM ChipBulChul WHERE bulCode <> 'IC-7805' ORDER BY bulCode");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1][0].toString(), QString("RES-0001"));
    QCOMPARE(rows[1][1].toString(), QString("칩저항"));
    // The quantity comes from edtSearchSetQtn, and the part name comes from the chip master.
    QCOMPARE(rows[1][2].toDouble(), 7.0);
    QCOMPARE(rows[1][3].toDate(), QDate::currentDate());
    // The due date is the To picker's date, three days on.
    QCOMPARE(rows[1][4].toDate(), QDate::currentDate().addDays(3));
    QCOMPARE(rows[1][5].toString(), QString("신입"));
    QCOMPARE(rows[1][6].toString(), QString("창고장"));
    // New rows store a return of 0 and leave the issued quantity NULL.
    QCOMPARE(rows[1][7].toDouble(), 0.0);
    QVERIFY(rows[1][8].isNull());
    // The stored IC row was not ticked, so only the two inserts are logged.
    const auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 2);
    for (const auto& l : logs)
        QVERIFY(l.first.startsWith("insert into ChipBulChul"));
    // Refreshed: three rows and the totals row.
    QCOMPARE(codesOf(p.g, 5).size(), 3);
    // Three data rows, then the totals row at index 4.
    QVERIFY(p.g->isTotalsRow(4));
}

void TestIssueRequests::pasteImport_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("sets");
    // Each entry is code=quantity, sorted by code, as the test rebuilds it from the table.
    QTest::addColumn<QStringList>("stored");   // code=quantity, sorted
    QTest::addColumn<QString>("message");      // a part of the one message shown, "" for none
    QTest::addColumn<bool>("panelsOpen");

    // QTY times sets: 3 * 2 = 6 and 1,200 * 2 = 2400. The spaces around CAP-0100 are trimmed
    // before the lookup.
    QTest::newRow("QTY times sets")
        << "No\tPart Number\tQTY\n1\tRES-0001\t3\n2\t CAP-0100 \t1,200\n" << "2"
        << QStringList{"CAP-0100=2400", "RES-0001=6"} << "" << false;
    // An empty sets field counts as 1, so 2.5 is stored as pasted.
    QTest::newRow("empty sets count as one") << "Part Number\tQTY\nIC-7805\t2.5\n" << ""
                                             << QStringList{"IC-7805=2.5"} << "" << false;
    // One line starts with a tab and one with a space before it; both count as empty and the
    // message reports 2.
    QTest::newRow("empty part numbers skipped and counted")
        << "Part Number\tQTY\n\t5\nRES-0001\t1\n \t9\n" << "1" << QStringList{"RES-0001=1"}
        << "비어 있는 줄 2개" << false;
    QTest::newRow("unknown part named") << "Part Number\tQTY\nNOPE-1\t5\nRES-0001\t1\n" << "1"
                                        << QStringList{"RES-0001=1"} << "NOPE-1" << false;
    QTest::newRow("word as QTY skipped") << "Part Number\tQTY\nRES-0001\t다섯\nCAP-0100\t1\n" << "1"
                                         << QStringList{"CAP-0100=1"} << "다섯" << false;
    // inf is refused like a word, even though a number parser could read it.
    QTest::newRow("inf as QTY skipped") << "Part Number\tQTY\nRES-0001\tinf\nCAP-0100\t1\n" << "1"
                                        << QStringList{"CAP-0100=1"} << "inf" << false;
    QTest::newRow("fractions stored as pasted") << "Part Number\tQTY\nRES-0001\t0.25\nCAP-0100\t0.04\n" << "1"
                                                << QStringList{"CAP-0100=0.04", "RES-0001=0.25"} << "" << false;
    QTest::newRow("negative QTY refused by its line") << "Part Number\tQTY\nRES-0001\t-3\nCAP-0100\t1\n" << "1"
                                                      << QStringList{"CAP-0100=1"} << "2번째 줄 (RES-0001)" << false;
    // The header is found on the line after a title. Of two QTY columns the later one wins, so 4
    // is stored and not 9.
    QTest::newRow("headers on a later line, later field wins")
        << "BOM v2\nRef\tPart Number\tQTY\tQTY\nR1\tRES-0001\t9\t4\n" << "1" << QStringList{"RES-0001=4"} << ""
        << false;
    // The quoted remark spans two lines but stays one record, so RES-0001 is stored once.
    QTest::newRow("quoted cell with a line break")
        << "Part Number\tQTY\tRemark\nRES-0001\t2\t\"line one\nline two\"\n" << "1" << QStringList{"RES-0001=2"}
        << "" << false;
    // The blank line ends the import. The rows above go into the grid unsaved, IC-7805 is ignored,
    // and both panels stay open.
    QTest::newRow("empty line ends, rows unsaved")
        << "Part Number\tQTY\nRES-0001\t1\nCAP-0100\t1\n\nIC-7805\t1\n" << "1" << QStringList{} << "" << true;
    // Spaces are not column separators, so neither header is found and nothing is stored.
    QTest::newRow("no tabs") << "Part Number QTY\nRES-0001 1\n" << "1" << QStringList{}
                             << "Part Number나 QTY가 없습니다." << true;
}

void TestIssueRequests::pasteImport()
{
    QFETCH(QString, block);
    QFETCH(QString, sets);
    QFETCH(QStringList, stored);
    QFETCH(QString, message);
    QFETCH(bool, panelsOpen);
    BoardFixture f;
    seedChips(f);
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    // btnBulChulInput opens the input panels and Button1 shows the paste panel, checked visible
    // before the paste.
    QTest::mouseClick(named<QAbstractButton>(p.w, "btnBulChulInput"), Qt::LeftButton);
    QTest::mouseClick(p.u->Button1, Qt::LeftButton);
    auto* panel = named<QFrame>(p.w, "pnlExcelBulchul");
    QVERIFY(panel && panel->isVisible());
    named<QPlainTextEdit>(p.w, "mmoExcelBulChul")->setPlainText(block);
    named<QLineEdit>(p.w, "edtExcelSearchSetQtn")->setText(sets);
    p.u->edtExcelBulChulAsker->setText("붙여넣기");
    // Button3 applies the pasted block together with the sets and the asker.
    click(p.w, "Button3");

    QStringList got;
    for (const QVariantList& r : f.env.rows("SELECT bulCode, bulQtn, bulAskPerson FROM ChipBulChul ORDER BY bulCode")) {
        // QString::number drops trailing zeros, so 6.0 compares as "6".
        got << r[0].toString() + "=" + QString::number(r[1].toDouble());
        QCOMPARE(r[2].toString(), QString("붙여넣기"));
    }
    QCOMPARE(got, stored);
    // Each stored row writes exactly one log row.
    QCOMPARE(f.logCount(), stored.size());
    const QStringList messages = f.env.dialogs.messages();
    if (message.isEmpty()) {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
    } else {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(message), qPrintable(messages[0]));
    }
    // Both panels close after a successful store and stay open when the paste left unsaved rows or
    // found no headers.
    QCOMPARE(panel->isVisible(), panelsOpen);
    QCOMPARE(p.u->pnlSearch->isVisible(), panelsOpen);
    // Only this row of data checks that the unsaved rows sit in the grid, with the first one
    // ticked.
    if (QTest::currentDataTag() == QByteArray("empty line ends, rows unsaved")) {
        QCOMPARE(codesOf(p.g, 5), (QStringList{"RES-0001", "CAP-0100"}));
        QVERIFY(p.g->getCheckBoxState(0, 1));
    }
}

void TestIssueRequests::pasteOfTwoThousandLines()
{
    BoardFixture f;
    QString block = "Part Number\tQTY\n";
    for (int i = 0; i < 2000; ++i) {
        // Codes P-00000 to P-01999, padded to five digits, are each added to PBAChip so that every
        // line is known.
        const QString code = QString("P-%1").arg(i, 5, 10, QChar('0'));
        f.env.exec("INSERT INTO PBAChip (pbaCode, pbaName) VALUES (?, '칩')", {code});
        // Quantities cycle through 1 to 7.
        block += code + "\t" + QString::number(i % 7 + 1) + "\n";
    }
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    QTest::mouseClick(p.u->Button1, Qt::LeftButton);
    named<QPlainTextEdit>(p.w, "mmoExcelBulChul")->setPlainText(block);
    named<QLineEdit>(p.w, "edtExcelSearchSetQtn")->setText("3");
    click(p.w, "Button3");
    QCOMPARE(issueCount(f), 2000);
    // 2000 = 285 * 7 + 5. Full cycles give 285 * 28 = 7980, plus 1+2+3+4+5 = 15, so 7995; times 3
    // sets gives 23985.
    double sum = 0;
    for (int i = 0; i < 2000; ++i)
        sum += 3.0 * (i % 7 + 1);
    QCOMPARE(f.env.scalar("SELECT SUM(bulQtn) FROM ChipBulChul").toDouble(), sum);
    QCOMPARE(f.logCount(), 2000);
    // No dialog at all, not even a progress question, for two thousand lines.
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestIssueRequests::pasteOnlyOnThisPage()
{
    BoardFixture f;
    seedChips(f);
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    QTest::mouseClick(p.u->Button1, Qt::LeftButton);
    named<QPlainTextEdit>(p.w, "mmoExcelBulChul")->setPlainText("Part Number\tQTY\nRES-0001\t1\n");
    // The BOM tab is shown, yet Button3 stays visible and clickable.
    p.u->PageControl1->setCurrentWidget(p.u->tabBOM);
    auto* apply = named<QAbstractButton>(p.w, "Button3");
    QVERIFY(apply->isVisible());
    QTest::mouseClick(apply, Qt::LeftButton);
    // The paste is refused with one message and nothing is stored.
    QCOMPARE(f.env.dialogs.messages(), QStringList{"불출요청서 창에서만 사용할 수 있습니다."});
    QCOMPARE(issueCount(f), 0);
    // "닫기" empties and hides the paste panel.
    click(p.w, "Button2");
    QVERIFY(!named<QFrame>(p.w, "pnlExcelBulchul")->isVisible());
    QVERIFY(named<QPlainTextEdit>(p.w, "mmoExcelBulChul")->toPlainText().isEmpty());
}

void TestIssueRequests::exportReadBack()
{
    BoardFixture f;
    seedChips(f);
    // 1500 needs a thousands separator, and the asker has quotes, to test the exported text and
    // its CSV quoting.
    addIssue(f, {.code = "RES-0001", .quantity = 1500.0, .asker = "김 \"따옴표\""});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    const QString file = f.env.programDir() + "/불출.xlsx";
    // The save-file dialog is answered with this path.
    f.env.dialogs.answerSaveFile(file);
    click(p.w, "btnBulChulExcelSave");
    QVERIFY(QFile::exists(file));

    QString error;
    // The workbook is converted to CSV with the cells' shown text, so the checks see the
    // formatting and not the raw numbers.
    const QString converted = convertWithLibreOffice(file, csvAsShownFilter(), f.env.programDir() + "/csv", &error);
    QVERIFY2(!converted.isEmpty(), qPrintable(error));
    QFile csv(converted);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    // Header, one request and the totals row.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("NO,Type,Description,Value,Package,Part Number,Maker,요청수량"));
    // "1,500" is quoted because it contains a comma, and the quotes in the name are doubled inside
    // the quoted field.
    QVERIFY2(lines[1].contains("RES-0001") && lines[1].contains("\"1,500\"") && lines[1].contains("\"김 \"\"따옴표\"\"\""),
             qPrintable(lines[1]));
    QVERIFY2(lines[2].contains("합  계"), qPrintable(lines[2]));
}

void TestIssueRequests::refreshAsksAboutUnsavedRows_data()
{
    QTest::addColumn<QString>("refresh");   // "completion" or "search"
    QTest::addColumn<bool>("save");         // the answer to the question
    QTest::newRow("completion click, saved first") << "completion" << true;
    QTest::newRow("completion click, dropped knowingly") << "completion" << false;
    QTest::newRow("search button, saved first") << "search" << true;
}

void TestIssueRequests::refreshAsksAboutUnsavedRows()
{
    QFETCH(QString, refresh);
    QFETCH(bool, save);
    BoardFixture f;
    seedChips(f);
    const qint64 a = addIssue(f, {.code = "RES-0001", .remark = "전"});
    const qint64 b = addIssue(f, {.code = "CAP-0100"});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    // Row A's remark typed and Enter, which ticks the row; then a refresh elsewhere.
    typeIntoCell(p.g, 17, findRow(p.g, 0, QString::number(a)), "오후 출고");
    // The answer to the unsaved-changes question that either refresh must ask.
    f.env.dialogs.answerQuestion(save);
    if (refresh == "completion")
        clickCheckBox(p.g, 14, findRow(p.g, 0, QString::number(b)));
    else
        click(p.w, "btnBulChulSearch");
    const QStringList questions = f.env.dialogs.texts();
    // Exactly one question. It names only the edited RES request; the untouched CAP row is not
    // listed.
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions[0].contains("저장하지 않은 변경") && questions[0].contains("RES-0001"), qPrintable(questions[0]));
    QVERIFY(!questions[0].contains("CAP-0100"));
    // Saved first or dropped, as answered.
    QCOMPARE(issueRow(f, a)[10].toString(), save ? QString("오후 출고") : QString("전"));
    // The completion click itself is stored in both cases.
    if (refresh == "completion")
        QCOMPARE(issueRow(f, b)[8].toInt(), 1);
    // The list was read again either way and shows what is stored.
    QCOMPARE(p.g->cells(17, findRow(p.g, 0, QString::number(a))), save ? QString("오후 출고") : QString("전"));
    // Nothing left to ask about: the next refresh asks nothing.
    f.env.dialogs.clear();
    click(p.w, "btnBulChulSearch");
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestIssueRequests::storedTimeOfDayIsKept()
{
    BoardFixture f;
    seedChips(f);
    // The request is made today at 14:30, and the due date two days later at the same time.
    const QDateTime at(QDate::currentDate(), QTime(14, 30));
    const qint64 no = addIssue(f, {.code = "RES-0001", .date = at, .dueDate = at.addDays(2)});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    const int row = findRow(p.g, 0, QString::number(no));
    // The grid shows only the date, not the 14:30.
    QCOMPARE(p.g->cells(9, row), today);
    typeIntoCell(p.g, 17, row, "비고만 바꿈");
    f.env.dialogs.answerQuestion(true);
    click(p.w, "btnBulChulApply");
    // Only the remark changed: the request keeps its time of day.
    QCOMPARE(f.env.scalar("SELECT bulDate FROM ChipBulChul WHERE bulNo = ?", {no}).toDateTime(), at);
    QCOMPARE(f.env.scalar("SELECT bulDueDate FROM ChipBulChul WHERE bulNo = ?", {no}).toDateTime(), at.addDays(2));
    // The refresh after the save ends at today: today's request with its time is still listed.
    QCOMPARE(codesOf(p.g, 5), QStringList{"RES-0001"});
    // An edited date is the date typed.
    const int again = findRow(p.g, 0, QString::number(no));
    // Enter in the due-date column leaves the tick alone, so the row is ticked by hand before
    // saving.
    typeIntoCell(p.g, 10, again, "2030-01-31");
    clickCheckBox(p.g, 0, again);
    f.env.dialogs.answerQuestion(true);
    click(p.w, "btnBulChulApply");
    QCOMPARE(f.env.scalar("SELECT bulDueDate FROM ChipBulChul WHERE bulNo = ?", {no}).toDateTime(),
             QDateTime(QDate(2030, 1, 31), QTime(0, 0)));
    // The request date was not edited and keeps its 14:30.
    QCOMPARE(f.env.scalar("SELECT bulDate FROM ChipBulChul WHERE bulNo = ?", {no}).toDateTime(), at);
}

void TestIssueRequests::columnsNeverSavedAreReadOnly()
{
    BoardFixture f;
    seedChips(f);
    const qint64 no = addIssue(f, {.code = "RES-0001"});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    const int row = findRow(p.g, 0, QString::number(no));
    // Type, Description, Value, Package and Maker come from the chip master: typing there does nothing.
    for (int col : {1, 2, 3, 4, 6}) {
        const QString before = p.g->cells(col, row);
        p.g->setCurrentCell(col, row);
        p.g->edit(p.g->currentIndex());
        QVERIFY2(!openEditor(p.g), qPrintable(QString::number(col)));
        QCOMPARE(p.g->cells(col, row), before);
    }
    // The attempts did not tick the row.
    QVERIFY(!p.g->getCheckBoxState(0, row));
    // The saved columns stay editable.
    for (int col : {5, 7, 8, 9, 17}) {
        p.g->setCurrentCell(col, row);
        p.g->edit(p.g->currentIndex());
        QVERIFY2(openEditor(p.g), qPrintable(QString::number(col)));
        // Each editor that did open is closed before moving to the next column.
        p.g->finishEditing();
    }
}

void TestIssueRequests::handlersByTheirDesignNames()
{
    BoardFixture f;
    seedChips(f);
    const qint64 no = addIssue(f, {.code = "RES-0001"});
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    requests::IssueRequestPage* page = p.w->issuePage();
    const int row = findRow(p.g, 0, QString::number(no));
    p.g->setCells(17, row, "직접 저장");
    // A Query on the shared DataModule, passed to the handler the way the page would pass it.
    Query q(nullptr, DataModule::instance());
    // The handler writes the stored row directly; the result 0 marks an update, not a new record.
    QCOMPARE(page->astgBulChulRequestApply(row, q), qint64(0));   // an update of the stored record
    QCOMPARE(issueRow(f, no)[10].toString(), QString("직접 저장"));
    // The setting handler rebuilds the grid to 4 rows with the header in row 0 and both boxes on
    // the last row.
    page->astgBulChulRequestSetting(4);
    QCOMPARE(p.g->rowCount(), 4);
    QCOMPARE(p.g->cells(5, 0), QString("Part Number"));
    QVERIFY(p.g->hasCheckBox(0, 3) && p.g->hasCheckBox(14, 3));
}

void TestIssueRequests::historyOfARequestRow()
{
    BoardFixture f;
    seedChips(f);
    f.addChip({.code = "RES-00010", .name = "칩저항", .spec = "100K"}); // "RES-0001" is a prefix of its code
    Page p = openIssuePage(f);
    QVERIFY(p.g);
    // Two requests made through the page: the search panel's rows are stored at once.
    QTest::mouseClick(named<QAbstractButton>(p.w, "btnBulChulInput"), Qt::LeftButton);
    QTest::mouseClick(p.u->btnSearch, Qt::LeftButton);
    p.u->edtSearchSetQtn->setText("4");
    p.u->astgSearch->setCheckBoxState(0, findRow(p.u->astgSearch, 5, "RES-0001"), true);
    // Both parts are ticked and stored by the panel at once.
    p.u->astgSearch->setCheckBoxState(0, findRow(p.u->astgSearch, 5, "RES-00010"), true);
    QTest::mouseClick(p.u->btnSearchApply, Qt::LeftButton);
    QCOMPARE(issueCount(f), 2);
    const qint64 a = f.env.scalar("SELECT bulNo FROM ChipBulChul WHERE bulCode = 'RES-0001'").toLongLong();
    const qint64 b = f.env.scalar("SELECT bulNo FROM ChipBulChul WHERE bulCode = 'RES-00010'").toLongLong();
    // A third request for the same part, made later: its insert names the same part but another record.
    QTest::mouseClick(named<QAbstractButton>(p.w, "btnBulChulInput"), Qt::LeftButton);
    QTest::mouseClick(p.u->btnSearch, Qt::LeftButton);
    // The panel still holds the earlier ticks, so RES-00010 is unticked and only RES-0001 is
    // stored again.
    p.u->astgSearch->setCheckBoxState(0, findRow(p.u->astgSearch, 5, "RES-00010"), false);
    p.u->astgSearch->setCheckBoxState(0, findRow(p.u->astgSearch, 5, "RES-0001"), true);
    QTest::mouseClick(p.u->btnSearchApply, Qt::LeftButton);
    QCOMPARE(issueCount(f), 3);

    // An edit of request a through the page, then a's part changed by its own update.
    click(p.w, "btnBulChulSearch");
    // 0.0625 is exact in binary, so the stored value compares exactly.
    typeIntoCell(p.g, 7, findRow(p.g, 0, QString::number(a)), "0.0625");
    f.env.dialogs.answerQuestion(true);
    click(p.w, "btnBulChulApply");
    QCOMPARE(issueRow(f, a)[1].toDouble(), 0.0625);
    {
        // Changes a's part outside the page, then logs it, so the history must follow the record
        // number and not the part.
        Query q(nullptr, DataModule::instance());
        q.add("Update ChipBulChul Set bulCode =:P1 Where bulNo = :N1 ");
        q.paramByName("P1").setText("RES-00010");
        q.paramByName("N1").setValue(a);
        q.execSql();
        Logging(q, QString());
    }
    click(p.w, "btnBulChulSearch");

    // Selects the row's Part Number cell and opens the history. It reads the action and the first
    // ", " part of each row's detail, then appends the title. Afterwards it closes every history
    // dialog so the next call finds only its own.
    const auto historyOf = [&](qint64 no) {
        QStringList out;
        const int row = findRow(p.g, 0, QString::number(no));
        if (row < 0)
            return QStringList{"no row"};
        p.g->setCurrentCell(5, row);
        click(p.w, "btnBulChulHistory");
        const QList<HistoryDialog*> all = p.w->findChildren<HistoryDialog*>("dlgHistory");
        if (all.isEmpty())
            return QStringList{"no dialog"};
        HistoryDialog* d = all.last();
        // Row 0 of the history grid is its header.
        for (int r = 1; r < d->grid()->rowCount(); ++r)
            out << d->grid()->cells(3, r) + "|" + d->grid()->cells(4, r).section(", ", 0, 0);
        out << d->windowTitle();
        for (HistoryDialog* open : all)
            open->close();
        // Runs the deferred deletes so the closed dialogs are gone before the next findChildren.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return out;
    };
    const QString n = QString::number(a);
    // Newest entry first. a's list holds its insert under RES-0001 and both updates. The third
    // request's insert names RES-0001 too but is a different record, so it is absent.
    QCOMPARE(historyOf(a),
             QStringList({"수정 ChipBulChul|bulCode=RES-00010 / 조건: bulNo=" + n,
                          "수정 ChipBulChul|bulQtn=0.0625 / 조건: bulNo=" + n,
                          "추가 ChipBulChul|bulCode=RES-0001", "이력 - 불출요청 NO " + n + " (RES-00010)"}));
    // b has only its insert, although a now carries the same part.
    QCOMPARE(historyOf(b), QStringList({"추가 ChipBulChul|bulCode=RES-00010",
                                        "이력 - 불출요청 NO " + QString::number(b) + " (RES-00010)"}));

    // Deleted, the record keeps its history, ending with the delete.
    p.g->setCheckBoxState(0, findRow(p.g, 0, n), true);
    f.env.dialogs.answerQuestion(true);
    f.env.dialogs.answerInput(kPassword);
    click(p.w, "btnBulChulDel");
    QCOMPARE(issueCount(f), 2);
    QStringList deleted;
    // The deleted row is gone from the grid, so its history is read straight from recordHistory by
    // table and key.
    for (const history::Entry& e :
         history::recordHistory(DataModule::instance(), {"", {{"ChipBulChul", {{"bulNo", n}}}}}))
        deleted << e.action;
    // The delete comes first, ahead of the two updates and the insert.
    QCOMPARE(deleted, QStringList({"삭제 ChipBulChul", "수정 ChipBulChul", "수정 ChipBulChul", "추가 ChipBulChul"}));

    // A row never saved has no history to show, and says so.
    QTest::mouseClick(p.u->Button1, Qt::LeftButton);
    named<QPlainTextEdit>(p.w, "mmoExcelBulChul")->setPlainText("Part Number\tQTY\nIC-7805\t1\n\n");
    click(p.w, "Button3");
    p.g->setCurrentCell(5, findRow(p.g, 5, "IC-7805"));
    click(p.w, "btnBulChulHistory");
    // The cursor is on the unsaved pasted row, so only a message is shown and no history dialog is
    // created.
    QCOMPARE(f.env.dialogs.lastText(), QString("저장하지 않은 새 행이라 변경 이력이 없습니다."));
    QVERIFY(p.w->findChildren<HistoryDialog*>("dlgHistory").isEmpty());
}

QTEST_MAIN(TestIssueRequests)
#include "test_issue_requests.moc"
