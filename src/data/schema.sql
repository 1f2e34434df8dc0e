-- Schema of the materials database. Applied once to a new, empty database.
-- Raise schema::kVersion (data/Schema.h) with every change here: backups record it, and an older program
-- refuses to restore a backup of a newer schema.
-- Text columns are utf8mb4; keys the program relies on being unique by its own rules (user.ID, BOM lines,
-- ECOUNTItem.PROD_CD) carry plain indexes, because the program checks before it inserts and older data may hold
-- duplicates that must stay readable.

CREATE TABLE IF NOT EXISTS `user` (
  `ID` VARCHAR(255) NULL,
  `password` VARCHAR(1024) NULL,
  `Access` VARCHAR(255) NULL,
  `JoinDate` DATETIME NULL,
  `Active` TINYINT(1) NULL,
  `etc` VARCHAR(255) NULL,
  KEY `ix_user_id` (`ID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `Logging` (
  `logNo` INT NOT NULL AUTO_INCREMENT,
  `logUserID` VARCHAR(255) NULL,
  `logQuery` LONGTEXT NULL,
  `logValue` LONGTEXT NULL,
  `logDatetime` DATETIME NULL,
  `logExtIPadd` VARCHAR(64) NULL,
  `logIntIPadd` VARCHAR(64) NULL,
  `logRemark` VARCHAR(255) NULL,
  PRIMARY KEY (`logNo`),
  KEY `ix_logging_user_time` (`logUserID`, `logDatetime`),
  KEY `ix_logging_time` (`logDatetime`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `Version` (
  `verVersion` VARCHAR(64) NULL,
  `verFile1Link` VARCHAR(1024) NULL,
  `verDate` DATETIME NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `ECOUNTItem` (
  `PROD_CD` VARCHAR(255) NOT NULL DEFAULT '',
  `PROD_DES` TEXT NULL,
  `SIZE_FLAG` TEXT NULL,
  `SIZE_DES` TEXT NULL,
  `UNIT` TEXT NULL,
  `PROD_TYPE` TEXT NULL,
  `SET_FLAG` TEXT NULL,
  `BAL_FLAG` TEXT NULL,
  `WH_CD` TEXT NULL,
  `IN_PRICE` TEXT NULL,
  `IN_PRICE_VAT` TEXT NULL,
  `REMARKS_WIN` TEXT NULL,
  `CLASS_CD` TEXT NULL,
  `CLASS_CD2` TEXT NULL,
  `CLASS_CD3` TEXT NULL,
  `BAR_CODE` TEXT NULL,
  `VAT_YN` TEXT NULL,
  `TAX` TEXT NULL,
  `VAT_RATE_BY_BASE_YN` TEXT NULL,
  `VAT_RATE_BY` TEXT NULL,
  `CS_FLAG` TEXT NULL,
  `REMARKS` TEXT NULL,
  `INSPECT_TYPE_CD` TEXT NULL,
  `INSPECT_STATUS` TEXT NULL,
  `SAMPLE_PERCENT` TEXT NULL,
  `IN_TERM` TEXT NULL,
  `MIN_QTY` TEXT NULL,
  `CUST` TEXT NULL,
  `EXCH_RATE` TEXT NULL,
  `DENO_RATE` TEXT NULL,
  `OUT_PRICE` TEXT NULL,
  `OUT_PRICE1` TEXT NULL,
  `OUT_PRICE2` TEXT NULL,
  `OUT_PRICE3` TEXT NULL,
  `OUT_PRICE4` TEXT NULL,
  `OUT_PRICE5` TEXT NULL,
  `OUT_PRICE6` TEXT NULL,
  `OUT_PRICE7` TEXT NULL,
  `OUT_PRICE8` TEXT NULL,
  `OUT_PRICE9` TEXT NULL,
  `OUT_PRICE10` TEXT NULL,
  `OUT_PRICE_VAT` TEXT NULL,
  `OUT_PRICE1_VAT_YN` TEXT NULL,
  `OUT_PRICE2_VAT_YN` TEXT NULL,
  `OUT_PRICE3_VAT_YN` TEXT NULL,
  `OUT_PRICE4_VAT_YN` TEXT NULL,
  `OUT_PRICE5_VAT_YN` TEXT NULL,
  `OUT_PRICE6_VAT_YN` TEXT NULL,
  `OUT_PRICE7_VAT_YN` TEXT NULL,
  `OUT_PRICE8_VAT_YN` TEXT NULL,
  `OUT_PRICE9_VAT_YN` TEXT NULL,
  `OUT_PRICE10_VAT_YN` TEXT NULL,
  `OUTSIDE_PRICE` TEXT NULL,
  `OUTSIDE_PRICE_VAT` TEXT NULL,
  `LABOR_WEIGHT` TEXT NULL,
  `EXPENSES_WEIGHT` TEXT NULL,
  `MATERIAL_COST` TEXT NULL,
  `EXPENSE_COST` TEXT NULL,
  `LABOR_COST` TEXT NULL,
  `OUT_COST` TEXT NULL,
  `CONT1` TEXT NULL,
  `CONT2` TEXT NULL,
  `CONT3` TEXT NULL,
  `CONT4` TEXT NULL,
  `CONT5` TEXT NULL,
  `CONT6` TEXT NULL,
  `NO_USER1` TEXT NULL,
  `NO_USER2` TEXT NULL,
  `NO_USER3` TEXT NULL,
  `NO_USER4` TEXT NULL,
  `NO_USER5` TEXT NULL,
  `NO_USER6` TEXT NULL,
  `NO_USER7` TEXT NULL,
  `NO_USER8` TEXT NULL,
  `NO_USER9` TEXT NULL,
  `NO_USER10` TEXT NULL,
  `SERIAL_TYPE` TEXT NULL,
  `PROD_SELL_TYPE` TEXT NULL,
  `PROD_WHMOVE_TYPE` TEXT NULL,
  `QC_BUY_TYPE` TEXT NULL,
  `QC_YN` TEXT NULL,
  `SAFE_QTY` TEXT NULL,
  `BAL_QTY` DOUBLE NULL,
  `CHANGGO` VARCHAR(255) NULL,
  KEY `ix_ecountitem_prod_cd` (`PROD_CD`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci ROW_FORMAT=DYNAMIC;

CREATE TABLE IF NOT EXISTS `PBAChip` (
  `pbaNo` INT NOT NULL AUTO_INCREMENT,
  `pbaType` VARCHAR(255) NULL,
  `pbaName` VARCHAR(255) NULL,
  `pbaSpec` VARCHAR(255) NULL,
  `pbaPackage` VARCHAR(255) NULL,
  `pbaCode` VARCHAR(255) NULL,
  `pbaManufacture` VARCHAR(255) NULL,
  `pbaMouser1` DOUBLE NULL,
  `pbaMouser2` DOUBLE NULL,
  `pbaMouserDiff` DOUBLE NULL,
  `pbaVender1` DOUBLE NULL,
  `pbaVender2` DOUBLE NULL,
  `pbaVenderDiff` DOUBLE NULL,
  `pbaMOQ` DOUBLE NULL,
  `pbaPacking` VARCHAR(255) NULL,
  `pbaMSL` VARCHAR(255) NULL,
  `pbaActivity` VARCHAR(255) NULL,
  `pbaSubstitutes` TEXT NULL,
  `pbaRemark` TEXT NULL,
  `pbaStock1` DOUBLE NULL,
  `pbaStock2` DOUBLE NULL,
  `pbaStock3` DOUBLE NULL,
  `pbaStock4` DOUBLE NULL,
  `pbaYearTotalQtn1` DOUBLE NULL,
  `pbaYearTotalQtn2` DOUBLE NULL,
  `pbaBindo1` DOUBLE NULL,
  `pbaBindo2` DOUBLE NULL,
  PRIMARY KEY (`pbaNo`),
  KEY `ix_pbachip_code` (`pbaCode`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `PBAProducts` (
  `pbaNo` INT NOT NULL AUTO_INCREMENT,
  `pbaType` VARCHAR(255) NULL,
  `pbaCode` VARCHAR(255) NULL,
  `pbaName` VARCHAR(255) NULL,
  `pbaSpec` VARCHAR(255) NULL,
  `pbaBOMflg` TINYINT(1) NULL,
  `pbaStock` DOUBLE NULL,
  `pbaChangGo` VARCHAR(255) NULL,
  `pbaOutPrice` DOUBLE NULL,
  `pbaReMark` TEXT NULL,
  PRIMARY KEY (`pbaNo`),
  KEY `ix_pbaproducts_code_name` (`pbaCode`, `pbaName`),
  KEY `ix_pbaproducts_name` (`pbaName`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `PBABOM` (
  `bomCode` VARCHAR(255) NULL,
  `bomName` VARCHAR(255) NULL,
  `bomType` VARCHAR(255) NULL,
  `bomItemCode` VARCHAR(255) NULL,
  `bomQtn` INT NULL,
  `bomReference` TEXT NULL,
  `bomRemark` TEXT NULL,
  KEY `ix_pbabom_line` (`bomCode`, `bomName`, `bomItemCode`),
  KEY `ix_pbabom_name_item` (`bomName`, `bomItemCode`),
  KEY `ix_pbabom_item` (`bomItemCode`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `Products` (
  `proNo` INT NOT NULL AUTO_INCREMENT,
  `proType` VARCHAR(255) NULL,
  `proCode` VARCHAR(255) NULL,
  `proName` VARCHAR(255) NULL,
  `proSpec` VARCHAR(255) NULL,
  `proBOMflg` TINYINT(1) NULL,
  `proBanStock` DOUBLE NULL,
  `proStock` DOUBLE NULL,
  `proInput` VARCHAR(255) NULL,
  `proChangGo` VARCHAR(255) NULL,
  `proJaeRyoBi` DOUBLE NULL,
  `proInGunBi` DOUBLE NULL,
  `proOutPrice` DOUBLE NULL,
  `proReMark` TEXT NULL,
  PRIMARY KEY (`proNo`),
  KEY `ix_products_code_name` (`proCode`, `proName`),
  KEY `ix_products_name` (`proName`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `ProductBOM` (
  `bomCode` VARCHAR(255) NULL,
  `bomName` VARCHAR(255) NULL,
  `bomType` VARCHAR(255) NULL,
  `bomItemCode` VARCHAR(255) NULL,
  `bomQtn` DOUBLE NULL,
  `bomRemark` TEXT NULL,
  KEY `ix_productbom_line` (`bomCode`, `bomName`, `bomItemCode`),
  KEY `ix_productbom_name_item` (`bomName`, `bomItemCode`),
  KEY `ix_productbom_item` (`bomItemCode`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `ChipBulChul` (
  `bulNo` INT NOT NULL AUTO_INCREMENT,
  `bulCode` VARCHAR(255) NULL,
  `bulName` VARCHAR(255) NULL,
  `bulQtn` DOUBLE NULL,
  `bulDate` DATETIME NULL,
  `bulDueDate` DATETIME NULL,
  `bulDoneDate` DATETIME NULL,
  `bulAskPerson` VARCHAR(255) NULL,
  `bulReqPerson` VARCHAR(255) NULL,
  `bulComplete` TINYINT(1) NULL,
  `bulReturnQtn` DOUBLE NULL,
  `bulReturnDate` DATETIME NULL,
  `bulRemark` TEXT NULL,
  `bulBulChulQtn` DOUBLE NULL,
  PRIMARY KEY (`bulNo`),
  KEY `ix_chipbulchul_code` (`bulCode`),
  KEY `ix_chipbulchul_date` (`bulDate`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `ItemBulChul` (
  `bulNo` INT NOT NULL AUTO_INCREMENT,
  `bulCode` VARCHAR(255) NULL,
  `bulName` VARCHAR(255) NULL,
  `bulQtn` DOUBLE NULL,
  `bulDate` DATETIME NULL,
  `bulDueDate` DATETIME NULL,
  `bulDoneDate` DATETIME NULL,
  `bulAskPerson` VARCHAR(255) NULL,
  `bulReqPerson` VARCHAR(255) NULL,
  `bulComplete` TINYINT(1) NULL,
  `bulReturnQtn` DOUBLE NULL,
  `bulReturnDate` DATETIME NULL,
  `bulRemark` TEXT NULL,
  PRIMARY KEY (`bulNo`),
  KEY `ix_itembulchul_code` (`bulCode`),
  KEY `ix_itembulchul_date` (`bulDate`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `ChipRequest` (
  `buyNo` INT NOT NULL AUTO_INCREMENT,
  `buyCode` VARCHAR(255) NULL,
  `buyName` VARCHAR(255) NULL,
  `buyQtn` INT NULL,
  `buyDate` DATETIME NULL,
  `buyDueDate` DATETIME NULL,
  `buyDoneDate` DATETIME NULL,
  `buyAskPerson` VARCHAR(255) NULL,
  `buyGuMeaPerson` VARCHAR(255) NULL,
  `buyComplete` TINYINT(1) NULL,
  `buyRemark` TEXT NULL,
  PRIMARY KEY (`buyNo`),
  KEY `ix_chiprequest_code` (`buyCode`),
  KEY `ix_chiprequest_date` (`buyDate`),
  KEY `ix_chiprequest_duedate` (`buyDueDate`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `ItemRequest` (
  `buyNo` INT NOT NULL AUTO_INCREMENT,
  `buyCode` VARCHAR(255) NULL,
  `buyName` VARCHAR(255) NULL,
  `buyQtn` DOUBLE NULL,
  `buyDate` DATETIME NULL,
  `buyDueDate` DATETIME NULL,
  `buyDoneDate` DATETIME NULL,
  `buyAskPerson` VARCHAR(255) NULL,
  `buyGuMeaPerson` VARCHAR(255) NULL,
  `buyComplete` TINYINT(1) NULL,
  `buyRemark` TEXT NULL,
  `buyRemark2` TEXT NULL,
  PRIMARY KEY (`buyNo`),
  KEY `ix_itemrequest_code` (`buyCode`),
  KEY `ix_itemrequest_date` (`buyDate`),
  KEY `ix_itemrequest_duedate` (`buyDueDate`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `ItemPrice` (
  `No` INT NOT NULL AUTO_INCREMENT,
  `ItemCode` VARCHAR(255) NULL,
  `ItemName` VARCHAR(255) NULL,
  `ItemJaeRyoBi` DOUBLE NULL,
  `ItemInGunBi` DOUBLE NULL,
  `ItemWonGa` DOUBLE NULL,
  `ItemPyoJunPanGa` DOUBLE NULL,
  `ItemMinPanGa` DOUBLE NULL,
  `ItemDollarPanGa` DOUBLE NULL,
  `ItemDollarAgent` DOUBLE NULL,
  `ItemPriceRemark` TEXT NULL,
  PRIMARY KEY (`No`),
  KEY `ix_itemprice_code` (`ItemCode`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `ItemMOQPrice` (
  `proCode` VARCHAR(255) NULL,
  `proName` VARCHAR(255) NULL,
  `MOQ` DOUBLE NULL,
  `PriceWon` DOUBLE NULL,
  `ImsiPriceWon` DOUBLE NULL,
  `PriceDollar` DOUBLE NULL,
  `Remark` TEXT NULL,
  KEY `ix_itemmoqprice_code_moq` (`proCode`, `MOQ`),
  KEY `ix_itemmoqprice_code_name` (`proCode`, `proName`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `ItemCustomerPrice` (
  `proCode` VARCHAR(255) NULL,
  `proName` VARCHAR(255) NULL,
  `Customer` VARCHAR(255) NULL,
  `cusPrice1` VARCHAR(255) NULL,
  `cusPrice2` VARCHAR(255) NULL,
  `cusPrice3` VARCHAR(255) NULL,
  `cusPrice4` VARCHAR(255) NULL,
  `cusPrice5` VARCHAR(255) NULL,
  `cusPrice6` VARCHAR(255) NULL,
  `cusPrice7` VARCHAR(255) NULL,
  `cusPrice8` VARCHAR(255) NULL,
  `cusPrice9` VARCHAR(255) NULL,
  `cusPrice10` VARCHAR(255) NULL,
  `Date` DATETIME NULL,
  `Remark` TEXT NULL,
  KEY `ix_itemcustomerprice_code` (`proCode`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Which records each change-log row touched (table, key column, key value as the statement bound it), so the
-- history of one record is found by its keys. Written with the log row; `LoggingKeyFill` remembers up to which
-- log row older rows have been indexed.
CREATE TABLE IF NOT EXISTS `LoggingKey` (
  `logNo` INT NOT NULL,
  `keyTable` VARCHAR(64) NOT NULL,
  `keyColumn` VARCHAR(64) NOT NULL,
  `keyValue` VARCHAR(255) NOT NULL,
  `keyRole` CHAR(1) NOT NULL,
  KEY `ix_loggingkey_value` (`keyValue`, `keyColumn`, `keyTable`),
  KEY `ix_loggingkey_log` (`logNo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS `LoggingKeyFill` (
  `filledTo` INT NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The stock ledger: one row per change of a stock (`moveKind` names the stock: "PBAChip" pbaStock2, "ECOUNTItem"
-- BAL_QTY, "proStock" and "proBanStock" of a product, whose key also needs `moveName`), the change, the balance
-- after it, why ("입고", "출고", "생산입력", "직접입력", "엑셀입력", "ERP", "실사"), a reference, who and when.
CREATE TABLE IF NOT EXISTS `StockMove` (
  `moveNo` BIGINT NOT NULL AUTO_INCREMENT,
  `moveKind` VARCHAR(16) NOT NULL,
  `moveCode` VARCHAR(255) NOT NULL,
  `moveName` VARCHAR(255) NOT NULL DEFAULT '',
  `moveQty` DOUBLE NOT NULL,
  `moveBalance` DOUBLE NOT NULL,
  `moveReason` VARCHAR(32) NOT NULL,
  `moveRef` VARCHAR(255) NOT NULL DEFAULT '',
  `moveUser` VARCHAR(255) NOT NULL DEFAULT '',
  `moveTime` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (`moveNo`),
  KEY `ix_stockmove_part` (`moveKind`, `moveCode`, `moveNo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The stocktake's count sheet, one per stock kind, kept until its counts are booked: the part, its place in the
-- sheet, the count (NULL: not counted yet) and the stock stored when the count was entered.
CREATE TABLE IF NOT EXISTS `StockCount` (
  `cntKind` VARCHAR(16) NOT NULL,
  `cntCode` VARCHAR(255) NOT NULL,
  `cntSeq` INT NOT NULL,
  `cntQty` DOUBLE NULL,
  `cntBooked` DOUBLE NULL,
  `cntUser` VARCHAR(255) NOT NULL DEFAULT '',
  `cntTime` DATETIME NULL,
  PRIMARY KEY (`cntKind`, `cntCode`),
  KEY `ix_stockcount_seq` (`cntKind`, `cntSeq`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- When each part was last counted.
CREATE TABLE IF NOT EXISTS `StockCounted` (
  `cntKind` VARCHAR(16) NOT NULL,
  `cntCode` VARCHAR(255) NOT NULL,
  `cntDate` DATETIME NOT NULL,
  PRIMARY KEY (`cntKind`, `cntCode`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Log numbers a fill passed without seeing their row (a transaction still open then, a rollback, a delete):
-- later fills look there again, for a day.
CREATE TABLE IF NOT EXISTS `LoggingKeyGap` (
  `gapFrom` INT NOT NULL,
  `gapTo` INT NOT NULL,
  `seenAt` DATETIME NOT NULL,
  KEY `ix_loggingkeygap_from` (`gapFrom`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
