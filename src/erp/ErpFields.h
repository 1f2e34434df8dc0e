/*
 * Supplies one ordered list of item field names, built once and shared by reference. The item
 * writer builds its column lists, placeholder rows and update clauses from this order and checks
 * each item's value count against its size. So a name's position here is the position of its value
 * in every item's value list.
 */
#pragma once

#include <QStringList>

// The 82 fields of an ERP item, in the order the ERP documents them (and ECOUNTItem stores them). Shared by the
// client and the ERP stand-in, so both always speak the same item.
namespace tarn {

// Returns a function-local static, which C++ builds once on the first call even with several
// threads, so callers can hold the reference for the program's life.
inline const QStringList& ecountItemFields()
{
    using namespace Qt::StringLiterals;
    // The order is a contract, not a style choice: the writer passes an item's first value as its
    // code, which lines up with PROD_CD being first here. Reordering or inserting names shifts
    // every value into another column.
    static const QStringList fields = {
        u"PROD_CD"_s, u"PROD_DES"_s, u"SIZE_FLAG"_s, u"SIZE_DES"_s, u"UNIT"_s, u"PROD_TYPE"_s, u"SET_FLAG"_s,
        u"BAL_FLAG"_s, u"WH_CD"_s, u"IN_PRICE"_s, u"IN_PRICE_VAT"_s, u"REMARKS_WIN"_s, u"CLASS_CD"_s,
        u"CLASS_CD2"_s, u"CLASS_CD3"_s, u"BAR_CODE"_s, u"VAT_YN"_s, u"TAX"_s, u"VAT_RATE_BY_BASE_YN"_s,
        u"VAT_RATE_BY"_s, u"CS_FLAG"_s, u"REMARKS"_s, u"INSPECT_TYPE_CD"_s, u"INSPECT_STATUS"_s,
        u"SAMPLE_PERCENT"_s, u"IN_TERM"_s, u"MIN_QTY"_s, u"CUST"_s, u"EXCH_RATE"_s, u"DENO_RATE"_s,
        u"OUT_PRICE"_s, u"OUT_PRICE1"_s, u"OUT_PRICE2"_s, u"OUT_PRICE3"_s, u"OUT_PRICE4"_s, u"OUT_PRICE5"_s,
        u"OUT_PRICE6"_s, u"OUT_PRICE7"_s, u"OUT_PRICE8"_s, u"OUT_PRICE9"_s, u"OUT_PRICE10"_s,
        u"OUT_PRICE_VAT"_s, u"OUT_PRICE1_VAT_YN"_s, u"OUT_PRICE2_VAT_YN"_s, u"OUT_PRICE3_VAT_YN"_s,
        u"OUT_PRICE4_VAT_YN"_s, u"OUT_PRICE5_VAT_YN"_s, u"OUT_PRICE6_VAT_YN"_s, u"OUT_PRICE7_VAT_YN"_s,
        u"OUT_PRICE8_VAT_YN"_s, u"OUT_PRICE9_VAT_YN"_s, u"OUT_PRICE10_VAT_YN"_s, u"OUTSIDE_PRICE"_s,
        u"OUTSIDE_PRICE_VAT"_s, u"LABOR_WEIGHT"_s, u"EXPENSES_WEIGHT"_s, u"MATERIAL_COST"_s,
        u"EXPENSE_COST"_s, u"LABOR_COST"_s, u"OUT_COST"_s, u"CONT1"_s, u"CONT2"_s, u"CONT3"_s, u"CONT4"_s,
        u"CONT5"_s, u"CONT6"_s, u"NO_USER1"_s, u"NO_USER2"_s, u"NO_USER3"_s, u"NO_USER4"_s, u"NO_USER5"_s,
        u"NO_USER6"_s, u"NO_USER7"_s, u"NO_USER8"_s, u"NO_USER9"_s, u"NO_USER10"_s, u"SERIAL_TYPE"_s,
        u"PROD_SELL_TYPE"_s, u"PROD_WHMOVE_TYPE"_s, u"QC_BUY_TYPE"_s, u"QC_YN"_s, u"SAFE_QTY"_s,
    };
    return fields;
}

} // namespace tarn
