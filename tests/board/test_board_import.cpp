// The board window's imports against the real server: workbooks made by LibreOffice (.xlsx and .xls of the same
// content) read into the chip master and board BOMs through "Excel자료입력", and blocks copied from LibreOffice
// sheets pasted into "엑셀복사입력". Each case checks the messages the user sees and what the tables and the change
// log hold afterwards; a failure or "중지" must leave the board being replaced as it was.
#include "BoardFixture.h"

#include "data/DataModule.h"
#include "data/HistoryIndex.h"
#include "platform/SheetReader.h"
#include "platform/XlsxWriter.h"
#include "requests/BomCompare.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>

#include <functional>

using namespace tarn;
using namespace tarn::test;

namespace {

// Expected texts of the window's dialogs. Some are compared whole through texts() or messages(),
// so kPasteFirst keeps its leading blank and kNoBoardCode its double blank.
const QString kDone = "입력이 완료되었습니다.";
const QString kStopped = "중지되었습니다.";
const QString kNoChipTitles = "필드명이 검색되지 않거나 자료에 문제가 있습니다. 다시 복사하여 붙여 넣으세요.";
const QString kPasteFirst = " 엑셀자료를 복사 후 붙여넣기 하세요.";
const QString kNoBoardCode = "PBACode가 검색되지 않습니다.  코드를 기록후 다시 복사하여 붙여 넣으세요.";
const QString kNoBoardName = "PBA명이 검색되지 않습니다.  다시 복사하여 붙여 넣으세요.";

// TARN_TEST_DATA_DIR is joined to "/" as adjacent string literals at compile time, so the macro
// must expand to a string literal.
QString dataFile(const QString& name) { return QStringLiteral(TARN_TEST_DATA_DIR "/") + name; }

QString readText(const QString& name)
{
    // A file that cannot be opened yields an empty QString. A paste test then sends an empty memo
    // instead of stopping here.
    QFile f(dataFile(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Builds the refusal text for one absent board-paste title. boardPasteRefusals expects one such
// text per absent title, in the order of the window's title list.
QString missingTitle(const QString& title)
{
    return "엑셀필드명[" + title + "]이 검색되지 않습니다. 다시 복사하여 붙여 넣으세요.";
}

// The 23 chip columns in the order chipRow builds its rows. Sorting by code lets rows compare
// position by position against an expected list written in code order.
const char* const kChipColumns =
    "SELECT pbaCode, pbaType, pbaName, pbaSpec, pbaPackage, pbaManufacture, pbaMouser1, pbaMouser2, pbaMouserDiff, "
    "pbaVender1, pbaVender2, pbaVenderDiff, pbaMOQ, pbaPacking, pbaActivity, pbaSubstitutes, pbaRemark, pbaStock1, "
    "pbaStock2, pbaYearTotalQtn1, pbaYearTotalQtn2, pbaBindo1, pbaBindo2 FROM PBAChip ORDER BY pbaCode";

// The row is 6 fixed leading values, then the first 7 of numbersFrom7 (pbaMouser1 to pbaMOQ), then
// four texts ending with remark, then the last 6 numbers (pbaStock1 to pbaBindo2): 23 in all.
// Example: {1e-6, 0, 0, 7, 0, -2, 4000, 0, 20, ...} puts 1e-6 in pbaMouser1, 7 in pbaVender1, -2
// in pbaVenderDiff, 4000 in pbaMOQ and 20 in pbaStock2. Type, spec, package, manufacturer,
// packing, activity and substitutes are the same for every expected chip.
QVariantList chipRow(const QString& code, const QString& name, const QVariantList& numbersFrom7,
                     const QString& remark)
{
    // code, type, name, spec, package, manufacturer, 7 prices, packing, activity, substitutes, remark, 6 numbers
    QVariantList r{code, "SMD", name, "10K", "0603", "YAGEO"};
    // A list of fewer than 13 numbers gives a row shorter than kChipColumns, which can then never
    // compare equal.
    r += numbersFrom7.mid(0, 7);
    r += QVariantList{"REEL", "Active", "RC0603-ALT", remark};
    r += numbersFrom7.mid(7);
    return r;
}

// Numbers come back from the server as doubles; compare them as such.
QList<QVariantList> normalised(QList<QVariantList> rows)
{
    // Only nulls and the three numeric types change; strings pass through as text. An int literal
    // 1200 in an expected list and 1200.0 from the server both become double 1200.0. Any null
    // becomes an invalid QVariant, so nulls of different metatypes compare equal.
    for (QVariantList& r : rows)
        for (QVariant& v : r)
            if (v.isNull())
                v = QVariant();
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                v = v.toDouble();
    return rows;
}

QList<QVariantList> bomLines(const BoardFixture& f, const QString& name)
{
    // Returns one board's lines by board name in item-code order, normalised. Tests compare them
    // with expected lists written in that same order.
    return normalised(f.env.rows("SELECT bomCode, bomType, bomItemCode, bomQtn, bomReference, bomRemark FROM PBABOM "
                                 "WHERE bomName = ? ORDER BY bomItemCode",
                                 {name}));
}

// Drives one board window opened through the fixture. Each helper sets controls, queues on the
// fixture's dialog stub the answers the window will ask for, then clicks. The queue must be filled
// before the click because the window asks during it.
class Window
{
public:
    // u is left null when the fixture yields no window, so any helper touching u needs a window to
    // have opened.
    explicit Window(BoardFixture& f) : f(f), w(f.open()), u(w ? w->ui() : nullptr) {}
    BoardFixture& f;
    TfPBA* w;
    Ui::TfPBA* u;

    void openWorkbook(const QString& file)
    {
        // The file-dialog answer is queued before the click that asks for it. Opening lists the
        // workbook's sheets in cbbExcelSheet and preselects a sheet and a table, as chipSheet
        // checks.
        f.env.dialogs.answerOpenFile(file);
        QTest::mouseClick(u->btnOpenExcel, Qt::LeftButton);
    }
    void showSheet(const QString& sheet)
    {
        // Choosing the sheet alone shows nothing; btnExcelOpen then fills the preview dbgExceltoDB
        // from it.
        u->cbbExcelSheet->setCurrentText(sheet);
        QTest::mouseClick(u->btnExcelOpen, Qt::LeftButton);
    }
    void importAs(const QString& table)
    {
        // The queued yes answers the confirmation the import asks before writing;
        // sheetImportRefusals checks its text. Tests read results right after this returns. A stop
        // during the import comes from timers or WhenReady actions that run inside the click.
        u->cbbDBTable->setCurrentText(table);
        f.env.dialogs.answerQuestion(true);
        QTest::mouseClick(u->btnExcelToDB, Qt::LeftButton);
    }
    void paste(const QString& text, QPushButton* button, bool confirm)
    {
        // confirm is true for the board paste, which asks kBoardPasteAsk before replacing a BOM.
        // The chip paste asks nothing, so an answer queued there would stay pending.
        u->mmoCopyPaste->setPlainText(text);
        if (confirm)
            f.env.dialogs.answerQuestion(true);
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

// A pasted chip block as copied from columns B to Z: titles, the two more heading lines, then `line`.
QString chipBlock(const QString& line)
{
    // The block has 25 tab-separated titles for columns B to Z, then two "\t\t" lines for the
    // sheet's two heading rows. So `line` is the 4th line of the paste, the number the window's
    // messages give, e.g. "4번째 행".
    const QString titles = "No.\tType\tDescription\tValue\tPackage\tPart Number\tManufacturer\tMouser\tMouser\t단가변동\t"
                           "Vendor\tVendor\t단가변동\tMOQ\tPacking\tMSL\tPart Status\tSubstitutes\tREMARK\tTARN\tTARN\t"
                           "연간생산\t연간생산\tBOM\tBOM\n";
    return titles + "\t\t\n\t\t\n" + line + "\n";
}

// Creates a board row with spec 'old spec', pbaBOMflg 0, stock 9 and out price 1000, plus one BOM
// line OLD-PART, quantity 7, reference R99. Tests look for these values to tell an untouched board
// from a replaced one.
void seedBoard(const BoardFixture& f, const QString& code, const QString& name)
{
    f.env.exec("INSERT INTO PBAProducts (pbaType, pbaCode, pbaName, pbaSpec, pbaBOMflg, pbaStock, pbaOutPrice) "
               "VALUES ('PBA', ?, ?, 'old spec', 0, 9, 1000)",
               {code, name});
    f.addLine(code, name, "OLD-PART", 7, "R99", "old");
}

// The same text as `ask` in boardPasteRefusals_data. otherInputWaitsForASheetImport searches for
// it to tell whether the other window's paste asked its question.
const QString kBoardPasteAsk = "[QA5001]붙여넣기보드이 이미 있으면 BOM을 삭제 후 삽입합니다.\r\n";

bool anyContains(const QStringList& texts, const QString& part)
{
    // Matches substrings, so callers can look for one sentence inside longer dialog texts.
    for (const QString& t : texts)
        if (t.contains(part))
            return true;
    return false;
}

// The chips a closing message says were saved: "앞의 N건" of a failure, "N건을 저장했습니다" of a stop.
int savedCount(const QString& text)
{
    // Takes the first "N건" that follows either "앞의 " or a line break. "...앞의 500건은 저장되었습니다." gives
    // 500, and kStopped + "\r\n0건을 저장했습니다." gives 0. A text with neither gives -1, which no
    // COUNT(*) can equal.
    const QRegularExpressionMatch m = QRegularExpression("(?:앞의 |\\r\\n)(\\d+)건").match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Zero-pads to at least four digits: 7 gives "PN-0007", 2500 gives "PN-2500". Up to 9999, the text
// order of these codes equals their number order, which the MAX(pbaCode) checks rely on.
QString batchChipCode(int i) { return QString("PN-%1").arg(i, 4, 10, QLatin1Char('0')); }

// Every chip stored has its change-log row and the index keys of that row name it; the log holds nothing else of
// the chips. `runs`: how many times each stored chip was written.
void checkEachChipLogged(const BoardFixture& f, int runs)
{
    // Log rows are counted against every chip stored: 700 chips pasted twice must give 1,400 rows.
    const int chips = f.env.scalar("SELECT COUNT(*) FROM PBAChip").toInt();
    QCOMPARE(f.logCount(), chips * runs);
    // The subquery counts each chip's log rows, and no chip may have a count other than runs. The
    // commas around the code keep one code from matching inside a longer code that starts with it.
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBAChip c WHERE (SELECT COUNT(*) FROM Logging L WHERE "
                          "L.logValue LIKE CONCAT('%,', c.pbaCode, ',%') OR L.logValue LIKE CONCAT(c.pbaCode, ',%')) "
                          "<> ?",
                          {runs})
                 .toInt(),
             0);
    // The LoggingKey table is read only after flushKeys has run on the fixture's data module.
    tarn::history::flushKeys(f.env.dm());
    // the keys of each log row name the chip of that very row (the rows of one insert got consecutive numbers)
    QCOMPARE(f.env.scalar("SELECT COUNT(DISTINCT K.logNo) FROM LoggingKey K WHERE K.keyTable = 'PBAChip'").toInt(),
             chips * runs);
    // Every key value must appear, followed by a comma, in the logValue of the very log row it
    // belongs to.
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM LoggingKey K JOIN Logging L ON L.logNo = K.logNo WHERE "
                          "K.keyTable = 'PBAChip' AND L.logValue NOT LIKE CONCAT('%', K.keyValue, ',%')")
                 .toInt(),
             0);
}

} // namespace

// Each slot builds its own BoardFixture, so no case depends on data left by another. Every _data
// slot feeds rows to the slot of the same name.
class TestBoardImport : public QObject
{
    Q_OBJECT
private slots:
    void chipSheet_data();
    void chipSheet();
    void bomSheet_data();
    void bomSheet();
    void bomSheetStopsAtABadBoardCode();
    void bomSheetChangesShownBeforeTheImport();
    void bomSheetFailureLeavesTheOldBom();
    void stopRollsBackTheBoardBeingReplaced();
    void sheetOfTwentyThousandRows();
    void workbookErrorsAreShown_data();
    void workbookErrorsAreShown();
    void sheetImportRefusals();
    void sheetsOfAnotherLayoutAreRefused_data();
    void sheetsOfAnotherLayoutAreRefused();
    void otherInputWaitsForASheetImport_data();
    void otherInputWaitsForASheetImport();
    void chipPaste_data();
    void chipPaste();
    void pastedNumbers_data();
    void pastedNumbers();
    void chipPasteRefusals_data();
    void chipPasteRefusals();
    void chipPasteFailureNamesTheLine();
    void chipPasteBatches_data();
    void chipPasteBatches();
    void chipSheetBatches_data();
    void chipSheetBatches();
    void linesWithoutPartNumberAreSkipped_data();
    void linesWithoutPartNumberAreSkipped();
    void boardPaste();
    void boardPasteRefusals_data();
    void boardPasteRefusals();
    void boardPasteFailureLeavesTheOldBom();
    void tenMegabytePaste();
};

// ---------------------------------------------------------------------------------------------------------------
// Workbooks

void TestBoardImport::chipSheet_data()
{
    QTest::addColumn<QString>("file");
    // The same chip content is imported once from the .xlsx and once from the .xls copy.
    QTest::newRow("xlsx") << "import-chips.xlsx";
    QTest::newRow("xls") << "import-chips.xls";
}

void TestBoardImport::chipSheet()
{
    QFETCH(QString, file);
    BoardFixture f;
    // This chip exists beforehand with key 40, an old name and pbaVender2 99. The import must
    // overwrite its name and numbers by code but keep pbaNo, which is checked after the loop.
    f.env.exec("INSERT INTO PBAChip (pbaNo, pbaCode, pbaName, pbaVender2) VALUES (40, 'CL10-100N', '옛 이름', 99)");
    Window win(f);
    QVERIFY(win.w);
    win.openWorkbook(dataFile(file));
    // The workbook has two sheets. The master sheet is shown quoted, Sheet2$ is not, and the
    // master sheet is preselected together with PBAChip.
    QCOMPARE(win.u->cbbExcelSheet->count(), 2);
    QCOMPARE(win.u->cbbExcelSheet->itemText(1), "Sheet2$");
    QCOMPARE(win.u->cbbExcelSheet->currentText(), "'TARN PBA Master BOM$'");
    QCOMPARE(win.u->cbbDBTable->currentText(), "PBAChip");
    QTest::mouseClick(win.u->btnExcelOpen, Qt::LeftButton);
    QAbstractItemModel* preview = win.u->dbgExceltoDB->model();
    // The preview has 26 columns: A plus the 25 titled B to Z. Header 0 shows the sheet's title
    // and header 6 shows "F7". The first preview row holds the column titles, with Part Number in
    // column 6.
    QCOMPARE(preview->columnCount(), 26);
    QCOMPARE(preview->headerData(0, Qt::Horizontal).toString(), "TARN PBA Master BOM");
    QCOMPARE(preview->headerData(6, Qt::Horizontal).toString(), "F7");
    QCOMPARE(preview->data(preview->index(0, 6)).toString(), "Part Number");
    QCOMPARE(win.u->dbgExceltoDB->horizontalHeader()->sectionSize(3), 50);

    // Differs from chipPaste's expectation in two numbers. The sheet keeps the minus of
    // CL10-100N's pbaVenderDiff (-2, where the paste gives 2). It also stores 0 in RC0603-10K's
    // pbaStock1, where the paste stores 5.
    const QList<QVariantList> expected = normalised({
        chipRow("CL10-100N", "칩콘덴서", {1e-6, 0, 0, 7, 0, -2, 4000, 0, 20, 0, 0, 0, 0}, ""),
        chipRow("LED-RED", "LED 적색", {35, 30, 0, 28, 28.5, 0, 3000, 0, 7, 0, 0, 0, 0}, ""),
        chipRow("RC0603-10K", "칩저항 10K", {1200, 0.8, 50, 15, 12.5, 3, 1000, 0, 1500, 24000, 100, 3, 4},
                "두 줄\n비고"),
    });
    // Run 1 opens the workbook again because every import ends by disconnecting it, as the checks
    // after the loop show.
    for (int run = 0; run < 2; ++run) {
        if (run == 1) { // the same sheet again updates every chip in place
            win.openWorkbook(dataFile(file));
            QTest::mouseClick(win.u->btnExcelOpen, Qt::LeftButton);
        }
        f.env.dialogs.clear();
        win.importAs("PBAChip");
        QCOMPARE(f.env.dialogs.errors(), QStringList());
        const QString closing = f.env.dialogs.messages().value(0);
        // The one non-numeric cell, J6 "문의", is stored as 0 and named at the end of the closing
        // message.
        QVERIFY2(closing.startsWith(kDone + "\r\n숫자가 아닌 값 1개를 0으로 저장했습니다."), qPrintable(closing));
        QVERIFY2(closing.endsWith("[TARN PBA Master BOM] J6 \"문의\""), qPrintable(closing));
        QCOMPARE(normalised(f.env.rows(kChipColumns)), expected);
        // Each import logs one row per chip, including the second one where every chip already
        // exists, so the count grows by 3 each run.
        QCOMPARE(f.logCount(), 3 * (run + 1));
    }
    QCOMPARE(f.env.scalar("SELECT pbaNo FROM PBAChip WHERE pbaCode = 'CL10-100N'").toInt(), 40);
    // the import ends with the workbook disconnected
    QCOMPARE(win.u->cbbExcelSheet->count(), 0);
    QCOMPARE(preview->rowCount(), 0);
}

void TestBoardImport::bomSheet_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << "import-boms.xlsx";
    QTest::newRow("xls") << "import-boms.xls";
}

void TestBoardImport::bomSheet()
{
    QFETCH(QString, file);
    BoardFixture f;
    // QA1001 exists with OLD-PART. The sheet replaces its BOM lines but keeps its product row,
    // which is checked after the loop.
    seedBoard(f, "QA1001", "메인보드");
    Window win(f);
    QVERIFY(win.w);
    win.openWorkbook(dataFile(file));
    QCOMPARE(win.u->cbbExcelSheet->currentText(), "통합BOM$");
    QCOMPARE(win.u->cbbDBTable->currentText(), "PBABOM");
    // Both runs must give the same lines, so importing the sheet again replaces each board's BOM
    // instead of adding to it.
    for (int run = 0; run < 2; ++run) {
        if (run == 1)
            win.openWorkbook(dataFile(file));
        win.showSheet("통합BOM$");
        f.env.dialogs.clear();
        win.importAs("PBABOM");
        QCOMPARE(f.env.dialogs.errors(), QStringList());
        const QString closing = f.env.dialogs.messages().value(0);
        QVERIFY2(closing.startsWith(kDone + "\r\n숫자가 아닌 값 1개를 0으로 저장했습니다."), qPrintable(closing));
        // The message names J9 "미정", stored as LED-RED's quantity 0. It ends with the count of BOM
        // rows above the first board-code row; those rows are not stored, as the ORPHAN check
        // shows.
        QVERIFY2(closing.contains("[통합BOM] J9 \"미정\""), qPrintable(closing));
        QVERIFY2(closing.endsWith("\r\n보드 코드 행보다 앞에 있는 BOM 행 2개는 건너뛰었습니다."), qPrintable(closing));

        // The reference "R1,R2\nR3" keeps the line break of a multi-line cell.
        QCOMPARE(bomLines(f, "메인보드"), normalised({
                                              {"QA1001", "PBA", "CL10-100N", 1200, "C1", ""},
                                              {"QA1001", "PBA", "LED-RED", 0, "D1", ""},
                                              {"QA1001", "PBA", "RC0603-10K", 1200, "R1,R2\nR3", "첫 줄"},
                                          }));
        QCOMPARE(bomLines(f, "전원보드"), normalised({{"QA1002", "PBA", "RC0603-10K", 2, "R9", "전원 비고"}}));
        QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBABOM WHERE bomItemCode LIKE 'ORPHAN%'").toInt(), 0);
    }
    // an existing board keeps its row; a new one is added with the flag set
    QCOMPARE(normalised(f.env.rows("SELECT pbaCode, pbaName, pbaSpec, pbaBOMflg, pbaStock, pbaOutPrice FROM PBAProducts "
                                   "ORDER BY pbaCode")),
             normalised({{"QA1001", "메인보드", "old spec", 0, 9, 1000}, {"QA1002", "전원보드", "", 1, 0, 0}}));
    // The new board shows in lsbProductBOM as "[code] name".
    QVERIFY(entryRow(win.u->lsbProductBOM, "[QA1002] 전원보드") >= 0);
}

void TestBoardImport::bomSheetChangesShownBeforeTheImport()
{
    BoardFixture f;
    seedBoard(f, "QA1001", "메인보드");
    // These lines sit beside the seeded OLD-PART 7. Against the sheet, RC0603-10K stays the same,
    // CL10-100N changes quantity and OLD-PART is deleted, while LED-RED is only in the sheet.
    f.addLine("QA1001", "메인보드", "RC0603-10K", 1200);
    f.addLine("QA1001", "메인보드", "CL10-100N", 100);
    // Snapshots are taken before the window opens, to prove afterwards that comparing wrote
    // nothing.
    const QString storedSql = "SELECT bomName, bomItemCode, bomQtn FROM PBABOM ORDER BY bomName, bomItemCode";
    const QList<QVariantList> stored = f.env.rows(storedSql);
    const int logs = f.logCount();
    Window win(f);
    QVERIFY(win.w);
    win.openWorkbook(dataFile("import-boms.xlsx"));
    win.showSheet("통합BOM$");

    // Each board of the sheet against what it has; "미정" is stored as 0, as the import stores it.
    const QList<QStringList> expected = {{"LED-RED||0|0|추가", "OLD-PART|7||-7|삭제",
                                          "CL10-100N|100|1,200|1,100|수량 변경", "RC0603-10K|1,200|1,200|0|같음"},
                                         {"RC0603-10K||2|2|추가"}};
    // Row 0 of the grid is skipped as the heading row.
    const auto lines = [](const BomCompareDialog* d) {
        QStringList out;
        for (int r = 1; r < d->grid()->rowCount(); ++r)
            out << QStringList{d->grid()->cells(1, r), d->grid()->cells(3, r), d->grid()->cells(4, r),
                               d->grid()->cells(5, r), d->grid()->cells(6, r)}
                       .join('|');
        return out;
    };
    QStringList choices;
    QList<QStringList> seen;
    // WhenReady is given a condition and an action. Here the condition is the compare dialog being
    // the active modal widget. The action walks every board in the chooser, records each entry and
    // the lines shown for it, then closes the dialog so the click can go on.
    WhenReady closer(
        [] {
            QWidget* m = QApplication::activeModalWidget();
            return m && m->objectName() == "dlgBomCompare";
        },
        [&] {
            auto* d = qobject_cast<BomCompareDialog*>(QApplication::activeModalWidget());
            for (int i = 0; d->chooser() && i < d->chooser()->count(); ++i) {
                choices << d->chooser()->itemText(i);
                d->chooser()->setCurrentIndex(i);
                seen << lines(d);
            }
            d->close();
        });
    // The table is set directly instead of through importAs, which would queue a yes.
    // answerChoice(2) answers the first question, which leads to the comparison. answerChoice(1)
    // answers the question asked after it, and nothing is imported.
    win.u->cbbDBTable->setCurrentText("PBABOM");
    f.env.dialogs.clear();
    f.env.dialogs.answerChoice(2);
    f.env.dialogs.answerChoice(1);
    QTest::mouseClick(win.u->btnExcelToDB, Qt::LeftButton);
    QVERIFY(closer.fired());
    // Each chooser entry is "[sheet] [code] name", followed by the counts of added, deleted and
    // changed lines.
    QCOMPARE(choices, QStringList({"[통합BOM$] [QA1001] 메인보드  (추가 1, 삭제 1, 수량 변경 1)",
                                   "[통합BOM$] [QA1002] 전원보드  (추가 1, 삭제 0, 수량 변경 0)"}));
    QCOMPARE(seen, expected);
    QCOMPARE(f.env.dialogs.texts().size(), 2); // asked again after the comparison, then "아니오"
    // Nothing stored changed, no log row was written, and no product row was added, not even for
    // QA1002, which only the sheet has.
    QCOMPARE(f.env.rows(storedSql), stored);
    QCOMPARE(f.logCount(), logs);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBAProducts").toInt(), 1);

    // The board chosen in the list against the same sheet: its block, found by the board's name.
    clickEntry(win.u->lsbProductBOM, entryRow(win.u->lsbProductBOM, "[QA1001] 메인보드"));
    f.env.dialogs.answerChoice(2);
    QTest::mouseClick(win.w->findChild<QPushButton*>("btnBOMCompare"), Qt::LeftButton);
    auto* d = win.w->findChild<BomCompareDialog*>("dlgBomCompare");
    QVERIFY(d);
    QCOMPARE(lines(d), expected.first());
    QCOMPARE(f.logCount(), logs);
}

void TestBoardImport::bomSheetStopsAtABadBoardCode()
{
    BoardFixture f;
    Window win(f);
    // No overview precedes the test file's first include. Window here is driven without checking
    // win.w, so the whole case depends on the fixture opening a window.
    win.openWorkbook(dataFile("import-boms.xlsx"));
    win.showSheet("BadCode$");
    f.env.dialogs.clear();
    win.importAs("PBABOM");
    const QStringList shown = f.env.dialogs.messages();
    QCOMPARE(shown.size(), 1);
    // "QA12" is refused because it is shorter than six characters. The message ends by naming its
    // cell, B5.
    QVERIFY2(shown[0].startsWith(" 코드 길이가 6자리보다 작거나 \"QA\" 로 시작하지 않습니다.\r\n다시 입력하세요.\r\n"),
             qPrintable(shown[0]));
    QVERIFY2(shown[0].endsWith("[BadCode] B5 \"QA12\""), qPrintable(shown[0]));
    // QA2001, the board before the bad code, is stored. The board with the bad code gets neither
    // BOM lines nor a product row.
    QCOMPARE(bomLines(f, "좋은보드"), normalised({{"QA2001", "PBA", "RC0603-10K", 4, "R1", ""}}));
    QCOMPARE(bomLines(f, "짧은코드"), QList<QVariantList>());
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBAProducts WHERE pbaName = '짧은코드'").toInt(), 0);
}

void TestBoardImport::bomSheetFailureLeavesTheOldBom()
{
    BoardFixture f;
    seedBoard(f, "QA3001", "긴부품보드");
    const QList<QVariantList> before = bomLines(f, "긴부품보드");
    const int logs = f.logCount();
    Window win(f);
    // The .xls copy of the BOM workbook is used here.
    win.openWorkbook(dataFile("import-boms.xls"));
    win.showSheet("TooLong$");
    f.env.dialogs.clear();
    win.importAs("PBABOM");
    QCOMPARE(f.env.dialogs.messages(), QStringList());
    // No closing message is shown, only one error. It names cell G5, whose text starts with
    // XXXXXXXX, and ends with the note that QA3001's BOM was left as before.
    const QString error = f.env.dialogs.errors().value(0);
    QVERIFY2(error.contains("[TooLong] G5 \"XXXXXXXX"), qPrintable(error));
    QVERIFY2(error.endsWith("[QA3001]긴부품보드의 BOM은 이전 상태로 두었습니다."), qPrintable(error));
    QCOMPARE(bomLines(f, "긴부품보드"), before);
    // The rolled-back replacement leaves no log row behind.
    QCOMPARE(f.logCount(), logs);
}

void TestBoardImport::stopRollsBackTheBoardBeingReplaced()
{
    BoardFixture f;
    seedBoard(f, "QA9001", "큰보드");
    const QList<QVariantList> before = bomLines(f, "큰보드");
    Window win(f);
    win.openWorkbook(dataFile("import-big-bom.xlsx"));
    win.showSheet("Big$");
    f.env.dialogs.clear();
    // "중지" is pressed while the rows are being read
    QTimer::singleShot(400, win.u->btnStop, [&] { QTest::mouseClick(win.u->btnStop, Qt::LeftButton); });
    win.importAs("PBABOM");
    QCOMPARE(f.env.dialogs.errors(), QStringList());
    QCOMPARE(f.env.dialogs.messages(),
             QStringList{kStopped + "\r\n보드 0개의 BOM을 저장했습니다.\r\n[QA9001]큰보드의 BOM은 이전 상태로 두었습니다."});
    QCOMPARE(bomLines(f, "큰보드"), before);
    QCOMPARE(f.logCount(), 0);
}

void TestBoardImport::sheetOfTwentyThousandRows()
{
    BoardFixture f;
    Window win(f);
    win.openWorkbook(dataFile("import-big-bom.xlsx"));
    win.showSheet("Big$");
    // The preview holds 20,002 rows for the 20,000 BOM lines of 큰보드.
    QCOMPARE(win.u->dbgExceltoDB->model()->rowCount(), 20002);
    f.env.dialogs.clear();
    win.importAs("PBABOM");
    QCOMPARE(f.env.dialogs.texts().last(), kDone);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBABOM WHERE bomName = '큰보드'").toInt(), 20000);
    // The expected quantity sum is 5000 × (1+2+3+4) = 50,000. The expected log count is one row
    // per line plus 2.
    QCOMPARE(f.env.scalar("SELECT SUM(bomQtn) FROM PBABOM").toInt(), 5000 * (1 + 2 + 3 + 4));
    QCOMPARE(f.logCount(), 20000 + 2);
}

void TestBoardImport::workbookErrorsAreShown_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("cut-off xlsx") << "sheets-damaged.xlsx";
    QTest::newRow("cut-off xls") << "sheets-damaged.xls";
    QTest::newRow("text named .xlsx") << "sheets-not-a-workbook.xlsx";
}

void TestBoardImport::workbookErrorsAreShown()
{
    QFETCH(QString, file);
    BoardFixture f;
    Window win(f);
    // A good workbook is opened first, so the test can see the failed open drop it.
    win.openWorkbook(dataFile("import-chips.xlsx"));
    f.env.dialogs.clear();
    win.openWorkbook(dataFile(file));
    const QStringList errors = f.env.dialogs.errors();
    QCOMPARE(errors.size(), 1);
    // The single error names the chosen file.
    QVERIFY2(errors[0].contains(file), qPrintable(errors[0]));
    // the workbook chosen before is disconnected, nothing is left to open
    QCOMPARE(win.u->cbbExcelSheet->count(), 0);
    QTest::mouseClick(win.u->btnExcelOpen, Qt::LeftButton);
    // With no workbook left, btnExcelOpen answers with a message, not an error.
    QCOMPARE(f.env.dialogs.messages(), QStringList{"엑셀 파일을 선택하세요."});
}

void TestBoardImport::sheetImportRefusals()
{
    BoardFixture f;
    Window win(f);
    // nothing open
    QTest::mouseClick(win.u->btnExcelToDB, Qt::LeftButton);
    // a sheet of four columns
    win.openWorkbook(dataFile("import-boms.xlsx"));
    win.showSheet("Narrow$");
    // Both the click with nothing open and the click on a four-column sheet give the same message.
    QTest::mouseClick(win.u->btnExcelToDB, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.messages(), (QStringList{"엑셀 시트를 Open 하세요.", "엑셀 시트를 Open 하세요."}));
    // a table without an import, and a No
    win.showSheet("통합BOM$");
    f.env.dialogs.clear();
    // Company is a table the import does not handle. The yes queued by importAs answers its single
    // question, whose text is checked as the last dialog shown.
    win.importAs("Company");
    int questions = 0;
    for (const ShownDialog& d : f.env.dialogs.shown())
        questions += d.kind == ShownDialog::Question;
    QCOMPARE(questions, 1);
    QCOMPARE(f.env.dialogs.shown().last().text, "선택된 [통합BOM$] 시트를 DB테이블 [Company]에삽입하겠습니까?\r\n");
    // This No answers the next click's question, on PBABOM, so that import is declined.
    f.env.dialogs.answerQuestion(false);
    win.u->cbbDBTable->setCurrentText("PBABOM");
    QTest::mouseClick(win.u->btnExcelToDB, Qt::LeftButton);
    // messages() covers both clicks since the clear above. Neither the Company import nor the
    // declined PBABOM one shows a message, writes a BOM line or logs a row.
    QCOMPARE(f.env.dialogs.messages(), QStringList());
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBABOM").toInt(), 0);
    QCOMPARE(f.logCount(), 0);
}

void TestBoardImport::sheetsOfAnotherLayoutAreRefused_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("BOM sheet chosen as PBAChip")
        << "통합BOM$" << "PBAChip"
        << QStringList{"[PBAChip]", "기대한 제목: I열 \"Mouser\", J열 \"Mouser\"", "I열 \"Reference\", J열 \"Q'TY\"",
                       "[통합BOM] B3", "아무것도 저장하지 않았습니다."};
    QTest::newRow("board without a name")
        << "NoName$" << "PBABOM"
        << QStringList{"PBA명이 검색되지 않습니다.", "[NoName] F5", "QA7001", "아무것도 저장하지 않았습니다."};
    QTest::newRow("quantity and reference swapped")
        << "WrongTitles$" << "PBABOM"
        << QStringList{"[PBABOM]", "기대한 제목: I열 \"Reference\", J열 \"Q'TY\"",
                       "[WrongTitles] B3", "I열 \"Q'TY\", J열 \"Reference\"", "[QA7002]제목보드"};
}

