/*
 * Fills the product window's grids from query results: the one-row product header, the BOM grid of
 * one or several products with its totals, the item search panel, and the item and product lists.
 * Values are read from numeric or text columns through number(), and numeric cells keep their
 * value beside their text via setNumber or setNumberText. Rows whose stock can be typed get a row
 * key holding the stock as loaded, which a later save compares against. The BOM writers also
 * refill the caller's stocks vector with one entry per row and return BomTotals, which
 * appendBomTotalsRow writes below them.
 */
#include "product/ProductGridFill.h"

#include "data/Query.h"
#include "grid/GridConventions.h"
#include "grid/StringGrid.h"
#include "platform/Formats.h"

using namespace Qt::StringLiterals;

namespace tarn::product {

namespace {

QString text(const Query& q, int record, int field)
{
    // A negative field gives an empty text instead of a read.
    return field < 0 ? QString() : FieldValue(q.value(record, field)).asString();
}

// A stored value as a number: commas removed, 0 for NULL and anything that is not one.
double number(const Query& q, int record, int field)
{
    if (field < 0)
        return 0;
    // Numeric columns come as numbers; only texts (prices are text columns) need the cell rules.
    const QVariant& v = q.value(record, field);
    // Numeric types return their value, or 0 when null; every other type, text included, goes
    // through cellToFloat on its text form.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.isNull() ? 0.0 : v.toDouble();
    default:
        return cellToFloat(FieldValue(v).asString());
    }
}

const QString kMoneyPicture = u"#,##0.##"_s;

} // namespace

QString moneyText(double value)
{
    return formatFloat(kMoneyPicture, value);
}

// --- header row ----------------------------------------------------------------------------------------------

void ProductsGridWidth(StringGrid& grid)
{
    // Header texts are taken by column index, so hdrColumnCount must be at most these 12 entries
    // or headers.at fails.
    static const QStringList headers = {u"NO"_s,     u"Type"_s,  u"Code"_s, u"제품명"_s,   u"규격"_s,   u"반제품재고"_s,
                                        u"재고"_s,   u"제품위치"_s, u"재료비"_s, u"인건비"_s, u"판매금액"_s, u"비고"_s};
    grid.setColCount(hdrColumnCount);
    grid.setRowCount(2);
    for (int c = 0; c < hdrColumnCount; ++c)
        grid.setCells(c, 0, headers.at(c));
}

void writeHeaderRow(StringGrid& grid, const Query& q)
{
    ProductsGridWidth(grid);
    // With no record, the row is blanked, the three money columns show 0 in the money picture, and
    // the key is an empty QVariant, so a save finds no loaded stocks to compare.
    if (q.recordCount() == 0) {
        for (int c = 0; c < hdrColumnCount; ++c)
            grid.setCells(c, 1, QString());
        for (int c : {hdrMaterial, hdrLabour, hdrPrice})
            grid.setNumber(c, 1, 0, kMoneyPicture);
        grid.setRowKey(1, QVariant());
        return;
    }
    // Query field c goes to grid column c, so the statement's field order must match the hdr
    // column constants.
    for (int c = 0; c < hdrColumnCount; ++c) {
        if (c == hdrMaterial || c == hdrLabour || c == hdrPrice)
            grid.setNumber(c, 1, number(q, 0, c), kMoneyPicture);
        else if (c == hdrSemiStock || c == hdrStock)
            grid.setNumberText(c, 1, text(q, 0, c), number(q, 0, c));
        else
            grid.setCells(c, 1, text(q, 0, c));
    }
    // The stocks as loaded: a save keeps the stored stock unless the user typed one, and then only while the
    // stored stock is still this one.
    grid.setRowKey(1, loadedStocks(q, 0, hdrSemiStock, hdrStock));
}

QVariant loadedStocks(const Query& q, int record, int semiField, int stockField)
{
    // The key is a two-element list, semi-product stock then stock, holding the raw stored values,
    // NULL included.
    return QVariantList{q.value(record, semiField), q.value(record, stockField)};
}

// --- BOM grid --------------------------------------------------------------------------------------------------

