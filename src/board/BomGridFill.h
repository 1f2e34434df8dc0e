#pragma once

#include <QString>
#include <QVariant>

namespace tarn {
class Query;
class StringGrid;
} // namespace tarn

// Filling the board window's grids from opened statements, apart from any window: the BOM grid (combined and
// single-board loads, the totals row), the search panel's grid, and the copy of search rows into the BOM grid.
namespace tarn::board {

// Columns of the BOM grid.
enum BomColumn {
    bomNo = 0, bomType = 1, bomDescription = 2, bomValue = 3, bomPackage = 4, bomPartNumber = 5,
    bomManufacturer = 6, bomReference = 7, bomQuantity = 8, bomPrice = 9, bomAmount = 10, bomUsage = 11,
    bomYearQuantity = 12, bomStock = 13, bomMOQ = 14, bomUnit = 15, bomStatus = 16, bomSubstitutes = 17,
    bomRemark = 18,
    bomColumnCount = 19,
};
// Columns 8 … 14 are shown as numbers; of them the unit price and the amount are money.
inline bool isBomNumberColumn(int col) { return col >= bomQuantity && col <= bomMOQ; }
inline bool isBomMoneyColumn(int col) { return col == bomPrice || col == bomAmount; }

// Pictures of the combined load and of the single-board reload.
QString combinedBomPicture();   // "#,##0.###"
QString singleBomPicture();     // "#,##0.#"

// A stored value of BOM number column `col`: anything that is not a number counts as 0; quantities are held
// as 32-bit floating-point numbers, money (unit price, amount) as doubles.
double bomNumber(int col, const QVariant& value);
QString bomNumberText(int col, const QVariant& value, const QString& picture);

// The two sums of a combined load. Money: doubles, so a stock value above 2^24 won stays exact.
struct BomTotals
{
    double materialCost = 0;   // column 10 of every record
    double stockValue = 0;     // column 9 × column 13 of every record
};

// Writes the query's field names into row 0 and every record into rows 1 … N (the grid must already have
// the rows and columns), columns 8 … 14 as numbers with `picture` (the value kept behind the text), the others
// as text. Each row is a stored line: its key is its part number. Returns the sums; a missing price or
// quantity counts as 0 there.
BomTotals writeBomRows(StringGrid& grid, const Query& query, const QString& picture);

// Appends the totals row of a combined load: column 9 "재료비", 10 the material cost, 11 "재고금액",
// 12 "현재고*단가 합계", 13 the stock value. It has no check box.
int appendBomTotalsRow(StringGrid& grid, const BomTotals& totals);

// The search panel's grid after a chip search: row 0 the field names, one row per record, then numbered as a
// search grid (17 columns, row numbers with unchecked boxes in column 0).
void fillSearchGrid(StringGrid& grid, const Query& query);
// The same for the panel's search: the rows not read yet go straight from the result into the grid, without a
// copy of every value in the query (which is closed afterwards).
void streamSearchGrid(StringGrid& grid, Query& query);
// The same straight from the statement the closed `query` holds: each value goes from the client library's result
// into its cell as text, never through the query. False, with nothing read, for a result this cannot read
// (streamSearchGrid on the opened query does then).
bool readSearchGrid(StringGrid& grid, const Query& query);

// Copies the fields of one search row into a BOM row (no quantity, reference or remark).
void SearchInputBOM(StringGrid& bom, int bomRow, const StringGrid& search, int searchRow);

} // namespace tarn::board
