/*
 * Holds the SQL text that the sales window runs against the item price, tier, customer price and
 * company tables, plus one builder for the item list query. Callers load a statement into a query,
 * bind its named parameters and run it. The upserts come in threes: a count or select, an insert
 * and an update. The caller chooses the insert or the update from the test's result.
 */
#include "sales/SalesStatements.h"

using namespace Qt::StringLiterals;

namespace tarn::sales {

QString itemListStatement(const QString& orderColumn, bool descending)
{
    // The order column is spliced in as text, so it must come from the fixed list, such as
    // kOrderByCode. Both LIKE patterns are parameters. For example, ("ItemCode", true) yields a
    // statement ending in " Order by ItemCode DESC".
    QString sql = u"Select ItemCode, ItemName From ItemPrice"_s + u" WHERE (ItemCode LIKE :N1 OR ItemName LIKE :N2) "_s
                  + u" Order by "_s + orderColumn;
    if (descending)
        sql += u" DESC"_s;
    return sql;
}

// The backquoted aliases rename the columns to the grid's captions. The row is found by code and
// name together.
const QString kItemPriceOpen =
    u"Select No, ItemCode as `Code`, ItemName as `제품명`, ItemJaeRyoBi as `재료비`, ItemInGunBi as `인건비`, "
    u"ItemWonGa as `원가`, ItemPyoJunPanGa as `표준판가`, ItemMinPanGa as `최저판가`, ItemDollarPanGa as `해외표준`, "
    u"ItemDollarAgent as `해외대리점`, ItemPriceRemark as `비고` From ItemPrice Where ItemCode =:N1 AND ItemName =:N2"_s;

// The count matches code and name, while the update below matches ItemCode alone and sets the name
// as well.
const QString kItemPriceCount = u"SELECT COUNT(*) FROM ItemPrice WHERE ItemCode = :ItemCode AND ItemName = :ItemName"_s;
const QString kItemPriceInsert =
    u"INSERT INTO ItemPrice (ItemCode, ItemName, ItemJaeRyoBi, ItemInGunBi, ItemWonGa, ItemPyoJunPanGa, ItemMinPanGa, "
    u"ItemDollarPanGa, ItemDollarAgent, ItemPriceRemark) VALUES (:ItemCode, :ItemName, :ItemJaeRyoBi, :ItemInGunBi, "
    u":ItemWonGa, :ItemPyoJunPanGa, :ItemMinPanGa, :ItemDollarPanGa, :ItemDollarAgent, :ItemPriceRemark)"_s;
// Every price column and the remark are written; the row is chosen by code only.
const QString kItemPriceUpdate =
    u"UPDATE ItemPrice SET ItemName = :ItemName, ItemJaeRyoBi = :ItemJaeRyoBi, ItemInGunBi = :ItemInGunBi, "
    u"ItemWonGa = :ItemWonGa, ItemPyoJunPanGa = :ItemPyoJunPanGa, ItemMinPanGa = :ItemMinPanGa, ItemDollarPanGa = "
    u":ItemDollarPanGa, ItemDollarAgent = :ItemDollarAgent, ItemPriceRemark = :ItemPriceRemark WHERE ItemCode = "
    u":ItemCode"_s;

// The bulk copy's count matches code alone.
const QString kItemMultiPriceCount = u"SELECT COUNT(*) FROM ItemPrice WHERE ItemCode = :ItemCode"_s;
const QString kItemMultiPriceInsert =
    u"INSERT INTO ItemPrice (ItemCode, ItemName, ItemJaeRyoBi, ItemInGunBi, ItemWonGa, ItemPyoJunPanGa, ItemMinPanGa, "
    u"ItemDollarPanGa, ItemDollarAgent) VALUES (:ItemCode, :ItemName, :ItemJaeRyoBi, :ItemInGunBi, :ItemWonGa, "
    u":ItemPyoJunPanGa, :ItemMinPanGa, :ItemDollarPanGa, :ItemDollarAgent)"_s;
// The bulk update leaves ItemName and ItemPriceRemark unchanged.
const QString kItemMultiPriceUpdate =
    u"UPDATE ItemPrice SET ItemJaeRyoBi = :ItemJaeRyoBi, ItemInGunBi = :ItemInGunBi, ItemWonGa = :ItemWonGa, "
    u"ItemPyoJunPanGa = :ItemPyoJunPanGa, ItemMinPanGa = :ItemMinPanGa, ItemDollarPanGa = :ItemDollarPanGa, "
    u"ItemDollarAgent = :ItemDollarAgent WHERE ItemCode = :ItemCode"_s;

const QString kItemPriceSelectByCode = u"SELECT * FROM ItemPrice WHERE ItemCode = :ItemCode"_s;
// The sheet update writes the prices and the remark but not the name, by code.
const QString kItemPriceSheetUpdate =
    u"UPDATE ItemPrice SET ItemJaeRyoBi = :ItemJaeRyoBi, ItemInGunBi = :ItemInGunBi, ItemWonGa = :ItemWonGa, "
    u"ItemPyoJunPanGa = :ItemPyoJunPanGa, ItemMinPanGa = :ItemMinPanGa, ItemDollarPanGa = :ItemDollarPanGa, "
    u"ItemDollarAgent = :ItemDollarAgent, ItemPriceRemark = :ItemPriceRemark WHERE ItemCode = :ItemCode"_s;

// Copies the code and name of each mirror row whose code starts with one of the listed two-letter
// prefixes. The statement does not exclude codes that ItemPrice already holds.
const QString kItemPriceFromErp =
    u"INSERT INTO ItemPrice (ItemCode, ItemName) SELECT PROD_CD as ItemCode, PROD_DES as ItemName FROM ECOUNTItem "
    u"WHERE LEFT(PROD_CD, 2) IN ('QS', 'QW', 'QY', 'QA', 'E0', 'TR');"_s;

// The three deletes take the same P1 code and P2 name; the tier and customer tables name those
// columns proCode and proName.
const QString kItemPriceDelete = u"Delete From ItemPrice where ItemCode = :P1 AND ItemName =:P2"_s;
const QString kItemCustomerPriceDelete = u"Delete From ItemCustomerPrice where proCode = :P1 AND proName =:P2"_s;
const QString kItemMOQPriceDelete = u"Delete From ItemMOQPrice where proCode = :P1 AND proName =:P2"_s;

// ORDER BY MOQ ASC gives the tier grid ascending quantities.
const QString kMOQLoad = u"SELECT MOQ, PriceWon, ImsiPriceWon, PriceDollar, Remark FROM ItemMOQPrice WHERE proCode = "
                         u":proCode AND proName = :proName ORDER BY MOQ ASC"_s;
// The existence test matches code and MOQ only; the caller checks its record count rather than a
// COUNT.
const QString kMOQSelect = u"SELECT proName FROM ItemMOQPrice WHERE proCode = :proCode AND MOQ = :MOQ"_s;
const QString kMOQInsert = u"INSERT INTO ItemMOQPrice (proCode, proName, MOQ, PriceWon, ImsiPriceWon, PriceDollar, "
                           u"Remark) VALUES (:proCode, :proName, :MOQ, :PriceWon, :ImsiPriceWon, :PriceDollar, :Remark)"_s;
// The update keys on code and MOQ, so the stored proName and MOQ stay as they are.
const QString kMOQUpdate = u"UPDATE ItemMOQPrice SET PriceWon = :PriceWon, ImsiPriceWon = :ImsiPriceWon, PriceDollar = "
                           u":PriceDollar, Remark = :Remark WHERE proCode = :proCode AND MOQ = :MOQ"_s;

// Reads ten price columns between Customer and Date, for one item by code and name.
const QString kCustomerLoad =
    u"SELECT Customer, cusPrice1, cusPrice2, cusPrice3, cusPrice4, cusPrice5, cusPrice6, cusPrice7, cusPrice8, "
    u"cusPrice9, cusPrice10, Date, Remark FROM ItemCustomerPrice WHERE proCode = :proCode AND proName = :proName"_s;
const QString kCustomerCount =
    u"SELECT COUNT(*) FROM ItemCustomerPrice WHERE proCode = :proCode AND Customer = :Customer"_s;
const QString kCustomerInsert =
    u"INSERT INTO ItemCustomerPrice (proCode, proName, Customer, cusPrice1, cusPrice2, cusPrice3, cusPrice4, "
    u"cusPrice5, cusPrice6, cusPrice7, cusPrice8, cusPrice9, cusPrice10, Date, Remark) VALUES (:proCode, :proName, "
    u":Customer, :cusPrice1, :cusPrice2, :cusPrice3, :cusPrice4, :cusPrice5, :cusPrice6, :cusPrice7, :cusPrice8, "
    u":cusPrice9, :cusPrice10, :Date, :Remark)"_s;
// Customer is set to the same value it is matched on, so it stays unchanged; proName is not
// touched.
const QString kCustomerUpdate =
    u"UPDATE ItemCustomerPrice SET Customer = :Customer, cusPrice1 = :cusPrice1, cusPrice2 = :cusPrice2, cusPrice3 = "
    u":cusPrice3, cusPrice4 = :cusPrice4, cusPrice5 = :cusPrice5, cusPrice6 = :cusPrice6, cusPrice7 = :cusPrice7, "
    u"cusPrice8 = :cusPrice8, cusPrice9 = :cusPrice9, cusPrice10 = :cusPrice10, Date = :Date, Remark = :Remark WHERE "
    u"proCode = :proCode AND Customer = :Customer"_s;

// Creates the company table if absent. ComCode carries a unique index, so a second insert of one
// code fails; the count, update and insert below choose between the two writes.
const QString kComsCreate =
    u"CREATE TABLE IF NOT EXISTS Coms (No INT(10) UNSIGNED ZEROFILL NOT NULL AUTO_INCREMENT,ComGrid VARCHAR(255) "
    u"DEFAULT NULL COLLATE utf8_general_ci,ComCode VARCHAR(255) NULL DEFAULT NULL COLLATE utf8_general_ci,ComName "
    u"VARCHAR(255) DEFAULT NULL COLLATE utf8_general_ci,ComContactName VARCHAR(255) DEFAULT NULL COLLATE "
    u"utf8_general_ci,ComPhoneNo VARCHAR(255) DEFAULT NULL COLLATE utf8_general_ci,ComHPNo VARCHAR(255) DEFAULT NULL "
    u"COLLATE utf8_general_ci,ComEmail VARCHAR(255) DEFAULT NULL COLLATE utf8_general_ci,ComGroup VARCHAR(255) DEFAULT "
    u"NULL COLLATE utf8_general_ci,ComSearch VARCHAR(255) DEFAULT NULL COLLATE utf8_general_ci,ComGroup2 VARCHAR(255) "
    u"DEFAULT NULL COLLATE utf8_general_ci,ComRemark VARCHAR(255) DEFAULT NULL COLLATE utf8_general_ci,PRIMARY KEY "
    u"(No),UNIQUE INDEX ComCode (ComCode)) ENGINE=InnoDB;"_s;
const QString kComsLoad = u"SELECT * FROM Coms ORDER BY No"_s;
const QString kComsCount = u"SELECT COUNT(*) FROM Coms WHERE ComCode = :ComCode"_s;
// The update is keyed by ComCode and leaves ComRemark as stored.
const QString kComsUpdate =
    u"UPDATE Coms SET ComGrid = :ComGrid, ComName = :ComName, ComContactName = :ComContactName, ComPhoneNo = "
    u":ComPhoneNo, ComHPNo = :ComHPNo, ComEmail = :ComEmail, ComGroup = :ComGroup, ComSearch = :ComSearch, ComGroup2 "
    u"= :ComGroup2 WHERE ComCode = :ComCode"_s;
// No is filled by AUTO_INCREMENT and ComRemark stays NULL on insert.
const QString kComsInsert =
    u"INSERT INTO Coms (ComGrid, ComCode, ComName, ComContactName, ComPhoneNo, ComHPNo, ComEmail, ComGroup, ComSearch, "
    u"ComGroup2) VALUES (:ComGrid, :ComCode, :ComName, :ComContactName, :ComPhoneNo, :ComHPNo, :ComEmail, :ComGroup, "
    u":ComSearch, :ComGroup2)"_s;

} // namespace tarn::sales
