#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace tarn {

// Moves a floating panel inside its parent while the left button is held on one of its handles: a title strip
// moves it from the first pixel, a busy area (a grid) only once the mouse has travelled the platform's drag
// distance, so plain clicks there still reach the grid. The panel is kept where its title stays reachable.
class PanelDrag : public QObject
{
    Q_OBJECT

public:
    explicit PanelDrag(QWidget* panel);

    void addTitle(QWidget* handle);
    void addBusyArea(QWidget* handle);

    bool isDragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveTo(const QPoint& globalPos);

    QPointer<QWidget> m_panel;
    QObject* m_handle = nullptr;
    QPoint m_pressGlobal;
    QPoint m_offset;   // mouse position minus the panel's top-left, in the parent's coordinates
    bool m_pressed = false;
    bool m_dragging = false;
};

} // namespace tarn
