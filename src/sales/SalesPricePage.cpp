/*
 * Runs the price tab of the sales window: it loads one item's price row, customer prices and
 * quantity tiers into three grids and writes them back to the database. setUp() must come first,
 * because every handler reaches the form through m_ui; it sizes the grids, builds the four-curve
 * chart, wires the buttons and grid keys, and sets up history. The price row goes through the
 * shared fdqBOM query, tiers through m_poly and m_polyWrite, and customer prices through m_own.
 * Each save runs an existence test first and picks an insert or an update from its result. Bulk
 * saves copy one grid's values to every highlighted list entry inside one transaction.
 */
#include "sales/SalesPricePage.h"

#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/SaveConflicts.h"
#include "grid/ListEntry.h"
#include "grid/StringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "sales/PriceGrids.h"
#include "sales/PriceRecords.h"
#include "sales/SalesStatements.h"
#include "sales/SheetImport.h"

#include "ui_TfSales.h"

#include <QChart>
#include <QFontDatabase>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn {

using sales::bindAmounts;
using sales::countOf;

namespace {

// Shown by the tier save and the customer save when no list entry is highlighted.
const QString kNoItem = u"선택된 아이템이 없습니다."_s;
// Shown by the bulk copy of the item price row on the same empty selection.
const QString kNoPriceItem = u"선택된 제품item이 없습니다."_s;

} // namespace

// All three queries are children of the page. Tier writes use m_polyWrite, apart from m_poly, so
// the existence query's result stays untouched while the write runs.
SalesPricePage::SalesPricePage(QWidget* parent)
    : QWidget(parent), m_poly(new Query(this)), m_polyWrite(new Query(this)), m_own(new Query(this))
{
}

void SalesPricePage::setUp(Ui::TfSales* ui)
{
    // Stored first: setupChart and every later handler reach the form through this pointer.
    m_ui = ui;
    StringGrid* price = m_ui->astgItemPrice;
    price->setColCount(sales::ipColumnCount);
    // Only row 1 is read and written: every access to the price row is (column, 1).
    price->setRowCount(2);
    price->setEditable(true);
    for (StringGrid* g : {m_ui->astgCompanyPrice, m_ui->asgPoly})
        g->setEditable(true);
    // The curves are built here, before any handler can fill them through m_series.
    setupChart();

    m_ui->splitterPoly->setStretchFactor(0, 1);
    m_ui->splitterPoly->setStretchFactor(1, 1);
    // Header of the fit results; the fixed-width font set next keeps its columns lined up.
    m_ui->MemoResults->setPlainText(u" I    X      Y    Ycalc  residual"_s);
    m_ui->MemoResults->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The two preset names of a first start; the settings file replaces them.
    m_ui->cbbProducts->addItems({u"QW표준"_s, u"QS표준"_s});

    connectEvents();
    setupHistory();
}

QLineSeries* SalesPricePage::series(int index) const
{
    // QList::value gives nullptr for an index outside 0 to 3, rather than reading out of range.
    return m_series.value(index);
}

void SalesPricePage::setupChart()
{
    auto* chart = new QChart();
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setTitle(QString());
    // Both axes belong to the chart and are shared by all four series.
    auto* x = new QValueAxis(chart);
    auto* y = new QValueAxis(chart);
    // Quantities and won are whole numbers; the margin rate reads well enough without decimals on the axis.
    x->setLabelFormat(u"%.0f"_s);
    y->setLabelFormat(u"%.0f"_s);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    const QStringList titles = {u"단계가격"_s, u"Poly가격"_s, u"마진(원)"_s, u"마진(%)"_s};
    // Four curves told apart at a glance; the margin in won is lime.
    const QList<QColor> colours = {QColor(0x00, 0x00, 0xff), QColor(0xff, 0x00, 0x00), QColor(0x00, 0xff, 0x00),
                                   QColor(0xff, 0x80, 0x00)};
    // One series per title, in title order; index i picks the colour and names the object Series1
    // to Series4.
    for (int i = 0; i < titles.size(); ++i) {
        auto* s = new QLineSeries(chart);
        s->setObjectName(u"Series"_s + QString::number(i + 1));
        s->setName(titles.at(i));
        // Joining the chart applies its theme to the series' pen: the colours are set after that.
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
        QPen pen = s->pen();
        pen.setWidth(2);
        pen.setColor(colours.at(i));
        s->setPen(pen);
        // Visible 2-pixel square points in the curve's colour.
        QImage marker(2, 2, QImage::Format_ARGB32);
        marker.fill(colours.at(i));
        s->setMarkerSize(2);
        s->setLightMarker(marker);
        s->setPointsVisible(true);
        // m_series keeps the title order, which series(index) relies on.
        m_series.append(s);
    }
    // The view takes over the chart, and the chart owns its series and axes.
    m_ui->Chart1->setChart(chart);
    m_ui->Chart1->setRenderHint(QPainter::Antialiasing);
}

