/*
 * Lists the issue requests of the board or product window in a grid, filtered by asker, person,
 * date range and completion, and writes edited rows back through the base page's save helpers. The
 * constructor shapes the toolbar and grid by host, runs each button through guarded and pairs grid
 * columns with the statement parameters P1 to P13. BulChulSearch reloads the grid from FDQCombo
 * and keeps each row's key and raw values with setStoredRow. checkRow validates a row and
 * astgBulChulRequestApply writes it; both are handed to saveRows for ticked rows, a completion
 * tick, search-panel picks and pasted lines. On the board window a floating panel reads pasted
 * Part Number and QTY lines, looks each up in the chip list, adds ticked rows and saves them.
 */
#include "requests/IssueRequestPage.h"

#include "grid/PanelDrag.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "grid/GridConventions.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Formats.h"
#include "platform/Guard.h"
#include "requests/GridExport.h"
#include "settings/WindowSettings.h"
#include "requests/PastedRequests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarn::requests {

namespace {

const QString kAskApply = u" 체크된 목록을 적용하겠습니까?\r\n"_s;
const QString kAskDelete = u" 체크된 목록을 삭제하겠습니까?\r\n"_s;
// Written into column 2 of the row that appendTotalsRow adds below the data.
const QString kTotalsMarker = u"합  계"_s;

// Returns the text with every backslash removed; only the product window's columns 2 to 4 go
// through it when a search loads them.
QString noBackslash(QString text)
{
    return text.remove(QLatin1Char('\\'));
}

} // namespace

