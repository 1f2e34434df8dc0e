#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace tarn {

// The work windows the main menu opens, by menu entry name ("PBAMaster1", "BOM1", "SalesWork", "N4").
// Each window's own source registers its maker, so the menu needs no knowledge of the windows.
using WindowMaker = std::function<QWidget*()>;
void registerWorkWindow(const QString& menuEntry, WindowMaker maker);
WindowMaker workWindowMaker(const QString& menuEntry);

} // namespace tarn
