#pragma once

#include <QString>

class QWidget;

namespace tarn {

// "재료비,인건비 적용" of the product window and of the sales window's BOM page: writes the material and labour
// sums of the BOM shown into the record of the product in the header row (every row with that code). The sums
// belong to one product only when one product is selected: with several (or none) the user is told and nothing
// is written. Returns whether the header row should be reloaded (always, except on that refusal).
bool applyCostRollUp(QWidget* window, int selectedProducts, const QString& productCode, const QString& materialText,
                     const QString& labourText);

// The message shown when not exactly one product is selected.
QString costRollUpNeedsOneProduct();

} // namespace tarn
