/*
 * Fills the floating search grid with what several selected boards or products need: either the
 * parts of several board BOMs, or a list's products followed by their summed materials. Each
 * statement matches rows by (code, name) pairs OR'd together, with the k-th code bound to Nk and
 * the k-th name to Pk. The statement builder and bindLists must therefore see the same count. The
 * fill functions close, clear and reload a shared DataModule query, put headers in row 0 and
 * records from row 1, and still set the grid up when no codes are given.
 */
#include "requests/RequirementLoads.h"

#include "data/DataModule.h"
#include "data/Query.h"
#include "grid/GridConventions.h"
#include "grid/StringGrid.h"
#include "platform/Formats.h"
#include "platform/Guard.h"

using namespace Qt::StringLiterals;

namespace tarn::requests {

namespace {

// Builds n pairs "( code = :Nk AND  name = :Pk ) OR " and drops the final "OR ", so for n = 2 the
// text ends after the second pair's ")". With n = 0 it is empty and the Where would have no
// condition, which is why both fill functions return before reaching it on an empty list.
QString conditions(const QString& codeColumn, const QString& nameColumn, int n)
{
    QString text;
    for (int k = 1; k <= n; ++k)
        text += u"( "_s + codeColumn + u" = :N"_s + QString::number(k) + u" AND  "_s + nameColumn + u" = :P"_s
                + QString::number(k) + u" ) OR "_s;
    text.chop(3);   // the last "OR "
    return text;
}

// Codes bind Nk and names Pk by position. When the names list is shorter than codes, value() binds
// an empty name for the missing entries.
void bindLists(Query& q, const QStringList& codes, const QStringList& names)
{
    for (int k = 1; k <= codes.size(); ++k) {
        q.paramByName(u"N"_s + QString::number(k)).setText(codes.at(k - 1));
        q.paramByName(u"P"_s + QString::number(k)).setText(names.value(k - 1));
    }
}

QString noBackslash(QString text)
{
    return text.remove(QLatin1Char('\\'));
}

} // namespace

// The @ROWNUM user variable, reset to 0 by the derived Temp table, numbers the rows. GROUP BY
// bomItemCode lists each part once even when several of the boards use it.
QString multiBomSearchStatement(int boards)
{
    return u"SELECT  @ROWNUM := @ROWNUM + 1 AS NO,PBAChip.pbaType AS Type, PBAChip.pbaName AS `칩종류`, "
           u"PBAChip.pbaSpec AS Value,PBAChip.pbaPackage AS Packkage, PBAChip.pbaCode AS `PartNumber`, "
           u"PBAChip.pbaManufacture AS `제조사`,PBAChip.pbaVender2 AS `단가`, PBAChip.pbaBindo2 AS `사용빈도`, "
           u"PBAChip.pbaYearTotalQtn2 AS `연간수량`, PBAChip.pbaStock2 AS `보유재고`,  PBAChip.pbaMOQ AS MOQ, "
           u"PBAChip.pbaPacking AS Unit, PBAChip.pbaActivity AS Status, PBAChip.pbaSubstitutes AS `대체자재`,  "
           u"PBAChip.pbaRemark AS Remark  from (SELECT @ROWNUM := 0 ) Temp, PBABOM INNER JOIN PBAChip ON "
           u"PBABOM.bomItemCode = PBAChip.pbaCode "_s
           + u" Where "_s + conditions(u"PBABOM.bomCode"_s, u"PBABOM.bomName"_s, boards)
           + u"  GROUP BY PBABOM.bomItemCode"_s;
}

QString productsOfListStatement(int products)
{
    return u"Select proNo AS `No`, proType AS `Type`, proCode AS `Code`, proName AS `제품명`, proSpec AS `규격`, "
           u"proStock AS `재고`, proChangGo AS `제품위치`,proOutPrice AS `판매가`, proReMark AS `비고` From Products "_s
           + u" Where "_s + conditions(u"proCode"_s, u"proName"_s, products);
}

// Sums bomQtn per material across the listed products and multiplies that sum by the in-price for
// the supply amount. @ROWNUM numbers the rows as in the BOM search.
QString productMaterialsStatement(int products)
{
    return u"Select @ROWNUM := @ROWNUM + 1 AS NO, ProductBOM.bomType AS Type, ECOUNTItem.PROD_CD AS `Code`, "
           u"ECOUNTItem.PROD_DES AS `품목명`, ECOUNTItem.SIZE_DES AS `규격`, ECOUNTItem.CONT2 AS `거래처`, "
           u"ECOUNTItem.UNIT AS `단위`, SUM(ProductBOM.bomQtn) AS `소요량`, ECOUNTItem.IN_PRICE AS  `입고가`,"_s
           + u" (SUM(ProductBOM.bomQtn) * ECOUNTItem.IN_PRICE) AS `공급가액`,"_s
           + u" ECOUNTItem.BAL_QTY AS `재고`, ProductBOM.bomRemark AS Remark, ECOUNTItem.CHANGGO AS `자재위치`  From "
             u"ECOUNTItem INNER JOIN ProductBOM ON ProductBOM.bomItemCode = ECOUNTItem.PROD_CD, (Select @ROWNUM := "
             u"0) TEMP "_s
           + u" Where "_s + conditions(u"ProductBOM.bomCode"_s, u"ProductBOM.bomName"_s, products)
           + u"  GROUP BY ProductBOM.bomItemCode"_s;
}

void PBAMultiBOM_Search(StringGrid& search, const QStringList& codes, const QStringList& names)
{
    search.finishEditing();
    if (codes.isEmpty()) {
        search.clear();
        SearchGridWidth(search, 1);
        return;
    }
    WaitCursor wait;
    Query& q = *DataModule::instance()->fdqBOM;
    q.close();
    q.clear();
    q.add(multiBomSearchStatement(int(codes.size())));
    bindLists(q, codes, names);
    q.open();

    search.clear();
    search.setColCount(17);
    search.setRowCount(q.recordCount() + 1);
    // Only the first min(field count, 17) columns are filled, and row 0 takes the query's field
    // names as headers.
    const int fields = std::min(q.fieldCount(), search.colCount());
    for (int c = 0; c < fields; ++c)
        search.setCells(c, 0, q.fieldNames().at(c));
    for (int r = 0; r < q.recordCount(); ++r)
        for (int c = 0; c < fields; ++c) {
            const QVariant& v = q.value(r, c);
            // Fields 8 to 11 in the select's order (usage frequency, yearly quantity, stock held,
            // MOQ) are shown as formatted numbers. A text that does not read as a number shows as
            // 0.
            if (c >= 8 && c <= 11)
                search.setNumber(c, r + 1, strToFloatDef(FieldValue(v).asString(), 0), u"#,##0.#"_s);
            else
                search.setCells(c, r + 1, FieldValue(v).asString());
        }
    SearchGridWidth(search, q.recordCount() + 1);
    q.close();
}

// Column 0 keeps an empty header, columns 1 to 13 take the headers in order, and column 14 stays
// empty. Each data row gets a left-aligned unticked box in column 1, the column that also receives
// the row's first field.
void prepareProductSearchGrid(StringGrid& search, int rows)
{
    static const QStringList headers = {u"No"_s,   u"Type"_s,     u"Code"_s,   u"품목명"_s, u"규격"_s,
                                        u"거래처"_s, u"단위"_s,   u"소요수량"_s, u"입고금액"_s, u"공급가액"_s,
                                        u"재고"_s,   u"Remark"_s, u"자재위치"_s};
    search.setColCount(15);
    search.setRowCount(rows);
    for (int c = 0; c < 15; ++c)
        search.setCells(c, 0, c >= 1 && c <= 13 ? headers[c - 1] : QString());
    for (int r = 1; r < rows; ++r) {
        search.setAlignment(1, r, Qt::AlignLeft);
        search.addCheckBox(1, r, false);
    }
}

// Products of the list are written to rows 1 to products, their first five fields into columns 1
// to 5. The grid is then prepared again for products + items + 1 rows, and the material rows
// follow from row products + 1, with field c in column c + 1. Example: 2 products and 5 materials
// give 8 rows.
void BOMMultiOpen_Search(StringGrid& search, const QStringList& codes, const QStringList& names)
{
    search.finishEditing();
    search.clear();
    if (codes.isEmpty()) {
        prepareProductSearchGrid(search, 1);
        return;
    }
    WaitCursor wait;
    Query& q = *DataModule::instance()->fdqSearch;
    q.close();
    q.clear();
    q.add(productsOfListStatement(int(codes.size())));
    bindLists(q, codes, names);
    q.open();
    const int products = q.recordCount();
    prepareProductSearchGrid(search, products + 1);
    for (int r = 0; r < products; ++r)
        for (int c = 0; c < 5; ++c)
            search.setCells(c + 1, r + 1, FieldValue(q.value(r, c)).asString());
    q.close();

    q.clear();
    q.add(productMaterialsStatement(int(codes.size())));
    bindLists(q, codes, names);
    q.open();
    const int items = q.recordCount();
    prepareProductSearchGrid(search, items + products + 1);
    for (int j = 0; j < items; ++j) {
        const int row = products + 1 + j;
        for (int c = 0; c < 13 && c < q.fieldCount(); ++c) {
            QString text = FieldValue(q.value(j, c)).asString();
            // Backslashes are removed from the item name, size and supplier fields only.
            if (c == 3 || c == 4 || c == 5)
                text = noBackslash(text);
            search.setCells(c + 1, row, text);
        }
    }
    q.close();
}

} // namespace tarn::requests
