/*
 * Implements the stock-in and stock-out worksheet page. Rows enter the grid from the summed BOM
 * lines of selected products, from ticked search-panel rows, from a typed item code or from a
 * scan. Each row is first filled by showStock and then recomputed by showBooking from the value
 * kept behind each cell, and the layout of every row comes from m_cols, which is chosen per
 * window. Saving goes through btnCheckApplyClick: it checks the ticked rows, recomputes them,
 * asks, and then writes them in one transaction with one savepoint per row through astgIpGoApply,
 * which reads the m_applyReference that the save has just set.
 */
#include "requests/StockPage.h"

#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/StockMoves.h"
#include "data/SaveConflicts.h"
#include "grid/GridConventions.h"
#include "grid/StringGrid.h"
#include "grid/StringGridModel.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Formats.h"
#include "platform/Guard.h"
#include "requests/GridExport.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarn::requests {

namespace {

// Display pictures: money and final quantities to one decimal, stock written by a save to three,
// and the per-set quantity without grouping.
const QString kAmountPicture = u"#,##0.#"_s;
const QString kSavedPicture = u"#,##0.###"_s;
const QString kPerSetPicture = u"#0.###"_s;
const QString kAskApply = u" 체크된 목록을 화면과 같이 조정하겠습니까?\r\n"_s;
const QString kAskDelete = u"체크된 항목을 삭제 하겠습니까? "_s;
const QString kNotFound = u"검색이 안되거나 1개 이상이 검색되었습니다. 코드를 정확히 입력하세요"_s;
const QString kHint =
    u"    품목코드나 품목명을 입력한 후 엔터키를 입력하면 검색창이 나옵니다. 입고수량을 입력하고 엔터키를 "
    u"입력하면 DB에 자동 저장됩니다."_s;
// Row count of a fresh worksheet with the header row included, as astgIpGoSetting counts it.
constexpr int kEmptyRows = 30;

// Takes the text by value, so only the returned copy loses its backslashes; names, specs and
// vendors pass through here before they are shown.
QString noBackslash(QString text)
{
    return text.remove(QLatin1Char('\\'));
}

// A cell text that came from the database, with the exact number behind it.
void putText(StringGrid& g, int col, int row, const QString& text, double value)
{
    g.setCells(col, row, text);
    // number() reads this value later, so a rounded text such as "11.3" still computes as the
    // stored 11.25.
    g.stringModel()->setCellValue(col, row, value);
}

// A list of rows for a message box: the first ones and how many more, so that a long worksheet still fits.
QString rowList(const QStringList& lines)
{
    // With 25 lines the box shows the first 20 and then "… 외 5개 행".
    constexpr int kShown = 20;
    if (lines.size() <= kShown)
        return lines.join(u"\r\n"_s);
    return lines.mid(0, kShown).join(u"\r\n"_s) + u"\r\n… 외 "_s + QString::number(lines.size() - kShown) + u"개 행"_s;
}

bool differs(double a, double b)
{
    // The tolerance is relative to the larger magnitude but never below 1e-9 absolute: 1000
    // against 1000.0000001 differ by 1e-7, under the threshold 1e-6, so they count as equal.
    return std::abs(a - b) > 1e-9 * std::max(1.0, std::max(std::abs(a), std::abs(b)));
}

} // namespace