void SalesPricePage::connectEvents()
{
    Ui::TfSales* u = m_ui;
    // Enter saves the price row first and then reloads it from the database. The grid therefore
    // shows the values as stored, including the derived cost, or the old row when the save was
    // refused.
    connect(u->astgItemPrice, &StringGrid::enterPressed, this, [this](int, int) {
        guard(this, [this] {
            StringGrid& grid = *m_ui->astgItemPrice;
            astgItemPriceKeyInput(grid);
            ItemPriceOpen(grid.cells(sales::ipCode, 1), grid.cells(sales::ipName, 1), grid);
        });
    });
    onEvent(u->Button12, &QPushButton::clicked, this, &SalesPricePage::Button12Click);
    onEvent(u->btnCustomerPriceSave, &QPushButton::clicked, this, &SalesPricePage::btnCustomerPriceSaveClick);
    onEvent(u->Button17, &QPushButton::clicked, this, &SalesPricePage::Button17Click);
    onEvent(u->btnMOQPriceSave, &QPushButton::clicked, this, &SalesPricePage::btnMOQPriceSaveClick);
    onEvent(u->Button9, &QPushButton::clicked, this, &SalesPricePage::Button9Click);

    onEvent(u->Button13, &QPushButton::clicked, this, &SalesPricePage::Button13Click);
    onEvent(u->Button11, &QPushButton::clicked, this, &SalesPricePage::Button11Click);
    onEvent(u->btnPriceCal, &QPushButton::clicked, this, &SalesPricePage::PriceCal);
    onEvent(u->edtQtn, &QLineEdit::returnPressed, this, &SalesPricePage::PriceCal);
    onEvent(u->btnStepPrice, &QPushButton::clicked, this, &SalesPricePage::StepPrice);
    onEvent(u->btnPolyChart, &QPushButton::clicked, this, &SalesPricePage::PolyChart);
    onEvent(u->Button4, &QPushButton::clicked, this, &SalesPricePage::Button4Click);
    onEvent(u->Button5, &QPushButton::clicked, this, &SalesPricePage::Button5Click);
    // Only an Enter in the quantity or target column recomputes the tiers.
    connect(u->asgPoly, &StringGrid::enterPressed, this, [this](int col, int) {
        if (col == sales::tierQuantity || col == sales::tierTarget)
            guard(this, [this] { StepPrice(); });
    });
    // A double click on the overseas column's header fills that column from the final prices.
    connect(u->asgPoly, &StringGrid::headerDoubleClicked, this, [this](int col) {
        if (col == sales::tierOverseas)
            guard(this, [this] { sales::overseasFromFinal(*m_ui->asgPoly); });
    });

    onEvent(u->cbbProducts, &QComboBox::currentTextChanged, this, &SalesPricePage::cbbProductsChange);
    onEvent(u->btnProductsIniSave, &QPushButton::clicked, this, &SalesPricePage::btnProductsIniSaveClick);
    onEvent(u->Button8, &QPushButton::clicked, this, &SalesPricePage::Button8Click);
    onEvent(u->Button6, &QPushButton::clicked, this, &SalesPricePage::Button6Click);
}

