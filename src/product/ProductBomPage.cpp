/*
 * A Qt page showing one product's header row above an editable bill-of-materials grid, loading
 * from and saving to the database through DataModule. loadSelected fills the header from the last
 * selected product via ProductsOpen2, and fills the grid with the combined BOM of all selected
 * products via ProductsMultiBOMOpen, which also appends a totals row and fills the cost boxes and
 * m_sums. Enter in the header saves the product record, Enter in a BOM cell saves that one field,
 * and the buttons apply or delete the checked lines, each batch inside one transaction. m_sums
 * records which single product the shown totals belong to, and btnJeaRyoInGunBiClick refuses to
 * write them anywhere else. Most methods reuse the shared fdqBOM query, each starting with close,
 * clear and add before setting parameters. The variant decides which tools exist, and the host
 * supplies the window, product list, progress bar and callbacks.
 */
#include "product/ProductBomPage.h"

#include "app/PasswordPrompt.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/SaveConflicts.h"
#include "data/StockMoves.h"
#include "grid/GridConventions.h"
#include "grid/ListEntry.h"
#include "grid/StringGrid.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Formats.h"
#include "platform/Guard.h"
#include "platform/Paths.h"
#include "product/ProductGridFill.h"
#include "product/ProductRecords.h"
#include "product/ProductStatements.h"
#include "product/SelectedProducts.h"
#include "requests/GridExport.h"

#include "ui_ProductBomPage.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tarn {

using namespace product;

namespace {

// Shown wherever an action needs a product and none is chosen.
const QString kNoProduct = u"선택된 제품이 없습니다."_s;

// Builds a product record from the header row; false (after telling the user) when a number cell holds a word.
// Untouched amounts are the exact values loaded (1234.567 shown as "1,234.57" is saved as 1234.567); the stocks
// follow ShownStocks.
bool headerRecord(QWidget* window, const StringGrid& g, ProductRecord& r, ShownStocks& shown)
{
    // Row 0 holds the headings and row 1 the one product, so every value is read from row 1.
    r.code = g.cells(hdrCode, 1);
    r.name = g.cells(hdrName, 1);
    r.type = g.cells(hdrType, 1);
    r.spec = g.cells(hdrSpec, 1);
    r.location = g.cells(hdrLocation, 1);
    r.remark = g.cells(hdrRemark, 1);
    // whole marks the stock cells, which are read as whole numbers. Exactly one of money and count
    // points into r.
    struct Cell
    {
        int col;
        bool whole;
        double* money;
        double* count;
    };
    const Cell cells[] = {{hdrSemiStock, true, nullptr, &r.semiStock}, {hdrStock, true, nullptr, &r.stock},
                          {hdrPrice, false, &r.price, nullptr},        {hdrMaterial, false, &r.material, nullptr},
                          {hdrLabour, false, &r.labour, nullptr}};
    for (const Cell& c : cells) {
        // An empty cell is accepted and stored as 0 through value_or.
        const StringGrid::SavedNumber v = g.savedNumber(c.col, 1, c.whole);
        if (!v.ok) {
            // The message names the column by its heading in row 0.
            Dialogs::message(window, notANumberMessage(g.cells(c.col, 0), 1, g.cells(c.col, 1), v.fault));
            return false;
        }
        if (c.money)
            *c.money = v.value.value_or(0);
        else
            *c.count = v.value.value_or(0);
    }
    r.bomFlag = true;
    // The row key holds the stocks the row was loaded with; astgProductsKeyPress sets it to the
    // stored stocks after each save.
    shown.loaded = g.rowKey(1);
    // A cell that no longer holds a loaded number was typed into.
    shown.semiTyped = !g.hasNumber(hdrSemiStock, 1);
    shown.stockTyped = !g.hasNumber(hdrStock, 1);
    // For example, "[A100] Bolt".
    shown.rowName = u"["_s + r.code + u"] "_s + r.name;
    return true;
}

} // namespace