// The workbook holds the master sheet, so the chip master is preselected; another sheet of it imported as a
// table whose layout it does not have is refused before anything is written, naming expected and found titles.
void TestBoardImport::sheetsOfAnotherLayoutAreRefused()
{
    QFETCH(QString, sheet);
    QFETCH(QString, table);
    QFETCH(QStringList, said);
    BoardFixture f;
    // A chip, a board and its line exist beforehand, so the snapshots below are not empty and any
    // write would show.
    f.addChip({.code = "RC0603-10K", .name = "칩저항", .price = 99.0, .stock = 500.0});
    seedBoard(f, "QA1001", "메인보드");
    const auto chips = f.env.rows(kChipColumns);
    const auto boards = f.env.rows("SELECT pbaCode, pbaName, pbaSpec FROM PBAProducts ORDER BY pbaCode");
    const auto lines = f.env.rows("SELECT bomCode, bomName, bomItemCode, bomQtn FROM PBABOM ORDER BY bomCode, bomItemCode");
    Window win(f);
    QVERIFY(win.w);
    win.openWorkbook(dataFile("import-bad-boards.xlsx"));
    QCOMPARE(win.u->cbbExcelSheet->currentText(), "'TARN PBA Master BOM$'");
    QCOMPARE(win.u->cbbDBTable->currentText(), "PBAChip");
    win.showSheet(sheet);
    f.env.dialogs.clear();
    win.importAs(table);
    QCOMPARE(f.env.dialogs.errors(), QStringList());
    const QStringList messages = f.env.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    for (const QString& part : said)
        QVERIFY2(messages[0].contains(part), qPrintable(messages[0] + "\n--- lacks: " + part));
    // The one message must not be the completion text.
    QVERIFY(!messages[0].contains(kDone));
    QCOMPARE(f.env.rows(kChipColumns), chips);
    QCOMPARE(f.env.rows("SELECT pbaCode, pbaName, pbaSpec FROM PBAProducts ORDER BY pbaCode"), boards);
    QCOMPARE(f.env.rows("SELECT bomCode, bomName, bomItemCode, bomQtn FROM PBABOM ORDER BY bomCode, bomItemCode"), lines);
    QCOMPARE(f.logCount(), 0);
    // the workbook stays open for another choice
    QCOMPARE(win.u->cbbExcelSheet->count(), 4);
}

