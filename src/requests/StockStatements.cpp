/*
 * Builds the SQL texts of the stock worksheets for one window. stockStatements picks the product
 * window's ECOUNTItem statements or the board window's PBAChip ones by host. stockBomStatement
 * joins the BOM select, one parenthesised code-and-name term per product and the grouping clause
 * into one statement. Callers then bind N1…Nn and P1…Pn.
 */
#include "requests/StockStatements.h"

using namespace Qt::StringLiterals;

namespace tarn::requests {

StockStatements stockStatements(Host host)
{
    StockStatements s;
    // Any host other than Product gets the board statements, and in that branch lookup is left
    // empty.
    if (host == Host::Product) {
        s.bomSelect = u"Select ECOUNTItem.PROD_CD AS `품목코드`, ECOUNTItem.PROD_DES AS `품목명`, ECOUNTItem.SIZE_DES "
                      u"AS `규격`, ECOUNTItem.CONT2 AS `거래처`, ECOUNTItem.IN_PRICE AS  `입고가`, "
                      u"ECOUNTItem.BAL_QTY AS `재고`, ECOUNTItem.UNIT AS `단위`, SUM(ProductBOM.bomQtn) AS `수량`  "
                      u"From ECOUNTItem INNER JOIN ProductBOM ON ProductBOM.bomItemCode = ECOUNTItem.PROD_CD, "
                      u"(Select @ROWNUM := 0) TEMP "_s;
        // The open parenthesis here is closed by the " ) OR " that stockBomStatement appends after
        // bomNameTerm's parameter number.
        s.bomCodeTerm = u"( ProductBOM.bomCode = :N"_s;
        s.bomNameTerm = u" AND  ProductBOM.bomName = :P"_s;
        s.bomGroupBy = u"  GROUP BY ProductBOM.bomItemCode"_s;
        s.lookup = u"SELECT PROD_CD AS `품목코드`, PROD_DES AS `품목명`, SIZE_DES AS `규격`, UNIT AS `단위`,CONT2 AS "
                   u"`거래처`, IN_PRICE AS `입고가`, BAL_QTY AS `현재고`, CHANGGO AS `위치`  from ECOUNTItem Where "
                   u"PROD_CD =:N1"_s;
        s.updateLine1 = u"Update ECOUNTItem Set BAL_QTY = :P1"_s;
        s.updateLine2 = u" Where PROD_CD = :N1 "_s;
        s.lockStock = u"SELECT BAL_QTY FROM ECOUNTItem WHERE PROD_CD = :N1 FOR UPDATE"_s;
    } else {
        s.bomSelect = u"Select @ROWNUM := @ROWNUM + 1 AS NO, PBAChip.pbaCode AS `품목코드`,PBAChip.pbaName AS `종류`, "
                      u"PBAChip.pbaSpec AS `규격`, PBAChip.pbaManufacture AS `제조사`, PBAChip.pbaVender2 AS  "
                      u"`입고가`, PBAChip.pbaStock2 AS `재고`, SUM(PBABOM.bomQtn) AS `수량`  From PBAChip INNER JOIN "
                      u"PBABOM ON PBABOM.bomItemCode = PBAChip.pbaCode, (Select @ROWNUM := 0) TEMP "_s;
        s.bomCodeTerm = u"( PBABOM.bomCode = :N"_s;
        s.bomNameTerm = u" AND  PBABOM.bomName = :P"_s;
        s.bomGroupBy = u"  GROUP BY PBABOM.bomItemCode"_s;
        s.updateLine1 = u"Update PBAChip Set pbaStock2 = :P1"_s;
        s.updateLine2 = u" Where pbaCode = :N1 "_s;
        s.lockStock = u"SELECT pbaStock2 FROM PBAChip WHERE pbaCode = :N1 FOR UPDATE"_s;
    }
    return s;
}

QString stockBomStatement(const StockStatements& s, int products)
{
    // Zero or a negative count returns an empty string rather than a statement ending in " Where "
    // with no condition.
    if (products <= 0)
        return {};
    QString conditions;
    for (int i = 1; i <= products; ++i)
        conditions += s.bomCodeTerm + QString::number(i) + s.bomNameTerm + QString::number(i) + u" ) OR "_s;
    // Drops "OR " of the last term and keeps its space. For two products the condition reads "(
    // ProductBOM.bomCode = :N1 AND  ProductBOM.bomName = :P1 ) OR ( … :N2 … :P2 ) " before the
    // GROUP BY.
    conditions.chop(3);
    return s.bomSelect + u" Where "_s + conditions + s.bomGroupBy;
}

} // namespace tarn::requests
