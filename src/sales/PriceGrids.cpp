/*
 * Fills and recomputes the price page's three StringGrids from opened queries and from the tier
 * grid's own cells. Row 0 of each grid holds headers, and data starts at row 1. Numeric cells are
 * written with setNumber or setNumberText so the exact value stays behind its formatted text, and
 * later steps copy both text and number from cell to cell. The tier helpers read the grid back:
 * tierIsSaved decides which rows count, tierProblems lists the cells a save refuses, and
 * tierPoints and tierTable hand values to the chart and the quantity calculator.
 */
#include "sales/PriceGrids.h"

#include "data/Query.h"
#include "grid/GridConventions.h"
#include "grid/StringGrid.h"
#include "platform/Formats.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarn::sales {

namespace {

const QString kMoney = u"#,##0.##"_s;
const QString kMarginWon = u"#,000"_s;
const QString kOneDecimal = u"#,##0.#"_s;
const QString kWhole = u"#,##0"_s;

constexpr int kDefaultQuantities[kTierRows] = {1, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};

// Returns empty text when marginRate gives no value, and otherwise the rate in the given picture.
QString rateText(double price, double cost, const QString& picture)
{
    const std::optional<double> rate = marginRate(price, cost);
    return rate ? formatFloat(picture, *rate) : QString();
}

// A grid holds at least its ten rows and grows for stored records beyond them, so none is hidden.
void ensureRows(StringGrid& grid, int dataRows)
{
    // The +1 is for the header row, and the count never shrinks here: 12 records on an 11-row grid
    // give 13 rows, while 5 records keep 11.
    grid.setRowCount(std::max(grid.rowCount(), dataRows + 1));
}

} // namespace

void fillItemPriceRow(StringGrid& grid, const Query& query)
{
    grid.clear();
    grid.setColCount(ipColumnCount);
    grid.setRowCount(2);
    const QStringList names = query.fieldNames();
    // After the clear, the headers are the field names padded with spaces, and columns beyond the
    // field names get no header.
    for (int c = 0; c < ipColumnCount && c < names.size(); ++c)
        grid.setCells(c, 0, u"   "_s + names.at(c) + u"    "_s);
    const bool found = query.recordCount() > 0;
    for (int c = 0; c < ipColumnCount; ++c) {
        // Number, code, name and remark are text, and every other column is an amount.
        const bool text = c == ipNo || c == ipCode || c == ipName || c == ipRemark;
        if (!found && text)
            grid.setCells(c, 1, QString());
        else if (!found)
            grid.setNumber(c, 1, 0, u"0"_s);
        else if (text)
            grid.setCells(c, 1, FieldValue(query.value(0, c)).asString());
        else   // the exact amount behind its rounded text: saving the row again must not round it
            grid.setNumber(c, 1, FieldValue(query.value(0, c)).asFloat(), kMoney);
    }
}

void GridSetting(StringGrid& grid)
{
    static const QStringList headers = {u"No"_s,       u"수량"_s,     u"판가"_s,     u"계산값"_s, u"마진(원)"_s,
                                        u"마진(%)"_s, u"최종판가"_s, u"해외판가"_s, u"비고"_s};
    grid.setColCount(tierColumnCount);
    ensureRows(grid, kTierRows);
    for (int c = 0; c < tierColumnCount; ++c) {
        grid.setCells(c, 0, headers.at(c));
        grid.setColWidth(c, c == 0 ? 30 : 60);
    }
    for (int r = 1; r <= kTierRows; ++r) {
        grid.setCells(tierNo, r, QString::number(r));
        grid.setCells(tierQuantity, r, QString::number(kDefaultQuantities[r - 1]));
    }
}

void resetTierRows(StringGrid& grid)
{
    // Back to the ten tiers: rows an item with more stored tiers added go, or a save would carry them over.
    grid.setRowCount(kTierRows + 1);
    for (int r = 1; r <= kTierRows; ++r) {
        for (int c = 0; c < grid.colCount(); ++c)
            grid.setCells(c, r, QString());
        grid.setCells(tierNo, r, QString::number(r));
        grid.setCells(tierQuantity, r, QString::number(kDefaultQuantities[r - 1]));
    }
}

