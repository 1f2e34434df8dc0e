// BOM editing in the board window against the real server: "체크적용" inserting and then updating lines of the
// focused board, the Enter edits of reference, quantity and remark, "선택삭제" and "1개씩 삭제" with their
// questions and the login password, and the change-log row every statement leaves.
#include "BoardFixture.h"

#include "board/SelectedBoards.h"
#include "grid/GridConventions.h"

#include <QHeaderView>

#include <QLabel>
#include <QToolButton>

using namespace tarn;
using namespace tarn::test;

namespace {

// Texts compared exactly as the window shows them, so the leading space and the trailing CR LF of
// the apply question are part of the match; kWrong is expected after a wrong password and also
// after a cancelled password box.
const QString kAskApply = " 체크된 목록을 화면과 같이 조정하겠습니까?\r\n";
const QString kWrong = "패스워드가 맞지 않습니다.";
const QString kNoBoard = "선택된 PBA가 없습니다.";

// Two boards and three chips. R1 sits on both boards (3 on A, 4 on B), C1 only on A, and N1 on
// neither, so it can be added as a new line. N1 is the only chip whose type is IC, which makes its
// stored bomType tell it apart.
void seed(BoardFixture& f)
{
    f.addBoard("PBA-A", "메인보드");
    f.addBoard("PBA-B", "표시보드");
    f.addChip({.code = "R1", .spec = "10K", .price = 2.0});
    f.addChip({.code = "C1", .name = "칩콘덴서", .spec = "100nF", .price = 1.0});
    f.addChip({.code = "N1", .name = "신규IC", .spec = "SOT23", .type = "IC", .price = 120.0});
    f.addLine("PBA-A", "메인보드", "R1", 3, "R1-R3", "old");
    f.addLine("PBA-A", "메인보드", "C1", 2, "C1,C2");
    f.addLine("PBA-B", "표시보드", "R1", 4, "R7-R10");
}

// Sorted by part number, so comparisons hold whatever order the window writes lines in: for board
// A that is C1, then N1 once added, then R1. Each row reads part, type, quantity, reference,
// remark.
QList<QVariantList> lines(const BoardFixture& f, const QString& code)
{
    return f.env.rows("SELECT bomItemCode, bomType, bomQtn, bomReference, bomRemark FROM PBABOM WHERE bomCode = ? "
                      "ORDER BY bomItemCode",
                      {code});
}

// The first entry is a plain click and each later one a Ctrl-click, so several boards end up
// selected together; the one clicked last has the focus that saving and deleting go to.
TfPBA* openOn(BoardFixture& f, const QStringList& entries)
{
    // Null when the menu did not add exactly one work window; callers check it with QVERIFY.
    TfPBA* w = f.open();
    if (!w)
        return nullptr;
    QListWidget* list = w->ui()->lsbProductBOM;
    for (int i = 0; i < entries.size(); ++i)
        clickEntry(list, entryRow(list, entries[i]), i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    return w;
}

// Puts a search-panel row for `part` into the BOM grid as the user does: "아이템추가", search, tick, "적용".
int addFromPanel(TfPBA* w, const QString& part)
{
    Ui::TfPBA* u = w->ui();
    QTest::mouseClick(u->btnBOMItemAdd, Qt::LeftButton);
    u->edtSearchItem->setText(part);
    QTest::mouseClick(u->btnSearch, Qt::LeftButton);
    // Column 5 of the search grid holds the part number; a part the search does not list gives -1
    // and nothing is applied.
    const int sr = findRow(u->astgSearch, 5, part);
    if (sr < 0)
        return -1;
    u->astgSearch->setCheckBoxState(0, sr, true);
    QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);
    // Apply appends the ticked search rows at the bottom of the BOM grid, below the totals row, so
    // the new line is the last row.
    return u->stgBOM2->rowCount() - 1;
}

} // namespace

class TestBoardEditing : public QObject
{
    Q_OBJECT
private slots:
    void saveNewRowThenUpdateIt();
    void saveGoesToTheFocusedBoard();
    void saveNeedsAFocusedBoard();
    void enterEdits_data();
    void enterEdits();
    void enterEditOfBoardsSharingAName();
    void enterQuantityIsCheckedByTheServer();
    void deleteCheckedLines_data();
    void deleteCheckedLines();
    void deleteBoard_data();
    void deleteBoard();
    void deleteBoardWithoutFocusedEntry();
    void checkAllCountsOnTheIssuePage();
    void headerClickSorts();
    void ticksTravelWithSortedRows_data();
    void ticksTravelWithSortedRows();
    void rowsWithoutPartNumberAreNeverSaved();
    void emptyTextCellsAreStoredAsEmptyText();
};