void productBomGridWidth(StringGrid& grid, int rowCount)
{
    static const QStringList headers = {u"NO"_s,   u"Type"_s,  u"Code"_s, u"품목명"_s, u"규격"_s,   u"거래처"_s, u"단위"_s,
                                        u"소요량"_s, u"현재고"_s, u"단가"_s, u"공급가액"_s, u"Remark"_s, u"자재위치"_s};
    grid.setColCount(bomColumnCount);
    for (int c = 0; c < bomColumnCount; ++c)
        grid.setCells(c, 0, headers.at(c));
    // Headers are written first; BOMGridWidth then sizes the grid to rowCount rows.
    BOMGridWidth(grid, rowCount);
}

BomTotals writeCombinedBomRows(StringGrid& grid, const Query& q, std::vector<double>& stocks,
                               const std::function<void(int)>& progress)
{
    BomTotals totals;
    stocks.clear();
    // Fields by position, as the statement lists them: NO, Type, Code, 품목명, 규격, 거래처, 단위, 소요량, 입고가,
    // 공급가액, 재고, Remark, 위치. The amount is the quantity times the price as the price cell reads it: the
    // server's own product reads a price text "1,500" as 1.
    for (int i = 0; i < q.recordCount(); ++i) {
        // Record i goes to row i + 1, below the header row.
        const int row = i + 1;
        const double stock = number(q, i, 10);
        const double price = number(q, i, 8);
        const double quantity = number(q, i, 7);
        // Example: quantity 2 and price 1500 give amount 3000; with stock 4, stockValue grows by 4
        // × 1500 = 6000.
        const double amount = quantity * price;
        const QString name = text(q, i, 3);
        grid.setCells(bomNo, row, text(q, i, 0));
        grid.setCells(bomType, row, text(q, i, 1));
        grid.setCells(bomCode, row, text(q, i, 2));
        grid.setCells(bomItemName, row, name);
        grid.setCells(bomSpec, row, text(q, i, 4));
        grid.setCells(bomSupplier, row, text(q, i, 5));
        grid.setCells(bomUnit, row, text(q, i, 6));
        grid.setNumber(bomQuantity, row, quantity, u"#0.###"_s);
        grid.setNumber(bomStock, row, stock, kMoneyPicture);
        grid.setRowKey(row, stock);   // the stock the row was loaded with: a typed stock is checked against it
        grid.setNumber(bomPrice, row, price, kMoneyPicture);
        grid.setNumber(bomAmount, row, amount, kMoneyPicture);
        grid.setCells(bomRemark, row, text(q, i, 11));
        grid.setCells(bomLocation, row, text(q, i, 12));
        stocks.push_back(stock);
        totals.stockValue += stock * price;
        (name.contains(kLabourMarker) ? totals.labour : totals.material) += amount;
        // The callback receives the record index after its row is written; an empty function is
        // skipped.
        if (progress)
            progress(i);
    }
    return totals;
}

QString costSplitText(const BomTotals& totals)
{
    return u"재료비:"_s + moneyText(totals.material) + u", 인건비: "_s + moneyText(totals.labour);
}

int appendBomTotalsRow(StringGrid& grid, const BomTotals& totals, bool costSplit)
{
    // The totals row is appended after the existing rows and marked in kTotalsMarkerColumn. The
    // stock value goes in the price column with up to three decimals, and the material and labour
    // split goes in Remark only when costSplit is set.
    const int row = grid.addRow();
    grid.setCells(kTotalsMarkerColumn, row, kTotalsMarker);
    grid.setCells(bomSpec, row, u"현재고*입고금액 합계"_s);
    grid.setCells(bomPrice, row, formatFloat(u"#,##0.###"_s, totals.stockValue));
    if (costSplit)
        grid.setCells(bomRemark, row, costSplitText(totals));
    return row;
}