ProductBomPage::ProductBomPage(const BomPageHost& host, const BomPageVariant& variant, QWidget* parent)
    : QWidget(parent), m_host(host), m_variant(variant), m_ui(std::make_unique<Ui::ProductBomPage>())
{
    m_ui->setupUi(this);
    // The header grid's object name comes from the variant rather than the UI file.
    m_ui->astgProducts->setObjectName(m_variant.headerGridName);

    StringGrid* header = m_ui->astgProducts;
    ProductsGridWidth(*header);
    header->setEditable(true);

    StringGrid* bom = m_ui->stgBOM2;
    bom->setColCount(bomColumnCount);
    bom->setEditable(true);
    bom->setTotalsMarker(kTotalsMarkerColumn, kTotalsMarker);
    // Header sorting is switched on only when the variant uses the product BOM look and the host
    // provides a sort flag.
    if (m_variant.sortAndBoldTotals) {
        useProductBomLook(*bom);
        if (m_host.sortFlag)
            enableHeaderSort(*bom, *m_host.sortFlag);
    }
    // The check button toggles the check boxes in column 0 of the BOM grid.
    m_toggle = new CheckToggle(m_ui->btnBOMCheck, bom, 0);
    m_ui->btnStockExcelFile->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    if (!m_variant.editTools) {
        for (QWidget* absent : std::initializer_list<QWidget*>{m_ui->btnBOMCheck, m_ui->btnBOMItemDel,
                                                               m_ui->btnBOMItemAdd, m_ui->btnBOMApply,
                                                               m_ui->btnStockExcelFile, m_ui->edtStockExcelPath})
            absent->hide();
        // Present but without an action: greyed rather than silently doing nothing.
        m_ui->btnBOMtoExcel->setEnabled(false);
        m_ui->btnExcelStockOpen->setEnabled(false);
    }
    // Runs after the tools are hidden, because connectEvents skips their buttons when the variant
    // has no edit tools.
    connectEvents();
}

ProductBomPage::~ProductBomPage() = default;

std::vector<double>& ProductBomPage::stockList()
{
    // With sharesStockList, clearing or refilling the list here also changes NowStockArray for any
    // other code that reads it.
    return m_variant.sharesStockList ? NowStockArray : m_ownStocks;
}

StringGrid* ProductBomPage::headerGrid() const { return m_ui->astgProducts; }
StringGrid* ProductBomPage::bomGrid() const { return m_ui->stgBOM2; }

void ProductBomPage::connectEvents()
{
    Ui::ProductBomPage* u = m_ui.get();
    // Handlers use the host's window, or this page when the host gives none.
    QWidget* w = m_host.window ? m_host.window : this;
    // Wraps each handler in guard with window w, so every button and Enter handler runs the same
    // way.
    auto on = [this, w](auto* sender, auto signal, void (ProductBomPage::*handler)()) {
        connect(sender, signal, this, [this, w, handler] { guard(w, [&] { (this->*handler)(); }); });
    };
    on(u->btnJeaRyoInGunBi, &QPushButton::clicked, &ProductBomPage::btnJeaRyoInGunBiClick);
    // Enter in the header saves only for variants that ask for it.
    if (m_variant.headerEnterSaves)
        connect(u->astgProducts, &StringGrid::enterPressed, this,
                [this, w](int col, int row) { guard(w, [&] { astgProductsKeyPress(col, row); }); });
    connect(u->stgBOM2, &StringGrid::enterPressed, this,
            [this, w](int col, int row) { guard(w, [&] { stgBOM2KeyPress(col, row); }); });
    if (!m_variant.editTools)
        return;   // the sales window's page: its other buttons have no action
    on(u->btnBOMItemDel, &QPushButton::clicked, &ProductBomPage::btnBOMItemDelClick);
    on(u->btnBOMItemAdd, &QPushButton::clicked, &ProductBomPage::btnBOMItemAddClick);
    on(u->btnBOMApply, &QPushButton::clicked, &ProductBomPage::btnBOMApplyClick);
    on(u->btnBOMtoExcel, &QPushButton::clicked, &ProductBomPage::btnBOMtoExcelClick);
    on(u->btnExcelStockOpen, &QPushButton::clicked, &ProductBomPage::btnExcelStockOpenClick);
    on(u->btnStockExcelFile, &QToolButton::clicked, &ProductBomPage::btnStockExcelFileClick);
}