// The code and name are kept for later use. Then all three grids load; the price row comes first,
// so the tier load reads the new item's cost.
void SalesPricePage::showItem(const QString& code, const QString& name)
{
    m_itemCode = code;
    m_itemName = name;
    WaitCursor wait;
    ItemPriceOpen(code, name, *m_ui->astgItemPrice);
    LoadCompanyPriceDataIntoGrid(code, name, *m_ui->astgCompanyPrice);
    LoadPolyDataIntoGrid(code, name, *m_ui->asgPoly);
}

void SalesPricePage::resetGrids()
{
    sales::CompanyGridSetting(*m_ui->astgCompanyPrice);
    sales::GridSetting(*m_ui->asgPoly);
}

void SalesPricePage::clearGrids()
{
    // The texts are cleared before the reset, so no value of the deleted item survives under the
    // fresh headers.
    m_ui->astgCompanyPrice->clear();
    m_ui->asgPoly->clear();
    resetGrids();
}

// ---------------------------------------------------------------------------------------------------------------
// Item price row

void SalesPricePage::ItemPriceOpen(const QString& code, const QString& name, StringGrid& grid)
{
    DataModule* dm = DataModule::instance();
    // The connection is made sure of before the shared fdqBOM is used. close and clear drop any
    // earlier statement and result.
    dm->ensureOpen();
    Query& q = *dm->fdqBOM;
    q.close();
    q.clear();
    q.add(sales::kItemPriceOpen);
    q.paramByName(u"N1"_s).setText(code);
    q.paramByName(u"N2"_s).setText(name);
    q.open();
    // Any open cell editor is finished before the row is overwritten from the result.
    grid.finishEditing();
    sales::fillItemPriceRow(grid, q);
}

void SalesPricePage::astgItemPriceKeyInput(StringGrid& grid)
{
    using namespace sales;
    const int col = grid.currentCol();
    // An edit in the code or name column saves nothing: those two cells only identify the row.
    if (col == ipCode || col == ipName)
        return;
    // Prices belong to an item: with none chosen the row would be stored under an empty code and name.
    if (grid.cells(ipCode, 1).trimmed().isEmpty() && grid.cells(ipName, 1).trimmed().isEmpty()) {
        Dialogs::message(this, u"가격을 입력할 품목을 먼저 왼쪽 목록에서 선택하세요. 저장하지 않았습니다."_s);
        return;
    }
    // A refused amount ends the save here.
    if (!amountsReadable(grid))
        return;
    // An empty cell is saved as 0.
    auto number = [&](int c) { return grid.numberToSave(c, 1).value_or(0); };
    const double material = number(ipMaterial), labour = number(ipLabour);
    // Editing the material or labour column recomputes the cost: material 1000 and labour 500 give
    // (1000 + 500) × 1.1 = 1650. Any other column keeps the cost cell as typed.
    const double cost = (col == ipMaterial || col == ipLabour) ? (material + labour) * 1.1 : number(ipCost);
    // The remark is saved as typed, with no number check.
    InsertOrUpdateItemPrice(grid.cells(ipCode, 1), grid.cells(ipName, 1), material, labour, cost,
                            number(ipStandard), number(ipMinimum), number(ipOverseas), number(ipAgent),
                            grid.cells(ipRemark, 1));
}

void SalesPricePage::InsertOrUpdateItemPrice(const QString& code, const QString& name, double material, double labour,
                                      double cost, double standard, double minimum, double overseas, double agent,
                                      const QString& remark)
{
    ShortLockWait shortWait;
    Query& q = *DataModule::instance()->fdqBOM;
    q.close();
    q.clear();
    q.add(sales::kItemPriceCount);
    q.paramByName(u"ItemCode"_s).setText(code);
    q.paramByName(u"ItemName"_s).setText(name);
    // countOf runs the bound count. One or more rows with this code and name picks the update;
    // zero picks the insert.
    const bool exists = countOf(q) >= 1;
    q.close();
    q.clear();
    // The update matches on ItemCode alone and rewrites the name with the other fields.
    q.add(exists ? sales::kItemPriceUpdate : sales::kItemPriceInsert);
    q.paramByName(u"ItemCode"_s).setText(code);
    q.paramByName(u"ItemName"_s).setText(name);
    bindAmounts(q, material, labour, cost, standard, minimum, overseas, agent);
    q.paramByName(u"ItemPriceRemark"_s).setText(remark);
    q.execSql();
    Logging(q, QString());
}

