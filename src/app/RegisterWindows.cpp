#include "app/WorkWindows.h"

namespace tarn {

// The makers of the work windows the main menu opens, one line per window.
void registerWorkWindows()
{
}

} // namespace tarn