void TestBoardImport::otherInputWaitsForASheetImport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("stop");        // else a row the server refuses ends the import
    QTest::addColumn<QString>("trigger");  // refuses that row
    QTest::addColumn<QStringList>("said"); // in the closing message or error
    // Each trigger refuses one row by its code with SQLSTATE 45000 and a fixed text, which the
    // error must repeat. The stop rows create the same trigger, and their messages report 0 saved.
    const QString chipTrigger = "CREATE TRIGGER refuse_row BEFORE INSERT ON PBAChip FOR EACH ROW BEGIN IF "
                                "NEW.pbaCode = 'LED-RED' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                "'refused by the test'; END IF; END";
    const QString bomTrigger = "CREATE TRIGGER refuse_row BEFORE INSERT ON PBABOM FOR EACH ROW BEGIN IF "
                               "NEW.bomItemCode = 'PN-00300' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                               "'refused by the test'; END IF; END";
    QTest::newRow("chip sheet, 중지") << "import-chips.xlsx" << "'TARN PBA Master BOM$'" << "PBAChip" << true
                                      << chipTrigger << QStringList{kStopped + "\r\n0건을 저장했습니다."};
    QTest::newRow("chip sheet, failure")
        << "import-chips.xlsx" << "'TARN PBA Master BOM$'" << "PBAChip" << false << chipTrigger
        << QStringList{"[TARN PBA Master BOM] G10 \"LED-RED\"", "refused by the test"};
    QTest::newRow("BOM sheet, 중지") << "import-big-bom.xlsx" << "Big$" << "PBABOM" << true << bomTrigger
                                     << QStringList{kStopped + "\r\n보드 0개의 BOM을 저장했습니다.",
                                                    "[QA9001]큰보드의 BOM은 이전 상태로 두었습니다."};
    QTest::newRow("BOM sheet, failure") << "import-big-bom.xlsx" << "Big$" << "PBABOM" << false << bomTrigger
                                        << QStringList{"\"PN-00300\"", "refused by the test",
                                                       "[QA9001]큰보드의 BOM은 이전 상태로 두었습니다."};
}

