#pragma once

#include <QStringList>

// The boards selected in the board window's list, rebuilt on every click in that list: codes and names of all
// selected entries in list order. They outlive the window that filled them; the BOM loads and the requirement
// and stock pages read them.
namespace tarn::board {

inline QStringList CodeList;
inline QStringList NameList;

} // namespace tarn::board