// Column indices of the request fields for each host. A -1 marks a field the product grid has no
// column for, and callers test `>= 0` before using it, as they do for the issued amount. The last
// value equals the number of header titles: 18 on the board and 17 on the product window.
IssueColumns issueColumns(Host host)
{
    if (host == Host::Board)
        return {5, 2, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    return {1, 2, 6, -1, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17};
}

// Builds the toolbar, grid shape, parameter mapping and connections for one host. Only the board
// window gets the tick counter, the notice label and the paste panel.
IssueRequestPage::IssueRequestPage(Host host, bool* windowSortFlag, SearchPanelLink link, QWidget* floatArea,
                                   QAbstractButton* pasteOpen, QWidget* parent)
    : RequestPage(host, windowSortFlag, std::move(link), parent), m_cols(issueColumns(host)),
      m_sql(issueStatements(host))
{
    const bool board = host == Host::Board;
    // Requested, issued and returned amounts are never negative.
    for (int c : {m_cols.quantity, m_cols.issued, m_cols.returnQuantity})
        if (c >= 0)
            setNumberRule(c, kQuantity);
    // On the product window m_checkCount stays null, and every later update to the counter is
    // skipped for it.
    if (board) {
        m_checkCount = new QLabel(u"체크수"_s, this);
        m_checkCount->setObjectName(u"lbeBulChulCheckCnt"_s);
    }
    addCheckToggle(board ? u"SpeedButton8"_s : u"btnBulChulCheck"_s, m_checkCount);
    if (board)
        toolbar()->addWidget(m_checkCount);
    QPushButton* input = addButton(u"btnBulChulInput"_s, board ? u"신규입력( 검색창)"_s : u"추가"_s,
                                   u"30개까지 신규 입력 가능"_s);
    QPushButton* apply = addButton(u"btnBulChulApply"_s, u"체크 적용"_s, u"체크된 항목 신규 입력"_s);
    QPushButton* del = addButton(u"btnBulChulDel"_s, u"체크 삭제"_s);
    m_asker = addFilterEdit(u"cbbBulChulAsker"_s, u"신청인"_s);
    m_requested = addFilterEdit(u"cbbBulChulRequested"_s, u"불출담당"_s);
    addDateRange(u"dtpBulChulFrom"_s, u"dtpBulChulTo"_s, m_from, m_to);
    m_completed = addCompletionCombo(u"cbbBulChulCompleted"_s);
    QPushButton* search = addButton(u"btnBulChulSearch"_s, u"검색"_s);
    QPushButton* excel = addButton(board ? u"btnBulChulExcelSave"_s : u"btnBulChul"_s, u"엑셀저장"_s);
    addHistoryButton(u"btnBulChulHistory"_s, m_sql.table, u"bulNo"_s, u"불출요청"_s, m_cols.code);
    if (board) {
        auto* notice = new QLabel(u"    PBA불출은 기구BOM에서 처리하세요."_s, this);
        notice->setObjectName(u"Label1"_s);
        toolbar()->addWidget(notice);
    }
    endToolbar();

    StringGrid* g = grid();
    g->setObjectName(u"astgBulChulRequest"_s);
    g->setColCount(m_cols.count);
    if (board)
        useBoardIssueLook(*g);
    setExtraBoxColumns({m_cols.complete});
    // Each entry pairs a statement parameter with the grid column it is read from and the stored
    // field it fills. P13 is added only where the grid has an issued column, matching the
    // conditional bind in astgBulChulRequestApply.
    std::vector<UpdateColumn> updated = {
        {u"P1"_s, m_cols.code, u"bulCode"_s},           {u"P2"_s, m_cols.name, u"bulName"_s},
        {u"P3"_s, m_cols.quantity, u"bulQtn"_s},        {u"P4"_s, m_cols.date, u"bulDate"_s},
        {u"P5"_s, m_cols.dueDate, u"bulDueDate"_s},     {u"P6"_s, m_cols.doneDate, u"bulDoneDate"_s},
        {u"P7"_s, m_cols.asker, u"bulAskPerson"_s},     {u"P8"_s, m_cols.person, u"bulReqPerson"_s},
        {u"P9"_s, m_cols.complete, u"bulComplete"_s},   {u"P10"_s, m_cols.returnQuantity, u"bulReturnQtn"_s},
        {u"P11"_s, m_cols.returnDate, u"bulReturnDate"_s}, {u"P12"_s, m_cols.remark, u"bulRemark"_s}};
    if (m_cols.issued >= 0)
        updated.push_back({u"P13"_s, m_cols.issued, u"bulBulChulQtn"_s});
    setUpdateColumns(std::move(updated));
    // Columns shown from the master and never saved from the cell (the name is stored, but the list shows the
    // master's): an edit there would look saved and be gone at the next search.
    g->setReadOnlyColumns(board ? QList<int>{1, 2, 3, 4, 6} : QList<int>{2, 3, 4, 5});
    // Starts with the header row alone; every search reshapes the grid to its result.
    astgBulChulRequestSetting(1);

    // Every button runs its member handler inside guarded, so an error thrown there is handled by
    // the page instead of leaving the signal.
    auto on = [this](QAbstractButton* b, void (IssueRequestPage::*fn)()) {
        connect(b, &QAbstractButton::clicked, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
    };
    on(input, &IssueRequestPage::btnBulChulInputClick);
    on(apply, &IssueRequestPage::btnBulChulApplyClick);
    on(del, &IssueRequestPage::btnBulChulDelClick);
    on(search, &IssueRequestPage::searchButton);
    on(excel, &IssueRequestPage::btnBulChulExcelSaveClick);

    // The cursor moves on as soon as Enter has acted: a release can land on a closing cell editor instead.
    connect(g, &StringGrid::enterPressed, this, [this](int col, int row) {
        // Only the key handler is guarded; the move on the next line still happens when it throws.
        guarded([&] { astgBulChulRequestKeyPress(col, row); });
        astgBulChulRequestEnterMove(col, row);
    });
    connect(g, &StringGrid::checkBoxClicked, this, [this](int col, int row, bool checked) {
        guarded([&] { astgBulChulRequestCheckBoxMouseUp(col, row, checked); });
    });
    // The counter's text follows the base page's tick count; it is not connected on the product
    // window, which has no label.
    if (m_checkCount)
        connect(this, &RequestPage::tickCountChanged, m_checkCount,
                [this](int n) { m_checkCount->setText(checkCountText(n)); });

    // The paste panel needs a float area to live in, and pasteOpen only opens it, so without a
    // float area neither is set up.
    if (board && floatArea) {
        buildPastePanel(floatArea);
        if (pasteOpen)
            on(pasteOpen, &IssueRequestPage::Button1Click);
    }
}

// Each setting is stored under "BulChulRequest". The date keys are "dtpDataFrom" and "dtpDataTo",
// not the edits' object names. The text defaults are the same labels that filter() passes along
// with the typed text.
void IssueRequestPage::bindSettings(WindowSettings& s)
{
    s.bindText(u"BulChulRequest"_s, u"cbbBulChulAsker"_s, m_asker, u"신청인"_s);
    s.bindWrittenDate(u"BulChulRequest"_s, u"dtpDataFrom"_s, m_from);
    s.bindWrittenDate(u"BulChulRequest"_s, u"dtpDataTo"_s, m_to);
    s.bindText(u"BulChulRequest"_s, u"cbbBulChulRequested"_s, m_requested, u"불출담당"_s);
    s.bindComboText(u"BulChulRequest"_s, u"cbbBulChulCompleted"_s, m_completed, u"전체"_s);
}

// --- grid shape ----------------------------------------------------------------------------------------------

void IssueRequestPage::astgBulChulRequestSetting(int nRowNo)
{
    // Eighteen titles for the board. The product list has seventeen, the last one empty, so its
    // count matches m_cols.count.
    static const QStringList boardHeaders = {
        u"NO"_s,     u"Type"_s,     u"Description"_s, u"Value"_s,   u"Package"_s,  u"Part Number"_s,
        u"Maker"_s,  u"요청수량"_s, u"불출수량"_s,    u"요청일"_s,  u"요청기한"_s, u"불출완료일"_s,
        u"신청인"_s, u"불출담당"_s, u"불출완료"_s,    u"반납수량"_s, u"반납완료일"_s, u"비고"_s};
    static const QStringList productHeaders = {
        u"NO"_s,       u"CODE"_s,   u"품목명"_s,   u"규격"_s,     u"거래처"_s,   u"단위"_s,
        u"불출수량"_s, u"요청일"_s, u"요청기한"_s, u"불출완료일"_s, u"신청인"_s, u"불출담당"_s,
        u"불출완료"_s, u"반납수량"_s, u"반납완료일"_s, u"비고"_s,   QString()};
    StringGrid* g = grid();
    const QStringList& headers = host() == Host::Board ? boardHeaders : productHeaders;
    // nRowNo counts the header row, so 1 leaves no data rows; BulChulSearch passes n + 1 for n
    // records.
    resetRows(nRowNo - 1);
    g->setColCount(m_cols.count);
    for (int c = 0; c < headers.size(); ++c)
        g->setCells(c, 0, headers[c]);
    // Each data row gets a tick box in column 0 for selection and one in the completion column.
    for (int r = 1; r < nRowNo; ++r) {
        g->setAlignment(0, r, Qt::AlignLeft);
        g->addCheckBox(0, r, false);
        g->addCheckBox(m_cols.complete, r, false);
        if (host() == Host::Board)
            for (int c = 2; c <= 6; ++c)
                g->setAlignment(c, r, Qt::AlignLeft);
    }
    if (host() == Host::Product) {
        // Sixteen widths, so the product grid's seventeenth, untitled column keeps its default
        // width.
        static const int widths[] = {60, 80, 150, 200, 100, 30, 50, 80, 80, 80, 80, 80, 80, 80, 80, 200};
        for (int c = 0; c < int(std::size(widths)); ++c)
            g->setColWidth(c, widths[c]);
    }
}

// Sums the requested, issued and returned amounts over every row after the header, then appends
// one row holding the three sums and the marker. Quantities 2.5 and 3 total 5.5, shown as "5.5";
// 1234.5 shows as "1,234.5". Only the board search calls it, where all three columns exist.
void IssueRequestPage::appendTotalsRow()
{
    StringGrid* g = grid();
    double sums[3] = {0, 0, 0};
    const int cols[3] = {m_cols.quantity, m_cols.issued, m_cols.returnQuantity};
    for (int r = 1; r < g->rowCount(); ++r)
        for (int i = 0; i < 3; ++i)
            sums[i] += g->number(cols[i], r);
    const int row = g->addRow();
    g->setCells(2, row, kTotalsMarker);
    for (int i = 0; i < 3; ++i)
        g->setCells(cols[i], row, formatFloat(u"#,##0.###"_s, sums[i]));
}

// --- search --------------------------------------------------------------------------------------------------

RequestFilter IssueRequestPage::filter() const
{
    // The labels after the asker and person texts are the edits' default texts, the same ones
    // bindSettings uses.
    return {m_asker->text(), u"신청인"_s, m_requested->text(), u"불출담당"_s, m_completed->currentText()};
}

void IssueRequestPage::BulChulSearch(const QString& asker, const QString& requested, const QDateTime& fromDate,
                                     const QDateTime& toDate, const QString& completed)
{
    WaitCursor wait;
    const RequestFilter f{asker, u"신청인"_s, requested, u"불출담당"_s, completed};
    Query& q = *DataModule::instance()->FDQCombo;
    q.close();
    q.clear();
    // The statement is rebuilt on every search: the base select, the filter's where part, then
    // ordering by the date column.
    q.add(m_sql.select + requestWhere(m_sql, f) + u" Order BY "_s + m_sql.dateColumn);
    bindRequestFilter(q, f, fromDate, toDate);
    q.open();

    const int n = q.recordCount();
    astgBulChulRequestSetting(n + 1);
    StringGrid* g = grid();
    const bool board = host() == Host::Board;
    const QList<int> dates = {m_cols.date, m_cols.dueDate, m_cols.doneDate, m_cols.returnDate};
    // Result fields past the grid's last column are not shown. Field 0 is the record key: it is
    // kept in loaded and passed to setStoredRow, but never written to a cell.
    const int fields = std::min(q.fieldCount(), g->colCount());
    QVariantList loaded;
    for (int i = 0; i < n; ++i) {
        const int row = i + 1;
        loaded.clear();
        for (int c = 0; c < fields; ++c)
            loaded << q.value(i, c);
        for (int c = 1; c < fields; ++c) {
            const QVariant& v = q.value(i, c);
            QString text;
            // The completion field becomes the tick box state, not text.
            if (c == m_cols.complete) {
                g->setCheckBoxState(c, row, FieldValue(v).asBoolean());
                continue;
            }
            if (dates.contains(c)) {
                // Date cells go through setDateCell; its last argument is true only on the product
                // window.
                setDateCell(c, row, v, !board);
                continue;
            } else if (c == m_cols.quantity || c == m_cols.issued || (board && c == m_cols.returnQuantity)) {
                if (!v.isNull())
                    g->setNumber(c, row, FieldValue(v).asFloat(), board ? u"#,##0.##"_s : u"#,##0.#"_s);
                continue;
            }
            else if (!board && (c == 2 || c == 3 || c == 4))
                text = noBackslash(FieldValue(v).asString());
            else
                text = FieldValue(v).asString();
            g->setCells(c, row, text);
        }
        setStoredRow(row, FieldValue(q.value(i, 0)).asInteger(), loaded);
    }
    q.close();
    // No totals row for an empty result, and none on the product window.
    if (board && n >= 1)
        appendTotalsRow();
    if (m_checkCount)
        m_checkCount->setText(checkCountText(0));
}

void IssueRequestPage::searchButton()
{
    // When the unsaved edits cannot be saved, the search is abandoned and the grid keeps them.
    if (!saveEditsFirst())
        return;
    const RequestFilter f = filter();
    // The range is widened by a day on each side: from-date D1 and to-date D2 are searched as D1
    // minus one day and D2 plus one day at midnight. refresh below passes the two dates unchanged.
    BulChulSearch(f.asker, f.person, m_from->date().startOfDay().addDays(-1), m_to->date().startOfDay().addDays(1),
                  f.completed);
}

void IssueRequestPage::refresh()
{
    const RequestFilter f = filter();
    BulChulSearch(f.asker, f.person, m_from->date().startOfDay(), m_to->date().startOfDay(), f.completed);
}

// The board window searches with the widened range. The product window first saves edits and, only
// if that succeeds, refreshes with the exact dates.
void IssueRequestPage::pageShown()
{
    if (host() == Host::Board)
        searchButton();
    else if (saveEditsFirst())
        refresh();
}

// --- saving --------------------------------------------------------------------------------------------------

RequestPage::RowCheck IssueRequestPage::checkRow(int row) const
{
    // Checks run in a fixed order: an empty code first, then each numeric column the grid has,
    // then each date, then the code's presence in the master. The first failure's message is
    // returned.
    if (grid()->cells(m_cols.code, row).trimmed().isEmpty())
        return rowName(row, m_cols.code) + u": 품목 코드가 비어 있습니다."_s;
    for (int c : {m_cols.quantity, m_cols.issued, m_cols.returnQuantity})
        if (c >= 0)
            if (RowCheck bad = checkNumber(row, c, m_cols.code))
                return bad;
    for (int c : {m_cols.date, m_cols.dueDate, m_cols.doneDate, m_cols.returnDate})
        if (RowCheck bad = checkDate(row, c, m_cols.code))
            return bad;
    return checkInMaster(row, m_cols.code);
}

bool IssueRequestPage::saveEditsFirst()
{
    return saveEditsBeforeRefresh(
        m_cols.code, [this](int row) { return checkRow(row); },
        [this](int row, Query& q) { return astgBulChulRequestApply(row, q); });
}

qint64 IssueRequestPage::astgBulChulRequestApply(int row, Query& q)
{
    StringGrid* g = grid();
    const qint64 key = rowKey(row);
    // The stored record is read and locked through selectOne. A record deleted meanwhile returns
    // kRecordGone without writing anything.
    const StoredRecord stored = lockStoredRecord(q, m_sql.selectOne, row);
    if (stored.gone)
        return kRecordGone;
    const bool exists = stored.exists;
    q.clear();
    // An existing record is updated and a new one inserted. Only the update takes N1, the row's
    // key.
    q.add(exists ? m_sql.update : m_sql.insert);
    q.paramByName(u"P1"_s).setText(g->cells(m_cols.code, row));
    q.paramByName(u"P2"_s).setText(g->cells(m_cols.name, row));
    bindNumberCell(q, u"P3"_s, m_cols.quantity, row);
    bindDateCell(q, u"P4"_s, m_cols.date, row);
    bindDateCell(q, u"P5"_s, m_cols.dueDate, row);
    bindDateCell(q, u"P6"_s, m_cols.doneDate, row);
    q.paramByName(u"P7"_s).setText(g->cells(m_cols.asker, row));
    q.paramByName(u"P8"_s).setText(g->cells(m_cols.person, row));
    // The completion tick box state is bound directly, not as text.
    q.paramByName(u"P9"_s).setValue(g->getCheckBoxState(m_cols.complete, row));
    bindNumberCell(q, u"P10"_s, m_cols.returnQuantity, row);
    bindDateCell(q, u"P11"_s, m_cols.returnDate, row);
    q.paramByName(u"P12"_s).setText(g->cells(m_cols.remark, row));
    if (m_cols.issued >= 0)
        bindNumberCell(q, u"P13"_s, m_cols.issued, row);
    if (exists)
        q.paramByName(u"N1"_s).setValue(key);
    return writeRow(q, row, stored);
}

void IssueRequestPage::saveTicked()
{
    // Saves every ticked row with the same check and writer as single-row saves.
    const SaveResult r = saveRows(
        tickedRows(), [this](int row) { return checkRow(row); }, [this](int row, Query& q) { return astgBulChulRequestApply(row, q); });
    // Rows refused for a bad value keep the user's text on screen to be mended; otherwise the list is read again.
    if (r.refused.isEmpty())
        refresh();
}

void IssueRequestPage::btnBulChulApplyClick()
{
    // Closes an open cell editor first, so its text is part of what gets saved.
    grid()->finishEditing();
    if (!Dialogs::question(window(), kAskApply, DialogIcon::Question))
        return;
    saveTicked();
}

void IssueRequestPage::btnBulChulDelClick()
{
    grid()->finishEditing();
    if (!Dialogs::question(window(), kAskDelete, DialogIcon::Question))
        return;
    // Deleting needs both the question and the password; declining either leaves everything as it
    // was.
    if (!passwordConfirmed())
        return;
    deleteTickedStored(m_sql.remove);
    refresh();
}

void IssueRequestPage::btnBulChulInputClick()
{
    // The new-entry button only opens the search panel through the link, and does nothing when the
    // window gave no opener.
    if (link().open)
        link().open();
}

void IssueRequestPage::btnBulChulExcelSaveClick()
{
    exportGridToXlsx(window(), *grid());
}

// --- keyboard and ticks --------------------------------------------------------------------------------------

void IssueRequestPage::astgBulChulRequestKeyPress(int col, int row)
{
    // Header and totals handling is left to isDataRow. In columns 1 and 2 Enter opens the search
    // panel with the cell's text and changes nothing in the row.
    StringGrid* g = grid();
    if (!isDataRow(row))
        return;
    if (col == 1 || col == 2) {
        if (link().openWithText)
            link().openWithText(g->cells(col, row));
        return;
    }
    if (host() == Host::Board) {
        // Board: typing a requested amount dates the request today and ticks the row for saving.
        if (col == m_cols.quantity) {
            g->setCells(m_cols.date, row, todayText());
            setRowTick(row, true);
        } else if (col == m_cols.issued) {
            // Quantities are not whole numbers: 2.5 issued against 2.5 requested is complete with nothing back.
            // An empty cell counts as before (requested 0, issued −1); a word stops here with the cell's name.
            const double requested = g->numberToSave(m_cols.quantity, row).value_or(0);
            const double issued = g->numberToSave(m_cols.issued, row).value_or(-1);
            setRowTick(row, true);
            // Requested 10 and issued 12 ticks completion and shows 2 in the return column.
            // Requested 3 and issued 2 leaves completion unticked and shows -1.
            g->setCheckBoxState(m_cols.complete, row, issued >= requested);
            g->setNumber(m_cols.returnQuantity, row, issued - requested, u"#,##0.###"_s);
            g->setCells(m_cols.doneDate, row, todayText());
        } else if (col == m_cols.returnQuantity) {
            g->setCells(m_cols.returnDate, row, todayText());
            setRowTick(row, true);
        } else if (col == 16 || col == 17) {
            setRowTick(row, true);
        }
    } else {
        // Product: a new amount sets both the request date and the due date to today.
        if (col == m_cols.quantity) {
            g->setCells(m_cols.date, row, todayText());
            g->setCells(m_cols.dueDate, row, todayText());
            setRowTick(row, true);
        } else if (col == m_cols.returnQuantity) {
            g->setCells(m_cols.returnDate, row, todayText());
            setRowTick(row, true);
        } else if (col == m_cols.remark) {
            setRowTick(row, true);
        }
    }
    // Ticks set above change the count, so the label is refreshed here as well as by
    // tickCountChanged.
    if (m_checkCount)
        m_checkCount->setText(checkCountText(int(tickedRows().size())));
}

// Moves down within the same column, and beeps on the last row instead of wrapping.
void IssueRequestPage::astgBulChulRequestEnterMove(int col, int row)
{
    StringGrid* g = grid();
    if (row + 1 < g->rowCount())
        g->setCurrentCell(col, row + 1);
    else
        QApplication::beep();
}

// Only the completion box of a data row acts. Ticking it stamps today as the done date and
// unticking clears it, and that single row is saved at once.
void IssueRequestPage::astgBulChulRequestCheckBoxMouseUp(int col, int row, bool checked)
{
    if (col != m_cols.complete || !isDataRow(row))
        return;
    grid()->setCells(m_cols.doneDate, row, checked ? todayText() : QString());
    const SaveResult r = saveRows(
        {row}, [this](int r2) { return checkRow(r2); }, [this](int r2, Query& q) { return astgBulChulRequestApply(r2, q); });
    // The list is read again: edits in other ticked rows are saved first or dropped knowingly.
    if (r.refused.isEmpty() && saveEditsFirst())
        refresh();
}

// --- search panel --------------------------------------------------------------------------------------------

void IssueRequestPage::fillFromSearch(int row, int searchRow)
{
    StringGrid* g = grid();
    const StringGrid& s = *link().grid;
    // The set count comes from the link's set-quantity edit, and is 0 when there is no edit or its
    // text is no number.
    const double sets = strToFloatDef(link().setQuantity ? link().setQuantity->text() : QString(), 0);
    if (host() == Host::Board) {
        // Board: search columns 1 to 6 map one-to-one onto grid columns 1 to 6.
        for (int c = 1; c <= 6; ++c)
            g->setCells(c, row, s.cells(c, searchRow));
        fillBoardEntry(row, sets);
    } else {
        // Product: search columns 3 to 7 fill grid columns 1 to 5.
        for (int c = 1; c <= 5; ++c)
            g->setCells(c, row, s.cells(c + 2, searchRow));
        // The quantity per unit as loaded (0.04 stays 0.04 behind its "0" on screen).
        const double q = s.number(8, searchRow);
        // A per-unit amount of 0.04 with 50 sets gives 2. A per-unit amount of zero or less falls
        // back to the set count itself.
        g->setNumber(m_cols.quantity, row, q > 0 ? q * sets : sets, u"#,##0.#"_s);
        g->setCells(m_cols.date, row, todayText());
        g->setCells(m_cols.dueDate, row, todayText());
    }
    setRowTick(row, true);
}

// Fills a new board row's request fields: the amount, an empty issued cell, dates from the link's
// issue edits or today, asker and person from the link's edits, and a return amount of "0".
void IssueRequestPage::fillBoardEntry(int row, double quantity)
{
    StringGrid* g = grid();
    const SearchPanelLink& l = link();
    g->setNumber(m_cols.quantity, row, quantity, u"#,##0.#"_s);
    g->setCells(m_cols.issued, row, QString());
    g->setCells(m_cols.date, row, l.issueFrom ? l.issueFrom->date().toString(u"yyyy-MM-dd"_s) : todayText());
    g->setCells(m_cols.dueDate, row, l.issueTo ? l.issueTo->date().toString(u"yyyy-MM-dd"_s) : todayText());
    g->setCells(m_cols.asker, row, l.issueAsker ? l.issueAsker->text() : QString());
    g->setCells(m_cols.person, row, l.issueRequested ? l.issueRequested->text() : QString());
    g->setCells(m_cols.returnQuantity, row, u"0"_s);
}

// Copies the ticked search results into new rows, then saves every ticked row, including rows
// ticked earlier.
void IssueRequestPage::applySearchRows()
{
    placeCheckedSearchRows([this](int row, int searchRow) { fillFromSearch(row, searchRow); });
    saveTicked();
}

// --- paste import (board window) -------------------------------------------------------------------------------

void IssueRequestPage::buildPastePanel(QWidget* floatArea)
{
    // The panel is a hidden child of floatArea that is dragged by its title bar through PanelDrag.
    // Button1Click shows it and Button2Click hides it.
    auto* panel = new QFrame(floatArea);
    panel->setObjectName(u"pnlExcelBulchul"_s);
    panel->setFrameShape(QFrame::Box);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(2);
    auto* bar = new QFrame(panel);
    bar->setObjectName(u"pnlExcelBulchulTitle"_s);
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setAutoFillBackground(true);
    bar->setCursor(Qt::SizeAllCursor);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 3, 4, 3);
    auto* apply = new QPushButton(u"적용"_s, bar);
    apply->setObjectName(u"Button3"_s);
    m_pasteSets = new QLineEdit(bar);
    m_pasteSets->setObjectName(u"edtExcelSearchSetQtn"_s);
    m_pasteSets->setPlaceholderText(u"셋트수량"_s);
    m_pasteSets->setMaximumWidth(80);
    // Accepts digits only, so the set count is empty or a whole number.
    m_pasteSets->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d*"_s), m_pasteSets));
    auto* hint = new QLabel(u"Part Number와 QTY가 있어야 합니다."_s, bar);
    auto* close = new QPushButton(u"닫기"_s, bar);
    close->setObjectName(u"Button2"_s);
    row->addWidget(apply);
    row->addWidget(m_pasteSets);
    row->addWidget(hint);
    row->addStretch(1);
    row->addWidget(close);
    column->addWidget(bar);
    m_pasteMemo = new QPlainTextEdit(panel);
    m_pasteMemo->setObjectName(u"mmoExcelBulChul"_s);
    m_pasteMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    column->addWidget(m_pasteMemo, 1);
    panel->setGeometry(200, 120, 700, 450);
    panel->hide();
    auto* drag = new PanelDrag(panel);
    drag->addTitle(bar);
    m_pastePanel = panel;

    connect(apply, &QPushButton::clicked, this, [this] { guarded([&] { Button3Click(); }); });
    connect(close, &QPushButton::clicked, this, [this] { guarded([&] { Button2Click(); }); });
}

// Every opening starts from an empty memo.
void IssueRequestPage::Button1Click()
{
    if (!m_pastePanel)
        return;
    m_pasteMemo->clear();
    m_pastePanel->show();
    m_pastePanel->raise();
    m_pasteMemo->setFocus();
}

void IssueRequestPage::Button2Click()
{
    if (!m_pastePanel)
        return;
    m_pasteMemo->clear();
    m_pastePanel->hide();
}

void IssueRequestPage::Button3Click()
{
    // Refuses to act while the page is hidden, because it adds rows to this page's grid.
    if (!isVisible()) {
        Dialogs::message(window(), u"불출요청서 창에서만 사용할 수 있습니다."_s);
        return;
    }
    const PastedRequests block = readPastedRequests(m_pasteMemo->toPlainText());
    // Without a header line naming Part Number and QTY nothing is read.
    if (!block.headerFound) {
        Dialogs::message(window(), u"Part Number나 QTY가 없습니다."_s);
        return;
    }
    // The link's set-quantity edit takes the same text, so later search-panel picks use the pasted
    // set count.
    if (link().setQuantity)
        link().setQuantity->setText(m_pasteSets->text());
    // An empty field means one set.
    const double sets = m_pasteSets->text().isEmpty() ? 1.0 : strToFloatDef(m_pasteSets->text(), 1.0);

    WaitCursor wait;
    grid()->finishEditing();
    StringGrid* search = link().grid;
    Query& q = *DataModule::instance()->fdqSearch;
    QStringList notFound;
    // Each pasted line runs its own chip search by part number. Every matching record becomes a
    // new ticked row, so a part number with two matches adds two rows. A line with QTY 4 and 3
    // sets asks for 12.
    for (const PastedRequestLine& line : block.lines) {
        q.close();
        q.clear();
        q.add(pastedChipSearchStatement());
        q.paramByName(u"P1"_s).setText(line.partNumber);
        q.open();
        // The search grid also shows each line's results, with the pasted quantity text.
        if (search)
            fillPastedSearchGrid(*search, q, line.quantityText);
        if (q.recordCount() == 0)
            notFound << line.partNumber;
        for (int i = 0; i < q.recordCount(); ++i) {
            const int row = newEntryRow();
            StringGrid* g = grid();
            for (int c = 1; c <= 6; ++c)
                g->setCells(c, row, FieldValue(q.value(i, c)).asString());
            fillBoardEntry(row, line.quantity * sets);
            setRowTick(row, true);
        }
    }
    q.close();

    QStringList notes;
    if (block.skippedEmpty > 0)
        notes << u"Part Number가 비어 있는 줄 "_s + QString::number(block.skippedEmpty) + u"개는 건너뛰었습니다."_s;
    for (const QString& bad : block.badQuantities)
        notes << bad;
    if (!notFound.isEmpty())
        notes << u"칩 목록에 없는 Part Number: "_s + notFound.join(u", "_s);

    if (block.stoppedAtEmptyLine) {
        // The rows read so far stay in the grid, unsaved, with both panels open.
        if (!notes.isEmpty())
            Dialogs::message(window(), notes.join(u"\r\n"_s));
        return;
    }
    // Saves all ticked rows, not only the pasted ones, and only after every line has been read.
    // The notes are shown after the save attempt.
    const SaveResult r = saveRows(
        tickedRows(), [this](int row) { return checkRow(row); }, [this](int row, Query& q2) { return astgBulChulRequestApply(row, q2); });
    if (!notes.isEmpty())
        Dialogs::message(window(), notes.join(u"\r\n"_s));
    // When a row is refused, the grid, memo and panel stay as they are for mending.
    if (!r.refused.isEmpty())
        return;
    // On success the list is reloaded, the memo cleared, the paste panel hidden and the search
    // panel hidden through the link.
    refresh();
    m_pasteMemo->clear();
    m_pastePanel->hide();
    if (link().hide)
        link().hide();
}

} // namespace tarn::requests