// ---------------------------------------------------------------------------------------------------------------
// Loads

void ProductBomPage::loadSelected(const QStringList& codes, const QStringList& names)
{
    if (codes.isEmpty()) {
        // A click in an empty part of the list: nothing selected, nothing to load.
        clearHeader();
        clearBomGrid();
        return;
    }
    // The header shows the last selected product. names.value returns an empty name if names is
    // shorter than codes.
    ProductsOpen2(codes.last(), names.value(codes.size() - 1));
    ProductsMultiBOMOpen(codes, names);
}

void ProductBomPage::clearHeader()
{
    StringGrid* g = m_ui->astgProducts;
    // Any open cell editor is ended before the grid is cleared and resized.
    g->finishEditing();
    g->clear();
    ProductsGridWidth(*g);
}

void ProductBomPage::clearBomGrid()
{
    StringGrid* g = m_ui->stgBOM2;
    g->finishEditing();
    g->clear();
    productBomGridWidth(*g, 10);
    // The stock list and the sums are cleared together with the grid they describe.
    stockList().clear();
    clearSums();
}

void ProductBomPage::pageShown()
{
    StringGrid* g = m_ui->stgBOM2;
    g->finishEditing();
    productBomGridWidth(*g, 10);
}

void ProductBomPage::ProductsOpen2(const QString& code, const QString& name)
{
    DataModule* dm = DataModule::instance();
    // Makes sure the connection is open; ProductsOpen2 is the first query of a load.
    dm->ensureOpen();
    Query& q = *dm->fdqBOM;
    q.close();
    q.clear();
    q.add(kProductHeaderSelect);
    q.paramByName(u"P1"_s).setText(code);
    q.paramByName(u"P2"_s).setText(name);
    q.open();
    m_ui->astgProducts->finishEditing();
    writeHeaderRow(*m_ui->astgProducts, q);
}

void ProductBomPage::ProductsMultiBOMOpen(const QStringList& codes, const QStringList& names)
{
    if (codes.isEmpty()) {
        clearBomGrid();
        return;
    }
    WaitCursor wait;
    Query& q = *DataModule::instance()->fdqBOM;
    q.close();
    q.clear();
    // The statement is built for exactly this many products. For 3 codes the parameters are N1..N3
    // for the codes and P1..P3 for the names.
    q.add(multiBomStatement(int(codes.size())));
    for (int k = 1; k <= codes.size(); ++k) {
        q.paramByName(u"N"_s + QString::number(k)).setText(codes.at(k - 1));
        q.paramByName(u"P"_s + QString::number(k)).setText(names.value(k - 1));
    }
    q.open();

    StringGrid* grid = m_ui->stgBOM2;
    grid->finishEditing();
    grid->clear();
    // One grid row per record plus the heading row.
    productBomGridWidth(*grid, q.recordCount() + 1);
    QProgressBar* bar = m_host.progress;
    if (bar)
        bar->setRange(0, std::max(0, q.recordCount() - 1));
    // Every change of the bar's percentage repaints it at once, which cost more than the rows of a short load: the
    // bar moves at most every 50 ms, and always to its end.
    QElapsedTimer sinceShown;
    sinceShown.start();
    const int last = q.recordCount() - 1;
    // i is the record index. The last record always moves the bar, so it ends full.
    const BomTotals totals = writeCombinedBomRows(*grid, q, stockList(), [bar, last, &sinceShown](int i) {
        if (bar && (i == last || sinceShown.elapsed() >= 50)) {
            bar->setValue(i);
            sinceShown.restart();
        }
    });
    // A host without an isShowing callback counts as showing.
    const bool showing = !m_host.isShowing || m_host.isShowing();
    appendBomTotalsRow(*grid, totals, showing);
    if (showing)
        showSums(totals, codes.size() == 1 ? codes.first() : QString(), int(codes.size()));
    else
        clearSums();
}