// While a sheet import runs, another window's save, typing and closing do nothing (closing asks to stop the
// import first): a save made then would run inside the import's transaction and vanish with its "중지" or
// failure after having been done. Afterwards the other window works again.
void TestBoardImport::otherInputWaitsForASheetImport()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QString, table);
    QFETCH(bool, stop);
    QFETCH(QString, trigger);
    QFETCH(QStringList, said);
    BoardFixture f;
    // QA9001 is the board the big sheet replaces. QA5001 is the board the other window's paste
    // would replace.
    seedBoard(f, "QA9001", "큰보드");
    seedBoard(f, "QA5001", "붙여넣기보드");
    f.env.exec(trigger);
    const QList<QVariantList> otherBefore = bomLines(f, "붙여넣기보드");
    Window win(f);
    Window other(f);
    QVERIFY(win.w && other.w);
    const QString pasted = readText("paste-board-bom.txt");
    // The other window already holds the board paste, so its btnEachBOMInput would ask
    // kBoardPasteAsk and replace QA5001's BOM if input reached it.
    other.u->mmoCopyPaste->setPlainText(pasted);
    win.openWorkbook(dataFile(file));
    win.showSheet(sheet);
    f.env.dialogs.clear();

    // typed starts true, so the check fails unless the action ran and found the memo unchanged.
    bool statusShown = false, busyCursor = false, stillOpen = false, typed = true;
    int pendingAfterClick = 0;
    // The action waits until the import button is disabled and, for a BOM sheet, until the data
    // module is in a transaction. So it runs while the import holds its work open.
    WhenReady during(
        [&] { return !win.u->btnExcelToDB->isEnabled() && (table != "PBABOM" || f.env.dm()->inTransaction()); },
        [&] {
            auto* status = other.w->findChild<QLabel*>("lbeBusyStatus");
            statusShown = status && status->isVisible() && status->text().contains("작업 중");
            busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            QTest::keyClicks(other.u->mmoCopyPaste, "x");
            typed = other.u->mmoCopyPaste->toPlainText() != pasted;
            // Had the click reached the other window's paste, the paste would have taken this
            // queued yes. pendingAnswers() still holding it shows that no question was asked.
            f.env.dialogs.answerQuestion(true); // would confirm the other window's BOM paste
            QTest::mouseClick(other.u->btnEachBOMInput, Qt::LeftButton);
            pendingAfterClick = f.env.dialogs.pendingAnswers() ? 1 : 0;
            f.env.dialogs.clear();
            // clear drops the unused yes. The No answers the question asked on close, so the other
            // window stays open.
            f.env.dialogs.answerQuestion(false); // "stop the import?" No: the window stays
            other.w->close();
            stillOpen = other.w->isVisible();
            // Stop rows press btnStop from inside the import; failure rows end through the
            // trigger.
            if (stop)
                QTest::mouseClick(win.u->btnStop, Qt::LeftButton);
        });
    win.importAs(table);
    QVERIFY(during.fired());
    // The other window's save was not done and nothing said it was (it used to run inside the import's
    // transaction, say it was done, and vanish with the rollback).
    if (pendingAfterClick == 0) // had the save run, it would have to be kept
        QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBABOM WHERE bomName = '붙여넣기보드'").toInt(), 3);
    QCOMPARE(pendingAfterClick, 1); // its "개별 BOM 넣기" asked nothing
    QCOMPARE(bomLines(f, "붙여넣기보드"), otherBefore);
    const QStringList texts = f.env.dialogs.texts();
    QVERIFY2(!anyContains(texts, kBoardPasteAsk), qPrintable(texts.join("\n")));
    QVERIFY2(!anyContains(texts, kDone), qPrintable(texts.join("\n")));
    QVERIFY2(!typed, "typing in another window waits");
    QVERIFY(stillOpen);
    // The first text shown is the close question: it names the running work and asks whether to
    // stop it.
    QVERIFY2(texts.value(0).contains("작업이 진행 중입니다.") && texts.value(0).contains("중지하시겠습니까?"),
             qPrintable(texts.value(0)));
    QVERIFY2(statusShown, "a status line names the running work in every window");
    QVERIFY(busyCursor);
    // A stop ends with a message and a failure with an error; either must contain every part of
    // `said`.
    const QString closing = stop ? f.env.dialogs.messages().value(0) : f.env.dialogs.errors().value(0);
    for (const QString& part : said)
        QVERIFY2(closing.contains(part), qPrintable(closing + "\n--- lacks: " + part));
    if (table == "PBABOM")
        QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBABOM WHERE bomName = '큰보드'").toInt(), 1);

    // The work is over: its status lines are gone and the other window takes input again.
    QVERIFY(!other.w->findChild<QLabel*>("lbeBusyStatus"));
    QVERIFY(!win.w->findChild<QLabel*>("lbeBusyStatus"));
    QVERIFY(!QApplication::overrideCursor());
    f.env.dialogs.clear();
    // The same click now asks kBoardPasteAsk and, answered yes, stores the three pasted lines.
    f.env.dialogs.answerQuestion(true);
    QTest::mouseClick(other.u->btnEachBOMInput, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.texts().value(0), kBoardPasteAsk);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBABOM WHERE bomName = '붙여넣기보드'").toInt(), 3);
}