void TestBoardEditing::saveNewRowThenUpdateIt()
{
    BoardFixture f;
    seed(f);
    TfPBA* w = openOn(f, {"[PBA-A] 메인보드"});
    QVERIFY(w);
    StringGrid* grid = w->ui()->stgBOM2;
    // Header row, two lines and the totals row of a multi-board style load: 1 + 2 + 1 = 4, which
    // puts the added row at index 4.
    QCOMPARE(grid->rowCount(), 4);   // two lines and the totals row

    const int row = addFromPanel(w, "N1");
    QCOMPARE(row, 4);
    QVERIFY(grid->getCheckBoxState(0, row));
    // The user types quantity and reference; Enter asks about changing stored lines, which the user declines.
    f.env.dialogs.answerQuestion(false);
    typeIntoCell(grid, 8, row, "1,200");
    f.env.dialogs.answerQuestion(false);
    typeIntoCell(grid, 7, row, "U1");
    QCOMPARE(grid->cells(8, row), QString("1,200"));
    // Forgets the two questions, so the later check of the last dialog only sees what the apply
    // button shows.
    f.env.dialogs.clear();

    // "No" to the question saves nothing.
    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(false);
    QTest::mouseClick(w->ui()->btnBOMApply, Qt::LeftButton);
    QCOMPARE(lines(f, "PBA-A").size(), 2);
    // A declined apply keeps the tick, so the same row can be saved by the next click.
    QVERIFY(grid->getCheckBoxState(0, row));

    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(w->ui()->btnBOMApply, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.shown().last().text, kAskApply);
    QCOMPARE(f.env.dialogs.shown().last().icon, DialogIcon::Question);
    // The thousands separator is dropped on the way in: "1,200" is stored as 1200. The type comes
    // from the chip master (IC), and the board name is filled in from the focused board.
    QCOMPARE(lines(f, "PBA-A"), (QList<QVariantList>{{"C1", "SMD", 2, "C1,C2", ""},
                                                      {"N1", "IC", 1200, "U1", ""},
                                                      {"R1", "SMD", 3, "R1-R3", "old"}}));
    QCOMPARE(f.env.scalar("SELECT bomName FROM PBABOM WHERE bomItemCode = 'N1'").toString(), QString("메인보드"));
    auto logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs[0].first, QString("Insert into PBABOM (bomCode,bomName,bomType, bomItemCode,bomQtn,bomReference,"
                                     "bomRemark) values(:P1,:P2,:P3,:P4,:P5,:P6,:P7) \r\n"));
    // Each bound value is followed by a comma, so an empty remark leaves two commas at the end.
    QCOMPARE(logs[0].second, QString("PBA-A,메인보드,IC,N1,1200,U1,,"));
    QCOMPARE(f.env.rows("SELECT logUserID, logExtIPadd, logIntIPadd, logRemark FROM Logging ORDER BY logNo DESC "
                        "LIMIT 1").first(),
             (QVariantList{kUser, "198.51.100.7", "10.0.0.7", ""}));

    // The grid now shows the board alone, as the single-board reload does: no totals row, nothing checked.
    QCOMPARE(grid->cells(2, 0), QString("De~tion"));
    // After a save the grid reloads one board: header plus three lines, no totals row, so the
    // count stays 4 although a line was added.
    QCOMPARE(grid->rowCount(), 4);
    const int n1 = findRow(grid, 5, "N1");
    QCOMPARE(grid->cells(8, n1), QString("1,200"));
    QCOMPARE(grid->checkedCount(), 0);

    // Saving the same part again updates its line instead of adding a second one.
    grid->setCells(8, n1, "5");
    grid->setCells(18, n1, "교체");
    grid->setCheckBoxState(0, n1, true);
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(w->ui()->btnBOMApply, Qt::LeftButton);
    QCOMPARE(lines(f, "PBA-A").size(), 3);
    QCOMPARE(lines(f, "PBA-A")[1], (QVariantList{"N1", "IC", 5, "U1", "교체"}));
    logs = f.logsAfter(before);
    QCOMPARE(logs.size(), 2);
    QCOMPARE(logs[1].first, QString("Update PBABOM Set bomType =:P1, bomQtn =:P2, bomReference =:P3, bomRemark =:P4  "
                                     "Where bomCode =:N1 AND bomName =:N2 AND bomItemCode =:N3 \r\n"));
    // The SET values come first, then the three WHERE keys, in the statement's order.
    QCOMPARE(logs[1].second, QString("IC,5,U1,교체,PBA-A,메인보드,N1,"));

    // A quantity that is not a whole number is refused naming the cell, never stored as 0; the row stays ticked
    // with the text as typed.
    const int r1 = findRow(grid, 5, "R1");
    grid->setCells(8, r1, "1.5");
    grid->setCheckBoxState(0, r1, true);
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(w->ui()->btnBOMApply, Qt::LeftButton);
    // Index 2 is R1 in part-number order, and field 2 is its quantity, still 3 after "1.5" was
    // refused.
    QCOMPARE(lines(f, "PBA-A")[2][2].toInt(), 3);
    // The message names the quantity column and the grid row (r1), and the refusal is a message
    // rather than an error dialog.
    QVERIFY(f.env.dialogs.lastText().contains("[수량] " + QString::number(r1) + "행: [1.5]은(는) 정수가 아닙니다."));
    QCOMPARE(grid->cells(8, findRow(grid, 5, "R1")), QString("1.5"));
    QVERIFY(grid->getCheckBoxState(0, findRow(grid, 5, "R1")));
    QVERIFY(f.env.dialogs.errors().isEmpty());
    QCOMPARE(f.env.dialogs.unexpected(), 0);
}

