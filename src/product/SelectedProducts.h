#pragma once

#include <QStringList>

#include <vector>

// The products selected in the product window's list or in the sales window's list, rebuilt on every click in
// either (readSelectedEntries): codes and names of all selected entries in list order. The two windows share
// this one pair, so a click in either list changes what the other's BOM reloads use. They outlive the windows.
namespace tarn::product {

inline QStringList CodeList;
inline QStringList NameList;

} // namespace tarn::product

namespace tarn::product {

// The stock of every line of the BOM last loaded into a BOM page, in grid order (the stock pages read it).
inline std::vector<double> NowStockArray;

} // namespace tarn::product