StockColumns stockColumns(Host host)
{
    // The product worksheet has 14 columns, with column 0 holding the row number; count is the
    // last field.
    if (host == Host::Product)
        return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    // No unit column: every later column one to the left.
    return {1, 2, 3, -1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
}

StockPage::StockPage(Host host, Movement movement, bool* windowSortFlag, SearchPanelLink link, QWidget* parent)
    : RequestPage(host, windowSortFlag, std::move(link), parent), m_movement(movement), m_cols(stockColumns(host)),
      m_sql(stockStatements(host))
{
    // Object names are built from the tab word, for example "btnIpGoCheckDel" on the stock-in
    // page.
    const bool in = movement == Movement::In;
    const QString tab = in ? u"IpGo"_s : u"ChulGo"_s;
    addCheckToggle(in ? u"btnIpGoUnCheck"_s : u"btnChulGoCheck"_s);
    QPushButton* del = addButton(u"btn"_s + tab + u"CheckDel"_s, u"선택삭제"_s);
    m_setQuantity = addFilterEdit(u"edt"_s + tab + u"SetQtn"_s, u"셋트수량"_s);
    // Only digits can be typed, so a set count is never negative or fractional; an empty box is
    // still accepted.
    m_setQuantity->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), m_setQuantity));
    QPushButton* sets = addButton(u"btn"_s + tab + u"SetQtn"_s, u"세트입력"_s);
    QPushButton* apply = addButton(u"btn"_s + tab + u"CheckApply"_s, u"체크적용"_s);
    QPushButton* clear = addButton(u"btn"_s + tab + u"QtnClear"_s, u"입력수량삭제"_s);
    QPushButton* add = addButton(u"btn"_s + tab + u"ItemAdd"_s, u"아이템추가"_s);
    QPushButton* allClear = addButton(u"btn"_s + tab + u"AllClear"_s, u"전체내용삭제"_s);
    QPushButton* excel = addButton(u"btn"_s + tab + u"ExcelSave"_s, u"엑셀저장"_s);
    auto* hint = new QLabel(kHint, toolbar()->parentWidget());
    hint->setObjectName(in ? u"Label9"_s : u"Label4"_s);
    toolbar()->addWidget(hint);
    endToolbar();

    grid()->setObjectName(in ? u"astgIpGo"_s : u"astgChulGo"_s);
    // The stock shown and what is computed from it are never written as they are (the database books the
    // movement onto its own stock): typing into them would only look saved.
    grid()->setReadOnlyColumns({m_cols.stock, m_cols.result, m_cols.amount, m_cols.value});
    // The grid is shaped first because astgIpGoSetting sets the column count; the width lists have
    // 14 and 13 entries, matching m_cols.count for each window.
    astgIpGoSetting(kEmptyRows);
    // Until the window's settings file says otherwise.
    static const QList<int> productWidths = {40, 100, 200, 150, 40, 60, 100, 70, 70, 70, 70, 80, 90, 80};
    static const QList<int> boardWidths = {40, 150, 80, 150, 60, 100, 70, 70, 70, 70, 80, 90, 80};
    const QList<int>& widths = host == Host::Product ? productWidths : boardWidths;
    for (int c = 0; c < m_cols.count; ++c)
        grid()->setColWidth(c, widths[c]);

    // Every button handler runs inside guarded, so an Error thrown by a handler such as
    // btnCheckApplyClick reaches guarded and not the event loop.
    auto on = [this](QAbstractButton* b, void (StockPage::*fn)()) {
        connect(b, &QAbstractButton::clicked, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
    };
    on(del, &StockPage::btnCheckDelClick);
    on(sets, &StockPage::btnSetQtnClick);
    on(apply, &StockPage::btnCheckApplyClick);
    on(clear, &StockPage::btnQtnClearClick);
    on(add, &StockPage::btnItemAddClick);
    on(allClear, &StockPage::btnAllClearClick);
    on(excel, &StockPage::btnExcelSaveClick);
    // Enter in the set-quantity box does the same as the "세트입력" button.
    connect(m_setQuantity, &QLineEdit::returnPressed, this, [this] { guarded([&] { btnSetQtnClick(); }); });
    connect(grid(), &StringGrid::enterPressed, this,
            [this](int col, int row) { guarded([&] { astgIpChulGoKeyPress(col, row); }); });

    if (host == Host::Board) {
        // The board window keeps the worksheets without showing them: rows reach them only through the search
        // panel.
        setObjectName(in ? u"pnlIpGo"_s : u"pnlCulGo"_s);
        hide();
    }
}

QString StockPage::word() const
{
    return m_movement == Movement::In ? u"입고"_s : u"출고"_s;
}