void ProductBomPage::showSums(const BomTotals& totals, const QString& code, int products)
{
    m_ui->edtJeaRyoBi->setText(moneyText(totals.material));
    m_ui->edtInGunBi->setText(moneyText(totals.labour));
    // m_sums ties the shown totals to their product count and code.
    m_sums = {totals.material, totals.labour, products, code};
}

void ProductBomPage::clearSums()
{
    // Sums of a BOM no longer on screen must not be applied to anything.
    m_ui->edtJeaRyoBi->clear();
    m_ui->edtInGunBi->clear();
    m_sums = {};
}

void ProductBomPage::ProductsBOMOpen(const QString& code, const QString& name)
{
    WaitCursor wait;
    Query& q = *DataModule::instance()->fdqBOM;
    q.close();
    q.clear();
    q.add(kSingleBomSelect);
    q.paramByName(u"N1"_s).setText(code);
    q.paramByName(u"N2"_s).setText(name);
    q.open();

    StringGrid* grid = m_ui->stgBOM2;
    grid->finishEditing();
    grid->clear();
    productBomGridWidth(*grid, q.recordCount() + 1);
    const BomTotals totals = writeSingleBomRows(*grid, q, stockList());
    if (!m_host.isShowing || m_host.isShowing()) {
        // The header's material cell shows material plus labour. For example, 1000 and 250 show as
        // "1,250".
        m_ui->astgProducts->setNumber(hdrMaterial, 1, totals.material + totals.labour, u"#,##0.#"_s);
        // The boxes follow the BOM now on screen: the sums of the load before an edit would be stale.
        showSums(totals, code, 1);
    } else {
        clearSums();
    }
}

void ProductBomPage::reloadSelected()
{
    // Reloads from the global CodeList and NameList, which is the current selection.
    ProductsMultiBOMOpen(product::CodeList, product::NameList);
}

// ---------------------------------------------------------------------------------------------------------------
// Editing

bool ProductBomPage::currentProduct(QString& code, QString& name) const
{
    code = m_ui->astgProducts->cells(hdrCode, 1);
    name = m_ui->astgProducts->cells(hdrName, 1);
    // Either a code or a name is enough to count as a product.
    return !code.isEmpty() || !name.isEmpty();
}

bool ProductBomPage::requireCurrentProduct(QString& code, QString& name)
{
    if (currentProduct(code, name))
        return true;
    Dialogs::message(m_host.window, kNoProduct);
    return false;
}

// Inserts or updates one BOM line, keyed by product code, product name and item code. An existing
// line gets the new type, quantity and remark; otherwise a new line is inserted. It opens no
// transaction of its own; btnBOMApplyClick wraps its calls in one.
void ProductBomPage::astgBOMApply(const QString& code, const QString& name, const QString& type,
                                  const QString& itemCode, double quantity, const QString& remark)
{
    WaitCursor wait;
    Query& q = *DataModule::instance()->fdqBOM;
    q.close();
    q.clear();
    q.add(kBomLineSelect);
    q.paramByName(u"N1"_s).setText(code);
    q.paramByName(u"N2"_s).setText(name);
    q.paramByName(u"N3"_s).setText(itemCode);
    q.open();
    const bool exists = q.recordCount() >= 1;

    q.close();
    q.clear();
    if (exists) {
        q.add(kBomLineUpdate);
        q.paramByName(u"P1"_s).setText(type);
        q.paramByName(u"P2"_s).setValue(quantity);
        q.paramByName(u"P3"_s).setText(remark);
        q.paramByName(u"N1"_s).setText(code);
        q.paramByName(u"N2"_s).setText(name);
        q.paramByName(u"N3"_s).setText(itemCode);
    } else {
        q.add(kBomLineInsert);
        q.paramByName(u"P1"_s).setText(code);
        q.paramByName(u"P2"_s).setText(name);
        q.paramByName(u"P3"_s).setText(type);
        q.paramByName(u"P4"_s).setText(itemCode);
        q.paramByName(u"P5"_s).setValue(quantity);
        q.paramByName(u"P6"_s).setText(remark);
    }
    q.execSql();
    Logging(q, QString());
}