void TestBoardEditing::saveGoesToTheFocusedBoard()
{
    BoardFixture f;
    seed(f);
    // Both boards shown together; the one clicked last has the focus.
    TfPBA* w = openOn(f, {"[PBA-A] 메인보드", "[PBA-B] 표시보드"});
    QVERIFY(w);
    StringGrid* grid = w->ui()->stgBOM2;
    QCOMPARE(grid->cells(8, findRow(grid, 5, "R1")), QString("7"));

    const int r1 = findRow(grid, 5, "R1"), c1 = findRow(grid, 5, "C1");
    grid->setCells(8, r1, "9");
    grid->setCheckBoxState(0, r1, true);
    // C1 is ticked although only board A has it; saving to the focused board B inserts it there.
    grid->setCheckBoxState(0, c1, true);   // a part of board A only
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(w->ui()->btnBOMApply, Qt::LeftButton);

    // B's R1 is updated with the grid row's quantity 9 and also takes the reference and remark the
    // row shows, which came from A; C1 is inserted into B as a copy of A's line.
    QCOMPARE(lines(f, "PBA-B"), (QList<QVariantList>{{"C1", "SMD", 2, "C1,C2", ""}, {"R1", "SMD", 9, "R1-R3", "old"}}));
    QCOMPARE(lines(f, "PBA-A"), (QList<QVariantList>{{"C1", "SMD", 2, "C1,C2", ""}, {"R1", "SMD", 3, "R1-R3", "old"}}));
    // Reloaded as board B alone.
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->cells(8, findRow(grid, 5, "R1")), QString("9"));
    // One update for R1 and one insert for C1.
    QCOMPARE(f.logsAfter(0).size(), 2);
}

void TestBoardEditing::saveNeedsAFocusedBoard()
{
    BoardFixture f;
    seed(f);
    TfPBA* w = openOn(f, {"[PBA-A] 메인보드"});
    QVERIFY(w);
    StringGrid* grid = w->ui()->stgBOM2;
    grid->setCheckBoxState(0, 1, true);
    // The user deselects the board again: nothing to save to.
    clickEntry(w->ui()->lsbProductBOM, 0, Qt::ControlModifier);
    QVERIFY(board::CodeList.isEmpty());
    appendNumberedRow(*grid, true);
    grid->setCells(5, 10, "N1");
    // With no focused board, both the apply button and the Enter edit below stop at the same
    // message, before any question is asked.
    QTest::mouseClick(w->ui()->btnBOMApply, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.messages(), QStringList{kNoBoard});
    typeIntoCell(grid, 8, 10, "3");
    QCOMPARE(f.env.dialogs.messages(), (QStringList{kNoBoard, kNoBoard}));
    // The seed wrote three lines, and none was added or changed.
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBABOM").toInt(), 3);
    QCOMPARE(f.logCount(), 0);
}