BomTotals writeSingleBomRows(StringGrid& grid, const Query& q, std::vector<double>& stocks)
{
    static const QString picture = u"#,##0.#"_s;
    BomTotals totals;
    stocks.clear();
    for (int i = 0; i < q.recordCount(); ++i) {
        const int row = i + 1;
        // Unlike the combined writer, the first seven columns read the field with the same index
        // as the grid column, so the single-product statement must list them in grid order.
        for (int c : {bomNo, bomType, bomCode, bomItemName, bomSpec, bomSupplier, bomUnit})
            grid.setCells(c, row, text(q, i, c));
        const double quantity = number(q, i, 7);
        // The quantity keeps the stored text and sits beside its parsed value; the other numbers
        // use the one-decimal picture.
        grid.setNumberText(bomQuantity, row, text(q, i, 7), quantity);
        const double stock = number(q, i, 10);
        const double price = number(q, i, 8);
        const double amount = quantity * price;
        grid.setNumber(bomStock, row, stock, picture);
        grid.setRowKey(row, stock);
        grid.setNumber(bomPrice, row, price, picture);
        grid.setNumber(bomAmount, row, amount, picture);
        grid.setCells(bomRemark, row, text(q, i, 11));
        grid.setCells(bomLocation, row, text(q, i, 12));
        stocks.push_back(stock);
        totals.stockValue += stock * price;
        (text(q, i, bomItemName).contains(kLabourMarker) ? totals.labour : totals.material) += amount;
    }
    return totals;
}

// --- search panel --------------------------------------------------------------------------------------------

void fillItemSearchGrid(StringGrid& grid, Query& q)
{
    static const QStringList headers = {QString(), u"No"_s,   u"Type"_s, u"Code"_s,    u"품목명"_s, u"규격"_s,  u"거래처"_s,
                                        u"단위"_s,   u"소요수량"_s, u"입고금액"_s, u"공급가액"_s, u"재고"_s, u"Remark"_s,
                                        u"자재위치"_s, QString()};
    // Grid column ← statement field; 8 and 10 stay empty.
    static const std::pair<int, QString> fields[] = {
        {1, u"No"_s},     {2, u"Type"_s}, {3, u"Code"_s}, {4, u"품목명"_s}, {5, u"규격"_s}, {6, u"거래처"_s},
        {7, u"단위"_s},   {9, u"입고가"_s}, {11, u"재고"_s}, {12, u"비고"_s},  {13, u"창고"_s}};
    // The grid is cleared and sized to one header row plus one row per record; columns 0 and 14
    // have empty headers.
    grid.clear();
    grid.setColCount(int(headers.size()));
    grid.setRowCount(q.recordCount() + 1);
    for (int c = 0; c < headers.size(); ++c)
        grid.setCells(c, 0, headers.at(c));
    std::vector<std::pair<int, int>> map;
    // Fields are looked up by name, and a name the statement lacks gives an index below 0, which
    // leaves its column empty.
    for (const auto& [col, name] : fields)
        map.emplace_back(col, q.fieldIndex(name));
    const int records = q.recordCount();
    for (int row = 1; row <= records; ++row) {
        // Column 1 of every data row gets an unchecked check box before the values are filled.
        grid.setAlignment(1, row, Qt::AlignLeft);
        grid.addCheckBox(1, row, false);
    }
    q.readAll([&](int i, const std::vector<QVariant>& values) {
        // Records that readAll delivers beyond recordCount have no row and are ignored.
        if (i >= records)
            return;
        for (const auto& [col, field] : map)
            if (field >= 0)
                grid.setCells(col, i + 1, FieldValue(values[size_t(field)]).asString());
    });
}

void SearchInputBOM(StringGrid& bom, int bomRow, const StringGrid& search, int searchRow)
{
    // Pairs are {BOM column, search column}: search 2 goes to BOM 1 and so on through search 7 to
    // BOM 6, then search 11 to BOM 8 and search 9 to BOM 9.
    static constexpr int map[][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {8, 11}, {9, 9}};
    for (const auto& [to, from] : map)
        bom.setCells(to, bomRow, search.cells(from, searchRow));
    bom.setCells(bomQuantity, bomRow, u"0"_s);
    // The stock as the search read it: the value behind the cell and the one a typed stock is checked against.
    const double stock = search.number(11, searchRow);
    // The stock cell keeps the text copied above, but its value is the search grid's number, so
    // both match what a typed stock is checked against.
    bom.setNumberText(bomStock, bomRow, bom.cells(bomStock, bomRow), stock);
    bom.setRowKey(bomRow, stock);
}

