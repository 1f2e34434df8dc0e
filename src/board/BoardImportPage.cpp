/*
 * Imports chip master rows (PBAChip) and board BOMs (PBABOM) from two sources: a workbook sheet
 * that SheetReader reads and the preview grid shows, and text pasted into the copy-paste memo. A
 * sheet import first checks the sheet's title rows, then walks the records on the window's
 * fdqUpdate. Each chip or board gets its own transaction, every statement is logged, and chip
 * stock movements are recorded. A paste import runs the same kind of work on the data module's
 * fdqBOM. The constructor connects every button to its handler inside the window's guard, so a
 * thrown Error reaches the user through it. A sheet import closes the workbook when it ends, so
 * another import needs the workbook and sheet opened again.
 */
#include "board/BoardImportPage.h"

#include "board/BoardStatements.h"
#include "board/BomSources.h"
#include "board/ImportNumbers.h"
#include "board/ImportStatements.h"
#include "board/TfPBA.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/StockMoves.h"
#include "data/SaveConflicts.h"
#include "grid/ListEntry.h"
#include "platform/BusyScope.h"
#include "platform/Delay.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "platform/PasteBlock.h"
#include "platform/Paths.h"
#include "platform/SheetPreviewModel.h"
#include "platform/SheetReader.h"
#include "requests/BomCompare.h"

#include "ui_TfPBA.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <optional>

using namespace Qt::StringLiterals;