void TestBoardEditing::enterEdits_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");   // empty: none is asked
    QTest::addColumn<QVariantList>("stored");   // R1 of board A afterwards: quantity, reference, remark
    QTest::addColumn<QString>("logged");        // statement; empty: nothing logged
    QTest::addColumn<QString>("values");

    const QVariantList unchanged = {3, "R1-R3", "old"};
    QTest::newRow("reference, yes") << 7 << "R1,R2" << true << "칩사용 위치를 [R1,R2]으로 변경하겠습니까? "
                                    << QVariantList{3, "R1,R2", "old"}
                                    << "Update PBABOM Set bomReference = :P1 Where bomName = :N1 AND bomItemCode = :N2\r\n"
                                    << "R1,R2,메인보드,R1,";
    QTest::newRow("reference, no") << 7 << "R9" << false << "칩사용 위치를 [R9]으로 변경하겠습니까? " << unchanged
                                   << "" << "";
    QTest::newRow("quantity, yes") << 8 << "6" << true << "사용 수량을 [6]으로 변경하겠습니까? "
                                   << QVariantList{6, "R1-R3", "old"}
                                   << "Update PBABOM Set bomQtn = :P1 Where bomName = :N1 AND bomItemCode = :N2\r\n"
                                   << "6,메인보드,R1,";
    // The separators are stripped before both storing and logging, so the log shows 1000.
    QTest::newRow("quantity with separators") << 8 << "1,000" << true << "사용 수량을 [1,000]으로 변경하겠습니까? "
                                              << QVariantList{1000, "R1-R3", "old"}
                                              << "Update PBABOM Set bomQtn = :P1 Where bomName = :N1 AND bomItemCode = :N2\r\n"
                                              << "1000,메인보드,R1,";
    QTest::newRow("quantity, no") << 8 << "6" << false << "사용 수량을 [6]으로 변경하겠습니까? " << unchanged << ""
                                  << "";
    QTest::newRow("remark, yes") << 18 << "단종 예정" << true << "BOM Remark를[단종 예정]으로 변경하겠습니까? "
                                 << QVariantList{3, "R1-R3", "단종 예정"}
                                 << "Update PBABOM Set bomRemark = :P1 Where bomName = :N1 AND bomItemCode = :N2\r\n"
                                 << "단종 예정,메인보드,R1,";
    // Enter in these columns asks nothing and writes nothing, even with a yes queued.
    QTest::newRow("unit price: nothing") << 9 << "99" << true << "" << unchanged << "" << "";
    QTest::newRow("type: nothing") << 1 << "THT" << true << "" << unchanged << "" << "";
    QTest::newRow("part number: nothing") << 5 << "R2" << true << "" << unchanged << "" << "";
}

void TestBoardEditing::enterEdits()
{
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(QVariantList, stored);
    QFETCH(QString, logged);
    QFETCH(QString, values);
    BoardFixture f;
    seed(f);
    TfPBA* w = openOn(f, {"[PBA-A] 메인보드"});
    QVERIFY(w);
    StringGrid* grid = w->ui()->stgBOM2;
    const int r1 = findRow(grid, 5, "R1");

    // A yes or no is queued only when a question is expected, so an unexpected question would stay
    // unanswered.
    if (!question.isEmpty())
        f.env.dialogs.answerQuestion(yes);
    typeIntoCell(grid, col, r1, typed);

    if (question.isEmpty()) {
        QVERIFY(f.env.dialogs.shown().isEmpty());
        QCOMPARE(grid->cells(col, r1), typed);   // the grid keeps the text; nothing was reloaded
    } else {
        QCOMPARE(f.env.dialogs.texts(), QStringList{question});
        // Enter questions use the warning icon, while the apply and delete questions use the
        // question icon.
        QCOMPARE(f.env.dialogs.shown().first().icon, DialogIcon::Warning);
    }
    QCOMPARE(f.env.rows("SELECT bomQtn, bomReference, bomRemark FROM PBABOM WHERE bomCode = 'PBA-A' AND "
                        "bomItemCode = 'R1'").first(),
             stored);
    // Board B's line of the same part is never touched.
    QCOMPARE(f.env.scalar("SELECT bomQtn FROM PBABOM WHERE bomCode = 'PBA-B'").toInt(), 4);
    const auto logs = f.logsAfter(0);
    if (logged.isEmpty()) {
        QVERIFY(logs.isEmpty());
    } else {
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs[0].first, logged);
        QCOMPARE(logs[0].second, values);
        // Reloaded as a single board.
        QCOMPARE(grid->cells(7, 0), QString("참조"));
        QCOMPARE(grid->rowCount(), 3);
    }
    QVERIFY(f.env.dialogs.errors().isEmpty());
}

void TestBoardEditing::enterEditOfBoardsSharingAName()
{
    BoardFixture f;
    seed(f);
    // A second board with the same name as PBA-A but its own code.
    f.addBoard("PBA-A2", "메인보드");
    f.addLine("PBA-A2", "메인보드", "R1", 8, "R20");
    TfPBA* w = openOn(f, {"[PBA-A] 메인보드"});
    QVERIFY(w);
    f.env.dialogs.answerQuestion(true);
    typeIntoCell(w->ui()->stgBOM2, 8, findRow(w->ui()->stgBOM2, 5, "R1"), "11");
    // The line is found by board name and part number: both boards of that name change.
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBABOM WHERE bomItemCode = 'R1' AND bomQtn = 11").toInt(), 2);
    QCOMPARE(f.env.scalar("SELECT bomQtn FROM PBABOM WHERE bomCode = 'PBA-B'").toInt(), 4);
}