void ProductBomPage::btnBOMApplyClick()
{
    StringGrid* grid = m_ui->stgBOM2;
    grid->finishEditing();
    QString code, name;
    if (!requireCurrentProduct(code, name))
        return;
    if (!Dialogs::question(m_host.window, u" 체크된 목록을 화면과 같이 조정하겠습니까?\r\n"_s, DialogIcon::Question))
        return;

    struct Line
    {
        int row;
        double quantity;
    };
    std::vector<Line> lines;
    // Every checked line's quantity is checked before anything is written, so one bad cell stops
    // the apply with nothing saved.
    for (int r = 1; r < grid->rowCount(); ++r) {
        if (!grid->getCheckBoxState(0, r) || grid->isTotalsRow(r))
            continue;
        // The quantity as loaded (0.0625 shown as "0.063") unless the user typed one.
        const StringGrid::SavedNumber qty = grid->savedNumber(bomQuantity, r);
        if (!qty.ok) {
            Dialogs::message(m_host.window,
                             notANumberMessage(grid->cells(bomQuantity, 0), r, grid->cells(bomQuantity, r), qty.fault));
            return;
        }
        // The row's quantity has already been checked, even though an empty row is skipped.
        if (grid->cells(bomCode, r).isEmpty())
            continue;   // an empty row has no item to save
        lines.push_back({r, qty.value.value_or(0)});
    }
    // All the lines or none: a failure halfway leaves the BOM as it was.
    ShortLockWait shortWait;
    Transaction tx(DataModule::instance());
    for (const Line& l : lines)
        astgBOMApply(code, name, grid->cells(bomType, l.row), grid->cells(bomCode, l.row), l.quantity,
                     grid->cells(bomRemark, l.row));
    tx.commit();
    // Check boxes are cleared only after a successful commit, so a failed apply leaves the lines
    // checked for another try.
    for (const Line& l : lines)
        grid->setCheckBoxState(0, l.row, false);
    // Reloads only this product's BOM, which also refreshes the sums and the header cost.
    ProductsBOMOpen(code, name);
}

void ProductBomPage::stgBOM2KeyPress(int col, int row)
{
    StringGrid* grid = m_ui->stgBOM2;
    // Only data rows are saved, never the heading or the totals row.
    if (row < 1 || row >= grid->rowCount() || grid->isTotalsRow(row))
        return;
    struct Target
    {
        QString field;
        bool ecountItem;
        bool number;   // a number cell: commas removed, words refused
        bool whole;
    };
    // Only the remark targets the BOM line itself, which needs a product. Every other field is
    // stored on the item, keyed by item code alone.
    Target t;
    switch (col) {
    case bomSpec: t = {u"SIZE_DES"_s, true, false, false}; break;
    case bomSupplier: t = {u"CONT2"_s, true, false, false}; break;
    case bomUnit: t = {u"UNIT"_s, true, false, false}; break;
    case bomStock: t = {u"BAL_QTY"_s, true, true, true}; break;
    case bomPrice: t = {u"IN_PRICE"_s, true, true, false}; break;
    case bomRemark: t = {u"bomRemark"_s, false, false, false}; break;
    case bomLocation: t = {u"CHANGGO"_s, true, false, false}; break;
    default: return;
    }
    const QString x = grid->cells(col, row);
    const QString itemCode = grid->cells(bomCode, row);
    if (!Dialogs::question(m_host.window, u"입력한 ["_s + x + u"]으로 변경하겠습니까? "_s, DialogIcon::Warning))
        return;
    // A number cell saves its exact value while untouched, else what was typed; an emptied stock is refused
    // like a word (it would store no stock at all).
    StringGrid::SavedNumber n;
    if (t.number) {
        n = grid->savedNumber(col, row, t.whole);
        // An emptied stock has no value, so it is refused. When the cell was otherwise fine, the
        // message reports it as not a number.
        if (!n.ok || (t.field == u"BAL_QTY"_s && !n.value)) {
            Dialogs::message(m_host.window, notANumberMessage(grid->cells(col, 0), row, x,
                                                              n.ok ? NumberFault::NotANumber : n.fault));
            return;
        }
    }
    QString code, name;
    // The BOM line's product comes from the focused list entry, not from the header row.
    if (!t.ecountItem && !(m_host.list && focusedEntry(*m_host.list, code, name))) {
        Dialogs::message(m_host.window, kNoProduct);
        return;
    }
    if (t.field == u"BAL_QTY"_s) {
        // n.value is present here because an empty stock was refused above.
        saveTypedStock(row, *n.value);
        return;
    }

    WaitCursor wait;
    ShortLockWait shortWait;
    Query& q = *DataModule::instance()->fdqBOM;
    q.close();
    q.clear();
    if (t.ecountItem) {
        q.add(ecountItemUpdateStatement(t.field));
        if (t.number)   // a text column: the number written out in full, or nothing for an emptied price
            q.paramByName(u"P1"_s).setText(n.value ? QString::number(*n.value, 'g', QLocale::FloatingPointShortest)
                                                   : QString());
        else
            q.paramByName(u"P1"_s).setText(x);
        q.paramByName(u"N1"_s).setText(itemCode);
    } else {
        q.add(bomItemUpdateStatement(t.field));
        q.paramByName(u"P1"_s).setText(x);
        q.paramByName(u"N1"_s).setText(itemCode);
        q.paramByName(u"N2"_s).setText(code);
        q.paramByName(u"N3"_s).setText(name);
    }
    q.execSql();
    Logging(q, QString());
    // Reloads every selected product, since the item may appear in several BOMs.
    reloadSelected();
}