bool SalesPricePage::amountsReadable(const StringGrid& grid)
{
    // A word in an amount is refused naming its cell, never stored as 0; the caller's reload shows the row as stored.
    for (int c = sales::ipMaterial; c <= sales::ipAgent; ++c) {
        if (!grid.savedNumber(c, 1).ok) {
            Dialogs::message(this, grid.notANumberText(c, 1) + u" 저장하지 않았습니다."_s);
            return false;
        }
    }
    return true;
}

void SalesPricePage::astgItemPriceMultiInput(const QStringList& codes, const QStringList& names, StringGrid& grid)
{
    using namespace sales;
    // Finishes editing so the last typed amount is in the cell before it is checked.
    grid.finishEditing();
    if (!amountsReadable(grid))
        return;
    WaitCursor wait;
    ShortLockWait shortWait;
    // The commit only comes after the last item, so an exception in the loop skips it.
    Transaction tx(DataModule::instance());
    sales::startProgress(*m_ui->advProgressBar, int(codes.size()));
    // The same row-1 amounts are written to every item; the remark column is not copied.
    auto number = [&](int c) { return grid.numberToSave(c, 1).value_or(0); };
    for (int i = 0; i < codes.size(); ++i) {
        // names.value(i) gives an empty name when names is shorter than codes.
        InsertOrUpdateItemMultiPrice(codes.at(i), names.value(i), number(ipMaterial), number(ipLabour),
                                     number(ipCost), number(ipStandard), number(ipMinimum), number(ipOverseas),
                                     number(ipAgent));
        m_ui->advProgressBar->setValue(i + 1);
    }
    tx.commit();
}

void SalesPricePage::InsertOrUpdateItemMultiPrice(const QString& code, const QString& name, double material,
                                           double labour, double cost, double standard, double minimum,
                                           double overseas, double agent)
{
    Query& q = *DataModule::instance()->fdqBOM;
    q.close();
    q.clear();
    q.add(sales::kItemMultiPriceCount);
    q.paramByName(u"ItemCode"_s).setText(code);
    // Existence here is tested by code alone, unlike the single-row save.
    const bool exists = countOf(q) >= 1;
    q.close();
    q.clear();
    q.add(exists ? sales::kItemMultiPriceUpdate : sales::kItemMultiPriceInsert);
    q.paramByName(u"ItemCode"_s).setText(code);
    // Only the insert takes the name; the update leaves the stored name and remark as they are.
    if (!exists)
        q.paramByName(u"ItemName"_s).setText(name);
    bindAmounts(q, material, labour, cost, standard, minimum, overseas, agent);
    q.execSql();
    Logging(q, QString());
}

void SalesPricePage::highlightedItems(QStringList& codes, QStringList& names) const
{
    // The rows highlighted in the window's list, read now: the selected lists shared with the product window
    // may hold that window's last click.
    readSelectedEntries(*m_ui->lsbProductBOM, codes, names);
}

void SalesPricePage::Button12Click()
{
    QStringList codes, names;
    highlightedItems(codes, names);
    // Without a highlighted entry nothing is written and a message says so.
    if (codes.isEmpty()) {
        Dialogs::message(this, kNoPriceItem);
        return;
    }
    astgItemPriceMultiInput(codes, names, *m_ui->astgItemPrice);
}

// ---------------------------------------------------------------------------------------------------------------
// Tiers and customer prices

double SalesPricePage::itemCost() const
{
    // The cost as it stands in the grid's price row, not a fresh read from the database.
    return m_ui->astgItemPrice->number(sales::ipCost, 1);
}