void TestBoardEditing::enterQuantityIsCheckedByTheServer()
{
    BoardFixture f;
    seed(f);
    TfPBA* w = openOn(f, {"[PBA-A] 메인보드"});
    QVERIFY(w);
    // A quantity that is not a number is refused by the client, before any question is asked and
    // before any statement is sent.
    typeIntoCell(w->ui()->stgBOM2, 8, findRow(w->ui()->stgBOM2, 5, "R1"), "많이");
    // Refused in Korean before anything is asked, instead of being stored as 0 or sent to the server; nothing
    // logged.
    QCOMPARE(f.env.dialogs.messages().size(), 1);
    QVERIFY(f.env.dialogs.lastText().contains("[많이]은(는) 숫자가 아닙니다."));
    QVERIFY(f.env.dialogs.errors().isEmpty());
    QCOMPARE(f.env.scalar("SELECT bomQtn FROM PBABOM WHERE bomCode = 'PBA-A' AND bomItemCode = 'R1'").toInt(), 3);
    QCOMPARE(f.logCount(), 0);
    // No busy cursor may be left over after the refusal.
    QVERIFY(!QApplication::overrideCursor());
}

void TestBoardEditing::deleteCheckedLines_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("inputAnswered");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("deleted");

    // Rows: declining stops before the password box; wrong and cancelled passwords both end in the
    // wrong-password message; only the login password deletes.
    QTest::newRow("no: no password asked") << false << false << "" << false;
    QTest::newRow("wrong password") << true << true << "pw-1234!" << false;
    QTest::newRow("cancelled password box") << true << false << "" << false;
    QTest::newRow("right password") << true << true << kPassword << true;
}

void TestBoardEditing::deleteCheckedLines()
{
    QFETCH(bool, yes);
    QFETCH(bool, inputAnswered);
    QFETCH(QString, password);
    QFETCH(bool, deleted);
    BoardFixture f;
    seed(f);
    // A is clicked last, so A has the focus; R1 is on both boards, and only A's line may go.
    TfPBA* w = openOn(f, {"[PBA-B] 표시보드", "[PBA-A] 메인보드"});   // A has the focus
    QVERIFY(w);
    StringGrid* grid = w->ui()->stgBOM2;
    const int r1 = findRow(grid, 5, "R1");
    grid->setCheckBoxState(0, r1, true);
    // Puts the current cell on the ticked row, as a user's click on it would.
    grid->setCurrentCell(3, r1);

    f.env.dialogs.answerQuestion(yes);
    if (yes) {
        if (inputAnswered)
            f.env.dialogs.answerInput(password);
        else
            f.env.dialogs.answerInput(std::nullopt);
    }
    QTest::mouseClick(w->ui()->btnBOMItemDel, Qt::LeftButton);

    const auto& shown = f.env.dialogs.shown();
    QCOMPARE(shown.first().text, QString(" 선택된 [ SMD ] 를 BOM에서 삭제하겠습니까?\r\n (BOM에서 삭제됩니다.)"));
    QCOMPARE(shown.first().icon, DialogIcon::Question);
    if (!yes) {
        QCOMPARE(shown.size(), 1);
    } else {
        QCOMPARE(shown[1].kind, ShownDialog::Input);
        QCOMPARE(shown[1].caption, QString(" 패스워드입력"));
        QCOMPARE(shown[1].text, QString("password"));
        // The password box hides what is typed.
        QVERIFY(shown[1].masked);
        QCOMPARE(f.env.dialogs.messages(), deleted ? QStringList{} : QStringList{kWrong});
    }
    if (deleted) {
        QCOMPARE(lines(f, "PBA-A"), (QList<QVariantList>{{"C1", "SMD", 2, "C1,C2", ""}}));
        const auto logs = f.logsAfter(0);
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs[0].first,
                 QString("Delete From PBABOM where bomCode = :N1 AND bomName = :N2 AND bomItemCode =:N3\r\n"));
        QCOMPARE(logs[0].second, QString("PBA-A,메인보드,R1,"));
        // Board A alone after the reload: header plus C1.
        QCOMPARE(grid->rowCount(), 2);   // board A alone, reloaded
    } else {
        QCOMPARE(lines(f, "PBA-A").size(), 2);
        QCOMPARE(f.logCount(), 0);
        // Any refusal leaves the tick in place, so the user can retry without ticking again.
        QVERIFY(grid->getCheckBoxState(0, r1));
    }
    // Board B's line of the same part stays whatever happens.
    QCOMPARE(lines(f, "PBA-B").size(), 1);
    QCOMPARE(f.env.dialogs.unexpected(), 0);
}

void TestBoardEditing::deleteBoard_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("no") << false << "" << false;
    QTest::newRow("wrong password") << true << "wrong" << false;
    QTest::newRow("right password") << true << kPassword << true;
}

