#include "app/WorkWindows.h"
#include "tools/TfLogging.h"

namespace tarn {

// The makers of the work windows the main menu opens, one line per window.
void registerWorkWindows()
{
    registerWorkWindow(QStringLiteral("N4"), [] { return new TfLogging(); });
}

} // namespace tarn