void SalesPricePage::LoadPolyDataIntoGrid(const QString& code, const QString& name, StringGrid& grid)
{
    Query& q = *m_poly;
    q.close();
    q.clear();
    q.add(sales::kMOQLoad);
    q.paramByName(u"proCode"_s).setText(code);
    q.paramByName(u"proName"_s).setText(name);
    q.open();
    grid.finishEditing();
    // Tiers arrive sorted by ascending MOQ. The cost passed in is the one the price row loaded
    // just before in showItem.
    sales::fillTierGrid(grid, q, itemCost());
    // StepPrice runs after the fill, so the calculated columns and curves match the new tiers.
    StepPrice();
}

void SalesPricePage::InsertOrUpdateItemMOQPrice(const QString& code, const QString& name, double quantity,
                                         double finalPrice, double targetPrice, double overseasPrice,
                                         const QString& remark)
{
    ShortLockWait shortWait;
    Query& find = *m_poly;
    find.close();
    find.clear();
    find.add(sales::kMOQSelect);
    find.paramByName(u"proCode"_s).setText(code);
    find.paramByName(u"MOQ"_s).setValue(quantity);
    find.open();
    // A tier is keyed by code and MOQ. For example, saving quantity 100 for an item that already
    // has a 100 tier updates it, while quantity 200 adds a row.
    const bool exists = find.recordCount() > 0;

    Query& q = *m_polyWrite;
    q.close();
    q.clear();
    q.add(exists ? sales::kMOQUpdate : sales::kMOQInsert);
    q.paramByName(u"proCode"_s).setText(code);
    if (!exists)
        q.paramByName(u"proName"_s).setText(name);
    q.paramByName(u"MOQ"_s).setValue(quantity);
    q.paramByName(u"PriceWon"_s).setValue(finalPrice);
    q.paramByName(u"ImsiPriceWon"_s).setValue(targetPrice);
    q.paramByName(u"PriceDollar"_s).setValue(overseasPrice);
    q.paramByName(u"Remark"_s).setText(remark);
    q.execSql();
    Logging(q, QString());
}

void SalesPricePage::Button17Click()
{
    m_ui->asgPoly->finishEditing();
    // The grid's rows are reset in place; nothing is written to the database.
    sales::resetTierRows(*m_ui->asgPoly);
}

namespace {

// Saves the tier rows that have a quantity and a price for one item; a row without a quantity would become a
// tier of quantity 0, one without any price a tier at 0 won.
template <class Save>
void saveTiers(const StringGrid& grid, Save&& save)
{
    using namespace sales;
    // Row 0 is skipped. Each row that tierIsSaved accepts becomes one call to save.
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (!tierIsSaved(grid, r))
            continue;
        // the values behind the rounded texts, or what was typed (tiersReadable refused words before)
        const auto value = [&](int col) { return grid.numberToSave(col, r).value_or(0); };
        // The arguments go in the order quantity, final, target, overseas, remark, matching the
        // callbacks' parameters.
        save(value(tierQuantity), value(tierFinal), value(tierTarget), value(tierOverseas), grid.cells(tierRemark, r));
    }
}

// A word in a number cell of a tier is refused with the rows named; nothing is saved then.
bool tiersReadable(QWidget* window, const StringGrid& grid)
{
    // An empty list means every tier row's numbers read; otherwise the lines name the failing
    // rows.
    const QStringList problems = sales::tierProblems(grid);
    if (problems.isEmpty())
        return true;
    Dialogs::message(window, u"MOQ가격을 저장하지 않았습니다.\r\n"_s + problems.join(u"\r\n"_s));
    return false;
}

} // namespace