// ---------------------------------------------------------------------------------------------------------------
// Pasted chip rows

void TestBoardImport::chipPaste_data()
{
    QTest::addColumn<QString>("file");
    // Both files hold the same chips; one copy starts at column B and the other at column C.
    QTest::newRow("copied from column B") << "paste-chips.txt";
    QTest::newRow("copied from column C") << "paste-chips-from-c.txt";
}

void TestBoardImport::chipPaste()
{
    QFETCH(QString, file);
    BoardFixture f;
    // the sheet's "No." 1 and 3 are taken keys here: the import must not write them
    f.env.exec("INSERT INTO PBAChip (pbaNo, pbaCode) VALUES (1, 'ZZ-1'), (3, 'ZZ-3')");
    // Key 40 must survive when this row is updated from the paste, as the check of pbaNo 1, 3 and
    // 40 shows.
    f.env.exec("INSERT INTO PBAChip (pbaNo, pbaCode, pbaName) VALUES (40, 'CL10-100N', '옛 이름')");
    Window win(f);
    // Compared with chipSheet, the paste drops the minus of pbaVenderDiff (2) and stores 5 in
    // RC0603-10K's pbaStock1.
    const QList<QVariantList> expected = normalised({
        chipRow("CL10-100N", "칩콘덴서", {1e-6, 0, 0, 7, 0, 2, 4000, 0, 20, 0, 0, 0, 0}, ""),
        chipRow("LED-RED", "LED 적색", {35, 30, 0, 28, 28.5, 0, 3000, 0, 7, 0, 0, 0, 0}, ""),
        chipRow("RC0603-10K", "칩저항 10K", {1200, 0.8, 50, 15, 12.5, 3, 1000, 5, 1500, 24000, 100, 3, 4},
                "두 줄\n비고"),
    });
    for (int run = 0; run < 2; ++run) {
        f.env.dialogs.clear();
        // The chip paste asks nothing, so no answer is queued.
        win.paste(readText(file), win.u->btnChipListInput, false);
        QCOMPARE(f.env.dialogs.errors(), QStringList());
        QCOMPARE(f.env.dialogs.messages(),
                 QStringList{kDone + "\r\n숫자가 아닌 값 1개를 0으로 저장했습니다. 첫 번째: 5번째 행 Mouser \"문의\""});
        // The ZZ rows are left out of the comparison because they are not in the paste.
        QCOMPARE(normalised(f.env.rows(QString(kChipColumns).replace("ORDER BY", "WHERE pbaCode NOT LIKE 'ZZ%' ORDER BY"))),
                 expected);
        QCOMPARE(f.env.rows("SELECT pbaNo, pbaCode FROM PBAChip WHERE pbaNo IN (1, 3, 40) ORDER BY pbaNo"),
                 (QList<QVariantList>{{1, "ZZ-1"}, {3, "ZZ-3"}, {40, "CL10-100N"}}));
        // pbaMSL is outside kChipColumns and is checked on its own, from the MSL column.
        QCOMPARE(f.env.scalar("SELECT pbaMSL FROM PBAChip WHERE pbaCode = 'RC0603-10K'").toString(), "1");
        // Each paste logs 3 rows, including the second one, which only updates existing chips.
        QCOMPARE(f.logCount(), 3 * (run + 1));
    }
}

