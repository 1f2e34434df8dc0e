#include "platform/Delay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

namespace tarn {

namespace {
// Milliseconds of the monotonic clock, the system tick count's counterpart.
qint64 tickCount() { return QDeadlineTimer::current().deadline(); }
} // namespace

void delay(int ms)
{
    const qint64 start = tickCount();
    // Pending events are handled at least once, however short the wait (0 ms included).
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } while (tickCount() <= start + ms);
}

namespace {
QElapsedTimer& sinceLastPump()
{
    static QElapsedTimer timer;
    return timer;
}
} // namespace

bool pumpDue(int intervalMs)
{
    return !sinceLastPump().isValid() || sinceLastPump().elapsed() >= intervalMs;
}

void keepResponsive(int intervalMs)
{
    if (!pumpDue(intervalMs))
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    sinceLastPump().start();
}

} // namespace tarn
