#include "app/WorkWindows.h"
#include "board/TfPBA.h"
#include "product/TfProducts.h"
#include "sales/TfSales.h"
#include "tools/TfLogging.h"

namespace tarn {

// The makers of the work windows the main menu opens, one line per window.
void registerWorkWindows()
{
    registerWorkWindow(QStringLiteral("PBAMaster1"), [] { return new TfPBA(); });
    registerWorkWindow(QStringLiteral("BOM1"), [] { return new TfProducts(); });
    registerWorkWindow(QStringLiteral("SalesWork"), [] { return new TfSales(); });
    registerWorkWindow(QStringLiteral("N4"), [] { return new TfLogging(); });
}

} // namespace tarn