// --- item page ------------------------------------------------------------------------------------------------

void fillItemGrid(StringGrid& grid, const Query& q)
{
    static const int widths[] = {100, 250, 300, 100, 50, 80, 60, 100, 300, 20, 20};
    grid.clear();
    grid.setColCount(11);
    grid.setRowCount(q.recordCount() + 1);
    // Headers are the statement's field names, at most 11; extra fields are not shown.
    const int fields = std::min(q.fieldCount(), grid.colCount());
    for (int c = 0; c < fields; ++c)
        grid.setCells(c, 0, q.fieldNames().at(c));
    for (int i = 0; i < q.recordCount(); ++i)
        for (int c = 0; c < fields; ++c)
            grid.setCells(c, i + 1, text(q, i, c));
    for (int c = 0; c < 11; ++c)
        grid.setColWidth(c, widths[c]);
}

void fillProductsGrid(StringGrid& grid, const Query& q)
{
    grid.clear();
    grid.setColCount(15);
    grid.setRowCount(q.recordCount() + 1);
    // Statement field f goes to grid column f below 8 and to f + 1 from 8 on; 8 is the sum of the stocks.
    auto column = [](int field) { return field < 8 ? field : field + 1; };
    for (int f = 0; f < q.fieldCount() && f < 14; ++f)
        grid.setCells(column(f), 0, q.fieldNames().at(f));
    grid.setCells(ipStockSum, 0, u"재고합"_s);
    for (int i = 0; i < q.recordCount(); ++i) {
        const int row = i + 1;
        for (int f = 0; f < q.fieldCount() && f < 14; ++f) {
            // Stocks and money keep the stored value behind the text the statement gave.
            if (f == 6 || f == 7 || f == 10 || f == 11 || f == 12)
                grid.setNumberText(column(f), row, text(q, i, f), number(q, i, f));
            else
                grid.setCells(column(f), row, text(q, i, f));
        }
        // Stored stocks may hold fractions (older data, other clients): the sum is of the stored values.
        grid.setCells(ipStockSum, row, floatToStr(number(q, i, 6) + number(q, i, 7)));
        grid.setRowKey(row, loadedStocks(q, i, 6, 7));
    }
    // Widths by column: 0 is 30, 1 is 60, 2 and 6–10 are 80, 3 is 150, 4 is 200, 5 is 40, 11 is
    // 100, and 12–14 keep 300.
    for (int c = 0; c < 15; ++c) {
        int width = 300;
        if (c == 0) width = 30;
        else if (c == 1) width = 60;
        else if (c == 2 || (c >= 6 && c <= 10)) width = 80;
        else if (c == 3) width = 150;
        else if (c == 4) width = 200;
        else if (c == 5) width = 40;
        else if (c == 11) width = 100;
        grid.setColWidth(c, width);
    }
}

bool itemGridShowsProducts(const StringGrid& grid)
{
    // The item grid is told from the product list by a "생산입력" header in column ipInput; the
    // column-count test keeps the read inside the grid.
    return grid.colCount() > ipInput && grid.cells(ipInput, 0) == u"생산입력"_s;
}

} // namespace tarn::product

namespace tarn::product {

std::optional<double> typedNumber(const QString& text, bool whole)
{
    // Text that is empty once withoutSeparators and trimming are applied reads as 0 instead of
    // being passed to parseTypedNumber.
    if (withoutSeparators(text).trimmed().isEmpty())
        return 0.0;
    return parseTypedNumber(text, whole);
}

QString notANumberMessage(const QString& columnTitle, int row, const QString& text, NumberFault fault)
{
    // Builds "[title] <row>행: <refused text> 저장하지 않았습니다." from the column title, the row number
    // and the fault's text.
    return u"["_s + columnTitle + u"] "_s + QString::number(row) + u"행: "_s + refusedNumberText(text, fault)
           + u" 저장하지 않았습니다."_s;
}

} // namespace tarn::product
