/*
 * Fills the board window's grids from query results. writeBomRows writes a title row and one row
 * per record, keeping BOM number columns as values shown through a picture and keying each row by
 * part number. It returns the sums that appendBomTotalsRow then adds as a last row. The three
 * search fills share one grid shape of 17 columns and a title row, and differ only in where the
 * row values come from: a copy out of the query, the query's readAll stream, or readRowTexts on
 * the closed query. SearchInputBOM copies one search row into a BOM row through a fixed column
 * map.
 */
#include "board/BomGridFill.h"

#include "data/Query.h"
#include "data/RowTexts.h"
#include "grid/GridConventions.h"
#include "grid/StringGrid.h"
#include "platform/Formats.h"

using namespace Qt::StringLiterals;

namespace tarn::board {

namespace {

// The stored value as a number, 0 for NULL and for anything that does not read as one.
double storedNumber(const QVariant& value)
{
    // A NULL value counts as 0 before its type is examined.
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return value.toDouble();
    // Any non-numeric type goes through its text form. "12.5" gives 12.5, and "abc" or "" falls
    // back to 0.
    default: return strToFloatDef(FieldValue(value).asString(), 0);
    }
}

} // namespace

// The combined load shows up to three decimals, the single-board reload up to one.
QString combinedBomPicture() { return u"#,##0.###"_s; }
QString singleBomPicture() { return u"#,##0.#"_s; }

double bomNumber(int col, const QVariant& value)
{
    const double v = storedNumber(value);
    // Non-money columns pass through float on purpose. 0.1 becomes 0.100000001490116…, and above
    // 2^24 whole numbers round: 16777217 becomes 16777216. Price and amount stay exact doubles.
    return isBomMoneyColumn(col) ? v : double(float(v));
}

QString bomNumberText(int col, const QVariant& value, const QString& picture)
{
    return formatFloat(picture, bomNumber(col, value));
}

BomTotals writeBomRows(StringGrid& grid, const Query& query, const QString& picture)
{
    BomTotals totals;
    const int fields = query.fieldCount();
    // Row 0 takes the field names; record r goes to row r + 1.
    for (int c = 0; c < fields; ++c)
        grid.setCells(c, 0, query.fieldNames().at(c));
    for (int r = 0; r < query.recordCount(); ++r) {
        const int row = r + 1;
        for (int c = 0; c < fields; ++c) {
            const QVariant& v = query.value(r, c);
            if (isBomNumberColumn(c))
                grid.setNumber(c, row, bomNumber(c, v), picture);
            else
                grid.setCells(c, row, FieldValue(v).asString());
        }
        // Keys are set only when the result has a part number column, so a narrower result never
        // reads a field it lacks.
        if (fields > bomPartNumber)
            grid.setRowKey(row, FieldValue(query.value(r, bomPartNumber)).asString());
        // Totals need the stock column (13), and so every column up to it. The sums use the raw
        // stored values, not the float-rounded ones shown. For example, a price of 120 with stock
        // of 50 adds 6000 to stockValue.
        if (fields > bomStock) {
            totals.materialCost += storedNumber(query.value(r, bomAmount));
            totals.stockValue += storedNumber(query.value(r, bomPrice)) * storedNumber(query.value(r, bomStock));
        }
    }
    return totals;
}

int appendBomTotalsRow(StringGrid& grid, const BomTotals& totals)
{
    // The totals go into a new row after the last record, so this is called after writeBomRows.
    const int row = grid.addRow();
    grid.setCells(bomPrice, row, u"재료비"_s);
    grid.setNumber(bomAmount, row, totals.materialCost, combinedBomPicture());
    grid.setCells(bomUsage, row, u"재고금액"_s);
    grid.setCells(bomYearQuantity, row, u"현재고*단가 합계"_s);
    grid.setNumber(bomStock, row, totals.stockValue, combinedBomPicture());
    return row;
}