void ProductBomPage::saveTypedStock(int row, double typed)
{
    StringGrid* grid = m_ui->stgBOM2;
    const QString itemCode = grid->cells(bomCode, row);
    // A stock is never written back from the screen: untouched, the cell keeps what is stored now (the reload
    // shows it); typed, it is written only while the stored stock is still the one the row was loaded with.
    if (grid->hasNumber(bomStock, row)) {
        reloadSelected();
        return;
    }
    // The stock the row was loaded with; it is compared below with what is stored now.
    const QVariant loaded = grid->rowKey(row);
    // For example, "행 3 (A100)".
    const QString rowName = u"행 "_s + QString::number(row) + u" ("_s + itemCode + u")"_s;
    WaitCursor wait;
    DataModule* dm = DataModule::instance();
    ShortLockWait shortWait(dm);
    Transaction tx(dm);
    Query q(nullptr, dm);
    // FOR UPDATE locks the item row until the transaction ends, so the stock cannot change between
    // the comparison and the update.
    q.add(u"SELECT BAL_QTY FROM ECOUNTItem WHERE PROD_CD = :N1 FOR UPDATE"_s);
    q.paramByName(u"N1"_s).setText(itemCode);
    q.open();
    if (q.recordCount() == 0) {
        tx.rollback();
        Dialogs::message(m_host.window, rowName + u": 품목이 데이터베이스에 없습니다. 저장하지 않았습니다."_s);
        return;
    }
    const QVariant stored = q.value(0, 0);
    // A NULL stock counts as 0.
    const double storedValue = stored.isNull() ? 0.0 : stored.toDouble();
    q.close();
    // A row with no loaded key skips the comparison. For example, a row loaded at 10 that is now
    // stored as 12 is refused.
    if (loaded.isValid() && loaded.toDouble() != storedValue) {
        tx.rollback();
        Dialogs::message(m_host.window, rowName + u": 현재고가 이 행을 읽은 뒤 다른 곳에서 "_s
                                            + formatFloat(u"#,##0.###"_s, loaded.toDouble()) + u"에서 "_s
                                            + formatFloat(u"#,##0.###"_s, storedValue)
                                            + u"(으)로 바뀌었습니다. 다시 읽은 뒤 입력하세요. 저장하지 않았습니다."_s);
        return;
    }
    Query& u = *dm->fdqBOM;
    u.close();
    u.clear();
    u.add(ecountItemUpdateStatement(u"BAL_QTY"_s));
    u.paramByName(u"P1"_s).setValue(typed);
    u.paramByName(u"N1"_s).setText(itemCode);
    u.execSql();
    Logging(u, QString());
    // The change is logged as typed, from the stored value to the new one, before the commit so
    // both are saved together.
    stock::recordChange(dm, stock::StockKind::Item, itemCode, {}, storedValue, typed, stock::kReasonTyped);
    tx.commit();
    reloadSelected();
}

