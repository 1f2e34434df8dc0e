#pragma once

#include "platform/Formats.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace tarn {
class Query;
class StringGrid;
} // namespace tarn

// Filling the product window's grids from opened statements, apart from any window: the product header row, the
// BOM grid (combined load with its totals, single-product reload), the search panel's grid and the copy of its
// rows into the BOM grid, and the item page's grid (ERP items or products).
namespace tarn::product {

// Columns of the BOM grid.
enum BomColumn {
    bomNo = 0, bomType = 1, bomCode = 2, bomItemName = 3, bomSpec = 4, bomSupplier = 5, bomUnit = 6,
    bomQuantity = 7, bomStock = 8, bomPrice = 9, bomAmount = 10, bomRemark = 11, bomLocation = 12,
    bomColumnCount = 13,
};
// Columns of the header row.
enum HeaderColumn {
    hdrNo = 0, hdrType = 1, hdrCode = 2, hdrName = 3, hdrSpec = 4, hdrSemiStock = 5, hdrStock = 6,
    hdrLocation = 7, hdrMaterial = 8, hdrLabour = 9, hdrPrice = 10, hdrRemark = 11,
    hdrColumnCount = 12,
};

// The totals row's marker: column 2 "재고금액".
inline constexpr int kTotalsMarkerColumn = bomCode;
inline const QString kTotalsMarker = QStringLiteral("재고금액");
// A line whose item name contains this counts as labour.
inline const QString kLabourMarker = QStringLiteral("인건비");

// --- header row ----------------------------------------------------------------------------------------------

// 12 columns with their fixed headers.
void ProductsGridWidth(StringGrid& grid);
// Row 1 from the header statement's first record (empty texts and zero amounts when there is none). The amounts
// and stocks keep their exact values behind their texts; the row's key holds the stocks as loaded (loadedStocks).
void writeHeaderRow(StringGrid& grid, const Query& query);
// The row key of a product row: the stored semi-finished and finished stock when the row was loaded.
QVariant loadedStocks(const Query& query, int record, int semiField, int stockField);

// --- BOM grid --------------------------------------------------------------------------------------------------

// 13 columns with their fixed headers, `rowCount` rows, every data row numbered with an unchecked box; the texts
// of the rows that remain stay.
void productBomGridWidth(StringGrid& grid, int rowCount);

// The sums of a combined load, in double: money is never rounded by the type that holds it.
struct BomTotals
{
    double material = 0;     // amounts of every line not named "…인건비…"
    double labour = 0;       // amounts of the lines named "…인건비…"
    double stockValue = 0;   // stock × price of every line
};

// Writes the records of a combined load into rows 1 … N (the grid must have the rows); keeps each line's
// stock in `stocks`, in grid order; calls `progress(i)` after record i. Returns the sums.
BomTotals writeCombinedBomRows(StringGrid& grid, const Query& query, std::vector<double>& stocks,
                               const std::function<void(int)>& progress = {});
// Appends the totals row: column 2 "재고금액", 4 "현재고*입고금액 합계", 9 the stock value; with `costSplit`
// column 11 "재료비:" + material + ", 인건비: " + labour. It has no check box. Returns its row.
int appendBomTotalsRow(StringGrid& grid, const BomTotals& totals, bool costSplit);
// The text of column 11 and the two amounts as the boxes show them ("#,##0.##").
QString costSplitText(const BomTotals& totals);
QString moneyText(double value);

// Writes the records of a single-product reload into rows 1 … N; returns its sums (the amounts split as the
// combined load splits them).
BomTotals writeSingleBomRows(StringGrid& grid, const Query& query, std::vector<double>& stocks);

// --- search panel --------------------------------------------------------------------------------------------

// 15 columns, fixed headers in 1 … 13, one row per record with an unchecked, left-aligned box in column 1.
// The rows not read yet go straight from the result into the grid (the query is closed afterwards).
void fillItemSearchGrid(StringGrid& grid, Query& query);
// Copies one search row into a BOM row: type, code, name, spec, supplier, unit, "0" as quantity, stock, price.
void SearchInputBOM(StringGrid& bom, int bomRow, const StringGrid& search, int searchRow);

// --- item page ------------------------------------------------------------------------------------------------

// ERP items: 11 columns, the statement's names as headers.
void fillItemGrid(StringGrid& grid, const Query& query);
// Products: 15 columns, column 8 "재고합" = semi-finished + finished stock.
void fillProductsGrid(StringGrid& grid, const Query& query);
// Columns of the products layout of the item grid.
enum ItemProductColumn {
    ipNo = 0, ipType = 1, ipCode = 2, ipName = 3, ipSpec = 4, ipBom = 5, ipSemiStock = 6, ipStock = 7,
    ipStockSum = 8, ipInput = 9, ipLocation = 10, ipMaterial = 11, ipLabour = 12, ipPrice = 13, ipRemark = 14,
};
// Whether the item grid shows products (its column 9 is headed "생산입력").
bool itemGridShowsProducts(const StringGrid& grid);

} // namespace tarn::product

namespace tarn::product {

// A number typed into a cell: every "," removed; an empty cell is 0; anything else that is not a number (or,
// with `whole`, not a whole number) gives nothing.
std::optional<double> typedNumber(const QString& text, bool whole = false);
// The message refusing it, naming the cell: "[소요량] 3행: [abc]은(는) 숫자가 아닙니다. 저장하지 않았습니다."
QString notANumberMessage(const QString& columnTitle, int row, const QString& text,
                          NumberFault fault = NumberFault::NotANumber);

} // namespace tarn::product