void TestBoardEditing::deleteBoard()
{
    QFETCH(bool, yes);
    QFETCH(QString, password);
    QFETCH(bool, deleted);
    BoardFixture f;
    seed(f);
    // Both selected; only the focused one (B) is deleted.
    TfPBA* w = openOn(f, {"[PBA-A] 메인보드", "[PBA-B] 표시보드"});
    QVERIFY(w);
    f.env.dialogs.answerQuestion(yes);
    if (yes)
        f.env.dialogs.answerInput(password);
    QTest::mouseClick(w->ui()->btnBOMDel, Qt::LeftButton);

    QCOMPARE(f.env.dialogs.shown().first().text, QString("[ [PBA-B] 표시보드 ]을 삭제하겠습니까? "));
    QCOMPARE(f.env.dialogs.shown().first().icon, DialogIcon::Warning);
    // Deleting a board removes its product row and its BOM lines, never chips from the master.
    const int chips = f.env.scalar("SELECT COUNT(*) FROM PBAChip").toInt();
    QCOMPARE(chips, 3);
    StringGrid* grid = w->ui()->stgBOM2;
    if (deleted) {
        QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBAProducts WHERE pbaCode = 'PBA-B'").toInt(), 0);
        QCOMPARE(lines(f, "PBA-B").size(), 0);
        const auto logs = f.logsAfter(0);
        // The product row is deleted first, then its BOM lines, each logged with code and name.
        QCOMPARE(logs.size(), 2);
        QCOMPARE(logs[0].first, QString("Delete From PBAProducts where pbaCode = :P1 AND pbaName =:P2\r\n"));
        QCOMPARE(logs[0].second, QString("PBA-B,표시보드,"));
        QCOMPARE(logs[1].first, QString("Delete From PBABOM where bomCode = :P1 AND bomName =:P2\r\n"));
        QCOMPARE(logs[1].second, QString("PBA-B,표시보드,"));
        QCOMPARE(listTexts(w->ui()->lsbProductBOM), QStringList{"[PBA-A] 메인보드"});
        // An empty numbered grid, header included.
        QCOMPARE(grid->rowCount(), 10);
        for (int c = 0; c < grid->colCount(); ++c)
            QCOMPARE(grid->cells(c, 0), QString());
        QCOMPARE(grid->cells(0, 9), QString("9"));
        QCOMPARE(grid->cells(5, 1), QString());
    } else {
        QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBAProducts").toInt(), 2);
        QCOMPARE(lines(f, "PBA-B").size(), 1);
        QCOMPARE(f.logCount(), 0);
        // The header keeps its normal text when nothing was deleted.
        QCOMPARE(grid->cells(2, 0), QString("Description"));
    }
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBAProducts WHERE pbaCode = 'PBA-A'").toInt(), 1);
    QCOMPARE(lines(f, "PBA-A").size(), 2);
    QCOMPARE(f.env.dialogs.unexpected(), 0);
}

void TestBoardEditing::deleteBoardWithoutFocusedEntry()
{
    BoardFixture f;
    seed(f);
    // Opened without clicking any entry, so the delete button finds no focused board and shows
    // nothing.
    TfPBA* w = f.open();
    QVERIFY(w);
    QTest::mouseClick(w->ui()->btnBOMDel, Qt::LeftButton);
    // After a refresh no entry has the focus either.
    clickEntry(w->ui()->lsbProductBOM, 0);
    // Refresh reloads the list and drops the focus the click gave, so the second delete also does
    // nothing.
    QTest::mouseClick(w->ui()->btnBOMRefresh, Qt::LeftButton);
    QTest::mouseClick(w->ui()->btnBOMDel, Qt::LeftButton);
    QVERIFY(f.env.dialogs.shown().isEmpty());
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBAProducts").toInt(), 2);
}

void TestBoardEditing::checkAllCountsOnTheIssuePage()
{
    BoardFixture f;
    seed(f);
    TfPBA* w = openOn(f, {"[PBA-A] 메인보드", "[PBA-B] 표시보드"});
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    // The combined view of A and B has two parts (R1 merged, C1), and the totals row has no box,
    // so ticking all gives 2.
    QTest::mouseClick(u->btnBOMCheck, Qt::LeftButton);
    // Two parts; the totals row has no box.
    QCOMPARE(u->stgBOM2->checkedCount(), 2);
    // The issue page's count label follows ticks made on the BOM grid.
    QCOMPARE(RequestControls(w).lbeBulChulCheckCnt->text(), QString("체크수:2"));
    // The check button shows a different icon while everything is ticked.
    QCOMPARE(u->btnBOMCheck->property("iconName").toString(), QString("check2"));
    QTest::mouseClick(u->btnBOMUnCheck, Qt::LeftButton);
    QCOMPARE(u->stgBOM2->checkedCount(), 0);
    QCOMPARE(RequestControls(w).lbeBulChulCheckCnt->text(), QString("체크수:0"));
}