void TestBoardImport::pastedNumbers_data()
{
    QTest::addColumn<QString>("mouser1");
    QTest::addColumn<double>("stored");
    QTest::addColumn<bool>("noted");
    // Each row gives the Mouser text, the number stored in pbaMouser1, and whether a message must
    // name it. A leading or arrow-led minus is dropped, while a minus after E is kept. The won
    // sign, blanks, separators and question marks are ignored. Empty gives 0 silently; a word
    // gives 0 and a message.
    QTest::newRow("minus sign dropped") << "-5" << 5.0 << false;
    QTest::newRow("exponent keeps its minus") << "1E-6" << 1e-6 << false;
    QTest::newRow("won, blank, separator") << "₩ 1,234.5" << 1234.5 << false;
    QTest::newRow("arrow and minus") << "▼-0.25" << 0.25 << false;
    QTest::newRow("question marks") << "??12" << 12.0 << false;
    QTest::newRow("empty") << "" << 0.0 << false;
    QTest::newRow("word") << "견적중" << 0.0 << true;
}

void TestBoardImport::pastedNumbers()
{
    QFETCH(QString, mouser1);
    QFETCH(double, stored);
    QFETCH(bool, noted);
    BoardFixture f;
    Window win(f);
    // The line ends with Mouser2 = 2, so every later field is missing from it.
    win.paste(chipBlock("1\tSMD\t저항\t10K\t0603\tPN-1\tYAGEO\t" + mouser1 + "\t2"), win.u->btnChipListInput, false);
    QCOMPARE(f.env.dialogs.errors(), QStringList());
    QCOMPARE(f.env.scalar("SELECT pbaMouser1 FROM PBAChip WHERE pbaCode = 'PN-1'").toDouble(), stored);
    // a short line: the fields it lacks are empty, their numbers 0
    QCOMPARE(f.env.scalar("SELECT pbaMouser2 + pbaBindo2 FROM PBAChip WHERE pbaCode = 'PN-1'").toDouble(), 2.0);
    QCOMPARE(f.env.scalar("SELECT pbaRemark FROM PBAChip WHERE pbaCode = 'PN-1'").toString(), "");
    // Only a text without a number produces a message; the others, even the empty one, produce
    // none.
    QCOMPARE(f.env.dialogs.messages(),
             noted ? QStringList{kDone + "\r\n숫자가 아닌 값 1개를 0으로 저장했습니다. 첫 번째: 4번째 행 Mouser \"견적중\""}
                   : QStringList());
}

void TestBoardImport::chipPasteRefusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("messages");
    // The empty memo shows nothing at all. The other rows all get kNoChipTitles: one uses spaces
    // instead of tabs, one lacks the "Part Number" title, one has only two titles, and one starts
    // a column early at A.
    QTest::newRow("empty memo") << "" << QStringList();
    QTest::newRow("copied from a PDF") << "No. Type Description Part Number\n1 SMD 저항 RC0603\n"
                                       << QStringList{kNoChipTitles};
    QTest::newRow("no Part Number title") << "No.\tType\tDescription\tPart No\n\n\n1\tSMD\t저항\tRC0603\n"
                                          << QStringList{kNoChipTitles};
    QTest::newRow("two titles") << "No.\tPart Number\n\n\n1\tRC0603\n" << QStringList{kNoChipTitles};
    QTest::newRow("copied from column A")
        << "\tNo.\tType\tDescription\tValue\tPackage\tPart Number\n\t\t\n\t\t\n\t1\tSMD\t저항\t10K\t0603\tRC0603\n"
        << QStringList{kNoChipTitles};
}

void TestBoardImport::chipPasteRefusals()
{
    QFETCH(QString, text);
    QFETCH(QStringList, messages);
    BoardFixture f;
    Window win(f);
    win.paste(text, win.u->btnChipListInput, false);
    // texts() holds every dialog shown, so the list must match exactly.
    QCOMPARE(f.env.dialogs.texts(), messages);
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBAChip").toInt(), 0);
}

void TestBoardImport::chipPasteFailureNamesTheLine()
{
    BoardFixture f;
    f.env.exec("CREATE TRIGGER refuse_row BEFORE INSERT ON PBAChip FOR EACH ROW BEGIN IF NEW.pbaCode = 'LED-RED' "
               "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'; END IF; END");
    Window win(f);
    win.paste(readText("paste-chips.txt"), win.u->btnChipListInput, false);
    QCOMPARE(f.env.dialogs.messages(), QStringList());
    const QStringList errors = f.env.dialogs.errors();
    QCOMPARE(errors.size(), 1);
    // The chips before it were in its batch: taken back with it, and the error says so.
    for (const QString part : {"6번째 행 Part Number \"LED-RED\"", "refused by the test",
                               "앞의 0건은 저장되었고, 그 다음 부품부터 이 부품까지는 함께 저장하지 않았습니다."})
        QVERIFY2(errors[0].contains(part), qPrintable(errors[0] + "\n--- lacks: " + part));
    // No chip is stored at all, because every chip before LED-RED was in the refused batch.
    QCOMPARE(f.env.rows("SELECT pbaCode FROM PBAChip ORDER BY pbaCode"), QList<QVariantList>());
    QCOMPARE(f.logCount(), 0);
}

void TestBoardImport::chipPasteBatches_data()
{
    QTest::addColumn<int>("refused");   // the chip a trigger refuses (1-based), 0: none
    QTest::addColumn<int>("runs");      // the block is pasted this many times
    QTest::addColumn<int>("committed"); // chips stored afterwards
    QTest::addColumn<QString>("said");  // in the error
    // Refusing chip 3, 501 or 650 of 700 tests the batch edges. A refusal in the first batch
    // leaves 0; one in the second leaves the first batch's 500. The wording changes when the
    // refused chip is the first of its batch.
    QTest::newRow("all written") << 0 << 1 << 700 << QString();
    QTest::newRow("pasted twice: updates that change nothing are no new chips") << 0 << 2 << 700 << QString();
    QTest::newRow("refused in the first batch")
        << 3 << 1 << 0 << "앞의 0건은 저장되었고, 그 다음 부품부터 이 부품까지는 함께 저장하지 않았습니다.";
    QTest::newRow("refused first of the second batch")
        << 501 << 1 << 500 << "이 부품은 저장하지 않았습니다. 앞의 500건은 저장되었습니다.";
    QTest::newRow("refused in the middle of the second batch")
        << 650 << 1 << 500 << "앞의 500건은 저장되었고, 그 다음 부품부터 이 부품까지는 함께 저장하지 않았습니다.";
}