namespace tarn {

namespace {

const QString kChooseWorkbook = u"엑셀 파일을 선택하세요."_s;
const QString kOpenSheet = u"엑셀 시트를 Open 하세요."_s;
const QString kDone = u"입력이 완료되었습니다."_s;
const QString kStopped = u"중지되었습니다."_s;
const QString kBadBoardCode = u" 코드 길이가 6자리보다 작거나 \"QA\" 로 시작하지 않습니다."_s u"\r\n"_s u"다시 입력하세요."_s;
const QString kNoChipTitles = u"필드명이 검색되지 않거나 자료에 문제가 있습니다. 다시 복사하여 붙여 넣으세요."_s;
const QString kPasteFirst = u" 엑셀자료를 복사 후 붙여넣기 하세요."_s;
const QString kNoBoardCode = u"PBACode가 검색되지 않습니다.  코드를 기록후 다시 복사하여 붙여 넣으세요."_s;
const QString kNoBoardName = u"PBA명이 검색되지 않습니다.  다시 복사하여 붙여 넣으세요."_s;
const QString kMasterSheet = u"'TARN PBA Master BOM$'"_s;
const QString kTablePBABOM = u"PBABOM"_s;
const QString kTablePBAChip = u"PBAChip"_s;

// Prices of the chip sheet: the won sign, arrows of the change columns, blanks and separators go.
constexpr QStringView kPriceJunk = u"₩▲▼ ,";
constexpr QStringView kWonJunk = u"₩ ,";
// The paste import's cleanup of number fields.
constexpr QStringView kPasteNumberJunk = u"?, ₩▲▼";

// Places in a pasted chip line (counted as if the copy started at column B) that hold numbers.
bool isPastedNumberPosition(int position)
{
    // Example: position 8 or 20 is a number, while 14 and 16 to 18 stay text.
    return (position >= 7 && position <= 13) || position == 15 || (position >= 19 && position <= 24);
}

// The shortest decimal text of a number without its sign.
QString absoluteText(double v)
{
    // Example: -3.5 gives "3.5" and 2.0 gives "2", with no trailing zeros.
    return QString::number(std::abs(v), 'g', QLocale::FloatingPointShortest);
}

// What a failed row leaves in the closing message: where it was, the value, and the server's reason.
QString failureText(const QString& where, const QString& value, const QString& reason, const QString& outcome)
{
    // The text reads: a generic error line, then the place with the value in quotes, then the
    // reason, then what was kept.
    return u"입력 중 오류가 발생했습니다."_s u"\r\n"_s + where + u" \""_s + value + u"\""_s u"\r\n"_s + reason +
           u"\r\n"_s + outcome;
}

// Moves the progress bar in steps of half a percent: every change of value recolours the bar, which costs more
// than a row's statements. `pump`: let the bar be drawn in loops that do not otherwise hand control to the event
// loop (input stays queued).
void showProgress(QProgressBar* bar, int value, bool pump)
{
    // Example: a range of 0 to 1000 gives a step of 5, so only changes of 5 or more are drawn. A
    // range under 200 wide gives a step of 1. The maximum is always drawn, so a finished run shows
    // a full bar.
    const int step = std::max(1, (bar->maximum() - bar->minimum()) / 200);
    if (value != bar->maximum() && std::abs(value - bar->value()) < step)
        return;
    bar->setValue(value);
    if (pump)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The last field of a pasted title line that reads `title` once one blank is trimmed from each end; -1 when none.
qsizetype lastTitle(const QStringList& titles, const QString& title)
{
    // The scan runs from the end, so for titles "No.", "Part Number", " Part Number " the result
    // is 2.
    for (qsizetype i = titles.size() - 1; i >= 0; --i)
        if (DeletFirstEndBlack(titles[i]) == title)
            return i;
    return -1;
}

// An empty cell or a missing field is stored as an empty text, as a typed-in empty cell is, not as NULL.
QString asText(const QString& s) { return s.isNull() ? u""_s : s; }

// Text values go through asText, so a null string is bound as an empty text. Any other value is
// bound unchanged, including an invalid QVariant, which the pasted board's price uses for NULL.
void bind(Query& q, const QString& param, const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        q.paramByName(param).setText(asText(value.toString()));
    else
        q.paramByName(param).setValue(value);
}

// Example: code "QA1234" and name "Main" give "[QA1234]Main".
QString boardLabel(const QString& code, const QString& name) { return u"["_s + code + u"]"_s + name; }

const QString kSheetImportKey = u"board-sheet-import"_s;
const QString kSkippedEmptyPartNumbers = u"Part Number가 비어 있는 줄 %1개는 건너뛰었습니다."_s;

bool sameTitle(const QString& found, const QString& expected)
{
    // Blanks around either side and letter case are ignored, so "part number " matches "Part
    // Number".
    return found.trimmed().compare(expected.trimmed(), Qt::CaseInsensitive) == 0;
}

// `B열 "No.", G열 "Part Number"`: titles with the letters of their columns (index 0 = column A).
QString titleList(const QList<int>& columns, const QStringList& titles)
{
    QStringList out;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        // One letter below 26 and two letters above it. Example: 6 gives "G", and 27 gives 27/26-1
        // = 0 → "A" then 27%26 = 1 → "B", so "AB".
        const QString letter =
            c < 26 ? QString(QChar(u'A' + c)) : QString(QChar(u'A' + c / 26 - 1)) + QChar(u'A' + c % 26);
        out << letter + u"열 \""_s + titles.value(i) + u"\""_s;
    }
    return out.join(u", "_s);
}

// The place in parentheses is left out when `where` is empty, as when no title row was found at
// all.
QString titleRefusal(const QString& table, const QString& expected, const QString& where, const QString& found)
{
    return u"시트의 제목 행이 ["_s + table + u"] 테이블의 양식과 맞지 않아 아무것도 저장하지 않았습니다."_s
           u"\r\n기대한 제목: "_s + expected + u"\r\n찾은 제목"_s +
           (where.isEmpty() ? QString() : u" ("_s + where + u")"_s) + u": "_s + found;
}

// Switches the page's controls off while an import runs: "중지" stays, and nothing can close the workbook or start
// a second import under the running one.
class BusyControls
{
public:
    // Disables the controls in the constructor and enables each again in the destructor, so they
    // come back also when an Error unwinds the import.
    explicit BusyControls(QList<QWidget*> controls) : m_controls(std::move(controls))
    {
        for (QWidget* w : m_controls)
            w->setEnabled(false);
    }
    ~BusyControls()
    {
        for (QWidget* w : m_controls)
            w->setEnabled(true);
    }
    BusyControls(const BusyControls&) = delete;
    BusyControls& operator=(const BusyControls&) = delete;

private:
    QList<QWidget*> m_controls;
};

} // namespace

// The preview model reads through the same SheetReader the imports use, so it shows whatever query
// the reader holds.
BoardImportPage::BoardImportPage(TfPBA* window)
    : QObject(window), m_window(window), m_xl(std::make_unique<SheetReader>())
{
    Ui::TfPBA* u = window->ui();
    m_preview = new SheetPreviewModel(m_xl.get(), this);
    u->dbgExceltoDB->setModel(m_preview);
    u->cbbDBTable->setCurrentText(kTablePBAChip);

    // Handlers run inside the window's guard, as the window's own do.
    const auto on = [this](QPushButton* button, void (BoardImportPage::*handler)()) {
        // The pointer to member is called inside guard, so an Error thrown by any handler is
        // handled as the window's own handlers' errors are.
        connect(button, &QPushButton::clicked, this, [this, handler] { guard(m_window, [&] { (this->*handler)(); }); });
    };
    on(u->btnOpenExcel, &BoardImportPage::btnOpenExcelClick);
    on(u->btnExcelOpen, &BoardImportPage::btnExcelOpenClick);
    on(u->btnExcelToDB, &BoardImportPage::btnExcelToDBClick);
    on(u->Button15, &BoardImportPage::Button15Click);
    on(u->btnChipListInput, &BoardImportPage::btnChipListInputClick);
    on(u->btnEachBOMInput, &BoardImportPage::btnEachBOMInputClick);
    on(u->Button7, &BoardImportPage::Button7Click);
}

BoardImportPage::~BoardImportPage() = default;

// ---------------------------------------------------------------------------------------------------------------
// Workbook and preview

void BoardImportPage::disconnectWorkbook()
{
    // Clearing m_openSheet makes btnExcelToDBClick refuse until a sheet is opened again, and the
    // reload empties the preview.
    m_xl->close();
    m_openSheet.clear();
    m_preview->reload();
    m_window->ui()->cbbExcelSheet->clear();
}

void BoardImportPage::btnOpenExcelClick()
{
    Ui::TfPBA* u = m_window->ui();
    // Any open workbook is closed before the dialog, so a cancelled choice leaves no workbook
    // open.
    disconnectWorkbook();
    OpenFileRequest request;
    request.initialDir = paths::programDir();
    request.filter = u"Excel Files (*.xlsx *.xls)"_s;
    const QString file = Dialogs::openFileName(m_window, request);
    if (file.isEmpty())
        return;
    {
        WaitCursor wait;
        m_xl->open(file); // a damaged file or one that is no workbook is reported by the guard
    }
    const QStringList sheets = m_xl->sheetNames();
    u->cbbExcelSheet->addItems(sheets);
    // The master sheet, when present, is chosen with PBAChip as the target. Otherwise the first
    // sheet and the first table entry are chosen.
    const qsizetype master = sheets.indexOf(kMasterSheet);
    if (master >= 0) {
        u->cbbExcelSheet->setCurrentIndex(int(master));
        u->cbbDBTable->setCurrentText(kTablePBAChip);
    } else {
        u->cbbExcelSheet->setCurrentIndex(sheets.isEmpty() ? -1 : 0);
        u->cbbDBTable->setCurrentIndex(0);
    }
}

void BoardImportPage::btnExcelOpenClick()
{
    ExcelOpen(m_window->ui()->cbbExcelSheet->currentText());
}

void BoardImportPage::ExcelOpen(const QString& sheet)
{
    // Both a listed sheet and an open workbook are required; Button15 and every import clear both.
    if (m_window->ui()->cbbExcelSheet->count() == 0 || !m_xl->isOpen()) {
        Dialogs::message(m_window, kChooseWorkbook);
        return;
    }
    WaitCursor wait;
    // m_openSheet is set only after the query opens. On a failure it stays empty, the preview is
    // reloaded and the Error goes on to the guard.
    m_openSheet.clear();
    try {
        m_xl->openQuery(u"Select * From ["_s + sheet + u"]"_s);
        m_openSheet = sheet;
    } catch (...) {
        m_preview->reload();
        throw;
    }
    m_preview->reload();
    DBGridWidth();
}

void BoardImportPage::DBGridWidth()
{
    QTableView* grid = m_window->ui()->dbgExceltoDB;
    QFont font = grid->font();
    font.setPointSize(7);
    grid->setFont(font);
    grid->horizontalHeader()->setFont(font);
    grid->verticalHeader()->setMinimumSectionSize(12);
    grid->verticalHeader()->setDefaultSectionSize(12);
    grid->horizontalHeader()->setMinimumSectionSize(1);
    for (int c = 0; c < m_preview->columnCount(); ++c)
        grid->horizontalHeader()->resizeSection(c, 50);
}

void BoardImportPage::Button15Click()
{
    disconnectWorkbook();
}

void BoardImportPage::btnExcelToDBClick()
{
    Ui::TfPBA* u = m_window->ui();
    // An import needs more than four preview columns and a sheet opened through ExcelOpen.
    if (m_preview->columnCount() <= 4 || m_openSheet.isEmpty()) {
        Dialogs::message(m_window, kOpenSheet);
        return;
    }
    const QString table = u->cbbDBTable->currentText();
    // The question names the sheet that is shown and will be read, even when the chooser moved on since.
    const QString ask = u"선택된 ["_s + m_openSheet + u"] 시트를 DB테이블 ["_s + table +
                        u"]에삽입하겠습니까?"_s
                        u"\r\n"_s;
    // Board BOMs are replaced whole: the question offers the comparison of what each board has and will have.
    if (table == kTablePBABOM ? !confirmBomReplace(
                                    m_window, ask, [this] { return sheetChanges(); }, DialogIcon::Question)
                              : !Dialogs::question(m_window, ask, DialogIcon::Question))
        return;
    // A table other than these two does nothing after the answer.
    if (table == kTablePBABOM)
        ExcelBOMToPBABOM();
    else if (table == kTablePBAChip)
        ExcelPBAMasterToPBAChip();
}

// `index` is a 1-based column number: 7 reads column G, field 6. A column past the last field, or
// a reader at its end, gives an empty text.
QString BoardImportPage::sheetText(int index) const
{
    const int field = index - 1;
    if (field < 0 || field >= m_xl->fieldCount() || m_xl->eof())
        return {};
    return m_xl->cell(m_xl->recNo(), field).toText();
}

// Uses the same 1-based column numbering as sheetText.
QString BoardImportPage::where(int index) const { return m_xl->location(m_xl->recNo(), index - 1); }

void BoardImportPage::setProgressRange(int from, int to)
{
    QProgressBar* bar = m_window->ui()->advProgressBar;
    // The range is never inverted: setProgressRange(3, 2) gives 3 to 3.
    bar->setRange(from, std::max(from, to));
    bar->setValue(from);
}

QList<QWidget*> BoardImportPage::sheetImportControls() const
{
    Ui::TfPBA* u = m_window->ui();
    return {u->btnOpenExcel, u->btnExcelOpen, u->btnExcelToDB, u->Button15, u->btnChipListInput, u->btnEachBOMInput,
            u->Button7};
}

// Clears any earlier stop, rewinds the reader to its first record and sets the bar over every
// record. The import loops rely on starting at the first record.
DataModule* BoardImportPage::startSheetImport()
{
    DataModule* dm = DataModule::instance();
    dm->ensureOpen();
    m_window->Stop_flg = false;
    m_xl->first();
    setProgressRange(0, m_xl->recordCount());
    return dm;
}

QString BoardImportPage::rowLocation(int record) const
{
    // Record -1 is the field-name row, which is the sheet's first row.
    return record < 0 ? u"["_s + m_xl->sheetName() + u"] 1행"_s : m_xl->location(record, 1);
}

// The chip master layout, columns B to Z: the title row is the sheet's first row or the first row with "Part
// Number" in column G before the first chip row. A sheet of another layout (a BOM sheet) would write its columns
// into the wrong chip columns.
QString BoardImportPage::chipTitleRefusal() const
{
    const SheetReader& xl = *m_xl;
    const QStringList& wanted = board::chipExcelTitles();
    const auto titleAt = [&](int record, int column) {
        if (record >= 0)
            return xl.cell(record, column).toText();
        return column < xl.fieldCount() ? xl.fieldNames().at(column) : QString();
    };
    // -2 means no title row was found, and -1 means the field-name row.
    int titleRow = -2;
    if (sameTitle(titleAt(-1, 6), u"Part Number"_s)) {
        titleRow = -1;
    } else {
        for (int r = 0; r < xl.recordCount(); ++r) {
            const QString f7 = xl.cell(r, 6).toText();
            if (sameTitle(f7, u"Part Number"_s)) {
                titleRow = r;
                break;
            }
            const QString f2 = xl.cell(r, 1).toText();
            qint64 number = -1;
            // The search ends at the first chip row, one with a whole number of 0 or more in B and
            // a part number in G. Example: "12" in B and "C0402" in G ends the search with no
            // title row.
            if (!f2.isEmpty() && !f7.isEmpty() && ImportNumbers::readWhole(f2, number) && number >= 0)
                break; // chips before any title row
        }
    }
    QList<int> all;
    QStringList allTitles;
    // The 25 expected titles cover columns B to Z, numbered 1 to 25.
    for (int k = 0; k < 25; ++k) {
        all << k + 1;
        allTitles << wanted.at(k);
    }
    if (titleRow == -2)
        return titleRefusal(kTablePBAChip, titleList(all, allTitles), QString(),
                            u"없음 (G열이 \"Part Number\"인 제목 행이 칩 행보다 앞에 없습니다)"_s);
    // Only mismatching columns are collected, so the refusal lists just those. An empty list
    // accepts the sheet.
    QList<int> columns;
    QStringList expected, found;
    for (int k = 0; k < 25; ++k) {
        const QString title = titleAt(titleRow, k + 1);
        if (!sameTitle(title, wanted.at(k))) {
            columns << k + 1;
            expected << wanted.at(k);
            found << title;
        }
    }
    if (columns.isEmpty())
        return {};
    return titleRefusal(kTablePBAChip, titleList(columns, expected), rowLocation(titleRow), titleList(columns, found));
}

// Every board block of the sheet before anything is written: a name, and after the block row a title row with
// the columns the lines are read from. Blocks after a code the import stops at are not its business.
QString BoardImportPage::bomSheetRefusal() const
{
    const SheetReader& xl = *m_xl;
    static const QList<int> columns{1, 6, 8, 9};
    static const QStringList wanted{u"No."_s, u"Part Number"_s, u"Reference"_s, u"Q'TY"_s};
    for (int r = 0; r < xl.recordCount(); ++r) {
        const QString f2 = xl.cell(r, 1).toText();
        // A board row has "QA" somewhere in column B and an empty column G; every other row is
        // passed over.
        if (!f2.contains(u"QA"_s) || !xl.cell(r, 6).toText().isEmpty())
            continue;
        // A code shorter than six ends the check without refusal, and the blocks after it are not
        // checked.
        if (f2.size() < 6)
            return {};
        // The board name is read from column F, and a block without one refuses the whole sheet.
        if (xl.cell(r, 5).toText().isEmpty())
            return kNoBoardName + u"\r\n"_s + xl.location(r, 5) + u" (보드 코드 \""_s + f2 + u"\")"_s +
                   u"\r\n아무것도 저장하지 않았습니다."_s;
        QList<int> bad;
        QStringList expected, found;
        for (qsizetype k = 0; k < columns.size(); ++k) {
            // At the sheet's last record there is no title row, so all four titles count as
            // mismatched.
            const QString title = r + 1 < xl.recordCount() ? xl.cell(r + 1, columns[k]).toText() : QString();
            if (!sameTitle(title, wanted[k])) {
                bad << columns[k];
                expected << wanted[k];
                found << title;
            }
        }
        if (!bad.isEmpty())
            return titleRefusal(kTablePBABOM, titleList(bad, expected),
                                (r + 1 < xl.recordCount() ? xl.location(r + 1, 1) : rowLocation(r)) + u", 보드 "_s +
                                    boardLabel(f2, xl.cell(r, 5).toText()),
                                titleList(bad, found));
    }
    return {};
}

std::vector<BomPair> BoardImportPage::sheetChanges() const
{
    if (const QString refusal = bomSheetRefusal(); !refusal.isEmpty()) {
        Dialogs::message(m_window, refusal);
        return {};
    }
    std::vector<BomPair> pairs;
    // Each sheet board is paired with the stored BOM of the same name, stored side first.
    for (const board::SheetBoard& b : board::readSheetBoards(*m_xl))
        pairs.emplace_back(storedBoardBomByName(b.code, b.name),
                           board::sheetBoardSide(b, u"["_s + m_openSheet + u"] ["_s + b.code + u"] "_s + b.name));
    // A refused sheet has already told its reason and returns empty above. This message covers an
    // accepted sheet with no boards.
    if (pairs.empty())
        Dialogs::message(m_window, u"시트에서 보드 BOM을 찾지 못했습니다."_s);
    return pairs;
}

// ---------------------------------------------------------------------------------------------------------------
// Chip master from the sheet

void BoardImportPage::ExcelPBAMasterToPBAChip()
{
    // The titles are checked before any control is switched off or anything is read for writing.
    if (const QString refusal = chipTitleRefusal(); !refusal.isEmpty()) {
        Dialogs::message(m_window, refusal);
        return;
    }
    BusyControls controls(sheetImportControls());
    TfPBA* window = m_window;
    // The busy scope is held in an optional so it can end before the closing message or rethrown
    // error. Its stop callback sets Stop_flg, which the loop reads between rows.
    std::optional<BusyScope> busy(std::in_place, m_window, u"칩 마스터 시트 입력 (PBAChip)"_s, kSheetImportKey,
                                  BusyScope::Input::Exclusive, m_window->ui()->btnStop,
                                  [window] { window->Stop_flg = true; });
    DataModule* dm = startSheetImport();
    // Another user saving the same rows: a few seconds, not the server's 50, for each of them.
    ShortLockWait shortWait(dm);
    SheetReader& xl = *m_xl;
    Query& q = *m_window->fdqUpdate;
    ImportNumbers numbers;
    int written = 0;
    bool stopped = false;
    QString failure;
    QString code;
    QString codeWhere;
    const QString sheetReference = u"시트 "_s + xl.sheetName();
    // The stocks of the chips ahead, read a block at a time: their movements are new − stored.
    const int codeField = xl.fieldIndex(u"F7"_s);
    // The look-ahead asks for the codes of records from `from` to `from + count` in the field
    // named F7. A missing field gives an empty list.
    stock::StockLookAhead stocks(dm, stock::StockKind::Chip, [&xl, codeField](int from, int count) {
        QStringList codes;
        for (int r = from; codeField >= 0 && r < std::min(xl.recordCount(), from + count); ++r)
            codes << xl.cell(r, codeField).toText();
        return codes;
    });
    try {
        while (!xl.eof()) {
            keepResponsive();
            if (m_window->Stop_flg) {
                stopped = true;
                break;
            }
            const QString no = sheetText(2);
            code = sheetText(7);
            codeWhere = where(7);
            qint64 number = -1;
            // A chip row has a whole number of 0 or more in B and a part number in G. A repeated
            // title row fails the last test and is passed over.
            if (!no.isEmpty() && !code.isEmpty() && ImportNumbers::readWhole(no, number) && number >= 0 &&
                code != u"Part Number"_s) {
                // Each chip is its own transaction, so a throwing statement leaves only this chip
                // uncommitted.
                Transaction tx(dm);
                q.close();
                q.clear();
                // The stock stored now, held until the chip's movement is written with it.
                const double storedStock = stocks.before(xl.recNo(), code).value_or(0.0);
                q.add(board::kSheetChipSelect);
                q.paramByName(u"P1"_s).setText(code);
                q.open();
                // The lookup decides between update and insert, and only the update binds the key
                // N1.
                const bool found = q.recordCount() > 0;
                q.close();
                q.clear();
                q.add(found ? board::kSheetChipUpdate : board::kSheetChipInsert);
                static const int texts[] = {7, 3, 4, 5, 6, 16, 8, 18, 19};
                for (int p = 0; p < 9; ++p)
                    q.paramByName(u"P%1"_s.arg(p + 1)).setText(asText(sheetText(texts[p])));
                q.paramByName(u"P10"_s).setValue(qlonglong(0));
                static const int wholes[] = {22, 25, 26, 23, 24};
                for (int p = 0; p < 5; ++p)
                    q.paramByName(u"P%1"_s.arg(p + 11))
                        .setValue(qlonglong(numbers.whole(sheetText(wholes[p]), where(wholes[p]))));
                q.paramByName(u"P16"_s).setText(asText(sheetText(20)));
                q.paramByName(u"P17"_s).setValue(numbers.decimal(sheetText(9), kWonJunk, where(9)));
                for (int p = 0; p < 6; ++p)
                    q.paramByName(u"P%1"_s.arg(p + 18))
                        .setValue(numbers.decimal(sheetText(10 + p), kPriceJunk, where(10 + p)));
                if (found)
                    q.paramByName(u"N1"_s).setText(code);
                q.execSql();
                Logging(q, QString());
                // The new stock is P11, the whole number from column V. The movement recorded is
                // that value minus the stored one.
                const double newStock = q.paramByName(u"P11"_s).value().toDouble();
                stock::recordChange(dm, stock::StockKind::Chip, code, {}, storedStock, newStock, stock::kReasonSheet,
                                    sheetReference);
                // Later rows with the same code then take this value as their stored stock.
                stocks.wrote(code, newStock);
                tx.commit();
                ++written;
            }
            showProgress(m_window->ui()->advProgressBar, xl.recNo() + 1, false);
            xl.next();
        }
    } catch (const Error& e) {
        // The message counts only committed chips, since the failing chip's transaction was never
        // committed.
        failure = failureText(codeWhere, code, conflictReasonOr(e.nativeCode(), e.message()),
                              u"이 부품은 저장하지 않았습니다. 앞의 %1건은 저장되었습니다."_s.arg(written));
    }
    // The scope ends, the query closes and the workbook is disconnected before the error is
    // rethrown. The guard therefore reports to an idle page.
    busy.reset();
    q.close();
    disconnectWorkbook();
    if (!failure.isEmpty())
        throw Error(failure);
    if (stopped)
        Dialogs::message(m_window, kStopped + u"\r\n%1건을 저장했습니다."_s.arg(written) + numbers.note());
    else
        Dialogs::message(m_window, kDone + numbers.note());
}

// ---------------------------------------------------------------------------------------------------------------
// Board BOMs from the sheet

void BoardImportPage::ExcelBOMToPBABOM()
{
    if (const QString refusal = bomSheetRefusal(); !refusal.isEmpty()) {
        Dialogs::message(m_window, refusal);
        return;
    }
    BusyControls controls(sheetImportControls());
    TfPBA* window = m_window;
    std::optional<BusyScope> busy(std::in_place, m_window, u"보드 BOM 시트 입력 (PBABOM)"_s, kSheetImportKey,
                                  BusyScope::Input::Exclusive, m_window->ui()->btnStop,
                                  [window] { window->Stop_flg = true; });
    DataModule* dm = startSheetImport();
    // Another user saving the same rows: a few seconds, not the server's 50, for each of them.
    ShortLockWait shortWait(dm);
    SheetReader& xl = *m_xl;
    Query& q = *m_window->fdqUpdate;
    ImportNumbers numbers;
    // The transaction spans a board's delete, its board row and every line up to the next board
    // row.
    std::optional<Transaction> board; // the board being replaced
    QString code;
    QString name;
    int remarkColumn = 0;             // 1-based; 0 when the title row has no "REMARK"
    int boards = 0;
    int skipped = 0;                  // line rows before the first board
    bool stopped = false;
    QString rejected;
    QString failure;
    QString rowWhere;
    QString rowValue;

    // With `changes` false the statement is opened and the result says whether it returned rows.
    // With `changes` true it is executed and logged, and the result is always true.
    const auto run = [&](const QString& statement, const QList<QPair<QString, QVariant>>& values, bool changes) {
        q.close();
        q.clear();
        q.add(statement);
        for (const auto& [param, value] : values)
            bind(q, param, value);
        if (!changes) {
            q.open();
            return q.recordCount() > 0;
        }
        q.execSql();
        Logging(q, QString());
        return true;
    };

    try {
        while (!xl.eof()) {
            keepResponsive();
            if (m_window->Stop_flg) {
                stopped = true;
                break;
            }
            const QString f2 = sheetText(2);
            const QString f7 = sheetText(7);
            const board::SheetRowKind kind = board::sheetRowKind(f2, f7);
            // The previous board is committed before the next begins, so each board's BOM is
            // replaced in one transaction.
            if (kind == board::SheetRowKind::Board) {
                if (board) {
                    board->commit();
                    board.reset();
                    ++boards;
                }
                code = f2;
                name = sheetText(6);
                rowWhere = where(2);
                rowValue = code;
                // A refused code ends the import. Boards already committed stay, and no later row
                // is read.
                if (board::isRefusedBoardCode(code)) {
                    rejected = kBadBoardCode + u"\r\n"_s + rowWhere + u" \""_s + code + u"\""_s;
                    break;
                }
                board.emplace(dm);
                // The board's lines are deleted by name first. The board row is inserted only when
                // no row of that name is found.
                run(board::kSheetBomDelete, {{u"N1"_s, name}}, true);
                if (!run(board::kSheetBoardSelect, {{u"N1"_s, name}}, false))
                    run(board::kSheetBoardInsert,
                        {{u"P1"_s, code},
                         {u"P2"_s, name},
                         {u"P3"_s, QString()},
                         {u"P4"_s, QString()},
                         {u"P5"_s, true},
                         {u"P6"_s, 0.0},
                         {u"P7"_s, QString()},
                         {u"P8"_s, 0.0},
                         {u"P9"_s, QString()}},
                        true);
                // The title row is the current record here and is passed over by the loop's own
                // next(). The REMARK search stores c + 1 to match sheetText's numbering: a REMARK
                // in field 11 gives 12. When several fields carry REMARK, the last one wins.
                xl.next(); // the title row
                remarkColumn = 0;
                for (int c = 0; c < xl.fieldCount() && !xl.eof(); ++c)
                    if (xl.cell(xl.recNo(), c).toText().toUpper() == u"REMARK"_s)
                        remarkColumn = c + 1;
            } else if (kind == board::SheetRowKind::Line) {
                if (!board) {
                    ++skipped; // no board named yet: such lines belonged to no board
                } else {
                    rowWhere = where(7);
                    rowValue = f7;
                    // P4 is the part from G, P5 the quantity from J as a whole number, P6 the
                    // reference from I, and P7 the remark, or empty when there is no REMARK
                    // column.
                    run(board::kImportBomLineInsert,
                        {{u"P1"_s, code},
                         {u"P2"_s, name},
                         {u"P3"_s, u"PBA"_s},
                         {u"P4"_s, f7},
                         {u"P5"_s, qlonglong(numbers.whole(sheetText(10), where(10)))},
                         {u"P6"_s, sheetText(9)},
                         {u"P7"_s, remarkColumn > 0 ? sheetText(remarkColumn) : QString()}},
                        true);
                }
            }
            showProgress(m_window->ui()->advProgressBar, std::min(xl.recNo() + 1, m_window->ui()->advProgressBar->maximum()), false);
            xl.next();
        }
        // On a normal end the last board is committed here. After a stop it stays open and is
        // rolled back below.
        if (board && !stopped) {
            board->commit();
            board.reset();
            ++boards;
        }
    } catch (const Error& e) {
        // Only the board in progress is rolled back; boards committed before it keep their new
        // BOM.
        board.reset();
        failure = failureText(rowWhere, rowValue, conflictReasonOr(e.nativeCode(), e.message()),
                              boardLabel(code, name) + u"의 BOM은 이전 상태로 두었습니다."_s);
    }
    // True only after a stop with a board open. The error path and the normal end both reset it,
    // and a refused code breaks before a new board begins.
    const bool boardLeftAsItWas = board.has_value();
    board.reset(); // a stop rolls back the board being replaced
    busy.reset();
    q.close();
    disconnectWorkbook();
    // A failing list refresh is told after what happened to the boards, never instead of it.
    QString refreshFailure;
    try {
        // The board list is refreshed in every case, and its failure is added to whatever message
        // follows.
        m_window->BOMListOpen(QString(), board::kOrderByCode);
    } catch (const Error& e) {
        refreshFailure = u"\r\n보드 목록을 다시 읽지 못했습니다: "_s + e.message();
    }
    // Messages go in this order: a failure as an Error, then a refused code, then a stop with its
    // count, then completion.
    if (!failure.isEmpty())
        throw Error(failure + refreshFailure);

    if (!rejected.isEmpty()) {
        Dialogs::message(m_window, rejected + refreshFailure);
        return;
    }
    QString notes = numbers.note() + refreshFailure;
    if (skipped > 0)
        notes += u"\r\n보드 코드 행보다 앞에 있는 BOM 행 %1개는 건너뛰었습니다."_s.arg(skipped);
    if (stopped) {
        QString text = kStopped + u"\r\n보드 %1개의 BOM을 저장했습니다."_s.arg(boards);
        if (boardLeftAsItWas)
            text += u"\r\n"_s + boardLabel(code, name) + u"의 BOM은 이전 상태로 두었습니다."_s;
        Dialogs::message(m_window, text + notes);
        return;
    }
    Dialogs::message(m_window, kDone + notes);
}

// ---------------------------------------------------------------------------------------------------------------
// Pasted chip rows

void BoardImportPage::PBAChipFieldNameInput()
{
    // The two lists are aligned one place apart: pasted title k names database field k + 1.
    m_PBAChipFieldArray = board::chipFieldNames();
    m_PBAChipExcelFieldArray = board::chipExcelTitles();
}

void BoardImportPage::btnChipListInputClick()
{
    PBAChipInputUpdate();
}

void BoardImportPage::PBAChipInputUpdate()
{
    Ui::TfPBA* u = m_window->ui();
    PBAChipFieldNameInput();
    const std::vector<QStringList> lines = parsePasteBlock(u->mmoCopyPaste->toPlainText());
    if (lines.empty())
        return;
    // The first pasted line carries the titles. `first` is the place in the chip titles of the
    // first pasted title, found from the end, and stays 0 when none matches.
    const QStringList& titles = lines[0];
    const qsizetype partNumber = lastTitle(titles, u"Part Number"_s);
    int first = 0;
    for (int k = int(m_PBAChipExcelFieldArray.size()) - 1; k >= 0; --k)
        if (m_PBAChipExcelFieldArray[k] == DeletFirstEndBlack(pasteField(titles, 0))) {
            first = k;
            break;
        }
    // A copy that starts left of column B has an empty first title: its fields would all land one place off.
    const bool emptyFirstTitle = DeletFirstEndBlack(pasteField(titles, 0)).isEmpty();
    // A paste needs a Part Number title, at least three fields and a non-empty first title.
    if (partNumber < 0 || titles.size() < 3 || emptyFirstTitle) {
        Dialogs::message(m_window, kNoChipTitles);
        return;
    }
    BusyControls busy({u->btnChipListInput, u->btnEachBOMInput, u->Button7});
    WaitCursor wait;
    DataModule* dm = DataModule::instance();
    ShortLockWait shortWait(dm);
    Query& q = *dm->fdqBOM;
    ImportNumbers numbers;
    const int lineCount = int(lines.size());
    // Chip lines are read from the fourth pasted line on.
    setProgressRange(3, lineCount - 1);

    // The columns a line fills, from its first pasted field on; the table's own key is never written.
    QStringList columns;
    QList<int> params;
    QList<int> positions;
    // Example: with first = 5, column j = 5 gets P1 and the pasted field 0. The pbaNo column is
    // left out, but the numbering goes on past it, so params follow pasted places and not the
    // column count.
    for (int j = first; j <= 24; ++j) {
        if (m_PBAChipFieldArray[j + 1] == u"pbaNo"_s)
            continue;
        columns << m_PBAChipFieldArray[j + 1];
        params << j - first + 1;
        positions << j;
    }
    // A paste that carries the stock moves it: the stored stocks of the chips ahead are read (and held) a block
    // at a time.
    const qsizetype stockColumn = columns.indexOf(u"pbaStock2"_s);
    stock::StockLookAhead stocks(dm, stock::StockKind::Chip, [&lines, partNumber](int from, int count) {
        QStringList codes;
        for (int r = from; r < std::min(int(lines.size()), from + count); ++r)
            codes << DeletFirstEndBlack(pasteField(lines[size_t(r)], partNumber));
        return codes;
    });
    const QString update = board::pasteChipUpdate(columns, params);
    const QString insert = board::pasteChipInsert(columns, params);

    int written = 0;
    int noPartNumber = 0;
    for (int i = 3; i < lineCount; ++i) {
        const QStringList& line = lines[size_t(i)];
        // The first line with an empty second field ends the paste.
        if (DeletFirstEndBlack(pasteField(line, 1)).isEmpty())
            break;
        const QString code = DeletFirstEndBlack(pasteField(line, partNumber));
        if (code.isEmpty()) {
            // The chip's key: such lines would all write one chip without a part number.
            ++noPartNumber;
            continue;
        }
        try {
            Transaction tx(dm);
            q.close();
            q.clear();
            // The stored stock is read before the write, in the same transaction, and 0 is used
            // when none is known.
            const double storedStock = stockColumn >= 0 ? stocks.before(i, code).value_or(0.0) : 0.0;
            q.add(board::kPasteChipSelect);
            q.paramByName(u"P1"_s).setText(code);
            q.open();
            const bool found = q.recordCount() > 0;
            q.close();
            q.clear();
            q.add(found ? update : insert);
            for (qsizetype k = 0; k < columns.size(); ++k) {
                const int field = params[k] - 1;
                QString value = DeletFirstEndBlack(pasteField(line, field));
                // Number places are cleaned and stored as the shortest text of their absolute
                // value, so a read -3.5 is stored as "3.5". `where` names the line and the title
                // for the zero notes.
                if (isPastedNumberPosition(positions[k])) {
                    const QString where = u"%1번째 행 %2"_s.arg(i + 1).arg(m_PBAChipExcelFieldArray[positions[k]]);
                    value = absoluteText(numbers.decimal(value, kPasteNumberJunk, where));
                }
                q.paramByName(u"P%1"_s.arg(params[k])).setText(asText(value));
            }
            if (found)
                q.paramByName(u"N1"_s).setText(code);
            q.execSql();
            Logging(q, QString());
            if (stockColumn >= 0) {
                // The new stock is read back from the text bound to the pbaStock2 parameter.
                const double newStock = q.paramByName(u"P%1"_s.arg(params[stockColumn])).value().toString().toDouble();
                stock::recordChange(dm, stock::StockKind::Chip, code, {}, storedStock, newStock, stock::kReasonSheet,
                                    u"부품List 넣기"_s);
                stocks.wrote(code, newStock);
            }
            tx.commit();
        } catch (const Error& e) {
            q.close();
            throw Error(failureText(u"%1번째 행 Part Number"_s.arg(i + 1), code,
                                    conflictReasonOr(e.nativeCode(), e.message()),
                                    u"이 부품은 저장하지 않았습니다. 앞의 %1건은 저장되었습니다."_s.arg(written)));
        }
        ++written;
        // Pumped, because this loop otherwise never returns to the event loop.
        showProgress(u->advProgressBar, i, true);
    }
    q.close();
    // A paste with no zeroed numbers and no skipped lines ends without a message.
    if (numbers.zeroCount() > 0 || noPartNumber > 0)
        Dialogs::message(m_window, kDone + numbers.note() +
                                       (noPartNumber > 0 ? u"\r\n"_s + kSkippedEmptyPartNumbers.arg(noPartNumber)
                                                         : QString()));
}

// ---------------------------------------------------------------------------------------------------------------
// One board's pasted BOM

void BoardImportPage::btnEachBOMInputClick()
{
    // At least two pasted lines are required.
    if (parsePasteBlock(m_window->ui()->mmoCopyPaste->toPlainText()).size() <= 1) {
        Dialogs::message(m_window, kPasteFirst);
        return;
    }
    EachBOMInput();
    // The list is refreshed only when EachBOMInput returns without throwing.
    m_window->BOMListOpen(QString(), board::kOrderByCode);
}

void BoardImportPage::EachBOMInput()
{
    Ui::TfPBA* u = m_window->ui();
    const std::vector<QStringList> lines = parsePasteBlock(u->mmoCopyPaste->toPlainText());
    if (lines.empty())
        return;
    const board::PastedBoard paste = board::readPastedBoard(lines);
    const QString code = paste.code;
    const QString name = paste.name;
    if (!code.contains(u"QA"_s)) {
        Dialogs::message(m_window, kNoBoardCode);
        return;
    }
    if (name.isEmpty()) {
        Dialogs::message(m_window, kNoBoardName);
        return;
    }
    // What the import deletes (every line of the board name) against what it would write.
    const auto changes = [&]() -> std::vector<BomPair> {
        // With missing titles no comparison is offered; the first missing title is reported
        // instead.
        if (!paste.missingTitles.isEmpty()) {
            Dialogs::message(m_window, board::missingTitleMessage(paste.missingTitles.first()));
            return {};
        }
        return {{storedBoardBomByName(code, name),
                 board::pastedBoardSide(paste, u"붙여넣은 BOM "_s + boardLabel(code, name))}};
    };
    if (!confirmBomReplace(m_window,
                           boardLabel(code, name) + u"이 이미 있으면 BOM을 삭제 후 삽입합니다."_s
                                                    u"\r\n"_s,
                           changes, DialogIcon::Warning))
        return;

    // After a yes, each missing title is reported and nothing is written.
    for (const QString& title : paste.missingTitles)
        Dialogs::message(m_window, board::missingTitleMessage(title));
    if (!paste.missingTitles.isEmpty())
        return;

    BusyControls busy({u->btnChipListInput, u->btnEachBOMInput, u->Button7});
    WaitCursor wait;
    DataModule* dm = DataModule::instance();
    Query& q = *dm->fdqBOM;
    ImportNumbers numbers;
    const auto exec = [&](const QString& statement, const QList<QPair<QString, QVariant>>& values) {
        q.close();
        q.clear();
        q.add(statement);
        for (const auto& [param, value] : values)
            bind(q, param, value);
        q.execSql();
        Logging(q, QString());
    };

    QString rowWhere = boardLabel(code, name);
    QString rowValue = code;
    const int noPartNumber = paste.noPartNumber;
    try {
        ShortLockWait shortWait(dm);
        // The whole board is one transaction: its lines and board row are deleted by name, the
        // board row inserted, then each line. A failure leaves the previous BOM.
        Transaction tx(dm);
        exec(board::kPasteBomDelete, {{u"N1"_s, name}});
        exec(board::kPasteBoardDelete, {{u"N1"_s, name}});
        // P5 is 1 and P6 is 0, with P8 bound as NULL.
        exec(board::kPasteBoardInsert, {{u"P1"_s, QString()},
                                        {u"P2"_s, code},
                                        {u"P3"_s, name},
                                        {u"P4"_s, QString()},
                                        {u"P5"_s, 1},
                                        {u"P6"_s, 0},
                                        {u"P7"_s, QString()},
                                        {u"P8"_s, QVariant()}, // an empty price is no number: NULL
                                        {u"P9"_s, QString()}});
        const int lineCount = int(lines.size());
        // Progress runs from the third pasted line to the last; each line's own index moves it.
        setProgressRange(2, lineCount - 1);
        for (const board::PastedBoardLine& line : paste.lines) {
            rowWhere = u"%1번째 행 Part Number"_s.arg(line.index + 1);
            rowValue = line.partNumber;
            exec(board::kImportBomLineInsert,
                 {{u"P1"_s, code},
                  {u"P2"_s, name},
                  {u"P3"_s, line.type},
                  {u"P4"_s, line.partNumber},
                  {u"P5"_s, qlonglong(numbers.whole(line.quantity, u"%1번째 행 Q'TY"_s.arg(line.index + 1)))},
                  {u"P6"_s, line.reference},
                  {u"P7"_s, line.remark}});
            showProgress(u->advProgressBar, line.index, true);
        }
        tx.commit();
    } catch (const Error& e) {
        q.close();
        throw Error(failureText(rowWhere, rowValue, e.message(),
                                boardLabel(code, name) + u"의 BOM은 이전 상태로 두었습니다."_s));
    }
    q.close();
    if (numbers.zeroCount() > 0 || noPartNumber > 0)
        Dialogs::message(m_window, kDone + numbers.note() +
                                       (noPartNumber > 0 ? u"\r\n"_s + kSkippedEmptyPartNumbers.arg(noPartNumber)
                                                         : QString()));
}

void BoardImportPage::Button7Click()
{
    // Only the memo is emptied; nothing stored is touched.
    m_window->ui()->mmoCopyPaste->clear();
}

} // namespace tarn