void TestBoardEditing::headerClickSorts()
{
    BoardFixture f;
    seed(f);
    f.addLine("PBA-A", "메인보드", "N1", 1200);
    TfPBA* w = openOn(f, {"[PBA-A] 메인보드"});
    QVERIFY(w);
    StringGrid* grid = w->ui()->stgBOM2;
    // Quantities 3, 2, 1,200 and the totals row (empty quantity, 0).
    QHeaderView* h = grid->horizontalHeader();
    // The column is scrolled into view first, so its header section has a viewport position to
    // click.
    grid->scrollTo(grid->model()->index(0, 8));
    const QPoint onQty(h->sectionViewportPosition(8) + h->sectionSize(8) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, onQty);
    QStringList qty;
    for (int r = 1; r < grid->rowCount(); ++r)
        qty << grid->cells(8, r);
    // The totals row stays below the data.
    QCOMPARE(qty, (QStringList{"2", "3", "1,200", ""}));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, onQty);
    qty.clear();
    for (int r = 1; r < grid->rowCount(); ++r)
        qty << grid->cells(8, r);
    QCOMPARE(qty, (QStringList{"1,200", "3", "2", ""}));
    // Column 9 of the last row still holds the totals label after two sorts.
    QCOMPARE(grid->cells(9, grid->rowCount() - 1), QString("재료비"));
}

namespace {
// Clicks the header of the BOM grid's column `col`, as the user sorts.
void clickHeader(StringGrid* grid, int col)
{
    // Same click as in headerClickSorts: the middle of the section in the header's viewport.
    QHeaderView* h = grid->horizontalHeader();
    grid->scrollTo(grid->model()->index(0, col));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2));
}
} // namespace

void TestBoardEditing::ticksTravelWithSortedRows_data()
{
    QTest::addColumn<bool>("checkAll");   // the user ticks every row with the toggle, else only C1
    QTest::addColumn<QString>("action");  // "apply" or "delete"
    QTest::newRow("C1 ticked, delete") << false << "delete";
    QTest::newRow("C1 ticked, apply") << false << "apply";
    QTest::newRow("all ticked, apply") << true << "apply";
    QTest::newRow("all ticked, delete") << true << "delete";
}

// Checks that ticks belong to parts, not to row positions, when a sort moves rows, and that apply
// and delete then act on the parts that were ticked.
void TestBoardEditing::ticksTravelWithSortedRows()
{
    QFETCH(bool, checkAll);
    QFETCH(QString, action);
    BoardFixture f;
    seed(f);
    f.addLine("PBA-A", "메인보드", "N1", 1200);
    TfPBA* w = openOn(f, {"[PBA-A] 메인보드"});
    QVERIFY(w);
    StringGrid* grid = w->ui()->stgBOM2;
    // Loaded as R1 (3), C1 (2), N1 (1,200) and the totals row.
    if (checkAll)
        QTest::mouseClick(w->ui()->btnBOMCheck, Qt::LeftButton);
    else
        clickCheckBox(grid, 0, findRow(grid, 5, "C1"));
    // Different remarks on C1 and R1 show afterwards which lines apply actually wrote.
    grid->setCells(18, findRow(grid, 5, "C1"), "교체");
    grid->setCells(18, findRow(grid, 5, "R1"), "안바뀜");

    // Ascending by quantity: C1 moves from row 2 to row 1, its tick with it; the totals row stays last.
    clickHeader(grid, 8);
    QCOMPARE(grid->cells(5, 1), QString("C1"));
    QVERIFY(grid->getCheckBoxState(0, 1));
    QCOMPARE(grid->getCheckBoxState(0, 2), checkAll);   // R1
    QCOMPARE(grid->cells(9, 4), QString("재료비"));
    // The totals row, now row 4, has no box to tick.
    QVERIFY(!grid->hasCheckBox(0, 4));
    QCOMPARE(grid->checkedCount(), checkAll ? 3 : 1);

    // All three parts in the order the sort left them; only its contents matter below.
    const QStringList ticked = checkAll ? QStringList{"C1", "R1", "N1"} : QStringList{"C1"};
    const int before = f.lastLogNo();
    f.env.dialogs.answerQuestion(true);
    if (action == "apply") {
        QTest::mouseClick(w->ui()->btnBOMApply, Qt::LeftButton);
        QCOMPARE(f.env.scalar("SELECT bomRemark FROM PBABOM WHERE bomCode = 'PBA-A' AND bomItemCode = 'C1'").toString(),
                 QString("교체"));
        QCOMPARE(f.env.scalar("SELECT bomRemark FROM PBABOM WHERE bomCode = 'PBA-A' AND bomItemCode = 'R1'").toString(),
                 QString(checkAll ? "안바뀜" : "old"));
        // Only the ticked lines were written; the totals row never becomes a line.
        QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBABOM WHERE bomCode = 'PBA-A'").toInt(), 3);
        QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBABOM WHERE bomItemCode IS NULL OR bomItemCode = ''").toInt(), 0);
        // One update per ticked line and no inserts, since every ticked part is already stored on
        // A.
        QCOMPARE(f.logsAfter(before).size(), ticked.size());
        for (const auto& log : f.logsAfter(before))
            QVERIFY(log.first.startsWith("Update PBABOM"));
    } else {
        f.env.dialogs.answerInput(kPassword);
        QTest::mouseClick(w->ui()->btnBOMItemDel, Qt::LeftButton);
        QStringList left;
        for (const QVariantList& l : lines(f, "PBA-A"))
            left << l[0].toString();
        // What should remain: every part minus the ticked ones, so deleting with everything ticked
        // leaves A with no lines.
        QStringList expected = {"C1", "N1", "R1"};
        for (const QString& t : ticked)
            expected.removeAll(t);
        QCOMPARE(left, expected);
        QCOMPARE(f.logsAfter(before).size(), ticked.size());
    }
    // Board B's R1 line survives both actions.
    QCOMPARE(lines(f, "PBA-B").size(), 1);
    QVERIFY(f.env.dialogs.errors().isEmpty());
}