void StockPage::astgIpGoSetting(int rows)
{
    // The product list gives 2+6+6 = 14 headers and the board list 2+5+6 = 13, one for each column
    // that setColCount creates below.
    const QString t = word();
    QStringList headers = {u"No"_s, u"품목코드"_s};
    if (host() == Host::Product)
        headers << u"품목명"_s << u"규격"_s << u"단위"_s << u"소요수량"_s << u"거래처"_s << u"구매단가"_s;
    else
        headers << u"종류"_s << u"규격"_s << u"소요수량"_s << u"거래처"_s << u"입고가"_s;
    headers << u"현재고량"_s << t + u"수량"_s << u"최종수량"_s << t + u"금액"_s << u"보유금액"_s << u"자재위치"_s;

    StringGrid* g = grid();
    // Any rows value of 1 or less leaves only the header row.
    resetRows(std::max(rows, 1) - 1);
    g->setColCount(m_cols.count);
    for (int c = 0; c < m_cols.count; ++c)
        g->setCells(c, 0, headers[c]);
    for (int r = 1; r < g->rowCount(); ++r)
        numberRow(*g, r, false);
}

void StockPage::pageShown()
{
    // The product window starts each visit with an empty worksheet; the board window's hidden page keeps its rows.
    if (host() == Host::Product)
        astgIpGoSetting(kEmptyRows);
}

// --- loading ---------------------------------------------------------------------------------------------------

void StockPage::IpChulGoMultiBOMOpen(const QStringList& codes, const QStringList& names)
{
    // The wait cursor lasts until the function returns, including the early return.
    WaitCursor wait;
    // Commits an open cell editor before its row is replaced.
    grid()->finishEditing();
    // A code without a matching name, or a name without a code, is ignored.
    const int products = int(std::min(codes.size(), names.size()));
    const QString statement = stockBomStatement(m_sql, products);
    if (statement.isEmpty()) {
        // Nothing selected: an empty worksheet rather than a statement without conditions.
        astgIpGoSetting(1);
        return;
    }
    // The shared combo query is closed and cleared so that no earlier statement or parameter
    // remains.
    Query& q = *DataModule::instance()->FDQCombo;
    q.close();
    q.clear();
    q.add(statement);
    // Parameters are numbered from 1: three products bind N1…N3 and P1…P3.
    for (int i = 0; i < products; ++i) {
        q.paramByName(u"N"_s + QString::number(i + 1)).setText(codes[i]);
        q.paramByName(u"P"_s + QString::number(i + 1)).setText(names[i]);
    }
    q.open();

    const int n = q.recordCount();
    if (m_progress) {
        m_progress->setMinimum(0);
        // With no records the range is 0…0.
        m_progress->setMaximum(std::max(n - 1, 0));
    }
    // The header row plus one row per record.
    astgIpGoSetting(n + 1);
    StringGrid& g = *grid();
    const bool product = host() == Host::Product;
    // Field indexes are looked up once; the board statement names its columns 종류 and 제조사 and has
    // no unit, so fUnit stays -1 there.
    const int fCode = q.fieldIndex(u"품목코드"_s);
    const int fName = q.fieldIndex(product ? u"품목명"_s : u"종류"_s);
    const int fSpec = q.fieldIndex(u"규격"_s);
    const int fUnit = product ? q.fieldIndex(u"단위"_s) : -1;
    const int fQty = q.fieldIndex(u"수량"_s);
    const int fVendor = q.fieldIndex(product ? u"거래처"_s : u"제조사"_s);
    const int fPrice = q.fieldIndex(u"입고가"_s);
    const int fStock = q.fieldIndex(u"재고"_s);
    for (int i = 0; i < n; ++i) {
        // Row 0 is the header, so record i goes to row i+1.
        const int row = i + 1;
        auto text = [&](int f) { return FieldValue(q.value(i, f)).asString(); };
        g.setCells(m_cols.code, row, text(fCode));
        g.setCells(m_cols.name, row, noBackslash(text(fName)));
        g.setCells(m_cols.spec, row, noBackslash(text(fSpec)));
        if (fUnit >= 0)
            g.setCells(m_cols.unit, row, text(fUnit));
        g.setNumber(m_cols.perSet, row, FieldValue(q.value(i, fQty)).asFloat(), kPerSetPicture);
        g.setCells(m_cols.vendor, row, noBackslash(text(fVendor)));
        const QString price = text(fPrice);
        // The price text is kept as the database gave it; its value is parsed separately so that
        // showStock can multiply it.
        putText(g, m_cols.price, row, price, cellToFloat(price));
        // Must follow the price: showStock computes 보유금액 from the price already in the row.
        showStock(row, text(fStock), FieldValue(q.value(i, fStock)).asFloat());
    }
    q.close();
    // The bar's range ends at the last record; a position past it would be ignored, so it stops there full.
    if (m_progress)
        m_progress->setValue(std::min(n, m_progress->maximum()));
}

