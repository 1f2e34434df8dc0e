/*
 * Keeps one table from menu entry to window maker. Registering an entry again replaces its maker,
 * and an unknown entry gives an empty one.
 */
#include "app/WorkWindows.h"

#include <QHash>

namespace tarn {

namespace {
QHash<QString, WindowMaker>& makers()
{
    static QHash<QString, WindowMaker> m;
    return m;
}
} // namespace

void registerWorkWindow(const QString& menuEntry, WindowMaker maker) { makers().insert(menuEntry, std::move(maker)); }

WindowMaker workWindowMaker(const QString& menuEntry) { return makers().value(menuEntry); }

} // namespace tarn
