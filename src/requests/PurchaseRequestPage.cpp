/*
 * The purchase request page of both windows. The constructor builds the toolbar, the filters and
 * the grid, and it declares which columns are saved under which parameters. GuMeaRequestSearch
 * fills the grid from the host's statements. Rows reach the database through
 * astgGuMaeRequestApply, called by saveRows and saveEditsBeforeRefresh after checkRow accepts
 * them. New rows come from the search panel (SearchGuMea) or from the planner
 * (addPlannedRequests), and a row that was placed and then refused is taken out again. Editing a
 * row ticks it, and the tick decides what "체크 적용" saves.
 */
#include "requests/PurchaseRequestPage.h"

#include "data/Session.h"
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

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn::requests {

namespace {

const QString kAskApply = u"체크된 항목을 적용 하겠습니까? "_s;
const QString kAskDelete = u"체크된 항목을 삭제 하겠습니까? "_s;
// Picture for price, quantity and amount cells: thousands separators and at most one decimal
// shown, while the exact value stays behind the text.
const QString kPicture = u"#,##0.#"_s;

// Removes every backslash; used only for the product window's columns 2 to 4 when a search fills
// them.
QString noBackslash(QString text)
{
    return text.remove(QLatin1Char('\\'));
}

// A price or quantity as stored (0 when not a number), kept exact behind its formatted text. The ERP keeps
// prices as texts with thousands separators ("1,500"): read as the search panel reads them.
double listNumber(const QVariant& v)
{
    return cellToFloat(FieldValue(v).asString());
}

} // namespace

// By the headers, the product window has 발주수량 in column 6 and 단가 in column 7, and the board window
// has them the other way round. Only the product window has a second remark column (-1 in the
// board window). The last value equals the header count: 18 or 16.
PurchaseColumns purchaseColumns(Host host)
{
    if (host == Host::Product)
        return {1, 2, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18};
    return {1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1, 16};
}

PurchaseRequestPage::PurchaseRequestPage(Host host, bool* windowSortFlag, SearchPanelLink link, QWidget* parent)
    : RequestPage(host, windowSortFlag, std::move(link), parent), m_cols(purchaseColumns(host)),
      m_sql(purchaseStatements(host))
{
    const bool board = host == Host::Board;
    // An order is never negative; a chip request holds whole pieces (its column is a whole-number one).
    setNumberRule(m_cols.quantity, board ? kWholeQuantity : kQuantity);
    // The tick-all toggle and the toolbar panel take different object names in each host.
    addCheckToggle(board ? u"SpeedButton7"_s : u"btnGuMeaCheck"_s);
    QPushButton* input = addButton(u"btnGuMeaInput"_s, board ? u"신규입력( 검색창)"_s : u"추가"_s,
                                   u"30개까지 신규 입력 가능"_s);
    QPushButton* apply = addButton(u"btnGuMeaApply"_s, u"체크 적용"_s, u"체크된 항목 신규 입력"_s);
    QPushButton* del = addButton(u"btnGuMaeDel"_s, u"체크 삭제"_s);
    m_asker = addFilterEdit(u"cbbGuMeaAsker"_s, u"요청인"_s);
    m_requested = addFilterEdit(u"cbbGuMeaRequested"_s, u"구매담당"_s);
    addDateRange(u"dtpFrom"_s, u"dtpTo"_s, m_from, m_to);
    m_completed = addCompletionCombo(u"cbbGuMeaCompleted"_s);
    m_byDate = new QRadioButton(u"신청일기준"_s, this);
    m_byDate->setObjectName(u"rdbDate"_s);
    m_byDate->setChecked(true);
    m_byDueDate = new QRadioButton(u"요청일기준"_s, this);
    m_byDueDate->setObjectName(u"rdbDueDate"_s);
    toolbar()->addWidget(m_byDate);
    toolbar()->addWidget(m_byDueDate);
    QPushButton* search = addButton(u"btnGuMeaSearch"_s, u"검색"_s);
    QPushButton* excel = addButton(u"btnGuMeaExcelSave"_s, u"엑셀저장"_s);
    // The history button reads the change log of the host's table, keyed by buyNo, for the row's
    // code column.
    addHistoryButton(u"btnGuMeaHistory"_s, m_sql.table, u"buyNo"_s, u"구매요청"_s, m_cols.code);
    endToolbar();
    toolbar()->parentWidget()->setObjectName(board ? u"Panel18"_s : u"pnlGuMeaToolbar"_s);

    StringGrid* g = grid();
    g->setObjectName(u"astgGuMaeRequest"_s);
    // The completion column gets tick boxes of its own, besides the row tick in column 0.
    setExtraBoxColumns({m_cols.complete});
    // Each parameter name is bound to the same column in astgGuMaeRequestApply. P11 exists only in
    // a host with a second remark column.
    std::vector<UpdateColumn> updated = {
        {u"P1"_s, m_cols.code, u"buyCode"_s},         {u"P2"_s, m_cols.name, u"buyName"_s},
        {u"P3"_s, m_cols.quantity, u"buyQtn"_s},      {u"P4"_s, m_cols.date, u"buyDate"_s},
        {u"P5"_s, m_cols.dueDate, u"buyDueDate"_s},   {u"P6"_s, m_cols.doneDate, u"buyDoneDate"_s},
        {u"P7"_s, m_cols.asker, u"buyAskPerson"_s},   {u"P8"_s, m_cols.buyer, u"buyGuMeaPerson"_s},
        {u"P9"_s, m_cols.complete, u"buyComplete"_s}, {u"P10"_s, m_cols.remark, u"buyRemark"_s}};
    if (m_cols.remark2 >= 0)
        updated.push_back({u"P11"_s, m_cols.remark2, u"buyRemark2"_s});
    setUpdateColumns(std::move(updated));
    // Columns shown from the master or computed, never saved from the cell: an edit there (a price typed in)
    // would look saved and be gone at the next search.
    g->setReadOnlyColumns(board ? QList<int>{2, 3, 4, 5, m_cols.price, m_cols.amount}
                                : QList<int>{2, 3, 4, 5, m_cols.price, m_cols.amount, 17});
    // nRowNo 1 means the header row and no data rows.
    astgGuMaeRequestSetting(1);

    // Every toolbar handler runs inside guarded, as do the grid handlers below.
    auto on = [this](QAbstractButton* b, void (PurchaseRequestPage::*fn)()) {
        connect(b, &QAbstractButton::clicked, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
    };
    on(input, &PurchaseRequestPage::btnGuMeaInputClick);
    on(apply, &PurchaseRequestPage::btnGuMeaApplyClick);
    on(del, &PurchaseRequestPage::btnGuMaeDelClick);
    on(search, &PurchaseRequestPage::searchButton);
    on(excel, &PurchaseRequestPage::btnGuMeaExcelSaveClick);
    connect(g, &StringGrid::enterPressed, this,
            [this](int col, int row) { guarded([&] { astgGuMaeRequestKeyPress(col, row); }); });
    // Any change typed into a row ticks it, so that "체크 적용" saves every row the user touched.
    connect(g, &StringGrid::cellEdited, this, [this](int, int row) { setRowTick(row, true); });
    connect(g, &StringGrid::checkBoxClicked, this, [this](int col, int row, bool checked) {
        guarded([&] { astgGuMaeRequestCheckBoxMouseUp(col, row, checked); });
    });

    if (board)
        setObjectName(u"pnlGuMeaRequest"_s);
}

void PurchaseRequestPage::bindSettings(WindowSettings& s)
{
    s.bindText(u"GuMaeRequest"_s, u"cbbGuMeaAsker"_s, m_asker, u"요청인"_s);
    s.bindWrittenDate(u"GuMaeRequest"_s, u"dtpDataFrom"_s, m_from);
    s.bindWrittenDate(u"GuMaeRequest"_s, u"dtpDataTo"_s, m_to);
    s.bindText(u"GuMaeRequest"_s, u"cbbGuMeaRequested"_s, m_requested, u"구매담당"_s);
    s.bindComboText(u"GuMaeRequest"_s, u"cbbGuMeaCompleted"_s, m_completed, u"전체"_s);
}

void PurchaseRequestPage::astgGuMaeRequestSetting(int nRowNo)
{
    static const QStringList productHeaders = {
        u"NO"_s,       u"CODE"_s,     u"품목명"_s,   u"규격"_s,     u"거래처"_s,   u"단위"_s,
        u"발주수량"_s, u"단가"_s,     u"발주금액"_s, u"신청일"_s,   u"입고요청일"_s, u"입고완료일"_s,
        u"신청인"_s,   u"구매담당"_s, u"불출완료"_s, u"비고"_s,     u"비고2"_s,    u"현재고"_s};
    static const QStringList boardHeaders = {
        u"NO"_s,     u"Part Number"_s, u"종류"_s,     u"규격"_s,     u"제조사"_s,   u"pakage"_s,
        u"단가"_s,   u"발주수량"_s,    u"발주금액"_s, u"신청일"_s,   u"입고요청일"_s, u"입고완료일"_s,
        u"신청인"_s, u"구매담당"_s,    u"불출완료"_s, u"비고"_s};
    static const QList<int> productWidths = {40, 80, 150, 200, 100, 30, 60, 60, 80, 80, 80, 80, 80, 80, 50, 200, 100, 60};
    static const QList<int> boardWidths = {40, 150, 80, 200, 100, 60, 60, 60, 80, 80, 80, 80, 80, 80, 50, 300};
    const bool product = host() == Host::Product;
    const QStringList& headers = product ? productHeaders : boardHeaders;
    const QList<int>& widths = product ? productWidths : boardWidths;
    StringGrid* g = grid();
    // nRowNo counts the header, so nRowNo - 1 data rows are reset below row 0.
    resetRows(nRowNo - 1);
    g->setColCount(m_cols.count);
    // Each host's header list and width list have as many entries as its column count.
    for (int c = 0; c < headers.size(); ++c) {
        g->setCells(c, 0, headers[c]);
        g->setColWidth(c, widths[c]);
    }
    // Data rows are 1 to nRowNo - 1. Each gets an unticked row box in column 0 and an unticked
    // completion box.
    for (int r = 1; r < nRowNo; ++r) {
        g->setAlignment(0, r, Qt::AlignLeft);
        g->addCheckBox(0, r, false);
        g->addCheckBox(m_cols.complete, r, false);
    }
}

RequestFilter PurchaseRequestPage::filter() const
{
    return {m_asker->text(), u"요청인"_s, m_requested->text(), u"구매담당"_s, m_completed->currentText()};
}

void PurchaseRequestPage::GuMeaRequestSearch(const QString& asker, const QString& requested,
                                             const QDateTime& fromDate, const QDateTime& toDate,
                                             const QString& completed)
{
    WaitCursor wait;
    const RequestFilter f{asker, u"요청인"_s, requested, u"구매담당"_s, completed};
    // The shared FDQCombo query is closed and cleared before its statement is replaced.
    Query& q = *DataModule::instance()->FDQCombo;
    q.close();
    q.clear();
    // The radio buttons choose ordering by request date or by due date. With neither checked the
    // list is left unordered.
    QString order;
    if (m_byDate->isChecked())
        order = u" Order BY "_s + m_sql.dateColumn;
    else if (m_byDueDate->isChecked())
        order = u" Order BY "_s + m_sql.dueDateColumn;
    q.add(m_sql.select + requestWhere(m_sql, f) + order);
    bindRequestFilter(q, f, fromDate, toDate);
    q.open();

    const bool product = host() == Host::Product;
    // Field i of the statement goes to grid column fieldCol[i].
    static const QList<int> productFields = {0, 1, 2, 3, 4, 5, 7, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    static const QList<int> boardFields = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15};
    const QList<int>& fieldCol = product ? productFields : boardFields;
    const int n = q.recordCount();
    astgGuMaeRequestSetting(n + 1);
    StringGrid* g = grid();
    // Fields beyond the mapping are ignored, and a shorter statement does not index past its
    // fields.
    const int fields = std::min(int(fieldCol.size()), q.fieldCount());
    QVariantList loaded;
    for (int i = 0; i < n; ++i) {
        const int row = i + 1;
        // The loaded values of each row are handed to setStoredRow with the row's key.
        loaded = QVariantList(g->colCount());
        for (int field = 1; field < fields; ++field) {
            const int c = fieldCol[field];
            const QVariant& v = q.value(i, field);
            // The guard keeps a mapped column beyond the grid's count from writing outside the
            // list.
            if (c < loaded.size())
                loaded[c] = v;
            if (c == m_cols.complete)
                g->setCheckBoxState(c, row, FieldValue(v).asBoolean());
            else if (c == m_cols.price || c == m_cols.quantity)
                g->setNumber(c, row, listNumber(v), kPicture);
            else if (c == m_cols.date || c == m_cols.dueDate || c == m_cols.doneDate)
                setDateCell(c, row, v, c == m_cols.doneDate);
            else if (product && (c == 2 || c == 3 || c == 4))
                g->setCells(c, row, noBackslash(FieldValue(v).asString()));
            else
                g->setCells(c, row, FieldValue(v).asString());
        }
        // Fields 6 and 7 are price and quantity in either host, so their product is the amount;
        // for example "1,500" × 3 gives 4,500.
        const double amount =
            listNumber(q.value(i, 6)) * listNumber(q.value(i, 7));
        g->setCells(m_cols.amount, row, formatFloat(kPicture, amount));
        setStoredRow(row, FieldValue(q.value(i, 0)).asInteger(), loaded);
    }
    q.close();
}

void PurchaseRequestPage::searchButton()
{
    if (!saveEditsFirst())
        return;
    const RequestFilter f = filter();
    // Only the search button widens the product window's range, by one day on each side: a 5th to
    // 10th filter searches the 4th to the 11th. refresh() uses the exact dates.
    QDateTime from = m_from->date().startOfDay(), to = m_to->date().startOfDay();
    if (host() == Host::Product) {
        from = from.addDays(-1);
        to = to.addDays(1);
    }
    GuMeaRequestSearch(f.asker, f.person, from, to, f.completed);
}

void PurchaseRequestPage::refresh()
{
    const RequestFilter f = filter();
    GuMeaRequestSearch(f.asker, f.person, m_from->date().startOfDay(), m_to->date().startOfDay(), f.completed);
}

void PurchaseRequestPage::pageShown()
{
    // The board window shows its page too: the build planner and the search panel write chip purchase requests,
    // and what is written must be seen, completed and deleted somewhere.
    if (saveEditsFirst())
        refresh();
}

RequestPage::RowCheck PurchaseRequestPage::checkRow(int row) const
{
    // Checks run in this order and the first failure is returned: empty code, quantity not a
    // number, each of the three dates, then a code not found in the master.
    if (grid()->cells(m_cols.code, row).trimmed().isEmpty())
        return rowName(row, m_cols.code) + u": 품목 코드가 비어 있습니다."_s;
    if (RowCheck bad = checkNumber(row, m_cols.quantity, m_cols.code))
        return bad;
    for (int c : {m_cols.date, m_cols.dueDate, m_cols.doneDate})
        if (RowCheck bad = checkDate(row, c, m_cols.code))
            return bad;
    return checkInMaster(row, m_cols.code);
}

bool PurchaseRequestPage::saveEditsFirst()
{
    return saveEditsBeforeRefresh(
        m_cols.code, [this](int row) { return checkRow(row); },
        [this](int row, Query& q) { return astgGuMaeRequestApply(row, q); });
}

// The stored record is read and locked first. If it has vanished since the search, nothing is
// written. Otherwise an existing record is updated under key N1 and a new one is inserted.
qint64 PurchaseRequestPage::astgGuMaeRequestApply(int row, Query& q)
{
    StringGrid* g = grid();
    const qint64 key = rowKey(row);
    const StoredRecord stored = lockStoredRecord(q, m_sql.selectOne, row);
    if (stored.gone)
        return kRecordGone;
    const bool exists = stored.exists;
    q.clear();
    q.add(exists ? m_sql.update : m_sql.insert);
    q.paramByName(u"P1"_s).setText(g->cells(m_cols.code, row));
    q.paramByName(u"P2"_s).setText(g->cells(m_cols.name, row));
    bindNumberCell(q, u"P3"_s, m_cols.quantity, row);
    bindDateCell(q, u"P4"_s, m_cols.date, row);
    bindDateCell(q, u"P5"_s, m_cols.dueDate, row);
    bindDateCell(q, u"P6"_s, m_cols.doneDate, row);
    q.paramByName(u"P7"_s).setText(g->cells(m_cols.asker, row));
    q.paramByName(u"P8"_s).setText(g->cells(m_cols.buyer, row));
    // The completion box is bound as its state, not as cell text.
    q.paramByName(u"P9"_s).setValue(g->getCheckBoxState(m_cols.complete, row));
    q.paramByName(u"P10"_s).setText(g->cells(m_cols.remark, row));
    if (m_cols.remark2 >= 0)
        q.paramByName(u"P11"_s).setText(g->cells(m_cols.remark2, row));
    if (exists)
        q.paramByName(u"N1"_s).setValue(key);
    return writeRow(q, row, stored);
}

RequestPage::SaveResult PurchaseRequestPage::saveTicked()
{
    return saveRows(
        tickedRows(), [this](int row) { return checkRow(row); }, [this](int row, Query& q) { return astgGuMaeRequestApply(row, q); });
}

void PurchaseRequestPage::btnGuMeaApplyClick()
{
    grid()->finishEditing();
    // finishEditing puts the text still being typed into the grid, so the save sees it.
    if (!Dialogs::question(window(), kAskApply, DialogIcon::Warning))
        return;
    saveTicked();
}

void PurchaseRequestPage::btnGuMaeDelClick()
{
    grid()->finishEditing();
    if (!Dialogs::question(window(), kAskDelete, DialogIcon::Warning))
        return;
    // Deleting needs both the answer and the password. Stored records are deleted in the database
    // before the ticked rows leave the grid.
    if (!passwordConfirmed())
        return;
    deleteTickedStored(m_sql.remove);
    removeTickedRows();
}

void PurchaseRequestPage::btnGuMeaInputClick()
{
    // The search panel opens only when the window gave the link an opener.
    if (link().open)
        link().open();
}

void PurchaseRequestPage::btnGuMeaExcelSaveClick()
{
    exportGridToXlsx(window(), *grid());
}

void PurchaseRequestPage::astgGuMaeRequestKeyPress(int col, int row)
{
    StringGrid* g = grid();
    if (!isDataRow(row))
        return;
    // Enter in the code or name column opens the search panel with that text. Enter in column 7
    // (the price in the product window, the quantity in the board window) recomputes the amount
    // and sets the request date to today.
    if (col == 1 || col == 2) {
        if (link().openWithText)
            link().openWithText(g->cells(col, row));
    } else if (col == 7) {
        // Money in double, from the exact values behind untouched cells: 10,000 × 1,234.56 is 12,345,600.
        const StringGrid::SavedNumber price = g->savedNumber(m_cols.price, row), quantity = g->savedNumber(m_cols.quantity, row);
        if (!price.ok || !quantity.ok)
            throw Error(rowName(row, m_cols.code) + u": 단가와 발주수량은 숫자여야 합니다 (\""_s
                        + g->cells(m_cols.price, row) + u"\", \""_s + g->cells(m_cols.quantity, row) + u"\")."_s);
        const double amount = price.value.value_or(0) * quantity.value.value_or(0);
        g->setNumber(m_cols.amount, row, amount, kPicture);
        g->setCells(m_cols.date, row, todayText());
    }
    // Any Enter on a data row ticks it.
    setRowTick(row, true);
}

void PurchaseRequestPage::astgGuMaeRequestCheckBoxMouseUp(int col, int row, bool checked)
{
    if (col != m_cols.complete || !isDataRow(row))
        return;
    // The completion tick sets the done date to today, or clears it, and then saves this row
    // alone.
    grid()->setCells(m_cols.doneDate, row, checked ? todayText() : QString());
    const SaveResult r = saveRows(
        {row}, [this](int r2) { return checkRow(r2); }, [this](int r2, Query& q) { return astgGuMaeRequestApply(r2, q); });
    // The list is read again: edits in other ticked rows are saved first or dropped knowingly.
    if (r.refused.isEmpty() && saveEditsFirst())
        refresh();
}

void PurchaseRequestPage::SearchGuMea(int row, int searchRow)
{
    StringGrid* g = grid();
    const StringGrid& s = *link().grid;
    // The set count comes from the link's edit; it is 0 when there is no edit or the text is not a
    // number.
    const double sets = strToFloatDef(link().setQuantity ? link().setQuantity->text() : QString(), 0);
    double quantity = 0, price = 0;
    if (host() == Host::Product) {
        // Product window: columns 1 to 5 come from search columns 3 to 7, and the quantity is the
        // per-set quantity times the sets, e.g. 2 × 10 = 20.
        for (int c = 1; c <= 5; ++c)
            g->setCells(c, row, s.cells(c + 2, searchRow));
        g->setCells(m_cols.price, row, s.cells(9, searchRow));
        quantity = s.number(8, searchRow) * sets;
        price = s.number(9, searchRow);
    } else {
        // Board window: from[0] is unused, and columns 1 to 5 come from search columns 5, 2, 3, 6
        // and 12. The quantity is the set count itself.
        static constexpr int from[] = {0, 5, 2, 3, 6, 12};
        for (int c = 1; c <= 5; ++c)
            g->setCells(c, row, s.cells(from[c], searchRow));
        g->setCells(m_cols.price, row, s.cells(7, searchRow));
        quantity = sets;
        price = s.number(7, searchRow);
    }
    // The price cell keeps the search row's text; the quantity and amount keep their exact values behind their
    // rounded texts, so that 0.04 per unit is saved as 0.04, not as the "0" shown.
    g->setNumberText(m_cols.price, row, g->cells(m_cols.price, row), price);
    g->setNumber(m_cols.quantity, row, quantity, kPicture);
    g->setNumber(m_cols.amount, row, quantity * price, kPicture);
    g->setCells(m_cols.date, row, todayText());
    g->setCells(m_cols.dueDate, row, todayText());
    setRowTick(row, true);
}

int PurchaseRequestPage::addPlannedRequests(const std::vector<PlannedRequest>& requests)
{
    StringGrid* g = grid();
    g->finishEditing();
    std::vector<int> rows;
    rows.reserve(requests.size());
    for (const PlannedRequest& r : requests) {
        // Each planned request gets its own new entry row.
        const int row = newEntryRow();
        g->setCells(m_cols.code, row, r.code);
        g->setCells(m_cols.name, row, r.name);
        g->setCells(3, row, r.spec);
        g->setCells(4, row, r.maker);
        g->setCells(5, row, r.unit);
        g->setNumber(m_cols.price, row, r.price, kPicture);
        g->setNumber(m_cols.quantity, row, r.quantity, kPicture);
        g->setCells(m_cols.amount, row, formatFloat(kPicture, r.price * r.quantity));
        g->setCells(m_cols.date, row, todayText());
        g->setCells(m_cols.dueDate, row, todayText());
        // The requester is the session's user id.
        g->setCells(m_cols.asker, row, session::DBID);
        g->setCells(m_cols.remark, row, r.remark);
        setRowTick(row, true);
        rows.push_back(row);
    }
    auto dropRows = [&] {
        // Rows were appended or filled top to bottom: taking them out from the bottom keeps the others' places.
        std::vector<int> sorted = rows;
        std::sort(sorted.rbegin(), sorted.rend());
        for (int row : sorted)
            if (row < g->rowCount() && !g->isStoredRow(row))
                g->removeRow(row);
    };
    SaveResult result;
    try {
        result = saveRows(rows, [this](int row) { return checkRow(row); },
                          [this](int row, Query& q) { return astgGuMaeRequestApply(row, q); });
    } catch (...) {
        dropRows();
        throw;
    }
    // After a partial save, every planned row not yet stored leaves the grid, while saved rows
    // have become stored and stay. The count returned is the number saved.
    if (result.saved != int(rows.size()))
        dropRows();
    return result.saved;
}

void PurchaseRequestPage::applySearchRows()
{
    std::vector<int> placed;
    // The callback runs for each search row placed, recording the grid row it filled.
    placeCheckedSearchRows([this, &placed](int row, int searchRow) {
        SearchGuMea(row, searchRow);
        placed.push_back(row);
    });
    // This saves all ticked rows, including rows ticked before, not only the placed ones.
    const SaveResult result = saveTicked();
    // Placed rows that were refused leave the grid again (as the planner's do): left ticked, the same refusal
    // would come back at every later "적용". The message has named them.
    int dropped = 0;
    std::sort(placed.rbegin(), placed.rend());
    for (int row : placed)
        if (row < grid()->rowCount() && !grid()->isStoredRow(row)) {
            grid()->removeRow(row);
            ++dropped;
        }
    // The list is read again only when every refused row was one of the dropped ones. A refused
    // row still in the grid keeps its edits on screen.
    if (result.refused.size() == dropped)
        refresh();
}

} // namespace tarn::requests
