/*
 * Drags a floating panel inside its parent widget through an event filter installed on handle
 * widgets. A left press on a handle records that handle, the press point and the offset from the
 * panel's top-left; moves from the same handle then place the panel, and the release clears the
 * state. A title handle starts dragging at the press and swallows it; a busy area, marked by a
 * dynamic property, lets the press through and starts dragging only after the drag distance.
 * moveTo clamps each new position so part of the panel stays inside the parent.
 */
#include "grid/PanelDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tarn {

namespace {
// Dynamic property name set on busy-area handles, so one filter can tell the two kinds apart.
constexpr char kBusyArea[] = "panelDragBusyArea";
// How much of the panel stays inside the parent at any edge.
constexpr int kKeepVisible = 40;
} // namespace

PanelDrag::PanelDrag(QWidget* panel) : QObject(panel), m_panel(panel) {}

void PanelDrag::addTitle(QWidget* handle)
{
    handle->installEventFilter(this);
}

void PanelDrag::addBusyArea(QWidget* handle)
{
    handle->setProperty(kBusyArea, true);
    handle->installEventFilter(this);
}

bool PanelDrag::eventFilter(QObject* watched, QEvent* event)
{
    // Without a panel or a parent there is nothing to move within, so every event passes on
    // untouched.
    if (!m_panel || !m_panel->parentWidget())
        return false;
    const bool busy = watched->property(kBusyArea).toBool();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton)
            return false;
        m_handle = watched;
        m_pressed = true;
        m_dragging = !busy;
        m_pressGlobal = m->globalPosition().toPoint();
        // Offset in the parent's coordinates, so the panel keeps the same grip point under the
        // mouse while it moves.
        m_offset = m_panel->parentWidget()->mapFromGlobal(m_pressGlobal) - m_panel->pos();
        if (m_dragging)
            m_panel->raise();
        // A title press is consumed so the title widget does not act on it; a press in a busy area
        // still reaches the grid.
        return !busy;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        // Only moves from the handle that took the press, with the left button still held, drag
        // the panel.
        if (!m_pressed || watched != m_handle || !(m->buttons() & Qt::LeftButton))
            return false;
        const QPoint global = m->globalPosition().toPoint();
        if (!m_dragging) {
            // With a drag distance of 10, a move of 6 px right and 3 px down (Manhattan length 9)
            // still counts as a click and goes to the grid.
            if ((global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
                return false;
            m_dragging = true;
            m_panel->raise();
        }
        moveTo(global);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pressed || watched != m_handle)
            return false;
        const bool dragged = m_dragging;
        m_pressed = false;
        m_dragging = false;
        m_handle = nullptr;
        // After a drag over the grid the release must not toggle a box or end a selection there.
        return dragged;
    }
    default: return false;
    }
}

void PanelDrag::moveTo(const QPoint& globalPos)
{
    QWidget* parent = m_panel->parentWidget();
    QPoint topLeft = parent->mapFromGlobal(globalPos) - m_offset;
    // The panel may leave to the left until 40 px of it remain, and its left edge stops 40 px
    // before the parent's right edge; vertically its top stays between 0 and height − 40, so the
    // top strip never leaves. A 300 px panel in an 800 × 600 parent gets x in [−260, 760] and y in
    // [0, 560].
    topLeft.setX(std::clamp(topLeft.x(), kKeepVisible - m_panel->width(), std::max(0, parent->width() - kKeepVisible)));
    topLeft.setY(std::clamp(topLeft.y(), 0, std::max(0, parent->height() - kKeepVisible)));
    m_panel->move(topLeft);
}

} // namespace tarn
