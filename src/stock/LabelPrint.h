#pragma once

#include "stock/Labels.h"

class QWidget;

namespace tarn::stock {

// "라벨 인쇄" of the chip and item lists and the stocktake page: the labels of the parts with these codes (stored
// values, in the order given; parts with no stock too), printed through a preview or saved as a PDF file whose
// name the user chooses. An empty list prints nothing and says so. Returns the number of labels printed or saved.
int printPartLabels(QWidget* window, Catalogue catalogue, const QStringList& codes, const LabelSettings& settings);

} // namespace tarn::stock