void SalesPricePage::btnMOQPriceSaveClick()
{
    QStringList codes, names;
    highlightedItems(codes, names);
    if (codes.isEmpty()) {
        Dialogs::message(this, kNoItem);
        return;
    }
    StringGrid& grid = *m_ui->asgPoly;
    grid.finishEditing();
    // All rows are checked before the transaction starts, so a word in any tier row saves nothing
    // for any item.
    if (!tiersReadable(this, grid))
        return;
    DataModule::instance()->ensureOpen();
    WaitCursor wait;
    ShortLockWait shortWait;
    Transaction tx(DataModule::instance());
    sales::startProgress(*m_ui->advProgressBar, int(codes.size()));
    // Every saved tier row is upserted for every highlighted item. Tiers already stored for an
    // item but absent from the grid stay in the table.
    for (int i = 0; i < codes.size(); ++i) {
        saveTiers(grid, [&](double q, double fin, double target, double dollar, const QString& remark) {
            InsertOrUpdateItemMOQPrice(codes.at(i), names.value(i), q, fin, target, dollar, remark);
        });
        m_ui->advProgressBar->setValue(i + 1);
    }
    tx.commit();
}

void SalesPricePage::Button9Click()
{
    QStringList codes, names;
    highlightedItems(codes, names);
    // An empty selection returns without a message, unlike the other bulk saves.
    if (codes.isEmpty())
        return;
    StringGrid& grid = *m_ui->asgPoly;
    grid.finishEditing();
    if (!tiersReadable(this, grid))
        return;
    DataModule::instance()->ensureOpen();
    // The first four characters of the preset name: "ABCDEF" gives "ABCD", and a shorter name is
    // taken whole.
    const QString group = m_ui->cbbProducts->currentText().left(4);
    WaitCursor wait;
    ShortLockWait shortWait;
    Transaction tx(DataModule::instance());
    sales::startProgress(*m_ui->advProgressBar, int(codes.size()) - 1);
    for (int i = 0; i < codes.size(); ++i) {
        // The match is case-sensitive. Items whose name lacks the group are skipped but still move
        // the progress bar.
        if (names.value(i).contains(group)) {
            saveTiers(grid, [&](double q, double fin, double target, double dollar, const QString& remark) {
                InsertOrUpdateItemMOQPrice(codes.at(i), names.value(i), q, fin, target, dollar, remark);
            });
        }
        m_ui->advProgressBar->setValue(i);
    }
    tx.commit();
}

void SalesPricePage::LoadCompanyPriceDataIntoGrid(const QString& code, const QString& name, StringGrid& grid)
{
    Query& q = *m_own;
    q.close();
    q.clear();
    q.add(sales::kCustomerLoad);
    q.paramByName(u"proCode"_s).setText(code);
    q.paramByName(u"proName"_s).setText(name);
    q.open();
    grid.finishEditing();
    // The editor is finished before the grid is filled from the result.
    sales::fillCustomerGrid(grid, q);
}

void SalesPricePage::btnCustomerPriceSaveClick()
{
    using namespace sales;
    QStringList codes, names;
    highlightedItems(codes, names);
    if (codes.isEmpty()) {
        Dialogs::message(this, kNoItem);
        return;
    }
    StringGrid& grid = *m_ui->astgCompanyPrice;
    grid.finishEditing();
    WaitCursor wait;
    ShortLockWait shortWait;
    Transaction tx(DataModule::instance());
    sales::startProgress(*m_ui->advProgressBar, int(codes.size()));
    for (int i = 0; i < codes.size(); ++i) {
        // Rows with an empty customer cell are skipped; every other row is written for every
        // highlighted item.
        for (int r = 1; r < grid.rowCount(); ++r) {
            if (grid.cells(cusCustomer, r).isEmpty())
                continue;
            QStringList prices;
            // Collects kCustomerPrices price texts from cusFirstPrice onward, unparsed.
            for (int n = 0; n < kCustomerPrices; ++n)
                prices << grid.cells(cusFirstPrice + n, r);
            // currentDateTime is taken per row, so each row is stamped with the moment of its own
            // write.
            sales::InsertOrUpdateItemCustomerPrice2(*m_own, codes.at(i), names.value(i), grid.cells(cusCustomer, r),
                                                    prices, grid.cells(cusRemark, r), QDateTime::currentDateTime());
        }
        m_ui->advProgressBar->setValue(i + 1);
    }
    // All items and rows become visible together with this commit.
    tx.commit();
}

} // namespace tarn