void fillTierGrid(StringGrid& grid, const Query& query, double cost)
{
    static const QStringList headers = {u"No"_s,       u"수량"_s,     u"목표판가"_s, u"계산값"_s, u"마진(원)"_s,
                                        u"마진(%)"_s, u"최종판가"_s, u"해외($)"_s,  u"비고"_s};
    grid.setUpdatesEnabled(false);
    grid.clear();
    grid.setColCount(tierColumnCount);
    grid.setRowCount(kTierRows + 1);
    // Starts at the ten tiers, then grows to the record count plus the header row when there are
    // more records.
    ensureRows(grid, query.recordCount());
    for (int c = 0; c < tierColumnCount; ++c)
        grid.setCells(c, 0, headers.at(c));
    // Field positions are looked up by name once, so the statement's column order does not matter.
    const int moq = query.fieldIndex(u"MOQ"_s), won = query.fieldIndex(u"PriceWon"_s),
              target = query.fieldIndex(u"ImsiPriceWon"_s), dollar = query.fieldIndex(u"PriceDollar"_s),
              remark = query.fieldIndex(u"Remark"_s);
    for (int i = 0; i < query.recordCount(); ++i) {
        const int r = i + 1;
        const double quantity = FieldValue(query.value(i, moq)).asFloat();
        grid.setCells(tierNo, r, QString::number(r));
        grid.setCells(tierQuantity, r, floatToStr(quantity));
        // The stored prices stay behind their rounded texts, so saving the tiers again keeps them.
        grid.setNumber(tierTarget, r, FieldValue(query.value(i, target)).asFloat(), kMoney);
        grid.setNumber(tierFinal, r, FieldValue(query.value(i, won)).asFloat(), kMoney);
        grid.setNumber(tierOverseas, r, FieldValue(query.value(i, dollar)).asFloat(), kMoney);
        grid.setCells(tierRemark, r, FieldValue(query.value(i, remark)).asString());
        // The calculated price starts as a copy of the target, text and exact number alike, and
        // the margins are worked out from it.
        grid.setNumberText(tierCalculated, r, grid.cells(tierTarget, r), grid.number(tierTarget, r));

        const double p = cellToFloat(grid.cells(tierCalculated, r));
        grid.setCells(tierMarginRate, r, rateText(p, cost, kMoney));
        grid.setCells(tierMarginWon, r, formatFloat(kMarginWon, marginWon(p, cost, quantity)));
        grid.setNumber(tierOverseas, r, overseasPrice(cellToFloat(grid.cells(tierFinal, r))), kMoney);
    }
    grid.setUpdatesEnabled(true);
}

void recomputeTiers(StringGrid& grid, double cost)
{
    // Covers every row after the header, including rows added for stored tiers beyond ten.
    for (int r = 1; r < grid.rowCount(); ++r) {
        grid.setNumberText(tierCalculated, r, grid.cells(tierTarget, r), grid.number(tierTarget, r));
        // The margins and the overseas price here come from the target price, and the quantity is
        // read as an integer.
        const double p = cellToFloat(grid.cells(tierTarget, r));
        const int q = cellToInt(grid.cells(tierQuantity, r));
        grid.setCells(tierMarginWon, r, formatFloat(kMarginWon, marginWon(p, cost, q)));
        grid.setCells(tierMarginRate, r, rateText(p, cost, kOneDecimal));
        // The final price takes the calculated one, which was just set equal to the target.
        grid.setNumberText(tierFinal, r, grid.cells(tierCalculated, r), grid.number(tierCalculated, r));
        grid.setCells(tierOverseas, r, formatFloat(kWhole, overseasPrice(p)));
    }
}

void polynomialTiers(StringGrid& grid, double cost, const Coefficients& coef, int terms)
{
    for (int r = 1; r < grid.rowCount(); ++r) {
        // The quantity is read as a single-precision float and serves as x both for the polynomial
        // and for the margin.
        const float x = cellToSingle(grid.cells(tierQuantity, r));
        const std::optional<double> y = polynomialPrice(coef, terms, x);
        if (y) {
            grid.setCells(tierCalculated, r, formatFloat(kOneDecimal, *y));
            grid.setCells(tierMarginWon, r, formatFloat(kMarginWon, marginWon(*y, cost, x)));
            grid.setCells(tierMarginRate, r, rateText(*y, cost, kOneDecimal));
        } else {
            // Too large for the 32-bit sum: no number is better than "INF" or "NAN".
            for (int c : {int(tierCalculated), int(tierMarginWon), int(tierMarginRate)})
                grid.setCells(c, r, QString());
        }
        // Tiers 1 to 3 keep their target price as the final one, and from row 4 on the final price
        // is the polynomial's: row 3 copies column 2, and row 4 copies column 3.
        const int from = r <= 3 ? tierTarget : tierCalculated;
        grid.setNumberText(tierFinal, r, grid.cells(from, r), grid.number(from, r));
    }
    grid.setCells(tierFinal, 0, u"최종판가"_s);
    grid.setCells(tierOverseas, 0, u"해외($)"_s);
    grid.setCells(tierRemark, 0, u"비고"_s);
}