void StockPage::showStock(int row, const QString& stockText, double stock)
{
    StringGrid& g = *grid();
    putText(g, m_cols.stock, row, stockText, stock);
    g.setNumber(m_cols.booked, row, 0, u"0"_s);
    putText(g, m_cols.result, row, stockText, stock);
    g.setNumber(m_cols.amount, row, 0, u"0"_s);
    // Example: price 500 and stock 12 give 6,000 in the held-value column.
    g.setNumber(m_cols.value, row, g.number(m_cols.price, row) * stock, kAmountPicture);
}

void StockPage::applySearchRows()
{
    const StringGrid* s = link().grid;
    // Without a linked search grid nothing is applied.
    if (!s)
        return;
    grid()->finishEditing();
    // The board search grid keeps its boxes in column 0 and the product search grid in column 1;
    // each ticked row is appended through newEntryRow.
    const int box = host() == Host::Board ? 0 : 1;
    for (int r = 1; r < s->rowCount(); ++r)
        if (s->getCheckBoxState(box, r))
            SearchInputIpChulGo(newEntryRow(), r);
}

void StockPage::SearchInputIpChulGo(int row, int searchRow)
{
    const StringGrid& s = *link().grid;
    StringGrid& g = *grid();
    // One copied cell: the worksheet column, the search-grid column, and whether backslashes are
    // stripped.
    struct Copy
    {
        int to, from;
        bool clean;
    };
    const bool product = host() == Host::Product;
    // The search grids of the two windows lay out their columns differently, so each window has
    // its own column map; the board map has no unit.
    const QList<Copy> copies =
        product ? QList<Copy>{{m_cols.code, 3, false},  {m_cols.name, 4, true},   {m_cols.spec, 5, true},
                              {m_cols.unit, 7, false},  {m_cols.vendor, 6, true}, {m_cols.price, 9, false},
                              {m_cols.stock, 11, false}}
                : QList<Copy>{{m_cols.code, 5, false},  {m_cols.name, 2, true},   {m_cols.spec, 3, true},
                              {m_cols.vendor, 6, true}, {m_cols.price, 7, false}, {m_cols.stock, 10, false}};
    for (const Copy& c : copies)
        g.setCells(c.to, row, c.clean ? noBackslash(s.cells(c.from, searchRow)) : s.cells(c.from, searchRow));
    // Only board rows get their location emptied; a product row keeps whatever location it held.
    if (!product)
        g.setCells(m_cols.location, row, QString());
    // The computed columns as a code lookup fills them, so that the row books from its stock and a tick on it
    // never writes an empty result.
    const QString stock = g.cells(m_cols.stock, row);
    showStock(row, stock, cellToFloat(stock));
}

// --- typing --------------------------------------------------------------------------------------------------

std::optional<double> StockPage::numberIn(int col, int row) const
{
    // Empty counts as 0 here; words and non-finite texts ("inf", "1e400") are refused.
    const StringGrid::SavedNumber n = grid()->savedNumber(col, row);
    // ok is false for a word or a non-finite text; an empty value becomes 0.
    if (!n.ok)
        return std::nullopt;
    return n.value.value_or(0.0);
}

RequestPage::RowCheck StockPage::checkBooked(int row) const
{
    // Tests whether a value was obtained, not whether it is non-zero, so a booked 0 passes.
    if (numberIn(m_cols.booked, row))
        return std::nullopt;
    // The message names the row, the booked column's header and the text that was refused.
    return rowName(row, m_cols.code) + u": "_s + grid()->cells(m_cols.booked, 0) + u" \""_s +
           grid()->cells(m_cols.booked, row) + u"\"은(는) 숫자가 아닙니다."_s;
}

