#pragma once

#include <QStringList>

// The entries selected in the product window's list or the sales window's list, rebuilt on every click in
// either: codes and names of all selected entries in list order. The two windows share this one pair, so a
// click in one changes what the other's reloads and bulk saves use.
namespace tarn::product {

inline QStringList CodeList;
inline QStringList NameList;

} // namespace tarn::product