namespace {

using RowTaker = std::function<void(int row, const std::vector<QVariant>& values)>;

// The grid's shape and titles for a search of `records` rows; returns how many fields it shows.
int prepareSearchGrid(StringGrid& grid, const QStringList& names, int records)
{
    // Clearing first drops the rows of the previous search. Row count is records plus one for the
    // titles.
    grid.clear();
    grid.setColCount(17);
    grid.setRowCount(records + 1);
    // Fields past column 16 are not shown, and a result with fewer fields leaves the later columns
    // empty.
    const int fields = std::min(int(names.size()), grid.colCount());
    for (int c = 0; c < fields; ++c)
        grid.setCells(c, 0, names.at(c));
    return fields;
}

void fillSearchRows(StringGrid& grid, const QStringList& names, int records,
                    const std::function<void(const RowTaker&)>& eachRow)
{
    const int fields = prepareSearchGrid(grid, names, records);
    eachRow([&](int r, const std::vector<QVariant>& values) {
        // Rows beyond the count given to prepareSearchGrid are ignored, so a source that yields
        // more rows cannot write past the grid.
        if (r >= records)
            return;
        for (int c = 0; c < fields; ++c)
            grid.setCells(c, r + 1, FieldValue(values[size_t(c)]).asString());
    });
    // Called once every row is written, with the title row included in the count.
    SearchGridWidth(grid, records + 1);
}

} // namespace

void fillSearchGrid(StringGrid& grid, const Query& query)
{
    fillSearchRows(grid, query.fieldNames(), query.recordCount(), [&](const RowTaker& take) {
        // One vector is reused for every record, refilled field by field before each call to the
        // taker.
        std::vector<QVariant> row(static_cast<size_t>(query.fieldCount()));
        for (int r = 0; r < query.recordCount(); ++r) {
            for (int c = 0; c < query.fieldCount(); ++c)
                row[size_t(c)] = query.value(r, c);
            take(r, row);
        }
    });
}

bool readSearchGrid(StringGrid& grid, const Query& query)
{
    int records = 0;
    int fields = 0;
    // readRowTexts first reports the names and the total, which shape the grid, and then hands
    // each row's texts.
    const bool read = readRowTexts(
        query,
        [&](const QStringList& names, int total) {
            records = total;
            fields = prepareSearchGrid(grid, names, records);
        },
        [&](int r, const QString* texts) {
            if (r >= records)
                return;
            // column 0 (pbaNo) is written over by the row numbers below
            for (int c = 1; c < fields; ++c)
                grid.setCells(c, r + 1, texts[c]);
        });
    // Sizing runs only on a successful read, and the result is returned so the caller can fall
    // back to streamSearchGrid.
    if (read)
        SearchGridWidth(grid, records + 1);
    return read;
}

void streamSearchGrid(StringGrid& grid, Query& query)
{
    // The names are taken before readAll consumes the rows.
    const QStringList names = query.fieldNames();
    fillSearchRows(grid, names, query.recordCount(), [&](const RowTaker& take) { query.readAll(take); });
}

void SearchInputBOM(StringGrid& bom, int bomRow, const StringGrid& search, int searchRow)
{
    // BOM column ← search column; the quantity, reference and amount stay empty, the remark is not copied.
    static constexpr int map[][2] = {{1, 1},  {2, 2},  {3, 3},  {4, 4},   {5, 5},   {6, 6},   {9, 7},  {11, 8},
                                     {12, 9}, {13, 10}, {14, 11}, {15, 12}, {16, 13}, {17, 14}};
    // These three cells have no search counterpart; clearing them stops the target row's earlier
    // values from remaining.
    bom.setCells(bomReference, bomRow, QString());
    bom.setCells(bomQuantity, bomRow, QString());
    bom.setCells(bomAmount, bomRow, QString());
    // The map runs over search columns 1 … 14. Search column 7 (the unit price) lands in BOM
    // column 9, and 8 … 14 land in 11 … 17. Column 0 and the search remark are not copied.
    for (const auto& [to, from] : map)
        bom.setCells(to, bomRow, search.cells(from, searchRow));
}

} // namespace tarn::board