void StockPage::showBooking(int row, double booked)
{
    StringGrid& g = *grid();
    const double stock = g.number(m_cols.stock, row);
    const double price = g.number(m_cols.price, row);
    // Example, stock-out: stock 10, price 500 and booked 3 give a movement of -3, a result of 7, a
    // held value of 3,500 and an amount of 1,500.
    const double movement = signedMovement(booked);
    const double result = stock + movement;
    g.setNumber(m_cols.result, row, result, kAmountPicture);
    g.setNumber(m_cols.value, row, price * result, kAmountPicture);
    g.setNumber(m_cols.amount, row, std::abs(movement * price), kAmountPicture);
    // A recomputed row is ticked, so "체크적용" picks it up.
    setRowTick(row, true);
}

void StockPage::astgIpChulGoKeyPress(int col, int row)
{
    StringGrid& g = *grid();
    // The header row and non-data rows are ignored.
    if (!isDataRow(row))
        return;
    if (col == m_cols.booked) {
        if (RowCheck bad = checkBooked(row)) {
            Dialogs::message(window(), *bad);
            return;
        }
        // Safe to dereference because checkBooked has just accepted the cell.
        showBooking(row, *numberIn(m_cols.booked, row));
        return;
    }
    // Only the product window looks codes up; in the board window Enter on a code cell does
    // nothing.
    if (col != m_cols.code || host() != Host::Product)
        return;

    // A query of its own, so the shared combo query is left alone.
    Query q(nullptr, DataModule::instance());
    q.add(m_sql.lookup);
    q.paramByName(u"N1"_s).setText(g.cells(m_cols.code, row));
    q.open();
    // No match, or more than one, leaves the row unchanged.
    if (q.recordCount() != 1) {
        Dialogs::message(window(), kNotFound);
        return;
    }
    auto text = [&](const char* name) { return q.fieldByName(QString::fromUtf8(name)).asString(); };
    g.setCells(m_cols.name, row, noBackslash(text("품목명")));
    g.setCells(m_cols.spec, row, noBackslash(text("규격")));
    g.setCells(m_cols.unit, row, text("단위"));
    // A typed item belongs to no BOM, so its per-set quantity is 0.
    g.setNumber(m_cols.perSet, row, 0, u"0"_s);
    g.setCells(m_cols.vendor, row, noBackslash(text("거래처")));
    const QString price = text("입고가");
    putText(g, m_cols.price, row, price, cellToFloat(price));
    // Again after the price, so that the held value uses the looked-up price.
    showStock(row, text("현재고"), q.fieldByName(u"현재고"_s).asFloat());
    g.setCells(m_cols.location, row, text("위치"));
    setRowTick(row, true);
}

std::variant<double, QString> StockPage::addScanned(const ScannedPart& part, double quantity)
{
    StringGrid& g = *grid();
    g.finishEditing();
    int row = -1;
    // The first data row whose code matches, ignoring case, is the row that receives the scan.
    for (int r = 1; r < g.rowCount() && row < 0; ++r)
        if (isDataRow(r) && g.cells(m_cols.code, r).compare(part.code, Qt::CaseInsensitive) == 0)
            row = r;
    double booked = 0;
    if (row >= 0) {
        // An unreadable booked quantity on the matched row is returned as the refusal text and
        // nothing changes.
        if (RowCheck bad = checkBooked(row))
            return *bad;
        booked = *numberIn(m_cols.booked, row);
    } else {
        // New rows are filled the way a code lookup fills them, with a per-set quantity of 0.
        row = newEntryRow();
        g.setCells(m_cols.code, row, part.code);
        g.setCells(m_cols.name, row, noBackslash(part.name));
        g.setCells(m_cols.spec, row, noBackslash(part.spec));
        if (m_cols.unit >= 0)
            g.setCells(m_cols.unit, row, part.unit);
        g.setNumber(m_cols.perSet, row, 0, u"0"_s);
        g.setCells(m_cols.vendor, row, noBackslash(part.vendor));
        putText(g, m_cols.price, row, part.priceText, part.price);
        showStock(row, part.stockText, part.stock);
        g.setCells(m_cols.location, row, part.location);
    }
    if (!part.location.isEmpty())
        g.setCells(m_cols.location, row, part.location);
    // Example: a row holding 2 and a scan of 3 now holds 5, which is returned.
    booked += quantity;
    g.setNumber(m_cols.booked, row, booked, QString());
    showBooking(row, booked);
    // Moves the cursor to the booked cell of the scanned row.
    g.setCurrentCell(m_cols.booked, row);
    return booked;
}

