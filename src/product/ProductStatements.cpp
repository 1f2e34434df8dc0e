/*
 * Holds the SQL texts of the product window, as fixed constants and as builders. A builder's only
 * variable parts are an allowlisted identifier, a sort direction, a product count or a set of
 * search conditions. requireOneOf checks each identifier before it is concatenated into a
 * statement, and every value travels as a named parameter (:P1, :N1 …) that callers bind. The two
 * BOM loads share a select head and a From clause. They differ only in their quantity, price and
 * amount columns and in their Where clauses.
 */
#include "product/ProductStatements.h"

#include "platform/Error.h"

using namespace Qt::StringLiterals;

namespace tarn::product {

namespace {

// The select list the combined load and the single-product reload share, after the quantity.
const QString kBomSelectHead =
    u"Select @ROWNUM := @ROWNUM + 1 AS NO, ProductBOM.bomType AS Type, ECOUNTItem.PROD_CD AS `Code`, "
    u"ECOUNTItem.PROD_DES AS `품목명`, ECOUNTItem.SIZE_DES AS `규격`, ECOUNTItem.CONT2 AS `거래처`, "
    u"ECOUNTItem.UNIT AS `단위`, "_s;
// The cross join with (Select @ROWNUM := 0) resets the session variable on each run, so NO counts
// 1, 2, … per statement. The inner join drops BOM lines whose item code has no ECOUNTItem row.
// Both loads select NO, Type, Code, name, spec, supplier, unit, quantity, price, amount, stock,
// Remark, location in that order.
const QString kBomFrom = u"ECOUNTItem.BAL_QTY AS `재고`, ProductBOM.bomRemark AS Remark, ECOUNTItem.CHANGGO AS `위치`  "
                         u"From ECOUNTItem INNER JOIN ProductBOM ON ProductBOM.bomItemCode = ECOUNTItem.PROD_CD, "
                         u"(Select @ROWNUM := 0) TEMP "_s;

// Throws Error for any name not in the list, so only fixed identifiers ever become part of a
// statement's text.
void requireOneOf(const QString& name, const QStringList& allowed)
{
    if (!allowed.contains(name))
        throw Error(u"Unknown column: "_s + name);
}

} // namespace

// Example: (kOrderByName, true) ends with "Order by proName DESC"; any other column throws before
// any text is built.
QString bomListStatement(const QString& orderColumn, bool descending)
{
    requireOneOf(orderColumn, {kOrderByCode, kOrderByName});
    QString sql = u"Select proName, proCode From Products"_s + u" Where proCode Like :N1 OR proName Like :N2 "_s
                  + u" Order by "_s + orderColumn;
    if (descending)
        sql += u" DESC"_s;
    return sql;
}

const QString kProductHeaderSelect =
    u"Select proNo, proType, proCode, proName, proSpec, proBanStock, proStock, proChangGo, proJaeRyoBi, "
    u"proInGunBi, proOutPrice, proReMark From Products Where proCode = :P1 AND proName = :P2"_s;

// Each product adds "( bomCode = :Nk AND bomName = :Pk ) OR ", giving N1/P1, N2/P2 … pairs.
// Grouping by item code merges an item used by several products into one line whose quantity and
// amount are sums at the item's IN_PRICE.
QString multiBomStatement(int products)
{
    QString conditions;
    for (int k = 1; k <= products; ++k)
        conditions += u"( ProductBOM.bomCode = :N"_s + QString::number(k) + u" AND  ProductBOM.bomName = :P"_s
                      + QString::number(k) + u" ) OR "_s;
    // This needs products ≥ 1: with zero, conditions stays empty and nothing follows the Where
    // keyword.
    conditions.chop(3);   // the last "OR "
    return kBomSelectHead
           + u"SUM(ProductBOM.bomQtn) AS `소요량`, ECOUNTItem.IN_PRICE AS  `입고가`,  (SUM(ProductBOM.bomQtn) * "
             u"ECOUNTItem.IN_PRICE) AS `공급가액`, "_s
           + kBomFrom + u" Where "_s + conditions + u"  GROUP BY ProductBOM.bomItemCode"_s;
}

// Unlike the combined load, lines are not grouped, so quantity and amount are per BOM line,
// ordered by BOM type.
const QString kSingleBomSelect =
    kBomSelectHead
    + u"ProductBOM.bomQtn AS `소요량`, ECOUNTItem.IN_PRICE AS  `입고가`,  (ProductBOM.bomQtn * ECOUNTItem.IN_PRICE) "
      u"AS `공급가액`, "_s
    + kBomFrom + u"Where ProductBOM.bomCode =:N1 AND ProductBOM.bomName =:N2 Order by Type "_s;

// Conditions are joined with AND, and :P1 appears twice but is one named parameter. Example: spec
// and location only gives "Where (SIZE_DES Like :P2)  AND  (CHANGGO Like :P3) ". No flags at all
// gives every item, ordered by code.
QString searchItemStatement(bool byCodeOrName, bool bySpec, bool byLocation)
{
    QString sql = u"SELECT PROD_CD AS `Code`, PROD_DES AS `품목명`, SIZE_DES AS `규격`, CONT2 AS `거래처`, UNIT AS "
                  u"`단위`, IN_PRICE AS  `입고가`,BAL_QTY AS `재고`, CHANGGO AS `창고`, REMARKS AS `비고` From "
                  u"ECOUNTItem"_s;
    QStringList conditions;
    if (byCodeOrName)
        conditions << u" ((PROD_CD Like :P1) OR (PROD_DES Like :P1)) "_s;
    if (bySpec)
        conditions << u" (SIZE_DES Like :P2) "_s;
    if (byLocation)
        conditions << u" (CHANGGO Like :P3) "_s;
    if (!conditions.isEmpty())
        sql += u" Where"_s + conditions.join(u" AND "_s);
    return sql + u" Order BY PROD_CD"_s;
}

// There is no Order By, so the row order is whatever the database returns.
QString productsSearchStatement(bool byText)
{
    QString sql = u"SELECT proNo AS `No`, proType AS `Type`, proCode AS `Code`, proName AS `제품명`, proSpec AS "
                  u"`규격`, proBOMflg AS `BOM`, proBanStock AS `반제품재고`, proStock AS `완제품재고`, proInput AS "
                  u"`생산입력`, proChangGo AS `제품위치`, proJaeRyoBi AS `재료비`, proInGunBi AS `인건비`,proOutPrice "
                  u"AS `판매가`, proReMark AS `비고` From Products "_s;
    if (byText)
        sql += u"Where (proCode Like :P1) OR (proName Like :P2) "_s;
    return sql;
}

// Uses the same @ROWNUM numbering as the BOM loads and the same code-or-name condition as
// searchItemStatement.
QString itemSearchStatement(bool byText)
{
    QString sql = u"SELECT @ROWNUM := @ROWNUM + 1 AS NO, ECOUNTItem.PROD_TYPE AS Type, ECOUNTItem.PROD_CD AS "
                  u"`Code`, ECOUNTItem.PROD_DES AS `품목명`, ECOUNTItem.SIZE_DES AS `규격`, ECOUNTItem.CONT2 AS "
                  u"`거래처`, ECOUNTItem.UNIT AS `단위`, ECOUNTItem.IN_PRICE AS  `입고가`,ECOUNTItem.BAL_QTY AS "
                  u"`재고`, ECOUNTItem.CHANGGO AS `창고`, ECOUNTItem.REMARKS AS `비고` From ECOUNTItem, (Select "
                  u"@ROWNUM := 0) TEMP"_s;
    if (byText)
        sql += u" Where"_s + u" ((PROD_CD Like :P1) OR (PROD_DES Like :P1)) "_s;
    return sql + u" Order BY PROD_CD"_s;
}

const QString kBomLineSelect = u"Select * from ProductBOM  Where bomCode =:N1 AND bomName =:N2 AND  bomItemCode =:N3 "_s;
// Item code, product code and name identify a line; type, quantity and remark are the only fields
// an update changes.
const QString kBomLineUpdate = u"Update ProductBOM Set bomType =:P1, bomQtn =:P2, bomRemark =:P3 "_s
                               + u" Where bomCode =:N1 AND bomName =:N2 AND bomItemCode =:N3 "_s;
const QString kBomLineInsert =
    u"Insert into ProductBOM (bomCode,bomName,bomType, bomItemCode,bomQtn,bomRemark) values(:P1,:P2,:P3,:P4,:P5,:P6) "_s;
const QString kBomLineDelete = u"Delete From ProductBOM where bomCode = :N1 AND bomName = :N2 AND bomItemCode =:N3"_s;

// Rows are matched by item code alone, so the change shows in every BOM that uses the item.
QString ecountItemUpdateStatement(const QString& field)
{
    requireOneOf(field, kEcountItemFields);
    return u"Update ECOUNTItem Set "_s + field + u" =:P1"_s + u" Where PROD_CD = :N1 "_s;
}

// The parameter order differs from the line statements: N1 is the item code, while N2 and N3 are
// the product code and name.
QString bomItemUpdateStatement(const QString& field)
{
    requireOneOf(field, kBomLineFields);
    return u"Update ProductBOM Set "_s + field + u" =:P1"_s + u" Where bomItemCode = :N1 AND bomCode = :N2 AND bomName = :N3 "_s;
}

const QString kProductSelect = u"Select proCode, proName From Products where proCode=:P1 AND proName=:P2"_s;
const QString kProductUpdate =
    u"Update Products Set proType=:P1, proSpec=:P4,proBOMflg=:P5,proBanStock=:P6,proStock=:P7, proChangGo=:P8,"
    u"proJaeRyoBi=:P9,proInGunBi=:P10,proOutPrice=:P11,proReMark=:P12 "_s
    + u" Where proCode=:N1 AND proName=:N2"_s;
const QString kProductInsert = u"insert into Products (proType,proCode,proName,proSpec,proBOMflg,proBanStock,proStock,"
                               u"proChangGo,proJaeRyoBi,proInGunBi,proOutPrice, proReMark) "_s
                               + u"values (:P1,:P2,:P3,:P4,:P5,:P6,:P7,:P8,:P9,:P10, :P11, :P12)"_s;
// COALESCE treats a NULL stock as 0, and :P1 is one parameter used in both assignments, so the two
// stocks move by the same quantity. Example: 10 and NULL with 3 become 7 and 3.
const QString kProductionInput = u"Update Products Set proBanStock = COALESCE(proBanStock, 0) - :P1, proStock = "
                                 u"COALESCE(proStock, 0) + :P1 Where proCode = :N1 AND proName = :N2"_s;
const QString kProductStocksSelect =
    u"Select proBanStock, proStock From Products Where proCode = :N1 AND proName = :N2"_s;

const QString kProductDelete = u"Delete From Products where proCode = :P1 AND proName =:P2"_s;
const QString kProductBomDelete = u"Delete From ProductBOM where bomCode = :P1 AND bomName =:P2"_s;

// Only codes beginning with Q that no product has yet are copied, matched on code alone and not on
// name. proBOMflg becomes '1', and IN_PRICE and OUT_PRICE become material cost and sale price.
const QString kInsertNewQProducts =
    u"INSERT INTO Products (proCode, proName, proSpec, proBOMflg, proJaeRyoBi, proOutPrice ) SELECT EC.PROD_CD, "
    u"EC.PROD_DES, EC.SIZE_DES, '1', EC.IN_PRICE, EC.OUT_PRICE FROM ECOUNTItem EC WHERE LEFT(EC.PROD_CD, 1) = 'Q' "
    u"AND NOT EXISTS (   SELECT 1   FROM Products P   WHERE P.proCode = EC.PROD_CD );"_s;

// The SET STATEMENT … FOR prefix applies this sql_mode to the one statement only; the session's
// own mode is unchanged afterwards.
QString insertNewQProductsRelaxed()
{
    return u"SET STATEMENT sql_mode = 'NO_ENGINE_SUBSTITUTION' FOR "_s + kInsertNewQProducts;
}

// Both cost statements key on proCode alone, so every product row with that code is read or
// updated, whatever its name.
const QString kCostProductSelect = u"SELECT * FROM Products WHERE proCode = :proCode"_s;
const QString kCostUpdate =
    u"UPDATE Products SET proJaeRyoBi = :proJaeRyoBi, proInGunBi = :proInGunBi WHERE proCode = :proCode"_s;

} // namespace tarn::product