void ProductBomPage::btnBOMItemDelClick()
{
    StringGrid* grid = m_ui->stgBOM2;
    grid->finishEditing();
    QString code, name;
    if (!requireCurrentProduct(code, name))
        return;
    const int current = grid->currentRow();
    // The question names the type of the current row, or nothing when there is no current row,
    // although every checked row is deleted.
    const QString question = u" 선택된 [ "_s + (current >= 1 ? grid->cells(bomType, current) : QString())
                             + u" ] 를 BOM에서 삭제하겠습니까?"_s + u"\r\n"_s + u" (BOM에서 삭제됩니다.)"_s;
    if (!Dialogs::question(m_host.window, question, DialogIcon::Question))
        return;
    // Deleting needs the login password as well as the confirmation.
    if (!confirmLoginPassword(m_host.window, u"로그인 패스워드입력"_s, u"로그인 PW"_s))
        return;

    ShortLockWait shortWait;
    Transaction tx(DataModule::instance());
    Query& q = *DataModule::instance()->fdqBOM;
    // Every checked non-totals row is deleted by item code inside one transaction.
    for (int r = 1; r < grid->rowCount(); ++r) {
        if (!grid->getCheckBoxState(0, r) || grid->isTotalsRow(r))
            continue;
        q.close();
        q.clear();
        q.add(kBomLineDelete);
        q.paramByName(u"N1"_s).setText(code);
        q.paramByName(u"N2"_s).setText(name);
        q.paramByName(u"N3"_s).setText(grid->cells(bomCode, r));
        q.execSql();
        Logging(q, QString());
    }
    tx.commit();
    ProductsBOMOpen(code, name);
}

void ProductBomPage::btnBOMItemAddClick()
{
    // The host may supply no search panel, in which case the button does nothing.
    if (m_host.showSearchPanel)
        m_host.showSearchPanel();
}

void ProductBomPage::astgProductsKeyPress(int col, int row)
{
    // Only row 1 holds a product, and Enter in the number, code or name column does not save.
    if (row != 1 || col == hdrNo || col == hdrCode || col == hdrName)
        return;   // typing a code or a name does not save
    ProductRecord r;
    ShownStocks shown;
    if (!headerRecord(m_host.window, *m_ui->astgProducts, r, shown))
        return;
    if (r.code.isEmpty() && r.name.isEmpty()) {
        Dialogs::message(m_host.window, kNoProduct);
        return;
    }
    // ProductsInput returns the record as stored, which may differ from what was typed in the
    // stock cells.
    const ProductRecord written = ProductsInput(r, &shown);
    // The row shows what is stored now, the stocks included, so that the next Enter starts from them.
    StringGrid* g = m_ui->astgProducts;
    // setNumberText shows the stored stock and keeps its number, so the next Enter treats the cell
    // as untouched.
    g->setNumberText(hdrSemiStock, 1, floatToStr(written.semiStock), written.semiStock);
    g->setNumberText(hdrStock, 1, floatToStr(written.stock), written.stock);
    // The stored stocks become the loaded key that the next save compares against.
    g->setRowKey(1, QVariantList{written.semiStock, written.stock});
}

QString ProductBomPage::costRollUpNeedsOneProduct()
{
    return u"재료비,인건비는 제품을 하나만 선택했을 때 적용할 수 있습니다.\r\n여러 제품의 합계를 한 제품에 넣지 않도록 "
           u"제품 하나만 선택하세요."_s;
}