// --- set entry and clearing ----------------------------------------------------------------------------------

void StockPage::btnSetQtnClick()
{
    StringGrid& g = *grid();
    g.finishEditing();
    const QString typed = m_setQuantity->text().trimmed();
    // An empty box gives -1, which is allowed here; std::max below turns it into 0 sets, so every
    // row books 0.
    const int sets = strToIntDef(typed, -1);
    if (!typed.isEmpty() && sets < 0) {
        Dialogs::message(window(), u"셋트수량 \""_s + typed + u"\"은(는) 숫자가 아닙니다."_s);
        return;
    }
    const bool board = host() == Host::Board;
    QStringList refused;
    for (int r = 1; r < g.rowCount(); ++r) {
        if (!isDataRow(r))
            continue;
        // The board window stops at the first row without a code, while the product window skips
        // such rows and goes on.
        if (g.cells(m_cols.code, r).isEmpty()) {
            if (board)
                break;
            continue;
        }
        // Empty counts as 0 per set; a word, "0,5" or a quantity below 0 is refused for the row.
        const StringGrid::SavedNumber n = g.savedNumber(m_cols.perSet, r, kQuantity);
        if (!n.ok) {
            refused << rowName(r, m_cols.code) + u": "_s + g.cells(m_cols.perSet, 0) + u" \""_s +
                           g.cells(m_cols.perSet, r) + u"\""_s + numberFaultText(n.fault);
            continue;
        }
        const std::optional<double> perSet = n.value.value_or(0.0);
        // The per-set quantity as it stands (2.5 per set is 2.5, in the board window too: its stock column holds
        // fractions, and a whole-number reading would book 0).
        const double booked = std::max(sets, 0) * *perSet;
        g.setNumber(m_cols.booked, r, booked, QString());
        showBooking(r, booked);
    }
    // Refused rows keep their previous booking; every other row has already been booked.
    if (!refused.isEmpty())
        Dialogs::message(window(), u"세트수량을 넣지 않은 행이 있습니다.\r\n"_s + rowList(refused));
}

void StockPage::btnQtnClearClick()
{
    StringGrid& g = *grid();
    g.finishEditing();
    for (int r = 1; r < g.rowCount(); ++r) {
        // Rows without an item stay blank, so that the search panel can still fill them.
        if (!isDataRow(r) || g.cells(m_cols.code, r).isEmpty())
            continue;
        // Puts the row back to its shown stock: result equals stock, nothing booked, and the row
        // unticked.
        const double stock = g.number(m_cols.stock, r);
        g.setNumber(m_cols.booked, r, 0, u"0"_s);
        g.setNumber(m_cols.result, r, stock, kAmountPicture);
        g.setNumber(m_cols.value, r, stock * g.number(m_cols.price, r), kAmountPicture);
        g.setNumber(m_cols.amount, r, 0, u"0"_s);
        setRowTick(r, false);
    }
}

void StockPage::btnAllClearClick()
{
    astgIpGoSetting(kEmptyRows);
}

void StockPage::btnCheckDelClick()
{
    grid()->finishEditing();
    // Either refusal, the question or the password, leaves every row in place.
    if (!Dialogs::question(window(), kAskDelete, DialogIcon::Warning))
        return;
    if (!passwordConfirmed())
        return;
    removeTickedRows();
}

void StockPage::btnItemAddClick()
{
    // Opens the search panel and leaves its grid with only the header row.
    if (link().open)
        link().open();
    if (link().grid)
        link().grid->setRowCount(1);
}

void StockPage::btnExcelSaveClick()
{
    exportGridToXlsx(window(), *grid());
}

// --- writing the stock ---------------------------------------------------------------------------------------

