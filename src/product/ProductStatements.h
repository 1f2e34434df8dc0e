#pragma once

#include <QString>
#include <QStringList>

// The statements of the product window and of the BOM page it shares with the sales window, word for word, in
// one place. Only the sort column and direction, the number of selected products, the search conditions and
// the one-field updates' column names change a statement's text, and those come from the fixed lists here;
// every value is bound to a named parameter.
//
// Another window reuses the BOM page (ProductBomPage) rather than these statements directly: it hosts a
// ProductBomPage with its own BomPageVariant, fills product::CodeList/NameList on its list clicks and calls
// the page's loadSelected(); the page runs every statement below that concerns BOMs and product headers.
namespace tarn::product {

// --- product list and BOM loads ------------------------------------------------------------------------------

inline const QString kOrderByCode = QStringLiteral("proCode");
inline const QString kOrderByName = QStringLiteral("proName");

// Product list on FDQCombo: N1 and N2 "%" + filter + "%". `orderColumn` is one of the two above.
QString bomListStatement(const QString& orderColumn, bool descending);

// The header row of one product: P1 code, P2 name.
extern const QString kProductHeaderSelect;

// The combined BOM of `products` products (at least one): Nk binds the k-th code, Pk the k-th name.
QString multiBomStatement(int products);
// One product's BOM: N1 code, N2 name.
extern const QString kSingleBomSelect;

// --- item page ---------------------------------------------------------------------------------------------

// ERP items into the item grid: P1 code-or-name, P2 spec, P3 location, each "%" + text + "%" when used.
QString searchItemStatement(bool byCodeOrName, bool bySpec, bool byLocation);
// Products into the item grid: P1 and P2 "%" + text + "%" when `byText`.
QString productsSearchStatement(bool byText);

// --- search panel --------------------------------------------------------------------------------------------

// ERP items into the floating panel on fdqSearch: P1 "%" + text + "%" when `byText`.
QString itemSearchStatement(bool byText);

// --- BOM lines ------------------------------------------------------------------------------------------------

// One line by product code (N1), product name (N2) and item code (N3).
extern const QString kBomLineSelect;
// P1 type, P2 quantity, P3 remark; N1 … N3 as above.
extern const QString kBomLineUpdate;
// P1 code, P2 name, P3 type, P4 item code, P5 quantity, P6 remark.
extern const QString kBomLineInsert;
// "선택삭제": N1 code, N2 name, N3 item code.
extern const QString kBomLineDelete;

// Enter in the BOM grid. The ERP item fields and line fields the grid may store into.
inline const QStringList kEcountItemFields = {QStringLiteral("SIZE_DES"), QStringLiteral("UNIT"),
                                              QStringLiteral("BAL_QTY"),  QStringLiteral("IN_PRICE"),
                                              QStringLiteral("CHANGGO"),  QStringLiteral("CONT2")};
inline const QStringList kBomLineFields = {QStringLiteral("bomRemark")};
// P1 the value, N1 the item code. `field` must be one of kEcountItemFields.
QString ecountItemUpdateStatement(const QString& field);
// P1 the value, N1 item code, N2 product code, N3 product name. `field` must be one of kBomLineFields.
QString bomItemUpdateStatement(const QString& field);

// --- product records --------------------------------------------------------------------------------------

// P1 code, P2 name.
extern const QString kProductSelect;
// P1 type, P4 spec, P5 BOM flag, P6 semi-finished, P7 finished stock, P8 location, P9 material, P10 labour,
// P11 price, P12 remark; N1 code, N2 name.
extern const QString kProductUpdate;
// P1 type, P2 code, P3 name, P4 spec, P5 flag, P6 semi-finished, P7 finished, P8 location, P9 material,
// P10 labour, P11 price, P12 remark.
extern const QString kProductInsert;
// Production input applied to the stored stocks: P1 the quantity; N1 code, N2 name.
extern const QString kProductionInput;
// The stored stocks after it: N1 code, N2 name.
extern const QString kProductStocksSelect;

// "1개씩 삭제": P1 code, P2 name.
extern const QString kProductDelete;
extern const QString kProductBomDelete;

// "임시": ERP items whose code begins with Q become products (no parameters).
extern const QString kInsertNewQProducts;
// The same statement with the session's strict mode relaxed for it alone, so an empty price is taken as 0.
QString insertNewQProductsRelaxed();

// "재료비,인건비 적용": proCode; and the update with proJaeRyoBi, proInGunBi, proCode.
extern const QString kCostProductSelect;
extern const QString kCostUpdate;

} // namespace tarn::product
