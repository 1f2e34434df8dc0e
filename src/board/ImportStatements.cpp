/*
 * Holds the statements of the sheet and paste imports: chip lookup, insert and update, board
 * lookup, insert and delete, and the deletion and insertion of BOM lines by board name. Most are
 * fixed texts with named parameters. The paste chip update and insert are built from a list of
 * columns paired by index with parameter numbers. The two lists give the chip table fields and the
 * sheet titles.
 */
#include "board/ImportStatements.h"

using namespace Qt::StringLiterals;

namespace tarn::board {

const QString kSheetChipSelect = u"Select * From PBAChip where pbaCode=:P1"_s;
// P1 … P23 follow the column list in order; pbaMSL, pbaStock3 and pbaStock4 are not set.
const QString kSheetChipInsert =
    u"insert into PBAChip (pbaCode,pbaType,pbaName,pbaSpec,pbaPackage,pbaPacking,pbaManufacture,pbaActivity,"
    u"pbaSubstitutes,pbaStock1,pbaStock2,pbaBindo1,pbaBindo2,pbaYearTotalQtn1,pbaYearTotalQtn2,pbaRemark,pbaMouser1,"
    u"pbaMouser2,pbaMouserDiff,pbaVender1,pbaVender2,pbaVenderDiff,pbaMOQ ) "_s
    u"values (:P1,:P2,:P3,:P4,:P5,:P6,:P7,:P8,:P9,:P10,:P11,:P12,:P13,:P14,:P15,:P16,:P17,:P18,:P19,:P20,:P21,:P22,"
    u":P23)"_s;
// Keyed on the current code (N1), while P1 also sets pbaCode itself.
const QString kSheetChipUpdate =
    u"Update PBAChip SET pbaCode =:P1,pbaType=:P2,pbaName=:P3,pbaSpec=:P4,pbaPackage=:P5,pbaPacking=:P6,"
    u"pbaManufacture=:P7,pbaActivity=:P8,pbaSubstitutes=:P9,pbaStock1=:P10,pbaStock2=:P11,pbaBindo1=:P12,"
    u"pbaBindo2=:P13,pbaYearTotalQtn1=:P14,pbaYearTotalQtn2=:P15,pbaRemark=:P16,pbaMouser1=:P17,pbaMouser2=:P18,"
    u"pbaMouserDiff=:P19,pbaVender1=:P20,pbaVender2=:P21,pbaVenderDiff=:P22"_s
    u",pbaMOQ=:P23"_s u" where pbaCode =:N1"_s;

// Removes every BOM line of a board by name, whatever its code.
const QString kSheetBomDelete = u"Delete From PBABOM where bomName = :N1"_s;
const QString kSheetBoardSelect = u"Select pbaCode From PBAProducts where pbaName = :N1"_s;
// Here P1 is the code and P3 the type; kPasteBoardInsert has the opposite order, so the bindings
// are not interchangeable.
const QString kSheetBoardInsert = u"insert into PBAProducts (pbaCode,pbaName,pbaType,pbaSpec,pbaBOMFlg,pbaStock,"
                                  u"pbaChangGo,pbaOutPrice,pbaRemark) values (:P1,:P2,:P3,:P4,:P5,:P6,:P7,:P8,:P9)"_s;
const QString kImportBomLineInsert =
    u"insert into PBABOM (bomCode,bomName,bomType,bomItemCode,bomQtn,bomReference,bomRemark) "_s
    u"values (:P1,:P2,:P3,:P4,:P5,:P6,:P7)"_s;

const QString kPasteChipSelect = u"Select pbaCode From PBAChip where pbaCode=:P1 "_s;

const QStringList& chipFieldNames()
{
    // 26 entries; the first, "No", is not a PBAChip column.
    static const QStringList names{
        u"No"_s,           u"pbaNo"_s,          u"pbaType"_s,          u"pbaName"_s,          u"pbaSpec"_s,
        u"pbaPackage"_s,   u"pbaCode"_s,        u"pbaManufacture"_s,   u"pbaMouser1"_s,       u"pbaMouser2"_s,
        u"pbaMouserDiff"_s, u"pbaVender1"_s,    u"pbaVender2"_s,       u"pbaVenderDiff"_s,    u"pbaMOQ"_s,
        u"pbaPacking"_s,   u"pbaMSL"_s,         u"pbaActivity"_s,      u"pbaSubstitutes"_s,   u"pbaRemark"_s,
        u"pbaStock1"_s,    u"pbaStock2"_s,      u"pbaYearTotalQtn1"_s, u"pbaYearTotalQtn2"_s, u"pbaBindo1"_s,
        u"pbaBindo2"_s};
    return names;
}

const QStringList& chipExcelTitles()
{
    // 26 entries, with several titles repeated ("Mouser", "Vendor", "TARN", "연간생산", "BOM") and an
    // empty last one.
    static const QStringList titles{u"No."_s,      u"Type"_s,        u"Description"_s, u"Value"_s,   u"Package"_s,
                                    u"Part Number"_s, u"Manufacturer"_s, u"Mouser"_s,   u"Mouser"_s,  u"단가변동"_s,
                                    u"Vendor"_s,   u"Vendor"_s,      u"단가변동"_s,    u"MOQ"_s,     u"Packing"_s,
                                    u"MSL"_s,      u"Part Status"_s, u"Substitutes"_s, u"REMARK"_s,  u"TARN"_s,
                                    u"TARN"_s,     u"연간생산"_s,    u"연간생산"_s,    u"BOM"_s,     u"BOM"_s,
                                    QString()};
    return titles;
}

QString pasteChipUpdate(const QStringList& columns, const QList<int>& params)
{
    QString sql = u"Update PBAChip Set "_s;
    // Columns and parameter numbers pair by index, so params needs at least as many entries, and
    // there must be at least one column. Columns {pbaType, pbaSpec} with params {2, 4} give
    // "Update PBAChip Set pbaType =:P2, pbaSpec =:P4 Where pbaCode = :N1 ".
    for (qsizetype k = 0; k < columns.size(); ++k)
        sql += columns[k] + u" =:P"_s + QString::number(params[k]) + u", "_s;
    // Removes the trailing ", " after the last assignment.
    sql.chop(2);
    return sql + u" Where pbaCode = :N1 "_s;
}

QString pasteChipInsert(const QStringList& columns, const QList<int>& params)
{
    QString sql = u"insert into PBAChip ("_s;
    // The same inputs give "insert into PBAChip (pbaType,pbaSpec) values (:P2,:P4) ". Each chop
    // removes the trailing comma of its list.
    for (const QString& c : columns)
        sql += c + u","_s;
    sql.chop(1);
    sql += u") "_s u"values ("_s;
    for (int p : params)
        sql += u":P"_s + QString::number(p) + u","_s;
    sql.chop(1);
    return sql + u") "_s;
}

// Both deletes match by board name alone, so every board and BOM line with that name goes.
const QString kPasteBomDelete = u"Delete From PBABOM where bomName =:N1"_s;
const QString kPasteBoardDelete = u"Delete From PBAProducts where pbaName =:N1"_s;
const QString kPasteBoardInsert = u"insert into PBAProducts (pbaType,pbaCode,pbaName,pbaSpec,pbaBOMFlg,pbaStock,"
                                  u"pbaChangGo,pbaOutPrice,pbaRemark) values (:P1,:P2,:P3,:P4,:P5,:P6,:P7,:P8,:P9)"_s;

} // namespace tarn::board