double StockPage::astgIpGoApply(int row, double& written)
{
    StringGrid& g = *grid();
    DataModule* dm = DataModule::instance();
    const QString code = g.cells(m_cols.code, row);
    // Precondition: the booked cell holds a number, as checkBooked has ensured for every row that
    // reaches here.
    const double movement = signedMovement(*numberIn(m_cols.booked, row));

    Query lock(nullptr, dm);
    lock.add(m_sql.lockStock);
    lock.paramByName(u"N1"_s).setText(code);
    lock.open();
    // An item with no stored stock yields NaN; nothing is written and written is left untouched.
    if (lock.recordCount() == 0)
        return std::numeric_limits<double>::quiet_NaN();
    const double stored = FieldValue(lock.value(0, 0)).asFloat();
    // Built from the stored stock, not the shown one: stored 12 plus a stock-in of 5 writes 17,
    // even when the row showed 10.
    written = stored + movement;

    Query q(nullptr, dm);
    // The update statement is added in two parts, then bound with the new stock and the code.
    q.add(m_sql.updateLine1);
    q.add(m_sql.updateLine2);
    q.paramByName(u"P1"_s).setValue(written);
    q.paramByName(u"N1"_s).setText(code);
    q.execSql();
    Logging(q, QString());
    // The history row records the stock before and after, the direction, and the reference shared
    // by this save.
    stock::recordChange(dm, host() == Host::Product ? stock::StockKind::Item : stock::StockKind::Chip, code, {}, stored,
                        written, m_movement == Movement::In ? stock::kReasonIn : stock::kReasonOut, m_applyReference);
    return stored;
}

void StockPage::showSaved(int row, double written)
{
    StringGrid& g = *grid();
    // Saving it again adds nothing.
    g.setNumber(m_cols.stock, row, written, kSavedPicture);
    g.setNumber(m_cols.booked, row, 0, u"0"_s);
    g.setNumber(m_cols.amount, row, 0, u"0"_s);
    g.setNumber(m_cols.result, row, written, kSavedPicture);
    g.setNumber(m_cols.value, row, written * g.number(m_cols.price, row), kAmountPicture);
}

