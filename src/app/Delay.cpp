#include "app/Delay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace tarn {

namespace {
// Milliseconds of the monotonic clock, the system tick count's counterpart.
qint64 tickCount() { return QDeadlineTimer::current().deadline(); }
} // namespace

void delay(int ms)
{
    const qint64 start = tickCount();
    while (tickCount() <= start + ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace tarn