void TestBoardEditing::rowsWithoutPartNumberAreNeverSaved()
{
    BoardFixture f;
    seed(f);
    // A chip master row without a part number (left over from an import).
    f.addChip({.code = "", .name = "미등록", .spec = "?"});
    TfPBA* w = openOn(f, {"[PBA-A] 메인보드"});
    QVERIFY(w);
    StringGrid* grid = w->ui()->stgBOM2;
    Ui::TfPBA* u = w->ui();
    QTest::mouseClick(u->btnBOMItemAdd, Qt::LeftButton);
    u->edtSearchItem->setText("미등록");
    QTest::mouseClick(u->btnSearch, Qt::LeftButton);
    // Header plus the one chip found by name.
    QCOMPARE(u->astgSearch->rowCount(), 2);
    u->astgSearch->setCheckBoxState(0, 1, true);
    QTest::mouseClick(u->btnSearchApply, Qt::LeftButton);
    const int added = grid->rowCount() - 1;
    QVERIFY(grid->getCheckBoxState(0, added));
    // The added row carries the chip's empty part number although it is ticked.
    QCOMPARE(grid->cells(5, added), QString());
    grid->setCheckBoxState(0, findRow(grid, 5, "R1"), true);

    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(u->btnBOMApply, Qt::LeftButton);
    // R1 was saved; the row without a part number was not, and the user was told.
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBABOM WHERE bomCode = 'PBA-A'").toInt(), 2);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBABOM WHERE bomItemCode IS NULL OR bomItemCode = ''").toInt(), 0);
    QCOMPARE(f.logsAfter(0).size(), 1);
    // The skipped rows are counted in a message instead of failing the whole apply.
    QCOMPARE(f.env.dialogs.messages(), QStringList{"PartNumber가 없는 체크된 행 1개는 저장하지 않았습니다."});
}

void TestBoardEditing::emptyTextCellsAreStoredAsEmptyText()
{
    BoardFixture f;
    seed(f);
    TfPBA* w = openOn(f, {"[PBA-A] 메인보드"});
    QVERIFY(w);
    // A new line with neither reference nor remark, and a stored line whose remark the user empties.
    const int row = addFromPanel(w, "N1");
    StringGrid* grid = w->ui()->stgBOM2;
    grid->setCells(8, row, "2");
    const int r1 = findRow(grid, 5, "R1");
    grid->setCells(18, r1, QString());
    grid->setCheckBoxState(0, r1, true);
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(w->ui()->btnBOMApply, Qt::LeftButton);
    const QList<QVariantList> stored =
        f.env.rows("SELECT bomItemCode, bomReference IS NULL, bomReference, bomRemark IS NULL, bomRemark FROM PBABOM "
                   "WHERE bomCode = 'PBA-A' AND bomItemCode IN ('N1', 'R1') ORDER BY bomItemCode");
    // Both empty fields are stored as empty text, never NULL: IS NULL is 0 for the new N1 line and
    // for R1's emptied remark, while R1 keeps its reference.
    QCOMPARE(stored, (QList<QVariantList>{{"N1", 0, "", 0, ""}, {"R1", 0, "R1-R3", 0, ""}}));
}

// Runs every slot of the class, each data-driven one once per row of its _data table, each with a
// fresh fixture.
QTEST_MAIN(TestBoardEditing)
#include "test_board_editing.moc"
