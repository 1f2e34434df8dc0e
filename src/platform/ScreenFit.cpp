/*
 * Fits windows and floating panels into the room they have: each side of the wanted size is
 * clamped to that room, then the position is pulled back inside it. For a window the room is its
 * screen's available area less the frame, taking on each side the larger of the measured and the
 * expected frame.
 */
#include "platform/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tarn {

QSize fittedSize(const QSize& wanted, const QSize& available)
{
    return {std::max(0, std::min(wanted.width(), available.width())),
            std::max(0, std::min(wanted.height(), available.height()))};
}

namespace {
// Keeps [pos, pos + length) inside [start, start + room).
int within(int pos, int length, int start, int room)
{
    // Start wins when the length exceeds the room, keeping the near edge visible: pos 900, length
    // 300, start 0, room 1000 gives 700, and length 1200 gives 0.
    return std::max(start, std::min(pos, start + room - length));
}
} // namespace

void fitToScreen(QWidget* window, const QSize& wanted, const QSize& expectedFrame)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize known = window->isVisible() ? window->frameGeometry().size() - window->size() : QSize(0, 0);
    const QSize frame = known.expandedTo(expectedFrame);
    const QSize client = fittedSize(wanted, area.size() - frame);
    // boundedTo comes last, so the frame-reduced area caps even the minimum size.
    window->resize(client.expandedTo(window->minimumSize()).boundedTo(area.size() - frame));
    const QRect outer(window->pos(), window->size() + frame);
    window->move(within(outer.x(), outer.width(), area.x(), area.width()),
                 within(outer.y(), outer.height(), area.y(), area.height()));
}

void fitInParent(QWidget* panel, const QSize& wanted)
{
    const QWidget* parent = panel->parentWidget();
    if (!parent)
        return;
    const QSize size = fittedSize(wanted, parent->size());
    panel->resize(size);
    panel->move(within(panel->x(), size.width(), 0, parent->width()),
                within(panel->y(), size.height(), 0, parent->height()));
}

} // namespace tarn