// Pasted chips are written a batch of 500 to a transaction, their change-log rows with them: a failure takes back
// only its own batch, and the error counts the chips stored, each with its change-log row.
void TestBoardImport::chipPasteBatches()
{
    QFETCH(int, refused);
    QFETCH(int, runs);
    QFETCH(int, committed);
    QFETCH(QString, said);
    BoardFixture f;
    if (refused > 0)
        f.env.exec("CREATE TRIGGER refuse_row BEFORE INSERT ON PBAChip FOR EACH ROW BEGIN IF NEW.pbaCode = '" +
                   batchChipCode(refused) + "' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the "
                   "test'; END IF; END");
    QStringList lines;
    // Each line carries code PN-nnnn, Mouser1 0.0625, Mouser2 -5, an empty price-change column,
    // then 1234.567 as the first Vendor. For PN-0001, 0.0625, 5 and 1234.567 are checked below.
    for (int i = 1; i <= 700; ++i)
        lines << QString("%1\tSMD\t저항\t10K\t0603\t%2\tYAGEO\t0.0625\t-5\t\t1234.567").arg(i).arg(batchChipCode(i));
    Window win(f);
    for (int run = 0; run < runs; ++run)
        win.paste(chipBlock(lines.join('\n')), win.u->btnChipListInput, false);
    QCOMPARE(f.env.dialogs.messages(), QStringList());
    const QStringList errors = f.env.dialogs.errors();
    QCOMPARE(errors.size(), said.isEmpty() ? 0 : 1);
    if (!said.isEmpty()) {
        QVERIFY2(errors[0].contains(QString("%1번째 행 Part Number \"%2\"").arg(refused + 3).arg(batchChipCode(refused))),
                 qPrintable(errors[0]));
        QVERIFY2(errors[0].contains("refused by the test") && errors[0].contains(said), qPrintable(errors[0]));
        // The count parsed from the error must equal the chips left in the table.
        QCOMPARE(savedCount(errors[0]), committed);
    }
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBAChip").toInt(), committed);
    // Counting distinct codes as well as rows shows that no chip was stored twice.
    QCOMPARE(f.env.scalar("SELECT COUNT(DISTINCT pbaCode) FROM PBAChip").toInt(), committed);
    if (committed > 0) {
        // With committed rows stored, a highest code of batchChipCode(committed) means exactly the
        // first committed chips were kept. For example, PN-0500 is the highest after a refusal at
        // 501 or 650.
        QCOMPARE(f.env.scalar("SELECT MAX(pbaCode) FROM PBAChip").toString(), batchChipCode(committed));
        QCOMPARE(f.env.rows("SELECT pbaMouser1, pbaMouser2, pbaVender1 FROM PBAChip WHERE pbaCode = 'PN-0001'"),
                 (QList<QVariantList>{{0.0625, 5.0, 1234.567}}));
    }
    checkEachChipLogged(f, runs);
    // The second paste logs one "Update PBAChip" row for each of the 700 chips.
    if (runs > 1)
        QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM Logging WHERE logQuery LIKE 'Update PBAChip%'").toInt(), 700);
}

void TestBoardImport::chipSheetBatches_data()
{
    QTest::addColumn<bool>("stop"); // else a trigger refuses chip 2,500
    QTest::newRow("중지 in the middle") << true;
    QTest::newRow("failure in the middle") << false;
}

// The chip-master sheet commits its open batch whenever it handles events: a "중지" or a failure in the middle of
// a long sheet leaves exactly the chips of the batches committed, each with its change-log row, and the closing
// message counts them.
void TestBoardImport::chipSheetBatches()
{
    QFETCH(bool, stop);
    BoardFixture f;
    const int n = 3000;
    // The workbook is written at run time into the program directory.
    const QString file = f.env.programDir() + "/chips-3000.xlsx";
    {
        // The block closes the writer before the window opens the file.
        XlsxWriter x(file, true);
        XlsxWriter::Sheet s = x.addSheet("TARN PBA Master BOM");
        // The layout mirrors the master sheet. The title is in cell A1 and the titles in row 2
        // from column B; rows 3 and 4 are left empty, and chip i goes in 0-based row 3 + i, so
        // chip 1 is in sheet row 5.
        s.writeString(0, 0, "TARN PBA Master BOM");
        const QStringList titles{"No.", "Type", "Description", "Value", "Package", "Part Number", "Manufacturer",
                                 "Mouser", "Mouser", "단가변동", "Vendor", "Vendor", "단가변동", "MOQ", "Packing", "MSL",
                                 "Part Status", "Substitutes", "REMARK", "TARN", "TARN", "연간생산", "연간생산", "BOM",
                                 "BOM"};
        for (int c = 0; c < titles.size(); ++c)
            s.writeString(1, 1 + c, titles[c]);
        for (int i = 1; i <= n; ++i) {
            s.writeString(3 + i, 1, QString::number(i));
            s.writeString(3 + i, 2, "SMD");
            s.writeString(3 + i, 3, "칩저항");
            // Column 6 is G, under Part Number. Column 11 is the first Vendor, given 12.5 as text.
            s.writeString(3 + i, 6, batchChipCode(i));
            s.writeString(3 + i, 11, "12.5");
        }
        x.close();
    }
    if (!stop)
        f.env.exec("CREATE TRIGGER refuse_row BEFORE INSERT ON PBAChip FOR EACH ROW BEGIN IF NEW.pbaCode = 'PN-2500' "
                   "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'; END IF; END");
    Window win(f);
    win.openWorkbook(file);
    win.showSheet("'TARN PBA Master BOM$'");
    f.env.dialogs.clear();
    int storedAtStop = -1;
    // The stop fires only in stop rows, once at least 300 chips are visible to the test's own
    // query. The action notes that count, then presses stop.
    WhenReady stopper([&] { return stop && f.env.scalar("SELECT COUNT(*) FROM PBAChip").toInt() >= 300; },
                      [&] {
                          storedAtStop = f.env.scalar("SELECT COUNT(*) FROM PBAChip").toInt();
                          QTest::mouseClick(win.u->btnStop, Qt::LeftButton);
                      });
    win.importAs("PBAChip");
    const QString closing = stop ? f.env.dialogs.messages().value(0) : f.env.dialogs.errors().value(0);
    const int stored = f.env.scalar("SELECT COUNT(*) FROM PBAChip").toInt();
    // The count in the closing text must equal the rows actually in the table.
    QCOMPARE(savedCount(closing), stored);
    if (stop) {
        QVERIFY(stopper.fired());
        QVERIFY2(closing.startsWith(kStopped), qPrintable(closing));
        // No chip was committed after the stop was pressed.
        QCOMPARE(stored, storedAtStop);
        QVERIFY2(stored >= 300 && stored < n, qPrintable(QString::number(stored)));
    } else {
        QVERIFY2(closing.contains("\"PN-2500\"") && closing.contains("refused by the test"), qPrintable(closing));
        // Fewer than 2,500 chips are stored, because the batch holding PN-2500 was taken back with
        // it.
        QVERIFY2(stored < 2500, qPrintable(QString::number(stored)));
    }
    if (stored > 0)
        QCOMPARE(f.env.scalar("SELECT MAX(pbaCode) FROM PBAChip").toString(), batchChipCode(stored));
    checkEachChipLogged(f, 1);
}

void TestBoardImport::linesWithoutPartNumberAreSkipped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("board"); // else a chip paste
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("skipped");
    // In the chip paste, the 2nd line's code is empty and the 3rd line's is a single blank; both
    // are skipped, so a blank-only code counts as empty. The board paste, copied from column A,
    // skips its 2nd line.
    QTest::newRow("chip paste")
        << chipBlock("1\tSMD\t저항\t10K\t0603\tPN-1\tYAGEO\t1\n2\tSMD\t빈 코드\t1K\t0603\t\tYAGEO\t2\n"
                     "3\tSMD\t공백 코드\t2K\t0603\t \tYAGEO\t3\n4\tSMD\t저항\t4K\t0603\tPN-4\tYAGEO\t4")
        << false << QStringList{"PN-1", "PN-4"} << 2;
    QTest::newRow("board paste")
        << "\tQA5001\t\t\t\t붙여넣기보드\n\tNo.\tType\tPart Number\tReference\tQ'TY\tREMARK\n"
           "\t1\tSMD\tPN-1\tR1\t1\t\n\t2\tSMD\t\tR2\t1\t\n\t3\tSMD\tPN-3\tR3\t1\t\n"
        << true << QStringList{"PN-1", "PN-3"} << 1;
}

// A pasted line without a part number would make a chip or a BOM line without its key: it is skipped and the
// closing message counts it.
void TestBoardImport::linesWithoutPartNumberAreSkipped()
{
    QFETCH(QString, text);
    QFETCH(bool, board);
    QFETCH(QStringList, stored);
    QFETCH(int, skipped);
    BoardFixture f;
    seedBoard(f, "QA5001", "붙여넣기보드");
    Window win(f);
    // Only the board paste asks a question, so confirm follows `board`.
    win.paste(text, board ? win.u->btnEachBOMInput : win.u->btnChipListInput, board);
    QCOMPARE(f.env.dialogs.errors(), QStringList());
    QCOMPARE(f.env.dialogs.messages(),
             QStringList{kDone + "\r\nPart Number가 비어 있는 줄 " + QString::number(skipped) + "개는 건너뛰었습니다."});
    QStringList codes;
    const QString sql = board ? "SELECT bomItemCode FROM PBABOM WHERE bomName = '붙여넣기보드' ORDER BY bomItemCode"
                              : "SELECT pbaCode FROM PBAChip ORDER BY pbaCode";
    for (const QVariantList& r : f.env.rows(sql))
        codes << r.value(0).toString();
    QCOMPARE(codes, stored);
}