void StockPage::btnCheckApplyClick()
{
    StringGrid& g = *grid();
    g.finishEditing();
    std::vector<int> rows;
    // Only ticked rows with a non-blank code are considered.
    for (int r : tickedRows())
        if (!g.cells(m_cols.code, r).trimmed().isEmpty())
            rows.push_back(r);
    if (rows.empty()) {
        Dialogs::message(window(), u"체크된 항목이 없습니다."_s);
        return;
    }
    QStringList refused;
    std::vector<int> good;
    // Rows with an unreadable booked quantity or an empty result are set aside with a reason; only
    // the good rows are written.
    for (int r : rows) {
        if (RowCheck bad = checkBooked(r))
            refused << *bad;
        else if (g.cells(m_cols.result, r).trimmed().isEmpty())
            refused << rowName(r, m_cols.code) + u": 최종수량이 비어 있습니다."_s;
        else
            good.push_back(r);
    }
    // A quantity typed without Enter has not been worked into its row yet: the question is asked over rows
    // that show what will be written.
    for (int r : good)
        showBooking(r, *numberIn(m_cols.booked, r));
    // Declining leaves the recomputed rows on screen and writes nothing.
    if (!Dialogs::question(window(), kAskApply, DialogIcon::Question))
        return;

    QStringList changed;
    auto tell = [&] {
        if (!changed.isEmpty())
            Dialogs::message(window(), u"다른 곳에서 재고가 바뀐 항목이 있습니다. 저장된 재고"_s
                                           + (m_movement == Movement::In ? u"에 이번 수량을 더해"_s
                                                                         : u"에서 이번 수량을 빼"_s)
                                           + u" 저장했습니다.\r\n"_s + rowList(changed));
        if (!refused.isEmpty())
            Dialogs::message(window(), u"저장하지 않은 행이 있습니다.\r\n"_s + rowList(refused));
    };

    WaitCursor wait;
    DataModule* dm = DataModule::instance();
    // The short lock wait is held for the whole save.
    ShortLockWait shortWait(dm);
    // One transaction for the rows, their change-log rows written many to a statement before the commit. Each row
    // begins at a savepoint: a row that fails (an item another user holds past the short wait, a refused write)
    // is taken back alone and the rows before it are committed, as when each row was a transaction of its own.
    ChangeLogBatch logs(dm);
    // Held in an optional so that the transaction can be committed and destroyed early, inside the
    // error path.
    std::optional<Transaction> tx(std::in_place, dm);
    std::vector<std::pair<int, double>> written; // rows written in the open transaction, and their new stock
    // Rows show their saved stock only after the commit succeeds; a failed commit leaves the
    // screen as it was.
    const auto commitWritten = [&] {
        tx->commit();
        tx.reset();
        for (const auto& [r, stock] : written)
            showSaved(r, stock);
    };
    // The rows of one "체크적용" share one reference in the stock history.
    m_applyReference = (m_movement == Movement::In ? u"입고작업 "_s : u"출고작업 "_s)
                       + QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    // What each item's stored stock should be now: the stock shown, until a row of this save wrote the item;
    // two rows of one item then meet the first row's result, which is no change made elsewhere.
    QHash<QString, double> expected;
    for (int r : good) {
        const QString name = rowName(r, m_cols.code);
        const QString code = g.cells(m_cols.code, r);
        // Example: two rows of item A, shown stock 10, stock-in 3 and then 2. The first row writes
        // 13 and records 13 as expected; the second finds 13 stored, so no outside change is
        // reported, and it writes 15.
        const std::optional<double> shown =
            expected.contains(code) ? std::optional<double>(expected.value(code)) : numberIn(m_cols.stock, r);
        double stock = 0;
        double stored = 0;
        try {
            // Every row reuses the same savepoint name.
            dm->savepoint(u"stockRow"_s);
            stored = astgIpGoApply(r, stock);
        } catch (const Error& e) {
            // A deadlock, or a server that ends the transaction on a lock time-out, leaves no savepoint: then the
            // rows before it went with it.
            bool kept = false;
            // If the rollback fails, kept stays false, nothing is committed and the count reported
            // is 0.
            try {
                dm->rollbackToSavepoint(u"stockRow"_s);
                kept = true;
            } catch (const Error&) {
            }
            int saved = 0;
            if (kept) {
                try {
                    commitWritten();
                    // Stays 0 when this commit throws.
                    saved = int(written.size());
                } catch (const Error&) {
                }
            }
            tx.reset();
            // Outside changes and refusals collected so far are shown before the error is thrown.
            tell();
            const QString reason = isLockConflict(e.nativeCode())
                                       ? u"다른 사용자가 같은 품목을 저장하고 있습니다. 잠시 후 다시 시도하세요."_s
                                       : conflictReasonOr(e.nativeCode(), e.message());
            throw Error(name + u"의 재고를 저장하지 못했습니다.\r\n"_s + reason + u"\r\n앞의 "_s +
                            QString::number(saved) + u"개 행은 저장되었고, 이 행부터는 저장되지 않았습니다."_s,
                        e.nativeCode());
        }
        // A row whose item is not stored is refused and left off the written list, and the loop
        // goes on.
        if (std::isnan(stored)) {
            refused << name + u": 품목이 데이터베이스에 없습니다."_s;
            continue;
        }
        written.emplace_back(r, stock);
        expected.insert(code, stock);
        // A shown stock that could not be read, or one that differs from the stored stock, is
        // reported; the row is written either way.
        if (!shown || differs(*shown, stored))
            changed << name + u": 화면의 현재고 "_s + formatFloat(kSavedPicture, shown.value_or(0)) +
                           u", 저장된 재고 "_s + formatFloat(kSavedPicture, stored) + u" → "_s +
                           formatFloat(kSavedPicture, stock);
    }
    try {
        commitWritten();
    } catch (const Error& e) {
        // Nothing was committed, and no row was redrawn because showSaved runs only after a
        // successful commit.
        tx.reset();
        throw Error(u"재고를 저장하지 못했습니다. 아무 행도 저장되지 않았습니다.\r\n"_s +
                        conflictReasonOr(e.nativeCode(), e.message()),
                    e.nativeCode());
    }
    tell();
}

} // namespace tarn::requests
