/*
 * Builds the SQL text of the board window: the board list, the combined and single-board BOM
 * loads, the chip and product searches, and the fixed BOM editing statements. Values are never
 * spliced into the text; callers bind the named :Nk and :Pk parameters, and only the sort column
 * and the board count change a statement. The two BOM loads share a select tail and a FROM clause
 * that resets the @ROWNUM user variable, so each load numbers its rows from 1. Each search's
 * origin list gives, by position, the table column behind each renamed field.
 */
#include "board/BoardStatements.h"

using namespace Qt::StringLiterals;

namespace tarn::board {

namespace {

// The select lists of the two BOM loads share their tail from the usage count on.
const QString kBomTail =
    u" PBAChip.pbaBindo2 AS `사용빈도`, PBAChip.pbaYearTotalQtn2 AS `연간수량`, PBAChip.pbaStock2 AS `보유재고`,  "
    u"PBAChip.pbaMOQ AS MOQ, PBAChip.pbaPacking AS Unit,"_s
    + u" PBAChip.pbaActivity AS Status, PBAChip.pbaSubstitutes AS `대체자재`,  "_s + u"PBABOM.bomRemark AS BOMRemark "_s;

// The derived table (SELECT @ROWNUM := 0) sets the counter before any row is numbered. Without it,
// NO would carry on from the count a previous load left in the session variable.
const QString kBomFrom =
    u" from (SELECT @ROWNUM := 0 ) Temp, PBABOM INNER JOIN PBAChip ON PBABOM.bomItemCode = PBAChip.pbaCode "_s;

} // namespace

QString bomListStatement(const QString& orderColumn)
{
    // orderColumn is appended as raw text because a column name cannot be a bound parameter, which
    // is why only kOrderByCode or kOrderByName may be passed.
    return u"Select pbaName, pbaCode From PBAProducts "_s + u" Where pbaCode Like :N1 OR pbaName Like :N2 "_s
           + u" Order by "_s + orderColumn;
}

QString multiBomStatement(int boards)
{
    // Needs boards of at least 1; with 0 the loop adds nothing and the Where clause has no
    // condition.
    QString conditions;
    // One parenthesised code-and-name pair per board, joined by OR. For boards = 2 this gives "(
    // …bomCode = :N1 AND …bomName = :P1 ) OR ( …:N2 … :P2 ) OR ", and the chop leaves two
    // conditions.
    for (int k = 1; k <= boards; ++k)
        conditions += u"( PBABOM.bomCode = :N"_s + QString::number(k) + u" AND  PBABOM.bomName = :P"_s
                      + QString::number(k) + u" ) OR "_s;
    conditions.chop(3);   // the last "OR "

    // GROUP BY bomItemCode merges a part used by several selected boards into one row, so its
    // quantity is SUM(bomQtn) over those boards. The amount is that sum times pbaVender2; for
    // example, 3 + 2 pieces at 100 give 500.
    return u"SELECT  @ROWNUM := @ROWNUM + 1 AS NO,PBAChip.pbaType AS Type, PBAChip.pbaName AS `Description`, "
           u"PBAChip.pbaSpec AS Value, PBAChip.pbaPackage AS Package, PBAChip.pbaCode AS `PartNumber`, "
           u"PBAChip.pbaManufacture AS `제조사`,"_s
           + u" PBABOM.bomReference AS `Reference`,"_s + u" SUM(PBABOM.bomQtn) AS `수량` ,"_s
           + u" PBAChip.pbaVender2 AS `단가`, "_s + u" (SUM(PBABOM.bomQtn) * PBAChip.pbaVender2) AS `소요금액`, "_s
           + kBomTail + kBomFrom + u" Where "_s + conditions + u"  GROUP BY PBABOM.bomItemCode"_s;
}

QString singleBomStatement()
{
    // Filters by board name alone (P1) and shows each line's own quantity and amount, with no SUM.
    // The GROUP BY still folds repeated part numbers of the one board into a single row.
    return u"SELECT  @ROWNUM := @ROWNUM + 1 AS NO,PBAChip.pbaType AS Type, PBAChip.pbaName AS `De~tion`, "
           u"PBAChip.pbaSpec AS Value, PBAChip.pbaPackage AS Packkage, PBAChip.pbaCode AS `PartNumber`, "
           u"PBAChip.pbaManufacture AS `제조사`,"_s
           + u" PBABOM.bomReference AS `참조`,"_s + u" PBABOM.bomQtn AS `수량` ,"_s + u" PBAChip.pbaVender2 AS `단가`, "_s
           + u" (PBABOM.bomQtn * PBAChip.pbaVender2) AS `소요금액`, "_s + kBomTail + kBomFrom + u"where "_s
           + u"PBABOM.bomName =:P1 "_s + u" GROUP BY PBABOM.bomItemCode"_s;
}

QString searchItemStatement(bool byCodeOrName, bool bySpec)
{
    // Every field gets a display alias, so searchItemOrigins must list the real columns in this
    // same order (27 fields).
    QString sql =
        u"SELECT pbaNo             AS `No`,          pbaType           AS `Type`,              pbaName           AS "
        u"`종류`,              pbaCode           AS `PartNumber`,       pbaSpec           AS `규격`,              "
        u"pbaPackage        AS `package`,           pbaManufacture    AS `제조사`,            pbaMouser1        AS "
        u"`Mouser1`,           pbaMouser2        AS `Mouser2`,           pbaMouserDiff     AS `단가차이1`,         "
        u"pbaVender1        AS `Vender1 `,          pbaVender2        AS `Vender12`,          pbaVenderDiff     AS "
        u"`단가차이2`,         pbaMOQ            AS `MOQ`,               pbaPacking        AS `Packing`,           "
        u"pbaMSL            AS `MSL`,               pbaActivity       AS `단종여부`,          pbaSubstitutes    AS "
        u"`Substitutes`,       pbaRemark         AS `Remark`,            pbaStock1         AS `화성재고수량`,      "
        u"pbaStock2         AS `화성재고수량(수직정리)`,pbaStock3         AS `김제재고수량`,          pbaStock4         "
        u"AS `김제재고수량(수직정리)`,pbaYearTotalQtn1  AS `연간사용소요량`,        pbaYearTotalQtn2  AS "
        u"`연간사용소요량(수식정리)`,pbaBindo1         AS `BOM소요량`,           pbaBindo2         AS "
        u"`BOM소요량(수식정리)`   From PBAChip"_s;
    // The conditions are joined with AND. P1 appears twice in the code-or-name test, so one bound
    // pattern serves both columns. With both flags the clause reads " Where ((pbaCode Like :P1) OR
    // (pbaName Like :P1))  AND  (pbaSpec Like :P2) ".
    QStringList conditions;
    if (byCodeOrName)
        conditions << u" ((pbaCode Like :P1) OR (pbaName Like :P1)) "_s;
    if (bySpec)
        conditions << u" (pbaSpec Like :P2) "_s;
    // With neither flag there is no Where clause, and the whole chip table is returned ordered by
    // pbaCode.
    if (!conditions.isEmpty())
        sql += u" Where"_s + conditions.join(u" AND "_s);
    return sql + u" Order BY pbaCode"_s;
}

QStringList searchItemOrigins()
{
    // Position k names the column behind field k of searchItemStatement. Adding, removing or
    // moving a field there requires the same change here.
    return {u"pbaNo"_s,          u"pbaType"_s,          u"pbaName"_s,    u"pbaCode"_s,        u"pbaSpec"_s,
            u"pbaPackage"_s,     u"pbaManufacture"_s,   u"pbaMouser1"_s, u"pbaMouser2"_s,     u"pbaMouserDiff"_s,
            u"pbaVender1"_s,     u"pbaVender2"_s,       u"pbaVenderDiff"_s, u"pbaMOQ"_s,      u"pbaPacking"_s,
            u"pbaMSL"_s,         u"pbaActivity"_s,      u"pbaSubstitutes"_s, u"pbaRemark"_s,  u"pbaStock1"_s,
            u"pbaStock2"_s,      u"pbaStock3"_s,        u"pbaStock4"_s,  u"pbaYearTotalQtn1"_s, u"pbaYearTotalQtn2"_s,
            u"pbaBindo1"_s,      u"pbaBindo2"_s};
}

QString productsSearchStatement(bool byText)
{
    QString sql = u"SELECT pbaNo AS `No`, pbaType AS `Type`, pbaCode AS `Code`, pbaName AS `제품명`, pbaSpec AS `규격`, "
                  u"pbaBOMflg AS `BOM`, pbaStock AS `재고`, pbaChangGo AS `제품위치`, pbaOutPrice AS `판매가`, "
                  u"pbaReMark AS `비고` From PBAProducts "_s;
    // Unlike the item search, code and name use separate parameters, so both P1 and P2 must be
    // bound.
    if (byText)
        sql += u"Where (pbaCode Like :P1) OR (pbaName Like :P2) "_s;
    return sql;
}

QStringList productsSearchOrigins()
{
    // These 10 entries follow the 10 fields of productsSearchStatement in order.
    return {u"pbaNo"_s,   u"pbaType"_s,  u"pbaCode"_s,     u"pbaName"_s,     u"pbaSpec"_s,
            u"pbaBOMflg"_s, u"pbaStock"_s, u"pbaChangGo"_s, u"pbaOutPrice"_s, u"pbaReMark"_s};
}

QString chipSearchStatement(bool byText)
{
    QString sql = u"SELECT  pbaNo AS NO, pbaType AS Type, pbaName AS `칩종류`, pbaSpec AS Value, pbaPackage AS Packkage, "
                  u"pbaCode AS `PartNumber`, pbaManufacture AS `제조사`, PBAChip.pbaVender2 AS `단가`,  pbaBindo2 AS "
                  u"`사용빈도`, pbaYearTotalQtn2 AS `연간수량`, pbaStock2 AS `보유재고`,  pbaMOQ AS MOQ, pbaPacking AS "
                  u"Unit, pbaActivity AS Status, pbaSubstitutes AS `대체자재`,  pbaRemark AS Remark  From PBAChip "_s;
    if (byText)
        sql += u" WHERE "_s + u"pbaSpec LIKE :P1"_s + u" OR pbaName LIKE :P2"_s + u" OR pbaCode LIKE :P3"_s;
    return sql;
}

// These statements are fixed. The keys are board code, board name and part number, except where
// noted below.
const QString kBomLineSelect = u"Select * from PBABOM  Where bomCode =:N1 AND bomName =:N2 AND  bomItemCode =:N3 "_s;
const QString kBomLineUpdate = u"Update PBABOM Set bomType =:P1, bomQtn =:P2, bomReference =:P3, bomRemark =:P4 "_s
                               + u" Where bomCode =:N1 AND bomName =:N2 AND bomItemCode =:N3 "_s;
const QString kBomLineInsert = u"Insert into PBABOM (bomCode,bomName,bomType, bomItemCode,bomQtn,bomReference,bomRemark) "
                               u"values(:P1,:P2,:P3,:P4,:P5,:P6,:P7) "_s;
// These three cell updates are keyed only on board name and part number. Every PBABOM row with
// that name and part changes, whatever its bomCode.
const QString kBomReferenceUpdate =
    u"Update PBABOM Set bomReference = :P1"_s + u" Where bomName = :N1 AND bomItemCode = :N2"_s;
const QString kBomQuantityUpdate = u"Update PBABOM Set bomQtn = :P1"_s + u" Where bomName = :N1 AND bomItemCode = :N2"_s;
const QString kBomRemarkUpdate = u"Update PBABOM Set bomRemark = :P1"_s + u" Where bomName = :N1 AND bomItemCode = :N2"_s;
const QString kBomLineDelete = u"Delete From PBABOM where bomCode = :N1 AND bomName = :N2 AND bomItemCode =:N3"_s;
// This and kBoardBomDelete take the same code and name (P1, P2). One removes the board row, the
// other all of its BOM lines.
const QString kBoardDelete = u"Delete From PBAProducts where pbaCode = :P1 AND pbaName =:P2"_s;
const QString kBoardBomDelete = u"Delete From PBABOM where bomCode = :P1 AND bomName =:P2"_s;

} // namespace tarn::board