// ---------------------------------------------------------------------------------------------------------------
// One board's pasted BOM

void TestBoardImport::boardPaste()
{
    BoardFixture f;
    seedBoard(f, "QA5001", "붙여넣기보드");
    Window win(f);
    // The paste is run twice; it must give the same questions and lines both times, so it replaces
    // the BOM instead of adding to it.
    for (int run = 0; run < 2; ++run) {
        f.env.dialogs.clear();
        win.paste(readText("paste-board-bom.txt"), win.u->btnEachBOMInput, true);
        QCOMPARE(f.env.dialogs.errors(), QStringList());
        QCOMPARE(f.env.dialogs.texts(),
                 (QStringList{"[QA5001]붙여넣기보드이 이미 있으면 BOM을 삭제 후 삽입합니다.\r\n",
                              kDone + "\r\n숫자가 아닌 값 2개를 0으로 저장했습니다. 첫 번째: 4번째 행 Q'TY \"2.5\""}));
        QCOMPARE(bomLines(f, "붙여넣기보드"), normalised({
                                                  {"QA5001", "SMD", "CL10-100N", 0, "C1", ""},
                                                  {"QA5001", "DIP", "LED-RED", 0, "D1", ""},
                                                  {"QA5001", "SMD", "RC0603-10K", 1200, "R1,R2\nR3", "\"특급\" 비고"},
                                              }));
        // the board row is made afresh each time
        QCOMPARE(normalised(f.env.rows("SELECT pbaType, pbaCode, pbaSpec, pbaBOMflg, pbaStock, pbaOutPrice FROM "
                                       "PBAProducts WHERE pbaName = '붙여넣기보드'")),
                 normalised({{"", "QA5001", "", 1, 0, QVariant()}}));
    }
    QVERIFY(entryRow(win.u->lsbProductBOM, "[QA5001] 붙여넣기보드") >= 0);
    // Button7 empties the memo.
    QTest::mouseClick(win.u->Button7, Qt::LeftButton);
    QCOMPARE(win.u->mmoCopyPaste->toPlainText(), "");
}

void TestBoardImport::boardPasteRefusals_data()
{
    // head puts the board code in column B and the name in F. titles and line complete a minimal
    // valid paste.
    const QString head = "\tQA5001\t\t\t\t붙여넣기보드\n";
    const QString titles = "\tNo.\tType\tPart Number\tReference\tQ'TY\tREMARK\n";
    const QString line = "\t1\tSMD\tNEW-PART\tR1\t1\t\n";
    const QString ask = "[QA5001]붙여넣기보드이 이미 있으면 BOM을 삭제 후 삽입합니다.\r\n";
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("empty memo") << "" << false << QStringList{kPasteFirst};
    // head alone counts as nothing pasted, just as an empty memo does.
    QTest::newRow("one line") << head << false << QStringList{kPasteFirst};
    QTest::newRow("copied from a PDF") << "QA5001 붙여넣기보드\nNo. Type Part Number\n" << false
                                       << QStringList{kNoBoardCode};
    // The code must start with QA, so AB5001 is refused as if no code were found.
    QTest::newRow("code without QA") << "\tAB5001\t\t\t\t붙여넣기보드\n" + titles + line << false
                                     << QStringList{kNoBoardCode};
    QTest::newRow("no name") << "\tQA5001\t\t\t\t\n" + titles + line << false << QStringList{kNoBoardName};
    QTest::newRow("answered No") << head + titles + line << false << QStringList{ask};
    // "Remark" does not match "REMARK", and "Type" is absent. Each missing title gets its own
    // message, in title order, after the yes.
    QTest::newRow("titles missing, in order")
        << head + "\tNo.\tPart Number\tReference\tQ'TY\tRemark\n" + line << true
        << QStringList{ask, missingTitle("Type"), missingTitle("REMARK")};
    QTest::newRow("no title line") << head + "\n" << true
                                   << QStringList{ask,
                                                  missingTitle("No."),
                                                  missingTitle("Type"),
                                                  missingTitle("Part Number"),
                                                  missingTitle("Reference"),
                                                  missingTitle("Q'TY"),
                                                  missingTitle("REMARK")};
}

void TestBoardImport::boardPasteRefusals()
{
    QFETCH(QString, text);
    QFETCH(bool, yes);
    QFETCH(QStringList, texts);
    BoardFixture f;
    seedBoard(f, "QA5001", "붙여넣기보드");
    const QList<QVariantList> before = bomLines(f, "붙여넣기보드");
    Window win(f);
    win.u->mmoCopyPaste->setPlainText(text);
    // An answer is queued even for rows that never ask; `yes` decides only what it is.
    f.env.dialogs.answerQuestion(yes);
    QTest::mouseClick(win.u->btnEachBOMInput, Qt::LeftButton);
    QCOMPARE(f.env.dialogs.texts(), texts);
    QCOMPARE(bomLines(f, "붙여넣기보드"), before);
    // The product row is not rewritten either, so it still has 'old spec'.
    QCOMPARE(f.env.scalar("SELECT pbaSpec FROM PBAProducts WHERE pbaName = '붙여넣기보드'").toString(), "old spec");
    QCOMPARE(f.logCount(), 0);
}

void TestBoardImport::boardPasteFailureLeavesTheOldBom()
{
    BoardFixture f;
    seedBoard(f, "QA5001", "붙여넣기보드");
    const QList<QVariantList> before = bomLines(f, "붙여넣기보드");
    Window win(f);
    // A 300-character part number on the paste's 4th line makes the write fail.
    const QString tooLong(300, 'X');
    win.paste("\tQA5001\t\t\t\t붙여넣기보드\n\tNo.\tType\tPart Number\tReference\tQ'TY\tREMARK\n"
              "\t1\tSMD\tGOOD\tR1\t1\t\n\t2\tSMD\t" + tooLong + "\tR2\t1\t\n",
              win.u->btnEachBOMInput, true);
    const QString error = f.env.dialogs.errors().value(0);
    QVERIFY2(error.contains("4번째 행 Part Number \"" + tooLong + "\""), qPrintable(error));
    QVERIFY2(error.endsWith("[QA5001]붙여넣기보드의 BOM은 이전 상태로 두었습니다."), qPrintable(error));
    QCOMPARE(bomLines(f, "붙여넣기보드"), before);
    QCOMPARE(f.env.scalar("SELECT pbaSpec FROM PBAProducts WHERE pbaName = '붙여넣기보드'").toString(), "old spec");
    QCOMPARE(f.logCount(), 0);
}

void TestBoardImport::tenMegabytePaste()
{
    BoardFixture f;
    Window win(f);
    // The 400 lines use quantity i % 3 + 1: 133 lines of 1, 134 of 2 and 133 of 3. They sum to
    // 800, which is the 133 × 6 + 2 checked below.
    QString text = "\tQA6001\t\t\t\t큰붙여넣기\n\tNo.\tType\tPart Number\tReference\tQ'TY\tREMARK\n";
    for (int i = 1; i <= 400; ++i)
        text += QString("\t%1\tSMD\tPN-%1\tR%1\t%2\t\"여러 줄\n비고\"\n").arg(i).arg(i % 3 + 1);
    // after the list ends, the rest of a large copied region
    text += "\t\t끝\n";
    // Filler lines come after the list's end and carry quoted multi-line cells and many tabs; none
    // of them may be stored.
    const QString filler = "\t\t잡음\t\"긴\n셀\"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n";
    // QString::size counts 2-byte UTF-16 units, so filler is added until the text holds at least
    // 10 MiB, that is 5,242,880 units.
    while (text.size() * 2 < 10 * 1024 * 1024)
        text += filler;
    win.paste(text, win.u->btnEachBOMInput, true);
    QCOMPARE(f.env.dialogs.errors(), QStringList());
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM PBABOM WHERE bomName = '큰붙여넣기'").toInt(), 400);
    QCOMPARE(f.env.scalar("SELECT SUM(bomQtn) FROM PBABOM").toInt(), 133 * 6 + 2);
    // The quoted two-line remark is stored with its line break and without the quotes.
    QCOMPARE(f.env.scalar("SELECT bomRemark FROM PBABOM WHERE bomItemCode = 'PN-7'").toString(), "여러 줄\n비고");
}

QTEST_MAIN(TestBoardImport)
#include "test_board_import.moc"