void overseasFromFinal(StringGrid& grid)
{
    for (int r = 1; r < grid.rowCount(); ++r)
        grid.setCells(tierOverseas, r, formatFloat(kWhole, overseasPrice(cellToFloat(grid.cells(tierFinal, r)))));
}

bool tierHasQuantity(const StringGrid& grid, int row)
{
    return !grid.cells(tierQuantity, row).trimmed().isEmpty();
}

bool tierIsSaved(const StringGrid& grid, int row)
{
    if (!tierHasQuantity(grid, row))
        return false;
    for (int c : {tierTarget, tierFinal})
        if (!grid.cells(c, row).trimmed().isEmpty())
            return true;
    return false;
}

QStringList tierProblems(const StringGrid& grid)
{
    QStringList out;
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (!tierIsSaved(grid, r))
            continue;
        for (int c : {tierQuantity, tierTarget, tierFinal, tierOverseas}) {
            // The quantity is checked against the quantity rule and the prices against any number.
            // Each refused cell adds one line, so one row can give up to four.
            const StringGrid::SavedNumber n = grid.savedNumber(c, r, c == tierQuantity ? kQuantity : kAnyNumber);
            if (!n.ok)
                out << QString::number(r) + u"행: "_s + grid.cells(c, 0) + u" \""_s + grid.cells(c, r) + u"\""_s
                           + numberFaultText(n.fault);
        }
    }
    return out;
}

QList<QPointF> tierPoints(const StringGrid& grid, int col)
{
    QList<QPointF> points;
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (!tierHasQuantity(grid, r) || grid.cells(col, r).trimmed().isEmpty())
            continue;
        const double x = cellToFloat(grid.cells(tierQuantity, r));
        const double y = cellToFloat(grid.cells(col, r));
        // Cells whose text parses to infinity or NaN are left out of the chart.
        if (std::isfinite(x) && std::isfinite(y))
            points.append({x, y});
    }
    return points;
}

QList<Tier> tierTable(const StringGrid& grid)
{
    QList<Tier> tiers;
    // Every row after the header is taken, with or without a quantity, unlike in tierPoints.
    for (int r = 1; r < grid.rowCount(); ++r)
        tiers.append({cellToSingle(grid.cells(tierQuantity, r)), cellToSingle(grid.cells(tierTarget, r))});
    return tiers;
}

void CompanyGridSetting(StringGrid& grid)
{
    // Two fixed columns plus ten price columns make 12 in all, so the date and remark columns come
    // only with fillCustomerGrid.
    grid.setColCount(cusFirstPrice + kCustomerPrices);
    ensureRows(grid, kCustomerRows);
    grid.setCells(cusNo, 0, u"No"_s);
    grid.setCells(cusCustomer, 0, u"업체명"_s);
    for (int n = 1; n <= kCustomerPrices; ++n)
        grid.setCells(cusFirstPrice + n - 1, 0, u"["_s + QString::number(n) + u"]조건,가격"_s);
    for (int c = 0; c < grid.colCount(); ++c)
        grid.setColWidth(c, c == 0 ? 30 : 100);
    for (int r = 1; r < grid.rowCount(); ++r)
        grid.setCells(cusNo, r, QString::number(r));
}

void fillCustomerGrid(StringGrid& grid, const Query& query)
{
    grid.setUpdatesEnabled(false);
    grid.clear();
    grid.setRowCount(kCustomerRows + 1);
    ensureRows(grid, query.recordCount());
    // Column 0 is the row number and query field k goes to column k + 1. The date (12) and remark
    // (13) headers therefore land inside the grid only when the query has at least 13 fields.
    grid.setColCount(query.fieldCount() + 1);
    grid.setCells(cusNo, 0, u"No"_s);
    grid.setCells(cusCustomer, 0, u"판매처"_s);
    for (int n = 1; n <= kCustomerPrices; ++n)
        grid.setCells(cusFirstPrice + n - 1, 0, QString::asprintf("[%d]가격조건", n));
    grid.setCells(cusDate, 0, u"입력일"_s);
    grid.setCells(cusRemark, 0, u"Remark"_s);
    for (int i = 0; i < query.recordCount(); ++i) {
        grid.setCells(cusNo, i + 1, QString::number(i + 1));
        for (int k = 0; k < query.fieldCount(); ++k)
            grid.setCells(k + 1, i + 1, FieldValue(query.value(i, k)).asString());
    }
    grid.setUpdatesEnabled(true);
}

} // namespace tarn::sales
