#pragma once

#include <QString>

// The statements of the sales window, word for word, in one place. Only the sort column of the item list is
// spliced into a text (from the fixed list below); every value is bound to a named parameter.
namespace tarn::sales {

// --- item list and item price row ------------------------------------------------------------------------

// The one order column of the item list.
inline const QString kOrderByCode = QStringLiteral("ItemCode");

// Item list on FDQCombo: N1 and N2 get "%" + filter + "%". " DESC" is appended when descending.
QString itemListStatement(const QString& orderColumn, bool descending);
// One ItemPrice row by code (N1) and name (N2), its fields renamed to the grid's captions.
extern const QString kItemPriceOpen;

// The upsert of the item price row: the existence test by code and name, the insert, and the update by code.
extern const QString kItemPriceCount;
extern const QString kItemPriceInsert;
extern const QString kItemPriceUpdate;
// The bulk copy: existence by code alone, the insert without a remark, the update of the prices only.
extern const QString kItemMultiPriceCount;
extern const QString kItemMultiPriceInsert;
extern const QString kItemMultiPriceUpdate;
// The price-sheet import: an existing row only.
extern const QString kItemPriceSelectByCode;
extern const QString kItemPriceSheetUpdate;
// The fill from the ERP mirror.
extern const QString kItemPriceFromErp;

// "1개씩 삭제": P1 code, P2 name.
extern const QString kItemPriceDelete;
extern const QString kItemCustomerPriceDelete;
extern const QString kItemMOQPriceDelete;

// --- tiers and customer prices ---------------------------------------------------------------------------

extern const QString kMOQLoad;
extern const QString kMOQSelect;
extern const QString kMOQInsert;
extern const QString kMOQUpdate;

extern const QString kCustomerLoad;
// Customer rows are told apart by item code and customer, so several customers of one item each keep their
// own row.
extern const QString kCustomerCount;
extern const QString kCustomerInsert;
extern const QString kCustomerUpdate;

// --- companies ------------------------------------------------------------------------------------------

extern const QString kComsCreate;
extern const QString kComsLoad;
extern const QString kComsCount;
extern const QString kComsUpdate;
extern const QString kComsInsert;

} // namespace tarn::sales
