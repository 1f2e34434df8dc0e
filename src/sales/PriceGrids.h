#pragma once

#include "sales/PriceMath.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace tarn {
class Query;
class StringGrid;
} // namespace tarn

// Filling and computing the price page's grids apart from any window: the item price row, the tier grid and
// the customer grid.
namespace tarn::sales {

// --- item price row ------------------------------------------------------------------------------------------

enum ItemPriceColumn {
    ipNo = 0, ipCode = 1, ipName = 2, ipMaterial = 3, ipLabour = 4, ipCost = 5, ipStandard = 6, ipMinimum = 7,
    ipOverseas = 8, ipAgent = 9, ipRemark = 10,
    ipColumnCount = 11,
};
// Writes the opened ItemPrice query into the item price row: headers from the field names, row 1 from the
// first record, or "0" amounts and empty texts when there is none.
void fillItemPriceRow(StringGrid& grid, const Query& query);

// --- tier grid ----------------------------------------------------------------------------------------------

enum TierColumn {
    tierNo = 0, tierQuantity = 1, tierTarget = 2, tierCalculated = 3, tierMarginWon = 4, tierMarginRate = 5,
    tierFinal = 6, tierOverseas = 7, tierRemark = 8,
    tierColumnCount = 9,
};
inline constexpr int kTierRows = 10;

// Headers, widths, tier numbers and the default quantities (1, 20, 50 … 10000).
void GridSetting(StringGrid& grid);
// "기본셋팅": every tier row cleared, then its number and default quantity.
void resetTierRows(StringGrid& grid);
// The stored tiers of an item: the opened load statement's records into rows 1, 2 …, with their margins over
// `cost`. Records beyond the tenth have no row.
void fillTierGrid(StringGrid& grid, const Query& query, double cost);
// "계산": margins and overseas prices from the target prices.
void recomputeTiers(StringGrid& grid, double cost);
// "보상식계산": prices from the polynomial over each tier's quantity; final prices from the fourth tier on.
void polynomialTiers(StringGrid& grid, double cost, const Coefficients& coef, int terms);
// Double click on the overseas header: every tier's overseas price from its final price.
void overseasFromFinal(StringGrid& grid);
// True when a tier row has a quantity: rows without one are neither saved nor drawn.
bool tierHasQuantity(const StringGrid& grid, int row);
// True when a tier row is saved: it has a quantity and someone priced it (a target or a final price, a typed 0
// included). The default quantities of "기본셋팅" alone are no tiers, nor is a row whose only price is the
// overseas one that "계산" works out from an empty price.
bool tierIsSaved(const StringGrid& grid, int row);
// One line per number cell of a saved tier row that a save refuses ("3행: 수량 "많이"은(는) 숫자가 아닙니다."); a
// quantity below 0 is refused too.
QStringList tierProblems(const StringGrid& grid);
// The chart points of column `col` over the quantities: rows without a quantity or without a value in `col`
// give none.
QList<QPointF> tierPoints(const StringGrid& grid, int col);
// The tiers for the quantity calculator (quantity and target price of rows 1 … 10).
QList<Tier> tierTable(const StringGrid& grid);

// --- customer grid ------------------------------------------------------------------------------------------

inline constexpr int kCustomerRows = 10;
inline constexpr int kCustomerPrices = 10;
enum CustomerColumn { cusNo = 0, cusCustomer = 1, cusFirstPrice = 2, cusDate = 12, cusRemark = 13 };

// Headers, widths and row numbers of the customer grid as set up.
void CompanyGridSetting(StringGrid& grid);
// The customer rows of an item from the opened load statement.
void fillCustomerGrid(StringGrid& grid, const Query& query);

} // namespace tarn::sales