QString ProductBomPage::costRollUpOtherProduct(const QString& sumsCode, const QString& headerCode)
{
    return u"재료비,인건비 합계는 ["_s + sumsCode + u"] 제품의 BOM에서 계산한 값입니다. 화면 위쪽의 ["_s + headerCode
           + u"] 제품에는 적용하지 않았습니다.\r\n제품을 다시 선택한 뒤 적용하세요."_s;
}

void ProductBomPage::btnJeaRyoInGunBiClick()
{
    // The sums belong to the one product whose BOM they were totalled from: written into another product's record
    // (the header row shows another one, or they cover several products) they would be wrong.
    const QString code = m_ui->astgProducts->cells(hdrCode, 1);
    // m_sums.products is 0 after clearSums and is more than 1 for a multi-product load; both are
    // refused.
    if (m_sums.products != 1) {
        Dialogs::message(m_host.window, costRollUpNeedsOneProduct());
        return;
    }
    if (!code.isEmpty() && m_sums.code != code) {   // an empty header shows no product: nothing is written
        Dialogs::message(m_host.window, costRollUpOtherProduct(m_sums.code, code));
        return;
    }
    // The boxes can be typed into: what they show then is what is stored; untouched, the exact sums.
    auto boxValue = [](QLineEdit* box, double sum) -> std::optional<double> {
        if (box->text() == moneyText(sum))
            return sum;
        return parseTypedNumber(box->text());
    };
    const std::optional<double> material = boxValue(m_ui->edtJeaRyoBi, m_sums.material);
    const std::optional<double> labour = boxValue(m_ui->edtInGunBi, m_sums.labour);
    if (!material || !labour) {
        // Material is checked first, so the message names the material box when both are bad.
        QLineEdit* bad = material ? m_ui->edtInGunBi : m_ui->edtJeaRyoBi;
        Dialogs::message(m_host.window, notANumberMessage(bad->placeholderText(), 1, bad->text()));
        return;
    }
    ShortLockWait shortWait;
    // A separate query, so fdqBOM keeps its state.
    Query q;
    q.add(kCostProductSelect);
    q.paramByName(u"proCode"_s).setText(code);
    q.open();
    // When no product row matches the code, nothing is updated.
    if (q.recordCount() >= 1) {
        q.close();
        q.clear();
        q.add(kCostUpdate);
        q.paramByName(u"proJaeRyoBi"_s).setValue(*material);
        q.paramByName(u"proInGunBi"_s).setValue(*labour);
        q.paramByName(u"proCode"_s).setText(code);
        q.execSql();
        Logging(q, QString());
    }
    QString listCode, listName;
    // The header is read again from the focused list entry, so it shows the stored costs.
    if (m_host.list && focusedEntry(*m_host.list, listCode, listName))
        ProductsOpen2(listCode, listName);
}

void ProductBomPage::btnBOMtoExcelClick()
{
    // The BOM grid is exported with column 1 left out, as the option says.
    exportGridToXlsx(m_host.window, *m_ui->stgBOM2, {.leaveOutColumn1 = true});
}

void ProductBomPage::btnExcelStockOpenClick()
{
    WaitCursor wait;
    const QString path = m_ui->edtStockExcelPath->text();
    if (path.isEmpty()) {
        Dialogs::message(m_host.window, u"파일 위치를 지정하세요."_s);
        return;
    }
    // The path must name an existing regular file, not a folder.
    if (!QFileInfo(path).isFile()) {
        Dialogs::message(m_host.window, u"파일이 없습니다."_s);
        return;
    }
    // The desktop's spreadsheet program shows the workbook; this program never writes to it.
    if (!Desktop::openFile(path))
        Dialogs::message(m_host.window, u"파일을 열 수 없습니다: "_s + path);
}

void ProductBomPage::btnStockExcelFileClick()
{
    // The dialog starts in the program's folder and shows only .xlsx files. A cancelled dialog
    // returns an empty name, which leaves the path box unchanged.
    const QString chosen =
        Dialogs::openFileName(m_host.window, {.title = QString(), .initialDir = paths::programDir(),
                                              .filter = u"Excel (*.xlsx)"_s});
    if (!chosen.isEmpty())
        m_ui->edtStockExcelPath->setText(chosen);
}

} // namespace tarn
