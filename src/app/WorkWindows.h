#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace tarn {

// The work windows the main menu opens, by menu entry name ("PBAMaster1", "BOM1", "SalesWork", "N4").
// The menu knows the windows only through these makers.
using WindowMaker = std::function<QWidget*()>;
// Registers every work window (RegisterWindows.cpp); the main window calls it when it is made.
void registerWorkWindows();
void registerWorkWindow(const QString& menuEntry, WindowMaker maker);
WindowMaker workWindowMaker(const QString& menuEntry);

} // namespace tarn
